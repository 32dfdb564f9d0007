/*
 * Finds differences between two module configurations at the level of settings and, for what no
 * setting explains, at the level of file bytes. compareSettings walks every setting of the second
 * form, comparing JSON values, and adds table rows and event SMS masks for product 74. shownBits
 * turns such a list into the image bits it accounts for; compareAreas and writeDifferences mask
 * those bits out, so a raw byte difference is reported only where no listed setting covers it.
 * openForCompare and decodeForCompare build the ModuleData that compareSettings takes, and the
 * line and JSON functions format the results.
 */
#include "module/config/ConfigDiff.h"

#include "module/config/ConfigFiles.h"
#include "module/config/ImageCodec.h"
#include "module/config/ImageTables.h"
#include "module/config/ModuleData.h"
#include "module/config/SettingValues.h"

#include <QJsonArray>
#include <QSet>

#include <algorithm>

namespace kt {

namespace {

constexpr int kTableRows = 256; // zone and event tables: rows 1-256 below the header row

// Joins cells with " | ": cells "a" and "b" give "a | b".
QString rowText(const QStringList& cells) {
    return cells.join(QStringLiteral(" | "));
}

// The bits the listed differences account for, by image address.
QHash<int, std::uint8_t> shownBits(const QList<SettingDifference>& shown) {
    QHash<int, std::uint8_t> out;
    QSet<QString> seen;
    for (const SettingDifference& d : shown) {
        // Event SMS mask rows carry StringGrid3 as their control, but their bits are those of
        // eventSmsMask, so they are looked up under that name. Entries with no control, such as
        // single bytes, add nothing.
        const QString owner =
            d.name.startsWith(QLatin1String("eventSmsMask")) ? QStringLiteral("eventSmsMask") : d.control;
        // Each owner is looked up once, however many of its rows are listed.
        if (owner.isEmpty() || seen.contains(owner)) continue;
        seen.insert(owner);
        // Masks for the same address are ORed, so two settings sharing a byte cover the bits of
        // both.
        for (const ImageBits& b : settingBits(owner))
            out[b.address] |= b.mask;
    }
    return out;
}

// `from` is included and `to` excluded. The areas follow each other without gaps from 0 to the end
// of section 3.
struct Area {
    const char* name;
    int from, to; // image addresses, `to` excluded
};

// The image as the configuration file holds it, area by area; the gaps are memory no setting uses.
constexpr Area kAreas[] = {
    {"basic block", 0, 0x700},
    {"memory 0x000700-0x33FFFF", 0x700, kZoneTableAddress},
    {"zone name table", kZoneTableAddress, kEventTableAddress},
    {"event code table", kEventTableAddress, kEventTableAddress + 0x4000},
    {"memory 0x348000-0x34FFFF", kEventTableAddress + 0x4000, kServerBlocksAddress},
    {"server blocks", kServerBlocksAddress, kServerBlocksAddress + 0x400},
    {"memory 0x350400-0x35FFFF", kServerBlocksAddress + 0x400, kOwnMemoryAddress},
    {"own-memory phone list", kOwnMemoryAddress, 0x3A0000},
    {"memory 0x3A0000-0x3E03FF", 0x3A0000, kConfigSection1 + kConfigSection3},
};

} // namespace

SettingPlace plainPlace(const FormModel& form, const QString& control) {
    SettingPlace p;
    const Control* c = form.find(control);
    if (!c) return p;
    // Walks up the parents to the nearest tab sheet; a control with none keeps sheet and page
    // empty. An unknown control gives an empty place.
    for (QString parent = c->parent; !parent.isEmpty(); parent = form.control(parent).parent) {
        if (form.control(parent).kind == Kind::TabSheet) {
            p.sheet = parent;
            p.page = form.caption(parent);
            break;
        }
    }
    p.caption = c->caption;
    return p;
}

QList<SettingDifference> compareSettings(const ModuleData& a, const ModuleData& b, const PlaceOf& place) {
    QList<SettingDifference> out;
    const FormModel& fa = a.form;
    const FormModel& fb = b.form;
    // The zone and event tables travel with the configuration of product 74 only.
    const bool tables = b.productCode == 74;
    // Names come from b's form, so a setting that only a's form has is not compared.
    for (const QString& name : settingNames(fb)) {
        const Control& cb = fb.control(name);
        if (cb.kind == Kind::Grid) {
            if (!tables) continue;
            // Only rows 1 up to 256 that both grids have are compared. With 300 rows in a and 100
            // in b, rows 1-99 are compared, and the extra rows of the longer grid are never
            // reported.
            const int rows = std::min({kTableRows + 1, fa.rowCount(name), fb.rowCount(name)});
            for (int r = 1; r < rows; ++r) {
                // value() gives an empty list for a row the cells lack, which then differs from a
                // filled row.
                const QStringList ra = fa.control(name).cells.value(r), rb = cb.cells.value(r);
                if (ra == rb) continue;
                out.append({.name = QStringLiteral("%1[%2]").arg(name).arg(r),
                            .control = name,
                            .row = r,
                            .place = place(fb, name),
                            .a = QJsonArray::fromStringList(ra),
                            .b = QJsonArray::fromStringList(rb),
                            .aText = rowText(ra),
                            .bText = rowText(rb)});
            }
            continue;
        }
        // Values are compared in their JSON form; aText and bText are only for display.
        const QJsonValue va = settingJson(fa, name), vb = settingJson(fb, name);
        if (va == vb) continue;
        out.append({.name = name,
                    .control = name,
                    .row = -1,
                    .place = place(fb, name),
                    .a = va,
                    .b = vb,
                    .aText = settingText(fa, name),
                    .bText = settingText(fb, name)});
    }
    // The SMS recipients of each Contact ID event, shown beside the event table.
    for (int r = 1; tables && r <= kTableRows; ++r) {
        const int ma = a.eventSmsMask[size_t(r)], mb = b.eventSmsMask[size_t(r)];
        if (ma == mb) continue;
        SettingPlace p = place(fb, QStringLiteral("StringGrid3"));
        p.caption = QStringLiteral("SMS: ") + fb.cell(QStringLiteral("StringGrid3"), r, 1);
        out.append({.name = QStringLiteral("eventSmsMask[%1]").arg(r),
                    .control = QStringLiteral("StringGrid3"),
                    .row = r,
                    .place = p,
                    .a = ma,
                    .b = mb,
                    .aText = QString::number(ma),
                    .bText = QString::number(mb)});
    }
    return out;
}

QString differenceLine(const SettingDifference& d) {
    // Entries with no control, such as the single bytes from writeDifferences, print as "NAME: A
    // -> B".
    if (d.control.isEmpty())
        return QStringLiteral("%1: %2 -> %3").arg(d.name, compactJson(d.a), compactJson(d.b));
    // A missing page prints "-" and a missing caption prints the control name, e.g. "- / Edit3
    // (Edit3): ...".
    QString where = d.place.page.isEmpty() ? QStringLiteral("-") : d.place.page;
    where += QStringLiteral(" / ") + (d.place.caption.isEmpty() ? d.control : d.place.caption);
    return QStringLiteral("%1 (%2): %3 -> %4").arg(where, d.name, compactJson(d.a), compactJson(d.b));
}

QJsonObject differenceJson(const SettingDifference& d) {
    // Sheet, control, row and the display texts are left out.
    return {{"name", d.name}, {"page", d.place.page}, {"caption", d.place.caption}, {"a", d.a}, {"b", d.b}};
}

std::unique_ptr<ModuleData> openForCompare(const QString& path, int product, int firmware, QString* error) {
    auto m = std::make_unique<ModuleData>();
    // Product and firmware are set before the file is opened, so the file is decoded for them.
    m->productCode = product;
    m->firmwareVersion = firmware;
    if (const FileResult r = openConfigFile(*m, path); !r) {
        if (error) *error = r.error;
        return nullptr;
    }
    return m;
}

std::unique_ptr<ModuleData> decodeForCompare(const QByteArray& image, int product, int firmware) {
    auto m = std::make_unique<ModuleData>();
    m->productCode = product;
    m->firmwareVersion = firmware;
    m->imageBuffer = image;
    ensureImageSize(*m);
    DecodeImage(*m);
    return m;
}

QList<AreaDifference> compareAreas(const QByteArray& fileA, const QByteArray& fileB,
                                   const QList<SettingDifference>& shown) {
    // Both files are cut or zero-padded to kConfigFileSize, so a short file compares as if its
    // missing bytes were zero.
    QByteArray a = fileA.left(kConfigFileSize), b = fileB.left(kConfigFileSize);
    a.resize(kConfigFileSize, '\0');
    b.resize(kConfigFileSize, '\0');
    const QHash<int, std::uint8_t> known = shownBits(shown);
    QList<AreaDifference> out;
    const auto scan = [&](const QString& name, int from, int to, bool customer) {
        AreaDifference d{name, 0, 0, 0, 0, customer};
        for (int address = from; address < to; ++address) {
            // File offset: section 1 is the image from 0, section 3 from 1024 after the customer blocks.
            const int offset = customer || address < kConfigSection1 ? address : address + kConfigSection2;
            const auto va = std::uint8_t(a[offset]), vb = std::uint8_t(b[offset]);
            if (va == vb) continue;
            // Customer blocks use no mask, so every differing bit in them counts.
            const std::uint8_t mask = customer ? 0 : known.value(address);
            // Only bits outside the listed settings count. 0x31 against 0x33 differs in bit 0x02,
            // so it is skipped with mask 0x02 and counted with mask 0x01.
            if (((va ^ vb) & ~mask) == 0) continue;
            // The first counted byte is kept as the area's example, while count covers every
            // counted byte.
            if (d.count++ == 0) {
                d.first = address;
                d.a = va;
                d.b = vb;
            }
        }
        if (d.count) out.append(d);
    };
    for (const Area& area : kAreas)
        scan(QString::fromLatin1(area.name), area.from, area.to, false);
    // The customer blocks hold up to 127 characters of each text; a listed text accounts for its block.
    for (int n = 2; n <= 7; ++n) {
        const QString edit = QStringLiteral("Edit%1").arg(n);
        // The block of a customer text that is already listed is not scanned at all.
        if (std::any_of(shown.cbegin(), shown.cend(),
                        [&](const SettingDifference& d) { return d.control == edit; }))
            continue;
        // Edit2's block starts right after section 1 in the file, and each next block starts
        // kCustomerBlock bytes further on.
        const int from = kConfigSection1 + (n - 2) * kCustomerBlock;
        scan(QStringLiteral("customer data %1 (file)").arg(edit), from, from + kCustomerBlock, true);
    }
    return out;
}

QString areaLine(const AreaDifference& d) {
    return QStringLiteral("%1: %2 byte(s) differ from %3 (0x%4 -> 0x%5)")
        .arg(d.area)
        .arg(d.count)
        .arg(d.fileOffset ? QStringLiteral("file offset %1").arg(d.first)
                          : QStringLiteral("0x%1").arg(d.first, 6, 16, QChar('0')))
        .arg(d.a, 2, 16, QChar('0'))
        .arg(d.b, 2, 16, QChar('0'));
}

QJsonObject areaJson(const AreaDifference& d) {
    QJsonObject o{{"area", d.area}, {"count", d.count}, {"a", d.a}, {"b", d.b}};
    // The key tells which kind of position `first` holds.
    o.insert(d.fileOffset ? QStringLiteral("fileOffset") : QStringLiteral("address"), d.first);
    return o;
}

QList<SettingDifference> writeDifferences(const QByteArray& sent, const QByteArray& readBack,
                                          const QList<int>& mismatches, int product, int firmware,
                                          const PlaceOf& place) {
    // Both images are decoded for the same product and firmware, so their settings compare one to
    // one.
    const auto a = decodeForCompare(sent, product, firmware);
    const auto b = decodeForCompare(readBack, product, firmware);
    QList<SettingDifference> out = compareSettings(*a, *b, place);
    const QHash<int, std::uint8_t> known = shownBits(out);
    // The mismatches are image addresses that index both arrays directly, so each must lie within
    // both.
    for (int address : mismatches) {
        const int va = std::uint8_t(sent.at(address)), vb = std::uint8_t(readBack.at(address));
        // A byte is dropped only when all of its differing bits belong to listed settings.
        // Otherwise it is added, even if a setting shares the byte.
        if (((va ^ vb) & ~known.value(address)) == 0) continue;
        SettingDifference d;
        // The control stays empty, so differenceLine prints the short form and shownBits ignores
        // the entry.
        d.name = QStringLiteral("byte 0x%1").arg(address, 6, 16, QChar('0'));
        d.a = va;
        d.b = vb;
        d.aText = QString::number(va);
        d.bText = QString::number(vb);
        out.append(d);
    }
    return out;
}

} // namespace kt
