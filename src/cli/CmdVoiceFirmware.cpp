// Voice upload and firmware download on the command line, with the program's own engine:
//   voice upload SLOT FILE.wav        SLOT 1-7, siren, dtmf or menu
//   firmware info                     the processor identification as JSON
//   firmware download [--force] [--no-voice-menu]
//                                     the image of the firmware store; --force also sends an image
//                                     older than the module's firmware
// Each takes `--tick-ms N` (transmit tick at the normal rate, default 50). Progress on stderr.
// Exit 0 when the module acknowledged everything, 1 usage, 2 no module, a failed or interrupted
// transfer, 3 a file or image that cannot be used (checked before anything is sent), 4 an image older
// than the module's firmware without --force.
#include "cli/Cli.h"
#include "cli/ModuleSession.h"
#include "form/Dialogs.h"
#include "form/Settings.h"
#include "module/config/ModuleData.h"
#include "module/engine/Engine.h"
#include "module/engine/FirmwareStore.h"
#include "windows/AudioDevice.h"
#include "windows/FirmwareWindow.h"
#include "windows/VoicePage.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace kt::cli {

namespace {

// No sound on the command line.
class NoAudio : public AudioDevice {
public:
    QString play(int, const QString&) override {
        return cliText("msgCliNoAudio", QStringLiteral("a parancssorban nincs hanglejátszás"));
    }
    void stop(int) override {}
    QString startRecording(int, const QString&) override { return play(0, {}); }
    QString finishRecording(int) override { return {}; }
    bool recording(int) const override { return false; }
};

// Runs the session from `start` until `done` holds. False when nothing moved for the time-out or an
// interrupt came (`interrupted` tells which).
bool runUntil(ModuleSession& s, bool& interrupted, const std::function<bool()>& done,
              const std::function<void()>& start) {
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &s.context(), [&] {
        if (done()) s.finish(Ok);
    });
    // Any frame going out is progress.
    const auto sent =
        QObject::connect(&s.data().form, &FormModel::changed, &s.context(), [&](const QString& n) {
            if (n == QLatin1String("Label185")) s.keepAlive();
        });
    // Ctrl-C or a termination request stops what runs; the caller reports it and the port closes.
    s.onInterrupt([&] {
        interrupted = true;
        s.finish(NoModule);
    });
    s.failure.clear(); // the caller says why
    poll.start(5);
    start();
    if (done()) s.finish(Ok);
    const int r = s.run();
    QObject::disconnect(sent);
    return r == Ok && done();
}

// The end of an upload: no answer, or the engine's reason, as the last line; else Ok.
int uploadEnd(const QString& what, bool done, const std::optional<std::pair<bool, QString>>& outcome) {
    if (!done || !outcome)
        return fail(
            NoModule,
            cliText("msgCliCommandNoAnswer", QStringLiteral("%1: nem jött válasz a modultól")).arg(what));
    if (!outcome->first)
        return fail(
            NoModule,
            cliText("msgCliCommandFailed", QStringLiteral("%1 sikertelen: %2")).arg(what, outcome->second));
    return Ok;
}

std::optional<VoiceTarget> parseSlot(const QString& s) {
    if (s == QLatin1String("siren")) return VoiceTarget::Siren;
    if (s == QLatin1String("dtmf")) return VoiceTarget::Dtmf;
    if (s == QLatin1String("menu")) return VoiceTarget::Menu;
    bool ok = false;
    const int n = s.toInt(&ok);
    if (ok && n >= 1 && n <= 7) return VoiceTarget(n - 1);
    return std::nullopt;
}

int voice(const Options& opt) {
    const QStringList& args = opt.arg.positional;
    const int tickMs = opt.arg.tickMs;
    if (args[0] != QLatin1String("upload")) return usageError("voice", {});
    const auto target = parseSlot(args[1]);
    if (!target)
        return fail(Usage, cliText("msgCliVoiceSlot",
                                   QStringLiteral("voice upload: a SLOT 1-7, siren, dtmf vagy menu: %1"))
                               .arg(args[1]));
    const QString file = args[2];
    if (const QString why = checkVoiceFile(file); !why.isEmpty()) return fail(BadFile, why);
    // The one check of the file's length against its place, before the port opens.
    if (const QString refusal = voiceSlotRefusal(file, *target, cliText); !refusal.isEmpty())
        return fail(BadFile, "voice upload: " + refusal);
    bool interrupted = false; // an interrupt ended a wait
    ModuleSession s(opt);
    if (int rc = s.connect(tickMs)) return rc;

    std::optional<std::pair<bool, QString>> outcome;
    s.engine().voice.finished = [&](bool ok, const QString& text) { outcome = {ok, text}; };
    Progress progress;
    QObject::connect(&s.data().form, &FormModel::changed, [&](const QString& n) {
        if (n == QLatin1String("Gauge1") && s.data().form.visible("Gauge1"))
            progress.show({}, s.data().form.value("Gauge1"), s.data().form.control("Gauge1").max);
    });
    bool started = true;
    const bool done = runUntil(
        s, interrupted, [&] { return outcome.has_value() || !started; },
        [&] { started = beginVoiceUpload(s.engine(), file, *target); });
    progress.end();
    if (!started) return BadFile; // the reason is on stderr already
    if (interrupted) {
        stopVoiceUpload(s.engine());
        return fail(NoModule,
                    cliText("msgCliVoiceInterrupted",
                            QStringLiteral("a hangfeltöltést %1 blokk után megszakítás állította le"))
                        .arg(s.engine().voice.blocksAcknowledged));
    }
    if (const int rc = uploadEnd("voice upload", done, outcome)) return rc;
    std::fprintf(stderr, "%s\n",
                 qPrintable(cliText("msgCliBlocksAcked", QStringLiteral("voice upload: %1 blokk nyugtázva"))
                                .arg(s.engine().voice.blocksAcknowledged)));
    return Ok;
}

// Runs the identification (1099). False when the module did not answer it.
bool identifyProcessor(ModuleSession& s, FirmwareWindow& window, bool& interrupted) {
    window.open();
    return runUntil(
        s, interrupted, [&] { return s.engine().currentCommand == 0; }, [] {});
}

QJsonObject processorInfo(ModuleSession& s, FirmwareWindow& window) {
    const FirmwareDownload& fw = s.engine().firmware;
    const FirmwareStore store(FirmwareStore::folderFrom(s.settings()));
    const auto stored = fw.processorCode ? store.entry(fw.processorCode) : std::nullopt;
    QString text = fw.window.caption("Label2");
    text.remove(QStringLiteral("Processor: "));
    QJsonObject o;
    o["processor"] = fw.processorCode;
    o["processorText"] = text;
    o["firmware"] = fw.moduleFirmware;
    o["hardware"] = QString(QChar(fw.moduleHardware));
    o["boot"] = fw.moduleBoot;
    o["stored"] = stored ? QJsonValue(stored->version) : QJsonValue(QJsonValue::Null);
    o["downloadAllowed"] = bool(stored) && window.form().enabled("Button1");
    return o;
}

int firmware(const Options& opt) {
    const int tickMs = opt.arg.tickMs;
    const QString sub = opt.arg.positional.value(0);
    const bool force = opt.arg.has("--force");
    const bool noVoiceMenu = opt.arg.has("--no-voice-menu");
    const bool info = sub == QLatin1String("info") && !force && !noVoiceMenu;
    const bool download = sub == QLatin1String("download");
    if (!info && !download) return usageError("firmware", {});
    // The voice menu follows the firmware: a menu file that cannot be sent must stop the download
    // before the firmware goes, not after.
    if (download && !noVoiceMenu) {
        // The menu in the run's language: --lang, else the "Language" setting (see setLanguage).
        const QString menu = voiceTargetFile(VoiceTarget::Menu, opt.startDir, language());
        if (const QString why = checkVoiceFile(menu); !why.isEmpty())
            return fail(BadFile,
                        cliText("msgCliMenuCannotSend",
                                QStringLiteral("firmware download: a firmware után következő hangmenü nem "
                                               "küldhető el: %1 (a --no-voice-menu kihagyja)"))
                            .arg(why));
    }
    bool interrupted = false; // an interrupt ended a wait
    ModuleSession s(opt);
    if (int rc = s.connect(tickMs)) return rc;

    NoAudio audio;
    VoicePage voicePage(s.data(), s.engine(), s.dialogs(), audio, opt.startDir, [] { return language(); });
    FirmwareWindow window(s.engine(), s.dialogs(), s.settings(), &voicePage);
    if (!identifyProcessor(s, window, interrupted) || s.engine().firmware.moduleHardware == 0)
        return fail(NoModule,
                    cliText("msgCliNoProcessorId",
                            QStringLiteral("firmware: a modul nem válaszolt a processzor azonosítására")));
    const QJsonObject o = processorInfo(s, window);
    if (info) {
        std::printf("%s\n", QJsonDocument(o).toJson(QJsonDocument::Compact).constData());
        return Ok;
    }
    const int code = s.engine().firmware.processorCode;
    if (code == 0)
        return fail(
            BadFile,
            cliText("msgCliFaultFirmware",
                    QStringLiteral("firmware download: FAULT FIRMWARE (a processzor nem ismerhető fel)")));
    QString error;
    if (!FirmwareStore(FirmwareStore::folderFrom(s.settings())).load(code, &error, cliText))
        return fail(BadFile, "firmware download: " + error);
    if (!o["downloadAllowed"].toBool() && !force)
        return fail(
            Refused,
            cliText("msgCliFirmwareOlder",
                    QStringLiteral("firmware download: Nincs elérhető új Firmware! A tárolt kép (%1) "
                                   "régebbi, mint a modul %2 firmware-e; a --force ennek ellenére elküldi"))
                .arg(o["stored"].toInt())
                .arg(o["firmware"].toInt()));
    window.form().setChecked("CheckBox1", noVoiceMenu);

    std::optional<std::pair<bool, QString>> outcome;
    QObject::connect(&window, &FirmwareWindow::finished, [&](bool ok, const QString& text) {
        outcome = {ok, text};
    });
    QString phase;
    Progress progress;
    QObject::connect(&window.form(), &FormModel::changed, [&](const QString& n) {
        FormModel& w = window.form();
        if (n == QLatin1String("Label1") && w.caption("Label1") != phase) {
            phase = w.caption("Label1");
            progress.end();
            std::fprintf(stderr, "%s\n", qPrintable(phase));
        } else if (n == QLatin1String("ProgressBar1")) {
            progress.show(phase, w.value("ProgressBar1"), w.control("ProgressBar1").max);
        }
    });
    bool started = true;
    const bool done = runUntil(
        s, interrupted, [&] { return outcome.has_value() || !started; },
        [&] { started = window.downloadStart(true); });
    progress.end();
    if (!started) return BadFile;
    if (interrupted) {
        stopVoiceUpload(s.engine());
        return fail(
            NoModule,
            cliText("msgCliFirmwareInterrupted",
                    QStringLiteral("a firmware-letöltést megszakítás állította le (%1 %2/%3); a modulnak "
                                   "újra kell a firmware"))
                .arg(phase, QString::number(window.form().value("ProgressBar1")),
                     QString::number(window.form().control("ProgressBar1").max)));
    }
    if (const int rc = uploadEnd("firmware download", done, outcome)) return rc;
    std::fprintf(stderr, "%s\n",
                 qPrintable(cliText("msgCliFirmwareDone", QStringLiteral("firmware download: kész"))));
    return Ok;
}

} // namespace

KT_CLI_COMMAND_ABOUT("voice", "voice upload SLOT FILE.wav [--tick-ms N]", "msgCliAboutVoice",
                     "hangüzenet feltöltése (SLOT 1-7, siren, dtmf, menu)", voice);
KT_CLI_COMMAND_ABOUT("firmware", "firmware info | firmware download [--force] [--no-voice-menu]",
                     "msgCliAboutFirmware", "a processzor azonosítása vagy a tárolt firmware letöltése",
                     firmware);
KT_CLI_HELP("voice", {tickMsOption()}, 3, 3, exitCodes({Ok, Usage, NoModule, BadFile}),
            "--port /dev/ttyUSB0 voice upload 2 alarm.wav");
KT_CLI_HELP("firmware",
            {KT_CLI_OPT("--force", "", "msgCliOptForce", "a modul firmware-énél régebbi képet is elküldi"),
             KT_CLI_OPT("--no-voice-menu", "", "msgCliOptNoVoiceMenu",
                        "a firmware után nem küldi el a hangmenüt"),
             tickMsOption()},
            1, 1, exitCodes({Ok, Usage, NoModule, BadFile, Refused}),
            "--port /dev/ttyUSB0 firmware download");

} // namespace kt::cli
