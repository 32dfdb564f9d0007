// EncodeImage / DecodeImage on the basic block: single fields with rules of their own, and round
// trips on golden images built from every product's defaults.
#include "module/config/ImageCodec.h"
#include "ConfigTestSupport.h"
#include "form/Dialogs.h"
#include "module/config/Encodings.h"
#include "module/config/Rules.h"

#include <QRandomGenerator>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace kt;
using kt::test::bytesAt;
using kt::test::differences;
using kt::test::snapshot;

namespace {

using Setup = std::function<void(ModuleData&)>;

// One encoder case: a setup run on a fresh module, then the bytes expected from the address
// onward. The cases are checked only by the loop below.
struct ByteCase {
    const char* name;
    Setup set;
    int address;
    std::vector<std::uint8_t> bytes;
};

// Phone number k lives in control "MaskEdit<k>": k = 2 gives "MaskEdit2", whose 16-byte slot
// starts at 256 + 16 × (2 − 1) = 272.
void setNumber(ModuleData& m, int k, const QString& number) {
    m.form.setText(QString("MaskEdit%1").arg(k), number);
}

} // namespace

// Byte 8 is input 1's channel type. Type index 3 with the inversion index 1 gives 0x83: the index
// sits in the low bits and the inversion adds bit 7.
TEST(ImageCodec, EncodesFieldsWithRulesOfTheirOwn) {
    const std::vector<ByteCase> cases{
        {"input 1 alarm, normally open",
         [](ModuleData& m) {
             m.form.setIndex("ComboBox1", 3);
             m.form.setIndex("BE1inv", 1);
         },
         8,
         {0x83}},
        {"power monitor box checked: bit 7 clear",
         [](ModuleData& m) {
             // Type index 2 with the box checked gives plain 0x02. In the next case the box is
             // unchecked, so bit 7 is set on top of the default type and the byte is 0x81.
             m.form.setIndex("ComboBox10", 2);
             m.form.setChecked("CheckBox10", true);
         },
         44,
         {0x02}},
        {"power monitor box unchecked: bit 7 set",
         [](ModuleData& m) { m.form.setChecked("CheckBox10", false); },
         44,
         {0x81}},
        {"speed inversion box", [](ModuleData& m) { m.form.setChecked("CheckBox5", true); }, 24, {0x80}},
        {"unused channels are zero", [](ModuleData&) {}, 32, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"jammer type is fixed", [](ModuleData&) {}, 48, {0, 0, 0, 0, 0x01, 0, 0, 0}},
        {"channel options skip bit 1",
         [](ModuleData& m) {
             // The six boxes give 0x7D, binary 0111 1101: bits 0 and 2 to 6 are set and bit 1
             // stays clear. ChannelLayout shows best11 as bit 0 and best17 as bit 6.
             for (const char* n : {"best11", "best13", "best14", "best15", "best16", "best17"})
                 m.form.setChecked(n, true);
         },
         11,
         {0x7D}},
        {"empty text slot", [](ModuleData& m) { m.form.setText("riasztas", ""); }, 512, {0xFF}},
        {"full text slot runs into the next",
         [](ModuleData& m) {
             // Text slots are 32 bytes wide: "riasztas" starts at 512 and "riasztas2" at 544. A
             // full slot gets no terminator, so bytes 542–543 are 'a', 544 is 'b' and 545 is 0xFF.
             m.form.setText("riasztas", QString(32, 'a'));
             m.form.setText("riasztas2", "b");
         },
         542,
         {'a', 'a', 'b', 0xFF}},
        {"phone number of 12 characters",
         [](ModuleData& m) { setNumber(m, 2, "+36301234567"); },
         272 + 11,
         {'7', 0xFF}},
        {"empty phone number", [](ModuleData& m) { setNumber(m, 1, ""); }, 256, {0xFF}},
        {"output 1 with 3 seconds", [](ModuleData& m) { m.outputSeconds[0] = 3; }, 65, {0x00, 0x03}},
        {"output 4 with 90 minutes", [](ModuleData& m) { m.outputSeconds[3] = 5400; }, 128, {0x15, 0x18}},
        {"output flags: bistable, alarm, call, caller id off, SMS",
         [](ModuleData& m) {
             // Together these controls give 0x2F at byte 64. The unchecked caller-id box is part
             // of that expected value, not left out of it.
             m.form.setIndex("ComboKi1", 1);
             m.form.setChecked("CheckBox2KI1", true);
             m.form.setChecked("CheckBox1KI1", true);
             m.form.setChecked("CheckBox3KI1", false);
             m.form.setChecked("CheckBox5KI1", true);
         },
         64,
         {0x2F}},
        {"output 2 follows the armed state, caller id on",
         [](ModuleData& m) {
             // Output 2's flag byte is 67, three bytes after output 1's: one flag byte and then
             // the two time bytes at 65–66.
             m.form.setIndex("ComboKi2", 2);
             m.form.setChecked("CheckBox3KI2", true);
         },
         67,
         {0x10}},
        {"heartbeat hour 7", [](ModuleData& m) { m.form.setValue("SpinEdit2", 7); }, 71, {0x30, 0x37}},
        {"heartbeat off stores 0; first heartbeat stored + 1",
         [](ModuleData& m) {
             // The heartbeat box unchecked stores 0 in the day byte at 70. The first-heartbeat
             // value 4 is stored as 5 at 73, while the hour "12" at 71–72 stays as text digits.
             m.form.setChecked("CheckBox11", false);
             m.form.setValue("SpinEdit3", 4);
         },
         70,
         {0x00, '1', '2', 5}},
        {"GPS time stamp period low byte first",
         [](ModuleData& m) { m.form.setValue("GPSstampALL", 600); },
         131,
         {0x58, 0x02}},
        {"test report period in both copies",
         [](ModuleData& m) { m.form.setValue("SpinEdit10", 300); },
         92,
         {0x01, 0x2C}},
        {"test report period second copy",
         [](ModuleData& m) { m.form.setValue("SpinEdit10", 300); },
         107,
         {0x01, 0x2C}},
        {"line voltage 72 V", [](ModuleData& m) { m.form.setValue("VFESZ", 72); }, 109, {48}},
        {"line voltage 30 V", [](ModuleData& m) { m.form.setValue("VFESZ", 30); }, 109, {20}},
        {"receive level 9, product 73 firmware 88",
         [](ModuleData& m) {
             // The receive level code depends on product and firmware. Index 9 gives 129 on
             // firmware 88 but 135 on firmware 87. Product 74 with index 0 gives 230, and no
             // selection gives 150.
             m.productCode = 73;
             m.firmwareVersion = 88;
             m.form.setIndex("ComboBox16", 9);
         },
         103,
         {129}},
        {"receive level 9, product 73 firmware 87",
         [](ModuleData& m) {
             // These settings override the product 74 that the loop sets, because the setup runs
             // after the loop's own setup.
             m.productCode = 73;
             m.firmwareVersion = 87;
             m.form.setIndex("ComboBox16", 9);
         },
         103,
         {135}},
        {"receive level 0, product 74", [](ModuleData& m) { m.form.setIndex("ComboBox16", 0); }, 103, {230}},
        {"receive level without selection",
         [](ModuleData& m) { m.form.setIndex("ComboBox16", -1); },
         103,
         {150}},
        {"transmit level index + 1", [](ModuleData& m) { m.form.setIndex("ComboBox17", 8); }, 102, {9}},
        {"power alarm 12,5V", [](ModuleData& m) { m.form.setIndex("ComboBox20", 9); }, 114, {87}},
        {"power alarm without selection",
         [](ModuleData& m) { m.form.setIndex("ComboBox20", -1); },
         114,
         {76}},
        {"input sensitivity Közepes", [](ModuleData& m) { m.form.setIndex("ComboBox12", 3); }, 80, {10}},
        {"input sensitivity without selection",
         [](ModuleData& m) { m.form.setIndex("ComboBox12", -1); },
         80,
         {3}},
        {"SMS forwarding to number 3",
         [](ModuleData& m) {
             // Forwarding is stored only when CheckEgyeb2 is checked. Index 2 then gives byte 2,
             // while the next case with the box unchecked gives 0xFF whatever the index.
             m.form.setChecked("CheckEgyeb2", true);
             m.form.setIndex("ComboBox11", 2);
         },
         77,
         {2}},
        {"SMS forwarding off", [](ModuleData& m) { m.form.setIndex("ComboBox11", 2); }, 77, {0xFF}},
        {"line simulator without selection", [](ModuleData&) {}, 106, {0xFF}},
        {"automatic opening at 6, closing off",
         [](ModuleData& m) {
             // Opening is stored as 128 + hour, so 6 becomes 134. Closing is off and stores 0 even
             // though SpinEdit20 holds 9.
             m.form.setChecked("AUTOOPEN", true);
             m.form.setValue("SpinEdit19", 6);
             m.form.setValue("SpinEdit20", 9);
         },
         120,
         {134, 0}},
        {"temperature thresholds only when their boxes are checked",
         [](ModuleData& m) {
             // Only the checked maximum is written (45 at 82). The minimum box is unchecked, so 83
             // gets 0xFF despite SpinEdit7 being 5.
             m.form.setChecked("hkompmax", true);
             m.form.setValue("SpinEdit6", 45);
             m.form.setValue("SpinEdit7", 5);
         },
         82,
         {45, 0xFF}},
        {"byte 81 defaults of product 74", [](ModuleData& m) { m.productCode = 74; }, 81, {0x14}},
        {"byte 81: products without the feature clear bits 2 and 4",
         [](ModuleData& m) { m.productCode = 72; },
         81,
         {0x00}},
        {"byte 81: GPS receiver unused sets bit 0",
         [](ModuleData& m) { m.form.setChecked("GPSbit0", false); },
         81,
         {0x15}},
        {"byte 122 defaults", [](ModuleData&) {}, 122, {0x08}},
        {"byte 76 heartbeat to the station",
         [](ModuleData& m) { m.form.setChecked("ELETcid", true); },
         76,
         {0x40}},
        {"door-phone levels and night block",
         [](ModuleData& m) {
             // The door-phone window's levels go to 111 and 112. Its night block box writes 0xFF
             // at 115, where the defaults table has 0.
             m.dphone.setValue("TrackBar1", 2);
             m.dphone.setValue("TrackBar2", 9);
             m.dphone.setChecked("CheckBox1", true);
         },
         111,
         {2, 9, 90, 76, 0xFF, 23, 6}},
        {"security code of 4 characters",
         [](ModuleData& m) { m.form.setText("Edit1", "1357"); },
         0,
         {'1', '3', '5', '7'}},
        {"security code of 3 characters keeps the bytes",
         [](ModuleData& m) { m.form.setText("Edit1", "135"); },
         0,
         {0xAA, 0xAA, 0xAA, 0xAA}},
        {"short customer code",
         [](ModuleData& m) { m.form.setText("CIDUGYFEL", "12"); },
         1024,
         {1, 2, 0xFF, 0xFF}},
        {"Contact ID code and zone of input 1",
         [](ModuleData& m) { m.form.setText("ZONAbe1", "0A1"); },
         1040,
         {1, 3, 10, 10, 10, 1}},
        {"fixed zones of the heartbeat codes", [](ModuleData&) {}, 1168, {6, 10, 2, 10, 10, 1}},
        {"brand text from the first model name",
         [](ModuleData&) {},
         384,
         {'K', 'T', '-', 'L', 'I', 'N', 0xFF}},
        {"brand text from a starred company setting",
         [](ModuleData& m) { m.company = "*Acme Kft"; },
         384,
         {'A', 'c', 'm', 'e', ' ', 'K', 'f', 't', 0xFF}},
        {"server string over the brand terminator",
         [](ModuleData& m) {
             // The brand starts at 384, so 16 characters after the star would put its terminator
             // at 400. The server string starts at 400 and writes over it, so 398–399 hold "EF"
             // and the quoted server fields follow.
             m.company = "*0123456789ABCDEF";
             m.form.setText("Edit11", "srv");
         },
         398,
         {'E', 'F', '"', 'U', 'D', 'P', '"', ',', '"', 's', 'r',
          'v', '"', ',', '"', '5', '3', '5', '0', '0', '"', 0xFF}},
        {"access point string over text slot 4",
         [](ModuleData& m) { m.form.setText("Edit10", "net"); },
         640,
         {'"', 'n', 'e', 't', '"', ',', '"', '"', ',', '"', '"', 0xFF}},
        {"monitoring number",
         [](ModuleData& m) { m.form.setText("TAV1", "06 1 234"); },
         1248,
         {'0', '6', ' ', '1', ' ', '2', '3', '4', 0xFF}},
    };
    // Every case runs on product 74 unless its setup changes that. Bytes the encoder does not
    // write keep the 0xAA fill, which is how the 3-character security code case shows that nothing
    // was written at address 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModuleData m;
        m.productCode = 74;
        // The fill covers only the first 2048 bytes, which holds every address the cases check.
        std::fill_n(m.imageBuffer.data(), 2048, '\xAA');
        c.set(m);
        EncodeImage(m);
        EXPECT_EQ(bytesAt(m.imageBuffer, c.address, static_cast<int>(c.bytes.size())), c.bytes);
    }
}

// Each channel's four bytes: type with inversion, SMS mask, voice mask, options.
TEST(ImageCodec, ChannelLayout) {
    // One channel: the first byte of its four, the type, SMS list and voice list controls, and the
    // option boxes to check. A null type marks a channel without a type control.
    struct Channel {
        int base;
        const char *type, *sms, *voice;
        QStringList options; // check boxes that are set
        std::vector<std::uint8_t> bytes;
    };
    // With type index 2, SMS item 0 and voice item 7, every row's first three bytes are 0x02, 0x01
    // and 0x80: list item k is bit k. The channel at 52 keeps its fixed type 0x01.
    const std::vector<Channel> channels{
        {8, "ComboBox1", "SMSst1", "VOICEst1", {"best11", "best17"}, {0x02, 0x01, 0x80, 0x41}},
        {12, "ComboBox2", "SMSst2", "VOICEst2", {"best23"}, {0x02, 0x01, 0x80, 0x04}},
        {16, "ComboBox3", "SMSst3", "VOICEst3", {"best34"}, {0x02, 0x01, 0x80, 0x08}},
        {20, "ComboBox4", "SMSst4", "VOICEst4", {"best45"}, {0x02, 0x01, 0x80, 0x10}},
        {24, "ComboBox5", "SMSst5", "VOICEst5", {"BEst51"}, {0x02, 0x01, 0x80, 0x01}},
        {28, "ComboBox6", "SMSst6", "VOICEst6", {"BEst61"}, {0x02, 0x01, 0x80, 0x01}},
        {40, "ComboBox9", "SMSst9", "VOICEst9", {"best96"}, {0x02, 0x01, 0x80, 0x20}},
        {44, "ComboBox10", "SMSst10", "VOICEst10", {"best101"}, {0x02, 0x01, 0x80, 0x01}},
        {48, "ComboBox13", "SMSst13", "VOICEst13", {"best131"}, {0x02, 0x01, 0x80, 0x01}},
        {52, nullptr, "SMSst15", "VOICEst15", {"best153", "best155"}, {0x01, 0x01, 0x80, 0x14}},
    };
    for (const auto& c : channels) {
        SCOPED_TRACE(c.base);
        ModuleData m;
        // Numbers 1 and 8 are filled in so that list items 0 and 7 count as recipients. A
        // recipient without a phone number is never stored, as the next test shows.
        setNumber(m, 1, "1");
        setNumber(m, 8, "8");
        if (c.type) m.form.setIndex(c.type, 2);
        m.form.setItemChecked(c.sms, 0, true);
        m.form.setItemChecked(c.voice, 7, true);
        for (const QString& o : c.options)
            m.form.setChecked(o, true);
        EncodeImage(m);
        EXPECT_EQ(bytesAt(m.imageBuffer, c.base, 4), c.bytes);

        // The image is decoded into a fresh module. Only the SMS list and the checked option boxes
        // are compared; the type and voice list are not checked here.
        ModuleData d;
        d.imageBuffer = m.imageBuffer;
        DecodeImage(d);
        EXPECT_EQ(snapshot(d.form).value(c.sms), snapshot(m.form).value(c.sms));
        for (const QString& o : c.options)
            EXPECT_TRUE(d.form.checked(o)) << o.toStdString();
    }
}

// Only number 1 is set, and number 3 is blank, so of items 0–2 only bit 0 survives in bytes 9, 54
// and 118. EncodeImage also edits the form: item 2 becomes unchecked and item 1, with no number,
// is disabled.
TEST(ImageCodec, RecipientWithoutPhoneNumberIsNeverStored) {
    ModuleData m;
    setNumber(m, 1, "+36301111111");
    setNumber(m, 3, "   "); // a blank first position is no number
    for (const char* list : {"SMSst1", "VOICEst15", "SMSst16"})
        for (int k = 0; k < 3; ++k)
            m.form.setItemChecked(list, k, true);
    EncodeImage(m);
    EXPECT_EQ(m.byte(9), 0x01);
    EXPECT_EQ(m.byte(54), 0x01);
    EXPECT_EQ(m.byte(118), 0x01);
    EXPECT_FALSE(m.form.itemChecked("SMSst1", 2));
    EXPECT_FALSE(m.form.itemEnabled("SMSst1", 1));
    EXPECT_TRUE(m.form.itemEnabled("SMSst1", 0));
}

// One decoder case: bytes written over an encoded default image at the address, and checks on the
// decoded form.
TEST(ImageCodec, DecodesFieldsWithRulesOfTheirOwn) {
    struct Case {
        const char* name;
        int address;
        std::vector<std::uint8_t> bytes;
        std::function<void(const ModuleData&)> check;
    };
    const std::vector<Case> cases{
        {"0x83 on input 1",
         8,
         {0x83},
         [](const ModuleData& m) {
             // 0x83 splits back into type index 3 (the low bits) and inversion index 1 (bit 7).
             EXPECT_EQ(m.form.index("ComboBox1"), 3);
             EXPECT_EQ(m.form.index("BE1inv"), 1);
         }},
        {"power monitor bit 7 clear checks its box",
         44,
         {0x01},
         [](const ModuleData& m) { EXPECT_TRUE(m.form.checked("CheckBox10")); }},
        {"type outside the list shows no selection",
         12,
         {0x09},
         [](const ModuleData& m) { EXPECT_EQ(m.form.index("ComboBox2"), -1); }},
        {"empty text slot shows a blank",
         512,
         {0xFF},
         [](const ModuleData& m) { EXPECT_EQ(m.form.text("riasztas"), " "); }},
        {"a full 127-byte SMS header comes back whole, beyond the 120-character typing limit", 1280,
         std::vector<std::uint8_t>(127, 'h'),
         [](const ModuleData& m) { EXPECT_EQ(m.form.text("Edit12"), QString(127, 'h')); }},
        {"empty SMS header stays empty",
         1280,
         {0xFF},
         [](const ModuleData& m) { EXPECT_EQ(m.form.text("Edit12"), ""); }},
        {"heartbeat 0 unchecks",
         70,
         {0, '2', '3'},
         [](const ModuleData& m) {
             // A day byte of 0 only unchecks the heartbeat; the hour digits "23" at 71–72 are
             // still read into SpinEdit2.
             EXPECT_FALSE(m.form.checked("CheckBox11"));
             EXPECT_EQ(m.form.value("SpinEdit2"), 23);
         }},
        {"line voltage 48", 109, {48}, [](const ModuleData& m) { EXPECT_EQ(m.form.value("VFESZ"), 72); }},
        {"GPS period low byte first",
         131,
         {0x58, 0x02},
         [](const ModuleData& m) { EXPECT_EQ(m.form.value("GPSstampALL"), 600); }},
        {"test report period from its second copy",
         92,
         {0, 10, 1, 1, 1, 1, 2, 2, 0, 0, 1, 150, 0, 1, 0, 0, 20},
         [](const ModuleData& m) { EXPECT_EQ(m.form.value("SpinEdit10"), 20); }},
        {"receive level 129 on product 73 firmware 88",
         103,
         {129},
         [](const ModuleData& m) { EXPECT_EQ(m.form.index("ComboBox16"), 9); }},
        {"receive level above column 0: no selection",
         103,
         {240},
         [](const ModuleData& m) { EXPECT_EQ(m.form.index("ComboBox16"), -1); }},
        {"power alarm code not in the table shows 11V",
         114,
         {50},
         [](const ModuleData& m) { EXPECT_EQ(m.form.index("ComboBox20"), 6); }},
        {"sensitivity 2 leaves the list",
         80,
         {2},
         [](const ModuleData& m) { EXPECT_EQ(m.form.index("ComboBox12"), 2); }},
        {"sensitivity 61", 80, {61}, [](const ModuleData& m) { EXPECT_EQ(m.form.index("ComboBox12"), 4); }},
        {"spin edits clamp",
         78,
         {1, 200},
         [](const ModuleData& m) {
             // Byte 78 holds 1 and byte 79 holds 200, but the spin edits clamp them to 3 and 180.
             EXPECT_EQ(m.form.value("SpinEdit4"), 3);
             EXPECT_EQ(m.form.value("SpinEdit5"), 180);
         }},
        {"automatic closing at 22",
         120,
         {0, 128 + 22},
         [](const ModuleData& m) {
             // 128 + 22 at byte 121 turns on automatic closing at 22. The 0 at byte 120 leaves
             // automatic opening unchecked.
             EXPECT_FALSE(m.form.checked("AUTOOPEN"));
             EXPECT_TRUE(m.form.checked("AUTOCLOSE"));
             EXPECT_EQ(m.form.value("SpinEdit20"), 22);
         }},
        {"outputs: mode, boxes, time in seconds",
         64,
         {0x14, 0x15, 0x18},
         [](const ModuleData& m) {
             // Flag byte 0x14 decodes to mode 2 with boxes 1 and 3 checked. The word 0x1518 = 5400
             // is shown in seconds, with unit index 0, and is also kept in outputSeconds.
             EXPECT_EQ(m.form.index("ComboKi1"), 2);
             EXPECT_TRUE(m.form.checked("CheckBox1KI1"));
             EXPECT_TRUE(m.form.checked("CheckBox3KI1"));
             EXPECT_EQ(m.form.index("KI1SECMIN"), 0);
             EXPECT_EQ(m.form.value("SpinKI1"), 5400);
             EXPECT_EQ(m.outputSeconds[0], 5400);
         }},
        {"short customer code",
         1024,
         {1, 2, 0xFF, 0xFF},
         [](const ModuleData& m) { EXPECT_EQ(m.form.text("CIDUGYFEL"), "12xx"); }},
        {"customer data absent keeps the edit",
         1536,
         {0x00},
         [](const ModuleData& m) { EXPECT_EQ(m.form.text("Edit2"), "kept"); }},
        {"customer data present",
         1568,
         {'U', 't', 0xE8, 0xFF},
         [](const ModuleData& m) { EXPECT_EQ(m.form.text("Edit3"), "Uté"); }},
        {"access point and server strings",
         400,
         {'"', 'U', 'D', 'P', '"', ',', '"', 'h', 'o', 's', 't',
          '"', ',', '"', '5', '3', '5', '0', '0', '"', 0xFF},
         [](const ModuleData& m) {
             // The server field is read from the quoted string at 400, and the protocol "UDP"
             // selects index 0 in ComboBox14.
             EXPECT_EQ(m.form.text("Edit11"), "host");
             EXPECT_EQ(m.form.index("ComboBox14"), 0);
         }},
        {"night block copied to the door-phone window",
         115,
         {0xFF, 22, 5},
         [](const ModuleData& m) {
             // Byte 115 = 0xFF checks the door-phone night block, and bytes 116–117 give its hours
             // 22 and 5.
             EXPECT_TRUE(m.dphone.checked("CheckBox1"));
             EXPECT_EQ(m.dphone.value("SpinEdit2"), 22);
             EXPECT_EQ(m.dphone.value("SpinEdit3"), 5);
         }},
        {"phone number copied to the door-phone window",
         256,
         {'1', '2', 0xFF},
         [](const ModuleData& m) { EXPECT_EQ(m.dphone.text("MaskEdit1"), "12"); }},
    };
    // Each case starts from product 73, firmware 88 and encoded defaults, then patches only its
    // own bytes. Edit2 is set to "kept" first so the absent-customer-data case can show that
    // decoding leaves the control untouched.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModuleData m;
        m.productCode = 73;
        m.firmwareVersion = 88;
        m.form.setText("Edit2", "kept");
        EncodeImage(m);
        for (size_t i = 0; i < c.bytes.size(); ++i)
            m.setByte(c.address + static_cast<int>(i), c.bytes[i]);
        DecodeImage(m);
        c.check(m);
    }
}

// Byte 48 is the channel type of the channel whose temperature thresholds these are. Type 1
// enables the thresholds: 40 at 82 checks the maximum, and 0xFF at 83 leaves the minimum unchecked
// with value 0.
TEST(ImageCodec, TemperatureThresholdsFollowTheChannelType) {
    ModuleData m;
    EncodeImage(m);
    m.setByte(48, 1);
    m.setByte(82, 40);
    m.setByte(83, 0xFF);
    DecodeImage(m);
    EXPECT_TRUE(m.form.enabled("SpinEdit6"));
    EXPECT_EQ(m.form.value("SpinEdit6"), 40);
    EXPECT_TRUE(m.form.checked("hkompmax"));
    EXPECT_FALSE(m.form.checked("hkompmin"));
    EXPECT_EQ(m.form.value("SpinEdit7"), 0);

    // With type 0 the boxes are disabled and SpinEdit6 reads 0, although byte 82 still holds 40.
    m.setByte(48, 0);
    DecodeImage(m);
    EXPECT_FALSE(m.form.enabled("hkompmax"));
    EXPECT_EQ(m.form.value("SpinEdit6"), 0);
}

// Settings off their defaults come back from the image unchanged.
TEST(ImageCodec, SettingsSurviveEncodeAndDecode) {
    // Settings chosen off their defaults and at the edges of their ranges, for product 74.
    ModuleData a;
    a.productCode = 74;
    setNumber(a, 1, "+36201234567");
    setNumber(a, 8, "0612345678");
    a.form.setIndex("ComboBox9", 4);
    a.form.setIndex("BE9inv", 1);
    a.form.setItemChecked("SMSst9", 7, true);
    a.form.setItemChecked("VOICEst10", 0, true);
    a.form.setChecked("best97", true);
    a.form.setChecked("best155", true);
    a.form.setChecked("CheckBox13", true);
    a.form.setIndex("ComboBox13", 5);
    a.form.setChecked("best131", true);
    a.form.setText("riasztas9", "Szabotázs: ó");
    // 32 characters fill text slot 8 with no terminator.
    a.form.setText("Edit8", QString(32, 'z'));
    a.form.setText("Edit12", "Fejléc " + QString(100, 'h'));
    a.form.setText("Edit4", "+36 30 999 8888");
    a.form.setText("CIDtap", "3B1");
    a.form.setText("TAV2", "+3611234567");
    a.form.setValue("SpinEdit17", 65000);
    // 255 is the largest value a single byte holds.
    a.form.setValue("SpinEdit15", 255);
    a.form.setIndex("ComboBox18", 2);
    a.form.setIndex("ComboBox15", 1);
    a.form.setChecked("CheckBox12", true);
    a.form.setChecked("jammerKI2", true);
    a.form.setChecked("checkegyeb2_5", true);
    a.form.setChecked("CheckEgyeb8", true);
    a.form.setIndex("RadioGroup1", 0);
    a.form.setChecked("CheckBox19", true);
    a.form.setValue("SMSmax", 250);
    a.form.setText("Edit10", "apn.example");
    a.form.setText("Edit11", "10.0.0.1");
    // 65535 is the largest word. The SpinKI controls get the same values because the snapshot
    // compares them while outputSeconds is compared on its own.
    a.outputSeconds = {1, 65535, 120, 7};
    for (int k = 0; k < 4; ++k)
        a.form.setValue(QString("SpinKI%1").arg(k + 1), a.outputSeconds[static_cast<size_t>(k)]);
    EncodeImage(a);

    // Also with the window's editing rules listening, as in the program: what they do while the
    // controls change must not alter the decoded values.
    for (bool withRules : {false, true}) {
        SCOPED_TRACE(withRules ? "with editing rules" : "without rules");
        ModuleData b;
        ScriptedDialogs dialogs;
        std::unique_ptr<EditingRules> rules;
        // The rules are built on b before DecodeImage, so they react to every control change the
        // decoder makes.
        if (withRules) rules = std::make_unique<EditingRules>(b, dialogs);
        b.productCode = 74;
        b.imageBuffer = a.imageBuffer;
        DecodeImage(b);
        auto sa = snapshot(a.form);
        auto sb = snapshot(b.form);
        // Edit10's access point string is written over text slot 4, so "riasztas5" cannot come
        // back as it was.
        sa.remove("riasztas5"); // text slot 4 lies under the access point string
        sb.remove("riasztas5");
        for (const QString& name : a.form.names()) {
            // Label controls are left out of the comparison, because the rules update them as
            // counters.
            if (a.form.find(name)->kind == Kind::Label) { // counters the rules keep
                sa.remove(name);
                sb.remove(name);
            }
        }
        EXPECT_EQ(differences(sa, sb), QStringList{});
        EXPECT_EQ(b.form.value("SpinKI4"), 7);
        EXPECT_EQ(b.outputSeconds, (std::array<int, 4>{1, 65535, 120, 7}));
        EXPECT_EQ(b.form.text("Edit10"), "apn.example");
    }
}

class GoldenRoundTrip : public ::testing::TestWithParam<int> {};

// decode(encode(defaults)) gives the defaults back, except what the image cannot hold: text slot 4
// lies under the access point string, and products without the feature clear bits 2 and 4 of byte 81.
TEST_P(GoldenRoundTrip, DefaultsComeBack) {
    // Only the product varies; firmware 88 is fixed for both modules.
    const int product = GetParam();
    ModuleData a;
    a.productCode = product;
    a.firmwareVersion = 88;
    const auto defaults = snapshot(a.form);
    EncodeImage(a);

    ModuleData b;
    b.productCode = product;
    b.firmwareVersion = 88;
    b.imageBuffer = a.imageBuffer;
    DecodeImage(b);
    // With the defaults, only "riasztas5" differs on product 74. The other products also lose
    // CheckBox16 and RadioGroup1, because their byte 81 has bits 2 and 4 cleared.
    QStringList expected{"riasztas5"};
    if (product != 74)
        expected << "CheckBox16"
                 << "RadioGroup1";
    expected.sort();
    QStringList diff = differences(defaults, snapshot(b.form));
    diff.sort();
    EXPECT_EQ(diff, expected);
    // Only the door-phone controls that the image holds are compared.
    for (const char* name : {"TrackBar1", "TrackBar2", "CheckBox1", "SpinEdit2", "SpinEdit3"})
        EXPECT_EQ(snapshot(b.dphone).value(name), snapshot(a.dphone).value(name)) << name;
    // Every name the codec uses is declared, and no name is declared twice.
    EXPECT_TRUE(a.form.unknownNames().isEmpty() && b.form.unknownNames().isEmpty())
        << a.form.unknownNames().size();
    EXPECT_TRUE(b.dphone.unknownNames().isEmpty());
    // A name declared twice would make one control shadow the other, so both windows must have
    // none.
    EXPECT_EQ(b.form.duplicateNames(), QStringList{});
    EXPECT_EQ(b.dphone.duplicateNames(), QStringList{});
}

// encode(decode(image)) is stable after one pass, for default images and for random ones.
TEST_P(GoldenRoundTrip, EncodeOfDecodeIsStableAfterOnePass) {
    const int product = GetParam();
    // Seeding with the product makes each product's random image the same on every run.
    QRandomGenerator rng(static_cast<quint32>(product));
    for (bool random : {false, true}) {
        SCOPED_TRACE(random ? "random image" : "default image");
        ModuleData m;
        m.productCode = product;
        // Firmware 87 is used here, while the other tests use 88, so this test covers the other
        // receive-level table.
        m.firmwareVersion = 87;
        EncodeImage(m);
        if (random) {
            // The random bytes cover the first 2048 bytes and 0x340000 to 0x3503FF, the same two
            // regions the fuzzer's seeds mutate.
            for (int a = 0; a < 2048; ++a)
                m.setByte(a, static_cast<std::uint8_t>(rng.bounded(256)));
            for (int a = 0x340000; a < 0x350400; ++a)
                m.setByte(a, static_cast<std::uint8_t>(rng.bounded(256)));
        }
        // The first decode and encode turn arbitrary bytes into what the controls can show. Only
        // the second pass must then reproduce that image byte for byte.
        DecodeImage(m);
        EncodeImage(m);
        const QByteArray first = m.imageBuffer;
        DecodeImage(m);
        EncodeImage(m);
        // The comparison goes in 64-byte chunks so a failure reports its address. ASSERT stops at
        // the first differing chunk.
        for (int a = 0; a < kImageSize; a += 64)
            ASSERT_EQ(m.imageBuffer.mid(a, 64), first.mid(a, 64)) << "at " << a;
    }
}

// The products run are 72 to 76, and each test is named "product<code>", for example "product74".
INSTANTIATE_TEST_SUITE_P(Products, GoldenRoundTrip, ::testing::Values(72, 73, 74, 75, 76),
                         [](const auto& info) { return "product" + std::to_string(info.param); });
