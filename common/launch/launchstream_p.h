#pragma once

#include "common/utils/boundedstreamreader.h"

#include <QDataStream>
#include <QMap>
#include <QString>
#include <QStringList>

// Record helpers shared by the launch value types. The records are a wire
// format between the front end and a launch system on another host, so
// containers are read with counts that are not trusted with memory, and maps
// are written in ascending key order whatever the stream version does.
namespace launch::stream {

inline bool ok(const QDataStream &stream)
{
    return stream.status() == QDataStream::Ok;
}

// A 32-bit count, then the strings (each at least its 32-bit length); a
// list that cannot be read completely is read as empty, with the stream's
// status set.
inline void readStringList(QDataStream &stream, QStringList &list)
{
    bounded::readList(stream, list, 4);
}

// A 32-bit count, then key and value of each entry in ascending key order.
template<typename V>
void writeMap(QDataStream &stream, const QMap<QString, V> &map)
{
    stream << quint32(map.size());
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        stream << it.key() << it.value();
}

template<typename V>
void readMap(QDataStream &stream, QMap<QString, V> &map)
{
    map.clear();
    quint32 count = 0;
    stream >> count;
    for (quint32 i = 0; i < count && ok(stream); ++i) {
        QString key;
        V value {};
        stream >> key >> value;
        if (ok(stream))
            map.insert(key, value);
    }
    if (!ok(stream))
        map.clear();
}

// An enumeration travels as a signed 64-bit integer and is read back into
// its 32-bit value.
inline void writeEnum(QDataStream &stream, int value)
{
    stream << qint64(value);
}

// The value is left as it was when the stream fails.
template<typename E>
void readEnum(QDataStream &stream, E &value)
{
    qint64 raw = 0;
    stream >> raw;
    if (ok(stream))
        value = E(qint32(raw));
}

} // namespace launch::stream
