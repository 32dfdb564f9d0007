/*
 * Drives the monitor window's form model: the constructor declares the controls, feeds the
 * engine's monitor text into RichEdit1 and dispatches button clicks by object name. open and close
 * only set the engine's command fields, which the engine acts on. Timer1 fires one second after
 * start or open and then every ten minutes, adding a date line each time. Typed lines go straight
 * to the port, and the text can be saved to a file. sendReport sends a fault report over one TCP
 * connection held in m_socket; its socket handlers and a deadline timer all check m_socket, so
 * each report ends in at most one message and one reportFinished.
 */
#include "windows/MonitorWindow.h"

#include "form/Dialogs.h"
#include "form/Settings.h"
#include "link/CommPort.h"
#include "module/config/Encodings.h"
#include "module/config/ModuleData.h"
#include "module/engine/Engine.h"

#include <QFile>
#include <QTcpSocket>

namespace kt {

namespace {

// kFirstLineMs is the one-second first tick, kDateLineMs is ten minutes (600000 ms) between later
// date lines, and sendReport refuses any IMEI whose length is not kImeiLength.
constexpr int kFirstLineMs = 1000;
constexpr int kDateLineMs = 600000;
constexpr int kImeiLength = 15;

void declareMonitorWindow(FormModel& f) {
    const auto button = [](const char* name, const char* caption, bool visible = true) {
        return ControlDesc{.name = name, .kind = Kind::Button, .caption = caption, .visible = visible};
    };
    // The declared value of Timer1 mirrors m_timer's interval for the view; open and timerTick
    // keep the two in step.
    f.declare(std::vector<ControlDesc>{
        {.name = "RichEdit1", .kind = Kind::Memo},
        {.name = "Label1", .kind = Kind::Label, .caption = "AT parancs:", .visible = false},
        {.name = "Edit1", .kind = Kind::Edit, .visible = false},
        button("BitBtn5", "Send AT", false),
        button("BitBtn6", "SMS end", false),
        button("Button1", "Monitorablak törlése"),
        button("BitBtn3", "Monitorablak törlése"),
        button("BitBtn2", "Mentés fájlba"),
        button("Button2", "Elküld"),
        {.name = "BitBtn4", .kind = Kind::Button, .caption = "Nyomtatás", .enabled = false},
        button("BitBtn1", "Kilépés"),
        // The default button: "BitBtn1" in monitor mode, "BitBtn5" with AT input.
        {.name = "DefaultButton", .kind = Kind::Label, .visible = false},
        {.name = "Timer1", .kind = Kind::Timer, .def = kFirstLineMs},
    });
}

} // namespace

MonitorWindow::MonitorWindow(Engine& engine, SettingsStore& settings, Dialogs& dialogs, QObject* parent)
    : QObject(parent), m_engine(engine), m_settings(settings), m_dialogs(dialogs) {
    declareMonitorWindow(m_form);
    // Before any open the window is in monitor mode, so its default is the exit button.
    m_form.setText("DefaultButton", "BitBtn1");
    // Each chunk of module bytes is converted by fromAnsi and appended as it arrives; append drops
    // empty chunks.
    connect(&engine, &Engine::monitorTextReceived, this,
            [this](const QByteArray& bytes) { append(fromAnsi(bytes)); });
    // The second clear button says what the first one says, in every language.
    connect(&m_form, &FormModel::changed, this, [this](const QString& name) {
        // changed fires for every control, so only Button1 is filtered out and its new caption
        // (for example after a language switch) is copied to BitBtn3.
        if (name == QLatin1String("Button1")) m_form.setCaption("BitBtn3", m_form.caption("Button1"));
    });
    connect(&m_form, &FormModel::clicked, this, [this](const QString& name) {
        // Clicks on unlisted names, such as the disabled print button, fall through and do
        // nothing.
        if (name == "BitBtn5")
            sendAt();
        else if (name == "BitBtn6")
            smsEnd();
        else if (name == "Button1" || name == "BitBtn3")
            clear();
        else if (name == "BitBtn2")
            saveToFile();
        else if (name == "Button2")
            sendReport();
        else if (name == "BitBtn1")
            emit closeRequested();
    });
    // Timer1 runs from the start of the program and is never stopped.
    m_timer.setInterval(kFirstLineMs);
    // The timer is started here, not in open, so a date line appears one second after construction
    // even if the window is never opened.
    connect(&m_timer, &QTimer::timeout, this, &MonitorWindow::timerTick);
    m_timer.start();
}

MonitorWindow::~MonitorWindow() {
    // Drops a report still in flight; the socket is a child of this object and goes with it.
    if (m_socket) m_socket->abort();
}

QString MonitorWindow::msg(i18n::MessageKey key, const QString& hungarian) const {
    return m_engine.msg(key, hungarian);
}

// Monitor+AT starts with command 20 and leaves 82 as the follow-up; plain monitor starts at 80.
// Restarting the timer at 1000 ms makes a date line follow one second after every open.
void MonitorWindow::open(Mode mode) {
    m_mode = mode;
    const bool at = mode == Mode::MonitorAt;
    if (at) {
        m_engine.currentCommand = 20;
        m_engine.followUpCommand = 82;
    } else {
        m_engine.currentCommand = 80;
    }
    m_timer.start(kFirstLineMs);
    m_form.setValue("Timer1", kFirstLineMs);
    // The AT input controls show only in MonitorAt; reopening in Monitor hides them again.
    for (const char* n : {"Label1", "Edit1", "BitBtn5", "BitBtn6"})
        m_form.setVisible(n, at);
    m_form.setText("DefaultButton", at ? "BitBtn5" : "BitBtn1");
}

void MonitorWindow::close() {
    // Monitor off at the next tick: the wait of the monitoring (up to 50 ticks) does not hold it back.
    m_engine.currentCommand = 81;
    // Clearing waitTicks lets command 81 go out at the next tick instead of after the monitoring
    // wait.
    m_engine.waitTicks = 0;
}

void MonitorWindow::timerTick() {
    // From the first tick on the interval is ten minutes; open sets it back to one second.
    m_timer.setInterval(kDateLineMs);
    m_form.setValue("Timer1", kDateLineMs);
    // The marker starts a line of its own, also when the module's text stopped mid-line.
    const QString& text = m_form.text("RichEdit1");
    // Example: with "OK" in RichEdit1 the added text is "\n##########" plus the stamp in
    // yyyy.MM.dd hh:mm:ss form and "\n"; with an empty text or one ending in a newline, the
    // leading "\n" is left out.
    const QString lineStart = text.isEmpty() || text.endsWith(u'\n') ? QString() : QStringLiteral("\n");
    append(lineStart + QStringLiteral("##########") + now().toString(QStringLiteral("yyyy.MM.dd hh:mm:ss")) +
           "\n");
}

void MonitorWindow::append(const QString& text) {
    if (text.isEmpty()) return;
    // The whole text is reassigned on each append and grows until clear empties it.
    m_form.setText("RichEdit1", m_form.text("RichEdit1") + text);
    emit appended(text);
}

void MonitorWindow::clear() {
    m_form.setText("RichEdit1", QString());
    emit cleared();
}

void MonitorWindow::sendLine(char terminator) {
    // Edit1's text goes out as raw bytes followed only by the terminator; no line feed is added
    // and Edit1 keeps its text.
    m_engine.port().write(toAnsi(m_form.text("Edit1")) + terminator);
}

void MonitorWindow::sendAt() {
    sendLine('\r');
}

// 0x1A (Ctrl-Z) is the byte GSM modules take as the end of an SMS body.
void MonitorWindow::smsEnd() {
    sendLine('\x1A');
}

void MonitorWindow::saveToFile() {
    const QString path =
        m_dialogs.saveFileName(QStringLiteral("Szöveges File (*.TXT)"), QStringLiteral("TXT"));
    // A cancelled dialog gives an empty path and nothing is written.
    if (path.isEmpty()) return;
    QFile f(path);
    // Truncate replaces any earlier contents; a failure to open or write is shown with the file's
    // error string.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(toAnsi(text() + "\r\n")) < 0) {
        m_dialogs.message(f.errorString());
    }
}

QByteArray MonitorWindow::reportBytes(const QString& imei, int firmwareVersion, const QString& description,
                                      const QString& text) {
    // Layout example: IMEI "123456789012345" and firmware 12 give "KOV_START123456789012345
    // Szoftver verzió:12\n", then the description, "\n", the monitor text and "KOV_STOP", with no
    // separators around the two markers.
    QByteArray out("KOV_START");
    out += toAnsi(imei);
    out += toAnsi(QStringLiteral(" Szoftver verzió:") + QString::number(firmwareVersion));
    out += '\n';
    out += toAnsi(description);
    out += '\n';
    out += toAnsi(text);
    out += "KOV_STOP";
    return out;
}

void MonitorWindow::reportFailed() {
    if (QTcpSocket* socket = m_socket) {
        // Because m_socket is cleared first, the deadline, error and disconnect handlers that
        // compare m_socket with their socket ignore anything this socket still emits.
        m_socket = nullptr; // reported once, whatever else the socket says
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    // The message and reportFinished(false) also come when no socket was ever made, as with a
    // missing server setting.
    m_dialogs.message(msg("msgSendFailed", QStringLiteral("Sikertelen küldés!")));
    emit reportFinished(false);
}

void MonitorWindow::sendReport() {
    // Only one report at a time: a second click while a socket is pending does nothing and shows
    // nothing.
    if (m_socket) return; // a report is on its way
    const auto imei =
        m_dialogs.inputBox(msg("msgMonitorFileName", QStringLiteral("Monitor fájl küldése")),
                           msg("msgEnterImei", QStringLiteral("Kérem adja meg az IMEI számot!")), QString());
    // A nullopt answer means the box was cancelled and ends the report silently.
    if (!imei) return;
    // Only the length is checked, so any 15 characters pass.
    if (imei->size() != kImeiLength) {
        m_dialogs.message(msg("msgInvalidImei", QStringLiteral("Hibás IMEI szám!")));
        return;
    }
    const auto description =
        m_dialogs.inputBox(msg("msgErrorDescriptionCaption", QStringLiteral("Hiba leírása")),
                           msg("msgDescribeError", QStringLiteral("Kérem írja le a hibát!")), QString());
    // An empty description is accepted; only cancelling stops here.
    if (!description) return;

    // The report server is the installer's to configure; without it there is nowhere to send.
    const QString host = m_settings.read("ReportHost").trimmed();
    bool portOk = false;
    const int port = m_settings.read("ReportPort").toInt(&portOk);
    // A missing host, a non-numeric port or one outside 1..65535 fails the same way as a network
    // error, before any socket exists.
    if (host.isEmpty() || !portOk || port < 1 || port > 65535) {
        reportFailed();
        return;
    }
    // The payload is built once, with the monitor text as it is at the click, and each handler
    // captures its own copy.
    const QByteArray payload = reportBytes(*imei, m_engine.module().firmwareVersion, *description, text());
    auto* socket = new QTcpSocket(this);
    m_socket = socket;
    // The deadline is a child of the socket, so it dies with it; it fails the report only if this
    // socket is still the current one.
    auto* deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, this, [this, socket] {
        if (m_socket == socket) reportFailed();
    });
    // The counter is shared by the handlers; only when every payload byte has been written does
    // this side close the connection, and only that close counts as success.
    auto written = std::make_shared<qint64>(0);
    connect(socket, &QTcpSocket::connected, socket, [socket, payload] { socket->write(payload); });
    connect(socket, &QTcpSocket::bytesWritten, socket, [socket, written, payload](qint64 n) {
        *written += n;
        if (*written >= payload.size()) socket->disconnectFromHost();
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket, written, payload] {
        // A disconnect before all bytes were written is left to errorOccurred or the deadline.
        if (m_socket != socket || *written < payload.size()) return; // the error handler reports it
        m_socket = nullptr;
        socket->deleteLater();
        m_dialogs.message(QStringLiteral("OK"));
        emit reportFinished(true);
    });
    connect(socket, &QTcpSocket::errorOccurred, this,
            [this, socket, written, payload](QAbstractSocket::SocketError e) {
                // The server closing the connection after receiving everything is not a failure.
                if (m_socket != socket) return;
                if (e == QAbstractSocket::RemoteHostClosedError && *written >= payload.size()) return;
                reportFailed();
            });
    // The deadline starts before connecting, so a host that never answers still ends in failure
    // after reportTimeoutMs (15000 by default).
    deadline->start(reportTimeoutMs);
    socket->connectToHost(host, quint16(port));
}

} // namespace kt
