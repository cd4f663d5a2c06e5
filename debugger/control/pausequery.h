#pragma once

#include "common/utils/compactset.h"
#include "debugger/responses/stopresponse.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QProgressBar;
class QProgressDialog;
class QWidget;
class VProcess;
class VProcessGroup;

// Pauses the processes an operation needs stopped before it runs: asks the
// user, sends the pause and waits, in a modal progress dialog, until every
// paused rank has reported its stop. Each operation answers whether the
// caller may go on. Made on the stack for one operation.
class PauseQuery : public QObject
{
    Q_OBJECT

public:
    using ProcessSet = CompactSet<int>;

    // The parent of the boxes and the progress dialog; not owned.
    explicit PauseQuery(QWidget *parent);
    ~PauseQuery() override;

    // The running members of the group.
    bool pauseGroupAndContinue(VProcessGroup *group);
    // The same for the current group.
    bool pauseGroupAndContinue();
    // The process when it runs; it must not be null.
    bool pauseProcessAndContinue(VProcess *process);
    // The current process of the current group.
    bool pauseProcessAndContinue();
    // Every running rank; waitForIdle ends the wait on the session's idle
    // signal rather than on the last stop.
    bool pauseAllAndContinue(bool waitForIdle);
    // The current group or process, by the focus mode.
    bool pauseCurrentFocusAndContinue();

    // The ranks this query paused and waits for, and those that stopped.
    const ProcessSet &pauseSet() const { return mPauseSet; }
    const ProcessSet &stoppedSet() const { return mStoppedSet; }

protected:
    // The question; true on OK.
    virtual bool queryPause(const QString &text) const;
    // The modal wait; true when every paused rank stopped (or the session
    // went idle), false when the user cancelled it.
    virtual bool waitForPause(bool waitForIdle);

private slots:
    void stopResponse(const ProcessSet &ranks, StopResponse *stop);
    // Ranks of the pause set that ended (a lost connection, a critical
    // error) count as stopped: nothing will ever report their stop.
    void countFinished();

private:
    void showNoProcessError() const;
    void updateProgress();

    QWidget *mParent;
    QPointer<QProgressDialog> mProgress;
    // The dialog's bar, set directly: the dialog's own setValue runs the
    // event loop, which would deliver the next stop inside this one's slot.
    QPointer<QProgressBar> mBar;
    ProcessSet mPauseSet;
    ProcessSet mStoppedSet;
    bool mWaitForIdle = false;
};
