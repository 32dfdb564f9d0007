// The program's windows as `ktsetuper --simulate 74` builds them, against the module simulator: the
// main window identifies the module, "Indít" hands over to the module window, which reads the
// configuration; a setting is changed on three pages through the widgets, written, read back, and the
// changes are there. Any message box that opens is closed and counted, so the test cannot hang on one.
#include "form/Settings.h"
#include "gui/MainWindow.h"
#include "gui/ModuleWindow.h"
#include "gui/ModuleWindowHost.h"
#include "link/AsynComm32.h"
#include "module/engine/Engine.h"
#include "support/SimProcess.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kt;

namespace {

bool waitFor(const std::function<bool()>& done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QTest::qWait(20);
    return done();
}

} // namespace

TEST(ProgramWithSimulator, ReadChangeWriteReadBackThroughTheWindows) {
    test::SimProcess sim;
    const QString device = sim.start({"--product", "74"});
    ASSERT_FALSE(device.isEmpty()) << "ktsim did not start";
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath("kt.ini"));
    settings.write("comport", device);
    settings.write("Confirm", "1"); // no confirmation questions

    QStringList boxes;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&boxes] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxes << box->text();
            box->reject();
        }
    });
    closer.start(50);

    AsynComm32 port;
    Launcher launcher(port, settings);
    launcher.setStartDir(dir.path()); // the program's own files go to the test's folder
    launcher.setFirstTickDelay(0);
    gui::Windows windows(launcher, settings, {});
    windows.main().show();
    ASSERT_TRUE(waitFor([&] { return launcher.productCode() == 74; }, 5000));

    Engine& engine = windows.module().engine();
    gui::ModuleWindow& window = windows.module().window();
    QSignalSpy transfers(&engine, &Engine::transferFinished);
    windows.main().findChild<QPushButton*>("Button5")->click(); // "Indít"
    ASSERT_TRUE(waitFor([&] { return !transfers.isEmpty(); }, 20000)) << engine.panel(3).toStdString();
    ASSERT_TRUE(transfers.takeFirst().at(0).toBool()) << engine.panel(3).toStdString();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(windows.main().isVisible());

    auto* pages = window.findChild<QTabWidget*>("PageControl1");
    ASSERT_TRUE(pages);
    pages->setCurrentWidget(window.findChild<QWidget*>("TabSheet1"));
    auto* phone = window.findChild<QLineEdit*>("MaskEdit3");
    ASSERT_TRUE(phone);
    phone->selectAll();
    QTest::keyClicks(phone, "+36705554433");
    pages->setCurrentWidget(window.findChild<QWidget*>("TabSheet3"));
    auto* text = window.findChild<QLineEdit*>("riasztas2");
    ASSERT_TRUE(text);
    text->selectAll();
    QTest::keyClicks(text, "Ablaknyitas");
    pages->setCurrentWidget(window.findChild<QWidget*>("TabSheet14"));
    window.findChild<QSpinBox*>("SMSnap")->setValue(12);

    ModuleData& m = windows.module().data();
    const auto transfer = [&](const char* button) {
        transfers.clear();
        window.findChild<QPushButton*>(button)->click();
        return waitFor([&] { return !transfers.isEmpty(); }, 20000) && transfers.first().at(0).toBool();
    };
    ASSERT_TRUE(transfer("BitBtn1")) << engine.panel(3).toStdString(); // "Elküldés"
    m.form.setText("MaskEdit3", "");
    m.form.setText("riasztas2", "x");
    m.form.setValue("SMSnap", 30);
    ASSERT_TRUE(transfer("BitBtn2")) << engine.panel(3).toStdString(); // "Olvasás"
    EXPECT_EQ(phone->text(), "+36705554433");
    EXPECT_EQ(text->text(), "Ablaknyitas");
    EXPECT_EQ(window.findChild<QSpinBox*>("SMSnap")->value(), 12);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();
    window.hide();
}
