#pragma once
// Reads ktsim's traffic log (--log FILE): what reached the module, in order, each unit with the line
// rate it came at. Tests assert on it to see what the program really sent.

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <algorithm>
#include <gtest/gtest.h>

namespace kt::test {

struct SimUnit {
    QString kind; // "frame", "at" or "sms"; for line events "late", "lost", "noise" or "dropped"
    QByteArray bytes;
    int baud = 0;
    int delayMs = -1; // how late a "late" answer was sent
};

// A log that is missing, empty or unreadable fails the test that reads it: an empty list would let "nothing
// was sent" pass when nothing was logged. A test that shows that a run sent nothing first lets the
// module log something (an identification), then compares what follows.
class SimLog {
public:
    explicit SimLog(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "ktsim's traffic log is missing: " << path.toStdString();
            return;
        }
        QList<QByteArray> lines = f.readAll().split('\n');
        lines.removeLast(); // empty, or a line ktsim is still writing
        for (const QByteArray& line : lines) {
            if (line.isEmpty()) continue;
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (!o.contains("kind") || !o.contains("hex")) {
                ADD_FAILURE() << "not a line of ktsim's traffic log: " << line.toStdString();
                continue;
            }
            SimUnit u{o.value("kind").toString(), QByteArray::fromHex(o.value("hex").toString().toLatin1()),
                      o.value("baud").toInt(), o.value("ms").toInt(-1)};
            const bool lineEvent =
                u.kind == "late" || u.kind == "lost" || u.kind == "noise" || u.kind == "dropped";
            (lineEvent ? events : units).append(u);
        }
        if (units.isEmpty()) ADD_FAILURE() << "ktsim's traffic log is empty: " << path.toStdString();
    }
    // What reached the module, in order.
    QList<SimUnit> units;
    // What the line did, in order: answers sent late or lost, input the module threw away.
    QList<SimUnit> events;
    qsizetype count(const QString& kind) const {
        return std::count_if(events.cbegin(), events.cend(),
                             [&](const SimUnit& u) { return u.kind == kind; });
    }

    QList<QByteArray> of(const QString& kind) const {
        QList<QByteArray> out;
        for (const SimUnit& u : units)
            if (u.kind == kind) out.append(u.bytes);
        return out;
    }
    QList<QByteArray> frames() const { return of("frame"); }
    QList<QByteArray> atLines() const { return of("at"); }
    // Position of the first unit of `kind` equal to `bytes` at or after `from` (-1 when none).
    qsizetype find(const QString& kind, const QByteArray& bytes, qsizetype from = 0) const {
        for (qsizetype i = from; i < units.size(); ++i)
            if (units[i].kind == kind && units[i].bytes == bytes) return i;
        return -1;
    }
};

} // namespace kt::test
