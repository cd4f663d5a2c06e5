// What the debugger's panes ask of the controller: add an expression to the
// evaluate pane, compare it across processes or threads, open an array
// viewer, run to a line, relabel ranks. Requests that need stopped
// processes pause them first, asking the user.
#include "kivmaingui.h"

#include "common/editor/codeeditor.h"
#include "common/editor/gotoline.h"
#include "common/mainwindow/exitmonitor.h"
#include "common/mainwindow/mainwindow.h"
#include "common/plist/kivprocessdetails.h"
#include "common/widgets/singleshotconnection.h"
#include "debugger/arrays/mdarrayactor.h"
#include "debugger/arrays/mdarrayviewer.h"
#include "debugger/control/pausequery.h"
#include "debugger/control/relabelranksdialog.h"
#include "debugger/mainwindow/kivgroupdockwindow.h"
#include "debugger/mainwindow/kivprocessgroupwidget.h"
#include "debugger/mainwindow/stackargslistview.h"
#include "debugger/responses/stackresponse.h"
#include "debugger/session/morphable.h"
#include "debugger/session/vprocess.h"
#include "debugger/variables/cpcactor.h"
#include "debugger/variables/variablecontroller.h"
#include "debugger/variables/kivevaluateview.h"
#include "debugger/variables/kivvariablecontroller.h"

namespace {

// Passed around as a plain int. setComparisonMode() treats every value other than AcrossThreads as
// a comparison across processes.
enum ComparisonMode { AcrossProcesses = 0, AcrossThreads = 1 };

} // namespace

// Shows the comparison in that mode, or hides it when it already shows it.
void KIVMainGUI::toggleComparison(int mode)
{
    // Called before mCPCActor is touched: the rest of the function uses the member without a null
    // check.
    if (!getCPCActor())
        return;
    // Hiding needs no stopped processes, so it comes before the pause query. If the window shows
    // processes and threads are asked for, the test fails and the window switches mode instead of
    // closing.
    if (mCPCActor->isVisible() && mCPCActor->getMode() == mode) {
        mCPCActor->hide();
        return;
    }
    // When the query doesn't let the request continue, the window keeps its mode and visibility.
    PauseQuery query(&mainWindow());
    if (!query.pauseGroupAndContinue())
        return;
    setComparisonMode(mode);
    mCPCActor->show();
}

// Uses mCPCActor unchecked, so callers must first have had a non-null result from getCPCActor().
void KIVMainGUI::setComparisonMode(int mode)
{
    if (mode == AcrossThreads)
        mCPCActor->compareAcrossThreads();
    else
        mCPCActor->compareAcrossProcs();
}

void KIVMainGUI::toggleCPC()
{
    toggleComparison(AcrossProcesses);
}

void KIVMainGUI::toggleCTC()
{
    toggleComparison(AcrossThreads);
}

void KIVMainGUI::toggleProcessDetails()
{
    if (!getProcessDetails())
        return;
    mProcessDetails->setVisible(!mProcessDetails->isVisible());
}

// The mode and expression are set before the comparison starts, so that it runs with both. The
// actor is returned even when the pause query ends the request, so a non-null result doesn't mean
// a comparison was started.
CPCActor *KIVMainGUI::compareExpression(const QString &expression, int mode)
{
    if (!getCPCActor())
        return mCPCActor;
    PauseQuery query(&mainWindow());
    if (query.pauseGroupAndContinue()) {
        setComparisonMode(mode);
        mCPCActor->setExpressionText(expression);
        mCPCActor->show();
        mCPCActor->startComparison();
    }
    return mCPCActor;
}

CPCActor *KIVMainGUI::sendExpressionToCPC(const QString &expression)
{
    // Outside group mode the expression is not used: the caller gets the actor, but nothing is
    // compared or shown. sendExpressionToCTC() has no such condition.
    if (!Morphable::isGroupMode())
        return getCPCActor();
    return compareExpression(expression, AcrossProcesses);
}

CPCActor *KIVMainGUI::sendExpressionToCTC(const QString &expression)
{
    return compareExpression(expression, AcrossThreads);
}

void KIVMainGUI::addToEvaluate(const QString &expression)
{
    // The first expression builds the pane when nobody showed it yet.
    KIVEvaluateView *view = getEvaluateView();
    if (!view)
        return;
    if (auto *evaluate = view->controller()->evaluatePeer())
        evaluate->addExpression(expression);
}

MDArrayActor *KIVMainGUI::openMDArrayViewer(const QString &expression)
{
    // An empty expression reads nothing from the process, so the viewer opens without a pause.
    // Otherwise a request that may not continue returns null, which callers have to expect.
    if (!expression.isEmpty()) {
        PauseQuery query(&mainWindow());
        if (!query.pauseProcessAndContinue())
            return nullptr;
    }
    // A dereference is one expression to the viewer: "(*p)".
    const QString shown = expression.startsWith(QLatin1Char('*'))
            ? QLatin1Char('(') + expression + QLatin1Char(')')
            : expression;
    // Only a leading star adds parentheses: "*p" becomes "(*p)", while "a*b" and "p" are passed
    // unchanged.
    auto *actor = new MDArrayActor(&mainWindow(), shown);
    connect(actor, &MDArrayActor::launchAssistant, this, &MainGUI::launchAssistant);
    connect(this, &MainGUI::sessionTerminating, actor, &MDArrayActor::sessionTerminating);
    connect(actor, &MDArrayActor::compareAcrossProcesses, this, &KIVMainGUI::sendExpressionToCPC);
    // Auto-update: while it is on the viewer follows process changes, runs
    // and stops.
    connect(actor, &MDArrayActor::followProcesses, this, [this, actor](bool on) {
        if (on) {
            connectValueWatcher(actor, SLOT(processChanged()));
            // Stops and finishes go to the same slots as runs, one for the current process and one
            // for the others. UniqueConnection keeps a second switch-on from connecting a slot
            // twice, which would run it twice per signal.
            connect(this, &MainGUI::currentProcessJustPlayed, actor,
                    &MDArrayActor::currentProcessPlayed, Qt::UniqueConnection);
            connect(this, &MainGUI::currentProcessStopped, actor,
                    &MDArrayActor::currentProcessPlayed, Qt::UniqueConnection);
            connect(this, &MainGUI::currentProcessFinished, actor,
                    &MDArrayActor::currentProcessPlayed, Qt::UniqueConnection);
            connect(this, &MainGUI::processesJustPlayed, actor,
                    &MDArrayActor::nonCurrentProcessPlayed, Qt::UniqueConnection);
            connect(this, &MainGUI::processesJustStopped, actor,
                    &MDArrayActor::nonCurrentProcessPlayed, Qt::UniqueConnection);
            connect(this, &MainGUI::processesJustFinished, actor,
                    &MDArrayActor::nonCurrentProcessPlayed, Qt::UniqueConnection);
            // The viewer is the receiver here rather than the actor, and it may be null, so it is
            // fetched and checked at each switch.
            if (MDArrayViewer *viewer = actor->viewer())
                connect(this, &MainGUI::numProcsChanged, viewer, &MDArrayViewer::setNumProcs,
                        Qt::UniqueConnection);
        } else {
            // Mirrors the branch above pair by pair. A connection added there needs its
            // counterpart here, or the viewer keeps reacting after auto-update is turned off.
            disconnectValueWatcher(actor, SLOT(processChanged()));
            disconnect(this, &MainGUI::currentProcessJustPlayed, actor,
                       &MDArrayActor::currentProcessPlayed);
            disconnect(this, &MainGUI::currentProcessStopped, actor,
                       &MDArrayActor::currentProcessPlayed);
            disconnect(this, &MainGUI::currentProcessFinished, actor,
                       &MDArrayActor::currentProcessPlayed);
            disconnect(this, &MainGUI::processesJustPlayed, actor,
                       &MDArrayActor::nonCurrentProcessPlayed);
            disconnect(this, &MainGUI::processesJustStopped, actor,
                       &MDArrayActor::nonCurrentProcessPlayed);
            disconnect(this, &MainGUI::processesJustFinished, actor,
                       &MDArrayActor::nonCurrentProcessPlayed);
            if (MDArrayViewer *viewer = actor->viewer())
                disconnect(this, &MainGUI::numProcsChanged, viewer, &MDArrayViewer::setNumProcs);
        }
    });
    actor->show();
    return actor;
}

MDArrayActor *KIVMainGUI::openMDArrayViewer()
{
    return openMDArrayViewer(QString());
}

void KIVMainGUI::runToLine()
{
    GotoLine *dialog = getRunToLineDialog();
    if (!dialog)
        return;
    const CodeEditor *editor = getActiveCodeEditor();
    // The dialog starts from the active editor's line, or from 0 when no editor is active.
    dialog->showAndRaise(editor ? editor->getLine() : 0);
}

// The line is taken to be in the active editor's file, named by its debug path; without an active
// editor the request is dropped.
void KIVMainGUI::runToLine(int line)
{
    if (const CodeEditor *editor = getActiveCodeEditor())
        runToLine(line, editor->getDebugPath());
}

void KIVMainGUI::stackFrameChanged()
{
    const VProcess *process = VProcess::getCurrent();
    const StackResponse *stack = process ? process->getCurrentStack() : nullptr;
    if (!stack)
        return;
    if (mStackView)
        mStackView->update(stack);
    const int frame = stack->frame();
    // The selected frame must lie within the stack: with 3 frames, 0 to 2 are accepted, while -1
    // and 3 are skipped.
    if (frame >= 0 && frame < stack->frameCount())
        VProcess::updateArrayChar(stack->frameAt(frame));
}

// Each pane is optional, and a missing one doesn't keep the other from getting the new ranks.
void KIVMainGUI::mapRanks(const QMap<int, int> &oldToNew)
{
    if (mGroupDockWindow && mGroupDockWindow->getViewer())
        mGroupDockWindow->getViewer()->mapRanks(oldToNew);
    if (mExitMonitor)
        mExitMonitor->mapRanks(oldToNew);
}

void KIVMainGUI::showRelabelRanksDialog()
{
    const KIVProcessGroupWidget *groups =
            mGroupDockWindow ? mGroupDockWindow->getViewer() : nullptr;
    auto *dialog = new RelabelRanksDialog(groups ? groups->manualRanksExpression() : QString(),
                                          &mainWindow());
    // The dialog is not modal, so the session can end or the ranks can change while it is open.
    // Either event deletes it, since its question no longer applies.
    connect(this, &MainGUI::sessionTerminating, dialog, &QObject::deleteLater);
    connect(this, &MainGUI::ranksChanged, dialog, &QObject::deleteLater);
    connect(dialog, &QDialog::finished, this, &KIVMainGUI::relabelRanksDialogClosed);
    connect(dialog, &RelabelRanksDialog::launchAssistant, this, &MainGUI::launchAssistant);
    dialog->setModal(false);
    dialog->show();
}

// Must be reached through the dialog's finished signal, since sender() identifies the dialog; a
// direct call finds none and returns.
void KIVMainGUI::relabelRanksDialogClosed(int result)
{
    auto *dialog = qobject_cast<RelabelRanksDialog *>(sender());
    if (!dialog)
        return;
    const int choice = dialog->result();
    const QString expression = dialog->expression();
    // Comes before the check for acceptance so that a cancelled dialog is freed too. Deletion
    // waits for the event loop, because the dialog is still emitting its signal here.
    dialog->deleteLater();
    if (result != QDialog::Accepted)
        return;
    if (choice == RelabelRanksDialog::Leave) {
        // A later rank change loads nothing from the session left behind.
        mInitialSessionText.clear();
        return;
    }
    if (!getCPCActor())
        return;
    if (!expression.isEmpty()) {
        sendExpressionToCPC(expression);
    } else {
        // With no expression the window opens in process mode without starting a comparison,
        // leaving the user to enter one.
        setComparisonMode(AcrossProcesses);
        mCPCActor->show();
    }
    if (choice == RelabelRanksDialog::Relabel) {
        // The comparison's result relabels the ranks; the window goes once
        // the new ranks are announced.
        singleshot_connect(mCPCActor, SIGNAL(comparisonDone()), mCPCActor, SLOT(assignNewRanks()));
        // Both connections fire once, so later comparisons and rank changes neither relabel the
        // ranks nor hide the window again.
        singleshot_connect(this, SIGNAL(ranksChanged(QString)), mCPCActor, SLOT(hide()));
    }
}
