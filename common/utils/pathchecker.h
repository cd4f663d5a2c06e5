#pragma once

#include <QString>
#include <QStringList>

// The search for a program along PATH or a given list of directories,
// keeping the name searched for, the path found and the search path used.
class PathChecker
{
public:
    enum FileType { AnyFile = 0, Executable = 1 };

    // Searches along PATH for a bare name; a name with "/" is taken as a
    // path (relative to the current directory) and not searched. An unset
    // or empty PATH makes the search fail.
    explicit PathChecker(const QString &fileName);
    PathChecker(const QString &fileName, const QStringList &directories, FileType type);
    virtual ~PathChecker();

    // The absolute path of the first match, or a null string. An empty
    // directory stands for the current directory; an absolute name that
    // exists and is not a directory is returned as it is.
    static QString searchForFile(const QString &fileName, const QStringList &directories,
                                 FileType type);

    QString getFilename() const { return mFileName; }
    QString getPath() const { return mPath; }
    QString getSearchPath() const { return mSearchPath; }
    bool succeeded() const { return !mPath.isNull(); }
    bool failed() const { return mPath.isNull(); }

private:
    QString mFileName;
    QString mPath;
    QString mSearchPath;
};
