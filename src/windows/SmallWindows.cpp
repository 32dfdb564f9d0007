/*
 * Form logic for three small side windows and the mapping from the "monitor" setting to a
 * side-window scale. Each window declares its controls in its constructor and turns its exit
 * button into closeRequested. WindowSizeWindow reads and writes "monitor", ContactWindow fills its
 * memo from the built-in text or from contact.txt, and WiringWindow picks a diagram resource by
 * product code and puts the captions of its label controls into the drawing's texts.
 */
#include "windows/SmallWindows.h"

#include "form/Settings.h"
#include "module/config/Encodings.h"

#include <QDir>
#include <QFile>

namespace kt {

// Example: "3" gives 4/3, so a window is enlarged to four thirds; "2" gives nullopt and sizes stay
// as they are.
std::optional<SideScale> sideWindowScale(const QString& monitor) {
    if (monitor == QLatin1String("0")) return SideScale{1, 2};
    if (monitor == QLatin1String("1")) return SideScale{2, 3};
    if (monitor == QLatin1String("3")) return SideScale{4, 3};
    if (monitor == QLatin1String("4")) return SideScale{5, 3};
    return std::nullopt;
}

WindowSizeWindow::WindowSizeWindow(SettingsStore& settings, QObject* parent)
    : QObject(parent), m_settings(settings) {
    m_form.declare(std::vector<ControlDesc>{
        {.name = "RadioGroup1",
         .kind = Kind::RadioGroup,
         .caption = "  Képernyőfelbontás  ",
         .items = {"600 x 480", "800 x 600", "1024 x 768", "1280 x 1024", "1600 x 1280"}},
        {.name = "Label1", .kind = Kind::Label, .caption = "A modósításokhoz újrainditás szükséges!"},
        {.name = "Button1", .kind = Kind::Button, .caption = "Beállít"},
        {.name = "BitBtn3", .kind = Kind::Button, .caption = "Kilépés"},
    });
    // The label's text starts as its declared caption.
    m_form.setText("Label1", m_form.caption("Label1"));
    connect(&m_form, &FormModel::clicked, this, [this](const QString& name) {
        if (name == "Button1")
            apply();
        else if (name == "BitBtn3")
            emit closeRequested(); // leaves "monitor" as it is
    });
}

void WindowSizeWindow::activate() {
    QString monitor = m_settings.read("monitor");
    // A missing value is written as "1" (the 800 x 600 item), so the setting exists after the
    // first activation.
    if (monitor.isEmpty()) {
        monitor = QStringLiteral("1");
        m_settings.write("monitor", monitor);
    }
    // toInt gives 0 for a non-number, so such a value selects the first item.
    m_form.setIndex("RadioGroup1", monitor.toInt());
    m_form.setVisible("Label1", true);
}

void WindowSizeWindow::apply() {
    const int index = m_form.index("RadioGroup1");
    // With nothing selected (index -1) the setting is kept but the window still closes; index 2 is
    // stored as "2", which sideWindowScale leaves unscaled.
    if (index >= 0) m_settings.write("monitor", QString::number(index));
    emit closeRequested();
}

ContactWindow::ContactWindow(QObject* parent) : QObject(parent) {
    m_form.declare(std::vector<ControlDesc>{
        {.name = "Memo1", .kind = Kind::Memo},
        {.name = "BitBtn3", .kind = Kind::Button, .caption = "Kilépés"},
    });
    connect(&m_form, &FormModel::clicked, this, [this](const QString& name) {
        if (name == "BitBtn3") emit closeRequested();
    });
}

void ContactWindow::activate(const QString& startDir) {
    m_form.setText("Memo1", QString());
    m_form.setText("Memo1", builtInText);
    // An empty start directory or an unreadable contact.txt keeps the built-in text.
    if (startDir.isEmpty()) return;
    QFile f(QDir(startDir).filePath(QStringLiteral("contact.txt")));
    if (!f.open(QIODevice::ReadOnly)) return;
    QString text = fromAnsi(f.readAll());
    // The file's line breaks are made LF-only, and its contents replace the built-in text
    // entirely.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_form.setText("Memo1", text);
}

namespace {

// The texts of the diagrams, each held by a label control of the window (not shown as such).
struct DiagramText {
    const char* control;
    const char* hungarian;
};
// Each Hungarian text is searched for literally in the diagram files and replaced by the named
// label's caption.
constexpr DiagramText kDiagramTexts[] = {
    {"Label10", "A bemenetek a GND-hez képest kapcsolnak. A kimenetek terhelését a +12V és az OUT kapocs "
                "közé kösse."},
    {"Label2", "bekötési rajz"},
    {"Label3", "GSM kommunikátor"},
    {"Label4", "Tápfeszültség"},
    {"Label5", "Bemenet"},
    {"Label6", "(a GND felé)"},
    {"Label7", "Kimenet"},
    {"Label8", "Tamper kapcsoló"},
    {"Label9", "Telefonvonal"},
};

} // namespace

WiringWindow::WiringWindow(QObject* parent) : QObject(parent) {
    m_form.declare(std::vector<ControlDesc>{
        {.name = "TabSheet1", .kind = Kind::Label, .caption = "Bekötési rajz"},
        {.name = "Image1", .kind = Kind::Picture},
        {.name = "BitBtn1", .kind = Kind::Button, .caption = "Nyomtatás", .enabled = false},
        {.name = "BitBtn3", .kind = Kind::Button, .caption = "Kilépés"},
        {.name = "Label1", .kind = Kind::Label, .caption = "Ehhez a termékhez nincs bekötési rajz."},
    });
    // One hidden label per diagram text; they hold only the translatable captions.
    for (const DiagramText& t : kDiagramTexts)
        m_form.declare(std::vector<ControlDesc>{{.name = t.control,
                                                 .kind = Kind::Label,
                                                 .caption = QString::fromUtf8(t.hungarian),
                                                 .visible = false}});
    connect(&m_form, &FormModel::clicked, this, [this](const QString& name) {
        if (name == "BitBtn3") emit closeRequested();
    });
}

QString WiringWindow::diagramFor(int productCode) {
    // 74 gets no diagram, 73 the second one, and any other code, 0 included, the first.
    if (productCode == 74) return {};
    return productCode == 73 ? QStringLiteral(":/wiring/diagram2.svg")
                             : QStringLiteral(":/wiring/diagram1.svg");
}

QByteArray WiringWindow::localisedDiagram() const {
    QFile f(diagram());
    // No diagram or an unreadable resource gives empty bytes.
    if (diagram().isEmpty() || !f.open(QIODevice::ReadOnly)) return {};
    QString svg = QString::fromUtf8(f.readAll());
    for (const DiagramText& t : kDiagramTexts)
        svg.replace(QString::fromUtf8(t.hungarian),
                    m_form.caption(QString::fromLatin1(t.control)).toHtmlEscaped());
    return svg.toUtf8();
}

void WiringWindow::choose(int productCode, const QString& menuCaption) {
    QString caption = menuCaption;
    // Every '&' accelerator marker is removed, so "&Bekötési rajz" becomes "Bekötési rajz".
    caption.remove('&');
    m_form.setText("TabSheet1", caption);
    m_form.setText("Image1", diagramFor(productCode));
}

} // namespace kt
