#include "debugger/control/pausequery.h"

#include "common/protocol/exception.h"

#include "common/config/nomenclature.h"
#include "common/errors/boxes/parallelmessagebox.h"
#include "debugger/logbook/boxes/offlineboxes.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/session/idlewatcher.h"
#include "debugger/session/morphable.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/session/vsystem2.h"

#include <QProgressBar>
#include <QProgressDialog>
#include <QTimer>

PauseQuery::PauseQuery(QWidget *parent)
    : mParent(parent)
{
}

PauseQuery::~PauseQuery() = default;

namespace {

QString processWord(bool plural)
{
    return Nomenclature::process(false, plural, false, true);
}

int rankCount(const CompactSet<int> &ranks)
{
    return int(ranks.totalSize());
}

} // namespace

void PauseQuery::showNoProcessError() const
{
    OfflineBoxes::infoMsgNonBlock(mParent, tr("Error"),
                          tr("You cannot perform this operation without a current process.\n"
                             "Make sure you have a non-empty process group selected."), QString());
}

bool PauseQuery::pauseGroupAndContinue(VProcessGroup *group)
{
    if (!group || group->getSize() == 0) {
        showNoProcessError();
        return false;
    }
    mPauseSet = group->getMemberRanks().intersected(VProcess::getRunningSet());
    if (!group->anyRunningProcessesInGroup())
        return true;
    const QString text = group == VProcessGroup::getCurrent()
            ? tr("The above %0 in the current group (%1) will be paused.")
            : tr("The above %0 in the group %1 will be paused.");
    // %0 and %1 in one pass: a group name holding "%1" stays as written.
    if (!queryPause(QString(text)
                            .replace(QLatin1String("%1"), QLatin1String("%2"))
                            .replace(QLatin1String("%0"), QLatin1String("%1"))
                            .arg(processWord(true), group->getName())))
        return false;
    group->pause();
    return waitForPause(false);
}

bool PauseQuery::pauseGroupAndContinue()
{
    return pauseGroupAndContinue(VProcessGroup::getCurrent());
}

bool PauseQuery::pauseProcessAndContinue(VProcess *process)
{
    mPauseSet = ProcessSet();
    // A session that ended under the caller leaves no process to pause.
    if (!process) {
        showNoProcessError();
        return false;
    }
    if (process->isRunning())
        mPauseSet = ProcessSet(process->getRank());
    if (mPauseSet.isEmpty())
        return true;
    const QString text = process == VProcess::getCurrent() ? tr("The current %0 will be paused.")
                                                           : tr("The %0 will be paused.");
    if (!queryPause(QString(text).replace(QLatin1String("%0"), processWord(false))))
        return false;
    process->pause();
    return waitForPause(false);
}

bool PauseQuery::pauseProcessAndContinue()
{
    VProcessGroup *group = VProcessGroup::getCurrent();
    VProcess *process = group ? group->getCurrentVProcess() : nullptr;
    if (!process) {
        showNoProcessError();
        return false;
    }
    return pauseProcessAndContinue(process);
}

bool PauseQuery::pauseAllAndContinue(bool waitForIdle)
{
    mPauseSet = VProcess::getRunningSet();
    if (mPauseSet.isEmpty())
        return true;
    if (!queryPause(tr("The above %0 will be paused.")
                            .replace(QLatin1String("%0"), processWord(true))))
        return false;
    VProcess::pause(mPauseSet, false);
    return waitForPause(waitForIdle);
}

bool PauseQuery::pauseCurrentFocusAndContinue()
{
    switch (Morphable::getFocusMode()) {
    case FocusProcess:
    case FocusThread:
        return pauseProcessAndContinue();
    case FocusGroup:
        return pauseGroupAndContinue();
    }
    qWarning("Unexpected focus mode");
    return false;
}

bool PauseQuery::queryPause(const QString &text) const
{
    ParallelMessageBox box(mParent);
    box.setHelp(QString());
    box.setMessage(text + QLatin1Char('\n'), QMessageBox::Information);
    box.showCancelButton();
    box.addProcessSet(mPauseSet);
    return box.exec() == QMessageBox::Ok;
}

bool PauseQuery::waitForPause(bool waitForIdle)
{
    mWaitForIdle = waitForIdle;
    // The window may go while the dialog waits (the program ends, the
    // session is killed): its children, this dialog among them, go with it.
    QPointer<QProgressDialog> progress = new QProgressDialog(mParent);
    mProgress = progress;
    auto *bar = new QProgressBar(progress);
    progress->setBar(bar);
    mBar = bar;
    progress->setWindowTitle(tr("Pausing Processes"));
    progress->setLabelText(tr("Waiting for processes to stop..."));
    progress->setRange(0, rankCount(mPauseSet));
    progress->setAutoReset(false);
    progress->setAutoClose(false);
    progress->setMinimumDuration(0);
    bar->setValue(rankCount(mStoppedSet.intersected(mPauseSet)));

    const QPointer<VSystem2> session = VSystem2::getVSystem2();
    if (session) {
        connect(session, &VSystem2::stopResponse, this, &PauseQuery::stopResponse);
        connect(session, &VSystem2::finishedDueToCriticalError, this, &PauseQuery::countFinished);
        connect(session, &VSystem2::processesDisconnected, this, &PauseQuery::countFinished);
        connect(session, &VSystem2::updateIdleStatus, this, &PauseQuery::countFinished);
        // A closed connection is reported as an error once its ranks ended.
        connect(session, &VSystem2::reportException, this, &PauseQuery::countFinished);
    }
    // A rank may have ended between the pause and the wait.
    QTimer::singleShot(0, this, &PauseQuery::countFinished);
    if (waitForIdle) {
        if (auto *idle = qobject_cast<IdleWatcher *>(OfflineSupport::idleWatcher()))
            connect(idle, &IdleWatcher::idle, progress.data(), &QProgressDialog::accept);
    }
    const bool shown = progress->exec() == QDialog::Accepted;
    const bool accepted = progress && shown && !progress->wasCanceled();
    delete progress.data();
    if (session)
        disconnect(session, nullptr, this, nullptr);
    mProgress = nullptr;
    return accepted;
}

void PauseQuery::stopResponse(const ProcessSet &ranks, StopResponse *)
{
    mStoppedSet.unite(ranks.intersected(mPauseSet));
    updateProgress();
}

void PauseQuery::countFinished()
{
    const ProcessSet ended = mPauseSet.intersected(VProcess::getFinishedSet());
    if (ended.subtracted(mStoppedSet).isEmpty())
        return;
    mStoppedSet.unite(ended);
    updateProgress();
}

void PauseQuery::updateProgress()
{
    if (!mProgress || !mBar)
        return;
    const int stopped = rankCount(mStoppedSet);
    mBar->setValue(stopped);
    if (stopped == rankCount(mPauseSet) && !mWaitForIdle)
        mProgress->accept();
}
