// Workshop provisioning: many modules at once from a template configuration and a sites list.
//   provision --template T.dat --sites SITES.csv [--ports DEV,DEV,...] [--verify] [--report REPORT.csv]
//             [--product CODE] [--watch] [--rewrite] [--no-imei] [--tick-ms N]
// This is the coordinator. Every row of the sites list is checked first (as `set` checks it, without
// building an image per row; settings stored per firmware are checked again once a module's firmware is
// known), so a bad row is known before any module is written. Then every port gets a worker process of
// its own (`provision-port`, ProvisionPort.cpp). A worker identifies its module; the coordinator asks
// the module's IMEI and decides from it: a module that holds a row (in the report of an earlier run or
// in this run) never takes another one, a module that holds none gets the next row not yet done (or
// the row bound to its port), and a module whose GSM chip gives no IMEI is not written at all (unless
// --no-imei provisions by port alone).
// The report (stdout, and REPORT.csv when given) has a line per row with the module's IMEI and the
// row's content hash. On the next run an "ok" row whose content is unchanged is skipped; one changed
// since is reported and written again only with --rewrite, and then only to the module that holds it.
// With --watch the workers stay on their ports and watch their modules with identification frames; a
// module taken away (also one swapped for another within the time-out) frees the port for the next.
// Exit 0 when every row is ok; 3 when any row is bad (the sites list must be fixed); else the code of
// the first row that is not ok.
#include "cli/Cli.h"
#include "cli/ProvisionArgs.h"
#include "cli/Recording.h"
#include "cli/Safety.h"
#include "cli/SitesFile.h"
#include "form/Settings.h"
#include "link/PortNames.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSaveFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <unistd.h>
#include <utility>

namespace kt::cli {

namespace {

QString now() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QByteArray readAll(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = path + ": " + f.errorString();
        return {};
    }
    return f.readAll();
}

enum class RowState {
    Pending, // to be written
    Running, // a module is being written with it
    Ok,      // written (in this run or, unchanged, in an earlier one)
    Changed, // written in an earlier run, changed since; goes again only with --rewrite, to its module
    Bad,     // the sites list's values cannot be written
    Failed   // its module failed
};

struct Row {
    SiteRow site;
    QString hash; // rowHash of the row as the sites list has it now
    RowState state = RowState::Pending;
    ReportLine line;
    int exitCode = Ok;
};

// A port and the worker that drives it.
struct Port {
    QString device;
    std::unique_ptr<QProcess> process;
    int row = -1;           // the row its module is being written with, -1 none
    bool sawModule = false; // the running worker found a module
    bool finished = false;  // no more work on this port
    int firmware = 0;
    QString imei;
    QString lastError;   // the last line the worker wrote on stderr
    QString errorBuffer; // what came after it, without its line end yet
    QString site, product, phase;
    int percent = -1;
};

class Provisioning : public QObject {
public:
    Provisioning(const Options& opt, const ProvisionArgs& args) : m_opt(opt), m_args(args) {
        m_tty = ::isatty(STDERR_FILENO) == 1;
    }

    // Called when a row's module has been provisioned or has failed, before the report says so.
    void onRowEnded(std::function<void(const Row&, const QString& device)> record) {
        m_record = std::move(record);
    }

    // `held`: the row each IMEI holds from the earlier report.
    int run(QList<Row> rows, const QStringList& devices, const QHash<QString, int>& held) {
        m_rows = std::move(rows);
        m_held = held;
        for (const QString& d : devices)
            addPort(d);
        onInterrupt(this, [this] { interrupt(); });
        for (auto& p : m_ports)
            startPort(*p);
        // --watch without --ports: an adapter plugged in later joins as a new port.
        QTimer rescan;
        if (m_args.watch && m_args.ports.isEmpty()) {
            QObject::connect(&rescan, &QTimer::timeout, this, [this] {
                const PortMap map = PortMap::system(m_portMap);
                for (const QString& d : map.entries()) {
                    if (std::any_of(m_ports.begin(), m_ports.end(),
                                    [&](const auto& p) { return p->device == d; }))
                        continue;
                    addPort(d);
                    startPort(*m_ports.back());
                }
            });
            rescan.start(2000);
        }
        if (!allDone()) m_loop.exec();
        clearProgress();
        writeReport();
        return exitCode();
    }

    QByteArray lastReport() const { return m_lastReport; }
    void setPortMap(const QString& map) { m_portMap = map; }

private:
    void addPort(const QString& device) {
        auto p = std::make_unique<Port>();
        p->device = device;
        p->phase = phaseText("identify");
        m_ports.push_back(std::move(p));
    }

    QString phaseText(const QString& phase) const {
        if (phase == "identify") return cliText("msgProvPhaseIdentify", QStringLiteral("azonosítás"));
        if (phase == "write") return cliText("msgProvPhaseWrite", QStringLiteral("írás"));
        if (phase == "verify") return cliText("msgProvPhaseVerify", QStringLiteral("ellenőrzés"));
        if (phase == "clock") return cliText("msgProvPhaseClock", QStringLiteral("óra beállítása"));
        if (phase == "imei") return cliText("msgProvPhaseImei", QStringLiteral("IMEI olvasása"));
        if (phase == "done") return cliText("msgProvPhaseDone", QStringLiteral("kész"));
        if (phase == "nomodule") return cliText("msgProvPhaseNoModule", QStringLiteral("nincs modul"));
        if (phase == "waiting") return cliText("msgProvPhaseWaiting", QStringLiteral("modulra vár"));
        return phase;
    }
    static QString noImeiText() {
        return cliText("msgProvNoImei", QStringLiteral("nincs IMEI: a GSM chip nem válaszolt"));
    }
    QString rowName(const Row& r) const {
        return r.site.site.isEmpty() ? QStringLiteral("#%1").arg(r.site.number) : r.site.site;
    }

    QStringList commonArgs(const Port& p) const {
        QStringList a{"--port", p.device,  "--timeout", QString::number(m_opt.timeoutSeconds),
                      "--lang", language()};
        if (!m_opt.settingsFile.isEmpty()) a << "--settings" << m_opt.settingsFile;
        if (!m_opt.startDir.isEmpty()) a << "--start-dir" << m_opt.startDir;
        return a;
    }

    void startPort(Port& p) {
        if (m_stopping || p.finished || p.process) return;
        p.sawModule = false;
        p.imei.clear();
        p.lastError.clear();
        p.errorBuffer.clear();
        spawn(p, commonArgs(p) << "provision-port" << portWorkerArgs(m_args));
    }

    // Keeps the last line the worker wrote on stderr: the reason of a failure without a result.
    void readErrors(Port& p) {
        if (!p.process) return;
        p.errorBuffer += QString::fromUtf8(p.process->readAllStandardError());
        const QStringList lines = p.errorBuffer.split('\n');
        for (const QString& l : lines.mid(0, lines.size() - 1))
            if (!l.trimmed().isEmpty()) p.lastError = l.trimmed();
        p.errorBuffer = lines.last();
    }

    void readEvents(Port& p) {
        QProcess* proc = p.process.get();
        while (proc && proc->canReadLine()) {
            const QJsonObject e = QJsonDocument::fromJson(proc->readLine().trimmed()).object();
            if (e.contains("module")) {
                p.sawModule = true;
                p.product = QString::number(e["module"].toInt());
                p.firmware = e["firmware"].toInt();
                if (m_args.noImei) {
                    assignRow(p, nextRow(p));
                } else {
                    p.phase = phaseText("imei");
                    showProgress(p);
                    proc->write("{\"imei\":true}\n");
                }
            } else if (e.contains("imei")) {
                p.imei = e["imei"].toString();
                moduleKnown(p);
            } else if (e.contains("phase")) {
                p.phase = phaseText(e["phase"].toString());
                p.percent = e.contains("percent") ? e["percent"].toInt() : -1;
                showProgress(p);
            } else if (e.contains("result") && p.row >= 0) {
                Row& r = m_rows[p.row];
                r.line.result = e["result"].toString();
                r.exitCode = e["code"].toInt();
                rowEnded(p);
            }
        }
    }

    // The module's IMEI is known (or known to be missing): what it gets.
    void moduleKnown(Port& p) {
        if (p.imei.isEmpty()) {
            // Not written: without its IMEI the module could not be told from the next one. The row it
            // would have taken stays for another module, with the reason until one takes it.
            const int i = nextRow(p);
            if (i >= 0 && m_rows[i].line.result.isEmpty()) {
                m_rows[i].line.result = noImeiText();
                m_rows[i].exitCode = NoModule;
            }
            message(shortPortName(p.device) + ": " + noImeiText());
            return nothingFor(p, noImeiText());
        }
        if (const auto it = m_held.constFind(p.imei); it != m_held.cend()) {
            // A module holds one row and never takes another: its own row again only when that is
            // still to be written (a write of this run that failed) or changed with --rewrite.
            const Row& r = m_rows[*it];
            if (r.state == RowState::Pending || (r.state == RowState::Changed && m_args.rewrite))
                return assignRow(p, *it);
            return nothingFor(p, cliText("msgProvHoldsRow", QStringLiteral("kész, a(z) %1. sort tartja (%2)"))
                                     .arg(r.site.number)
                                     .arg(rowName(r)));
        }
        assignRow(p, nextRow(p));
    }

    // The next row for a module that holds none: the row bound to its port, else the first row not
    // bound to a port.
    int nextRow(const Port& p) const {
        if (m_stopping) return -1;
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < m_rows.size(); ++i) {
                const Row& r = m_rows[i];
                if (r.state != RowState::Pending) continue;
                const bool bound = !r.site.port.isEmpty();
                if (pass == 0 && bound && samePort(r.site.port, p.device)) return i;
                if (pass == 1 && !bound) return i;
            }
        return -1;
    }

    bool samePort(const QString& a, const QString& b) const {
        return a == b || resolvePortName(a, m_portMap) == resolvePortName(b, m_portMap);
    }

    // The module gets nothing: the worker ends (or, with --watch, watches it until it is taken away).
    void nothingFor(Port& p, const QString& phase) {
        p.process->write("{}\n");
        p.phase = phase;
        p.percent = -1;
        p.site.clear();
        showProgress(p);
    }

    void assignRow(Port& p, int i) {
        if (i < 0) return nothingFor(p, phaseText("done")); // nothing is left for this module
        Row& r = m_rows[i];
        r.state = RowState::Running;
        r.line = ReportLine{r.site.number,
                            r.site.site,
                            shortPortName(p.device),
                            p.product,
                            QStringLiteral("%1.%2").arg(p.firmware / 10).arg(p.firmware % 10),
                            p.imei,
                            {},
                            now(),
                            {},
                            r.hash};
        r.exitCode = Ok;
        if (!p.imei.isEmpty()) m_held.insert(p.imei, i);
        p.row = i;
        p.site = rowName(r);
        QJsonArray set;
        for (const QString& s : r.site.assignments)
            set.append(s);
        p.process->write(QJsonDocument(QJsonObject{{"set", set}}).toJson(QJsonDocument::Compact) + "\n");
        showProgress(p);
    }

    void portEnded(Port& p, int code) {
        readEvents(p);
        readErrors(p);
        if (!p.errorBuffer.trimmed().isEmpty()) p.lastError = p.errorBuffer.trimmed();
        p.errorBuffer.clear();
        p.process.release()->deleteLater();
        if (p.row >= 0) {
            // The worker ended without a result: its last line says why.
            Row& r = m_rows[p.row];
            r.line.result = p.lastError.isEmpty()
                                ? cliText("msgProvNoResult",
                                          QStringLiteral("a port folyamata eredmény nélkül ért véget (%1)"))
                                      .arg(code)
                                : p.lastError;
            r.exitCode = code == Ok ? NoModule : code;
            rowEnded(p);
        }
        if (!p.sawModule || m_args.watch) {
            // Nothing on the port (any more).
            p.phase = phaseText(m_args.watch ? "waiting" : "nomodule");
            p.percent = -1;
            p.site.clear();
            p.product.clear();
            showProgress(p);
        }
        if (!m_args.watch) p.finished = true;
        afterPort(p);
    }

    void rowEnded(Port& p) {
        Row& r = m_rows[p.row];
        r.line.end = now();
        if (m_record) m_record(r, p.device);
        const bool ok = r.line.result == kReportOk;
        // With --watch a row whose module failed goes to the next module; a bad value would fail again.
        const bool again = !ok && m_args.watch && !m_stopping && r.exitCode != BadFile;
        r.state = ok ? RowState::Ok : again ? RowState::Pending : RowState::Failed;
        // A module whose write failed holds no row: it may take another one when it comes back.
        if (!ok && m_held.value(p.imei, -1) == p.row) m_held.remove(p.imei);
        p.phase = ok ? phaseText("done")
                     : cliText("msgProvPhaseFailed", QStringLiteral("hiba: %1")).arg(r.line.result);
        p.percent = ok ? 100 : -1;
        showProgress(p);
        p.row = -1;
        writeReport();
        if (m_args.watch && !openRows()) finishWatch();
    }

    void afterPort(Port& p) {
        if (allDone()) {
            m_loop.quit();
            return;
        }
        if (m_args.watch && !m_stopping && !p.finished) {
            // The port is looked at again shortly: a new module there takes the next row.
            QTimer::singleShot(1000, this, [this, &p] { startPort(p); });
        }
    }

    // Rows a module may still take.
    bool openRows() const {
        return std::any_of(m_rows.begin(), m_rows.end(), [this](const Row& r) {
            return r.state == RowState::Pending || r.state == RowState::Running ||
                   (r.state == RowState::Changed && m_args.rewrite);
        });
    }

    // --watch with every row done: the workers watching finished modules are let go.
    void finishWatch() {
        m_stopping = true;
        for (auto& p : m_ports)
            if (p->process && p->row < 0) p->process->kill();
    }

    bool allDone() const {
        for (const auto& p : m_ports)
            if (p->process) return false;
        return m_stopping || !m_args.watch || !openRows();
    }

    void interrupt() {
        if (m_stopping) return;
        m_stopping = true;
        // A port still looking for its module stops at once; a module being written finishes its line
        // (its worker stops the transfer and reports it failed).
        for (auto& p : m_ports) {
            if (!p->process) continue;
            if (p->row >= 0)
                p->process->terminate();
            else
                p->process->kill();
        }
        if (allDone()) m_loop.quit();
    }

    // --- progress: one line per port ---
    QString progressLine(const Port& p) const {
        QString s = QStringLiteral("%1  %2  %3  %4")
                        .arg(shortPortName(p.device), -12)
                        .arg(p.site, -16)
                        .arg(p.product, -3)
                        .arg(p.phase);
        if (p.percent >= 0) s += QStringLiteral(" %1%").arg(p.percent);
        return s;
    }

    void showProgress(const Port& p) {
        if (!m_tty) {
            // Plain lines: one when the phase changes and one every tenth of the way.
            const QString line = progressLine(p);
            const QString key = p.site + p.phase + QString::number(p.percent / 10);
            if (m_printed.value(p.device) == key) return;
            m_printed.insert(p.device, key);
            std::fprintf(stderr, "%s\n", qPrintable(line));
            return;
        }
        // On a terminal the block of port lines is drawn again in place.
        if (m_drawn > 0) std::fprintf(stderr, "\033[%dA", m_drawn);
        for (const auto& port : m_ports)
            std::fprintf(stderr, "\r\033[K%s\n", qPrintable(progressLine(*port)));
        m_drawn = int(m_ports.size());
        std::fflush(stderr);
    }
    void clearProgress() { m_drawn = 0; }
    // A line of its own above the port lines.
    void message(const QString& text) {
        const bool redraw = m_tty && m_drawn > 0;
        if (redraw) std::fprintf(stderr, "\033[%dA\r\033[J", m_drawn);
        std::fprintf(stderr, "%s\n", qPrintable(text));
        if (redraw) {
            m_drawn = 0;
            showProgress(*m_ports.front());
        }
    }

    // Starts a process of this program for the port; its events, its stderr and its end go to the port.
    void spawn(Port& p, const QStringList& args) {
        p.process = std::make_unique<QProcess>();
        QProcess* proc = p.process.get();
        QObject::connect(proc, &QProcess::readyReadStandardOutput, this, [this, &p] { readEvents(p); });
        QObject::connect(proc, &QProcess::readyReadStandardError, this, [this, &p] { readErrors(p); });
        QObject::connect(proc, &QProcess::finished, this, [this, &p](int code, QProcess::ExitStatus status) {
            portEnded(p, status == QProcess::NormalExit ? code : NoModule);
        });
        QObject::connect(proc, &QProcess::errorOccurred, this, [this, &p](QProcess::ProcessError e) {
            if (e != QProcess::FailedToStart) return;
            p.lastError = p.process->errorString();
            portEnded(p, NoModule);
        });
        proc->start(QCoreApplication::applicationFilePath(), args);
    }

    void writeReport() {
        QList<ReportLine> lines;
        for (const Row& r : m_rows)
            lines << r.line;
        const QByteArray bytes = reportBytes(lines);
        m_lastReport = bytes;
        if (m_args.reportPath.isEmpty()) return;
        QSaveFile f(m_args.reportPath);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
            std::fprintf(stderr, "%s\n",
                         qPrintable(cliText("msgProvReportWrite", QStringLiteral("a jelentés nem írható: %1"))
                                        .arg(m_args.reportPath + ": " + f.errorString())));
    }

    int exitCode() {
        int ok = 0, bad = 0, open = 0, code = Ok;
        bool anyBad = false;
        for (Row& r : m_rows) {
            if (r.state == RowState::Changed) {
                // The report keeps the line of what the module holds; the run says it is out of date.
                message(cliText("msgProvBadRow", QStringLiteral("%1. sor (%2): %3"))
                            .arg(r.site.number)
                            .arg(r.site.site,
                                 cliText("msgProvChanged",
                                         QStringLiteral("a beállítás óta megváltozott: a --rewrite újraírja "
                                                        "(csak a(z) %1 IMEI-jű modulra)"))
                                     .arg(r.line.imei)));
                ++open;
                if (code == Ok) code = Refused;
                continue;
            }
            if (r.line.result.isEmpty()) {
                r.line.result =
                    cliText("msgProvNoModuleForRow", QStringLiteral("egyik modul sem vette át ezt a sort"));
                r.exitCode = NoModule;
            }
            if (r.state == RowState::Ok) {
                ++ok;
                continue;
            }
            anyBad = anyBad || r.state == RowState::Bad;
            (r.state == RowState::Bad ? bad : open) += 1;
            if (code == Ok) code = r.exitCode == Ok ? NoModule : r.exitCode;
        }
        writeReport();
        std::fprintf(stderr, "%s\n",
                     qPrintable(cliText("msgProvSummary",
                                        QStringLiteral("%1 sor rendben, %2 hibás sor, %3 sor nincs kész"))
                                    .arg(ok)
                                    .arg(bad)
                                    .arg(open)));
        // A bad row means the sites list must be fixed, whatever else failed.
        return anyBad ? int(BadFile) : code;
    }

    const Options& m_opt;
    const ProvisionArgs& m_args;
    QList<Row> m_rows;
    QHash<QString, int> m_held; // IMEI -> the row its module holds
    std::vector<std::unique_ptr<Port>> m_ports;
    QEventLoop m_loop;
    QString m_portMap;
    QByteArray m_lastReport;
    QHash<QString, QString> m_printed; // per port: what its last plain progress line showed
    std::function<void(const Row&, const QString&)> m_record;
    bool m_tty = false, m_stopping = false;
    int m_drawn = 0;
};

// The rows of the sites list with their state: ok rows of an earlier report skipped (or changed since),
// every other row checked. Rows are matched to the report by their site, rows without one by number.
QList<Row> prepareRows(const SitesList& sites, const QList<ReportLine>& previous, AssignmentChecker& checker,
                       const QString& portMap, QHash<QString, int>* held) {
    QHash<QString, ReportLine> done;
    const auto key = [](int number, const QString& site) {
        return site.isEmpty() ? QStringLiteral("#%1").arg(number) : QStringLiteral("s:") + site;
    };
    for (const ReportLine& l : previous)
        if (l.result == kReportOk) done.insert(key(l.row, l.site), l);
    QList<Row> rows;
    const PortMap map = PortMap::system(portMap); // looked up once: it scans the system's devices
    QHash<QString, int> ports;                    // resolved device -> the first row bound to it
    for (const SiteRow& s : sites.rows) {
        Row r;
        r.site = s;
        r.hash = rowHash(s);
        r.line = ReportLine{s.number, s.site, s.port}; // a row not taken yet has an empty result
        QString why = s.error;
        if (why.isEmpty() && !s.port.isEmpty()) {
            // The same device under two names (a COM number and its path) is the same port.
            QString device = map.device(s.port);
            if (device.isEmpty()) device = s.port;
            if (ports.contains(device))
                why = cliText("msgProvDuplicatePort",
                              QStringLiteral("a(z) %1 port már a(z) %2. sorban szerepel"))
                          .arg(s.port)
                          .arg(ports.value(device));
            else
                ports.insert(device, s.number);
        }
        if (why.isEmpty()) {
            if (const auto it = done.constFind(key(s.number, s.site)); it != done.cend()) {
                // Written before: skipped when unchanged (a report without hashes counts as unchanged).
                r.line = *it;
                r.line.row = s.number;
                r.state = it->hash.isEmpty() || it->hash == r.hash ? RowState::Ok : RowState::Changed;
                if (r.line.hash.isEmpty()) r.line.hash = r.hash;
                if (!it->imei.isEmpty()) held->insert(it->imei, int(rows.size()));
                rows << r;
                continue;
            }
            if (const EditResult e = checker.check(s.assignments); e.exitCode != Ok) why = e.error;
        }
        if (!why.isEmpty()) {
            r.state = RowState::Bad;
            r.exitCode = BadFile;
            r.line = ReportLine{s.number, s.site, s.port, {}, {}, {}, why, now(), now(), r.hash};
        }
        rows << r;
    }
    return rows;
}

int provision(const Options& opt) {
    const ProvisionArgs a = parseProvisionArgs(opt.args);
    if (!a.error.isEmpty())
        return fail(Usage, a.error == provisionUsage() ? a.error : a.error + "\n" + provisionUsage());
    if (const QString why = checkConfigFile(a.templatePath); !why.isEmpty()) return fail(BadFile, why);
    if (!a.reportPath.isEmpty()) {
        if (const QString why = checkOutputPath(a.reportPath); !why.isEmpty()) return fail(BadFile, why);
    }
    QString error;
    const QByteArray templateBytes = readAll(a.templatePath, &error);
    if (!error.isEmpty()) return fail(BadFile, error);
    const QByteArray sitesBytes = readAll(a.sitesPath, &error);
    if (!error.isEmpty()) return fail(BadFile, error);
    SitesTexts texts;
    texts.noHeader = cliText("msgProvNoHeader", QStringLiteral("nincs fejléc sor"));
    texts.unnamedColumn =
        cliText("msgProvUnnamedColumn", QStringLiteral("a fejléc %1. oszlopának nincs neve"));
    texts.duplicateColumn =
        cliText("msgProvDuplicateColumn", QStringLiteral("a(z) %1 oszlop kétszer szerepel"));
    texts.fieldCount = cliText("msgProvFieldCount", QStringLiteral("%1 mező, a fejlécben %2 van"));
    texts.duplicateSite =
        cliText("msgProvDuplicateSite", QStringLiteral("a(z) \"%1\" telephely már a(z) %2. sorban szerepel"));
    texts.duplicatePort =
        cliText("msgProvDuplicatePort", QStringLiteral("a(z) %1 port már a(z) %2. sorban szerepel"));
    const SitesList sites = parseSites(sitesBytes, texts);
    if (!sites.error.isEmpty())
        return fail(BadFile,
                    cliText("msgProvSitesFile", QStringLiteral("a telephelylista nem használható: %1"))
                        .arg(a.sitesPath + ": " + sites.error));

    QList<ReportLine> previous;
    if (!a.reportPath.isEmpty() && QFile::exists(a.reportPath)) {
        QString ignored;
        previous = parseReport(readAll(a.reportPath, &ignored));
    }
    const auto settings = openSettings(opt);
    const QString portMap = settings->read("portmap");
    // Every row is checked before any module is written.
    AssignmentChecker checker(templateBytes, a.product, settings->read("company"));
    if (!checker.fileError().isEmpty()) return fail(BadFile, a.templatePath + ": " + checker.fileError());
    QHash<QString, int> held;
    const QList<Row> rows = prepareRows(sites, previous, checker, portMap, &held);
    for (const Row& r : rows)
        if (r.state == RowState::Bad)
            std::fprintf(stderr, "%s\n",
                         qPrintable(cliText("msgProvBadRow", QStringLiteral("%1. sor (%2): %3"))
                                        .arg(r.site.number)
                                        .arg(r.site.site, r.line.result)));

    QStringList devices = a.ports;
    if (devices.isEmpty()) {
        // Every serial port of the system; those where no module answers drop out.
        const PortMap map = PortMap::system(portMap);
        for (const QString& d : map.entries())
            if (!devices.contains(d)) devices << d;
    }
    if (devices.isEmpty())
        return fail(NoModule,
                    cliText("msgProvNoPorts", QStringLiteral("nincs soros port, amelyen modul lehetne")));

    Provisioning p(opt, a);
    p.setPortMap(portMap);
    // Every module provisioned (or failed) is recorded with what was written to it and its IMEI.
    p.onRowEnded([&](const Row& r, const QString& device) {
        records::Record rec = records::newRecord(records::Action::Provision);
        rec.ok = r.line.result == kReportOk;
        rec.result = r.line.result;
        rec.imei = r.line.imei;
        rec.site = r.site.site;
        rec.product = r.line.product.toInt();
        rec.firmware = QString(r.line.firmware).remove('.').toInt();
        rec.detail = {{"port", device},
                      {"row", r.site.number},
                      {"template", QFileInfo(a.templatePath).absoluteFilePath()},
                      {"set", QJsonArray::fromStringList(r.site.assignments)}};
        if (rec.ok) {
            const EditResult e = editExactly(templateBytes, a.templatePath, r.site.assignments, rec.product,
                                             rec.firmware, settings->read("company"));
            if (e.exitCode == Ok) {
                rec.image = e.file;
                rec.customerTexts = records::customerTextsOfFile(e.file);
                rec.settings = records::settingsOfFile(e.file, rec.product, rec.firmware);
                if (rec.site.isEmpty()) rec.site = rec.customerTexts.value(0);
            }
        }
        keepRecord(rec, opt, *settings);
    });
    const int rc = p.run(rows, devices, held);
    std::fputs(p.lastReport().constData(), stdout);
    return rc;
}

} // namespace

KT_CLI_COMMAND_ABOUT("provision",
                     "provision --template T.dat --sites SITES.csv [--ports DEV,...] [--verify] [--report "
                     "REPORT.csv] [--product CODE] [--watch] [--rewrite] [--no-imei]",
                     "msgProvAbout", "minden csatlakoztatott modul beállítása sablonból és telephelylistából",
                     provision);
KT_CLI_HELP(
    "provision",
    {KT_CLI_OPT("--template", "T.dat", "msgCliOptTemplate", "a sablon konfigurációs fájl"),
     KT_CLI_OPT("--sites", "SITES.csv", "msgCliOptSites", "a helyszínek listája (CSV)"),
     KT_CLI_OPT("--ports", "DEV,...", "msgCliOptPorts", "ezek a portok (alapérték: minden soros eszköz)"),
     KT_CLI_OPT("--verify", "", "msgCliOptVerify", "az írás után visszaolvassa és összeveti a lapokat"),
     KT_CLI_OPT("--report", "REPORT.csv", "msgCliOptReport",
                "a jelentés ebbe a fájlba is (a már kész sorokat kihagyja)"),
     productOption(),
     KT_CLI_OPT("--watch", "", "msgCliOptProvWatch",
                "újonnan csatlakoztatott modulokra is vár, megszakításig"),
     KT_CLI_OPT("--rewrite", "", "msgCliOptProvRewrite",
                "a beállítás óta megváltozott sorokat újraírja (csak az azokat tartó modulba)"),
     KT_CLI_OPT("--no-imei", "", "msgCliOptProvNoImei", "IMEI nélkül, port szerint állítja be a modulokat"),
     tickMsOption()},
    0, 0, exitCodes({Ok, Usage, NoModule, BadFile, Refused, Mismatch}),
    "provision --template shop.dat --sites sites.csv --verify --report report.csv");
KT_CLI_HELP(
    "provision-port",
    {KT_CLI_OPT("--template", "T.dat", "msgCliOptTemplate", "a sablon konfigurációs fájl"), productOption(),
     KT_CLI_OPT("--verify", "", "msgCliOptVerify", "az írás után visszaolvassa és összeveti a lapokat"),
     KT_CLI_OPT("--stay", "", "msgCliOptProvStay", "a munka után is figyeli a portot"), tickMsOption()},
    0, 0, {}, {});

} // namespace kt::cli
