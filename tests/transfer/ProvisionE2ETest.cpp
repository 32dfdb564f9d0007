// End to end: `provision` against several ktsim modules on pseudo-terminals (ktsim --count N), with the
// sites list, the report and its resume, the product refusal and an interrupt.
#include "support/SimProcess.h"

#include "cli/SitesFile.h"
#include "module/config/ConfigFiles.h"
#include "module/engine/PageMap.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <array>
#include <csignal>
#include <gtest/gtest.h>

using namespace kt;

namespace {

struct CliResult {
    int exitCode = -1;
    QString out, err;
};

// Several modules in one ktsim: their devices, one a line.
class SimModules {
public:
    QStringList start(const QStringList& args, int count) {
        m_proc.start(QStringLiteral(KT_SIM_PATH),
                     args + QStringList{"--count", QString::number(count), "--exit-with-parent"});
        QStringList devices;
        QDeadlineTimer deadline(15000);
        while (devices.size() < count && !deadline.hasExpired()) {
            if (!m_proc.canReadLine()) m_proc.waitForReadyRead(50);
            while (m_proc.canReadLine())
                devices << QString::fromLocal8Bit(m_proc.readLine()).trimmed();
        }
        return devices;
    }
    // Stops every module; their --dump files are written then.
    void stop() {
        if (m_proc.state() == QProcess::NotRunning) return;
        m_proc.terminate();
        if (!m_proc.waitForFinished(10000)) m_proc.kill();
        m_proc.waitForFinished(1000);
    }
    ~SimModules() { stop(); }

private:
    QProcess m_proc;
};

class Provision : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString settings = dir.filePath("settings.ini");
    QString file(const QString& name) const { return dir.filePath(name); }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", dir.filePath("data")); // the archive goes to the test's folder
        return env;
    }
    QStringList common() const { return {"--settings", settings, "--timeout", "5", "--lang", "1"}; }
    CliResult cli(const QStringList& args) const {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(KT_CLI_PATH, common() + args);
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
        }
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
    QString newFile(int product) const {
        const QString path = file(QStringLiteral("new%1.dat").arg(product));
        if (!QFile::exists(path)) {
            EXPECT_EQ(cli({"new", "--product", QString::number(product), path}).exitCode, 0);
        }
        return path;
    }
    void writeText(const QString& path, const QByteArray& text) const {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    static QByteArray bytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QList<cli::ReportLine> report(const QString& path) const { return cli::parseReport(bytes(path)); }
    int archiveEntries() const { return int(cli({"archive"}).out.split('\n', Qt::SkipEmptyParts).size()); }

    // The bytes a row leaves in a module's memory, written out by hand (not made by the program): the
    // customer text (Edit2) at 1536 in the module's code page with its accents as the module keeps them
    // (á 0xE0, é 0xE8) and 0xFF after it, phone number 1 (MaskEdit1) at 256 as ASCII with 0xFF after it,
    // the Contact ID account (CIDUGYFEL) at 1024 as one nibble a byte, "0" as 0x0A.
    struct Expected {
        QByteArray customer, phone, account;
    };
    static void expectMemory(const QByteArray& memory, const Expected& e) {
        ASSERT_EQ(memory.size(), 4 * 1024 * 1024);
        EXPECT_EQ(memory.mid(1536, e.customer.size()).toHex(' '), e.customer.toHex(' '));
        if (!e.phone.isEmpty()) {
            EXPECT_EQ(memory.mid(256, e.phone.size()).toHex(' '), e.phone.toHex(' '));
        }
        if (!e.account.isEmpty()) {
            EXPECT_EQ(memory.mid(1024, e.account.size()).toHex(' '), e.account.toHex(' '));
        }
    }
};

// The sites list of the tests: five rows, the third with a phone number the mask refuses.
const QByteArray kSites = "site,Edit2,MaskEdit1,CIDUGYFEL\n"
                          "Bakery,Kovács Pékség,+36301111111,1001\n"
                          "Dentist,\"Dr. Fog, Kft\",+36302222222,1002\n"
                          "Library,Könyvtár,+3630ABC,1003\n"
                          "School,Iskola,+36304444444,1004\n"
                          "Garage,Szerviz,+36305555555,1005\n";

// What each row of kSites (row 3 corrected to +36303333333) leaves in its module.
const QHash<int, std::array<QByteArray, 3>> kRowBytes{
    {1,
     {QByteArray("Kov\xE0"
                 "cs P\xE8ks\xE8g\xFF"),
      QByteArray("+36301111111\xFF"), QByteArray("\x01\x0A\x0A\x01")}},
    {2, {QByteArray("Dr. Fog, Kft\xFF"), QByteArray("+36302222222\xFF"), QByteArray("\x01\x0A\x0A\x02")}},
    {3, {QByteArray("K\xF6nyvt\xE0r\xFF"), QByteArray("+36303333333\xFF"), QByteArray("\x01\x0A\x0A\x03")}},
    {4, {QByteArray("Iskola\xFF"), QByteArray("+36304444444\xFF"), QByteArray("\x01\x0A\x0A\x04")}},
    {5, {QByteArray("Szerviz\xFF"), QByteArray("+36305555555\xFF"), QByteArray("\x01\x0A\x0A\x05")}},
};

TEST_F(Provision, FourModulesFromFiveRowsThenResumeFromTheReport) {
    const QString tpl = newFile(72), sites = file("sites.csv"), rep = file("report.csv");
    writeText(sites, kSites);
    SimModules sim;
    const QStringList devices = sim.start({"--product", "72", "--firmware", "90", "--dump", file("mem")}, 4);
    ASSERT_EQ(devices.size(), 4);

    const CliResult first = cli({"provision", "--template", tpl, "--sites", sites, "--ports",
                                 devices.join(','), "--report", rep, "--verify", "--tick-ms", "5"});
    // The bad row is exit 3 with its reason; the other four are done.
    EXPECT_EQ(first.exitCode, 3) << first.err.toStdString();
    EXPECT_TRUE(first.err.contains("row 3 (Library): MaskEdit1")) << first.err.toStdString();
    QList<cli::ReportLine> lines = report(rep);
    ASSERT_EQ(lines.size(), 5) << first.err.toStdString();
    EXPECT_EQ(first.out.toUtf8(), bytes(rep)); // the report is the result on stdout as well
    QStringList imeis, ports;
    for (const cli::ReportLine& l : lines) {
        SCOPED_TRACE(l.row);
        if (l.row == 3) {
            EXPECT_EQ(l.site, "Library");
            EXPECT_TRUE(l.result.contains("MaskEdit1") && l.result.contains("+3630ABC"))
                << l.result.toStdString();
            EXPECT_TRUE(l.port.isEmpty());
            continue;
        }
        EXPECT_EQ(l.result, "ok");
        EXPECT_EQ(l.product, "72");
        EXPECT_EQ(l.firmware, "9.0");
        EXPECT_EQ(l.imei.size(), 15);
        EXPECT_FALSE(l.start.isEmpty());
        EXPECT_LE(l.start, l.end);
        imeis << l.imei;
        ports << l.port;
    }
    imeis.removeDuplicates();
    ports.removeDuplicates();
    EXPECT_EQ(imeis.size(), 4); // every module once
    EXPECT_EQ(ports.size(), 4);
    // Archived under each row's customer.
    EXPECT_EQ(cli({"archive", "Dr. Fog, Kft"}).out.count('\n'), 1);
    EXPECT_EQ(archiveEntries(), 4);
    // Recorded: every module provisioned under its IMEI, with what was written to it.
    const QJsonArray recorded =
        QJsonDocument::fromJson(cli({"records", "modules", "--json"}).out.toUtf8()).array();
    QStringList recordedImeis;
    for (const QJsonValue& m : recorded) {
        EXPECT_EQ(m["lastAction"].toString(), "provision");
        EXPECT_GT(m["latestVersion"].toInt(), 0);
        recordedImeis << m["imei"].toString();
    }
    recordedImeis.sort();
    imeis.sort();
    EXPECT_EQ(recordedImeis, imeis);
    EXPECT_EQ(QJsonDocument::fromJson(cli({"records", "find", "Edit2=Dr. Fog, Kft", "--json"}).out.toUtf8())
                  .array()
                  .size(),
              1);

    // Again with the same report, as an earlier version wrote it (no hash column): the ok rows count as
    // unchanged and are skipped (nothing is written, their lines stay), the bad row is reported again.
    {
        QList<QByteArray> earlier;
        for (const QByteArray& line : bytes(rep).split('\n'))
            earlier << line.left(line.lastIndexOf(','));
        writeText(rep, earlier.join('\n'));
        ASSERT_EQ(report(rep).size(), 5);
        ASSERT_TRUE(report(rep)[0].hash.isEmpty());
    }
    const CliResult again = cli({"provision", "--template", tpl, "--sites", sites, "--ports",
                                 devices.join(','), "--report", rep, "--tick-ms", "5"});
    EXPECT_EQ(again.exitCode, 3) << again.err.toStdString();
    const QList<cli::ReportLine> second = report(rep);
    ASSERT_EQ(second.size(), 5);
    for (int i : {0, 1, 3, 4}) {
        EXPECT_EQ(second[i].result, "ok");
        EXPECT_EQ(second[i].start, lines[i].start);
        EXPECT_EQ(second[i].imei, lines[i].imei);
        EXPECT_EQ(second[i].hash, lines[i].hash);
    }
    EXPECT_EQ(archiveEntries(), 4);

    // Row 3 corrected; a fifth module joins the four finished ones, which stay attached: it alone takes
    // the row, the four hold theirs and get nothing.
    QByteArray fixed = kSites;
    fixed.replace("+3630ABC", "+36303333333");
    writeText(sites, fixed);
    test::SimProcess fifth;
    const QString fifthDevice = fifth.start(
        {"--product", "72", "--firmware", "90", "--imei", "356000000000005", "--dump", file("mem.5")});
    ASSERT_FALSE(fifthDevice.isEmpty());
    const CliResult third =
        cli({"provision", "--template", tpl, "--sites", sites, "--ports",
             (devices + QStringList{fifthDevice}).join(','), "--report", rep, "--tick-ms", "5"});
    EXPECT_EQ(third.exitCode, 0) << third.err.toStdString();
    EXPECT_EQ(third.err.count("done, holds row"), 4) << third.err.toStdString();
    lines = report(rep);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[2].result, "ok");
    EXPECT_EQ(lines[2].port, fifthDevice);
    EXPECT_EQ(lines[2].imei, "356000000000005");
    EXPECT_EQ(archiveEntries(), 5);

    // Each module's memory holds its row's values, as written out by hand above.
    sim.stop();
    fifth.stop();
    for (const cli::ReportLine& l : lines) {
        SCOPED_TRACE(l.row);
        const qsizetype index = devices.indexOf(l.port);
        const QString dump = index >= 0 ? file(QStringLiteral("mem.%1").arg(index + 1)) : file("mem.5");
        const auto& row = kRowBytes[l.row];
        expectMemory(bytes(dump), {row[0], row[1], row[2]});
    }
}

TEST_F(Provision, AModuleOfAnotherProductIsRefusedBeforeAnyWrite) {
    const QString tpl = newFile(72), sites = file("sites.csv"), rep = file("report.csv");
    writeText(sites, "site,Edit2\nShop,Bolt\n");
    SimModules sim; // two KT-PARVINUS modules: the second is never touched, for comparison
    const QStringList devices = sim.start({"--product", "74", "--firmware", "88", "--dump", file("mem")}, 2);
    ASSERT_EQ(devices.size(), 2);
    const CliResult r = cli({"provision", "--template", tpl, "--sites", sites, "--ports", devices[0],
                             "--report", rep, "--tick-ms", "5"});
    EXPECT_EQ(r.exitCode, 4) << r.err.toStdString();
    const QList<cli::ReportLine> lines = report(rep);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].result.contains("74") && lines[0].result.contains("72"))
        << lines[0].result.toStdString();
    EXPECT_EQ(lines[0].product, "74");
    EXPECT_EQ(archiveEntries(), 0);
    sim.stop();
    const QByteArray touched = bytes(file("mem.1"));
    ASSERT_EQ(touched.size(), 4 * 1024 * 1024);
    EXPECT_TRUE(touched == bytes(file("mem.2")));
}

// A port bound in the sites list takes only its row; a row bound to a port with no module is reported.
TEST_F(Provision, BoundRowsGoToTheirPort) {
    const QString tpl = newFile(72), sites = file("sites.csv"), rep = file("report.csv");
    SimModules sim;
    const QStringList devices = sim.start({"--product", "72", "--firmware", "90"}, 2);
    ASSERT_EQ(devices.size(), 2);
    writeText(sites, QStringLiteral("site;port;Edit2\nA;%1;Alfa\nB;%2;Beta\nC;/dev/nonexistent-kt;Gamma\n")
                         .arg(devices[1], devices[0])
                         .toUtf8());
    const CliResult r = cli({"provision", "--template", tpl, "--sites", sites, "--ports", devices.join(','),
                             "--report", rep, "--tick-ms", "5"});
    EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
    const QList<cli::ReportLine> lines = report(rep);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].result, "ok");
    EXPECT_EQ(lines[0].port, devices[1]);
    EXPECT_EQ(lines[1].result, "ok");
    EXPECT_EQ(lines[1].port, devices[0]);
    EXPECT_NE(lines[2].result, "ok");
    EXPECT_FALSE(lines[2].result.isEmpty());
}

// Ctrl-C while the modules are written: every row that was running has a line saying it failed.
TEST_F(Provision, AnInterruptLeavesNoRowWithoutALine) {
    const QString tpl = newFile(72), sites = file("sites.csv"), rep = file("report.csv");
    writeText(sites, kSites);
    SimModules sim; // paced: a write takes seconds
    const QStringList devices = sim.start({"--product", "72", "--firmware", "90", "--pace"}, 2);
    ASSERT_EQ(devices.size(), 2);
    QProcess p;
    p.setProcessEnvironment(environment());
    p.start(KT_CLI_PATH, common() + QStringList{"provision", "--template", tpl, "--sites", sites, "--ports",
                                                devices.join(','), "--report", rep});
    ASSERT_TRUE(p.waitForStarted());
    QString err;
    QDeadlineTimer deadline(60000);
    // Both ports are writing.
    const auto writing = [&] {
        for (const QString& d : devices)
            if (!QRegularExpression(QRegularExpression::escape(d) + " .* writing [1-9]")
                     .match(err)
                     .hasMatch())
                return false;
        return true;
    };
    while (!writing() && !deadline.hasExpired() && p.state() == QProcess::Running) {
        p.waitForReadyRead(100);
        err += QString::fromUtf8(p.readAllStandardError());
    }
    ASSERT_TRUE(writing()) << err.toStdString();
    ::kill(pid_t(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(30000));
    err += QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(p.exitCode(), 0);
    const QList<cli::ReportLine> lines = report(rep);
    ASSERT_EQ(lines.size(), 5) << err.toStdString();
    int interrupted = 0;
    for (const cli::ReportLine& l : lines) {
        EXPECT_FALSE(l.result.isEmpty());
        if (l.result.startsWith("interrupted")) {
            ++interrupted;
            EXPECT_FALSE(l.end.isEmpty());
        }
    }
    EXPECT_EQ(interrupted, 2) << err.toStdString();
    EXPECT_EQ(archiveEntries(), 0);
}

// A row changed since it was provisioned is not written again without --rewrite; with it, it goes only
// to the module that holds it (by IMEI), never to a free module, and no module takes a second row.
TEST_F(Provision, AChangedRowGoesAgainOnlyWithRewriteAndOnlyToItsModule) {
    const QString tpl = newFile(72), sites = file("sites.csv"), rep = file("report.csv");
    writeText(sites, "site,Edit2\nA,Alfa\nB,Beta\n");
    SimModules sim;
    const QStringList devices = sim.start({"--product", "72", "--firmware", "90", "--dump", file("mem")}, 2);
    ASSERT_EQ(devices.size(), 2);
    const QStringList run{"provision", "--template", tpl,         "--sites", sites,
                          "--report",  rep,          "--tick-ms", "5"};
    const CliResult first = cli(run + QStringList{"--ports", devices.join(',')});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    const QList<cli::ReportLine> before = report(rep);
    ASSERT_EQ(before.size(), 2);

    // B changed, C added; a third module comes.
    writeText(sites, "site,Edit2\nA,Alfa\nB,Bravo\nC,Charlie\n");
    test::SimProcess third;
    const QString thirdDevice = third.start(
        {"--product", "72", "--firmware", "90", "--imei", "356000000000003", "--dump", file("mem.3")});
    ASSERT_FALSE(thirdDevice.isEmpty());
    const QStringList all{"--ports", (devices + QStringList{thirdDevice}).join(',')};
    const CliResult second = cli(run + all);
    EXPECT_EQ(second.exitCode, 4) << second.err.toStdString();
    EXPECT_TRUE(
        second.err.contains("row 2 (B): changed since provisioned: --rewrite writes it again (only to "
                            "the module with IMEI " +
                            before[1].imei + ")"))
        << second.err.toStdString();
    QList<cli::ReportLine> lines = report(rep);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1].result, "ok"); // the line keeps what the module holds
    EXPECT_EQ(lines[1].hash, before[1].hash);
    EXPECT_EQ(lines[2].result, "ok");
    EXPECT_EQ(lines[2].imei, "356000000000003");
    EXPECT_EQ(archiveEntries(), 3);

    const CliResult rewrite = cli(run + all + QStringList{"--rewrite"});
    EXPECT_EQ(rewrite.exitCode, 0) << rewrite.err.toStdString();
    lines = report(rep);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1].result, "ok");
    EXPECT_EQ(lines[1].imei, before[1].imei);
    EXPECT_EQ(lines[1].port, before[1].port);
    EXPECT_NE(lines[1].hash, before[1].hash);
    EXPECT_EQ(lines[0].start, before[0].start) << "A was not written again";
    EXPECT_EQ(archiveEntries(), 4);

    sim.stop();
    third.stop();
    const auto memoryOf = [&](const QString& port) {
        const qsizetype i = devices.indexOf(port);
        return bytes(i >= 0 ? file(QStringLiteral("mem.%1").arg(i + 1)) : file("mem.3"));
    };
    expectMemory(memoryOf(lines[0].port), {"Alfa\xFF", {}, {}});
    expectMemory(memoryOf(lines[1].port), {"Bravo\xFF", {}, {}});
    expectMemory(memoryOf(thirdDevice), {"Charlie\xFF", {}, {}});
}

// --verify reads the module back: a module that stores one byte of the row's customer text inverted
// is caught (exit 5), and its row is not "ok".
TEST_F(Provision, VerifyCatchesAModuleThatStoresSomethingElse) {
    const QString tpl = newFile(72), sites = file("sites.csv"), rep = file("report.csv");
    writeText(sites, "site,Edit2\nShop,Bolt\n");
    test::SimProcess module;
    const QString dev =
        module.start({"--product", "72", "--firmware", "90", "--store-fault", "1537", "--dump", file("mem")});
    ASSERT_FALSE(dev.isEmpty());
    const CliResult r = cli({"provision", "--template", tpl, "--sites", sites, "--ports", dev, "--report",
                             rep, "--verify", "--tick-ms", "5"});
    EXPECT_EQ(r.exitCode, 5) << r.err.toStdString();
    const QList<cli::ReportLine> lines = report(rep);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].result, "verify: the module stored something else");
    EXPECT_EQ(archiveEntries(), 0);
    module.stop();
    // The module holds "Bolt" with its second byte inverted ('o' 0x6F stored as 0x90).
    expectMemory(bytes(file("mem")), {"B\x90lt\xFF", {}, {}});
}

// A module whose GSM chip gives no IMEI is not written: its row waits with the reason. --no-imei
// provisions it by port.
TEST_F(Provision, AModuleWithoutAnImeiIsNotWrittenUnlessToldSo) {
    const QString tpl = newFile(72), sites = file("sites.csv"), rep = file("report.csv");
    writeText(sites, "site,Edit2\nShop,Bolt\n");
    test::SimProcess module;
    const QString dev =
        module.start({"--product", "72", "--firmware", "90", "--gsm-silent", "--dump", file("mem")});
    ASSERT_FALSE(dev.isEmpty());
    const QStringList run{"--timeout", "2", "provision", "--template", tpl,         "--sites", sites,
                          "--ports",   dev, "--report",  rep,          "--tick-ms", "5"};
    const CliResult r = cli(run);
    EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
    QList<cli::ReportLine> lines = report(rep);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].result, "no IMEI: the GSM chip did not answer");
    EXPECT_EQ(archiveEntries(), 0);

    const CliResult byPort = cli(run + QStringList{"--no-imei"});
    EXPECT_EQ(byPort.exitCode, 0) << byPort.err.toStdString();
    lines = report(rep);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].result, "ok");
    EXPECT_EQ(lines[0].imei, "");
    module.stop();
    expectMemory(bytes(file("mem")), {"Bolt\xFF", {}, {}});
}

// The whole sites list is checked before any module is written: a bad last row, a site and a port an
// earlier row has, all reported; exit 3 also when no module answers at all.
TEST_F(Provision, EveryRowIsCheckedBeforeAnyWrite) {
    const QString tpl = newFile(72), sites = file("sites.csv"), rep = file("report.csv");
    QByteArray text = "site,port,Edit2,MaskEdit1\n";
    for (int i = 1; i <= 300; ++i)
        text += QStringLiteral("S%1,,Name %1,+3630%2\n").arg(i).arg(1000000 + i).toUtf8();
    text += "S1,,Again,+36301\n"                // row 301: a site of row 1
            "T1,COM9,One,+36302\n"              // row 302
            "T2,/dev/kt-test-com9,Two,+36303\n" // row 303: COM9's device
            "T3,,Three,+3630ABC\n";             // row 304: a bad number
    writeText(sites, text);
    QProcess p;
    QProcessEnvironment env = environment();
    env.insert("KT_COM_MAP", "9=/dev/kt-test-com9");
    p.setProcessEnvironment(env);
    p.start(KT_CLI_PATH, common() + QStringList{"provision", "--template", tpl, "--sites", sites, "--ports",
                                                "/dev/nonexistent-kt", "--report", rep});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 3) << err.toStdString();
    EXPECT_TRUE(err.contains("row 301 (S1): the site \"S1\" is in row 1 already")) << err.toStdString();
    EXPECT_TRUE(err.contains("row 303 (T2): the port /dev/kt-test-com9 is in row 302 already"))
        << err.toStdString();
    EXPECT_TRUE(err.contains("row 304 (T3): MaskEdit1")) << err.toStdString();
    EXPECT_TRUE(err.contains("0 rows ok, 3 bad rows, 301 rows not done")) << err.toStdString();
    const QList<cli::ReportLine> lines = report(rep);
    ASSERT_EQ(lines.size(), 304);
    EXPECT_TRUE(lines[303].result.contains("+3630ABC")) << lines[303].result.toStdString();
}

// --watch: a finished module that stays plugged in is watched, never asked again; a module swapped for
// another on the same adapter within the time-out is seen as a new module (its own IMEI) and takes the
// next row; the run ends when every row is done.
TEST_F(Provision, WatchSeesAModuleSwappedWithinTheTimeout) {
    const QString tpl = newFile(72), sites = file("sites.csv"), rep = file("report.csv"),
                  link = file("ttyKT");
    writeText(sites, "site,Edit2\nFirst,Egy\nSecond,Kettő\n");
    QProcess module; // one adapter; SIGUSR1 swaps its module for the next within 2 s
    module.start(KT_SIM_PATH, {"--product", "72", "--firmware", "90", "--link", link, "--swap-gap", "2000",
                               "--dump", file("mem"), "--exit-with-parent"});
    ASSERT_TRUE(module.waitForReadyRead(10000));
    QProcess p;
    p.setProcessEnvironment(environment());
    p.start(KT_CLI_PATH, QStringList{"--settings", settings, "--timeout", "5", "--lang", "1", "provision",
                                     "--template", tpl, "--sites", sites, "--ports", link, "--report", rep,
                                     "--watch", "--tick-ms", "5"});
    ASSERT_TRUE(p.waitForStarted());
    QString err;
    const auto waitFor = [&](const QString& pattern) {
        const QRegularExpression re(pattern);
        QDeadlineTimer deadline(60000);
        while (!re.match(err).hasMatch() && !deadline.hasExpired() && p.state() == QProcess::Running) {
            p.waitForReadyRead(100);
            err += QString::fromUtf8(p.readAllStandardError());
        }
        return re.match(err).hasMatch();
    };
    ASSERT_TRUE(waitFor("First +72 +done")) << err.toStdString();
    // Plugged in for a while longer: it is not asked again and gets nothing more.
    QDeadlineTimer stay(2500);
    while (!stay.hasExpired() && p.state() == QProcess::Running) {
        p.waitForReadyRead(100);
        err += QString::fromUtf8(p.readAllStandardError());
    }
    const QString afterDone = err.mid(err.indexOf(QRegularExpression("First +72 +done")));
    EXPECT_FALSE(afterDone.contains("reading the IMEI") || afterDone.contains("identifying"))
        << err.toStdString();
    EXPECT_EQ(report(rep).value(1).result, ""); // the second row is not taken yet
    // Swapped within the time-out (5 s): the new module takes the second row.
    ::kill(pid_t(module.processId()), SIGUSR1);
    ASSERT_TRUE(p.waitForFinished(60000)) << err.toStdString();
    err += QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(err.contains("waiting for a module")) << err.toStdString();
    const QList<cli::ReportLine> lines = report(rep);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].result, "ok");
    EXPECT_EQ(lines[1].result, "ok");
    EXPECT_EQ(lines[0].imei, "861234567890123");
    EXPECT_EQ(lines[1].imei, "861234567890124");
    EXPECT_EQ(archiveEntries(), 2);
    module.terminate();
    ASSERT_TRUE(module.waitForFinished(10000));
    expectMemory(bytes(file("mem.swap1")), {"Egy\xFF", {}, {}});
    expectMemory(bytes(file("mem")), {"Kett\xF5\xFF", {}, {}});
}

} // namespace
