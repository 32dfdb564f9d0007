/*
 * Finds and loads the firmware images kept in a folder, which is the FirmwareDir setting or, when
 * that is empty, a default under the generic data location. Each image is described by a
 * firmware.ini in that folder, with one group per processor code (such as [10]) holding file,
 * version and label keys. entry() reads one group, versionForProduct() maps a product code to its
 * processor code and returns that entry's version, and load() reads the named file, decodes its
 * hexadecimal text and refuses an image larger than the download's 256 blocks. Every failure
 * yields an empty result and, when asked, an error text.
 */
#include "module/engine/FirmwareStore.h"

#include "form/Settings.h"
#include "module/engine/Firmware.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace kt {

namespace {
// Image text: two characters per byte plus line breaks; anything far larger is not an image.
constexpr qint64 kMaxTextSize = qint64(kFirmwareImageSize) * 4;
} // namespace

// The KT-SETUPER/firmware folder under the generic data location.
QString FirmwareStore::defaultFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("KT-SETUPER/firmware"));
}

QString FirmwareStore::folderFrom(const SettingsStore& settings) {
    const QString dir = settings.read("FirmwareDir");
    return dir.isEmpty() ? defaultFolder() : dir;
}

std::optional<StoredFirmware> FirmwareStore::entry(int processorCode) const {
    const QDir dir(m_folder);
    const QString ini = dir.filePath(QStringLiteral("firmware.ini"));
    // Without the ini file there is no entry for any processor code.
    if (!QFileInfo(ini).isFile()) return std::nullopt;
    QSettings s(ini, QSettings::IniFormat);
    s.beginGroup(QString::number(processorCode));
    const QString file = s.value(QStringLiteral("file")).toString().trimmed();
    bool ok = false;
    const int version = s.value(QStringLiteral("version")).toString().trimmed().toInt(&ok);
    const QString label = s.value(QStringLiteral("label")).toString();
    s.endGroup();
    // An entry needs a file name and an integer version. A relative file name is resolved inside
    // the folder, while an absolute one is kept.
    if (file.isEmpty() || !ok) return std::nullopt;
    return StoredFirmware{dir.filePath(file), version, label};
}

// Product codes are the letters identifyProcessor reads: 72 'H' gives 10, 73 'I' gives 12, 74 'J'
// gives 13 and 75 'K' gives 14.
int FirmwareStore::processorOfProduct(int productCode) {
    switch (productCode) {
    case 72:
        return 10;
    case 73:
        return 12;
    case 74:
        return 13;
    case 75:
        return 14;
    default:
        return 0;
    }
}

int FirmwareStore::versionForProduct(int productCode) const {
    const int code = processorOfProduct(productCode);
    if (code == 0) return 0;
    const auto e = entry(code);
    return e ? e->version : 0;
}

std::optional<QByteArray> FirmwareStore::load(int processorCode, QString* error, const Msg& msg) const {
    const auto e = entry(processorCode);
    if (!e) {
        if (error)
            *error = QStringLiteral("No firmware image is available for processor %1 (%2)")
                         .arg(processorCode)
                         .arg(QDir(m_folder).filePath(QStringLiteral("firmware.ini")));
        return std::nullopt;
    }
    QFile f(e->file);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("%1: %2").arg(e->file, f.errorString());
        return std::nullopt;
    }
    // The file is refused by its size before reading: more than 1 048 576 bytes (four times the
    // buffer) cannot be image text.
    if (f.size() > kMaxTextSize) {
        if (error)
            *error =
                QStringLiteral("%1: the image is larger than %2 bytes").arg(e->file).arg(kFirmwareImageSize);
        return std::nullopt;
    }
    QString why;
    auto bytes = decodeFirmwareText(f.readAll(), &why);
    if (!bytes && error) *error = QStringLiteral("%1: %2").arg(e->file, why);
    // More than the download's 256 blocks would be cut off without a word: refused before anything
    // is sent.
    if (bytes) {
        // A decoded image over 65 536 bytes is refused, so nothing is cut off silently during the
        // download.
        if (const QString refusal = firmwareSizeRefusal(bytes->size(), msg); !refusal.isEmpty()) {
            if (error) *error = QStringLiteral("%1: %2").arg(e->file, refusal);
            return std::nullopt;
        }
    }
    return bytes;
}

} // namespace kt
