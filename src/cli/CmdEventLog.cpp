// The module's event log and signal history on the command line:
//   log OUT.csv [--limit N]   read the event log and write the export file of the event log window; the
//                             export is recorded (asking the IMEI first unless --no-imei)
//   history OUT.csv           read the signal history: one line "index;sample" per sample
//   erase-log --yes           erase the event log and the signal history ("Event DELETE"), then restart
#include "cli/Cli.h"
#include "cli/ModuleSession.h"
#include "cli/Recording.h"
#include "form/FormModel.h"
#include "module/config/ModuleData.h"
#include "module/engine/Engine.h"
#include "module/engine/EventLog.h"
#include "windows/EventLogWindow.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QSaveFile>
#include <cstdio>

namespace kt::cli {

namespace {

struct FileArgs {
    QString file;
    int limit = -1;
    QString error;
};

FileArgs parseFileArgs(const Args& args) {
    FileArgs out;
    out.file = args.positional.value(0);
    if (args.has("--limit")) {
        bool ok = false;
        out.limit = args.value("--limit").toInt(&ok);
        if (!ok || out.limit < 1)
            out.error = cliText("msgCliBadOptionValue", QStringLiteral("hibás %1 érték: %2"))
                            .arg("--limit", args.value("--limit"));
    }
    return out;
}

int runLog(const Options& opt) {
    const FileArgs args = parseFileArgs(opt.arg);
    if (!args.error.isEmpty()) return usageError("log", args.error);
    // The file is written after the read: a path that cannot take it fails before the module is asked.
    if (const QString why = checkOutputPath(args.file); !why.isEmpty()) {
        return fail(BadFile, why);
    }
    ModuleSession s(opt);
    if (const int r = s.connect(); r != Ok) return r;
    Engine& e = s.engine();
    FormModel& w = e.eventLogWindow();
    const auto records = [&w] { return std::max(0, w.rowCount("StringGrid1") - 1); };
    int shown = -1;
    Progress progress;
    const auto say = s.say;
    s.say = [&progress, say](const QString& line) {
        progress.end();
        say(line);
    };
    QObject::connect(&w, &FormModel::changed, [&](const QString& name) {
        if (name != "StringGrid1" || records() == shown) return;
        shown = records();
        s.keepAlive();
        progress.show({}, shown, 0, cliText("msgCliRecords", QStringLiteral("%1 bejegyzés")).arg(shown));
        if (args.limit > 0 && records() >= args.limit && e.currentCommand != 0) {
            stopEventLogRead(e);
            s.finish(Ok);
        }
    });
    QObject::connect(&e, &Engine::eventLogFinished, [&s] { s.finish(Ok); });
    startEventLogRead(e);
    s.failure =
        cliText("msgCliLogStopped", QStringLiteral("a modul nem válaszol tovább a napló lekérdezéseire"));
    const int r = s.run();
    e.currentCommand = 0;
    if (r != Ok) return r;
    // The last answer may carry records beyond the limit.
    if (args.limit > 0 && records() > args.limit) w.setRowCount("StringGrid1", args.limit + 1);
    progress.show({}, records(), 0, cliText("msgCliRecords", QStringLiteral("%1 bejegyzés")).arg(records()));
    progress.end();
    QString error;
    const QString header =
        eventLogHeaderLine([&e](i18n::MessageKey k, const QString& hu) { return e.msg(k, hu); });
    if (!exportEventLog(w, args.file, header, &error)) {
        return fail(BadFile, args.file + ": " + error);
    }
    // The export is recorded with its entries, under the module's IMEI when the chip gives it.
    records::Record rec = records::newRecord(records::Action::EventLog);
    rec.imei = opt.noImei ? QString() : askImei(s);
    s.close();
    records::describeModule(rec, s.data(), false);
    QJsonArray entries;
    for (int row = 1; row <= records(); ++row)
        entries.append(QJsonArray::fromStringList(w.control("StringGrid1").cells.value(row)));
    rec.detail = {
        {"file", QFileInfo(args.file).absoluteFilePath()}, {"entries", records()}, {"events", entries}};
    keepRecord(rec, opt, s.settings());
    return Ok;
}

int runHistory(const Options& opt) {
    const FileArgs args = parseFileArgs(opt.arg);
    // The file is written after the read: a path that cannot take it fails before the module is asked.
    if (const QString why = checkOutputPath(args.file); !why.isEmpty()) {
        return fail(BadFile, why);
    }
    ModuleSession s(opt);
    if (const int r = s.connect(); r != Ok) return r;
    Engine& e = s.engine();
    Progress progress;
    const auto say = s.say;
    s.say = [&progress, say](const QString& line) {
        progress.end();
        say(line);
    };
    const auto samples = [&e] {
        return cliText("msgCliSamples", QStringLiteral("%1 minta")).arg(e.historyPoints.size());
    };
    QObject::connect(&e, &Engine::historyPointsAdded, [&](int) {
        s.keepAlive();
        progress.show({}, e.historyPoints.size(), 0, samples());
    });
    QObject::connect(&e, &Engine::historyFinished, [&s] { s.finish(Ok); });
    startHistoryRead(e);
    s.failure = cliText("msgCliHistoryStopped",
                        QStringLiteral("a modul nem válaszol tovább a térerő-történet lekérdezéseire"));
    const int r = s.run();
    e.currentCommand = 0;
    if (r != Ok) return r;
    progress.show({}, e.historyPoints.size(), 0, samples());
    progress.end();
    QByteArray out;
    for (qsizetype i = 0; i < e.historyPoints.size(); ++i)
        out += QByteArray::number(i) + ';' + QByteArray::number(e.historyPoints[i].value) + '\n';
    QSaveFile f(args.file);
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size() || !f.commit()) {
        return fail(BadFile, args.file + ": " + f.errorString());
    }
    return Ok;
}

int runErase(const Options& opt) {
    if (!opt.arg.has("--yes"))
        return usageError("erase-log", cliText("msgCliEraseConfirm",
                                               QStringLiteral("az erase-log törli a modul eseménynaplóját és "
                                                              "térerő-történetét; erősítse meg a --yes "
                                                              "kapcsolóval")));
    ModuleSession s(opt);
    if (const int r = s.connect(); r != Ok) return r;
    Engine& e = s.engine();
    QObject::connect(&e, &Engine::transferFinished, [&](bool ok, const QString& text) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        if (ok) s.failure.clear();
        // The restart frame follows the second acknowledgement; the session sends it (after a quiet
        // line when the engine holds it) and drains the port before it closes.
        s.finish(ok ? Ok : NoModule);
    });
    startEventLogErase(e);
    s.failure = cliText("msgCliEraseNoAck", QStringLiteral("a modul nem nyugtázta a törlést"));
    return s.run();
}

} // namespace

KT_CLI_COMMAND_ABOUT("log", "log OUT.csv [--limit N]", "msgCliAboutLog",
                     "a modul eseménynaplójának kiolvasása exportfájlba", runLog);
KT_CLI_COMMAND_ABOUT("history", "history OUT.csv", "msgCliAboutHistory",
                     "a modul térerő-történetének kiolvasása (soronként index;minta)", runHistory);
KT_CLI_COMMAND_ABOUT("erase-log", "erase-log --yes", "msgCliAboutEraseLog",
                     "a modul eseménynaplójának és térerő-történetének törlése, majd újraindítása", runErase);
KT_CLI_HELP("log", {KT_CLI_OPT("--limit", "N", "msgCliOptLimit", "legfeljebb ennyi bejegyzés")}, 1, 1,
            exitCodes({Ok, Usage, NoModule, BadFile}), "--port /dev/ttyUSB0 log events.csv --limit 100");
KT_CLI_HELP("history", {}, 1, 1, exitCodes({Ok, Usage, NoModule, BadFile}),
            "--port /dev/ttyUSB0 history signal.csv");
KT_CLI_HELP("erase-log", {KT_CLI_OPT("--yes", "", "msgCliOptYes", "megerősíti a törlést")}, 0, 0,
            exitCodes({Ok, Usage, NoModule}), "--port /dev/ttyUSB0 erase-log --yes");

} // namespace kt::cli
