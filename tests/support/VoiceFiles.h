#pragma once
// Generated voice files and firmware images for the voice and firmware tests: a WAV file around given
// audio bytes, audio in a repeating pattern that includes 0xFF, the bytes a module must hold after an
// upload, and an image as hexadecimal text.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>

namespace kt::test {

inline void put32(QByteArray& w, quint32 v) {
    for (int i = 0; i < 4; ++i)
        w.append(char((v >> (8 * i)) & 0xFF));
}

// RIFF WAVE, PCM mono 8 kHz 8 bit; `extraChunk` bytes of a "LIST" chunk move "data" further back.
inline QByteArray makeWave(const QByteArray& audio, int extraChunk = 0) {
    QByteArray w("RIFF");
    put32(w, quint32(36 + audio.size() + (extraChunk ? extraChunk + 8 : 0)));
    w.append("WAVEfmt ");
    put32(w, 16);
    w.append("\x01\x00\x01\x00", 4);
    put32(w, 8000);
    put32(w, 8000);
    w.append("\x01\x00\x08\x00", 4);
    if (extraChunk > 0) {
        w.append("LIST");
        put32(w, quint32(extraChunk));
        w.append(QByteArray(extraChunk, 'x'));
    }
    w.append("data");
    put32(w, quint32(audio.size()));
    return w + audio;
}

// Audio bytes 0, 1, ... 255, 0, ... shifted by `seed`: every block holds one 0xFF.
inline QByteArray patternAudio(int size, int seed = 7) {
    QByteArray a(size, '\0');
    for (int i = 0; i < size; ++i)
        a[i] = char((i + seed) & 0xFF);
    return a;
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// What the module holds from the first page on after an upload of `audio`: full blocks with 0xFF
// sent as 0xFE, then the end block (the rest of the audio, 0xFF after it and in the three end-mark
// bytes, which are `markAt` .. `markAt` + 2), unless the block limit ends the upload first.
inline QByteArray expectedVoiceMemory(const QByteArray& audio, int markAt, int blockLimit) {
    QByteArray out;
    qsizetype pos = 0;
    for (int block = 0; block < blockLimit; ++block) {
        QByteArray b = audio.mid(pos, 256);
        pos += b.size();
        if (b.size() == 256) {
            b.replace(char(0xFF), char(0xFE));
            out += b;
            continue;
        }
        b.resize(256, char(0xFF));
        for (int i = markAt; i < markAt + 3; ++i)
            b[i] = char(0xFF);
        out += b;
        break;
    }
    return out;
}

// An image as the store keeps it: two hex digits per byte, lower or upper case, optionally a CR LF
// after every `perLine` digits.
inline QByteArray imageText(const QByteArray& image, int perLine = 0, bool upper = false) {
    QByteArray hex = upper ? image.toHex().toUpper() : image.toHex();
    if (perLine <= 0) return hex;
    QByteArray out;
    for (qsizetype i = 0; i < hex.size(); i += perLine)
        out += hex.mid(i, perLine) + "\r\n";
    return out;
}

// A generated image: bytes from a simple generator, recognisably not a real program.
inline QByteArray generatedImage(int size, std::uint32_t seed = 12345) {
    QByteArray b(size, '\0');
    std::uint32_t x = seed;
    for (int i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        b[i] = char((x >> 16) & 0xFF);
    }
    return b;
}

} // namespace kt::test
