#pragma once
// The six-byte command frame and the receive accumulator that assembles one six-byte answer.
//
// A frame is four payload bytes b0..b3 followed by two check bytes: b5 = (b0 + b1 + b2 + b3 - 1) mod 256
// and b4 = 255 - b5. In a memory-access frame b1 is the function byte (0 read, 1 write, other values
// are commands) and the address is b0 * 256 + b2.

#include <QByteArray>
#include <array>
#include <cstdint>

namespace kt {

class CommPort;

using Payload = std::array<std::uint8_t, 4>;

// The check bytes of a payload: {b4, b5}.
std::array<std::uint8_t, 2> checkBytes(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3);
// The complete six-byte frame.
QByteArray buildFrame(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3);
// The read request for one byte at `address` (function byte `bank`, 0 for the configuration memory).
QByteArray readRequest(int address, std::uint8_t bank = 0);
// The identification request: a read of address 255 (00 00 FF 00 01 FE).
QByteArray identificationRequest();
// True when the six bytes at `frame` carry matching check bytes.
bool frameValid(const std::uint8_t* frame);
bool frameValid(const QByteArray& frame);

// Assembles one six-byte answer from the bytes of the received-byte notifications.
//
// Each notification's bytes are drained from the port. More than six bytes for one answer discard
// everything received for it (noise or an answer with extra bytes); exactly six with good check bytes
// make a valid frame. After a valid frame the count stays at six, so a further byte before the next
// send discards it; sending a frame starts a fresh answer.
class FrameAccumulator {
public:
    enum class Outcome { Incomplete, Discarded, Valid };
    static constexpr int kBufferSize = 5004; // one full input queue (4096) plus the frame positions

    FrameAccumulator() { reset(); }

    // Sets the frame positions to 255 (a pattern that never passes the check) and the count to 0.
    void reset();
    // Writes `frame` to the port and starts a fresh answer.
    void send(CommPort& port, const QByteArray& frame);
    // Called with the count of a received-byte notification: reads that many bytes from the port.
    Outcome receive(CommPort& port, int count);
    // The same on bytes already read (tests, the simulator, other transports).
    Outcome feed(const char* data, int count);

    int count() const { return m_count; }
    // The payload of the last valid frame (positions 0 to 3).
    Payload payload() const { return {m_buffer[0], m_buffer[1], m_buffer[2], m_buffer[3]}; }

private:
    Outcome check();

    std::array<std::uint8_t, kBufferSize> m_buffer{};
    int m_count = 0;
};

} // namespace kt
