// The portal's message decoder, which reads whatever the peer across a
// portal sends: the text of a message (base64 of a variant map) and, read
// straight from the bytes with the bounded readers under it, a variant map,
// one variant, and the argument and return packs of an "invoke". Every
// message read is rendered for the debug log and encoded again, and the
// encoded text must decode to the same value.
//
// Input: the bytes, taken both as the text of a message and as stream bytes.

#include "fuzzsupport.h"

#include "common/portal/clientmessage.h"
#include "common/utils/boundedstreamreader.h"

#include <QDataStream>
#include <QSet>

#include <algorithm>

namespace {

constexpr QDataStream::Version streamVersion = QDataStream::Qt_5_15;

// A text that is the same for equal values: containers are walked (hashes
// and sets in key order, as their stream order follows the hashing), any
// other value is its stream form.
QString canonical(const QVariant &value)
{
    static const int stringSet = qMetaTypeId<QSet<QString>>();
    if (!value.isValid())
        return QStringLiteral("invalid");
    const int type = value.userType();
    if (type == QMetaType::QVariant)
        return QLatin1String("variant(") + canonical(value.value<QVariant>()) + QLatin1Char(')');
    if (type == QMetaType::QVariantList) {
        QStringList items;
        for (const QVariant &item : value.toList())
            items.append(canonical(item));
        return QLatin1String("list[") + items.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    if (type == QMetaType::QVariantMap || type == QMetaType::QVariantHash) {
        QStringList items;
        if (type == QMetaType::QVariantMap) {
            const QVariantMap map = value.toMap();
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                items.append(it.key() + QLatin1Char('=') + canonical(it.value()));
        } else {
            const QVariantHash hash = value.toHash();
            for (auto it = hash.cbegin(); it != hash.cend(); ++it)
                items.append(it.key() + QLatin1Char('=') + canonical(it.value()));
            std::sort(items.begin(), items.end());
        }
        return QLatin1String(type == QMetaType::QVariantMap ? "map{" : "hash{")
            + items.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    if (type == stringSet) {
        QStringList items = value.value<QSet<QString>>().values();
        std::sort(items.begin(), items.end());
        return QLatin1String("set{") + items.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(streamVersion);
    out << value;
    return QString::fromLatin1(bytes.toHex());
}

// What the message pipe does with a message it logs.
void render(const ClientMessage &message)
{
    message.name();
    message.isException();
    message.param();
    message.toDebugString();
    message.toCsvTimingString(7);
}

void encodeAgain(const ClientMessage &message)
{
    render(message);
    const QString text = message.encode();
    const ClientMessage again = ClientMessage::decode(text);
    const QString expected = canonical(QVariantMap(message));
    const QString got = canonical(QVariantMap(again));
    fuzz::check(got == expected, "an encoded message decodes to the same value", expected, got);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QSet<int> &userTypes = ClientMessage::registeredValueTypes();
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));

    encodeAgain(ClientMessage::decode(QString::fromLatin1(bytes)));

    {
        QDataStream in(bytes);
        in.setVersion(streamVersion);
        QVariantMap map;
        if (bounded::readVariantMap(in, map, userTypes))
            encodeAgain(ClientMessage(map));
    }
    {
        QDataStream in(bytes);
        in.setVersion(streamVersion);
        QVariant value;
        if (bounded::readVariant(in, value, userTypes)) {
            ClientMessage::format(value);
            ClientMessage message;
            message.insert(QStringLiteral("value"), value);
            encodeAgain(message);
        }
    }

    // The packs of an "invoke" and its answer, unpacked for the log.
    ClientMessage::formatArgs(bytes);
    ClientMessage::formatRet(bytes);
    return 0;
}
