#pragma once

#include "common/tasks/progressobject.h"

#include <QPointer>
#include <QTimer>

#include <functional>

class BackgroundTaskManager;

// The caller's view of one background task: follows its state, shows a
// modal please-wait dialog for it (at once or after a delay) and cancels it.
// Stays valid after the task has ended. The dialog is the GUI's: it sets
// how one is run (common/tasks/ui); until then none is shown.
class BackgroundTaskProgress : public ProgressObject
{
    Q_OBJECT

public:
    // Runs the modal dialog of a progress, returning when it closes.
    using PleaseWaitDialog = std::function<void(BackgroundTaskProgress *progress)>;
    static void setPleaseWaitDialog(PleaseWaitDialog dialog);

    BackgroundTaskProgress(int id, const QString &name, const QString &pleaseWaitText,
                           QObject *parent);

    int taskId() const { return mId; }
    // The manager that runs the task; the process-wide one by default.
    void setManager(BackgroundTaskManager *manager) { mManager = manager; }
    // Whether a delayed please-wait dialog is still to come.
    bool isPleaseWaitPending() const { return mDelayTimer.isActive(); }

public slots:
    void cancel();
    // Runs the modal dialog and returns when it closes; the task's reports,
    // its end included, are processed meanwhile.
    void showPleaseWait();
    // (Re)starts the delay; nothing is shown when the task ends first.
    void showPleaseWaitAfter(int msec);

private:
    BackgroundTaskManager *manager() const;

    const int mId;
    QTimer mDelayTimer;
    QPointer<BackgroundTaskManager> mManager;
};
