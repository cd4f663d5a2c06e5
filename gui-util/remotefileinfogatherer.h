#pragma once

#include "gui-util/extendedfileinformation.h"
#include "gui-util/kivutilgui_global.h"
#include "gui-util/remotefileinfogathererhandler.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QThread>

#include <condition_variable>
#include <mutex>

class QFileSystemWatcher;

typedef QList<QPair<QString, QFileInfo> > RemoteFileInfoUpdates;

// Worker thread behind the file system model: lists directories and looks at
// files off the GUI thread and reports them in batches. Subclasses (remote
// gatherers of the host program) intercept the four virtual operations.
class KIVUTILGUI_EXPORT RemoteFileInfoGatherer : public QThread
{
    Q_OBJECT

public:
    explicit RemoteFileInfoGatherer(QObject *parent = nullptr);
    ~RemoteFileInfoGatherer() override;

    // Ends the gatherer thread, dropping the requests still queued, and
    // waits for it. The thread calls the virtual operations, so a subclass
    // stops it before its own part goes, in its destructor; the model stops
    // it before it lets its gatherer go.
    void stop();

    virtual void clear();
    virtual void removePath(const QString &path);
    virtual void addPath(const QString &path);

    ExtendedFileInformation getInfo(const QFileInfo &info) const;
    QString translateDriveName(const QFileInfo &drive) const;

Q_SIGNALS:
    void updates(const QString &directory, const QList<QPair<QString, QFileInfo> > &updates);
    void newListOfFiles(const QString &directory, const QStringList &listOfFiles) const;
    void nameResolved(const QString &fileName, const QString &resolvedName) const;
    void directoryLoaded(const QString &path);

public Q_SLOTS:
    virtual void fetchExtendedInformation(const QString &path, const QStringList &files);
    void list(const QString &directoryPath);
    void updateFile(const QString &path);
    void setResolveSymlinks(bool enable);
    bool resolveSymlinks() const;
    void setIconProvider(QFileIconProvider *provider);
    QFileIconProvider *iconProvider() const;

protected:
    void run() override;
    void getFileInfos(const QString &path, const QStringList &files);

private:
    // One file, already looked at (its modification time given), into the
    // pending batch.
    void fetch(const QFileInfo &info, qint64 modified, QElapsedTimer &base, bool &firstTime,
               RemoteFileInfoUpdates &updatedFiles, const QString &path);
    void emitUpdates(const QString &path, RemoteFileInfoUpdates &updatedFiles);

    // What the gatherer thread worked out about a reported file, by the path
    // of its file information, until the model takes it: its display type
    // (with the default provider) and its modification time, which the file
    // information would give only through a time-zone conversion.
    struct KnownEntry
    {
        QString displayType;
        bool hasDisplayType = false;
        qint64 modified = 0;
    };
    friend class RemoteFileSystemModelPrivate;
    ExtendedFileInformation takeInfo(const QFileInfo &info, qint64 *modified) const;

    // One table a batch, handed over whole so that the mutex is held only
    // for a moment; the model takes the batches in order.
    mutable QList<QHash<QString, KnownEntry> > m_known;
    QHash<QString, KnownEntry> m_batchKnown; // gatherer thread only
    bool m_typesInThread = false;            // gatherer thread only
    QHash<QString, QString> m_fileTypes;     // by suffix; gatherer thread only

    // Standard ones, which the thread sanitizer sees.
    mutable std::mutex mutex;
    std::condition_variable condition;
    QAtomicInt abort;
    QStringList m_paths;
    QList<QStringList> m_files;
    QFileSystemWatcher *watcher = nullptr;
    bool m_resolveSymlinks = false;
    QFileIconProvider *m_iconProvider = nullptr;
    QFileIconProvider defaultProvider;
};
