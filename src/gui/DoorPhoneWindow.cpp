/*
 * Builds the door-phone window TDPhone1 as widgets over the form model m_data.dphone and wires it
 * to the DoorPhone logic. The constructor creates each field through make(), which names the
 * widget after its control, so one FormBinder binds them all at the end. captionOf() labels are
 * kept in m_captions, so later caption changes in the model reach them through follow(). An event
 * filter adds hover highlighting and reports focus on ComboBox11 to the logic. Escape acts as a
 * click on BitBtn3, activation calls the logic's activate(), and closing asks the logic to confirm
 * before emitting closed().
 */
#include "gui/DoorPhoneWindow.h"

#include "gui/AppIcon.h"
#include "gui/FormView.h"
#include "module/config/ModuleData.h"
#include "windows/DoorPhone.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

namespace kt::gui {

namespace {

// Fields that take the hover colour and buttons whose captions turn bold under the mouse.
const QStringList kHoverFields{"MaskEdit1", "MaskEdit2", "MaskEdit3", "MaskEdit4", "MaskEdit5",
                               "MaskEdit6", "MaskEdit7", "MaskEdit8", "SpinEdit4", "SpinEdit18",
                               "SpinKI1",   "SpinKI2",   "Edit1"};
const QStringList kHoverButtons{"BitBtn1", "BitBtn2", "BitBtn3", "BitBtn4",
                                "Button1", "Button2", "Button3", "Button4"};

// An untitled group box used as a plain frame for the three settings columns; it gets its parent
// when it is added to a layout.
QGroupBox* frame(const QString& title = {}) {
    auto* box = new QGroupBox(title);
    return box;
}

} // namespace

DoorPhoneWindow::DoorPhoneWindow(ModuleData& data, DoorPhone& logic, QWidget* parent)
    : QWidget(parent), m_data(data), m_logic(logic) {
    setObjectName("TDPhone1");
    setWindowTitle(QStringLiteral("Kaputelefon telefonszámok beállítása"));
    FormModel& form = m_data.dphone;
    auto* root = new QVBoxLayout(this);

    // Head: picture, product label (its pop-up menu updates the unit's firmware), language list.
    auto* head = new QHBoxLayout;
    auto* logo = new QLabel;
    // Drawn once, at the device pixel ratio current during construction: 40 at ratio 2 gives an
    // 80-pixel image.
    logo->setPixmap(appLogo(40, devicePixelRatioF())); // the system's logo
    head->addWidget(logo);
    // The cast assumes createWidget makes a QLabel for Label12. The font is scaled by 1.8, so a
    // 10-point font becomes 18-point bold.
    auto* product = static_cast<QLabel*>(make("Label12"));
    QFont big = product->font();
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    product->setFont(big);
    // With CustomContextMenu, a right-click emits customContextMenuRequested, which pops up the
    // product menu at the cursor.
    product->setContextMenuPolicy(Qt::CustomContextMenu);
    m_productMenu = new QMenu(this);
    // The menu action and the firmware item take the object names DoorPhone defines, so the logic
    // can address them.
    m_productMenu->menuAction()->setObjectName(DoorPhone::kPopupMenu);
    QAction* firmware = m_productMenu->addAction(form.caption(DoorPhone::kFirmwareItem));
    firmware->setObjectName(DoorPhone::kFirmwareItem);
    connect(product, &QWidget::customContextMenuRequested, this,
            [this, product](const QPoint& pos) { m_productMenu->exec(product->mapToGlobal(pos)); });
    head->addWidget(product);
    head->addStretch(1);
    auto* language = make("ComboBox4");
    auto* languageLabel = qobject_cast<QLabel*>(make("Label7"));
    // Making the language list the label's buddy lets the label's mnemonic move focus to it.
    languageLabel->setBuddy(language);
    head->addWidget(languageLabel);
    head->addWidget(language);
    root->addLayout(head);

    // The four apartments, main and backup number side by side.
    auto* numbers = qobject_cast<QGroupBox*>(make("GroupBox1"));
    auto* grid = new QGridLayout(numbers);
    for (int a = 0; a < 4; ++a) {
        // Apartment a uses MaskEdit 2a+1 for the main number and 2a+2 for the backup, so a=1 gets
        // MaskEdit3 and MaskEdit4.
        const QString main = QStringLiteral("MaskEdit%1").arg(2 * a + 1);
        const QString backup = QStringLiteral("MaskEdit%1").arg(2 * a + 2);
        grid->addWidget(captionOf(main), a, 0);
        grid->addWidget(make(main), a, 1);
        grid->addWidget(captionOf(backup), a, 2);
        grid->addWidget(make(backup), a, 3);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // Column 2 holds the backup captions; its minimum width keeps a gap after the main field.
    grid->setColumnMinimumWidth(2, 12);
    root->addWidget(numbers);

    // Calls and night block | outputs | SMS and audio.
    auto* settings = new QHBoxLayout;
    auto* calls = frame();
    auto* cl = new QGridLayout(calls);
    cl->addWidget(captionOf("SpinEdit4"), 0, 0);
    cl->addWidget(make("SpinEdit4"), 0, 1);
    cl->addWidget(captionOf("SpinEdit18"), 1, 0);
    cl->addWidget(make("SpinEdit18"), 1, 1);
    cl->addWidget(make("CheckBox1"), 2, 0, 1, 2);
    auto* hours = new QHBoxLayout;
    // Each hour spin is followed by its own caption.
    for (const char* h : {"SpinEdit2", "SpinEdit3"}) {
        QWidget* spin = make(h);
        hours->addWidget(spin);
        hours->addWidget(captionOf(h));
    }
    hours->addStretch(1);
    cl->addLayout(hours, 3, 0, 1, 2);
    // Stretch on the empty row 4 keeps the fields at the top when the frame is taller than they
    // need.
    cl->setRowStretch(4, 1);
    settings->addWidget(calls);

    auto* outputs = frame();
    auto* ol = new QGridLayout(outputs);
    // Each output takes three rows (its spin, CheckBox1KI and CheckBox3KI). After both outputs,
    // row is 6, the empty row that gets the stretch.
    int row = 0;
    for (int n = 1; n <= 2; ++n) {
        const QString spin = QStringLiteral("SpinKI%1").arg(n);
        QLabel* caption = captionOf(spin);
        QFont bold = caption->font();
        bold.setBold(true);
        caption->setFont(bold);
        ol->addWidget(caption, row, 0);
        ol->addWidget(make(spin), row++, 1);
        ol->addWidget(make(QStringLiteral("CheckBox1KI%1").arg(n)), row++, 0, 1, 2);
        ol->addWidget(make(QStringLiteral("CheckBox3KI%1").arg(n)), row++, 0, 1, 2);
    }
    ol->setRowStretch(row, 1);
    settings->addWidget(outputs);

    auto* sms = frame();
    auto* sl = new QGridLayout(sms);
    sl->addWidget(make("CheckEgyeb2"), 0, 0);
    sl->addWidget(make("ComboBox11"), 0, 1);
    sl->addWidget(captionOf("Edit1"), 1, 0);
    sl->addWidget(make("Edit1"), 1, 1);
    sl->addWidget(captionOf("TrackBar1"), 2, 0);
    sl->addWidget(levelRow("TrackBar1"), 2, 1);
    sl->addWidget(captionOf("TrackBar2"), 3, 0);
    sl->addWidget(levelRow("TrackBar2"), 3, 1);
    sl->setColumnStretch(1, 1);
    sl->setRowStretch(4, 1);
    // Stretch 1 gives the SMS and audio frame the leftover width.
    settings->addWidget(sms, 1);
    root->addLayout(settings);

    // Service functions of the module window.
    auto* service = new QHBoxLayout;
    for (const char* b : {"Button2", "Button3", "Button4", "BitBtn4"})
        service->addWidget(make(b));
    service->addStretch(1);
    service->addWidget(make("Button1"));
    root->addLayout(service);

    // Transfers and their gauge; the gauge keeps its place while hidden, so nothing jumps.
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(make("BitBtn2"));
    bottom->addWidget(make("BitBtn1"));
    auto* gauge = static_cast<QProgressBar*>(make("kijelzo"));
    QSizePolicy keep = gauge->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    gauge->setSizePolicy(keep);
    gauge->setTextVisible(false);
    bottom->addWidget(gauge, 1);
    bottom->addWidget(make("BitBtn3"));
    root->addLayout(bottom);

    // Widget details the model does not carry.
    for (const char* s : {"SpinEdit18", "SpinKI1", "SpinKI2"})
        findChild<QSpinBox*>(s)->setSuffix(QStringLiteral(" sec"));
    for (const char* s : {"SpinEdit2", "SpinEdit3"})
        findChild<QSpinBox*>(s)->setWrapping(true); // stepping goes round the clock
    // The minimum width is 17 widths of the digit 0, so a long number stays visible in each
    // MaskEdit.
    for (int k = 1; k <= 8; ++k)
        findChild<QLineEdit*>(QStringLiteral("MaskEdit%1").arg(k))
            ->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * 17);
    // Edit1 is capped at 8 digit widths.
    findChild<QLineEdit*>("Edit1")->setMaximumWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * 8);
    for (auto* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);
    findChild<QPushButton*>("BitBtn1")->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    findChild<QPushButton*>("BitBtn2")->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    findChild<QPushButton*>("BitBtn3")->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

    // Binding runs after every widget exists, so bindAll finds them all. The firmware QAction is
    // bound separately through bindAction.
    m_binder = new FormBinder(form, this);
    m_binder->bindAll(this);
    m_binder->bindAction(DoorPhone::kFirmwareItem, firmware);

    // Captions follow their field's caption (a language sets them); the product label shows its
    // caption; the language list shows a language it has no entry for as its prompt.
    auto follow = [this, product, language](const QString& name) {
        const FormModel& f = m_data.dphone;
        // m_captions.value gives null for fields without a caption label, so those names are
        // skipped.
        if (QLabel* l = m_captions.value(name)) l->setText(f.caption(name));
        if (name == QLatin1String("Label12"))
            product->setText(f.text(name).isEmpty() ? f.caption(name) : f.text(name));
        if (name == QLatin1String("ComboBox4"))
            static_cast<QComboBox*>(language)->setPlaceholderText(f.index(name) < 0 ? f.text(name)
                                                                                    : QString());
    };
    connect(&form, &FormModel::changed, this, follow);
    // Runs once now, so the initial state shows before any change signal arrives.
    for (const QString& n : {QStringLiteral("Label12"), QStringLiteral("ComboBox4")})
        follow(n);

    // Only names that exist get the filter. ComboBox11 is added separately because it is watched
    // for focus, not hover.
    for (const QString& n : kHoverFields + kHoverButtons)
        if (QWidget* w = findChild<QWidget*>(n)) w->installEventFilter(this);
    findChild<QWidget*>("ComboBox11")->installEventFilter(this);
    connect(&m_logic, &DoorPhone::captionChanged, this, &QWidget::setWindowTitle);
    connect(&m_logic, &DoorPhone::closeRequested, this, &QWidget::close);
}

QWidget* DoorPhoneWindow::make(const QString& name) {
    QWidget* w = createWidget(m_data.dphone, name, this);
    // If captionOf already ran for this field, its label gets the new widget as buddy; captionOf
    // handles the opposite order.
    if (auto* c = m_captions.value(name)) c->setBuddy(w);
    return w;
}

QLabel* DoorPhoneWindow::captionOf(const QString& field) {
    // The caption is trimmed and kept in m_captions so follow() can update it. A second caption
    // for the same field replaces the earlier map entry.
    auto* l = new QLabel(m_data.dphone.caption(field).trimmed());
    m_captions.insert(field, l);
    if (auto* w = findChild<QWidget*>(field)) l->setBuddy(w);
    return l;
}

QWidget* DoorPhoneWindow::levelRow(const QString& slider) {
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    QWidget* s = make(slider);
    // The cast assumes TrackBar fields are made as QSlider.
    static_cast<QSlider*>(s)->setTickPosition(QSlider::TicksBelow);
    auto* value = new QLabel;
    // Wide enough for "9 dBi " so the row does not resize as the value changes.
    value->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("9 dBi ")));
    auto show = [this, value, slider] {
        value->setText(QStringLiteral("%1 dBi").arg(m_data.dphone.value(slider)));
    };
    // The connection belongs to the value label, so it ends with the label. Only changes to this
    // slider refresh the text.
    connect(&m_data.dphone, &FormModel::changed, value, [show, slider](const QString& n) {
        if (n == slider) show();
    });
    show();
    row->addWidget(s, 1);
    row->addWidget(value);
    return line;
}

void DoorPhoneWindow::hover(QWidget* w, bool on) {
    const QString name = w->objectName();
    // Hover buttons show a bold caption while the mouse is over them.
    if (kHoverButtons.contains(name)) {
        QFont f = w->font();
        f.setBold(on);
        w->setFont(f);
        return;
    }
    QPalette p = w->palette();
    // Fields take the logic's hover colour on enter and the window's own Base colour on leave.
    p.setColor(QPalette::Base, on ? QColor(m_logic.hoverColour()) : palette().color(QPalette::Base));
    w->setPalette(p);
}

bool DoorPhoneWindow::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    // ComboBox11 carries the filter only for focus, so it never gets hover styling.
    if (w && (event->type() == QEvent::Enter || event->type() == QEvent::Leave) &&
        w->objectName() != QLatin1String("ComboBox11"))
        hover(w, event->type() == QEvent::Enter);
    if (w && event->type() == QEvent::FocusIn && w->objectName() == QLatin1String("ComboBox11"))
        m_logic.forwardingListFocused();
    // Returns the base result, so the filter only observes and lets every event through.
    return QWidget::eventFilter(watched, event);
}

void DoorPhoneWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Escape goes through the model as a click on BitBtn3, the same path as pressing that
        // button, so the logic decides what follows.
        m_data.dphone.click("BitBtn3");
        return;
    }
    QWidget::keyPressEvent(event);
}

void DoorPhoneWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The logic hears only when the window becomes active, not when it loses activation.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) m_logic.activate();
}

void DoorPhoneWindow::closeEvent(QCloseEvent* event) {
    // A hidden window closes without asking; a visible one closes only if confirmClose() returns
    // true, and closed() is emitted only for accepted closes.
    if (isVisible() && !m_logic.confirmClose()) {
        event->ignore();
        return;
    }
    event->accept();
    emit closed();
}

} // namespace kt::gui
