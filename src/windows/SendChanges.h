#pragma once
// "Változások küldése" (BitBtn21) of the module window: sends only the pages (byte-wise firmware: the
// bytes) whose contents differ from what the module holds according to the window's last full read or
// write, then reads them back. The full "Elküldés" stays as it is.
//
// The baseline is the image of the last read or write that ended well in this window (or of the last
// change sent since). Without one the button is disabled, and the baseline is dropped after any
// transfer that failed, a lost port, or a version answer of another product or firmware: the window
// no longer knows what the module holds.

#include "module/config/LiveChange.h"

#include <QByteArray>
#include <QObject>

namespace kt {

class Engine;
struct ModuleData;

class SendChanges : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kButton = "BitBtn21";

    SendChanges(Engine& engine, ModuleData& module, QObject* parent = nullptr);

    bool hasBaseline() const { return !m_baseline.isEmpty(); }
    // The units the button would send now (the settings encoded into the image first).
    QList<MemoryUnit> pendingUnits();
    // The button: asks as "Elküldés" asks, then writes the changed units and reads them back. With
    // nothing changed it only says so in the status bar.
    void send();

private:
    void record(bool verified);
    void takeBaseline(const QByteArray& image);
    void dropBaseline();
    void updateButton();

    Engine& m_engine;
    ModuleData& m_module;
    QByteArray m_baseline;
    int m_product = 0;
    int m_firmware = 0;
    bool m_sending = false;
    QList<MemoryUnit> m_units; // what the change under way sends
};

} // namespace kt
