/*
 * Checks each serial device node (ttyUSB, ttyACM, rfcomm) under a root folder and reports whether
 * a given user can open it, and if not, why and which single command would fix it.
 * examineSerialPorts builds one Context holding the account tables, the udev rule files in force
 * and a scan of /proc; it then passes that Context to examineDevice for each device, and
 * examineDevice calls examineAccess for the permission analysis. Every path goes through Tree, so
 * the same checks run on the live system ("/") or on a copied tree. The resulting DoctorReport is
 * rendered as text by formatReport or as JSON by reportJson, with texts chosen by the language set
 * through setDoctorLanguage.
 */
#include "cli/Doctor.h"
#include "i18n/Localisation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kt::cli {

namespace {

// Holds the report's language code in a function-local static, so it is initialised on first use
// and shared by every doctorText call until setDoctorLanguage replaces it.
QString& doctorLanguage() {
    static QString code = QStringLiteral("1");
    return code;
}

// A text of the report in the report's language.
QString doctorText(i18n::MessageKey key, const QString& hungarian) {
    // The inline text is handed to the message table together with the key and the current
    // language code.
    return i18n::tableMessage(doctorLanguage(), key, hungarian);
}

// The serial devices KT modules come on: USB serial adapters, CDC-ACM and Bluetooth links.
const QRegularExpression kSerialName(QStringLiteral("^(ttyUSB|ttyACM|rfcomm)([0-9]+)$"));

// The USB serial drivers the packaged udev rule covers.
const QStringList kRuleDrivers = {"ftdi_sio", "cp210x", "ch341", "pl2303", "cdc_acm"};

// The udev rule folders, later ones taking precedence for files of the same name.
const QStringList kRuleDirs = {"/lib/udev/rules.d", "/usr/lib/udev/rules.d", "/run/udev/rules.d",
                               "/etc/udev/rules.d"};

// Re-applies udev rules to tty devices only; it is offered where a covered device exists but its
// udev record lacks the rule's effect.
const QString kUdevTrigger = QStringLiteral("sudo udevadm trigger --subsystem-match=tty --action=change");

// Maps system paths into the examined root, so every check reads the copy instead of the live
// system when the root is not "/". An empty root counts as "/".
class Tree {
public:
    explicit Tree(const QString& root) : m_root(QDir::cleanPath(root.isEmpty() ? "/" : root)) {}

    bool isSystem() const { return m_root == "/"; }
    // The path of a system path inside the tree.
    QString at(const QString& systemPath) const {
        // For root "/tmp/snap", the system path "/dev/ttyUSB0" becomes "/tmp/snap/dev/ttyUSB0";
        // cleanPath collapses the doubled slash.
        return isSystem() ? systemPath : QDir::cleanPath(m_root + '/' + systemPath);
    }
    QString read(const QString& systemPath) const {
        QFile f(at(systemPath));
        // An unreadable or missing file reads as an empty string, so callers treat absent and
        // empty files alike.
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll());
    }
    bool exists(const QString& systemPath) const { return QFileInfo::exists(at(systemPath)); }
    QStringList list(const QString& systemPath,
                     QDir::Filters filters = QDir::AllEntries | QDir::System) const {
        // Entries come back sorted by name; "." and ".." are always excluded whatever filters are
        // passed.
        return QDir(at(systemPath)).entryList(filters | QDir::NoDotAndDotDot, QDir::Name);
    }
    // The target of a symbolic link as it is written (a /proc/PID/fd entry names the system path).
    QString linkText(const QString& treePath) const {
        // Takes a path already inside the tree, unlike the other members. One byte is kept spare
        // in the buffer, and the length from readlink sizes the QByteArray, so no terminator is
        // needed. An error (-1) or an empty target yields an empty string.
        char buf[4096];
        const ssize_t n = ::readlink(QFile::encodeName(treePath).constData(), buf, sizeof buf - 1);
        return n > 0 ? QFile::decodeName(QByteArray(buf, int(n))) : QString();
    }
    // A symbolic link followed inside the tree (sysfs links are relative).
    QString resolved(const QString& systemPath) const {
        // Returns an empty string when the link or its target does not exist inside the tree.
        return QFileInfo(at(systemPath)).canonicalFilePath();
    }

private:
    QString m_root;
};

// A group's name and the login names listed as its members in the group file.
struct Account {
    QString name;
    QSet<QString> members;
};

// Group and user names by id, from the tree's account files.
struct Accounts {
    QMap<gid_t, Account> groups;
    QMap<uid_t, QString> users;

    // Group lines need four colon-separated fields (name:password:gid:members); lines with fewer
    // fields or a non-numeric gid are skipped.
    explicit Accounts(const Tree& tree) {
        for (const QString& line : tree.read("/etc/group").split('\n')) {
            const QStringList f = line.split(':');
            if (f.size() < 4) continue;
            bool ok = false;
            const gid_t gid = f[2].toUInt(&ok);
            if (!ok) continue;
            Account a{f[0], {}};
            for (const QString& m : f[3].split(',', Qt::SkipEmptyParts))
                a.members.insert(m.trimmed());
            // QMap::insert replaces an existing key, so when two group lines share a gid, the
            // later line wins.
            groups.insert(gid, a);
        }
        for (const QString& line : tree.read("/etc/passwd").split('\n')) {
            const QStringList f = line.split(':');
            bool ok = false;
            if (f.size() >= 4) {
                const uid_t uid = f[2].toUInt(&ok);
                // Here the first passwd line for a uid is kept, the opposite of the group table.
                if (ok && !users.contains(uid)) users.insert(uid, f[0]);
            }
        }
    }
    QString groupName(gid_t gid) const {
        // Unknown ids print as their number, e.g. gid 20 with no group line gives "20".
        return groups.contains(gid) ? groups[gid].name : QString::number(gid);
    }
    QString userName(uid_t uid) const { return users.value(uid, QString::number(uid)); }
};

// What udev recorded about a device: its properties and tags (/run/udev/data/cMAJOR:MINOR).
struct UdevRecord {
    bool known = false;
    bool mmIgnore = false;
    bool uaccess = false;
};

// The tty's sysfs "dev" file gives "MAJOR:MINOR", e.g. "188:0", which names the record
// /run/udev/data/c188:0. Without a record, known stays false and the other flags are meaningless.
UdevRecord udevRecord(const Tree& tree, const QString& name) {
    UdevRecord r;
    const QString dev = tree.read("/sys/class/tty/" + name + "/dev").trimmed();
    if (dev.isEmpty() || !tree.exists("/run/udev/data/c" + dev)) return r;
    r.known = true;
    for (const QString& line : tree.read("/run/udev/data/c" + dev).split('\n')) {
        // "E:" lines are udev properties. "G:" and "Q:" lines are tags, and either one carrying
        // uaccess counts.
        if (line == "E:ID_MM_DEVICE_IGNORE=1") r.mmIgnore = true;
        if (line == "G:uaccess" || line == "Q:uaccess") r.uaccess = true;
    }
    return r;
}

// The udev rule files by name, the one in force for each name.
QMap<QString, QString> udevRuleFiles(const Tree& tree) {
    // kRuleDirs is walked in order and QMap::insert overwrites, so a file of the same name in a
    // later folder, e.g. /etc/udev/rules.d, replaces the path from an earlier one.
    QMap<QString, QString> files;
    for (const QString& dir : kRuleDirs)
        for (const QString& f : tree.list(dir, QDir::Files | QDir::System))
            files.insert(f, dir + '/' + f);
    return files;
}

struct Process {
    int pid = 0;
    QString name;
};

// The result of one pass over /proc: ModemManager processes, device paths open in any readable
// process, and whether some processes' fd folders could not be read.
struct ProcessScan {
    QList<Process> modemManager;
    QMap<QString, QList<Process>> openDevices; // "/dev/ttyUSB0" -> processes holding it
    bool someUnreadable = false;
};

ProcessScan scanProcesses(const Tree& tree) {
    ProcessScan scan;
    // Only on the live system can this program's own pid be recognised and skipped, so its own
    // open files are not reported. In a copied tree, -1 matches no pid.
    const int self = tree.isSystem() ? int(::getpid()) : -1;
    for (const QString& entry : tree.list("/proc", QDir::Dirs)) {
        bool ok = false;
        const int pid = entry.toInt(&ok);
        // Non-numeric /proc entries such as "self" or "sys" are skipped.
        if (!ok || pid == self) continue;
        const Process p{pid, tree.read("/proc/" + entry + "/comm").trimmed()};
        // A ModemManager process is recorded even when its fd folder is unreadable, because the
        // name check comes first.
        if (p.name == "ModemManager") scan.modemManager << p;
        const QString fdDir = "/proc/" + entry + "/fd";
        if (!QFileInfo(tree.at(fdDir)).isReadable()) {
            scan.someUnreadable = true;
            // Skipping this process leaves its open devices unknown; the flag later produces a
            // note for non-root users.
            continue;
        }
        QSet<QString> seen;
        for (const QString& fd : tree.list(fdDir)) {
            const QString target = tree.linkText(tree.at(fdDir + '/' + fd));
            // The per-process set lists a process once per device, even when it holds that device
            // on several descriptors.
            if (target.startsWith("/dev/") && !seen.contains(target)) {
                seen.insert(target);
                scan.openDevices[target] << p;
            }
        }
    }
    return scan;
}

// Natural order of the program's port list: ttyUSB, ttyACM, rfcomm, each by number.
bool deviceBefore(const QString& a, const QString& b) {
    // Only names already matched by kSerialName reach here, so both captures are present.
    const auto ma = kSerialName.match(a), mb = kSerialName.match(b);
    const QStringList kinds = {"ttyUSB", "ttyACM", "rfcomm"};
    const int ka = int(kinds.indexOf(ma.captured(1))), kb = int(kinds.indexOf(mb.captured(1)));
    if (ka != kb) return ka < kb;
    // Numbers compare as integers, so ttyUSB2 sorts before ttyUSB10, where a text comparison would
    // put ttyUSB10 first.
    return ma.captured(2).toInt() < mb.captured(2).toInt();
}

// Renders the user, group and other bits, e.g. 0660 becomes "rw-rw----". Special bits are ignored.
QString modeText(unsigned mode) {
    QString s;
    for (int shift : {6, 3, 0}) {
        s += (mode >> shift) & 4 ? 'r' : '-';
        s += (mode >> shift) & 2 ? 'w' : '-';
        s += (mode >> shift) & 1 ? 'x' : '-';
    }
    return s;
}

// Follows the kernel's order: once the user owns the file, only the owner bits count, even if the
// group or other bits would allow access. The same holds for a matching group. Both read and write
// are required. Root always passes.
bool modeAllows(const struct stat& st, const DoctorUser& user) {
    if (user.uid == 0) return true;
    if (st.st_uid == user.uid) return (st.st_mode & 0600) == 0600;
    if (user.groups.contains(st.st_gid)) return (st.st_mode & 0060) == 0060;
    return (st.st_mode & 0006) == 0006;
}

QString processList(const QList<Process>& ps) {
    QStringList parts;
    for (const Process& p : ps)
        parts << QStringLiteral("%1 (pid %2)")
                     .arg(p.name.isEmpty() ? doctorText("msgCliDocAProcess", QStringLiteral("egy folyamat"))
                                           : p.name)
                     .arg(p.pid);
    return parts.join(", ");
}

// Shared read-only state for examining every device. tree and user are references, so both must
// outlive the Context.
struct Context {
    const Tree& tree;
    const DoctorUser& user;
    Accounts accounts;
    QMap<QString, QString> rules;
    ProcessScan processes;
    bool ruleInstalled = false;
};

void examineAccess(const Context& cx, SerialDevice& d, const struct stat& st, const UdevRecord& udev) {
    d.canOpen = modeAllows(st, cx.user);
    // Mode bits cannot show access control lists such as those uaccess sets, so the kernel is
    // asked as well. That works only when the examined user is this process and the tree is the
    // live system.
    if (!d.canOpen && cx.user.isThisProcess && cx.tree.isSystem())
        d.canOpen = ::access(QFile::encodeName(d.path).constData(), R_OK | W_OK) == 0;
    if (d.canOpen) return;

    // Whether the driver is one the packaged udev rule covers decides which uaccess explanation
    // applies.
    const bool coveredByRule = kRuleDrivers.contains(d.driver);
    QString uaccess;
    QString fix;
    if (!cx.ruleInstalled) {
        uaccess =
            doctorText("msgCliDocRuleMissing", QStringLiteral("az uaccess szabály (%1) nincs telepítve"))
                .arg(kUdevRuleName);
    } else if (coveredByRule && udev.known && !udev.uaccess) {
        uaccess = doctorText("msgCliDocRuleNotApplied",
                             QStringLiteral("az uaccess szabály még nem lett alkalmazva rá"));
        fix = kUdevTrigger;
    } else if (coveredByRule) {
        uaccess = doctorText("msgCliDocRuleLocalOnly",
                             QStringLiteral("az uaccess szabály csak a gép képernyőjénél bejelentkezett "
                                            "felhasználónak ad hozzáférést (ssh-n át nem)"));
    } else {
        uaccess = doctorText("msgCliDocRuleNoDriver",
                             QStringLiteral("az uaccess szabály nem vonatkozik a meghajtójára (%1)"))
                      .arg(d.driver.isEmpty() ? doctorText("msgCliDocUnknown", QStringLiteral("ismeretlen"))
                                              : d.driver);
    }

    // The group's member list from the group file is used below to tell "not in the group" from
    // "added to the group after this session started".
    const auto group = cx.accounts.groups.constFind(st.st_gid);
    const QString who = doctorText("msgCliDocUser", QStringLiteral("%1 felhasználó")).arg(cx.user.name);
    const QString owned = doctorText("msgCliDocOwned", QStringLiteral("%1 tulajdonosa %2:%3 (%4)"))
                              .arg(d.path, d.owner, d.group, modeText(d.mode));
    Finding f;
    // Without both group read and write bits, joining the group cannot help, so the fix is a
    // chmod. The trigger command, if it was already chosen, takes precedence.
    if ((st.st_mode & 0060) != 0060) {
        f.problem = doctorText("msgCliDocOwnerOnly",
                               QStringLiteral("%1, így csak a tulajdonosa nyithatja meg, és %2"))
                        .arg(owned, uaccess);
        if (fix.isEmpty())
            fix = doctorText(
                      "msgCliDocChmodFix",
                      QStringLiteral("sudo chmod 666 %1   (az adapter következő csatlakoztatásáig érvényes)"))
                      .arg(d.path);
    } else if (group != cx.accounts.groups.cend() && group->members.contains(cx.user.name)) {
        f.problem = doctorText("msgCliDocAddedLater",
                               QStringLiteral("%1; %2 a munkamenet indulása után került a(z) %3 csoportba"))
                        .arg(owned, who, d.group);
        fix = doctorText("msgCliDocNewgrpFix", QStringLiteral("newgrp %1   (vagy ki- és újra bejelentkezés)"))
                  .arg(d.group);
    } else {
        f.problem =
            doctorText("msgCliDocNotInGroup", QStringLiteral("%1; %2 nincs a(z) %3 csoportban, és %4"))
                .arg(owned, who, d.group, uaccess);
        if (fix.isEmpty())
            fix = doctorText("msgCliDocUsermodFix",
                             QStringLiteral("sudo usermod -aG %1 %2   (majd ki- és újra bejelentkezés)"))
                      .arg(d.group, cx.user.name);
    }
    f.fix = fix;
    d.findings << f;
}

// Fills in one device: its by-id links, driver, USB ids, owner and mode, then adds findings for
// access, processes holding it and ModemManager.
SerialDevice examineDevice(const Context& cx, const QString& name) {
    const Tree& tree = cx.tree;
    SerialDevice d;
    d.name = name;
    d.path = "/dev/" + name;

    for (const QString& link : tree.list("/dev/serial/by-id")) {
        const QString target = tree.resolved("/dev/serial/by-id/" + link);
        // Each by-id link is resolved inside the tree, and its target's file name is compared with
        // the device name, e.g. ".../usb-FTDI_x" pointing to ttyUSB0.
        if (QFileInfo(target).fileName() == name) d.byId << "/dev/serial/by-id/" + link;
    }
    // Walking up from the tty's device as udev's DRIVERS does: the USB serial port (whose driver may
    // be named "ch341-uart"), the USB interface (the module's name, "ch341", "cdc_acm") and the USB
    // device, the nearest with USB ids.
    const QString sysRoot = tree.resolved("/sys");
    QString dir = tree.resolved("/sys/class/tty/" + name + "/device");
    QStringList drivers;
    // The walk stops on leaving /sys, after eight levels, or at the first folder holding both
    // idVendor and idProduct, which gives usbId "VID:PID".
    for (int depth = 0; !dir.isEmpty() && dir.startsWith(sysRoot + '/') && depth < 8; ++depth) {
        const QString driver = QFileInfo(QFileInfo(dir + "/driver").canonicalFilePath()).fileName();
        if (!driver.isEmpty()) drivers << driver;
        QFile v(dir + "/idVendor"), p(dir + "/idProduct");
        if (v.open(QIODevice::ReadOnly) && p.open(QIODevice::ReadOnly)) {
            d.usbId =
                QString::fromLatin1(v.readAll().trimmed()) + ':' + QString::fromLatin1(p.readAll().trimmed());
            break;
        }
        dir = QFileInfo(dir).path();
    }
    for (const QString& driver : drivers)
        if (kRuleDrivers.contains(driver)) d.driver = driver;
    if (d.driver.isEmpty()) d.driver = drivers.value(0);

    struct stat st {};
    if (::stat(QFile::encodeName(tree.at(d.path)).constData(), &st) != 0) {
        d.findings << Finding{doctorText("msgCliDocCannotExamine", QStringLiteral("%1 nem vizsgálható (%2)"))
                                  .arg(d.path, qt_error_string(errno)),
                              "ls -l " + d.path};
        // On a failed stat, owner, group and mode stay empty. formatReport then omits the
        // ownership part, and no access or process findings are added.
        return d;
    }
    d.owner = cx.accounts.userName(st.st_uid);
    d.group = cx.accounts.groupName(st.st_gid);
    d.mode = st.st_mode & 07777;
    const UdevRecord udev = udevRecord(tree, name);
    examineAccess(cx, d, st, udev);

    QList<Process> holders = cx.processes.openDevices.value(d.path);
    // A process may open the device through its by-id link instead of /dev, so holders under those
    // names count too. The kill fix names only the first holder's pid.
    for (const QString& id : d.byId)
        holders += cx.processes.openDevices.value(id);
    if (!holders.isEmpty()) {
        d.findings << Finding{
            doctorText("msgCliDocInUse", QStringLiteral("%1 használatban van: %2"))
                .arg(d.path, processList(holders)),
            doctorText("msgCliDocKillFix", QStringLiteral("kill %1   (vagy zárja be azt a programot)"))
                .arg(holders.first().pid)};
    }

    // Only USB devices are considered, and a device udev marked with ID_MM_DEVICE_IGNORE is left
    // alone. This finding is blocking.
    if (!cx.processes.modemManager.isEmpty() && !d.usbId.isEmpty() && !udev.mmIgnore) {
        Finding f;
        f.problem =
            doctorText("msgCliDocModemManager",
                       QStringLiteral("a ModemManager (pid %1) fut, és csatlakoztatáskor AT parancsokkal "
                                      "próbálgathatja ezt: %2 (nincs ID_MM_DEVICE_IGNORE jelölése)"))
                .arg(QString::number(cx.processes.modemManager.first().pid), d.path);
        // The trigger command is enough when the installed rule covers the driver. Otherwise
        // ModemManager itself is stopped.
        f.fix = cx.ruleInstalled && kRuleDrivers.contains(d.driver)
                    ? kUdevTrigger
                    : "sudo systemctl disable --now ModemManager";
        d.findings << f;
    }
    return d;
}

// brltty's udev rule takes CH340 (1a86:7523) and CH341 (1a86:5523) adapters for braille displays.
void examineBrltty(const Context& cx, DoctorReport& report) {
    // The check runs only when a brltty binary exists in either location. Only rule files whose
    // name contains "brltty" are searched, case-insensitively for the ids written as
    // "VENDOR/PRODUCT".
    if (!cx.tree.exists("/usr/bin/brltty") && !cx.tree.exists("/bin/brltty")) return;
    for (auto it = cx.rules.cbegin(); it != cx.rules.cend(); ++it) {
        if (!it.key().contains("brltty")) continue;
        const QString text = cx.tree.read(it.value()).toLower();
        if (text.contains("1a86/7523") || text.contains("1a86/5523")) {
            report.general << Finding{
                doctorText("msgCliDocBrltty",
                           QStringLiteral("a brltty telepítve van, és udev szabálya (%1) "
                                          "lefoglalja a CH340/CH341 USB soros adaptereket, "
                                          "amelyek így csatlakoztatás után azonnal eltűnnek"))
                    .arg(it.value()),
                "sudo apt remove brltty", false};
            // At most one brltty finding is reported. It is a warning (blocking false), so it does
            // not make allUsable fail.
            return;
        }
    }
}

} // namespace

DoctorUser DoctorUser::current() {
    DoctorUser u;
    u.uid = ::getuid();
    u.isThisProcess = true;
    if (const passwd* pw = ::getpwuid(u.uid)) u.name = QString::fromLocal8Bit(pw->pw_name);
    if (u.name.isEmpty()) u.name = QString::number(u.uid);
    // The primary gid comes first. getgroups may or may not include it too, so duplicates are
    // skipped.
    u.groups << ::getgid();
    // The first call only counts the supplementary groups. If the second call fails, got is -1 and
    // the loop adds nothing.
    const int n = ::getgroups(0, nullptr);
    if (n > 0) {
        std::vector<gid_t> gids(static_cast<size_t>(n));
        const int got = ::getgroups(n, gids.data());
        for (int i = 0; i < got; ++i)
            if (!u.groups.contains(gids[size_t(i)])) u.groups << gids[size_t(i)];
    }
    return u;
}

DoctorUser DoctorUser::fromAccountFiles(const QString& root, const QString& name) {
    const Tree tree(root);
    DoctorUser u;
    if (tree.isSystem()) {
        // This system's accounts, also those from a directory service.
        const QByteArray login = name.toLocal8Bit();
        const passwd* pw = ::getpwnam(login.constData());
        // An unknown login returns a user with an empty name, which callers take as "not found".
        if (!pw) return u;
        u.name = name;
        u.uid = pw->pw_uid;
        int count = 64;
        std::vector<gid_t> gids(static_cast<size_t>(count));
        // getgrouplist returns -1 when 64 entries are too few and sets count to the number needed,
        // so the buffer is resized and the call repeated.
        if (::getgrouplist(login.constData(), pw->pw_gid, gids.data(), &count) < 0) {
            gids.resize(static_cast<size_t>(count));
            ::getgrouplist(login.constData(), pw->pw_gid, gids.data(), &count);
        }
        // The loop is bounded by the buffer size as well, in case count exceeds it.
        for (int i = 0; i < count && size_t(i) < gids.size(); ++i)
            if (!u.groups.contains(gids[size_t(i)])) u.groups << gids[size_t(i)];
        return u;
    }
    // passwd fields are name:password:uid:gid, so f[3] is the primary group. The first line with
    // the name is used.
    for (const QString& line : tree.read("/etc/passwd").split('\n')) {
        const QStringList f = line.split(':');
        if (f.size() >= 4 && f[0] == name) {
            u.name = name;
            u.uid = f[2].toUInt();
            u.groups << gid_t(f[3].toUInt());
            break;
        }
    }
    if (u.name.isEmpty()) return u;
    const Accounts accounts(tree);
    for (auto it = accounts.groups.cbegin(); it != accounts.groups.cend(); ++it)
        if (it->members.contains(name) && !u.groups.contains(it.key())) u.groups << it.key();
    return u;
}

bool SerialDevice::usable() const {
    // Warnings (blocking false) do not count, so a device with only warnings is still usable.
    return std::none_of(findings.cbegin(), findings.cend(), [](const Finding& f) { return f.blocking; });
}

bool DoctorReport::allUsable() const {
    // An empty device list is never "all usable", and a blocking general finding, e.g. no adapter
    // found, also fails it.
    return !devices.isEmpty() && unusableCount() == 0 &&
           std::none_of(general.cbegin(), general.cend(), [](const Finding& f) { return f.blocking; });
}

int DoctorReport::unusableCount() const {
    return int(
        std::count_if(devices.cbegin(), devices.cend(), [](const SerialDevice& d) { return !d.usable(); }));
}

DoctorReport examineSerialPorts(const QString& root, const DoctorUser& user) {
    const Tree tree(root);
    // Members are initialised in declaration order. ruleInstalled starts false and is set just
    // below from the rule files in force.
    Context cx{tree, user, Accounts(tree), udevRuleFiles(tree), scanProcesses(tree), false};
    cx.ruleInstalled = cx.rules.contains(kUdevRuleName);

    DoctorReport report;
    QStringList names;
    // Device nodes are character devices, which the System filter lets QDir list alongside files.
    for (const QString& entry : tree.list("/dev", QDir::Files | QDir::System))
        if (kSerialName.match(entry).hasMatch()) names << entry;
    std::sort(names.begin(), names.end(), deviceBefore);
    for (const QString& name : names)
        report.devices << examineDevice(cx, name);

    // With no device at all, a blocking general finding suggests watching the kernel log while
    // plugging in the adapter.
    if (names.isEmpty()) {
        report.general << Finding{
            doctorText(
                "msgCliDocNoAdapter",
                QStringLiteral("nem található soros adapter (/dev/ttyUSB*, /dev/ttyACM*, /dev/rfcomm*)")),
            doctorText("msgCliDocDmesgFix", QStringLiteral("sudo dmesg --follow   (majd csatlakoztassa az "
                                                           "adaptert, és figyelje, mit ír a kernel)"))};
    }
    examineBrltty(cx, report);
    if (!cx.processes.modemManager.isEmpty())
        report.notes << doctorText("msgCliDocMmRunning", QStringLiteral("a ModemManager fut (pid %1); %2"))
                            .arg(QString::number(cx.processes.modemManager.first().pid),
                                 cx.ruleInstalled
                                     ? doctorText("msgCliDocRuleKeepsOff",
                                                  QStringLiteral("a(z) %1 távol tartja az általa lefedett "
                                                                 "adapterektől"))
                                           .arg(kUdevRuleName)
                                     : doctorText("msgCliDocRuleNotInstalled",
                                                  QStringLiteral("a(z) %1 nincs telepítve"))
                                           .arg(kUdevRuleName));
    // Root can read every process's fd folder, so the note is only added for other users.
    if (cx.processes.someUnreadable && user.uid != 0)
        report.notes << doctorText(
            "msgCliDocOtherUsers",
            QStringLiteral("a többi felhasználó folyamatainak nyitott fájljai nincsenek "
                           "ellenőrizve (sudo-val láthatók)"));
    // All texts are built during examination, so setDoctorLanguage must be called before this
    // function to affect them.
    return report;
}

// For each device, writes a header line with its path and any driver, USB id and ownership, then
// indented by-id links, an "usable" line when no blocking finding exists, and each finding with
// its fix below it. General findings and notes follow without indent.
QString formatReport(const DoctorReport& report) {
    QString out;
    const auto finding = [&out](const Finding& f, const QString& indent) {
        out += indent +
               (f.blocking ? doctorText("msgCliDocProblem", QStringLiteral("probléma: %1"))
                           : doctorText("msgCliDocWarning", QStringLiteral("figyelmeztetés: %1")))
                   .arg(f.problem) +
               '\n';
        // The fix is printed even when empty, as in a finding that carries no command.
        out += indent + "  " + doctorText("msgCliDocFix", QStringLiteral("javítás: %1")).arg(f.fix) + '\n';
    };
    for (const SerialDevice& d : report.devices) {
        QStringList about;
        if (!d.driver.isEmpty()) about << d.driver;
        if (!d.usbId.isEmpty()) about << "USB " + d.usbId;
        if (!d.group.isEmpty()) about << d.owner + ':' + d.group + ' ' + modeText(d.mode);
        out += d.path + (about.isEmpty() ? QString() : "  (" + about.join(", ") + ")") + '\n';
        for (const QString& id : d.byId)
            out += "  " + id + '\n';
        if (d.usable())
            out += "  " + doctorText("msgCliDocUsable", QStringLiteral("rendben: használható")) + '\n';
        for (const Finding& f : d.findings)
            finding(f, "  ");
    }
    for (const Finding& f : report.general)
        finding(f, "");
    for (const QString& n : report.notes)
        out += doctorText("msgCliDocNote", QStringLiteral("megjegyzés: %1")).arg(n) + '\n';
    return out;
}

// Mirrors formatReport as JSON. "usable" and "ok" are computed here from the findings rather than
// stored.
QJsonObject reportJson(const DoctorReport& report) {
    const auto findings = [](const QList<Finding>& list) {
        QJsonArray a;
        for (const Finding& f : list)
            a.append(QJsonObject{{"problem", f.problem}, {"fix", f.fix}, {"blocking", f.blocking}});
        return a;
    };
    QJsonArray devices;
    for (const SerialDevice& d : report.devices) {
        devices.append(QJsonObject{{"path", d.path},
                                   {"byId", QJsonArray::fromStringList(d.byId)},
                                   {"driver", d.driver},
                                   {"usbId", d.usbId},
                                   {"owner", d.owner},
                                   {"group", d.group},
                                   {"mode", QString::number(d.mode, 8)},
                                   {"canOpen", d.canOpen},
                                   {"usable", d.usable()},
                                   {"findings", findings(d.findings)}});
    }
    return QJsonObject{{"devices", devices},
                       {"general", findings(report.general)},
                       {"notes", QJsonArray::fromStringList(report.notes)},
                       {"ok", report.allUsable()}};
}

// Affects only texts built afterwards. Reports already built keep the language they were made in.
void setDoctorLanguage(const QString& code) {
    doctorLanguage() = code;
}

} // namespace kt::cli
