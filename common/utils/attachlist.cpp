/*
 * Streams a process list out and back in; reading checks the status after the count and each
 * entry, and an error present beforehand outlives the read.
 */
#include "attachlist.h"

#include <QDataStream>
#include <QIODevice>

QDataStream &operator<<(QDataStream &stream, const AttachList &list)
{
    stream << qint32(list.size());
    for (const ProcessListItem &item : list)
        stream << item;
    return stream;
}

QDataStream &operator>>(QDataStream &stream, AttachList &list)
{
    const QDataStream::Status oldStatus = stream.status();
    // Inside a transaction an earlier error must stay, since it makes the remaining reads fail
    // until the transaction ends.
    if (!stream.device() || !stream.device()->isTransactionStarted())
        stream.resetStatus();

    list.clear();
    qint32 count = 0;
    stream >> count;
    if (stream.status() == QDataStream::Ok && count < 0)
        stream.setStatus(QDataStream::ReadCorruptData);
    if (stream.status() == QDataStream::Ok) {
        // The count comes from outside: do not trust it with memory.
        list.reserve(qMin(count, qint32(1024)));
        // A count of 5000 reserves 1024 places; append grows the list further only as entries
        // arrive.
        for (qint32 i = 0; i < count; ++i) {
            ProcessListItem item;
            stream >> item;
            if (stream.status() != QDataStream::Ok) {
                list.clear();
                break;
            }
            list.append(item);
        }
    }

    if (oldStatus != QDataStream::Ok) {
        // setStatus does not replace an error already set, so the status is reset first.
        stream.resetStatus();
        stream.setStatus(oldStatus);
    }
    return stream;
}
