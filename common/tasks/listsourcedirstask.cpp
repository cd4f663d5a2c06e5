#include "common/tasks/listsourcedirstask.h"

#include <QDir>
#include <QFile>

#include <dirent.h>
#include <sys/stat.h>

namespace {

// Joins as QDir::filePath does for a plain name.
QString joinName(const QString &dir, const QString &name)
{
    return dir.endsWith(QLatin1Char('/')) ? dir + name : dir + QLatin1Char('/') + name;
}

// Closes the directory stream when the listing is done.
struct DirStream
{
    explicit DirStream(const QString &path)
        : dir(opendir(QFile::encodeName(path).constData()))
    {
    }
    ~DirStream() { close(); }
    void close()
    {
        if (dir)
            closedir(dir);
        dir = nullptr;
    }
    DirStream(const DirStream &) = delete;
    DirStream &operator=(const DirStream &) = delete;

    DIR *dir;
};

bool isDirectory(const QByteArray &path, bool followLinks)
{
    struct stat info {};
    if ((followLinks ? stat(path.constData(), &info) : lstat(path.constData(), &info)) != 0)
        return false;
    return S_ISDIR(info.st_mode);
}

} // namespace

QVariant ListSourceDirsTask::doTask()
{
    emit progressUpdate(0, QString(), QString());
    QStringList list;
    int counter = 0;
    const float span = mBaseDirs.isEmpty() ? 0.0f : 100.0f / float(mBaseDirs.size());
    float start = 0.0f;
    for (const QString &base : qAsConst(mBaseDirs)) {
        recurse(QDir(base).path(), QString(), list, start, span, counter);
        start += span;
    }
    return list;
}

void ListSourceDirsTask::recurse(const QString &path, const QString &knownCanonical,
                                 QStringList &list, float start, float span, int &counter)
{
    if (isCancelled())
        return;
    // Entries are read straight from the directory stream: the type that
    // comes with each entry saves a stat for plain directories, and the
    // canonical path of a directory that is no link is its parent's with
    // its name. Links, and directories that cannot be opened, are resolved
    // in full.
    DirStream stream(path);
    const QString canonical = stream.dir && !knownCanonical.isEmpty()
            ? knownCanonical
            : QDir(path).canonicalPath();
    if (mVisited.contains(canonical))
        return;
    mVisited.insert(canonical);
    list.append(path);
    if ((counter & 0xff) == 0)
        emit progressUpdate(int(start), path, QString());
    ++counter;
    if (!stream.dir)
        return;

    // Subdirectories, each with whether it is a plain directory (no link).
    QVector<QPair<QString, bool>> entries;
    const QByteArray encodedPath = QFile::encodeName(path);
    while (const dirent *entry = readdir(stream.dir)) {
        // Hidden entries, "." and ".." among them, are skipped.
        if (entry->d_name[0] == '.')
            continue;
        bool plain = entry->d_type == DT_DIR;
        if (!plain) {
            if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
                continue;
            const QByteArray full = encodedPath
                    + (encodedPath.endsWith('/') ? QByteArray() : QByteArray("/"))
                    + entry->d_name;
            if (!isDirectory(full, true))
                continue;
            plain = entry->d_type == DT_UNKNOWN && isDirectory(full, false);
        }
        entries.append(qMakePair(QFile::decodeName(entry->d_name), plain));
    }
    // Deep trees would otherwise hold one open stream per level.
    stream.close();
    if (entries.isEmpty())
        return;
    const float sub = span / float(entries.size());
    for (const auto &entry : qAsConst(entries)) {
        const bool known = entry.second && !canonical.isEmpty();
        recurse(joinName(path, entry.first), known ? joinName(canonical, entry.first) : QString(),
                list, start, sub, counter);
        start += sub;
    }
}
