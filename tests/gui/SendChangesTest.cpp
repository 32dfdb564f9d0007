// "Send changes" in the module window, offscreen, with the engine on a fake port: only the pages that
// differ from the window's last read or write go out, they are read back, the status bar counts them,
// and the button is off whenever the window does not know what the module holds.
#include "form/Dialogs.h"
#include "form/Settings.h"
#include "gui/ModuleWindow.h"
#include "module/config/ImageCodec.h"
#include "module/config/ModuleData.h"
#include "module/engine/Engine.h"
#include "support/FakePort.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kt;

namespace {

constexpr std::uint8_t kBlock = 0xF6, kPageRead = 0xF7;

class SendChangesTest : public ::testing::Test {
protected:
    SendChangesTest() {
        m.productCode = 72;
        m.firmwareVersion = 88;
        m.confirmationsOff = true;
        bindImageCodec(engine);
        window.setEngine(&engine);
    }
    ~SendChangesTest() override { window.setEngine(nullptr); }

    // The window read the module: its image is what the module holds.
    void readDone() {
        EncodeImage(m);
        emit engine.fullReadDone();
    }
    bool buttonOn() const {
        const auto* b = window.findChild<QPushButton*>("BitBtn21");
        return b && b->isEnabled() && m.form.enabled("BitBtn21");
    }
    // Runs the engine's ticks, answering each block with its acknowledgement and each page read with
    // the page last written, until it is idle; returns every frame sent.
    QList<QByteArray> runToEnd() {
        QByteArray lastPage;
        for (int i = 0; i < 200 && engine.currentCommand != 0; ++i) {
            const qsizetype before = port.written.size();
            engine.waitTicks = 0;
            engine.adasTimer();
            for (qsizetype k = before; k < port.written.size(); ++k) {
                const QByteArray f = port.written[k];
                if (std::uint8_t(f[1]) == kBlock) {
                    lastPage = f.mid(6, 256);
                    port.inject(f.left(1));
                } else if (std::uint8_t(f[1]) == kPageRead) {
                    int sum = 0;
                    for (char c : lastPage)
                        sum += std::uint8_t(c);
                    port.inject(lastPage + char(sum & 0xFF));
                }
            }
        }
        return port.written;
    }

    QTemporaryDir dir;
    SettingsStore settings{dir.filePath("settings.ini")};
    ModuleData m;
    ScriptedDialogs dialogs;
    test::FakePort port;
    Engine engine{m, port, settings, dialogs};
    gui::ModuleWindow window{m, dialogs, nullptr};
};

} // namespace

TEST_F(SendChangesTest, SendsOnlyTheChangedPageAndReadsItBack) {
    m.form.setText("MaskEdit1", "+3611");
    EXPECT_FALSE(buttonOn()); // nothing read or written yet
    m.form.click("BitBtn21");
    EXPECT_TRUE(port.written.isEmpty());

    readDone();
    ASSERT_TRUE(buttonOn());
    // Phone number 1 (from byte 256, configuration page 0x10) changes; its recipients stay.
    m.form.setText("MaskEdit1", "+3622");
    m.form.click("BitBtn21");
    const QList<QByteArray> frames = runToEnd();
    QList<QByteArray> blocks, reads;
    for (const QByteArray& f : frames)
        (std::uint8_t(f[1]) == kBlock ? blocks : reads) << f;
    ASSERT_EQ(blocks.size(), 1);
    EXPECT_EQ(std::uint8_t(blocks[0][2]), 0x00);
    EXPECT_EQ(std::uint8_t(blocks[0][3]), 0x10);
    EXPECT_EQ(blocks[0].mid(6, 6), QByteArray("+3622") + char(0xFF));
    ASSERT_EQ(reads.size(), 1);
    EXPECT_EQ(reads[0].left(4), QByteArray::fromHex("00f71000"));
    EXPECT_EQ(engine.panel(3), "Változások elküldve: 1 lap írva.");
    EXPECT_TRUE(buttonOn());

    // What was sent is the new baseline: nothing more to send.
    port.written.clear();
    m.form.click("BitBtn21");
    EXPECT_TRUE(port.written.isEmpty());
    EXPECT_EQ(engine.panel(3), "Nincs elküldendő változás.");
}

TEST_F(SendChangesTest, OffAfterAFailedTransferALostPortOrAnotherModule) {
    const std::function<void()> losses[] = {
        [&] { emit engine.transferFinished(false, "ERROR Communication"); },
        [&] {
            port.open();
            port.unplug();
        },
        [&] { // another firmware answered the version query on this port
            m.firmwareVersion = 90;
            emit engine.versionReceived(90);
        },
        [&] { // another product
            m.productCode = 73;
            emit engine.versionReceived(m.firmwareVersion);
        },
    };
    for (const auto& lose : losses) {
        m.productCode = 72;
        m.firmwareVersion = 88;
        readDone();
        ASSERT_TRUE(buttonOn());
        emit engine.versionReceived(88); // the same module again keeps it
        EXPECT_TRUE(buttonOn());
        lose();
        EXPECT_FALSE(buttonOn());
        m.form.setText("MaskEdit1", "+3699");
        port.written.clear();
        m.form.click("BitBtn21");
        EXPECT_TRUE(port.written.isEmpty());
    }
}
