#include "variabledragdata.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

namespace {

constexpr quint32 NullStringBytes = 0xFFFFFFFF;

// Reads a string only when the stream holds all its bytes, so that a byte
// count made up by a foreign drop never sizes an allocation. The string's
// form is Qt's own, which the stream then reads.
bool readString(QDataStream &stream, QString &string)
{
    if (stream.status() != QDataStream::Ok)
        return false;
    QIODevice *device = stream.device();
    if (!device)
        return false;
    const QByteArray head = device->peek(sizeof(quint32));
    if (head.size() < int(sizeof(quint32))) {
        stream.setStatus(QDataStream::ReadPastEnd);
        return false;
    }
    const quint32 bytes = stream.byteOrder() == QDataStream::BigEndian
            ? qFromBigEndian<quint32>(head.constData())
            : qFromLittleEndian<quint32>(head.constData());
    if (bytes != NullStringBytes && bytes > quint64(device->bytesAvailable()) - sizeof(quint32)) {
        stream.setStatus(QDataStream::ReadPastEnd);
        return false;
    }
    stream >> string;
    return stream.status() == QDataStream::Ok;
}

} // namespace

QDataStream &operator<<(QDataStream &stream, const VariableDragData &data)
{
    stream << data.expression() << data.overrideType() << qint32(data.overrideLanguage())
           << qint32(data.viewMode()) << qint32(data.vectorElementCount());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, VariableDragData &data)
{
    QString expression;
    QString type;
    if (!readString(stream, expression) || !readString(stream, type))
        return stream;
    qint32 language = 0;
    qint32 viewMode = 0;
    qint32 vectorElementCount = 0;
    stream >> language >> viewMode >> vectorElementCount;
    if (stream.status() != QDataStream::Ok)
        return stream;
    data.setExpression(expression);
    data.setOverrideType(type);
    data.setOverrideLanguage(LanguageTag(language));
    data.setViewMode(ViewMode(viewMode));
    data.setVectorElementCount(vectorElementCount);
    return stream;
}
