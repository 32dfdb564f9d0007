// Watching the module on the command line:
//   status [--watch]   the status record as JSON; with --watch one line per record until interrupted
//   monitor [--at]     the module's monitor text on stdout until interrupted; then monitor off (81);
//                      with --at the GSM chip is passed through and the lines of stdin are sent to it
#include "cli/Cli.h"
#include "cli/ModuleSession.h"
#include "module/config/Encodings.h"
#include "module/config/ModuleData.h"
#include "module/engine/Engine.h"
#include "module/engine/StatusRecord.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <cstdio>
#include <unistd.h>

namespace kt::cli {

namespace {

constexpr int kMonitorOffWaitMs = 3000;

QJsonObject statusJson(const Engine& e) {
    const StatusFields s = decodeStatusRecord(std::span(e.statusBuffer).first<16>());
    return QJsonObject{
        {"inputs", QJsonArray{s.inputs[0], s.inputs[1], s.inputs[2], s.inputs[3]}},
        {"network", s.network},
        {"networkText", statusNetworkText(s.network, cliText)},
        {"gsmState", s.gsmState},
        {"gsmStateText", statusGsmStateText(s.gsmState, cliText)},
        {"signal", s.signal},
        {"temperature", s.temperature},
        {"gsmTime", s.gsmTime},
        {"tamper", s.tamper},
        {"power", s.power},
        {"outputs", QJsonArray{s.outputs[0], s.outputs[1], s.outputs[2]}},
    };
}

int runStatus(const Options& opt) {
    const bool watch = opt.arg.has("--watch");
    ModuleSession s(opt);
    if (const int r = s.connect(); r != Ok) return r;
    Engine& e = s.engine();
    QObject::connect(&e, &Engine::statusRecordShown, [&] {
        const QJsonDocument doc(statusJson(e));
        std::printf("%s\n", doc.toJson(watch ? QJsonDocument::Compact : QJsonDocument::Indented).constData());
        std::fflush(stdout);
        s.keepAlive();
        if (!watch) s.finish(Ok);
    });
    s.onInterrupt([&s] { s.finish(Ok); });
    // As the status window opens: command 5 from address 512 of the status memory.
    e.byteAddress = 512;
    e.bytesRemaining = 16;
    e.blockIndex = 0;
    e.readBank = 2;
    e.currentCommand = 5;
    s.failure = cliText("msgCliNoStatus", QStringLiteral("nem jött állapotrekord a modultól"));
    const int r = s.run();
    // Closing the window: polling ends.
    e.currentCommand = 0;
    e.readBank = 0;
    return r;
}

int runMonitor(const Options& opt) {
    const bool at = opt.arg.has("--at");
    ModuleSession s(opt);
    if (const int r = s.connect(); r != Ok) return r;
    Engine& e = s.engine();
    bool stopping = false;
    QObject::connect(&e, &Engine::monitorTextReceived, [&](const QByteArray& bytes) {
        const QByteArray text = fromAnsi(bytes).toLocal8Bit();
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        std::fflush(stdout);
    });
    // Once the module has switched monitoring on there is no end to wait for.
    QTimer watchOn;
    watchOn.setInterval(50);
    QObject::connect(&watchOn, &QTimer::timeout, [&] {
        if (stopping) {
            if (e.currentCommand == 0) s.finish(Ok);
        } else if (e.currentCommand == 82) {
            std::fprintf(stderr, "%s\n",
                         qPrintable(cliText("msgCliMonitoring",
                                            QStringLiteral("monitorozás (megszakítással leállítható)"))));
            s.pauseWatchdog();
            watchOn.stop();
        }
    });
    watchOn.start();
    s.onInterrupt([&] {
        if (stopping) return;
        // Monitor off (81) in either mode; wait a moment for its answer.
        stopping = true;
        e.currentCommand = 81;
        s.failure =
            cliText("msgCliMonitorOffNoAck", QStringLiteral("a modul nem igazolta a monitor kikapcsolását"));
        s.keepAlive();
        watchOn.setInterval(20);
        watchOn.start();
        QTimer::singleShot(kMonitorOffWaitMs, [&s] { s.finish(NoModule); });
    });
    // With --at the lines of stdin go to the GSM chip, as typed into the monitor window; the chip's
    // answers come back with the monitor text.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    input.setEnabled(at);
    QByteArray typed;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buf[512];
        const auto n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            input.setEnabled(false); // end of input: monitoring goes on until interrupted
            return;
        }
        typed.append(buf, n);
        qsizetype nl;
        while ((nl = typed.indexOf('\n')) >= 0) {
            const QByteArray line = typed.left(nl).trimmed();
            typed.remove(0, nl + 1);
            if (!line.isEmpty() && e.currentCommand == 82 && !stopping)
                e.send(toAnsi(QString::fromLocal8Bit(line)) + '\r');
        }
    });
    if (at) {
        e.currentCommand = 20;
        e.followUpCommand = 82;
    } else {
        e.currentCommand = 80;
    }
    s.failure = cliText("msgCliMonitorOnNoAck", QStringLiteral("a modul nem kapcsolta be a monitorozást"));
    return s.run();
}

} // namespace

KT_CLI_COMMAND_ABOUT("status", "status [--watch]", "msgCliAboutStatus",
                     "a modul állapotrekordjának kiírása JSON-ként (--watch: megszakításig)", runStatus);
KT_CLI_COMMAND_ABOUT("monitor", "monitor [--at]", "msgCliAboutMonitor",
                     "a modul monitorszövegének kiírása megszakításig", runMonitor);
KT_CLI_HELP("status", {KT_CLI_OPT("--watch", "", "msgCliOptWatch", "soronként minden rekord, megszakításig")},
            0, 0, exitCodes({Ok, Usage, NoModule}), "--port /dev/ttyUSB0 status --watch");
KT_CLI_HELP("monitor",
            {KT_CLI_OPT("--at", "", "msgCliOptAt",
                        "a GSM chip átkapcsolása; a szabványos bemenet sorai a chiphez mennek")},
            0, 0, exitCodes({Ok, Usage, NoModule}), "--port /dev/ttyUSB0 monitor --at");

} // namespace kt::cli
