#pragma once
// The firmware store: the images the user keeps in a folder of his own. Nothing of the maker's is
// shipped; the folder (setting "FirmwareDir", default $XDG_DATA_HOME/KT-SETUPER/firmware) holds
// "firmware.ini" with one section per processor code, [10] to [14]:
//
//     [13]
//     file=harvell_88.hex   ; the image as hexadecimal text, relative to the folder
//     version=88            ; compared with the module's firmware
//     label=8.8_3           ; shown on the "Download Start" button
//
// Processor codes: 10 J10 (product 72), 11 J11, 12 K22 (product 73), 13 J10 (product 74),
// 14 J10 (product 75).

#include "i18n/MessageKeys.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace kt {

class SettingsStore;

struct StoredFirmware {
    QString file; // absolute path of the image text
    int version = 0;
    QString label;
};

class FirmwareStore {
public:
    explicit FirmwareStore(const QString& folder) : m_folder(folder) {}
    // The folder named by "FirmwareDir", or the default one.
    static QString folderFrom(const SettingsStore& settings);
    static QString defaultFolder();
    const QString& folder() const { return m_folder; }

    // The section of a processor code; empty when the folder, firmware.ini or the section is missing
    // or the section names no file or no version.
    std::optional<StoredFirmware> entry(int processorCode) const;
    // The stored version for a product code (72..75), 0 when none.
    int versionForProduct(int productCode) const;
    static int processorOfProduct(int productCode);

    // Reads and decodes the image of a processor code: the bytes, or empty with `error` set (no image
    // for this processor, unreadable file, malformed text).
    // An image of more than 256 blocks (64 KiB) is refused (`msg` looks up the refusal's text).
    using Msg = MessageLookup;
    std::optional<QByteArray> load(int processorCode, QString* error, const Msg& msg = {}) const;

private:
    QString m_folder;
};

} // namespace kt
