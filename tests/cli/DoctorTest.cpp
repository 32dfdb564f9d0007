// The port doctor over fake /dev, /sys, /proc, /etc and /run trees.
#include "DoctorFakeSystem.h"

#include <functional>

using namespace kt::cli;
using kt::test::FakeSystem;
using kt::test::kMarked;
using kt::test::kUnmarked;

namespace {

// Checks examineSerialPorts and formatReport over FakeSystem trees, with a fresh tree built for
// each case. Each Case row names a scenario and a setup function that adds devices, processes,
// udev rules or brltty. It also says whether alice is in dialout and whether every device must
// come out usable. Last comes the one finding expected: its problem must contain the given text
// and its fix must start with the given command. An empty problem means no finding at all. Two
// further tests cover a group joined after login, and the order and USB identity of listed
// devices.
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
             // The rule file is copied from the source tree into the default rules folder, but the
             // device's udev record lacks the rule's marks. The fix is therefore a udev trigger,
             // not a group change.
             s.installRule();
             s.addFtdi(0660, kUnmarked);
         },
         false, false, "the uaccess rule has not been applied to it yet",
         "sudo udevadm trigger --subsystem-match=tty --action=change"},
        {"permission denied, rule in force (a session away from the seat)",
         [](FakeSystem& s) {
             // The rule also counts when it is in /etc/udev/rules.d. With it in force and the
             // device marked, alice still fails, because she is not in dialout and uaccess covers
             // only the user at the seat.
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
             // Process 4242 holds the device through fd 3. Process 4300 has only fd 0 on
             // /dev/null, so it must not add a second finding.
             s.addProcess(4242, "minicom", "/dev/ttyUSB0");
             s.addProcess(4300, "bash");
         },
         true, false, "/dev/ttyUSB0 is in use by minicom (pid 4242)", "kill 4242"},
        {"busy through its by-id name",
         [](FakeSystem& s) {
             s.addFtdi(0660, kMarked);
             // The fd link names the by-id alias, not /dev/ttyUSB0. The alias points at
             // ../../ttyUSB0, and the finding still names the adapter.
             s.addProcess(77, "picocom", "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1234-if00-port0");
         },
         true, false, "in use by picocom (pid 77)", "kill 77"},
        {"ModemManager present, no rule",
         [](FakeSystem& s) {
             s.addFtdi(0660, kUnmarked);
             // A process whose comm is ModemManager is enough for a finding even with no device
             // open, when the device's udev record lacks the ignore mark.
             s.addProcess(612, "ModemManager");
         },
         true, false, "ModemManager (pid 612) is running and may probe /dev/ttyUSB0",
         "sudo systemctl disable --now ModemManager"},
        {"ModemManager present, rule installed but not applied",
         [](FakeSystem& s) {
             // With the rule installed but not yet applied, the ModemManager finding asks for a
             // udev trigger, not for disabling the service.
             s.installRule();
             s.addFtdi(0660, kUnmarked);
             s.addProcess(612, "ModemManager");
         },
         true, false, "ModemManager (pid 612)", "sudo udevadm trigger --subsystem-match=tty --action=change"},
        {"ModemManager present, the rule keeps it off",
         [](FakeSystem& s) {
             // Installed rule and marked record: a running ModemManager gives no finding, and the
             // device is usable.
             s.installRule();
             s.addFtdi(0660, kMarked);
             s.addProcess(612, "ModemManager");
         },
         true, true, "", ""},
        {"brltty claims CH34x: a warning, the FTDI adapter still works",
         [](FakeSystem& s) {
             s.addFtdi(0660, kMarked);
             // The brltty rule that matches a CH34x product gives one finding even though the only
             // device is FTDI, while allUsable stays true. A finding does not by itself make a
             // device unusable.
             s.installBrltty();
         },
         true, true,
         "brltty is installed and its udev rule (/usr/lib/udev/rules.d/85-brltty.rules) claims CH340/CH341",
         "sudo apt remove brltty"},
        {"brltty's rule masked in /etc",
         [](FakeSystem& s) {
             s.addFtdi(0660, kMarked);
             s.installBrltty();
             // An empty file of the same name in /etc/udev/rules.d masks the one in /usr/lib, so
             // brltty's rule no longer counts.
             s.write("/etc/udev/rules.d/85-brltty.rules", "");
         },
         true, true, "", ""},
        {"no device", [](FakeSystem&) {}, true, false, "no serial adapter found", "sudo dmesg --follow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSystem sys;
        // Membership is set in /etc/group here, and alice(true) adds the tree's dialout gid to her
        // session groups, so the two always agree within a case.
        if (c.aliceInDialout) sys.setDialoutMembers("alice");
        c.setup(sys);
        const DoctorReport r = examineSerialPorts(sys.root(), sys.alice(c.aliceInDialout));
        EXPECT_EQ(r.allUsable(), c.usable) << formatReport(r).toStdString();

        // General findings and each device's findings are pooled, so a case need not say which
        // list its finding lands in.
        QList<Finding> all = r.general;
        for (const SerialDevice& d : r.devices)
            all += d.findings;
        // An empty problem means no finding of any kind, warnings included.
        if (QByteArray(c.problem).isEmpty()) {
            EXPECT_TRUE(all.isEmpty()) << formatReport(r).toStdString();
            continue;
        }
        // A second, unexpected finding fails the case. ASSERT ends the whole test before all[0] is
        // read.
        ASSERT_EQ(all.size(), 1) << formatReport(r).toStdString();
        EXPECT_TRUE(all[0].problem.contains(QString::fromUtf8(c.problem))) << all[0].problem.toStdString();
        // The fix is matched as a prefix, so further text after the command is allowed.
        EXPECT_TRUE(all[0].fix.startsWith(QString::fromUtf8(c.fix))) << all[0].fix.toStdString();
    }
}

TEST(Doctor, GroupJoinedAfterTheSessionStartedAsksForANewLogin) {
    FakeSystem sys;
    // alice is in dialout in /etc/group, but alice(false) leaves that gid out of her session
    // groups.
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
    // Adapters are added out of the expected order. Ports come out ttyUSB before ttyACM and ttyUSB
    // by number, so ttyUSB2 precedes ttyUSB10 where a text sort would put ttyUSB10 first.
    sys.addAdapter("ttyACM0", "cdc_acm", "2341:0043", "usb-KT_Module_0001-if00", "166:0", 0660, kMarked);
    // This adapter has no by-id name. Its usb-serial port driver is ch341-uart, while its
    // interface driver is ch341.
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
    EXPECT_EQ(r.devices[1].driver, "ch341"); // the interface's driver, as the udev rule matches it
    EXPECT_EQ(r.devices[2].driver, "cdc_acm");
    EXPECT_EQ(r.devices[2].usbId, "2341:0043"); // the interface's parent holds the ids
    EXPECT_TRUE(r.allUsable());
    // Each device gets a header line with driver, USB id, owner:group and permission string, then
    // its by-id aliases and a status line, both indented by two spaces.
    const QString text = formatReport(r);
    EXPECT_TRUE(text.contains("/dev/ttyUSB2  (cp210x, USB 10c4:ea60, root:dialout rw-rw----)\n"
                              "  /dev/serial/by-id/usb-Silicon_Labs_CP2102_0001-if00-port0\n"
                              "  ok: usable\n"))
        << text.toStdString();
}
