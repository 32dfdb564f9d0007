// The module window against the module simulator: a read and a write land in the archive, the archive
// window opens an entry, a verify shows the setting the module stored wrongly, and the comparison with a
// file lists the changed settings with a double-click going to their page.
#include "gui/SafetyWindows.h"
#include "app/Launcher.h"
#include "form/Settings.h"
#include "gui/ModuleWindow.h"
#include "gui/ModuleWindowHost.h"
#include "module/config/ConfigArchive.h"
#include "module/config/ConfigFiles.h"
#include "module/config/ImageCodec.h"
#include "module/config/ModuleData.h"
#include "module/engine/Engine.h"
#include "support/SimProcess.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>

using namespace kt;

namespace {

bool waitFor(const std::function<bool()>& done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QTest::qWait(20);
    return done();
}

// A module memory holding a configuration of `customer` (the image layout is the module's).
QString memoryFile(const QString& dir, const QString& customer) {
    ModuleData m;
    m.productCode = 72;
    m.firmwareVersion = 88;
    m.form.setText("Edit2", customer);
    EncodeImage(m);
    const QString path = QDir(dir).filePath("memory.bin");
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(m.imageBuffer.left(kImageSize));
    return path;
}

QStringList tableColumn(QTableWidget* table, int column) {
    QStringList out;
    for (int r = 0; r < table->rowCount(); ++r)
        out << (table->item(r, column) ? table->item(r, column)->text() : QString());
    return out;
}

void doubleClick(QTableWidget* table, int row) {
    QTest::qWait(50); // the window lays out its table
    table->scrollToItem(table->item(row, 1));
    const QRect rect = table->visualItemRect(table->item(row, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, rect.center());
}

} // namespace

TEST(SafetyWindows, ArchiveVerifyAndCompareInTheModuleWindow) {
    QTemporaryDir dir;
    const QString customer = "Ablak " + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
    const QString archived = QDir(archiveRoot()).filePath(customer);
    test::SimProcess good, faulty;
    const QString device =
        good.start({"--product", "72", "--firmware", "88", "--memory", memoryFile(dir.path(), customer)});
    const QString faultyDevice = faulty.start({"--product", "72", "--firmware", "88", "--store-fault", "78"});
    ASSERT_FALSE(device.isEmpty());
    ASSERT_FALSE(faultyDevice.isEmpty());
    SettingsStore settings(dir.filePath("kt.ini"));
    settings.write("comport", device);
    settings.write("Confirm", "1");
    settings.write("VerifyWrite", "1");
    settings.write("Language", "0"); // Hungarian, as the main window stores it on a first start

    QStringList boxes; // any message box is closed and counted, so the test cannot hang on one
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&boxes] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxes << box->text();
            box->reject();
        }
    });
    closer.start(50);

    gui::ModuleWindowHost host(settings, dir.path(), [](const QString& name) { return name; });
    auto* safety = host.findChild<gui::SafetyWindows*>();
    ASSERT_TRUE(safety);
    Engine& engine = host.engine();
    ModuleData& m = host.data();
    gui::ModuleWindow& window = host.window();
    EXPECT_TRUE(m.form.checked("Kldsutniellenrzs1")) << "VerifyWrite = 1";
    EXPECT_TRUE(engine.verifyAfterWrite);
    QSignalSpy transfers(&engine, &Engine::transferFinished);
    const auto finished = [&] {
        return waitFor([&] { return !transfers.isEmpty(); }, 20000) && transfers.takeFirst().at(0).toBool();
    };

    // The read after opening is archived under the customer read from the module.
    HandOver open;
    open.productCode = 72;
    host.open(open);
    ASSERT_TRUE(finished()) << engine.panel(3).toStdString();
    EXPECT_EQ(m.form.text("Edit2"), customer);
    ASSERT_EQ(listArchive(customer).size(), 1);
    EXPECT_EQ(listArchive(customer).first().direction, "read");

    // A write with the verify on: read back, compared and archived.
    m.form.setValue("SpinEdit4", 44);
    m.form.click("BitBtn1");
    ASSERT_TRUE(finished()) << engine.panel(3).toStdString();
    EXPECT_EQ(engine.panel(3), "Adatküldés sikeres, visszaolvasva és ellenőrizve!");
    ASSERT_EQ(listArchive(customer).size(), 2);

    // The archive window lists both, newest first, and opens the read like "Megnyitás fájlból".
    window.findChild<QAction*>("Archvum1")->trigger();
    ASSERT_TRUE(safety->archiveWindow() && safety->archiveWindow()->isVisible());
    auto* entries = safety->archiveWindow()->findChild<QTableWidget*>("ArchiveTable");
    ASSERT_TRUE(entries);
    EXPECT_EQ(tableColumn(entries, 2), (QStringList{"Elküldés", "Olvasás"}));
    EXPECT_EQ(tableColumn(entries, 1), (QStringList{"KT-LIN", "KT-LIN"}));
    doubleClick(entries, 1);
    EXPECT_EQ(m.form.value("SpinEdit4"), 30) << "the value as read";

    // Compare: two settings changed on screen against the file saved before.
    const QString saved = dir.filePath("saved.dat");
    ASSERT_TRUE(saveConfigFile(m, saved));
    m.form.setValue("SpinEdit4", 60);
    m.form.setText("riasztas2", "Garázs");
    m.form.setIndex("PageControl1", 0);
    ASSERT_TRUE(safety->compareWithFile(saved));
    auto* diffs = safety->compareWindow()->findChild<QTableWidget*>("CompareWindowTable");
    ASSERT_TRUE(diffs);
    ASSERT_EQ(diffs->rowCount(), 2) << tableColumn(diffs, 1).mid(0, 4).join(" | ").toStdString() << " / "
                                    << tableColumn(diffs, 2).mid(0, 4).join(" | ").toStdString() << " / "
                                    << tableColumn(diffs, 3).mid(0, 4).join(" | ").toStdString();
    const int ring = int(tableColumn(diffs, 1).indexOf("Csöngetési idő [mp.]"));
    ASSERT_GE(ring, 0) << tableColumn(diffs, 1).join(" | ").toStdString();
    EXPECT_EQ(diffs->item(ring, 0)->text(), "Egyéb");
    EXPECT_EQ(diffs->item(ring, 2)->text(), "60"); // on screen
    EXPECT_EQ(diffs->item(ring, 3)->text(), "30"); // in file
    doubleClick(diffs, ring);
    EXPECT_EQ(m.form.index("PageControl1"), tabSheetsOf(m.form, "PageControl1").indexOf("TabSheet14"));

    // A module that stores the ring time wrongly: the verify window names the setting, nothing archived.
    ASSERT_TRUE(waitFor([&] { return !engine.portActive; }, 10000)); // the port closes when idle
    settings.write("comport", faultyDevice);
    m.form.setValue("SpinEdit4", 45);
    m.form.click("BitBtn1");
    ASSERT_FALSE(finished());
    EXPECT_TRUE(engine.panel(3).startsWith("HIBA")) << engine.panel(3).toStdString();
    ASSERT_TRUE(safety->verifyWindow() && safety->verifyWindow()->isVisible());
    auto* verify = safety->verifyWindow()->findChild<QTableWidget*>("VerifyWindowTable");
    ASSERT_EQ(verify->rowCount(), 1);
    EXPECT_EQ(verify->item(0, 1)->text(), "Csöngetési idő [mp.]");
    EXPECT_EQ(verify->item(0, 2)->text(), "45");
    EXPECT_EQ(listArchive(customer).size(), 2);

    // The menu item turns the verify off and stores it.
    window.findChild<QAction*>("Kldsutniellenrzs1")->trigger();
    EXPECT_FALSE(engine.verifyAfterWrite);
    EXPECT_EQ(settings.read("VerifyWrite"), "0");
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();

    // An entry another product made opens with that product's tables, and the window says so.
    ModuleData rovens;
    rovens.productCode = 73;
    rovens.firmwareVersion = 88;
    rovens.form.setText("Edit2", customer);
    rovens.form.setIndex("ComboBox16", 1); // 190: item 1 for KT-ROVENS 8.8, item 4 for KT-LIN
    EncodeImage(rovens);
    ASSERT_TRUE(saveToArchive(rovens, ArchiveDirection::Read, QDateTime::currentDateTime().addSecs(3600)).ok);
    window.findChild<QAction*>("Archvum1")->trigger();
    EXPECT_EQ(tableColumn(entries, 1).value(0), "KT-ROVENS");
    doubleClick(entries, 0);
    EXPECT_EQ(m.form.index("ComboBox16"), 1);
    EXPECT_EQ(m.productCode, 72);
    ASSERT_TRUE(waitFor([&] { return !boxes.isEmpty(); }, 5000));
    EXPECT_TRUE(boxes.first().contains("KT-ROVENS") && boxes.first().contains("KT-LIN"))
        << boxes.join(" | ").toStdString();

    QDir(archived).removeRecursively();
    window.hide();
}
