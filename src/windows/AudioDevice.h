#pragma once
// Playing and recording the voice slot recordings. The program answers with QtMultimedia; tests use a
// fake, so nothing depends on the machine's audio. Every call returns an empty string on success or
// the reason it failed (no audio device, unreadable file), which the caller shows as a message.

#include <QString>

namespace kt {

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Plays a WAV file on the slot's player (another sound of the same player stops first).
    virtual QString play(int slot, const QString& file) = 0;
    // Stops playing (and recording) on the slot's player.
    virtual void stop(int slot) = 0;
    // Starts recording for the slot; finishRecording writes what was recorded to `file` as a WAV file
    // in the format of "base.wav" (PCM, one channel, 8000 samples per second, 8 bits).
    virtual QString startRecording(int slot, const QString& file) = 0;
    virtual QString finishRecording(int slot) = 0;
    virtual bool recording(int slot) const = 0;
};

} // namespace kt
