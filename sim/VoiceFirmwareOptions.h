#pragma once
// ktsim's options for voice upload and firmware download: the processor and boot numbers of the
// identification answer, and a wrong raw-block answer for testing.

#include <QCommandLineOption>
#include <QList>
#include <QString>

class QCommandLineParser;

namespace kt::sim {

class SimModule;

QList<QCommandLineOption> voiceFirmwareOptions();

// Installs the voice and firmware handlers as the options say; false with `error` for a bad value.
bool setUpVoiceFirmware(const QCommandLineParser& parser, SimModule& module, QString* error);

} // namespace kt::sim
