/*
 * Implements the simulated module's byte protocol. The constructor fills the handler table with
 * byte read, byte write, block write and page read. receive() sends incoming bytes through, in
 * order, the rate filter, pass-through, raw-block mode and the header-based frame parser, and
 * joins every answer into one result. Unparsed bytes stay in m_rx between calls, so a frame may
 * arrive in pieces; flushPartial() drops them and ends raw-block mode. The memory handlers share
 * m_memory: byte access addresses it directly, and page access goes through pageOffset().
 */
#include "SimModule.h"

#include "link/Frame.h"

#include <utility>

namespace kt::sim {

// A request carries the address high byte first; a reply carries 0xAB in that place.
QByteArray replyFrame(std::uint8_t function, std::uint8_t addressLow, std::uint8_t value) {
    return buildFrame(0xAB, function, addressLow, value);
}

// Memory starts with every byte 0xFF, so areas never loaded or written read back as 0xFF.
SimModule::SimModule(int productCode_, int firmware_)
    : productCode(productCode_), firmware(firmware_), m_memory(kMemorySize, char(0xFF)) {
    // Turns a member function pointer into an Answer, so built-in and added handlers share one
    // callable type in the table.
    const auto bind = [](QByteArray (SimModule::*fn)(const QByteArray&)) {
        return [fn](SimModule& m, const QByteArray& f) { return (m.*fn)(f); };
    };
    // Byte and page access use six-byte frames; a block write is the six-byte header plus 256
    // payload bytes (262).
    setHandler(0x00, {6, bind(&SimModule::readByte)});
    setHandler(0x01, {6, bind(&SimModule::writeByte)});
    setHandler(0xF6, {kBlockFrameSize, bind(&SimModule::blockWrite)});
    setHandler(0xF7, {6, bind(&SimModule::pageRead)});
}

// Only the low byte of the total is kept: 0xFF + 0x02 = 0x101 gives 0x01.
std::uint8_t SimModule::sum(const char* data, int count) {
    unsigned s = 0;
    for (int i = 0; i < count; ++i)
        s += std::uint8_t(data[i]);
    return std::uint8_t(s & 0xFF);
}

// A shorter image leaves the rest of memory as it was.
bool SimModule::loadMemory(const QByteArray& bytes) {
    if (bytes.size() > m_memory.size()) return false;
    m_memory.replace(0, bytes.size(), bytes);
    return true;
}

// Example: page 0x30 lies at 0x300 (768); page 0x31 is not a configuration page and lies at
// 0x3100. With 4 MiB of memory the last valid page is 0x3FFF, and 0x4000 gives -1.
int SimModule::pageOffset(int page) {
    const int offset = (page <= 0x60 && page % 0x10 == 0) ? page * 16 : page * 256;
    return offset + 256 <= kMemorySize ? offset : -1;
}

QByteArray SimModule::receive(const QByteArray& bytes, int lineBaud) {
    // The filter applies only when both rates are known. Filtered bytes never enter m_rx, so a
    // frame already half received is left intact.
    if (onlyBaud != 0 && lineBaud != 0 && lineBaud != onlyBaud) {
        // Sent at a rate the module does not listen at: garbled on the line.
        noiseBytes += int(bytes.size());
        m_lineBaud = lineBaud;
        logUnit("noise", bytes);
        return {};
    }
    m_lineBaud = lineBaud;
    if (passThrough) {
        const auto chip = passThrough; // the chip may end pass-through while it handles the bytes
        return chip(bytes);
    }
    // New bytes join what earlier calls left unparsed.
    m_rx.append(bytes);
    QByteArray out;
    QByteArray noise; // bytes skipped until the stream lines up with a frame, logged as one unit
    while (true) {
        // The mode is checked on every pass, because a frame handler (0xFA) can switch it on
        // mid-chunk; the bytes after that frame are then taken as blocks.
        if (rawBlock) {
            if (m_rx.size() < kRawBlockSize) break;
            const QByteArray block = m_rx.left(kRawBlockSize);
            m_rx.remove(0, kRawBlockSize);
            frames.append(block);
            logUnit("frame", block);
            const RawBlockHandler handler = rawBlock; // the handler may end the mode
            out += handler(*this, block);
            continue;
        }
        if (m_rx.size() < 6) break;
        const auto* head = reinterpret_cast<const std::uint8_t*>(m_rx.constData());
        // A header that fails the check costs one byte, and the search goes on at the next offset.
        if (!frameValid(head)) {
            noise.append(m_rx[0]);
            m_rx.remove(0, 1);
            ++noiseBytes;
            continue;
        }
        // Noise gathered before this frame is logged ahead of it, keeping the log in line order.
        logUnit("noise", std::exchange(noise, {}));
        const auto it = m_handlers.constFind(head[1]);
        // An unknown function byte still consumes six bytes and is recorded in frames, but gets no
        // answer.
        const int length = it == m_handlers.cend() ? 6 : it->length;
        // An incomplete longer frame stays in m_rx until a later call completes it.
        if (m_rx.size() < length) break;
        const QByteArray frame = m_rx.left(length);
        m_rx.remove(0, length);
        frames.append(frame);
        logUnit("frame", frame);
        if (it != m_handlers.cend() && it->answer) out += it->answer(*this, frame);
    }
    logUnit("noise", noise);
    return out;
}

// Leftover bytes count as noise. Clearing rawBlock returns an interrupted raw upload to frame
// parsing.
void SimModule::flushPartial() {
    noiseBytes += int(m_rx.size());
    logUnit("dropped", m_rx);
    m_rx.clear();
    rawBlock = nullptr;
}

QByteArray SimModule::readByte(const QByteArray& f) {
    // The address is f[0] * 256 + f[2], at most 65535, so byte access reaches only the first 64
    // KiB.
    const int address = std::uint8_t(f[0]) * 256 + std::uint8_t(f[2]);
    std::uint8_t value = std::uint8_t(m_memory[address]);
    // Addresses 255 and 254 always read the product code and firmware; a write there changes
    // memory but never shows in a read.
    if (address == 255) value = std::uint8_t(productCode);
    if (address == 254) value = std::uint8_t(firmware);
    return replyFrame(std::uint8_t(f[1]), std::uint8_t(f[2]), value);
}

QByteArray SimModule::writeByte(const QByteArray& f) {
    const int address = std::uint8_t(f[0]) * 256 + std::uint8_t(f[2]);
    m_memory[address] = f[3];
    return replyFrame(std::uint8_t(f[1]), std::uint8_t(f[2]), std::uint8_t(f[3]));
}

QByteArray SimModule::pageRead(const QByteArray& f) {
    // [0x00, 0xF7, page low, page high]
    const int offset = pageOffset(std::uint8_t(f[2]) | (std::uint8_t(f[3]) << 8));
    if (offset < 0) return {};
    // The answer is 256 raw bytes plus their sum (257 bytes) with no frame around it.
    QByteArray out = m_memory.mid(offset, 256);
    out.append(char(sum(out.constData(), 256)));
    return out;
}

QByteArray SimModule::blockWrite(const QByteArray& f) {
    // [payload sum, 0xF6, page high, page low, check bytes] + 256 payload bytes.
    const std::uint8_t s = sum(f.constData() + 6, 256);
    if (std::uint8_t(f[0]) != s) return {}; // a damaged block is neither stored nor acknowledged
    const int offset = pageOffset((std::uint8_t(f[2]) << 8) | std::uint8_t(f[3]));
    if (offset < 0) return {};
    m_memory.replace(offset, 256, f.mid(6, 256));
    // The acknowledgement is one byte: the payload sum.
    return QByteArray(1, char(s));
}

} // namespace kt::sim
