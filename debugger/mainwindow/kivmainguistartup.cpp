// Processes that join a running session, restarting it, changing the
// processes of an attached job, and the small reactions to the session's
// files, forks and connection.
#include "kivmaingui.h"

#include "common/config/kivconfig.h"
#include "common/dialogs/changeattachedprocesses.h"
#include "common/editor/editormanager.h"
#include "common/mainwindow/mainwindow.h"
#include "common/plist/kivprocessdetails.h"
#include "common/plist/plistrow.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/run/kivrun.h"
#include "common/utils/singleton.h"
#include "debugger/control/signaldispositiondialog.h"
#include "debugger/control/signalmessagebox.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/logbook/ui/logbookview.h"
#include "debugger/mainwindow/kivgroupdockwindow.h"
#include "debugger/mainwindow/kivprocessgroupwidget.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/session/vsystem2.h"

#include <QMessageBox>

#include <map>

// Takes in processes that join after the start. The base class runs first; then the new ranks go
// into the panel's first row, are sorted by program, and each program is recorded in
// mSessionTargets and, where groups per program are shown, given to its group. Only the ranks
// passed in are sorted.
void KIVMainGUI::finishStartup(const CompactSet<int> &ranks)
{
    MainGUI::finishStartup(ranks);
    KIVProcessGroupWidget *groups = mGroupDockWindow ? mGroupDockWindow->getViewer() : nullptr;
    const PListRow *first = groups ? groups->getRow(0) : nullptr;
    if (first)
        groups->addProcesses(first->getName(), ranks);

    // The new ranks by the program they run, in target order.
    std::map<QString, ProcessRankSet> byTarget;
    // Neighbouring ranks mostly share a program, so the last entry is kept to spare a map lookup.
    // The pointer stays good because std::map does not move its elements on insertion. Ranks 4 and
    // 5 running a and 6 running b give a: 4-5 and b: 6.
    ProcessRankSet *last = nullptr;
    QString lastTarget;
    for (const Range<int> range : ranks) {
        // The end of a Range is exclusive, hence also rank + 1 when a single rank is inserted
        // below.
        for (int rank = range.first; rank < range.end; ++rank) {
            const VProcess *process = VProcess::getVProcessByRank(rank);
            const QString target = process ? process->getTarget() : QString();
            if (!last || target != lastTarget) {
                last = &byTarget[target];
                lastTarget = target;
            }
            last->insertRange(Range<int>(rank, rank + 1));
        }
    }

    bool showGroups = mSessionTargets.size() > 1;
    if (mSessionTargets.size() == 1 && !byTarget.empty()
        && byTarget.begin()->first != *mSessionTargets.cbegin()) {
        // The job was one program until now: its processes get a group of
        // their own before the new program's groups come.
        const QString oldTarget = *mSessionTargets.cbegin();
        // The joining ranks are left out here because the loop below places them by their own
        // program. If 0-3 ran a and 4-5 join with b, a's group gets 0-3 and b's gets 4-5.
        addToExecutableGroup(oldTarget, VProcess::getAllRanks().subtracted(ranks));
        showGroups = true;
    }
    for (const auto &entry : byTarget) {
        if (mAutoAddFiles) {
            if (ProjectFilesIndex *index = getFileIndex())
                index->addTarget(entry.first);
        }
        // Recorded only after the size tests above, which need the targets as they were before
        // these ranks came.
        mSessionTargets.insert(entry.first);
        if (showGroups)
            addToExecutableGroup(entry.first, entry.second);
    }
    if (mProcessDetails)
        mProcessDetails->fill();
}

// Extends the program's group if the panel has a row of that name, otherwise creates it. Does
// nothing without a panel.
void KIVMainGUI::addToExecutableGroup(const QString &target, const ProcessRankSet &ranks)
{
    KIVProcessGroupWidget *groups = mGroupDockWindow ? mGroupDockWindow->getViewer() : nullptr;
    if (!groups)
        return;
    const QString name = VProcessGroup::getGroupNameForExecutable(target);
    if (groups->getRow(name))
        groups->addProcesses(name, ranks);
    else
        groups->addGroup(name, ranks, true);
    // Looked up after the row exists, so that a group just created gets its key as well.
    if (VProcessGroup *group = VProcessGroup::getGroup(name))
        group->setKey(target);
}

// Nothing is ended until both the question and the prompt for unsaved files have been passed;
// refusing either leaves the session as it is.
void KIVMainGUI::restartSession()
{
    const VSystem2 *session = VSystem2::getVSystem2();
    // With no session, or an attached one, the answer leads to killSession instead of autoRestart,
    // and the question is worded to match.
    const bool welcomeOnly = !session || session->isAttach();
    const QString question = welcomeOnly
            ? tr("Would you like to return to the Welcome screen?")
            : tr("Would you like to restart this session from the beginning?");
    if (QMessageBox::question(&mainWindow(), tr("Restart Session"), question,
                              QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    EditorManager *editors = getEditorManager();
    if (editors && !editors->promptAndSaveUnsavedChanges(QMessageBox::Discard))
        return;
    if (welcomeOnly)
        killSession(true);
    else
        autoRestart();
}

// Applies a new choice of attached processes by restarting the session with it; cancelling the
// dialog changes nothing.
void KIVMainGUI::showChangeAttachedProcessesDialog()
{
    ChangeAttachedProcesses dialog(&mainWindow());
    connect(&dialog, &ChangeAttachedProcesses::launchAssistant, this,
            &MainGUI::launchAssistant);
    // Read before the dialog runs, to compare with the choice afterwards: 0-3 before and 0-1 kept
    // means 2-3 are released.
    const ProcessRankSet before = dialog.processesToSuspend();
    if (execChangeAttachedProcesses(dialog) != QDialog::Accepted)
        return;
    const ProcessRankSet kept = dialog.processesToSuspend();
    const ProcessRankSet released = before.subtracted(kept);
    VProcess::setContinueOnDetach(kept, false);
    VProcess::setContinueOnDetach(released, true);
    const AttachList attach = dialog.newAttachList();
    // The list and the process count are stored before autoRestart, so that the restart can find
    // them.
    if (KIVConfig *config = KIVConfig::getInstance()) {
        config->setAttachList(attach);
        config->setAttachModeEnabled(true);
    }
    if (KIVRun *run = getRunDialog())
        run->setNumProcesses(attach.size());
    autoRestart();
}

int KIVMainGUI::execChangeAttachedProcesses(ChangeAttachedProcesses &dialog)
{
    return dialog.exec();
}

// The fork is reported for whole processes, so no particular thread is named.
void KIVMainGUI::handleProcessForked(const CompactSet<int> &ranks, const QString &message)
{
    SignalMessageBox::signal(&mainWindow(), ranks, TypesafeIndex<ThreadUniqueIdTag>::INVALID,
                             message, LogStop::Fork, false);
}

// Call once, when the editor manager exists: without one nothing is connected, and a second call
// would add a second connection.
void KIVMainGUI::connectEditorManager()
{
    if (EditorManager *editors = getEditorManager())
        connect(this, &MainGUI::sessionTerminated, editors,
                &EditorManager::clearSavedFilesList);
}

void KIVMainGUI::receiveFileList(const FilesResponse *files)
{
    mSourceFileChecker.updateSourceFiles(files);
    if (EditorManager *editors = getEditorManager())
        editors->updateAllSourceNewerThanBanners();
    MainGUI::receiveFileList(files);
    // Undoes the disabling done in sessionEnding, but only for a real file list in a started
    // session.
    if (files && mSessionStarted && mGroupDockWindow)
        mGroupDockWindow->setEnabled(true);
}

void KIVMainGUI::updateOnConnectionStateChanged(RemoteConnectionState::Enum state)
{
    MainGUI::updateOnConnectionStateChanged(state);
    // A new back end may know other signals.
    if (state == RemoteConnectionState::Changed)
        SignalDispositionDialog::init();
}

void KIVMainGUI::deregisterUnreparentedOfflineLogs()
{
    // Without a logbook view there is nothing to remove, and the singleton is not asked for.
    if (mLogbookView)
        Singleton<OfflineSupport>::instance()->removeNoReparentedLog(mLogbookView);
}
