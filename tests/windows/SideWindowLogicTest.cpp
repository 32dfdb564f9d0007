// The side windows' logic over the fake port: export and open of the event log file, the fault
// report to a local report server, AT lines, the monitor and status timers, window size, contact text,
// map address and wiring diagram choice.
#include "../engine/EngineTestSupport.h"
#include "i18n/Localisation.h"
#include "module/engine/EventLog.h"
#include "module/engine/StatusRecord.h"
#include "windows/EventLogWindow.h"
#include "windows/MonitorWindow.h"
#include "windows/SmallWindows.h"
#include "windows/StatusWindow.h"

#include <QFile>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace kt;
using namespace kt::test;

namespace {

// Gives an empty array when the file cannot be opened, so a missing file compares as empty bytes
// instead of failing here.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Column 0 holds the row number and columns 1 to 5 the given cells; cells not given become empty
// through value().
void fillRow(FormModel& w, int row, const QStringList& cells) {
    w.setCell("StringGrid1", row, 0, QString::number(row));
    for (int col = 1; col <= 5; ++col)
        w.setCell("StringGrid1", row, col, cells.value(col - 1));
}

} // namespace

TEST_F(EngineFixture, EventLogExportWritesHeaderRowsAndTheSeparatorLineAndOpenReadsThemBack) {
    FormModel& w = e.eventLogWindow();
    // Four rows: row 0 is the title row, rows 1 to 3 the events.
    w.setRowCount("StringGrid1", 4);
    fillRow(w, 1, {"Bemenet 1.", "2026.12.13.   18:40:05", "21", "Csatlakozva", "őrzés"});
    fillRow(w, 2, {"Zárás (GSM)", "2026.12.13.   18:30:00", "0", "Fault:2", ""});
    fillRow(w, 3, {"Ismeretlen/200", "2026.12.01.   08:09:10", "31", "Roaming", "+36301234567"});
    EventLogWindow window(e, settings, dialogs);
    const QString path = dir.filePath("log.csv");
    dialogs.files = {path};
    window.exportCsv();

    // In the expected bytes each cell ends with ';' and each line with CR LF, the text is
    // single-byte Windows-1250 (as the language test decodes it), and a line of five separators
    // closes the file.
    const QByteArray expected = QByteArray("Jelz\xe9s;D\xe1tum;GSM t\xe9rer\xf5 (0-31);H\xe1l\xf3zat "
                                           "st\xe1tusza;Megjegyz\xe9s/Param\xe9ter;\r\n") +
                                "Bemenet 1.;2026.12.13.   18:40:05;21;Csatlakozva;\xf5rz\xe9s;\r\n"
                                "Z\xe1r\xe1s (GSM);2026.12.13.   18:30:00;0;Fault:2;;\r\n"
                                "Ismeretlen/200;2026.12.01.   08:09:10;31;Roaming;+36301234567;\r\n"
                                ";;;;;\r\n";
    EXPECT_TRUE(sameBytes(fileBytes(path), expected));

    // Open into an empty window: three rows, the file's header for the next export.
    ModuleData m2;
    FakePort port2;
    Engine e2{m2, port2, settings, dialogs};
    EventLogWindow window2(e2, settings, dialogs);
    QFile edited(path);
    ASSERT_TRUE(edited.open(QIODevice::WriteOnly));
    // The header line is replaced and the rest kept; opening must keep this header for the next
    // export, not the built-in one.
    edited.write(QByteArray("Eigene;Spalten;\r\n") + expected.mid(expected.indexOf('\n') + 1));
    edited.close();
    dialogs.files = {path};
    window2.openCsv();
    FormModel& w2 = e2.eventLogWindow();
    // Four rows again: the closing separator line is not read as an event.
    ASSERT_EQ(w2.rowCount("StringGrid1"), 4);
    for (int row = 1; row <= 3; ++row)
        for (int col = 0; col <= 5; ++col)
            EXPECT_EQ(w2.cell("StringGrid1", row, col), w.cell("StringGrid1", row, col)) << row << col;
    EXPECT_EQ(window2.exportHeader(), "Eigene;Spalten;");
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// Column titles, event and network texts and the export's header line are read in the language
// current when they are used, not when the window was made.
TEST_F(EngineFixture, EventLogTextsFollowTheLanguageAtTheMomentOfUse) {
    // The lambda captures code by reference, so changing code later changes every text the engine
    // looks up from then on.
    QString code = QStringLiteral("0");
    e.translate = [&code](i18n::MessageKey k, const QString& hu) { return i18n::tableMessage(code, k, hu); };
    EventLogWindow window(e, settings, dialogs);
    const QString path = dir.filePath("lang.csv");
    // Exports through the file dialog and returns the first line, decoded as Windows-1250.
    const auto exportedHeader = [&] {
        dialogs.files = {path};
        window.exportCsv();
        auto decode = QStringDecoder("windows-1250");
        return QString(decode(fileBytes(path))).section(QStringLiteral("\r\n"), 0, 0);
    };
    const auto msg = [&e = e](i18n::MessageKey k, const QString& hu) { return e.msg(k, hu); };
    struct Case {
        const char* code;
        const char* header;
        const char* firstColumn;
        const char* logged;
        const char* notConnected;
    };
    for (const Case& c : {Case{"2", "Meldung;Datum;GSM-Signal (0-31);Netzstatus;Bemerkung/Parameter;",
                               "EREIGNIS", "GSM angemeldet", "Nicht verbunden"},
                          Case{"1", "Alarm;Date;Network power (0-31);Network status;note/parameters;",
                               "EVENT", "GSM logged", "Not connected"}}) {
        SCOPED_TRACE(c.code);
        code = c.code;
        // Opening again after the switch must show the new titles, and the header, event names and
        // network text must follow too, without a new window.
        window.open(QStringLiteral("Log"));
        EXPECT_EQ(e.eventLogWindow().cell("StringGrid1", 0, 1), c.firstColumn);
        EXPECT_EQ(exportedHeader(), c.header);
        EXPECT_EQ(eventName(49, e.module().form, msg), c.logged);
        // Event 51 is compared with the table's msgClose entry for that language, looked up with
        // an empty fallback.
        EXPECT_EQ(eventName(51, e.module().form, msg), i18n::tableMessage(c.code, "msgClose", {}));
        EXPECT_EQ(networkStateText(0, msg), c.notConnected);
    }
}

// A missing file gives exactly one message and leaves the grid's earlier rows as they were.
TEST_F(EngineFixture, EventLogOpenOfAMissingFileReportsAndKeepsTheGrid) {
    FormModel& w = e.eventLogWindow();
    fillRow(w, 1, {"Zárás", "x", "1", "y", "z"});
    EventLogWindow window(e, settings, dialogs);
    dialogs.files = {dir.filePath("nope.csv")};
    window.openCsv();
    EXPECT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(w.cell("StringGrid1", 1, 1), "Zárás");
}

// A separator or line break inside a cell keeps the file's layout: it becomes a space. Opening reads
// lines of bounded length: a line far longer than any record costs its first bytes only.
TEST_F(EngineFixture, EventLogExportKeepsItsLayoutAndOpenBoundsTheLines) {
    FormModel& w = e.eventLogWindow();
    w.setRowCount("StringGrid1", 3);
    // Each CR and LF becomes a space on its own: "\r\n" in the date gives two spaces, and "x\ny;z"
    // gives "x y z".
    fillRow(w, 1, {"Bemenet;1", "2026.12.13.\r\n18:40:05", "21", "a\rb", "x\ny;z"});
    fillRow(w, 2, {"Zárás", "2026.12.13.   18:30:00", "0", "Fault:2", ""});
    EventLogWindow window(e, settings, dialogs);
    const QString path = dir.filePath("log.csv");
    dialogs.files = {path};
    window.exportCsv();
    // Splitting on LF leaves the CR at the end of each line and an empty last piece, hence five
    // pieces.
    const QList<QByteArray> lines = fileBytes(path).split('\n');
    ASSERT_EQ(lines.size(), 5); // header, two rows, separator line, nothing after the last break
    EXPECT_EQ(lines[1], "Bemenet 1;2026.12.13.  18:40:05;21;a b;x y z;\r");

    QFile big(path);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // The first cell is 3 MiB long, far longer than any record.
    big.write("Header;\r\n" + QByteArray(3 * 1024 * 1024, 'A') + ";2;3;4;5;\r\nZ1;Z2;Z3;Z4;Z5;\r\n;;;;;\r\n");
    big.close();
    dialogs.files = {path};
    window.openCsv();
    ASSERT_EQ(w.rowCount("StringGrid1"), 3);
    // Only the first 100 characters of the long line reach the grid, all in column 1.
    EXPECT_EQ(w.cell("StringGrid1", 1, 1), QString(100, 'A'));
    EXPECT_EQ(w.cell("StringGrid1", 1, 2), "") << "the rest of the long line is dropped";
    EXPECT_EQ(w.cell("StringGrid1", 2, 1), "Z1") << "the next line is read as a line of its own";
    EXPECT_EQ(w.cell("StringGrid1", 2, 5), "Z5");
}

TEST(EventLogMap, GpsNoteBecomesTheMapQuery) {
    // The note has three space-separated fields: two coordinates, which gain a degree sign after
    // their third digit, and a packed field. Traced through the expected URL,
    // 131226173005012071150 splits as date 13 12 26, time 17 30 05, speed 012, satellites 07 and
    // altitude 1150.
    const QString note = "04729.341 01902.8765 131226173005012071150";
    const QString expected =
        "https://maps.example.org/maps?q=047%C2%B029.341,019%C2%B002.8765+(Speed:%20012%20csomo"
        "%20%20GMT:%2013/12/2026%2017:30:05%20%20Altitude:%201150m%20%20Satelite:%2007)"
        "&iwloc=A&hl=en";
    EXPECT_EQ(eventMapUrl("https://maps.example.org/", note).toString(QUrl::FullyEncoded), expected);
    // A note without its three fields gives an empty URL; the base here has no trailing slash.
    EXPECT_TRUE(eventMapUrl("https://maps.example.org", "short").isEmpty());
    // Characters of the note cannot add query items.
    const QUrl odd = eventMapUrl("https://m.example", "047&9.341 01902.8765 131226173005012071150");
    // The '&' is percent-encoded, so it cannot start a query item of its own.
    EXPECT_FALSE(odd.toString(QUrl::FullyEncoded).contains("047&"));
}

class Monitor : public EngineFixture {
protected:
    // The port is opened and firmware version 88 set before the window is built; 88 is the version
    // the fault report carries.
    Monitor() {
        port.open();
        m.firmwareVersion = 88;
    }
    MonitorWindow window{e, settings, dialogs};
};

// Monitor mode sets command 80 at once. AT mode sets 20 with 82 to follow. Closing sets 81 in both
// modes.
TEST_F(Monitor, OpeningChoosesTheCommandsAndClosingSwitchesMonitorOffInBothModes) {
    window.open(MonitorWindow::Mode::Monitor);
    EXPECT_EQ(e.currentCommand, 80);
    EXPECT_FALSE(window.form().visible("Edit1"));
    EXPECT_FALSE(window.form().visible("BitBtn5"));
    EXPECT_EQ(window.form().text("DefaultButton"), "BitBtn1");
    window.close();
    EXPECT_EQ(e.currentCommand, 81);

    window.open(MonitorWindow::Mode::MonitorAt);
    EXPECT_EQ(e.currentCommand, 20);
    EXPECT_EQ(e.followUpCommand, 82);
    EXPECT_TRUE(window.form().visible("Edit1"));
    EXPECT_TRUE(window.form().visible("BitBtn6"));
    EXPECT_EQ(window.form().text("DefaultButton"), "BitBtn5");
    // What the pass-through set-up leads to: monitoring, the module's text in the window.
    e.currentCommand = e.followUpCommand;
    port.inject("+CSQ: 17,0\r\nOK\r\n");
    EXPECT_EQ(window.text(), "+CSQ: 17,0\r\nOK\r\n");
    window.close();
    EXPECT_EQ(e.currentCommand, 81);
}

// The AT line ends with CR, the SMS text with 0x1A; non-ASCII letters go out as single bytes, e.g.
// "ü" as 0xFC.
TEST_F(Monitor, SendAtAndSmsEndWriteTheTextAndTheirEndByteRaw) {
    window.open(MonitorWindow::Mode::MonitorAt);
    window.form().setText("Edit1", "AT");
    window.form().click("BitBtn5");
    ASSERT_EQ(port.written.size(), 1);
    EXPECT_TRUE(sameBytes(port.written[0], QByteArray("AT\r")));
    window.form().setText("Edit1", "Teszt üzenet");
    window.form().click("BitBtn6");
    ASSERT_EQ(port.written.size(), 2);
    EXPECT_TRUE(sameBytes(port.written[1], QByteArray("Teszt \xfczenet\x1a")));
}

TEST_F(Monitor, DateLineOneSecondAfterOpeningThenEveryTenMinutesAndClearSave) {
    // A fixed clock makes the date marker's text known.
    window.now = [] { return QDateTime(QDate(2026, 12, 13), QTime(18, 41, 5)); };
    window.open(MonitorWindow::Mode::Monitor);
    EXPECT_EQ(window.timer().interval(), 1000);
    EXPECT_TRUE(window.timer().isActive());
    // The first tick writes the marker and stretches the interval from 1 s to 10 min (600000 ms);
    // opening again goes back to 1 s.
    window.timerTick();
    EXPECT_EQ(window.text(), "##########2026.12.13 18:41:05\n");
    EXPECT_EQ(window.timer().interval(), 600000);
    window.open(MonitorWindow::Mode::Monitor);
    EXPECT_EQ(window.timer().interval(), 1000);

    window.append("abc");
    // The module's text stopped mid-line: the marker still starts a line of its own.
    window.timerTick();
    EXPECT_EQ(window.text(), "##########2026.12.13 18:41:05\nabc\n##########2026.12.13 18:41:05\n");
    // Button1 clears the text, and the next tick and append rebuild it. Saving then writes the
    // marker line with LF and the last text with CR LF.
    window.form().click("Button1");
    window.timerTick();
    window.append("abc");
    const QString path = dir.filePath("mon.txt");
    dialogs.files = {path};
    window.form().click("BitBtn2");
    EXPECT_TRUE(sameBytes(fileBytes(path), "##########2026.12.13 18:41:05\nabc\r\n"));
    window.form().click("Button1");
    EXPECT_EQ(window.text(), "");
}

// The report is written to the server configured by ReportHost and ReportPort. Its two inputs are
// the IMEI and a description. The bytes are the start marker, the IMEI, the software version, the
// description, the monitor text and the stop marker.
TEST_F(Monitor, FaultReportSendsTheExactBytesToTheReportServer) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    settings.write("ReportHost", "127.0.0.1");
    settings.write("ReportPort", QString::number(server.serverPort()));
    window.append("GSM: +CREG: 0,1\r\n");
    dialogs.inputs = {QString("356938035643809"), QString("Nem küld SMS-t")};
    QSignalSpy finished(&window, &MonitorWindow::reportFinished);
    window.form().click("Button2");

    ASSERT_TRUE(server.waitForNewConnection(10000));
    QTcpSocket* peer = server.nextPendingConnection();
    QByteArray received;
    // The bytes can arrive in pieces, so reading goes on until the stop marker has come.
    QTRY_VERIFY_WITH_TIMEOUT((received += peer->readAll(), received.endsWith("KOV_STOP")), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() == 1, 10000);
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_TRUE(
        sameBytes(received, QByteArray("KOV_START356938035643809 Szoftver verzi\xf3:88\nNem k\xfcld SMS-t\n"
                                       "GSM: +CREG: 0,1\r\nKOV_STOP")));
    EXPECT_EQ(dialogs.messages, QStringList{"OK"});
}

// A 14- or 16-digit IMEI is refused before the description is asked for, so one of the two inputs
// stays unused.
TEST_F(Monitor, AnImeiOf14Or16CharactersOrNoServerRefusesWithoutConnecting) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    settings.write("ReportHost", "127.0.0.1");
    settings.write("ReportPort", QString::number(server.serverPort()));
    for (const char* imei : {"35693803564380", "3569380356438090"}) {
        dialogs.messages.clear();
        dialogs.inputs = {QString(imei), QString("leírás")};
        window.form().click("Button2");
        EXPECT_EQ(dialogs.messages, QStringList{"Hibás IMEI szám!"}) << imei;
        EXPECT_EQ(dialogs.inputs.size(), 1u) << "no description asked for " << imei;
    }
    // Without a configured server the report cannot go anywhere.
    settings.remove("ReportHost");
    dialogs.messages.clear();
    dialogs.inputs = {QString("356938035643809"), QString("leírás")};
    window.form().click("Button2");
    EXPECT_EQ(dialogs.messages, QStringList{"Sikertelen küldés!"});
    // A short wait gives any connection attempt time to reach the server before checking that none
    // came.
    QTest::qWait(100);
    EXPECT_FALSE(server.hasPendingConnections());
}

// The port was just released, so the connection is refused and reportFinished carries false.
TEST_F(Monitor, AServerThatRefusesGivesSendFailed) {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    settings.write("ReportHost", "127.0.0.1");
    settings.write("ReportPort", QString::number(closedPort));
    dialogs.inputs = {QString("356938035643809"), QString("x")};
    QSignalSpy finished(&window, &MonitorWindow::reportFinished);
    window.form().click("Button2");
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() == 1, 10000);
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_EQ(dialogs.messages, QStringList{"Sikertelen küldés!"});
}

TEST_F(EngineFixture, StatusWindowShowsComOkForThreeTicksAfterARecord) {
    // The timer is stopped so that each tick comes only from the test's own timerTick calls.
    StatusWindow window(e);
    window.timer().stop();
    window.open();
    // Opening asks for 16 bytes of bank 2 from byte 512 with command 5.
    EXPECT_EQ(e.currentCommand, 5);
    EXPECT_EQ(e.readBank, 2);
    EXPECT_EQ(e.byteAddress, 512);
    EXPECT_TRUE(window.form().checked("StatusBar1")); // red until a record arrives
    // Power and output 2 have no value yet: their panels are neither green nor red.
    const auto panelsUnknown = [&] {
        return !window.form().enabled("Panel6") && !window.form().enabled("Panel8");
    };
    EXPECT_TRUE(panelsUnknown());
    // Any shown record gives the power and output 2 panels a value, so they stop being unknown.
    showStatusRecord(window.form(), 74, 88, std::array<std::uint8_t, 16>{});
    EXPECT_FALSE(panelsUnknown());
    // After the signal the window shows COM OK for three ticks; the fourth tick finds no new
    // record and shows COM ERROR, and the panels become unknown again.
    emit e.statusRecordShown();
    QStringList shown;
    for (int i = 0; i < 5; ++i) {
        window.timerTick();
        shown << window.form().items("StatusBar1").value(1);
    }
    EXPECT_EQ(shown, (QStringList{"COM OK", "COM OK", "COM OK", "COM ERROR", "COM ERROR"}));
    EXPECT_TRUE(panelsUnknown()) << "no record any more: nothing to say about power and outputs";
    EXPECT_TRUE(window.form().checked("StatusBar1"));
    // In demo mode the status bar shows its own text instead of the link state.
    m.demoMode = true;
    window.timerTick();
    EXPECT_EQ(window.form().items("StatusBar1").value(1), "Próba");
    // Button1 sends command 250. Closing resets the command and the bank to 0.
    window.form().click("Button1");
    EXPECT_EQ(e.currentCommand, 250);
    window.close();
    EXPECT_EQ(e.currentCommand, 0);
    EXPECT_EQ(e.readBank, 0);
}

TEST(SmallWindows, WindowSizeContactAndWiring) {
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath("s.ini"));
    WindowSizeWindow size(settings);
    // With no stored choice, activating stores "1" for monitor and selects index 1.
    size.activate();
    EXPECT_EQ(settings.read("monitor"), "1");
    EXPECT_EQ(size.form().index("RadioGroup1"), 1);
    size.form().setIndex("RadioGroup1", 0);
    QSignalSpy closed(&size, &WindowSizeWindow::closeRequested);
    size.form().click("Button1");
    EXPECT_EQ(settings.read("monitor"), "0");
    EXPECT_EQ(closed.count(), 1);
    // The exit button closes without storing the choice.
    size.activate();
    size.form().setIndex("RadioGroup1", 4);
    size.form().click("BitBtn3");
    EXPECT_EQ(settings.read("monitor"), "0");
    EXPECT_EQ(closed.count(), 2);

    struct Scale {
        const char* value;
        int n, d;
    };
    // Each stored value maps to a fraction, e.g. "3" to 4/3; "2" and an empty value have no scale.
    for (const Scale s : {Scale{"0", 1, 2}, Scale{"1", 2, 3}, Scale{"3", 4, 3}, Scale{"4", 5, 3}}) {
        const auto got = sideWindowScale(s.value);
        ASSERT_TRUE(got) << s.value;
        EXPECT_EQ(got->numerator, s.n);
        EXPECT_EQ(got->denominator, s.d);
    }
    EXPECT_FALSE(sideWindowScale("2"));
    EXPECT_FALSE(sideWindowScale(""));

    ContactWindow contact;
    // The built-in text shows while the directory has no contact.txt. Once the file exists it is
    // read as Windows-1250, with CR LF turned into LF.
    contact.builtInText = "Beépített";
    contact.activate(dir.path());
    EXPECT_EQ(contact.form().text("Memo1"), "Beépített");
    QFile f(dir.filePath("contact.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Keresked\xf5 Kft.\r\n1111 Budapest\r\n"); // Windows-1250
    f.close();
    contact.activate(dir.path());
    EXPECT_EQ(contact.form().text("Memo1"), "Kereskedő Kft.\n1111 Budapest\n");

    WiringWindow wiring;
    // Product 73 gets diagram2 and the '&' is dropped from the tab title. Product 74 gets no
    // diagram, and 72, 75 and 76 get diagram1.
    wiring.choose(73, "&Bekötési rajz");
    EXPECT_EQ(wiring.diagram(), ":/wiring/diagram2.svg");
    EXPECT_EQ(wiring.form().text("TabSheet1"), "Bekötési rajz");
    wiring.choose(74, "Bekötési rajz");
    EXPECT_EQ(wiring.diagram(), "");
    for (int p : {72, 75, 76}) {
        wiring.choose(p, "Bekötési rajz");
        EXPECT_EQ(wiring.diagram(), ":/wiring/diagram1.svg") << p;
    }
}
