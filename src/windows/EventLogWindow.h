#pragma once
// The event log window Tq7Form5: readout, stop, export and open of the semicolon-separated file
// (Windows-1250), and for the tracker (product 76) the map view of a record's position. The engine
// fills the grid StringGrid1 of the window's model (Engine::eventLogWindow) as the records arrive.

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

namespace kt {

class Dialogs;
class Engine;
class FormModel;
class SettingsStore;

// Writes the export file: the header line, then rows 1 to the grid's row count, five cells each
// followed by ";" (so the last line, of the row after the last, holds only the separators). CR LF line
// ends. False with `error` set when the file cannot be written.
bool exportEventLog(const FormModel& window, const QString& path, const QString& header, QString* error);
// Reads an export file into the grid: the first line is returned in `header`; each following line
// except the file's last fills the next row from row 1 (at most 100000 lines, fields of at most 100
// characters); the grid gets the filled rows plus one.
bool importEventLog(FormModel& window, const QString& path, QString* header, QString* error);
// The map view address for a record's note in the GPS note layout ("" when the note is too short).
QUrl eventMapUrl(const QString& baseAddress, const QString& note);

class EventLogWindow : public QObject {
    Q_OBJECT
public:
    EventLogWindow(Engine& engine, SettingsStore& settings, Dialogs& dialogs, QObject* parent = nullptr);

    FormModel& form();

    // Opening: Label1 from the menu item's caption, the column headers, progress hidden; the map view
    // only for product 76.
    void open(const QString& menuCaption);
    void read();      // "Olvasás" (BitBtn2)
    void stop();      // "Olvasás megállítása" (BitBtn4)
    void close();     // closing stops the readout too
    void exportCsv(); // "Export CSV" (BitBtn1)
    void openCsv();   // "Open CSV" (BitBtn5)
    // A cell was selected: for product 76, column 5 opens the map view of the row.
    void selectCell(int row, int column);

    // The header line the next export writes: the first line of the last opened file, or else the
    // current language's header, read at the moment of the export.
    QString exportHeader() const;
    // The first line of the last opened file (empty until a file is opened).
    QString openedHeader;
    // Shows a map address (the system browser in the program).
    std::function<void(const QUrl&)> openUrl;

signals:
    void closeRequested();

private:
    Engine& m_engine;
    SettingsStore& m_settings;
    Dialogs& m_dialogs;
};

} // namespace kt
