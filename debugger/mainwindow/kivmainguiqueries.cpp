// The debugger window's small answers: a raw command's answer, the jump to
// a function by name, the group chosen in the group selector, and what the
// views ask of the controller.
#include "kivmaingui.h"

#include "debugger/control/kernelprogressview.h"
#include "debugger/mainwindow/kivparallelstackview.h"
#include "common/projectfiles/projectfilesindex.h"
#include "debugger/mainwindow/kivprocessgroupwidget.h"
#include "debugger/mainwindow/threaddockwindow.h"
#include "debugger/responses/positionresponse.h"
#include "debugger/responses/rawoutputresponse.h"
#include "debugger/session/action.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/variables/variableview.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>

namespace {

// One jump to the definition of a function: the debugger's answer names the
// place, or the tags index does when the debugger knows no line.
class JumpToAction : public Action
{
public:
    JumpToAction(KIVMainGUI *gui, const QString &identifier)
        : Action(gui)
        , mGui(gui)
        , mIdentifier(identifier)
    {
    }

    // A null response and one of another type both fail the cast, so nothing is jumped to. The
    // window is held by a QPointer, which turns null if it is destroyed before the answer arrives.
    void execute(Command *command, Response *response) override
    {
        Action::execute(command, response);
        const auto *answer = dynamic_cast<const PositionResponse *>(response);
        if (!answer || !mGui)
            return;
        Position position(answer->function, answer->file, answer->line, -1, 0);
        if (answer->address != PositionResponse::UnknownAddress)
            position.address = answer->address;
        // A line of 0 or below means the debugger gave no usable line. The lookup then goes by the
        // name the jump was asked for, ignoring case, and replaces the whole position; if that has
        // no line either, the editor stays where it is.
        if (position.line <= 0) {
            const ProjectFilesIndex *index = mGui->getFileIndex();
            if (!index)
                return;
            position = index->findFirstExactFunction(mIdentifier, Qt::CaseInsensitive);
            if (position.line <= 0)
                return;
        }
        mGui->jumpTo(position.file.toString(), position.line, 0, false);
    }

private:
    QPointer<KIVMainGUI> mGui;
    QString mIdentifier;
};

} // namespace

// Asking for the view builds it on demand, hence the const_cast in a const getter. Code that must
// not trigger the build reads mParallelStackView directly and handles null, as
// getStackDepthOfCurrentFrame() does.
KIVParallelStackView *KIVMainGUI::getParallelStackView() const
{
    const_cast<KIVMainGUI *>(this)->buildParallelStackView();
    return mParallelStackView;
}

void KIVMainGUI::setParallelStackView(KIVParallelStackView *view)
{
    mParallelStackView = view;
}

void KIVMainGUI::setThreadDock(ThreadDockWindow *dock)
{
    mThreadDock = dock;
}

void KIVMainGUI::setProcessGroupViewer(KIVProcessGroupWidget *viewer)
{
    m_processGroupViewer = viewer;
}

// groupSelected(int) applies one index to both the selector and the menu's actions, so the two
// must list the groups in the same order.
void KIVMainGUI::setGroupSelector(QComboBox *selector, QMenu *groupsMenu)
{
    m_groupSelector = selector;
    m_groupsMenu = groupsMenu;
}

void KIVMainGUI::receiveRawResponse(RawOutputResponse *output)
{
    if (!output)
        return;
    // Typing the command moved the focus to the raw command dock; it goes
    // back where it was once the threads have been read again.
    mFocusBeforeRawCommand = QApplication::focusWidget();
    // Ranks that are not among the known processes are dropped: an answer from 0, 1 and 7 in a
    // session with ranks 0 to 3 reports 0 and 1 as stopped.
    const CompactSet<int> stopped = output->getNodeIds().intersected(VProcess::getAllRanks());
    emit processesJustStopped(stopped);
    const int current = VProcess::getCurrentRank();
    // A negative rank means there is no current process. The current process's threads are
    // requested only if it is among those that answered.
    if (current >= 0 && stopped.contains(CompactSet<int>(current))) {
        if (VProcess *process = VProcess::getCurrent())
            process->getThreads(isDebuggingInAssemblyMode());
        emit currentProcessStopped();
    }
    // Sent last, so directly connected receivers hear about the stopped processes before they get
    // the text.
    emit rawData(output);
}

// A ready process is asked first and JumpToAction finishes the jump when the answer comes. With no
// process, or one that is not ready, the tags index is used at once.
void KIVMainGUI::jumpToIdentifier(const QString &identifier)
{
    if (identifier.isEmpty())
        return;
    VProcess *current = VProcess::getCurrent();
    if (current && current->isReady()) {
        current->findFunction(identifier, new JumpToAction(this, identifier));
        return;
    }
    jumpToIdentifierViaTagsIndex(identifier);
}

void KIVMainGUI::groupSelected()
{
    if (!mSessionStarted || !m_groupSelector)
        return;
    const QString name = m_groupSelector->currentText();
    for (int i = 0; i < VProcessGroup::getTotal(); ++i) {
        const VProcessGroup *group = VProcessGroup::getVProcessGroup(i);
        if (!group || group->getName() != name)
            continue;
        const CompactSet<int> &members = group->getMemberRanks();
        // The set's first entry is a pair whose first value is taken as a rank. An empty group has
        // no such entry, so begin() must not be dereferenced for it.
        const VProcess *first =
                members.isEmpty() ? nullptr : VProcess::getVProcessByRank((*members.begin()).first);
        // What is passed on is the process's index, not its rank; -1 stands for a group with no
        // process to select.
        processSelected(name, first ? first->getIndex() : -1);
        if (m_processGroupViewer)
            m_processGroupViewer->setHighlight(name);
    }
}

// The selector has to change before groupSelected() runs, because that reads the group's name from
// the selector's current text.
void KIVMainGUI::groupSelected(int index)
{
    if (m_groupSelector)
        m_groupSelector->setCurrentIndex(index);
    if (m_groupsMenu) {
        const QList<QAction *> actions = m_groupsMenu->actions();
        // An index outside the menu, such as -1, leaves the check marks as they are.
        if (index >= 0 && index < actions.size())
            actions.at(index)->setChecked(true);
    }
    groupSelected();
}

QString KIVMainGUI::menuFindSearchStringForWidget(const QWidget *widget) const
{
    // A variable pane searches for the variable under its cursor.
    if (const auto *view = qobject_cast<const VariableView *>(widget))
        return view->currentVariableName();
    return MainGUI::menuFindSearchStringForWidget(widget);
}

// A kernel the view doesn't know gives the same default-constructed value as having no view.
GpuThreadIdx KIVMainGUI::getGpuKernelDimensions(const QString &kernel) const
{
    return mKernelProgressView ? mKernelProgressView->kernelDimensions().value(kernel)
                               : GpuThreadIdx();
}

int KIVMainGUI::getStackDepthOfCurrentFrame() const
{
    return mParallelStackView ? mParallelStackView->getDepthOfCurrentSelection() : 0;
}

bool KIVMainGUI::isDebuggingInAssemblyMode() const
{
    // The process controls keep the shell's source-mode flag.
    return !mFrameAdjust;
}

// True whenever group mode is on, whether or not a comparison is visible.
bool KIVMainGUI::cpcIsInAction() const
{
    return Morphable::isGroupMode();
}

void KIVMainGUI::clearThreadDockInKIV()
{
    if (mThreadDock)
        mThreadDock->clearThreads();
}

// The current process is looked up after the selection, so the threads are read for whichever
// process is current by then.
void KIVMainGUI::selectProcessAndRefreshPsvInKIV(const QString &groupName, int index)
{
    if (m_processGroupViewer)
        m_processGroupViewer->select(groupName, index);
    if (VProcess *current = VProcess::getCurrent())
        current->getThreads(isDebuggingInAssemblyMode());
}
