#include "requestfile_p.h"

#include "common/utils/suiteenv.h"
#include "common/utils/syscalls.h"

#include <QFile>
#include <QTextCodec>
#include <QTextStream>
#include <QtDebug>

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

// Opens the temporary file for writing, always as a new file: whatever was
// left at that name (perhaps by someone else, perhaps world-writable, a FIFO
// or a symbolic link) is removed first and never written into. Where it
// cannot be removed (another user's file in a sticky directory) the
// exclusive create fails, and so does the write. A secret file gets mode
// 0600 whatever the umask; a plain one the process's usual permissions.
int openTemporary(const QByteArray &name, FileSecrecy secrecy)
{
    const bool secret = secrecy == FileSecrecy::OwnerOnly;
    ::unlink(name.constData());
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          secret ? 0600 : 0666);
    if (fd >= 0 && secret && ::fchmod(fd, 0600) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Why the value would not come back unchanged from a line of these files,
// or a null string when it would. The lines are read with a text stream's
// readLine, here and by every peer, and that drops a "\r" in front of the
// "\n" as well as the "\n" itself.
QString lineRefusal(const QString &value)
{
    if (value.contains(QLatin1Char('\n')))
        return QStringLiteral("it holds a line feed");
    if (value.endsWith(QLatin1Char('\r')))
        return QStringLiteral("it ends in a carriage return");
    if (!value.isValidUtf16())
        return QStringLiteral("it holds a lone surrogate");
    if (!QTextCodec::codecForLocale()->canEncode(value))
        return QStringLiteral("the locale's encoding cannot hold it");
    return QString();
}

} // namespace

bool appendHostNames(QStringList *lines, const QStringList &hostnames)
{
    // A reader takes the low 16 bits of the count.
    if (hostnames.size() > 0xffff) {
        qWarning("Not writing %d host names: a reverse-connection file holds at most 65535",
                 int(hostnames.size()));
        return false;
    }
    lines->append(QString::number(hostnames.size()));
    if (hostnames.isEmpty())
        lines->append(QString());
    else
        lines->append(hostnames);
    return true;
}

bool writeLinesAtomically(const QString &path, const QStringList &lines, FileSecrecy secrecy)
{
    // No name: nothing to write, and no ".tmp" of the working directory to
    // create or remove.
    if (path.isEmpty())
        return false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString refusal = lineRefusal(lines.at(i));
        if (!refusal.isNull()) {
            qWarning("Not writing '%s': line %d cannot be stored as it is, as %s",
                     qPrintable(path), i + 1, qPrintable(refusal));
            return false;
        }
    }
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
            // The locale's codec, as the reader's text stream uses.
            QTextStream out(&file);
            for (const QString &line : lines)
                out << line << "\n";
            out.flush();
            written = out.status() == QTextStream::Ok;
            file.close();
            written = written && file.error() == QFileDevice::NoError;
        }
    }

    const bool renamed = written && sc_renameNoReplace(tempName, path) == 0;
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
