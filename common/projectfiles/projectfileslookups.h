#pragma once

#include <QMap>
#include <QSet>
#include <QString>

// Two of the index's answers, where a debugger path's file is (from its
// tables alone) and whether a file is the application's, as the index
// stood when they were taken (ProjectFilesIndex::lookups, on the index's
// thread). The copy shares the index's tables until the index next changes
// them, so it costs next to nothing to take; it then answers on any
// thread, the same whatever the index does meanwhile. A call tree built on
// a worker asks it for every frame.
class ProjectFilesLookups
{
public:
    // ProjectFilesIndex::getLocalPath without adding and without the file
    // system: the local file of a debugger path, or a null string.
    QString localPath(const QString &debugPath) const;
    // ProjectFilesIndex::isInternalFile.
    bool isInternalFile(const QString &path) const;

    // The rules the index answers by, over tables given.
    static QString canonicalDebuggerPath(const QMap<QString, QString> &fileNameToDebuggerPath,
                                         const QMap<QString, QString> &debuggerToLocal,
                                         const QString &path);
    static bool isInternal(const QSet<QString> &internalDirs, bool allInternal,
                           const QString &fileName, const QString &dir);
    static bool isInternalFile(const QSet<QString> &internalDirs, bool allInternal,
                               const QString &path);

private:
    friend class ProjectFilesIndex;

    QMap<QString, QString> mFileNameToDebuggerPath;
    QMap<QString, QString> mDebuggerToLocal;
    QMap<QString, QString> mCachedLocalPaths;
    QSet<QString> mInternalDirs;
    // Every file counts as the application's (the automatic choice set to
    // all directories).
    bool mAllInternal = false;
};
