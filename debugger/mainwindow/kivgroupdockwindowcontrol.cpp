// The run-control requests of the process-control dock: where each goes by
// focus, the thread-stepping path, assembly stepping, aligning stack frames
// and sending signals.
#include "kivgroupdockwindow.h"

#include "executethreadsdialog.h"
#include "debugger/logbook/processcontrolicons.h"
#include "kivmaingui.h"
#include "xpmicon.h"

#include "common/streams/kivtimer.h"
#include "debugger/control/pausequery.h"
#include "debugger/control/sendsignaldialog.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"

#include <QCheckBox>
#include <QMenu>
#include <QToolBar>

namespace {

// Made once at program start so that every view shows the same words.
const char *const stepIntoText = QT_TRANSLATE_NOOP("KIVGroupDockWindow", "Step Into");
// QT_TRANSLATE_NOOP only marks the text for the translation tools; the lookup happens in
// setAssemblyMode() through tr(). The context string has to stay the class name, because tr()
// searches under it and would otherwise show the untranslated text.
const char *const stepOverText = QT_TRANSLATE_NOOP("KIVGroupDockWindow", "Step Over");
const char *const nextInstructionText =
        QT_TRANSLATE_NOOP("KIVGroupDockWindow", "Next Instruction");
const char *const stepInstructionText =
        QT_TRANSLATE_NOOP("KIVGroupDockWindow", "Step Instruction");

} // namespace

// Ends the program: qFatal does not return control to the switch that called it. A focus mode
// added later therefore needs its own case in playClicked(), pauseClicked() and step().
void KIVGroupDockWindow::invalidFocus(FocusMode focus)
{
    qFatal("Invalid focus mode: %d", int(focus));
}

// The common gate of play, pause and step. A non-null result also proves that there is a current
// group, which is why the callers use VProcessGroup::getCurrent() without checking it in group
// focus. A group without a current process yields null, so even a group request then does nothing.
VProcess *KIVGroupDockWindow::requestProcess() const
{
    if (!sessionRunning())
        return nullptr;
    VProcessGroup *group = VProcessGroup::getCurrent();
    return group ? group->getCurrentVProcess() : nullptr;
}

// Read afresh for each step request, so a change of mode takes effect with the next step.
ExecuteThreadsStepType KIVGroupDockWindow::stepType() const
{
    return inAssemblyMode() ? StepInstruction : StepSourceLine;
}

void KIVGroupDockWindow::playClicked()
{
    KIVTimer::masterTimer.eventStart("play");
    VProcess *process = requestProcess();
    if (!process)
        return;
    const FocusMode focus = Morphable::getFocusMode();
    switch (focus) {
    case FocusGroup:
        VProcessGroup::getCurrent()->play();
        break;
    // Thread focus has no play of its own here: it plays the whole process, as process focus does.
    // Pause follows the same rule.
    case FocusProcess:
    case FocusThread:
        process->play();
        break;
    default:
        invalidFocus(focus);
    }
}

void KIVGroupDockWindow::pauseClicked()
{
    KIVTimer::masterTimer.eventStart("pause");
    VProcess *process = requestProcess();
    if (!process)
        return;
    const FocusMode focus = Morphable::getFocusMode();
    switch (focus) {
    case FocusGroup:
        VProcessGroup::getCurrent()->pause();
        break;
    case FocusProcess:
    case FocusThread:
        process->pause();
        break;
    default:
        invalidFocus(focus);
    }
}

void KIVGroupDockWindow::stepintoClicked()
{
    step(OperationStepInto);
}

void KIVGroupDockWindow::stepoverClicked()
{
    step(OperationStepOver);
}

void KIVGroupDockWindow::stepoutClicked()
{
    step(OperationStepOut);
}

// Shared by the three step slots. Only process focus goes through processOp() and so heeds the
// setting for stepping threads together; group and thread focus call the group or process
// directly. In assembly mode, for example, a step over passes StepInstruction, while a step out
// still has StepSourceLine.
void KIVGroupDockWindow::step(ExecuteThreadsOperation operation)
{
    KIVTimer::masterTimer.eventStart("step");
    VProcess *process = requestProcess();
    if (!process)
        return;
    // Step out has no instruction form.
    const ExecuteThreadsStepType type =
            operation == OperationStepOut ? StepSourceLine : stepType();
    const FocusMode focus = Morphable::getFocusMode();
    switch (focus) {
    case FocusGroup: {
        VProcessGroup *group = VProcessGroup::getCurrent();
        if (operation == OperationStepInto)
            group->stepinto(type);
        else if (operation == OperationStepOver)
            group->stepover(type);
        else
            group->stepout();
        break;
    }
    case FocusProcess:
        processOp(this, process, operation, type, nullptr);
        break;
    case FocusThread:
        if (operation == OperationStepInto)
            process->stepinto(type);
        else if (operation == OperationStepOver)
            process->stepover(type);
        else
            process->stepout();
        break;
    default:
        invalidFocus(focus);
    }
}

// Static, and also handed to ControlWindowLink as a function pointer, so the parent may be a
// widget other than this dock, or null. The breakpoint matters only to the dialog path; the direct
// path does not read it.
void KIVGroupDockWindow::processOp(QWidget *parent, VProcess *process,
                                   ExecuteThreadsOperation operation,
                                   ExecuteThreadsStepType stepType, SimpleBreakpoint *breakpoint)
{
    if (!process)
        return;
    // Without lock stepping the process carries out the operation itself and no dialog is
    // involved.
    if (!Morphable::isLockSteppingThreads()) {
        switch (operation) {
        case OperationPlay:
            process->play();
            break;
        case OperationStepInto:
            process->stepinto(stepType);
            break;
        case OperationStepOver:
            process->stepover(stepType);
            break;
        case OperationStepOut:
            process->stepout();
            break;
        }
        return;
    }
    if (ExecuteThreadsDialog::currentInstance()) {
        // The dialog already running takes the new step type and shows
        // itself; a second procedure would fight it over the threads.
        qDebug("Morphable::ProcessOp: an ExecuteThreadsDialog is already running, showing it "
               "instead of creating a new one.");
        // Returns before the connections below: the running dialog got them when it was created,
        // and connecting again would deliver launchAssistant twice.
        ExecuteThreadsDialog::request(parent, process, operation, stepType, breakpoint);
        return;
    }
    ExecuteThreadsDialog *dialog =
            ExecuteThreadsDialog::request(parent, process, operation, stepType, breakpoint);
    // The dock is connected with compile-time checking. Another parent is asked through its
    // meta-object whether it has the signal, since the string form of connect would only warn at
    // run time if it were absent. The null test is needed because qobject_cast also gives null for
    // a null parent.
    if (auto *dock = qobject_cast<KIVGroupDockWindow *>(parent))
        connect(dialog, &ExecuteThreadsDialog::launchAssistant, dock,
                &KIVGroupDockWindow::launchAssistant);
    else if (parent && parent->metaObject()->indexOfSignal("launchAssistant(QString)") >= 0)
        connect(dialog, SIGNAL(launchAssistant(QString)), parent, SIGNAL(launchAssistant(QString)));
}

void KIVGroupDockWindow::doClickPlay()
{
    mPlay->trigger();
}

// ---- Assembly mode ----

void KIVGroupDockWindow::initializeAssemblyModeButton()
{
    const QKeySequence f7(Qt::Key_F7);
    mAssemblyMode = new QAction(xpmIcon(assembly_icon_xpm), tr("Assembly Mode"), this);
    mAssemblyMode->setObjectName(QStringLiteral("assemblymode"));
    mAssemblyMode->setCheckable(true);
    mAssemblyMode->setChecked(false);
    mAssemblyMode->setShortcut(f7);
    mAssemblyMode->setIconText(tr("Assembly Mode"));
    mAssemblyMode->setToolTip(tr("Assembly Mode"));
    connect(mAssemblyMode, &QAction::triggered, this, &KIVGroupDockWindow::asmClicked);
    mProcessControls->addAction(mAssemblyMode);
    mControlMenu->addAction(mAssemblyMode);
    // Comes last because it writes to the three step actions, which must exist by now, and gives
    // them their source-mode texts and icons.
    setAssemblyMode(false);
}

bool KIVGroupDockWindow::inAssemblyMode() const
{
    // The null test lets callers ask before the button has been made; the answer is then false.
    return mAssemblyMode && mAssemblyMode->isChecked();
}

void KIVGroupDockWindow::setAssemblyMode(bool on)
{
    // setChecked() does not emit triggered, so asmClicked() is not entered again from here.
    if (mAssemblyMode->isChecked() != on)
        mAssemblyMode->setChecked(on);
    const QString intoText = tr(on ? nextInstructionText : stepIntoText);
    const QString overText = tr(on ? stepInstructionText : stepOverText);
    if (mController)
        mController->setSourceMode(!on);
    // The menus keep "Step Into" and "Step Over": only the tool bar's
    // texts and tips follow the mode.
    mStepInto->setIconText(intoText);
    // Both values go into one arg() call, so a percent sign in a translated text is not taken for
    // a placeholder. In source mode the untranslated tip reads "Step Into (F5)".
    mStepInto->setToolTip(QStringLiteral("%1 (%2)").arg(
            intoText, QKeySequence(Qt::Key_F5).toString(QKeySequence::PortableText)));
    mStepOver->setIconText(overText);
    mStepOver->setToolTip(QStringLiteral("%1 (%2)").arg(
            overText, QKeySequence(Qt::Key_F8).toString(QKeySequence::PortableText)));
    mStepInto->setIcon(xpmIcon(on ? stepinto_asm_xpm : stepinto_icon_xpm));
    mStepOver->setIcon(xpmIcon(on ? stepover_asm_xpm : stepover_icon_xpm));
    mStepOut->setIcon(xpmIcon(on ? stepout_asm_xpm : stepout_icon_xpm));
}

// Changes the mode and returns the new state, but emits none of the signals asmClicked() does. The
// viewer can be brought into line with checkAndUpdateAssembly().
bool KIVGroupDockWindow::toggleAssemblyMode()
{
    const bool on = !mAssemblyMode->isChecked();
    setAssemblyMode(on);
    return on;
}

void KIVGroupDockWindow::asmClicked()
{
    if (!sessionRunning())
        return;
    // A checkable action flips before it emits triggered, so this is already the mode the user
    // asked for, not the one being left.
    const bool on = mAssemblyMode->isChecked();
    if (on)
        emit openAssemblyViewer();
    else
        emit closeAssemblyViewer();
    setAssemblyMode(on);
    emit assemblyModeChanged();
}

void KIVGroupDockWindow::checkAndUpdateAssembly()
{
    if (mAssemblyMode->isChecked())
        emit openAssemblyViewer();
    else
        emit closeAssemblyViewer();
}

// ---- Threads stepped together ----

void KIVGroupDockWindow::stepThreadsTogetherToggled(bool on)
{
    // processOp() reads this setting at each request, so the next step in process focus follows
    // it.
    Morphable::setLockSteppingThreads(on);
}

void KIVGroupDockWindow::stepThreadsTogetherClicked()
{
    Morphable::setLockSteppingThreads(!mStepThreadsTogether->isChecked());
    updateStepThreadsTogether();
}

// ---- Align stack frames, send a signal ----

void KIVGroupDockWindow::syncProcs()
{
    VProcessGroup *group = VProcessGroup::getCurrent();
    if (!group)
        return;
    // Works on the whole group whatever the focus. When the query returns false, the frames are
    // left as they are.
    PauseQuery query(this);
    if (query.pauseGroupAndContinue(group))
        group->syncProcs();
}

void KIVGroupDockWindow::sendSignalClicked()
{
    VProcessGroup *group = VProcessGroup::getCurrent();
    if (!group)
        return;
    // Taken before the dialog runs its event loop, so a change of current process while it is open
    // does not redirect the signal to another rank.
    const int rank = VProcess::getCurrentRank();
    SendSignalDialog dialog(this, group);
    connect(&dialog, &SendSignalDialog::launchAssistant, this,
            &KIVGroupDockWindow::launchAssistant);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Accepting the dialog is not enough: zero or a negative number counts as no signal chosen,
    // and nothing is sent.
    const int signal = dialog.getSignal();
    if (signal <= 0)
        return;
    const FocusMode focus = Morphable::getFocusMode();
    // Group focus addresses every member rank. Process and thread focus both address the one
    // remembered rank: with rank 3 current, the set holds just 3.
    if (focus == FocusGroup) {
        VMaster::sendSignal(group->getMemberRanks(), signal, dialog.getTarget());
    } else if (rank >= 0) {
        // Without a current process there is no rank to send to.
        VMaster::sendSignal(CompactSet<int>(rank), signal, dialog.getTarget());
    }
}
