/*
 * Plays and records voice slot sounds on QtMultimedia. One media player, made on the first play,
 * serves every slot, and one audio source at a time records into an in-memory buffer that
 * finishRecording turns into a WAV file. m_playingSlot and m_recordingSlot tell which slot stop,
 * recording and finishRecording act on, with 0 meaning none. Failures come back as message text,
 * and success as an empty string.
 */
#include "gui/QtAudio.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QAudioSource>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QSaveFile>
#include <QUrl>

namespace kt::gui {

namespace {

// Builds a 44-byte PCM WAV header, and put32 writes the lowest byte first. The RIFF size counts
// what follows its own field: 4 for "WAVE", 24 for the fmt chunk, 8 for the data chunk head, plus
// dataBytes. So 1000 bytes of samples give 1036.
QByteArray waveHeader(quint32 dataBytes) {
    QByteArray w("RIFF");
    const auto put32 = [&w](quint32 v) {
        for (int i = 0; i < 4; ++i)
            w.append(char((v >> (8 * i)) & 0xFF));
    };
    put32(36 + dataBytes);
    w.append("WAVEfmt ");
    put32(16);
    w.append("\x01\x00\x01\x00", 4); // PCM, one channel
    put32(8000);                     // samples per second
    // This is 8000 samples of one byte each, the same rate and sample size that recordingFormat
    // captures.
    put32(8000);                     // bytes per second
    w.append("\x01\x00\x08\x00", 4); // block align 1, 8 bits
    w.append("data");
    put32(dataBytes);
    return w;
}

QAudioFormat recordingFormat() {
    QAudioFormat f;
    f.setSampleRate(8000);
    f.setChannelCount(1);
    f.setSampleFormat(QAudioFormat::UInt8);
    return f;
}

} // namespace

QtAudio::QtAudio(QObject* parent) : QObject(parent) {}

QtAudio::~QtAudio() {
    release();
}

QString QtAudio::play(int slot, const QString& file) {
    // Both checks come before the player is touched, so a failure leaves any current sound
    // playing.
    if (QMediaDevices::audioOutputs().isEmpty())
        return text("msgNoAudioOutput",
                    QStringLiteral("Nincs hangkimenet (hangszóró) ezen a gépen: a hang nem játszható le."));
    if (!QFileInfo(file).isFile())
        return text("msgFileNotFound", QStringLiteral("%1: a fájl nem található")).arg(file);
    if (!m_player) {
        m_player = new QMediaPlayer(this);
        m_output = new QAudioOutput(m_player);
        m_player->setAudioOutput(m_output);
        // The file is let go as soon as the sound has ended.
        connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
            if (s == QMediaPlayer::EndOfMedia || s == QMediaPlayer::InvalidMedia) {
                m_player->setSource(QUrl());
                m_playingSlot = 0;
            }
        });
    }
    m_player->stop();
    m_player->setSource(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
    m_player->play();
    m_playingSlot = slot;
    return {};
}

void QtAudio::stop(int slot) {
    // Slot 0 stops any playback. A recording stops only for its own slot and is then marked as
    // held, and its buffer stays open for finishRecording to write.
    if (m_player && (m_playingSlot == slot || slot == 0)) {
        m_player->stop();
        m_player->setSource(QUrl());
        m_playingSlot = 0;
    }
    if (m_source && m_recordingSlot == slot) {
        m_source->stop();
        m_haveRecording = true;
    }
}

QString QtAudio::startRecording(int slot, const QString& file) {
    const QAudioDevice input = QMediaDevices::defaultAudioInput();
    if (input.isNull())
        return text("msgNoAudioInput",
                    QStringLiteral("Nincs hangbemenet (mikrofon) ezen a gépen: felvétel nem lehetséges."));
    const QAudioFormat format = recordingFormat();
    if (!input.isFormatSupported(format))
        return text(
            "msgRecordFormat",
            QStringLiteral("A hangbemenet nem tud 8 kHz, 8 bites, egycsatornás felvételt készíteni."));
    // Stops an earlier recording before the buffer is emptied, so an unfinished one is dropped
    // rather than mixed into the new file.
    stop(m_recordingSlot);
    delete m_source;
    m_source = new QAudioSource(input, format, this);
    m_captured.close();
    m_captured.setData(QByteArray());
    m_captured.open(QIODevice::WriteOnly);
    m_recordingSlot = slot;
    m_recordFile = file;
    m_haveRecording = false;
    m_source->start(&m_captured);
    // A failed start drops the source and clears the slot, so nothing counts as recording
    // afterwards.
    if (const QAudio::Error error = m_source->error(); error != QAudio::NoError) {
        delete m_source;
        m_source = nullptr;
        m_recordingSlot = 0;
        return text("msgRecordFailed", QStringLiteral("A felvétel nem indult el (hibakód %1)."))
            .arg(int(error));
    }
    return {};
}

QString QtAudio::finishRecording(int slot) {
    if (slot != m_recordingSlot || (!m_source && !m_haveRecording)) return {};
    if (m_source) m_source->stop();
    const QByteArray data = m_captured.data();
    m_captured.close();
    m_recordingSlot = 0;
    m_haveRecording = false;
    // QSaveFile replaces the target only on commit, so a failed write leaves any earlier file in
    // place.
    QSaveFile out(m_recordFile);
    if (!out.open(QIODevice::WriteOnly)) return QStringLiteral("%1: %2").arg(m_recordFile, out.errorString());
    out.write(waveHeader(quint32(data.size())));
    out.write(data);
    if (!out.commit()) return QStringLiteral("%1: %2").arg(m_recordFile, out.errorString());
    return {};
}

bool QtAudio::recording(int slot) const {
    return m_source && m_recordingSlot == slot && m_source->state() != QAudio::StoppedState;
}

void QtAudio::release() {
    if (m_player) m_player->stop();
    if (m_source) m_source->stop();
}

} // namespace kt::gui
