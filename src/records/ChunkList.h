#pragma once
// The chunk list of a stored configuration: the hashes of its chunks in order, kept either whole or as
// the entries that differ from its base version's list. Both forms are zlib-compressed.
//   whole: 'W', count (4 bytes, big-endian), count hashes
//   delta: 'D', count (4 bytes), changes (4 bytes), per change its index (4 bytes) and hash

#include <QByteArray>
#include <QList>

namespace kt::records {

// Bytes of a chunk's hash (the first 128 bits of its SHA-1).
constexpr int kHashSize = 16;

QByteArray wholeChunkList(const QList<QByteArray>& hashes);
// The entries of `hashes` that differ from `base` (same length).
QByteArray chunkListDelta(const QList<QByteArray>& base, const QList<QByteArray>& hashes);
// Applies a stored list to `hashes` (empty for a whole list, the base's list for a delta). False when
// the list is damaged or a delta has no base.
bool applyChunkList(QList<QByteArray>& hashes, const QByteArray& stored);

} // namespace kt::records
