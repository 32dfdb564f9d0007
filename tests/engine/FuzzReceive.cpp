// Fuzz target for the receive handling: any bytes, split anywhere, in any command.
//
// LLVMFuzzerTestOneInput takes the command from the first byte, and from the rest alternately a
// notification size and that many received bytes; a tick runs between notifications. Built without
// libFuzzer (KT_LIBFUZZER undefined), main() runs a bounded number of seeded random inputs, some of
// them built from real answers. The sanitizer build runs it as a test.
#include "../support/FakePort.h"
#include "form/Dialogs.h"
#include "form/Settings.h"
#include "link/Frame.h"
#include "module/config/ModuleData.h"
#include "module/engine/Engine.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace kt;

namespace {

// Commands that expect an answer, and idle.
constexpr int kCommands[] = {0, 5, 98, 99, 100, 101, 102, 104, 110, 111, 112, 114, 210};

class NoDialogs : public Dialogs {
public:
    void message(const QString&) override {}
    bool question(const QString&) override { return true; }
    std::optional<QString> inputBox(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    QString openFileName(const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&) override { return {}; }
};

struct World {
    QTemporaryDir dir;
    SettingsStore settings{dir.filePath("s.ini")};
    NoDialogs dialogs;
    ModuleData m;
    test::FakePort port;
    Engine engine{m, port, settings, dialogs};
    World() {
        m.confirmationsOff = true;
        port.open();
        engine.portActive = true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static World w; // one module window, as in the program
    Engine& e = w.engine;
    w.port.written.clear();
    w.m.productCode = 72 + data[0] / 16 % 6; // 72..77
    w.m.firmwareVersion = (data[0] & 0x80) ? 70 : 88;
    e.currentCommand = kCommands[data[0] % std::size(kCommands)];
    e.errorCount = 0;
    e.readBank = e.currentCommand == 5 ? 2 : 0;
    e.byteAddress = e.currentCommand == 5 ? 512 : 0;
    e.bytesRemaining = e.currentCommand == 5 ? 16 : 1024;
    e.blockIndex = e.currentCommand == 112 ? 0x3400 : e.currentCommand == 114 ? 0x3500 : 0;
    e.resetReceive();
    for (std::size_t i = 1; i < size;) {
        const std::size_t wanted = std::size_t(data[i]) * 16 + 1;
        ++i;
        const std::size_t n = std::min(wanted, size - i);
        w.port.inject(QByteArray(reinterpret_cast<const char*>(data + i), qsizetype(n)));
        i += n;
        e.adasTimer();
        // Every notification is drained and the buffer stays within its limits.
        if (w.port.bytesWaiting() != 0 || e.rxCount < 0 || e.rxCount > kRxBufferSize) std::abort();
    }
    return 0;
}

#ifndef KT_LIBFUZZER
namespace {

// A notification: random bytes, a page answer with its sum, or a reply frame, sometimes cut short.
QByteArray answer(QRandomGenerator& rng) {
    QByteArray b;
    switch (rng.bounded(4)) {
    case 0: {
        b.resize(int(rng.bounded(1, 300)));
        for (char& c : b)
            c = char(rng.bounded(256));
        break;
    }
    case 1: {
        int sum = 0;
        for (int i = 0; i < 256; ++i) {
            b += char(rng.bounded(256));
            sum += std::uint8_t(b.back());
        }
        b += char(sum & 0xFF);
        break;
    }
    case 2:
        b = buildFrame(0xAB, std::uint8_t(rng.bounded(256)), std::uint8_t(rng.bounded(256)),
                       std::uint8_t(rng.bounded(256)));
        break;
    default:
        b = QByteArray(1, char(rng.bounded(256)));
        break;
    }
    if (rng.bounded(5) == 0) b.truncate(int(rng.bounded(b.size() + 1)));
    return b;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 1000;
    QRandomGenerator rng(argc > 2 ? quint32(std::atoi(argv[2])) : 20130601u);
    for (int run = 0; run < runs; ++run) {
        QByteArray input(1, char(rng.bounded(256)));
        const int notifications = int(rng.bounded(1, 40));
        for (int k = 0; k < notifications; ++k) {
            QByteArray a = rng.bounded(10) == 0 ? QByteArray(int(rng.bounded(2001, 4000)), 'x') : answer(rng);
            a.truncate(255 * 16 + 1);
            // The size byte gives (size - 1) / 16 whole steps; pad the bytes to that length.
            const int steps = (int(a.size()) + 14) / 16;
            a.resize(steps * 16 + 1, char(0xFF));
            input += char(steps);
            input += a;
        }
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.constData()),
                               std::size_t(input.size()));
    }
    std::printf("%d inputs\n", runs);
    return 0;
}
#endif
