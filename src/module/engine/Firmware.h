#pragma once
// Firmware download: the processor identification (1099), the image download in 256-byte blocks
// (1100, 1101) and the FPGA load (1102), after which the version query (99) runs and the firmware
// window goes on with the voice menu.
//
// Firmware 8.2 and later takes block frames to pages 0x3E00.. acknowledged by their payload sum
// (20 unanswered sends drop back to the normal rate, 30 give up). Older firmware takes a start frame
// [0x00, 0xFA, 0x3E, 0x00] and 255 raw blocks, each answered with the number of the block received.
// The engine writes its texts and progress into the firmware window's form model (TQ7Form9).

#include "form/FormModel.h"

#include "i18n/MessageKeys.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace kt {

class Engine;

constexpr int kFirmwareImageSize = 256 * 1024; // the byte buffer: 256 blocks of 256 bytes
constexpr int kFirmwareFirstPage = 0x3E00;
constexpr int kFirmwareBlocks = 256; // blocks the download sends: images up to 64 KiB
constexpr int kFirmwareMaxBytes = kFirmwareBlocks * 256;

// "" when an image of `bytes` fits the download, else the refusal to show (`msg` looks up the message
// table; without one the Hungarian text is used).
QString firmwareSizeRefusal(qsizetype bytes, const MessageLookup& msg = {});

struct FirmwareDownload {
    FirmwareDownload();

    FormModel window{"TQ7Form9"};
    QByteArray image = QByteArray(kFirmwareImageSize, char(0xFF)); // the decoded image
    int processorCode = 0;                                         // 10..14, 0 = none recognised
    int moduleFirmware = 0;
    int moduleHardware = 0; // the product letter of the answer ('H' .. 'K')
    int moduleBoot = 0;
    int firmwareBlock = 0;
    int firmwarePage = kFirmwareFirstPage;
    bool blockOrderError = false;
    bool fpgaVariantB = false;
    int fpgaRepeat = 0;
    bool firmwareFlow = false;          // the version query belongs to a firmware download
    std::optional<int> comparedVersion; // stored version the identification compared, if any

    // The version of the stored image for a processor code; empty when the store has none.
    std::function<std::optional<int>(int processorCode)> storedVersion;
    // The download ended with an error (the text is also shown).
    std::function<void(const QString& text)> failed;
};

// Declares the firmware window's controls.
void declareFirmwareWindow(FormModel& form);

// The identification's processor text and code for an answer [p, t, ...]; code 0 when unknown.
// `shortTexts` gives the texts used for modules with firmware 29 and 68.
struct ProcessorId {
    int code = 0;
    QString text;
    bool compare = true; // the stored version is compared (not for the J11 and the short texts)
};
ProcessorId identifyProcessor(int p, int t, const QStringList& modelNames, bool shortTexts);

// Decodes image text: pairs of hexadecimal digits, characters below 32 (line breaks) skipped, each
// pair looked for within 8 characters, a lone last digit the low nibble. Empty with `error` set for
// other characters or an image larger than the byte buffer.
std::optional<QByteArray> decodeFirmwareText(const QByteArray& text, QString* error);

// Window opening: "?" labels, "Download Start" disabled, command 1099 unless 1102 is set.
void openFirmwareWindow(Engine& e);
// Starts the download of an image already decoded into e.firmware.image (command 1100).
void startFirmwareDownload(Engine& e);
// The developer items: "FPGA_VER2" (variant A) / "FPGA_GMAX" (variant B) with 20 repeats.
void startFpgaLoad(Engine& e, bool variantB, int repeats);

} // namespace kt
