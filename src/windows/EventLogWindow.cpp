/*
 * Implements the event log window on the engine's form model: its buttons are dispatched by name,
 * and a cell selected in column 5 turns that row's note into a map address. The CSV functions work
 * on StringGrid1 of any FormModel. Export writes one row past the last and import drops the file's
 * last line, so a file written by one reads back into the same rows through the other.
 */
#include "windows/EventLogWindow.h"

#include "form/Dialogs.h"
#include "form/FormModel.h"
#include "form/Settings.h"
#include "module/config/Encodings.h"
#include "module/config/ModuleData.h"
#include "module/engine/Engine.h"
#include "module/engine/EventLog.h"

#include <QFile>
#include <QSaveFile>

namespace kt {

namespace {

constexpr int kMaxLines = 100000;
constexpr int kMaxField = 100;
constexpr qint64 kMaxLineBytes = 4096; // five fields of kMaxField and far more
// A GPS note is used only from this length on, because the last field read, at(38, 41), ends at
// index 41.
constexpr int kGpsNoteLength = 42;
const char* const kGrid = "StringGrid1";
const QString kDefaultMapService = QStringLiteral("https://maps.google.com");
const QString kFilter = QStringLiteral("Excel (*.csv)");

} // namespace

bool exportEventLog(const FormModel& w, const QString& path, const QString& header, QString* error) {
    // Header and rows go out as toAnsi bytes with CR LF line ends, and every cell ends with ';'.
    QByteArray out = toAnsi(header) + "\r\n";
    // The loop includes rowCount itself: with rowCount 3, rows 1, 2 and 3 are written, and the
    // last of them holds only separators.
    for (int row = 1; row <= w.rowCount(kGrid); ++row) {
        QString line;
        for (int col = 1; col <= 5; ++col) {
            // A separator or line break inside a cell would shift the columns or split the record.
            QString cell = w.cell(kGrid, row, col);
            for (QChar& c : cell)
                if (c == u';' || c == u'\r' || c == u'\n') c = u' ';
            line += cell + ';';
        }
        out += toAnsi(line) + "\r\n";
    }
    // QSaveFile replaces the target only on commit, so a failed or short write leaves an existing
    // file unchanged.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size() || !f.commit()) {
        if (error) *error = f.errorString();
        return false;
    }
    return true;
}

bool importEventLog(FormModel& w, const QString& path, QString* header, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = f.errorString();
        return false;
    }
    const auto readLine = [&f] {
        // At most kMaxLineBytes of a line are kept; the rest of a longer one is read and dropped, a
        // piece at a time, so a file without line breaks cannot fill the memory.
        QByteArray line = f.readLine(kMaxLineBytes + 1);
        // When the kept piece did not end the line, further pieces are read until one ends with a
        // line break or the file ends, and they are discarded.
        for (bool ended = line.endsWith('\n'); !ended && !f.atEnd();)
            ended = f.readLine(kMaxLineBytes + 1).endsWith('\n');
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        return fromAnsi(line);
    };
    if (header) *header = readLine();
    int row = 0;
    for (int n = 0; n < kMaxLines && !f.atEnd(); ++n) {
        const QString line = readLine();
        // The line just read is dropped when it was the file's last: a header, two records and the
        // separator line give rows 1 and 2.
        if (f.atEnd()) break; // the last line is the separator line of the export
        ++row;
        // The grid grows one row at a time as records arrive, and row 0 stays for the column
        // headers.
        if (w.rowCount(kGrid) <= row) w.setRowCount(kGrid, row + 1);
        w.setCell(kGrid, row, 0, QString::number(row));
        const QStringList fields = line.split(';');
        // Missing fields become empty cells through value(), fields past the fifth are ignored,
        // and each field is cut to kMaxField characters.
        for (int col = 1; col <= 5; ++col)
            w.setCell(kGrid, row, col, fields.value(col - 1).left(kMaxField));
    }
    // This sets the final size, which also removes rows left over from earlier content when the
    // file has fewer records.
    w.setRowCount(kGrid, row + 1);
    return true;
}

QUrl eventMapUrl(const QString& baseAddress, const QString& note) {
    if (note.size() < kGpsNoteLength) return {};
    // Takes the inclusive index range from..to, so at(33, 35) is the three characters at 33, 34
    // and 35.
    const auto at = [&note](int from, int to) { return note.mid(from, to - from + 1); };
    const QString label = "Speed: " + at(33, 35) + " csomo  " + "GMT: " + at(21, 22) + "/" + at(23, 24) +
                          "/20" + at(25, 26) + " " + at(27, 28) + ":" + at(29, 30) + ":" + at(31, 32) + "  " +
                          "Altitude: " + at(38, 41) + "m  " + "Satelite: " + at(36, 37);
    // Fields from the module are percent-encoded, so a character such as "&" or "#" in a note cannot
    // change the query.
    const auto enc = [](const QString& s) { return QString::fromLatin1(QUrl::toPercentEncoding(s, "/:.")); };
    QString base = baseAddress.trimmed();
    while (base.endsWith('/'))
        base.chop(1);
    const QString query = enc(at(0, 2)) + "%C2%B0" + enc(at(3, 8)) + "," + enc(at(10, 12)) + "%C2%B0" +
                          enc(at(13, 19)) + "+(" + enc(label) + ")";
    return QUrl(base + "/maps?q=" + query + "&iwloc=A&hl=en", QUrl::StrictMode);
}

EventLogWindow::EventLogWindow(Engine& engine, SettingsStore& settings, Dialogs& dialogs, QObject* parent)
    : QObject(parent), m_engine(engine), m_settings(settings), m_dialogs(dialogs) {
    connect(&form(), &FormModel::clicked, this, [this](const QString& name) {
        if (name == "BitBtn2")
            read();
        else if (name == "BitBtn4")
            stop();
        else if (name == "BitBtn1")
            exportCsv();
        else if (name == "BitBtn5")
            openCsv();
        else if (name == "BitBtn3")
            emit closeRequested();
    });
}

QString EventLogWindow::exportHeader() const {
    // A non-empty opened header wins; otherwise the header is built from the current language at
    // each call, so a language change reaches the next export.
    if (!openedHeader.isEmpty()) return openedHeader;
    return eventLogHeaderLine([this](i18n::MessageKey k, const QString& hu) { return m_engine.msg(k, hu); });
}

FormModel& EventLogWindow::form() {
    return m_engine.eventLogWindow();
}

void EventLogWindow::open(const QString& menuCaption) {
    FormModel& w = form();
    const auto msg = [this](i18n::MessageKey k, const QString& hu) { return m_engine.msg(k, hu); };
    w.setCaption("Label1", menuCaption);
    w.setText("Label1", menuCaption);
    const QStringList headers{msg("msgLogColEvent", QStringLiteral("Esemény")),
                              msg("msgLogColDate", QStringLiteral("Dátum")),
                              msg("msgLogColSignal", QStringLiteral("GSM 0-31")),
                              msg("msgLogColNetwork", QStringLiteral("Hálózat")),
                              msg("msgLogColNote", QStringLiteral("Megjegyzés / paraméter"))};
    for (int col = 1; col <= 5; ++col)
        w.setCell(kGrid, 0, col, headers[col - 1]);
    w.setVisible("ProgressBar1", false);
    w.setVisible("WebBrowser1", m_engine.module().productCode == 76);
}

void EventLogWindow::read() {
    startEventLogRead(m_engine);
}

void EventLogWindow::stop() {
    stopEventLogRead(m_engine);
}

void EventLogWindow::close() {
    // The readout is stopped only while the current command lies in 499 to 501, so closing during
    // any other command leaves that command alone.
    if (m_engine.currentCommand >= 499 && m_engine.currentCommand <= 501) stopEventLogRead(m_engine);
}

void EventLogWindow::exportCsv() {
    const QString path = m_dialogs.saveFileName(kFilter, QStringLiteral("csv"));
    if (path.isEmpty()) return;
    // A cancelled dialog gives an empty path and nothing is written; a failed write shows the
    // file's error text.
    if (QString error; !exportEventLog(form(), path, exportHeader(), &error)) m_dialogs.message(error);
}

void EventLogWindow::openCsv() {
    const QString path = m_dialogs.openFileName(kFilter, QStringLiteral("csv"));
    if (path.isEmpty()) return;
    QString newHeader;
    if (QString error; !importEventLog(form(), path, &newHeader, &error)) {
        m_dialogs.message(error);
        return;
    }
    // The header is replaced only after a successful import, so a failed open keeps the previous
    // header for the next export.
    openedHeader = newHeader;
}

void EventLogWindow::selectCell(int row, int column) {
    if (m_engine.module().productCode != 76 || column != 5 || row < 1) return;
    QString base = m_settings.read("MapService");
    if (base.isEmpty()) base = kDefaultMapService;
    const QUrl url = eventMapUrl(base, form().cell(kGrid, row, 5));
    if (!url.isValid() || url.isEmpty()) return;
    form().setText("WebBrowser1", url.toString());
    if (openUrl) openUrl(url);
}

} // namespace kt
