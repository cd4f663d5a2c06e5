#pragma once

#include <QObject>
#include <QString>

class LaunchContext;

// A job the session submitted to a batch queue that has not started yet:
// the main window shows a dialog for it until the session marks it done.
class JobSubmittedProgress : public QObject
{
    Q_OBJECT
public:
    // The context is the submitted job's launch context; not owned.
    JobSubmittedProgress(LaunchContext *context, QObject *parent);

    // Null until the queue names the job.
    QString jobId() const { return mJobId; }
    void setJobId(const QString &id);
    LaunchContext *context() const { return mContext; }
    void setDone();

signals:
    void done();
    void jobIdSet(const QString &id);
    // The user gave up waiting; the session cancels the queued job.
    void requestCancel();

private:
    QString mJobId;
    LaunchContext *mContext;
};
