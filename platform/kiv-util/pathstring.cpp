/*
 * Paths are handled as plain text with '/' as separator, and the file system is never asked. The
 * parts of a path are cut at its last '/', comparison tidies both texts first when either needs
 * it, and splitPath() and joinPath() go through lists of components, joined again by filePath().
 */
#include "pathstring.h"

#include <QDir>
#include <QStringList>
#include <QVector>

QString PathString::fileName() const
{
    const int slash = m_path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? m_path : m_path.mid(slash + 1);
}

QString PathString::path() const
{
    const int slash = m_path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    // For "/etc" the slash is at 0, and left(0) would lose the root.
    return slash == 0 ? QStringLiteral("/") : m_path.left(slash);
}

QString PathString::suffix() const
{
    // Searching the file name alone keeps a dot in a directory out: "a.d/b" has no suffix,
    // "x.tar.gz" has "gz".
    const QString name = fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

namespace {

// Only texts with something to tidy are worth the copy.
bool needsTidying(const QString &path)
{
    return path.contains(QLatin1String("//")) || path.contains(QLatin1String("/./"))
            || path.startsWith(QLatin1String("./")) || path.endsWith(QLatin1String("/."))
            || (path.size() > 1 && path.endsWith(QLatin1Char('/')));
}

QString tidied(const QString &path)
{
    // Splitting drops the empty part before a leading '/', so it is remembered here: "/a/./b//"
    // becomes "/a/b", but "a/b/" becomes "a/b".
    const bool absolute = path.startsWith(QLatin1Char('/'));
    QStringList kept;
    const QVector<QStringRef> parts = path.splitRef(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QStringRef &part : parts) {
        if (part != QLatin1String("."))
            kept.append(part.toString());
    }
    const QString joined = kept.join(QLatin1Char('/'));
    return absolute ? QLatin1Char('/') + joined : joined;
}

} // namespace

bool PathString::fileNamesEqual(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    // Two different texts that are both tidy already cannot become equal, which spares the
    // splitting.
    if (!needsTidying(a) && !needsTidying(b))
        return false;
    return tidied(a) == tidied(b);
}

QString PathString::cleanPath(const QString &path)
{
    if (path.isEmpty())
        return path;
    return QDir::cleanPath(path);
}

QString PathString::filePath(const QString &directory, const QString &name)
{
    if (directory.isEmpty())
        return name;
    if (name.isEmpty())
        return directory;
    const bool dirSlash = directory.endsWith(QLatin1Char('/'));
    // One of two meeting slashes is dropped: "/" and "/usr" give "/usr".
    if (name.startsWith(QLatin1Char('/')))
        return dirSlash ? directory + name.midRef(1) : directory + name;
    return dirSlash ? directory + name : directory + QLatin1Char('/') + name;
}

QStringList PathString::splitPath(const QString &path)
{
    QStringList components;
    if (isAbsolute(path))
        components.append(QStringLiteral("/"));
    const QVector<QStringRef> parts = path.splitRef(QLatin1Char('/'), Qt::SkipEmptyParts);
    components.reserve(components.size() + parts.size());
    for (const QStringRef &part : parts) {
        if (part != QLatin1String("."))
            components.append(part.toString());
    }
    return components;
}

QString PathString::joinPath(const QStringList &components)
{
    QString joined;
    // For "/", "usr", "bin" the text grows from "/" to "/usr" to "/usr/bin".
    for (const QString &component : components)
        joined = filePath(joined, component);
    return joined;
}
