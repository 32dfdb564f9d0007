/*
 * Translates between COM names and serial device paths. PortMap keeps number-to-device entries:
 * explicit "n=device" specs go in first, then addDevices gives each remaining device the lowest
 * free number, in sortedDevices order. PortMap::system builds a fresh map from the environment,
 * the settings spec and detection on every call, and device() looks names up in it; paths pass
 * through unchanged.
 */
#include "link/PortNames.h"

#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QSet>
#include <algorithm>

namespace kt {

namespace {

const QString kLongPrefix = QStringLiteral("\\\\.\\");

int deviceClass(const QString& path) {
    const QString base = path.section('/', -1);
    if (base.startsWith("ttyUSB")) return 0;
    if (base.startsWith("ttyACM")) return 1;
    if (base.startsWith("rfcomm")) return 2;
    return 3;
}

// Name without its trailing number, and the number (-1 when none), for a natural order.
std::pair<QString, int> splitNumber(const QString& path) {
    // The lazy prefix and the digits anchored at the end split "/dev/ttyUSB10" into "/dev/ttyUSB"
    // and 10.
    static const QRegularExpression re(QStringLiteral("^(.*?)(\\d+)$"));
    const auto m = re.match(path);
    if (!m.hasMatch()) return {path, -1};
    return {m.captured(1), m.captured(2).toInt()};
}

} // namespace

int comNumber(const QString& name) {
    QString s = name.trimmed();
    if (s.startsWith(kLongPrefix)) s = s.mid(kLongPrefix.size());
    if (!s.startsWith("COM", Qt::CaseInsensitive)) return 0;
    bool ok = false;
    const int n = s.mid(3).toInt(&ok);
    // The digits must be the number's canonical form: "COM07", "COM0" and "COM3x" all give 0.
    return ok && n > 0 && s.mid(3) == QString::number(n) ? n : 0;
}

QString comName(int number) {
    // Numbers of 9 or below, including zero or negatives, keep the short form; comName(12) gives
    // "\\.\COM12".
    return number <= 9 ? QStringLiteral("COM%1").arg(number)
                       : kLongPrefix + QStringLiteral("COM%1").arg(number);
}

QString shortPortName(const QString& name) {
    return name.startsWith(kLongPrefix) ? name.mid(kLongPrefix.size()) : name;
}

QStringList sortedDevices(QStringList devices) {
    // Compares by device class, then by prefix, then numerically, so ttyUSB2 sorts before
    // ttyUSB10; a name with no trailing number (-1) sorts before the numbered names with the same
    // prefix.
    std::stable_sort(devices.begin(), devices.end(), [](const QString& a, const QString& b) {
        const int ca = deviceClass(a), cb = deviceClass(b);
        if (ca != cb) return ca < cb;
        const auto [na, ia] = splitNumber(a);
        const auto [nb, ib] = splitNumber(b);
        if (na != nb) return na < nb;
        return ia < ib;
    });
    return devices;
}

void PortMap::addEntries(const QString& spec) {
    for (const QString& part : spec.split(';', Qt::SkipEmptyParts)) {
        const int eq = part.indexOf('=');
        // Skips parts with no '=' and parts that begin with it.
        if (eq <= 0) continue;
        bool ok = false;
        const QString key = part.left(eq).trimmed();
        int n = key.toInt(&ok);
        if (!ok) n = comNumber(key);
        const QString dev = part.mid(eq + 1).trimmed();
        // The first entry for a number wins, so KT_COM_MAP, added before the settings spec,
        // overrides it.
        if (n <= 0 || dev.isEmpty() || m_map.contains(n)) continue;
        m_map[n] = dev;
    }
}

void PortMap::addDevices(const QStringList& devices) {
    QSet<QString> taken;
    for (const auto& d : m_map)
        taken.insert(d);
    // With entries 1 and 3 already taken, ttyUSB0 and ttyUSB1 get 2 and 4.
    int next = 1;
    for (const QString& dev : sortedDevices(devices)) {
        if (taken.contains(dev)) continue;
        while (m_map.contains(next))
            ++next;
        m_map[next] = dev;
        taken.insert(dev);
    }
}

void PortMap::addDetected() {
    QStringList devices;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        devices << info.systemLocation();
    addDevices(devices);
}

PortMap PortMap::system(const QString& settingsSpec) {
    PortMap map;
    map.addEntries(qEnvironmentVariable("KT_COM_MAP"));
    map.addEntries(settingsSpec);
    map.addDetected();
    return map;
}

QString resolvePortName(const QString& portName, const QString& settingsSpec) {
    const QString name = portName.trimmed();
    // A path returns before the map is built, so no device detection runs.
    return name.startsWith('/') ? name : PortMap::system(settingsSpec).device(name);
}

QString PortMap::device(const QString& portName) const {
    const QString name = portName.trimmed();
    if (name.startsWith('/')) return name;
    const int n = comNumber(name);
    return n > 0 ? m_map.value(n) : QString();
}

} // namespace kt
