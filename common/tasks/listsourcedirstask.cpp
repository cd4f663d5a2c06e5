#include "common/tasks/listsourcedirstask.h"

#include <QDir>

QVariant ListSourceDirsTask::doTask()
{
    emit progressUpdate(0, QString(), QString());
    QStringList list;
    int counter = 0;
    const float span = mBaseDirs.isEmpty() ? 0.0f : 100.0f / float(mBaseDirs.size());
    float start = 0.0f;
    for (const QString &base : qAsConst(mBaseDirs)) {
        recurse(QDir(base), list, start, span, counter);
        start += span;
    }
    return list;
}

void ListSourceDirsTask::recurse(const QDir &dir, QStringList &list, float start, float span,
                                 int &counter)
{
    if (isCancelled())
        return;
    const QString canonical = dir.canonicalPath();
    if (mVisited.contains(canonical))
        return;
    mVisited.insert(canonical);
    list.append(dir.path());
    if ((counter & 0xff) == 0)
        emit progressUpdate(int(start), dir.path(), QString());
    ++counter;

    const QStringList entries
        = dir.entryList(QDir::AllDirs | QDir::NoDotAndDotDot, QDir::NoSort);
    if (entries.isEmpty())
        return;
    const float sub = span / float(entries.size());
    for (const QString &entry : entries) {
        recurse(QDir(dir.filePath(entry)), list, start, sub, counter);
        start += sub;
    }
}
