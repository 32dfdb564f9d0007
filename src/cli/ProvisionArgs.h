#pragma once
// The arguments of workshop provisioning: those of `provision` (the coordinator, CmdProvision.cpp) and
// those the coordinator gives its per-port worker `provision-port` (ProvisionPort.cpp).

#include "cli/Cli.h"

#include <QString>
#include <QStringList>

namespace kt::cli {

struct ProvisionArgs {
    QString templatePath, sitesPath, reportPath;
    QStringList ports;
    int product = kDefaultProduct;
    int tickMs = 50;
    bool verify = false, watch = false;
    bool rewrite = false; // rows changed since they were provisioned are written again (to their module)
    bool noImei = false;  // modules are provisioned by port, without asking their IMEI first
    QString error;
};

QString provisionUsage();
ProvisionArgs parseProvisionArgs(const QStringList& args);

struct PortWorkerArgs {
    QString templatePath;
    int product = kDefaultProduct;
    int tickMs = 50;
    bool verify = false;
    bool stay = false; // after its module's work, watch the port until the module is gone
    QString error;
};

PortWorkerArgs parsePortWorkerArgs(const QStringList& args);
// The worker's arguments for `a` (everything after the command name).
QStringList portWorkerArgs(const ProvisionArgs& a);

} // namespace kt::cli
