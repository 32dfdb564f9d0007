// Workshop provisioning: many modules at once from a template configuration and a sites list.
//   provision --template T.dat --sites SITES.csv [--ports DEV,DEV,...] [--verify] [--report REPORT.csv]
//             [--product CODE] [--watch] [--tick-ms N]
// Every port runs in a process of its own (the hidden command `provision-port`, with one module
// session and so one engine each), so the ports are as independent as the lines they drive. A port's
// process identifies its module and says so; this process then gives it the next row not yet done (or
// the row bound to the port), and the port's process checks the product, writes the template with the
// row's values (verified with --verify; the write ends with the clock setting), archives it under the
// row's customer and reports back. The IMEI is read afterwards by `imei` on the same port.
// The report (stdout, and REPORT.csv when given) has a line per row; rows it already holds as "ok" are
// skipped on the next run. Exit 0 when every row is ok, else the code of the first row that is not.
#include "cli/Cli.h"
#include "cli/ModuleSession.h"
#include "cli/Recording.h"
#include "cli/Safety.h"
#include "cli/SitesFile.h"
#include "form/Settings.h"
#include "link/AsynComm32.h"
#include "link/PortNames.h"
#include "module/config/ConfigFiles.h"
#include "module/config/ModuleData.h"
#include "module/engine/Engine.h"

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
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <unistd.h>
#include <utility>

namespace kt::cli {

namespace {

QString usageText() {
    return cliText("msgProvUsage", QStringLiteral("használat: provision --template T.dat --sites SITES.csv "
                                                  "[--ports DEV,...] [--verify] [--report REPORT.csv] "
                                                  "[--product KÓD] [--watch] [--tick-ms N]"));
}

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

// One JSON event a line on stdout: what the port's process tells the provisioning process.
void emitEvent(const QJsonObject& o) {
    std::fputs(QJsonDocument(o).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputs("\n", stdout);
    std::fflush(stdout);
}

// --- provision-port: one module --------------------------------------------------------------------

int provisionPort(const Options& opt) {
    QString templatePath;
    int product = kDefaultProduct, tickMs = 50;
    bool verify = false;
    for (qsizetype i = 0; i < opt.args.size(); ++i) {
        const QString& a = opt.args[i];
        if (a == "--template" && i + 1 < opt.args.size())
            templatePath = opt.args[++i];
        else if (a == "--product" && i + 1 < opt.args.size())
            product = opt.args[++i].toInt();
        else if (a == "--tick-ms" && i + 1 < opt.args.size())
            tickMs = opt.args[++i].toInt();
        else if (a == "--verify")
            verify = true;
        else
            return fail(Usage, usageText());
    }
    QString error;
    const QByteArray templateBytes = readAll(templatePath, &error);
    if (!error.isEmpty()) return fail(BadFile, error);

    ModuleSession session(opt);
    emitEvent({{"phase", "identify"}});
    if (const int rc = session.connect(tickMs); rc != Ok) return rc;
    ModuleData& m = session.data();
    Engine& engine = session.engine();
    emitEvent({{"module", m.productCode}, {"firmware", m.firmwareVersion}});

    // The row comes on stdin: {"set": [...]} to provision, {} when there is nothing for this module.
    QTextStream in(stdin);
    const QJsonObject job = QJsonDocument::fromJson(in.readLine().toUtf8()).object();
    if (!job.contains("set")) return Ok;
    const auto finish = [](int code, const QString& result) {
        emitEvent({{"result", result}, {"code", code}});
        return fail(code, result);
    };
    // Nothing is written to a module of another product: the template's settings would land elsewhere.
    if (m.productCode != product)
        return finish(Refused,
                      cliText("msgProvOtherProduct",
                              QStringLiteral("a modul terméke %1, a sabloné %2: semmi nem került rá"))
                          .arg(m.productCode)
                          .arg(product));
    QStringList assignments;
    for (const QJsonValue& v : job["set"].toArray())
        assignments << v.toString();
    const EditResult edit = editExactly(templateBytes, templatePath, assignments, m.productCode,
                                        m.firmwareVersion, session.settings().read("company"));
    if (edit.exitCode != Ok) return finish(edit.exitCode, edit.error);
    if (const FileResult r = applyConfigFileBytes(m, edit.file); !r) return finish(BadFile, r.error);

    m.modeValue = session.settings().read("mode");
    m.company = session.settings().read("company");
    m.brandWriteAllowed = m.company.startsWith('*');
    bindImageCodec(engine);
    engine.verifyAfterWrite = verify;

    QString status;
    bool verifyFailed = false;
    int lastPercent = -1;
    QString lastPhase;
    const auto phase = [&engine] {
        if (engine.currentCommand == 140 || engine.currentCommand == 141) return QStringLiteral("verify");
        if (engine.currentCommand == 210) return QStringLiteral("clock");
        return QStringLiteral("write");
    };
    QObject::connect(&m.form, &FormModel::changed, &session.context(), [&](const QString& name) {
        if (name != "kijelzo" || !m.form.visible("kijelzo")) return;
        session.keepAlive();
        const int max = m.form.control("kijelzo").max;
        const int percent = max > 0 ? int(100LL * m.form.value("kijelzo") / max) : 0;
        if (percent != lastPercent || phase() != lastPhase) {
            lastPercent = percent;
            lastPhase = phase();
            emitEvent({{"phase", lastPhase}, {"percent", percent}});
        }
    });
    QObject::connect(&engine, &Engine::verifyFailed, &session.context(), [&] {
        verifyFailed = true;
        session.finish(Mismatch);
    });
    QObject::connect(&session.port(), &CommPort::deviceLost, &session.context(), [&] { session.expire(); });
    QObject::connect(&engine, &Engine::transferFinished, &session.context(),
                     [&](bool ok, const QString& text) {
                         status = text;
                         session.finish(ok ? Ok : NoModule);
                     });
    // Ctrl-C or a termination request: the write stops where it is, and the row's line says so.
    session.onInterrupt([&] {
        status = cliText("msgProvInterrupted", QStringLiteral("megszakítva"));
        if (m.form.visible("kijelzo"))
            status +=
                QStringLiteral(" (%1/%2)").arg(m.form.value("kijelzo")).arg(m.form.control("kijelzo").max);
        session.failure.clear();
        session.finish(NoModule);
    });
    emitEvent({{"phase", "write"}, {"percent", 0}});
    engine.startWrite();
    session.failure.clear();
    const int rc = session.run();
    if (rc != Ok) {
        if (verifyFailed) {
            printVerifyDifferences(engine);
            return finish(Mismatch,
                          cliText("msgProvVerifyFailed", QStringLiteral("ellenőrzés: a modul mást tárolt")));
        }
        if (status.isEmpty())
            status = cliText("msgProvNoAnswer", QStringLiteral("a modul %1 másodperce nem válaszol"))
                         .arg(opt.timeoutSeconds);
        return finish(NoModule, status);
    }
    archiveAfterTransfer(m, ArchiveDirection::Write, session.settings());
    return finish(Ok, kReportOk);
}

// --- provision: every port -------------------------------------------------------------------------

struct ProvisionArgs {
    QString templatePath, sitesPath, reportPath;
    QStringList ports;
    int product = kDefaultProduct;
    int tickMs = 50;
    bool verify = false, watch = false;
    QString error;
};

ProvisionArgs parseArgs(const QStringList& args) {
    ProvisionArgs a;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& s = args[i];
        const bool hasValue = i + 1 < args.size() && !args[i + 1].startsWith(QLatin1String("--"));
        if (s == "--verify") {
            a.verify = true;
        } else if (s == "--watch") {
            a.watch = true;
        } else if (!hasValue) {
            a.error =
                cliText("msgProvBadOption", QStringLiteral("ismeretlen vagy érték nélküli kapcsoló: %1"))
                    .arg(s);
            return a;
        } else if (s == "--template") {
            a.templatePath = args[++i];
        } else if (s == "--sites") {
            a.sitesPath = args[++i];
        } else if (s == "--report") {
            a.reportPath = args[++i];
        } else if (s == "--ports") {
            a.ports = args[++i].split(',', Qt::SkipEmptyParts);
        } else if (s == "--product") {
            if (const QString why = checkProductCode(args[++i], &a.product); !why.isEmpty()) {
                a.error = why;
                return a;
            }
        } else if (s == "--tick-ms") {
            bool ok = false;
            a.tickMs = args[++i].toInt(&ok);
            if (!ok || a.tickMs < 1 || a.tickMs > 1000) {
                a.error =
                    cliText("msgProvBadValue", QStringLiteral("hibás érték: %1")).arg("--tick-ms " + args[i]);
                return a;
            }
        } else {
            a.error =
                cliText("msgProvBadOption", QStringLiteral("ismeretlen vagy érték nélküli kapcsoló: %1"))
                    .arg(s);
            return a;
        }
    }
    if (a.error.isEmpty() && (a.templatePath.isEmpty() || a.sitesPath.isEmpty())) a.error = usageText();
    return a;
}

enum class RowState { Pending, Running, Ok, Bad, Failed };

struct Row {
    SiteRow site;
    RowState state = RowState::Pending;
    ReportLine line;
    int exitCode = Ok;
    bool checked = false; // its values have been checked
};

// A port and the process that drives it.
struct Port {
    QString device;
    std::unique_ptr<QProcess> process;
    int row = -1;             // index of the row its module is working on, -1 none
    bool sawModule = false;   // the running process found a module
    bool waitRemoval = false; // --watch: the module provisioned last is still plugged in
    bool finished = false;    // no more work on this port
    bool imeiPending = false; // the process running is `imei`
    int waitingProduct = 0,
        waitingFirmware = 0; // a module identified while the rows were still being checked
    QString lastError;       // the last line the process wrote on stderr
    QString errorBuffer;     // what came after it, without its line end yet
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

    int run(QList<Row> rows, const QStringList& devices, const std::function<void(Row&)>& check) {
        m_rows = std::move(rows);
        for (const QString& d : devices) {
            auto p = std::make_unique<Port>();
            p->device = d;
            p->phase = phaseText("identify");
            m_ports.push_back(std::move(p));
        }
        onInterrupt(this, [this] { interrupt(); });
        for (auto& p : m_ports)
            startPort(*p);
        m_check = check;
        // One row at a time between the events: a module identified meanwhile gets a checked row
        // at once instead of waiting for every row's check.
        QTimer::singleShot(5, this, [this] { checkNext(); });
        // --watch without --ports: an adapter plugged in later joins as a new port.
        QTimer rescan;
        if (m_args.watch && m_args.ports.isEmpty()) {
            QObject::connect(&rescan, &QTimer::timeout, this, [this] {
                const PortMap map = PortMap::system(m_portMap);
                for (const QString& d : map.entries()) {
                    if (std::any_of(m_ports.begin(), m_ports.end(),
                                    [&](const auto& p) { return p->device == d; }))
                        continue;
                    auto p = std::make_unique<Port>();
                    p->device = d;
                    p->phase = phaseText("identify");
                    m_ports.push_back(std::move(p));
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

private:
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

    QStringList commonArgs(const Port& p) const {
        QStringList a{"--port", p.device,  "--timeout", QString::number(m_opt.timeoutSeconds),
                      "--lang", language()};
        if (!m_opt.settingsFile.isEmpty()) a << "--settings" << m_opt.settingsFile;
        if (!m_opt.startDir.isEmpty()) a << "--start-dir" << m_opt.startDir;
        return a;
    }

    void startPort(Port& p) {
        if (m_stopping || p.finished) return;
        p.sawModule = false;
        p.imeiPending = false;
        p.lastError.clear();
        p.errorBuffer.clear();
        QStringList args = commonArgs(p) << "provision-port"
                                         << "--template" << m_args.templatePath << "--product"
                                         << QString::number(m_args.product) << "--tick-ms"
                                         << QString::number(m_args.tickMs);
        if (m_args.verify) args << "--verify";
        spawn(p, args);
    }

    // Keeps the last line the port's process wrote on stderr: the reason of a failure without a result.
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
        while (proc->canReadLine()) {
            const QByteArray line = proc->readLine().trimmed();
            if (p.imeiPending) {
                if (p.row >= 0 && !line.isEmpty()) m_rows[p.row].line.imei = QString::fromLatin1(line);
                continue;
            }
            const QJsonObject e = QJsonDocument::fromJson(line).object();
            if (e.contains("module")) {
                p.sawModule = true;
                assignRow(p, e["module"].toInt(), e["firmware"].toInt());
            } else if (e.contains("phase")) {
                p.phase = phaseText(e["phase"].toString());
                p.percent = e.contains("percent") ? e["percent"].toInt() : -1;
                showProgress(p);
            } else if (e.contains("result") && p.row >= 0) {
                Row& r = m_rows[p.row];
                r.line.result = e["result"].toString();
                r.exitCode = e["code"].toInt();
            }
        }
    }

    // The next row for a module found on the port: its bound row, else the first row not bound to
    // a port; none while --watch waits for the last module to be taken away.
    int nextRow(const Port& p) const {
        if (m_stopping || p.waitRemoval) return -1;
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < m_rows.size(); ++i) {
                const Row& r = m_rows[i];
                if (r.state != RowState::Pending || !r.checked) continue;
                const bool bound = !r.site.port.isEmpty();
                if (pass == 0 && bound && samePort(r.site.port, p.device)) return i;
                if (pass == 1 && !bound) return i;
            }
        return -1;
    }

    bool samePort(const QString& a, const QString& b) const {
        return a == b || resolvePortName(a, m_portMap) == resolvePortName(b, m_portMap);
    }

    void checkNext() {
        for (Row& r : m_rows) {
            if (r.checked) continue;
            r.checked = true;
            if (r.state == RowState::Pending) m_check(r);
            if (r.state == RowState::Bad)
                message(cliText("msgProvBadRow", QStringLiteral("%1. sor (%2): %3"))
                            .arg(r.site.number)
                            .arg(r.site.site, r.line.result));
            for (auto& p : m_ports)
                if (p->waitingProduct && p->process && p->row < 0) {
                    const int product = std::exchange(p->waitingProduct, 0);
                    assignRow(*p, product, p->waitingFirmware);
                }
            QTimer::singleShot(5, this, [this] { checkNext(); });
            return;
        }
    }

    bool uncheckedRows() const {
        return std::any_of(m_rows.begin(), m_rows.end(),
                           [](const Row& r) { return !r.checked && r.state == RowState::Pending; });
    }

    void assignRow(Port& p, int product, int firmware) {
        const int i = nextRow(p);
        p.product = QString::number(product);
        if (i < 0 && uncheckedRows() && !m_stopping && !p.waitRemoval) {
            p.waitingProduct = product;
            p.waitingFirmware = firmware;
            return;
        }
        if (i < 0) {
            p.process->write("{}\n");
            p.phase = phaseText("done"); // this module is done, or nothing is left for it
            p.percent = -1;
            showProgress(p);
            return;
        }
        Row& r = m_rows[i];
        r.state = RowState::Running;
        r.line = ReportLine{r.site.number,
                            r.site.site,
                            shortPortName(p.device),
                            QString::number(product),
                            QStringLiteral("%1.%2").arg(firmware / 10).arg(firmware % 10),
                            {},
                            {},
                            now(),
                            {}};
        r.exitCode = Ok;
        p.row = i;
        p.site = r.site.site.isEmpty() ? QStringLiteral("#%1").arg(r.site.number) : r.site.site;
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
        if (p.imeiPending) {
            // The IMEI is for the report only: a module that does not give it is provisioned all the same.
            p.imeiPending = false;
            rowEnded(p);
        } else if (p.row >= 0) {
            Row& r = m_rows[p.row];
            if (r.line.result.isEmpty()) {
                r.line.result =
                    p.lastError.isEmpty()
                        ? cliText("msgProvNoResult",
                                  QStringLiteral("a port folyamata eredmény nélkül ért véget (%1)"))
                              .arg(code)
                        : p.lastError;
                r.exitCode = code == Ok ? NoModule : code;
            }
            if (r.line.result == kReportOk && !m_stopping) {
                // The IMEI from the chip, with the command that reads it.
                p.imeiPending = true;
                p.phase = phaseText("imei");
                p.percent = -1;
                showProgress(p);
                p.lastError.clear();
                spawn(p, commonArgs(p) << "imei"
                                       << "--tick-ms" << QString::number(m_args.tickMs));
                return;
            }
            rowEnded(p);
        } else {
            // No module took a row here: nothing on the port, or nothing left for it.
            if (!p.sawModule) {
                p.waitRemoval = false;
                p.phase = phaseText(m_args.watch ? "waiting" : "nomodule");
                p.percent = -1;
                p.site.clear();
                p.product.clear();
                showProgress(p);
            }
            if (!m_args.watch) p.finished = true;
        }
        afterPort(p);
    }

    void rowEnded(Port& p) {
        Row& r = m_rows[p.row];
        r.line.end = now();
        if (m_record) m_record(r, p.device);
        const bool ok = r.line.result == kReportOk;
        // With --watch a row whose module failed goes to the next module; a bad value would fail again.
        r.state = ok                                                       ? RowState::Ok
                  : (m_args.watch && !m_stopping && r.exitCode != BadFile) ? RowState::Pending
                                                                           : RowState::Failed;
        p.phase = ok ? phaseText("done")
                     : cliText("msgProvPhaseFailed", QStringLiteral("hiba: %1")).arg(r.line.result);
        p.percent = ok ? 100 : -1;
        showProgress(p);
        p.row = -1;
        p.waitRemoval = true;
        if (!m_args.watch) p.finished = true;
        writeReport();
    }

    void afterPort(Port& p) {
        if (allDone()) {
            m_loop.quit();
            return;
        }
        if (m_args.watch && !m_stopping && !p.finished) {
            // The port is looked at again shortly: a new module there takes the next row.
            QTimer::singleShot(1000, this, [this, &p] {
                if (!p.process) startPort(p);
            });
        }
    }

    bool allDone() const {
        bool running = false;
        for (const auto& p : m_ports)
            running = running || p->process;
        if (running) return false;
        if (m_stopping || !m_args.watch) return true;
        for (const Row& r : m_rows)
            if (r.state == RowState::Pending || r.state == RowState::Running) return false;
        return true;
    }

    void interrupt() {
        if (m_stopping) return;
        m_stopping = true;
        // A port still looking for its module stops at once; a module being written finishes its line
        // (its process stops the transfer and reports it failed).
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

public:
    QByteArray lastReport() const { return m_lastReport; }
    void setPortMap(const QString& map) { m_portMap = map; }

    int exitCode() {
        int ok = 0, bad = 0, open = 0, code = Ok;
        for (Row& r : m_rows) {
            if (r.line.result.isEmpty()) {
                r.line.result =
                    cliText("msgProvNoModuleForRow", QStringLiteral("egyik modul sem vette át ezt a sort"));
                r.exitCode = NoModule;
            }
            if (r.line.result == kReportOk) {
                ++ok;
                continue;
            }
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
        return code;
    }

private:
    const Options& m_opt;
    const ProvisionArgs& m_args;
    QList<Row> m_rows;
    std::vector<std::unique_ptr<Port>> m_ports;
    QEventLoop m_loop;
    QString m_portMap;
    QByteArray m_lastReport;
    QHash<QString, QString> m_printed;
    std::function<void(const Row&, const QString&)> m_record;
    std::function<void(Row&)> m_check; // per port: what its last plain progress line showed
    bool m_tty = false, m_stopping = false;
    int m_drawn = 0;
};

int provision(const Options& opt) {
    const ProvisionArgs a = parseArgs(opt.args);
    if (!a.error.isEmpty())
        return fail(Usage, a.error == usageText() ? a.error : a.error + "\n" + usageText());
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
    const SitesList sites = parseSites(sitesBytes, texts);
    if (!sites.error.isEmpty())
        return fail(BadFile,
                    cliText("msgProvSitesFile", QStringLiteral("a telephelylista nem használható: %1"))
                        .arg(a.sitesPath + ": " + sites.error));

    // Rows the report already holds as "ok" (same row, same site) stay as they are.
    QMap<int, ReportLine> previous;
    if (!a.reportPath.isEmpty() && QFile::exists(a.reportPath)) {
        QString ignored;
        for (const ReportLine& l : parseReport(readAll(a.reportPath, &ignored)))
            previous.insert(l.row, l);
    }
    const auto settings = openSettings(opt);
    QList<Row> rows;
    for (const SiteRow& s : sites.rows) {
        Row r;
        r.site = s;
        r.line = ReportLine{s.number, s.site, s.port}; // a row not taken yet has an empty result
        if (previous.contains(s.number) && previous[s.number].site == s.site &&
            previous[s.number].result == kReportOk) {
            r.state = RowState::Ok;
            r.line = previous[s.number];
            rows << r;
            continue;
        }
        rows << r;
    }

    QStringList devices = a.ports;
    if (devices.isEmpty()) {
        // Every serial port of the system; those where no module answers drop out.
        const PortMap map = PortMap::system(settings->read("portmap"));
        for (const QString& d : map.entries())
            if (!devices.contains(d)) devices << d;
    }
    if (devices.isEmpty())
        return fail(NoModule,
                    cliText("msgProvNoPorts", QStringLiteral("nincs soros port, amelyen modul lehetne")));

    // Rows are checked as `set` checks them while the ports' processes identify their modules, before
    // a row goes to any of them. A setting stored differently per firmware is checked again by the
    // port's process once the firmware is known.
    const QString company = settings->read("company");
    const auto check = [&](Row& r) {
        const SiteRow& s = r.site;
        QString why = s.error;
        if (why.isEmpty()) {
            const EditResult e =
                editExactly(templateBytes, a.templatePath, s.assignments, a.product, 0, company);
            if (e.exitCode == BadFile) why = e.error;
        }
        if (why.isEmpty()) return;
        r.state = RowState::Bad;
        r.exitCode = BadFile;
        r.line = ReportLine{s.number, s.site, s.port, {}, {}, {}, why, now(), now()};
    };
    Provisioning p(opt, a);
    p.setPortMap(settings->read("portmap"));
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
                                             rec.firmware, company);
            if (e.exitCode == Ok) {
                rec.image = e.file;
                rec.customerTexts = records::customerTextsOfFile(e.file);
                rec.settings = records::settingsOfFile(e.file, rec.product, rec.firmware);
                if (rec.site.isEmpty()) rec.site = rec.customerTexts.value(0);
            }
        }
        keepRecord(rec, opt, *settings);
    });
    const int rc = p.run(rows, devices, check);
    std::fputs(p.lastReport().constData(), stdout);
    return rc;
}

} // namespace

KT_CLI_COMMAND_ABOUT("provision",
                     "provision --template T.dat --sites SITES.csv [--ports DEV,...] [--verify] [--report "
                     "REPORT.csv] [--product CODE] [--watch]",
                     "msgProvAbout", "minden csatlakoztatott modul beállítása sablonból és telephelylistából",
                     provision);
// The port process of `provision` (not for direct use).
KT_CLI_COMMAND("provision-port", "", provisionPort);

} // namespace kt::cli
