// Maintenance and GSM functions of the engine over a fake port, answered in-process by the simulated
// module and its GSM chip (the same code ktsim runs): the SIM phone book with its gap rule and names,
// the PIN switch-off, the PC security code page, the own-memory list, the GSM information fields, the
// IMEI, the balance answer and the SMS test's two lines.
#include "module/engine/Maintenance.h"
#include "../support/FakePort.h"
#include "SimGsm.h"
#include "SimModule.h"
#include "form/Dialogs.h"
#include "form/Settings.h"
#include "link/Frame.h"
#include "module/config/AtText.h"
#include "module/config/ImageTables.h"
#include "module/config/ModuleData.h"
#include "module/engine/Engine.h"
#include "module/engine/PageMap.h"
#include "support/LineClock.h"

#include <QCoreApplication>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kt;
using namespace kt::test;

namespace {

class Maintenance : public ::testing::Test {
protected:
    QTemporaryDir dir;
    SettingsStore settings{dir.filePath("settings.ini")};
    ScriptedDialogs dialogs;
    ModuleData m;
    FakePort port;
    // The engine is built from the module data, port, settings and dialogs, so those members must
    // stay declared above it: members are constructed in declaration order, and moving this line
    // up would hand it unconstructed objects. For the same reason `dir` comes before `settings`,
    // which takes its file path.
    Engine e{m, port, settings, dialogs};
    sim::SimModule module{74, 88};
    // Shared with the simulated chip so that tests can change its options before a start call and
    // can later read the lines it heard.
    std::shared_ptr<sim::SimGsm> gsm;
    // Every emission of `finished` is kept in order as (code, success, text). `runUntilFinished`
    // scans all of them, so a code from an earlier run still counts until the list is cleared.
    QList<std::tuple<int, bool, QString>> finished;
    // Index of the first written frame not yet handed to the module. `answerAll` advances it so
    // that each frame reaches the module exactly once.
    int answered = 0;

    Maintenance() {
        useSteppingLineClock(e);
        m.pendingAction = 255;
        sim::GsmOptions o;
        o.balanceDelayMs = 0;
        // Bytes the chip sends on its own are injected into the port, so the engine receives them
        // the same way it receives answers from the module.
        gsm = sim::installGsm(module, o, [this](const QByteArray& b) { port.inject(b); });
        // There is no context object, so the lambda stays connected for the fixture's lifetime and
        // appends to `finished` on every emission.
        QObject::connect(&e.maint, &MaintenanceState::finished, [this](int c, bool ok, const QString& t) {
            finished.append({c, ok, t});
        });
    }

    // Injecting an answer can make the engine write again at once. Because the loop re-reads
    // `port.written.size()` on every pass, those new frames are answered in the same call. An
    // empty reply injects nothing.
    void answerAll() {
        while (answered < port.written.size()) {
            const QByteArray a = module.receive(port.written[answered++]);
            if (!a.isEmpty()) port.inject(a);
        }
    }
    // Ticks (answering after each) until `code` has finished or maxTicks have passed.
    bool runUntilFinished(int code, int maxTicks = 20000) {
        // The list is checked before each tick, so a code that has already finished returns true
        // without any further ticks.
        for (int t = 0; t < maxTicks; ++t) {
            for (const auto& f : finished)
                if (std::get<0>(f) == code) return true;
            e.adasTimer();
            answerAll();
            // Lets queued Qt events and signals be delivered before the next check of `finished`.
            QCoreApplication::processEvents();
        }
        // False means the code never finished within `maxTicks` ticks.
        return false;
    }
    // Filters everything the chip heard by its start. A prefix of "AT" therefore matches every AT
    // line.
    QList<QByteArray> atLines(const char* prefix) const {
        QList<QByteArray> out;
        for (const QByteArray& l : gsm->lines)
            if (l.startsWith(prefix)) out << l;
        return out;
    }
    FormModel& form() { return m.form; }
};

TEST_F(Maintenance, PhonebookReadSkipsGapsAmongTheFirstTwentyThenStops) {
    // The default phone book is emptied, so only the entries inserted below exist on the SIM.
    gsm->options().phonebook.clear();
    // Entries 1 to 5 come first, then a gap from 6 to 20. Entries 30, 31 and 40 lie beyond the
    // twenty positions that are asked, so they are never read. The number is padded to seven
    // digits: for i = 3 it becomes "+36300000003".
    for (int i : {1, 2, 3, 4, 5, 30, 31, 40})
        gsm->options().phonebook.insert(
            i, {QStringLiteral("+3630%1").arg(i, 7, 10, QLatin1Char('0')), QStringLiteral("Név %1").arg(i)});
    startPhonebookRead(e);
    // The read reports code 30 first. The pass-through ending checked next reports 81.
    ASSERT_TRUE(runUntilFinished(30));
    // The read ends like every pass-through function: monitor off, then the leave frame.
    ASSERT_TRUE(runUntilFinished(81, 200));
    EXPECT_FALSE(gsm->active()) << "the module is left in pass-through";
    ASSERT_GE(port.written.size(), 2);
    EXPECT_EQ(port.written.last(), leavePassThroughFrame());
    EXPECT_EQ(port.written[port.written.size() - 2], buildFrame(0x00, 0xFB, 0x00, 0x00));
    // Only lines starting "AT+CPBR=" are counted, so the twenty asked positions are the whole
    // read, with three-digit indexes from 001 to 020.
    const QList<QByteArray> asked = atLines("AT+CPBR=");
    ASSERT_EQ(asked.size(), 20) << "entries 1 to 20 are asked, 21 ends the read";
    EXPECT_EQ(asked.first(), "AT+CPBR=001");
    EXPECT_EQ(asked.last(), "AT+CPBR=020");
    // Six rows means row 0 plus the five stored entries. The gap stops the entries at 30, 31 and
    // 40 from reaching the grid.
    EXPECT_EQ(form().rowCount("StringGrid1"), 6);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(form().cell("StringGrid1", i, 1),
                  QStringLiteral("+3630%1").arg(i, 7, 10, QLatin1Char('0')));
        EXPECT_EQ(form().cell("StringGrid1", i, 2), QStringLiteral("Név %1").arg(i));
    }
    EXPECT_EQ(e.panel(3), "GSM telefonkönyv olvasás kész!");
    // After a finished read, the progress bar is hidden again and the button is re-enabled.
    EXPECT_FALSE(form().visible("ProgressBar1"));
    EXPECT_TRUE(form().enabled("BitBtn6"));
}

TEST_F(Maintenance, PhonebookWriteSkipsEmptyNumbersNamesAndCutsNames) {
    gsm->options().phonebook.clear();
    FormModel& f = form();
    // Eleven rows, so rows 1 to 10 can carry entries. Row 2 has a name but no number and is
    // skipped, and rows left empty send nothing.
    f.setRowCount("StringGrid1", 11);
    f.setCell("StringGrid1", 1, 1, "+36301111111");
    f.setCell("StringGrid1", 1, 2, "Anna");
    f.setCell("StringGrid1", 2, 2, "no number");
    f.setCell("StringGrid1", 3, 1, "0612345678");
    // This name is twenty characters long and goes out cut to its first sixteen ("Twenty
    // character").
    f.setCell("StringGrid1", 3, 2, "Twenty characters!!!");
    // Row 7 has a number and no name; the line sent gives it the name "SIM7", built from its row
    // number.
    f.setCell("StringGrid1", 7, 1, "+36209999999");
    startPhonebookWrite(e);
    ASSERT_TRUE(runUntilFinished(40));
    // Each written row keeps its own row number as a three-digit index, so skipped rows leave gaps
    // (001, 003, 007) rather than being packed together.
    EXPECT_EQ(atLines("AT+CPBW="), (QList<QByteArray>{"AT+CPBW=001,\"+36301111111\",129,\"Anna\"",
                                                      "AT+CPBW=003,\"0612345678\",129,\"Twenty character\"",
                                                      "AT+CPBW=007,\"+36209999999\",129,\"SIM7\""}));
    // The chip stored the generated name against entry 7.
    EXPECT_EQ(gsm->options().phonebook.value(7).second, "SIM7");
    EXPECT_EQ(e.panel(3), "GSM Telefonkönyv beírás sikeres!");
}

TEST_F(Maintenance, PinOffAcceptsTheRightPinAndRefusesAWrongOne) {
    startPinOff(e, "1234");
    // A PIN that is accepted finishes with code 38 and success.
    ASSERT_TRUE(runUntilFinished(38));
    EXPECT_TRUE(std::get<1>(finished.last()));
    EXPECT_EQ(e.panel(3), "PIN kód kikapcsolva!");
    EXPECT_FALSE(gsm->pinLocked);
    EXPECT_EQ(atLines("AT+CLCK"), QList<QByteArray>{"AT+CLCK=\"SC\",0,\"1234\""});

    // Only `finished` is cleared; `gsm->lines` keeps the first run's lines, which the count at the
    // end of this test relies on.
    finished.clear();
    gsm->leave();
    // A refused PIN finishes with code 36 instead.
    startPinOff(e, "9999");
    ASSERT_TRUE(runUntilFinished(36));
    EXPECT_FALSE(std::get<1>(finished.last()));
    EXPECT_EQ(dialogs.messages.last(), "PIN kód hiba");
    EXPECT_EQ(e.panel(3), "SIM PIN kód kikapcsolás sikertelen, próbálja újra...");
    // The lines still hold the first run's single AT+CLCK, so a count of one means the second run
    // added none.
    EXPECT_EQ(atLines("AT+CLCK").size(), 1) << "no lock switch-off after a refused PIN";
}

// `stored` is the code placed in the module page, `oldCode` is the code typed as the old one,
// `newCode` is its replacement, and `accepted` is whether the old code matches.
struct PcCodeCase {
    const char* name;
    QByteArray stored;
    QString oldCode, newCode;
    bool accepted;
};

class PcCode : public Maintenance, public ::testing::WithParamInterface<PcCodeCase> {};

TEST_P(PcCode, KeepsTheConfigurationPartAndClearsTheOldCodesTail) {
    const PcCodeCase& c = GetParam();
    // Module page 0x60 is configuration page 6 (memory 1536..1791); the code starts at its byte 192.
    QByteArray page(256, '\0');
    // Fills bytes 0 to 191 with a pattern so that any change to them is visible. The char
    // conversion keeps the low eight bits: i = 100 gives 301, stored as 45.
    for (int i = 0; i < 192; ++i)
        page[i] = char(i * 3 + 1);
    page.replace(192, c.stored.size(), c.stored);
    // The stored code is followed at once by 0xFF. With nothing stored, the 0xFF sits at byte 192
    // itself.
    page[192 + c.stored.size()] = char(0xFF);
    module.memory().replace(1536, 256, page);
    // The whole memory is kept so that a refusal can be shown to have written nothing anywhere.
    const QByteArray before = module.memory();

    startPcCode(e, c.oldCode, c.newCode);
    // An accepted change finishes with code 121 and a refused one with 120.
    ASSERT_TRUE(runUntilFinished(c.accepted ? 121 : 120)) << c.name;
    EXPECT_EQ(std::get<1>(finished.last()), c.accepted) << c.name;
    const QByteArray after = module.memory().mid(1536, 256);
    if (!c.accepted) {
        EXPECT_EQ(e.panel(3), "Bad old PC Code");
        EXPECT_EQ(module.memory(), before) << "nothing is written after a refusal";
        return;
    }
    EXPECT_EQ(after.left(192), page.left(192)) << "configuration page 6 goes back as read";
    // Expected tail: the new code zero-padded to 64 bytes, reaching byte 256. For "AB" this is
    // 'A', 'B' and 62 zeros, so the old code's remaining characters and its 0xFF are cleared.
    QByteArray code = c.newCode.toLatin1();
    code.resize(64, '\0');
    EXPECT_EQ(after.mid(192), code) << c.name;
}

// The last case differs from the stored code only in its final character and is still refused.
INSTANTIATE_TEST_SUITE_P(Engine, PcCode,
                         ::testing::Values(PcCodeCase{"shorter", "SECRET99", "SECRET99", "AB", true},
                                           PcCodeCase{"empty new", "SECRET99", "SECRET99", "", true},
                                           PcCodeCase{"none stored", "", "", "NEW", true},
                                           PcCodeCase{"one wrong", "SECRET99", "SECRET98", "X", false}));

// The list is module pages 0x3600, 0x3610 ... 0x39F0 (64 pages of 16 entries); row 1000 is entry 16 * 62
// + 7, at page 0x39E0, byte 0x70 (memory 0x39E070). Both directions cover the whole range.
TEST_F(Maintenance, OwnListTravelsAsThirteenCharactersAndATerminator) {
    FormModel& f = form();
    // Twenty characters that go out as their first thirteen, "+363012345678", followed by the 0xFF
    // terminator.
    f.setCell("StringGrid4", 1, 1, "+3630123456789012345"); // 20 characters
    f.setCell("StringGrid4", 2, 1, "+36209876543");
    // With sixteen entries a page, row 17 is the first entry of the second page, 0x3610.
    f.setCell("StringGrid4", 17, 1, "06301112222");
    f.setCell("StringGrid4", 1000, 1, "+36701000000");
    m.firmwareVersion = 88;
    setOwnMemoryRights(m, 1, 0x05); // OUT1 and OUT3: travels beside the number
    // Frames written before this point are skipped when the write's block frames are collected.
    const qsizetype sentBefore = port.written.size();
    startOwnListWrite(e);
    ASSERT_TRUE(runUntilFinished(116));
    const int base = imageOffsetOfPage(0x3600, PageArea::Memory);
    EXPECT_EQ(module.memory().mid(base, 14), QByteArray("+363012345678") + char(0xFF));
    EXPECT_EQ(std::uint8_t(module.memory()[base + 14]), 0x05) << "the control rights are kept";
    // Entries are sixteen bytes apart, as row 1000 at byte 0x70 (7 × 16) also shows. Row 3 is
    // empty, so its entry at byte 32 begins with 0xFF.
    EXPECT_EQ(std::uint8_t(module.memory()[base + 32]), 0xFF) << "an empty entry is one 0xFF";
    // Row 17's eleven digits sit at the start of page 0x3610.
    EXPECT_EQ(module.memory().mid(imageOffsetOfPage(0x3610, PageArea::Memory), 11), "06301112222");
    EXPECT_EQ(module.memory().mid(0x39E070, 13), QByteArray("+36701000000") + char(0xFF)) << "row 1000";
    // The block frames [sum, 0xF6, page high, page low] of the write: pages 0x3600 to 0x39F0.
    QList<int> pagesWritten;
    // A block frame is 262 bytes: a six-byte head and 256 bytes of payload. The page number is
    // taken high byte first from bytes 2 and 3.
    for (const QByteArray& w : port.written.mid(sentBefore))
        if (w.size() == 262 && std::uint8_t(w[1]) == 0xF6)
            pagesWritten << (std::uint8_t(w[2]) << 8 | std::uint8_t(w[3]));
    ASSERT_FALSE(pagesWritten.isEmpty());
    EXPECT_EQ(pagesWritten.first(), 0x3600);
    EXPECT_EQ(pagesWritten.last(), 0x39F0);
    // The set drops any page that is sent more than once, so 64 means every page from 0x3600 to
    // 0x39F0 was written at least once.
    EXPECT_EQ(QSet<int>(pagesWritten.begin(), pagesWritten.end()).size(), 64);

    // The grid is emptied so that every value read back must come from the module's memory.
    for (int r = 1; r < f.rowCount("StringGrid4"); ++r)
        f.setCell("StringGrid4", r, 1, QString());
    // A number the module holds in the last row, put there by hand.
    module.memory().replace(0x39E070, 12, QByteArray("06709999999") + char(0xFF));
    const qsizetype readBefore = port.written.size();
    startOwnListRead(e);
    ASSERT_TRUE(runUntilFinished(115));
    EXPECT_EQ(f.cell("StringGrid4", 1, 1), "+363012345678");
    EXPECT_EQ(f.cell("StringGrid4", 2, 1), "+36209876543");
    EXPECT_EQ(f.cell("StringGrid4", 17, 1), "06301112222");
    // Row 3's entry starts with 0xFF, so it reads back as an empty cell.
    EXPECT_EQ(f.cell("StringGrid4", 3, 1), "");
    // Row 1000 reads back the number put in by hand, not the one written earlier.
    EXPECT_EQ(f.cell("StringGrid4", 1000, 1), "06709999999");
    EXPECT_FALSE(f.visible("ProgressBar2"));
    // The page reads [0x00, 0xF7, page low, page high]: pages 0x3600 to 0x39F0.
    QList<int> pagesRead;
    // Read requests are six-byte frames with the page low byte first in byte 2, the reverse of the
    // write frames' order.
    for (const QByteArray& w : port.written.mid(readBefore))
        if (w.size() == 6 && std::uint8_t(w[1]) == 0xF7)
            pagesRead << (std::uint8_t(w[3]) << 8 | std::uint8_t(w[2]));
    ASSERT_FALSE(pagesRead.isEmpty());
    EXPECT_EQ(pagesRead.first(), 0x3600);
    EXPECT_EQ(pagesRead.last(), 0x39F0);
    EXPECT_EQ(QSet<int>(pagesRead.begin(), pagesRead.end()).size(), 64);
}

TEST_F(Maintenance, GsmInformationAndImeiFields) {
    startGsmInfo(e);
    ASSERT_TRUE(runUntilFinished(326));
    const FormModel& w = e.maint.gsmInfo;
    EXPECT_EQ(w.text("Edit4"), "861234567890123");
    EXPECT_EQ(w.text("Edit2"), "Revision:1418B05SIM900M32");
    EXPECT_EQ(w.text("Edit3"), "Enabled");
    EXPECT_EQ(w.text("Edit5"), "216301234567890");
    // The field keeps what follows the number up to the end of the answer, including the closing
    // quote and ",145".
    EXPECT_EQ(w.text("Edit6"), "+36309888000\",145");
    EXPECT_EQ(w.text("Edit7"), "EGSM_DCS_MODE");
    EXPECT_EQ(w.text("Edit8"), "0,\"Telekom HU\"");
    // A command number of 0 means the engine is idle again after the information run.
    EXPECT_EQ(e.currentCommand, 0);

    // A different IMEI than the one used before, so the value checked can only come from this run.
    gsm->options().imei = "356938035643809";
    startImei(e);
    ASSERT_TRUE(runUntilFinished(290));
    EXPECT_EQ(e.maint.imei, "356938035643809") << "15 digits, without the CR after them";
    EXPECT_EQ(dialogs.messages.last(), "IMEI szám: 356938035643809");
}

TEST_F(Maintenance, BalanceAnswerIsMappedAndPassThroughEnds) {
    gsm->options().balance = QStringLiteral("Egyenleg: 1520 Ft. Érvényes: 2027.03.01. Köszönjük a hívását!");
    startBalance(e);
    // Checked right after the start call, before any tick: the waiting caption is already shown
    // and the panel is not checked yet.
    EXPECT_EQ(e.maint.message.caption("Panel1"), "Lekérés folyamatban, kérem várjon");
    EXPECT_FALSE(e.maint.message.checked("Panel1"));
    ASSERT_TRUE(runUntilFinished(81));
    // No BalanceCode setting was written in this test, and "*102#" is what gets dialled.
    EXPECT_EQ(atLines("ATD"), QList<QByteArray>{"ATD*102#;"});
    EXPECT_EQ(e.maint.message.caption("Panel1"), "Sikeresen végrehajtva...");
    EXPECT_TRUE(e.maint.message.checked("Panel1"));
    EXPECT_EQ(e.maint.message.text("Memo1"),
              QStringLiteral("Egyenleg: 1520 Ft. Érvényes: 2027.03.01. Köszönjük a hívását!\",15\r\n"));
    EXPECT_FALSE(gsm->active()) << "monitor off and the leave frame end pass-through";
    EXPECT_EQ(port.written.last(), leavePassThroughFrame());
}

TEST_F(Maintenance, BalanceCodeIsASetting) {
    // The setting written here replaces the code that is dialled.
    settings.write("BalanceCode", "*121#");
    startBalance(e);
    ASSERT_TRUE(runUntilFinished(130));
    EXPECT_EQ(atLines("ATD"), QList<QByteArray>{"ATD*121#;"});
}

TEST_F(Maintenance, SmsTestSendsTheHeaderAndTheTextInOneStep) {
    startSmsTest(e, "+36301234567");
    ASSERT_TRUE(runUntilFinished(281));
    EXPECT_EQ(atLines("AT+CMGS"), QList<QByteArray>{"AT+CMGS=\"+36301234567\""});
    // The chip took exactly one message text, so the header and the text went out together in a
    // single send.
    EXPECT_EQ(gsm->smsTexts, QList<QByteArray>{"Teszt SMS"});
    EXPECT_EQ(e.panel(3), "Teszt SMS küldése");
    ASSERT_GE(port.written.size(), 2);
    // The last bytes sent are the text followed by Ctrl-Z (0x1A), which ends an AT+CMGS text. They
    // go out raw, without a frame.
    EXPECT_EQ(port.written.last(), QByteArray("Teszt SMS") + char(0x1A));
}

TEST_F(Maintenance, GsmResetEndsPassThroughAndPlainFramesGoOut) {
    startResetGsm(e);
    ASSERT_TRUE(runUntilFinished(302));
    // The "AT" prefix matches every AT line, so these three are all the lines of the reset, in
    // order.
    EXPECT_EQ(atLines("AT"), (QList<QByteArray>{"AT", "ATZ", "AT+COLP=0"}));
    EXPECT_FALSE(gsm->active());

    // Each entry gives the start call, the finish code to wait for and the frame that must be the
    // last one written.
    const struct {
        std::function<void()> start;
        int code;
        QByteArray frame;
    } plain[] = {
        {[this] { startHeartbeatTest(e); }, 10, buildFrame(0x02, 0x04, 0x10, 0x01)},
        {[this] { startRestart(e); }, 200, buildFrame(0x00, 0xFF, 0xAA, 0x00)},
        {[this] { startTestCall(e, 300); }, 190, buildFrame(0x00, 0xF1, 0x2C, 0x01)},
    };
    // `finished` is not cleared between entries; it works because the three codes differ. The test
    // call's 300 goes out low byte first: 300 = 0x012C, so the frame bytes are 0x2C, 0x01.
    for (const auto& p : plain) {
        p.start();
        ASSERT_TRUE(runUntilFinished(p.code));
        EXPECT_EQ(port.written.last(), p.frame) << p.code;
    }
}

TEST_F(Maintenance, ASilentChipIsAskedAgainAndNeverBlocks) {
    gsm->options().silent = true;
    startImei(e);
    // With the chip silent, 2000 ticks pass without the IMEI run finishing.
    EXPECT_FALSE(runUntilFinished(290, 2000));
    EXPECT_EQ(e.currentCommand, 21) << "the path check is repeated";
    int checks = 0;
    for (const QByteArray& w : port.written)
        checks += w == "AT\r";
    EXPECT_GT(checks, 1);
}

// No text typed or imported reaches the GSM chip as a command: a number or name that could end the AT
// line early is refused with its reason before anything is sent (not even the pass-through frames).
TEST_F(Maintenance, TextThatWouldCarryASecondCommandIsRefusedBeforeAnythingIsSent) {
    // A name that would close the quoted field, end the line with CR, and carry a dial command
    // after it.
    const QString quoteThenCommand = QStringLiteral("Eva\"\rATD+36111;");
    const struct {
        const char* what;
        std::function<bool()> start;
        int code;
        const char* reason;
    } cases[] = {
        {"name: quote, CR, dial",
         [&] {
             form().setRowCount("StringGrid1", 4);
             form().setCell("StringGrid1", 1, 1, "+36301111111");
             form().setCell("StringGrid1", 1, 2, "Anna");
             form().setCell("StringGrid1", 3, 1, "+36302222222");
             // Row 1 is valid and comes first. Because nothing is sent at all, the whole grid must
             // be checked before the first line, and the reason names row 3.
             form().setCell("StringGrid1", 3, 2, quoteThenCommand);
             return startPhonebookWrite(e);
         },
         40, "3. sor, név: nem lehet benne idézőjel"},
        {"name: Ctrl-Z",
         [&] {
             form().setRowCount("StringGrid1", 2);
             form().setCell("StringGrid1", 1, 1, "+36301111111");
             form().setCell("StringGrid1", 1, 2, QStringLiteral("A\x1a"));
             return startPhonebookWrite(e);
         },
         40, "1. sor, név: nem lehet benne vezérlőkarakter"},
        {"name: outside the code page",
         [&] {
             form().setRowCount("StringGrid1", 2);
             form().setCell("StringGrid1", 1, 1, "+36301111111");
             form().setCell("StringGrid1", 1, 2, QStringLiteral("Ωmega"));
             return startPhonebookWrite(e);
         },
         40, "1. sor, név: a GSM modul karakterkészletén kívüli"},
        {"number: ;ATH",
         [&] {
             form().setRowCount("StringGrid1", 2);
             form().setCell("StringGrid1", 1, 1, "+3630;ATH");
             return startPhonebookWrite(e);
         },
         40, "1. sor, telefonszám: csak számjegy"},
        {"own memory: CR",
         [&] {
             // Row 5 of the own list carries the CR. This cell is cleared again after every case.
             form().setCell("StringGrid4", 5, 1, QStringLiteral("+3630\rATD1;"));
             return startOwnListWrite(e);
         },
         116, "5. sor, telefonszám: csak számjegy"},
        {"data call", [&] { return startDataCall(e, "+36111;\rATH"); }, 260, "Telefonszám: csak számjegy"},
        {"voice call: + inside", [&] { return startVoiceCall(e, "36+111"); }, 270,
         "Telefonszám: csak számjegy"},
        {"test SMS number", [&] { return startSmsTest(e, "+36111\"\x1b"); }, 281,
         "Telefonszám: csak számjegy"},
        {"SMS centre", [&] { return startSmsCentre(e, "+36309888000\",145\rATD+36111;"); }, 50,
         "Telefonszám: csak számjegy"},
        {"balance code",
         [&] {
             settings.write("BalanceCode", "*102#;\rATD+36111");
             return startBalance(e);
         },
         130, "Telefonszám: csak számjegy"},
        {"SIM PIN: quote and CR", [&] { return startPinOff(e, QStringLiteral("1\"\r9")); }, 36,
         "Helytelen a PIN kód"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        port.written.clear();
        finished.clear();
        dialogs.messages.clear();
        // Each start call reports the refusal by returning false.
        EXPECT_FALSE(c.start());
        // The fifty ticks show that nothing is sent later either.
        for (int t = 0; t < 50; ++t)
            e.adasTimer();
        EXPECT_TRUE(port.written.isEmpty()) << port.written.first().toStdString();
        EXPECT_EQ(e.currentCommand, 0);
        // Exactly one `finished` with the case's code and failure, and exactly one dialog, so each
        // refusal is reported only once.
        ASSERT_EQ(finished.size(), 1);
        EXPECT_EQ(std::get<0>(finished[0]), c.code);
        EXPECT_FALSE(std::get<1>(finished[0]));
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(dialogs.messages[0].startsWith(QString::fromUtf8(c.reason)))
            << dialogs.messages[0].toStdString();
        // Undoes what the case set — the phone book grid is cut back to row 0, the own-list cell
        // is cleared and the balance code is overwritten — so that no input carries over to the
        // next case.
        form().setRowCount("StringGrid1", 1);
        form().setCell("StringGrid4", 5, 1, QString());
        settings.write("BalanceCode", QString());
    }
    // Over all the cases, the chip heard no line at all.
    EXPECT_TRUE(gsm->lines.isEmpty());
}

// C1 control characters (U+0080 to U+009F; some of them pass the code page unchanged) in every field
// that goes into an AT line: each is refused with its reason before anything is sent.
TEST_F(Maintenance, C1ControlsAreRefusedInEveryAtField) {
    // The two reason texts that several fields share; rows prefix them with their row number.
    const QString number = "Telefonszám: csak számjegy", control = "nem lehet benne vezérlőkarakter";
    const struct {
        const char* what;
        std::function<bool(const QString& c1)> start;
        int code;
        QString reason;
    } fields[] = {
        {"SIM phone book name",
         [&](const QString& c1) {
             form().setRowCount("StringGrid1", 2);
             form().setCell("StringGrid1", 1, 1, "+36301111111");
             form().setCell("StringGrid1", 1, 2, "Anna" + c1);
             return startPhonebookWrite(e);
         },
         40, "1. sor, név: " + control},
        {"SIM phone book number",
         [&](const QString& c1) {
             form().setRowCount("StringGrid1", 2);
             // The C1 character is placed inside the number. It is refused as a non-digit, not as
             // a control character.
             form().setCell("StringGrid1", 1, 1, "+3630" + c1);
             form().setCell("StringGrid1", 1, 2, "Anna");
             return startPhonebookWrite(e);
         },
         40, "1. sor, telefonszám: csak számjegy"},
        {"own memory number",
         [&](const QString& c1) {
             // Row 2 of the own list; this cell is cleared after every field.
             form().setCell("StringGrid4", 2, 1, "+3630" + c1);
             return startOwnListWrite(e);
         },
         116, "2. sor, telefonszám: csak számjegy"},
        {"data call", [&](const QString& c1) { return startDataCall(e, "+3611" + c1); }, 260, number},
        {"voice call", [&](const QString& c1) { return startVoiceCall(e, c1 + "+3611"); }, 270, number},
        {"test SMS number", [&](const QString& c1) { return startSmsTest(e, "+3611" + c1); }, 281, number},
        {"SMS centre", [&](const QString& c1) { return startSmsCentre(e, "+3630988" + c1); }, 50, number},
        {"balance code",
         [&](const QString& c1) {
             settings.write("BalanceCode", "*102" + c1 + "#");
             return startBalance(e);
         },
         130, number},
        {"SIM PIN", [&](const QString& c1) { return startPinOff(e, "12" + c1 + "4"); }, 36,
         "Helytelen a PIN kód"},
    };
    // Covers all 32 C1 code points, from U+0080 to U+009F.
    for (char16_t u = 0x80; u < 0xA0; ++u) {
        const QString c1(QChar{u});
        // The text rule alone already classes each of them as a control character, before any
        // field is tried.
        EXPECT_EQ(checkAtText("x" + c1), AtTextProblem::Control) << int(u);
        for (const auto& f : fields) {
            SCOPED_TRACE(testing::Message() << f.what << " with U+00" << std::hex << int(u));
            port.written.clear();
            finished.clear();
            dialogs.messages.clear();
            EXPECT_FALSE(f.start(c1));
            // Five ticks are enough to show that no frame follows a refusal.
            for (int t = 0; t < 5; ++t)
                e.adasTimer();
            EXPECT_TRUE(port.written.isEmpty());
            EXPECT_EQ(e.currentCommand, 0);
            ASSERT_EQ(finished.size(), 1);
            EXPECT_EQ(std::get<0>(finished[0]), f.code);
            EXPECT_FALSE(std::get<1>(finished[0]));
            ASSERT_EQ(dialogs.messages.size(), 1);
            EXPECT_TRUE(dialogs.messages[0].startsWith(f.reason)) << dialogs.messages[0].toStdString();
            form().setRowCount("StringGrid1", 1);
            form().setCell("StringGrid4", 2, 1, QString());
            settings.write("BalanceCode", QString());
        }
    }
    EXPECT_TRUE(gsm->lines.isEmpty());
}

// The rules themselves, on their edges.
TEST(AtTextRules, NumbersAndTexts) {
    // The number rule accepts only digits, '*', '#' and a single leading '+'.
    for (const char* good : {"", "+36301234567", "*102#", "0612345678", "#31#0630"})
        EXPECT_EQ(checkAtNumber(QString::fromLatin1(good)), AtTextProblem::None) << good;
    // A second '+', a '+' after digits, spaces, dashes, ';', CR, letters and a quote are all
    // refused as number characters.
    for (const char* bad : {"++36", "36+1", "+36 30", "+36-30", "+36;", "+36\r", "ATD1", "+36\""})
        EXPECT_EQ(checkAtNumber(QString::fromLatin1(bad)), AtTextProblem::NumberCharacter) << bad;
    // Accented Latin letters, the euro sign and ASCII punctuation other than the quote pass the
    // text rule.
    EXPECT_EQ(checkAtText(QStringLiteral("Kettő Áron €, <x>'!")), AtTextProblem::None);
    EXPECT_EQ(checkAtText(QStringLiteral("a\"b")), AtTextProblem::Quote);
    // CR, LF, Ctrl-Z, ESC, TAB and DEL are all classed as control characters.
    for (const QString& control : {QStringLiteral("\r"), QStringLiteral("\n"), QStringLiteral("\x1a"),
                                   QStringLiteral("\x1b"), QStringLiteral("\t"), QStringLiteral("\x7f")})
        EXPECT_EQ(checkAtText("x" + control), AtTextProblem::Control);
    EXPECT_EQ(checkAtText(QStringLiteral("日本")), AtTextProblem::Charset);
    // A SIM PIN must be exactly four ASCII digits. Fullwidth digits, signs, quotes, three or five
    // digits, and the empty text are all refused.
    for (const char* pin : {"0000", "1234", "9999"})
        EXPECT_TRUE(isSimPin(QString::fromLatin1(pin))) << pin;
    for (const QString& pin :
         {QStringLiteral("123"), QStringLiteral("12345"), QStringLiteral("12a4"), QStringLiteral("+123"),
          QStringLiteral("12\"4"), QStringLiteral("１２３４"), QStringLiteral("")})
        EXPECT_FALSE(isSimPin(pin)) << pin.toStdString();
}

// The "OK" of the path check split over two reads: its CR LF arrives after the balance command has
// taken over. That is no answer to the balance code: the code is dialled first.
TEST_F(Maintenance, BalanceDialsBeforeItTakesBytesAsTheAnswer) {
    startBalance(e);
    // Ticks only until the first frame is written.
    for (int t = 0; t < 10 && port.written.isEmpty(); ++t)
        e.adasTimer();
    ASSERT_EQ(port.written.last(), buildFrame(0x00, 0xFD, 0x00, 0x00));
    // The stop confirmation moves the command from 20 to the path check, 21, at once on injection.
    port.inject(buildFrame(0xAB, 0xAC, 0x00, 0x00));
    ASSERT_EQ(e.currentCommand, 21);
    for (int t = 0; t < 200 && port.written.last() != "AT\r"; ++t)
        e.adasTimer();
    ASSERT_EQ(port.written.last(), "AT\r");
    // The echo and "O" arrive first, then "K" on its own. The "OK" is complete without its CR LF,
    // and that is enough to move on to the balance command, 130.
    port.inject("AT\r\r\nO");
    port.inject("K");
    ASSERT_EQ(e.currentCommand, 130);
    // These CR LF bytes belong to the path check's "OK" and arrive after 130 has taken over. They
    // must not end the balance step.
    port.inject("\r\n");
    // Ticks while the path check is still the last thing written, which stops at the first new
    // write.
    for (int t = 0; t < 200 && port.written.last() == "AT\r"; ++t)
        e.adasTimer();
    EXPECT_EQ(port.written.last(), "ATD*102#;\r\n");
    EXPECT_TRUE(finished.isEmpty()) << "no answer yet, so no success";
    EXPECT_EQ(e.currentCommand, 130);
}

// The stop of the GSM program is confirmed only by [0xAB, 0xAC]: a frame with one of the two (a status
// or byte answer still on the line) leaves the command at 20, as the monitor-off check does.
TEST_F(Maintenance, GsmStopIsConfirmedOnlyByItsOwnAnswer) {
    startBalance(e);
    for (int t = 0; t < 10 && port.written.isEmpty(); ++t)
        e.adasTimer();
    ASSERT_EQ(port.written.last(), buildFrame(0x00, 0xFD, 0x00, 0x00));
    // One frame has only the 0xAB and the other only the 0xAC. Neither confirms the stop.
    for (const QByteArray& other : {buildFrame(0xAB, 0x00, 0x00, 0x00), buildFrame(0x05, 0xAC, 0x00, 0x00)}) {
        port.inject(other);
        EXPECT_EQ(e.currentCommand, 20) << other.toHex().constData();
    }
    port.inject(buildFrame(0xAB, 0xAC, 0x00, 0x00));
    EXPECT_EQ(e.currentCommand, 21);
}

TEST(MaintenanceText, BalanceBytesMapGraveToAcute) {
    QByteArray answer(29, 'x');
    // 29 filler bytes come first and do not appear in the result. The five Latin-1 bytes after "v"
    // are à, è, ò and ì, which become á, é, ó and í, and ö, which stays as it is.
    answer += QByteArray("v") + char(0xE0) + char(0xE8) + char(0xF2) + char(0xEC) + char(0xF6);
    EXPECT_EQ(balanceText(answer), QStringLiteral("váéóíö"));
}

} // namespace

namespace {

TEST_F(Maintenance, DeveloperFramesGoOutWithoutACommand) {
    // A voice upload resends its saved block; "Phone Line RESET" is no block of it.
    const QByteArray uploadBlock = buildFrame(0x12, 0xF6, 0x10, 0x00) + QByteArray(256, char(0x12));
    e.savedBlockFrame = uploadBlock;
    // Writes its single frame at once, without starting a command and without touching the saved
    // block.
    phoneLineReset(e);
    EXPECT_EQ(e.savedBlockFrame, uploadBlock);
    EXPECT_TRUE(e.portActive);
    EXPECT_EQ(e.currentCommand, 0);
    ASSERT_EQ(port.written.size(), 1);
    // The reset frame carries 256 bytes of 0xFF.
    EXPECT_EQ(port.written.last(), buildFrame(0x00, 0xF6, 0x00, 0xE0) + QByteArray(256, char(0xFF)));

    read256(e);
    EXPECT_EQ(port.written.last(), buildFrame(0x00, 0xF7, 0xE0, 0x00));

    // The bad-block test: byte 0 is 0x00 whatever the payload.
    startSend256(e);
    // Byte 0 is 0x00 while the payload is 0x01 throughout.
    EXPECT_EQ(port.written.last(), buildFrame(0x00, 0xF6, 0x30, 0x00) + QByteArray(256, char(0x01)));
    EXPECT_EQ(e.currentCommand, 0);

    // Once idle, the port closes after the wait.
    for (int t = 0; t < 200 && port.isOpen(); ++t)
        e.adasTimer();
    EXPECT_FALSE(port.isOpen());
}

} // namespace
