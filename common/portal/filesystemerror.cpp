/*
 * Streams the two file result types, FileOperation by way of the operators for FileSystemError,
 * and flattens an optional error to a plain code. Each reader takes the fields in the order its
 * writer puts them.
 */
#include "filesystemerror.h"

#include "fileoperation.h"

#include "common/portal/maybe.h"
#include "common/utils/boundedstreamreader.h"

#include <QDataStream>

int FileSystemError::unwrap(const Maybe<FileSystemError> &error, QString *message)
{
    const FileSystemError &present = error.value();
    if (message)
        *message = error.isValid() ? present.message() : QString();
    return error.isValid() ? present.code() : NoAnswer;
}

QDataStream &operator<<(QDataStream &stream, const FileSystemError &error)
{
    return stream << qint64(error.code()) << error.message();
}

QDataStream &operator>>(QDataStream &stream, FileSystemError &error)
{
    // A stream that ends before the code leaves it 0, the same as Success, so a caller has to look
    // at the stream's status.
    qint64 code = 0;
    QString message;
    stream >> code >> message;
    error = FileSystemError(int(code), message);
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const FileOperation &operation)
{
    return stream << operation.error() << operation.data();
}

QDataStream &operator>>(QDataStream &stream, FileOperation &operation)
{
    FileSystemError error;
    QVariant data;
    stream >> error;
    // The data comes from a peer: its nesting is bounded.
    bounded::readVariant(stream, data);
    operation = FileOperation(error, data);
    return stream;
}
