#include "module/config/ConfigArchive.h"

#include "form/Settings.h"
#include "module/config/ConfigFiles.h"
#include "module/config/Encodings.h"
#include "module/config/ModuleData.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <cstring>

namespace kt {

namespace {

constexpr qsizetype kMaxCustomerName = 64;
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd_HH-mm-ss");

// "2026-12-13_14-03-22_KT-PARVINUS_read.dat", with an optional "-2" ... after the direction.
const QRegularExpression& entryPattern() {
    static const QRegularExpression re(
        QStringLiteral(R"(^(\d{4}-\d{2}-\d{2}_\d{2}-\d{2}-\d{2})_(.+)_(read|write)(?:-\d+)?\.dat$)"));
    return re;
}

QByteArray archiveBytes(const ModuleData& m) {
    QByteArray out;
    out.reserve(kConfigFileSize);
    out.append(m.imageBuffer.constData(), kConfigSection1);
    for (int n = 2; n <= 7; ++n) {
        QString text = m.form.text(QStringLiteral("Edit%1").arg(n));
        if (text.isEmpty()) text = QStringLiteral(" "); // as "Mentés fájlba" stores an empty text
        QByteArray block(kCustomerBlock, '\0');
        const QByteArray bytes = toAnsi(text).left(kCustomerBlock - 1);
        std::memcpy(block.data() + 1, bytes.constData(), size_t(bytes.size()));
        out.append(block);
    }
    const qsizetype rest = std::min<qsizetype>(kConfigSection3, m.imageBuffer.size() - kConfigSection1);
    out.append(m.imageBuffer.constData() + kConfigSection1, rest);
    out.resize(kConfigFileSize, '\0');
    return out;
}

} // namespace

QString archiveRoot() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("KT-SETUPER/archive"));
}

bool archiveEnabled(const SettingsStore& settings) {
    return settings.read(QStringLiteral("Archive")) != QLatin1String("0");
}

QString archiveCustomerName(const QString& customerText) {
    QString name;
    for (const QChar c : customerText.trimmed())
        name += (c == '/' || c == '\\' || c == ':' || c.category() == QChar::Other_Control) ? QChar('_') : c;
    name = name.left(kMaxCustomerName).trimmed();
    // "." and ".." (and hidden names) would leave the archive folder or hide the entry.
    while (name.startsWith('.'))
        name[0] = '_';
    return name.isEmpty() ? QStringLiteral("unnamed") : name;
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
    if (!QDir().mkpath(dir.path())) {
        r.error = dir.path() + QStringLiteral(": the folder cannot be created");
        return r;
    }
    const QString stem =
        when.toString(kTimeFormat) + '_' + archiveProductName(m.productCode) + '_' +
        (direction == ArchiveDirection::Read ? QStringLiteral("read") : QStringLiteral("write"));
    QString path = dir.filePath(stem + QStringLiteral(".dat"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(stem + QStringLiteral("-%1.dat").arg(n));
    QSaveFile file(path);
    const QByteArray bytes = archiveBytes(m);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        r.error = path + ": " + file.errorString();
        return r;
    }
    r.ok = true;
    r.path = path;
    return r;
}

QStringList archiveCustomers(const QString& root) {
    QStringList out = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    return out;
}

QList<ArchiveEntry> listArchive(const QString& customer, const QString& root) {
    QList<ArchiveEntry> out;
    const QStringList customers =
        customer.isEmpty() ? archiveCustomers(root) : QStringList{archiveCustomerName(customer)};
    for (const QString& c : customers) {
        const QDir dir(QDir(root).filePath(c));
        for (const QString& f : dir.entryList({QStringLiteral("*.dat")}, QDir::Files, QDir::Name)) {
            const QRegularExpressionMatch match = entryPattern().match(f);
            if (!match.hasMatch()) continue;
            ArchiveEntry e;
            e.customer = c;
            e.path = dir.filePath(f);
            e.time = QDateTime::fromString(match.captured(1), kTimeFormat);
            e.product = match.captured(2);
            e.direction = match.captured(3);
            if (e.time.isValid()) out.append(e);
        }
    }
    // Entries of the same second (a write and the read right after it) in the order they were saved.
    QHash<QString, qint64> saved;
    for (const ArchiveEntry& e : out)
        saved.insert(e.path, QFileInfo(e.path).lastModified().toMSecsSinceEpoch());
    std::stable_sort(out.begin(), out.end(), [&saved](const ArchiveEntry& a, const ArchiveEntry& b) {
        return a.time != b.time ? a.time < b.time : saved.value(a.path) < saved.value(b.path);
    });
    return out;
}

} // namespace kt
