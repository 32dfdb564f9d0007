#pragma once
// The simulated module: its memory and the byte protocol it answers, without any device.
//
// Received bytes go in through receive(); what the module sends back comes out as its result. Frames
// are recognised by their six-byte header (the command frame with its two check bytes); the function
// byte (byte 1) selects a handler from a table, and a handler says how long its frame is (6 for a
// command frame, 262 for a block frame), so further commands are added with setHandler() without
// touching the parser. Bytes that do not start a valid frame are dropped one at a time until the
// stream lines up with a frame again (noise).

#include <QByteArray>
#include <QHash>
#include <QList>
#include <cstdint>
#include <functional>

namespace kt::sim {

class SimModule {
public:
    static constexpr int kMemorySize = 4 * 1024 * 1024;
    static constexpr int kBlockFrameSize = 262;

    // The reply to one complete frame ("" = no answer).
    using Answer = std::function<QByteArray(SimModule&, const QByteArray& frame)>;
    struct FrameHandler {
        int length = 6;
        Answer answer;
    };

    explicit SimModule(int productCode = 72, int firmware = 90);

    // Feeds received bytes; `lineBaud` is the rate the line is set to right now (0 = unknown). A module
    // told to answer only at one rate hears bytes sent at another rate as noise.
    QByteArray receive(const QByteArray& bytes, int lineBaud = 0);
    // Drops a partly received frame (the line has been quiet for a while).
    void flushPartial();

    // Raw blocks: while set, received bytes are taken as 256-byte blocks without a header and answered
    // by this. A quiet line (flushPartial) ends the mode.
    using RawBlockHandler = std::function<QByteArray(SimModule&, const QByteArray& block)>;
    RawBlockHandler rawBlock;
    static constexpr int kRawBlockSize = 256;

    void setHandler(std::uint8_t function, FrameHandler handler) {
        m_handlers[function] = std::move(handler);
    }
    // The handler of a function byte (a copy; empty when there is none), so an option can wrap it.
    FrameHandler handler(std::uint8_t function) const { return m_handlers.value(function); }
    bool hasHandler(std::uint8_t function) const { return m_handlers.contains(function); }

    // Memory in the layout of the program's image buffer: configuration bytes 0..0x6FF, other areas at
    // page * 256. Byte reads and writes address it directly.
    QByteArray& memory() { return m_memory; }
    const QByteArray& memory() const { return m_memory; }
    bool loadMemory(const QByteArray& bytes); // copied from offset 0; false when larger than the memory
    // Where a page of the page protocol lives in memory: the seven configuration pages are numbered
    // 0x00, 0x10 .. 0x60 and sit at 16 * page (0, 256 .. 1536); every other page at page * 256.
    // -1 when the page lies outside the memory.
    static int pageOffset(int page);

    int productCode = 72; // answered for a read of address 255
    int firmware = 90;    // answered for a read of address 254 (the version query)
    int onlyBaud = 0;     // 0 = answers at any rate
    // While set (the module passes the line through to its GSM chip), received bytes go here instead
    // of the frame parser; the result is the answer.
    std::function<QByteArray(const QByteArray&)> passThrough;

    // Traffic, for tests and diagnostics.
    QList<QByteArray> frames; // every complete frame received, in order
    int noiseBytes = 0;
    // When set, every unit the module takes from the line goes here with the line rate it came at:
    // "frame" (a frame or a raw block), "at" (an AT line for the GSM chip, without its CR) and "sms"
    // (the text of an SMS up to Ctrl-Z). What the line did goes here too: "noise" (bytes that start no
    // frame, or came at a rate the module does not listen at), "dropped" (a partial frame thrown away
    // after a quiet line), "lost" (an answer the line lost) and "late" (an answer sent `delayMs` late).
    std::function<void(const char* kind, const QByteArray& bytes, int lineBaud, int delayMs)> trafficLog;
    int lineBaud() const { return m_lineBaud; }
    void logUnit(const char* kind, const QByteArray& bytes, int delayMs = -1) const {
        if (trafficLog && !bytes.isEmpty()) trafficLog(kind, bytes, m_lineBaud, delayMs);
    }

    static std::uint8_t sum(const char* data, int count);

private:
    QByteArray readByte(const QByteArray& f);
    QByteArray writeByte(const QByteArray& f);
    QByteArray pageRead(const QByteArray& f);
    QByteArray blockWrite(const QByteArray& f);

    QHash<std::uint8_t, FrameHandler> m_handlers;
    QByteArray m_memory;
    QByteArray m_rx;
    int m_lineBaud = 0; // the rate of the bytes being handled
};

// The reply frame a module sends for a memory access: 0xAB, the function byte, the address low byte and
// the data byte, with the check bytes.
QByteArray replyFrame(std::uint8_t function, std::uint8_t addressLow, std::uint8_t value);

} // namespace kt::sim
