#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantMap>

namespace BackgroundTaskInternal {

// The task manager's record of one task, from its addition to its end.
class BackgroundTaskHandle : public QObject
{
    Q_OBJECT

public:
    BackgroundTaskHandle(int id, int type, bool local, bool process, const QString &task,
                         const QVariantMap &parameters, const QString &name,
                         const QString &pleaseWaitText, QObject *receiver, const char *slot,
                         const char *partialResultSlot);

    // Null when none was given.
    const char *slot() const { return mSlot.isNull() ? nullptr : mSlot.constData(); }
    const char *partialResultSlot() const
    {
        return mPartialResultSlot.isNull() ? nullptr : mPartialResultSlot.constData();
    }
    // Null once the receiver is gone.
    QObject *receiver() const { return mReceiver.data(); }
    // Only for recognising the receiver; may dangle.
    const QObject *rawReceiver() const { return mRawReceiver; }
    // For a receiver on its way out: a widget tells of its end while its
    // slots are already gone, before the weak pointer clears itself.
    void forgetReceiver() { mReceiver.clear(); }

    void updateTaskProgress(int progress, const QString &statusText, const QString &pleaseWaitText);
    void setAborted(const QString &reason, const QString &details);
    void setFinished();
    void setCancelled();
    void setRunning();

    // The manager's record; kept public, as the manager is its only user.
    QTimer mTimer;
    const int mId;
    const int mType;
    const bool mLocal;
    const bool mProcess;
    const QString mTask;
    const QVariantMap mParameters;
    bool mCancelled = false;
    bool mRunning = false;
    bool mAborted = false;
    bool mFinished = false;
    int mProgress = -1;
    const QString mName;
    QString mStatusText;
    QString mPleaseWaitText;
    QString mAbortReason;
    QString mAbortDetails;
    bool mPleaseWaitShown = false;

signals:
    void progressUpdate(int progress, const QString &statusText, const QString &pleaseWaitText);
    void cancelled();
    void aborted(const QString &reason, const QString &details);
    void finished();
    void running();

private:
    const QByteArray mSlot;
    const QByteArray mPartialResultSlot;
    QPointer<QObject> mReceiver;
    const QObject *const mRawReceiver;
};

} // namespace BackgroundTaskInternal
