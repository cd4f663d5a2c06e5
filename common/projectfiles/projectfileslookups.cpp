/*
 * Reduces a debugger path to one key, then finds the local file stored under that key, and decides
 * from a file's name and directory whether it belongs to the application. The static functions
 * hold the rules and read only their arguments, while the members pass in the copied tables, which
 * no function here changes.
 */
#include "common/projectfiles/projectfileslookups.h"

#include "common/utils/fileutil.h"
#include "platform/kiv-util/pathstring.h"

QString ProjectFilesLookups::localPath(const QString &debugPath) const
{
    const QString canonical
        = canonicalDebuggerPath(mFileNameToDebuggerPath, mDebuggerToLocal, debugPath);
    // Tested for null, not empty: an entry stored as an empty but non-null string still ends the
    // search.
    const QString answer = mDebuggerToLocal.value(canonical);
    return answer.isNull() ? mCachedLocalPaths.value(canonical) : answer;
}

bool ProjectFilesLookups::isInternalFile(const QString &path) const
{
    return isInternalFile(mInternalDirs, mAllInternal, path);
}

QString
ProjectFilesLookups::canonicalDebuggerPath(const QMap<QString, QString> &fileNameToDebuggerPath,
                                           const QMap<QString, QString> &debuggerToLocal,
                                           const QString &path)
{
    const auto byName = fileNameToDebuggerPath.constFind(path);
    if (byName != fileNameToDebuggerPath.constEnd())
        return byName.value();
    if (debuggerToLocal.contains(path))
        return path;
    // The bare name only proposes a candidate. Without the comparison, /b/main.cpp would turn into
    // /a/main.cpp whenever main.cpp maps to that.
    const auto named = fileNameToDebuggerPath.constFind(PathString(path).fileName());
    if (named != fileNameToDebuggerPath.constEnd()
        && PathString::fileNamesEqual(named.value(), path))
        return named.value();
    return path;
}

bool ProjectFilesLookups::isInternal(const QSet<QString> &internalDirs, bool allInternal,
                                     const QString &fileName, const QString &dir)
{
    if (FileUtil::isPythonSourceCode(fileName))
        return true;
    if (allInternal)
        return true;
    if (dir.isEmpty())
        return false;
    return internalDirs.contains(PathString::cleanPath(dir));
}

bool ProjectFilesLookups::isInternalFile(const QSet<QString> &internalDirs, bool allInternal,
                                         const QString &path)
{
    if (path.isEmpty())
        return isInternal(internalDirs, allInternal, QString(), QString());
    // A relative path has no directory to look up, so only its name or allInternal can make it
    // internal.
    if (PathString::isRelative(path))
        return isInternal(internalDirs, allInternal, path, QString());
    const PathString file(path);
    return isInternal(internalDirs, allInternal, file.fileName(), file.path());
}
