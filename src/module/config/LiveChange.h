#pragma once
// Live changes: reading or changing a few settings of a connected module without a whole read and
// write. This file says which memory of the module holds the named settings (whole pages, or single
// bytes for firmware that moves its basic block byte by byte), which of those units a change altered,
// and what a change leaves for the records. The engine moves the units (LiveTransfer.cpp); the command
// line and the module window only ask here.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "module/config/ImageCodec.h"

namespace kt {

// How a firmware moves its configuration: pages from 7.3 on, bytes of the basic block before.
enum class LiveMode { Pages, Bytes };
LiveMode liveModeFor(int firmware);

// What one request moves: a page as the module numbers it (0x00 ... 0x60 for the configuration pages,
// 0x3400 ... above), or one byte of the basic block.
struct MemoryUnit {
    int number = 0; // page number, or the byte's address
    int offset = 0; // where it lies in the image
    int size = 0;   // 256 for a page, 1 for a byte
    bool isPage() const { return size > 1; }
    friend bool operator==(const MemoryUnit&, const MemoryUnit&) = default;
};
MemoryUnit pageUnit(int page);
MemoryUnit byteUnit(int address);
// "0x10" for a page, "byte 94" for a byte.
QString unitName(const MemoryUnit& u);
QString unitNames(const QList<MemoryUnit>& units);

// Bytes the module keeps for itself: never written byte by byte, never compared after a write. The
// brand text 384..399 is the module's own unless the maker's brand permission is set.
bool moduleKeepsByte(int address, bool brandWriteAllowed);

// The settings a change of `controls` reads: the named ones and those the editing rules look at.
QStringList settingsToRead(const QStringList& controls);

// The units that hold the bits of `controls` on a module of this product and firmware, in address
// order; for the controls in `valueOnly` only the bits their value is read from (see valueBits). Empty
// with `error` (naming the setting) when a setting has no bits in the module's memory, or lies where
// this product or firmware cannot reach it: the Contact ID tables outside product 74, anything past
// the first 1024 bytes in byte mode.
QList<MemoryUnit> unitsHolding(const QStringList& controls, int product, int firmware, QString* error,
                               const QStringList& valueOnly = {});

// The bits a setting's value is decoded from: its bits without those it owns only to clear them (a
// phone number's recipient bit in every list).
QList<ImageBits> valueBits(const QString& control);
// The control of an assignment whose new value cannot change the bits it owns beyond its value: a
// phone number set to a number (the encoder clears its recipient bits only for a missing number, and
// a number that appears finds them cleared). "" for any other assignment.
QString keepsOwnedBits(const QString& assignment);

// What a live transfer moves: the units it reads, and the units a change may write (always among
// those read, so nothing is written that was not read first). `error` names a setting the module
// cannot reach; the lists are empty then.
struct LivePlan {
    QList<MemoryUnit> read;
    QList<MemoryUnit> writable;
    QString error;
};
// `get`: the units the values of `controls` are decoded from.
LivePlan planGet(const QStringList& controls, int product, int firmware);
// `change`: the bits the assigned settings own (their values only where keepsOwnedBits says so) and
// the values of the settings the editing rules read for them. `assignments` are "CONTROL=VALUE".
LivePlan planChange(const QStringList& assignments, int product, int firmware);

// The units of `candidates` whose bytes differ between `before` and `after` (images). A byte unit the
// module keeps for itself is never among them.
QList<MemoryUnit> changedUnits(const QByteArray& before, const QByteArray& after,
                               const QList<MemoryUnit>& candidates);

// Every unit a full write ("Elküldés") sends for this product and firmware: the configuration pages
// (byte mode: the 1024 bytes of the basic block but the module's own), the Contact ID table of product
// 74 when it travels, the server pages.
QList<MemoryUnit> fullWriteUnits(int product, int firmware, bool contactIdTable);

// What a live change did, for the records: the module, the assignments, and each unit written with its
// bytes before and after. A change is never a whole configuration: only these units were read.
struct LiveChangeRecord {
    int product = 0;
    int firmware = 0;
    QString port;
    QStringList assignments; // as given; empty for the module window's "Send changes"
    struct Unit {
        MemoryUnit unit;
        QByteArray before, after;
    };
    QList<Unit> written;
    bool verified = false; // read back and found as sent
};
LiveChangeRecord makeLiveChangeRecord(const QByteArray& before, const QByteArray& after,
                                      const QList<MemoryUnit>& written);

// Hands a live change to the recorder the program installed (setLiveChangeRecorder); without one the
// change is not recorded. The command line keeps its changes in the workshop records itself.
void recordLiveChange(const LiveChangeRecord& change);
void setLiveChangeRecorder(std::function<void(const LiveChangeRecord&)> recorder);

// --- readable names ---------------------------------------------------------------------------------
// Every setting has a stable readable name besides its control name ("phone-numbers.phone-number-1"
// for MaskEdit1), taken once from its page and English caption and kept in a table; both are accepted
// wherever a setting is named.

// The control of a readable name or of a control name; "" when the name is neither.
QString controlOfName(const QString& name);
// The readable name of a control ("" when it has none).
QString readableName(const QString& control);
// Every (control, readable name) pair, in the table's order.
struct SettingName {
    const char* control;
    const char* readable;
};
const QList<SettingName>& settingNameTable();
// "NAME=VALUE" with NAME turned into its control name (unchanged when NAME is not a readable name).
QString withControlName(const QString& assignment);
// Up to `count` names (readable and control) closest to `name`, closest first.
QStringList closestNames(const QString& name, int count = 3);
// "NAME: no such setting" with the closest names, in the run's words (`noSuch` is "%1: ..." and
// `closest` "did you mean %1?").
QString unknownSettingText(const QString& name, const QString& noSuch, const QString& closest);

} // namespace kt
