#pragma once
// Voice message upload: WAV files into the module's voice memory (commands 1000 and 1001).
//
// The WAV header up to and including the "data" tag and its length field is skipped; the audio bytes
// go in 256-byte blocks to consecutive module pages from the target's first page. Firmware 8.2 and
// later takes block frames acknowledged by their payload sum (a block is sent up to ten times);
// older firmware takes raw 256-byte blocks answered by a running counter. In full blocks every 0xFF
// audio byte is sent as 0xFE; the upload ends with a short block (the rest of the file, padded with
// 0xFF) that carries the end mark, or at the target's block limit.

#include "i18n/MessageKeys.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace kt {

class Engine;

// Where each kind of recording goes in the module.
enum class VoiceTarget { Slot1, Slot2, Slot3, Slot4, Slot5, Slot6, Slot7, Siren, Dtmf, Menu };

struct VoiceTargetInfo {
    int firstPage;
    int blockLimit;
};
VoiceTargetInfo voiceTargetInfo(VoiceTarget target);

// The files of the start folder: "sound1.wav" .. "sound7.wav" for "Internal" slots (the players'
// recordings; "SoundN.wav" when only that exists), the siren
// "foszirena.wav", the DTMF tones "dtmf.wav" and the voice menu by language ("0" Hungarian
// "MENU_HU.wav", "4" Italian "MENU_IT.wav", any other "MENU_EN.wav").
QString voiceSlotFileName(int slot);
QString voiceMenuFileName(const QString& languageCode);
QString voiceTargetFile(VoiceTarget target, const QString& startDir, const QString& languageCode);

// Position of the first "data" tag within the first 256 bytes of `head`, or -1.
int findDataTag(const QByteArray& head);

// The upload's engine state.
struct VoiceUpload {
    int voicePage = 0;       // module page of the next block
    int voiceBlocksLeft = 0; // block limit countdown
    int voiceResends = 0;    // sends of the current block (block frames)
    int voiceAckCounter = 0; // expected answer to the next raw block
    bool blockOrderError = false;
    std::unique_ptr<QFile> file;
    bool forFirmware = false;     // the voice menu that ends a firmware download
    bool allDownload = false;     // a step of "ALL download" (named in the error message)
    int blocksSent = 0;           // distinct blocks sent
    int blocksAcknowledged = 0;   // ... and acknowledged correctly
    bool finalAckPending = false; // the end block went out as the upload ended (raw blocks)
    bool finalBlock = false;      // the block on the line is the end block (block frames)
    bool failed = false;
    int generation = 0; // tells a late time-out from the upload that set it

    // Called at every end of an upload: the slot players open their files again.
    std::function<void()> reopenPlayers;
    // Called when an upload that belongs to a firmware download ends (the firmware window closes).
    std::function<void()> firmwareVoiceDone;
    // Called once the upload's outcome is known: every block sent was acknowledged (true) or not.
    std::function<void(bool ok, const QString& text)> finished;
    // One more block has been acknowledged (the firmware window's progress bar follows).
    std::function<void()> progressed;
};

// Audio bytes of a WAV file (what follows the "data" tag and its length field); empty when the file
// cannot be read or has no "data" tag in its first 256 bytes.
std::optional<qint64> voiceAudioBytes(const QString& path);
// Audio bytes a target holds: its block limit times 256.
qint64 voiceSlotBytes(VoiceTarget target);
// "" when the file's audio fits its target, else the refusal to show (`msg` looks up the message
// table; without one the Hungarian text is used).
QString voiceSlotRefusal(const QString& path, VoiceTarget target, const MessageLookup& msg = {});

// Starts an upload of `path` to `target`. On a file that cannot be read or has no "data" tag in its
// first 256 bytes, or whose audio is longer than the target holds, shows the reason and returns false;
// nothing is sent then.
bool startVoiceUpload(Engine& e, const QString& path, VoiceTarget target, bool forFirmware = false);
// The same for a file whose length the caller has checked against its target already (the command
// line refuses an oversized file before it opens the port).
bool beginVoiceUpload(Engine& e, const QString& path, VoiceTarget target, bool forFirmware = false);

// Stops a running upload (leaving the "Hangok" page, "Kilépés" of the firmware window).
void stopVoiceUpload(Engine& e);

// Writes the 128 numbers of a header file (first line "HEX", then one number per line up to the
// first ';', two bytes each, high byte first) over the first 256 audio bytes of the voice menu file.
// Returns an empty string on success, else the message to show.
QString applyVoiceHeader(const QString& menuFile, const QString& headerFile);

} // namespace kt
