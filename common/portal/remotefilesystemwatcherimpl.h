#pragma once

#include "common/utils/objectlooker.h"

#include <QString>

class QFileSystemWatcher;

// Watches files and directories on the portal's host and reports changed
// directories; changes of watched files are not passed on. Lives behind the
// portal under the class name "RemoteFileSystemWatcherImpl".
class RemoteFileSystemWatcherImpl : public ObjectLooker
{
    Q_OBJECT

public:
    explicit RemoteFileSystemWatcherImpl(QObject *parent = nullptr);
    ~RemoteFileSystemWatcherImpl() override;

signals:
    void directoryChanged(const QString &path);

public slots:
    // Paths that cannot be watched, or are not watched, are ignored.
    void addPath(const QString &path);
    void removePath(const QString &path);
    void clear();

private:
    QFileSystemWatcher *m_watcher;
};
