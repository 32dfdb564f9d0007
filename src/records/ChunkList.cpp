/*
 * Encodes and decodes the stored form of a chunk list: either the whole list, or the entries that
 * changed against a base list. Counts and indexes are big-endian 32-bit values, and the result is
 * compressed with qCompress. applyChunkList is called in order over a chain: first the whole list,
 * then each delta on the list the previous step left.
 */
#include "records/ChunkList.h"

#include <QtEndian>

namespace kt::records {

namespace {

void appendU32(QByteArray& out, quint32 v) {
    char b[4];
    qToBigEndian(v, b);
    out.append(b, 4);
}

quint32 u32At(const QByteArray& in, qsizetype at) {
    return qFromBigEndian<quint32>(in.constData() + at);
}

} // namespace

QByteArray wholeChunkList(const QList<QByteArray>& hashes) {
    QByteArray out("W");
    appendU32(out, quint32(hashes.size()));
    for (const QByteArray& h : hashes)
        out.append(h);
    return qCompress(out, 9);
}

QByteArray chunkListDelta(const QList<QByteArray>& base, const QList<QByteArray>& hashes) {
    QByteArray changes;
    quint32 count = 0;
    for (qsizetype i = 0; i < hashes.size(); ++i) {
        // Positions past the end of base always count as changes. Entries of base beyond
        // hashes.size() are dropped when the reader resizes to the count written below.
        if (i < base.size() && base[i] == hashes[i]) continue;
        appendU32(changes, quint32(i));
        changes.append(hashes[i]);
        ++count;
    }
    QByteArray out("D");
    appendU32(out, quint32(hashes.size()));
    appendU32(out, count);
    out.append(changes);
    return qCompress(out, 9);
}

bool applyChunkList(QList<QByteArray>& hashes, const QByteArray& stored) {
    const QByteArray in = qUncompress(stored);
    // qUncompress gives an empty array for damaged input, and this size check catches that too.
    if (in.size() < 5) return false;
    const quint32 count = u32At(in, 1);
    if (in.at(0) == 'W') {
        // The size must match the count exactly. For example, count 3 needs 5 + 3 * 16 = 53 bytes.
        if (in.size() != 5 + qsizetype(count) * kHashSize) return false;
        hashes.clear();
        for (quint32 i = 0; i < count; ++i)
            hashes.append(in.mid(5 + qsizetype(i) * kHashSize, kHashSize));
        return true;
    }
    // A delta needs the list it changes, so an empty list means no base was applied before it.
    if (in.at(0) != 'D' || in.size() < 9 || hashes.isEmpty()) return false;
    const quint32 changes = u32At(in, 5);
    constexpr qsizetype kEntry = 4 + kHashSize;
    if (in.size() != 9 + qsizetype(changes) * kEntry) return false;
    // Resizing to the new count cuts off entries at the tail, or adds empty ones that a change
    // must fill.
    hashes.resize(count);
    for (quint32 c = 0; c < changes; ++c) {
        const qsizetype at = 9 + qsizetype(c) * kEntry;
        const quint32 index = u32At(in, at);
        if (index >= count) return false;
        hashes[index] = in.mid(at + 4, kHashSize);
    }
    // An entry that is still empty, or has the wrong length, means the delta did not fill a slot
    // that the resize added.
    for (const QByteArray& h : hashes)
        if (h.size() != kHashSize) return false;
    return true;
}

} // namespace kt::records
