#include "clientmessage.h"

#include "portalcommands.h"
#include "remotedirectoryinfo.h"
#include "remotefileinfo.h"

#include <QDataStream>

#include <array>

namespace {

constexpr QDataStream::Version streamVersion = QDataStream::Qt_5_15;

const QString commandIdKey = QStringLiteral("MessagePipe command id");
const QString responseIdKey = QStringLiteral("MessagePipe response id");
const QString receiverIdKey = QStringLiteral("MessagePipe receiver id");

// Registered type of a pack slot's name, or 0 (also for a null name).
int registeredType(const QString &typeName)
{
    if (typeName.isEmpty())
        return QMetaType::UnknownType;
    return QMetaType::type(typeName.toLatin1().constData());
}

// Qt's reader follows lists and maps of variants as deep as the bytes say,
// one stack frame after another: a peer's message of under a megabyte can
// nest deeply enough to overflow the stack. Containers of variants are
// therefore read here, with a bound on their depth far above what any
// message of the portal nests; every other value is left to Qt.
constexpr int maxNesting = 64;

bool isVariantContainer(int type)
{
    return type == QMetaType::QVariantMap || type == QMetaType::QVariantList
        || type == QMetaType::QVariantHash;
}

bool readVariant(QDataStream &stream, QVariant &value);

// The body of a container of variants, as QMetaType::save writes it. The
// depth is counted per thread, so that it also holds across values whose
// own stream operators read maps through readVariantMap.
bool readContainer(QDataStream &stream, int type, QVariant &value)
{
    static thread_local int depth = 0;
    if (depth >= maxNesting) {
        stream.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    struct Nesting
    {
        Nesting() { ++depth; }
        ~Nesting() { --depth; }
    } nesting;
    quint32 count = 0;
    stream >> count;
    QVariantList list;
    QVariantMap map;
    QVariantHash hash;
    // The count is not trusted with memory: entries are added as they come.
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        QString key;
        if (type != QMetaType::QVariantList)
            stream >> key;
        QVariant item;
        if (!readVariant(stream, item))
            break;
        if (type == QMetaType::QVariantList)
            list.append(item);
        else if (type == QMetaType::QVariantMap)
            map.insert(key, item);
        else
            hash.insert(key, item);
    }
    if (stream.status() != QDataStream::Ok)
        return false;
    if (type == QMetaType::QVariantList)
        value = list;
    else if (type == QMetaType::QVariantMap)
        value = map;
    else
        value = hash;
    return true;
}

// One QVariant in its stream form (type id, null flag, value).
bool readVariant(QDataStream &stream, QVariant &value)
{
    // The type id is looked at without taking it, so that anything but a
    // container is read by Qt whole (null flag and user type name
    // included), also from a device that cannot seek back.
    QIODevice *device = stream.device();
    uchar head[4];
    if (stream.status() == QDataStream::Ok && device
        && device->peek(reinterpret_cast<char *>(head), 4) == 4) {
        const quint32 type = stream.byteOrder() == QDataStream::BigEndian
            ? quint32(head[0]) << 24 | quint32(head[1]) << 16 | quint32(head[2]) << 8 | head[3]
            : quint32(head[3]) << 24 | quint32(head[2]) << 16 | quint32(head[1]) << 8 | head[0];
        if (isVariantContainer(int(type))) {
            quint32 typeId = 0;
            qint8 isNull = 0;
            stream >> typeId >> isNull;
            return stream.status() == QDataStream::Ok && readContainer(stream, int(type), value);
        }
    }
    stream >> value;
    return stream.status() == QDataStream::Ok;
}

// Loads one value of a registered type; an invalid variant when the stream
// runs short.
QVariant loadValue(QDataStream &stream, int type)
{
    if (isVariantContainer(type)) {
        QVariant value;
        return readContainer(stream, type, value) ? value : QVariant();
    }
    QVariant value(type, nullptr);
    if (!QMetaType::load(stream, type, value.data()) || stream.status() != QDataStream::Ok)
        return QVariant();
    return value;
}

const char base64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Standard base64 with padding, written straight into the text: a message
// can carry a whole file, and a byte array of the encoding plus its
// conversion would double the work.
QString toBase64Text(const QByteArray &bytes)
{
    const int size = bytes.size();
    QString text((size + 2) / 3 * 4, Qt::Uninitialized);
    auto *out = reinterpret_cast<ushort *>(text.data());
    const auto *in = reinterpret_cast<const uchar *>(bytes.constData());
    int i = 0;
    for (; i + 3 <= size; i += 3) {
        const uint triple = uint(in[i]) << 16 | uint(in[i + 1]) << 8 | in[i + 2];
        *out++ = base64Alphabet[triple >> 18];
        *out++ = base64Alphabet[(triple >> 12) & 63];
        *out++ = base64Alphabet[(triple >> 6) & 63];
        *out++ = base64Alphabet[triple & 63];
    }
    if (i < size) {
        const uint triple = uint(in[i]) << 16 | (i + 1 < size ? uint(in[i + 1]) << 8 : 0);
        *out++ = base64Alphabet[triple >> 18];
        *out++ = base64Alphabet[(triple >> 12) & 63];
        *out++ = i + 1 < size ? base64Alphabet[(triple >> 6) & 63] : '=';
        *out++ = '=';
    }
    return text;
}

// Reads base64 as far as it goes: characters outside the alphabet are
// skipped and the first "=" ends the data, as QByteArray::fromBase64 does.
QByteArray fromBase64Text(const QString &text)
{
    static const auto values = [] {
        std::array<signed char, 128> table;
        table.fill(-1);
        for (int i = 0; i < 64; ++i)
            table[uchar(base64Alphabet[i])] = static_cast<signed char>(i);
        return table;
    }();
    QByteArray bytes(text.size() / 4 * 3 + 3, Qt::Uninitialized);
    auto *out = reinterpret_cast<uchar *>(bytes.data());
    const auto *in = reinterpret_cast<const ushort *>(text.constData());
    const int size = text.size();
    int written = 0;
    uint buffer = 0;
    int bits = 0;
    int i = 0;
    // Whole groups of four plain characters, the bulk of any message.
    for (; i + 4 <= size; i += 4) {
        const ushort a = in[i], b = in[i + 1], c = in[i + 2], d = in[i + 3];
        if ((a | b | c | d) >= 128)
            break;
        const int va = values[a], vb = values[b], vc = values[c], vd = values[d];
        if ((va | vb | vc | vd) < 0)
            break;
        const uint group = uint(va) << 18 | uint(vb) << 12 | uint(vc) << 6 | uint(vd);
        out[written++] = uchar(group >> 16);
        out[written++] = uchar(group >> 8);
        out[written++] = uchar(group);
    }
    for (; i < size; ++i) {
        const ushort unit = in[i];
        const int value = unit < 128 ? values[unit] : -1;
        if (value < 0) {
            if (unit == '=')
                break;
            continue;
        }
        buffer = buffer << 6 | uint(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out[written++] = uchar(buffer >> bits);
        }
    }
    bytes.truncate(written);
    return bytes;
}

QString cutForTiming(QString text)
{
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
    message.insert(QLatin1String(RCMD_ATTR_PARAM), param);
    return message;
}

ClientMessage ClientMessage::response(const QVariant &param)
{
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
    // Room for the large values up front, so that a message carrying a file
    // is not copied again each time the buffer grows.
    int estimate = 64;
    for (auto it = cbegin(); it != cend(); ++it) {
        estimate += 2 * it.key().size() + 32;
        if (it.value().userType() == QMetaType::QByteArray)
            estimate += it.value().toByteArray().size();
        else if (it.value().userType() == QMetaType::QString)
            estimate += 2 * it.value().toString().size();
    }
    QByteArray bytes;
    bytes.reserve(estimate);
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(streamVersion);
    // Qt's own map writer goes from the last key to the first; the wire
    // form is ascending.
    stream << quint32(size());
    for (auto it = cbegin(); it != cend(); ++it)
        stream << it.key() << it.value();
    return toBase64Text(bytes);
}

ClientMessage ClientMessage::decode(const QString &text)
{
    const QByteArray bytes = fromBase64Text(text);
    QDataStream stream(bytes);
    stream.setVersion(streamVersion);
    QVariantMap map;
    if (!readVariantMap(stream, map))
        return ClientMessage();
    return ClientMessage(map);
}

bool ClientMessage::readVariantMap(QDataStream &stream, QVariantMap &map)
{
    QVariant value;
    if (!readContainer(stream, QMetaType::QVariantMap, value)) {
        map.clear();
        return false;
    }
    map = value.toMap();
    return true;
}

bool ClientMessage::readVariant(QDataStream &stream, QVariant &value)
{
    QVariant read;
    const bool ok = ::readVariant(stream, read);
    value = ok ? read : QVariant();
    return ok;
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
    for (const QGenericArgument *arg : args) {
        const QString typeName = arg->name() ? QString::fromLatin1(arg->name()) : QString();
        stream << typeName;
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
    for (int i = 0; i < maxArguments && stream.status() == QDataStream::Ok; ++i) {
        QString typeName;
        stream >> typeName;
        const int type = registeredType(typeName);
        if (type == QMetaType::UnknownType)
            continue;
        const QVariant value = loadValue(stream, type);
        if (!value.isValid())
            break;
        values.append(value);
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
    if (type == QMetaType::UnknownType || !ret.data())
        return false;
    return QMetaType::save(stream, type, ret.data());
}

bool ClientMessage::unpackReturn(const QByteArray &pack, QGenericReturnArgument ret)
{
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
    QMetaType::destruct(type, ret.data());
    QMetaType::construct(type, ret.data(), value.constData());
    return true;
}

QString ClientMessage::format(const QVariant &value)
{
    if (!value.isValid())
        return QStringLiteral("NULL");
    const char *typeName = value.typeName();
    if (qstrcmp(typeName, "RemoteDirectoryInfo") == 0)
        return format(QVariant(QVariantMap(value.value<RemoteDirectoryInfo>().toMessage())));
    if (qstrcmp(typeName, "RemoteFileInfo") == 0)
        return format(QVariant(QVariantMap(value.value<RemoteFileInfo>().toMessage())));
    if (value.userType() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.userType() == QMetaType::QString) {
        QString text = value.toString();
        text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        return QLatin1Char('"') + text + QLatin1Char('"');
    }
    if (value.canConvert<QVariantList>()) {
        QStringList items;
        for (const QVariant &item : value.value<QVariantList>())
            items.append(format(item));
        return QLatin1Char('{') + items.join(QLatin1String(", ")) + QLatin1Char('}');
    }
    if (value.canConvert<QVariantMap>()) {
        const QVariantMap map = value.value<QVariantMap>();
        QStringList items;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            items.append(format(it.key(), it.value()));
        return QLatin1Char('[') + items.join(QLatin1String(", ")) + QLatin1Char(']');
    }
    if (value.canConvert<QString>()) {
        const QString text = value.toString();
        if (!text.isEmpty())
            return text;
    }
    if (value.userType() != QMetaType::QByteArray)
        return QString::fromLatin1(typeName);
    return QStringLiteral("<%0 bytes>").arg(value.toByteArray().size());
}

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
    if (type == QMetaType::UnknownType)
        return QString();
    const QVariant value = loadValue(stream, type);
    return value.isValid() ? format(value) : QString();
}

QString ClientMessage::toDebugString() const
{
    ClientMessage rest(*this);
    QString text;
    if (rest.contains(commandIdKey))
        text += QStringLiteral("#%1 ").arg(rest.take(commandIdKey).toString());
    if (rest.contains(responseIdKey))
        text += QStringLiteral("#%1 ").arg(rest.take(responseIdKey).toString());
    if (rest.contains(receiverIdKey))
        text += QStringLiteral("<%1> ").arg(rest.take(receiverIdKey).toString());
    text += rest.take(QLatin1String(RCMD_ATTR_CMD)).toString();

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

QString ClientMessage::toCsvTimingString(qint64 elapsedMs) const
{
    QStringList fields;
    fields.append(contains(commandIdKey) ? value(commandIdKey).toString() : QStringLiteral("0"));
    fields.append(value(receiverIdKey).toString());
    fields.append(QString::number(elapsedMs));
    if (name() == QLatin1String(RCMD_INVOKE))
        fields.append(value(QLatin1String(RCMD_ATTR_IMPL_CLASS)).toString() + QLatin1String("::")
                      + value(QLatin1String(RCMD_ATTR_SLOT)).toString());
    else
        fields.append(QLatin1String("portal/") + name());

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
        if (!skipped.contains(it.key()))
            rest.append(cutForTiming(format(it.key(), it.value())));
    }
    fields.append(rest.join(QLatin1Char(' ')));
    return fields.join(QLatin1Char(','));
}
