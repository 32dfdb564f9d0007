// The main window on the offscreen platform against ktsim.
#include "gui/MainWindow.h"
#include "form/Settings.h"
#include "gui/AppIcon.h"
#include "gui/FormView.h"
#include "gui/ModuleWindow.h"
#include "gui/ModuleWindowHost.h"
#include "link/AsynComm32.h"
#include "support/SimProcess.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kt;

TEST(MainWindow, ShowsTheProductFoundBySimulator) {
    test::SimProcess sim;
    const QString dev = sim.start({"--product", "72"});
    ASSERT_FALSE(dev.isEmpty());
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath("kt.ini"));
    settings.write("comport", dev);
    AsynComm32 port;
    Launcher launcher(port, settings);
    launcher.setStartDir(dir.path()); // the program's own files go to the test's folder
    launcher.setFirstTickDelay(0);
    gui::MainWindow w(launcher);
    w.show();

    EXPECT_EQ(w.windowTitle(), "KT-SETUPER");
    const auto button = [&](const char* name) { return w.findChild<QPushButton*>(name); };
    const auto label = [&](const char* name) { return w.findChild<QLabel*>(name); };
    const struct {
        const char* name;
        QString text;
    } buttons[] = {
        {"Button2", "COM port automatikus keresése"}, {"Button3", "Kilépés"}, {"Button5", "Indít"},
        {"Button9", "Indít/Alapértelmezett konfig"},  {"Button4", "Próba"},   {"Button8", "Próba"}};
    for (const auto& b : buttons) {
        ASSERT_NE(button(b.name), nullptr) << b.name;
        EXPECT_EQ(button(b.name)->text(), b.text) << b.name;
    }
    EXPECT_EQ(w.findChild<QGroupBox*>("GroupBox1")->title(), "Termékcsatlakoztatás");
    EXPECT_EQ(w.findChild<QGroupBox*>("GroupBox2")->title(), "Termékek - kipróbálás");
    EXPECT_EQ(label("Label5")->text(), "KT-SETUPER");
    EXPECT_EQ(label("Label6")->text(), "version: 2013.06");
    EXPECT_EQ(w.findChild<QComboBox*>("ComboBox4")->currentText(), "Magyar");
    EXPECT_FALSE(button("Button5")->isEnabled());
    EXPECT_FALSE(w.findChild<QWidget*>("CheckBox21")->isVisible()); // GPS only in service mode
    EXPECT_FALSE(label("Label3")->isVisible());
    // Every control of the window has its widget.
    EXPECT_EQ(w.findChild<gui::FormBinder*>()->unboundControls(), QStringList{});
    EXPECT_TRUE(launcher.form().unknownNames().isEmpty());

    QDeadlineTimer deadline(4000);
    while (label("Label10")->text() != "KT-LIN" && !deadline.hasExpired())
        QTest::qWait(20);
    EXPECT_EQ(label("Label10")->text(), "KT-LIN");
    EXPECT_TRUE(button("Button5")->isEnabled());
    EXPECT_TRUE(button("Button9")->isEnabled());
    for (const char* b : {"Button4", "Button6", "Button7", "Button8"})
        EXPECT_FALSE(button(b)->isEnabled()) << b;
    EXPECT_TRUE(label("PortStatus")->text().isEmpty());
}

TEST(MainWindow, FailedOpenIsExplainedInTheWindow) {
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath("kt.ini"));
    settings.write("comport", dir.filePath("no-such-tty"));
    AsynComm32 port;
    Launcher launcher(port, settings);
    launcher.setStartDir(dir.path()); // the program's own files go to the test's folder
    gui::MainWindow w(launcher);
    w.show();
    const QString shown = w.findChild<QLabel*>("PortStatus")->text();
    EXPECT_TRUE(shown.contains("no such device")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("run \"ktsetuper-cli doctor\" to see why and how to fix it"))
        << shown.toStdString();
    EXPECT_TRUE(w.isVisible()); // no modal dialog in the way
}

TEST(MainWindow, EveryWindowShowsTheProgramsOwnIcon) {
    // The icon is drawn from the compiled-in SVG: opaque inside its tile, clear in the rounded corner.
    const QImage logo = gui::appLogo(48).toImage();
    ASSERT_EQ(logo.size(), QSize(48, 48));
    EXPECT_EQ(qAlpha(logo.pixel(24, 24)), 255);
    EXPECT_EQ(qAlpha(logo.pixel(0, 0)), 0);

    QTemporaryDir dir;
    SettingsStore settings(dir.filePath("kt.ini"));
    AsynComm32 port;
    Launcher launcher(port, settings);
    launcher.setStartDir(dir.path());
    gui::Windows windows(launcher, settings, [](const QString& name) { return name; });
    const QImage icon32 = gui::appIcon().pixmap(32, 32).toImage();
    for (QWidget* w :
         std::initializer_list<QWidget*>{&windows.main(), &windows.module().window(), &windows.doorPhone()}) {
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_EQ(w->windowIcon().pixmap(32, 32).toImage(), icon32);
    }
    const QLabel* shown = windows.main().findChild<QLabel*>("Image1");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->pixmap().toImage().convertToFormat(logo.format()), logo);
}

TEST(MainWindow, HandOverOpensTheProductWindow) {
    test::SimProcess sim;
    const QString dev = sim.start({"--product", "73"});
    ASSERT_FALSE(dev.isEmpty());
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath("kt.ini"));
    // "Indít" after the module has answered; "Próba" of product name 4 without a module.
    const struct {
        const char* button;
        QString port;
        const char* window;
        int code;
        QString status;
    } cases[] = {{"Button5", dev, "TQ7Form1", 73, "KT-ROVENS"},
                 {"Button6", dir.filePath("none"), "TQ7Form1", 74, "KT-PARVINUS"},
                 {"Button8", dir.filePath("none"), "TDPhone1", 75, "KT-LIN"}};
    for (const auto& c : cases) {
        settings.write("comport", c.port);
        AsynComm32 port;
        Launcher launcher(port, settings);
        launcher.setStartDir(dir.path()); // the program's own files go to the test's folder
        launcher.setFirstTickDelay(0);
        gui::Windows windows(launcher, settings, {});
        QWidget& main = windows.main();
        main.show();
        if (c.port == dev) {
            QDeadlineTimer identified(4000);
            while (launcher.productCode() != 73 && !identified.hasExpired())
                QTest::qWait(20);
            ASSERT_EQ(launcher.productCode(), 73);
        }
        main.findChild<QPushButton*>(c.button)->click();
        QDeadlineTimer deadline(4000); // the hand-over timer runs 1.3 s
        while (main.isVisible() && !deadline.hasExpired())
            QTest::qWait(20);
        EXPECT_FALSE(main.isVisible()) << c.button;
        QWidget* product = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == c.window && w->isVisible()) product = w;
        ASSERT_NE(product, nullptr) << c.window;
        EXPECT_FALSE(port.isOpen()) << "the main window released its port";
        // The module window is prepared for the product whichever window opens.
        const ModuleData& module = windows.module().data();
        EXPECT_EQ(module.productCode, c.code);
        EXPECT_EQ(module.form.items("StatusBar1").value(1), c.status);
        if (QString(c.window) == "TQ7Form1") {
            // The communicator type is the selected product name, not the search text.
            EXPECT_EQ(module.form.text("Edit6"), c.status) << c.button;
        }
        if (QString(c.window) == "TDPhone1") {
            EXPECT_TRUE(module.demoMode);
            EXPECT_EQ(module.dphone.caption("Label12"), "KT-GATEWIS");
            // Closing the product window ends the program.
            QSignalSpy ended(&windows, &gui::Windows::ended);
            product->close();
            EXPECT_EQ(ended.size(), 1);
        } else {
            product->hide(); // closing the module window asks for confirmation first
        }
    }
}

TEST(MainWindow, PortListShowsTheMappedDevices) {
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath("kt.ini"));
    qputenv("KT_COM_MAP", "");
    AsynComm32 port;
    Launcher launcher(port, settings);
    launcher.setStartDir(dir.path()); // the program's own files go to the test's folder
    gui::MainWindow w(launcher);
    w.show();
    auto* ports = w.findChild<QComboBox*>("ComboBox3");
    EXPECT_EQ(ports->itemText(6), "COM7");
    // An adapter mapped after start shows beside its entry when the list is opened.
    qputenv("KT_COM_MAP", QByteArray("7=/dev/serial/by-id/usb-test-adapter"));
    QTest::mouseClick(ports, Qt::LeftButton);
    ports->hidePopup();
    EXPECT_EQ(ports->itemText(6), "COM7  /dev/serial/by-id/usb-test-adapter");
    qunsetenv("KT_COM_MAP");
}

TEST(MainWindow, PortAndLanguageChoices) {
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath("kt.ini"));
    settings.write("comport", dir.filePath("none"));
    AsynComm32 port;
    Launcher launcher(port, settings);
    launcher.setStartDir(dir.path()); // the program's own files go to the test's folder
    gui::Windows windows(launcher, settings, {});
    QWidget& w = windows.main();
    w.show();
    auto* ports = w.findChild<QComboBox*>("ComboBox3");
    emit ports->activated(2);
    EXPECT_EQ(settings.read("comport"), "COM3");
    EXPECT_EQ(launcher.linkState(), Launcher::PortChange);
    // Picking the entry that is selected already also ends a scan.
    w.findChild<QPushButton*>("Button2")->click();
    ASSERT_EQ(launcher.linkState(), Launcher::ScanOpen);
    emit ports->activated(2);
    EXPECT_EQ(launcher.linkState(), Launcher::PortChange);
    EXPECT_TRUE(w.findChild<QPushButton*>("Button2")->isEnabled());

    // A language choice clears the product label; the language timer puts the (English) search text back and
    // the animation goes on.
    auto* label = w.findChild<QLabel*>("Label10");
    emit w.findChild<QComboBox*>("ComboBox4")->activated(1);
    EXPECT_EQ(settings.read("Language"), "1");
    EXPECT_EQ(label->text(), "");
    QDeadlineTimer deadline(2000);
    while (!label->text().startsWith("Searching.") && !deadline.hasExpired())
        QTest::qWait(20);
    EXPECT_TRUE(label->text().startsWith("Searching.")) << label->text().toStdString();
}
