// ktsetuper-cli doctor over a fake system tree: exit codes, the failure line, JSON.
#include "DoctorFakeSystem.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

using kt::test::FakeSystem;
using kt::test::kMarked;

namespace {

// Runs the built command-line program's doctor command against a FakeSystem tree and checks its
// exit code, standard output and standard error. CliRun holds one run's results, and doctorCli
// starts the program with "doctor" put before the given arguments. The test makes four runs. The
// first is a device alice cannot open: exit 2, a fix on stdout and a summary as the last line of
// stderr. The same tree with her in dialout and --json gives exit 0, an account missing from
// passwd gives exit 1, and a tree with no adapter gives exit 2.
struct CliRun {
    int exitCode = -1;
    QByteArray out, err;
};

CliRun doctorCli(const QStringList& args) {
    QProcess p;
    p.start(KT_CLI_PATH, QStringList{"doctor"} + args);
    CliRun r;
    // A run that has not finished after 20 seconds comes back with exitCode -1 and empty output,
    // so the checks fail instead of hanging.
    if (!p.waitForFinished(20000)) return r;
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

} // namespace

TEST(Doctor, CommandLineExitCodesAndJson) {
    FakeSystem sys;
    sys.addFtdi(0660, kMarked);

    const CliRun denied = doctorCli({"--root", sys.root(), "--user", "alice"});
    EXPECT_EQ(denied.exitCode, 2);
    EXPECT_TRUE(denied.out.contains("fix: sudo usermod -aG dialout alice")) << denied.out.toStdString();
    EXPECT_TRUE(denied.err.endsWith("doctor: 1 of 1 serial devices cannot be used\n"))
        << denied.err.toStdString();

    sys.setDialoutMembers("alice");
    const CliRun fine = doctorCli({"--root", sys.root(), "--user", "alice", "--json"});
    EXPECT_EQ(fine.exitCode, 0) << fine.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(fine.out).object();
    EXPECT_TRUE(o["ok"].toBool());
    const QJsonObject dev = o["devices"].toArray().at(0).toObject();
    EXPECT_EQ(dev["path"].toString(), "/dev/ttyUSB0");
    EXPECT_EQ(dev["group"].toString(), "dialout");
    EXPECT_TRUE(dev["canOpen"].toBool());

    const CliRun unknown = doctorCli({"--root", sys.root(), "--user", "mallory"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.err.contains("no such user: mallory"));

    FakeSystem empty;
    const CliRun none = doctorCli({"--root", empty.root()});
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_TRUE(none.err.endsWith("doctor: no serial adapter found\n")) << none.err.toStdString();
}
