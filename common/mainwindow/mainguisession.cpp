// MainGUI around a running session: its wiring and the completion of its
// start-up, busy and idle display, mode hooks, the command line's source
// directories, configuration import and the automatic session file.

#include "common/mainwindow/maingui.h"

#include "common/config/kivconfig.h"
#include "common/config/saveable.h"
#include "common/editor/codeviewcontainerproxy.h"
#include "common/editor/editormanager.h"
#include "common/launch/portalutils.h"
#include "common/errors/boxes/guiexceptionhandler.h"
#include "common/mainwindow/autosavewriter.h"
#include "common/mainwindow/exitmonitor.h"
#include "common/mainwindow/featuredockwidget.h"
#include "common/mainwindow/idlelabel.h"
#include "common/mainwindow/jobsubmitteddialog.h"
#include "common/mainwindow/kivoutputview.h"
#include "common/mainwindow/mainwindow.h"
#include "common/mainwindow/sessionboxes.h"
#include "common/mainwindow/shareddirectorydialog.h"
#include "common/mainwindow/startupprogressdialog.h"
#include "common/mainwindow/targetinputview.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/protocol/exception.h"
#include "common/qshutdown/qshutdowngroup.h"
#include "common/remote/remotelaunchmanager.h"
#include "common/portal/remotepathchecker.h"
#include "common/utils/filename.h"
#include "common/utils/platformsupport.h"
#include "debugger/logbook/boxes/offlineboxes.h"
#include "debugger/logbook/offlinesupport.h"
#include "common/portal/localportal.h"
#include "common/portal/portal.h"
#include "common/portal/remotefileinfo.h"
#include "common/run/kivrun.h"
#include "common/config/nomenclature.h"
#include "common/startup/interactivetoolargparser.h"
#include "common/startup/zorvanetool.h"
#include "common/widgets/filedialog.h"
#include "debugger/responses/outputresponse.h"
#include "platform/kiv-util/pathstring.h"
#include "debugger/responses/positionresponse.h"
#include "debugger/responses/stackresponse.h"
#include "debugger/responses/threadresponse.h"
#include "debugger/responses/threadsresponse.h"
#include "debugger/session/idlewatcher.h"
#include "debugger/session/jobsubmittedprogress.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/session/vsystem2.h"
#include "gui-util/remotefiledialog.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

// ---- Busy and idle ----

void MainGUI::onIdle()
{
    if (mIdleLabel)
        mIdleLabel->setEnabled(true);
    updateBackgroundWorkStatus();
    if (mSessionStarted && mOpenHelpAtFirstIdle) {
        openHelpFileIfNoOthersFound();
        mOpenHelpAtFirstIdle = false;
    }
}

void MainGUI::onActive()
{
    if (!mBusyCursorShown && mIdleWatcher && mIdleWatcher->hasBusyNotRunning()) {
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        mBusyCursorShown = true;
    }
    if (mIdleLabel)
        mIdleLabel->setEnabled(false);
}

void MainGUI::restoreBusyCursorWhenNotBusy()
{
    if (!mBusyCursorShown || (mIdleWatcher && mIdleWatcher->hasBusyNotRunning()))
        return;
    QGuiApplication::restoreOverrideCursor();
    mBusyCursorShown = false;
}

void MainGUI::onBusyCountUpdate(int busyCount, int runningCount, int)
{
    if (busyCount > 0 || runningCount > 0) {
        const auto counted = [](int count) {
            return tr("%1 %2").arg(count).arg(
                    Nomenclature::process(false, count > 1, false, true));
        };
        QString text;
        if (runningCount > 0)
            text = tr("%1 playing").arg(counted(runningCount));
        if (busyCount > 0) {
            if (!text.isEmpty())
                text += tr(", ");
            text += tr("%1 busy").arg(counted(busyCount));
        }
        if (mIdleLabel)
            mIdleLabel->setText(text);
    }
    if (busyCount < VProcess::getTotal())
        restoreBusyCursorWhenNotBusy();
}

void MainGUI::onAnyIdle()
{
    restoreBusyCursorWhenNotBusy();
}

// ---- Mode hooks ----

void MainGUI::morphToSingleProcess(bool)
{
    updateWindowTitle(QString());
}

void MainGUI::morphToProcessControlLockedOut(bool locked, const QString &reason)
{
    mWindow.statusBar()->showMessage(locked ? reason : QString());
}

void MainGUI::morphToFocus(FocusMode focus)
{
    if (!mSessionStarted || VProcessGroup::getTotal() < 1 || !mVSystem2)
        return;
    VProcessGroup *all = VProcessGroup::getVProcessGroup(0);
    if (!all)
        return;
    switch (focus) {
    case FocusThread:
        all->setThreadMode(ThreadModeCurrent);
        break;
    case FocusGroup:
    case FocusProcess:
        all->setThreadMode(ThreadModeAll);
        break;
    default:
        qDebug("Unrecognised focus mode: %d", int(focus));
        break;
    }
    emit refreshDocs();
    emit focusChanged();
}

// ---- Command line, status bar, questions ----

QStringList MainGUI::processSourceDirs() const
{
    QStringList directories;
    const auto *parser = dynamic_cast<const InteractiveToolArgParser *>(mArgParser);
    if (!parser)
        return directories;
    for (const QString &directory : parser->getSourceDirs()) {
        if (QDir::isRelativePath(directory)) {
            qWarning("Warning: '%s' is not an absolute path", qUtf8Printable(directory));
            continue;
        }
        if (!directories.contains(directory))
            directories.append(directory);
    }
    return directories;
}

void MainGUI::jumpToCode()
{
    if (VProcess *current = VProcess::getCurrent())
        jumpToProcess(current, true);
}

void MainGUI::setMessage(const QString &m, int t)
{
    mWindow.statusBar()->showMessage(m, t);
}

int MainGUI::stopProcessesRequired(const QString &title, const QString &text)
{
    VProcessGroup *all = VProcessGroup::getVProcessGroup(0);
    if (!all || !all->anyRunningProcessesInGroup())
        return QMessageBox::Yes;
    const int answer = askStopProcesses(title, text);
    if (answer == QMessageBox::Yes)
        all->pause();
    return answer;
}

int MainGUI::askStopProcesses(const QString &title, const QString &text)
{
    return QMessageBox::question(&mWindow, title, text,
                                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
}

void MainGUI::onImportConfigClicked()
{
    KIVConfig *config = KIVConfig::getInstance();
    // The folder of the user's own file, with nothing chosen in it: that file
    // is the one the import would change, never the one to import.
    const QString start
        = config ? PathString(config->systemConfigFileName()).path() : QString();
    const QString filter = tr("System Configuration Files (*.%1);;User Configuration Files "
                              "(*.%2);;Old KIV Configuration Files (*.kiv)")
                                   .arg(QFileInfo(QStringLiteral("system.config")).suffix(),
                                        QFileInfo(QStringLiteral("user.config")).suffix());
    const QString file = chooseConfigFileToImport(start, filter);
    if (file.isEmpty())
        return;
    QString reason;
    if (KIVConfig::importFile(file, &reason))
        return;
    // Shown without waiting for it. The reason is on a line of its own: the
    // first line alone decides whether the box reads its text as markup.
    QString text = tr("The configuration file \"%1\" could not be imported.").arg(file);
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    auto *box = new QMessageBox(QMessageBox::Critical, tr("Import Configuration Failed"), text,
                                QMessageBox::Ok, &mWindow);
    // A file name is shown as it is, never read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

QString MainGUI::chooseConfigFileToImport(const QString &start, const QString &filter)
{
    return FileDialog::getRemoteOpenFileName(&mWindow, tr("Import Configuration File"), start,
                                             filter, nullptr, {});
}

void MainGUI::deleteWhenSessionEnds(const QString &f)
{
    mFilesToDelete.append(f);
}

// ---- Session files ----

QString MainGUI::constructSaveSessionFileName(const QStringList &parts, const QString &directory)
{
    // The numbered per-job spool directory differs in every job; without it
    // the same program finds the same file again.
    static const QRegularExpression spoolDirectories[] = {
        QRegularExpression(QRegularExpression::escape(QStringLiteral("/spool/alps/"))
                           + QStringLiteral("[0-9]+/")),
        QRegularExpression(QRegularExpression::escape(QStringLiteral("/alps/spool/"))
                           + QStringLiteral("[0-9]+/")),
    };
    static const QString spoolPrefixes[] = {QStringLiteral("/spool/alps/"),
                                            QStringLiteral("/alps/spool/")};
    QStringList keys;
    keys.reserve(parts.size());
    for (QString path : parts) {
        for (int i = 0; i < 2; ++i) {
            if (path.contains(spoolPrefixes[i]))
                path.replace(spoolDirectories[i], spoolPrefixes[i]);
        }
        // Qt 5's string hash with seed 0, kept by hand so that the name
        // stays the same whatever Qt does with its own hash.
        quint32 hash = 0;
        for (const QChar c : qAsConst(path))
            hash = 31u * hash + c.unicode();
        const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        keys.append(name + QLatin1Char('-') + QString::number(hash, 36));
    }
    std::sort(keys.begin(), keys.end());
    QString name = keys.join(QLatin1Char('-'));
    // A job of many programs joins more keys than a file name holds (255
    // bytes): such a name is cut and ends in a digest of the whole, so that
    // the same programs still find the same file.
    constexpr int nameBytes = 255;
    if (QFile::encodeName(name).size() > nameBytes) {
        const QString digest = QString::fromLatin1(
                QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex());
        QString head = name.left(nameBytes - digest.size() - 1);
        while (!head.isEmpty()
               && QFile::encodeName(head).size() + 1 + digest.size() > nameBytes)
            head.chop(1);
        name = head + QLatin1Char('-') + digest;
    }
    return QDir(directory).filePath(name);
}

QString MainGUI::autoSaveSessionFileName(const QStringList &parts) const
{
    Portal *portal = Portal::getSourceCodeReaderInstance();
    if (parts.isEmpty() || !portal)
        return QString();
    const QString directory = QDir(portal->info().configDir()).filePath(QStringLiteral("autosave"));
    RemoteFileInfo info = portal->getFileInfo(directory);
    if (!info.exists) {
        portal->makeDirectory(directory);
        info = portal->getFileInfo(directory);
    }
    const QString path = info.canonicalFilePath.isEmpty() ? directory : info.canonicalFilePath;
    return constructSaveSessionFileName(parts, path);
}

QString MainGUI::autoSaveSessionFileName() const
{
    return autoSaveSessionFileName(QStringList(mSessionTargets.cbegin(), mSessionTargets.cend()));
}

void MainGUI::autoSaveSession()
{
    if (!autoSessionsEnabled())
        return;
    Portal *portal = Portal::getSourceCodeReaderInstance();
    if (!portal || !portal->isConnected())
        return;
    const QString name = autoSaveSessionFileName();
    if (name.isNull())
        return;
    // A session that cannot be written is only not restored next time. The
    // synced write of this host's file goes to a worker; another host's is
    // that host's work.
    const QString text = Saveable::saveSettings(true);
    if (qobject_cast<LocalPortal *>(portal))
        AutoSaveWriter::write(name, text);
    else
        portal->writeTextFile(name, text);
}

QString MainGUI::unreadableSessionReason(const QString &path, const QString &error)
{
    if (!error.isEmpty())
        return tr("The file \"%1\" could not be read: %2").arg(path, error);
    // The host gave no reason: what it knows of the path says the likely one.
    Portal *portal = Portal::getInstance();
    const RemoteFileInfo info = portal ? portal->getFileInfo(path) : RemoteFileInfo();
    if (portal && !info.exists)
        return tr("The file \"%1\" does not exist.").arg(path);
    if (info.isDir)
        return tr("\"%1\" is a folder, not a session file.").arg(path);
    return tr("The file \"%1\" could not be read.").arg(path);
}

bool MainGUI::loadInitialSession(const QString &path, QString *reason)
{
    Portal *portal = Portal::getInstance();
    QString text;
    QString error;
    if (!portal || portal->readTextFile(path, text, &error) != 0) {
        qCritical("%s", qUtf8Printable(tr("Can't open session '%1'").arg(path)));
        if (reason)
            *reason = unreadableSessionReason(path, error);
        return false;
    }
    // A file that is no session would only fail again, with every pass of
    // the session's start.
    if (!Saveable::isSessionDocument(text, reason))
        return false;
    mInitialSessionText = text;
    // The run settings must be in place before the session starts; the rest
    // is the tool's, once the session runs.
    Saveable::loadSettings(mInitialSessionText, Saveable::LoadEarly, KIVConfig::SaveableKey,
                           false);
    return true;
}

void MainGUI::setFileDialogDefaultPaths()
{
    Portal *portal = Portal::getInstance();
    if (!portal)
        return;
    const QStringList hostWords = portal->hostInfo().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    RemoteFileDialog::setRemotePrefix(hostWords.value(hostWords.size() - 1) + QLatin1Char(':'));
    if (!portal->utils())
        return;
    const Maybe<QString> workingDirectory = portal->utils()->workingDirectory();
    if (!workingDirectory.isValid() || workingDirectory.value().isEmpty())
        return;
    RemoteFileDialog::setDefaultWorkingDirectory(RemoteFileDialog::remotePrefix()
                                                 + workingDirectory.value());
    RemoteFileDialog::setRemoteHomeDirectory(RemoteFileDialog::remotePrefix()
                                             + portal->info().homeDir());
}

// ---- Showing a process's frame ----

void MainGUI::jumpToProcess(VProcess *p, bool adjustFrame)
{
    if (!p)
        return;
    ThreadsResponse *threads = p->peekThreads();
    if (!threads || threads->getNumThreads() == 0)
        return;
    const ThreadIndex threadIndex = p->getCurrentThread();
    ThreadResponse *thread = p->getThread(threadIndex);
    StackResponse *stack = thread ? thread->getStack() : nullptr;
    if (!stack || stack->frameCount() == 0)
        return;
    if (adjustFrame)
        adjustCurrentFrame(p, threadIndex, stack);
    const int frame = stack->frame();
    if (frame < 0 || frame >= stack->frameCount())
        return;
    const PositionResponse *position = stack->frameAt(frame);
    if (position && !position->file.isEmpty())
        jumpTo(position->file, position->line, 0, p == VProcess::getCurrent());
}

int MainGUI::adjustCurrentFrame(VProcess *p, ThreadIndex thread, StackResponse *stack)
{
    if (!stack)
        return 0;
    const int current = stack->frame();
    if (current < 0 || current >= stack->frameCount())
        return 0;
    if (!mFrameAdjust)
        return current;
    // The first frame from the current one outwards that has a source file.
    int result = stack->frameCount() - 1;
    for (int i = current; i < stack->frameCount(); ++i) {
        const PositionResponse *position = stack->frameAt(i);
        if (position && !position->file.isEmpty()) {
            result = i;
            break;
        }
    }
    if (result != current && p)
        p->setFrameInThread(result, thread, false);
    return result;
}

// ---- Help when nothing else is shown ----

QString MainGUI::getFindingFilesText() const
{
    return QString();
}

void MainGUI::openHelpFileIfNoOthersFound()
{
    if (!mEditorManager || mEditorManager->hasOpenDocument())
        return;
    CodeViewContainerProxy *view = mEditorManager->activeViewer();
    if (!view)
        return;
    connect(view, &CodeViewContainerProxy::launchAssistant, this,
            &MainGUI::launchAssistantAutoParent, Qt::UniqueConnection);
    view->showFindingFiles(getFindingFilesText(), QString());
}

// ---- Session wiring and start-up completion ----

void MainGUI::connectVSystem2()
{
    VSystem2 *session = mVSystem2;
    if (!session)
        return;
    connect(session, &VSystem2::outputReceived, this, &MainGUI::receiveOutput);
    connect(session, &VSystem2::finishedDueToCriticalError, this,
            &MainGUI::finishedDueToCriticalError);
    // The session end is built beside this; connected when it is there.
    if (metaObject()->indexOfSlot("startupCancelled()") >= 0)
        connect(session, SIGNAL(startupCancelled()), this, SLOT(startupCancelled()),
                Qt::QueuedConnection);
    connect(session, &VSystem2::allDone, this, qOverload<>(&MainGUI::finishStartup));
    connect(session, &VSystem2::extraProcessesDone, this,
            qOverload<const CompactSet<int> &>(&MainGUI::finishStartup));
    if (mExceptionHandler) {
        connect(mExceptionHandler, &ExceptionHandler::criticalError, session,
                &VSystem2::criticalError);
        connect(mExceptionHandler, &ExceptionHandler::criticalError, this,
                &MainGUI::maybeRaiseIOTab);
        connect(mExceptionHandler, &GuiExceptionHandler::active, session,
                &VSystem2::setExceptionBeingShown);
        session->setExceptionBeingShown(GuiExceptionHandler::isActive());
    }
    connect(session, &VSystem2::reportException, this, &MainGUI::reportException);
    connect(session, &VSystem2::ranksChanged, this, &MainGUI::ranksChanged);
    connect(session, &VSystem2::launchAssistant, this, &MainGUI::launchAssistantAutoParent);
    connect(session, &VSystem2::processForked, this, &MainGUI::handleProcessForked);
    connect(session, &VSystem2::attachFailed, this, &MainGUI::reportAttachFailed);
    connect(session, &VSystem2::jobSubmitted, this, &MainGUI::showJobSubmittedDialog);
    SessionBoxes::forSession(session);
    connectShutdownProgress(session);
    if (mStartupProgressDialog)
        connect(session, &VSystem2::processCountDetermined, mStartupProgressDialog,
                &StartupProgressDialog::setTotalProcesses);
}

void MainGUI::finishStartup()
{
    try {
        if (VProcess::getTotal() == 0) {
            // Not from inside the session's own signal.
            QMetaObject::invokeMethod(this, [this] { killSession(); }, Qt::QueuedConnection);
            return;
        }
        if (QMenuBar *bar = mWindow.menuBar())
            bar->update();
        mSessionStarted = true;
        sessionStarting();
    } catch (Exception *error) {
        dropStartSteps();
        emit reportException(error);
        delete error;
        return;
    }
    // Announced once what sessionStarting left for later turns is done.
    queueStartStep(
            [this] {
                emit sessionInitiated();
                emit numProcsChanged(0, VProcess::getTotal());
                emit sessionStartupComplete(mVSystem2);
                mSessionStartTime = QDateTime::currentDateTime();
                autoSaveSession();
                // A scripted run goes on by itself once the session is at rest.
                if (OfflineSupport::isAutoSessionControlEnabled(QStringLiteral("START")))
                    OfflineSupport::executeNotBusy(this, SLOT(continueInOfflineMode()));
                return true;
            },
            StartStepOwnTurn);
    runStartSteps();
}

void MainGUI::queueStartStep(std::function<bool()> step, StartStepTurn turn)
{
    mStartSteps.push_back({std::move(step), turn == StartStepOwnTurn});
}

void MainGUI::runStartSteps()
{
    // Called again from a step, or before the turn the steps wait for:
    // the run under way, or that turn's, goes on with them.
    if (mStartStepsRunning || (mStartStepsResume && mStartStepsResume->isActive()))
        return;
    mStartStepsRunning = true;
    const quint64 drops = mStartStepsDropped;
    bool ranOne = false;
    while (!mStartSteps.empty()) {
        if (mStartSteps.front().ownTurn && ranOne && mStartStepsDeferred) {
            resumeStartStepsLater();
            break;
        }
        // Taken out while it runs: it may queue steps, or end the session
        // and drop the queue.
        StartStep step = std::move(mStartSteps.front());
        mStartSteps.pop_front();
        ranOne = true;
        bool done = true;
        try {
            done = step.run();
        } catch (Exception *error) {
            // As before the steps: what failed ends the start there.
            dropStartSteps();
            emit reportException(error);
            delete error;
        }
        if (drops != mStartStepsDropped)
            break;
        if (!done) {
            mStartSteps.push_front(std::move(step));
            mStartStepsDeferred = true;
            resumeStartStepsLater();
            break;
        }
    }
    if (mStartSteps.empty())
        mStartStepsDeferred = false;
    mStartStepsRunning = false;
}

void MainGUI::resumeStartStepsLater()
{
    if (!mStartStepsResume) {
        mStartStepsResume = new QTimer(this);
        mStartStepsResume->setSingleShot(true);
        mStartStepsResume->setInterval(0);
        connect(mStartStepsResume, &QTimer::timeout, this, &MainGUI::runStartSteps);
    }
    mStartStepsResume->start();
}

void MainGUI::finishStartSteps()
{
    const quint64 drops = mStartStepsDropped;
    while (!mStartSteps.empty() && drops == mStartStepsDropped) {
        StartStep step = std::move(mStartSteps.front());
        mStartSteps.pop_front();
        try {
            while (!step.run() && drops == mStartStepsDropped) {
            }
        } catch (Exception *error) {
            dropStartSteps();
            emit reportException(error);
            delete error;
        }
    }
    if (mStartSteps.empty())
        mStartStepsDeferred = false;
}

void MainGUI::dropStartSteps()
{
    mStartSteps.clear();
    mStartStepsDeferred = false;
    ++mStartStepsDropped;
}

void MainGUI::finishStartup(const CompactSet<int> &added)
{
    // The processes that join find the start's groups whole.
    finishStartSteps();
    Morphable::setGroupMode(true);
    const int total = VProcess::getTotal();
    emit numProcsChanged(total - int(added.totalSize()), total);
}

void MainGUI::sessionStarting()
{
    createAllGroup();
    if (VProcessGroup *group = VProcessGroup::getCurrent()) {
        const VProcess *first = VProcess::getVProcessByRank(0);
        group->setCurrentProcessByIndex(first ? first->getIndex() : 0);
    }
    updateSearchActionsAndMenu();
    windowMenuAboutToShow();
    toolsMenuAboutToShow();

    delete mIdleWatcher;
    mIdleWatcher = new IdleWatcher;
    mIdleWatcher->setParent(this);
    OfflineSupport::setIdleWatcher(mIdleWatcher);
    if (mVSystem2) {
        connect(mVSystem2, &VSystem2::updateIdleStatus, mIdleWatcher, &IdleWatcher::updateLater);
        connect(mIdleWatcher, &IdleWatcher::anyRunning, mVSystem2, &VSystem2::playHiddenMasters);
        connect(mIdleWatcher, &IdleWatcher::allPaused, mVSystem2, &VSystem2::pauseHiddenMasters);
    }
    connect(mIdleWatcher, &IdleWatcher::idle, this, &MainGUI::onIdle);
    connect(mIdleWatcher, &IdleWatcher::active, this, &MainGUI::onActive);
    connect(mIdleWatcher, &IdleWatcher::busyCountChanged, this, &MainGUI::onBusyCountUpdate);

    buildIOView();
    if (mTargetInputView)
        mTargetInputView->setEnabled(true);

    delete mExitMonitor;
    mExitMonitor = createExitMonitor();
    if (mExitMonitor) {
        connect(this, &MainGUI::numProcsChanged, mExitMonitor, &ExitMonitor::numProcsChanged);
        connect(mExitMonitor, &ExitMonitor::processForked, this, &MainGUI::handleProcessForked);
    }

    for (int i = 0; i < VProcess::getTotal(); ++i) {
        if (const VProcess *process = VProcess::at(i))
            mSessionTargets.insert(process->getTarget());
    }
    if (mAutoAddFiles && mProjectFilesIndex) {
        for (const QString &target : qAsConst(mSessionTargets))
            mProjectFilesIndex->addTarget(target);
    }
    if (mProjectFilesIndex)
        mProjectFilesIndex->setManualSourceDirs(processSourceDirs(), true);
    processJumpTo();
}

void MainGUI::createAllGroup()
{
    auto *all = new VProcessGroup(tr("All"), QColor());
    all->addProcesses(VProcess::getAllRanks());
    VProcessGroup::setCurrent(all);
}

ExitMonitor *MainGUI::createExitMonitor()
{
    return new ExitMonitor(this);
}

void MainGUI::handleProcessForked(const CompactSet<int> &, const QString &)
{
    // Each tool shows these notices in its own window.
}

void MainGUI::maybeRaiseIOTab()
{
    if (mOutputView && mIODock && mOutputView->hasNewOutput())
        mIODock->raise();
}

void MainGUI::finishedDueToCriticalError(const CompactSet<int> &ranks)
{
    if (!mSessionStarted)
        return;
    const CompactSet<int> current(VProcess::getCurrentRank());
    const bool currentIncluded = ranks.contains(current);
    emit processesJustStopped(ranks);
    if (currentIncluded)
        emit currentProcessStopped();
    emit processesJustFinished(ranks);
    if (currentIncluded)
        emit currentProcessFinished();
}

void MainGUI::showJobSubmittedDialog(JobSubmittedProgress *progress)
{
    if (!progress)
        return;
    // Not kept here: it closes itself when the job starts or is cancelled.
    auto *dialog = new JobSubmittedDialog(&mWindow);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &JobSubmittedDialog::launchAssistant, this,
            &MainGUI::launchAssistantAutoParent);
    connect(dialog, &JobSubmittedDialog::cancelled, progress,
            &JobSubmittedProgress::requestCancel);
    connect(dialog, &JobSubmittedDialog::exception, this, &MainGUI::reportException);
    connect(progress, &JobSubmittedProgress::done, dialog,
            qOverload<>(&JobSubmittedDialog::done));
    connect(progress, &JobSubmittedProgress::jobIdSet, dialog, &JobSubmittedDialog::setJobId);
    dialog->displayQueue(progress->context());
    dialog->show();
}

// ---- Shared directory ----

namespace {

// The path with the base directory written as the variable, when the path
// is the base or lies below it; empty otherwise (a sibling such as
// /home/user2 of the home /home/u is not below it).
QString withVariablePrefix(const QString &path, QString base, const QString &variable)
{
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (base.isEmpty())
        return QString();
    if (path == base)
        return variable;
    const QString below = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    if (!path.startsWith(below))
        return QString();
    return variable + QLatin1Char('/') + path.mid(below.size());
}

QString sharedDirectoryError(Portal *portal, const QString &directory, bool canonical,
                             RemoteFileInfo *info)
{
    *info = portal ? portal->getFileInfo(directory) : RemoteFileInfo();
    if (!info->exists)
        return MainGUI::tr("The shared directory '%1' does not exist.").arg(directory);
    if (!info->isReadable)
        return MainGUI::tr("The shared directory '%1' is not readable by you.").arg(directory);
    if (!info->isWritable)
        return MainGUI::tr("The shared directory '%1' is not writable by you.").arg(directory);
    if (canonical && info->canonicalFilePath.isEmpty())
        return MainGUI::tr("The shared directory '%1' can not be canonicalized.").arg(directory);
    return QString();
}

} // namespace

QString MainGUI::portableSharedDirectory(const QString &directory, const QString &home,
                                         const QString &toolsPath)
{
    QString portable = withVariablePrefix(directory, home, QStringLiteral("$HOME"));
    if (portable.isEmpty())
        portable = withVariablePrefix(directory, toolsPath,
                                      QLatin1String(FileName::suitePathDollarEnvVar));
    return portable.isEmpty() ? directory : portable;
}

int MainGUI::execSharedDirectoryDialog(SharedDirectoryDialog *dialog)
{
    return dialog->exec();
}

bool MainGUI::checkSharedDirectory(bool forceDialog, bool forceRequired)
{
    KIVConfig *config = KIVConfig::getInstance();
    Portal *portal = Portal::getInstance();
    if (!config || !portal)
        return false;
    const bool required = (config->useMPIFromConfig()
                           && config->getMPIVersionInfo().needsBackendTarballInSharedDirectory())
            || forceRequired;
    QString directory = config->getSharedDirectory(true);
    QString error;
    RemoteFileInfo info;
    if (!directory.isEmpty())
        error = sharedDirectoryError(portal, directory, false, &info);
    if (!(directory.isEmpty() && required) && error.isEmpty() && !forceDialog)
        return true;

    const QString home = portal->info().homeDir();
    if (home.isEmpty())
        return false;
    if (directory.isEmpty())
        error = tr("No shared directory configured.");
    else if (forceDialog)
        error = tr("The shared directory is not mounted on the nodes.");
    directory = home;

    const bool interactive = !mArgParser || mArgParser->isInteractive();
    if (interactive) {
        while (!error.isEmpty()) {
            auto dialog = std::make_unique<SharedDirectoryDialog>(&mWindow, nullptr, false);
            connect(dialog.get(), &SharedDirectoryDialog::launchAssistant, this,
                    &MainGUI::launchAssistantAutoParent);
            dialog->setError(error);
            dialog->setSharedDirectory(directory);
            if (execSharedDirectoryDialog(dialog.get()) != QDialog::Accepted)
                break;
            directory = dialog->getSharedDirectory();
            dialog.reset();
            error.clear();
            if (directory.isEmpty())
                break;
            if (directory.size() > 1 && directory.endsWith(QLatin1Char('/')))
                directory.chop(1);
            error = sharedDirectoryError(portal, directory, true, &info);
        }
    }

    if (interactive && error.isEmpty()) {
        if (directory.isEmpty()) {
            // "I don't have a shared directory": the home directory, and no
            // session cookies, which need a shared one.
            config->setUseSessionCookies(false);
            directory = home;
            info = portal->getFileInfo(directory);
        }
        directory = info.canonicalFilePath;
        if (!directory.isEmpty() && portal->utils())
            portal->utils()->mkdirp(portal->expandVariables(directory));
        config->setSharedDirectory(portableSharedDirectory(directory, home, portal->kivPath()));
        config->clearExpandedSharedDirectory();
        return true;
    }

    if (!interactive) {
        const ZorvaneTool *tool = ZorvaneTool::currentTool();
        const QString configFile = config->systemConfigFileName();
        error += tr("\n\nTo fix the problem edit the 'shared directory' entry in '%1'.")
                         .arg(configFile);
        if (tool && !tool->isOfflineOnly())
            error += tr(" Or launch your program with %1 in GUI mode.")
                             .arg(tool->getFriendlyName());
        error += tr("\n\nIf the file '%1' does not exist, you can create it by starting "
                    "'%2 --%3'.")
                         .arg(configFile, tool ? tool->getLauncherFileName() : QString(),
                              QStringLiteral("clean-config"));
    }
    if (mRunDialog)
        mRunDialog->setRunning(false);
    Exception exception(5045, error);
    emit reportException(&exception);
    return false;
}

int MainGUI::execQuestionBox(QMessageBox *box) const
{
    return box->exec();
}

void MainGUI::quitWithExitCode(int status) const
{
    QShutdownGroup *group = QShutdownGroup::globalInstance();
    group->setExitCode(status);
    group->setQuitOnShutdown(true);
    QMetaObject::invokeMethod(
        group, [group] { group->shutdownOnce(false); }, Qt::QueuedConnection);
}

namespace {

void printLine(const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

QString currentFriendlyName()
{
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    return tool ? tool->getFriendlyName() : QString();
}

} // namespace

bool MainGUI::checkTargetApp() const
{
    KIVConfig *config = KIVConfig::getInstance();
    if (!config || config->briskLaunchMode)
        return true;
    QString target = config->application;
    const QString title = currentFriendlyName();
    if (target.isEmpty() || RemoteLaunchManager::isAnyRemote())
        return true;
    Portal *portal = Portal::getInstance();
    if (!portal)
        return true;

    const RemoteFileInfo info = portal->getFileInfo(target);
    if (!info.exists || info.isDir) {
        // A bare program name is meant to be found where the job looks.
        const RemotePathChecker found = portal->getPathChecker(target);
        if (found.succeeded()) {
            target = found.getPath();
            config->application = target;
        }
    }

    const bool offline = mArgParser && !mArgParser->isInteractive();
    bool result = true;
    if (!portal->fileExists(target)) {
        if (offline) {
            printLine(tr("%2 - target file '%1' does not exist on this machine... exiting")
                          .arg(target, title));
            quitWithExitCode(1);
            return false;
        }
        QMessageBox box(QMessageBox::Warning, title,
                        tr("<p>The file \"<tt>%1</tt>\" does not exist on this machine.</p>"
                           "<p>%2 may be unable to start this application unless it exists on "
                           "the nodes.</p><p>Do you want to start anyway?</p>")
                            .arg(target.toHtmlEscaped(), title),
                        QMessageBox::Yes | QMessageBox::No, &mWindow);
        result = execQuestionBox(&box) == QMessageBox::Yes;
    }
    if (sc_isScript(target)) {
        if (offline) {
            printLine(tr("%2 - target file '%1' is a script... exiting").arg(target, title));
            quitWithExitCode(1);
            return false;
        }
        QMessageBox box(QMessageBox::Warning, title, KIVRun::maybeScriptQuestion(target),
                        QMessageBox::Yes | QMessageBox::No, &mWindow);
        if (execQuestionBox(&box) != QMessageBox::Yes)
            result = false;
    }
    return result;
}

bool MainGUI::checkStopLocation()
{
    KIVConfig *config = KIVConfig::getInstance();
    if (!config || config->isStopLocationValid())
        return true;
    QMessageBox box(QMessageBox::Warning, currentFriendlyName(),
                    createStopLocationWarning(*config), QMessageBox::Yes | QMessageBox::No,
                    &mWindow);
    OfflineBoxes::answer(&box, QMessageBox::No, 500);
    if (execQuestionBox(&box) == QMessageBox::Yes) {
        config->setStopLocation(StopAtMpiInit);
        return true;
    }
    if (OfflineSupport::isOffline())
        quitWithExitCode(1);
    return false;
}

void MainGUI::printManualLaunchHelp() const
{
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    Portal *portal = Portal::getInstance();
    const QString client = QDir(portal ? portal->kivPath() : QString())
                               .filePath(QStringLiteral("bin/") + QLatin1String(FileNameStrixClient));
    const QString text
        = tr("The Manual Launch feature allows you to start multi-process programs that don't use "
             "a traditional MPI launching command such as mpirun.\nYou must run each process you "
             "want to %1 manually using the %2 command.\nExample:\n\n%3\n")
              .arg(tool ? tool->getUsageVerb() : QString(), QLatin1String(FileNameStrixClient),
                   QStringLiteral("job-launcher %1 myprogram").arg(client));
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}
