#include "debugger/control/processsync.h"

#include "common/widgets/qqueuedmessagebox.h"
#include "debugger/control/controlwindowlink.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/breakpoints/simplebreakpoint.h"
#include "debugger/responses/breakpointaddedresponse.h"
#include "debugger/responses/stopresponse.h"
#include "debugger/session/action.h"
#include "debugger/session/morphable.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/session/vsystem2.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

ProcessSync::ProcessSync(QWidget *parent, const QString &file, int line)
    : QDialog(parent)
    , mFile(file)
    , mLine(line)
    , mDisplayedLine(line)
{
    setupUi();
    setLine(line);
}

ProcessSync::~ProcessSync()
{
    if (mSyncing)
        cancel();
    restoreBreakpoints();
    ControlWindowLink::instance()->autoSwitch(true);
    // The lock-out is released on the way out, whatever closed the window.
    Morphable::setProcessControlLockedOut(false, QString());
}

void ProcessSync::setupUi()
{
    setObjectName(QStringLiteral("ProcessSync"));
    setWindowTitle(tr("Synchronize Processes"));
    setWindowModality(Qt::NonModal);
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    mLabel = new QLabel(this);
    mLabel->setObjectName(QStringLiteral("label"));
    layout->addWidget(mLabel);
    auto *row = new QHBoxLayout;
    row->addItem(new QSpacerItem(61, 31, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto *cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    row->addWidget(cancelButton);
    row->addItem(new QSpacerItem(61, 31, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addLayout(row);
    connect(cancelButton, &QPushButton::clicked, this, &ProcessSync::cancel);
}

void ProcessSync::setLine(int line)
{
    mDisplayedLine = line;
    const QString text = line == mLine
            ? tr("Running to line %0...").replace(QLatin1String("%0"), QString::number(line))
            : tr("Running to line %0 (%1 has no code or is optimised away)...")
                      .replace(QLatin1String("%0"), QString::number(line))
                      .replace(QLatin1String("%1"), QString::number(mLine));
    mLabel->setText(QStringLiteral("<p align=\"center\">%1</p>").arg(text));
}

QString ProcessSync::labelText() const
{
    return mLabel->text();
}

bool ProcessSync::start()
{
    VProcessGroup *group = VProcessGroup::getCurrent();
    if (!group)
        return false;
    mGroupName = group->getName();
    group = VProcessGroup::getGroup(mGroupName);
    if (!group)
        return false;

    const FocusMode focus = Morphable::getFocusMode();
    mTargetRanks = ProcessSet();
    if (focus == FocusGroup) {
        mTargetRanks = group->getMemberRanks();
    } else if (VProcess *process = group->getCurrentVProcess()) {
        mTargetRanks = ProcessSet(process->getRank());
    }

    if (!mTargetRanks.intersected(VProcess::getRunningSet()).isEmpty()) {
        QMessageBox::information(this, tr("Synchronize Processes"),
                                 focus == FocusGroup
                                         ? tr("Unable to synchronize processes.\n"
                                              "Please pause the group and try again.")
                                         : tr("Unable to synchronize processes.\n"
                                              "Please pause the process and try again."),
                                 QMessageBox::Ok);
        mTargetRanks = ProcessSet();
        return false;
    }

    VProcess::disableBreakpointsForSync(mTargetRanks);
    mStillToStop = mTargetRanks;
    mStillToArrive = mTargetRanks;
    mBreakpoint = std::make_unique<SimpleBreakpoint>(mFile, mLine, QString(), LanguageAuto,
                                                     QString(), false);
    // The monitor follows the session's stops before this window does, so
    // that an arrival is counted before the stop that carries it.
    mMonitor = new BreakpointMonitor(this);
    connect(mMonitor, &BreakpointMonitor::complete, this, &ProcessSync::breakpointsAdded);
    connect(mMonitor, &BreakpointMonitor::error, this, &ProcessSync::breakpointsFailed);
    Action *action = mMonitor->createAction();
    connect(action, &Action::newResponse, this, &ProcessSync::breakpointAddedResponse);
    VProcess::addBreakpoint(mTargetRanks, *mBreakpoint, action);
    if (VSystem2 *session = VSystem2::getVSystem2())
        connect(session, &VSystem2::stopResponse, this, &ProcessSync::checkResponse);

    mSyncing = true;
    Morphable::setProcessControlLockedOut(
            true, tr("Note: process controls are disabled while playing to a line"));
    ControlWindowLink::instance()->autoSwitch(false);
    LogMessage::create(LogMessage::ProgressRunToLine,
                       tr("Run to line %1 in %2").arg(mLine).arg(QFileInfo(mFile).fileName()),
                       mTargetRanks)
            .log();
    connect(this, &QDialog::finished, this, &ProcessSync::restoreBreakpoints);
    show();
    return true;
}

void ProcessSync::breakpointsAdded()
{
    // A partial add failure has cancelled the synchronisation already: the
    // ranks that took the breakpoint must not run off.
    if (!mMonitor || !mSyncing)
        return;
    if (Morphable::getFocusMode() == FocusProcess) {
        VProcess *process = VProcess::getCurrent();
        if (!process)
            return;
        const ControlWindowLink *link = ControlWindowLink::instance();
        if (!link->runProcessOp(this, process, OperationPlay, StepSourceLine,
                                mBreakpoint.get())) {
            process->play();
            return;
        }
        if (QDialog *stepping = link->openExecuteThreadsDialog()) {
            connect(stepping, &QDialog::accepted, this, &QDialog::accept, Qt::UniqueConnection);
            connect(stepping, &QDialog::rejected, this, &ProcessSync::rejectNoCancel,
                    Qt::UniqueConnection);
        }
    } else {
        VProcess::play(mMonitor->getSuccessSet(), false);
    }
}

void ProcessSync::breakpointHit(const CompactSet<int> &ranks, BreakpointMonitor *)
{
    mStillToArrive = mStillToArrive.subtracted(ranks);
    // While the thread-stepping dialog is open, it decides.
    if (mStillToArrive.isEmpty() && !ControlWindowLink::instance()->openExecuteThreadsDialog())
        accept();
}

void ProcessSync::checkResponse(const ProcessSet &pset, StopResponse *)
{
    mStillToStop = mStillToStop.subtracted(pset);
    if (mStillToStop.isEmpty() && !ControlWindowLink::instance()->openExecuteThreadsDialog()) {
        mSyncing = false;
        reject();
    }
}

void ProcessSync::breakpointAddedResponse(Command *, Response *response)
{
    if (mLineReported)
        return;
    auto *added = dynamic_cast<BreakpointAddedResponse *>(response);
    // An answer that names no line leaves the requested one.
    if (added && added->getLine() > 0) {
        mLineReported = true;
        setLine(added->getLine());
    }
}

void ProcessSync::breakpointsFailed(const QString &error)
{
    cancel();
    QQueuedMessageBox::critical(parentWidget(), tr("Play To Line"),
                                tr("Could not play to line %1.\n\n%2").arg(mLine).arg(error));
}

void ProcessSync::cancel()
{
    VProcessGroup *group = VProcessGroup::getGroup(mGroupName);
    if (VSystem2::getVSystem2() && group) {
        if (Morphable::getFocusMode() == FocusGroup) {
            group->pause();
        } else if (VProcess *process = group->getCurrentVProcess()) {
            process->pause();
        }
    }
    mSyncing = false;
    // From the destructor the window is already gone.
    if (isVisible())
        reject();
}

void ProcessSync::rejectNoCancel()
{
    mSyncing = false;
    reject();
}

void ProcessSync::restoreBreakpoints()
{
    if (mBreakpoint) {
        VProcess::deleteBreakpoint(mTargetRanks, mBreakpoint->getId());
        mBreakpoint.reset();
    }
    if (!mTargetRanks.isEmpty())
        VProcess::enableBreakpointsAfterSync(mTargetRanks);
    mTargetRanks = ProcessSet();
}
