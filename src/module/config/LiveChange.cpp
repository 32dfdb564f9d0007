/*
 * Plans live transfers. It maps named settings to the memory units that hold their bits (256-byte
 * pages, or single basic-block bytes on older firmware), picks the units a change altered, lists
 * what a full write sends and keeps one recorder hook for finished changes. planGet and planChange
 * both go through unitsHolding, which turns each control's ImageBits into units keyed by image
 * offset, so each unit appears once and in address order. Readable setting names are resolved to
 * control names through two hashes built on first use from settingNameTable, and unknown names get
 * suggestions ranked by edit distance.
 */
#include "module/config/LiveChange.h"

#include "module/config/ImageCodec.h"
#include "module/config/ImageTables.h"
#include "module/config/ModuleData.h"
#include "module/config/Rules.h"
#include "module/engine/PageMap.h" // the one place that maps page numbers to image offsets (header only)

#include <QHash>
#include <algorithm>
#include <map>

namespace kt {

namespace {

constexpr int kByteWiseVersion = 73;   // below: the basic block moves byte by byte
constexpr int kBasicBlockBytes = 1024; // what the byte-wise transfer reaches
constexpr int kBasicBlockEnd = configPageNumber(kConfigPageCount) * 16; // 0x700: the configuration pages
constexpr int kContactIdFirstPage = 0x3400;
// 128 pages of 256 bytes span 0x340000..0x347FFF, which covers both the zone table and the event
// table at 0x344000.
constexpr int kContactIdPages = 128;
constexpr int kServerFirstPage = 0x3500;
constexpr int kServerWritePages = 5;

// The page that holds image address `address`.
int pageOf(int address) {
    // Below 0x700 the 256-byte block index must go through configPageNumber, because configuration
    // pages have their own numbering. From 0x700 on, the page number is just the address divided
    // by kPageSize, so 0x350123 gives 0x3501.
    return address < kBasicBlockEnd ? configPageNumber(address / kPageSize) : address / kPageSize;
}

} // namespace

LiveMode liveModeFor(int firmware) {
    // Firmware 72 gives Bytes and firmware 73 gives Pages.
    return firmware < kByteWiseVersion ? LiveMode::Bytes : LiveMode::Pages;
}

MemoryUnit pageUnit(int page) {
    // Only numbers below the end of the configuration numbering that fall on kConfigPageStep count
    // as configuration pages. Every other number is located as a memory page.
    const bool config = page < configPageNumber(kConfigPageCount) && page % kConfigPageStep == 0;
    return {page, imageOffsetOfPage(page, config ? PageArea::Configuration : PageArea::Memory), kPageSize};
}

MemoryUnit byteUnit(int address) {
    return {address, address, 1};
}

QString unitName(const MemoryUnit& u) {
    // Pages print in hex padded to two digits (16 gives "0x10", 0x3400 gives "0x3400"), and bytes
    // print as decimal addresses.
    return u.isPage() ? QStringLiteral("0x%1").arg(u.number, 2, 16, QChar('0'))
                      : QStringLiteral("byte %1").arg(u.number);
}

QString unitNames(const QList<MemoryUnit>& units) {
    QStringList out;
    for (const MemoryUnit& u : units)
        out << unitName(u);
    return out.join(QStringLiteral(", "));
}

bool moduleKeepsByte(int address, bool brandWriteAllowed) {
    return address == 75 || address == 254 || address == 255 ||
           (address >= 384 && address <= 399 && !brandWriteAllowed);
}

QStringList settingsToRead(const QStringList& controls) {
    // The named controls come first, then each rule input not already present, so no name repeats.
    // The inputs' own rule inputs are not added.
    QStringList out = controls;
    for (const QString& c : controls)
        for (const QString& input : settingsRulesRead(c))
            if (!out.contains(input)) out << input;
    return out;
}

QList<ImageBits> valueBits(const QString& control) {
    QList<ImageBits> out = settingBits(control);
    // For MaskEdit controls only the whole-byte entries (mask 0xFF) are kept. Every other control
    // gets all of its bits.
    if (control.startsWith(QLatin1String("MaskEdit")))
        out.removeIf([](const ImageBits& b) { return b.mask != 0xFF; });
    return out;
}

QString keepsOwnedBits(const QString& assignment) {
    // The name may be a readable one; controlOfName turns it into its control name.
    const qsizetype eq = assignment.indexOf('=');
    const QString control = controlOfName(assignment.left(eq));
    if (eq <= 0 || !control.startsWith(QLatin1String("MaskEdit"))) return {};
    // The value as typed or as a JSON string; a number is present when it starts with a digit or "+".
    QString value = assignment.mid(eq + 1);
    if (value.startsWith('"')) value.remove(0, 1);
    // "MaskEdit1=+123" and "MaskEdit1=\"123" both give MaskEdit1, while "MaskEdit1=" or a value
    // starting with a letter gives "".
    return !value.isEmpty() && (value[0].isDigit() || value[0] == QLatin1Char('+')) ? control : QString();
}

QList<MemoryUnit> unitsHolding(const QStringList& controls, int product, int firmware, QString* error,
                               const QStringList& valueOnly) {
    const bool bytes = liveModeFor(firmware) == LiveMode::Bytes;
    std::map<int, MemoryUnit> units; // by image offset
    for (const QString& control : controls) {
        const QList<ImageBits> bits = valueOnly.contains(control) ? valueBits(control) : settingBits(control);
        // The first setting that cannot be reached ends the whole call: units gathered so far are
        // dropped and error names that control.
        const auto refuse = [&](const QString& why) {
            if (error) *error = control + ": " + why;
            return QList<MemoryUnit>();
        };
        if (bits.isEmpty()) return refuse(QStringLiteral("not held in the module's memory"));
        for (const ImageBits& b : bits) {
            // Everything from the zone table up to the server blocks is Contact ID data.
            const bool contactId = b.address >= kZoneTableAddress && b.address < kServerBlocksAddress;
            if (contactId && product != 74)
                return refuse(QStringLiteral("this product carries no Contact ID tables"));
            if (bytes) {
                if (b.address >= kBasicBlockBytes)
                    return refuse(QStringLiteral("beyond the first %1 bytes, which this firmware moves byte "
                                                 "by byte")
                                      .arg(kBasicBlockBytes));
                // In byte mode every bit address becomes its own one-byte unit, so two settings in
                // the same byte share one unit through the map.
                units.emplace(b.address, byteUnit(b.address));
            } else {
                const MemoryUnit u = pageUnit(pageOf(b.address));
                units.emplace(u.offset, u);
            }
        }
    }
    QList<MemoryUnit> out;
    for (const auto& [offset, unit] : units)
        out << unit;
    return out;
}

namespace {

// This is a union keyed by image offset. Where both lists hold an offset, emplace keeps the unit
// from a.
QList<MemoryUnit> merged(const QList<MemoryUnit>& a, const QList<MemoryUnit>& b) {
    std::map<int, MemoryUnit> units;
    for (const QList<MemoryUnit>* list : {&a, &b})
        for (const MemoryUnit& u : *list)
            units.emplace(u.offset, u);
    QList<MemoryUnit> out;
    for (const auto& [offset, unit] : units)
        out << unit;
    return out;
}

} // namespace

LivePlan planGet(const QStringList& controls, int product, int firmware) {
    LivePlan p;
    // Every control is passed as value-only, so a get reads just the bits its values decode from.
    p.read = unitsHolding(controls, product, firmware, &p.error, controls);
    return p;
}

LivePlan planChange(const QStringList& assignments, int product, int firmware) {
    QStringList controls, valueOnly;
    for (const QString& a : assignments) {
        // Without '=', indexOf gives -1 and left(-1) returns the whole text, so the whole
        // assignment is used as the control name.
        const QString control = a.left(a.indexOf('='));
        if (!controls.contains(control)) controls << control;
        if (const QString keeps = keepsOwnedBits(a); !keeps.isEmpty()) valueOnly << keeps;
    }
    // A setting assigned twice keeps its bits only when every assignment does.
    for (const QString& a : assignments)
        if (keepsOwnedBits(a).isEmpty()) valueOnly.removeAll(a.left(a.indexOf('=')));
    LivePlan p;
    p.writable = unitsHolding(controls, product, firmware, &p.error, valueOnly);
    // An empty writable list means the request was refused (or had no controls); read stays empty
    // as well.
    if (p.writable.isEmpty()) return p;
    QStringList inputs = settingsToRead(controls);
    for (const QString& c : controls)
        inputs.removeAll(c);
    if (inputs.isEmpty()) {
        p.read = p.writable;
        return p;
    }
    const QList<MemoryUnit> more = unitsHolding(inputs, product, firmware, &p.error, inputs);
    // Because inputs is not empty here, an empty result can only mean a refusal, and clearing
    // writable keeps the plan empty with error set.
    if (more.isEmpty()) {
        p.writable.clear();
        return p;
    }
    // The union guarantees that every writable unit is read before it is written.
    p.read = merged(p.writable, more);
    return p;
}

QList<MemoryUnit> changedUnits(const QByteArray& before, const QByteArray& after,
                               const QList<MemoryUnit>& candidates) {
    QList<MemoryUnit> out;
    for (const MemoryUnit& u : candidates) {
        // The check passes false, so the brand bytes 384..399 are never reported as changed, even
        // where brand writes are allowed.
        if (!u.isPage() && moduleKeepsByte(u.number, false)) continue;
        // A unit that runs past either image is left out rather than compared.
        if (u.offset + u.size > before.size() || u.offset + u.size > after.size()) continue;
        if (before.mid(u.offset, u.size) != after.mid(u.offset, u.size)) out << u;
    }
    return out;
}

QList<MemoryUnit> fullWriteUnits(int product, int firmware, bool contactIdTable) {
    QList<MemoryUnit> out;
    // In byte mode every basic-block byte the module does not keep is listed. Only product 74 goes
    // on, and it always adds its Contact ID pages whatever contactIdTable says.
    if (liveModeFor(firmware) == LiveMode::Bytes) {
        for (int a = 0; a < kBasicBlockBytes; ++a)
            if (!moduleKeepsByte(a, false)) out << byteUnit(a);
        // The byte-wise write of product 74 sends its Contact ID table and server pages as blocks.
        if (product != 74) return out;
        contactIdTable = true;
    } else {
        for (int block = 0; block < kConfigPageCount; ++block)
            out << pageUnit(configPageNumber(block));
    }
    // In page mode the Contact ID pages follow only for product 74 with contactIdTable set; the
    // server pages are added for every product.
    if (product == 74 && contactIdTable)
        for (int i = 0; i < kContactIdPages; ++i)
            out << pageUnit(kContactIdFirstPage + i);
    for (int i = 0; i < kServerWritePages; ++i)
        out << pageUnit(kServerFirstPage + i);
    return out;
}

LiveChangeRecord makeLiveChangeRecord(const QByteArray& before, const QByteArray& after,
                                      const QList<MemoryUnit>& written) {
    LiveChangeRecord r;
    for (const MemoryUnit& u : written)
        r.written.append({u, before.mid(u.offset, u.size), after.mid(u.offset, u.size)});
    return r;
}

namespace {
std::function<void(const LiveChangeRecord&)>& liveChangeRecorder() {
    // A single function-local recorder is kept. Setting it replaces the previous one, and
    // recordLiveChange does nothing while it is empty.
    static std::function<void(const LiveChangeRecord&)> recorder;
    return recorder;
}
} // namespace

void setLiveChangeRecorder(std::function<void(const LiveChangeRecord&)> recorder) {
    liveChangeRecorder() = std::move(recorder);
}

void recordLiveChange(const LiveChangeRecord& change) {
    if (liveChangeRecorder()) liveChangeRecorder()(change);
}

// --- readable names ---------------------------------------------------------------------------------

namespace {

const QHash<QString, QString>& controlByReadable() {
    // Built once on first use. If two entries ever shared a name, insert would keep the later one.
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> m;
        for (const SettingName& n : settingNameTable())
            m.insert(QString::fromLatin1(n.readable), QString::fromLatin1(n.control));
        return m;
    }();
    return map;
}

const QHash<QString, QString>& readableByControl() {
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> m;
        for (const SettingName& n : settingNameTable())
            m.insert(QString::fromLatin1(n.control), QString::fromLatin1(n.readable));
        return m;
    }();
    return map;
}

// Case-insensitive Levenshtein distance kept in one row of |b| + 1 cells, where diagonal holds the
// previous row's cell j-1 before it is overwritten. For example, "Abc" against "abd" gives 1.
int editDistance(const QString& a, const QString& b) {
    QList<int> row(b.size() + 1);
    for (qsizetype j = 0; j <= b.size(); ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int up = row[j];
            const int cost = a[i - 1].toLower() == b[j - 1].toLower() ? 0 : 1;
            row[j] = std::min({up + 1, row[j - 1] + 1, diagonal + cost});
            diagonal = up;
        }
    }
    return row[b.size()];
}

} // namespace

QString controlOfName(const QString& name) {
    // A control that has a readable name returns unchanged. Anything else is looked up as a
    // readable name, so a control with no table entry gives "".
    if (readableByControl().contains(name)) return name;
    return controlByReadable().value(name);
}

QString readableName(const QString& control) {
    return readableByControl().value(control);
}

QString withControlName(const QString& assignment) {
    const qsizetype eq = assignment.indexOf('=');
    if (eq <= 0) return assignment;
    const auto it = controlByReadable().constFind(assignment.left(eq));
    // The "=VALUE" part, with its '=', is kept as typed.
    return it == controlByReadable().cend() ? assignment : *it + assignment.mid(eq);
}

QStringList closestNames(const QString& name, int count) {
    QList<std::pair<int, QString>> scored;
    for (const SettingName& n : settingNameTable())
        for (const char* candidate : {n.readable, n.control}) {
            const QString c = QString::fromLatin1(candidate);
            // A name typed without its page matches the part after the dot as well.
            const QString tail = c.mid(c.indexOf('.') + 1);
            // A name without a dot has itself as its tail, because indexOf gives -1 and -1 + 1 =
            // 0. "phone-number-1" against "phone-numbers.phone-number-1" scores 0 + 1 = 1.
            scored.append({std::min(editDistance(name, c), editDistance(name, tail) + 1), c});
        }
    // The stable sort keeps table order among equal scores, readable name before control name.
    // Repeated candidates are skipped while the first count names are collected.
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList out;
    for (const auto& [score, candidate] : scored) {
        if (out.size() >= count) break;
        if (!out.contains(candidate)) out << candidate;
    }
    return out;
}

QString unknownSettingText(const QString& name, const QString& noSuch, const QString& closest) {
    const QStringList near = closestNames(name);
    QString text = noSuch.arg(name);
    // The suggestion part is added only when at least one close name exists.
    if (!near.isEmpty()) text += QStringLiteral("; ") + closest.arg(near.join(QStringLiteral(", ")));
    return text;
}

} // namespace kt
