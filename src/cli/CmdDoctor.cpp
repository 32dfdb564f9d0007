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
            std::fprintf(
                stderr, "doctor: %s\n%s\n",
                qPrintable(cliText("msgCliUnexpectedArg", QStringLiteral("váratlan argumentum: %1")).arg(a)),
                qPrintable(cliText("msgCliUsage", QStringLiteral("használat: %1"))
                               .arg("doctor [--json] [--user NAME] [--root DIR]")));
            return Usage;
        }
    }
    DoctorUser user = DoctorUser::current();
    if (!userName.isEmpty()) {
        user = DoctorUser::fromAccountFiles(root, userName);
        if (user.name.isEmpty()) {
            std::fprintf(
                stderr, "%s\n",
                qPrintable(cliText("msgCliNoSuchUser", QStringLiteral("doctor: nincs ilyen felhasználó: %1"))
                               .arg(userName)));
            return Usage;
        }
    }

    setDoctorLanguage(language());
    const DoctorReport report = examineSerialPorts(root, user);
    if (json)
        std::fputs(QJsonDocument(reportJson(report)).toJson(QJsonDocument::Compact).append('\n').constData(),
                   stdout);
    else
        std::fputs(formatReport(report).toUtf8().constData(), stdout);
    if (report.allUsable()) return Ok;
    if (report.devices.isEmpty())
        std::fprintf(
            stderr, "%s\n",
            qPrintable(cliText("msgCliNoAdapter", QStringLiteral("doctor: nem található soros adapter"))));
    else
        std::fprintf(stderr, "%s\n",
                     qPrintable(cliText("msgCliUnusable",
                                        QStringLiteral("doctor: %2 soros eszközből %1 nem használható"))
                                    .arg(report.unusableCount())
                                    .arg(report.devices.size())));
    return NoModule;
}

} // namespace

KT_CLI_COMMAND_ABOUT("doctor", "doctor [--json] [--user NAME]", "msgCliAboutDoctor",
                     "megmondja, miért nem használható egy soros adapter, és mi a javítás", doctor);

} // namespace kt::cli
