#include "requestfile_p.h"

#include "common/utils/suiteenv.h"
#include "common/utils/syscalls.h"

#include <QFile>
#include <QTextStream>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace launch::internal {

const QString requestTag = QStringLiteral("reverse-connect-request");
const QString readyTag = QStringLiteral("reverse-connect-request-ready");
const QString readyFilePattern = QStringLiteral("%1.ready");
const QString tempSuffix = QStringLiteral(".tmp");

QString requestFileVersion()
{
    return sc_versionForCompatibility(2);
}

bool isVersionAccepted(const QString &versionLine)
{
    return suiteEnvFlag("IGNORE_VERSION_MISMATCH") || versionLine == requestFileVersion();
}

namespace {

// Opens the temporary file for writing. A secret file is made afresh with
// mode 0600: a file left at that name (perhaps by someone else, perhaps with
// wider permissions) is removed first, and a symbolic link is never followed.
int openTemporary(const QByteArray &name, FileSecrecy secrecy)
{
    if (secrecy == FileSecrecy::OwnerOnly) {
        ::unlink(name.constData());
        const int fd = ::open(name.constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 && ::fchmod(fd, 0600) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
    // Not blocking: a FIFO planted at the name would wait for a reader.
    const int fd = ::open(name.constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    struct stat status;
    if (fd >= 0 && (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Renames without ever replacing or following anything at the target name
// (QFile::rename may fall back to copying into the target, which would
// follow a symbolic link planted there).
bool renameNoReplace(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without RENAME_NOREPLACE: a hard link fails when the
    // target name is taken.
    if (::link(from.constData(), to.constData()) != 0)
        return false;
    ::unlink(from.constData());
    return true;
}

} // namespace

bool writeLinesAtomically(const QString &path, const QStringList &lines, FileSecrecy secrecy)
{
    // No name: nothing to write, and no ".tmp" of the working directory to
    // create or remove.
    if (path.isEmpty())
        return false;
    const QString tempName = path + tempSuffix;
    const QByteArray encodedTemp = QFile::encodeName(tempName);
    const int fd = openTemporary(encodedTemp, secrecy);
    if (fd < 0)
        return false;

    bool written;
    {
        QFile file;
        if (!file.open(fd, QIODevice::WriteOnly, QFile::AutoCloseHandle)) {
            ::close(fd);
            written = false;
        } else {
            QTextStream out(&file);
            for (const QString &line : lines)
                out << line << "\n";
            out.flush();
            written = out.status() == QTextStream::Ok;
            file.close();
            written = written && file.error() == QFileDevice::NoError;
        }
    }

    const bool renamed = written && renameNoReplace(encodedTemp, QFile::encodeName(path));
    if (!renamed && secrecy == FileSecrecy::OwnerOnly)
        ::unlink(encodedTemp.constData());
    return renamed;
}

class LineReader::Private
{
public:
    QFile file;
    QTextStream stream;
    // Larger than any real request or ready file: read as having no lines.
    bool oversized = false;
};

namespace {

// Request files lie in a directory that other users' jobs write to: only a
// regular file is read (opening a FIFO would wait for a writer for ever),
// and one of absurd size is not read at all.
constexpr qint64 maxFileSize = 64 * 1024 * 1024;

int openRegularFile(const QString &path, bool *oversized)
{
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return -1;
    }
    *oversized = status.st_size > maxFileSize;
    return fd;
}

} // namespace

LineReader::LineReader(const QString &path)
    : d(new Private)
{
    const int fd = openRegularFile(path, &d->oversized);
    if (fd < 0)
        return;
    if (!d->file.open(fd, QIODevice::ReadOnly, QFile::AutoCloseHandle)) {
        ::close(fd);
        return;
    }
    d->stream.setDevice(&d->file);
}

LineReader::~LineReader()
{
    delete d;
}

bool LineReader::isOpen() const
{
    return d->file.isOpen();
}

bool LineReader::next(QString *line)
{
    if (!isOpen() || d->oversized || d->stream.atEnd())
        return false;
    *line = d->stream.readLine();
    return true;
}

bool LineReader::nextHostNames(QStringList *hostnames)
{
    QString line;
    if (!next(&line))
        return false;
    const quint16 count = quint16(line.toInt());
    if (count == 0)
        return false;
    for (int i = 0; i < count; ++i) {
        if (!next(&line))
            return false;
        hostnames->append(line);
    }
    return true;
}

} // namespace launch::internal
