#pragma once
// A fake system tree for the port doctor's tests.
#include "cli/Doctor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace kt::test {

using cli::DoctorUser;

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
        // The interface is bound to the driver module; a USB serial port also to the module's serial
        // driver, which for CH34x has a name of its own.
        QDir().mkpath(at("/sys/bus/usb/drivers/" + driver));
        link(at("/sys/bus/usb/drivers/" + driver), iface + "/driver");
        if (device != iface) {
            const QString portDriver = driver == "ch341" ? "ch341-uart" : driver;
            QDir().mkpath(at("/sys/bus/usb-serial/drivers/" + portDriver));
            link(at("/sys/bus/usb-serial/drivers/" + portDriver), device + "/driver");
        }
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

// udev records of a device the packaged rule has been applied to, and of one it has not.
inline const QString kMarked = "E:ID_MM_DEVICE_IGNORE=1\nG:uaccess\nQ:uaccess\n";
inline const QString kUnmarked = "E:ID_VENDOR_ID=0403\n";

} // namespace kt::test
