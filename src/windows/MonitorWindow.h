#pragma once
// The GSM chip monitor window TQ7Form3 ("Monitor"): monitor mode on opening, off on closing; the
// module's text stream in RichEdit1; AT lines typed in Edit1 sent as raw bytes; the text saved to a
// file or sent as a fault report to the report server ("ReportHost", "ReportPort").

#include "form/FormModel.h"
#include "i18n/MessageKeys.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class QTcpSocket;

namespace kt {

class Dialogs;
class Engine;
class SettingsStore;

class MonitorWindow : public QObject {
    Q_OBJECT
public:
    enum class Mode {
        Monitor,   // "Monitor" (Hibakeress1): command 80
        MonitorAt, // "Monitor+AT" (MonitorAT1): commands 20, 21, then 82
    };

    MonitorWindow(Engine& engine, SettingsStore& settings, Dialogs& dialogs, QObject* parent = nullptr);
    ~MonitorWindow() override;

    FormModel& form() { return m_form; }
    Mode mode() const { return m_mode; }

    // Each activation: the command of the mode, the AT controls for the mode, Timer1 back to 1000 ms.
    void open(Mode mode);
    // Closing: monitor off (command 81) in either mode.
    void close();
    // Timer1: from now on every ten minutes, and a "##########" line with the date and time.
    void timerTick();
    // "Send AT" (BitBtn5): Edit1's text and CR; "SMS end" (BitBtn6): the text and Ctrl-Z.
    void sendAt();
    void smsEnd();
    // "Monitorablak törlése" (Button1, BitBtn3).
    void clear();
    // "Mentés fájlba" (BitBtn2): the whole text and a line break, replacing the file.
    void saveToFile();
    // "Elküld" (Button2): the fault report. The result is reported by a message ("OK" or
    // msgSendFailed) and by reportFinished.
    void sendReport();

    // Appends text as it came from the module.
    void append(const QString& text);
    QString text() const { return m_form.text("RichEdit1"); }

    // The bytes of a fault report.
    static QByteArray reportBytes(const QString& imei, int firmwareVersion, const QString& description,
                                  const QString& text);

    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    QTimer& timer() { return m_timer; }
    int reportTimeoutMs = 15000;

signals:
    void appended(const QString& text); // RichEdit1 grew by `text`
    void cleared();
    void reportFinished(bool ok);
    // The window closes itself (the exit button).
    void closeRequested();

private:
    void sendLine(char terminator);
    void reportFailed();
    QString msg(i18n::MessageKey key, const QString& hungarian) const;

    Engine& m_engine;
    SettingsStore& m_settings;
    Dialogs& m_dialogs;
    FormModel m_form{"TQ7Form3"};
    Mode m_mode = Mode::Monitor;
    QTimer m_timer;
    QPointer<QTcpSocket> m_socket;
};

} // namespace kt
