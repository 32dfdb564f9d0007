// doctor [--json] [--user NAME] [--root DIR]: whether each serial device can be used, and if not, why
// and the one command that fixes it. Exit 0 when every device present is usable, 2 when one is not or
// none is present.
#include "cli/Cli.h"
#include "cli/Doctor.h"

#include <QJsonDocument>
#include <cstdio>

namespace kt::cli {

namespace {

int doctor(const Options& opt) {
    bool json = false;
    QString root = "/", userName;
    for (qsizetype i = 0; i < opt.args.size(); ++i) {
        const QString& a = opt.args[i];
        if (a == "--json") {
            json = true;
        } else if ((a == "--root" || a == "--user") && i + 1 < opt.args.size()) {
            (a == "--root" ? root : userName) = opt.args[++i];
        } else {
            std::fprintf(stderr,
                         "doctor: unexpected argument: %s\nusage: doctor [--json] [--user NAME] "
                         "[--root DIR]\n",
                         qPrintable(a));
            return Usage;
        }
    }
    DoctorUser user = DoctorUser::current();
    if (!userName.isEmpty()) {
        user = DoctorUser::fromAccountFiles(root, userName);
        if (user.name.isEmpty()) {
            std::fprintf(stderr, "doctor: no such user: %s\n", qPrintable(userName));
            return Usage;
        }
    }

    const DoctorReport report = examineSerialPorts(root, user);
    if (json)
        std::fputs(QJsonDocument(reportJson(report)).toJson(QJsonDocument::Compact).append('\n').constData(),
                   stdout);
    else
        std::fputs(formatReport(report).toUtf8().constData(), stdout);
    if (report.allUsable()) return Ok;
    if (report.devices.isEmpty())
        std::fputs("doctor: no serial adapter found\n", stderr);
    else
        std::fprintf(stderr, "doctor: %d of %d serial devices cannot be used\n", report.unusableCount(),
                     int(report.devices.size()));
    return NoModule;
}

} // namespace

KT_CLI_COMMAND("doctor",
               "doctor [--json] [--user NAME]  tell why a serial adapter cannot be used, and the fix",
               doctor);

} // namespace kt::cli
