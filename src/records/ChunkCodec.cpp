/*
 * Wraps zlib with one deflate and one inflate stream per codec object. Both streams are set up
 * once in the constructor and reset before each call, so many chunks can be compressed or inflated
 * without building a new stream each time. Each call takes its whole input at once and returns
 * either one complete zlib stream or an empty array.
 */
#include "records/ChunkCodec.h"

#include <zlib.h>

namespace kt::records {

struct ChunkCodec::Streams {
    z_stream deflater{};
    z_stream inflater{};
    bool deflateReady = false;
    bool inflateReady = false;
};

ChunkCodec::ChunkCodec() : m_streams(std::make_unique<Streams>()) {
    // Level 6. A failed init leaves the flag false, so compress returns empty instead of using an
    // unset stream, and the destructor skips deflateEnd.
    m_streams->deflateReady = deflateInit(&m_streams->deflater, 6) == Z_OK;
    m_streams->inflateReady = inflateInit(&m_streams->inflater) == Z_OK;
}

ChunkCodec::~ChunkCodec() {
    if (m_streams->deflateReady) deflateEnd(&m_streams->deflater);
    if (m_streams->inflateReady) inflateEnd(&m_streams->inflater);
}

QByteArray ChunkCodec::compress(QByteArrayView chunk) {
    z_stream& z = m_streams->deflater;
    if (!m_streams->deflateReady || deflateReset(&z) != Z_OK) return {};
    // deflateBound gives the largest output one Z_FINISH call can produce for this input, so the
    // whole stream fits in a single pass.
    QByteArray out(qsizetype(deflateBound(&z, uLong(chunk.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
    z.avail_in = uInt(chunk.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    // Anything other than Z_STREAM_END means the stream did not finish inside the buffer, and the
    // caller gets an empty array.
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) return {};
    // total_out restarts at zero on each reset, so it is this chunk's length alone.
    out.truncate(qsizetype(z.total_out));
    return out;
}

QByteArray ChunkCodec::uncompress(QByteArrayView data, qsizetype maxSize) {
    z_stream& z = m_streams->inflater;
    if (!m_streams->inflateReady || inflateReset(&z) != Z_OK) return {};
    // The buffer is the cap. If the data inflates to more than maxSize bytes, inflate stops short
    // of Z_STREAM_END and the result is empty.
    QByteArray out(maxSize, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    if (inflate(&z, Z_FINISH) != Z_STREAM_END) return {};
    out.truncate(qsizetype(z.total_out));
    return out;
}

} // namespace kt::records
