#pragma once
// ktsim's options for the GSM side and the module's starting memory: the GSM chip behind
// pass-through (IMEI, PIN, phone book, balance answer, a chip that never answers) and the believable
// factory configuration the module starts from unless --memory or --erased says otherwise.

#include <QByteArray>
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

QList<QCommandLineOption> gsmOptions();

// The program's own defaults for the product as a module holds them after leaving the factory, with a
// couple of sample phone numbers and texts (image layout, 4 MiB).
QByteArray factoryMemory(int product, int firmware);

// Loads the factory configuration (unless --memory or --erased) and installs the GSM chip.
std::shared_ptr<SimGsm> setUpGsmSide(const QCommandLineParser& parser, SimModule& module, PtyServer& server,
                                     QString* error);

} // namespace kt::sim
