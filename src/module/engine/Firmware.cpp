// Firmware download, commands 1099 to 1102. See Firmware.h.

#include "module/engine/Firmware.h"

#include "form/Dialogs.h"
#include "link/Frame.h"
#include "module/config/ModuleData.h"
#include "module/engine/Engine.h"

namespace kt {

namespace {

// The block phase ends once firmwareBlock reaches 256: block frames send blocks 0 to 255, while
// the raw protocol stops after block 254.
constexpr int kBlocks = kFirmwareBlocks;
// errorCount is raised on every block frame sent and is reset here only at the start of the
// download and when it gives up.
constexpr int kFallbackSends = 20; // unanswered sends before the normal rate is used again
constexpr int kGiveUpSends = 30;
constexpr int kFallbackVersion = 85; // below the high-rate version until the next version answer

// The firmware window's form model, where each step writes its texts, buttons and progress.
FormModel& win(Engine& e) {
    return e.firmware.window;
}

void setPhase(Engine& e, const QString& text) {
    win(e).setCaption("Label1", text);
}

// The callback is optional; callers show the text themselves before calling this.
void fail(Engine& e, const QString& text) {
    if (e.firmware.failed) e.firmware.failed(text);
}

// --- 1099: processor identification -----------------------------------------------------------

void stepIdentify(Engine& e) {
    // Identification request [0x00, 0xF8, 0x00, 0x00]; the reply reads the first four bytes of a
    // six-byte answer.
    e.sendCommandFrame(0x00, 0xF8, 0x00, 0x00);
    e.waitTicks = 5;
}

void replyIdentify(Engine& e) {
    // An answer longer than six bytes cannot be this reply, so the receive state is cleared and
    // the command stays 1099.
    if (e.rxCount > 6) {
        e.resetReceive();
        return;
    }
    if (e.rxCount < 6) return;
    const int v = e.module().firmwareVersion;
    const bool shortTexts = v == 29 || v == 68; // these answer before their check bytes are right
    // A bad frame is dropped by zeroing the count, and the command stays 1099 so the request goes
    // out again.
    if (!shortTexts && !frameValid(reinterpret_cast<const std::uint8_t*>(e.rxBuffer.constData()))) {
        e.rxCount = 0;
        return;
    }
    FirmwareDownload& fw = e.firmware;
    FormModel& w = win(e);
    const int p = e.rx(0), t = e.rx(1);
    fw.moduleFirmware = e.rx(2);
    fw.moduleBoot = e.rx(3);
    fw.moduleHardware = t;
    w.setCaption("Label2", QStringLiteral("Processor: ???"));
    w.setCaption("Label3", QStringLiteral("Firmware: %1").arg(fw.moduleFirmware));
    // The product letter is shown as a character, so 'H' appears as "Hardver: H".
    w.setCaption("Label4", QStringLiteral("Hardver: ") + QChar(t));
    w.setCaption("Label5", QStringLiteral("Boot: %1").arg(fw.moduleBoot));
    // Cleared so that nothing from an earlier identification survives if this module is not
    // recognised.
    fw.processorCode = 0;
    fw.comparedVersion.reset();
    const ProcessorId id = identifyProcessor(p, t, e.module().modelNames, shortTexts);
    if (id.code != 0) {
        fw.processorCode = id.code;
        w.setCaption("Label2", id.text);
        const std::optional<int> stored = fw.storedVersion ? fw.storedVersion(id.code) : std::nullopt;
        if (!id.compare || !stored) {
            // Without a comparison (or without a stored image, which "Download Start" then reports)
            // the button is free.
            w.setEnabled("Button1", true);
        } else {
            // Download is offered only when the stored image is not older than the module's
            // firmware: stored 90 against module 92 disables Button1 and shows Label6.
            fw.comparedVersion = stored;
            w.setEnabled("Button1", *stored >= fw.moduleFirmware);
            w.setVisible("Label6", *stored < fw.moduleFirmware);
        }
    }
    // Command 0 ends the identification, and the counters start clean for the next command.
    e.currentCommand = 0;
    e.waitTicks = 2;
    e.rxCount = 0;
}

// --- 1100 / 1101: memory download ---------------------------------------------------------------

void stepStart(Engine& e) {
    FirmwareDownload& fw = e.firmware;
    setPhase(e, QStringLiteral("Memory Download"));
    fw.firmwareBlock = 0;
    fw.blockOrderError = false;
    e.rxCount = 0;
    // Block frames need no start frame: the rate returns to normal, switches to the high rate when
    // the version allows it, and 1101 begins at page 0x3E00 with errorCount at 0.
    if (!e.rawBlocks()) {
        e.setNormalRate();
        e.errorCount = 0;
        e.waitTicks = 10;
        if (e.highRateAllowed(Engine::kBlockHighRateVersion)) {
            e.sendRateSwitch();
            e.waitTicks = 10;
        }
        e.currentCommand = 1101;
        fw.firmwarePage = kFirmwareFirstPage;
        return;
    }
    // Raw protocol: the start frame names page 0x3E00 as 0x3E, 0x00, and replyStart waits up to 50
    // ticks for the go-ahead.
    e.sendCommandFrame(0x00, 0xFA, (kFirmwareFirstPage >> 8) & 0xFF, kFirmwareFirstPage & 0xFF);
    e.waitTicks = 50;
}

// Any byte is the module's go-ahead for the raw blocks.
void replyStart(Engine& e) {
    if (e.rxCount < 1) return;
    // The first raw block goes out at once through the 1101 step, rather than on a later tick.
    e.currentCommand = 1101;
    e.runCommandStep();
}

// Block n is image bytes n*256 to n*256+255, padded with 0xFF. For a 65 000-byte image, block 253
// starts at 64 768, holds 232 bytes and gets 24 bytes of padding.
QByteArray blockOf(const Engine& e, int block) {
    QByteArray b = e.firmware.image.mid(qsizetype(block) * 256, 256);
    b.resize(256, char(0xFF));
    return b;
}

void stepBlockFrame(Engine& e) {
    FirmwareDownload& fw = e.firmware;
    // Checked before every send, so the link returns to the high rate whenever the module's
    // version still allows it.
    if (e.highRateAllowed(Engine::kBlockHighRateVersion) && !e.highRate()) e.setHighRate();
    ++e.errorCount;
    // On the 20th counted send the rate drops to normal, and the recorded version is set to 85
    // until the next version answer.
    if (e.errorCount == kFallbackSends) {
        e.setNormalRate();
        e.module().firmwareVersion = kFallbackVersion;
    }
    // At 30 counted sends the download stops: command 0, normal rate, a message box and the failed
    // callback.
    if (e.errorCount >= kGiveUpSends) {
        e.currentCommand = 0;
        e.errorCount = 0;
        e.setNormalRate();
        const QString text = QStringLiteral("ERROR communication!");
        e.dialogs().message(text);
        fail(e, text);
        return;
    }
    // The page goes out as its high and low byte, so page 0x3E05 gives 0x3E, 0x05.
    e.sendBlock((fw.firmwarePage >> 8) & 0xFF, fw.firmwarePage & 0xFF, blockOf(e, fw.firmwareBlock));
    e.waitTicks = 10;
}

void replyBlockFrame(Engine& e) {
    FirmwareDownload& fw = e.firmware;
    // Until the answer is accepted, block and page stay where they are, so the next step sends the
    // same block.
    if (!e.acknowledgement()) return;
    // Block and page move together: block 0 goes to page 0x3E00 and block 255 to 0x3EFF.
    ++fw.firmwareBlock;
    ++fw.firmwarePage;
    win(e).setValue("ProgressBar1", win(e).value("ProgressBar1") + 1);
    // After the 256th block the FPGA load (1102) follows.
    if (fw.firmwareBlock >= kBlocks) {
        e.rxCount = 0;
        e.currentCommand = 1102;
        e.setNormalRate(); // the block phase is over
        e.waitTicks = 2;
        return;
    }
    e.runCommandStep();
}

// The block is taken before the counter moves on, so the reply compares the module's answer with
// firmwareBlock - 1.
void stepRawBlock(Engine& e) {
    FirmwareDownload& fw = e.firmware;
    const QByteArray block = blockOf(e, fw.firmwareBlock);
    ++fw.firmwareBlock;
    if (fw.firmwareBlock >= kBlocks) {
        // The last block of the buffer is not sent with this protocol: 255 blocks in all.
        e.rxCount = 0;
        e.waitTicks = 50;
        e.currentCommand = 1102;
        return;
    }
    // An order error seen in the previous answer stops the download before another block is sent,
    // and resets the progress bar.
    if (fw.blockOrderError) {
        e.currentCommand = 0;
        win(e).setValue("ProgressBar1", 0);
        const QString text = QStringLiteral("ERROR please check communication");
        setPhase(e, text);
        fail(e, text);
        return;
    }
    // The raw block goes out without a frame, and the module gets up to 120 ticks to answer.
    e.send(block);
    e.waitTicks = 120;
}

// The module answers with the number of the block it has just received; the counter has already
// moved on to the next block.
void replyRawBlock(Engine& e) {
    FirmwareDownload& fw = e.firmware;
    if (e.rxCount < 1) return;
    // Only the low byte is compared: after block 3 is sent firmwareBlock is 4, so the answer must
    // be 3. A mismatch is acted on at the next step.
    if (e.rx(0) != ((fw.firmwareBlock - 1) & 0xFF)) fw.blockOrderError = true;
    e.rxCount = 0;
    win(e).setValue("ProgressBar1", win(e).value("ProgressBar1") + 1);
    e.waitTicks = 100;
    e.runCommandStep();
}

// Both dispatchers ask rawBlocks() on every call, so step and reply keep to the same protocol as
// long as its result stays the same during the download.
void step1101(Engine& e) {
    if (e.rawBlocks())
        stepRawBlock(e);
    else
        stepBlockFrame(e);
}

void reply1101(Engine& e) {
    if (e.rawBlocks())
        replyRawBlock(e);
    else
        replyBlockFrame(e);
}

// --- 1102: FPGA load ------------------------------------------------------------------------------

void stepFpga(Engine& e) {
    FirmwareDownload& fw = e.firmware;
    setPhase(e, QStringLiteral("FPGA Download please wait..."));
    win(e).setValue("ProgressBar1", 0);
    win(e).setEnabled("Timer1", true);
    e.setNormalRate();
    // The third byte selects the variant: 0xBB for B, 0xAA for A.
    e.sendCommandFrame(0x00, 0xF9, fw.fpgaVariantB ? 0xBB : 0xAA, 0x00);
    e.rxCount = 0;
    // Each remaining repeat sends the frame again on a later step. With 20 repeats the frame goes
    // out 21 times before command 99 takes over with firmwareFlow set.
    if (fw.fpgaRepeat > 0) {
        --fw.fpgaRepeat;
        return;
    }
    e.currentCommand = 99;
    fw.firmwareFlow = true;
}

void replyFpga(Engine& e) {
    e.rxCount = 0; // the module answers nothing the download needs
}

} // namespace

// The window's controls are declared once, when the download state is built.
FirmwareDownload::FirmwareDownload() {
    declareFirmwareWindow(window);
}

void declareFirmwareWindow(FormModel& f) {
    // Button1 starts disabled until an identification enables it, and ProgressBar1 tops out at
    // 255.
    std::vector<ControlDesc> d{
        {.name = "Label1", .kind = Kind::Label, .caption = ""},
        {.name = "Label2", .kind = Kind::Label, .caption = "?"},
        {.name = "Label3", .kind = Kind::Label, .caption = "?"},
        {.name = "Label4", .kind = Kind::Label, .caption = "?"},
        {.name = "Label5", .kind = Kind::Label, .caption = "?"},
        {.name = "Label6", .kind = Kind::Label, .caption = "Nincs elérhető új Firmware!", .visible = false},
        {.name = "Label7", .kind = Kind::Label, .caption = "Folyamat:"}, // caption of the progress bar
        {.name = "PopupMenu1", .kind = Kind::MenuItem},
        {.name = "DownloadOLDfirmware1",
         .kind = Kind::MenuItem,
         .parent = "PopupMenu1",
         .caption = "Download OLD firmware!"},
        {.name = "Button1", .kind = Kind::Button, .caption = "Download Start", .enabled = false},
        {.name = "BitBtn3", .kind = Kind::Button, .caption = "Kilépés"},
        {.name = "ProgressBar1", .kind = Kind::ProgressBar, .max = 255},
        {.name = "CheckBox1",
         .kind = Kind::CheckBox,
         .caption = "Voice menu download disabled",
         .def = false},
        {.name = "Button2", .kind = Kind::Button, .caption = "Voice MENU", .visible = false},
        {.name = "Timer1", .kind = Kind::Timer, .def = 300, .enabled = false},
    };
    f.declare(d);
}

ProcessorId identifyProcessor(int p, int t, const QStringList& modelNames, bool shortTexts) {
    // modelNames is indexed by product code minus 72, so product 72 ('H') is entry 0 and 75 ('K')
    // is entry 3; a missing entry gives an empty name.
    const auto name = [&](int product) { return modelNames.value(product - 72); };
    // The J11 is recognised from p alone, and its version is never compared.
    if (p == 11) return {11, QStringLiteral("Processor: J11"), false};
    if (p == 10 && t == 'J') return {13, QStringLiteral("Processor: J10/Harvell"), !shortTexts};
    if (p == 10 && t == 'H')
        return {10,
                shortTexts ? QStringLiteral("Processor: J10") : QStringLiteral("Processor: J10/ ") + name(72),
                !shortTexts};
    if (p == 12 && t == 'I')
        return {12,
                shortTexts ? QStringLiteral("Processor: K22") : QStringLiteral("Processor: K22/ ") + name(73),
                !shortTexts};
    // The 'K' product is recognised only when short texts are not in use.
    if (p == 10 && t == 'K' && !shortTexts) return {14, QStringLiteral("Processor: J10/ ") + name(75), true};
    // Any other pair gives code 0, which leaves Button1 disabled.
    return {};
}

std::optional<QByteArray> decodeFirmwareText(const QByteArray& text, QString* error) {
    QByteArray out;
    out.reserve(text.size() / 2);
    const auto bad = [&](const QString& why) {
        if (error) *error = why;
        return std::nullopt;
    };
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        char digits[2];
        int found = 0, looked = 0;
        // Collects up to two characters of code 32 or above from at most eight characters. Line
        // breaks count toward the eight but are dropped.
        while (i < n && found < 2 && looked < 8) {
            const char c = text[i++];
            ++looked;
            if (std::uint8_t(c) >= 32) digits[found++] = c;
        }
        if (found == 0) continue; // only line breaks in this stretch
        int value = 0;
        // "3F" gives 0x3F. A lone "A", at the end of the text or followed by seven line breaks,
        // gives 0x0A.
        for (int k = 0; k < found; ++k) {
            const char c = digits[k];
            const int nibble = c >= '0' && c <= '9'   ? c - '0'
                               : c >= 'a' && c <= 'f' ? c - 'a' + 10
                               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                      : -1;
            if (nibble < 0)
                return bad(QStringLiteral("the image holds a character that is not a hexadecimal digit "
                                          "near position %1")
                               .arg(i - 1));
            value = value * 16 + nibble;
        }
        // Checked before each append, so the output never grows beyond kFirmwareImageSize bytes.
        if (out.size() >= kFirmwareImageSize)
            return bad(QStringLiteral("the image is larger than %1 bytes").arg(kFirmwareImageSize));
        out.append(char(value));
    }
    // Text that is empty or holds only line breaks is an error, not an empty image.
    if (out.isEmpty()) return bad(QStringLiteral("the image is empty"));
    return out;
}

QString firmwareSizeRefusal(qsizetype bytes, const MessageLookup& msg) {
    // Up to 65 536 bytes pass. 65 537 bytes give the refusal filled with 65537, 256 and 65536.
    if (bytes <= kFirmwareMaxBytes) return {};
    const QString hungarian = QStringLiteral(
        "A firmware-kép %1 bájt: legfeljebb %2 blokk (%3 bájt) tölthető le, ezért nem küldöm el");
    const QString text = messageText(msg, "msgFirmwareTooLarge", hungarian);
    return text.arg(bytes).arg(kFirmwareBlocks).arg(kFirmwareMaxBytes);
}

void openFirmwareWindow(Engine& e) {
    FormModel& w = win(e);
    for (const char* l : {"Label2", "Label3", "Label4", "Label5"})
        w.setCaption(l, QStringLiteral("?"));
    w.setEnabled("Button1", false);
    w.setVisible("Label6", false);
    // A pending FPGA load (1102, set by startFpgaLoad) is not replaced by the identification.
    if (e.currentCommand != 1102) e.currentCommand = 1099;
}

void startFirmwareDownload(Engine& e) {
    // The bar restarts at 0 and gains one for each accepted block.
    win(e).setValue("ProgressBar1", 0);
    e.currentCommand = 1100;
}

void startFpgaLoad(Engine& e, bool variantB, int repeats) {
    e.firmware.fpgaVariantB = variantB;
    e.firmware.fpgaRepeat = repeats;
    e.currentCommand = 1102;
}

void registerFirmwareCommands(CommandTable& t) {
    // Each number pairs a step, which sends, with a reply, which reads the received bytes; 1101
    // picks its protocol on each call.
    t.add(1099, {.step = stepIdentify, .reply = replyIdentify});
    t.add(1100, {.step = stepStart, .reply = replyStart});
    t.add(1101, {.step = step1101, .reply = reply1101});
    t.add(1102, {.step = stepFpga, .reply = replyFpga});
}

} // namespace kt
