#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

class ClientMessage;
class QFileInfo;

// The facts about one path on a portal's host, as QFileInfo gives them
// there. Crosses the portal as a message whose keys are the field names
// written out ("file name", "is file", ..., "permissions"); "size" and
// "permissions" travel as 64-bit integers.
class RemoteFileInfo
{
public:
    // What the entries of one directory listing share: the directory's
    // canonical path and the local times already made.
    struct Listing
    {
        QString canonicalDirectory;
        QHash<qint64, QDateTime> localTimes;
    };

    RemoteFileInfo() = default;
    explicit RemoteFileInfo(const QFileInfo &info);
    // An entry of a directory listing, with the same facts as from the
    // QFileInfo alone but with less work per entry: an entry that is not a
    // link takes its canonical paths from the directory's instead of
    // resolving its own, has no link target to read, and has its four times
    // from one status call, each made local time once per listing (the
    // conversion asks the C library, which reads the time zone file anew
    // on every call).
    RemoteFileInfo(const QFileInfo &info, Listing &listing);
    explicit RemoteFileInfo(const ClientMessage &message);

    ClientMessage toMessage() const;
    // Null when the file name is a null string; the default value is null.
    bool isNull() const { return fileName.isNull(); }

    static QStringList toAbsoluteFilePaths(const QList<RemoteFileInfo> &infos);

    bool operator==(const RemoteFileInfo &other) const;
    bool operator!=(const RemoteFileInfo &other) const { return !(*this == other); }

    QString fileName;
    bool isFile = false;
    bool isDir = false;
    bool isExecutable = false;
    QString filePath;
    QString path;
    QString absoluteFilePath;
    QString absolutePath;
    QString canonicalFilePath;
    QString canonicalPath;
    QString symLinkTarget;
    bool isReadable = false;
    bool isWritable = false;
    QDateTime created;
    QDateTime lastModified;
    QDateTime lastAccessed;
    QDateTime metadataChangeTime;
    bool exists = false;
    QString suffix;
    bool isRelative = false;
    qint64 size = 0;
    bool isLink = false;
    bool isHidden = false;
    int permissions = 0;

private:
    RemoteFileInfo(const QFileInfo &info, Listing *listing);
    bool readListedTimes(Listing &listing);
};

Q_DECLARE_METATYPE(RemoteFileInfo)
