#include "boundedstreamreader.h"

#include <QByteArray>
#include <QIODevice>
#include <QStringList>
#include <QTimeZone>
#include <QVariantList>

namespace bounded {

namespace {

// The smallest stream forms: a string or byte array (its length), a variant
// (type id and null flag) and a map entry (an empty key and a variant).
constexpr qint64 minStringSize = 4;
constexpr qint64 minVariantSize = 5;
constexpr qint64 minEntrySize = minStringSize + minVariantSize;

thread_local int nesting = 0;

// One level of nesting for as long as it lives.
class Level
{
public:
    Level() { ++nesting; }
    ~Level() { --nesting; }
    Level(const Level &) = delete;
    Level &operator=(const Level &) = delete;

    bool tooDeep() const { return nesting > maxNesting; }
};

bool ok(const QDataStream &stream)
{
    return stream.status() == QDataStream::Ok;
}

bool corrupt(QDataStream &stream)
{
    stream.setStatus(QDataStream::ReadCorruptData);
    return false;
}

// A variant of the type with the null flag the stream gave, as Qt's reader
// makes it, so that it is written back byte for byte.
QVariant shell(int type, bool isNull)
{
    return isNull ? QVariant(QVariant::Type(type)) : QVariant(type, nullptr);
}

template<typename T>
void fill(QVariant &value, int type, bool isNull, const T &content)
{
    value = shell(type, isNull);
    *static_cast<T *>(value.data()) = content;
}

// A value whose reader takes no count from the stream (fixed sizes), or one
// that allocates only as the bytes come (Qt reads strings and byte arrays in
// steps of at most a megabyte), or one of the registered user types.
bool loadByQt(QDataStream &stream, int type, bool isNull, QVariant &value)
{
    value = shell(type, isNull);
    if (QMetaType::load(stream, type, value.data()) && ok(stream))
        return true;
    value = QVariant();
    return ok(stream) ? corrupt(stream) : false;
}

bool readBody(QDataStream &stream, int type, bool isNull, QVariant &value,
              const QSet<int> &userTypes);

bool readVariantList(QDataStream &stream, QVariantList &list, const QSet<int> &userTypes)
{
    Level level;
    if (level.tooDeep())
        return corrupt(stream);
    return readList(stream, list, minVariantSize, [&userTypes](QDataStream &in, QVariant &item) {
        readVariant(in, item, userTypes);
    });
}

bool readMap(QDataStream &stream, QVariantMap &map, const QSet<int> &userTypes)
{
    map.clear();
    Level level;
    if (level.tooDeep())
        return corrupt(stream);
    quint32 count = 0;
    if (!readCount(stream, count, minEntrySize))
        return false;
    for (quint32 i = 0; i < count; ++i) {
        QString key;
        stream >> key;
        // A key that fails (an odd byte length) ends the map: what follows
        // it is not the value.
        QVariant item;
        if (!ok(stream) || !readVariant(stream, item, userTypes)) {
            map.clear();
            return false;
        }
        // As Qt's reader: of a key written twice, the later value counts.
        map.insert(key, item);
    }
    return true;
}

bool readBody(QDataStream &stream, int type, bool isNull, QVariant &value,
              const QSet<int> &userTypes)
{
    switch (type) {
    case QMetaType::UnknownType:
        value = QVariant();
        return true;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Char:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::Nullptr:
        return loadByQt(stream, type, isNull, value);
    case QMetaType::QDateTime: {
        QDateTime time;
        if (!readDateTime(stream, time))
            return false;
        fill(value, type, isNull, time);
        return true;
    }
    case QMetaType::QStringList: {
        QStringList list;
        if (!readList(stream, list, minStringSize))
            return false;
        fill(value, type, isNull, list);
        return true;
    }
    case QMetaType::QVariantList: {
        QVariantList list;
        if (!readVariantList(stream, list, userTypes))
            return false;
        fill(value, type, isNull, list);
        return true;
    }
    case QMetaType::QVariantMap: {
        QVariantMap map;
        if (!readMap(stream, map, userTypes))
            return false;
        fill(value, type, isNull, map);
        return true;
    }
    case QMetaType::QVariant: {
        Level level;
        if (level.tooDeep())
            return corrupt(stream);
        QVariant inner;
        if (!readVariant(stream, inner, userTypes))
            return false;
        fill(value, type, isNull, inner);
        return true;
    }
    default:
        if (type < QMetaType::User || !userTypes.contains(type))
            return corrupt(stream);
        return loadByQt(stream, type, isNull, value);
    }
}

} // namespace

bool readCount(QDataStream &stream, quint32 &count, qint64 minItemSize)
{
    count = 0;
    if (!ok(stream))
        return false;
    quint32 read = 0;
    stream >> read;
    if (!ok(stream))
        return false;
    const QIODevice *device = stream.device();
    if (device && minItemSize > 0 && qint64(read) * minItemSize > device->bytesAvailable()) {
        stream.setStatus(QDataStream::ReadPastEnd);
        return false;
    }
    count = read;
    return true;
}

bool readDateTime(QDataStream &stream, QDateTime &time)
{
    time = QDateTime();
    if (!ok(stream))
        return false;
    QDateTime read;
    stream >> read;
    if (!ok(stream))
        return false;
    if (read.timeSpec() == Qt::TimeZone && !read.timeZone().isValid())
        return corrupt(stream);
    // Qt keeps only the low two bits of an unknown time-kind byte, which can
    // leave an offset time with offset zero: a state Qt never writes (it makes
    // such a time UTC), so it would not read back as written.
    if (read.timeSpec() == Qt::OffsetFromUTC && read.offsetFromUtc() == 0)
        return corrupt(stream);
    time = read;
    return true;
}

bool readVariant(QDataStream &stream, QVariant &value, const QSet<int> &userTypes)
{
    value = QVariant();
    if (!ok(stream))
        return false;
    quint32 typeId = 0;
    qint8 isNull = 0;
    stream >> typeId >> isNull;
    if (!ok(stream))
        return false;
    int type = int(typeId);
    if (typeId == quint32(QMetaType::User)) {
        QByteArray name;
        stream >> name;
        if (!ok(stream))
            return false;
        type = QMetaType::type(name.constData());
        // Qt writes its own types by their ids: one named here (say, a
        // "QVariantMap") never comes from a writer of ours.
        if (type < QMetaType::User)
            return corrupt(stream);
    } else if (typeId > quint32(QMetaType::User)) {
        // Ids of user types differ from process to process.
        return corrupt(stream);
    }
    QVariant read;
    if (!readBody(stream, type, isNull != 0, read, userTypes))
        return false;
    value = read;
    return true;
}

bool readVariantMap(QDataStream &stream, QVariantMap &map, const QSet<int> &userTypes)
{
    map.clear();
    if (!ok(stream))
        return false;
    QVariantMap read;
    if (!readMap(stream, read, userTypes))
        return false;
    map.swap(read);
    return true;
}

bool readValue(QDataStream &stream, int type, QVariant &value, const QSet<int> &userTypes)
{
    value = QVariant();
    if (!ok(stream))
        return false;
    if (type == QMetaType::UnknownType)
        return corrupt(stream);
    QVariant read;
    if (!readBody(stream, type, false, read, userTypes))
        return false;
    value = read;
    return true;
}

} // namespace bounded
