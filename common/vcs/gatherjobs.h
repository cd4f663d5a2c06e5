#pragma once

#include "common/launch/versioncontrolinfo.h"
#include "common/portal/stringmap.h"
#include "common/vcs/itemmodel.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWeakPointer>

#include <memory>

namespace version_control {

class System;

// One version-control request through a proxy of its own, with a time-out:
// reports success, failure or time-out once and then deletes itself, and
// its proxy with it.
class GatherJobBase : public QObject
{
    Q_OBJECT

public:
    GatherJobBase(System *proxy, int timeoutMs);
    ~GatherJobBase() override;

    // Call once, after connecting the signals.
    void run();
    // Shortens or lengthens the time-out before run().
    void setTimeout(int msecs) { m_timer.setInterval(msecs); }

signals:
    void failure(const QString &reason);
    void timeout();

public slots:
    void onTimeout();
    void onFailure(const QString &reason);

protected:
    virtual void runImpl() = 0;
    // Stops the timer and schedules the deletion; false when the job had
    // already ended, so that a late answer is dropped.
    bool end();
    System *proxy() const { return m_proxy.get(); }

private:
    std::unique_ptr<System> m_proxy;
    QTimer m_timer;
    bool m_ended = false;
};

// The annotation of one file, handed to its model.
class GatherInfoJob : public GatherJobBase
{
    Q_OBJECT

public:
    static constexpr int timeoutMs = 30000;

    GatherInfoJob(ItemModel *model, System *proxy, const QString &filePath);

signals:
    void success(const QString &filePath);

public slots:
    void onAnnotationReady(const version_control::Info &info);

protected:
    void runImpl() override;

private:
    // The manager may drop the model while the job waits.
    QPointer<ItemModel> m_model;
    QString m_filePath;
};

// The commit messages of some revisions, put into a repository's cache.
class GatherCommitMessagesJob : public GatherJobBase
{
    Q_OBJECT

public:
    static constexpr int timeoutMs = 60000;

    GatherCommitMessagesJob(const QStringList &revisions, const QString &rootDirectory,
                            QWeakPointer<CommitMessageCache> commitMessages, System *proxy);

public slots:
    void onCommitMessagesReady(const StringMap &messages);

protected:
    void runImpl() override;

private:
    QStringList m_revisions;
    QString m_rootDirectory;
    // The manager may drop the cache while the job waits.
    QWeakPointer<CommitMessageCache> m_cache;
};

} // namespace version_control
