#pragma once
// The port doctor: tells for every serial device whether this user can use it, and if not, why and
// the one command that fixes it. It reads the system's files only (/dev, /sys, /proc, /etc, /run and
// the udev rule folders), all below a root folder so it can examine a copy of those trees.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace kt::cli {

// Who would open the devices.
struct DoctorUser {
    QString name;
    uid_t uid = 0;
    QList<gid_t> groups;        // the groups this session has (primary and supplementary)
    bool isThisProcess = false; // the kernel may be asked directly (access lists set by uaccess)

    // The user running this program, with the groups of this session.
    static DoctorUser current();
    // A user by name with the groups a new login would have: from this system's accounts for the root
    // "/", else from ROOT/etc/passwd and ROOT/etc/group. An empty name when the user is unknown.
    static DoctorUser fromAccountFiles(const QString& root, const QString& name);
};

struct Finding {
    QString problem;      // what stands in the way, and why
    QString fix;          // the one command that fixes it
    bool blocking = true; // false: a warning that does not keep a device from working
};

struct SerialDevice {
    QString name;      // "ttyUSB0"
    QString path;      // "/dev/ttyUSB0"
    QStringList byId;  // "/dev/serial/by-id/usb-FTDI_..."
    QString driver;    // "ftdi_sio", "cdc_acm", "" when not known
    QString usbId;     // "0403:6001", "" when not on USB
    QString owner;     // "root"
    QString group;     // "dialout"
    unsigned mode = 0; // permission bits
    bool canOpen = false;
    QList<Finding> findings;

    bool usable() const;
};

struct DoctorReport {
    QList<SerialDevice> devices;
    QList<Finding> general; // findings about the system rather than one device
    QStringList notes;      // facts worth knowing that need no fix

    // Every device present is usable and nothing else blocks (at least one device is needed).
    bool allUsable() const;
    int unusableCount() const;
};

// Examines the serial devices below `root` ("/" for this system) for `user`.
DoctorReport examineSerialPorts(const QString& root, const DoctorUser& user);

QString formatReport(const DoctorReport& report);
QJsonObject reportJson(const DoctorReport& report);

// The language of the report's texts (a language code, "1" English until set).
void setDoctorLanguage(const QString& code);

// The udev rule this program installs, by file name (under /usr/lib/udev/rules.d or /etc/udev/rules.d).
inline constexpr const char* kUdevRuleName = "70-kt-setuper.rules";

} // namespace kt::cli
