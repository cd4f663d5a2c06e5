// MainGUI as the session model's listener: stops and the automatic switch
// to a process that stopped unexpectedly, played processes, program output,
// the selection of processes, threads and frames; and the way every place
// of the program shows a source line: jumps, files, the command line's
// "--jump-to" and the source files the session reports.

#include "common/mainwindow/maingui.h"

#include "common/config/kivconfig.h"
#include "common/editor/codeeditor.h"
#include "common/editor/codeviewcontainerproxy.h"
#include "common/editor/editormanager.h"
#include "common/startup/apply/guardpageoptions.h"
#include "common/mainwindow/kivoutputview.h"
#include "common/mainwindow/mainwindow.h"
#include "common/mainwindow/stoppedprocsmanager.h"
#include "common/projectfiles/findfileorfunction.h"
#include "common/projectfiles/projectfiles.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/config/nomenclature.h"
#include "common/startup/argparser.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/suiteenv.h"
#include "common/widgets/positionstring.h"
#include "debugger/breakpoints/breakpoint.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/responses/filesresponse.h"
#include "debugger/responses/outputresponse.h"
#include "debugger/responses/statusresponse.h"
#include "debugger/responses/stopresponse.h"
#include "debugger/responses/threadsresponse.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/session/vsystem2.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QTimer>

namespace {

// Reacts to the session model's events and decides what the window shows. A stop passes through
// receiveStop(), which emits the signals for the views and may arm a timer; when that fires,
// autoSwitchProcess() selects a process by the same path as a user's choice. Selecting a process,
// thread or frame leads to jumpToProcess(), while files and identifiers lead to jumpTo(), which
// opens the editor and records the navigation. connectStopsAndOutput() has to run before stops can
// arrive here, and mSessionStarted holds back most reactions until the session is up.
int lowestRank(const CompactSet<int> &ranks)
{
    return ranks.isEmpty() ? -1 : (*ranks.begin()).first;
}

} // namespace

// ---- Listener registration and wiring ----

void MainGUI::connectStopsAndOutput()
{
    VProcess::setVProcessListener(this);
    mAutoSwitchTimer.setSingleShot(true);
    // The unique connection keeps a repeated call from switching twice per timeout.
    connect(&mAutoSwitchTimer, &QTimer::timeout, this, &MainGUI::autoSwitchProcess,
            Qt::UniqueConnection);
}

// ---- What the session model asks ----

QString MainGUI::getCanonicalDebuggerPath(const QString &path) const
{
    return mProjectFilesIndex ? mProjectFilesIndex->getCanonicalDebuggerPath(path) : QString();
}

GpuThreadIdx MainGUI::getGpuKernelDimensions(const QString &) const
{
    // Kernels are the debugger window's.
    return GpuThreadIdx();
}

int MainGUI::getStackDepthOfCurrentFrame() const
{
    return -1;
}

bool MainGUI::isActiveCodeEditorShowingPythonSource() const
{
    const CodeEditor *editor = getActiveCodeEditor();
    return editor && editor->isPythonSource();
}

bool MainGUI::isDebuggingInAssemblyMode() const
{
    return false;
}

void MainGUI::receiveRawResponse(RawOutputResponse *output)
{
    if (output)
        emit rawData(output);
}

void MainGUI::receiveThreads(VProcess *, ThreadsResponse *, bool) { }

void MainGUI::breakpointFailed(Response *) { }

void MainGUI::tracepointFailed(Response *) { }

void MainGUI::conditionFailed(ConditionAddedResponse *) { }

void MainGUI::watchFailed(WatchAddedResponse *) { }

void MainGUI::updateWatchpointView() { }

void MainGUI::logControl(const QString &type, const QString &text, const CompactSet<int> &ranks)
{
    LogMessage::create(LogMessage::typeFromName(type), text, ranks).log();
}

QString MainGUI::rankText(const CompactSet<int> &ranks) const
{
    // The second argument is false for exactly one rank and true for none or several.
    return Nomenclature::rank(false, ranks.totalSize() != 1, false, true) + QLatin1Char(' ')
            + ranks.toString(false);
}

QString MainGUI::processGroupWord() const
{
    return Nomenclature::processGroup(false, false, true);
}

QString MainGUI::processWord(bool plural) const
{
    return Nomenclature::process(false, plural, false, true);
}

int MainGUI::offlineFrames() const
{
    const KIVConfig *config = KIVConfig::getInstance();
    // Without a configuration the count is 0, which recordsOfflineFrames() takes as off.
    return config ? config->offlineFrames() : 0;
}

bool MainGUI::stopOnThrow() const
{
    const KIVConfig *config = KIVConfig::getInstance();
    return config && config->stopOnThrow();
}

FocusMode MainGUI::getFocusMode() const
{
    return Morphable::getFocusMode();
}

bool MainGUI::isWindowBlocked() const
{
    return QApplication::activeModalWidget() != nullptr;
}

bool MainGUI::isInteractive() const
{
    // Without parsed arguments the program counts as interactive.
    return !mArgParser || mArgParser->isInteractive();
}

// Settles what becomes of a breakpoint without blocking the caller. A non-interactive run logs the
// question and retries unasked; an interactive one opens a box, where Yes retries and any other
// outcome removes the breakpoint.
void MainGUI::askRetryAsPending(Breakpoint *breakpoint, const QString &title, const QString &text)
{
    if (!breakpoint)
        return;
    // The breakpoint can be deleted before the answer comes; the guarded pointer then reads null
    // and nothing is touched.
    QPointer<Breakpoint> guarded(breakpoint);
    if (!isInteractive()) {
        LogMessage::create(LogMessage::Info, text, CompactSet<int>()).log();
        // The zero timer runs the retry from the event loop, after the current handler has
        // returned.
        QTimer::singleShot(0, breakpoint, [guarded] {
            if (guarded)
                guarded->retryAsPending();
        });
        return;
    }
    // Answered later: the answer handler must not wait for the user.
    auto *box = new QMessageBox(QMessageBox::Question, title, text,
                                QMessageBox::Yes | QMessageBox::No, &mWindow);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, breakpoint, [guarded, box](int) {
        if (!guarded)
            return;
        if (box->standardButton(box->clickedButton()) == QMessageBox::Yes)
            guarded->retryAsPending();
        else
            guarded->removeFromModel();
    });
    box->open();
}

void MainGUI::showWarning(const QString &title, const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, &mWindow);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, and the box deletes itself when closed.
    box->open();
}

// ---- Stops ----

bool MainGUI::guardPagesInEffect()
{
    const KIVConfig *config = KIVConfig::getInstance();
    return config && config->isMemoryDebuggingActive()
            && parseGuardPageOptions(config->getMemoryDebuggingGuardPageOptions()).enabled;
}

// The field has three states: negative for not yet read, 0 for off and 1 for on. Once it holds 0
// or 1, a changed configuration is no longer noticed here.
bool MainGUI::recordsOfflineFrames()
{
    if (mRecordsOfflineFrames < 0)
        mRecordsOfflineFrames = offlineFrames() > 0 ? 1 : 0;
    return mRecordsOfflineFrames == 1;
}

// Reports a stop in two stages. The first needs a started session and tells the views; the second
// needs a status response and handles the automatic switch and the end of processes. The switch is
// armed even before the session has started, but the finish signals are not sent then.
void MainGUI::receiveStop(StopResponse *stop)
{
    if (!stop)
        return;
    const CompactSet<int> stopped = stop->getNodeIds();
    const int current = VProcess::getCurrentRank();
    // The current rank can be negative when no process is current, so it is checked before the set
    // lookup.
    const bool currentStopped = current >= 0 && stopped.contains(CompactSet<int>(current));
    const StopResponse::MemDebugGuardPageStatus guardPages = guardPagesInEffect()
            ? StopResponse::GuardPagesEnabled
            : StopResponse::GuardPagesDisabled;
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    // A lambda, so that the text is built only where a signal needs it.
    const auto stopText = [&] {
        // The text needs a status; a stop without one has none to give.
        if (!stop->getStatusResponse())
            return QString();
        return stop->toFriendlyString(StopResponse::UsePlaceholder,
                                      tool ? tool->getFriendlyName() : QString(), guardPages,
                                      QString(), QString());
    };

    if (mSessionStarted) {
        if (stop->getSymbolsChanged() && !suiteEnvFlag("DISABLE_GET_FILES_AFTER_STOP")) {
            // One process is asked for the file list, the lowest of the stopped ranks; for an
            // empty set lowestRank() gives -1 and the null check decides.
            if (VProcess *first = VProcess::getVProcessByRank(lowestRank(stopped)))
                first->getFiles();
        }
        // With offline frames recorded, any stop refreshes the threads of the current process;
        // otherwise only its own stop does.
        if ((recordsOfflineFrames() || currentStopped) && tool && tool->isDebugger()) {
            if (VProcess *process = VProcess::getCurrent())
                process->getThreads(mFrameAdjust);
        }
        // The Psv signals go out before their plain counterparts, so slots connected directly to
        // them run first.
        emit processesJustStoppedUpdatePsv(stopped);
        emit processesJustStopped(stopped);
        emit processesJustStoppedWithMessage(stopped, stopText());
        if (currentStopped) {
            emit currentProcessStoppedUpdatePsv();
            emit currentProcessStopped();
        }
        if (mStoppedProcsManager)
            mStoppedProcsManager->stopReceived();
    }

    const StatusResponse *status = stop->getStatusResponse();
    if (!status)
        return;
    const int state = status->getState();

    if (status->isUnexpected(false) && mAutoSwitchEnabled) {
        maybeRaiseIOTab();
        // Each unexpected stop restarts the one-second single shot, so a burst of stops leads to
        // one switch, a second after the last of them.
        mAutoSwitchTimer.start(1000);
        // -1 means nothing chosen yet and -2 that the current process stopped itself and keeps the
        // focus. Example: rank 5 stops, then rank 3: 5 stays chosen. If the current process stops
        // within the same burst, -2 replaces it and no switch follows; later stops cannot
        // overwrite -2, as only -1 is filled.
        if (currentStopped)
            mAutoSwitchRank = -2;
        else if (mAutoSwitchRank == -1)
            mAutoSwitchRank = lowestRank(stopped);
    }

    if (!mSessionStarted)
        return;
    // An internal debugger error is announced like a normal end, so listeners treat the process as
    // gone.
    if (state == StatusResponse::Finished || state == StatusResponse::InternalDebuggerError) {
        emit processesJustFinished(stopped);
        if (currentStopped)
            emit currentProcessFinished();
    } else if (state == StatusResponse::Signalled) {
        emit errorStopResponse(stopText());
    }
    // Checked on any stop with a status once the session runs. The logbook line appears only if no
    // process ended with an error, while the signal is sent either way.
    if (VProcess::allFinished()) {
        if (VProcess::allFinishedNoErrors())
            LogMessage::create(LogMessage::Info,
                               tr("Every %1 in your program has terminated.")
                                       .arg(Nomenclature::process(false, false, false, true)),
                               CompactSet<int>())
                    .log();
        emit allProcessesFinished();
    }
}

void MainGUI::autoSwitchProcess()
{
    const int rank = mAutoSwitchRank;
    // Reset before the early returns, so the next burst starts with no rank chosen, even when this
    // one ends without a switch.
    mAutoSwitchRank = -1;
    if (rank < 0)
        return;
    // A stop may name a rank the table does not hold.
    const VProcess *process = VProcess::getVProcessByRank(rank);
    if (!process)
        return;
    // The current group is kept if it holds the rank; group 0 is the fallback.
    VProcessGroup *group = VProcessGroup::getCurrent();
    if (!group || !group->containsRank(rank))
        group = VProcessGroup::getVProcessGroup(0);
    if (!group)
        return;
    // The selection takes an index into the process table, not a rank, which is why the process
    // was looked up first.
    processSelected(group->getName(), process->getIndex());
}

// ---- Played processes ----

void MainGUI::processPlayed(VProcess *process)
{
    if (!process)
        return;
    if (process == VProcess::getCurrent())
        emit currentProcessJustPlayed();
    emit processesJustPlayed(CompactSet<int>(process->getRank()));
}

void MainGUI::processesPlayed(const CompactSet<int> &ranks)
{
    // The current process is taken from the current group's index; without a group only the
    // general signal is sent.
    const VProcessGroup *group = VProcessGroup::getCurrent();
    if (group) {
        const VProcess *current = VProcess::at(group->getCurrentProcessIndex());
        if (current && ranks.contains(CompactSet<int>(current->getRank())))
            emit currentProcessJustPlayed();
    }
    emit processesJustPlayed(ranks);
}

void MainGUI::processGroupPlayed(VProcessGroup *)
{
    // The played processes of the group are reported one by one.
}

// ---- Output ----

void MainGUI::receiveOutput(OutputResponse *output)
{
    if (!output)
        return;
    if (!mLogbookNoUserOutput)
        LogRawOutput(output->getNodeIds(), output->source(), output->channel(), output->data(),
                     output->decodedData())
                .log();
    appendOutputResponse(output);
    if (!mSessionStarted)
        emit sessionStartupOutputReceived(output);
}

void MainGUI::appendOutputResponse(OutputResponse *output)
{
    if (!output)
        return;
    // The summary takes the output even when there is no view, so it does not depend on the output
    // view existing.
    mIOSummary.append(output->lines());
    if (KIVOutputView *view = getOutputView())
        view->appendOutputResponse(output);
}

void MainGUI::appendTextWithChannel(const QString &text, IOChannel::Enum channel)
{
    mIOSummary.append(text, channel);
    if (KIVOutputView *view = getOutputView())
        view->appendTextWithChannel(text, channel);
}

// ---- Selection of processes, threads and frames ----

void MainGUI::processSelected(const QString &groupName, int index)
{
    processSelectedCommon(groupName, index, true);
}

void MainGUI::processSelectedFromFrameChange(const QString &groupName, int index)
{
    processSelectedCommon(groupName, index, false);
}

// The shared path of both selection methods. A stopped process has its source shown and its
// threads synchronised or requested; a running one, or an index outside the table, clears the
// thread dock instead. fromUser marks a direct choice, as opposed to one that follows from a frame
// change.
void MainGUI::processSelectedCommon(const QString &groupName, int index, bool fromUser)
{
    if (!mSessionStarted) {
        // Before the session starts only the index in the current group changes: the group name is
        // not used and no signal is sent.
        if (VProcessGroup *group = VProcessGroup::getCurrent())
            group->setCurrentProcessByIndex(index);
        return;
    }
    VProcessGroup *group = VProcessGroup::getGroup(groupName);
    if (!group)
        return;
    VProcess *process = index >= 0 && index < VProcess::getTotal() ? VProcess::at(index) : nullptr;
    if (process && !process->isRunning()) {
        // The old index and the same-again test must be taken before the group and its index are
        // changed below, or they would compare the new selection with itself.
        const int old = group->getCurrentProcessIndex();
        // True when the user picks the process that is already current in the current group;
        // jumpToProcess() is told so.
        const bool sameAgain = fromUser && group == VProcessGroup::getCurrent() && index == old;
        VProcessGroup::setCurrent(group);
        group->setCurrentProcessByIndex(index);
        if (index != old)
            logProcessSelectAction(process->getRank());
        jumpToProcess(process, sameAgain);
        // Known threads only need their frames brought in line; otherwise they are requested from
        // the process.
        if (process->peekThreads())
            process->syncFramesFromCurrent();
        else
            process->getThreads(fromUser);
    } else {
        clearThreadDockInKIV();
        VProcessGroup::setCurrent(group);
        group->setCurrentProcessByIndex(index);
    }
    // The index is read back from the group, so the view shows what the group holds rather than
    // what was asked for.
    selectProcessAndRefreshPsvInKIV(groupName, group->getCurrentProcessIndex());
    emit processChanged();
}

void MainGUI::logProcessSelectAction(int rank)
{
    LogMessage::create(LogMessage::Select,
                       tr("Select %1 %2")
                               .arg(Nomenclature::process(false, false, false, true))
                               .arg(rank),
                       CompactSet<int>())
            .log();
}

void MainGUI::changeFrame(int frame)
{
    LogMessage::create(LogMessage::ChangeStackFrame,
                       tr("Focus changed to stack frame #%1.").arg(frame), CompactSet<int>())
            .log();
    VProcess *current = VProcess::getCurrent();
    if (!current)
        return;
    // The frame is set before the frames are synchronised and the source is shown, because both
    // work from the current process's state. The same order holds in changeThread().
    current->setFrame(frame, false);
    current->syncFramesFromCurrent();
    jumpToProcess(current, false);
    emit stackChanged();
}

void MainGUI::changeThread(TypesafeIndex<ThreadIndexTag> thread)
{
    VProcess *current = VProcess::getCurrent();
    // Without a thread list there is nothing to choose from, so nothing is changed or logged.
    if (!current || !current->peekThreads())
        return;
    current->setThread(thread);
    current->syncFramesFromCurrent();
    jumpToProcess(current, false);
    LogMessage::create(LogMessage::Select,
                       tr("Select %1 %2")
                               .arg(Nomenclature::thread(false, false, false, true),
                                    current->threadDisplayText(thread)),
                       CompactSet<int>(current->getRank()))
            .log();
    emit threadChanged();
}

// ---- Source files and jumps ----

void MainGUI::newFile(const QString &debugPath, const QString &localPath, bool isSource)
{
    if (!mEditorManager)
        return;
    if (CodeEditor *editor = createCodeEditor(debugPath, localPath, isSource))
        mEditorManager->addEditor(editor);
}

void MainGUI::displayFile(const QString &debugPath)
{
    if (debugPath.isEmpty())
        return;
    const QString localPath = mProjectFilesIndex
            ? mProjectFilesIndex->getLocalPath(debugPath, ProjectFilesIndex::AddFoundToIndex,
                                               ProjectFilesIndex::UseTheFilesystem)
            : QString();
    // When no local file is found, the debugger's path also serves as the local one.
    displayFile(debugPath, localPath.isEmpty() ? debugPath : localPath, true);
}

// Brings a file to the front in the active view, creating its editor if needed. Non-interactive
// runs do nothing. The signal is sent even when no editor could be made, so a listener cannot take
// it as proof that one exists.
void MainGUI::displayFile(const QString &debugPath, const QString &localPath, bool isSource)
{
    if (!isInteractive() || !mEditorManager)
        return;
    CodeViewContainerProxy *view = mEditorManager->activeViewer();
    CodeEditor *editor = mEditorManager->getEditorInActiveView(debugPath);
    if (editor && view) {
        view->showPage(editor);
        view->setFocus(Qt::OtherFocusReason);
    } else if (!editor) {
        newFile(debugPath, localPath, isSource);
        // newFile() returns nothing, so the editor is looked up again to learn whether it was
        // added.
        editor = mEditorManager->getEditorInActiveView(debugPath);
    }
    if (editor)
        editor->grabFocus();
    emit fileDisplayed(debugPath);
}

// Shows a place in a file and records the move in the navigation history. Without an editor for
// the file in the active view, it gives up before recording anything.
void MainGUI::jumpTo(const QString &debugPath, int line, int column, bool force)
{
    if (debugPath.isEmpty() || !mEditorManager)
        return;
    const QString localPath = mProjectFilesIndex
            ? mProjectFilesIndex->getLocalPath(debugPath, ProjectFilesIndex::AddFoundToIndex,
                                               ProjectFilesIndex::UseTheFilesystem)
            : QString();
    // Where the user comes from, before another file takes the view.
    const Position from = mEditorManager->activeEditorDebugLocation();
    // With the flag set no file is opened, so the jump works only for a file that already has an
    // editor in the active view.
    if (!suiteEnvFlag("DISABLE_AUTO_FILE_LOADING"))
        displayFile(debugPath, localPath.isEmpty() ? debugPath : localPath, true);
    CodeEditor *editor = mEditorManager->getEditorInActiveView(debugPath);
    if (!editor)
        return;
    if (line > 0 && column >= 0)
        editor->jumpTo(line, column, force);
    int atLine = 0;
    int atColumn = 0;
    editor->getLocation(atLine, atColumn);
    mEditorManager->addToNavigation(editor->getDebugPath(), atLine, atColumn, from);
}

void MainGUI::jumpTo(const QString &debugPath)
{
    jumpTo(debugPath, 0, 0, false);
}

void MainGUI::jumpTo(const QString &debugPath, int line)
{
    jumpTo(debugPath, line, 0, false);
}

void MainGUI::addMissingFile(QString path)
{
    if (!m_missingFiles.contains(path))
        m_missingFiles.append(path);
    // The path is listed as missing in any case, but only an absolute one yields a directory to
    // search: "/src/a/b.c" adds "/src/a".
    if (path.isEmpty() || QDir::isRelativePath(path) || !mProjectFilesIndex)
        return;
    mProjectFilesIndex->addSourceDirectory(QFileInfo(path).path());
}

void MainGUI::receiveFileList(const FilesResponse *files)
{
    if (!files || !mSessionStarted)
        return;
    const QSet<QString> &sources = files->sourceFiles();
    if (!sources.isEmpty() && mAutoAddFiles && mProjectFilesIndex)
        mProjectFilesIndex->addDebugFiles(sources);
}

void MainGUI::jumpToIdentifier(const QString &identifier)
{
    jumpToIdentifierViaTagsIndex(identifier);
}

void MainGUI::jumpToIdentifierViaTagsIndex(const QString &identifier)
{
    const Position position = mProjectFilesIndex
            ? mProjectFilesIndex->findFirstExactFunction(identifier, Qt::CaseSensitive)
            : Position();
    // A default position, as used when there is no index, is expected to fail this test, so an
    // unknown identifier causes no jump.
    if (position.line > 0)
        jumpTo(position.file.toString(), position.line, 0, false);
}

// ---- The command line's "--jump-to" ----

void MainGUI::processJumpTo() const
{
    // Only connects to the index here; the jump itself waits for the signal. A function name needs
    // the tags index, while anything else, an argument that cannot be parsed included, waits for
    // the file index.
    if (!mArgParser || !mArgParser->hasJumpTo() || !mProjectFilesIndex)
        return;
    const PositionString position(mArgParser->getJumpTo());
    // The method is const, but the receiver of the connection must not be.
    auto *self = const_cast<MainGUI *>(this);
    if (position.isValid() && !position.position().function.isEmpty())
        connect(mProjectFilesIndex, &ProjectFilesIndex::loadTagsIndexFinished, self,
                &MainGUI::loadTagsIndexFinished);
    else
        connect(mProjectFilesIndex, &ProjectFilesIndex::rebuildIndexFinished, self,
                &MainGUI::rebuildIndexFinished);
}

void MainGUI::rebuildIndexFinished()
{
    applyJumpToArgument();
    // Disconnected after the first run, or each later rebuild would pull the user back to the
    // command line's place.
    if (mProjectFilesIndex)
        disconnect(mProjectFilesIndex, &ProjectFilesIndex::rebuildIndexFinished, this,
                   &MainGUI::rebuildIndexFinished);
}

void MainGUI::loadTagsIndexFinished()
{
    applyJumpToArgument();
    if (mProjectFilesIndex)
        disconnect(mProjectFilesIndex, &ProjectFilesIndex::loadTagsIndexFinished, this,
                   &MainGUI::loadTagsIndexFinished);
}

// Acts on the argument in one of three ways: a function opens the find dialog with a search, a
// file leads to a jump, and anything else is reported as an error.
void MainGUI::applyJumpToArgument()
{
    if (!mArgParser)
        return;
    const PositionString position(mArgParser->getJumpTo());
    const Position &place = position.position();
    if (position.isValid() && !place.function.isEmpty()) {
        FindFileOrFunction *box = mProjectFiles ? mProjectFiles->getFindDialog() : nullptr;
        if (!box)
            return;
        box->setSearchText(place.function);
        box->show();
        // Queued, so the search starts from the event loop after show() has returned.
        QMetaObject::invokeMethod(box, "search", Qt::QueuedConnection);
    } else if (position.isValid() && !place.file.isEmpty()) {
        const QString file = place.file.toString();
        // DoNotAdd keeps this lookup from entering the file in the index.
        QString path = mProjectFilesIndex
                ? mProjectFilesIndex->getLocalPath(file, ProjectFilesIndex::DoNotAdd,
                                                   ProjectFilesIndex::UseTheFilesystem)
                : QString();
        // Without a local match the name is used as it was typed.
        if (path.isEmpty())
            path = file;
        jumpTo(path, place.line, place.column, true);
    } else {
        reportJumpToError(position);
    }
}

// Puts the parser's state into words and shows them as a banner in the active editor, or prints
// and logs them if there is no editor.
void MainGUI::reportJumpToError(const PositionString &position)
{
    static const QString identifier = QStringLiteral("invalid-jump-to-argument");
    static const QString format = tr("FILE_NAME:LINE_NUMBER[:COLUMN_NUMBER]");
    const QString heading = tr("A '--jump-to' command-line option was specified, but its "
                               "argument \"%1\" could not be parsed.")
                                    .arg(position.toString());
    // Stays empty in the default case, leaving two spaces at the end of the joined text; the
    // console path trims them.
    QString problem;
    QString advice;
    switch (position.state()) {
    case PositionString::TOO_FEW_PARTS:
        problem = tr("There are not enough fields to identify a file position.");
        advice = tr("You must specify at least a file name and a line number, in the form "
                    "\"%1\".")
                         .arg(format);
        break;
    case PositionString::TOO_MANY_PARTS:
        problem = tr("There are too many fields for a single file position.");
        advice = tr("Only a file name, a line number and a column number may be specified, in "
                    "the form \"%1\".")
                         .arg(format);
        break;
    case PositionString::INVALID_FILENAME:
        problem = tr("No file name was specified, or the specified name is invalid.");
        advice = tr("KIV cannot show a file without a name.");
        break;
    case PositionString::INVALID_LINE_NUMBER:
        problem = tr("The line number was invalid or unspecified.");
        advice = tr("You must specify a line number for the code editor to jump to, as an "
                    "integer.");
        break;
    case PositionString::INVALID_COLUMN_NUMBER:
        problem = tr("The column number was invalid.");
        advice = tr("If a column number is specified, it must be an integer.");
        break;
    default:
        advice = tr("Please check that the argument is in the form \"%1\", with colons and "
                    "backslashes in FILE_NAME properly escaped: change ':' to '\\:' and '\\' "
                    "to '\\\\'.")
                         .arg(format);
        break;
    }
    const QString text = tr("%1  %2").arg(heading, problem);
    CodeEditor *editor = getActiveCodeEditor();
    if (!editor) {
        // Before any file is open (the profiler applies the option early)
        // there is no banner to push: the console and the logbook say it.
        printAndLogAsInformation(text.trimmed() + QLatin1Char('\n') + advice);
        return;
    }
    editor->pushBanner(identifier, text, advice, QString(),
                       QIcon(QStringLiteral(":/codedoc/breakpoint.xpm")), true);
}
