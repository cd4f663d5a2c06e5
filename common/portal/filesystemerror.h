#pragma once

#include <QMetaType>
#include <QString>

class QDataStream;
template<typename T>
class Maybe;

// The result of a file operation on a portal's host: a code (0 success,
// 1 no such source, 2 cannot open, 4 target exists or rename failed, 8 no
// such directory, 16 no answer, 32 write failed, 64 could not move the old
// file aside, 32768 the file system refused) and a message.
//
// Stream form: the code widened to a signed 64-bit integer, then the message.
class FileSystemError
{
public:
    enum Code {
        Success = 0,
        SourceMissing = 1,
        CannotOpen = 2,
        TargetExists = 4,
        DirectoryMissing = 8,
        NoAnswer = 16,
        WriteFailed = 32,
        BackupFailed = 64,
        OperationFailed = 32768,
    };

    FileSystemError() = default;
    FileSystemError(int code, const QString &message = QString())
        : mCode(code)
        , mMessage(message)
    {
    }

    int code() const { return mCode; }
    const QString &message() const { return mMessage; }
    bool isSuccess() const { return mCode == Success; }

    // The code of a present error, its message stored through `message`
    // when given; for an absent one NoAnswer and an empty message.
    static int unwrap(const Maybe<FileSystemError> &error, QString *message = nullptr);

    bool operator==(const FileSystemError &other) const
    {
        return mCode == other.mCode && mMessage == other.mMessage;
    }
    bool operator!=(const FileSystemError &other) const { return !(*this == other); }

private:
    int mCode = Success;
    QString mMessage;
};

QDataStream &operator<<(QDataStream &stream, const FileSystemError &error);
QDataStream &operator>>(QDataStream &stream, FileSystemError &error);

Q_DECLARE_METATYPE(FileSystemError)
