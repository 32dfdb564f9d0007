#include "module/config/ConfigDiff.h"

#include "module/config/ConfigFiles.h"
#include "module/config/ImageCodec.h"
#include "module/config/ModuleData.h"
#include "module/config/SettingValues.h"

#include <QJsonArray>

namespace kt {

namespace {

constexpr int kTableRows = 256; // zone and event tables: rows 1-256 below the header row

QString rowText(const QStringList& cells) {
    return cells.join(QStringLiteral(" | "));
}

} // namespace

SettingPlace plainPlace(const FormModel& form, const QString& control) {
    SettingPlace p;
    const Control* c = form.find(control);
    if (!c) return p;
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
    for (const QString& name : settingNames(fb)) {
        const Control& cb = fb.control(name);
        if (cb.kind == Kind::Grid) {
            if (!tables) continue;
            const int rows = std::min({kTableRows + 1, fa.rowCount(name), fb.rowCount(name)});
            for (int r = 1; r < rows; ++r) {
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
    if (d.control.isEmpty())
        return QStringLiteral("%1: %2 -> %3").arg(d.name, compactJson(d.a), compactJson(d.b));
    QString where = d.place.page.isEmpty() ? QStringLiteral("-") : d.place.page;
    where += QStringLiteral(" / ") + (d.place.caption.isEmpty() ? d.control : d.place.caption);
    return QStringLiteral("%1 (%2): %3 -> %4").arg(where, d.name, compactJson(d.a), compactJson(d.b));
}

QJsonObject differenceJson(const SettingDifference& d) {
    return {{"name", d.name}, {"page", d.place.page}, {"caption", d.place.caption}, {"a", d.a}, {"b", d.b}};
}

std::unique_ptr<ModuleData> openForCompare(const QString& path, int product, int firmware, QString* error) {
    auto m = std::make_unique<ModuleData>();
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

QList<SettingDifference> writeDifferences(const QByteArray& sent, const QByteArray& readBack,
                                          const QList<int>& mismatches, int product, int firmware,
                                          const PlaceOf& place) {
    const auto a = decodeForCompare(sent, product, firmware);
    const auto b = decodeForCompare(readBack, product, firmware);
    QList<SettingDifference> out = compareSettings(*a, *b, place);
    if (!out.isEmpty()) return out;
    for (int address : mismatches) {
        const int va = std::uint8_t(sent.at(address)), vb = std::uint8_t(readBack.at(address));
        SettingDifference d;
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
