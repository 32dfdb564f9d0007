/*
 * Defines ktsim's transfer-side options and turns them into a module setup. setUpTransferSide
 * installs the status and clock handlers, parses the fault options into a FaultOptions and fills
 * the status record. It then refuses unusable values, creates LineFaults only when some fault is
 * asked for, and arranges a memory dump at quit. Plain number parses are recorded in the ok array
 * and checked together under one message. --pieces and --answer-time are checked where they are
 * parsed, each with its own message.
 */
#include "TransferOptions.h"

#include "LineFaults.h"
#include "PtyServer.h"
#include "SimModule.h"
#include "SimTransfer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

namespace kt::sim {

namespace {

// Each default is a value that means no fault, so an option that is not given still parses.
const QCommandLineOption kDrop("drop", "Drop each reply with probability P (0..1).", "P", "0");
const QCommandLineOption kCorrupt("corrupt", "Corrupt the check byte of each reply with probability P.", "P",
                                  "0");
const QCommandLineOption kStray("stray", "Add stray bytes around each reply with probability P.", "P", "0");
const QCommandLineOption kChunk("chunk", "Send replies in chunks of N bytes.", "N", "0");
const QCommandLineOption kPieces("pieces",
                                 "Send each reply with probability P in random pieces of 1-5 bytes, 1-12 ms "
                                 "apart (an unpaced line, as a USB adapter under load delivers).",
                                 "P", "0");
const QCommandLineOption
    kAnswerTime("answer-time",
                "The module takes MS before each answer, RISE ms more with every answer, "
                "up to MAX ms (0: no limit).",
                "MS[:RISE[:MAX]]");
const QCommandLineOption kSilent("silent", "Answer nothing at all.");
// The default -1 means never.
const QCommandLineOption kSilentAfter("silent-after", "Answer nothing once N frames have arrived.", "N",
                                      "-1");
const QCommandLineOption kVanishAfter("vanish-after", "Close the pseudo-terminal once N frames have arrived.",
                                      "N", "-1");
const QCommandLineOption kSeed("seed", "Seed of the fault choices (same seed, same faults).", "S", "1");
const QCommandLineOption kPace("pace", "Deliver each reply after the wire time of its request and itself.");
const QCommandLineOption kStatus("status", "The 16-byte status record, as 32 hex digits.", "HEX");
const QCommandLineOption kDump("dump", "Write the module memory to FILE when ktsim stops.", "FILE");

// "MS[:RISE[:MAX]]" in milliseconds, each 0 or more; false when the text is not that form.
bool parseAnswerTime(const QString& text, FaultOptions* f) {
    // Example: "200:50:1000" gives 200, 50 and 1000; "200" gives 200, 0 and 0. "1:2:3:4", a
    // negative part or a part above 600000 is refused.
    const QStringList parts = text.split(':');
    if (parts.size() > 3) return false;
    int values[3] = {0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        values[i] = parts[i].toInt(&ok);
        if (!ok || values[i] < 0 || values[i] > 600000) return false;
    }
    // f is written only after every part has passed, so a refused text leaves f untouched.
    f->answerMs = values[0];
    f->answerRiseMs = values[1];
    f->answerMaxMs = values[2];
    return true;
}

} // namespace

QList<QCommandLineOption> transferOptions() {
    return {kDrop,        kCorrupt,     kStray, kChunk, kPieces, kAnswerTime, kSilent,
            kSilentAfter, kVanishAfter, kSeed,  kPace,  kStatus, kDump};
}

bool setUpTransferSide(const QCommandLineParser& parser, SimModule& module, PtyServer& server,
                       QCoreApplication& app, QString* error) {
    // The handlers are installed before any check, so they stay on the module even when setup
    // fails.
    auto state = installTransferHandlers(module);
    // Slots 0-3 are drop, corrupt, stray and chunk; 4 silent-after, 5 vanish-after, 6 seed, 7
    // status.
    bool ok[8];
    FaultOptions f;
    f.dropProbability = parser.value(kDrop).toDouble(&ok[0]);
    f.corruptProbability = parser.value(kCorrupt).toDouble(&ok[1]);
    f.strayProbability = parser.value(kStray).toDouble(&ok[2]);
    f.chunkSize = parser.value(kChunk).toInt(&ok[3]);
    bool piecesOk = false;
    f.piecesProbability = parser.value(kPieces).toDouble(&piecesOk);
    if (!piecesOk || f.piecesProbability < 0 || f.piecesProbability > 1) {
        *error = QStringLiteral("--pieces takes a probability from 0 to 1");
        return false;
    }
    if (parser.isSet(kAnswerTime) && !parseAnswerTime(parser.value(kAnswerTime), &f)) {
        *error = QStringLiteral("--answer-time takes MS[:RISE[:MAX]], milliseconds of 0 or more");
        return false;
    }
    // --silent overrides --silent-after with 0, so answering stops from the first frame. Its slot
    // is set by hand because no number was parsed.
    f.silentAfterFrames = parser.isSet(kSilent) ? 0 : parser.value(kSilentAfter).toInt(&ok[4]);
    if (parser.isSet(kSilent)) ok[4] = true;
    f.vanishAfterFrames = parser.value(kVanishAfter).toInt(&ok[5]);
    f.seed = parser.value(kSeed).toUInt(&ok[6]);
    f.pace = parser.isSet(kPace);
    if (!parseRealLineOptions(parser, &f.line, error)) return false;
    // Only a --status value of the wrong length can clear slot 7.
    ok[7] = true;
    if (!parser.isSet(kStatus)) {
        // A module at rest: inputs 1 and 3 closed, on its home network, no GSM error, signal 21, power
        // present, memory good, clock 18:40, 23 °C.
        const std::array<std::uint8_t, 16> idle{0x05, 1,  0, 21, 0x82, '1', '8',  '4',
                                                '0',  23, 0, 0,  0,    0,   0xFF, 0};
        state->status = idle;
    } else {
        const QByteArray status = QByteArray::fromHex(parser.value(kStatus).toLatin1());
        // Exactly 16 bytes are required. On any other length the record stays as it was and the
        // check below refuses the option.
        ok[7] = status.size() == 16;
        for (int i = 0; ok[7] && i < 16; ++i)
            state->status[size_t(i)] = std::uint8_t(status[i]);
    }
    for (bool b : ok)
        if (!b) {
            *error = QStringLiteral("--drop/--corrupt/--stray take probabilities, --chunk/--silent-after/"
                                    "--vanish-after/--seed numbers, --status 32 hex digits");
            return false;
        }
    // Values that parse but mean nothing are refused as well.
    const auto probability = [](double p) { return p >= 0 && p <= 1; };
    if (!probability(f.dropProbability) || !probability(f.corruptProbability) ||
        !probability(f.strayProbability)) {
        *error = QStringLiteral("--drop, --corrupt and --stray take probabilities from 0 to 1");
        return false;
    }
    // -1 stays allowed for --silent-after and --vanish-after because it means off.
    if (f.chunkSize < 0 || f.silentAfterFrames < -1 || f.vanishAfterFrames < -1) {
        *error = QStringLiteral("--chunk, --silent-after and --vanish-after take counts of 0 or more");
        return false;
    }
    // With none of these set, no LineFaults object is made.
    const bool anyFault = f.dropProbability > 0 || f.corruptProbability > 0 || f.strayProbability > 0 ||
                          f.chunkSize > 0 || f.piecesProbability > 0 || f.answerMs > 0 ||
                          f.answerRiseMs > 0 || f.silentAfterFrames >= 0 || f.vanishAfterFrames >= 0 ||
                          f.pace || f.line.lateProbability > 0 || f.line.strictRate;
    if (anyFault) {
        // Parented to app, so app deletes it.
        auto* faults = new LineFaults(server, module, f, &app);
        // Queued, so quit runs from the event loop after the vanished signal has been handled.
        QObject::connect(faults, &LineFaults::vanished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    }
    if (parser.isSet(kDump)) {
        const QString path = parser.value(kDump);
        // Captures the module by reference, so the module must live until aboutToQuit. The whole 4
        // MiB memory is written.
        QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, [path, &module] {
            // QSaveFile replaces the target only on commit. If open fails, nothing is written and
            // no error is reported.
            QSaveFile out(path);
            if (out.open(QIODevice::WriteOnly)) {
                out.write(module.memory());
                out.commit();
            }
        });
    }
    return true;
}

} // namespace kt::sim
