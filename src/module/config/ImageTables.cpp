/*
 * Moves the zone and event code grids, the four server blocks and the own-memory phone list
 * between the form model and the configuration image of a ModuleData. Each encode function reads
 * form cells or controls and writes fixed-layout records into imageBuffer, and its decode partner
 * reads the same offsets back into the form, so the two layouts of a pair must stay in step. Zone
 * and event rows are 64-byte records, 256 per table, and a first byte of 0xFF marks a row as
 * empty. Own-memory entries are 16 bytes, packed 16 to a 4096-byte sector, with a rights byte at
 * offset 14 that the number writer leaves alone.
 */
#include "module/config/ImageTables.h"

#include "module/config/Encodings.h"
#include "module/config/ModuleData.h"

namespace kt {

namespace {

// The 6 code bytes plus the 58-byte name that starts at offset 6 fill a record exactly: 6 + 58 =
// 64.
constexpr int kRecordSize = 64;
constexpr int kNameWidth = 58;
constexpr int kTableRows = 256;

void writeName(QByteArray& image, int record, const QString& name) {
    writePlainField(image, record + 6, name, kNameWidth);
}

QString readName(const QByteArray& image, int record) {
    return readPlainField(image, record + 6, kNameWidth, true);
}

} // namespace

void encodeZoneTable(ModuleData& m) {
    for (int r = 0; r < kTableRows; ++r) {
        // Grid rows 1..256 map to records 0..255 at a 64-byte stride. For example, row 3 (r = 2)
        // starts at 0x340000 + 2*64 = 0x340080.
        const int rec = kZoneTableAddress + r * kRecordSize;
        const QString code = m.form.cell("StringGrid2", r + 1, 0);
        // An empty code only sets byte 0 to 0xFF and leaves the rest of the old record in place;
        // decoding looks at that byte alone.
        if (code.isEmpty()) {
            setByteAt(m.imageBuffer, rec, 0xFF);
            continue;
        }
        // The code is written from the record start with a count of 5, and byte 5 is then zeroed.
        // An empty name is replaced by a generated one that contains the code.
        writeNibbles(m.imageBuffer, rec, code, 5);
        setByteAt(m.imageBuffer, rec + 5, 0);
        const QString name = m.form.cell("StringGrid2", r + 1, 1);
        writeName(m.imageBuffer, rec, name.isEmpty() ? "Partition+zone: " + code : name);
    }
}

void decodeZoneTable(ModuleData& m) {
    for (int r = 0; r < kTableRows; ++r) {
        const int rec = kZoneTableAddress + r * kRecordSize;
        // An empty record clears both cells instead of decoding the bytes left behind in it.
        const bool empty = byteAt(m.imageBuffer, rec) == 0xFF;
        m.form.setCell("StringGrid2", r + 1, 0, empty ? QString() : readNibbles(m.imageBuffer, rec, 5));
        m.form.setCell("StringGrid2", r + 1, 1, empty ? QString() : readName(m.imageBuffer, rec));
    }
}

void encodeEventTable(ModuleData& m) {
    for (int r = 0; r < kTableRows; ++r) {
        const int rec = kEventTableAddress + r * kRecordSize;
        const QString code = m.form.cell("StringGrid3", r + 1, 0);
        if (code.isEmpty()) {
            setByteAt(m.imageBuffer, rec, 0xFF);
            continue;
        }
        // The qualifier "E" (new event) is stored as 1; "R" (restore) is 3 by the nibble table.
        const QChar q = code[0] == 'E' ? QChar('1') : code[0];
        // Byte 0 holds the qualifier nibble, the rest of the code is written from byte 1 with a
        // count of 3, byte 4 takes the row's mask and byte 5 is zeroed.
        setByteAt(m.imageBuffer, rec, NibbleFromChar(q));
        writeNibbles(m.imageBuffer, rec + 1, code.mid(1), 3);
        // eventSmsMask is indexed by grid row (1..256), so record r uses entry r + 1.
        setByteAt(m.imageBuffer, rec + 4, m.eventSmsMask[static_cast<size_t>(r + 1)]);
        setByteAt(m.imageBuffer, rec + 5, 0);
        const QString name = m.form.cell("StringGrid3", r + 1, 1);
        writeName(m.imageBuffer, rec, name.isEmpty() ? "Event code: " + code : name);
    }
}

void decodeEventTable(ModuleData& m) {
    for (int r = 0; r < kTableRows; ++r) {
        const int rec = kEventTableAddress + r * kRecordSize;
        // Decoding reverses the qualifier mapping: 1 gives 'E', 3 gives 'R', and any other value
        // goes through CharFromNibble.
        const std::uint8_t q = byteAt(m.imageBuffer, rec);
        auto& mask = m.eventSmsMask[static_cast<size_t>(r + 1)];
        if (q == 0xFF) {
            m.form.setCell("StringGrid3", r + 1, 0, QString());
            m.form.setCell("StringGrid3", r + 1, 1, QString());
            // An empty record also resets the row's SMS mask to 0.
            mask = 0;
            continue;
        }
        const QChar qc = q == 1 ? QChar('E') : q == 3 ? QChar('R') : CharFromNibble(q);
        m.form.setCell("StringGrid3", r + 1, 0, qc + readNibbles(m.imageBuffer, rec + 1, 3));
        m.form.setCell("StringGrid3", r + 1, 1, readName(m.imageBuffer, rec));
        mask = byteAt(m.imageBuffer, rec + 4);
    }
}

namespace {

// A DNS or key list: its "AUTO"/"OFF" item (item 1) is a single 0xFF, anything else the text.
void writeChoiceField(ModuleData& m, int address, const QString& list) {
    if (m.form.index(list) == 1)
        setByteAt(m.imageBuffer, address, 0xFF);
    else
        writeTextField(m.imageBuffer, address, m.form.currentText(list), 16);
}

// This is the reverse of writeChoiceField: a first byte of 0xFF selects item 1, and anything else
// is read as up to 16 bytes of text into the list.
void readChoiceField(ModuleData& m, int address, const QString& list) {
    if (byteAt(m.imageBuffer, address) == 0xFF)
        m.form.setIndex(list, 1);
    else
        m.form.setText(list, readTextField(m.imageBuffer, address, 16));
}

} // namespace

void encodeServerBlocks(ModuleData& m) {
    for (int k = 0; k < 4; ++k) {
        // Server k takes the 256 bytes from 0x350000 + 256*k, which are pages 0x3500..0x3503. The
        // fields sit at fixed offsets, from the 64-byte APN at 0x00 to the UDP/TCP flag at 0xF6.
        const int b = kServerBlocksAddress + 256 * k;
        const QString s = QString::number(k + 1);
        const int prot = m.form.index("PROT" + s);
        // A protocol index of 0, or -1 when nothing is selected, is stored as 0xFF. Decoding turns
        // both 0 and 0xFF back into index 0.
        setByteAt(m.imageBuffer, b + 0xF5, prot <= 0 ? 0xFF : prot);
        setByteAt(m.imageBuffer, b + 0xF6, m.form.index("UDPTCP" + s) == 1 ? 1 : 0);
        writeTextField(m.imageBuffer, b + 0x00, m.form.currentText("APNNAME" + s), 64);
        writeTextField(m.imageBuffer, b + 0x40, m.form.text("USER" + s), 32);
        writeTextField(m.imageBuffer, b + 0x60, m.form.text("PASS" + s), 32);
        writeChoiceField(m, b + 0x80, "DNS1_" + s);
        writeChoiceField(m, b + 0x90, "DNS2_" + s);
        writeChoiceField(m, b + 0xA0, "KULCS" + s);
        writeTextField(m.imageBuffer, b + 0xB0, m.form.text("IPCIM" + s), 64);
        // The 5-byte port at 0xF0 ends at 0xF4, just before the protocol byte at 0xF5.
        writeTextField(m.imageBuffer, b + 0xF0, m.form.text("IPPORT" + s), 5);
    }
}

void decodeServerBlocks(ModuleData& m) {
    for (int k = 0; k < 4; ++k) {
        const int b = kServerBlocksAddress + 256 * k;
        const QString s = QString::number(k + 1);
        const std::uint8_t prot = byteAt(m.imageBuffer, b + 0xF5);
        m.form.setIndex("PROT" + s, -1);
        m.form.setIndex("PROT" + s, prot == 0 || prot == 0xFF ? 0 : prot);
        m.form.setIndex("UDPTCP" + s, byteAt(m.imageBuffer, b + 0xF6) == 1 ? 1 : 0);
        m.form.setText("APNNAME" + s, readTextField(m.imageBuffer, b + 0x00, 64));
        m.form.setText("USER" + s, readTextField(m.imageBuffer, b + 0x40, 32));
        m.form.setText("PASS" + s, readTextField(m.imageBuffer, b + 0x60, 32));
        readChoiceField(m, b + 0x80, "DNS1_" + s);
        readChoiceField(m, b + 0x90, "DNS2_" + s);
        readChoiceField(m, b + 0xA0, "KULCS" + s);
        m.form.setText("IPCIM" + s, readTextField(m.imageBuffer, b + 0xB0, 64));
        m.form.setText("IPPORT" + s, readTextField(m.imageBuffer, b + 0xF0, 5));
    }
}

int ownMemoryEntryAddress(int entry) {
    // Only the first 256 bytes of each 4096-byte sector are used. Entry 37 lies at 0x360000 +
    // 4096*2 + 16*5 = 0x362050.
    return kOwnMemoryAddress + 4096 * (entry / 16) + 16 * (entry % 16);
}

void storeOwnMemoryNumbers(ModuleData& m) {
    for (int i = 0; i < kOwnMemoryEntries; ++i) {
        const int a = ownMemoryEntryAddress(i);
        // Entries 1000..1023 have no grid row, so they are always stored empty.
        const QString number = i < kOwnMemoryRows ? m.form.cell("StringGrid4", i + 1, 1) : QString();
        if (number.isEmpty()) {
            // An empty number only marks byte 0; the later bytes, the rights byte at 14 among
            // them, keep their contents.
            setByteAt(m.imageBuffer, a, 0xFF);
            continue;
        }
        // At most 13 characters, always followed by 0xFF (at byte 13 for a long number).
        const QByteArray bytes = toAnsi(number).left(13);
        for (int j = 0; j < bytes.size(); ++j)
            m.imageBuffer[a + j] = bytes[j];
        // The terminator follows the last character, so even a 13-character number leaves the
        // rights byte at 14 untouched.
        setByteAt(m.imageBuffer, a + static_cast<int>(bytes.size()), 0xFF);
    }
}

QString ownMemoryNumber(const ModuleData& m, int entry) {
    return readPlainField(m.imageBuffer, ownMemoryEntryAddress(entry), 16);
}

void showOwnMemorySector(ModuleData& m, int page) {
    // page is a 256-byte page number. Subtracting the base page 0x3600 and rounding down to a
    // multiple of 16 gives the sector's first entry: 0x3610 gives 16/16*16 = 16, so entries 16..31
    // are shown, and 0x3605 gives 0.
    const int first = (page - (kOwnMemoryAddress >> 8)) / 16 * 16; // entry index of the sector's first row
    // Pages below 0x3600 give a negative index, and pages at or beyond the 64th sector give one of
    // 1024 or more; both leave the grid unchanged.
    if (first < 0 || first >= kOwnMemoryEntries) return;
    for (int i = first; i < first + 16; ++i)
        m.form.setCell("StringGrid4", i + 1, 1, ownMemoryNumber(m, i));
}

void setOwnMemoryRights(ModuleData& m, int row, std::uint8_t rights) {
    if (row < 1 || row > kOwnMemoryEntries) return;
    // Bit 7 of the rights is dropped, and firmware below 87 always gets 0 whatever rights are
    // passed.
    setByteAt(m.imageBuffer, ownMemoryEntryAddress(row - 1) + 14, m.firmwareVersion < 87 ? 0 : rights & 0x7F);
}

std::uint8_t ownMemoryRights(const ModuleData& m, int row) {
    // Rows out of range read as 0, which is the same value as no rights.
    if (row < 1 || row > kOwnMemoryEntries) return 0;
    return byteAt(m.imageBuffer, ownMemoryEntryAddress(row - 1) + 14);
}

} // namespace kt
