#pragma once
// Compression of the configurations' chunks: zlib with one stream kept for all chunks of a
// configuration (a fresh stream per chunk, as qCompress makes, costs more than the chunk itself).

#include <QByteArray>
#include <QByteArrayView>
#include <memory>

namespace kt::records {

class ChunkCodec {
public:
    ChunkCodec();
    ~ChunkCodec();
    ChunkCodec(const ChunkCodec&) = delete;
    ChunkCodec& operator=(const ChunkCodec&) = delete;

    QByteArray compress(QByteArrayView chunk);
    // The chunk back; empty when the data is damaged or would be longer than `maxSize`.
    QByteArray uncompress(QByteArrayView data, qsizetype maxSize);

private:
    struct Streams;
    std::unique_ptr<Streams> m_streams;
};

} // namespace kt::records
