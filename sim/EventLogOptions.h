#pragma once
// ktsim's options for the event log, the signal history and the monitor text.

#include <QCommandLineOption>
#include <QList>
#include <QString>

class QCommandLineParser;

namespace kt::sim {

class PtyServer;
class SimModule;

QList<QCommandLineOption> eventLogOptions();

// Fills the log and the history as the options say and installs the record and monitor handlers.
// false with `error` set when an option value is not usable.
bool setUpEventLogSide(const QCommandLineParser& parser, SimModule& module, PtyServer& server,
                       QString* error);

} // namespace kt::sim
