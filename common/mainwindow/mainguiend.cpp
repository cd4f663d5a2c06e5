// The end of a session and of the application: killSession tears down what
// the window keeps for the session and asks the session object to shut
// itself down; finishShutdown runs once that object is gone and decides what
// the window shows next.

#include "common/mainwindow/maingui.h"

#include "common/config/kivconfig.h"
#include "common/editor/editormanager.h"
#include "common/mainwindow/exitmonitor.h"
#include "common/mainwindow/featuredockwidget.h"
#include "common/mainwindow/mainwindow.h"
#include "common/mainwindow/targetinputview.h"
#include "common/mainwindow/welcomepage.h"
#include "common/portal/filesystemerror.h"
#include "common/portal/portal.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/protocol/exception.h"
#include "common/remote/remotelaunchmanager.h"
#include "common/run/kivrun.h"
#include "common/startup/argparser.h"
#include "common/utils/singleton.h"
#include "common/utils/suiteenv.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/session/idlewatcher.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/session/vsystem2.h"

#include <QApplication>
#include <QExplicitlySharedDataPointer>
#include <QMessageBox>
#include <QProcess>

namespace {

// DEBUG_SHUTDOWN, failing that DEBUG: set to anything at all.
bool traceSessionEnd()
{
    return !suiteEnvText("DEBUG_SHUTDOWN").isNull() || !suiteEnvText("DEBUG").isNull();
}

} // namespace

bool MainGUI::askKillSession()
{
    // A job with no processes counts as unfinished: the user is asked.
    if (!VProcess::allFinished()) {
        QMessageBox box(QMessageBox::Question, tr("End Session"),
                        tr("Do you want to end the current session and start a new one?"),
                        QMessageBox::Yes | QMessageBox::No, &mWindow);
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        if (execQuestionBox(&box) != QMessageBox::Yes)
            return false;
    }
    if (mEditorManager && !mEditorManager->promptAndSaveUnsavedChanges(QMessageBox::Discard))
        return false;
    // The caller starts something new: no welcome page in between.
    killSession(false);
    return true;
}

void MainGUI::killAndClearSession()
{
    // The welcome page offers the output of the failed start.
    mHidePreviousOutputButton = false;
    killSession(true);
}

void MainGUI::killSessionFromFileButton()
{
    if (mEditorManager && !mEditorManager->promptAndSaveUnsavedChanges(QMessageBox::Discard))
        return;
    mHidePreviousOutputButton = true;
    killSession(true);
}

void MainGUI::startupCancelled()
{
    mHidePreviousOutputButton = false;
    killSession(true);
}

void MainGUI::killSession()
{
    killSession(true);
}

void MainGUI::killSession(bool returnToWelcomePage)
{
    const bool trace = traceSessionEnd();
    if (trace)
        qDebug("MainGUI::killSession");
    // One kill at a time: a second request (the offline watchdog, a late
    // answer to a question, the run dialog) would clear the views again and
    // end the same session twice.
    if (mKillingSession) {
        if (trace)
            qDebug("MainGUI::killSession: already killing the session");
        return;
    }
    mKillingSession = true;
    if (mWelcomePage)
        mWelcomePage->disableButtons();
    mInitialSessionText.clear();
    if (mSessionStarted) {
        // A start still going on over turns ends first: what is saved is
        // the whole session.
        finishStartSteps();
        autoSaveSession();
    }
    mSessionStarted = false;
    Singleton<OfflineSupport>::instance()->sessionToBeKilled();

    emit sessionTerminating();
    sessionEnding();

    if (mBusyCursorShown) {
        QApplication::restoreOverrideCursor();
        mBusyCursorShown = false;
    }
    showVersionInIdleText();
    mReturnToWelcomePage = returnToWelcomePage;

    VSystem2 *session = mVSystem2;
    if (!session) {
        VSystem2::resetQuickRestart();
        finishShutdown();
        return;
    }

    const KIVConfig *config = KIVConfig::getInstance();
    if (mRunDialog && mRunDialog->isAutoRestart() && config && config->isQuickRestart()
        && session->isQuickRestartSupported()) {
        if (session->isQuickRestartAvailable()) {
            if (!session->startQuickRestart())
                mRunDialog->setAutoRestart(false);
        } else {
            VSystem2::resetQuickRestart();
            const QExplicitlySharedDataPointer<Exception> error(
                    new Exception(5074, QStringLiteral("quick restart not supported")));
            emit reportException(error.data());
        }
    } else {
        VSystem2::resetQuickRestart();
    }

    // The session object deletes itself once its shutdown has finished.
    connect(session, &QObject::destroyed, this, &MainGUI::finishShutdown);
    session->shutdownOnce(true);
}

void MainGUI::finishShutdown()
{
    if (traceSessionEnd())
        qDebug("MainGUI::finishShutdown");
    mVSystem2 = nullptr;
    const ArgParser *parser = mArgParser ? mArgParser : ArgParser::commandLine;
    if (parser && !parser->isInteractive())
        deregisterUnreparentedOfflineLogs();
    const Portal *portal = Portal::getInstance();
    if (portal && portal->isConnectionLost()) {
        mWelcomePageDisabledOnShutdown = false;
        mReturnToWelcomePage = true;
        mRunDialogAfterShutdown = false;
    }
    // Only a tool with a run dialog goes back to its welcome page.
    const KIVRun *run = runDialog();
    if (run && !mWelcomePageDisabledOnShutdown && mReturnToWelcomePage && !run->isAutoRestart())
        mRestartTimer.start(1000);
    mKillingSession = false;
    mWelcomePageDisabledOnShutdown = false;

    emit sessionTerminated();

    if (shuttingDown()) {
        shutdownFinished();
    } else if (mRunDialogAfterShutdown) {
        mRunDialogAfterShutdown = false;
        if (KIVConfig *config = KIVConfig::getInstance())
            config->setManualLaunchModeEnabled(false);
        mRestartTimer.stop();
        showRunDialog();
    }
}

void MainGUI::sessionEnding()
{
    dropStartSteps();
    if (mIdleWatcher) {
        delete mIdleWatcher;
        mIdleWatcher = nullptr;
        OfflineSupport::setIdleWatcher(nullptr);
    }
    if (mTargetInputView) {
        mTargetInputView->clear();
        mTargetInputView->setEnabled(false);
    }
    if (VProcessGroup::getTotal() > 0) {
        if (VProcessGroup *all = VProcessGroup::getVProcessGroup(0))
            all->pause();
    }
    if (mEditorManager)
        mEditorManager->endSession();
    // A run dialog not made yet has no restart pending.
    const bool autoRestart = mRunDialog && mRunDialog->isAutoRestart();
    if (mProjectFilesIndex && mClearIndexAtSessionEnd)
        mProjectFilesIndex->clear(autoRestart ? ProjectFilesIndex::ClearDebugInfo
                                              : ProjectFilesIndex::ClearAll);
    mAutoSwitchRank = -1;
    Morphable::setFocusMode(FocusGroup);
    if (mProjectFilesDock)
        mProjectFilesDock->setEnabled(false);
    delete mExitMonitor;
    mExitMonitor = nullptr;

    // A restart keeps the way the job was started; anything else begins
    // afresh with a launch of its own.
    if (!autoRestart) {
        if (KIVConfig *config = KIVConfig::getInstance()) {
            config->setAttachModeEnabled(false);
            config->setAttachList(AttachList());
            config->setEntireJobAttachList(AttachList());
            config->setMemoryDebuggingTemporarilyEnabled(false);
            config->setMemoryDebuggingTemporarilyDisabled(false);
            config->setManualLaunchModeEnabled(false);
            config->setCoreModeEnabled(false);
        }
    }

    Portal *portal = Portal::getInstance();
    for (const QString &file : qAsConst(mFilesToDelete)) {
        const int result = portal ? portal->removeFile(file) : int(FileSystemError::NoAnswer);
        if (result == FileSystemError::SourceMissing)
            qWarning("Warning: Unable to delete %s, file not found", qUtf8Printable(file));
        else if (result != FileSystemError::Success)
            qWarning("Warning: Unable to delete %s", qUtf8Printable(file));
    }

    mSessionStartTime = QDateTime();
    mFilesToDelete.clear();
    mSessionTargets.clear();
    mAutoSwitchRank = -1;
    mAutoSwitchEnabled = true;
}

void MainGUI::shutdown()
{
    if (suiteEnvFlag("DEBUG_SHUTDOWN"))
        qDebug("MainGUI::shutdown");
    m_eventProcessing = false;
    if (RemoteLaunchManager *manager = RemoteLaunchManager::getInstance())
        disconnect(manager, nullptr, this, nullptr);
    if (!mVSystem2) {
        deregisterUnreparentedOfflineLogs();
        shutdownFinished();
    } else if (!mKillingSession) {
        // finishShutdown reports this logic finished once the session is gone.
        killSession(true);
    }
    // Asked to end, not waited for: a help viewer that does not react must
    // not hold up the quit (the process object reaps it when it goes).
    if (assistant)
        assistant->terminate();
}

void MainGUI::autoRestart()
{
    if (!mSessionStarted)
        return;
    if (KIVRun *run = runDialog())
        run->setAutoRestart(true);
    killSession(false);
}
