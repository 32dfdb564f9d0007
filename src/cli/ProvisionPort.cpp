// The per-port worker of workshop provisioning, the hidden command
//   provision-port --template T.dat [--product CODE] [--tick-ms N] [--verify] [--stay]
// that `provision` (CmdProvision.cpp) runs once for each port, so the ports are as independent as the
// lines they drive (one module session, one engine each). It identifies the module on its port and
// says so, then does what the coordinator asks, one JSON object a line on stdin:
//   {"imei": true}   read the GSM chip's IMEI and say it ({"imei": "..."}, "" when the chip gave none);
//                    another request follows
//   {"set": [...]}   check the product, write the template with these NAME=VALUE settings (verified with
//                    --verify; the write ends with the clock setting), archive it under the row's
//                    customer and say the result
//   {}               nothing for this module
// Its events go to stdout, one JSON object a line. With --stay (provision --watch) the worker keeps the
// port after its module's work and watches it with identification frames; once the module has gone it
// says {"gone": true} and ends, and the coordinator starts a fresh worker for the next module.
#include "cli/Cli.h"
#include "cli/ModuleSession.h"
#include "cli/ProvisionArgs.h"
#include "cli/Safety.h"
#include "cli/SitesFile.h"
#include "form/Settings.h"
#include "link/AsynComm32.h"
#include "module/config/ConfigFiles.h"
#include "module/config/ModuleData.h"
#include "module/engine/Engine.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <QTimer>
#include <cstdio>

namespace kt::cli {

namespace {

// One JSON event a line on stdout: what the worker tells the coordinator.
void emitEvent(const QJsonObject& o) {
    std::fputs(QJsonDocument(o).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputs("\n", stdout);
    std::fflush(stdout);
}

QJsonObject nextRequest(QTextStream& in) {
    return QJsonDocument::fromJson(in.readLine().toUtf8()).object();
}

// Writes the template with the row's settings to the identified module; says and returns the result.
int writeRow(ModuleSession& session, const PortWorkerArgs& a, const QByteArray& templateBytes,
             const QJsonArray& set) {
    ModuleData& m = session.data();
    Engine& engine = session.engine();
    const auto finish = [](int code, const QString& result) {
        emitEvent({{"result", result}, {"code", code}});
        return fail(code, result);
    };
    // Nothing is written to a module of another product: the template's settings would land elsewhere.
    if (m.productCode != a.product)
        return finish(Refused,
                      cliText("msgProvOtherProduct",
                              QStringLiteral("a modul terméke %1, a sabloné %2: semmi nem került rá"))
                          .arg(m.productCode)
                          .arg(a.product));
    QStringList assignments;
    for (const QJsonValue& v : set)
        assignments << v.toString();
    // The exact check, now with the module's firmware (settings stored per firmware included).
    const EditResult edit = editExactly(templateBytes, a.templatePath, assignments, m.productCode,
                                        m.firmwareVersion, session.settings().read("company"));
    if (edit.exitCode != Ok) return finish(edit.exitCode, edit.error);
    if (const FileResult r = applyConfigFileBytes(m, edit.file); !r) return finish(BadFile, r.error);

    m.modeValue = session.settings().read("mode");
    m.company = session.settings().read("company");
    m.brandWriteAllowed = m.company.startsWith('*');
    bindImageCodec(engine);
    engine.verifyAfterWrite = a.verify;

    // The write's connections end with it: the session goes on watching the port with --stay.
    QObject ctx;
    QString status;
    bool verifyFailed = false, interrupted = false;
    int lastPercent = -1, done = 0, total = 0;
    QString lastPhase;
    const auto phase = [&engine] {
        if (engine.currentCommand == 140 || engine.currentCommand == 141) return QStringLiteral("verify");
        if (engine.currentCommand == 210) return QStringLiteral("clock");
        return QStringLiteral("write");
    };
    QObject::connect(&m.form, &FormModel::changed, &ctx, [&](const QString& name) {
        if (name != "kijelzo" || !m.form.visible("kijelzo")) return;
        session.keepAlive();
        const int max = m.form.control("kijelzo").max;
        const int percent = max > 0 ? int(100LL * m.form.value("kijelzo") / max) : 0;
        if (phase() == QLatin1String("write")) {
            done = m.form.value("kijelzo");
            total = max;
        }
        if (percent != lastPercent || phase() != lastPhase) {
            lastPercent = percent;
            lastPhase = phase();
            emitEvent({{"phase", lastPhase}, {"percent", percent}});
        }
    });
    QObject::connect(&engine, &Engine::verifyFailed, &ctx, [&] {
        verifyFailed = true;
        session.finish(Mismatch);
    });
    QObject::connect(&session.port(), &CommPort::deviceLost, &ctx, [&] { session.expire(); });
    QObject::connect(&engine, &Engine::transferFinished, &ctx, [&](bool ok, const QString& text) {
        status = text;
        session.finish(ok ? Ok : NoModule);
    });
    // Ctrl-C or a termination request: the write stops where it is, and the row's line says so.
    onInterrupt(&ctx, [&] {
        interrupted = true;
        status = cliText("msgProvInterrupted", QStringLiteral("megszakítva"));
        if (m.form.visible("kijelzo"))
            status +=
                QStringLiteral(" (%1/%2)").arg(m.form.value("kijelzo")).arg(m.form.control("kijelzo").max);
        session.failure.clear();
        session.finish(NoModule);
    });
    emitEvent({{"phase", "write"}, {"percent", 0}});
    engine.startTimers(a.tickMs);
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
                         .arg(session.options().timeoutSeconds);
        // A write that ended early: where it stopped and what the module holds now.
        if (total > 0)
            status += interrupted ? ": " + whatTheModuleHolds(true) : "; " + stoppedAtText(true, done, total);
        return finish(NoModule, status);
    }
    archiveAfterTransfer(m, ArchiveDirection::Write, session.settings());
    return finish(Ok, kReportOk);
}

// Watches the port with identification frames until the module has not answered for a whole look of
// a second (the launcher's polls repeat within it, so one lost answer does not count), or an interrupt
// comes. A module swapped for another is seen gone unless the swap takes less than a second.
void watchUntilGone(const Options& opt) {
    Options look = opt;
    look.timeoutSeconds = 1.0;
    ModuleSession probe(look);
    bool stop = false;
    QEventLoop pause;
    probe.onInterrupt([&] {
        stop = true;
        pause.quit();
    });
    while (!stop) {
        probe.find();
        if (stop || !probe.found().isProduct()) break;
        QTimer::singleShot(300, &pause, &QEventLoop::quit);
        pause.exec();
    }
}

int provisionPort(const Options& opt) {
    const PortWorkerArgs a = parsePortWorkerArgs(opt.args);
    if (!a.error.isEmpty()) return fail(Usage, a.error);
    QFile file(a.templatePath);
    if (!file.open(QIODevice::ReadOnly)) return fail(BadFile, a.templatePath + ": " + file.errorString());
    const QByteArray templateBytes = file.readAll();

    {
        ModuleSession session(opt);
        emitEvent({{"phase", "identify"}});
        int rc = session.connect(a.tickMs);
        if (rc != Ok) return rc;
        const ModuleData& m = session.data();
        emitEvent({{"module", m.productCode}, {"firmware", m.firmwareVersion}});

        QTextStream in(stdin);
        QJsonObject request = nextRequest(in);
        if (request.contains("imei")) {
            emitEvent({{"phase", "imei"}});
            QString imei;
            const int got = readImei(session, a.tickMs, &imei);
            emitEvent({{"imei", got == Ok ? imei : QString()}});
            // The function closed the port behind the engine's back: the engine takes it as open.
            if (!session.port().isOpen()) session.port().open();
            request = nextRequest(in);
        }
        if (request.contains("set")) rc = writeRow(session, a, templateBytes, request["set"].toArray());
        if (!a.stay) return rc;
        // The port stays this program's while the module is watched.
        session.close();
        watchUntilGone(opt);
    }
    emitEvent({{"gone", true}});
    return Ok;
}

} // namespace

// The port worker of `provision` (not for direct use).
KT_CLI_COMMAND("provision-port", "", provisionPort);

} // namespace kt::cli
