/*
 * Splits a colon-separated path into a list of directories and joins it again, as text or as bytes
 * in the file system's encoding. The variants without duplicates work on a copy, so the path
 * itself keeps its repeats. Empty entries survive both ways: "a::b" gives three entries and joins
 * to the same text.
 */
#include "linuxsearchpath.h"

#include "common/utils/singleton.h"
#include "common/utils/zorvaneglobals.h"

#include <QFile>

namespace {

QStringList withoutDuplicates(const QStringList &entries)
{
    QStringList unique = entries;
    unique.removeDuplicates();
    return unique;
}

QByteArray encodeJoined(const QStringList &entries)
{
    QByteArray bytes;
    for (int i = 0; i < entries.size(); ++i) {
        if (i)
            bytes += ':';
        // The file system of this platform takes names as they are, with
        // no normalization: encode them unchanged.
        bytes += QFile::encodeName(entries.at(i));
    }
    return bytes;
}

} // namespace

LinuxSearchPath::LinuxSearchPath(const QStringList &directories)
    : QStringList(directories)
{
}

QString LinuxSearchPath::toString() const
{
    return QStringList::join(QLatin1Char(':'));
}

QString LinuxSearchPath::toStringWithoutDuplicates() const
{
    return withoutDuplicates(*this).join(QLatin1Char(':'));
}

QByteArray LinuxSearchPath::toLocal8Bit() const
{
    return encodeJoined(*this);
}

QByteArray LinuxSearchPath::toLocal8BitWithoutDuplicates() const
{
    return encodeJoined(withoutDuplicates(*this));
}

void LinuxSearchPath::removeZorvaneLibs()
{
    // A single entry in a spool directory keeps the whole path unchanged, so this check must
    // finish before anything is removed.
    for (const QString &entry : qAsConst(*this)) {
        if (entry.contains(QLatin1String("/spool/alps/"))
            || entry.contains(QLatin1String("/alps/spool/")))
            return;
    }
    // Drops every entry equal to this text; a subdirectory or a form with a trailing slash stays.
    removeAll(Singleton<ZorvaneGlobals>::instance()->installPath()
              + QLatin1String("/lum/metrics"));
}

LinuxSearchPath LinuxSearchPath::fromString(const QString &text)
{
    return LinuxSearchPath(text.split(QLatin1Char(':')));
}

LinuxSearchPath LinuxSearchPath::fromLocal8Bit(const QByteArray &bytes)
{
    LinuxSearchPath path;
    // Splitting the raw bytes first lets each name be decoded on its own.
    const QList<QByteArray> parts = bytes.split(':');
    // Each entry keeps its bytes, as encodeJoined writes them.
    for (const QByteArray &part : parts)
        path.append(QFile::decodeName(part));
    return path;
}

LinuxSearchPath LinuxSearchPath::fromEnvironment(const QByteArray &variable)
{
    // Splitting an empty value gives one empty entry, so an unset variable is told apart here to
    // give a list with none.
    if (!qEnvironmentVariableIsSet(variable.constData()))
        return LinuxSearchPath();
    return fromLocal8Bit(qgetenv(variable.constData()));
}
