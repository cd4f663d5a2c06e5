#pragma once

#include "common/portal/remotedirectoryinfo.h"
#include "common/portal/remotefileinfo.h"

#include <QtCore/private/qabstractfileengine_p.h>

#include <QObject>
#include <QString>

#include <functional>

// Lets Qt's file classes (QFileInfo, QDir, QDirIterator, QFile::remove and
// rename) reach paths on the current portal's host written with the remote
// prefix ("remote:/home/u/prog.c"). Descriptions and listings come from the
// portal and are kept in RemoteFileEngineCache, so that threads other than
// the GUI thread are answered without calling the portal; the contents of
// files are not reachable: opening fails.
class RemoteFileEngine : public QAbstractFileEngine
{
public:
    explicit RemoteFileEngine(const QString &fileName);
    ~RemoteFileEngine() override;

    qint64 size() const override;
    bool remove() override;
    bool rename(const QString &newName) override;
    bool mkdir(const QString &dirName, bool createParentDirectories) const override;
    bool rmdir(const QString &dirName, bool recurseParentDirectories) const override;
    bool caseSensitive() const override;
    bool isRelativePath() const override;
    FileFlags fileFlags(FileFlags type = FileInfoAll) const override;
    QString fileName(FileName file = DefaultName) const override;
    QDateTime fileTime(FileTime time) const override;
    void setFileName(const QString &file) override;
    Iterator *beginEntryList(QDir::Filters filters, const QStringList &filterNames) override;

    // "remote:" and "remote:/" give "/"; "remote:/x" gives "/x"; a name
    // without the prefix is returned unchanged.
    static QString pathForPortal(const QString &name);
    QString pathForPortal() const;
    // "" gives ""; "/" gives "remote:"; a prefixed path stays as it is.
    static QString addRemotePrefix(const QString &path);
    // "remote:/a/b" gives "remote:/a"; "remote:/a" and "remote://a" give
    // "remote:"; "/a" gives "/"; "a" gives ".".
    static QString remoteParentPath(const QString &name);
    QString relativePathForPortal(const QString &name) const;

    RemoteFileInfo fileInfo(const QString &name) const;
    RemoteFileInfo fileInfo() const;
    RemoteDirectoryInfo directoryInfo(const QString &name) const;
    RemoteDirectoryInfo directoryInfo() const;

    // Whether the caller may ask the portal: only the GUI thread does.
    static bool onGuiThread();

    // The remote prefix ("remote:" until a source is set): the file dialogs
    // own it, and their side sets where it is read, once at start-up. Read
    // from any thread.
    static QString remotePrefix();
    static void setRemotePrefixSource(std::function<QString()> source);

private:
    // By portal path.
    static RemoteFileInfo describe(const QString &path);
    static RemoteDirectoryInfo list(const QString &path);

    QString mFileName;
};

// Creates a RemoteFileEngine for every name that begins with the remote
// prefix.
class RemoteFileEngineHandler : public QAbstractFileEngineHandler
{
public:
    RemoteFileEngineHandler();
    ~RemoteFileEngineHandler() override;

    QAbstractFileEngine *create(const QString &fileName) const override;
};

// Drops what the caches know of a directory; called directly by the
// engine's changing operations and connected to the remote watchers.
class RemoteFileEngineProxy : public QObject
{
    Q_OBJECT

public:
    // The process's one proxy, made on first use on the GUI thread.
    static RemoteFileEngineProxy *instance();

public slots:
    // By portal path.
    void directoryChanged(const QString &path);

private:
    RemoteFileEngineProxy() = default;
};
