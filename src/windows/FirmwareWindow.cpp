/*
 * Drives the firmware window over the engine's firmware form model. Opening identifies the
 * processor, and each change of Label2 re-titles Button1 with the stored image's label. "Download
 * Start" copies that image into the engine's buffer and starts the engine's download. The engine
 * answers through Timer1's flag, the failed callback and versionReceived, after which either the
 * voice menu upload or CheckBox1 ends the flow.
 */
#include "windows/FirmwareWindow.h"

#include "form/Dialogs.h"
#include "form/FormModel.h"
#include "form/Settings.h"
#include "module/config/ModuleData.h"
#include "module/engine/Engine.h"
#include "module/engine/FirmwareStore.h"
#include "windows/VoicePage.h"

#include <QFileInfo>

namespace kt {

FirmwareWindow::FirmwareWindow(Engine& engine, Dialogs& dialogs, SettingsStore& settings, VoicePage* voice,
                               QObject* parent)
    : QObject(parent), m_engine(engine), m_dialogs(dialogs), m_settings(settings), m_voice(voice) {
    // The form's Timer1 is only a flag that the engine switches; this QTimer does the ticking, one
    // progress step every 300 ms.
    m_timer1.setInterval(300);
    connect(&m_timer1, &QTimer::timeout, this, &FirmwareWindow::progressTick);
    // The caption is read once, so showCaption always appends the label to the plain caption and
    // never to one that already carries a label.
    m_buttonCaption = form().caption("Button1");
    // The engine switches the window's Timer1 on for the FPGA load.
    connect(&form(), &FormModel::changed, this, [this](const QString& name) {
        if (name != QLatin1String("Timer1")) return;
        if (form().enabled("Timer1") && !m_timer1.isActive()) m_timer1.start();
        if (!form().enabled("Timer1")) m_timer1.stop();
    });
    // The identification names the processor: "Download Start" then names that processor's image.
    connect(&form(), &FormModel::changed, this, [this](const QString& name) {
        if (name == QLatin1String("Label2")) showCaption();
    });
    connect(&m_engine, &Engine::versionReceived, this, &FirmwareWindow::onVersion);
    m_engine.firmware.failed = [this](const QString& text) { finish(false, text); };
    connect(&form(), &FormModel::clicked, this, [this](const QString& name) {
        if (name == QLatin1String("Button1"))
            downloadStart();
        else if (name == QLatin1String("DownloadOLDfirmware1"))
            downloadStart(true);
        else if (name == QLatin1String("BitBtn3"))
            exit();
        else if (name == QLatin1String("Button2"))
            voiceMenu();
    });
}

FormModel& FirmwareWindow::form() {
    return m_engine.firmware.window;
}

QString FirmwareWindow::storedLabel() const {
    const int code = m_engine.firmware.processorCode;
    if (code < 10 || code > 14) return {};
    const FirmwareStore store(FirmwareStore::folderFrom(m_settings));
    if (const auto e = store.entry(code)) return e->label;
    return {};
}

void FirmwareWindow::showCaption() {
    const QString label = storedLabel();
    form().setCaption("Button1", label.isEmpty() ? m_buttonCaption : m_buttonCaption + " (" + label + ")");
}

bool FirmwareWindow::downloading() const {
    const FirmwareDownload& fw = m_engine.firmware;
    const int c = m_engine.currentCommand;
    // Besides the local flag, each of these counts as a running download: commands 1100 to 1102,
    // command 99 inside the firmware flow, and 1000 or 1001 during a firmware voice upload.
    return m_downloading || (c >= 1100 && c <= 1102) || (fw.firmwareFlow && c == 99) ||
           (m_engine.voice.forFirmware && (c == 1000 || c == 1001));
}

void FirmwareWindow::open() {
    if (!downloading()) identify();
    showWindow();
}

void FirmwareWindow::identify() {
    m_engine.firmware.processorCode = 0; // named again by this identification
    showCaption();
    openFirmwareWindow(m_engine);
}

void FirmwareWindow::showWindow() {
    if (!m_shown) {
        m_shown = true;
        emit shownChanged(true);
    }
}

void FirmwareWindow::openForFpga(bool variantB) {
    if (!downloading()) {
        // Neither the FPGA load nor the identification starts while a download runs, and the
        // window is shown either way.
        startFpgaLoad(m_engine, variantB, 20);
        identify();
    }
    showWindow();
}

void FirmwareWindow::fpgaTest() {
    if (downloading()) return;
    m_engine.firmware.fpgaVariantB = false;
    m_engine.currentCommand = 1102;
    // The frame goes out at once, so the port must be open first.
    m_engine.openPortNow();
    m_engine.runCommandStep();
}

bool FirmwareWindow::downloadStart(bool force) {
    FirmwareDownload& fw = m_engine.firmware;
    if (downloading()) return false; // a second start would cut the running one
    // force skips only the Button1 enabled check; a processor code from 10 to 14 and a loadable
    // image are still required.
    if (!force && !form().enabled("Button1")) return false;
    const int code = fw.processorCode;
    if (code < 10 || code > 14) {
        m_dialogs.message(QStringLiteral("FAULT FIRMWARE"));
        return false;
    }
    QString error;
    const auto image = FirmwareStore(FirmwareStore::folderFrom(m_settings))
                           .load(code, &error, [this](i18n::MessageKey k, const QString& hu) {
                               return m_engine.msg(k, hu);
                           });
    if (!image) {
        m_dialogs.message(error);
        return false;
    }
    // The buffer keeps its size: it is filled with 0xFF and the loaded image then overwrites its
    // start, so every byte past the image stays 0xFF.
    fw.image.fill(char(0xFF));
    fw.image.replace(0, image->size(), *image);
    // The flag is set before the start, so a failure the engine reports during
    // startFirmwareDownload already reaches finish, which ignores calls while the flag is false.
    m_downloading = true;
    startFirmwareDownload(m_engine);
    return true;
}

void FirmwareWindow::exit() {
    if (m_engine.firmware.firmwareFlow || downloading()) {
        // The flag is cleared before finish, so a later version answer returns early in onVersion
        // and does not go on to the voice menu.
        m_engine.firmware.firmwareFlow = false;
        finish(false, QStringLiteral("stopped"));
        // Stopped while its command still runs: the voice menu's upload hides its gauge and goes back
        // to the normal rate, so the next download starts from a clean state.
        stopVoiceUpload(m_engine);
    }
    m_engine.currentCommand = 0;
    close();
}

bool FirmwareWindow::confirmLeave() {
    if (!downloading()) return true;
    return m_dialogs.question(
        m_engine.msg("msgStopFirmwareDownload", QStringLiteral("Fut a firmware letöltés. Leállítja?")));
}

void FirmwareWindow::leave() {
    if (downloading())
        exit();
    else
        close();
}

void FirmwareWindow::close() {
    m_timer1.stop();
    // Disabling Timer1 in the form too keeps the changed handler from starting the QTimer again.
    form().setEnabled("Timer1", false);
    form().setValue("ProgressBar1", 0);
    if (m_shown) {
        m_shown = false;
        emit shownChanged(false);
    }
}

void FirmwareWindow::progressTick() {
    const int v = form().value("ProgressBar1") + 1;
    form().setValue("ProgressBar1", v);
    // Ticking stops at whichever comes first, 256 or the bar's maximum: with a maximum of 100 the
    // bar is full after 100 ticks, about 30 seconds.
    if (v >= 256 || v >= form().control("ProgressBar1").max) {
        m_timer1.stop();
        form().setEnabled("Timer1", false);
    }
}

void FirmwareWindow::voiceMenu() {
    FirmwareDownload& fw = m_engine.firmware;
    m_engine.voice.firmwareVoiceDone = [this] {
        const bool ok = !m_engine.voice.failed;
        close();
        finish(ok, ok ? QString() : QStringLiteral("ERROR_WAV_UPload"));
    };
    m_engine.voice.progressed = [this] {
        if (m_engine.voice.forFirmware) form().setValue("ProgressBar1", form().value("ProgressBar1") + 1);
    };
    form().setCaption("Label1", QStringLiteral("Download VOICE MENU"));
    m_timer1.stop();
    form().setEnabled("Timer1", false);
    if (!m_voice || !m_voice->uploadMenu(true)) {
        fw.firmwareFlow = false;
        close();
        finish(false, QStringLiteral("voice menu not sent"));
        return;
    }
    QFileInfo info(m_voice->menuFile());
    // The bar takes one step per 256 bytes of the menu file, so a 51200-byte file gives a range of
    // 0 to 200.
    form().setRange("ProgressBar1", 0, int(info.size() / 256));
    form().setValue("ProgressBar1", 0);
}

void FirmwareWindow::onVersion() {
    FirmwareDownload& fw = m_engine.firmware;
    const int pending = m_engine.module().pendingAction;
    // This acts only inside the firmware flow and only when pendingAction is neither 0 nor 1.
    if (!fw.firmwareFlow || pending == 0 || pending == 1) return;
    fw.firmwareFlow = false;
    if (form().checked("CheckBox1")) {
        close();
        finish(true, QString());
        return;
    }
    voiceMenu();
}

void FirmwareWindow::finish(bool ok, const QString& text) {
    // Only the first finish of a download emits; a later call, such as the voice upload ending
    // after an exit, is ignored.
    if (!m_downloading) return;
    m_downloading = false;
    emit finished(ok, text);
}

} // namespace kt
