// Field encodings of the configuration image: text fields with the accent mapping, phone numbers,
// digit nibbles, recipient masks and words.
#include "module/config/Encodings.h"
#include "ConfigTestSupport.h"

#include <gtest/gtest.h>

using namespace kt;
using kt::test::bytesAt;

namespace {

QByteArray blankImage() {
    return QByteArray(64, '\x55');
}

} // namespace

TEST(Encodings, FixedTextField) {
    struct Case {
        QString text;
        int width;
        std::vector<std::uint8_t> bytes; // from the field's first byte; one byte further is checked too
        QString decoded;
    };
    const std::vector<Case> cases{
        {"", 8, {0xFF, 0x55}, ""},
        {"abc", 8, {'a', 'b', 'c', 0xFF, 0x55}, "abc"},
        // á é ó í become the module's bytes and come back; ő and ű stay as they are.
        {"áéóí", 8, {0xE0, 0xE8, 0xF2, 0xEC, 0xFF}, "áéóí"},
        {"őű", 8, {0xF5, 0xFB, 0xFF}, "őű"},
        // A full field has no terminator; the next byte keeps its content. Longer texts are cut.
        {"12345678", 8, {'1', '2', '3', '4', '5', '6', '7', '8', 0x55}, "12345678"},
        {"123456789", 8, {'1', '2', '3', '4', '5', '6', '7', '8', 0x55}, "12345678"},
        // Characters outside Windows-1250 are stored as "?".
        {"a€b中😀c", 8, {'a', 0x80, 'b', '?', '?', 'c', 0xFF}, "a€b??c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QByteArray img = blankImage();
        writeTextField(img, 4, c.text, c.width);
        EXPECT_EQ(bytesAt(img, 4, static_cast<int>(c.bytes.size())), c.bytes);
        EXPECT_EQ(readTextField(img, 4, c.width), c.decoded);
    }
}

TEST(Encodings, TextDecodingMapsModuleBytesAndStopsAtTerminatorOrWidth) {
    QByteArray img = blankImage();
    const char raw[] = {'\xE0', '\xE1', 'x', '\xFF', 'y'};
    img.replace(0, 5, QByteArray(raw, 5));
    EXPECT_EQ(readTextField(img, 0, 16), "ááx"); // 0xE1 is already "á"
    EXPECT_EQ(readTextField(img, 0, 2), "áá");
    EXPECT_EQ(readPlainField(img, 0, 16), "ŕáx"); // plain fields keep the bytes as they are
}

TEST(Encodings, PhoneNumberField) {
    struct Case {
        QString text;
        std::vector<std::uint8_t> bytes;
        QString decoded;
    };
    const std::vector<Case> cases{
        {"+36301234567",
         {'+', '3', '6', '3', '0', '1', '2', '3', '4', '5', '6', '7', 0xFF, 0x55},
         "+36301234567"},
        {"", {0xFF, 0x55}, ""},
        {"                ", {0xFF, 0x55}, ""},
        {"0630 123", {'0', '6', '3', '0', 0xFF, 0x55}, "0630"},
        {"12a4", {'1', '2', 0xFF, 0x55}, "12"},
        {"1234567890123456",
         {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '1', '2', '3', '4', '5', '6', 0x55},
         "1234567890123456"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QByteArray img = blankImage();
        writePhoneField(img, 0, c.text);
        EXPECT_EQ(bytesAt(img, 0, static_cast<int>(c.bytes.size())), c.bytes);
        EXPECT_EQ(readPhoneField(img, 0), c.decoded);
    }
}

TEST(Encodings, DigitNibbles) {
    const std::vector<std::pair<QChar, std::uint8_t>> toByte{
        {'1', 1},  {'9', 9}, {'0', 10}, {'A', 10},   {'B', 11},   {'C', 12},   {'D', 13},   {'E', 14},
        {'F', 15}, {'R', 3}, {'?', 63}, {'x', 0xFF}, {'a', 0xFF}, {' ', 0xFF}, {u'á', 0xFF}};
    for (const auto& [c, b] : toByte)
        EXPECT_EQ(NibbleFromChar(c), b) << QString(c).toStdString();

    const std::vector<std::pair<std::uint8_t, QChar>> toChar{{1, '1'},  {9, '9'},   {10, '0'}, {11, 'B'},
                                                             {14, 'E'}, {15, 'F'},  {63, '?'}, {0, 'x'},
                                                             {16, 'x'}, {0xFF, 'x'}};
    for (const auto& [b, c] : toChar)
        EXPECT_EQ(CharFromNibble(b), c) << int(b);

    // Short codes are padded with 0xFF, shown as "x"; "A" reads back as "0", "R" as "3".
    QByteArray img = blankImage();
    writeNibbles(img, 0, "12", 4);
    EXPECT_EQ(bytesAt(img, 0, 5), (std::vector<std::uint8_t>{1, 2, 0xFF, 0xFF, 0x55}));
    EXPECT_EQ(readNibbles(img, 0, 4), "12xx");
    writeNibbles(img, 0, "AR?7", 4);
    EXPECT_EQ(readNibbles(img, 0, 4), "03?7");
    writeNibbles(img, 0, "", 3);
    EXPECT_EQ(readNibbles(img, 0, 3), "xxx");
}

TEST(Encodings, WordsAndMasks) {
    QByteArray img = blankImage();
    writeWordHighFirst(img, 0, 5400);
    writeWordLowFirst(img, 2, 600);
    EXPECT_EQ(bytesAt(img, 0, 4), (std::vector<std::uint8_t>{0x15, 0x18, 0x58, 0x02}));
    EXPECT_EQ(readWordHighFirst(img, 0), 5400);
    EXPECT_EQ(readWordLowFirst(img, 2), 600);

    FormModel form("T");
    form.declare({.name = "L", .kind = Kind::CheckList, .items = {"1", "2", "3", "4", "5", "6", "7", "8"}});
    listFromMask(form, "L", 0x85);
    EXPECT_TRUE(form.itemChecked("L", 0));
    EXPECT_FALSE(form.itemChecked("L", 1));
    EXPECT_TRUE(form.itemChecked("L", 2));
    EXPECT_TRUE(form.itemChecked("L", 7));
    EXPECT_EQ(maskFromList(form, "L"), 0x85);
}
