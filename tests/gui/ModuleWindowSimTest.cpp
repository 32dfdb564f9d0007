// The module window against the module simulator (product 74): read the configuration, change a
// setting on three pages through the widgets, write it, read it back, and the changes are there.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized" // std::optional<QString> in ScriptedDialogs
#include "form/Dialogs.h"
#include "form/Settings.h"
#include "gui/ModuleWindow.h"
#include "link/AsynComm32.h"
#include "module/config/HandOver.h"
#include "module/config/ModuleData.h"
#include "module/engine/Engine.h"
#include "support/SimProcess.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kt;

namespace {

// Clicks a button of the window and waits (bounded) for the transfer it starts to end well.
bool transfer(gui::ModuleWindow& window, Engine& engine, const char* button) {
    QSignalSpy done(&engine, &Engine::transferFinished);
    auto* b = window.findChild<QPushButton*>(button);
    if (!b) return false;
    b->click();
    return done.wait(60000) && done.takeFirst().at(0).toBool();
}

void typeInto(gui::ModuleWindow& window, const char* edit, const QString& text) {
    auto* e = window.findChild<QLineEdit*>(edit);
    ASSERT_TRUE(e) << edit;
    e->selectAll();
    QTest::keyClicks(e, text);
}

} // namespace

TEST(ModuleWindowWithSimulator, ReadChangeWriteReadBack) {
    test::SimProcess sim;
    const QString device = sim.start({"--product", "74"});
    ASSERT_FALSE(device.isEmpty()) << "ktsim did not start";

    QTemporaryDir dir;
    SettingsStore settings(dir.filePath("settings.ini"));
    settings.write("comport", device);
    ModuleData m;
    m.confirmationsOff = true;
    ScriptedDialogs dialogs;
    AsynComm32 port;
    Engine engine(m, port, settings, dialogs);
    bindImageCodec(engine);
    gui::ModuleWindow window(m, dialogs, &settings);
    window.setEngine(&engine);
    applyHandOver(m, 74);
    window.show();

    // The version answer starts the full read.
    QSignalSpy firstRead(&engine, &Engine::transferFinished);
    engine.startTimers(5);
    engine.startVersionQuery();
    ASSERT_TRUE(firstRead.wait(60000)) << engine.panel(3).toStdString();
    ASSERT_TRUE(firstRead.takeFirst().at(0).toBool()) << engine.panel(3).toStdString();
    EXPECT_GT(m.firmwareVersion, 10);

    // Three pages: a phone number, an input's SMS text and the ring time on "Egyéb".
    auto* pages = window.findChild<QTabWidget*>("PageControl1");
    ASSERT_TRUE(pages);
    pages->setCurrentWidget(window.findChild<QWidget*>("TabSheet1"));
    typeInto(window, "MaskEdit2", "+36201234567");
    pages->setCurrentWidget(window.findChild<QWidget*>("TabSheet2"));
    typeInto(window, "riasztas", "Betores a garazsban");
    pages->setCurrentWidget(window.findChild<QWidget*>("TabSheet14"));
    auto* ring = window.findChild<QSpinBox*>("SpinEdit4");
    ASSERT_TRUE(ring);
    ring->setValue(77);
    EXPECT_EQ(m.form.text("MaskEdit2"), "+36201234567");

    ASSERT_TRUE(transfer(window, engine, "BitBtn1")) << engine.panel(3).toStdString();

    // Other values on screen; the read brings back what was written.
    m.form.setText("MaskEdit2", "");
    m.form.setText("riasztas", "x");
    m.form.setValue("SpinEdit4", 30);
    ASSERT_TRUE(transfer(window, engine, "BitBtn2")) << engine.panel(3).toStdString();
    EXPECT_EQ(m.form.text("MaskEdit2"), "+36201234567");
    EXPECT_EQ(m.form.text("riasztas"), "Betores a garazsban");
    EXPECT_EQ(m.form.value("SpinEdit4"), 77);
    EXPECT_EQ(window.findChild<QSpinBox*>("SpinEdit4")->value(), 77);
    engine.stopTimers();
}
