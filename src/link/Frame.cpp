#include "link/Frame.h"

#include "link/CommPort.h"

#include <algorithm>
#include <cstring>

namespace kt {

std::array<std::uint8_t, 2> checkBytes(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
    // The sum is taken minus one; four zero bytes give -1, i.e. 255.
    const int s = int(b0) + int(b1) + int(b2) + int(b3) - 1;
    const auto b5 = static_cast<std::uint8_t>(((s % 256) + 256) % 256);
    return {static_cast<std::uint8_t>(255 - b5), b5};
}

QByteArray buildFrame(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
    const auto c = checkBytes(b0, b1, b2, b3);
    QByteArray f(6, '\0');
    f[0] = char(b0);
    f[1] = char(b1);
    f[2] = char(b2);
    f[3] = char(b3);
    f[4] = char(c[0]);
    f[5] = char(c[1]);
    return f;
}

QByteArray readRequest(int address, std::uint8_t bank) {
    return buildFrame(std::uint8_t((address >> 8) & 0xFF), bank, std::uint8_t(address & 0xFF), 0);
}

QByteArray identificationRequest() {
    return readRequest(255);
}

bool frameValid(const std::uint8_t* f) {
    const auto c = checkBytes(f[0], f[1], f[2], f[3]);
    return f[5] == c[1] && f[4] == c[0];
}

bool frameValid(const QByteArray& frame) {
    return frame.size() >= 6 && frameValid(reinterpret_cast<const std::uint8_t*>(frame.constData()));
}

void FrameAccumulator::reset() {
    std::fill_n(m_buffer.begin(), 6, std::uint8_t(0xFF));
    m_count = 0;
}

void FrameAccumulator::send(CommPort& port, const QByteArray& frame) {
    port.write(frame);
    m_count = 0;
}

FrameAccumulator::Outcome FrameAccumulator::receive(CommPort& port, int count) {
    if (count <= 0) return Outcome::Incomplete;
    // Drain everything waiting; what does not fit the read area is read and dropped (it can only
    // arrive with an oversized answer, which is discarded anyway).
    const int room = kBufferSize - m_count;
    const int take = std::min(count, room);
    if (take > 0) port.read(reinterpret_cast<char*>(m_buffer.data()) + m_count, take);
    int rest = count - take;
    char sink[512];
    while (rest > 0) {
        const int n = port.read(sink, std::min(rest, int(sizeof sink)));
        if (n <= 0) break;
        rest -= n;
    }
    // The notification's count is what counts, not what read() returned, as the port defines it.
    m_count += count;
    return check();
}

FrameAccumulator::Outcome FrameAccumulator::feed(const char* data, int count) {
    if (count < 0) count = 0;
    const int take = std::min(count, kBufferSize - m_count);
    if (take > 0) std::memcpy(m_buffer.data() + m_count, data, size_t(take));
    m_count += count;
    return check();
}

FrameAccumulator::Outcome FrameAccumulator::check() {
    if (m_count > 6) {
        m_count = 0;
        return Outcome::Discarded;
    }
    if (m_count < 6) return Outcome::Incomplete;
    if (!frameValid(m_buffer.data())) {
        m_count = 0;
        return Outcome::Discarded;
    }
    return Outcome::Valid;
}

} // namespace kt
