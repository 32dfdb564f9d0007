#pragma once
// ktsim's --store-fault option: a module that acknowledges every write as usual but stores one byte
// wrong, as a failing memory cell would. Only a read-back finds it.

#include <QCommandLineOption>
#include <QList>
#include <QString>

class QCommandLineParser;

namespace kt::sim {

class SimModule;

QList<QCommandLineOption> storeFaultOptions();

// Wraps the byte-write and block-write handlers when the option is given (call after every other
// handler is installed). false with `error` set when the address is not usable.
bool setUpStoreFault(const QCommandLineParser& parser, SimModule& module, QString* error);

} // namespace kt::sim
