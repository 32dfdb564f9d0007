/*
 * Declares the three voice and firmware options as file-local QCommandLineOption constants and,
 * once the command line is parsed, copies their values into the state that
 * installVoiceFirmwareHandlers returns for the module. voiceFirmwareOptions() must reach the
 * parser before it processes the arguments, because setUpVoiceFirmware reads the same option
 * objects back.
 */
#include "VoiceFirmwareOptions.h"

#include "SimModule.h"
#include "SimVoiceFirmware.h"

#include <QCommandLineParser>

namespace kt::sim {

namespace {
// -1 is the default and the only negative value the range check below accepts for the processor
// code.
const QCommandLineOption
    kProcessor("processor", "Processor code of the identification answer (10, 11, 12; default by product).",
               "P", "-1");
const QCommandLineOption kBoot("boot", "Boot loader number of the identification answer.", "N", "1");
const QCommandLineOption kWrongRawAnswer("wrong-raw-answer",
                                         "Answer raw block N (0-based) with a wrong number.", "N", "-1");
} // namespace

QList<QCommandLineOption> voiceFirmwareOptions() {
    return {kProcessor, kBoot, kWrongRawAnswer};
}

bool setUpVoiceFirmware(const QCommandLineParser& parser, SimModule& module, QString* error) {
    auto state = installVoiceFirmwareHandlers(module);
    bool ok1 = false, ok2 = false, ok3 = false;
    state->processor = parser.value(kProcessor).toInt(&ok1);
    state->boot = parser.value(kBoot).toInt(&ok2);
    state->wrongAnswerAt = parser.value(kWrongRawAnswer).toInt(&ok3);
    // The handlers are installed before this check, so a false return leaves them on the module.
    // For example, --boot 300 parses but fails the 0 to 255 range, and --wrong-raw-answer -2 fails
    // the -1 floor.
    if (!ok1 || !ok2 || !ok3 || state->processor < -1 || state->processor > 255 || state->boot < 0 ||
        state->boot > 255 || state->wrongAnswerAt < -1) {
        *error = QStringLiteral("--processor, --boot and --wrong-raw-answer take numbers (0 to 255)");
        return false;
    }
    return true;
}

} // namespace kt::sim
