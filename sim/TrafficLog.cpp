/*
 * Adds --log. setUpTrafficLog opens the file and installs a trafficLog callback on the module that
 * writes one compact JSON object and a newline per unit. logUnit calls the callback only for
 * non-empty units and passes the current line rate.
 */
#include "TrafficLog.h"

#include "SimModule.h"

#include <QCommandLineParser>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace kt::sim {

QCommandLineOption trafficLogOption() {
    return {"log", "Write every frame and AT line received to FILE, one JSON object per line.", "FILE"};
}

bool setUpTrafficLog(const QCommandLineParser& parser, SimModule& module, QObject* owner, QString* error) {
    if (!parser.isSet(QStringLiteral("log"))) return true;
    // The callback keeps a raw pointer to a file that `owner` deletes, so logging works only while
    // `owner` lives.
    auto* file = new QFile(parser.value(QStringLiteral("log")), owner);
    // Truncate makes each run start with an empty log.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = QStringLiteral("cannot write the log %1").arg(file->fileName());
        return false;
    }
    module.trafficLog = [file](const char* kind, const QByteArray& bytes, int lineBaud, int delayMs) {
        QJsonObject o{{"kind", QString::fromLatin1(kind)},
                      {"baud", lineBaud},
                      {"hex", QString::fromLatin1(bytes.toHex())}};
        if (qstrcmp(kind, "at") == 0 || qstrcmp(kind, "sms") == 0)
            o.insert("text", QString::fromLatin1(bytes));
        // "ms" appears only when a delay was given; the default -1 leaves it out.
        if (delayMs >= 0) o.insert("ms", delayMs);
        file->write(QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
        file->flush(); // readable while ktsim runs
    };
    return true;
}

} // namespace kt::sim
