#include "module/config/ConfigFiles.h"

#include "module/config/AtText.h"
#include "module/config/Encodings.h"
#include "module/config/ImageCodec.h"
#include "module/config/ModuleData.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <cstring>

namespace kt {

namespace {

constexpr int kSimRows = 250;           // rows a SIM phone book file carries
constexpr int kSimMaxRowCount = 100000; // a larger row count in a "sim" file is not a phone book
constexpr int kSearchWidth = 100;       // the ";" is looked for among the first 100 characters
constexpr int kCustomerFields = 1536;   // image fields of Edit2-Edit7, 32 bytes each

FileResult writeAtomically(const QString& path, const QByteArray& data) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return FileResult::failure(path + ": " + file.errorString());
    if (file.write(data) != data.size() || !file.commit())
        return FileResult::failure(path + ": " + file.errorString());
    return {};
}

// Reads at most `limit` bytes of a file.
FileResult readFile(const QString& path, qint64 limit, QByteArray& out) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return FileResult::failure(path + ": " + file.errorString());
    out = file.read(limit);
    if (file.error() != QFileDevice::NoError) return FileResult::failure(path + ": " + file.errorString());
    return {};
}

// A list file as its user brought it: UTF-8 when the bytes are valid UTF-8 (a spreadsheet's export,
// with or without a byte order mark), else Windows-1250, the code page the program writes them in.
QString listText(const QByteArray& data) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(data);
    if (!utf8.hasError()) return text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
    return fromAnsi(data);
}

// The lines of a list file, CR LF or LF ended.
QStringList textLines(const QByteArray& data) {
    QStringList lines = listText(data).split('\n');
    for (auto& l : lines)
        if (l.endsWith('\r')) l.chop(1);
    return lines;
}

QByteArray joinLines(const QStringList& lines) {
    QByteArray out;
    for (const auto& l : lines)
        out += toAnsi(l) + "\r\n";
    return out;
}

// "sim" files start with a row count; anything else is the conversion error of the original tool.
FileResult parseRowCount(const QStringList& lines, int& count) {
    const QString first = lines.value(0).trimmed();
    bool ok = false;
    count = first.toInt(&ok);
    if (!ok) return FileResult::failure(QString("'%1' is not a valid integer value").arg(first.left(40)));
    if (count < 1 || count > kSimMaxRowCount)
        return FileResult::failure(QString("%1 is not a valid row count").arg(count));
    return {};
}

} // namespace

QByteArray configFileBytes(ModuleData& m) {
    ensureImageSize(m);
    QByteArray out;
    out.reserve(kConfigFileSize);
    out.append(m.imageBuffer.constData(), kConfigSection1);
    for (int n = 2; n <= 7; ++n) {
        const QString name = QString("Edit%1").arg(n);
        if (m.form.text(name).isEmpty()) {
            // The blank goes into the image field too, as when it is set before the encoding, so the
            // file is the same whichever way the window came to write it.
            m.form.setText(name, " ");
            writeTextField(m.imageBuffer, kCustomerFields + 32 * (n - 2), " ", 32);
        }
        QByteArray block(kCustomerBlock, '\0');
        const QByteArray text = toAnsi(m.form.text(name)).left(kCustomerBlock - 1);
        std::memcpy(block.data() + 1, text.constData(), static_cast<size_t>(text.size()));
        out.append(block);
    }
    out.append(m.imageBuffer.constData() + kConfigSection1, kConfigSection3);
    return out;
}

FileResult writeConfigFile(ModuleData& m, const QString& path) {
    return writeAtomically(path, configFileBytes(m));
}

FileResult saveConfigFile(ModuleData& m, const QString& path) {
    // Empty customer texts become " " before the encoding, so the image fields and the customer blocks
    // agree and a file that is opened and saved again comes out byte for byte the same.
    for (int n = 2; n <= 7; ++n)
        if (m.form.text(QString("Edit%1").arg(n)).isEmpty()) m.form.setText(QString("Edit%1").arg(n), " ");
    EncodeImage(m);
    return writeConfigFile(m, path);
}

FileResult applyConfigFileBytes(ModuleData& m, const QByteArray& data) {
    constexpr int kMinimum = kConfigSection1 + kConfigSection2;
    if (data.size() < kMinimum)
        return FileResult::failure(QString("Read beyond end of file: the file has %1 bytes, a configuration "
                                           "file has at least %2")
                                       .arg(data.size())
                                       .arg(kMinimum));
    ensureImageSize(m);
    std::memcpy(m.imageBuffer.data(), data.constData(), kConfigSection1);
    for (int i = 0; i < 6; ++i) {
        const char* block = data.constData() + kConfigSection1 + i * kCustomerBlock;
        const char* end = std::find(block + 1, block + kCustomerBlock, '\0');
        m.form.setText(QString("Edit%1").arg(i + 2), fromAnsi(QByteArrayView(block + 1, end)));
    }
    const qsizetype rest = std::min<qsizetype>(data.size() - kMinimum, kConfigSection3);
    std::memcpy(m.imageBuffer.data() + kConfigSection1, data.constData() + kMinimum,
                static_cast<size_t>(rest));
    DecodeImage(m);
    return {};
}

FileResult openConfigFile(ModuleData& m, const QString& path) {
    QByteArray data;
    if (FileResult r = readFile(path, kConfigFileSize, data); !r) return r;
    if (FileResult r = applyConfigFileBytes(m, data); !r) return FileResult::failure(path + ": " + r.error);
    return {};
}

// --- SIM phone book list ------------------------------------------------------------------------

QByteArray simListBytes(const FormModel& form, ListLayout layout) {
    const int rows = form.rowCount("StringGrid1");
    QStringList lines;
    if (layout == ListLayout::Csv) {
        for (int r = 1; r < rows; ++r)
            lines << form.cell("StringGrid1", r, 1) + ";" + form.cell("StringGrid1", r, 2);
    } else {
        lines << QString::number(rows);
        for (int r = 1; r <= kSimRows; ++r)
            lines << form.cell("StringGrid1", r, 1) << form.cell("StringGrid1", r, 2);
    }
    return joinLines(lines);
}

FileResult saveSimList(const FormModel& form, const QString& path, ListLayout layout) {
    return writeAtomically(path, simListBytes(form, layout));
}

FileResult applySimListBytes(FormModel& form, const QByteArray& data, ListLayout layout) {
    const QStringList lines = textLines(data);
    if (layout == ListLayout::Csv) {
        form.setRowCount("StringGrid1", 1);
        for (int i = 0; i < std::min<int>(kSimRows, static_cast<int>(lines.size())); ++i) {
            const QString& line = lines[i];
            if (line.isEmpty()) break;
            const int row = form.rowCount("StringGrid1");
            form.setRowCount("StringGrid1", row + 1);
            const auto semi = line.left(kSearchWidth).indexOf(';');
            // Cells are trimmed: a space a spreadsheet left around a number is no part of it.
            form.setCell("StringGrid1", row, 1,
                         (semi >= 0 ? line.left(semi) : line.left(kSearchWidth)).trimmed());
            form.setCell("StringGrid1", row, 2,
                         (semi >= 0 ? line.mid(semi + 1) : line.mid(kSearchWidth + 1)).trimmed());
        }
        return {};
    }
    int count = 0;
    if (FileResult r = parseRowCount(lines, count); !r) return r;
    form.setRowCount("StringGrid1", count);
    for (int r = 1; r <= kSimRows; ++r) {
        form.setCell("StringGrid1", r, 1, lines.value(2 * r - 1).trimmed());
        form.setCell("StringGrid1", r, 2, lines.value(2 * r).trimmed());
    }
    return {};
}

namespace {
constexpr qint64 kListFileLimit = 8 * 1024 * 1024; // far beyond any phone list; guards memory
}

namespace {

// Columns 1 to `columns` of a grid and its row count, put back when an opened list is refused.
struct GridCopy {
    GridCopy(const FormModel& form, const char* grid, int columns)
        : name(grid), rows(form.rowCount(grid)), columns(columns) {
        for (int r = 0; r < rows; ++r)
            for (int c = 1; c <= columns; ++c)
                cells << form.cell(grid, r, c);
    }
    void restore(FormModel& form) const {
        form.setRowCount(name, rows);
        for (int r = 0; r < rows; ++r)
            for (int c = 1; c <= columns; ++c)
                form.setCell(name, r, c, cells[r * columns + c - 1]);
    }
    const char* name;
    int rows;
    int columns;
    QStringList cells;
};

} // namespace

FileResult loadSimList(FormModel& form, const QString& path, ListLayout layout, const MessageLookup& msg) {
    // A confirmed file choice enables the page's upload button, also when the file then fails to load
    // (a phone book read that broke off leaves it disabled).
    form.setEnabled("BitBtn6", true);
    QByteArray data;
    if (FileResult r = readFile(path, kListFileLimit, data); !r) return r;
    const GridCopy before(form, "StringGrid1", 2);
    if (FileResult r = applySimListBytes(form, data, layout); !r)
        return FileResult::failure(path + ": " + r.error);
    if (const auto bad = checkSimRows(form)) {
        before.restore(form);
        return FileResult::failure(path + ": " + atRowProblemText(*bad, msg));
    }
    return {};
}

void addSimListRow(FormModel& form) {
    form.setRowCount("StringGrid1", form.rowCount("StringGrid1") + 1);
}

// --- own-memory list ----------------------------------------------------------------------------

namespace {
constexpr int kOwnRows = 1000;
}

QByteArray ownListBytes(const FormModel& form, ListLayout layout) {
    QStringList lines;
    if (layout == ListLayout::Csv) {
        for (int r = 1; r <= kOwnRows; ++r)
            lines << form.cell("StringGrid4", r, 1) + ";";
    } else {
        lines << QString::number(form.rowCount("StringGrid4"));
        for (int r = 1; r <= kOwnRows; ++r)
            lines << form.cell("StringGrid4", r, 1);
    }
    return joinLines(lines);
}

FileResult saveOwnList(const FormModel& form, const QString& path, ListLayout layout) {
    return writeAtomically(path, ownListBytes(form, layout));
}

FileResult applyOwnListBytes(FormModel& form, const QByteArray& data, ListLayout layout) {
    const QStringList lines = textLines(data);
    // The grid keeps its 1,000 rows and their labels; only the numbers are replaced.
    if (layout == ListLayout::Csv) {
        QStringList numbers;
        for (int i = 0; i < std::min<int>(kOwnRows, static_cast<int>(lines.size())); ++i) {
            if (lines[i].isEmpty()) break;
            const auto semi = lines[i].left(kSearchWidth).indexOf(';');
            numbers << (semi >= 0 ? lines[i].left(semi) : lines[i].left(kSearchWidth)).trimmed();
        }
        for (int r = 1; r <= kOwnRows; ++r)
            form.setCell("StringGrid4", r, 1, numbers.value(r - 1));
        return {};
    }
    int count = 0;
    if (FileResult r = parseRowCount(lines, count); !r) return r;
    for (int r = 1; r <= kOwnRows; ++r)
        form.setCell("StringGrid4", r, 1, lines.value(r).trimmed());
    return {};
}

FileResult loadOwnList(FormModel& form, const QString& path, ListLayout layout, const MessageLookup& msg) {
    QByteArray data;
    if (FileResult r = readFile(path, kListFileLimit, data); !r) return r;
    const GridCopy before(form, "StringGrid4", 1);
    if (FileResult r = applyOwnListBytes(form, data, layout); !r)
        return FileResult::failure(path + ": " + r.error);
    if (const auto bad = checkOwnRows(form)) {
        before.restore(form);
        return FileResult::failure(path + ": " + atRowProblemText(*bad, msg));
    }
    return {};
}

} // namespace kt
