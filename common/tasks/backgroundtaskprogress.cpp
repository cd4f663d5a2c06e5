#include "common/tasks/backgroundtaskprogress.h"

#include "common/mainwindow/mainwindow.h"
#include "common/tasks/backgroundtaskmanager.h"
#include "common/tasks/backgroundtaskprogressdialog.h"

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

    const std::unique_ptr<BackgroundTaskProgressDialog> dialog
        = std::make_unique<BackgroundTaskProgressDialog>(MainWindow::getWindow());
    dialog->setName(name());
    if (!pleaseWaitText().isEmpty())
        dialog->setPleaseWaitText(pleaseWaitText());
    if (!statusText().isEmpty())
        dialog->setDetailText(statusText());
    else if (isRunning())
        dialog->setDetailText(tr("Waiting to start"));
    BackgroundTaskProgressDialog *shown = dialog.get();
    connect(this, &ProgressObject::progressChanged, shown,
            &BackgroundTaskProgressDialog::setProgress);
    connect(this, &ProgressObject::pleaseWaitTextChanged, shown,
            &BackgroundTaskProgressDialog::setPleaseWaitText);
    connect(this, &ProgressObject::statusTextChanged, shown,
            &BackgroundTaskProgressDialog::setDetailText);
    connect(this, &ProgressObject::finished, shown, &QWidget::close);
    connect(shown, &BackgroundTaskProgressDialog::cancel, this, &BackgroundTaskProgress::cancel);
    dialog->exec();
}

void BackgroundTaskProgress::cancel()
{
    if (isFinished())
        return;
    manager()->cancelTask(mId);
    receiveProgressUpdated(-1, QString(""), tr("Cancelling..."));
}
