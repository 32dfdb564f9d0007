#pragma once
// ktsim --count N: several simulated modules at once, one ktsim process (and so one pseudo-terminal and
// one module memory) each, with the same options. The devices are printed one per line, in order, before
// anything else; the files an option names (--dump, --log, --link) get ".1", ".2" ... appended so the
// modules do not share them, and each module answers with its own IMEI (the given or default one plus
// its index - 1).

#include <QStringList>

class QCoreApplication;

namespace kt::sim {

// The arguments of module `index` (1-based) of several: `args` (without the program name) without
// --count, with the file options made its own and its IMEI. `defaultImei` is the IMEI when none is given.
QStringList argumentsOfModule(const QStringList& args, int index, const QString& defaultImei);

// Starts `count` ktsim processes with the arguments of this one, prints their devices and serves until
// a termination request, which ends every module (their --dump files are written then). Returns the
// exit code of ktsim.
int serveSeveral(QCoreApplication& app, int count, const QString& defaultImei, int signalFd);

} // namespace kt::sim
