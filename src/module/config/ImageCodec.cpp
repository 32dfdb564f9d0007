// EncodeImage / DecodeImage: one declared field table in encoding order, read forwards by both
// directions. Plain fields (texts, numbers, masks, flag bytes, nibble codes) are rows of the table;
// fields with rules of their own (inverted bits, value tables, overlapping strings, the door-phone
// values) are named transforms that sit in the table at their place in the order.
#include "module/config/ImageCodec.h"

#include "module/config/Encodings.h"
#include "module/config/ImageTables.h"
#include "module/config/ModuleData.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <span>

namespace kt {

namespace {

// Each value picks one branch in encodeField and decodeField; buildBitsTable also reads it,
// collecting Mask rows for the recipient bits and skipping Transform rows.
enum class Enc {
    TextSlot,     // 32-byte message slot: fixed text field, an empty slot decodes as " "
    Text,         // fixed text field of `width`
    CustomerText, // fixed text field, decoded only when its first byte is neither 0 nor 0xFF
    Phone,        // phone number field of a mask edit
    Plain16,      // characters unchanged, 0xFF after a shorter text; decoded like a phone number
    Nibbles,      // `width` Contact ID code characters
    Byte,         // spin edit value
    WordHigh,     // spin edit value, high byte first
    WordLow,      // spin edit value, low byte first
    Index,        // item index of a list (no selection = 0xFF)
    Mask,         // recipient mask of a check list
    Flags,        // flag byte from the check boxes in `bits`
    Transform,    // named transform
};

// A bit of a flag byte: set when the check box is checked (or not checked when `inverted`), or,
// with `item` >= 0, when the list has that item selected.
struct FlagBit {
    // Bit number 0-7 within the flag byte.
    int bit;
    const char* control;
    bool inverted = false;
    // With item >= 0, decoding treats the control as a two-item radio group and selects either
    // `item` or 1 - item.
    int item = -1;
};

// encode and decode run at the transform's place in kFields; a direction with nothing to do uses
// noop.
struct Transform {
    const char* name;
    void (*encode)(ModuleData&);
    void (*decode)(ModuleData&);
};

// For Transform rows, address and width describe the span but are not passed on: the transform's
// functions pick their own addresses, and buildBitsTable lists their controls by hand. `bits` is
// read only by Flags rows and `transform` only by Transform rows.
struct Field {
    int address;
    int width;
    Enc enc;
    const char* control = nullptr;
    std::span<const FlagBit> bits = {};
    const Transform* transform = nullptr;
};

// --- alarm channels -----------------------------------------------------------------------------

struct Channel {
    // `base` is the type byte. The kFields rows put the channel's SMS mask at base+1, its voice
    // mask at base+2 and its options byte at base+3; for example, base 8 uses 9, 10 and 11.
    int base;
    const char* typeList;
    const char* inversion; // radio group (item 1 = inverted) or check box
    bool inversionIsCheckBox;
    bool invertedWhenUnchecked; // power monitor: the box checked means bit 7 clear
};

// Four-byte strides with a gap: no channel uses 32-39, and the jammer channel at 52 is handled in
// encodeChannelTypes.
constexpr std::array<Channel, 9> kChannels{{
    {8, "ComboBox1", "BE1inv", false, false},
    {12, "ComboBox2", "BE2inv", false, false},
    {16, "ComboBox3", "BE3inv", false, false},
    {20, "ComboBox4", "BE4inv", false, false},
    {24, "ComboBox5", "CheckBox5", true, false},
    {28, "ComboBox6", "CheckBox6", true, false},
    {40, "ComboBox9", "BE9inv", false, false},
    {44, "ComboBox10", "CheckBox10", true, true},
    {48, "ComboBox13", "CheckBox13", true, false},
}};

// A radio group counts as inverted when item 1 is selected; a check box counts as inverted when
// checked, or when unchecked if invertedWhenUnchecked is set.
bool channelInverted(const ModuleData& m, const Channel& c) {
    if (!c.inversionIsCheckBox) return m.form.index(c.inversion) == 1;
    return m.form.checked(c.inversion) != c.invertedWhenUnchecked;
}

// Bit 7 carries the inversion and bits 0-6 the type index. Example: index 3 inverted gives 0x83,
// and no selection (-1) masks to 0x7F.
void encodeChannelTypes(ModuleData& m) {
    for (const auto& c : kChannels)
        setByteAt(m.imageBuffer, c.base,
                  (m.form.index(c.typeList) & 0x7F) | (channelInverted(m, c) ? 0x80 : 0));
    setByteAt(m.imageBuffer, 52, 1); // the jammer channel's type is fixed
}

void decodeChannelTypes(ModuleData& m) {
    for (const auto& c : kChannels) {
        const std::uint8_t b = byteAt(m.imageBuffer, c.base);
        m.form.setIndex(c.typeList, b & 0x7F);
        const bool inverted = b & 0x80;
        if (c.inversionIsCheckBox)
            m.form.setChecked(c.inversion, inverted != c.invertedWhenUnchecked);
        else
            m.form.setIndex(c.inversion, inverted ? 1 : 0);
    }
}

// Runs before every channel row, so bytes 32-39 and 56-63, which no later row writes, are stored
// as 0 instead of keeping old content.
void clearChannelArea(ModuleData& m) {
    for (int a = 24; a <= 63; ++a)
        setByteAt(m.imageBuffer, a, 0);
}

// --- outputs ------------------------------------------------------------------------------------

struct Output {
    // flagByte holds the mode and option bits, timeWord a high-byte-first time, and n the number
    // suffix of the output's control names.
    int flagByte;
    int timeWord;
    int n;
};
// Outputs 1-2 sit at 64-69 and outputs 3-4 at 124-129.
constexpr std::array<Output, 4> kOutputs{{{64, 65, 1}, {67, 68, 2}, {124, 125, 3}, {127, 128, 4}}};

// Mode 1 sets bit 0 and mode 2 sets bit 4, and bit 3 is set when CheckBox3KIn is unchecked.
// Example: mode 2 with nothing checked gives 0x18, and with only CheckBox3KIn checked it gives
// 0x10.
void encodeOutputs(ModuleData& m) {
    for (const auto& o : kOutputs) {
        const QString k = QString::number(o.n);
        const int mode = m.form.index("ComboKi" + k);
        int flags = 0;
        if (mode == 1) flags |= 0x01;
        if (m.form.checked("CheckBox2KI" + k)) flags |= 0x02;
        if (m.form.checked("CheckBox1KI" + k)) flags |= 0x04;
        if (!m.form.checked("CheckBox3KI" + k)) flags |= 0x08;
        if (mode == 2) flags |= 0x10;
        if (o.n == 1 && m.form.checked("CheckBox5KI1")) flags |= 0x20;
        setByteAt(m.imageBuffer, o.flagByte, flags);
        // The time comes from outputSeconds rather than the spin edit, clamped to 0-65535 so it
        // fits the two bytes.
        writeWordHighFirst(m.imageBuffer, o.timeWord,
                           std::clamp(m.outputSeconds[static_cast<size_t>(o.n - 1)], 0, 65535));
    }
}

void decodeOutputs(ModuleData& m) {
    for (const auto& o : kOutputs) {
        const QString k = QString::number(o.n);
        const std::uint8_t f = byteAt(m.imageBuffer, o.flagByte);
        // Bit 4 is tested before bit 0, so a byte with both set decodes as mode 2.
        m.form.setIndex("ComboKi" + k, (f & 0x10) ? 2 : (f & 0x01) ? 1 : 0);
        m.form.setChecked("CheckBox2KI" + k, f & 0x02);
        m.form.setChecked("CheckBox1KI" + k, f & 0x04);
        m.form.setChecked("CheckBox3KI" + k, !(f & 0x08));
        if (o.n == 1) m.form.setChecked("CheckBox5KI1", f & 0x20);
        // The unit list is reset to index 0, and the value the spin edit accepted is copied back
        // into outputSeconds so both agree.
        m.form.setIndex("KI" + k + "SECMIN", 0);
        m.form.setValue("SpinKI" + k, readWordHighFirst(m.imageBuffer, o.timeWord));
        m.outputSeconds[static_cast<size_t>(o.n - 1)] = m.form.value("SpinKI" + k);
    }
}

// --- heartbeat, options with rules of their own -------------------------------------------------

void encodeHeartbeat(ModuleData& m) {
    // An unchecked box stores 0 days, and decoding reads 0 as unchecked.
    setByteAt(m.imageBuffer, 70, m.form.checked("CheckBox11") ? m.form.value("SpinEdit1") : 0);
    const int hour = m.form.value("SpinEdit2");
    // The hour is stored as two ASCII digits; for example, 7 gives '0' and '7'.
    setByteAt(m.imageBuffer, 71, '0' + hour / 10);
    setByteAt(m.imageBuffer, 72, '0' + hour % 10);
    // settingIsWriteOnly reports SpinEdit3 because of this.
    setByteAt(m.imageBuffer, 73, m.form.value("SpinEdit3") + 1); // not decoded
}

void decodeHeartbeat(ModuleData& m) {
    const std::uint8_t days = byteAt(m.imageBuffer, 70);
    m.form.setChecked("CheckBox11", days != 0);
    m.form.setValue("SpinEdit1", days);
    // Inverse of the two ASCII digits: '1' and '5' give 15.
    m.form.setValue("SpinEdit2", 10 * (byteAt(m.imageBuffer, 71) - '0') + (byteAt(m.imageBuffer, 72) - '0'));
}

void encodeForwarding(ModuleData& m) {
    // 0xFF marks forwarding as off; otherwise the byte is the list index.
    setByteAt(m.imageBuffer, 77, m.form.checked("CheckEgyeb2") ? m.form.index("ComboBox11") : 0xFF);
}

void decodeForwarding(ModuleData& m) {
    const std::uint8_t b = byteAt(m.imageBuffer, 77);
    m.form.setChecked("CheckEgyeb2", b != 0xFF);
    // When forwarding is off, the list keeps its index.
    if (b != 0xFF) m.form.setIndex("ComboBox11", b);
}

// Codes of the five list items in index order; encoding an index outside 0-4 stores 3.
constexpr std::array<int, 5> kSensitivity{0, 1, 3, 10, 60};

void encodeSensitivity(ModuleData& m) {
    const int i = m.form.index("ComboBox12");
    setByteAt(m.imageBuffer, 80, i >= 0 && i < 5 ? kSensitivity[static_cast<size_t>(i)] : 3);
}

void decodeSensitivity(ModuleData& m) {
    const int b = byteAt(m.imageBuffer, 80);
    if (b == 2) return; // no item has this code: the list stays as it was
    // Decoding buckets the byte: 60 and up gives item 4, 10-59 gives item 3, 3-9 gives item 2, and
    // 0 or 1 give themselves. Example: 30 reads as item 3 and is stored back as 10.
    m.form.setIndex("ComboBox12", b > 59 ? 4 : b > 9 ? 3 : b > 2 ? 2 : b);
}

// Temperature thresholds: the value when its box is checked, 0xFF (off) otherwise.
void encodeTemperature(ModuleData& m) {
    setByteAt(m.imageBuffer, 82, m.form.checked("hkompmax") ? m.form.value("SpinEdit6") : 0xFF);
    setByteAt(m.imageBuffer, 83, m.form.checked("hkompmin") ? m.form.value("SpinEdit7") : 0xFF);
}

void decodeTemperature(ModuleData& m) {
    // ComboBox13 is the temperature channel's type list, already decoded because the channel types
    // row comes earlier in kFields. With index 0 the controls are disabled and the spin edits
    // zeroed, while the check boxes keep their state.
    const bool used = m.form.index("ComboBox13") > 0;
    for (const char* name : {"SpinEdit6", "SpinEdit7", "hkompmax", "hkompmin"})
        m.form.setEnabled(name, used);
    if (!used) {
        m.form.setValue("SpinEdit6", 0);
        m.form.setValue("SpinEdit7", 0);
        return;
    }
    const std::uint8_t hi = byteAt(m.imageBuffer, 82);
    const std::uint8_t lo = byteAt(m.imageBuffer, 83);
    m.form.setValue("SpinEdit6", hi == 0xFF ? 0 : hi);
    m.form.setValue("SpinEdit7", lo == 0xFF ? 0 : lo);
    m.form.setChecked("hkompmax", hi != 0xFF);
    m.form.setChecked("hkompmin", lo != 0xFF);
}

void encodeAutoArming(ModuleData& m) {
    // Bit 7 marks the feature as on and bits 0-6 hold the value; for example, checked with 5
    // stores 133. Decoding treats any nonzero byte as checked.
    setByteAt(m.imageBuffer, 120, m.form.checked("AUTOOPEN") ? 128 + m.form.value("SpinEdit19") : 0);
    setByteAt(m.imageBuffer, 121, m.form.checked("AUTOCLOSE") ? 128 + m.form.value("SpinEdit20") : 0);
}

void decodeAutoArming(ModuleData& m) {
    const std::uint8_t open = byteAt(m.imageBuffer, 120);
    const std::uint8_t close = byteAt(m.imageBuffer, 121);
    m.form.setChecked("AUTOOPEN", open != 0);
    m.form.setValue("SpinEdit19", open & 127);
    m.form.setChecked("AUTOCLOSE", close != 0);
    m.form.setValue("SpinEdit20", close & 127);
}

void encodeLineVoltage(ModuleData& m) {
    // Integer scaling by 10/15: 150 stores 100 and reads back as 150, and 151 also stores 100 and
    // reads back as 150.
    setByteAt(m.imageBuffer, 109, m.form.value("VFESZ") * 10 / 15);
}
void decodeLineVoltage(ModuleData& m) {
    m.form.setValue("VFESZ", byteAt(m.imageBuffer, 109) * 15 / 10);
}

// Codes of the eleven list items in index order; 76 is item 6.
constexpr std::array<int, 11> kPowerAlarmCodes{48, 55, 62, 65, 69, 72, 76, 79, 83, 87, 90};

void encodePowerAlarm(ModuleData& m) {
    setByteAt(m.imageBuffer, 114, powerAlarmCode(m.form.index("ComboBox20")));
}

// A byte missing from the table decodes as item 6.
void decodePowerAlarm(ModuleData& m) {
    const int b = byteAt(m.imageBuffer, 114);
    const auto it = std::find(kPowerAlarmCodes.begin(), kPowerAlarmCodes.end(), b);
    m.form.setIndex("ComboBox20",
                    it == kPowerAlarmCodes.end() ? 6 : static_cast<int>(it - kPowerAlarmCodes.begin()));
}

void encodeTransmitLevel(ModuleData& m) {
    // Stored as index + 1, so no selection (-1) stores 0; decoding subtracts 1 again.
    setByteAt(m.imageBuffer, 102, m.form.index("ComboBox17") + 1);
}
void decodeTransmitLevel(ModuleData& m) {
    m.form.setIndex("ComboBox17", byteAt(m.imageBuffer, 102) - 1);
}

// Receive level codes per list item, falling as the index rises. Product 73 takes the first row
// above version 87 and the second otherwise; every other product takes the third.
constexpr std::array<int, 10> kLevel73New{200, 190, 180, 170, 160, 150, 140, 135, 130, 129};
constexpr std::array<int, 10> kLevel73Old{200, 175, 170, 165, 160, 155, 150, 145, 140, 135};
constexpr std::array<int, 10> kLevelOther{230, 220, 210, 200, 190, 175, 165, 150, 140, 135};

const std::array<int, 10>& levelRow(int product, int firmware) {
    if (product != 73) return kLevelOther;
    return firmware > 87 ? kLevel73New : kLevel73Old;
}

// An index outside 0-9, no selection included, encodes as 150.
void encodeReceiveLevel(ModuleData& m) {
    setByteAt(m.imageBuffer, 103,
              receiveLevelCode(m.productCode, m.firmwareVersion, m.form.index("ComboBox16")));
}

// Because the rows fall, the last index whose code is not below the byte wins. Example with the
// third row: 180 gives index 4 (190 >= 180 but 175 < 180), which re-encodes as 190. A byte above
// the first entry leaves index -1.
void decodeReceiveLevel(ModuleData& m) {
    const int b = byteAt(m.imageBuffer, 103);
    const auto& row = levelRow(m.productCode, m.firmwareVersion);
    int index = -1;
    for (int i = 0; i < 10; ++i)
        if (b <= row[static_cast<size_t>(i)]) index = i;
    m.form.setIndex("ComboBox16", index);
}

// The door-phone unit's levels and night block live in its own window.
void encodeDoorPhone(ModuleData& m) {
    // These values are read from and written to the door-phone window, not the module window. Byte
    // 115 holds 0xFF or 0, and decoding checks the box for any nonzero byte.
    setByteAt(m.imageBuffer, 111, m.dphone.value("TrackBar1"));
    setByteAt(m.imageBuffer, 112, m.dphone.value("TrackBar2"));
    setByteAt(m.imageBuffer, 115, m.dphone.checked("CheckBox1") ? 0xFF : 0);
    setByteAt(m.imageBuffer, 116, m.dphone.value("SpinEdit2"));
    setByteAt(m.imageBuffer, 117, m.dphone.value("SpinEdit3"));
}

void decodeDoorPhone(ModuleData& m) {
    m.dphone.setValue("TrackBar1", byteAt(m.imageBuffer, 111));
    m.dphone.setValue("TrackBar2", byteAt(m.imageBuffer, 112));
    m.dphone.setChecked("CheckBox1", byteAt(m.imageBuffer, 115) != 0);
    m.dphone.setValue("SpinEdit2", byteAt(m.imageBuffer, 116));
    m.dphone.setValue("SpinEdit3", byteAt(m.imageBuffer, 117));
}

// Security code: stored only when it has exactly four characters.
void encodeSecurityCode(ModuleData& m) {
    // Both the character count and the converted byte count must be 4. A text holding a surrogate
    // pair converts to fewer bytes and is not stored; bytes 0-3 then keep their old content.
    const QByteArray code = toAnsi(m.form.text("Edit1"));
    if (m.form.text("Edit1").size() != 4 || code.size() != 4) return;
    for (int i = 0; i < 4; ++i)
        m.imageBuffer[i] = code[i];
}

void decodeSecurityCode(ModuleData& m) {
    // Decoding always takes the four bytes as they are, with no terminator check.
    m.form.setText("Edit1", fromAnsi(QByteArrayView(m.imageBuffer).first(4)));
}

// Brand text: "company" without its "*" when it starts with one, otherwise the first model name.
void encodeBrand(ModuleData& m) {
    // Example: company "*ABC" stores "ABC" in the 16 bytes at 384.
    const QString brand = m.company.startsWith('*') ? m.company.mid(1) : m.modelNames.value(0);
    writePlainField(m.imageBuffer, 384, brand, 16);
}

// Copies raw bytes with no width limit and no terminator; the callers write the 0xFF themselves.
void writeAscii(QByteArray& image, int address, QByteArrayView bytes) {
    for (qsizetype i = 0; i < bytes.size(); ++i)
        image[address + static_cast<int>(i)] = bytes[i];
}

// Access point string at 640: "APN","","" followed by 0xFF; overwrites text slots 4 and 5.
void encodeAccessPoint(ModuleData& m) {
    // Layout: '"' at 640, then the APN text from 641 with accent mapping (at most 63 bytes), then
    // seven closing bytes and 0xFF. Example: a 10-byte APN puts the closing bytes at 651-657 and
    // 0xFF at 658.
    setByteAt(m.imageBuffer, 640, 0x22);
    const int n = writeTextField(m.imageBuffer, 641, m.form.text("Edit10"), 63);
    writeAscii(m.imageBuffer, 641 + n, "\",\"\",\"\"");
    setByteAt(m.imageBuffer, 641 + n + 7, 0xFF);
}

// Server string at 400: "UDP","SERVER","53500" followed by 0xFF; overwrites the brand terminator.
void encodeServer(ModuleData& m) {
    // Seven prefix bytes at 400-406, the server text from 407 (at most 45 bytes), nine closing
    // bytes, then 0xFF; a 12-byte address puts the 0xFF at 428.
    writeAscii(m.imageBuffer, 400, "\"UDP\",\"");
    const int n = writeTextField(m.imageBuffer, 407, m.form.text("Edit11"), 45);
    writeAscii(m.imageBuffer, 407 + n, "\",\"53500\"");
    setByteAt(m.imageBuffer, 407 + n + 9, 0xFF);
}

// The APN is the text before the first '"'. For the server, the seven prefix characters are
// dropped, the rest is cut at '"', then limited to 41 characters. When there is no '"', left(-1)
// keeps the whole text.
void decodeDataService(ModuleData& m) {
    const QString apn = readTextField(m.imageBuffer, 641, 63);
    m.form.setText("Edit10", apn.left(apn.indexOf('"')));
    const QString server = readTextField(m.imageBuffer, 400, 45).mid(7);
    m.form.setText("Edit11", server.left(server.indexOf('"')).left(41));
    // ComboBox14 gets item 1 only when both texts equal the built-in pair held in ModuleData.
    const bool builtIn =
        m.form.text("Edit10") == m.builtInApnName && m.form.text("Edit11") == m.builtInServerAddress;
    m.form.setIndex("ComboBox14", builtIn ? 1 : 0);
}

// The fixed zone "001" of the heartbeat and opening/closing codes.
void encodeFixedZones(ModuleData& m) {
    // Runs after the Nibbles rows at 1160, 1168 and 1176, so the three-byte zones right after
    // those codes are always "001" whatever the form holds.
    for (int a : {1163, 1171, 1179})
        writeNibbles(m.imageBuffer, a, "001", 3);
}

// Products without the feature store bit 2 and bit 4 of byte 81 as 0.
void applyProductRestrictions(ModuleData& m) {
    // The first row of kFields, so the byte-81 row later reads these settings. It changes the form
    // itself, so the cleared box and reset radio group stay in the window after encoding.
    if (m.productCode == 72 || m.productCode == 73 || m.productCode == 75 || m.productCode == 76) {
        m.form.setChecked("CheckBox16", false);
        m.form.setIndex("RadioGroup1", 0);
    }
}

// Lists whose disabled items are unchecked before storing (the temperature lists are not among them).
constexpr std::array<const char*, 21> kCheckedBeforeStoring{
    "SMSst1",   "SMSst2",   "SMSst3",   "SMSst4",   "SMSst5",   "SMSst6",    "SMSst9",
    "SMSst10",  "SMSst11",  "SMSst15",  "SMSst16",  "SMSst17",  "VOICEst1",  "VOICEst2",
    "VOICEst3", "VOICEst4", "VOICEst5", "VOICEst6", "VOICEst9", "VOICEst10", "VOICEst15"};

// Disables recipient items whose phone number is missing, then unchecks every disabled item of the
// listed lists. Because this row comes before the mask rows, those masks carry no bit for an empty
// number.
void uncheckRecipientsWithoutNumber(ModuleData& m) {
    disableRecipientsWithoutNumber(m);
    for (const char* list : kCheckedBeforeStoring)
        for (int k = 0; k < 8; ++k)
            if (!m.form.itemEnabled(list, k)) m.form.setItemChecked(list, k, false);
}

// Copy of the door-phone unit's settings into its own window after a decode.
void copyToDoorPhone(ModuleData& m) {
    // Runs after every row has been decoded, so the door-phone window shows the numbers, times and
    // options just read from the image.
    for (int n = 1; n <= 8; ++n) {
        const QString name = QString("MaskEdit%1").arg(n);
        m.dphone.setText(name, m.form.text(name));
    }
    for (const char* name : {"SpinEdit4", "SpinEdit18", "SpinKI1", "SpinKI2"})
        m.dphone.setValue(name, m.form.value(name));
    m.dphone.setIndex("ComboBox11", m.form.index("ComboBox11"));
    m.dphone.setText("Edit1", m.form.text("Edit1"));
    for (const char* name : {"CheckEgyeb2", "CheckBox1KI1", "CheckBox1KI2", "CheckBox3KI1", "CheckBox3KI2"})
        m.dphone.setChecked(name, m.form.checked(name));
}

// Used as the decode function of transforms that only write.
void noop(ModuleData&) {}

// Named transforms (encode, decode).
const Transform tProductRestrictions{"product restrictions", applyProductRestrictions, noop};
const Transform tSecurityCode{"security code", encodeSecurityCode, decodeSecurityCode};
const Transform tClearChannels{"channel area", clearChannelArea, noop};
const Transform tRecipients{"recipients without number", uncheckRecipientsWithoutNumber, noop};
const Transform tChannelTypes{"channel types", encodeChannelTypes, decodeChannelTypes};
const Transform tOutputs{"outputs", encodeOutputs, decodeOutputs};
const Transform tHeartbeat{"heartbeat", encodeHeartbeat, decodeHeartbeat};
const Transform tAutoArming{"automatic opening and closing", encodeAutoArming, decodeAutoArming};
const Transform tForwarding{"SMS forwarding", encodeForwarding, decodeForwarding};
const Transform tDoorPhone{"door-phone unit", encodeDoorPhone, decodeDoorPhone};
const Transform tSensitivity{"input sensitivity", encodeSensitivity, decodeSensitivity};
const Transform tTemperature{"temperature thresholds", encodeTemperature, decodeTemperature};
const Transform tLineVoltage{"line voltage", encodeLineVoltage, decodeLineVoltage};
const Transform tPowerAlarm{"power alarm voltage", encodePowerAlarm, decodePowerAlarm};
const Transform tTransmitLevel{"transmit level", encodeTransmitLevel, decodeTransmitLevel};
const Transform tReceiveLevel{"receive level", encodeReceiveLevel, decodeReceiveLevel};
const Transform tBrand{"brand text", encodeBrand, noop};
const Transform tZoneTable{"zone name table", encodeZoneTable, decodeZoneTable};
const Transform tEventTable{"event code table", encodeEventTable, decodeEventTable};
const Transform tServerBlocks{"server blocks", encodeServerBlocks, decodeServerBlocks};
const Transform tAccessPoint{"access point string", encodeAccessPoint, noop};
const Transform tServer{"server string", encodeServer, decodeDataService};
const Transform tFixedZones{"fixed zones", encodeFixedZones, noop};

// Options bytes of the channels (bit 1 and bit 7 always 0).
constexpr FlagBit kOpt1[]{{0, "best11"}, {2, "best13"}, {3, "best14"},
                          {4, "best15"}, {5, "best16"}, {6, "best17"}};
constexpr FlagBit kOpt2[]{{0, "best21"}, {2, "best23"}, {3, "best24"},
                          {4, "best25"}, {5, "best26"}, {6, "best27"}};
constexpr FlagBit kOpt3[]{{0, "best31"}, {2, "best33"}, {3, "best34"},
                          {4, "best35"}, {5, "best36"}, {6, "best37"}};
constexpr FlagBit kOpt4[]{{0, "best41"}, {2, "best43"}, {3, "best44"},
                          {4, "best45"}, {5, "best46"}, {6, "best47"}};
constexpr FlagBit kOpt9[]{{0, "best91"}, {2, "best93"}, {3, "best94"},
                          {4, "best95"}, {5, "best96"}, {6, "best97"}};
constexpr FlagBit kOpt10[]{{0, "best101"}, {2, "best103"}, {3, "best104"},
                           {4, "best105"}, {5, "best106"}, {6, "best107"}};
// Channels 5, 6 and the temperature channel carry only bit 0; the jammer channel carries bits 2
// and 4.
constexpr FlagBit kOptSpeed[]{{0, "BEst51"}};
constexpr FlagBit kOptLifting[]{{0, "BEst61"}};
constexpr FlagBit kOptTemperature[]{{0, "best131"}};
constexpr FlagBit kOptJammer[]{{2, "best153"}, {4, "best155"}};

constexpr FlagBit kByte76[]{{0, "CheckEgyeb1"}, {1, "CheckEgyeb3"}, {2, "CheckEgyeb4"}, {3, "CheckEgyeb5"},
                            {4, "CheckEgyeb6"}, {5, "CheckEgyeb7"}, {6, "ELETcid"},     {7, "CheckEgyeb8"}};
constexpr FlagBit kByte122[]{{0, "CheckEgyeb2_0"},
                             {1, "CheckEgyeb2_1"},
                             {3, "checkegyeb2_3"},
                             {4, "checkegyeb2_4"},
                             {5, "checkegyeb2_5"}};
// Bit 0 is set when GPSbit0 is unchecked. Bit 2 follows RadioGroup1 item 1, and decoding a clear
// bit 2 selects item 0.
constexpr FlagBit kByte81[]{{0, "GPSbit0", true}, {1, "GPSbit1"},    {2, "RadioGroup1", false, 1},
                            {3, "CheckBox15"},    {4, "CheckBox16"}, {5, "CheckBox17"},
                            {6, "CheckBox18"},    {7, "CheckBox19"}};
constexpr FlagBit kByte101[]{{0, "CheckBox12"}};
constexpr FlagBit kByte110[]{{0, "JammerKI1"}, {1, "jammerKI2"}};

// The basic block and the tables, in encoding order.
const Field kFields[] = {
    {0, 0, Enc::Transform, nullptr, {}, &tProductRestrictions},
    // customer data, then the security code
    {1536, 32, Enc::CustomerText, "Edit2"},
    {1568, 32, Enc::CustomerText, "Edit3"},
    {1600, 32, Enc::CustomerText, "Edit4"},
    {1632, 32, Enc::CustomerText, "Edit5"},
    {1664, 32, Enc::CustomerText, "Edit6"},
    {1696, 32, Enc::CustomerText, "Edit7"},
    {0, 4, Enc::Transform, nullptr, {}, &tSecurityCode},
    {24, 40, Enc::Transform, nullptr, {}, &tClearChannels},
    {0, 0, Enc::Transform, nullptr, {}, &tRecipients},
    // alarm channels: type bytes, SMS masks, voice masks, options bytes
    {8, 1, Enc::Transform, nullptr, {}, &tChannelTypes},
    {9, 1, Enc::Mask, "SMSst1"},
    {13, 1, Enc::Mask, "SMSst2"},
    {17, 1, Enc::Mask, "SMSst3"},
    {21, 1, Enc::Mask, "SMSst4"},
    {25, 1, Enc::Mask, "SMSst5"},
    {29, 1, Enc::Mask, "SMSst6"},
    {41, 1, Enc::Mask, "SMSst9"},
    {45, 1, Enc::Mask, "SMSst10"},
    {49, 1, Enc::Mask, "SMSst13"},
    {53, 1, Enc::Mask, "SMSst15"},
    {10, 1, Enc::Mask, "VOICEst1"},
    {14, 1, Enc::Mask, "VOICEst2"},
    {18, 1, Enc::Mask, "VOICEst3"},
    {22, 1, Enc::Mask, "VOICEst4"},
    {26, 1, Enc::Mask, "VOICEst5"},
    {30, 1, Enc::Mask, "VOICEst6"},
    {42, 1, Enc::Mask, "VOICEst9"},
    {46, 1, Enc::Mask, "VOICEst10"},
    {50, 1, Enc::Mask, "VOICEst13"},
    {54, 1, Enc::Mask, "VOICEst15"},
    {11, 1, Enc::Flags, nullptr, kOpt1},
    {15, 1, Enc::Flags, nullptr, kOpt2},
    {19, 1, Enc::Flags, nullptr, kOpt3},
    {23, 1, Enc::Flags, nullptr, kOpt4},
    {27, 1, Enc::Flags, nullptr, kOptSpeed},
    {31, 1, Enc::Flags, nullptr, kOptLifting},
    {43, 1, Enc::Flags, nullptr, kOpt9},
    {47, 1, Enc::Flags, nullptr, kOpt10},
    {51, 1, Enc::Flags, nullptr, kOptTemperature},
    {55, 1, Enc::Flags, nullptr, kOptJammer},
    // outputs, heartbeat, message texts, automatic opening and closing
    {64, 6, Enc::Transform, nullptr, {}, &tOutputs},
    {70, 4, Enc::Transform, nullptr, {}, &tHeartbeat},
    {74, 1, Enc::Mask, "SMSst11"},
    {864, 32, Enc::TextSlot, "riasztas11"},
    {512, 32, Enc::TextSlot, "riasztas"},
    {544, 32, Enc::TextSlot, "riasztas2"},
    {576, 32, Enc::TextSlot, "riasztas3"},
    {608, 32, Enc::TextSlot, "riasztas4"},
    {640, 32, Enc::TextSlot, "riasztas5"},
    {672, 32, Enc::TextSlot, "riasztas6"},
    {768, 32, Enc::TextSlot, "riasztas9"},
    {800, 32, Enc::TextSlot, "riasztas10"},
    {896, 32, Enc::TextSlot, "Edit17"},
    {928, 32, Enc::TextSlot, "Edit18"},
    {120, 2, Enc::Transform, nullptr, {}, &tAutoArming},
    {960, 32, Enc::TextSlot, "riasztas15"},
    {992, 32, Enc::TextSlot, "Edit8"},
    // options
    {76, 1, Enc::Flags, nullptr, kByte76},
    {122, 1, Enc::Flags, nullptr, kByte122},
    {77, 1, Enc::Transform, nullptr, {}, &tForwarding},
    {78, 1, Enc::Byte, "SpinEdit4"},
    {79, 1, Enc::Byte, "SpinEdit5"},
    {113, 1, Enc::Byte, "SpinEdit18"},
    {111, 7, Enc::Transform, nullptr, {}, &tDoorPhone},
    {133, 1, Enc::Byte, "SMSnap"},
    {134, 1, Enc::Byte, "SMSmax"},
    {80, 1, Enc::Transform, nullptr, {}, &tSensitivity},
    {81, 1, Enc::Flags, nullptr, kByte81},
    {82, 2, Enc::Transform, nullptr, {}, &tTemperature},
    {85, 1, Enc::Byte, "SpinEdit8"},
    {86, 1, Enc::Byte, "SpinEdit9"},
    {92, 2, Enc::WordHigh, "SpinEdit10"},
    {94, 1, Enc::Byte, "SpinEdit11"},
    {95, 1, Enc::Byte, "SpinEdit12"},
    {96, 1, Enc::Byte, "SpinEdit13"},
    {97, 1, Enc::Byte, "SpinEdit14"},
    {98, 1, Enc::Byte, "SpinEdit15"},
    {99, 1, Enc::Byte, "SpinEdit16"},
    {100, 1, Enc::Index, "ComboBox15"},
    {101, 1, Enc::Flags, nullptr, kByte101},
    {110, 1, Enc::Flags, nullptr, kByte110},
    {131, 2, Enc::WordLow, "GPSstampALL"},
    {106, 1, Enc::Index, "ComboBox18"},
    {109, 1, Enc::Transform, nullptr, {}, &tLineVoltage},
    {114, 1, Enc::Transform, nullptr, {}, &tPowerAlarm},
    {102, 1, Enc::Transform, nullptr, {}, &tTransmitLevel},
    {103, 1, Enc::Transform, nullptr, {}, &tReceiveLevel},
    {104, 2, Enc::WordHigh, "SpinEdit17"},
    {107, 2, Enc::WordHigh, "SpinEdit10"},
    {118, 1, Enc::Mask, "SMSst16"},
    {119, 1, Enc::Mask, "SMSst17"},
    // phone numbers, brand text, SMS header
    {256, 16, Enc::Phone, "MaskEdit1"},
    {272, 16, Enc::Phone, "MaskEdit2"},
    {288, 16, Enc::Phone, "MaskEdit3"},
    {304, 16, Enc::Phone, "MaskEdit4"},
    {320, 16, Enc::Phone, "MaskEdit5"},
    {336, 16, Enc::Phone, "MaskEdit6"},
    {352, 16, Enc::Phone, "MaskEdit7"},
    {368, 16, Enc::Phone, "MaskEdit8"},
    {384, 16, Enc::Transform, nullptr, {}, &tBrand},
    {1280, 127, Enc::Text, "Edit12"},
    // tables and server blocks
    {kZoneTableAddress, 0x4000, Enc::Transform, nullptr, {}, &tZoneTable},
    {kEventTableAddress, 0x4000, Enc::Transform, nullptr, {}, &tEventTable},
    {kServerBlocksAddress, 0x400, Enc::Transform, nullptr, {}, &tServerBlocks},
    // the data service strings overwrite text slots 4-5 and the brand terminator, so they come late
    {640, 72, Enc::Transform, nullptr, {}, &tAccessPoint},
    {400, 62, Enc::Transform, nullptr, {}, &tServer},
    // monitoring numbers, customer code, Contact ID codes
    {1248, 16, Enc::Plain16, "TAV1"},
    {1264, 16, Enc::Plain16, "TAV2"},
    {1024, 4, Enc::Nibbles, "CIDUGYFEL"},
    {1040, 3, Enc::Nibbles, "CIDbe1"},
    {1043, 3, Enc::Nibbles, "ZONAbe1"},
    {1048, 3, Enc::Nibbles, "CIDbe2"},
    {1051, 3, Enc::Nibbles, "ZONAbe2"},
    {1056, 3, Enc::Nibbles, "CIDbe3"},
    {1059, 3, Enc::Nibbles, "ZONAbe3"},
    {1064, 3, Enc::Nibbles, "CIDbe4"},
    {1067, 3, Enc::Nibbles, "ZONAbe4"},
    {1104, 3, Enc::Nibbles, "CIDtamper"},
    {1107, 3, Enc::Nibbles, "ZONAtamper"},
    {1112, 3, Enc::Nibbles, "CIDtap"},
    {1115, 3, Enc::Nibbles, "ZONAtap"},
    {1160, 3, Enc::Nibbles, "GPRSelet"},
    {1168, 3, Enc::Nibbles, "CIDelet"},
    {1176, 3, Enc::Nibbles, "CIDnyit"},
    {1163, 3, Enc::Transform, nullptr, {}, &tFixedZones},
};

// For a list the bit is set only when the given item is selected; for a check box it is set when
// the checked state differs from `inverted`.
bool bitSet(const ModuleData& m, const FlagBit& b) {
    if (b.item >= 0) return m.form.index(b.control) == b.item;
    return m.form.checked(b.control) != b.inverted;
}

// Decoding an inverted check-box bit of 0 leaves the box checked.
void setBit(ModuleData& m, const FlagBit& b, bool set) {
    if (b.item >= 0) {
        // A two-item radio group: the listed item when set, the other one otherwise.
        m.form.setIndex(b.control, set ? b.item : 1 - b.item);
        return;
    }
    m.form.setChecked(b.control, set != b.inverted);
}

// Every branch except Transform writes at f.address. Text kinds cut to f.width, while Phone and
// Plain16 always cover 16 bytes.
void encodeField(ModuleData& m, const Field& f) {
    QByteArray& img = m.imageBuffer;
    FormModel& form = m.form;
    switch (f.enc) {
    case Enc::TextSlot:
    case Enc::Text:
    case Enc::CustomerText:
        writeTextField(img, f.address, form.text(f.control), f.width);
        break;
    case Enc::Phone:
        writePhoneField(img, f.address, form.text(f.control));
        break;
    case Enc::Plain16:
        writePlainField(img, f.address, form.text(f.control), 16);
        break;
    case Enc::Nibbles:
        writeNibbles(img, f.address, form.text(f.control), f.width);
        break;
    case Enc::Byte:
        // setByteAt keeps the low 8 bits, so a spin value of 300 stores 44.
        setByteAt(img, f.address, form.value(f.control));
        break;
    case Enc::WordHigh:
        writeWordHighFirst(img, f.address, form.value(f.control));
        break;
    case Enc::WordLow:
        writeWordLowFirst(img, f.address, form.value(f.control));
        break;
    case Enc::Index:
        // No selection (-1) is stored as 0xFF.
        setByteAt(img, f.address, form.index(f.control));
        break;
    case Enc::Mask:
        setByteAt(img, f.address, maskFromList(form, f.control));
        break;
    case Enc::Flags: {
        // Bits not listed in f.bits are written as 0.
        int v = 0;
        for (const auto& b : f.bits)
            if (bitSet(m, b)) v |= 1 << b.bit;
        setByteAt(img, f.address, v);
        break;
    }
    case Enc::Transform:
        f.transform->encode(m);
        break;
    }
}

void decodeField(ModuleData& m, const Field& f) {
    const QByteArray& img = m.imageBuffer;
    FormModel& form = m.form;
    switch (f.enc) {
    case Enc::TextSlot: {
        const QString t = readTextField(img, f.address, f.width);
        // An empty slot shows a single space, which the next encode stores as that space followed
        // by 0xFF.
        form.setText(f.control, t.isEmpty() ? QStringLiteral(" ") : t);
        break;
    }
    case Enc::Text:
        form.setText(f.control, readTextField(img, f.address, f.width));
        break;
    case Enc::CustomerText: {
        const std::uint8_t first = byteAt(img, f.address);
        // A blank field (first byte 0 or 0xFF) leaves the control's current text unchanged.
        if (first != 0 && first != 0xFF) form.setText(f.control, readTextField(img, f.address, f.width));
        break;
    }
    case Enc::Phone:
    // Plain16 uses the phone read: up to 16 bytes or the first 0xFF.
    case Enc::Plain16:
        form.setText(f.control, readPhoneField(img, f.address));
        break;
    case Enc::Nibbles:
        form.setText(f.control, readNibbles(img, f.address, f.width));
        break;
    case Enc::Byte:
        form.setValue(f.control, byteAt(img, f.address));
        break;
    case Enc::WordHigh:
        form.setValue(f.control, readWordHighFirst(img, f.address));
        break;
    case Enc::WordLow:
        form.setValue(f.control, readWordLowFirst(img, f.address));
        break;
    case Enc::Index:
        form.setIndex(f.control, byteAt(img, f.address));
        break;
    case Enc::Mask:
        listFromMask(form, f.control, byteAt(img, f.address));
        break;
    case Enc::Flags:
        // Every listed bit is read from the same byte, and bits that are not listed are ignored.
        for (const auto& b : f.bits)
            setBit(m, b, (byteAt(img, f.address) >> b.bit) & 1);
        break;
    case Enc::Transform:
        f.transform->decode(m);
        break;
    }
}

} // namespace

bool phoneNumberPresent(const ModuleData& m, int number) {
    // A mask edit accepts digits, "+" and blanks; what the image can hold starts with a digit or "+".
    const QString t = m.form.text(QString("MaskEdit%1").arg(number));
    // Example: "+36..." and "06..." count as present, while " 36" or an empty text do not.
    return !t.isEmpty() && (t[0] == '+' || (t[0] >= '0' && t[0] <= '9'));
}

// Item k of each list is recipient k+1, and every list takes its enabled state from MaskEdit(k+1);
// SMSst13 and VOICEst13 are included here but not in the unchecking list.
void disableRecipientsWithoutNumber(ModuleData& m) {
    static const char* const lists[] = {
        "SMSst1",   "SMSst2",   "SMSst3",   "SMSst4",   "SMSst5",    "SMSst6",    "SMSst9",   "SMSst10",
        "SMSst11",  "SMSst13",  "SMSst15",  "SMSst16",  "SMSst17",   "VOICEst1",  "VOICEst2", "VOICEst3",
        "VOICEst4", "VOICEst5", "VOICEst6", "VOICEst9", "VOICEst10", "VOICEst13", "VOICEst15"};
    for (int k = 0; k < 8; ++k) {
        const bool present = phoneNumberPresent(m, k + 1);
        for (const char* list : lists)
            m.form.setItemEnabled(list, k, present);
    }
}

int receiveLevelCode(int productCode, int firmwareVersion, int index) {
    if (index < 0 || index > 9) return 150;
    return levelRow(productCode, firmwareVersion)[static_cast<size_t>(index)];
}

// An index outside 0-10, no selection included, encodes as 76, item 6's code.
int powerAlarmCode(int index) {
    return index >= 0 && index < 11 ? kPowerAlarmCodes[static_cast<size_t>(index)] : 76;
}

// Pads with zero bytes to at least kImageSize + 1; a buffer that is already larger is left
// unchanged.
void ensureImageSize(ModuleData& m) {
    if (m.imageBuffer.size() < kImageSize + 1)
        m.imageBuffer.append(QByteArray(kImageSize + 1 - m.imageBuffer.size(), '\0'));
}

// Rows run strictly in kFields order, and where rows overlap the later one's bytes stay.
void EncodeImage(ModuleData& m) {
    ensureImageSize(m);
    for (const Field& f : kFields)
        encodeField(m, f);
}

// After the rows, the enabled state of recipient items follows the numbers just read, and the
// shared settings are copied to the door-phone window.
void DecodeImage(ModuleData& m) {
    ensureImageSize(m);
    for (const Field& f : kFields)
        decodeField(m, f);
    disableRecipientsWithoutNumber(m);
    copyToDoorPhone(m);
}

} // namespace kt

namespace kt {

namespace {

using BitsTable = QHash<QString, QList<ImageBits>>;

// Each byte gets mask 0xFF: the whole byte belongs to the control.
void addBytes(BitsTable& t, const QString& control, int address, int width) {
    for (int a = address; a < address + width; ++a)
        t[control].append({a, 0xFF});
}

// Which control stores which bits: the plain rows of the field table, then the transforms.
BitsTable buildBitsTable() {
    // Maps each control to the (address, mask) pairs its value lands in. A control can collect
    // several entries; SpinEdit10, for example, gets both 92-93 and 107-108.
    BitsTable t;
    QHash<QString, int> maskAddress; // recipient list -> its mask byte
    for (const Field& f : kFields) {
        switch (f.enc) {
        case Enc::Flags:
            for (const FlagBit& b : f.bits)
                t[QString::fromLatin1(b.control)].append({f.address, std::uint8_t(1 << b.bit)});
            break;
        case Enc::Transform:
            break;
        case Enc::Mask:
            // Remembered for the MaskEdit entries at the end, which need each list's mask byte.
            maskAddress.insert(QString::fromLatin1(f.control), f.address);
            addBytes(t, QString::fromLatin1(f.control), f.address, f.width);
            break;
        default:
            addBytes(t, QString::fromLatin1(f.control), f.address, f.width);
            break;
        }
    }
    // Transform rows are skipped above, so their controls are listed here by hand, following the
    // encode functions.
    addBytes(t, "Edit1", 0, 4);
    for (const Channel& c : kChannels) {
        t[QString::fromLatin1(c.typeList)].append({c.base, 0x7F});
        t[QString::fromLatin1(c.inversion)].append({c.base, 0x80});
    }
    for (const Output& o : kOutputs) {
        const QString k = QString::number(o.n);
        // 0x11: the mode list drives bits 0 and 4.
        t["ComboKi" + k].append({o.flagByte, 0x11});
        t["CheckBox2KI" + k].append({o.flagByte, 0x02});
        t["CheckBox1KI" + k].append({o.flagByte, 0x04});
        t["CheckBox3KI" + k].append({o.flagByte, 0x08});
        addBytes(t, "SpinKI" + k, o.timeWord, 2);
    }
    t["CheckBox5KI1"].append({64, 0x20});
    for (const char* c : {"CheckBox11", "SpinEdit1"})
        addBytes(t, c, 70, 1);
    addBytes(t, "SpinEdit2", 71, 2);
    addBytes(t, "SpinEdit3", 73, 1);
    for (const char* c : {"AUTOOPEN", "SpinEdit19"})
        addBytes(t, c, 120, 1);
    for (const char* c : {"AUTOCLOSE", "SpinEdit20"})
        addBytes(t, c, 121, 1);
    for (const char* c : {"CheckEgyeb2", "ComboBox11"})
        addBytes(t, c, 77, 1);
    for (const char* c : {"hkompmax", "SpinEdit6"})
        addBytes(t, c, 82, 1);
    for (const char* c : {"hkompmin", "SpinEdit7"})
        addBytes(t, c, 83, 1);
    addBytes(t, "ComboBox12", 80, 1);
    addBytes(t, "VFESZ", 109, 1);
    addBytes(t, "ComboBox20", 114, 1);
    addBytes(t, "ComboBox17", 102, 1);
    addBytes(t, "ComboBox16", 103, 1);
    // Tables: a zone record is the zone grid's; an event record is the event grid's but its SMS mask.
    addBytes(t, "StringGrid2", kZoneTableAddress, 0x4000);
    // Each of the 256 event records is 64 bytes: 4 grid bytes, the SMS mask byte at +4, then 59
    // more grid bytes.
    for (int r = 0; r < 256; ++r) {
        const int rec = kEventTableAddress + 64 * r;
        addBytes(t, "StringGrid3", rec, 4);
        addBytes(t, "eventSmsMask", rec + 4, 1);
        addBytes(t, "StringGrid3", rec + 5, 59);
    }
    // Four server blocks of 256 bytes, with offsets relative to each block; block 2's port, for
    // example, starts at kServerBlocksAddress + 256 + 0xF0.
    for (int k = 0; k < 4; ++k) {
        const int b = kServerBlocksAddress + 256 * k;
        const QString s = QString::number(k + 1);
        addBytes(t, "APNNAME" + s, b + 0x00, 64);
        addBytes(t, "USER" + s, b + 0x40, 32);
        addBytes(t, "PASS" + s, b + 0x60, 32);
        addBytes(t, "DNS1_" + s, b + 0x80, 16);
        addBytes(t, "DNS2_" + s, b + 0x90, 16);
        addBytes(t, "KULCS" + s, b + 0xA0, 16);
        addBytes(t, "IPCIM" + s, b + 0xB0, 64);
        addBytes(t, "IPPORT" + s, b + 0xF0, 5);
        addBytes(t, "PROT" + s, b + 0xF5, 1);
        addBytes(t, "UDPTCP" + s, b + 0xF6, 1);
    }
    // The data service strings: '"' + 63 + '","",""' + 0xFF from 640, '"UDP","' + 45 + '","53500"' +
    // 0xFF from 400. The hidden list fills both.
    addBytes(t, "Edit10", 640, 72);
    addBytes(t, "Edit11", 400, 62);
    addBytes(t, "ComboBox14", 640, 72);
    addBytes(t, "ComboBox14", 400, 62);
    // A number that goes empty takes its recipient bit out of the lists the encoder clears.
    for (int k = 0; k < 8; ++k)
        for (const char* list : kCheckedBeforeStoring)
            t[QStringLiteral("MaskEdit%1").arg(k + 1)].append(
                {maskAddress.value(QString::fromLatin1(list)), std::uint8_t(1 << k)});
    return t;
}

} // namespace

// The table is built on the first call only, and a control it does not name yields an empty list.
QList<ImageBits> settingBits(const QString& control) {
    static const BitsTable table = buildBitsTable();
    return table.value(control);
}

// ComboBox16's codes come from a per-product row, and CheckBox16 and RadioGroup1 are reset for
// products other than 74 before storing.
bool encodingDependsOnProduct(const QString& control) {
    return control == QLatin1String("ComboBox16") || control == QLatin1String("CheckBox16") ||
           control == QLatin1String("RadioGroup1");
}

// Only product 73 picks its receive-level row by firmware version.
bool encodingDependsOnFirmware(const QString& control, int productCode) {
    return productCode == 73 && control == QLatin1String("ComboBox16");
}

// SpinEdit3's byte 73 is written by encodeHeartbeat but never read back.
bool settingIsWriteOnly(const QString& control) {
    return control == QLatin1String("SpinEdit3");
}

} // namespace kt
