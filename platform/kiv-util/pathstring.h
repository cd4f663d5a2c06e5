#pragma once

#include <QString>
#include <QStringList>

// A path of a local or remote file, held as one text. It converts to and from
// QString freely and copies as cheaply as a QString.
class PathString
{
public:
    PathString() = default;
    PathString(const QString &path) // NOLINT: used wherever a QString path is
        : m_path(path)
    {
    }

    bool isEmpty() const { return m_path.isEmpty(); }
    // The last component: the text after the last '/' (the whole text when
    // there is none; empty for a path ending in '/').
    QString fileName() const;
    // The directories before the last component: the text before the last
    // '/' ("/" itself for a file in the root; empty when there is no '/').
    QString path() const;
    // The text after the last '.' of the file name; empty when the file
    // name has none.
    QString suffix() const;
    // Whether two paths name the same file as far as their texts tell:
    // repeated separators, "." components and a trailing separator do not
    // count. ".." is kept, as a symbolic link may stand before it.
    static bool fileNamesEqual(const QString &a, const QString &b);

    // The tidy form: repeated separators, "." and resolvable ".." components
    // and a trailing separator removed (as QDir::cleanPath does).
    static QString cleanPath(const QString &path);
    // A directory joined with a name by one '/'; the name alone when the
    // directory is empty. Joining "/" with "/" stays "/".
    static QString filePath(const QString &directory, const QString &name);
    static bool isAbsolute(const QString &path) { return path.startsWith(QLatin1Char('/')); }
    static bool isRelative(const QString &path) { return !isAbsolute(path); }
    static bool isRoot(const QString &path) { return path == QLatin1String("/"); }
    // The components, file name last; an absolute path starts with "/".
    // Empty and "." components are dropped.
    static QStringList splitPath(const QString &path);
    // The inverse of splitPath: components joined with filePath.
    static QString joinPath(const QStringList &components);

    const QString &toString() const { return m_path; }
    operator const QString &() const { return m_path; } // NOLINT

    friend bool operator==(const PathString &a, const PathString &b) { return a.m_path == b.m_path; }
    friend bool operator!=(const PathString &a, const PathString &b) { return a.m_path != b.m_path; }

private:
    QString m_path;
};
