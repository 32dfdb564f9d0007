#pragma once
// ktsim's traffic log (--log FILE): one JSON object per line for every unit the module takes from the
// line, in order: {"kind": "frame" | "at" | "sms", "baud": rate, "hex": bytes}, with "text" for AT
// lines and SMS texts. Tests read it to see what reached the module, not what the program believes.

#include <QCommandLineOption>
#include <QString>

class QCommandLineParser;
class QObject;

namespace kt::sim {

class SimModule;

QCommandLineOption trafficLogOption();

// Opens the log when the option is given (the file is owned by `owner`); false with `error` when the
// file cannot be written.
bool setUpTrafficLog(const QCommandLineParser& parser, SimModule& module, QObject* owner, QString* error);

} // namespace kt::sim
