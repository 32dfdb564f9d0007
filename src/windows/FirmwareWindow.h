#pragma once
// The firmware window TQ7Form9 without widgets: opening (processor identification), "Download Start"
// with the image from the firmware store, the downgrade item, "Kilépés", the FPGA progress and the
// voice menu that follows the version query. The engine does the protocol and writes the window's
// labels and progress bar into its form model (Engine::firmware.window).

#include <QObject>
#include <QString>
#include <QTimer>

namespace kt {

class Dialogs;
class Engine;
class FormModel;
class SettingsStore;
class VoicePage;

class FirmwareWindow : public QObject {
    Q_OBJECT
public:
    FirmwareWindow(Engine& engine, Dialogs& dialogs, SettingsStore& settings, VoicePage* voice,
                   QObject* parent = nullptr);

    FormModel& form();
    bool isShown() const { return m_shown; }
    // A download (image blocks, FPGA load, the version query or the voice menu after it) is under way.
    bool downloading() const;

    // "Firmware" (Button29) and "Firmware Download": the window opens and identifies the processor.
    // While a download runs the window only shows again, as it is.
    void open();
    // "FPGA_VER2" / "FPGA_GMAX": the FPGA load with 20 repeats, then the window.
    void openForFpga(bool variantB);
    // "FPGA download teszt": one FPGA load without the window; the port is opened first. Nothing
    // while a download runs.
    void fpgaTest();
    // "Download Start" (Button1); `force` is the downgrade item "Download OLD firmware!".
    bool downloadStart(bool force = false);
    // "Kilépés" (BitBtn3).
    void exit();
    // Closing: the progress timer stops and the progress bar returns to 0.
    void close();
    // Leaving the window by any way but "Kilépés": asks whether to stop a running download (false:
    // the window stays open) ...
    bool confirmLeave();
    // ... and leaves: a running download stops as by "Kilépés", else the window just closes.
    void leave();
    // "Voice MENU" (Button2).
    void voiceMenu();
    // The label of the stored image for the processor the module reported ("" without one or before
    // the identification).
    QString storedLabel() const;

signals:
    void shownChanged(bool shown);
    // A download has ended: true after the voice menu (or its skipping), false on any error.
    void finished(bool ok, const QString& text);

private:
    void onVersion();
    void progressTick();
    void finish(bool ok, const QString& text);
    void showCaption();
    void identify();
    void showWindow();

    Engine& m_engine;
    Dialogs& m_dialogs;
    SettingsStore& m_settings;
    VoicePage* m_voice;
    QTimer m_timer1; // FPGA progress, 300 ms
    bool m_shown = false;
    bool m_downloading = false;
    QString m_buttonCaption;
};

} // namespace kt
