// End to end: ktsetuper-cli identify and the launcher against ktsim on real pseudo-terminals.
#include "app/Launcher.h"
#include "form/Settings.h"
#include "link/AsynComm32.h"
#include "support/SimProcess.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kt;

namespace {

// Collects one run of the command-line tool: its exit code, its standard output and error decoded
// as UTF-8, and the time from start to finish in milliseconds.
struct CliResult {
    int exitCode = -1;
    QString out, err;
    qint64 ms = 0;
};

// Starts the tool built at KT_CLI_PATH in a copy of the system environment with KT_COM_MAP set to
// comMap. An empty comMap still sets the variable, only to an empty value. The measured time
// includes the whole wait below.
CliResult runCli(const QStringList& args, const QByteArray& comMap = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KT_COM_MAP", QString::fromLocal8Bit(comMap));
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral(KT_CLI_PATH), args);
    // Waits at most 20 s. Exit code and output are read whatever the wait returned.
    p.waitForFinished(20000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError()), t.elapsed()};
}

// Waits (bounded) until `done` holds, running the event loop.
template <typename F> bool waitUntil(F done, int timeoutMs) {
    // Checks `done` and then runs the event loop for 20 ms between checks, so the timers and port
    // signals of the code under test keep firing. Returns false only when the deadline has passed
    // and `done` still fails.
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QTest::qWait(20);
    }
    return true;
}

// Each test gets its own temporary folder, so kt.ini starts out absent and no setting carries over
// from another test.
class CliIdentify : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString ini() const { return dir.filePath("kt.ini"); }
};

} // namespace

// Each case runs its own simulator, writes the "Device" setting and expects exit code 0 with
// exactly one "code name" line. Product 71 under "ALL" is reported as 72 "Other module!".
TEST_F(CliIdentify, NamesEveryProduct) {
    const struct {
        QStringList simArgs;
        QString device;
        QString out;
    } cases[] = {
        {{"--product", "72"}, "", "72 KT-LIN\n"},
        {{"--product", "73"}, "", "73 KT-ROVENS\n"},
        {{"--product", "74"}, "", "74 KT-PARVINUS\n"},
        {{"--product", "75"}, "", "75 KT-GATEWIS\n"},
        {{"--product", "76"}, "", "76 Tarmigo\n"},
        {{"--product", "71"}, "ALL", "72 Other module!\n"},
        // Answers only at 4800 baud: found after the first rate change.
        {{"--product", "72", "--baud", "4800"}, "", "72 KT-LIN\n"},
    };
    for (const auto& c : cases) {
        test::SimProcess sim;
        const QString dev = sim.start(c.simArgs);
        ASSERT_FALSE(dev.isEmpty());
        {
            // The store lives only in this block, so it is gone before the separate process reads
            // the same kt.ini.
            SettingsStore s(ini());
            s.write("Device", c.device);
        }
        // The timeout is given in seconds; 5 leaves room for the 4800-baud case that is only found
        // after a rate change.
        const auto r = runCli({"--settings", ini(), "--port", dev, "--timeout", "5", "identify"});
        EXPECT_EQ(r.exitCode, 0) << c.simArgs.join(' ').toStdString() << r.err.toStdString();
        EXPECT_EQ(r.out, c.out) << c.simArgs.join(' ').toStdString();
    }
}

// Covers three failures. A module that answers with a non-product code gives exit 2 with the code
// named on stderr. A mapped device that does not exist gives exit 2 with one line that points to
// "doctor". An unusable port name gives exit 1.
TEST_F(CliIdentify, NoProductWithinTheTimeout) {
    // 71 without "Device" = "ALL": the module answers but is no product.
    test::SimProcess sim;
    const QString dev = sim.start({"--product", "71"});
    ASSERT_FALSE(dev.isEmpty());
    auto r = runCli({"--settings", ini(), "--port", dev, "--timeout", "1.5", "identify"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.contains("product code 71")) << r.err.toStdString();

    // Nothing attached: COM1 maps to no device.
    r = runCli({"--settings", ini(), "--timeout", "1", "identify"},
               "1=" + dir.filePath("absent").toLocal8Bit());
    // Without --port the tool uses COM1, which the map sends to a path that was never created.
    EXPECT_EQ(r.exitCode, 2);
    // Exactly one newline: the explanation is a single line.
    EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("no such device")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("\"ktsetuper-cli doctor\" tells why")) << r.err.toStdString();
    // 1 s of timeout plus 2 s for start-up. A missing device must not make the tool wait beyond
    // its timeout.
    EXPECT_LT(r.ms, 1000 + 2000); // the timeout plus start-up

    r = runCli({"--settings", ini(), "--port", "nonsense", "identify"});
    EXPECT_EQ(r.exitCode, 1);
}

// Runs the launcher in this process on a real AsynComm32. KT_COM_MAP sends COM5 to a link path in
// the temporary folder, which the simulator creates through --link, and COM1 to a path that never
// exists.
class LauncherOnPty : public ::testing::Test {
protected:
    void SetUp() override {
        link = dir.filePath("ttyKT5");
        // COM5 is the simulator's fixed link; COM1 to COM4 lead nowhere.
        qputenv("KT_COM_MAP", QString("5=%1;1=%2").arg(link, dir.filePath("none")).toLocal8Bit());
        // Created only after KT_COM_MAP is set, so the map is in place for everything the launcher
        // does.
        launcher = std::make_unique<Launcher>(port, settings);
        // No start-up delay: polling begins on the first event-loop pass.
        launcher->setFirstTickDelay(0);
    }
    // Removes the map so it does not leak into later tests of the same process.
    void TearDown() override { qunsetenv("KT_COM_MAP"); }

    QTemporaryDir dir;
    QString link;
    SettingsStore settings{dir.filePath("kt.ini")};
    AsynComm32 port;
    // Declared last, so it is destroyed first, before the port and settings store it was given.
    // `dir` is declared before `settings`, so the folder exists when the store is built from its
    // path.
    std::unique_ptr<Launcher> launcher;
};

// Button2 starts the scan. Success means the module on COM5 is identified as 73 and the port is
// saved as "COM5". The port list selects index 4, the fifth entry, which is COM5. The name is
// shown and Button2 is usable again.
TEST_F(LauncherOnPty, ScanFindsTheModuleOnAnotherPort) {
    test::SimProcess sim;
    ASSERT_FALSE(sim.start({"--product", "73", "--link", link}).isEmpty());
    launcher->activate();
    launcher->form().click("Button2");
    ASSERT_TRUE(waitUntil([&] { return launcher->productCode() == 73; }, 8000));
    EXPECT_EQ(settings.read("comport"), "COM5");
    EXPECT_EQ(launcher->form().index("ComboBox3"), 4);
    EXPECT_EQ(launcher->form().text("Label10"), "KT-ROVENS");
    EXPECT_TRUE(launcher->form().enabled("Button2"));
}

// Stopping the simulator must raise deviceLost, close the port and put a message into PortStatus.
// Polling then continues. A new simulator on the same link, now as product 74, must be reopened
// and named, and the status must be cleared.
TEST_F(LauncherOnPty, VanishingPortNeverCrashesAndPollingResumes) {
    settings.write("comport", "COM5");
    test::SimProcess sim;
    ASSERT_FALSE(sim.start({"--product", "72", "--link", link}).isEmpty());
    launcher->activate();
    ASSERT_TRUE(waitUntil([&] { return launcher->form().text("Label10") == "KT-LIN"; }, 3000));

    // The spy is attached before the simulator stops so the signal cannot be missed.
    QSignalSpy lost(&port, &CommPort::deviceLost);
    sim.stop();
    ASSERT_TRUE(lost.wait(3000));
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(launcher->form().text("PortStatus").isEmpty());
    QTest::qWait(1000); // polling goes on against the missing device

    // Same link path, different product: the name shown must come from a fresh identification, not
    // from the earlier one.
    ASSERT_FALSE(sim.start({"--product", "74", "--link", link}).isEmpty());
    EXPECT_TRUE(waitUntil([&] { return launcher->form().text("Label10") == "KT-PARVINUS"; }, 4000));
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(launcher->form().text("PortStatus"), "");
}
