/*
 * Keeps a baseline copy of the module image as this window last knew it to be and uses it to send
 * only what changed. Full reads and writes, and a finished live write started here, set the
 * baseline. A failed transfer, a lost port, or a version answer for another product or firmware
 * drops it. send encodes the current settings, compares the image with the baseline over the units
 * a full write would cover, and passes the differing units to startLiveWrite. The outcome goes to
 * recordLiveChange, and the button's enabled state is worked out again on every baseline change
 * and whenever BitBtn1 changes.
 */
#include "windows/SendChanges.h"

#include "form/Dialogs.h"
#include "form/FormModel.h"
#include "form/Settings.h"
#include "link/CommPort.h"
#include "module/config/ModuleData.h"
#include "module/engine/Engine.h"

namespace kt {

SendChanges::SendChanges(Engine& engine, ModuleData& module, QObject* parent)
    : QObject(parent), m_engine(engine), m_module(module) {
    connect(&engine, &Engine::fullReadDone, this, [this] { takeBaseline(m_module.imageBuffer); });
    connect(&engine, &Engine::fullWriteDone, this, [this] { takeBaseline(m_module.imageBuffer); });
    connect(&engine, &Engine::liveWriteDone, this, [this] {
        // m_sending tells a live write started by send from one started elsewhere, which leaves
        // the baseline alone.
        if (!m_sending) return;
        m_sending = false;
        record(true);
        // The new baseline is the image the engine sent, not the window's current buffer.
        takeBaseline(m_engine.sentImage);
    });
    // A change that failed half-way is recorded with what reached the module; the window no longer
    // knows what the module holds.
    connect(&engine, &Engine::transferFinished, this, [this](bool ok) {
        if (ok) return;
        // A partial record is written only when some units reached the module; it is marked
        // unverified.
        if (m_sending && !m_engine.liveWritten.isEmpty()) record(false);
        dropBaseline();
    });
    connect(&engine.port(), &CommPort::deviceLost, this, [this] { dropBaseline(); });
    connect(&engine, &Engine::versionReceived, this, [this](int firmware) {
        // A version answer without a baseline changes nothing; otherwise it is compared with the
        // product and firmware stored by takeBaseline.
        if (hasBaseline() && (firmware != m_firmware || m_module.productCode != m_product)) dropBaseline();
    });
    // The button follows the transfer buttons, which the engine disables while it works.
    connect(&module.form, &FormModel::changed, this, [this](const QString& name) {
        // The engine enabling or disabling BitBtn1 reaches this button through this handler.
        if (name == QLatin1String("BitBtn1")) updateButton();
    });
    updateButton();
}

void SendChanges::record(bool verified) {
    LiveChangeRecord r = makeLiveChangeRecord(m_baseline, m_engine.sentImage, m_engine.liveWritten);
    r.product = m_module.productCode;
    r.firmware = m_module.firmwareVersion;
    r.port = m_engine.port().deviceName();
    r.verified = verified;
    recordLiveChange(r);
}

void SendChanges::takeBaseline(const QByteArray& image) {
    m_baseline = image;
    m_product = m_module.productCode;
    m_firmware = m_module.firmwareVersion;
    updateButton();
}

void SendChanges::dropBaseline() {
    m_sending = false;
    m_baseline.clear();
    updateButton();
}

void SendChanges::updateButton() {
    FormModel& f = m_module.form;
    if (!f.has(kButton)) return;
    // All three must hold: a baseline exists, the transfer buttons are enabled and the engine is
    // idle (command 0).
    f.setEnabled(kButton, hasBaseline() && f.enabled("BitBtn1") && m_engine.currentCommand == 0);
}

QList<MemoryUnit> SendChanges::pendingUnits() {
    if (!hasBaseline()) return {};
    // Both hooks are optional and run in this order, so imageBuffer reflects the form before the
    // comparison.
    if (m_engine.beforeEncode) m_engine.beforeEncode();
    if (m_engine.encodeImage) m_engine.encodeImage(m_module);
    // The Contact ID table travels as with "Elküldés": outside the service mode always.
    const bool table = m_module.form.checked("CheckBox14") ||
                       m_engine.settings().read("mode") != QLatin1String(KT_SERVICE_MODE_CODE);
    return changedUnits(m_baseline, m_module.imageBuffer,
                        fullWriteUnits(m_module.productCode, m_module.firmwareVersion, table));
}

void SendChanges::send() {
    // Without a baseline or while a command is running, the click is ignored without a message.
    if (!hasBaseline() || m_engine.currentCommand != 0) return;
    if (!m_module.confirmationsOff &&
        !m_engine.dialogs().question(
            m_engine.msg("msgConfirmSend", QStringLiteral("Biztosan el akarja küldeni az adatokat?"))))
        return;
    m_units = pendingUnits();
    if (m_units.isEmpty()) {
        // m_sending stays false here, so no change is recorded when nothing differs.
        m_engine.setPanel(3, m_engine.msg("msgLiveNoChanges", QStringLiteral("Nincs elküldendő változás.")));
        return;
    }
    // m_sending is set before the write starts so that the engine's done and failure signals find
    // it set.
    m_sending = true;
    m_engine.startLiveWrite(m_units, true);
}

} // namespace kt
