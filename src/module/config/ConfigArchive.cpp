/*
 * Keeps copies of module configurations as files under a per-customer folder and reads them back.
 * saveToArchive names the folder with archiveCustomerName from the Edit2 text, builds the bytes
 * with archiveBytes and creates the entry exclusively. listArchive finds the folders for a
 * customer, including one of the older naming, parses entry names with entryPattern and sorts them
 * by time. archiveProductName and archiveProductCode map an entry's product name to a code, which
 * openArchiveEntry uses to decode the entry for that product.
 */
#include "module/config/ConfigArchive.h"

#include "form/Settings.h"
#include "module/config/ConfigFiles.h"
#include "module/config/Encodings.h"
#include "module/config/ModuleData.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <cstring>

namespace kt {

namespace {

// How many names one second can give: the plain stem, then "-2" up to "-999".
constexpr int kMaxSameSecond = 999;
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd_HH-mm-ss");

// "2026-12-13_14-03-22_KT-PARVINUS_read.dat", with an optional "-2" ... after the direction.
const QRegularExpression& entryPattern() {
    // Capture 1 is the time, 2 the product name and 3 the direction. The counter suffix is matched
    // but not captured, so a "-2" entry lists like the first.
    static const QRegularExpression re(
        QStringLiteral(R"(^(\d{4}-\d{2}-\d{2}_\d{2}-\d{2}-\d{2})_(.+)_(read|write)(?:-\d+)?\.dat$)"));
    return re;
}

// The file is section 1 of the image, then six customer blocks for Edit2 to Edit7, then section 3,
// padded with zeros to kConfigFileSize.
QByteArray archiveBytes(const ModuleData& m) {
    QByteArray out;
    out.reserve(kConfigFileSize);
    out.append(m.imageBuffer.constData(), kConfigSection1);
    for (int n = 2; n <= 7; ++n) {
        QString text = m.form.text(QStringLiteral("Edit%1").arg(n));
        if (text.isEmpty()) text = QStringLiteral(" "); // as "Mentés fájlba" stores an empty text
        QByteArray block(kCustomerBlock, '\0');
        // Each block keeps its first byte zero and holds the text's code-page bytes from byte 1
        // on, cut to kCustomerBlock - 1 bytes so they fit.
        const QByteArray bytes = toAnsi(text).left(kCustomerBlock - 1);
        std::memcpy(block.data() + 1, bytes.constData(), size_t(bytes.size()));
        out.append(block);
    }
    // Section 3 is clipped to what the image holds past section 1; the resize below fills any
    // shortfall with zeros.
    const qsizetype rest = std::min<qsizetype>(kConfigSection3, m.imageBuffer.size() - kConfigSection1);
    out.append(m.imageBuffer.constData() + kConfigSection1, rest);
    out.resize(kConfigFileSize, '\0');
    return out;
}

} // namespace

QByteArray archiveFileBytes(const ModuleData& m) {
    return archiveBytes(m);
}

QString archiveRoot() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("KT-SETUPER/archive"));
}

bool archiveEnabled(const SettingsStore& settings) {
    // Only the exact value "0" turns the archive off; any other value keeps it on.
    return settings.read(QStringLiteral("Archive")) != QLatin1String("0");
}

namespace {

// What earlier versions named a customer's folder: such characters replaced by "_", at most 64.
QString legacyCustomerName(const QString& customerText) {
    QString name;
    for (const QChar c : customerText.trimmed())
        name += (c == '/' || c == '\\' || c == ':' || c.category() == QChar::Other_Control) ? QChar('_') : c;
    // Cut to 64 characters before the trim, so the result can be shorter than 64.
    name = name.left(64).trimmed();
    // Only the first character is replaced: "..x" becomes "_.x", which no longer starts with a
    // dot.
    while (name.startsWith('.'))
        name[0] = '_';
    return name.isEmpty() ? QStringLiteral("unnamed") : name;
}

bool needsEncoding(QChar c, bool first) {
    static const QString special = QStringLiteral("/\\:*?\"<>|%");
    // A dot counts only as the first character. "%" is in the set, so a literal "%" in the text is
    // never read back as an escape.
    return special.contains(c) || c.category() == QChar::Other_Control || (first && c == '.');
}

constexpr qsizetype kMaxCustomerBytes = 180;

} // namespace

QString archiveCustomerName(const QString& customerText) {
    const QString text = customerText.trimmed();
    if (text.isEmpty()) return QStringLiteral("unnamed");
    QString name;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!needsEncoding(c, i == 0)) {
            name += c;
            continue;
        }
        // Each UTF-8 byte of the character becomes "%XX" in upper-case hex: "a/b" gives "a%2Fb"
        // and "100%" gives "100%25".
        for (const char byte : QString(c).toUtf8())
            name += QStringLiteral("%%1").arg(int(std::uint8_t(byte)), 2, 16, QChar('0')).toUpper();
    }
    // "unnamed" itself is the folder of texts that are empty; a customer called so is encoded apart.
    if (name == QLatin1String("unnamed")) name = QStringLiteral("%75nnamed");
    // A long name keeps 9 bytes free for "~" and the first 8 hex digits of the SHA-1 of the whole
    // trimmed text. The result therefore stays within 180 bytes, and texts sharing a long prefix
    // differ by their hash.
    if (name.toUtf8().size() > kMaxCustomerBytes) {
        const QByteArray hash =
            QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
        while (name.toUtf8().size() > kMaxCustomerBytes - 9)
            name.chop(1);
        // Do not leave half of a "%XX".
        if (const qsizetype pct = name.lastIndexOf('%'); pct >= 0 && pct > name.size() - 3)
            name.truncate(pct);
        name += '~' + QString::fromLatin1(hash);
    }
    return name;
}

QString archiveCustomerText(const QString& folderName) {
    // Names without "%" come back unchanged, which covers folders of earlier versions. Others are
    // percent-decoded as UTF-8, so a cut name comes back as its cut text followed by "~" and the
    // hash.
    if (!folderName.contains('%')) return folderName;
    return QString::fromUtf8(QByteArray::fromPercentEncoding(folderName.toUtf8()));
}

int archiveProductCode(const QString& productName) {
    // Tries only the five known codes, so "product80" and any unknown name give 0.
    for (int code = 72; code <= 76; ++code)
        if (archiveProductName(code) == productName) return code;
    return 0;
}

FileResult openArchiveEntry(ModuleData& m, const QString& path, int* entryProduct) {
    const QRegularExpressionMatch match = entryPattern().match(QFileInfo(path).fileName());
    const int own = m.productCode;
    // A file name that does not follow the pattern, or that names no known product, is decoded
    // with the window's own product.
    const int product = match.hasMatch() ? archiveProductCode(match.captured(2)) : 0;
    m.productCode = product ? product : own;
    if (entryProduct) *entryProduct = m.productCode;
    const FileResult r = openConfigFile(m, path);
    // Restored whether or not the open succeeded, so the window keeps its product code.
    m.productCode = own;
    return r;
}

QString archiveProductName(int productCode) {
    switch (productCode) {
    case 72:
        return QStringLiteral("KT-LIN");
    case 73:
        return QStringLiteral("KT-ROVENS");
    case 74:
        return QStringLiteral("KT-PARVINUS");
    case 75:
        return QStringLiteral("KT-GATEWIS");
    case 76:
        return QStringLiteral("Tarmigo");
    default:
        return QStringLiteral("product%1").arg(productCode);
    }
}

ArchiveResult saveToArchive(const ModuleData& m, ArchiveDirection direction, const QDateTime& when,
                            const QString& root) {
    ArchiveResult r;
    const QString customer = archiveCustomerName(m.form.text(QStringLiteral("Edit2")));
    const QDir dir(QDir(root).filePath(customer));
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(dir.path())) {
        r.error = dir.path() + QStringLiteral(": the folder cannot be created");
        return r;
    }
    const QString stem =
        when.toString(kTimeFormat) + '_' + archiveProductName(m.productCode) + '_' +
        (direction == ArchiveDirection::Read ? QStringLiteral("read") : QStringLiteral("write"));
    const QByteArray bytes = archiveBytes(m);
    // Created exclusively: an entry another program made in the same second is never replaced.
    QString path;
    // n = 1 gives the plain stem, then come "-2", "-3" and so on, e.g.
    // "<time>_KT-LIN_write-2.dat".
    for (int n = 1; n <= kMaxSameSecond; ++n) {
        path =
            dir.filePath(stem + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) + QStringLiteral(".dat"));
        QFile file(path);
        // NewOnly fails on an existing file, and only then is the next number tried. Any other
        // failure ends the save with an error.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(path)) continue;
            r.error = path + ": " + file.errorString();
            return r;
        }
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            r.error = path + ": " + file.errorString();
            file.close();
            // A partly written file is removed, so it is not left behind as an entry.
            file.remove();
            return r;
        }
        file.close();
        r.ok = true;
        r.path = path;
        return r;
    }
    r.error = dir.path() + QStringLiteral(": too many entries in one second");
    return r;
}
QStringList archiveCustomers(const QString& root) {
    // Lists only the folders directly under the root, sorted by name, with "." and ".." left out.
    QStringList out = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    return out;
}

QList<ArchiveEntry> listArchive(const QString& customer, const QString& root) {
    QList<ArchiveEntry> out;
    QStringList folders;
    if (customer.isEmpty()) {
        folders = archiveCustomers(root);
    } else {
        // A folder name as listed or the folder of the text; while the text has no folder of its own
        // yet, the folder an earlier version made for it.
        const QDir base(root);
        // A name holding "/" is never taken as a folder, so a customer text cannot point into a
        // nested path.
        const auto isFolder = [&base](const QString& f) {
            return !f.contains('/') && QFileInfo(base.filePath(f)).isDir();
        };
        for (const QString& f : {customer, archiveCustomerName(customer)})
            if (!folders.contains(f) && isFolder(f)) folders << f;
        // The legacy folder is added only while the encoded folder does not exist. Once a new
        // entry has been saved for the text, the old folder drops out of its list.
        if (const QString legacy = legacyCustomerName(customer);
            !isFolder(archiveCustomerName(customer)) && !folders.contains(legacy) && isFolder(legacy))
            folders << legacy;
    }
    for (const QString& c : folders) {
        const QDir dir(QDir(root).filePath(c));
        for (const QString& f : dir.entryList({QStringLiteral("*.dat")}, QDir::Files, QDir::Name)) {
            const QRegularExpressionMatch match = entryPattern().match(f);
            if (!match.hasMatch()) continue;
            ArchiveEntry e;
            e.customer = archiveCustomerText(c);
            e.folder = c;
            e.path = dir.filePath(f);
            e.time = QDateTime::fromString(match.captured(1), kTimeFormat);
            e.product = match.captured(2);
            e.direction = match.captured(3);
            // Entries whose time part does not parse as a valid date and time are left out.
            if (e.time.isValid()) out.append(e);
        }
    }
    // Entries of the same second (a write and the read right after it) in the order they were saved.
    QHash<QString, qint64> saved;
    // Modification times are read once per file before sorting, not in each comparison.
    for (const ArchiveEntry& e : out)
        saved.insert(e.path, QFileInfo(e.path).lastModified().toMSecsSinceEpoch());
    // Entries are ordered by the time in their names, and entries of the same second by
    // modification time. stable_sort keeps the name order where both match.
    std::stable_sort(out.begin(), out.end(), [&saved](const ArchiveEntry& a, const ArchiveEntry& b) {
        return a.time != b.time ? a.time < b.time : saved.value(a.path) < saved.value(b.path);
    });
    return out;
}

} // namespace kt
