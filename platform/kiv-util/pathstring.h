#pragma once

#include <QString>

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
    // Whether two paths name the same file as far as their texts tell:
    // repeated separators, "." components and a trailing separator do not
    // count. ".." is kept, as a symbolic link may stand before it.
    static bool fileNamesEqual(const QString &a, const QString &b);

    const QString &toString() const { return m_path; }
    operator const QString &() const { return m_path; } // NOLINT

    friend bool operator==(const PathString &a, const PathString &b) { return a.m_path == b.m_path; }
    friend bool operator!=(const PathString &a, const PathString &b) { return a.m_path != b.m_path; }

private:
    QString m_path;
};
