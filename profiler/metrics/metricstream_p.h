#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtEndian>

#include <climits>
#include <cstring>
#include <vector>

// The catalogue's stream form is its variant map as QDataStream writes one.
// These write and read those very bytes in memory, straight from and into
// the catalogue's fields: going through a QVariantMap and QIODevice calls
// per value costs ten times the work. Only the value types the catalogue's
// maps hold are spoken:
//
//   map     := count:u32 (key:string variant)*   keys in descending order
//   variant := type:u32 null:u8 value
//   string  := 0xffffffff (null) | bytes:u32 UTF-16 code units
//   bytes   := 0xffffffff (null) | length:u32 bytes
//   list    := count:u32 string*
//
// every number in the stream's byte order. The reader accepts only what
// the writer produces; for anything else it fails, and the caller reads
// the stream again with the general, bounded reader.
namespace metricstream {

// Whether two runs of bytes are equal, compared eight at a time in line:
// the reader compares some thirty short runs a record, where a call each
// would cost more than the comparing.
inline bool sameBytes(const char *a, const char *b, size_t length)
{
    auto word = [](const char *p) {
        quint64 w;
        std::memcpy(&w, p, 8);
        return w;
    };
    if (length >= 8) {
        // Whole words, the last one ending where the runs end (it may
        // overlap the word before), so that no byte is compared alone.
        for (size_t i = 0; i + 8 < length; i += 8) {
            if (word(a + i) != word(b + i))
                return false;
        }
        return word(a + length - 8) == word(b + length - 8);
    }
    for (size_t i = 0; i < length; ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

// Bytes written often, such as a key with its value's header, of at most
// room bytes, followed by bytes of any value up to room, so that they are
// copied as one block of a fixed size.
struct Prefix
{
    static constexpr int room = 96;
    const char *bytes;
    int size;
};

// Whether a stream of that version and state can use these.
bool usable(const QDataStream &stream);

class Writer
{
public:
    explicit Writer(QDataStream::ByteOrder order);

    void count(quint32 value) { number(value); }
    // Inline: a catalogue writes a few hundred thousand of them.
    void string(const QString &text)
    {
        if (text.isNull()) {
            number(nullLength);
            return;
        }
        const int units = text.size();
        char *out = room(4 + qint64(units) * 2);
        put(out, quint32(units) * 2);
        out += 4;
        const auto *in = reinterpret_cast<const ushort *>(text.constData());
        if (!m_big) {
            std::memcpy(out, in, size_t(units) * 2);
        } else if (units <= 32) {
            // Whole units swapped, which the compiler does several at a time.
            for (int i = 0; i < units; ++i) {
                const ushort unit = ushort(in[i] << 8 | in[i] >> 8);
                std::memcpy(out + 2 * i, &unit, 2);
            }
        } else {
            qToBigEndian<quint16>(in, units, out);
        }
        m_pos = out + qint64(units) * 2;
    }
    // The decimal text of a number as string() writes QString::number's,
    // without making the text.
    void decimal(quint32 value)
    {
        char digits[10];
        int count = 0;
        do {
            digits[count++] = char('0' + value % 10);
            value /= 10;
        } while (value);
        char *out = room(4 + 2 * count);
        put(out, quint32(count) * 2);
        out += 4;
        for (int i = count - 1; i >= 0; --i, out += 2) {
            out[m_big ? 0 : 1] = 0;
            out[m_big ? 1 : 0] = digits[i];
        }
        m_pos = out;
    }
    void bytes(const QByteArray &data);
    // Bytes in stream form already, such as a key written once before.
    void raw(const QByteArray &bytes)
    {
        char *out = room(bytes.size());
        std::memcpy(out, bytes.constData(), size_t(bytes.size()));
        m_pos = out + bytes.size();
    }
    // The prefix's bytes, copied in line as a block of its room: a
    // catalogue writes some 350,000 of them, each too short to be worth a
    // call. What lies beyond its size is written over next.
    void prefix(const Prefix &prefix)
    {
        char *out = room(Prefix::room);
        // A third of the room or two thirds hold most keys.
        if (prefix.size <= Prefix::room / 3)
            std::memcpy(out, prefix.bytes, Prefix::room / 3);
        else if (prefix.size <= 2 * Prefix::room / 3)
            std::memcpy(out, prefix.bytes, 2 * Prefix::room / 3);
        else
            std::memcpy(out, prefix.bytes, Prefix::room);
        m_pos = out + prefix.size;
    }
    bool bigEndian() const { return m_big; }
    void reserve(int bytes)
    {
        if (m_end - m_pos < bytes)
            grow(bytes);
    }
    // A variant's type and null flag, before its value.
    void header(int type)
    {
        number(quint32(type));
        flag(false);
    }
    void flag(bool value)
    {
        char *out = room(1);
        *out = char(value ? 1 : 0);
        m_pos = out + 1;
    }
    void stringValue(const QString &text)
    {
        header(QMetaType::QString);
        string(text);
    }
    void boolValue(bool value)
    {
        header(QMetaType::Bool);
        flag(value);
    }
    // A map of strings, string lists, byte arrays and flags; false (and
    // nothing usable written) for any other type.
    bool map(const QVariantMap &map);

    // What has been written so far.
    const QByteArray &data();
    // The same, handed over: the writer is left empty.
    QByteArray take();

private:
    static constexpr quint32 nullLength = 0xffffffffu;

    // At least bytes of room at the write position, which it returns.
    char *room(qint64 bytes)
    {
        if (m_end - m_pos < bytes)
            grow(bytes);
        return m_pos;
    }
    void grow(qint64 bytes);
    void put(char *out, quint32 value) const
    {
        const quint32 ordered = m_big ? qToBigEndian(value) : qToLittleEndian(value);
        std::memcpy(out, &ordered, 4);
    }
    void number(quint32 value)
    {
        char *out = room(4);
        put(out, value);
        m_pos = out + 4;
    }

    // Written up to m_pos; m_end is the end of its room.
    QByteArray m_data;
    char *m_pos = nullptr;
    char *m_end = nullptr;
    bool m_big;
};

class Reader
{
public:
    Reader(const char *begin, const char *end, QDataStream::ByteOrder order);
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    bool count(quint32 &value, qint64 minItemSize);
    bool string(QString &text);
    // The same, sharing the text of an equal string read before: a
    // catalogue's metrics share most of their units, types, colours and
    // descriptions, and groups name the ids of metrics read before, so
    // that most texts need no allocation of their own.
    bool text(QString &text);
    // The same, compared first with the text read last in the caller's
    // slot (below 64), where a field of many records mostly repeats.
    bool text(QString &text, int slot);
    bool bytes(QByteArray &data);
    // The bytes next, as raw() or prefix() of Writer wrote them.
    bool expect(const char *bytes, int size)
    {
        if (m_end - m_pos < size || !sameBytes(m_pos, bytes, size_t(size)))
            return false;
        m_pos += size;
        return true;
    }
    // A decimal number of at most nine digits next as a string, as
    // QString::toUInt reads it, without making the string; false, having
    // read nothing, for any other text.
    bool smallNumber(quint32 &value);
    bool bigEndian() const { return m_big; }
    // The variant's header, which must be of the type and not null.
    bool header(int type);
    bool flag(bool &value);
    // Keys must come in descending order, each once. The key read last is
    // the recent text of slot keySlot, which its record's id then shares.
    bool key(QString &text, QString &previous, bool first);
    static constexpr int keySlot = 63;
    // A map read by map() of Writer.
    bool map(QVariantMap &map);
    qint64 consumed() const { return m_pos - m_begin; }

private:
    // A text read before: its bytes' place in m_seenBytes, and the text.
    struct Seen
    {
        quint32 offset;
        quint32 length;
        QString text;
    };
    // The text read last in a slot: its bytes in the stream, and the text:
    // the one seen (index plus one in m_seen), which holds it without a
    // reference of the slot's own, else its own copy.
    struct Recent
    {
        const char *bytes = nullptr;
        quint32 length = 0;
        quint32 seen = 0;
        QString own;
    };

    bool number(quint32 &value)
    {
        if (m_end - m_pos < 4)
            return false;
        const auto *bytes = reinterpret_cast<const uchar *>(m_pos);
        value = m_big ? quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16
                | quint32(bytes[2]) << 8 | bytes[3]
                      : quint32(bytes[3]) << 24 | quint32(bytes[2]) << 16
                | quint32(bytes[1]) << 8 | bytes[0];
        m_pos += 4;
        return true;
    }
    bool stringList(QStringList &list);
    // The UTF-16 units of a string's length bytes at m_pos.
    void decode(QString &text, quint32 length);
    // Reads a string's length; a null, empty or long string is read whole
    // into text and gives length 0, else its length bytes lie ready at m_pos.
    bool sharedLength(QString &text, quint32 &length);
    // The text of length bytes at m_pos, shared when seen before; its
    // index plus one in m_seen, 0 when the table is full.
    quint32 shared(QString &text, quint32 length);
    quint32 remember(const char *bytes, quint32 length, quint32 hash, const QString &text);

    // The texts seen, found by their hash in m_probe: each slot holds a
    // hash and an index into m_seen (plus one; 0 for a free slot), so that
    // a search reads a few words of a small table. Their bytes lie side by
    // side in m_seenBytes, compared there rather than where the stream
    // held them.
    std::vector<quint64> m_probe;
    std::vector<Seen> m_seen;
    std::vector<char> m_seenBytes;
    Recent m_recent[64];
    const char *m_begin;
    const char *m_pos;
    const char *m_end;
    bool m_big;
};

} // namespace metricstream
