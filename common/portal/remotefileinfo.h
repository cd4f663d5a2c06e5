#pragma once

#include <QDateTime>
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
    RemoteFileInfo() = default;
    explicit RemoteFileInfo(const QFileInfo &info);
    // An entry of a directory whose canonical path is known: an entry that
    // is not a link takes its canonical paths from it instead of resolving
    // its own (a directory listing would otherwise resolve every entry).
    RemoteFileInfo(const QFileInfo &info, const QString &canonicalDirectory);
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
};

Q_DECLARE_METATYPE(RemoteFileInfo)
