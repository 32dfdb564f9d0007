#pragma once
// ktsim's options for the transfer side: fault modes, pacing, the status record and the memory dump.

#include <QCommandLineOption>
#include <QList>
#include <QString>

class QCommandLineParser;
class QCoreApplication;

namespace kt::sim {

class PtyServer;
class SimModule;

QList<QCommandLineOption> transferOptions();

// Installs the status and clock handlers, the line faults and the dump on exit as the options say.
// false with `error` set when an option value is not usable.
bool setUpTransferSide(const QCommandLineParser& parser, SimModule& module, PtyServer& server,
                       QCoreApplication& app, QString* error);

} // namespace kt::sim
