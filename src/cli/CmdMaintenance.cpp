// Maintenance, GSM and SIM functions on the command line, with the module window's own engine:
//   gsm-info, imei, restart, reset-gsm, heartbeat-test, output-test N, test-call N,
//   call-test --data|--voice NUMBER, sms-test NUMBER, sms-centre NUMBER, balance [--code CODE],
//   pin-off PIN, pc-code --old OLD --new NEW, phonebook read|write FILE, own-list read|write FILE.
// Each takes `--tick-ms N` (transmit tick at the normal rate, default 50). A function that put the
// module into GSM pass-through always ends by leaving it, also after a time-out. Results go to stdout,
// progress and reasons to stderr; the PIN and the PC codes ("-" reads them from stdin) are never
// printed.
#include "cli/Cli.h"
#include "cli/ModuleSession.h"
#include "link/AsynComm32.h"
#include "module/config/AtText.h"
#include "module/config/ConfigFiles.h"
#include "module/config/ModuleData.h"
#include "module/engine/Engine.h"
#include "module/engine/Maintenance.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <optional>

namespace kt::cli {

namespace {

// A secret given as "-" is read from the first line of stdin.
QString secret(const QString& arg) {
    if (arg != QLatin1String("-")) return arg;
    QTextStream in(stdin);
    return in.readLine();
}

// A file error names its file once.
QString withPath(const QString& path, const QString& error) {
    return error.contains(path) ? error : path + ": " + error;
}

ListLayout layoutOf(const QString& path) {
    return path.endsWith(QLatin1String(".sim"), Qt::CaseInsensitive) ? ListLayout::Sim : ListLayout::Csv;
}

// What one function needs: how to start it, which finished code ends it, and what to print then.
struct Job {
    std::function<void(Engine&)> start;
    QList<int> doneCodes; // finished() codes that end the function
    bool passThrough = false;
    int waitAfterMs = 0; // time given to the chip after the last frame before pass-through is left
    std::function<int(Engine&, bool ok, const QString& text)> done; // exit code; prints the result
    // The last line of a function that ended with another code than Ok; the engine's text when empty.
    QString failure = {};
};

// The chip's refusal in what has arrived since the last AT line: a whole line "ERROR", "+CME ERROR: n"
// or "+CMS ERROR: n". Empty when there is none.
QString chipError(const Engine& e) {
    static const QRegularExpression re(QStringLiteral("(?:^|\\n)((?:\\+CM[ES] )?ERROR[^\\r\\n]*)\\r\\n"));
    const QString received = QString::fromLatin1(e.rxBuffer.left(e.rxCount));
    const QRegularExpressionMatch m = re.match(received);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// Runs the function on a session whose module is identified; the port is closed at the end.
int runJobOn(ModuleSession& s, int tickMs, Job job) {
    const Options& opt = s.options();
    Engine& engine = s.engine();
    // The function's connections and handlers end with it: the session may go on to other work.
    QObject ctx;
    AsynComm32& port = s.port();

    std::optional<int> exitCode; // the first outcome counts
    const auto end = [&](int code, const QString& reason) {
        exitCode = code;
        s.fail(code, reason);
    };
    bool left = false; // pass-through has been left already
    QString printed;
    // The time-out counts from the last step forward: a line the engine sends again and again, with
    // whatever the chip answers to it, does not keep the function alive.
    s.onTimeout([&] {
        QString why;
        if (engine.currentCommand == 20)
            why =
                cliText("msgCliGsmProgramNoStop", QStringLiteral("a modul nem állította le a GSM programját "
                                                                 "(%1 másodpercig nem jött válasz)"));
        else if (job.passThrough)
            why = cliText("msgCliChipNoAnswer",
                          QStringLiteral("a GSM chip %1 másodpercen belül nem válaszolt"));
        else
            why = cliText("msgCliStoppedAnswering", QStringLiteral("a modul %1 másodperce nem válaszol"));
        end(NoModule, why.arg(opt.timeoutSeconds));
    });
    const auto position = [&] {
        return std::tuple{engine.currentCommand, engine.maint.phonebookIndex, engine.blockIndex,
                          engine.maint.message.text("Memo1").size()};
    };
    auto last = position();
    QTimer progress;
    QObject::connect(&progress, &QTimer::timeout, &ctx, [&] {
        if (const auto now = position(); now != last) {
            last = now;
            s.keepAlive();
        }
    });
    QObject::connect(&port, &CommPort::rxChar, &ctx, [&] {
        // The engine has seen the bytes first; an answer it took is gone from the buffer. A refusal
        // of the chip that is still there ends a function behind pass-through: it would only be sent
        // again and refused again.
        if (exitCode || !job.passThrough || engine.currentCommand == 20 || engine.currentCommand == 0) return;
        if (const QString refusal = chipError(engine); !refusal.isEmpty())
            end(Refused,
                cliText("msgCliChipRefused", QStringLiteral("a GSM chip elutasította: %1")).arg(refusal));
    });
    QObject::connect(&s.data().form, &FormModel::changed, &ctx, [&](const QString& name) {
        if (name == "StatusBar1" && !engine.panel(3).isEmpty() && engine.panel(3) != printed) {
            printed = engine.panel(3);
            std::fprintf(stderr, "%s\n", qPrintable(printed));
        }
    });
    QObject afterDone; // the wait after the last frame ends with the function
    QObject::connect(&engine.maint, &MaintenanceState::finished, &ctx,
                     [&](int code, bool ok, const QString& text) {
                         // GSM reset (302) and monitor off (81) end with the leave frame themselves.
                         if (code == 302 || code == 81) left = true;
                         // The monitor off that ends the balance query: nothing more to wait for.
                         if (exitCode && code == 81) s.finish(*exitCode);
                         if (exitCode || !job.doneCodes.contains(code)) return;
                         exitCode = job.done ? job.done(engine, ok, text) : (ok ? int(Ok) : int(Refused));
                         // The reason is the last line, not the session's "no answer".
                         if (*exitCode != Ok) s.failure = job.failure.isEmpty() ? text : job.failure;
                         // The wait after the last frame is for a function that went through.
                         QTimer::singleShot(*exitCode == Ok ? job.waitAfterMs : 0, &afterDone,
                                            [&] { s.finish(*exitCode); });
                     });
    QObject::connect(&engine, &Engine::transferFinished, &ctx, [&](bool ok, const QString& text) {
        if (!ok && !exitCode) end(NoModule, text);
    });
    QObject::connect(&port, &CommPort::deviceLost, &ctx, [&] {
        if (!exitCode)
            end(NoModule, cliText("msgCliModuleGone", QStringLiteral("a modul eltűnt: %1"))
                              .arg(port.errorText(cliText)));
        else
            s.finish(*exitCode);
    });
    // Ctrl-C or a termination request: the function stops, pass-through is left and the port closed.
    onInterrupt(&ctx, [&] {
        if (!exitCode)
            end(NoModule, cliText("msgCliInterrupted", QStringLiteral("megszakítás állította le")));
        else
            s.finish(*exitCode);
    });

    engine.startTimers(tickMs);
    job.start(engine);
    progress.start(20);
    const int r = s.run(); // what the engine still held for a quiet line has gone out
    progress.stop();
    engine.stopTimers();
    // Once the stop of the GSM program is on the line the module may be in pass-through, also when its
    // confirmation never came (a time-out or an interrupt in command 20): leave it all the same. On a
    // module that did not stop, the leave frame is only a status read it answers.
    const bool leave = job.passThrough && !left;
    engine.currentCommand = 0;
    // The engine lets the port go soon after its last command (a test call, a test SMS): open it again
    // for the leave frame.
    if (leave && !port.isOpen()) port.open();
    if (leave && port.isOpen()) {
        // Back to the module's own GSM program, whatever the chip did.
        port.write(leavePassThroughFrame());
        port.drain();
        QEventLoop settle;
        QTimer::singleShot(100, &settle, &QEventLoop::quit);
        settle.exec();
    }
    port.close();
    s.onTimeout({});
    return r;
}

int runJob(const Options& opt, int tickMs, Job job, const std::function<bool(ModuleData&)>& prepare = {}) {
    ModuleSession s(opt);
    // A list file to send is read before the module is asked anything.
    if (prepare && !prepare(s.data())) return BadFile;
    if (const int r = s.identify(); r != Ok) return r;
    return runJobOn(s, tickMs, std::move(job));
}

// A function's arguments, as the argument reader read them against its declaration below.
using Simple = std::function<int(const Options&, const Args&)>;
int withArgs(const Options& opt, const Simple& run) {
    return run(opt, opt.arg);
}

Job frameJob(std::function<void(Engine&)> start, int doneCode) {
    return {.start = std::move(start),
            .doneCodes = {doneCode},
            .passThrough = false,
            .waitAfterMs = 100,
            .done = {}};
}

// A field as the chip writes it, for structured output: the text inside its first pair of double
// quotes (+COPS: 0,0,"Telekom HU"), or up to a lone quote that closes it ("+36309888000",145 cut from
// its opening quote), else the whole field.
QString chipValue(const QString& field) {
    const qsizetype open = field.indexOf('"');
    if (open < 0) return field.trimmed();
    const qsizetype close = field.indexOf('"', open + 1);
    if (close < 0) return field.left(open).trimmed();
    return field.mid(open + 1, close - open - 1);
}

// The network's answer of a balance query without the end of the chip's +CUSD line ("...",15).
QString balanceValue(const QString& text) {
    static const QRegularExpression tail(QStringLiteral("\"\\s*,\\s*\\d+\\s*$"));
    QString t = text.trimmed();
    t.remove(tail);
    return t;
}

int gsmInfo(const Options& opt) {
    return withArgs(opt, [](const Options& o, const Args& p) {
        Job job{.start = startGsmInfo,
                .doneCodes = {326},
                .passThrough = true,
                .waitAfterMs = 0,
                .done = [](Engine& e, bool, const QString&) {
                    const FormModel& w = e.maint.gsmInfo;
                    // The window shows the fields as the chip sent them; the JSON holds the values.
                    const QJsonObject out{{"imei", chipValue(w.text("Edit4"))},
                                          {"software", chipValue(w.text("Edit2"))},
                                          {"jammer", w.text("Edit3")},
                                          {"simNumber", chipValue(w.text("Edit5"))},
                                          {"smsCentre", chipValue(w.text("Edit6"))},
                                          {"networkType", chipValue(w.text("Edit7"))},
                                          {"networkName", chipValue(w.text("Edit8"))}};
                    std::printf("%s\n", QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
                    return int(Ok);
                }};
        return runJob(o, p.tickMs, job);
    });
}

} // namespace

int readImei(ModuleSession& session, int tickMs, QString* imei) {
    Job job{.start = startImei,
            .doneCodes = {290},
            .passThrough = true,
            .waitAfterMs = 0,
            .done = [imei](Engine& e, bool, const QString&) {
                *imei = e.maint.imei;
                return int(Ok);
            }};
    return runJobOn(session, tickMs, job);
}

namespace {

int imei(const Options& opt) {
    return withArgs(opt, [](const Options& o, const Args& p) {
        Job job{.start = startImei,
                .doneCodes = {290},
                .passThrough = true,
                .waitAfterMs = 0,
                .done = [](Engine& e, bool, const QString&) {
                    std::printf("%s\n", qPrintable(e.maint.imei));
                    return int(Ok);
                }};
        return runJob(o, p.tickMs, job);
    });
}

int restart(const Options& opt) {
    return withArgs(opt, [](const Options& o, const Args& p) {
        return runJob(o, p.tickMs, frameJob(startRestart, 200));
    });
}

int heartbeat(const Options& opt) {
    return withArgs(opt, [](const Options& o, const Args& p) {
        return runJob(o, p.tickMs, frameJob(startHeartbeatTest, 10));
    });
}

int resetGsm(const Options& opt) {
    return withArgs(opt, [](const Options& o, const Args& p) {
        Job job{
            .start = startResetGsm, .doneCodes = {302}, .passThrough = true, .waitAfterMs = 0, .done = {}};
        return runJob(o, p.tickMs, job);
    });
}

std::optional<int> number(const QString& text, int min, int max) {
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < min || v > max) return std::nullopt;
    return v;
}

int outputTest(const Options& opt) {
    return withArgs(opt, [](const Options& o, const Args& p) {
        const auto n = number(p.positional[0], 1, 4);
        if (!n)
            return fail(Usage, cliText("msgCliOutputNumber",
                                       QStringLiteral("output-test: a kimenet 1, 2, 3 vagy 4: %1"))
                                   .arg(p.positional[0]));
        return runJob(o, p.tickMs, frameJob([n](Engine& e) { startOutputTest(e, *n); }, 70));
    });
}

int testCall(const Options& opt) {
    return withArgs(opt, [](const Options& o, const Args& p) {
        const auto n = number(p.positional[0], 1, 1000);
        if (!n)
            return fail(Usage, cliText("msgCliEntryNumber",
                                       QStringLiteral("test-call: a bejegyzés 1 és 1000 közötti szám: %1"))
                                   .arg(p.positional[0]));
        return runJob(o, p.tickMs, frameJob([n](Engine& e) { startTestCall(e, *n); }, 190));
    });
}

// A number that goes into an AT line follows the GSM functions' rules (module/config/AtText.h); a bad
// one ends with exit 3 and its reason before any port is opened.
std::optional<int> badNumber(const QString& command, const QString& n) {
    if (n.isEmpty() || n.size() > 30)
        return fail(
            BadFile,
            cliText("msgCliNotPhoneNumber", QStringLiteral("%1: nem telefonszám: %2")).arg(command, n));
    if (const auto p = checkAtNumber(n); p != AtTextProblem::None)
        return fail(BadFile, command + ": " + atNumberProblemText(p, cliText));
    return std::nullopt;
}

int callTest(const Options& opt) {
    return withArgs(opt, [](const Options& o, const Args& p) {
        const bool data = p.has("--data"), voice = p.has("--voice");
        if (data == voice)
            return fail(Usage,
                        cliText("msgCliDataOrVoice", QStringLiteral("call-test: a --data és a --voice közül "
                                                                    "pontosan az egyiket kell megadni")));
        const QString n = p.positional[0];
        if (const auto rc = badNumber("call-test", n)) return *rc;
        Job job{.start = [n, data](Engine& e) { data ? startDataCall(e, n) : startVoiceCall(e, n); },
                .doneCodes = {260, 270},
                .passThrough = true,
                .waitAfterMs = 300,
                .done = {}};
        return runJob(o, p.tickMs, job);
    });
}

int smsTest(const Options& opt) {
    return withArgs(opt, [](const Options& o, const Args& p) {
        const QString n = p.positional[0];
        if (const auto rc = badNumber("sms-test", n)) return *rc;
        Job job{.start = [n](Engine& e) { startSmsTest(e, n); },
                .doneCodes = {281},
                .passThrough = true,
                .waitAfterMs = 300,
                .done = {}};
        return runJob(o, p.tickMs, job);
    });
}

int smsCentre(const Options& opt) {
    return withArgs(opt, [](const Options& o, const Args& p) {
        const QString n = p.positional[0];
        if (const auto rc = badNumber("sms-centre", n)) return *rc;
        Job job{.start = [n](Engine& e) { startSmsCentre(e, n); },
                .doneCodes = {50},
                .passThrough = true,
                .waitAfterMs = 0,
                .done = {}};
        return runJob(o, p.tickMs, job);
    });
}

int balance(const Options& opt) {
    return withArgs(opt, [](const Options& o, const Args& p) {
        const QString code = p.value("--code");
        if (p.has("--code"))
            if (const auto rc = badNumber("balance", code)) return *rc;
        QString text;
        // The answer arrives with 130; monitor off (81) follows within a few seconds,
        // then pass-through is left (by this command, if 81 has not done it).
        Job job{.start =
                    [code](Engine& e) {
                        e.maint.balanceCode = code;
                        startBalance(e);
                    },
                .doneCodes = {130},
                .passThrough = true,
                .waitAfterMs = 3000,
                .done =
                    [&text](Engine&, bool ok, const QString& t) {
                        // A refused code (the stored "BalanceCode") is no balance.
                        if (!ok) return int(BadFile);
                        text = t;
                        return int(Ok);
                    }};
        const int rc = runJob(o, p.tickMs, job);
        if (rc == Ok) std::printf("%s\n", balanceValue(text).toUtf8().constData());
        return rc;
    });
}

int pinOff(const Options& opt) {
    return withArgs(opt, [](const Options& o, const Args& p) {
        const QString pin = secret(p.positional[0]);
        if (!isSimPin(pin))
            return fail(BadFile, cliText("msgInvalidPin", QStringLiteral("Helytelen a PIN kód")));
        Job job{.start = [pin](Engine& e) { startPinOff(e, pin); },
                .doneCodes = {36, 38},
                .passThrough = true,
                .waitAfterMs = 0,
                .done = {},
                .failure =
                    cliText("msgCliPinRefused",
                            QStringLiteral("a SIM kártya nem fogadta el a PIN kódot (vagy nem válaszolt)"))};
        return runJob(o, p.tickMs, job);
    });
}

int pcCode(const Options& opt) {
    return withArgs(opt, [](const Options& o, const Args& p) {
        if (!p.has("--old") || !p.has("--new")) return usageError("pc-code", {});
        const QString oldCode = secret(p.value("--old"));
        const QString newCode = secret(p.value("--new"));
        if (newCode.size() > 30)
            return fail(Usage, cliText("msgCliCodeTooLong", QStringLiteral("Túl hosszú a kód")));
        Job job{.start = [oldCode, newCode](Engine& e) { startPcCode(e, oldCode, newCode); },
                .doneCodes = {120, 121},
                .passThrough = false,
                .waitAfterMs = 0,
                .done = {}};
        return runJob(o, p.tickMs, job);
    });
}

int listCommand(const Options& opt, bool own) {
    const QString name = own ? "own-list" : "phonebook";
    return withArgs(opt, [own, name](const Options& o, const Args& p) {
        const QString what = p.positional[0], path = p.positional[1];
        if (what != "read" && what != "write") return usageError(name, {});
        const bool read = what == "read";
        const auto prepare = [&](ModuleData& m) {
            if (read) {
                // The list is saved after the read: a file that cannot be written fails now.
                const QString why = checkOutputPath(path);
                if (!why.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(why));
                return why.isEmpty();
            }
            const FileResult r = own ? loadOwnList(m.form, path, layoutOf(path), cliText)
                                     : loadSimList(m.form, path, layoutOf(path), cliText);
            // A bad row (the rules of the GSM functions) is named with its reason: exit 3.
            if (!r) std::fprintf(stderr, "%s\n", qPrintable(withPath(path, r.error)));
            return bool(r);
        };
        Job job;
        job.passThrough = !own;
        if (own) {
            job.start = [read](Engine& e) { read ? startOwnListRead(e) : void(startOwnListWrite(e)); };
            job.doneCodes = {read ? 115 : 116};
        } else {
            job.start = [read](Engine& e) { read ? startPhonebookRead(e) : void(startPhonebookWrite(e)); };
            job.doneCodes = {read ? 30 : 40};
        }
        job.done = [&](Engine& e, bool ok, const QString&) {
            if (!ok) return int(Refused);
            if (!read) return int(Ok);
            const FileResult r = own ? saveOwnList(e.module().form, path, layoutOf(path))
                                     : saveSimList(e.module().form, path, layoutOf(path));
            if (!r) return fail(BadFile, withPath(path, r.error));
            return int(Ok);
        };
        return runJob(o, p.tickMs, job, prepare);
    });
}

} // namespace

KT_CLI_COMMAND_ABOUT("gsm-info", "gsm-info", "msgCliAboutGsmInfo", "a GSM chip adatainak kiírása JSON-ként",
                     gsmInfo);
KT_CLI_COMMAND_ABOUT("imei", "imei", "msgCliAboutImei", "a GSM chip IMEI-számának kiírása", imei);
KT_CLI_COMMAND_ABOUT("restart", "restart", "msgCliAboutRestart", "a modul újraindítása", restart);
KT_CLI_COMMAND_ABOUT("reset-gsm", "reset-gsm", "msgCliAboutResetGsm",
                     "a GSM chip alaphelyzetbe állítása (ATZ, AT+COLP=0)", resetGsm);
KT_CLI_COMMAND_ABOUT("heartbeat-test", "heartbeat-test", "msgCliAboutHeartbeat", "életjel-teszt küldése",
                     heartbeat);
KT_CLI_COMMAND_ABOUT("output-test", "output-test N", "msgCliAboutOutputTest", "az N. kimenet tesztje (1-4)",
                     outputTest);
KT_CLI_COMMAND_ABOUT("test-call", "test-call N", "msgCliAboutTestCall",
                     "teszthívás a saját memória N. bejegyzésére", testCall);
KT_CLI_COMMAND_ABOUT("call-test", "call-test --data|--voice NUMBER", "msgCliAboutCallTest",
                     "adat- vagy hang-teszthívás", callTest);
KT_CLI_COMMAND_ABOUT("sms-test", "sms-test NUMBER", "msgCliAboutSmsTest", "teszt SMS küldése", smsTest);
KT_CLI_COMMAND_ABOUT("sms-centre", "sms-centre NUMBER", "msgCliAboutSmsCentre",
                     "az SMS-központ számának beállítása", smsCentre);
KT_CLI_COMMAND_ABOUT("balance", "balance [--code CODE]", "msgCliAboutBalance",
                     "a feltöltőkártyás egyenleg válaszának kiírása", balance);
KT_CLI_COMMAND_ABOUT("pin-off", "pin-off PIN", "msgCliAboutPinOff",
                     "a SIM PIN-kódjának kikapcsolása (\"-\": PIN a szabványos bemenetről)", pinOff);
KT_CLI_COMMAND_ABOUT("pc-code", "pc-code --old OLD --new NEW", "msgCliAboutPcCode",
                     "a PC biztonsági kód módosítása", pcCode);
KT_CLI_COMMAND_ABOUT("phonebook", "phonebook read OUT.csv | write IN.csv", "msgCliAboutPhonebook",
                     "SIM telefonkönyv", [](const Options& o) { return listCommand(o, false); });
KT_CLI_COMMAND_ABOUT("own-list", "own-list read OUT.csv | write IN.csv", "msgCliAboutOwnList",
                     "saját memória telefonlistája", [](const Options& o) { return listCommand(o, true); });

namespace {
// What each function's help says about its ends: GSM functions may be refused by the chip or the SIM.
const QList<ExitSpec> kFrameExits = exitCodes({Ok, Usage, NoModule});
const QList<ExitSpec> kChipExits = exitCodes({Ok, Usage, NoModule, BadFile, Refused});
} // namespace

KT_CLI_HELP("gsm-info", {tickMsOption()}, 0, 0, kChipExits, "--port /dev/ttyUSB0 gsm-info");
KT_CLI_HELP("imei", {tickMsOption()}, 0, 0, kChipExits, "--port /dev/ttyUSB0 imei");
KT_CLI_HELP("restart", {tickMsOption()}, 0, 0, kFrameExits, "--port /dev/ttyUSB0 restart");
KT_CLI_HELP("reset-gsm", {tickMsOption()}, 0, 0, kChipExits, "--port /dev/ttyUSB0 reset-gsm");
KT_CLI_HELP("heartbeat-test", {tickMsOption()}, 0, 0, kFrameExits, "--port /dev/ttyUSB0 heartbeat-test");
KT_CLI_HELP("output-test", {tickMsOption()}, 1, 1, kFrameExits, "--port /dev/ttyUSB0 output-test 2");
KT_CLI_HELP("test-call", {tickMsOption()}, 1, 1, kFrameExits, "--port /dev/ttyUSB0 test-call 1");
KT_CLI_HELP("call-test",
            {KT_CLI_OPT("--data", "", "msgCliOptData", "adathívás"),
             KT_CLI_OPT("--voice", "", "msgCliOptVoice", "hanghívás"), tickMsOption()},
            1, 1, kChipExits, "--port /dev/ttyUSB0 call-test --voice +36301234567");
KT_CLI_HELP("sms-test", {tickMsOption()}, 1, 1, kChipExits, "--port /dev/ttyUSB0 sms-test +36301234567");
KT_CLI_HELP("sms-centre", {tickMsOption()}, 1, 1, kChipExits, "--port /dev/ttyUSB0 sms-centre +36309888000");
KT_CLI_HELP("balance",
            {KT_CLI_OPT("--code", "CODE", "msgCliOptCode", "az egyenleglekérdezés kódja (pl. *102#)"),
             tickMsOption()},
            0, 0, kChipExits, "--port /dev/ttyUSB0 balance --code *102#");
KT_CLI_HELP("pin-off", {tickMsOption()}, 1, 1, kChipExits, "--port /dev/ttyUSB0 pin-off - < pin.txt");
KT_CLI_HELP("pc-code",
            {KT_CLI_OPT("--old", "OLD", "msgCliOptOldCode", "a régi PC-kód (\"-\": a szabványos bemenetről)"),
             KT_CLI_OPT("--new", "NEW", "msgCliOptNewCode", "az új PC-kód (\"-\": a szabványos bemenetről)"),
             tickMsOption()},
            0, 0, kChipExits, "--port /dev/ttyUSB0 pc-code --old - --new 1234");
KT_CLI_HELP("phonebook", {tickMsOption()}, 2, 2, kChipExits, "--port /dev/ttyUSB0 phonebook read sim.csv");
KT_CLI_HELP("own-list", {tickMsOption()}, 2, 2, exitCodes({Ok, Usage, NoModule, BadFile}),
            "--port /dev/ttyUSB0 own-list write list.csv");

} // namespace kt::cli
