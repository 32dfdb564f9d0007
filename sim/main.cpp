// ktsim: a simulated module on a pseudo-terminal. Prints the device to open on its first output line
// and serves until stopped (SIGINT / SIGTERM / end of standard input is not watched).
#include "EventLogOptions.h"
#include "GsmOptions.h"
#include "ModuleSwap.h"
#include "PtyServer.h"
#include "RealLine.h"
#include "SeveralModules.h"
#include "SimGsm.h"
#include "SimModule.h"
#include "StoreFault.h"
#include "TrafficLog.h"
#include "TransferOptions.h"
#include "VoiceFirmwareOptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// A self-pipe: the signal handler writes to index 1, and the read end at index 0 is either watched
// by a QSocketNotifier or passed to serveSeveral. Both ends stay -1 while pipe() has not been
// called or has failed.
int g_signalPipe[2] = {-1, -1};

// Runs in signal context, so it makes only a single write(2) call, which POSIX allows in a
// handler. The byte's value does not matter; what counts is that the read end becomes readable.
void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &c, 1);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("ktsim");
    QCommandLineParser parser;
    parser.setApplicationDescription("Simulated KT module on a pseudo-terminal.");
    parser.addHelpOption();
    const QCommandLineOption productOpt("product", "Product code answered for address 255 (default 72).",
                                        "CODE", "72");
    const QCommandLineOption firmwareOpt(
        "firmware", "Firmware version answered for address 254 (default 90).", "N", "90");
    const QCommandLineOption memoryOpt("memory", "File loaded into the module memory from address 0.",
                                       "FILE");
    const QCommandLineOption baudOpt("baud", "Answer only when the line is set to this rate.", "RATE");
    const QCommandLineOption linkOpt("link", "Also make PATH a symbolic link to the device.", "PATH");
    const QCommandLineOption parentOpt("exit-with-parent", "Stop when the process that started ktsim ends.");
    const QCommandLineOption countOpt(
        "count",
        "Serve N modules, one pseudo-terminal each (devices printed one per line; --dump, --log and "
        "--link get .1, .2 ... appended; IMEIs count up).",
        "N", "1");
    // Every side registers its options before process(), which ends the program on --help or on an
    // option it does not know.
    parser.addOptions({productOpt, firmwareOpt, memoryOpt, baudOpt, linkOpt, parentOpt, countOpt});
    parser.addOptions(kt::sim::transferOptions());
    parser.addOptions(kt::sim::realLineOptions());
    parser.addOptions(kt::sim::storeFaultOptions());
    parser.addOptions(kt::sim::voiceFirmwareOptions());
    parser.addOptions(kt::sim::eventLogOptions());
    parser.addOptions(kt::sim::gsmOptions());
    parser.addOption(kt::sim::trafficLogOption());
    parser.addOptions(kt::sim::moduleSwapOptions());
    parser.process(app);

    // Until onSignal is installed further down, SIGTERM keeps its default action, so a parent
    // dying early ends ktsim at once.
    if (parser.isSet(parentOpt)) ::prctl(PR_SET_PDEATHSIG, SIGTERM);

    bool countOk = false;
    const int count = parser.value(countOpt).toInt(&countOk);
    // For example, --count 0, --count 65 or --count x exits with status 1 before any
    // pseudo-terminal is opened.
    if (!countOk || count < 1 || count > 64) {
        std::fputs("ktsim: --count takes a number of modules from 1 to 64\n", stderr);
        return 1;
    }
    // Several modules go through serveSeveral. On this path main reads none of the single-module
    // options below (product, firmware, memory, baud or the sides).
    if (count > 1) {
        if (::pipe(g_signalPipe) == 0) {
            std::signal(SIGINT, onSignal);
            std::signal(SIGTERM, onSignal);
        }
        // A default-constructed GsmOptions supplies the starting IMEI. The read end of the signal
        // pipe is passed along as it stands, which is -1 if pipe() failed.
        return kt::sim::serveSeveral(app, count, kt::sim::GsmOptions().imei, g_signalPipe[0]);
    }

    // ok3 starts true because --baud is optional: without it, its parse below never runs and the
    // check must not fail.
    bool ok1 = false, ok2 = false, ok3 = true;
    kt::sim::SimModule module(parser.value(productOpt).toInt(&ok1), parser.value(firmwareOpt).toInt(&ok2));
    if (parser.isSet(baudOpt)) module.onlyBaud = parser.value(baudOpt).toInt(&ok3);
    // A failed toInt gives 0, which is inside the range, so the ok flags are checked alongside the
    // ranges. For example, --product 300 parses but fails the 0 to 255 check.
    if (!ok1 || !ok2 || !ok3 || module.productCode < 0 || module.productCode > 255 || module.firmware < 0 ||
        module.firmware > 255) {
        std::fputs("ktsim: --product, --firmware and --baud take numbers (codes 0 to 255)\n", stderr);
        return 1;
    }
    // The rates a serial line can be set to (the program uses 4800, 9600 and 256000).
    static const QList<int> kRates{110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                   19200, 38400, 56000, 57600, 115200, 128000, 256000};
    // For example, --baud 9600 passes, while --baud 9601 parses as a number but is refused here
    // with status 1.
    if (parser.isSet(baudOpt) && !kRates.contains(module.onlyBaud)) {
        std::fprintf(stderr, "ktsim: --baud takes a line rate (4800, 9600, 256000 ...): %s\n",
                     qPrintable(parser.value(baudOpt)));
        return 1;
    }
    if (parser.isSet(memoryOpt)) {
        QFile f(parser.value(memoryOpt));
        // Both an unreadable file and loadMemory returning false end with status 3.
        if (!f.open(QIODevice::ReadOnly) || !module.loadMemory(f.readAll())) {
            std::fprintf(stderr, "ktsim: cannot load memory file %s\n", qPrintable(f.fileName()));
            return 3;
        }
    }

    // Exit statuses: 1 for an unusable option value, 3 for a memory file or traffic log that
    // cannot be used, 2 when the pseudo-terminal cannot be started.
    if (QString error; !kt::sim::setUpTrafficLog(parser, module, &app, &error)) {
        std::fprintf(stderr, "ktsim: %s\n", qPrintable(error));
        return 3;
    }
    // The server is built before the sides below because setUpTransferSide, setUpGsmSide,
    // setUpEventLogSide and setUpModuleSwap all take it.
    kt::sim::PtyServer server(module);
    if (QString error; !kt::sim::setUpTransferSide(parser, module, server, app, &error)) {
        std::fprintf(stderr, "ktsim: %s\n", qPrintable(error));
        return 1;
    }
    if (QString error; !kt::sim::setUpVoiceFirmware(parser, module, &error)) {
        std::fprintf(stderr, "ktsim: %s\n", qPrintable(error));
        return 1;
    }
    QString gsmError;
    // gsm is kept because setUpModuleSwap receives it later on.
    const auto gsm = kt::sim::setUpGsmSide(parser, module, server, &gsmError);
    if (!gsm) {
        std::fprintf(stderr, "ktsim: %s\n", qPrintable(gsmError));
        return 1;
    }
    // The event log and the signal history are written over the factory memory.
    if (QString error; !kt::sim::setUpEventLogSide(parser, module, server, &error)) {
        std::fprintf(stderr, "ktsim: %s\n", qPrintable(error));
        return 1;
    }
    // Last: it wraps the write handlers the other sides leave in place.
    if (QString error; !kt::sim::setUpStoreFault(parser, module, &error)) {
        std::fprintf(stderr, "ktsim: %s\n", qPrintable(error));
        return 1;
    }
    // After every side has set up the module's memory: the memory each swapped-in module starts from.
    if (QString error; !kt::sim::setUpModuleSwap(parser, module, server, gsm, app, &error)) {
        std::fprintf(stderr, "ktsim: %s\n", qPrintable(error));
        return 1;
    }
    // Without --link, parser.value gives an empty string, and that is what start receives.
    if (!server.start(parser.value(linkOpt))) {
        std::fprintf(stderr, "ktsim: %s\n", qPrintable(server.errorString()));
        return 2;
    }
    // The device path is the first line on stdout and is flushed at once, since stdout going to a
    // pipe is fully buffered and a parent reading it would otherwise wait.
    std::printf("%s\n", qPrintable(server.slavePath()));
    std::fflush(stdout);

    // In single-module mode the pipe is created only now. A byte from onSignal fires the notifier,
    // which quits the event loop, so app.exec() returns normally.
    if (::pipe(g_signalPipe) == 0) {
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
        auto* n = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(n, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    }
    return app.exec();
}
