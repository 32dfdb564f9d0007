#pragma once
// The voice slot players on QtMultimedia: one media player plays a slot's WAV file, an audio source
// records 8 kHz 8-bit mono PCM and writes it as a WAV file like "base.wav".
//
// A player holds its file only while it sounds: the source is set when "play" is pressed and
// released when the sound ends or is stopped, and nothing is loaded at start. Players that keep WAV
// files loaded keep the multimedia backend's threads busy with them; a modal file dialog opened
// later could then wait on them. Without an audio device the buttons say so instead of trying.

#include "i18n/MessageKeys.h"
#include "windows/AudioDevice.h"

#include <QBuffer>
#include <QObject>
#include <functional>

class QAudioOutput;
class QAudioSource;
class QMediaPlayer;

namespace kt::gui {

class QtAudio : public QObject, public AudioDevice {
    Q_OBJECT
public:
    explicit QtAudio(QObject* parent = nullptr);
    ~QtAudio() override;

    QString play(int slot, const QString& file) override;
    void stop(int slot) override;
    QString startRecording(int slot, const QString& file) override;
    QString finishRecording(int slot) override;
    bool recording(int slot) const override;

    // The message table, read when a message is given (Hungarian without one).
    std::function<QString(i18n::MessageKey, const QString&)> translate;

private:
    void release();
    QString text(i18n::MessageKey key, const QString& hungarian) const {
        return translate ? translate(key, hungarian) : hungarian;
    }

    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_output = nullptr;
    int m_playingSlot = 0;
    QAudioSource* m_source = nullptr;
    QBuffer m_captured;
    int m_recordingSlot = 0;
    QString m_recordFile;
    bool m_haveRecording = false;
};

} // namespace kt::gui
