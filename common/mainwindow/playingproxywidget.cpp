/*
 * Chooses between the wrapped panel and a message, according to the state of the current process.
 * The slots for a single event show their own text or the panel directly, while processChanged
 * looks the state up and hands over to the matching one. No state is kept here: the current
 * process is asked for afresh wherever it is needed, and a null one leads to noCurrentProcess.
 */
#include "common/mainwindow/playingproxywidget.h"

#include "common/config/nomenclature.h"
#include "debugger/session/vprocess.h"

PlayingProxyWidget::PlayingProxyWidget(QWidget *parent) : DisabledPanel(parent) { }

void PlayingProxyWidget::currentProcessJustPlayed()
{
    const VProcess *process = VProcess::getCurrent();
    if (!process) {
        noCurrentProcess();
        return;
    }
    showMessage(tr("%1 %2 is playing.\nIn order to view local variables or the current stack "
                   "you need to pause the %3.")
                    .arg(Nomenclature::process(true, false, false, true))
                    .arg(process->getRank())
                    .arg(Nomenclature::process(false, false, false, true)));
}

void PlayingProxyWidget::currentProcessFinished()
{
    const VProcess *process = VProcess::getCurrent();
    if (!process) {
        noCurrentProcess();
        return;
    }
    showMessage(tr("%1 %2 has finished.")
                    .arg(Nomenclature::process(true, false, false, true))
                    .arg(process->getRank()));
}

void PlayingProxyWidget::noCurrentProcess()
{
    showMessage(tr("No %1 selected.").arg(Nomenclature::process(false, false, false, true)));
}

void PlayingProxyWidget::currentProcessStopped()
{
    showWidget();
}

void PlayingProxyWidget::sessionStartupComplete()
{
    showWidget();
}

void PlayingProxyWidget::processChanged()
{
    const VProcess *process = VProcess::getCurrent();
    if (!process) {
        noCurrentProcess();
        return;
    }
    // The sets are tested with a one-rank set. A rank found in neither is not running and not
    // finished, so the panel itself is shown.
    const CompactSet<int> rank(process->getRank());
    if (VProcess::getRunningSet().contains(rank))
        currentProcessJustPlayed();
    else if (VProcess::getFinishedSet().contains(rank))
        currentProcessFinished();
    else
        showWidget();
}

void PlayingProxyWidget::sessionTerminating()
{
    showMessage(QString());
}
