/*
 * Lets the user pick which ranks of an already attached job to be attached to. The constructor
 * loads the job and fills the rank editor, whose change signal then drives the Attach button. Both
 * results are computed from the editor at the time of the call, so the owner must read them while
 * the dialog still exists.
 */
#include "common/dialogs/changeattachedprocesses.h"

#include "common/config/kivconfig.h"
#include "common/run/jobdisplay.h"
#include "common/widgets/compactnumberlist.h"
#include "common/widgets/guiutil.h"
#include "common/widgets/rankswidget.h"
#include "debugger/session/vprocess.h"

#include <QLabel>
#include <QPushButton>

namespace {
// The whole attached job as the configuration kept it.
JobData entireJob()
{
    // Without a configuration the job stays empty, and the dialog opens with no valid ranks.
    JobData job;
    if (KIVConfig *config = KIVConfig::getInstance())
        job.processes = config->getEntireJobAttachList();
    // first() must not be called on an empty list.
    if (!job.processes.isEmpty())
        job.application = job.processes.first().getExe();
    for (const ProcessListItem &item : qAsConst(job.processes))
        job.nodes.insert(item.getHost());
    return job;
}
} // namespace

ChangeAttachedProcesses::ChangeAttachedProcesses(QWidget *parent, const char *name, bool modal,
                                                 Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    if (name)
        setObjectName(QLatin1String(name));
    setModal(modal);
    setupUi(this);

    mJob = entireJob();
    mJobDisplay->setJobData(mJob);

    const CompactSet<int> attached = VProcess::getAllRanks();
    mCurrentlyAttached->setText(CompactNumberList::toString(attached, 80, 0, true, nullptr, true));

    // A process without a rank is known by its place in the job.
    CompactSet<int> valid;
    // Three processes with ranks 0, 1 and none give the keys 0, 1 and 2.
    for (int j = 0; j < mJob.processes.size(); ++j) {
        const int rank = mJob.processes.at(j).getRank();
        const int key = rank == ProcessListItem::noRank ? j : rank;
        valid.insertRange(Range<int>(key, key + 1));
    }
    mRanksWidget->setValidRanks(valid);
    mRanksWidget->setRanks(attached);

    connect(mRanksWidget, &RanksWidget::ranksChanged, this,
            &ChangeAttachedProcesses::updateAttachButton);
    // The signal was connected after the ranks were set, so the button's first state needs this
    // direct call.
    updateAttachButton();
}

ChangeAttachedProcesses::~ChangeAttachedProcesses() = default;

AttachList ChangeAttachedProcesses::newAttachList() const
{
    return mJob.subset(mRanksWidget->ranks());
}

CompactSet<int> ChangeAttachedProcesses::processesToSuspend() const
{
    // The session's ranks are read afresh, not taken from those shown at construction. With 0 to 3
    // attached and 2 to 5 chosen, the result is 2 and 3.
    return mRanksWidget->ranks().intersected(VProcess::getAllRanks());
}

void ChangeAttachedProcesses::updateAttachButton()
{
    // Starts false, so the button is enabled only if the editor reports its ranks as good.
    bool ok = false;
    const CompactSet<int> ranks = mRanksWidget->ranks(&ok);
    if (ok) {
        mAttachButton->setText(
            tr("&Attach to %1")
                .arg(plural(int(ranks.totalSize()), tr("%1 process"), tr("%1 processes"))));
        mAttachButton->setEnabled(true);
    } else {
        mAttachButton->setText(tr("&Attach to..."));
        mAttachButton->setEnabled(false);
    }
}

// No connect call in this class names this slot; its name follows Qt's on_object_signal pattern,
// so it has to change together with the button's name.
void ChangeAttachedProcesses::on_mAttachButton_clicked()
{
    accept();
}

void ChangeAttachedProcesses::on_mCancelButton_clicked()
{
    reject();
}

void ChangeAttachedProcesses::on_helpPushButton_clicked()
{
    emit launchAssistant(QStringLiteral(
        "kiv/get_started_kiv/attaching_to_running_programs.html#automatically-detected-jobs"));
}
