#include "gui/MainWindow.h"

#include "app/MainWindowForm.h"
#include "gui/AppIcon.h"
#include "gui/DoorPhoneWindow.h"
#include "gui/FormView.h"
#include "gui/ModuleWindow.h"
#include "gui/ModuleWindowHost.h"
#include "gui/QtDialogs.h"
#include "i18n/Localisation.h"
#include "link/AsynComm32.h"
#include "link/CommPort.h"
#include "module/config/HandOver.h"
#include "module/engine/Engine.h"
#include "windows/DoorPhone.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kt::gui {

MainWindow::MainWindow(Launcher& launcher, QWidget* parent) : QWidget(parent), m_launcher(launcher) {
    setObjectName("TForm1");
    setWindowTitle(launcher.title());
    FormModel& m = launcher.form();
    m_binder = new FormBinder(m, this);

    auto* root = new QVBoxLayout(this);

    // Title, version and logo.
    auto* head = new QHBoxLayout;
    auto* title = static_cast<QLabel*>(make("Label5", this));
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 2.0);
    big.setBold(true);
    title->setFont(big);
    auto* logo = static_cast<QLabel*>(make("Image1", this));
    logo->setPixmap(appLogo(48, logo->devicePixelRatioF()));
    head->addWidget(logo);
    head->addWidget(title, 1);
    head->addWidget(make("Label6", this), 0, Qt::AlignBottom);
    root->addLayout(head);
    make("Label3", this); // the selected product name; never shown

    // Language and link type.
    auto* settingsRow = new QHBoxLayout;
    settingsRow->addWidget(make("Label7", this));
    settingsRow->addWidget(make("ComboBox4", this), 1);
    settingsRow->addWidget(make("RadioGroup1", this));
    settingsRow->addWidget(make("CheckBox21", this));
    root->addLayout(settingsRow);

    // Product connection.
    auto* connection = static_cast<QGroupBox*>(make("GroupBox1", this));
    auto* cl = new QGridLayout(connection);
    // Picking the entry that is selected already changes nothing in the model, yet it is a pick (it
    // ends a scan, for one): it goes to the launcher as a click on the list. This connection comes
    // before the binding's, so the model still holds the previous selection when it runs.
    auto* ports = static_cast<QComboBox*>(createWidget(m, "ComboBox3", connection));
    ports->setObjectName("ComboBox3");
    connect(ports, &QComboBox::activated, this, [&m](int index) {
        if (m.index("ComboBox3") == index) m.click("ComboBox3");
    });
    m_binder->bindWidget("ComboBox3", ports);
    ports->setPlaceholderText(kPortListPrompt);
    ports->setMaxVisibleItems(16);
    // The devices beside the COM entries are looked up again whenever the list is opened, so an
    // adapter plugged in meanwhile shows up.
    m_ports = ports;
    ports->installEventFilter(this);
    cl->addWidget(ports, 0, 0);
    cl->addWidget(make("Button2", connection), 0, 1);
    auto* product = static_cast<QLabel*>(make("Label10", connection));
    QFont pf = product->font();
    pf.setPointSizeF(pf.pointSizeF() * 1.5);
    pf.setBold(true);
    product->setFont(pf);
    product->setMinimumWidth(260);
    cl->addWidget(product, 1, 0, 1, 2);
    auto* status = static_cast<QLabel*>(make("PortStatus", connection));
    status->setWordWrap(true);
    status->setStyleSheet("color: #b00000;");
    cl->addWidget(status, 2, 0, 1, 2);
    // A long reason (a device path) wraps; the window grows so that all its lines show.
    connect(&m, &FormModel::changed, status, [status](const QString& name) {
        if (name != QLatin1String("PortStatus")) return;
        QTimer::singleShot(0, status, [status] {
            status->setMinimumHeight(status->text().isEmpty() ? 0 : status->heightForWidth(status->width()));
        });
    });
    cl->addWidget(make("Button5", connection), 3, 0);
    cl->addWidget(make("Button9", connection), 3, 1);
    root->addWidget(connection);

    // Demonstration rows: product name, firmware version the program carries, "Próba".
    auto* demo = static_cast<QGroupBox*>(make("GroupBox2", this));
    auto* dl = new QGridLayout(demo);
    const char* rows[4][3] = {{"Label8", "Label12", "Button4"},
                              {"Label9", "Label13", "Button6"},
                              {"Label11", "Label14", "Button7"},
                              {"Label15", "Label16", "Button8"}};
    for (int r = 0; r < 4; ++r) {
        dl->addWidget(make(rows[r][0], demo), r, 0);
        dl->addWidget(make(rows[r][1], demo), r, 1);
        dl->addWidget(make(rows[r][2], demo), r, 2);
    }
    dl->setColumnStretch(0, 1);
    root->addWidget(demo);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(make("Button3", this));
    root->addLayout(bottom);

    m_binder->refreshAll();
    connect(&launcher, &Launcher::closeRequested, this, &QWidget::close);
}

QWidget* MainWindow::make(const QString& name, QWidget* parent) {
    QWidget* w = createWidget(m_launcher.form(), name, parent);
    w->setObjectName(name);
    m_binder->bindWidget(name, w);
    return w;
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window becomes active for the first time: read the settings and start polling. (Activation
    // by the window system happens on every focus change; the launcher's activation is the window's
    // first appearance.)
    if (!m_activated) {
        m_activated = true;
        m_launcher.activate();
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    m_launcher.port().close();
    QWidget::closeEvent(event);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        m_launcher.form().click("Button3");
        return;
    }
    QWidget::keyPressEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_ports &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress))
        m_launcher.refreshPortList();
    return QWidget::eventFilter(watched, event);
}

Windows::Windows(Launcher& launcher, SettingsStore& settings,
                 std::function<QString(const QString&)> resolvePort, QObject* parent)
    : QObject(parent), m_launcher(launcher) {
    // Every window of the program, the side windows included, takes the program's icon.
    QApplication::setWindowIcon(appIcon());
    m_main = std::make_unique<MainWindow>(launcher);
    m_module = std::make_unique<ModuleWindowHost>(settings, launcher.startDir(), std::move(resolvePort));
    // The module window takes the selected product name (set at the hand-over) as its communicator
    // type; the visible product label may hold the search animation (demonstration rows).
    m_module->mainProductLabel = [&launcher] { return launcher.form().text("Label3"); };
    m_module->setMainProductLabel = [&launcher](const QString& text) {
        launcher.form().setText("Label10", text);
    };
    m_doorPhoneLogic = std::make_unique<DoorPhone>(m_module->data(), settings, m_module->dialogs());
    m_doorPhone = std::make_unique<DoorPhoneWindow>(m_module->data(), *m_doorPhoneLogic);
    connect(&launcher, &Launcher::handOver, this, &Windows::open);
    // The module window's language timer: 300 ms after activation or a choice in the language list
    // the chosen language is applied to every window, which puts its search text into the product
    // label (cleared by a language choice; the search animation waits for it).
    i18n::Localisation* lang = &m_module->localisation();
    connect(&launcher, &Launcher::languageTimerRequested, lang, &i18n::Localisation::startLanguageTimer);
    const auto end = [this] {
        m_main->close();
        emit ended();
    };
    connect(m_module.get(), &ModuleWindowHost::closed, this, end);
    // The door-phone window works through the module window: its activation, engine, view and
    // language timer.
    DoorPhone& dp = *m_doorPhoneLogic;
    ModuleWindowHost* module = m_module.get();
    Engine* engine = &m_module->engine();
    dp.activateModuleWindow = [module] { module->activate(); };
    dp.showModuleWindow = [module] {
        QWidget& w = module->window();
        w.show();
        w.raise();
        w.activateWindow();
    };
    dp.startLanguageTimer = [lang] { lang->startLanguageTimer(); };
    dp.mainLanguageIndex = [&launcher] { return launcher.form().index("ComboBox4"); };
    dp.mainLanguageText = [&launcher] { return launcher.form().currentText("ComboBox4"); };
    dp.commandActive = [engine] { return engine->currentCommand != 0; };
    dp.translate = [engine](i18n::MessageKey key, const QString& hungarian) {
        return engine->msg(key, hungarian);
    };
    connect(m_doorPhone.get(), &DoorPhoneWindow::closed, this, [this, end] {
        // The door-phone window ends the module window's communication with the program.
        Engine& e = m_module->engine();
        e.stopTimers();
        e.currentCommand = 0;
        m_module->port().close();
        if (m_module->window().isVisible()) m_module->window().hide();
        end();
    });
}

Windows::~Windows() = default;

void Windows::open(const HandOver& info) {
    m_main->hide();
    // The module window's engine uses the main window's rate (GPS check box) and link type; it carries
    // the door-phone window's communication too.
    m_module->engine().gpsRate = m_launcher.form().checked("CheckBox21");
    m_module->engine().usbConnection = m_launcher.form().index("RadioGroup1") != 1;
    if (info.doorPhoneWindow) {
        // The door-phone unit works through the module window's state: its product code, flags and
        // prepared controls (the door-phone window's product label among them).
        ModuleData& data = m_module->data();
        data.pendingAction = info.pendingAction;
        data.demoMode = info.demoMode;
        applyHandOver(data, info.productCode, &m_module->engine().statusWindow());
        data.form.setItem("StatusBar1", 1, info.statusText);
        m_doorPhone->show();
        m_doorPhone->raise();
        m_doorPhoneLogic->activate();
        return;
    }
    m_module->open(info);
}

} // namespace kt::gui
