#pragma once

// A file engine for tests that serves prefixed paths ("remote:/home/u") from
// a local folder, as the host program's remote file engine serves them from
// the remote host: with the folder F, "remote:/home/u" is F/home/u. The
// toolkit's file classes (QFileInfo, QDir, QFile, QDirIterator) then answer
// for prefixed paths, and the dialog and its model can be driven as they are
// in a remote session.

#include "common/utils/threadhandoff.h"

#include <QtCore/private/qabstractfileengine_p.h>
#include <QtCore/private/qfsfileengine_p.h>

#include <QDir>
#include <QStringList>

// What the handler maps by, in a base that goes after the toolkit's part of
// the handler. The toolkit asks its handlers from any thread that looks at a
// path (the gatherers of its own file dialogs too), under a lock of its own,
// and that part's destructor takes the lock to stop asking this one: every
// lookup is over before the mapping goes.
struct RemoteTestEngineMapping
{
    RemoteTestEngineMapping(const QString &folder, const QStringList &prefixes)
        : folder(QDir::cleanPath(folder))
        , prefixes(prefixes)
    {
    }
    // That lock is Qt's, which the thread sanitizer does not see; each
    // lookup is marked instead (create()).
    ~RemoteTestEngineMapping() { ThreadHandOff::acquire(this); }

    const QString folder;
    const QStringList prefixes;
};

class RemoteTestEngineHandler : public RemoteTestEngineMapping, public QAbstractFileEngineHandler
{
public:
    // Every prefix in `prefixes` maps onto `folder`.
    RemoteTestEngineHandler(const QString &folder, const QStringList &prefixes)
        : RemoteTestEngineMapping(folder, prefixes)
    {
    }

    QAbstractFileEngine *create(const QString &fileName) const override;

    QString prefixOf(const QString &path) const
    {
        for (const QString &prefix : prefixes) {
            if (path.startsWith(prefix))
                return prefix;
        }
        return QString();
    }

    QString toLocal(const QString &path) const
    {
        const QString prefix = prefixOf(path);
        if (prefix.isEmpty())
            return path;
        return QDir::cleanPath(folder + QLatin1Char('/') + path.mid(prefix.length()));
    }

    QString toRemote(const QString &prefix, const QString &local) const
    {
        if (local == folder)
            return prefix + QLatin1Char('/');
        if (local.startsWith(folder + QLatin1Char('/')))
            return prefix + local.mid(folder.length());
        return local;
    }

    // Entries below `path` (a prefixed path) report no write permission, as
    // a remote file that the remote user may not change.
    void setWriteProtected(const QString &path) { writeProtected.append(toLocal(path)); }
    bool isWriteProtected(const QString &local) const
    {
        for (const QString &path : writeProtected) {
            if (local == path || local.startsWith(path + QLatin1Char('/')))
                return true;
        }
        return false;
    }

private:
    QStringList writeProtected;
};

class RemoteTestEngineIterator : public QAbstractFileEngineIterator
{
public:
    RemoteTestEngineIterator(const QString &localDir, QDir::Filters filters, const QStringList &nameFilters)
        : QAbstractFileEngineIterator(filters, nameFilters),
          entries(QDir(localDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name))
    {
    }

    QString next() override
    {
        if (!hasNext())
            return QString();
        ++position;
        return currentFilePath();
    }
    bool hasNext() const override { return position + 1 < entries.count(); }
    QString currentFileName() const override { return entries.value(position); }

private:
    const QStringList entries;
    int position = -1;
};

class RemoteTestEngine : public QFSFileEngine
{
public:
    RemoteTestEngine(const RemoteTestEngineHandler *handler, const QString &path)
        : QFSFileEngine(handler->toLocal(path)), handler(handler), path(path),
          prefix(handler->prefixOf(path))
    {
    }

    void setFileName(const QString &file) override
    {
        path = file;
        QFSFileEngine::setFileName(handler->toLocal(file));
    }

    QString fileName(FileName kind) const override
    {
        switch (kind) {
        case DefaultName:
            return path;
        case BaseName:
            return isTop() ? QString() : QFSFileEngine::fileName(kind);
        case PathName:
        case AbsolutePathName:
        case CanonicalPathName:
            if (isTop())
                return prefix + QLatin1Char('/');
            return handler->toRemote(prefix, QFSFileEngine::fileName(kind));
        default:
            return handler->toRemote(prefix, QFSFileEngine::fileName(kind));
        }
    }

    FileFlags fileFlags(FileFlags type) const override
    {
        FileFlags flags = QFSFileEngine::fileFlags(type);
        if ((type & RootFlag) && isTop())
            flags |= RootFlag;
        if (handler->isWriteProtected(handler->toLocal(path)))
            flags &= ~(WriteOwnerPerm | WriteUserPerm | WriteGroupPerm | WriteOtherPerm);
        return flags;
    }

    bool isRelativePath() const override { return false; }

    bool mkdir(const QString &dirName, bool createParents) const override
    {
        return QFSFileEngine::mkdir(handler->toLocal(dirName), createParents);
    }
    bool rmdir(const QString &dirName, bool recurse) const override
    {
        return QFSFileEngine::rmdir(handler->toLocal(dirName), recurse);
    }
    bool rename(const QString &newName) override { return QFSFileEngine::rename(handler->toLocal(newName)); }
    bool renameOverwrite(const QString &newName) override
    {
        return QFSFileEngine::renameOverwrite(handler->toLocal(newName));
    }
    bool link(const QString &newName) override { return QFSFileEngine::link(handler->toLocal(newName)); }
    bool copy(const QString &newName) override { return QFSFileEngine::copy(handler->toLocal(newName)); }

    Iterator *beginEntryList(QDir::Filters filters, const QStringList &nameFilters) override
    {
        return new RemoteTestEngineIterator(handler->toLocal(path), filters, nameFilters);
    }

private:
    bool isTop() const { return handler->toLocal(path) == handler->folder; }

    const RemoteTestEngineHandler *handler;
    QString path;
    QString prefix;
};

inline QAbstractFileEngine *RemoteTestEngineHandler::create(const QString &fileName) const
{
    QAbstractFileEngine *engine
        = prefixOf(fileName).isEmpty() ? nullptr : new RemoteTestEngine(this, fileName);
    ThreadHandOff::release(static_cast<const RemoteTestEngineMapping *>(this));
    return engine;
}
