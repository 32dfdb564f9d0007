// End to end: `provision` against several ktsim modules on pseudo-terminals (ktsim --count N), with the
// sites list, the report and its resume, the product refusal and an interrupt.
#include "support/SimProcess.h"

#include "cli/SitesFile.h"
#include "module/config/ConfigFiles.h"
#include "module/engine/PageMap.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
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

    // A module's memory holds the template with the row's values: every byte the row changes in the
    // file (as `set` makes it for this product and firmware) is in the memory, and so is the rest of
    // the basic block and the pages a write sends.
    void expectModuleHolds(const QString& templatePath, const QStringList& assignments,
                           const QByteArray& memory) {
        const QString expectedPath = file("expected.dat");
        QFile::remove(expectedPath);
        const CliResult set = cli(QStringList{"set", templatePath} + assignments +
                                  QStringList{"-o", expectedPath, "--product", "72", "--firmware", "90"});
        ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
        const QByteArray expected = bytes(expectedPath), original = bytes(templatePath);
        ASSERT_EQ(expected.size(), kConfigFileSize);
        ASSERT_EQ(memory.size(), 4 * 1024 * 1024);
        const auto fileOffset = [](int address) {
            return address < kConfigSection1 ? address : address + kConfigSection2;
        };
        int changed = 0;
        for (int address = 0; address < kConfigSection1 + kConfigSection3; ++address) {
            const int f = fileOffset(address);
            if (expected[f] == original[f]) continue;
            ++changed;
            ASSERT_EQ(std::uint8_t(memory[address]), std::uint8_t(expected[f])) << "memory " << address;
        }
        EXPECT_GT(changed, 0) << "the row changes nothing in the template";
        for (int address = 0; address < 0x700; ++address) {
            if (address == 75 || address == 254 || address == 255) continue; // kept by the module
            ASSERT_EQ(std::uint8_t(memory[address]), std::uint8_t(expected[fileOffset(address)])) << address;
        }
        const int start = imageOffsetOfPage(0x3500, PageArea::Memory), size = 4 * kPageSize;
        EXPECT_EQ(memory.mid(start, size), expected.mid(fileOffset(start), size));
    }
};

// The sites list of the tests: five rows, the third with a phone number the mask refuses.
const QByteArray kSites = "site,Edit2,MaskEdit1,CIDUGYFEL\n"
                          "Bakery,Kovács Pékség,+36301111111,1001\n"
                          "Dentist,\"Dr. Fog, Kft\",+36302222222,1002\n"
                          "Library,Könyvtár,+3630ABC,1003\n"
                          "School,Iskola,+36304444444,1004\n"
                          "Garage,Szerviz,+36305555555,1005\n";

QStringList rowAssignments(int row) {
    const cli::SitesList sites = cli::parseSites(kSites);
    return sites.rows.value(row - 1).assignments;
}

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

    // Again with the same report: the ok rows are skipped (nothing is written, their lines stay), the bad
    // row is reported again.
    const CliResult again = cli({"provision", "--template", tpl, "--sites", sites, "--ports",
                                 devices.join(','), "--report", rep, "--tick-ms", "5"});
    EXPECT_EQ(again.exitCode, 3) << again.err.toStdString();
    const QList<cli::ReportLine> second = report(rep);
    ASSERT_EQ(second.size(), 5);
    for (int i : {0, 1, 3, 4}) {
        EXPECT_EQ(second[i].result, "ok");
        EXPECT_EQ(second[i].start, lines[i].start);
        EXPECT_EQ(second[i].imei, lines[i].imei);
    }
    EXPECT_EQ(archiveEntries(), 4);

    // Row 3 corrected; a fifth module takes it, the four done rows are skipped.
    QByteArray fixed = kSites;
    fixed.replace("+3630ABC", "+36303333333");
    writeText(sites, fixed);
    test::SimProcess fifth;
    const QString fifthDevice = fifth.start({"--product", "72", "--firmware", "90", "--dump", file("mem.5")});
    ASSERT_FALSE(fifthDevice.isEmpty());
    const CliResult third = cli({"provision", "--template", tpl, "--sites", sites, "--ports", fifthDevice,
                                 "--report", rep, "--tick-ms", "5"});
    EXPECT_EQ(third.exitCode, 0) << third.err.toStdString();
    lines = report(rep);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[2].result, "ok");
    EXPECT_EQ(lines[2].port, fifthDevice);
    EXPECT_EQ(archiveEntries(), 5);

    // Each module's memory: the template with its row's values.
    sim.stop();
    fifth.stop();
    for (const cli::ReportLine& l : lines) {
        SCOPED_TRACE(l.row);
        const qsizetype index = devices.indexOf(l.port);
        const QString dump = index >= 0 ? file(QStringLiteral("mem.%1").arg(index + 1)) : file("mem.5");
        QStringList assignments = rowAssignments(l.row);
        if (l.row == 3) assignments.replaceInStrings("+3630ABC", "+36303333333");
        expectModuleHolds(tpl, assignments, bytes(dump));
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

// --watch: a module plugged into the port after the first has gone takes the next row; the run ends when
// every row is done.
TEST_F(Provision, WatchGivesTheNextRowToTheNextModule) {
    const QString tpl = newFile(72), sites = file("sites.csv"), rep = file("report.csv"),
                  link = file("ttyKT");
    writeText(sites, "site,Edit2\nFirst,Egy\nSecond,Kettő\n");
    test::SimProcess module;
    ASSERT_FALSE(module.start({"--product", "72", "--firmware", "90", "--link", link}).isEmpty());
    QProcess p;
    p.setProcessEnvironment(environment());
    p.start(KT_CLI_PATH, QStringList{"--settings", settings, "--timeout", "2", "--lang", "1", "provision",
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
    // The same module stays plugged in: looked at again, it gets nothing more. Then it goes, and another
    // comes.
    ASSERT_TRUE(waitFor("First +72 +done[\\s\\S]*identifying[\\s\\S]*First +72 +done")) << err.toStdString();
    module.stop();
    ASSERT_TRUE(waitFor("waiting for a module")) << err.toStdString();
    EXPECT_EQ(report(rep).value(1).result, ""); // the second row is not taken yet
    ASSERT_FALSE(module.start({"--product", "72", "--firmware", "90", "--link", link}).isEmpty());
    ASSERT_TRUE(p.waitForFinished(60000)) << err.toStdString();
    err += QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
    const QList<cli::ReportLine> lines = report(rep);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].result, "ok");
    EXPECT_EQ(lines[1].result, "ok");
    EXPECT_EQ(archiveEntries(), 2);
}

} // namespace
