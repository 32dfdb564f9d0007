// End to end: `get` and `change` through ktsetuper-cli against ktsim. The module's memory before and
// after a change is compared byte by byte (only the named setting's bits may differ), and ktsim's
// traffic log shows which pages or bytes were read and written.
#include "support/CliRunner.h"
#include "support/SimLog.h"
#include "support/SimProcess.h"

#include "module/config/ImageCodec.h"

#include <QHash>
#include <gtest/gtest.h>

using namespace kt;

namespace {

constexpr std::uint8_t kPageRead = 0xF7, kBlock = 0xF6, kByteWrite = 0x01;
const QByteArray kPhone = "+36201234567";

int frameAddress(const QByteArray& f) {
    return std::uint8_t(f[0]) * 256 + std::uint8_t(f[2]);
}
// The page of a page read [0x00, 0xF7, low, high] or of a block frame [sum, 0xF6, high, low].
int framePage(const QByteArray& f) {
    return std::uint8_t(f[1]) == kPageRead ? std::uint8_t(f[2]) + 256 * std::uint8_t(f[3])
                                           : std::uint8_t(f[2]) * 256 + std::uint8_t(f[3]);
}
QList<QByteArray> framesOf(const test::SimLog& log, std::uint8_t function) {
    QList<QByteArray> out;
    for (const QByteArray& f : log.frames())
        if (f.size() >= 6 && std::uint8_t(f[1]) == function) out << f;
    return out;
}

class LiveChange : public test::CliTest {
protected:
    QStringList simArgs(int product, int firmware, const QStringList& more = {}) const {
        return QStringList{"--product", QString::number(product), "--firmware", QString::number(firmware)} +
               more;
    }
    // The factory memory of a module of this product and firmware.
    QByteArray factoryMemory(int product, int firmware) {
        const QString dump = path("factory.bin");
        test::SimProcess sim;
        const QString dev = sim.start(simArgs(product, firmware, {"--dump", dump}));
        EXPECT_FALSE(dev.isEmpty());
        // Asked once, ktsim serves: a stop now writes the dump.
        EXPECT_EQ(cli(dev, {"version"}).exitCode, 0);
        sim.stop();
        return test::readFile(dump);
    }
    test::CliRun cli(const QString& dev, const QStringList& args) const {
        return runCli(QStringList{"--settings", settings, "--port", dev, "--timeout", "5", "--lang", "1"} +
                      args + QStringList{"--tick-ms", "5"});
    }
};

struct Case {
    int product;
    int firmware;
};

class LiveChangeEveryProduct : public LiveChange, public ::testing::WithParamInterface<Case> {};

// Phone number 1 is kept from memory byte 256 as its digits and an 0xFF end mark; the module's memory
// after the change equals its memory before except that setting's bits, and only page 0x10 (byte
// mode: only the bytes that changed) was written.
TEST_P(LiveChangeEveryProduct, ChangesOnlyTheNamedBitsAndWritesOnlyWhatChanged) {
    const auto [product, firmware] = GetParam();
    const bool bytes = firmware < 73;
    const QByteArray before = factoryMemory(product, firmware);
    ASSERT_EQ(before.size(), 4 * 1024 * 1024);
    const QString memory = path("before.bin"), after = path("after.bin"), log = path("traffic.log");
    {
        QFile f(memory);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(before) == before.size());
    }
    test::SimProcess sim;
    const QString dev =
        sim.start(simArgs(product, firmware, {"--memory", memory, "--dump", after, "--log", log}));
    ASSERT_FALSE(dev.isEmpty());
    const test::CliRun c = cli(dev, {"change", "MaskEdit1=" + QString::fromLatin1(kPhone)});
    ASSERT_EQ(c.exitCode, 0) << c.err.toStdString();
    const test::CliRun g = cli(dev, {"get", "phone-numbers.phone-number-1", "MaskEdit2"});
    ASSERT_EQ(g.exitCode, 0) << g.err.toStdString();
    EXPECT_TRUE(g.out.startsWith("phone-numbers.phone-number-1=\"" + kPhone + "\"\nMaskEdit2="))
        << g.out.toStdString();
    sim.stop();

    const QByteArray now = test::readFile(after);
    ASSERT_EQ(now.size(), before.size());
    EXPECT_EQ(now.mid(256, kPhone.size() + 1), kPhone + char(0xFF));
    QHash<int, std::uint8_t> owned;
    for (const ImageBits& b : settingBits("MaskEdit1"))
        owned[b.address] |= b.mask;
    for (int a = 0; a < now.size(); ++a)
        ASSERT_EQ((std::uint8_t(now[a]) ^ std::uint8_t(before[a])) & ~owned.value(a), 0) << "memory " << a;

    const test::SimLog traffic(log);
    const QList<QByteArray> blocks = framesOf(traffic, kBlock), pageReads = framesOf(traffic, kPageRead);
    if (bytes) {
        EXPECT_TRUE(blocks.isEmpty());
        EXPECT_TRUE(pageReads.isEmpty());
        QList<int> written;
        for (const QByteArray& f : framesOf(traffic, kByteWrite))
            written << frameAddress(f);
        QList<int> expected; // the bytes whose value changed
        for (int a = 0; a < 1024; ++a)
            if (now[a] != before[a]) expected << a;
        EXPECT_EQ(written, expected);
        for (int own : {75, 254, 255})
            EXPECT_FALSE(written.contains(own)) << own;
    } else {
        ASSERT_EQ(blocks.size(), 1);
        EXPECT_EQ(framePage(blocks[0]), 0x10);
        EXPECT_EQ(blocks[0].mid(6 + 0, kPhone.size() + 1), kPhone + char(0xFF));
        EXPECT_TRUE(framesOf(traffic, kByteWrite).isEmpty());
        // A number set to a number keeps its recipient bits: the change reads page 0x10 and reads it
        // back after the write; `get` reads it once for both numbers.
        QList<int> read;
        for (const QByteArray& f : pageReads)
            read << framePage(f);
        EXPECT_EQ(read, (QList<int>{0x10, 0x10, 0x10}));
    }
}

INSTANTIATE_TEST_SUITE_P(E2E, LiveChangeEveryProduct,
                         ::testing::Values(Case{72, 70}, Case{72, 88}, Case{73, 70}, Case{73, 88},
                                           Case{74, 70}, Case{74, 88}, Case{75, 70}, Case{75, 88},
                                           Case{76, 70}, Case{76, 88}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return "product" + std::to_string(info.param.product) + "_firmware" +
                                    std::to_string(info.param.firmware);
                         });

TEST_F(LiveChange, NothingChangedWritesNothingAndADryRunOnlyTells) {
    const QString log = path("traffic.log");
    test::SimProcess sim;
    const QString dev = sim.start(simArgs(74, 88, {"--log", log}));
    ASSERT_FALSE(dev.isEmpty());
    const test::CliRun dry =
        cli(dev, {"change", "phone-numbers.phone-number-1=" + QString::fromLatin1(kPhone),
                  "IPCIM1=10.20.30.40", "--dry-run"});
    ASSERT_EQ(dry.exitCode, 0) << dry.err.toStdString();
    EXPECT_TRUE(dry.out.contains("would write: 0x10, 0x3500")) << dry.out.toStdString();
    EXPECT_TRUE(dry.out.contains("phone-numbers.phone-number-1: ")) << dry.out.toStdString();
    EXPECT_TRUE(dry.out.contains("IPCIM1: ")) << dry.out.toStdString();
    EXPECT_TRUE(dry.out.contains("-> \"10.20.30.40\"")) << dry.out.toStdString();
    ASSERT_EQ(cli(dev, {"change", "MaskEdit1=" + QString::fromLatin1(kPhone)}).exitCode, 0);
    const test::CliRun again = cli(dev, {"change", "MaskEdit1=" + QString::fromLatin1(kPhone)});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_TRUE(again.err.contains("nothing to change")) << again.err.toStdString();
    sim.stop();
    // One block in all: the first real change.
    EXPECT_EQ(framesOf(test::SimLog(log), kBlock).size(), 1);
    // The records know the module by its change alone: last action "change", and no version, since a
    // change is never kept as a whole configuration.
    const test::CliRun rec = runCli({"--settings", settings, "--lang", "1", "records", "modules"});
    ASSERT_EQ(rec.exitCode, 0) << rec.err.toStdString();
    const QStringList rows = rec.out.trimmed().split('\n');
    ASSERT_EQ(rows.size(), 1) << rec.out.toStdString();
    const QStringList cells = rows[0].split('\t');
    ASSERT_EQ(cells.size(), 7) << rows[0].toStdString();
    EXPECT_EQ(cells[5], "change");
    EXPECT_EQ(cells[6], "-");
}

TEST_F(LiveChange, AModuleThatStoresSomethingElseIsExit5NamingTheSetting) {
    test::SimProcess sim;
    const QString dev = sim.start(simArgs(73, 88, {"--store-fault", "258"}));
    ASSERT_FALSE(dev.isEmpty());
    const test::CliRun c = cli(dev, {"change", "MaskEdit1=" + QString::fromLatin1(kPhone)});
    EXPECT_EQ(c.exitCode, 5) << c.err.toStdString();
    EXPECT_TRUE(c.err.contains("MaskEdit1")) << c.err.toStdString();
    // Without the read-back nothing is compared.
    EXPECT_EQ(cli(dev, {"change", "MaskEdit1=+3630", "--no-verify"}).exitCode, 0);
}

TEST_F(LiveChange, RefusedNamesAndValuesNeverReachTheModule) {
    struct Refusal {
        QStringList args;
        int exitCode;
        QString text;
    };
    const QString log = path("traffic.log");
    test::SimProcess sim;
    const QString dev = sim.start(simArgs(72, 88, {"--log", log}));
    ASSERT_FALSE(dev.isEmpty());
    for (const Refusal& r :
         {Refusal{{"get", "phone-numbers.phone-numbr-1"}, 3, "phone-numbers.phone-number-1"},
          Refusal{{"change", "MaskEdit1"}, 1, "NAME=VALUE"},
          Refusal{{"change", "StringGrid2=[]"}, 3, "Contact ID"},
          Refusal{{"change", "ComboBox1=99"}, 3, "ComboBox1"}}) {
        const test::CliRun c = cli(dev, r.args);
        EXPECT_EQ(c.exitCode, r.exitCode) << r.args.join(' ').toStdString() << c.err.toStdString();
        EXPECT_TRUE(c.err.contains(r.text)) << c.err.toStdString();
    }
    sim.stop();
    EXPECT_TRUE(framesOf(test::SimLog(log), kBlock).isEmpty());
}

// Late, lost and corrupted answers: the change still ends exact. A module that goes away half-way
// ends it with exit 2 and says which pages were written by then.
TEST_F(LiveChange, UnderFieldFaultsAChangeEndsExactOrSaysWhatWasWritten) {
    const QString dump = path("faulty.bin");
    {
        test::SimProcess sim;
        const QString dev = sim.start(simArgs(
            74, 88,
            {"--drop", "0.2", "--corrupt", "0.1", "--late", "0.2:0.3", "--seed", "5", "--dump", dump}));
        ASSERT_FALSE(dev.isEmpty());
        const test::CliRun c =
            cli(dev, {"change", "MaskEdit1=" + QString::fromLatin1(kPhone), "IPCIM1=10.20.30.40"});
        EXPECT_EQ(c.exitCode, 0) << c.err.toStdString();
    }
    const QByteArray memory = test::readFile(dump);
    EXPECT_EQ(memory.mid(256, kPhone.size() + 1), kPhone + char(0xFF));
    EXPECT_EQ(memory.mid(0x3500B0, 12), QByteArray("10.20.30.40") + char(0xFF));

    // Where the first block goes: the module vanishes right after it.
    const QString log = path("clean.log");
    {
        test::SimProcess sim;
        const QString dev = sim.start(simArgs(74, 88, {"--log", log}));
        ASSERT_EQ(cli(dev, {"change", "MaskEdit1=+3611", "IPCIM1=10.1.1.1"}).exitCode, 0);
    }
    const QList<QByteArray> frames = test::SimLog(log).frames();
    qsizetype firstBlock = 0;
    while (firstBlock < frames.size() && std::uint8_t(frames[firstBlock][1]) != kBlock)
        ++firstBlock;
    ASSERT_LT(firstBlock, frames.size());
    test::SimProcess sim;
    const QString dev = sim.start(simArgs(74, 88, {"--vanish-after", QString::number(firstBlock + 2)}));
    const test::CliRun c = cli(dev, {"change", "MaskEdit1=+3611", "IPCIM1=10.1.1.1"});
    EXPECT_EQ(c.exitCode, 2) << c.err.toStdString();
    EXPECT_TRUE(c.err.contains("written before it stopped: 0x10")) << c.err.toStdString();
    EXPECT_FALSE(c.err.contains("0x3500")) << c.err.toStdString();
}

} // namespace
