// End to end under what real lines do: ktsetuper-cli against ktsim whose answers now and then come
// late (--late: the line stays first in, first out, so the answer to the repeated request follows the
// late one), and whose module hears and answers only at its own rate (--strict-rate). Every transfer
// must end as it ends on a clean line: exit 0 and the same data, byte for byte.
#include "support/CliRunner.h"
#include "support/SimLog.h"
#include "support/SimProcess.h"
#include "support/VoiceFiles.h"

#include "support/ByteAssertions.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace kt;
using namespace kt::test;

namespace {

class LineConditions : public CliTest {
protected:
    CliRun cli(const QString& device, const QStringList& args) const {
        return runCli(QStringList{"--settings", settings, "--port", device, "--timeout", "10", "--start-dir",
                                  dir.path()} +
                          args,
                      {}, 180000);
    }
    // Runs `args` against a fresh ktsim started with `simArgs`; returns the run and ktsim's memory.
    std::pair<CliRun, QByteArray> run(const QStringList& simArgs, const QStringList& args) {
        const QString dump = path("dump.bin");
        QFile::remove(dump);
        SimProcess sim;
        const QString device = sim.start(simArgs + QStringList{"--dump", dump});
        EXPECT_FALSE(device.isEmpty());
        CliRun r = cli(device, args);
        sim.stop();
        return {r, readFile(dump)};
    }
};

struct ReadCase {
    const char* name;
    QStringList sim;  // the module
    QStringList args; // the command; OUT is replaced by the output file
    QString late = QStringLiteral("0.1:0.7");
};

// The command's arguments with OUT replaced by the output file.
QStringList replacingOut(QStringList args, const QString& out) {
    args.replaceInStrings("OUT", out);
    return args;
}

// Reads: the same command against a clean line and a late one writes the same file.
class LateReads : public LineConditions, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(LateReads, EndWithTheSameResultAsOnACleanLine) {
    const ReadCase& c = GetParam();
    const auto withOut = [&](const QString& out) { return replacingOut(c.args, out); };
    const auto [clean, cleanMemory] = run(c.sim, withOut(path("clean.out")));
    ASSERT_EQ(clean.exitCode, 0) << qPrintable(clean.err);
    const QString log = path("sim.jsonl");
    const QStringList late = c.sim + QStringList{"--late", c.late, "--seed", "5", "--log", log};
    const auto [r, memory] = run(late, withOut(path("late.out")));
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    const QByteArray expected = readFile(path("clean.out"));
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_TRUE(sameBytes(readFile(path("late.out")), expected));
    EXPECT_GE(SimLog(log).count("late"), 1) << "no answer was late: the run tested a clean line";
}

INSTANTIATE_TEST_SUITE_P(
    E2E, LateReads,
    ::testing::Values(
        // Configuration pages, the Contact ID table and the server blocks.
        ReadCase{"pages_contact_id_server_blocks",
                 {"--product", "74", "--firmware", "88"},
                 {"read", "OUT", "--tick-ms", "5"}},
        // 1,024 requests: fewer of them late.
        ReadCase{"byte_mode",
                 {"--product", "72", "--firmware", "70"},
                 {"read", "OUT", "--tick-ms", "5"},
                 "0.02:0.7"},
        ReadCase{"own_memory_list",
                 {"--product", "74", "--firmware", "88"},
                 {"own-list", "read", "OUT", "--tick-ms", "5"}},
        ReadCase{
            "sim_phone_book",
            {"--product", "74", "--firmware", "88", "--phonebook", "1=+36301:Egy;2=+36302:Ketto;3=+36303:H"},
            {"phonebook", "read", "OUT", "--tick-ms", "5"}},
        // 200 records at 256000 baud: a late answer of four records repeated would add rows.
        ReadCase{"event_log", {"--product", "74", "--firmware", "88", "--events", "200"}, {"log", "OUT"}},
        // Three pages: half of the answers late, so that some are.
        ReadCase{"signal_history",
                 {"--product", "74", "--firmware", "88", "--history", "700"},
                 {"history", "OUT"},
                 "0.5:0.7"}),
    [](const auto& info) { return std::string(info.param.name); });

// What a busy module and a loaded adapter do, where it bites: a module that answers every request in
// order, one answer now and then seconds late (a long KT-PARVINUS read at the normal tick, the event
// log at 256000 baud), a KT-LIN read through lost, corrupted and split answers on an unpaced line, and
// an answer time that rises during the read. Each ends as on a clean line, and ktsim's log shows that
// the fault happened.
struct BusyCase {
    const char* name;
    QStringList sim;   // the module
    QStringList line;  // what the line does
    QStringList args;  // the command; OUT is replaced by the output file
    const char* fault; // the kind of ktsim's log entry that shows it happened ("" for none)
};

class BusyModule : public LineConditions, public ::testing::WithParamInterface<BusyCase> {};

TEST_P(BusyModule, ReadsEndExactAndTheLogShowsTheFault) {
    const BusyCase& c = GetParam();
    const auto withOut = [&](const QString& out) { return replacingOut(c.args, out); };
    const auto [clean, cleanMemory] = run(c.sim, withOut(path("clean.out")));
    ASSERT_EQ(clean.exitCode, 0) << qPrintable(clean.err);
    const QString log = path("sim.jsonl");
    const auto [r, memory] = run(c.sim + c.line + QStringList{"--log", log}, withOut(path("busy.out")));
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    const QByteArray expected = readFile(path("clean.out"));
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_TRUE(sameBytes(readFile(path("busy.out")), expected));
    if (*c.fault) {
        EXPECT_GE(SimLog(log).count(c.fault), 1) << "no answer was " << c.fault;
    }
}

INSTANTIATE_TEST_SUITE_P(
    E2E, BusyModule,
    ::testing::Values(
        // About three of the 131 answers 3 s late, at the normal tick: every late one is asked again
        // and its repeats queue up behind it.
        BusyCase{"parvinus_answers_3s_late",
                 {"--product", "74", "--firmware", "88"},
                 {"--late", "0.02:3", "--seed", "4"},
                 {"read", "OUT"},
                 "late"},
        // 200 records at 256000 baud, 0.7 s late: a burst of answers to the repeats arrives at once.
        BusyCase{"event_log_answers_late_at_256000",
                 {"--product", "74", "--firmware", "88", "--events", "200"},
                 {"--late", "0.06:0.7", "--seed", "2"},
                 {"log", "OUT"},
                 "late"},
        BusyCase{"unpaced_lost_corrupted_in_pieces_seed_1",
                 {"--product", "72"},
                 {"--drop", "0.2", "--corrupt", "0.1", "--pieces", "0.5", "--seed", "1"},
                 {"read", "OUT", "--tick-ms", "5"},
                 "lost"},
        BusyCase{"unpaced_lost_corrupted_in_pieces_seed_3",
                 {"--product", "72"},
                 {"--drop", "0.2", "--corrupt", "0.1", "--pieces", "0.5", "--seed", "3"},
                 {"read", "OUT", "--tick-ms", "5"},
                 "lost"},
        // From answers at once to 0.6 s each during the read.
        BusyCase{"answer_time_rising",
                 {"--product", "72"},
                 {"--answer-time", "0:25:600"},
                 {"read", "OUT", "--tick-ms", "5"},
                 ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A configuration written over a late line arrives whole: the module's memory is the one a clean
// write leaves (page and byte mode, with the Contact ID table and the server blocks).
TEST_F(LineConditions, LateWritesLeaveTheSameMemory) {
    for (const auto& [product, firmware, late] :
         {std::tuple{74, 88, "0.1:0.7"}, std::tuple{72, 70, "0.02:0.7"}}) {
        SCOPED_TRACE(product);
        const QStringList sim{"--product", QString::number(product), "--firmware", QString::number(firmware)};
        const QString file = path("new.dat");
        ASSERT_EQ(runCli({"new", "--product", QString::number(product), file}).exitCode, 0);
        auto [clean, cleanMemory] = run(sim, {"write", file, "--tick-ms", "5"});
        ASSERT_EQ(clean.exitCode, 0) << qPrintable(clean.err);
        const QString log = path("sim.jsonl");
        auto [r, memory] = run(sim + QStringList{"--late", late, "--seed", "9", "--log", log},
                               {"write", file, "--tick-ms", "5"});
        ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
        EXPECT_GE(SimLog(log).count("late"), 1) << "no answer was late";
        // The clock the write ends with differs from run to run; it is not in the memory compared.
        ASSERT_EQ(memory.size(), cleanMemory.size());
        EXPECT_TRUE(sameBytes(memory, cleanMemory));
    }
}

struct UploadCase {
    const char* name;
    QStringList line;
};

// Voice upload and firmware download (with its voice menu) under late answers and under strict rates.
// At 256000 baud a block is repeated every 50 ms and the firmware download gives up after 30 sends, so
// the late answers come 0.4 s late: after several repeats, well within the limit on a loaded machine.
class Uploads : public LineConditions, public ::testing::WithParamInterface<UploadCase> {};

TEST_P(Uploads, LeaveTheModuleHoldingEverything) {
    const UploadCase& c = GetParam();
    const QStringList sim = QStringList{"--product", "74", "--firmware", "88"} + c.line;

    const QByteArray audio = patternAudio(40 * 256 + 77);
    ASSERT_TRUE(writeFile(path("v.wav"), makeWave(audio)));
    const auto [voice, voiceMemory] = run(sim, {"voice", "upload", "3", path("v.wav"), "--tick-ms", "5"});
    ASSERT_EQ(voice.exitCode, 0) << qPrintable(voice.err);
    const QByteArray expectedVoice = expectedVoiceMemory(audio, 247, 255);
    EXPECT_TRUE(sameBytes(voiceMemory.mid(0x400 * 256, expectedVoice.size()), expectedVoice));

    const QString store = path("firmware");
    ASSERT_TRUE(QDir().mkpath(store));
    const QByteArray image = generatedImage(150 * 256 + 9);
    ASSERT_TRUE(writeFile(store + "/firmware.ini", "[13]\nfile=image.hex\nversion=88\nlabel=t\n"));
    ASSERT_TRUE(writeFile(store + "/image.hex", imageText(image, 32)));
    const QByteArray menu = patternAudio(6 * 256 + 5);
    ASSERT_TRUE(writeFile(path("MENU_EN.wav"), makeWave(menu)));
    ASSERT_TRUE(writeFile(settings, ("[General]\nFirmwareDir=" + store + "\nLanguage=1\n").toUtf8()));
    const auto [fw, fwMemory] = run(sim, {"firmware", "download", "--tick-ms", "5"});
    ASSERT_EQ(fw.exitCode, 0) << qPrintable(fw.err);
    QByteArray expectedImage = image;
    expectedImage.resize(256 * 256, char(0xFF));
    EXPECT_TRUE(sameBytes(fwMemory.mid(0x3E00 * 256, expectedImage.size()), expectedImage));
    const QByteArray expectedMenu = expectedVoiceMemory(menu, 247, 4351);
    EXPECT_TRUE(sameBytes(fwMemory.mid(0x2000 * 256, expectedMenu.size()), expectedMenu));
}

INSTANTIATE_TEST_SUITE_P(E2E, Uploads,
                         ::testing::Values(UploadCase{"late", {"--late", "0.1:0.4", "--seed", "3"}},
                                           UploadCase{"strict_rate", {"--strict-rate"}},
                                           UploadCase{"strict_rate_late",
                                                      {"--strict-rate", "--late", "0.05:0.5"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Oversized images are refused with the limit named, before anything is sent.
TEST_F(LineConditions, OversizedVoiceAndFirmwareAreRefused) {
    const QByteArray audio = patternAudio(255 * 256 + 1);
    ASSERT_TRUE(writeFile(path("long.wav"), makeWave(audio)));
    const auto [voice, voiceMemory] = run({"--product", "74", "--firmware", "88"},
                                          {"voice", "upload", "2", path("long.wav"), "--tick-ms", "5"});
    EXPECT_EQ(voice.exitCode, 3);
    EXPECT_TRUE(voice.err.contains("255 blocks (65280")) << qPrintable(voice.err);

    const QString store = path("firmware");
    ASSERT_TRUE(QDir().mkpath(store));
    ASSERT_TRUE(writeFile(store + "/firmware.ini", "[13]\nfile=image.hex\nversion=88\nlabel=t\n"));
    ASSERT_TRUE(writeFile(store + "/image.hex", imageText(generatedImage(256 * 256 + 256), 32)));
    ASSERT_TRUE(writeFile(settings, ("[General]\nFirmwareDir=" + store + "\n").toUtf8()));
    const auto [fw, fwMemory] = run({"--product", "74", "--firmware", "88"},
                                    {"firmware", "download", "--no-voice-menu", "--tick-ms", "5"});
    EXPECT_EQ(fw.exitCode, 3);
    EXPECT_TRUE(fw.err.contains("256 blocks (65536")) << qPrintable(fw.err);
    EXPECT_EQ(fwMemory.mid(0x3E00 * 256, 256), QByteArray(256, char(0xFF))); // nothing was sent
}

} // namespace
