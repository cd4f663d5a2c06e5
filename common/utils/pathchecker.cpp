#include "pathchecker.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool acceptable(const QFileInfo &info, PathChecker::FileType type)
{
    return info.exists() && !info.isDir()
        && (type != PathChecker::Executable || info.isExecutable());
}

} // namespace

PathChecker::PathChecker(const QString &fileName)
    : mFileName(fileName)
{
    if (qEnvironmentVariableIsSet("PATH"))
        mSearchPath = QString::fromLocal8Bit(qgetenv("PATH"));

    if (!fileName.contains(QLatin1Char('/'))) {
        if (mSearchPath.isEmpty()) {
            // Reported, but only as a failed search: nothing to end the
            // program for.
            qWarning("PATH environment variable is empty");
            return;
        }
        mPath = searchForFile(fileName, mSearchPath.split(QLatin1Char(':')), Executable);
        return;
    }
    const QFileInfo info(fileName); // relative names resolve against the current directory
    if (acceptable(info, Executable))
        mPath = info.absoluteFilePath();
}

PathChecker::PathChecker(const QString &fileName, const QStringList &directories, FileType type)
    : mFileName(fileName)
    , mPath(searchForFile(fileName, directories, type))
    , mSearchPath(directories.join(QLatin1Char(':')))
{
}

PathChecker::~PathChecker() = default;

QString PathChecker::searchForFile(const QString &fileName, const QStringList &directories,
                                   FileType type)
{
    const QFileInfo absolute(fileName);
    if (absolute.isAbsolute() && absolute.exists() && !absolute.isDir())
        return fileName;
    for (const QString &directory : directories) {
        const QDir dir(directory.isEmpty() ? QDir::currentPath() : directory);
        const QFileInfo info(dir, fileName);
        if (acceptable(info, type))
            return info.absoluteFilePath();
    }
    return QString();
}
