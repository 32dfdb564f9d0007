/*
 * Adds --store-fault. After the other handlers are installed, setUpStoreFault replaces the
 * byte-write (0x01) and block-write (0xF6) handlers with wrappers. Each wrapper calls the previous
 * handler, then inverts one memory byte if the write covered it. The inner handler stores first
 * and the flip comes after, so memory holds the complement while the acknowledgement is the one
 * the inner handler produced.
 */
#include "StoreFault.h"

#include "SimModule.h"

#include <QCommandLineParser>

namespace kt::sim {

namespace {

const QCommandLineOption kStoreFault("store-fault",
                                     "Acknowledge writes normally but store the byte at memory ADDR inverted "
                                     "(decimal or 0x hex, in the layout of --dump).",
                                     "ADDR");

} // namespace

QList<QCommandLineOption> storeFaultOptions() {
    return {kStoreFault};
}

bool setUpStoreFault(const QCommandLineParser& parser, SimModule& module, QString* error) {
    if (!parser.isSet(kStoreFault)) return true;
    bool ok = false;
    // Base 0 reads "512" as decimal, "0x200" as hex (also 512) and a leading 0 as octal.
    const int address = parser.value(kStoreFault).toInt(&ok, 0);
    if (!ok || address < 0 || address >= SimModule::kMemorySize) {
        *error = QStringLiteral("--store-fault takes a memory address below %1").arg(SimModule::kMemorySize);
        return false;
    }
    // After the write has been stored, the one cell flips; the answer is the one the write earned.
    const auto wrap = [&module, address](std::uint8_t function, auto covers) {
        // The copy wraps whatever was installed before. With no earlier handler, inner.answer is
        // empty and the wrapper never answers or flips.
        const SimModule::FrameHandler inner = module.handler(function);
        module.setHandler(function,
                          {inner.length, [inner, address, covers](SimModule& m, const QByteArray& f) {
                               const QByteArray answer = inner.answer ? inner.answer(m, f) : QByteArray();
                               // An empty answer means the write was refused (a block with a wrong
                               // sum), so nothing flips. Every accepted write that covers the cell
                               // stores and flips again.
                               if (!answer.isEmpty() && covers(f))
                                   m.memory()[address] = char(~std::uint8_t(m.memory()[address]));
                               return answer;
                           }});
    };
    wrap(0x01,
         [address](const QByteArray& f) { return std::uint8_t(f[0]) * 256 + std::uint8_t(f[2]) == address; });
    wrap(0xF6, [address](const QByteArray& f) {
        // The page is read high byte then low byte, as blockWrite does, so the covered range
        // matches where the block was stored.
        const int offset = SimModule::pageOffset((std::uint8_t(f[2]) << 8) | std::uint8_t(f[3]));
        return offset >= 0 && address >= offset && address < offset + 256;
    });
    return true;
}

} // namespace kt::sim
