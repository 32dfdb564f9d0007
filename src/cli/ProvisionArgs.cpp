/*
 * Turns the arguments of `provision` and of its per-port worker into their structs, and builds the
 * worker's arguments from the coordinator's. parseProvisionArgs returns at the first problem with
 * its message in `error`. parsePortWorkerArgs reads every argument and leaves the usage text as
 * its error. portWorkerArgs writes only options that parsePortWorkerArgs accepts.
 */
#include "cli/ProvisionArgs.h"

namespace kt::cli {

QString provisionUsage() {
    return cliText("msgProvUsage",
                   QStringLiteral("használat: provision --template T.dat --sites SITES.csv "
                                  "[--ports DEV,...] [--verify] [--report REPORT.csv] "
                                  "[--product KÓD] [--watch] [--rewrite] [--no-imei] [--tick-ms N]"));
}

namespace {

QString badOption(const QString& option) {
    return cliText("msgProvBadOption", QStringLiteral("ismeretlen vagy érték nélküli kapcsoló: %1"))
        .arg(option);
}

// Writes the parsed number to *out even when it is rejected. Only 1 to 1000 passes: "0", "1001"
// and "abc" fail.
bool tickMs(const QString& text, int* out) {
    bool ok = false;
    *out = text.toInt(&ok);
    return ok && *out >= 1 && *out <= 1000;
}

} // namespace

ProvisionArgs parseProvisionArgs(const QStringList& args) {
    ProvisionArgs a;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& s = args[i];
        // The next argument is a value unless it starts with "--". For "--template --sites s.csv",
        // --template has no value.
        const bool hasValue = i + 1 < args.size() && !args[i + 1].startsWith(QLatin1String("--"));
        if (s == "--verify") {
            a.verify = true;
        } else if (s == "--watch") {
            a.watch = true;
        } else if (s == "--rewrite") {
            a.rewrite = true;
        } else if (s == "--no-imei") {
            a.noImei = true;
        } else if (!hasValue) {
            a.error = badOption(s);
            return a;
        } else if (s == "--template") {
            a.templatePath = args[++i];
        } else if (s == "--sites") {
            a.sitesPath = args[++i];
        } else if (s == "--report") {
            a.reportPath = args[++i];
        } else if (s == "--ports") {
            a.ports = args[++i].split(',', Qt::SkipEmptyParts);
        } else if (s == "--product") {
            if (const QString why = checkProductCode(args[++i], &a.product); !why.isEmpty()) {
                a.error = why;
                return a;
            }
        } else if (s == "--tick-ms") {
            if (!tickMs(args[++i], &a.tickMs)) {
                a.error =
                    cliText("msgProvBadValue", QStringLiteral("hibás érték: %1")).arg("--tick-ms " + args[i]);
                return a;
            }
        } else {
            a.error = badOption(s);
            return a;
        }
    }
    // When neither path was given, the error is the whole usage text rather than a single option.
    if (a.error.isEmpty() && (a.templatePath.isEmpty() || a.sitesPath.isEmpty())) a.error = provisionUsage();
    return a;
}

PortWorkerArgs parsePortWorkerArgs(const QStringList& args) {
    PortWorkerArgs a;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& s = args[i];
        // An option at the end with no value falls through to the usage error.
        if (s == "--template" && i + 1 < args.size()) {
            a.templatePath = args[++i];
        } else if (s == "--product" && i + 1 < args.size()) {
            a.product = args[++i].toInt();
        } else if (s == "--tick-ms" && i + 1 < args.size()) {
            if (!tickMs(args[++i], &a.tickMs)) a.error = provisionUsage();
        } else if (s == "--verify") {
            a.verify = true;
        } else if (s == "--stay") {
            a.stay = true;
        } else {
            a.error = provisionUsage();
        }
    }
    if (a.templatePath.isEmpty()) a.error = provisionUsage();
    return a;
}

// `watch` becomes the worker's --stay. The ports, sites, report, --rewrite and --no-imei stay with
// the coordinator.
QStringList portWorkerArgs(const ProvisionArgs& a) {
    QStringList out{"--template", a.templatePath,           "--product", QString::number(a.product),
                    "--tick-ms",  QString::number(a.tickMs)};
    if (a.verify) out << "--verify";
    if (a.watch) out << "--stay";
    return out;
}

} // namespace kt::cli
