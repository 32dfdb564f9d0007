// Live changes on the command line: a few settings read or changed on a connected module, moving only
// the pages (byte-wise firmware: the bytes) that hold them.
//   get NAME... [--json]                            prints NAME=VALUE per setting (the value as `show`
//                                                   writes it); --json one object of name to value
//   change NAME=VALUE... [--no-verify] [--dry-run]  reads the pages of the named settings and of those
//                                                   the editing rules look at, applies the values as
//                                                   `set` does, writes the pages whose bytes changed
//                                                   and reads them back; --dry-run prints the pages it
//                                                   would write and the old and new values
// Each takes `--tick-ms N` after the command name. NAME is a control name or a readable name (`show
// --names`). Exit codes as `write --verify`: 2 no module or a failed transfer, 3 a refused name or
// value, 5 the module stored something else. A change never enters the configuration archive: it
// is not a whole configuration.
#include "cli/Cli.h"
#include "cli/ModuleSession.h"
#include "cli/Recording.h"
#include "cli/Safety.h"
#include "form/Settings.h"
#include "link/AsynComm32.h"
#include "link/PortNames.h"
#include "module/config/ConfigDiff.h"
#include "module/config/ConfigFiles.h"
#include "module/config/ImageCodec.h"
#include "module/config/LiveChange.h"
#include "module/config/ModuleData.h"
#include "module/config/SettingValues.h"
#include "module/engine/Engine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <cstring>

namespace kt::cli {

namespace {

struct LiveArgs {
    QStringList plain; // names, or assignments
    bool json = false, noVerify = false, dryRun = false;
    int tickMs = 50;
};

// The arguments as the shared reader read them against the commands' declarations below.
LiveArgs liveArgs(const Args& a) {
    return {.plain = a.positional,
            .json = a.has("--json"),
            .noVerify = a.has("--no-verify"),
            .dryRun = a.has("--dry-run"),
            .tickMs = a.tickMs};
}

// The control of each name, or the line that names the first unknown one with the closest names.
QString controlsOf(const QStringList& names, QStringList* controls) {
    for (const QString& name : names) {
        const QString control = name == QLatin1String("eventSmsMask") ? name : controlOfName(name);
        if (control.isEmpty())
            return unknownSettingText(
                name, cliText("msgCliNoSuchSetting", QStringLiteral("%1: nincs ilyen beállítás")),
                cliText("msgCliClosestNames", QStringLiteral("a legközelebbi nevek: %1")));
        if (!controls->contains(control)) *controls << control;
    }
    return {};
}

QJsonValue valueOf(const ModuleData& m, const QString& control) {
    if (control == QLatin1String("eventSmsMask")) {
        QJsonArray a;
        for (int i = 1; i <= 256; ++i)
            a.append(m.eventSmsMask[size_t(i)]);
        return a;
    }
    return settingJson(m.form, control);
}

// Runs one live transfer to its end: Ok, NoModule (no answer, a lost port, an interrupt; the last line
// says which units were written by then), or Mismatch after a read-back that differs.
int runTransfer(ModuleSession& s, const std::function<void()>& start, bool writing) {
    Engine& engine = s.engine();
    ModuleData& m = s.data();
    QObject context; // the connections of this transfer end with it
    QString status;
    bool verifyFailed = false;
    const auto end = [&](bool ok) {
        if (ok) return s.finish(Ok);
        if (verifyFailed) {
            printVerifyDifferences(engine);
            return s.fail(Mismatch, status);
        }
        QString reason = status;
        if (writing)
            reason +=
                "\n" + (engine.liveWritten.isEmpty()
                            ? cliText("msgCliNothingWritten", QStringLiteral("a modulba semmi sem íródott"))
                            : cliText("msgCliWrittenBeforeStop", QStringLiteral("a megállásig írt lapok: %1"))
                                  .arg(unitNames(engine.liveWritten)));
        s.fail(NoModule, reason);
    };
    s.onTimeout([&] {
        status = cliText("msgCliStoppedAnswering", QStringLiteral("a modul %1 másodperce nem válaszol"))
                     .arg(s.options().timeoutSeconds);
        engine.currentCommand = 0;
        end(false);
    });
    QObject::connect(&m.form, &FormModel::changed, &context, [&](const QString& name) {
        if (name == "kijelzo") s.keepAlive();
    });
    // A read-back that differs ends the transfer (not ok) with the differing bytes listed.
    QObject::connect(&engine, &Engine::transferFinished, &context, [&](bool ok, const QString& text) {
        status = text;
        verifyFailed = !ok && !engine.verifyMismatches.isEmpty();
        end(ok);
    });
    // A lost port ends the engine's transfer (transferFinished) by itself.
    onInterrupt(&context, [&] {
        engine.currentCommand = 0;
        status = cliText("msgCliInterrupted", QStringLiteral("megszakítás állította le"));
        end(false);
    });
    engine.verifyMismatches.clear();
    start();
    const int r = s.run();
    s.onTimeout(nullptr);
    return r;
}

int get(const Options& opt) {
    const LiveArgs a = liveArgs(opt.arg);
    QStringList controls;
    if (const QString e = controlsOf(a.plain, &controls); !e.isEmpty()) return fail(BadFile, e);
    ModuleSession s(opt);
    if (const int r = s.connect(a.tickMs); r != Ok) return r;
    ModuleData& m = s.data();
    const LivePlan plan = planGet(controls, m.productCode, m.firmwareVersion);
    if (!plan.error.isEmpty()) return fail(BadFile, plan.error);
    if (const int r = runTransfer(
            s, [&] { s.engine().startLiveRead(plan.read); }, false);
        r != Ok)
        return r;
    s.close();
    DecodeImage(m);
    QJsonObject values;
    for (const QString& name : a.plain) {
        const QString control = name == QLatin1String("eventSmsMask") ? name : controlOfName(name);
        const QJsonValue v = valueOf(m, control);
        if (a.json)
            values.insert(name, v);
        else
            std::printf("%s=%s\n", qPrintable(name), qPrintable(compactJson(v)));
    }
    if (a.json) std::printf("%s\n", QJsonDocument(values).toJson(QJsonDocument::Compact).constData());
    return Ok;
}

// The image bytes as a configuration file holds them (section 1, empty customer blocks, section 3).
QByteArray asFile(const QByteArray& image) {
    QByteArray file(kConfigFileSize, '\0');
    std::memcpy(file.data(), image.constData(), kConfigSection1);
    std::memcpy(file.data() + kConfigSection1 + kConfigSection2, image.constData() + kConfigSection1,
                kConfigSection3);
    return file;
}

QByteArray imageOf(const QByteArray& file, const QByteArray& like) {
    QByteArray image = like;
    std::memcpy(image.data(), file.constData(), kConfigSection1);
    std::memcpy(image.data() + kConfigSection1, file.constData() + kConfigSection1 + kConfigSection2,
                kConfigSection3);
    return image;
}

// The workshop records keep what a change wrote: each page or byte with its bytes before and after,
// never as a whole configuration (the record carries no image).
void keepLiveChange(const LiveChangeRecord& change, bool ok, const Options& opt,
                    const SettingsStore& settings) {
    records::Record rec = records::newRecord(records::Action::Change);
    rec.ok = ok;
    rec.result = ok ? QStringLiteral("OK")
                    : cliText("msgCliWrittenBeforeStop", QStringLiteral("a megállásig írt lapok: %1"))
                          .arg(change.written.size());
    rec.product = change.product;
    rec.firmware = change.firmware;
    QJsonArray units;
    for (const LiveChangeRecord::Unit& u : change.written)
        units.append(QJsonObject{{"kind", u.unit.isPage() ? "page" : "byte"},
                                 {"number", u.unit.number},
                                 {"before", QString::fromLatin1(u.before.toHex())},
                                 {"after", QString::fromLatin1(u.after.toHex())}});
    rec.detail = {{"port", change.port},
                  {"set", QJsonArray::fromStringList(change.assignments)},
                  {"verified", change.verified},
                  {"written", units}};
    keepRecord(rec, opt, settings);
}

int change(const Options& opt) {
    const LiveArgs a = liveArgs(opt.arg);
    QStringList assignments, names;
    for (const QString& s : a.plain) {
        if (!s.contains('='))
            return fail(Usage,
                        cliText("msgCliAssignmentNeeded", QStringLiteral("%1: NAME=VALUE alakú megadás kell"))
                            .arg(s));
        assignments << withControlName(s);
        names << s.left(s.indexOf('='));
    }
    QStringList controls;
    if (const QString e = controlsOf(names, &controls); !e.isEmpty()) return fail(BadFile, e);

    ModuleSession s(opt);
    if (const int r = s.connect(a.tickMs); r != Ok) return r;
    ModuleData& m = s.data();
    Engine& engine = s.engine();
    const int product = m.productCode, firmware = m.firmwareVersion;
    const LivePlan plan = planChange(assignments, product, firmware);
    if (!plan.error.isEmpty()) return fail(BadFile, plan.error);
    if (const int r = runTransfer(
            s, [&] { engine.startLiveRead(plan.read); }, false);
        r != Ok)
        return r;

    // The values applied as `set` applies them to a file: the window's rules and refusals, and only the
    // bits the named settings own copied into what the module holds.
    const QByteArray before = m.imageBuffer;
    const EditResult edit = editExactly(asFile(before), shortPortName(s.port().deviceName()), assignments,
                                        product, firmware, s.settings().read("company"));
    if (edit.exitCode != Ok) return fail(edit.exitCode, edit.error);
    const QByteArray after = imageOf(edit.file, before);
    const QList<MemoryUnit> changed = changedUnits(before, after, plan.writable);
    if (changed.isEmpty()) {
        std::fprintf(stderr, "%s\n",
                     qPrintable(cliText("msgCliNoChange",
                                        QStringLiteral("nincs mit módosítani: a modul már ezeket tartja"))));
        return Ok;
    }
    if (a.dryRun) {
        std::printf(
            "%s\n",
            qPrintable(cliText("msgCliWouldWrite", QStringLiteral("írandó: %1")).arg(unitNames(changed))));
        const auto was = decodeForCompare(before, product, firmware);
        const auto will = decodeForCompare(after, product, firmware);
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString control = controlOfName(names[i]).isEmpty() ? names[i] : controlOfName(names[i]);
            std::printf("%s: %s -> %s\n", qPrintable(names[i]),
                        qPrintable(compactJson(valueOf(*was, control))),
                        qPrintable(compactJson(valueOf(*will, control))));
        }
        return Ok;
    }
    m.imageBuffer = after;
    const int r = runTransfer(
        s, [&] { engine.startLiveWrite(changed, !a.noVerify); }, true);
    const QString port = s.port().deviceName();
    s.close();
    if (r != Ok && engine.liveWritten.isEmpty()) return r;
    // What reached the module is recorded, also when the change stopped half-way.
    LiveChangeRecord record = makeLiveChangeRecord(before, after, engine.liveWritten);
    record.product = product;
    record.firmware = firmware;
    record.port = port;
    record.assignments = a.plain;
    record.verified = r == Ok && !a.noVerify;
    keepLiveChange(record, r == Ok, opt, s.settings());
    if (r != Ok) return r;
    std::fprintf(stderr, "%s\n", qPrintable(engine.liveDoneText()));
    return Ok;
}

} // namespace

KT_CLI_COMMAND_ABOUT("get", "get NAME... [--json] [--tick-ms N]", "msgCliAboutGet",
                     "a megnevezett beállítások kiolvasása a modulból", get);
KT_CLI_COMMAND_ABOUT("change", "change NAME=VALUE... [--no-verify] [--dry-run] [--tick-ms N]",
                     "msgCliAboutChange", "a megnevezett beállítások módosítása a modulban", change);
KT_CLI_HELP("get", {KT_CLI_OPT("--json", "", "msgCliOptJson", "kimenet JSON-ként"), tickMsOption()}, 1, -1,
            exitCodes({Ok, Usage, NoModule, BadFile}), "get phone-number-1 --json");
KT_CLI_HELP("change",
            {KT_CLI_OPT("--no-verify", "", "msgCliOptNoVerify", "nem olvassa vissza az írt lapokat"),
             KT_CLI_OPT("--dry-run", "", "msgCliOptDryRun", "csak kiírja, mit írna, a modulba nem ír"),
             tickMsOption()},
            1, -1, exitCodes({Ok, Usage, NoModule, BadFile, Refused, Mismatch}),
            "change phone-number-1=+36201234567");

} // namespace kt::cli
