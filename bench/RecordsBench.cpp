// The workshop records at the size of a large company: MODULES modules x VERSIONS versions (default
// 10,000 x 10), each version changing one setting, on SQLite and on a private PostgreSQL cluster.
// Measures: `find` (median of 20), recording one version as a transfer does (decode, settings index,
// delivery; median of 10), the import of IMPORTS archive entries through ktsetuper-cli, and the space
// the records take. Targets: find <= 100 ms, recording <= 50 ms, 10,000 x 10 versions <= 1 GiB.
//   bench_records [MODULES [VERSIONS [IMPORTS]]] [--sqlite-only]
#include "support/PgCluster.h"

#include "module/config/ConfigArchive.h"
#include "module/config/ConfigFiles.h"
#include "module/config/ImageCodec.h"
#include "module/config/ModuleData.h"
#include "records/Records.h"
#include "records/RecordsDb.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kt;

namespace {

// Takes the upper middle for an even count ({1, 2, 3, 4} gives 3), and 0 for an empty list.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// "35" followed by the module number padded to 13 digits: module 42 gives "350000000000042".
QString imeiOf(int module) {
    return QStringLiteral("35%1").arg(module, 13, 10, QChar('0'));
}

// The monitoring number a module reports to: a hundred modules share each.
QString numberOf(int module) {
    // Module 1234 maps to 34, padded to seven digits: "+36300000034".
    return QStringLiteral("+3630%1").arg(module % 100, 7, 10, QChar('0'));
}

// Archive bytes and settings encoded once and shared by every generated record; each record copies
// them and changes its own fields.
struct Fleet {
    QByteArray file;
    QList<records::SettingValue> settings;
};

// Version 0 is recorded as a provisioning and later versions as writes. The timestamp is module *
// 100 + version seconds after t0, so a module's versions stay in order, and modules do not overlap
// while there are fewer than 100 versions.
records::Record versionRecord(const Fleet& fleet, int module, int version, const QDateTime& t0) {
    records::Record r =
        records::newRecord(version == 0 ? records::Action::Provision : records::Action::Write);
    r.at = t0.addSecs(qint64(module) * 100 + version);
    r.imei = imeiOf(module);
    r.product = 74;
    r.firmware = 88;
    r.site = QStringLiteral("Site %1").arg(module);
    r.customerTexts = {r.site, QStringLiteral("Street %1").arg(module), {}, {}, {}, {}};
    r.image = fleet.file;
    // The customer's name in its block, and one setting's byte changed by each version.
    const QByteArray name = r.site.toLatin1();
    r.image.replace(kConfigSection1 + 1, name.size(), name);
    // Skips both sections, picks one of 900 blocks of 4096 bytes by (module * 7 + version) % 900,
    // and goes 100 bytes in; for module 3, version 2 that is block 23. That byte is set to the
    // version number.
    const int settingByte = kConfigSection1 + kConfigSection2 + 4096 * ((module * 7 + version) % 900) + 100;
    r.image[settingByte] = char(version);
    r.settings = fleet.settings;
    // Only Edit2, MaskEdit1 and SpinEdit2 are overwritten, so a find by MaskEdit1 hits every
    // module with the same module % 100.
    for (records::SettingValue& s : r.settings) {
        if (s.name == QLatin1String("Edit2")) s.value = r.site;
        if (s.name == QLatin1String("MaskEdit1")) s.value = numberOf(module);
        if (s.name == QLatin1String("SpinEdit2")) s.value = QString::number(version);
    }
    return r;
}

void runBackend(const QString& label, const QString& address, int modules, int versions, int imports,
                const QProcessEnvironment& env) {
    QString error;
    // On failure the backend is reported and skipped, and main goes on with the next one.
    auto db = records::RecordsDb::open(address, &error);
    if (!db) {
        std::printf("%s: cannot open: %s\n", qPrintable(label), qPrintable(error));
        return;
    }
    ModuleData m;
    m.productCode = 74;
    m.firmwareVersion = 88;
    EncodeImage(m);
    // Built from a module that has only product, firmware and a default encode.
    const Fleet fleet{archiveFileBytes(m), records::settingsOf(m)};
    // A year back from now, so the generated timestamps lie in the past.
    const QDateTime t0 = QDateTime::currentDateTimeUtc().addYears(-1);

    QElapsedTimer fill;
    fill.start();
    // Stops at the first failed add. Progress goes to stderr every 1000 modules so it stays out of
    // the result lines.
    for (int i = 0; i < modules; ++i) {
        for (int v = 0; v < versions; ++v)
            if (!db->add(versionRecord(fleet, i, v, t0), &error)) {
                std::printf("%s: add failed: %s\n", qPrintable(label), qPrintable(error));
                return;
            }
        if ((i + 1) % 1000 == 0)
            std::fprintf(stderr, "%s: %d modules, %.1f s\n", qPrintable(label), i + 1,
                         fill.elapsed() / 1000.0);
    }
    const double fillSeconds = fill.elapsed() / 1000.0;
    // Measured after the fill, so it covers all modules x versions; for 10,000 x 10 the
    // per-version figure is divided by 100,000.
    const qint64 bytes = db->sizeBytes();
    std::printf(
        "%s: %d modules x %d versions stored in %.1f s (%.2f ms a version), %.1f MiB (%.1f KiB a version)\n",
        qPrintable(label), modules, versions, fillSeconds, 1000.0 * fillSeconds / (modules * versions),
        bytes / 1048576.0, bytes / 1024.0 / (modules * versions));

    std::vector<double> finds;
    qsizetype matched = 0;
    // Looks up the numbers for n = 0..19. The printed count is the size of the last query's result
    // only.
    for (int n = 0; n < 20; ++n) {
        QElapsedTimer t;
        t.start();
        matched = db->find({{QStringLiteral("MaskEdit1"), numberOf(n)}}).size();
        finds.push_back(t.nsecsElapsed() / 1e6);
    }
    std::vector<double> byCaption;
    // Keyed by a caption text instead of a setting name, with the values "Site 0", "Site 37", up
    // to "Site 148".
    for (int n = 0; n < 5; ++n) {
        QElapsedTimer t;
        t.start();
        db->find({{QStringLiteral("Ügyfél név"), QStringLiteral("Site %1").arg(n * 37)}});
        byCaption.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("%s: find by value %.1f ms (median of 20, %lld modules each), by caption %.1f ms\n",
                qPrintable(label), median(finds), static_cast<long long>(matched), median(byCaption));

    // Recording as a transfer does it: the module's data decoded, its settings indexed, delivered.
    std::vector<double> recordings;
    // Edit3 changes and `m` is re-encoded before the timer starts, so only the description and
    // keep(r, address) are timed. The IMEIs of modules 0..9 are reused.
    for (int n = 0; n < 10; ++n) {
        m.form.setText(QStringLiteral("Edit3"), QStringLiteral("Street %1").arg(n));
        EncodeImage(m);
        QElapsedTimer t;
        t.start();
        records::Record r = records::newRecord(records::Action::Read);
        r.imei = imeiOf(n);
        records::describeModule(r, m, true);
        const records::KeepResult k = records::keep(r, address);
        recordings.push_back(t.nsecsElapsed() / 1e6);
        if (!k.stored) std::printf("%s: recording failed: %s\n", qPrintable(label), qPrintable(k.error));
    }
    std::printf("%s: recording one version %.1f ms (median of 10)\n", qPrintable(label), median(recordings));

    // A non-positive count skips the import, which the third argument or 0 from a non-number can
    // cause.
    if (imports <= 0) return;
    QTemporaryDir archive;
    // Entries are spread over 50 customer folders, with month 1 + n % 12 and day 1 + (n / 12) % 28
    // in the name (n = 13 gives 02-02). A name already present gets "-2". Modules start at 100000,
    // so their IMEIs differ from the fleet's.
    for (int n = 0; n < imports; ++n) {
        const QString folder = archive.filePath(QStringLiteral("Customer %1").arg(n % 50));
        QDir().mkpath(folder);
        QFile f(folder + QStringLiteral("/2025-%1-%2_08-00-00_KT-PARVINUS_read.dat")
                             .arg(1 + n % 12, 2, 10, QChar('0'))
                             .arg(1 + n / 12 % 28, 2, 10, QChar('0')));
        if (QFile::exists(f.fileName())) f.setFileName(f.fileName().replace("_read", "-2_read"));
        f.open(QIODevice::WriteOnly);
        QByteArray bytes = versionRecord(fleet, 100000 + n, n % 10, t0).image;
        f.write(bytes);
    }
    QProcess cli;
    cli.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    cli.start(KT_CLI_PATH, {"--records", address, "records", "import", archive.path(), "--json"});
    // The import has no time limit. A failure is printed, but the timing line below still follows.
    if (!cli.waitForStarted(10000) || !cli.waitForFinished(-1) || cli.exitCode() != 0)
        std::printf("%s: import failed: %s %s\n", qPrintable(label), qPrintable(cli.errorString()),
                    cli.readAllStandardError().trimmed().right(300).constData());
    std::printf("%s: import of %d archive entries %.1f s (%.1f ms an entry): %s\n", qPrintable(label),
                imports, t.elapsed() / 1000.0, double(t.elapsed()) / imports,
                cli.readAllStandardOutput().trimmed().constData());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // "--sqlite-only" is removed wherever it appears, so the remaining arguments stay positional.
    // A non-numeric count becomes 0.
    const bool sqliteOnly = args.removeAll(QStringLiteral("--sqlite-only")) > 0;
    const int modules = args.value(0, QStringLiteral("10000")).toInt();
    const int versions = args.value(1, QStringLiteral("10")).toInt();
    const int imports = args.value(2, QStringLiteral("1000")).toInt();

    QTemporaryDir dir;
    // Set in this process before the environment snapshot, so the CLI run for SQLite inherits this
    // data directory.
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    runBackend(QStringLiteral("SQLite"), dir.filePath(QStringLiteral("records.sqlite")), modules, versions,
               imports, env);
    if (sqliteOnly) return 0;
    // Without a private cluster the program still exits 0 after the SQLite results; PGPASSFILE is
    // set in this process so the in-process database connections find the password.
    kt::test::PgCluster cluster;
    if (!cluster.ok()) {
        std::printf("PostgreSQL: no private cluster: %s\n", qPrintable(cluster.error()));
        return 0;
    }
    qputenv("PGPASSFILE", cluster.passFile().toLocal8Bit());
    runBackend(QStringLiteral("PostgreSQL"), cluster.address(), modules, versions, imports,
               cluster.environment());
    return 0;
}
