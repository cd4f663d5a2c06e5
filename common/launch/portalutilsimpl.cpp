#include "portalutilsimpl.h"

#include "staticcodecheck.h"

#include "common/utils/expandvars.h"
#include "common/utils/fileutil.h"
#include "common/utils/platformsupport.h"
#include "common/utils/singleton.h"
#include "common/utils/syscalls.h"
#include "common/utils/zorvaneglobals.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace portal::internal {

BackupNameChosenHook backupNameChosenHook = nullptr;

namespace {

// A text file ends at its first NUL byte. Source files are nearly always
// plain ASCII, which every local encoding reads alike, so that case takes
// Qt's fast Latin-1 conversion; anything else goes through the locale's
// codec. Eight bytes are checked at a time: a large source file is tens of
// megabytes.
QString localText(const QByteArray &bytes)
{
    const char *data = bytes.constData();
    const void *nul = std::memchr(data, 0, size_t(bytes.size()));
    const int size = nul ? int(static_cast<const char *>(nul) - data) : bytes.size();
    quint64 high = 0;
    int i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, data + i, sizeof word);
        high |= word;
    }
    high &= Q_UINT64_C(0x8080808080808080);
    for (; i < size; ++i)
        high |= quint64(uchar(data[i]) & 0x80);
    return high ? QString::fromLocal8Bit(data, size) : QString::fromLatin1(data, size);
}


constexpr int startTimeoutMs = 30000;
constexpr int endTimeoutMs = 30000;

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

void writeTo(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

// A name beside the target that nothing uses yet, made by creating it.
bool createSibling(const QString &directory, const QString &prefix, QFile &file)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        file.setFileName(directory + QLatin1Char('/') + prefix
                         + QUuid::createUuid().toString(QUuid::Id128).left(12));
        // NewOnly: created here or not at all, with the usual mode under umask.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return true;
        if (QFileInfo::exists(file.fileName()))
            continue;
        return false;
    }
    return false;
}

// Moves the file aside to the first free ".zorvane-<n>" of the directory;
// *backup is the name it went to, or the one that could not be used. The
// name is claimed by the rename itself: whatever takes a name first, even
// between a look and the move, is skipped and never replaced.
bool moveToFreeBackupName(const QString &file, const QString &directory, QString *backup)
{
    for (quint64 n = 0;; ++n) {
        *backup = directory + QLatin1String("/.zorvane-") + QString::number(n);
        if (backupNameChosenHook)
            backupNameChosenHook(*backup);
        if (sc_renameNoReplace(file, *backup) == 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
}

QString ensureSubdir(const QString &base, const QString &subdir)
{
    const QDir baseDir(base);
    if (base.isEmpty() || !baseDir.exists())
        return QString();
    if (!baseDir.exists(subdir) && !baseDir.mkpath(subdir))
        return QString();
    return baseDir.filePath(subdir);
}

// A sub-directory that only this user may write, made mode 0700. Libraries
// from it are loaded into every process of a job, so one another user owns,
// or others may write (who could have put a library there already), is
// refused, as is anything that is not a directory: a link too, even to a
// directory of this user's, which would be made private and written into
// in its place.
QString ensurePrivateSubdir(const QString &base, const QString &subdir)
{
    const QDir baseDir(base);
    if (base.isEmpty() || !baseDir.exists())
        return QString();
    const QString path = QDir::cleanPath(baseDir.filePath(subdir));
    if (!QDir().mkpath(QFileInfo(path).path()))
        return QString();
    // Made private at once: a later chmod would leave a moment, and under
    // a lax umask a directory, that others could write.
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return QString();
    struct stat info;
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode)
        || info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return QString();
    if ((info.st_mode & 07777) == S_IRWXU)
        return path;
    // Changed through a descriptor of the directory looked at, so that a
    // link put in its place meanwhile is neither followed nor changed.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return QString();
    struct stat opened;
    const bool same = ::fstat(fd, &opened) == 0 && opened.st_dev == info.st_dev
        && opened.st_ino == info.st_ino;
    const bool changed = same && ::fchmod(fd, S_IRWXU) == 0;
    ::close(fd);
    return changed ? path : QString();
}

// How many trailing path components two paths share.
int trailingMatch(const QStringList &a, const QStringList &b)
{
    const int limit = qMin(a.size(), b.size());
    int n = 0;
    while (n < limit && a.at(a.size() - 1 - n) == b.at(b.size() - 1 - n))
        ++n;
    return n;
}

} // namespace

void PortalUtilsImpl::printToStdErr(QString str)
{
    writeTo(stderr, str);
}

void PortalUtilsImpl::printToStdOut(QString str)
{
    writeTo(stdout, str);
}

bool PortalUtilsImpl::isScript(QString fname)
{
    return sc_isScript(fname);
}

QString PortalUtilsImpl::getCommandOutput(QString cmd, QStringList args, int waitForFinishedMs,
                                          bool kill)
{
    QProcess process;
    process.start(cmd, args, QIODevice::ReadOnly);
    if (!process.waitForStarted(startTimeoutMs))
        return QString();
    const bool finished = process.waitForFinished(waitForFinishedMs)
        || process.state() == QProcess::NotRunning;
    QString output;
    if (finished || !kill)
        output = QString::fromLocal8Bit(process.readAllStandardOutput());
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(endTimeoutMs);
    }
    return output;
}

QString PortalUtilsImpl::readXmlFile(QString fname)
{
    QFile file(fname);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QDomDocument document;
    if (!document.setContent(&file, false))
        return QString();
    return QString::fromUtf8(document.toByteArray(1));
}

FileSystemError PortalUtilsImpl::removeFile(QString filePath)
{
    const QFileInfo info(filePath);
    if (!info.isSymLink() && !info.exists())
        return FileSystemError(FileSystemError::SourceMissing);
    if (!QFile::remove(filePath))
        return FileSystemError(FileSystemError::OperationFailed);
    return FileSystemError(FileSystemError::Success);
}

FileSystemError PortalUtilsImpl::renameFile(QString srcFilePath, QString destFilePath,
                                            bool overwrite)
{
    if (!QFileInfo::exists(srcFilePath))
        return FileSystemError(FileSystemError::SourceMissing);
    if (overwrite && !QFileInfo(srcFilePath).isDir() && !QFileInfo(destFilePath).isDir()) {
        // One rename replaces a file in a single step: removing the target
        // first would leave no file at all for a while, or for good when the
        // rename then failed (a settings file written safely would be lost).
        if (sc_rename(srcFilePath, destFilePath) == 0)
            return FileSystemError(FileSystemError::Success);
        if (errno != EXDEV)
            return FileSystemError(FileSystemError::TargetExists);
        // Across file systems only a copy can do, which QFile::rename makes.
    }
    if (overwrite && QFileInfo::exists(destFilePath))
        QFile::remove(destFilePath);
    if (!QFile::rename(srcFilePath, destFilePath))
        return FileSystemError(FileSystemError::TargetExists);
    return FileSystemError(FileSystemError::Success);
}

FileOperation PortalUtilsImpl::readFile(QString filePath, bool text)
{
    return readFileOnThisHost(filePath, text);
}

FileOperation PortalUtilsImpl::readFileOnThisHost(const QString &filePath, bool text)
{
    QFile file(filePath);
    if (!file.exists())
        return FileOperation(FileSystemError(FileSystemError::SourceMissing));
    if (!file.open(QIODevice::ReadOnly))
        return FileOperation(FileSystemError(FileSystemError::CannotOpen, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (!text)
        return FileOperation(QVariant(bytes));
    return FileOperation(QVariant(localText(bytes)));
}

FileSystemError PortalUtilsImpl::writeTextFile(QString filePath, QString data)
{
    return writeBinaryFile(filePath, data.toLocal8Bit());
}

FileSystemError PortalUtilsImpl::writeBinaryFile(QString filePath, QByteArray data)
{
    return writeFileOnThisHost(filePath, data);
}

FileSystemError PortalUtilsImpl::writeFileOnThisHost(const QString &filePath,
                                                     const QByteArray &data)
{
    // Through a link, the linked file is replaced and the link kept.
    const QFileInfo given(filePath);
    const QString target = given.isSymLink() ? given.symLinkTarget() : filePath;
    const QFileInfo targetInfo(target);
    const QString directory = targetInfo.absolutePath();
    if (!QFileInfo(directory).isDir())
        return FileSystemError(FileSystemError::DirectoryMissing,
                               QStringLiteral("Parent directory of %1 does not exist.")
                                   .arg(quoted(target)));

    // The new content is complete on disk before anything else changes.
    QFile temporary;
    if (!createSibling(directory, QStringLiteral(".zorvane-write-"), temporary))
        return FileSystemError(FileSystemError::CannotOpen,
                               QStringLiteral("Unable to open file %1: %2")
                                   .arg(quoted(target), temporary.errorString()));
    const bool written = temporary.write(data) == data.size() && temporary.flush()
        && ::fsync(temporary.handle()) == 0;
    const QString writeError = temporary.errorString();
    temporary.close();
    if (!written || temporary.error() != QFileDevice::NoError) {
        temporary.remove();
        return FileSystemError(FileSystemError::WriteFailed,
                               QStringLiteral("Unable to write to file %1: %2")
                                   .arg(quoted(target), writeError));
    }

    const bool existed = targetInfo.exists();
    QString backup;
    if (existed) {
        temporary.setPermissions(QFile::permissions(target));
        if (!moveToFreeBackupName(target, directory, &backup)) {
            temporary.remove();
            return FileSystemError(FileSystemError::BackupFailed,
                                   QStringLiteral("Unable to rename %1 to %2.")
                                       .arg(quoted(target), quoted(backup)));
        }
    }
    if (!temporary.rename(target)) {
        const QString renameError = temporary.errorString();
        temporary.remove();
        if (existed)
            sc_renameNoReplace(backup, target);
        return FileSystemError(FileSystemError::WriteFailed,
                               QStringLiteral("Unable to write to file %1: %2")
                                   .arg(quoted(target), renameError));
    }
    if (existed)
        QFile::remove(backup);
    return FileSystemError(FileSystemError::Success);
}

FileSystemError PortalUtilsImpl::makeDirectory(QString fullPath)
{
    const QFileInfo info(fullPath);
    if (!QFileInfo(info.absolutePath()).isDir())
        return FileSystemError(FileSystemError::DirectoryMissing);
    if (info.exists() || info.isSymLink())
        return FileSystemError(FileSystemError::TargetExists);
    if (!QDir().mkdir(fullPath))
        return FileSystemError(FileSystemError::OperationFailed);
    return FileSystemError(FileSystemError::Success);
}

FileSystemError PortalUtilsImpl::removeDirectory(QString path)
{
    if (!QFileInfo(path).isDir())
        return FileSystemError(FileSystemError::DirectoryMissing);
    if (!QDir().rmdir(path))
        return FileSystemError(FileSystemError::OperationFailed);
    return FileSystemError(FileSystemError::Success);
}

FileSystemError PortalUtilsImpl::copyFile(QString source, QString dest)
{
    const QFileInfo destInfo(dest);
    if (!QFileInfo(destInfo.absolutePath()).isDir())
        return FileSystemError(FileSystemError::DirectoryMissing);
    if (destInfo.exists() || destInfo.isSymLink())
        return FileSystemError(FileSystemError::TargetExists);
    QFile sourceFile(source);
    if (!sourceFile.exists())
        return FileSystemError(FileSystemError::SourceMissing);
    if (!sourceFile.open(QIODevice::ReadOnly))
        return FileSystemError(FileSystemError::CannotOpen);
    sourceFile.close();
    if (!QFile::copy(source, dest))
        return FileSystemError(FileSystemError::OperationFailed);
    return FileSystemError(FileSystemError::Success);
}

FileOperation PortalUtilsImpl::createTempFile(QString pattern)
{
    QTemporaryFile file(pattern.isEmpty() ? QDir::tempPath() + QLatin1String("/XXXXXX")
                                          : pattern);
    file.setAutoRemove(false);
    if (!file.open())
        return FileOperation(FileSystemError(FileSystemError::CannotOpen));
    const QString name = file.fileName();
    file.close();
    return FileOperation(QVariant(name));
}

SystemInfo PortalUtilsImpl::getSystemInfo()
{
    return SystemInfo::getInstance();
}

bool PortalUtilsImpl::mkdirp(QString dir)
{
    return ::mkdirp(dir);
}

QString PortalUtilsImpl::workingDirectory()
{
    return QDir::currentPath();
}

QString PortalUtilsImpl::ensureConfigDirectorySubdir(QString subdir)
{
    return ensureSubdir(Singleton<ZorvaneGlobals>::instance()->localConfigDir(), subdir);
}

QString PortalUtilsImpl::ensureSharedDirectorySubdir(QString sharedDir, QString subdirPath)
{
    return ensurePrivateSubdir(expandVars(sharedDir), expandVars(subdirPath));
}

QString PortalUtilsImpl::searchForFile(QString debugPath, QStringList searchDirs)
{
    if (debugPath.isEmpty())
        return QString();
    const QString cleaned = QDir::cleanPath(debugPath);
    const QFileInfo given(cleaned);
    if (given.isFile())
        return given.absoluteFilePath();

    const QString name = given.fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    const QStringList debugParts = debugPath.split(QLatin1Char('/'));
    QString best;
    int bestScore = -1;
    for (const QString &directory : qAsConst(searchDirs)) {
        const QFileInfo candidate(QDir(directory), name);
        if (!candidate.exists())
            continue;
        const QString path = candidate.absoluteFilePath();
        const int score = trailingMatch(debugParts, path.split(QLatin1Char('/')));
        if (score > bestScore) {
            best = path;
            bestScore = score;
        }
    }
    return best;
}

QStringList PortalUtilsImpl::filesInDir(QString absoluteDir, QString basename)
{
    QStringList result;
    const QDir dir(absoluteDir);
    if (absoluteDir.isEmpty() || !dir.exists())
        return result;
    const QString wanted = basename.toLower();
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Readable | QDir::NoDotAndDotDot,
                          QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries) {
        if (entry.completeBaseName().toLower() == wanted)
            result.append(entry.absoluteFilePath());
    }
    return result;
}

StringMap PortalUtilsImpl::getEnvironmentVariables(QStringList vars)
{
    StringMap values;
    for (const QString &name : qAsConst(vars)) {
        const char *value = std::getenv(name.toLocal8Bit().constData());
        values.insert(name, value ? QString::fromLocal8Bit(value) : QString());
    }
    return values;
}

QString PortalUtilsImpl::findArch(QString arch, QString relPath)
{
    return sc_findArch(arch, relPath);
}

int PortalUtilsImpl::remoteDaemonPid()
{
    return int(sc_getpid());
}

WarningList PortalUtilsImpl::filterStaticCodeCheckOutput(QStringList output, QString filename)
{
    return staticCodeCheckWarnings(output, filename);
}

} // namespace portal::internal
