// Status polling (command 5): reads the 16-byte status record from module address 512 of the status
// memory (bank 2) byte by byte, over and over while the status window is open, and shows each complete
// record in the status window's model TQ7Form2.

#include "module/engine/StatusRecord.h"
#include "module/config/ModuleData.h"
#include "module/engine/Engine.h"

namespace kt {

namespace {

constexpr int kStatusAddress = 512;
constexpr int kStatusBytes = 16;

QString networkText(int v, const MessageLookup& msg) {
    switch (v) {
    case 0:
        return msg("msgNetNotRegistered", QStringLiteral("Hálózatra nincs feljelentkezve"));
    case 1:
        return msg("msgNetHome", QStringLiteral("Saját hálózatra feljelentkezve"));
    case 2:
        return msg("msgNetNotRegisteredWasRoaming",
                   QStringLiteral("Hálózatra nincs feljelentkezve, előző roaming volt"));
    case 3:
        return msg("msgNetRoaming", QStringLiteral("Roaming hálózatra feljelentkezve"));
    default:
        return QStringLiteral("Ismeretlen állapot: %1").arg(v);
    }
}

QString gsmStateText(int v, const MessageLookup& msg) {
    switch (v) {
    case 0:
        return msg("msgGsmErrorNone", QStringLiteral("Nincs hiba."));
    case 1:
        return msg("msgGsmErrorModemConfig", QStringLiteral("Modem konfigurálás"));
    case 2:
        return msg("msgGsmErrorNoModule", QStringLiteral("GSM modul nem látható!"));
    case 3:
        return msg("msgGsmErrorNoSim", QStringLiteral("SIM kártya nincs behelyezve!"));
    case 4:
        return msg("msgGsmErrorSimLocked", QStringLiteral("SIM kártya PIN kóddal zárolva!"));
    case 10:
        return msg("msgGsmErrorModemMode", QStringLiteral("GSM modem módban van"));
    case 12:
        return QStringLiteral("GSM monitor mode");
    default:
        return QStringLiteral("Ismeretlen hiba: %1").arg(v);
    }
}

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

QString gaugeColour(int v) {
    if (v > 20) return QStringLiteral("lime");
    if (v > 15) return QStringLiteral("green");
    if (v > 10) return QStringLiteral("blue");
    if (v > 5) return QStringLiteral("yellow");
    return QStringLiteral("red");
}

} // namespace

namespace {
QString hungarianText(i18n::MessageKey, const QString& hungarian) {
    return hungarian;
}
} // namespace

QString statusNetworkText(int v) {
    return networkText(v, hungarianText);
}

QString statusGsmStateText(int v) {
    return gsmStateText(v, hungarianText);
}

namespace {

void stepStatus(Engine& e) {
    e.sendReadByte();
}

void replyStatus(Engine& e) {
    if (!e.acceptByteReply(e.statusBuffer.data(), int(e.statusBuffer.size()))) return;
    if (e.bytesRemaining > 0) {
        e.runCommandStep();
        return;
    }
    e.byteAddress = kStatusAddress;
    e.blockIndex = 0;
    e.bytesRemaining = kStatusBytes;
    std::array<std::uint8_t, 16> record{};
    for (int i = 0; i < kStatusBytes; ++i)
        record[size_t(i)] = e.statusBuffer[size_t(i)];
    showStatusRecord(e.statusWindow(), e.module().productCode, e.module().firmwareVersion, record,
                     [&e](i18n::MessageKey key, const QString& hungarian) { return e.msg(key, hungarian); });
    emit e.statusRecordShown();
}

} // namespace

void registerStatusCommands(CommandTable& t) {
    t.add(5, {.step = stepStatus, .reply = replyStatus});
}

void showStatusRecord(FormModel& w, int product, int firmware, const std::array<std::uint8_t, 16>& r,
                      const MessageLookup& lookup) {
    const MessageLookup msg =
        lookup ? lookup : [](i18n::MessageKey, const QString& hungarian) { return hungarian; };
    auto bit = [&](int byte, int b) { return (r[size_t(byte)] >> b & 1) != 0; };
    for (int i = 0; i < 4; ++i)
        w.setChecked(QStringLiteral("BE%1kep").arg(i + 1), bit(0, i));
    const bool twoInputs = product == 73;
    for (const char* n : {"BE3kep", "BE4kep", "Label3", "Label4"})
        w.setEnabled(n, !twoInputs);
    if (twoInputs) {
        w.setChecked("BE3kep", false);
        w.setChecked("BE4kep", false);
    }

    w.setText("Edit2", networkText(r[1], msg));
    w.setText("Edit1", gsmStateText(r[2], msg));

    const int signal = r[3];
    w.setValue("Gauge1", signal);
    w.setText("Gauge1", gaugeColour(signal));
    const int thresholds[5] = {1, 5, 10, 18, 26};
    for (int i = 0; i < 5; ++i)
        w.setChecked(QStringLiteral("terero%1").arg(i + 1), signal > thresholds[i]);

    w.setChecked("TAMPERkep", bit(4, 0));
    w.setChecked("TAPFESZkep", bit(4, 1));
    w.setChecked("KI1kep", bit(4, 2));
    w.setChecked("Image2", bit(4, 3));
    w.setChecked("image1024", bit(4, 4));
    w.setChecked("Panel6", bit(4, 1));
    w.setChecked("Panel8", bit(4, 3));
    w.setEnabled("Panel6", true); // a value: red or green from now on
    w.setEnabled("Panel8", true);
    if (product == 72 && !bit(4, 7)) w.setText("Edit1", QStringLiteral("MEMORY FAULT"));

    const QString hhmm = QString::fromLatin1(reinterpret_cast<const char*>(&r[5]), 4);
    QStringList panels = w.items("StatusBar1");
    while (panels.size() < 2)
        panels << QString();
    panels[0] = msg("msgGsmTime", QStringLiteral("GSM idő: ")) + hhmm.left(2) + ":" + hhmm.mid(2, 2);
    w.setItems("StatusBar1", panels);

    const int magnitude = r[9] & 0x7F;
    w.setText("Edit3", QString::number((r[9] & 0x80) ? -magnitude : magnitude));
    if (firmware < 18) w.setVisible("Edit3", false);

    if (r[2] == 0) {
        const QString activity = activityText(r[11]);
        if (!activity.isEmpty()) w.setText("Edit1", activity);
    }
    if (product == 74) {
        w.setCaption("Label20", QStringLiteral("Vonali feszültség: %1").arg(r[12] * 15 / 10));
        w.setChecked("image1104", bit(13, 0));
        w.setChecked("image1124", bit(13, 2));
        if (r[14] != 0xFF) w.setText("Edit1", slicText(r[14]));
    }

    const int records = w.caption("Label5").section(' ', 1).toInt() + 1;
    w.setCaption("Label5", QStringLiteral("Connect: %1").arg(records));
}

} // namespace kt
