// Transfers on the command line, with the program's own engine on the real port:
//   read OUT.dat    identify, version, full read as "Olvasás", save as "Mentés fájlba"
//   write IN.dat    identify, version, open as "Megnyitás fájlból", full write as "Elküldés"
//                   (confirmations off), which ends with the clock synchronisation;
//                   `--set NAME=VALUE...` changes settings first, `--verify` reads the pages back
//   A successful read or write is kept in the configuration archive (see Safety.h). Every read or write
//   leaves a record (Recording.h); a successful one asks the module's IMEI first unless --no-imei.
//   version         print the module's firmware version ("8.8")
//   clock           set the module clock from the PC clock
// Each takes `--tick-ms N` (transmit tick at the normal rate, default 50) after the command name.
// Progress and status texts go to stderr. Exit 0 on success, 2 when no module answers or a transfer
// fails (with the status text), 3 for a file that cannot be read or written or a refused --set value,
// 5 when the verify finds the module stored something else, 1 for usage errors.
#include "cli/Cli.h"
#include "cli/ModuleSession.h"
#include "cli/Recording.h"
#include "cli/Safety.h"
#include "form/Dialogs.h"
#include "form/Settings.h"
#include "link/AsynComm32.h"
#include "module/config/ConfigFiles.h"
#include "module/config/ModuleData.h"
#include "module/engine/Engine.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <cstdio>

namespace kt::cli {

namespace {

enum class Job { Read, Write, Version, Clock };

struct JobArgs {
    QString file;
    int tickMs = 50;
    bool verify = false;
    QStringList assignments; // --set NAME=VALUE...
};

JobArgs parseArgs(const Args& args) {
    JobArgs out;
    out.file = args.positional.value(0);
    out.tickMs = args.tickMs;
    out.verify = args.has("--verify");
    out.assignments = args.values.value("--set");
    return out;
}

int run(const Options& opt, Job job) {
    const JobArgs args = parseArgs(opt.arg);
    ModuleSession s(opt);
    ModuleData& m = s.data();
    // The file is checked now and opened again once the version is known ("Megnyitás fájlból" in the
    // open window): decoding depends on the firmware, and the gating at the version answer must not
    // override what the file holds.
    // With --set, the file sent is the file with exactly the named settings changed for the module's
    // product and firmware (as `set` makes it), opened as "Megnyitás fájlból" opens a file.
    const auto openFile = [&](bool known) {
        FileResult r = openConfigFile(m, args.file);
        if (r && !args.assignments.isEmpty() && !known) {
            if (const QString e = applyAssignments(m, args.assignments); !e.isEmpty())
                r = FileResult::failure(e);
        } else if (r && !args.assignments.isEmpty()) {
            QFile in(args.file);
            const QByteArray bytes = in.open(QIODevice::ReadOnly) ? in.read(kConfigFileSize) : QByteArray();
            const EditResult edit = editExactly(bytes, args.file, args.assignments, m.productCode,
                                                m.firmwareVersion, s.settings().read("company"));
            r = edit.exitCode == Ok ? applyConfigFileBytes(m, edit.file) : FileResult::failure(edit.error);
        }
        if (!r) std::fprintf(stderr, "%s\n", qPrintable(r.error));
        return bool(r);
    };
    // The file and the values are checked before the port opens, and again for the product found.
    if (job == Job::Write) {
        if (const QString why = checkConfigFile(args.file); !why.isEmpty()) {
            return fail(BadFile, why);
        }
        if (!openFile(false)) return BadFile;
    }
    // The file a read saves to must be writable before the module is read.
    if (job == Job::Read) {
        if (const QString why = checkOutputPath(args.file); !why.isEmpty()) {
            return fail(BadFile, why);
        }
    }

    if (const int r = s.identify(); r != Ok) return r;
    SettingsStore& settings = s.settings();
    m.pendingAction = job == Job::Read ? 0 : job == Job::Write ? 1 : 255;
    m.modeValue = settings.read("mode");
    m.company = settings.read("company");
    m.brandWriteAllowed = m.company.startsWith('*');
    Engine& engine = s.engine();
    bindImageCodec(engine);
    engine.verifyAfterWrite = args.verify || settings.read("VerifyWrite") == QLatin1String("1");

    bool verifyFailed = false, interrupted = false, ended = false;
    QString status, printed;
    int done = 0, total = 0; // the progress count last shown
    // The last line always says why, also after a progress count left on its line. A read or write
    // that ended early says its reason once (unless the status line or the engine's message has just
    // said it), with where it stopped and what the module holds now.
    const auto stoppedEarly = [&] {
        const bool transfer = job == Job::Read || job == Job::Write;
        QString reason =
            status.isEmpty() ? cliText("msgCommError", QStringLiteral("ERROR Communication")) : status;
        if (!transfer || total <= 0) return reason;
        if (interrupted) return reason + ": " + whatTheModuleHolds(job == Job::Write);
        const QString where = stoppedAtText(job == Job::Write, done, total);
        // Said already as the status or as the engine's message.
        const bool said = reason == printed || reason == s.dialogs().lastMessage;
        return said ? where : reason + "; " + where;
    };
    Progress progress;
    const auto end = [&](bool ok) {
        progress.end();
        if (ok) return s.finish(Ok);
        ended = true; // the status lines that follow are said by the last lines or not at all
        if (verifyFailed) {
            // The transfer itself went through: the module answered and stored something else.
            printVerifyDifferences(engine);
            return s.fail(Mismatch, status.isEmpty()
                                        ? cliText("msgCliVerifyStoredElse",
                                                  QStringLiteral("ellenőrzés: a modul mást tárolt el"))
                                        : status);
        }
        s.fail(NoModule, stoppedEarly());
    };
    // No progress for the time-out: the module is gone.
    s.onTimeout([&] {
        status = cliText("msgCliStoppedAnswering", QStringLiteral("a modul %1 másodperce nem válaszol"))
                     .arg(opt.timeoutSeconds);
        if (!engine.panel(3).isEmpty()) status += " (" + engine.panel(3) + ")";
        end(false);
    });
    QObject::connect(&m.form, &FormModel::changed, &s.context(), [&](const QString& name) {
        if (name == "kijelzo" && m.form.visible("kijelzo")) {
            s.keepAlive();
            done = m.form.value("kijelzo");
            total = m.form.control("kijelzo").max;
            progress.show({}, done, total);
        } else if (name == "StatusBar1" && !ended && job != Job::Version && !engine.panel(3).isEmpty() &&
                   engine.panel(3) != printed) {
            // The status texts of a transfer; the version alone prints only the version.
            printed = engine.panel(3);
            progress.end();
            std::fprintf(stderr, "%s\n", qPrintable(printed));
        }
    });
    QObject::connect(&engine, &Engine::versionReceived, &s.context(), [&](int v) {
        s.keepAlive();
        if (job == Job::Version) {
            std::printf("%d.%d\n", v / 10, v % 10);
            s.finish(Ok);
        } else if (job == Job::Clock) {
            engine.startClockSync();
        } else if (job == Job::Write && !openFile(true)) {
            s.fail(BadFile, {}); // the reason is on stderr already
        }
    });
    QObject::connect(&engine, &Engine::transferFinished, &s.context(), [&](bool ok, const QString& text) {
        status = text;
        end(ok);
    });
    // A verify that found differences says so after the transfer's end.
    QObject::connect(&engine, &Engine::verifyFailed, &s.context(), [&] {
        verifyFailed = true;
        end(false);
    });
    QObject::connect(&s.port(), &CommPort::deviceLost, &s.context(), [&] { s.expire(); });
    // Ctrl-C or a termination request: the transfer stops where it is and says so.
    s.onInterrupt([&] {
        interrupted = true;
        status = m.form.visible("kijelzo")
                     ? cliText("msgCliInterruptedAt", QStringLiteral("megszakítás állította le itt: %1/%2"))
                           .arg(m.form.value("kijelzo"))
                           .arg(m.form.control("kijelzo").max)
                     : cliText("msgCliInterrupted", QStringLiteral("megszakítás állította le"));
        if (!engine.panel(3).isEmpty()) status += " (" + engine.panel(3) + ")";
        end(false);
    });

    engine.startTimers(args.tickMs);
    engine.startVersionQuery();
    const int r = s.run();
    const bool transfer = job == Job::Read || job == Job::Write;
    // The IMEI links the records of one module; a chip that does not give it costs the transfer nothing.
    const QString imei = r == Ok && transfer && !opt.noImei ? askImei(s) : QString();
    const QString device = s.port().deviceName();
    s.close();
    // Every full read and write is recorded, a failed one without its configuration.
    const auto record = [&](bool ok, const QString& result) {
        records::Record rec =
            records::newRecord(job == Job::Read ? records::Action::Read : records::Action::Write);
        rec.imei = imei;
        rec.ok = ok;
        rec.result = result;
        rec.detail = {{"file", QFileInfo(args.file).absoluteFilePath()}, {"port", device}};
        if (job == Job::Write && !args.assignments.isEmpty())
            rec.detail.insert("set", QJsonArray::fromStringList(args.assignments));
        records::describeModule(rec, m, ok);
        keepRecord(rec, opt, settings);
    };
    if (r != Ok) {
        if (transfer) record(false, (status.isEmpty() ? s.failure : status).trimmed());
        return r;
    }
    if (transfer) record(true, QStringLiteral("OK"));
    if (job == Job::Read) {
        // Archived before the file is saved, so the archive holds the image exactly as read.
        archiveAfterTransfer(m, ArchiveDirection::Read, settings);
        if (const FileResult r = saveConfigFile(m, args.file); !r) {
            return fail(BadFile, r.error);
        }
    } else if (job == Job::Write) {
        archiveAfterTransfer(m, ArchiveDirection::Write, settings);
    }
    if (job != Job::Version && status != printed) std::fprintf(stderr, "%s\n", qPrintable(status));
    return Ok;
}

} // namespace

KT_CLI_COMMAND_ABOUT("read", "read OUT.dat [--tick-ms N]", "msgCliAboutRead",
                     "a teljes beállítás kiolvasása és mentése fájlba",
                     [](const Options& o) { return run(o, Job::Read); });
KT_CLI_COMMAND_ABOUT("write", "write IN.dat [--set NAME=VALUE...] [--verify] [--tick-ms N]",
                     "msgCliAboutWrite", "konfigurációs fájl elküldése és a modul órájának beállítása",
                     [](const Options& o) { return run(o, Job::Write); });
KT_CLI_COMMAND_ABOUT("version", "version", "msgCliAboutVersion", "a modul firmware-verziójának kiírása",
                     [](const Options& o) { return run(o, Job::Version); });
KT_CLI_HELP("read", {tickMsOption()}, 1, 1, exitCodes({Ok, Usage, NoModule, BadFile}),
            "--port /dev/ttyUSB0 read module.dat");
KT_CLI_HELP(
    "write",
    {KT_CLI_OPT("--set", "NAME=VALUE...", "msgCliOptSet", "ezeket a beállításokat módosítja a küldés előtt"),
     KT_CLI_OPT("--verify", "", "msgCliOptVerify", "az írás után visszaolvassa és összeveti a lapokat"),
     tickMsOption()},
    1, 1, exitCodes({Ok, Usage, NoModule, BadFile, Mismatch}),
    "--port /dev/ttyUSB0 write module.dat --set Edit2=Shop --verify");
KT_CLI_HELP("version", {tickMsOption()}, 0, 0, exitCodes({Ok, Usage, NoModule}),
            "--port /dev/ttyUSB0 version");
KT_CLI_HELP("clock", {tickMsOption()}, 0, 0, exitCodes({Ok, Usage, NoModule}), "--port /dev/ttyUSB0 clock");
KT_CLI_COMMAND_ABOUT("clock", "clock", "msgCliAboutClock", "a modul órájának beállítása a PC órája szerint",
                     [](const Options& o) { return run(o, Job::Clock); });

} // namespace kt::cli
