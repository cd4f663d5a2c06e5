#include "clientmessage.h"

#include "portalcommands.h"
#include "remotedirectoryinfo.h"
#include "remotefileinfo.h"

#include <QDataStream>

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

// Loads one value of a registered type; an invalid variant when the stream
// runs short.
QVariant loadValue(QDataStream &stream, int type)
{
    QVariant value(type, nullptr);
    if (!QMetaType::load(stream, type, value.data()) || stream.status() != QDataStream::Ok)
        return QVariant();
    return value;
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
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(streamVersion);
    // Qt's own map writer goes from the last key to the first; the wire
    // form is ascending.
    stream << quint32(size());
    for (auto it = cbegin(); it != cend(); ++it)
        stream << it.key() << it.value();
    return QString::fromLatin1(bytes.toBase64());
}

ClientMessage ClientMessage::decode(const QString &text)
{
    const QByteArray bytes = QByteArray::fromBase64(text.toLatin1());
    QDataStream stream(bytes);
    stream.setVersion(streamVersion);
    QVariantMap map;
    stream >> map;
    if (stream.status() != QDataStream::Ok)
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
