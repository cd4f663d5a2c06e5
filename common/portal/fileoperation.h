#pragma once

#include "filesystemerror.h"

#include <QMetaType>
#include <QVariant>

// A file operation's result with its value (a file's contents, the name of
// a created file). Stream form: the error, then the value as a QVariant.
class FileOperation
{
public:
    FileOperation() = default;
    // A success carrying the value.
    explicit FileOperation(const QVariant &data)
        : mData(data)
    {
    }
    FileOperation(const FileSystemError &error, const QVariant &data = QVariant())
        : mError(error)
        , mData(data)
    {
    }

    const FileSystemError &error() const { return mError; }
    int code() const { return mError.code(); }
    const QString &message() const { return mError.message(); }
    const QVariant &data() const { return mData; }

    bool operator==(const FileOperation &other) const
    {
        return mError == other.mError && mData == other.mData;
    }

private:
    FileSystemError mError;
    QVariant mData;
};

QDataStream &operator<<(QDataStream &stream, const FileOperation &operation);
QDataStream &operator>>(QDataStream &stream, FileOperation &operation);

Q_DECLARE_METATYPE(FileOperation)
