/*
 * Turns a keyed map of variants into base64 text and back, packs call arguments and return values
 * into byte arrays, and renders messages for logs. encode() streams the map with QDataStream and
 * passes the bytes through Base64Writer; decode() lets a stream pull from Base64Reader and hands
 * it to the bounded reader with the list of registered value types. Argument and return packs are
 * byte arrays that can themselves be values in a message, and the formatting functions unpack them
 * again to show what they hold. All the streams use one fixed version, so both ends agree on the
 * layout.
 */
#include "clientmessage.h"

#include "portalcommands.h"
#include "remotedirectoryinfo.h"
#include "remotefileinfo.h"

#include "common/utils/boundedstreamreader.h"

#include <QDataStream>
#include <QVarLengthArray>

#include <algorithm>
#include <array>

#include <string.h>

namespace {

// Pins the byte layout independently of the Qt version each end runs with. Changing it changes the
// wire form of messages and packs alike.
constexpr QDataStream::Version streamVersion = QDataStream::Qt_5_15;

const QString commandIdKey = QStringLiteral("MessagePipe command id");
const QString responseIdKey = QStringLiteral("MessagePipe response id");
const QString receiverIdKey = QStringLiteral("MessagePipe receiver id");

// Registered type of a pack slot's name, or 0 (also for a null name).
int registeredType(const QString &typeName)
{
    if (typeName.isEmpty())
        return QMetaType::UnknownType;
    // The look-up happens at run time, so a type that this process has not registered counts as an
    // unused slot.
    return QMetaType::type(typeName.toLatin1().constData());
}

// Loads one value of a registered type from a pack; an invalid variant when
// the pack runs short or the type is not one that crosses a portal.
QVariant loadValue(QDataStream &stream, int type)
{
    QVariant value;
    return bounded::readValue(stream, type, value, ClientMessage::registeredValueTypes())
        ? value
        : QVariant();
}

// A character's index is its six-bit value: "A" is 0, "a" is 26, "0" is 52. The writer's pair
// table and the reader's decoding tables are both built from this string.
const char base64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Base64 of bytes that come in pieces (the stream form of a message and the
// large values it carries), standard with padding, written straight into
// the text: a message can carry a whole file, and gathering the pieces or
// converting an encoded byte array would copy it again.
class Base64Writer
{
public:
    // totalBytes must be the exact sum of the sizes later given to write(), because the text is
    // sized once here and does not grow. Four bytes, for example, need (4 + 2) / 3 * 4 = 8
    // characters.
    explicit Base64Writer(qint64 totalBytes)
        : m_text(int((totalBytes + 2) / 3 * 4), Qt::Uninitialized)
        , m_out(reinterpret_cast<ushort *>(m_text.data()))
    {
    }

    void write(const char *data, int size)
    {
        const auto *in = reinterpret_cast<const uchar *>(data);
        // Complete a group begun by the previous piece.
        if (m_carried > 0) {
            // Pieces of 2 and then 5 bytes: the first leaves 2 carried, the second gives 1 to
            // complete that group, writes one group of 3 and carries the last byte.
            const int take = std::min(3 - m_carried, size);
            for (int i = 0; i < take; ++i)
                m_carry[m_carried + i] = in[i];
            m_carried += take;
            in += take;
            size -= take;
            // The piece was too short to fill the group; its bytes stay carried for the next call
            // or for finish().
            if (m_carried < 3)
                return;
            writeGroup(m_carry);
            m_carried = 0;
        }
        const uchar *end = in + size / 3 * 3;
        const Pair *table = pairs().data();
        ushort *out = m_out;
        for (; in < end; in += 3, out += 4) {
            // The upper and lower 12 bits each select two characters. The bytes of "Man" are
            // 0x4D616E: 0x4D6 gives "TW" and 0x16E gives "Fu".
            const uint triple = uint(in[0]) << 16 | uint(in[1]) << 8 | in[2];
            memcpy(out, table[triple >> 12].data(), sizeof(Pair));
            memcpy(out + 2, table[triple & 4095].data(), sizeof(Pair));
        }
        m_out = out;
        // Nothing is carried here when bytes are left over.
        const int rest = size % 3;
        if (rest > 0) {
            memcpy(m_carry, in, size_t(rest));
            m_carried = rest;
        }
    }

    // Call once, after the last piece: it pads the tail and moves the text out, which leaves the
    // writer unusable.
    QString finish()
    {
        // One carried byte becomes two characters and "==", two become three characters and "=".
        // The single byte 0x4D gives "TQ==".
        if (m_carried > 0) {
            const uint triple = uint(m_carry[0]) << 16 | (m_carried > 1 ? uint(m_carry[1]) << 8 : 0);
            *m_out++ = base64Alphabet[triple >> 18];
            *m_out++ = base64Alphabet[(triple >> 12) & 63];
            *m_out++ = m_carried > 1 ? base64Alphabet[(triple >> 6) & 63] : '=';
            *m_out++ = '=';
            m_carried = 0;
        }
        return std::move(m_text);
    }

private:
    // The two characters of every 12 bits, so that a group of three bytes
    // costs two look-ups.
    using Pair = std::array<ushort, 2>;
    static const std::array<Pair, 4096> &pairs()
    {
        // A function-local static, so the table is built on first use and its initialisation is
        // thread-safe.
        static const auto table = [] {
            std::array<Pair, 4096> t;
            for (int i = 0; i < 4096; ++i)
                t[i] = {ushort(base64Alphabet[i >> 6]), ushort(base64Alphabet[i & 63])};
            return t;
        }();
        return table;
    }

    void writeGroup(const uchar *in)
    {
        const Pair *table = pairs().data();
        const uint triple = uint(in[0]) << 16 | uint(in[1]) << 8 | in[2];
        memcpy(m_out, table[triple >> 12].data(), sizeof(Pair));
        memcpy(m_out + 2, table[triple & 4095].data(), sizeof(Pair));
        m_out += 4;
    }

    // m_out points into this string's buffer, so nothing may resize or detach the text before
    // finish().
    QString m_text;
    ushort *m_out;
    uchar m_carry[3] = {};
    // Between calls this is 0, 1 or 2; a third byte completes the group, which is written at once.
    int m_carried = 0;
};

// In the decoding tables: each character's value already in its place in a
// group of four, and this bit above the 24 data bits for a character outside
// the alphabet, so that a whole group is checked with one test.
constexpr uint invalid = 1u << 31;

// Reads base64 as far as it goes: characters outside the alphabet are
// skipped and the first "=" ends the data, as QByteArray::fromBase64 does.
// A device, so that a stream reads the message straight from its text and
// a large value is decoded into its own array, not into one for the whole
// message first.
class Base64Reader : public QIODevice
{
public:
    explicit Base64Reader(const QString &text)
        : m_text(text)
        , m_in(reinterpret_cast<const ushort *>(m_text.constData()))
        , m_size(m_text.size())
    {
        // Opened here so that a QDataStream can read from the device as soon as it is constructed.
        open(QIODevice::ReadOnly);
    }

    bool isSequential() const override { return true; }

    // At most what the rest of the text decodes to: readers check the
    // counts a message announces against it.
    qint64 bytesAvailable() const override
    {
        // An upper bound, since skipped characters and "=" yield no bytes: 8 unread characters
        // with no pending bits count as 48 / 8 = 6 bytes. The multiplication is done in 64 bits
        // because six times the length of a long text would overflow an int. The base class adds
        // what it has already buffered.
        const qint64 rest = m_ended ? 0 : (m_bits + 6 * qint64(m_size - m_next)) / 8;
        return QIODevice::bytesAvailable() + rest;
    }

protected:
    // Fills up to maxSize bytes and keeps its place between calls, even in the middle of a group.
    // When the text ends the count falls short, down to 0, and a stream that needed more then
    // reports reading past the end.
    qint64 readData(char *data, qint64 maxSize) override
    {
        static const auto tables = [] {
            std::array<std::array<uint, 256>, 4> t;
            for (auto &table : t)
                table.fill(invalid);
            for (uint i = 0; i < 64; ++i) {
                const uchar c = uchar(base64Alphabet[i]);
                // One table per position in the group, with the value already shifted, so that
                // decoding four characters is three ORs.
                t[0][c] = i << 18;
                t[1][c] = i << 12;
                t[2][c] = i << 6;
                t[3][c] = i;
            }
            return t;
        }();
        auto *out = reinterpret_cast<uchar *>(data);
        qint64 written = 0;
        while (written < maxSize && !m_ended) {
            // Whole groups of four plain characters, the bulk of any message
            // (in locals: the bytes written could alias the members).
            if (m_bits == 0) {
                // Needs m_bits to be 0, as a group can be decoded whole just when no bits of an
                // earlier one are pending. After an odd character the loop below works singly
                // until the bits run out, and then this path takes over again.
                const ushort *in = m_in;
                int next = m_next;
                const int size = m_size;
                for (; next + 4 <= size && written + 3 <= maxSize; next += 4) {
                    const ushort a = in[next], b = in[next + 1], c = in[next + 2],
                                 d = in[next + 3];
                    // The tables have 256 entries, so a wider UTF-16 unit must be caught before it
                    // is used as an index. One OR tests all four.
                    if ((a | b | c | d) >= 256)
                        break;
                    // For "TWFu" the values 19, 22, 5 and 46 combine to 0x4D616E, the bytes of
                    // "Man". A character outside the alphabet sets the top bit, and the group is
                    // left to the slower path.
                    const uint group = tables[0][a] | tables[1][b] | tables[2][c] | tables[3][d];
                    if (group & invalid)
                        break;
                    out[written] = uchar(group >> 16);
                    out[written + 1] = uchar(group >> 8);
                    out[written + 2] = uchar(group);
                    written += 3;
                }
                // Stored before leaving, so that the single-character path or the next call
                // continues behind the last whole group.
                m_next = next;
                if (written >= maxSize)
                    break;
            }
            // One character at a time; each adds at most one byte.
            if (m_next >= m_size) {
                // Fewer than 8 pending bits are dropped here, as they are after "=": "TQ==" holds
                // 12 bits, of which one byte is delivered and 4 bits are padding.
                m_ended = true;
                break;
            }
            const ushort unit = m_in[m_next++];
            const uint value = unit < 256 ? tables[3][unit] : invalid;
            if (value & invalid) {
                if (unit == '=')
                    m_ended = true;
                continue;
            }
            // Old bits drift out at the top of the unsigned buffer; just the lowest m_bits count.
            // Over four characters the pending bits go 6, 4, 2, 0 and three bytes come out. A
            // request for one byte consumes two characters and leaves 4 bits for the next call.
            m_buffer = m_buffer << 6 | value;
            m_bits += 6;
            if (m_bits >= 8) {
                m_bits -= 8;
                out[written++] = uchar(m_buffer >> m_bits);
            }
        }
        return written;
    }

    qint64 writeData(const char *, qint64) override { return -1; }

private:
    // Holding the text keeps m_in valid for the reader's lifetime. It must stay declared before
    // m_in and m_size, which are initialised from it.
    const QString m_text;
    const ushort *m_in;
    int m_size;
    int m_next = 0;
    uint m_buffer = 0;
    int m_bits = 0;
    bool m_ended = false;
};

QString cutForTiming(QString text)
{
    // At most 72 characters and the dots remain. Commas go because they separate the fields of the
    // timing line.
    if (text.size() > 72)
        text = text.left(72) + QLatin1String("...");
    text.remove(QLatin1Char(','));
    return text;
}

} // namespace

ClientMessage::ClientMessage(const QString &commandName)
{
    insert(QLatin1String(RCMD_ATTR_CMD), commandName);
}

ClientMessage::ClientMessage(const QVariantMap &map)
    : QVariantMap(map)
{
}

bool ClientMessage::isException() const
{
    // A message without the key reads as no exception, because an invalid variant converts to
    // false.
    return value(QLatin1String(RCMD_ATTR_EXCEPTION)).toBool();
}

QString ClientMessage::name() const
{
    return value(QLatin1String(RCMD_ATTR_CMD)).toString();
}

QVariant ClientMessage::param() const
{
    return value(QLatin1String(RCMD_ATTR_PARAM));
}

ClientMessage ClientMessage::command(const QString &name, const QVariant &param)
{
    ClientMessage message(name);
    // The key is present even for an invalid param, which format() then shows as NULL.
    message.insert(QLatin1String(RCMD_ATTR_PARAM), param);
    return message;
}

ClientMessage ClientMessage::response(const QVariant &param)
{
    // A response carries no command key, so its name() is empty.
    ClientMessage message;
    message.insert(QLatin1String(RCMD_ATTR_PARAM), param);
    return message;
}

ClientMessage ClientMessage::exception(const QString &trace, const QStringList &messages)
{
    ClientMessage message;
    message.insert(QLatin1String(RCMD_ATTR_EXCEPTION), true);
    message.insert(QStringLiteral("trace"), trace);
    message.insert(QStringLiteral("msgs"), messages);
    return message;
}

QString ClientMessage::encode() const
{
    // Byte arrays this large (a file's contents) go into the text straight
    // from the value; the stream holds only what comes before them.
    constexpr int directSize = 4096;
    struct Direct
    {
        // Where in the stream's bytes the array's content belongs, directly behind its streamed
        // length.
        int position; // in the stream's bytes
        QByteArray value;
    };
    QVarLengthArray<Direct, 4> direct;
    // Merely a size to reserve: a poor guess costs a reallocation, not correctness. Strings count
    // double because QDataStream writes them as UTF-16.
    int estimate = 64;
    for (auto it = cbegin(); it != cend(); ++it) {
        estimate += 2 * it.key().size() + 32;
        if (it.value().userType() == QMetaType::QString)
            estimate += 2 * it.value().toString().size();
    }
    QByteArray bytes;
    bytes.reserve(estimate);
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(streamVersion);
    // Qt's own map writer goes from the last key to the first; the wire
    // form is ascending.
    stream << quint32(size());
    qint64 total = 0;
    for (auto it = cbegin(); it != cend(); ++it) {
        stream << it.key();
        const QVariant &value = it.value();
        // A null array takes the general path, which writes its null flag and length as QVariant
        // does.
        if (value.userType() == QMetaType::QByteArray && !value.isNull()) {
            const QByteArray array = value.toByteArray();
            if (array.size() >= directSize) {
                // The QVariant form: type id, null flag, then the array's
                // length and bytes.
                stream << quint32(QMetaType::QByteArray) << qint8(0) << quint32(array.size());
                // The array's header is already in bytes, so the current size marks the gap.
                // Holding the array shares its data instead of copying it.
                direct.append({bytes.size(), array});
                total += array.size();
                continue;
            }
        }
        stream << value;
    }
    // Must equal what the writer receives below, as it fixes the length of the text.
    total += bytes.size();

    Base64Writer writer(total);
    int done = 0;
    // Weaves the held arrays back in. With 100 stream bytes and a 5000-byte array at position 60,
    // the writer gets 60, 5000 and, after the loop, the last 40 bytes: 5100 in all, or 6800
    // characters.
    for (const Direct &piece : direct) {
        writer.write(bytes.constData() + done, piece.position - done);
        writer.write(piece.value.constData(), piece.value.size());
        done = piece.position;
    }
    writer.write(bytes.constData() + done, bytes.size() - done);
    return writer.finish();
}

ClientMessage ClientMessage::decode(const QString &text)
{
    Base64Reader reader(text);
    QDataStream stream(&reader);
    stream.setVersion(streamVersion);
    QVariantMap map;
    // A failed read gives an empty message, without the entries that were read before the failure.
    if (!bounded::readVariantMap(stream, map, registeredValueTypes()))
        return ClientMessage();
    return ClientMessage(map);
}

QByteArray ClientMessage::packArguments(const QGenericArgument &a0, const QGenericArgument &a1,
                                        const QGenericArgument &a2, const QGenericArgument &a3,
                                        const QGenericArgument &a4, const QGenericArgument &a5,
                                        const QGenericArgument &a6, const QGenericArgument &a7,
                                        const QGenericArgument &a8, const QGenericArgument &a9)
{
    const QGenericArgument *args[maxArguments] = {&a0, &a1, &a2, &a3, &a4,
                                                  &a5, &a6, &a7, &a8, &a9};
    QByteArray pack;
    QDataStream stream(&pack, QIODevice::WriteOnly);
    stream.setVersion(streamVersion);
    // Each of the slots writes its type name, an unused one a null name, and a value follows where
    // the type is registered. A single int argument takes 10 bytes for the name, 4 for the value
    // and 9 * 4 for the null names: 50 bytes.
    for (const QGenericArgument *arg : args) {
        const QString typeName = arg->name() ? QString::fromLatin1(arg->name()) : QString();
        stream << typeName;
        // The reader decides from the name whether a value follows, so both ends need the same
        // types registered.
        const int type = registeredType(typeName);
        if (type != QMetaType::UnknownType && arg->data())
            QMetaType::save(stream, type, arg->data());
    }
    return pack;
}

QVariantList ClientMessage::unpackArguments(const QByteArray &pack, QStringList *typeNames)
{
    QVariantList values;
    QDataStream stream(pack);
    stream.setVersion(streamVersion);
    // A pack that ends early stops the loop through the stream's status; the values loaded until
    // then are still returned.
    for (int i = 0; i < maxArguments && stream.status() == QDataStream::Ok; ++i) {
        QString typeName;
        stream >> typeName;
        const int type = registeredType(typeName);
        // Unused slots are passed over without a placeholder, so an index in the result counts
        // loaded values, not slots.
        if (type == QMetaType::UnknownType)
            continue;
        const QVariant value = loadValue(stream, type);
        // Where the next slot begins is unknown once a value fails to load, so the rest of the
        // pack is given up.
        if (!value.isValid())
            break;
        values.append(value);
        // Appended together with the value, which keeps the two lists parallel.
        if (typeNames)
            typeNames->append(typeName);
    }
    return values;
}

bool ClientMessage::packReturn(const QGenericReturnArgument &ret, QByteArray *pack)
{
    const QString typeName = ret.name() ? QString::fromLatin1(ret.name()) : QString();
    const int type = registeredType(typeName);
    pack->clear();
    QDataStream stream(pack, QIODevice::WriteOnly);
    stream.setVersion(streamVersion);
    stream << typeName;
    // For a return without a registered type or storage the pack holds the type name alone, and
    // false says that no value was saved.
    if (type == QMetaType::UnknownType || !ret.data())
        return false;
    return QMetaType::save(stream, type, ret.data());
}

bool ClientMessage::unpackReturn(const QByteArray &pack, QGenericReturnArgument ret)
{
    // The caller's variable decides the type; the name in the pack is read below just to step over
    // it.
    const int type = ret.name() ? QMetaType::type(ret.name()) : int(QMetaType::UnknownType);
    if (type == QMetaType::UnknownType || !ret.data())
        return false;
    QDataStream stream(pack);
    stream.setVersion(streamVersion);
    QString typeName;
    stream >> typeName;
    // Load into a scratch value first, so that a short pack leaves the
    // caller's variable as it was.
    const QVariant value = loadValue(stream, type);
    if (!value.isValid())
        return false;
    // Replaces the object in place, so ret.data() must point to a live object of this type. It
    // holds a constructed object again afterwards, which its owner destroys as usual.
    QMetaType::destruct(type, ret.data());
    QMetaType::construct(type, ret.data(), value.constData());
    return true;
}

QString ClientMessage::format(const QVariant &value)
{
    if (!value.isValid())
        return QStringLiteral("NULL");
    const char *typeName = value.typeName();
    // Shown through their message form, so their fields appear as keys and values by way of the
    // map branch.
    if (qstrcmp(typeName, "RemoteDirectoryInfo") == 0)
        return format(QVariant(QVariantMap(value.value<RemoteDirectoryInfo>().toMessage())));
    if (qstrcmp(typeName, "RemoteFileInfo") == 0)
        return format(QVariant(QVariantMap(value.value<RemoteFileInfo>().toMessage())));
    if (value.userType() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.userType() == QMetaType::QString) {
        QString text = value.toString();
        // Escaped so that a text with several lines stays on one line of the log.
        text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        return QLatin1Char('"') + text + QLatin1Char('"');
    }
    // A list of 1 and "a" is shown as {1, "a"}, and nested lists come back through this function.
    if (value.canConvert<QVariantList>()) {
        QStringList items;
        for (const QVariant &item : value.value<QVariantList>())
            items.append(format(item));
        return QLatin1Char('{') + items.join(QLatin1String(", ")) + QLatin1Char('}');
    }
    if (value.canConvert<QVariantMap>()) {
        const QVariantMap map = value.value<QVariantMap>();
        QStringList items;
        // Entries go through the overload that takes the key, which is how passwords and packs
        // inside nested maps get their special form. A map of a to 1 and b to true is shown as
        // [a=1, b=true].
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            items.append(format(it.key(), it.value()));
        return QLatin1Char('[') + items.join(QLatin1String(", ")) + QLatin1Char(']');
    }
    if (value.canConvert<QString>()) {
        const QString text = value.toString();
        // Empty text would say nothing, so such a value goes on to its type name or, for a byte
        // array, its size: an empty one shows as <0 bytes>.
        if (!text.isEmpty())
            return text;
    }
    if (value.userType() != QMetaType::QByteArray)
        return QString::fromLatin1(typeName);
    return QStringLiteral("<%0 bytes>").arg(value.toByteArray().size());
}

// The key selects the form: packs under "args" and "r" are unpacked into readable values, and
// other values are shown by their type.
QString ClientMessage::format(const QString &key, const QVariant &value)
{
    QString text = key + QLatin1Char('=');
    // A passphrase must never reach a log, at whatever depth it travels.
    if (key == QLatin1String(RCMD_ATTR_PASSWORD))
        text += format(QVariant(QStringLiteral("***")));
    else if (key == QLatin1String("args"))
        text += formatArgs(value.toByteArray());
    else if (key == QLatin1String("r"))
        text += formatRet(value.toByteArray());
    else
        text += format(value);
    return text;
}

QString ClientMessage::formatArgs(const QByteArray &pack)
{
    QString text = QStringLiteral("(");
    for (const QVariant &value : unpackArguments(pack)) {
        // More than the opening bracket means that a value came before. An empty pack gives "()".
        if (text.size() > 1)
            text += QLatin1String(", ");
        text += format(value);
    }
    return text + QLatin1Char(')');
}

QString ClientMessage::formatRet(const QByteArray &pack)
{
    QDataStream stream(pack);
    stream.setVersion(streamVersion);
    QString typeName;
    stream >> typeName;
    const int type = registeredType(typeName);
    // A pack without a registered type, as for a call that returns nothing, is shown as empty
    // text.
    if (type == QMetaType::UnknownType)
        return QString();
    const QVariant value = loadValue(stream, type);
    return value.isValid() ? format(value) : QString();
}

QString ClientMessage::toDebugString() const
{
    // Works on a copy and takes out each key as it is printed, so nothing appears twice and the
    // last loop finds just what is left. With command id 7, receiver id 3 and the name "open" the
    // text starts with "#7 <3> open".
    ClientMessage rest(*this);
    QString text;
    if (rest.contains(commandIdKey))
        text += QStringLiteral("#%1 ").arg(rest.take(commandIdKey).toString());
    if (rest.contains(responseIdKey))
        text += QStringLiteral("#%1 ").arg(rest.take(responseIdKey).toString());
    if (rest.contains(receiverIdKey))
        text += QStringLiteral("<%1> ").arg(rest.take(receiverIdKey).toString());
    text += rest.take(QLatin1String(RCMD_ATTR_CMD)).toString();

    // These come first and in this order when present; the remaining keys follow in the map's
    // ascending order.
    static const char *const leading[] = {RCMD_ATTR_ID,        RCMD_ATTR_SLOT, RCMD_ATTR_PARAM,
                                          RCMD_ATTR_EXCEPTION, "signal",       "args",
                                          "ret"};
    for (const char *key : leading) {
        const QString name = QLatin1String(key);
        if (rest.contains(name))
            text += QLatin1Char(' ') + format(name, rest.take(name));
    }
    for (auto it = rest.cbegin(); it != rest.cend(); ++it)
        text += QLatin1Char(' ') + format(it.key(), it.value());
    return text;
}

// Builds five comma-separated fields: command id, receiver id, elapsed milliseconds, the call, and
// the remaining entries joined by blanks.
QString ClientMessage::toCsvTimingString(qint64 elapsedMs) const
{
    QStringList fields;
    // Messages without a command id get "0", so the column is filled.
    fields.append(contains(commandIdKey) ? value(commandIdKey).toString() : QStringLiteral("0"));
    fields.append(value(receiverIdKey).toString());
    fields.append(QString::number(elapsedMs));
    // An invocation is named by class and slot, such as "A::b"; other commands get the prefix
    // "portal/", which keeps the two kinds apart in the same column.
    if (name() == QLatin1String(RCMD_INVOKE))
        fields.append(value(QLatin1String(RCMD_ATTR_IMPL_CLASS)).toString() + QLatin1String("::")
                      + value(QLatin1String(RCMD_ATTR_SLOT)).toString());
    else
        fields.append(QLatin1String("portal/") + name());

    // Keys that the earlier fields draw on, and some that the timing line leaves out altogether.
    static const QStringList skipped = {commandIdKey,
                                        receiverIdKey,
                                        QLatin1String(RCMD_ATTR_CMD),
                                        QLatin1String(RCMD_ATTR_ASYNC),
                                        QLatin1String(RCMD_ATTR_ID),
                                        QLatin1String(RCMD_ATTR_IMPL_CLASS),
                                        QLatin1String(RCMD_ATTR_SLOT),
                                        QStringLiteral("ret")};
    QStringList rest;
    for (auto it = cbegin(); it != cend(); ++it) {
        // Each entry is cut by itself, after formatting, so one long value cannot push out the
        // others, and a password is already masked when the cut is made.
        if (!skipped.contains(it.key()))
            rest.append(cutForTiming(format(it.key(), it.value())));
    }
    fields.append(rest.join(QLatin1Char(' ')));
    return fields.join(QLatin1Char(','));
}
