#pragma once
// Port names: the stored forms ("COM3", "\\.\COM12") and the serial devices they stand for.
//
// The settings and the windows keep the COM names the protocol tools have always used. On this
// platform a COM number maps to a device:
//  1. explicit entries, from the environment variable KT_COM_MAP and from the "portmap" setting, in
//     the form "3=/dev/ttyUSB0;12=/dev/serial/by-id/usb-FTDI_...", so a user can pin an adapter to a
//     number (a by-id path stays the same whichever socket the adapter is plugged into);
//  2. the serial devices present, in a fixed order: USB adapters (ttyUSB), modems and CDC devices
//     (ttyACM), Bluetooth links (rfcomm), then the rest, each by number; they take the COM numbers not
//     taken by an explicit entry, lowest first. While the same adapters are plugged in, the numbers
//     stay the same.
// A device path (anything starting with "/") is used as it stands wherever a port name is accepted.

#include <QMap>
#include <QString>

namespace kt {

// The COM number of "COM7", "com7" or "\\.\COM12"; 0 when the name is not a COM name.
int comNumber(const QString& name);
// "COM" and the number for 1 to 9, the long form "\\.\COM" and the number for 10 and above.
QString comName(int number);
// Removes the "\\.\" prefix of the long form, for display.
QString shortPortName(const QString& name);

class PortMap {
public:
    // Explicit entries from "n=device;n=device" (blank or malformed entries are skipped).
    void addEntries(const QString& spec);
    void setEntry(int number, const QString& device) { m_map[number] = device; }
    // Fills the numbers not taken yet with the devices present on the system.
    void addDetected();
    void addDevices(const QStringList& devices); // the same with a given list (tests)

    // The map of the program: KT_COM_MAP, then `settingsSpec` (the "portmap" setting), then detection.
    static PortMap system(const QString& settingsSpec = {});

    // The device for a port name: a path as it stands, a COM name through the map, "" when unmapped.
    QString device(const QString& portName) const;
    QString device(int number) const { return m_map.value(number); }
    const QMap<int, QString>& entries() const { return m_map; }

private:
    QMap<int, QString> m_map;
};

// The device for a port name with the program's map; a device path is taken as it stands without
// looking at the system's devices.
QString resolvePortName(const QString& portName, const QString& settingsSpec = {});

// Sorts device paths in the order the detection assigns them (ttyUSB, ttyACM, rfcomm, others; numbers
// numerically).
QStringList sortedDevices(QStringList devices);

} // namespace kt
