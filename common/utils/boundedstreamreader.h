#pragma once

#include <QDataStream>
#include <QDateTime>
#include <QSet>
#include <QVariant>
#include <QVariantMap>

// Readers for QDataStream data that comes from another process or host:
// portal messages, the value records that cross a portal, records read from
// files that others write. They read the bytes Qt's own writers produce, but
// unlike Qt's own readers they do not trust them:
//   - a count is checked against the bytes the stream can still deliver, and
//     room is reserved for at most maxReserve items before they have come
//     (Qt's list reader reserves whatever count the sender writes);
//   - lists and maps of variants and a variant holding a variant nest at most
//     maxNesting levels deep (Qt's reader follows a peer's nesting one stack
//     frame after another until the stack ends). The levels are counted per
//     thread, so that the bound also holds through records whose own readers
//     come back here;
//   - a variant is read only for the value types listed at readVariant;
//     anything else is a read error.
// A read stops at the first status that is not Ok. A failed read leaves the
// status set (ReadPastEnd when the data claims more than is there,
// ReadCorruptData for what none of our writers produces) and the target
// empty.
namespace bounded {

// Items reserved at most before they have been read.
constexpr quint32 maxReserve = 1024;
// Far above what any record or message of ours nests.
constexpr int maxNesting = 64;

// A 32-bit count of items that take at least minItemSize bytes each; false
// (count 0) when the stream cannot hold that many.
bool readCount(QDataStream &stream, quint32 &count, qint64 minItemSize);

// A list as Qt writes one: a 32-bit count, then each item, read by
// readItem(stream, item).
template<typename List, typename ReadItem>
bool readList(QDataStream &stream, List &list, qint64 minItemSize, ReadItem readItem)
{
    list.clear();
    quint32 count = 0;
    if (!readCount(stream, count, minItemSize))
        return false;
    list.reserve(int(qMin(count, maxReserve)));
    for (quint32 i = 0; i < count; ++i) {
        typename List::value_type item {};
        readItem(stream, item);
        if (stream.status() != QDataStream::Ok) {
            list.clear();
            return false;
        }
        list.append(item);
    }
    return true;
}

// The same with the items' own stream operator.
template<typename List>
bool readList(QDataStream &stream, List &list, qint64 minItemSize)
{
    return readList(stream, list, minItemSize,
                    [](QDataStream &in, typename List::value_type &item) { in >> item; });
}

// A QDateTime as Qt writes one; a null time and false (ReadCorruptData) when
// it names a time zone that does not exist, or a time-kind byte that Qt
// never writes, either of which Qt cannot write again as read.
bool readDateTime(QDataStream &stream, QDateTime &time);

// One QVariant in its stream form (type id, null flag, for a user type its
// name, then the value), of one of these types: none (an invalid variant),
// bool, int, uint, qlonglong, double, char, QString, QStringList,
// QByteArray, QDateTime (as readDateTime), std::nullptr_t (a JSON null),
// QVariantList, QVariantMap and QVariant. Values of the user types in
// userTypes (type ids) are read by their registered stream operators, which
// must be bounded themselves. An invalid value and false on failure.
bool readVariant(QDataStream &stream, QVariant &value, const QSet<int> &userTypes = QSet<int>());

// A QVariantMap as QDataStream writes one; an empty map and false on failure.
bool readVariantMap(QDataStream &stream, QVariantMap &map,
                    const QSet<int> &userTypes = QSet<int>());

// A value of a type known beforehand, as QMetaType::save writes it (no type
// id, no null flag), of the same types as readVariant.
bool readValue(QDataStream &stream, int type, QVariant &value,
               const QSet<int> &userTypes = QSet<int>());

} // namespace bounded
