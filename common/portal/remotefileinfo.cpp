#include "remotefileinfo.h"

#include "clientmessage.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// The message keys, in declaration order of the fields.
const QString kFileName = QStringLiteral("file name");
const QString kIsFile = QStringLiteral("is file");
const QString kIsDir = QStringLiteral("is dir");
const QString kIsExecutable = QStringLiteral("is executable");
const QString kFilePath = QStringLiteral("file path");
const QString kPath = QStringLiteral("path");
const QString kAbsoluteFilePath = QStringLiteral("absolute file path");
const QString kAbsolutePath = QStringLiteral("absolute path");
const QString kCanonicalFilePath = QStringLiteral("canonical file path");
const QString kCanonicalPath = QStringLiteral("canonical path");
const QString kSymLinkTarget = QStringLiteral("symlink target");
const QString kIsReadable = QStringLiteral("is readable");
const QString kIsWritable = QStringLiteral("is writable");
const QString kCreated = QStringLiteral("created");
const QString kLastModified = QStringLiteral("last modified");
const QString kLastAccessed = QStringLiteral("last accessed");
const QString kMetadataChangeTime = QStringLiteral("metadata change time");
const QString kExists = QStringLiteral("exists");
const QString kSuffix = QStringLiteral("suffix");
const QString kIsRelative = QStringLiteral("is relative");
const QString kSize = QStringLiteral("size");
const QString kIsLink = QStringLiteral("is link");
const QString kIsHidden = QStringLiteral("is hidden");
const QString kPermissions = QStringLiteral("permissions");

} // namespace

RemoteFileInfo::RemoteFileInfo(const QFileInfo &info)
    : RemoteFileInfo(info, nullptr)
{
}

RemoteFileInfo::RemoteFileInfo(const QFileInfo &info, Listing &listing)
    : RemoteFileInfo(info, &listing)
{
}

RemoteFileInfo::RemoteFileInfo(const QFileInfo &info, Listing *listing)
    : fileName(info.fileName())
    , isFile(info.isFile())
    , isDir(info.isDir())
    , isExecutable(info.isExecutable())
    , filePath(info.filePath())
    , path(info.path())
    , absoluteFilePath(info.absoluteFilePath())
    , isReadable(info.isReadable())
    , isWritable(info.isWritable())
    , exists(info.exists())
    , suffix(info.suffix())
    , isRelative(info.isRelative())
    , size(info.size())
    , isLink(info.isSymLink())
    , isHidden(info.isHidden())
    , permissions(int(info.permissions()))
{
    if (!path.isEmpty())
        absolutePath = info.absolutePath();
    const bool plainEntry = listing && exists && !isLink && fileName != QLatin1String(".")
        && fileName != QLatin1String("..");
    const QString canonicalDirectory = listing ? listing->canonicalDirectory : QString();
    if (plainEntry && !canonicalDirectory.isEmpty()) {
        canonicalPath = canonicalDirectory;
        canonicalFilePath = canonicalDirectory
            + (canonicalDirectory.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/"))
            + fileName;
    } else {
        canonicalFilePath = info.canonicalFilePath();
        canonicalPath = info.canonicalPath();
    }
    // What is not a link has no target: QFileInfo says so with an empty
    // (not a null) text, after a readlink that fails.
    symLinkTarget = plainEntry ? QString(QLatin1String("")) : info.symLinkTarget();
    if (!plainEntry || !readListedTimes(*listing)) {
        created = info.birthTime();
        lastModified = info.lastModified();
        lastAccessed = info.lastRead();
        metadataChangeTime = info.metadataChangeTime();
    }
}

bool RemoteFileInfo::readListedTimes(Listing &listing)
{
    // The status QFileInfo takes its times from, and its rounding down to
    // milliseconds; no time (0) is no date.
    struct statx status;
    if (statx(AT_FDCWD, QFile::encodeName(filePath).constData(),
              AT_STATX_SYNC_AS_STAT | AT_NO_AUTOMOUNT, STATX_BASIC_STATS | STATX_BTIME, &status)
        != 0)
        return false;
    const auto local = [&listing](const struct statx_timestamp &stamp) {
        const qint64 msecs = qint64(stamp.tv_sec) * 1000 + stamp.tv_nsec / 1000000;
        if (msecs == 0)
            return QDateTime();
        auto it = listing.localTimes.find(msecs);
        if (it == listing.localTimes.end())
            it = listing.localTimes.insert(msecs, QDateTime::fromMSecsSinceEpoch(msecs));
        return it.value();
    };
    created = (status.stx_mask & STATX_BTIME) ? local(status.stx_btime) : QDateTime();
    lastModified = local(status.stx_mtime);
    lastAccessed = local(status.stx_atime);
    metadataChangeTime = local(status.stx_ctime);
    return true;
}

RemoteFileInfo::RemoteFileInfo(const ClientMessage &message)
    : fileName(message.value(kFileName).toString())
    , isFile(message.value(kIsFile).toBool())
    , isDir(message.value(kIsDir).toBool())
    , isExecutable(message.value(kIsExecutable).toBool())
    , filePath(message.value(kFilePath).toString())
    , path(message.value(kPath).toString())
    , absoluteFilePath(message.value(kAbsoluteFilePath).toString())
    , absolutePath(message.value(kAbsolutePath).toString())
    , canonicalFilePath(message.value(kCanonicalFilePath).toString())
    , canonicalPath(message.value(kCanonicalPath).toString())
    , symLinkTarget(message.value(kSymLinkTarget).toString())
    , isReadable(message.value(kIsReadable).toBool())
    , isWritable(message.value(kIsWritable).toBool())
    , created(message.value(kCreated).toDateTime())
    , lastModified(message.value(kLastModified).toDateTime())
    , lastAccessed(message.value(kLastAccessed).toDateTime())
    , metadataChangeTime(message.value(kMetadataChangeTime).toDateTime())
    , exists(message.value(kExists).toBool())
    , suffix(message.value(kSuffix).toString())
    , isRelative(message.value(kIsRelative).toBool())
    , size(message.value(kSize).toLongLong())
    , isLink(message.value(kIsLink).toBool())
    , isHidden(message.value(kIsHidden).toBool())
    , permissions(message.value(kPermissions).toInt())
{
}

ClientMessage RemoteFileInfo::toMessage() const
{
    ClientMessage message;
    message.insert(kFileName, fileName);
    message.insert(kIsFile, isFile);
    message.insert(kIsDir, isDir);
    message.insert(kIsExecutable, isExecutable);
    message.insert(kFilePath, filePath);
    message.insert(kPath, path);
    message.insert(kAbsoluteFilePath, absoluteFilePath);
    message.insert(kAbsolutePath, absolutePath);
    message.insert(kCanonicalFilePath, canonicalFilePath);
    message.insert(kCanonicalPath, canonicalPath);
    message.insert(kSymLinkTarget, symLinkTarget);
    message.insert(kIsReadable, isReadable);
    message.insert(kIsWritable, isWritable);
    message.insert(kCreated, created);
    message.insert(kLastModified, lastModified);
    message.insert(kLastAccessed, lastAccessed);
    message.insert(kMetadataChangeTime, metadataChangeTime);
    message.insert(kExists, exists);
    message.insert(kSuffix, suffix);
    message.insert(kIsRelative, isRelative);
    message.insert(kSize, qlonglong(size));
    message.insert(kIsLink, isLink);
    message.insert(kIsHidden, isHidden);
    message.insert(kPermissions, qlonglong(permissions));
    return message;
}

QStringList RemoteFileInfo::toAbsoluteFilePaths(const QList<RemoteFileInfo> &infos)
{
    QStringList paths;
    paths.reserve(infos.size());
    for (const RemoteFileInfo &info : infos)
        paths.append(info.absoluteFilePath);
    return paths;
}

bool RemoteFileInfo::operator==(const RemoteFileInfo &other) const
{
    return fileName == other.fileName && isFile == other.isFile && isDir == other.isDir
        && isExecutable == other.isExecutable && filePath == other.filePath
        && path == other.path && absoluteFilePath == other.absoluteFilePath
        && absolutePath == other.absolutePath && canonicalFilePath == other.canonicalFilePath
        && canonicalPath == other.canonicalPath && symLinkTarget == other.symLinkTarget
        && isReadable == other.isReadable && isWritable == other.isWritable
        && created == other.created && lastModified == other.lastModified
        && lastAccessed == other.lastAccessed && metadataChangeTime == other.metadataChangeTime
        && exists == other.exists && suffix == other.suffix && isRelative == other.isRelative
        && size == other.size && isLink == other.isLink && isHidden == other.isHidden
        && permissions == other.permissions;
}
