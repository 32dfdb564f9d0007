// Zone and event tables, server blocks and the own-memory phone list in the image.
#include "module/config/ImageTables.h"
#include "ConfigTestSupport.h"
#include "module/config/ImageCodec.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace kt;
using kt::test::bytesAt;

namespace {

// Builds an expected record: the given header bytes, then the name's raw bytes as stored in the
// image, then the 0xFF that ends the name.
std::vector<std::uint8_t> withName(std::vector<std::uint8_t> head, const QByteArray& name) {
    for (char c : name)
        head.push_back(static_cast<std::uint8_t>(c));
    head.push_back(0xFF);
    return head;
}

} // namespace

TEST(ImageTables, EventAndZoneRecords) {
    // One row to encode and decode: the grid (StringGrid3 for events, StringGrid2 for zones), its
    // row, the cells and SMS mask to set, the bytes expected from the record's start, and the
    // cells expected after decoding.
    struct Case {
        const char* grid;
        int row;
        QString code, name;
        std::uint8_t mask;
        std::vector<std::uint8_t> record; // from byte 0 of the record
        QString codeBack, nameBack;
    };
    const std::vector<Case> cases{
        {"StringGrid3", 1, "E130", "Burglary", 0x05, withName({1, 1, 3, 10, 0x05, 0}, "Burglary"), "E130",
         "Burglary"},
        {"StringGrid3", 2, "R401", "Zárás", 0, withName({3, 4, 10, 1, 0, 0}, "Z\xE1r\xE1s"), "R401", "Zárás"},
        {"StringGrid3", 3, "A401", "x", 0, withName({10, 4, 10, 1, 0, 0}, "x"), "0401", "x"},
        {"StringGrid3", 256, "E130", "", 0x80, withName({1, 1, 3, 10, 0x80, 0}, "Event code: E130"), "E130",
         "Event code: E130"},
        {"StringGrid3", 5, "E1", "short", 0, withName({1, 1, 0xFF, 0xFF, 0, 0}, "short"), "E1xx", "short"},
        {"StringGrid2", 1, "??001", "Bejárat", 0, withName({63, 63, 10, 10, 1, 0}, "Bej\xE1rat"), "??001",
         "Bejárat"},
        {"StringGrid2", 9, "01002", "", 0, withName({10, 1, 10, 10, 2, 0}, "Partition+zone: 01002"), "01002",
         "Partition+zone: 01002"},
        {"StringGrid2", 10, "01002", QString(70, 'n'), 0, std::vector<std::uint8_t>(6, 0) /* checked below */,
         "01002", QString(58, 'n')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code.toStdString() + " row " + std::to_string(c.row));
        ModuleData m;
        // Event records carry the SMS mask in byte 4 and a 0 in byte 5; zone records use byte 4
        // for the fifth code character instead.
        const bool events = QString(c.grid) == "StringGrid3";
        m.form.setCell(c.grid, c.row, 0, c.code);
        m.form.setCell(c.grid, c.row, 1, c.name);
        m.eventSmsMask[static_cast<size_t>(c.row)] = c.mask;
        EncodeImage(m);
        // Records are 64 bytes each, with row 1 at the table start, so row 256 lies 255 × 64 =
        // 16320 bytes in.
        const int rec = (events ? kEventTableAddress : kZoneTableAddress) + 64 * (c.row - 1);
        // The name starts at byte 6, so 58 characters fill the record up to byte 63 and leave no
        // room for 0xFF. The 70-character name is cut to 58, and only its last stored character is
        // checked.
        if (c.name.size() <= 58) {
            EXPECT_EQ(bytesAt(m.imageBuffer, rec, static_cast<int>(c.record.size())), c.record);
        } else {
            EXPECT_EQ(m.byte(rec + 6 + 57), 'n');
        }

        // Decoding a fresh object from the same image shows that the values come from the bytes,
        // not from the encoding object's form.
        ModuleData d;
        d.imageBuffer = m.imageBuffer;
        DecodeImage(d);
        EXPECT_EQ(d.form.cell(c.grid, c.row, 0), c.codeBack);
        EXPECT_EQ(d.form.cell(c.grid, c.row, 1), c.nameBack);
        if (events) {
            EXPECT_EQ(d.eventSmsMask[static_cast<size_t>(c.row)], c.mask);
        }
    }
}

TEST(ImageTables, EmptyRowsStoreOnlyTheMarker) {
    ModuleData m;
    // Filling the image with 0x11 shows which bytes the encoder leaves untouched.
    std::fill_n(m.imageBuffer.data(), 0x350000, '\x11');
    m.form.setCell("StringGrid3", 4, 1, "name without a code");
    m.eventSmsMask[4] = 0x0F;
    EncodeImage(m);
    // Row 4 is record index 3.
    const int rec = kEventTableAddress + 3 * 64;
    // A row with a name but no code counts as empty: only its first byte becomes 0xFF, and the
    // name is not written.
    EXPECT_EQ(bytesAt(m.imageBuffer, rec, 3), (std::vector<std::uint8_t>{0xFF, 0x11, 0x11}));

    // Decoding an empty record clears the row and its mask.
    m.form.setCell("StringGrid3", 4, 0, "E999");
    // The row now holds E999 again, so clearing it proves that decoding an empty record overwrites
    // the form rather than skipping the row.
    DecodeImage(m);
    EXPECT_EQ(m.form.cell("StringGrid3", 4, 0), "");
    EXPECT_EQ(m.form.cell("StringGrid3", 4, 1), "");
    EXPECT_EQ(m.eventSmsMask[4], 0);
}

TEST(ImageTables, ServerBlocks) {
    ModuleData m;
    m.form.setText("APNNAME1", "internet.telekom");
    m.form.setText("USER2", "user");
    m.form.setText("PASS2", QString(32, 'p'));
    m.form.setText("IPCIM2", "monitor.example.hu");
    m.form.setText("IPPORT2", "9999");
    m.form.setText("DNS1_3", "8.8.8.8");
    m.form.setIndex("DNS2_3", 1);
    m.form.setIndex("KULCS4", 1);
    m.form.setIndex("PROT1", 2);
    m.form.setIndex("PROT2", 0);
    m.form.setIndex("UDPTCP1", 1);
    EncodeImage(m);
    // There are four server blocks of 256 bytes each; byte 0xF5 holds the protocol and byte 0xF6
    // the UDP/TCP choice.
    const int b0 = kServerBlocksAddress, b1 = b0 + 256, b2 = b0 + 512, b3 = b0 + 768;
    // PROT1 index 2 and UDPTCP1 index 1 are stored as they are. In block 2, PROT2 index 0 ("OFF")
    // is stored as 0xFF, and the UDP/TCP choice that was never set is stored as 0.
    EXPECT_EQ(bytesAt(m.imageBuffer, b0 + 0xF5, 2), (std::vector<std::uint8_t>{2, 1}));
    EXPECT_EQ(bytesAt(m.imageBuffer, b1 + 0xF5, 2), (std::vector<std::uint8_t>{0xFF, 0}));
    // A 32-character password fills bytes 0x60 to 0x7F with no end marker, so the next field
    // starts right at 0x80.
    EXPECT_EQ(m.byte(b1 + 0x60 + 31), 'p');
    EXPECT_EQ(m.byte(b1 + 0x80), 0xFF); // default "AUTO"
    EXPECT_EQ(bytesAt(m.imageBuffer, b2 + 0x80, 8),
              (std::vector<std::uint8_t>{'8', '.', '8', '.', '8', '.', '8', 0xFF}));
    EXPECT_EQ(m.byte(b2 + 0x90), 0xFF);
    EXPECT_EQ(m.byte(b3 + 0xA0), 0xFF);
    // The port is stored as text at 0xF0, ended by 0xFF.
    EXPECT_EQ(bytesAt(m.imageBuffer, b1 + 0xF0, 5), (std::vector<std::uint8_t>{'9', '9', '9', '9', 0xFF}));
    // The alarm receiver's address from byte 0xB0 of its block, ended by 0xFF.
    const QByteArray receiver = QByteArray("monitor.example.hu") + char(0xFF);
    EXPECT_EQ(m.imageBuffer.mid(b1 + 0xB0, receiver.size()), receiver);

    ModuleData d;
    d.imageBuffer = m.imageBuffer;
    d.setByte(b3 + 0xF5, 0); // a stored 0 also reads back as "OFF"
    DecodeImage(d);
    EXPECT_EQ(d.form.currentText("APNNAME1"), "internet.telekom");
    EXPECT_EQ(d.form.text("PASS2"), QString(32, 'p'));
    EXPECT_EQ(d.form.text("IPCIM2"), "monitor.example.hu");
    EXPECT_EQ(d.form.currentText("DNS1_3"), "8.8.8.8");
    EXPECT_EQ(d.form.currentText("DNS2_3"), "AUTO");
    EXPECT_EQ(d.form.currentText("KULCS4"), "OFF");
    EXPECT_EQ(d.form.currentText("PROT1"), "SIA-IP");
    EXPECT_EQ(d.form.currentText("PROT2"), "OFF");
    EXPECT_EQ(d.form.currentText("PROT4"), "OFF");
    EXPECT_EQ(d.form.currentText("UDPTCP1"), "TCP");
    EXPECT_EQ(d.form.currentText("UDPTCP2"), "UDP");
    // Block 2's stored 3 matches no protocol item, so decoding leaves no selection instead of
    // clamping the value.
    d.setByte(b1 + 0xF5, 3); // beyond the two protocols of block 2: no selection
    DecodeImage(d);
    EXPECT_EQ(d.form.index("PROT2"), -1);
}

TEST(ImageTables, OwnMemoryList) {
    struct Case {
        int row;
        QString number;
        std::uint8_t rights;
        int firmware;
        int address;
        std::vector<std::uint8_t> bytes; // bytes 0-14 of the entry
    };
    // The expected addresses follow 0x360000 + (index / 16) × 0x1000 + (index % 16) × 16. Row 17
    // is index 16, at 0x361000. Row 1000 is index 999 = 62 × 16 + 7, at 0x39E070. A number keeps
    // at most 13 digits, is ended by 0xFF, and the rights sit at byte 14.
    const std::vector<Case> cases{
        {17,
         "361234567890",
         0x11,
         87,
         0x361000,
         {'3', '6', '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', 0xFF, 0xAA, 0x11}},
        {17,
         "361234567890",
         0x11,
         86,
         0x361000,
         {'3', '6', '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', 0xFF, 0xAA, 0x00}},
        {2,
         "123456789012345",
         0x7F,
         90,
         0x360010,
         {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '1', '2', '3', 0xFF, 0x7F}},
        {1000, "", 0, 90, 0x39E070, {0xFF, 0xAA, 0xAA}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        ModuleData m;
        m.firmwareVersion = c.firmware;
        // 0xAA marks bytes the store leaves alone, such as byte 13 after a 12-digit number.
        m.imageBuffer.fill('\xAA');
        m.form.setCell("StringGrid4", c.row, 1, c.number);
        setOwnMemoryRights(m, c.row, c.rights);
        storeOwnMemoryNumbers(m);
        EXPECT_EQ(ownMemoryEntryAddress(c.row - 1), c.address);
        EXPECT_EQ(bytesAt(m.imageBuffer, c.address, static_cast<int>(c.bytes.size())), c.bytes);
        // Below firmware 87, the rights byte is written as 0 and reads back as 0.
        EXPECT_EQ(ownMemoryRights(m, c.row), c.firmware < 87 ? 0 : c.rights);
        // Entries beyond the grid's 1,000 rows are always empty.
        EXPECT_EQ(m.byte(ownMemoryEntryAddress(1023)), 0xFF);

        m.form.setCell("StringGrid4", c.row, 1, "stale");
        // The argument is the sector's page number: 0x361000 >> 8 is 0x3610, already a multiple of
        // 16.
        showOwnMemorySector(m, (c.address >> 8) & ~0xF);
        // Decoding the sector replaces the stale cell with the stored number, cut to 13 digits.
        EXPECT_EQ(m.form.cell("StringGrid4", c.row, 1), c.number.left(13));
    }
}
