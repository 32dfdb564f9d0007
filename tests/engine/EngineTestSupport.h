#pragma once
// Fixture of the engine tests: the module window's data, a fake port, scripted dialogs, a settings
// file of its own, and a small module on the far end of the fake port that answers every frame the
// engine writes. Tests drive the tick and the receive entry directly; nothing waits on the clock.

#include "../support/FakePort.h"
#include "form/Dialogs.h"
#include "form/Settings.h"
#include "link/Frame.h"
#include "module/config/ModuleData.h"
#include "module/engine/Engine.h"
#include "module/engine/PageMap.h"
#include "support/ByteAssertions.h"
#include "support/LineClock.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace kt::test {

// The module side of the protocol, kept minimal: byte reads (banks 0 and 2) and writes, page reads,
// block writes with their one-byte acknowledgement, the version query and the clock frame.
struct Responder {
    QByteArray memory = QByteArray(kImageSize, '\0');
    std::array<std::uint8_t, 16> status{};
    int firmware = 88;
    bool silent = false;
    QList<QByteArray> frames; // every frame answered (or ignored while silent)

    static QByteArray reply(int b1, int b2, int b3) {
        return buildFrame(0xAB, std::uint8_t(b1), std::uint8_t(b2), std::uint8_t(b3));
    }

    QByteArray answer(const QByteArray& f) {
        frames << f;
        if (silent || f.size() < 6) return {};
        const auto u = [&](int i) { return int(std::uint8_t(f[i])); };
        if (u(1) == 0xF6 && f.size() == kBlockFrameSize) { // block write
            const int page = u(2) << 8 | u(3);
            const bool config = u(2) == 0 && u(3) % 0x10 == 0 && u(3) <= 0x60;
            const int offset = imageOffsetOfPage(page, config ? PageArea::Configuration : PageArea::Memory);
            memory.replace(offset, kPageSize, f.mid(6, kPageSize));
            return f.left(1);
        }
        if (u(1) == 0xF7) { // page read
            const int page = u(3) << 8 | u(2);
            const bool config = page % 0x10 == 0 && page <= 0x60;
            QByteArray data = memory.mid(
                imageOffsetOfPage(page, config ? PageArea::Configuration : PageArea::Memory), kPageSize);
            int sum = 0;
            for (char c : data)
                sum += std::uint8_t(c);
            return data + char(sum & 0xFF);
        }
        if (u(1) == 0xFC && f.size() == 18) return reply(0xAA, 0, 0);
        const int address = u(0) << 8 | u(2);
        if (u(1) == 0 && address == 254) return reply(0, 0xFE, firmware);
        if (u(1) == 0) return reply(0, u(2), std::uint8_t(memory[address]));
        if (u(1) == 2) return reply(2, u(2), status[size_t((address - 512) & 15)]);
        if (u(1) == 1) {
            memory[address] = f[3];
            return reply(1, u(2), u(3));
        }
        return {};
    }
};

class EngineFixture : public ::testing::Test {
protected:
    QTemporaryDir dir;
    SettingsStore settings{dir.filePath("settings.ini")};
    ScriptedDialogs dialogs;
    ModuleData m;
    FakePort port;
    Engine e{m, port, settings, dialogs};
    Responder module;
    QList<std::pair<bool, QString>> finished;
    int answered = 0; // frames of port.written already answered

    EngineFixture() {
        useSteppingLineClock(e);
        QObject::connect(&e, &Engine::transferFinished, [this](bool ok, const QString& text) {
            finished.append({ok, text});
        });
        e.clock = [] { return QDateTime(QDate(2026, 12, 13), QTime(18, 41, 5)); };
        m.confirmationsOff = true;
        m.pendingAction = 255;
    }

    // Answers every frame written since the last call, until the engine writes nothing more.
    void answerAll() {
        while (answered < port.written.size()) {
            const QByteArray a = module.answer(port.written[answered++]);
            if (!a.isEmpty()) port.inject(a);
        }
    }
    // Ticks (answering after each) until the engine is idle and a transfer has finished, or maxTicks.
    int runToEnd(int maxTicks = 20000) {
        int ticks = 0;
        const auto before = finished.size();
        while (ticks < maxTicks && !(e.currentCommand == 0 && finished.size() > before)) {
            e.adasTimer();
            answerAll();
            ++ticks;
        }
        return ticks;
    }
    // Ticks until the engine writes a new frame (at most maxTicks); returns the ticks taken.
    int tickUntilSent(int maxTicks = 200) {
        const auto n = port.written.size();
        int ticks = 0;
        while (port.written.size() == n && ticks < maxTicks) {
            e.adasTimer();
            ++ticks;
        }
        return ticks;
    }
    static int fn(const QByteArray& f) { return std::uint8_t(f[1]); }
    static int addr(const QByteArray& f) { return std::uint8_t(f[0]) << 8 | std::uint8_t(f[2]); }
    // Page numbers of the page reads / block writes sent, in order.
    QList<int> pagesRead() const {
        QList<int> p;
        for (const QByteArray& f : port.written)
            if (fn(f) == 0xF7) p << (std::uint8_t(f[3]) << 8 | std::uint8_t(f[2]));
        return p;
    }
    QList<int> blocksWritten() const {
        QList<int> p;
        for (const QByteArray& f : port.written)
            if (fn(f) == 0xF6) p << (std::uint8_t(f[2]) << 8 | std::uint8_t(f[3]));
        return p;
    }
    QList<int> bytesWritten() const {
        QList<int> a;
        for (const QByteArray& f : port.written)
            if (f.size() == 6 && fn(f) == 1) a << addr(f);
        return a;
    }
};

} // namespace kt::test
