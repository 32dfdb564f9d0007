// The port doctor over fake /dev, /sys, /proc, /etc and /run trees.
#include "cli/Doctor.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace kt::cli;

namespace {

// A system tree in a temporary folder. Device nodes are plain files: their owner and group are this
// test's, so the account files name those ids "root" and "dialout", and the user "alice" gets ids of
// her own.
class FakeSystem {
public:
    FakeSystem() {
        struct stat st {};
        write("/dev/.probe", "");
        ::stat(QFile::encodeName(at("/dev/.probe")).constData(), &st);
        QFile::remove(at("/dev/.probe"));
        fileUid = st.st_uid;
        fileGid = st.st_gid;
        aliceUid = fileUid + 1;
        aliceGid = fileGid + 100;
        setDialoutMembers("");
        write("/etc/passwd",
              QStringLiteral("root:x:%1:%2:root:/root:/bin/sh\nalice:x:%3:%4:Alice:/home/alice:/bin/sh\n")
                  .arg(fileUid)
                  .arg(fileGid)
                  .arg(aliceUid)
                  .arg(aliceGid));
        QDir().mkpath(at("/proc"));
    }

    QString root() const { return m_dir.path(); }
    QString at(const QString& path) const { return m_dir.path() + path; }

    void write(const QString& path, const QString& text) {
        QDir().mkpath(QFileInfo(at(path)).path());
        QFile f(at(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }
    void link(const QString& target, const QString& path) {
        QDir().mkpath(QFileInfo(at(path)).path());
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at(path)).constData()),
                  0)
            << path.toStdString();
    }

    void setDialoutMembers(const QString& members) {
        write("/etc/group", QStringLiteral("root:x:%1:\ndialout:x:%2:%3\nalice:x:%4:\n")
                                .arg(fileGid == 0 ? 4242 : 0)
                                .arg(fileGid)
                                .arg(members)
                                .arg(aliceGid));
    }

    // A USB serial adapter: ttyUSBn (driver on the usb-serial port) or ttyACMn (driver on the interface).
    void addAdapter(const QString& name, const QString& driver, const QString& usbId, const QString& byId,
                    const QString& majorMinor, unsigned mode = 0660, const QString& udevData = {}) {
        const QString usbDev = "/sys/devices/pci0000:00/usb1/1-" + name;
        write(usbDev + "/idVendor", usbId.section(':', 0, 0) + '\n');
        write(usbDev + "/idProduct", usbId.section(':', 1, 1) + '\n');
        const QString iface = usbDev + "/1-1:1.0";
        const QString device = name.startsWith("ttyACM") ? iface : iface + '/' + name;
        QDir().mkpath(at(device));
        QDir().mkpath(at("/sys/bus/usb/drivers/" + driver));
        link(at("/sys/bus/usb/drivers/" + driver), device + "/driver");
        write("/sys/class/tty/" + name + "/dev", majorMinor + '\n');
        link(at(device), "/sys/class/tty/" + name + "/device");
        write("/dev/" + name, "");
        ::chmod(QFile::encodeName(at("/dev/" + name)).constData(), mode);
        if (!byId.isEmpty()) link("../../" + name, "/dev/serial/by-id/" + byId);
        if (!udevData.isEmpty()) write("/run/udev/data/c" + majorMinor, udevData);
    }
    void addFtdi(unsigned mode = 0660, const QString& udevData = {}) {
        addAdapter("ttyUSB0", "ftdi_sio", "0403:6001", "usb-FTDI_FT232R_USB_UART_A10K1234-if00-port0",
                   "188:0", mode, udevData);
    }
    void addProcess(int pid, const QString& comm, const QString& openDevice = {}) {
        write(QStringLiteral("/proc/%1/comm").arg(pid), comm + '\n');
        QDir().mkpath(at(QStringLiteral("/proc/%1/fd").arg(pid)));
        link("/dev/null", QStringLiteral("/proc/%1/fd/0").arg(pid));
        if (!openDevice.isEmpty()) link(openDevice, QStringLiteral("/proc/%1/fd/3").arg(pid));
    }
    void installRule(const QString& dir = "/usr/lib/udev/rules.d") {
        QFile rule(QStringLiteral(KT_SOURCE_DIR "/data/udev/70-kt-setuper.rules"));
        ASSERT_TRUE(rule.open(QIODevice::ReadOnly));
        write(dir + "/70-kt-setuper.rules", QString::fromUtf8(rule.readAll()));
    }
    void installBrltty() {
        write("/usr/bin/brltty", "");
        write("/usr/lib/udev/rules.d/85-brltty.rules",
              "ENV{PRODUCT}==\"1a86/7523/*\", ENV{BRLTTY_BRAILLE_DRIVER}=\"bm\", GOTO=\"brltty_usb_run\"\n");
    }

    DoctorUser alice(bool sessionHasDialout) const {
        DoctorUser u{"alice", aliceUid, {aliceGid}, false};
        if (sessionHasDialout) u.groups << fileGid;
        return u;
    }

    uid_t fileUid = 0, aliceUid = 0;
    gid_t fileGid = 0, aliceGid = 0;

private:
    QTemporaryDir m_dir;
};

const QString kMarked = "E:ID_MM_DEVICE_IGNORE=1\nG:uaccess\nQ:uaccess\n";
const QString kUnmarked = "E:ID_VENDOR_ID=0403\n";

struct Case {
    const char* name;
    std::function<void(FakeSystem&)> setup;
    bool aliceInDialout; // in /etc/group and in this session
    bool usable;
    const char* problem; // part of the one finding expected ("" = none)
    const char* fix;
};

} // namespace

TEST(Doctor, FindingsOverFakeSystems) {
    const Case cases[] = {
        {"all fine", [](FakeSystem& s) { s.addFtdi(0660, kMarked); }, true, true, "", ""},
        {"permission denied, no rule", [](FakeSystem& s) { s.addFtdi(); }, false, false,
         "/dev/ttyUSB0 is owned by root:dialout (rw-rw----); user alice is not in group dialout, and the "
         "uaccess "
         "rule (70-kt-setuper.rules) is not installed",
         "sudo usermod -aG dialout alice"},
        {"permission denied, rule not applied yet",
         [](FakeSystem& s) {
             s.installRule();
             s.addFtdi(0660, kUnmarked);
         },
         false, false, "the uaccess rule has not been applied to it yet",
         "sudo udevadm trigger --subsystem-match=tty --action=change"},
        {"permission denied, rule in force (a session away from the seat)",
         [](FakeSystem& s) {
             s.installRule("/etc/udev/rules.d");
             s.addFtdi(0660, kMarked);
         },
         false, false, "gives access only to the user logged in at this computer's screen",
         "sudo usermod -aG dialout alice"},
        {"only the owner may open it", [](FakeSystem& s) { s.addFtdi(0600, kMarked); }, true, false,
         "so only its owner may open it", "sudo chmod 666 /dev/ttyUSB0"},
        {"busy port",
         [](FakeSystem& s) {
             s.addFtdi(0660, kMarked);
             s.addProcess(4242, "minicom", "/dev/ttyUSB0");
             s.addProcess(4300, "bash");
         },
         true, false, "/dev/ttyUSB0 is in use by minicom (pid 4242)", "kill 4242"},
        {"busy through its by-id name",
         [](FakeSystem& s) {
             s.addFtdi(0660, kMarked);
             s.addProcess(77, "picocom", "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1234-if00-port0");
         },
         true, false, "in use by picocom (pid 77)", "kill 77"},
        {"ModemManager present, no rule",
         [](FakeSystem& s) {
             s.addFtdi(0660, kUnmarked);
             s.addProcess(612, "ModemManager");
         },
         true, false, "ModemManager (pid 612) is running and probes /dev/ttyUSB0",
         "sudo systemctl disable --now ModemManager"},
        {"ModemManager present, rule installed but not applied",
         [](FakeSystem& s) {
             s.installRule();
             s.addFtdi(0660, kUnmarked);
             s.addProcess(612, "ModemManager");
         },
         true, false, "ModemManager (pid 612)", "sudo udevadm trigger --subsystem-match=tty --action=change"},
        {"ModemManager present, the rule keeps it off",
         [](FakeSystem& s) {
             s.installRule();
             s.addFtdi(0660, kMarked);
             s.addProcess(612, "ModemManager");
         },
         true, true, "", ""},
        {"brltty claims CH34x: a warning, the FTDI adapter still works",
         [](FakeSystem& s) {
             s.addFtdi(0660, kMarked);
             s.installBrltty();
         },
         true, true,
         "brltty is installed and its udev rule (/usr/lib/udev/rules.d/85-brltty.rules) claims CH340/CH341",
         "sudo apt remove brltty"},
        {"brltty's rule masked in /etc",
         [](FakeSystem& s) {
             s.addFtdi(0660, kMarked);
             s.installBrltty();
             s.write("/etc/udev/rules.d/85-brltty.rules", "");
         },
         true, true, "", ""},
        {"no device", [](FakeSystem&) {}, true, false, "no serial adapter found", "sudo dmesg --follow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSystem sys;
        if (c.aliceInDialout) sys.setDialoutMembers("alice");
        c.setup(sys);
        const DoctorReport r = examineSerialPorts(sys.root(), sys.alice(c.aliceInDialout));
        EXPECT_EQ(r.allUsable(), c.usable) << formatReport(r).toStdString();

        QList<Finding> all = r.general;
        for (const SerialDevice& d : r.devices)
            all += d.findings;
        if (QByteArray(c.problem).isEmpty()) {
            EXPECT_TRUE(all.isEmpty()) << formatReport(r).toStdString();
            continue;
        }
        ASSERT_EQ(all.size(), 1) << formatReport(r).toStdString();
        EXPECT_TRUE(all[0].problem.contains(QString::fromUtf8(c.problem))) << all[0].problem.toStdString();
        EXPECT_TRUE(all[0].fix.startsWith(QString::fromUtf8(c.fix))) << all[0].fix.toStdString();
    }
}

TEST(Doctor, GroupJoinedAfterTheSessionStartedAsksForANewLogin) {
    FakeSystem sys;
    sys.setDialoutMembers("bob,alice");
    sys.addFtdi(0660, kMarked);
    const DoctorReport r = examineSerialPorts(sys.root(), sys.alice(false));
    ASSERT_EQ(r.devices.size(), 1);
    ASSERT_EQ(r.devices[0].findings.size(), 1);
    EXPECT_TRUE(r.devices[0].findings[0].problem.contains(
        "user alice was added to group dialout after this session started"));
    EXPECT_TRUE(r.devices[0].findings[0].fix.startsWith("newgrp dialout"));
    // A new login has the group: the same user read from the account files can open the device.
    const DoctorUser fresh = DoctorUser::fromAccountFiles(sys.root(), "alice");
    EXPECT_TRUE(fresh.groups.contains(sys.fileGid));
    EXPECT_TRUE(examineSerialPorts(sys.root(), fresh).allUsable());
}

TEST(Doctor, ListsDevicesInPortOrderWithTheirUsbIdentity) {
    FakeSystem sys;
    sys.setDialoutMembers("alice");
    sys.addAdapter("ttyACM0", "cdc_acm", "2341:0043", "usb-KT_Module_0001-if00", "166:0", 0660, kMarked);
    sys.addAdapter("ttyUSB10", "ch341", "1a86:7523", "", "188:10", 0660, kMarked);
    sys.addAdapter("ttyUSB2", "cp210x", "10c4:ea60", "usb-Silicon_Labs_CP2102_0001-if00-port0", "188:2", 0660,
                   kMarked);
    sys.write("/dev/ttyS0", ""); // built-in UARTs are not module ports
    const DoctorReport r = examineSerialPorts(sys.root(), sys.alice(true));
    ASSERT_EQ(r.devices.size(), 3);
    EXPECT_EQ(r.devices[0].path, "/dev/ttyUSB2");
    EXPECT_EQ(r.devices[1].path, "/dev/ttyUSB10");
    EXPECT_EQ(r.devices[2].path, "/dev/ttyACM0");
    EXPECT_EQ(r.devices[0].driver, "cp210x");
    EXPECT_EQ(r.devices[0].usbId, "10c4:ea60");
    EXPECT_EQ(r.devices[0].byId, QStringList{"/dev/serial/by-id/usb-Silicon_Labs_CP2102_0001-if00-port0"});
    EXPECT_TRUE(r.devices[1].byId.isEmpty());
    EXPECT_EQ(r.devices[2].driver, "cdc_acm");
    EXPECT_EQ(r.devices[2].usbId, "2341:0043"); // the interface's parent holds the ids
    EXPECT_TRUE(r.allUsable());
    const QString text = formatReport(r);
    EXPECT_TRUE(text.contains("/dev/ttyUSB2  (cp210x, USB 10c4:ea60, root:dialout rw-rw----)\n"
                              "  /dev/serial/by-id/usb-Silicon_Labs_CP2102_0001-if00-port0\n"
                              "  ok: usable\n"))
        << text.toStdString();
}

namespace {

struct CliRun {
    int exitCode = -1;
    QByteArray out, err;
};

CliRun doctorCli(const QStringList& args) {
    QProcess p;
    p.start(KT_CLI_PATH, QStringList{"doctor"} + args);
    CliRun r;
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
