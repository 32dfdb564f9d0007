#pragma once
// The voice side of the module window: the seven slots of the "Hangok" page with their players
// (play, stop, record) and upload buttons, the siren, DTMF and voice menu uploads and "ALL download"
// of the "Admin" page, and the voice menu header editor. No widgets: the page works on the module
// window's form model, the command engine and an AudioDevice.

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

namespace kt {

class AudioDevice;
class Dialogs;
class Engine;
class FormModel;
struct ModuleData;

class VoicePage : public QObject {
    Q_OBJECT
public:
    static constexpr int kSlots = 7;

    VoicePage(ModuleData& data, Engine& engine, Dialogs& dialogs, AudioDevice& audio, QString startDir,
              std::function<QString()> languageCode, QObject* parent = nullptr);

    // The players' names: "MediaPlayerN" is the play button; "MediaPlayerNStop", "MediaPlayerNRecord".
    static QString playerName(int slot);

    // Uploads. A slot whose path field is empty does nothing.
    bool uploadSlot(int slot);
    bool uploadSiren();
    bool uploadDtmf();
    bool uploadMenu(bool forFirmware = false);
    QString menuFile() const;

    // "ALL download": configuration write, DTMF, siren, and the voice menu when "Hangmenu" is checked.
    void startAllDownload();
    int allDownloadStep() const { return m_allStep; }
    void allDownloadTick(); // one tick of Timer6
    QTimer& timer6() { return m_timer6; }

    // "VOICE fejlcéc szerkesztő": a header file into the voice menu file.
    void editHeader();

    // Media players.
    void play(int slot);
    void stop(int slot);
    void record(int slot);
    void countdownTick(); // one tick of Timer5
    QTimer& timer5() { return m_timer5; }
    // The players open their files again (after every upload).
    void reopenPlayers();

    // The action names this page answers, with their handlers.
    QList<std::pair<QString, std::function<void()>>> actions();

private:
    QString slotFile(int slot) const; // "soundN.wav" in the start folder
    void setPlayersEnabled(bool enabled, int except = 0);
    void saveRecording(int slot);
    void message(const QString& text);

    ModuleData& m_data;
    FormModel& m_form;
    Engine& m_engine;
    Dialogs& m_dialogs;
    AudioDevice& m_audio;
    QString m_startDir;
    std::function<QString()> m_language;
    QTimer m_timer5; // recording countdown, 1000 ms
    QTimer m_timer6; // "ALL download" steps, 1000 ms
    int m_countdown = 0;
    int m_allStep = 0;
};

} // namespace kt
