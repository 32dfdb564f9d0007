// End to end: ktsetuper-cli against ktsim on a pseudo-terminal, through the real port stack. The
// transmit tick runs at 1-5 ms instead of 50 ms so re-sends after a lost answer take milliseconds.
#include "support/CliRunner.h"
#include "support/SimProcess.h"

#include "PtyServer.h"
#include "SimModule.h"
#include "SimTransfer.h"
#include "form/Dialogs.h"
#include "form/Settings.h"
#include "link/AsynComm32.h"
#include "module/config/ConfigFiles.h"
#include "module/config/ModuleData.h"
#include "module/engine/Engine.h"
#include "module/engine/PageMap.h"
#include "support/ByteAssertions.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kt;

namespace {

struct CliResult {
    int exitCode = -1;
    QString err;
};

CliResult cli(const QString& port, const QStringList& args, const QString& settings) {
    // The configuration archive of the reads and writes goes beside the test's settings.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", QFileInfo(settings).dir().filePath("data"));
    const test::CliRun r = test::runCli(
        QStringList{"--settings", settings, "--port", port, "--timeout", "5", "--lang", "0"} + args, {},
        60000, env);
    return {r.exitCode, r.err};
}

using test::readFile;

// File offset of image byte `address` (section 1, six customer blocks, section 3).
qsizetype fileOffset(int address) {
    return address < kConfigSection1 ? address : address + kConfigSection2;
}

class Transfer : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString settings = dir.filePath("settings.ini");
    QString file(const QString& name) const { return dir.filePath(name); }

    // A configuration as this product carries it: a new window's file written to a module and read back.
    QString carriedConfiguration(int product, int firmware) {
        const QString fresh = file(QStringLiteral("new%1.dat").arg(product));
        EXPECT_EQ(test::runCli({"new", "--product", QString::number(product), fresh}).exitCode, 0);
        test::SimProcess sim;
        const QString dev = sim.start(simArgs(product, firmware));
        const QString carried = file(QStringLiteral("carried%1-%2.dat").arg(product).arg(firmware));
        EXPECT_EQ(cli(dev, {"write", fresh, "--tick-ms", "5"}, settings).exitCode, 0);
        EXPECT_EQ(cli(dev, {"read", carried, "--tick-ms", "5"}, settings).exitCode, 0);
        return carried;
    }
    // The bytes a module keeps for itself: byte 75, the firmware and product codes, and in byte-wise mode
    // the brand text (sent only when brand writing is allowed).
    static bool keptByModule(int address, int firmware) {
        return address == 75 || address == 254 || address == 255 ||
               (firmware < 73 && address >= 384 && address < 400);
    }
    // An erased module after a write of `sent` and a read into `back`: its memory and the read-back
    // hold what was sent, apart from the bytes it keeps for itself (and the pages a byte-wise read
    // does not bring back).
    static void expectModuleHolds(const QByteArray& sent, const QByteArray& back, const QByteArray& memory,
                                  int product, int firmware) {
        ASSERT_EQ(sent.size(), kConfigFileSize);
        ASSERT_EQ(back.size(), kConfigFileSize);
        ASSERT_EQ(memory.size(), 4 * 1024 * 1024);
        // The basic block (byte-wise: the first 1024 bytes).
        const int basic = firmware < 73 ? 1024 : 0x700;
        for (int address = 0; address < basic; ++address) {
            if (keptByModule(address, firmware)) continue;
            ASSERT_EQ(std::uint8_t(memory[address]), std::uint8_t(sent[fileOffset(address)]))
                << "memory " << address;
            ASSERT_EQ(std::uint8_t(back[fileOffset(address)]), std::uint8_t(sent[fileOffset(address)]))
                << "read back " << address;
        }
        // Pages after the basic block: every page write, and the byte-wise write of product 74.
        QList<std::pair<int, int>> pages;
        if (firmware >= 73 || product == 74) pages.append({0x3500, 0x3504});
        if (product == 74) pages.append({0x3400, 0x3480});
        for (auto [from, to] : pages) {
            const int start = imageOffsetOfPage(from, PageArea::Memory), size = (to - from) * kPageSize;
            EXPECT_TRUE(sameBytes(memory.mid(start, size), sent.mid(fileOffset(start), size)))
                << std::hex << from;
            if (firmware < 73) continue; // a byte-wise read brings back the first 1024 bytes only
            EXPECT_TRUE(sameBytes(back.mid(fileOffset(start), size), sent.mid(fileOffset(start), size)))
                << std::hex << from;
        }
    }
    static QStringList simArgs(int product, int firmware, const QStringList& more = {}) {
        return QStringList{"--product", QString::number(product), "--firmware", QString::number(firmware)} +
               more;
    }
};

struct RoundTripCase {
    int product;
    int firmware;
};

class RoundTrip : public Transfer, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(RoundTrip, WrittenConfigurationReadsBackIdentical) {
    const auto [product, firmware] = GetParam();
    // Values written by hand, and where the module keeps them: phone number 1 at memory 256 and, where
    // the server blocks travel, the first alarm receiver's address at byte 0xB0 of page 0x3500. Each
    // text ends with 0xFF. A byte-wise read (firmware below 7.3) brings back the first 1024 bytes only.
    struct HandValue {
        const char* name;
        const char* value;
        int address;
        bool readBack;
    };
    QList<HandValue> hand{{"MaskEdit1", "+36201234567", 256, true}};
    if (firmware >= 73 || product == 74) hand.append({"IPCIM1", "10.20.30.40", 0x3500B0, firmware >= 73});
    QStringList assignments;
    for (const HandValue& h : hand)
        assignments << QStringLiteral("%1=%2").arg(h.name, h.value);
    const QString sent = file("sent.dat");
    const QStringList productArgs{"--product", QString::number(product), "--firmware",
                                  QString::number(firmware)};
    ASSERT_EQ(test::runCli(QStringList{"set", carriedConfiguration(product, firmware)} + assignments +
                           QStringList{"-o", sent} + productArgs)
                  .exitCode,
              0);
    const QString back = file("back.dat");
    const QString dump = file("memory.bin");
    {
        test::SimProcess sim; // an erased module: whatever it holds afterwards came from the write
        const QString dev = sim.start(simArgs(product, firmware, {"--erased", "--dump", dump}));
        ASSERT_FALSE(dev.isEmpty());
        const CliResult w = cli(dev, {"write", sent, "--tick-ms", "5"}, settings);
        ASSERT_EQ(w.exitCode, 0) << w.err.toStdString();
        EXPECT_TRUE(w.err.contains("Adatküldés sikeres!"));
        const CliResult r = cli(dev, {"read", back, "--tick-ms", "5"}, settings);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("Összes adat kiolvasása sikeres!"));
    }
    expectModuleHolds(readFile(sent), readFile(back), readFile(dump), product, firmware);
    const QJsonObject shown =
        QJsonDocument::fromJson(test::runCli(QStringList{"show", back} + productArgs).out.toUtf8())
            .object()
            .value("controls")
            .toObject();
    for (const HandValue& h : hand) {
        const QByteArray bytes = QByteArray(h.value) + char(0xFF);
        EXPECT_TRUE(sameBytes(readFile(dump).mid(h.address, bytes.size()), bytes)) << h.name;
        if (!h.readBack) continue;
        EXPECT_TRUE(sameBytes(readFile(back).mid(fileOffset(h.address), bytes.size()), bytes)) << h.name;
        EXPECT_EQ(shown.value(h.name).toString(), h.value);
    }
}

INSTANTIATE_TEST_SUITE_P(E2E, RoundTrip,
                         ::testing::Values(RoundTripCase{72, 70}, RoundTripCase{72, 88},
                                           RoundTripCase{73, 70}, RoundTripCase{73, 88},
                                           RoundTripCase{74, 70}, RoundTripCase{74, 88},
                                           RoundTripCase{75, 70}, RoundTripCase{75, 88},
                                           RoundTripCase{76, 70}, RoundTripCase{76, 88}),
                         [](const ::testing::TestParamInfo<RoundTripCase>& info) {
                             return "product" + std::to_string(info.param.product) + "_firmware" +
                                    std::to_string(info.param.firmware);
                         });

TEST_F(Transfer, LostAndDamagedRepliesStillEndWithIdenticalData) {
    struct Case {
        int product, firmware;
        QStringList faults;
    };
    for (const Case& c : {Case{73, 88, {"--drop", "0.2", "--corrupt", "0.1", "--seed", "7"}},
                          Case{72, 70, {"--chunk", "4", "--stray", "0.02", "--seed", "3"}}}) {
        const QString sent = carriedConfiguration(c.product, c.firmware);
        const QString back = file("faulty.dat");
        const QString dump = file("faulty.bin");
        {
            test::SimProcess sim;
            const QString dev =
                sim.start(simArgs(c.product, c.firmware, c.faults + QStringList{"--erased", "--dump", dump}));
            ASSERT_FALSE(dev.isEmpty());
            const CliResult w = cli(dev, {"write", sent, "--tick-ms", "1"}, settings);
            ASSERT_EQ(w.exitCode, 0) << c.faults.join(' ').toStdString() << w.err.toStdString();
            const CliResult r = cli(dev, {"read", back, "--tick-ms", "1"}, settings);
            ASSERT_EQ(r.exitCode, 0) << c.faults.join(' ').toStdString() << r.err.toStdString();
        }
        SCOPED_TRACE(c.faults.join(' ').toStdString());
        expectModuleHolds(readFile(sent), readFile(back), readFile(dump), c.product, c.firmware);
    }
}

// A transfer that ends early says its reason once, then (as its last line) where it stopped and what
// the module holds now.
TEST_F(Transfer, ModuleThatFallsSilentOrVanishesFailsTheTransfer) {
    struct Case {
        QStringList faults;
        QString command;
        QString status;
        QString holds; // the end of the last line
    };
    const QString half = "a modulban fél konfiguráció van: írja újra";
    // Silent after identification and version: the page requests go unanswered (the reason is the
    // engine's "ERROR Communication" or the time-out, whichever comes first).
    for (const Case& c :
         {Case{{"--silent-after", "3"}, "read", "", "a modul változatlan, fájl nem készült"},
          Case{{"--silent-after", "40"}, "write", "", half},
          Case{{"--vanish-after", "60"}, "write", "ERROR Communication: a soros port megszűnt", half}}) {
        const QString sent = file("new74.dat");
        if (!QFile::exists(sent)) test::runCli({"new", "--product", "74", sent});
        test::SimProcess sim;
        const QString dev = sim.start(simArgs(74, 88, c.faults));
        QElapsedTimer t;
        t.start();
        const CliResult res = cli(
            dev, {c.command, c.command == "read" ? file("silent.dat") : sent, "--tick-ms", "1"}, settings);
        EXPECT_EQ(res.exitCode, 2) << c.faults.join(' ').toStdString();
        EXPECT_FALSE(res.err.contains("sikeres!")) << res.err.toStdString();
        // The last line: the reason (unless the line before said it) with where it stopped and what
        // the module holds. The reason is said once.
        const QRegularExpressionMatch where = QRegularExpression("(?:^|\n|; )itt állt le: (\\d+)/(\\d+): " +
                                                                 QRegularExpression::escape(c.holds) + "\n$")
                                                  .match(res.err);
        ASSERT_TRUE(where.hasMatch()) << res.err.toStdString();
        EXPECT_GT(where.captured(1).toInt(), 0);
        EXPECT_LT(where.captured(1).toInt(), where.captured(2).toInt());
        const QStringList lines = res.err.trimmed().split('\n', Qt::SkipEmptyParts);
        const QString reason = lines.last().contains("; itt állt le")
                                   ? lines.last().section("; itt állt le", 0, 0)
                                   : lines.value(lines.size() - 2);
        EXPECT_TRUE(reason.contains(c.status)) << res.err.toStdString();
        EXPECT_EQ(res.err.count(reason), 1) << res.err.toStdString();
        EXPECT_LT(t.elapsed(), 30000);
    }
}

// One program per port: while one command line reads the module through a by-id style link, a second
// one naming the same device by its COM number is refused at once, naming the port and the program
// that holds it; the first finishes undisturbed.
TEST_F(Transfer, ASecondProgramOnTheSamePortIsRefusedAtOnce) {
    test::SimProcess sim;
    const QString dev = sim.start(simArgs(72, 88, {"--pace"}));
    ASSERT_FALSE(dev.isEmpty());
    const QString link = file("usb-KT_adapter-if00-port0");
    ASSERT_TRUE(QFile::link(dev, link));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", file("data"));
    env.insert("KT_COM_MAP", "3=" + link);
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(KT_CLI_PATH, {"--settings", settings, "--port", link, "--timeout", "5", "--lang", "1", "read",
                              file("first.dat"), "--tick-ms", "5"});
    ASSERT_TRUE(first.waitForStarted());
    QString err;
    QDeadlineTimer deadline(20000);
    while (!err.contains("72 ") && !deadline.hasExpired() && first.state() == QProcess::Running) {
        first.waitForReadyRead(50);
        err += QString::fromUtf8(first.readAllStandardError());
    }
    ASSERT_TRUE(err.contains("72 ")) << err.toStdString();
    const test::CliRun second = test::runCli(
        {"--settings", file("second.ini"), "--port", "COM3", "--timeout", "5", "--lang", "1", "identify"}, {},
        60000, env);
    EXPECT_EQ(second.exitCode, 2);
    const QString last = second.err.trimmed().section('\n', -1);
    EXPECT_TRUE(last.contains("port COM3 is held by another program") && last.contains(dev) &&
                last.contains(QStringLiteral("ktsetuper-cli, process %1").arg(first.processId())))
        << second.err.toStdString();
    ASSERT_TRUE(first.waitForFinished(60000));
    EXPECT_EQ(first.exitCode(), 0) << (err + first.readAllStandardError()).toStdString();
}

// Engine and module in one process on a real pseudo-terminal, so the test sees the module's state.
class InProcess : public ::testing::Test {
protected:
    sim::SimModule module{72, 88};
    std::shared_ptr<sim::TransferState> state = sim::installTransferHandlers(module);
    sim::PtyServer server{module};
    QTemporaryDir dir;
    SettingsStore settings{dir.filePath("s.ini")};
    ScriptedDialogs dialogs;
    ModuleData m;
    AsynComm32 port;
    Engine engine{m, port, settings, dialogs};

    void SetUp() override {
        ASSERT_TRUE(server.start());
        port.setPortResolver([](const QString& name) { return name; });
        engine.portOverride = server.slavePath();
        engine.startTimers(5);
    }
    // Runs the event loop until the engine has emitted `signal` `times` times, or five seconds.
    template <typename Signal> void waitFor(Signal signal, int times = 1) {
        QEventLoop loop;
        int seen = 0;
        QObject::connect(&engine, signal, &loop, [&] {
            if (++seen == times) loop.quit();
        });
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
    }
};

TEST_F(InProcess, ClockFrameCarriesThePcTime) {
    const QDateTime before = QDateTime::currentDateTime();
    engine.startClockSync();
    waitFor(&Engine::transferFinished);
    const QDateTime after = QDateTime::currentDateTime();

    EXPECT_EQ(engine.panel(3), "Óra szinkronizálása a PC órájával sikeres!");
    ASSERT_EQ(state->clockDigits.size(), 1);
    const QDateTime sent =
        QDateTime::fromString("20" + QString::fromLatin1(state->clockDigits[0]), "yyyyMMddhhmmss");
    ASSERT_TRUE(sent.isValid()) << state->clockDigits[0].toStdString();
    EXPECT_GE(sent, before.addMSecs(-before.time().msec()));
    EXPECT_LE(sent, after);
}

TEST_F(InProcess, StatusPollingReadsTheModulesStatusMemory) {
    state->status = {0x01, 3, 0, 22, 0x80, '0', '9', '4', '5', 0x17, 0, 0, 0, 0, 0, 0};
    engine.readBank = 2;
    engine.byteAddress = 512;
    engine.bytesRemaining = 16;
    engine.blockIndex = 0;
    engine.currentCommand = 5;
    waitFor(&Engine::statusRecordShown, 2);
    FormModel& w = engine.statusWindow();
    EXPECT_EQ(w.caption("Label5"), "Connect: 2");
    EXPECT_EQ(w.text("Edit2"), "Roaming hálózatra feljelentkezve");
    EXPECT_EQ(w.text("Gauge1"), "lime");
    EXPECT_EQ(w.items("StatusBar1").value(0), "GSM idő: 09:45");
    EXPECT_EQ(w.text("Edit3"), "23");
    EXPECT_TRUE(w.checked("BE1kep"));
}

} // namespace
