/*
 * Resolves the run's records address, keeps a record and reports on stderr when it was not stored,
 * and reads a module's IMEI through one maintenance exchange. askImei makes sure the port is open,
 * then waits in a local event loop until the engine reports its command finished or the time limit
 * runs out. It then sends the frame that leaves pass-through and waits 100 ms before checking the
 * answer's form.
 */
#include "cli/Recording.h"

#include "cli/ModuleSession.h"
#include "form/Settings.h"
#include "link/AsynComm32.h"
#include "module/engine/Engine.h"
#include "module/engine/Maintenance.h"

#include <QEventLoop>
#include <QRegularExpression>
#include <QTimer>
#include <cstdio>

namespace kt::cli {

QString recordsAddressOf(const Options& opt, const SettingsStore& settings) {
    return records::recordsAddress(opt.records, settings);
}

void keepRecord(const records::Record& r, const Options& opt, const SettingsStore& settings) {
    const records::KeepResult k = records::keep(r, recordsAddressOf(opt, settings));
    // A stored record prints nothing. Otherwise the line says whether the record is queued, with
    // its error and the number waiting, or lost, with its error only.
    if (k.stored) return;
    const QString line =
        k.queued
            ? cliText("msgRecOutbox", QStringLiteral("a nyilvántartás nem érhető el (%1); a bejegyzés a "
                                                     "kimenő sorban vár (%2 db), a records sync küldi el"))
                  .arg(k.error)
                  .arg(k.waiting)
            : cliText("msgRecLost", QStringLiteral("a nyilvántartás nem érhető el (%1), és a kimenő sor "
                                                   "sem írható"))
                  .arg(k.error);
    std::fprintf(stderr, "%s\n", qPrintable(line));
}

QString askImei(ModuleSession& s, int limitMs) {
    if (!s.hasEngine()) return {};
    Engine& engine = s.engine();
    AsynComm32& port = s.port();
    // The engine lets the port go soon after its last command.
    if (!port.isOpen()) port.open();
    if (!port.isOpen()) return {};
    QString imei;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    // The lambda's connection is tied to this object, so it ends with the function and cannot
    // touch the local loop or imei afterwards.
    QObject guard; // the connections end with this exchange
    QObject::connect(&engine.maint, &MaintenanceState::finished, &guard,
                     [&](int code, bool ok, const QString&) {
                         // Finished signals of other commands are ignored. Only code 290 ends the
                         // wait early, and a failed one leaves imei empty.
                         if (code != 290) return;
                         if (ok) imei = engine.maint.imei.trimmed();
                         loop.quit();
                     });
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Cleared first, so a value left from an earlier exchange cannot pass as this one's answer.
    engine.maint.imei.clear();
    startImei(engine);
    limit.start(limitMs);
    loop.exec();
    // Reset whether the answer came or the limit ran out.
    engine.currentCommand = 0;
    // Back to the module's own GSM program, whatever the chip did.
    if (!port.isOpen()) port.open();
    if (port.isOpen()) {
        port.write(leavePassThroughFrame());
        QEventLoop settle;
        QTimer::singleShot(100, &settle, &QEventLoop::quit);
        settle.exec();
    }
    // Only 14 to 16 digits and nothing else count as an IMEI; an empty answer after a timeout, or
    // any other text, gives "".
    static const QRegularExpression digits(QStringLiteral("^[0-9]{14,16}$"));
    return digits.match(imei).hasMatch() ? imei : QString();
}

} // namespace kt::cli
