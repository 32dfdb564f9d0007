/*
 * Declares ktsim's three options for the event log, the signal history and the monitor text, and
 * turns their values into the module's starting log and history. setUpEventLogSide reads the
 * parser, writes the records and samples into the module, then installs the record and monitor
 * handlers on the server and ties their state to the server's lifetime. It checks whether "memory"
 * or "erased" is set, so the parser must also know those options.
 */
#include "EventLogOptions.h"

#include "PtyServer.h"
#include "SimEventLog.h"

#include <QCommandLineParser>

namespace kt::sim {

namespace {

// Each option carries a default value, so parser.value returns it when the option is absent; isSet
// still tells the two cases apart.
const QCommandLineOption kEvents("events", "Records in the event log (default 24; 0 = empty log).", "N",
                                 "24");
const QCommandLineOption kHistory("history", "Samples in the signal history (default 600; 0 = empty).", "N",
                                  "600");
const QCommandLineOption
    kMonitorPeriod("monitor-period", "Milliseconds between monitor text lines (default 400).", "MS", "400");

} // namespace

QList<QCommandLineOption> eventLogOptions() {
    return {kEvents, kHistory, kMonitorPeriod};
}

bool setUpEventLogSide(const QCommandLineParser& parser, SimModule& module, PtyServer& server,
                       QString* error) {
    bool ok[3];
    const int events = parser.value(kEvents).toInt(&ok[0]);
    const int history = parser.value(kHistory).toInt(&ok[1]);
    const int period = parser.value(kMonitorPeriod).toInt(&ok[2]);
    // A zero count is accepted and gives an empty log or history, but the monitor period must be
    // at least 1 ms; text such as "abc" fails the toInt check.
    if (!ok[0] || !ok[1] || !ok[2] || events < 0 || history < 0 || period < 1) {
        *error = QStringLiteral("--events, --history and --monitor-period take positive numbers");
        return false;
    }
    // A memory file or erased memory brings its own log and history unless they are asked for.
    const bool memoryLoaded =
        parser.isSet(QStringLiteral("memory")) || parser.isSet(QStringLiteral("erased"));
    if (!memoryLoaded || parser.isSet(kEvents)) writeEventRecords(module, events);
    if (!memoryLoaded || parser.isSet(kHistory)) writeSignalHistory(module, history);
    // The handlers' state lives as long as the server.
    auto state = installEventLogHandlers(module, server, period);
    // The lambda holds its own copy of the state, keeping the handlers' state alive; when the
    // server is destroyed the copy is released.
    QObject::connect(&server, &QObject::destroyed, [state]() mutable { state.reset(); });
    return true;
}

} // namespace kt::sim
