#include "windows/SmallWindows.h"

#include "form/Settings.h"
#include "module/config/Encodings.h"

#include <QDir>
#include <QFile>

namespace kt {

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
    });
    m_form.setText("Label1", m_form.caption("Label1"));
    connect(&m_form, &FormModel::clicked, this, [this](const QString& name) {
        if (name == "Button1") apply();
    });
}

void WindowSizeWindow::activate() {
    QString monitor = m_settings.read("monitor");
    if (monitor.isEmpty()) {
        monitor = QStringLiteral("1");
        m_settings.write("monitor", monitor);
    }
    m_form.setIndex("RadioGroup1", monitor.toInt());
    m_form.setVisible("Label1", true);
}

void WindowSizeWindow::apply() {
    const int index = m_form.index("RadioGroup1");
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
    if (startDir.isEmpty()) return;
    QFile f(QDir(startDir).filePath(QStringLiteral("contact.txt")));
    if (!f.open(QIODevice::ReadOnly)) return;
    QString text = fromAnsi(f.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_form.setText("Memo1", text);
}

WiringWindow::WiringWindow(QObject* parent) : QObject(parent) {
    m_form.declare(std::vector<ControlDesc>{
        {.name = "TabSheet1", .kind = Kind::Label, .caption = "Bekötési rajz"},
        {.name = "Image1", .kind = Kind::Picture},
        {.name = "BitBtn1", .kind = Kind::Button, .caption = "Nyomtatás", .enabled = false},
        {.name = "BitBtn3", .kind = Kind::Button, .caption = "Kilépés"},
    });
    connect(&m_form, &FormModel::clicked, this, [this](const QString& name) {
        if (name == "BitBtn3") emit closeRequested();
    });
}

QString WiringWindow::diagramFor(int productCode) {
    if (productCode == 74) return {};
    return productCode == 73 ? QStringLiteral(":/wiring/diagram2.svg")
                             : QStringLiteral(":/wiring/diagram1.svg");
}

void WiringWindow::choose(int productCode, const QString& menuCaption) {
    QString caption = menuCaption;
    caption.remove('&');
    m_form.setText("TabSheet1", caption);
    m_form.setText("Image1", diagramFor(productCode));
}

} // namespace kt
