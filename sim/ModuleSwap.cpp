/*
 * Lets a running ktsim swap its module on SIGUSR1. The signal handler only writes one byte to a
 * pipe; a socket notifier on the pipe's read end brings the swap into the event loop, where the
 * line is unplugged, the memory optionally dumped, and after the gap the starting memory reloaded
 * with the next IMEI and a locked PIN before the line is plugged in again. The starting memory is
 * taken when setUpModuleSwap runs, so it must be called after the memory has been loaded.
 */
#include "ModuleSwap.h"

#include "PtyServer.h"
#include "SimGsm.h"
#include "SimModule.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace kt::sim {

namespace {

const QCommandLineOption kSwapGap("swap-gap",
                                  "On SIGUSR1 the module is unplugged for MS milliseconds, then another "
                                  "one (starting memory, next IMEI) is plugged into the same line.",
                                  "MS");

// Global because the signal handler can reach no other state; [0] is the read end, [1] the write
// end.
int g_swapPipe[2] = {-1, -1};

void onSwapSignal(int) {
    const char c = 1;
    // write is async-signal-safe, unlike anything touching Qt; its result is ignored.
    [[maybe_unused]] const auto n = ::write(g_swapPipe[1], &c, 1);
}

QString nextImei(const QString& imei) {
    bool ok = false;
    const qulonglong value = imei.toULongLong(&ok);
    if (!ok) return imei;
    // Zero-padded to the old width and cut to it: "000000000000009" gives "000000000000010", and
    // "999999999999999" wraps to all zeros; a non-numeric IMEI is kept.
    return QStringLiteral("%1").arg(value + 1, imei.size(), 10, QLatin1Char('0')).right(imei.size());
}

} // namespace

QList<QCommandLineOption> moduleSwapOptions() {
    return {kSwapGap};
}

bool setUpModuleSwap(const QCommandLineParser& parser, SimModule& module, PtyServer& server,
                     std::shared_ptr<SimGsm> gsm, QCoreApplication& app, QString* error) {
    // Without --swap-gap neither the pipe nor the signal handler is installed.
    if (!parser.isSet(kSwapGap)) return true;
    bool ok = false;
    const int gap = parser.value(kSwapGap).toInt(&ok);
    if (!ok || gap < 0) {
        *error = QStringLiteral("--swap-gap takes milliseconds");
        return false;
    }
    if (::pipe(g_swapPipe) != 0) {
        *error = QStringLiteral("--swap-gap: no pipe for the signal");
        return false;
    }
    const QByteArray starting = module.memory();
    const QString dump = parser.value(QStringLiteral("dump"));
    auto* notifier = new QSocketNotifier(g_swapPipe[0], QSocketNotifier::Read, &app);
    auto swaps = std::make_shared<int>(0);
    QObject::connect(notifier, &QSocketNotifier::activated, &app,
                     [&module, &server, gsm, starting, dump, gap, swaps, &app] {
                         char c = 0;
                         // The read end is non-blocking, so the loop drains every queued byte and
                         // stops at an empty pipe; signals arriving during a swap are ignored by
                         // the next line.
                         while (::read(g_swapPipe[0], &c, 1) == 1) {
                             if (server.unplugged()) continue; // a swap is under way
                             server.setUnplugged(true);
                             ++*swaps;
                             if (!dump.isEmpty()) {
                                 // With --dump "out.bin" the first swap writes "out.bin.swap1";
                                 // QSaveFile replaces the file only on commit.
                                 QSaveFile out(dump + QStringLiteral(".swap%1").arg(*swaps));
                                 if (out.open(QIODevice::WriteOnly)) {
                                     out.write(module.memory());
                                     out.commit();
                                 }
                             }
                             QTimer::singleShot(gap, &app, [&module, &server, gsm, starting] {
                                 module.flushPartial();
                                 module.loadMemory(starting);
                                 if (gsm) {
                                     gsm->leave();
                                     gsm->options().imei = nextImei(gsm->options().imei);
                                     // A fresh SIM card asks for its PIN again.
                                     gsm->pinLocked = true;
                                 }
                                 server.setUnplugged(false);
                             });
                         }
                     });
    ::fcntl(g_swapPipe[0], F_SETFL, ::fcntl(g_swapPipe[0], F_GETFL) | O_NONBLOCK);
    // Installed last, after the pipe, notifier and non-blocking read end are ready.
    std::signal(SIGUSR1, onSwapSignal);
    return true;
}

} // namespace kt::sim
