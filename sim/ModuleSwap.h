#pragma once
// ktsim's module swap: one module taken off the line and another plugged into the same pseudo-terminal,
// as a technician swaps modules on one workshop adapter. With --swap-gap MS, each SIGUSR1 unplugs the
// module for MS milliseconds (nothing answers), then plugs in the next one: the starting memory again,
// the next IMEI (the last one plus 1) and a SIM that asks for its PIN. With --dump FILE, the memory of
// each module taken away goes to FILE.swap1, FILE.swap2, ... (FILE itself gets the last module's).

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <memory>

class QCommandLineParser;
class QCoreApplication;

namespace kt::sim {

class PtyServer;
class SimGsm;
class SimModule;

QList<QCommandLineOption> moduleSwapOptions();

// Takes the module's memory as it is now as the starting memory of every module plugged in later.
bool setUpModuleSwap(const QCommandLineParser& parser, SimModule& module, PtyServer& server,
                     std::shared_ptr<SimGsm> gsm, QCoreApplication& app, QString* error);

} // namespace kt::sim
