// Status polling (command 5): reads the 16-byte status record from module address 512 of the status
// memory (bank 2) byte by byte, over and over while the status window is open, and shows each complete
// record in the status window's model TQ7Form2.

#include "module/engine/StatusRecord.h"
#include "module/config/ModuleData.h"
#include "module/engine/Engine.h"

namespace kt {

namespace {

// Polls the module's status record with command 5 and shows each complete 16-byte record in the
// status window. stepStatus sends one byte read, and replyStatus stores each answered byte in the
// engine's statusBuffer and asks for the next while bytes remain. Once all 16 have arrived, it
// resets the engine's byte counters to address 512 and 16 bytes, so the next read starts a fresh
// record and polling repeats. decodeStatusRecord picks the fields out of the raw bytes.
// showStatusRecord writes them, with product- and firmware-dependent extras, into the FormModel,
// using the text helpers that map codes to messages with fixed fallbacks.
constexpr int kStatusAddress = 512;
constexpr int kStatusBytes = 16;

} // namespace

// Codes 0..3 go through the message lookup with a built-in default; any other value, e.g. 7, gets
// the unknown-state text with the number appended and no lookup.
QString statusNetworkText(int v, const MessageLookup& msg) {
    switch (v) {
    case 0:
        return messageText(msg, "msgNetNotRegistered", QStringLiteral("Hálózatra nincs feljelentkezve"));
    case 1:
        return messageText(msg, "msgNetHome", QStringLiteral("Saját hálózatra feljelentkezve"));
    case 2:
        return messageText(msg, "msgNetNotRegisteredWasRoaming",
                           QStringLiteral("Hálózatra nincs feljelentkezve, előző roaming volt"));
    case 3:
        return messageText(msg, "msgNetRoaming", QStringLiteral("Roaming hálózatra feljelentkezve"));
    default:
        return QStringLiteral("Ismeretlen állapot: %1").arg(v);
    }
}

// Codes 5..9 and 11 fall to the default and show their number; 12 has a fixed text that no lookup
// can change.
QString statusGsmStateText(int v, const MessageLookup& msg) {
    switch (v) {
    case 0:
        return messageText(msg, "msgGsmErrorNone", QStringLiteral("Nincs hiba."));
    case 1:
        return messageText(msg, "msgGsmErrorModemConfig", QStringLiteral("Modem konfigurálás"));
    case 2:
        return messageText(msg, "msgGsmErrorNoModule", QStringLiteral("GSM modul nem látható!"));
    case 3:
        return messageText(msg, "msgGsmErrorNoSim", QStringLiteral("SIM kártya nincs behelyezve!"));
    case 4:
        return messageText(msg, "msgGsmErrorSimLocked", QStringLiteral("SIM kártya PIN kóddal zárolva!"));
    case 10:
        return messageText(msg, "msgGsmErrorModemMode", QStringLiteral("GSM modem módban van"));
    case 12:
        return QStringLiteral("GSM monitor mode");
    default:
        return QStringLiteral("Ismeretlen hiba: %1").arg(v);
    }
}

namespace {

// Activity (byte 11) shown while there is no GSM error; unknown values leave the text as it is.
QString activityText(int v) {
    switch (v) {
    case 1:
        return QStringLiteral("CID: Tárcsázás");
    case 2:
        return QStringLiteral("CID: Felvéve a vonal");
    case 3:
        return QStringLiteral("CID: handshake várása");
    case 4:
        return QStringLiteral("CID: Send DTMF");
    case 5:
        return QStringLiteral("CID: CID send ok");
    case 16:
        return QStringLiteral("SMS sending...");
    case 17:
        return QStringLiteral("Outgoing call...");
    case 18:
        return QStringLiteral("Incoming SMS...");
    case 19:
        return QStringLiteral("FAIL SMS Send...");
    case 20:
        return QStringLiteral("Incoming call...");
    case 21:
        return QStringLiteral("SMS Limit!!!, NO send SMS");
    default:
        return {};
    }
}

// Unknown SLIC codes still show their number, unlike activityText, which returns an empty text for
// them.
QString slicText(int v) {
    switch (v) {
    case 0:
        return QStringLiteral("SLIC: Nincs kommunikáció (0)");
    case 7:
        return QStringLiteral("SLIC: SPI kommunikáció van (7)");
    case 8:
        return QStringLiteral("SLIC: SPI vétel van, de totál rossz (8)");
    case 9:
        return QStringLiteral("SLIC: Check type, check voltage (9)");
    case 12:
        return QStringLiteral("SLIC: voltage ok, start calib1 (12)");
    case 16:
        return QStringLiteral("SLIC:  calib1 ok, start calib2 (16)");
    case 17:
        return QStringLiteral("SLIC:  calib2 ok, write parameter (17)");
    default:
        return QStringLiteral("SLIC statusz:%1").arg(v);
    }
}

// Bands by signal value: 25 gives lime, 18 green, 11 blue, 6 yellow, and 5 or below, including 0,
// red.
QString gaugeColour(int v) {
    if (v > 20) return QStringLiteral("lime");
    if (v > 15) return QStringLiteral("green");
    if (v > 10) return QStringLiteral("blue");
    if (v > 5) return QStringLiteral("yellow");
    return QStringLiteral("red");
}

} // namespace

// Layout: byte 0 bits 0..3 are the inputs; bytes 1, 2 and 3 are network, GSM state and signal;
// byte 4 holds tamper (bit 0), power (bit 1) and three outputs (bits 2..4). Bytes 5..8 are four
// Latin-1 characters, so "1234" becomes "12:34". Byte 9 is sign and magnitude, so 0x85 gives -5
// and 0x05 gives 5.
StatusFields decodeStatusRecord(std::span<const std::uint8_t, 16> r) {
    const auto bit = [&r](int byte, int b) { return (r[size_t(byte)] >> b & 1) != 0; };
    const QString hhmm = QString::fromLatin1(reinterpret_cast<const char*>(&r[5]), 4);
    const int magnitude = r[9] & 0x7F;
    return {
        .inputs = {bit(0, 0), bit(0, 1), bit(0, 2), bit(0, 3)},
        .network = r[1],
        .gsmState = r[2],
        .signal = r[3],
        .tamper = bit(4, 0),
        .power = bit(4, 1),
        .outputs = {bit(4, 2), bit(4, 3), bit(4, 4)},
        .gsmTime = hhmm.left(2) + ":" + hhmm.mid(2, 2),
        .temperature = (r[9] & 0x80) ? -magnitude : magnitude,
    };
}

namespace {

void stepStatus(Engine& e) {
    e.sendReadByte();
}

void replyStatus(Engine& e) {
    // Returns early when acceptByteReply does not accept the reply; while bytes remain,
    // runCommandStep issues the next byte read at once.
    if (!e.acceptByteReply(e.statusBuffer.data(), int(e.statusBuffer.size()))) return;
    if (e.bytesRemaining > 0) {
        e.runCommandStep();
        return;
    }
    // Rewinding the counters here is what makes the poll loop; the record is copied out first so
    // the buffer can be refilled by the next round.
    e.byteAddress = kStatusAddress;
    e.blockIndex = 0;
    e.bytesRemaining = kStatusBytes;
    std::array<std::uint8_t, 16> record{};
    for (int i = 0; i < kStatusBytes; ++i)
        record[size_t(i)] = e.statusBuffer[size_t(i)];
    showStatusRecord(e.statusWindow(), e.module().productCode, e.module().firmwareVersion, record,
                     e.lookup());
    emit e.statusRecordShown();
}

} // namespace

void registerStatusCommands(CommandTable& t) {
    t.add(5, {.step = stepStatus, .reply = replyStatus});
}

void showStatusRecord(FormModel& w, int product, int firmware, const std::array<std::uint8_t, 16>& r,
                      const MessageLookup& msg) {
    const StatusFields f = decodeStatusRecord(r);
    auto bit = [&](int byte, int b) { return (r[size_t(byte)] >> b & 1) != 0; };
    for (int i = 0; i < 4; ++i)
        w.setChecked(QStringLiteral("BE%1kep").arg(i + 1), f.inputs[size_t(i)]);
    // Product 73 has two inputs, so inputs 3 and 4 are disabled and unchecked even when their bits
    // are set.
    const bool twoInputs = product == 73;
    for (const char* n : {"BE3kep", "BE4kep", "Label3", "Label4"})
        w.setEnabled(n, !twoInputs);
    if (twoInputs) {
        w.setChecked("BE3kep", false);
        w.setChecked("BE4kep", false);
    }

    w.setText("Edit2", statusNetworkText(f.network, msg));
    w.setText("Edit1", statusGsmStateText(f.gsmState, msg));

    w.setValue("Gauge1", f.signal);
    w.setText("Gauge1", gaugeColour(f.signal));
    // A signal of 12 lights bars 1 to 3 (above 1, 5 and 10) but not bar 4, which needs more than
    // 18.
    const int thresholds[5] = {1, 5, 10, 18, 26};
    for (int i = 0; i < 5; ++i)
        w.setChecked(QStringLiteral("terero%1").arg(i + 1), f.signal > thresholds[i]);

    w.setChecked("TAMPERkep", f.tamper);
    w.setChecked("TAPFESZkep", f.power);
    w.setChecked("KI1kep", f.outputs[0]);
    w.setChecked("Image2", f.outputs[1]);
    w.setChecked("image1024", f.outputs[2]);
    w.setChecked("Panel6", f.power);
    w.setChecked("Panel8", f.outputs[1]);
    w.setEnabled("Panel6", true); // a value: red or green from now on
    w.setEnabled("Panel8", true);
    // Edit1 is overwritten in order: GSM state text, then MEMORY FAULT for product 72 with byte 4
    // bit 7 clear, then the activity text, then the SLIC text; the last one set is shown.
    if (product == 72 && !bit(4, 7)) w.setText("Edit1", QStringLiteral("MEMORY FAULT"));

    // Padding to two panels keeps index 0 valid and the second panel present when the bar had
    // fewer items.
    QStringList panels = w.items("StatusBar1");
    while (panels.size() < 2)
        panels << QString();
    panels[0] = messageText(msg, "msgGsmTime", QStringLiteral("GSM idő: ")) + f.gsmTime;
    w.setItems("StatusBar1", panels);

    w.setText("Edit3", QString::number(f.temperature));
    // The temperature text is still written for firmware below 18, only hidden.
    if (firmware < 18) w.setVisible("Edit3", false);

    // Activity is shown only while the GSM state byte is 0; an unknown activity code keeps the
    // earlier text.
    if (r[2] == 0) {
        const QString activity = activityText(r[11]);
        if (!activity.isEmpty()) w.setText("Edit1", activity);
    }
    if (product == 74) {
        // Integer arithmetic: byte 12 of 100 shows 150, and 7 shows 10.
        w.setCaption("Label20", QStringLiteral("Vonali feszültség: %1").arg(r[12] * 15 / 10));
        w.setChecked("image1104", bit(13, 0));
        w.setChecked("image1124", bit(13, 2));
        // A byte 14 of 0xFF leaves Edit1 as the earlier steps set it.
        if (r[14] != 0xFF) w.setText("Edit1", slicText(r[14]));
    }

    // Counts the records shown by reading back its own caption: "Connect: 4" gives 5. A caption
    // without a number gives 0, so the count restarts at "Connect: 1".
    const int records = w.caption("Label5").section(' ', 1).toInt() + 1;
    w.setCaption("Label5", QStringLiteral("Connect: %1").arg(records));
}

} // namespace kt
