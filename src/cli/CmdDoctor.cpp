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
    const bool json = opt.arg.has("--json");
    const QString root = opt.arg.value("--root", "/"), userName = opt.arg.value("--user");
    // By default the calling user is examined. With --user, the account is read from the account
    // files under --root (default "/"). An empty name in the result means the account was not
    // found, which is a usage error.
    DoctorUser user = DoctorUser::current();
    if (!userName.isEmpty()) {
        user = DoctorUser::fromAccountFiles(root, userName);
        if (user.name.isEmpty())
            return fail(Usage,
                        cliText("msgCliNoSuchUser", QStringLiteral("doctor: nincs ilyen felhasználó: %1"))
                            .arg(userName));
    }

    // The language is set before the report is built, so its text and the formatted output use the
    // command line's language.
    setDoctorLanguage(language());
    const DoctorReport report = examineSerialPorts(root, user);
    // The JSON form is one compact object followed by a newline. The plain form is the formatted
    // report as UTF-8.
    if (json)
        std::fputs(QJsonDocument(reportJson(report)).toJson(QJsonDocument::Compact).append('\n').constData(),
                   stdout);
    else
        std::fputs(formatReport(report).toUtf8().constData(), stdout);
    // The report is printed in every case. Afterwards only the exit code and the closing stderr
    // line differ.
    if (report.allUsable()) return Ok;
    if (report.devices.isEmpty())
        return fail(NoModule,
                    cliText("msgCliNoAdapter", QStringLiteral("doctor: nem található soros adapter")));
    // %1 is the number of unusable devices and %2 the number found. For example, with three
    // devices where one is blocked, the line says 1 of 3 cannot be used.
    return fail(NoModule,
                cliText("msgCliUnusable", QStringLiteral("doctor: %2 soros eszközből %1 nem használható"))
                    .arg(report.unusableCount())
                    .arg(report.devices.size()));
}

} // namespace

KT_CLI_COMMAND_ABOUT("doctor", "doctor [--json] [--user NAME]", "msgCliAboutDoctor",
                     "megmondja, miért nem használható egy soros adapter, és mi a javítás", doctor);
// The two zeros allow no positional arguments. The exit table documents 0, 1 and 2 with their own
// messages, because doctor's meaning of 2 differs from the shared NoModule text.
KT_CLI_HELP("doctor",
            {KT_CLI_OPT("--json", "", "msgCliOptJson", "kimenet JSON-ként"),
             KT_CLI_OPT("--user", "NAME", "msgCliOptUser", "ennek a felhasználónak a jogait vizsgálja"),
             KT_CLI_OPT("--root", "DIR", "msgCliOptRoot",
                        "a rendszer gyökere helyett ezt a mappát vizsgálja")},
            0, 0,
            {ExitSpec{0, "msgCliExitDoctorOk", QStringLiteral("minden soros eszköz használható")},
             ExitSpec{1, "msgCliExitUsage",
                      QStringLiteral("hibás használat (ismeretlen kapcsoló, hiányzó argumentum)")},
             ExitSpec{2, "msgCliExitDoctorUnusable",
                      QStringLiteral("egy eszköz nem használható, vagy nincs soros eszköz")}},
            "doctor --json");

} // namespace kt::cli
