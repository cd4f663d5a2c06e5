#include "common/tasks/backgroundtaskprogress.h"

#include "common/tasks/backgroundtaskmanager.h"

namespace {
BackgroundTaskProgress::PleaseWaitDialog &pleaseWaitDialog()
{
    static BackgroundTaskProgress::PleaseWaitDialog dialog;
    return dialog;
}
} // namespace

void BackgroundTaskProgress::setPleaseWaitDialog(PleaseWaitDialog dialog)
{
    pleaseWaitDialog() = std::move(dialog);
}

BackgroundTaskProgress::BackgroundTaskProgress(int id, const QString &name,
                                               const QString &pleaseWaitText, QObject *parent)
    : ProgressObject(name, pleaseWaitText, parent)
    , mId(id)
{
    mDelayTimer.setSingleShot(true);
    connect(&mDelayTimer, &QTimer::timeout, this, &BackgroundTaskProgress::showPleaseWait);
    connect(this, &ProgressObject::finished, &mDelayTimer, &QTimer::stop);
}

BackgroundTaskManager *BackgroundTaskProgress::manager() const
{
    return mManager ? mManager.data() : BackgroundTaskManager::getInstance();
}

void BackgroundTaskProgress::showPleaseWaitAfter(int msec)
{
    mDelayTimer.start(msec);
}

void BackgroundTaskProgress::showPleaseWait()
{
    if (isFinished())
        return;
    mDelayTimer.stop();
    manager()->notifyDisplayingPleaseWait(mId);

    // A copy: the dialog runs an event loop, in which the hook may be set again.
    const PleaseWaitDialog run = pleaseWaitDialog();
    if (run)
        run(this);
}

void BackgroundTaskProgress::cancel()
{
    if (isFinished())
        return;
    manager()->cancelTask(mId);
    receiveProgressUpdated(-1, QString(""), tr("Cancelling..."));
}
