/*
 * Writes and reads strings, byte arrays, lists and variant maps in QDataStream's byte form,
 * working directly on memory. The Writer appends to one growing array that data() shows and take()
 * hands over. The Reader walks from begin to end, checks lengths against the bytes left and
 * returns false at the first thing it cannot accept; apart from smallNumber, a failed read may
 * leave the position moved and the output half filled, so the caller must drop both. Repeated
 * texts are shared through a small table of recent texts by slot and, behind it, a hash table of
 * the texts seen. The input must outlive the Reader, which keeps pointers into it.
 */
#include "profiler/metrics/metricstream_p.h"

#include <QtEndian>

#include <cstring>
#include <new>
#include <utility>

namespace metricstream {

namespace {

// Length that marks a null string or array, as opposed to 0 for an empty one.
constexpr quint32 nullLength = 0xffffffffu;
// A string or byte array's length; a variant's type and null flag.
constexpr qint64 minStringSize = 4;
constexpr qint64 minVariantSize = 5;
// Texts shared while reading: longer ones are seldom repeated, and the
// table stays a few megabytes at most whatever the stream holds.
constexpr quint32 maxSharedLength = 512;
constexpr quint32 maxSeen = 1u << 16;
// Must be a power of two, as the searches use size - 1 as a bit mask; doubling keeps it so.
constexpr quint32 firstSlots = 256;

} // namespace

// Refuses a stream already in error, and a version newer than the Qt this was built with, whose
// format could differ.
bool usable(const QDataStream &stream)
{
    return stream.status() == QDataStream::Ok && stream.version() >= QDataStream::Qt_5_0
        && stream.version() <= QDataStream::Qt_DefaultCompiledVersion;
}

Writer::Writer(QDataStream::ByteOrder order)
    : m_big(order == QDataStream::BigEndian)
{
}

// Makes room for at least the given bytes after those written. With 4000 of 4096 bytes used and
// 200 wanted, the size becomes 8192, the larger of 4200 and twice 4096. The position is kept as an
// offset, since resizing may move the block.
void Writer::grow(qint64 bytes)
{
    const qint64 used = m_pos ? m_pos - m_data.constData() : 0;
    // Doubling: a catalogue's few megabytes take a handful of moves.
    const qint64 wanted = qMax<qint64>(qMax<qint64>(used + bytes, 2 * qint64(m_data.size())), 4096);
    // Sizes are int here, so a larger one must throw before the cast below narrows it. The doubled
    // size counts too, so a block of about 1 GiB cannot grow further.
    if (wanted > qint64(INT_MAX) - 64)
        throw std::bad_alloc();
    m_data.resize(int(wanted));
    m_pos = m_data.data() + used;
    m_end = m_data.data() + m_data.size();
}

// Cuts the array to what was written and returns the member itself, so the reference changes with
// later writes; a copy of it does not.
const QByteArray &Writer::data()
{
    // Shrinking leaves the block where it is, so writing can go on.
    m_data.resize(m_pos ? int(m_pos - m_data.constData()) : 0);
    m_pos = m_data.data() + m_data.size();
    // No room is left after the cut, so the next write has to grow the array first.
    m_end = m_pos;
    return m_data;
}

QByteArray Writer::take()
{
    // Trims the unused tail before the array is given away.
    data();
    QByteArray taken = std::move(m_data);
    m_data = QByteArray();
    // The old pointers lead into the block just handed over; null makes the next write start
    // afresh, as in a new Writer.
    m_pos = nullptr;
    m_end = nullptr;
    return taken;
}

void Writer::bytes(const QByteArray &data)
{
    if (data.isNull()) {
        number(nullLength);
        return;
    }
    number(quint32(data.size()));
    raw(data);
}

// False means a value this form does not cover. The count and earlier entries are written by then,
// so the caller must discard the output.
bool Writer::map(const QVariantMap &map)
{
    count(quint32(map.size()));
    // As Qt writes a map: from the last key to the first.
    for (auto it = map.cend(); it != map.cbegin();) {
        --it;
        const QVariant &value = it.value();
        // Tests the variant's own null flag, as Reader::map accepts only a flag of zero. isNull()
        // would not do: it is also true for a variant that holds a null QString, which can be
        // written.
        if (value.data_ptr().is_null)
            return false;
        string(it.key());
        switch (int(value.type())) {
        case QMetaType::QString:
            stringValue(value.toString());
            break;
        case QMetaType::Bool:
            boolValue(value.toBool());
            break;
        case QMetaType::QByteArray:
            header(QMetaType::QByteArray);
            bytes(value.toByteArray());
            break;
        case QMetaType::QStringList: {
            const QStringList list = value.toStringList();
            header(QMetaType::QStringList);
            count(quint32(list.size()));
            for (const QString &item : list)
                string(item);
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

Reader::Reader(const char *begin, const char *end, QDataStream::ByteOrder order)
    : m_begin(begin)
    , m_pos(begin)
    , m_end(end)
    , m_big(order == QDataStream::BigEndian)
{
}

// Also checks that so many items could fit in the bytes left, so a false count fails before any
// loop or allocation. With 9 bytes an item, a count of 1000 needs 9000 bytes. The product is taken
// in 64 bits and cannot overflow.
bool Reader::count(quint32 &value, qint64 minItemSize)
{
    return number(value) && qint64(value) * minItemSize <= m_end - m_pos;
}

// The length is in bytes, and the caller has checked that it is even and within the input. A
// length of 6 gives 3 UTF-16 units, each put into the machine's byte order.
void Reader::decode(QString &text, quint32 length)
{
    const int units = int(length / 2);
    text = QString(units, Qt::Uninitialized);
    ushort *out = reinterpret_cast<ushort *>(text.data());
    if (m_big)
        qFromBigEndian<quint16>(m_pos, units, out);
    else
        qFromLittleEndian<quint16>(m_pos, units, out);
    m_pos += length;
}

bool Reader::string(QString &text)
{
    quint32 length = 0;
    if (!number(length))
        return false;
    if (length == nullLength) {
        text = QString();
        return true;
    }
    if ((length & 1) || qint64(length) > m_end - m_pos)
        return false;
    if (length == 0) {
        text = QString(QLatin1String("")); // as Qt reads an empty string
        return true;
    }
    decode(text, length);
    return true;
}

namespace {

// A text's bytes hashed eight at a time.
quint32 hashBytes(const char *bytes, quint32 length)
{
    // The length is part of the seed because the tail below is padded with zeros: without it, a
    // text and the same text with a zero unit added could hash alike.
    quint64 h = 0x9e3779b97f4a7c15ull ^ length;
    quint32 i = 0;
    for (; i + 8 <= length; i += 8) {
        quint64 word;
        // Copied, as the bytes may lie at any address and need not be aligned for a 64-bit read.
        std::memcpy(&word, bytes + i, 8);
        h = (h ^ word) * 0xff51afd7ed558ccdull;
        h ^= h >> 32;
    }
    if (i < length) {
        quint64 word = 0;
        std::memcpy(&word, bytes + i, length - i);
        h = (h ^ word) * 0xc4ceb9fe1a85ec53ull;
    }
    h ^= h >> 29;
    return quint32(h);
}

} // namespace

namespace {

// text = from, in line: QString's assignment is a call, and a catalogue's
// reading makes some hundred thousand of them.
inline void assign(QString &text, const QString &from)
{
    QString(from).swap(text);
}

} // namespace

// True has two meanings. With length 0 the text is complete; otherwise it is still unset, the
// position is at its first byte, and the length is even and within the input.
bool Reader::sharedLength(QString &text, quint32 &length)
{
    const char *start = m_pos;
    length = 0;
    if (!number(length))
        return false;
    if (length == nullLength || length == 0 || length > maxSharedLength) {
        // Null, empty and long texts are read whole.
        length = 0;
        // Goes back because string() reads the length itself.
        m_pos = start;
        return string(text);
    }
    return !(length & 1) && qint64(length) <= m_end - m_pos;
}

bool Reader::text(QString &text)
{
    quint32 length = 0;
    if (!sharedLength(text, length))
        return false;
    if (length)
        shared(text, length);
    return true;
}

// Tries the last text of the same slot before hashing, which pays when a field repeats its value
// from record to record.
bool Reader::text(QString &text, int slot)
{
    quint32 length = 0;
    if (!sharedLength(text, length))
        return false;
    if (!length)
        return true;
    // Slots 64 apart share an entry. That costs hits but never gives a wrong text, since length
    // and bytes are compared.
    Recent &recent = m_recent[slot & 63];
    if (recent.length == length && sameBytes(recent.bytes, m_pos, length)) {
        // The seen value is an index into m_seen counted from 1. Zero means the table was full,
        // and the entry then keeps its own copy.
        assign(text, recent.seen ? m_seen[recent.seen - 1].text : recent.own);
        m_pos += length;
        return true;
    }
    recent.bytes = m_pos;
    recent.length = length;
    recent.seen = shared(text, length);
    if (!recent.seen)
        assign(recent.own, text);
    return true;
}

quint32 Reader::shared(QString &text, quint32 length)
{
    // Equal texts are equal bytes: found without decoding either.
    const quint32 hash = hashBytes(m_pos, length);
    // Each slot holds the hash in its upper half and the index from 1 in its lower half, so a used
    // slot is never zero and a zero ends the search. An empty table has no valid mask and is
    // passed over.
    if (!m_probe.empty()) {
        const size_t mask = m_probe.size() - 1;
        for (size_t i = hash & mask; m_probe[i]; i = (i + 1) & mask) {
            if (quint32(m_probe[i] >> 32) != hash)
                continue;
            const quint32 index = quint32(m_probe[i]);
            const Seen &seen = m_seen[size_t(index) - 1];
            if (seen.length == length
                && sameBytes(m_seenBytes.data() + seen.offset, m_pos, length)) {
                assign(text, seen.text);
                m_pos += length;
                return index;
            }
        }
    }
    // Kept because decode moves the position past the text.
    const char *bytes = m_pos;
    decode(text, length);
    return remember(bytes, length, hash, text);
}

// Adds a text that the search has just failed to find and returns its index from 1, or 0 when the
// table is full.
quint32 Reader::remember(const char *bytes, quint32 length, quint32 hash, const QString &text)
{
    if (m_seen.size() >= maxSeen)
        return 0;
    // At most half the slots are taken, so that a search ends soon.
    if ((m_seen.size() + 1) * 2 > m_probe.size()) {
        // With 128 texts in 256 slots, the next one makes 258 > 256 and the table doubles to 512.
        // The stored hashes are enough to place the old slots again.
        std::vector<quint64> probe(m_probe.empty() ? firstSlots : m_probe.size() * 2, 0);
        const size_t mask = probe.size() - 1;
        for (const quint64 slot : m_probe) {
            if (!slot)
                continue;
            size_t j = size_t(slot >> 32) & mask;
            while (probe[j])
                j = (j + 1) & mask;
            probe[j] = slot;
        }
        m_probe.swap(probe);
    }
    const size_t mask = m_probe.size() - 1;
    size_t i = hash & mask;
    while (m_probe[i])
        i = (i + 1) & mask;
    // Stores an offset, as m_seenBytes may move when it grows. It must be taken before the bytes
    // are appended, and the push must precede the slot, whose index is the new size.
    m_seen.push_back({quint32(m_seenBytes.size()), length, text});
    m_probe[i] = quint64(hash) << 32 | quint64(m_seen.size());
    m_seenBytes.insert(m_seenBytes.end(), bytes, bytes + length);
    return quint32(m_seen.size());
}

// Reads a decimal text as a number without building a string. On false nothing is consumed, so the
// caller can still read it as text. Leading zeros are lost: 007 gives 7.
bool Reader::smallNumber(quint32 &value)
{
    if (m_end - m_pos < 4)
        return false;
    const auto *bytes = reinterpret_cast<const uchar *>(m_pos);
    const quint32 length = m_big ? quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16
            | quint32(bytes[2]) << 8 | bytes[3]
                                 : quint32(bytes[3]) << 24 | quint32(bytes[2]) << 16
            | quint32(bytes[1]) << 8 | bytes[0];
    // 18 bytes are 9 digits, so the largest value, 999999999, fits in 32 bits.
    if (length == 0 || length > 18 || (length & 1) || qint64(length) > m_end - m_pos - 4)
        return false;
    quint32 number = 0;
    for (quint32 i = 0; i < length; i += 2) {
        // A digit's UTF-16 unit has a zero high byte, which comes first in big-endian input and
        // second in little-endian.
        const uchar high = bytes[4 + i + (m_big ? 0 : 1)];
        const uchar low = bytes[4 + i + (m_big ? 1 : 0)];
        if (high != 0 || low < '0' || low > '9')
            return false;
        number = number * 10 + quint32(low - '0');
    }
    value = number;
    m_pos += 4 + length;
    return true;
}

bool Reader::bytes(QByteArray &data)
{
    quint32 length = 0;
    if (!number(length))
        return false;
    // Qt reads an empty array as a null one.
    data = QByteArray();
    if (length == nullLength || length == 0)
        return true;
    if (qint64(length) > m_end - m_pos)
        return false;
    data = QByteArray(m_pos, int(length));
    m_pos += length;
    return true;
}

bool Reader::header(int type)
{
    quint32 read = 0;
    if (!number(read) || read != quint32(type) || m_pos == m_end || *m_pos != 0)
        return false;
    ++m_pos;
    return true;
}

bool Reader::flag(bool &value)
{
    if (m_pos == m_end)
        return false;
    value = *m_pos++ != 0;
    return true;
}

// Requires keys in strictly falling order, as Writer::map writes them, which also rules out
// duplicates. The first key has nothing to be compared with.
bool Reader::key(QString &text, QString &previous, bool first)
{
    if (!this->text(text, keySlot) || (!first && !(text < previous)))
        return false;
    previous = text;
    return true;
}

bool Reader::stringList(QStringList &list)
{
    quint32 n = 0;
    if (!count(n, minStringSize))
        return false;
    list.clear();
    list.reserve(int(qMin(n, quint32(1024)))); // never sized by the input alone
    for (quint32 i = 0; i < n; ++i) {
        QString item;
        if (!text(item))
            return false;
        list.append(item);
    }
    return true;
}

bool Reader::map(QVariantMap &map)
{
    map.clear();
    quint32 n = 0;
    // The smallest entry is a key's length plus a variant's type and null flag, 9 bytes.
    if (!count(n, minStringSize + minVariantSize))
        return false;
    QString name;
    QString previous;
    for (quint32 i = 0; i < n; ++i) {
        // The size check here covers the type and the flag, so the two reads below need no checks
        // of their own.
        if (!key(name, previous, i == 0) || m_end - m_pos < minVariantSize)
            return false;
        quint32 type = 0;
        number(type);
        if (*m_pos++ != 0)
            return false;
        QVariant value;
        switch (type) {
        case QMetaType::QString: {
            QString read;
            if (!text(read))
                return false;
            value = read;
            break;
        }
        case QMetaType::Bool: {
            bool on = false;
            if (!flag(on))
                return false;
            value = on;
            break;
        }
        case QMetaType::QByteArray: {
            QByteArray data;
            if (!bytes(data))
                return false;
            value = data;
            break;
        }
        case QMetaType::QStringList: {
            QStringList list;
            if (!stringList(list))
                return false;
            value = list;
            break;
        }
        default:
            // The accepted types are the four that Writer::map writes. Entries read before the
            // failure stay in the map.
            return false;
        }
        map.insert(map.cbegin(), name, value); // below every key so far
    }
    return true;
}

} // namespace metricstream
