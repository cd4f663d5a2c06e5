// The controller's console output, the shutdown progress of a job and
// the simple questions other parts ask about the session.

#include "common/mainwindow/maingui.h"

#include "common/config/kivconfig.h"
#include "common/editor/codeeditor.h"
#include "common/editor/editormanager.h"
#include "common/launch/launchcontext.h"
#include "common/mainwindow/featuredockwidget.h"
#include "common/mainwindow/mainwindow.h"
#include "common/mainwindow/shutdownprogressdialog.h"
#include "common/projectfiles/projectfiles.h"
#include "common/run/configsummary.h"
#include "common/run/kivrun.h"
#include "common/remote/connection/remotelaunchuilogic.h"
#include "common/startup/argparser.h"
#include "common/startup/branding.h"
#include "common/startup/zorvanetool.h"
#include "common/widgets/guiutil.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/session/idlewatcher.h"
#include "debugger/session/shutdownprogress.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vsystem2.h"

#include <QDialog>
#include <QMessageBox>
#include <QStackedWidget>
#include <QPointer>
#include <QShortcut>

#include <cstdio>

void MainGUI::printAndLogAsInformation(const QString &text) const
{
    const QByteArray bytes = (text + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
    LogMessage::create(LogMessage::Info, text, CompactSet<int>()).log();
}

void MainGUI::printToolBanner() const
{
    if (ZorvaneTool *tool = ZorvaneTool::currentTool())
        printAndLogAsInformation(tool->getCmdLineHeader());
}

std::unique_ptr<ConfigSummary> MainGUI::createConfigSummary(bool alwaysVerbose) const
{
    KIVConfig *config = KIVConfig::getInstance();
    ZorvaneTool *tool = ZorvaneTool::currentTool();
    if (!config || !mArgParser || !tool)
        return nullptr;
    return std::make_unique<ConfigSummary>(*config, *mArgParser, *tool, this, alwaysVerbose);
}

void MainGUI::printConfigSummary()
{
    if (const std::unique_ptr<ConfigSummary> summary = createConfigSummary(false))
        printAndLogAsInformation(summary->toString());
}

void MainGUI::showShutdownProgressDialog(ShutdownProgress *progress)
{
    if (!progress)
        return;
    // The window owns the dialog; it ends with the window.
    auto *dialog = new ShutdownProgressDialog(&mWindow);
    dialog->setModal(true);
    dialog->setMpirunCommand(progress->mpiexecCommand());
    connect(progress, &ShutdownProgress::shutdownDialogShow, dialog, &QWidget::show);
    connect(progress, &ShutdownProgress::shutdownDialogEnableTerminate, dialog,
            &ShutdownProgressDialog::setTerminateEnabled);
    connect(progress, &ShutdownProgress::stepsCompleted, dialog,
            &ShutdownProgressDialog::setStepsCompleted);
    connect(progress, &ShutdownProgress::done, dialog,
            qOverload<>(&ShutdownProgressDialog::done));
    if (LaunchContext *context = progress->context()) {
        // The context is the receiver: once it is gone, neither reaches it.
        connect(dialog, &QObject::destroyed, context,
                [context] { context->emitShutdownDialogDestroyed(); });
        connect(dialog, &ShutdownProgressDialog::terminate, context,
                [context] { context->emitTerminateAndKill(); });
    }
    if (!GuiUtil::isWindowBlocked())
        dialog->show();
}

bool MainGUI::canRun() const
{
    if (mVSystem2 && !mSessionStarted)
        return false;
    // A run dialog not made yet is not open.
    if (mRunDialog && mRunDialog->isVisible())
        return false;
    const KIVConfig *config = KIVConfig::getInstance();
    return !(config && config->isRunOnce());
}

bool MainGUI::canRestartSession() const
{
    if (!mSessionStarted)
        return false;
    const KIVConfig *config = KIVConfig::getInstance();
    if (config && (config->attachModeEnabled || config->manualLaunchModeEnabled))
        return false;
    if (Morphable::isCoreMode())
        return false;
    return !(config && config->isRunOnce());
}

AttachList MainGUI::attachListFromVProcesses() const
{
    AttachList list;
    if (!mVSystem2)
        return list;
    // A session's start has made the run dialog.
    const QString program = mRunDialog ? mRunDialog->getAppName() : QString();
    const int total = VProcess::getTotal();
    list.reserve(total);
    for (int index = 0; index < total; ++index) {
        const VProcess *process = VProcess::at(index);
        if (!process)
            continue;
        list.append(ProcessListItem(process->getTargetPid(), -1, program, program,
                                    process->getHostname(), QString(), process->getRank()));
    }
    return list;
}

void MainGUI::showRaiseAndActivateDialog(QDialog *dialog)
{
    if (!dialog)
        return;
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void MainGUI::editingAllowedChanged()
{
    emit editingAllowed(isEditingAllowed());
}

void MainGUI::registerToolStartupAction(QObject *receiver, const char *slot)
{
    if (!receiver || !slot)
        return;
    // The slot is named by its signature, the way the tools' callers pass it.
    connect(this, SIGNAL(toolStartupOnce()), receiver, slot, Qt::QueuedConnection);
}

void MainGUI::assistantError(const QString &message, QWidget *parent)
{
    auto *box = new QMessageBox(
        QMessageBox::Information, tr("User Guide"),
        message + tr("\nContact %1 for assistance.").arg(QLatin1String(Branding::SupportTeamName)),
        QMessageBox::Ok, parent ? parent : &mWindow);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void MainGUI::hideWelcomePage()
{
    ensureWindowContents();
    if (isWelcomePageShowing())
        mWindow.showDockWidgets();
    if (mRemoteLaunchUiLogic)
        mRemoteLaunchUiLogic->setReverseConnectEnabled(false);
    raiseDockWidgets();
    if (mWelcomeStack && mWelcomeStack->count() > 1)
        mWelcomeStack->setCurrentIndex(1);
    if (mArgParser && mArgParser->isInteractive())
        mHidePreviousOutputButton = true;
    mWelcomePageShown = false;
}

IdleWatcher *MainGUI::getIdleWatcher() const
{
    return mIdleWatcher;
}

ProjectFiles *MainGUI::createProjectFilesWidget(QDockWidget *dock)
{
    return new ProjectFiles(dock);
}

void MainGUI::initProjectFiles()
{
    if (mProjectFilesDock)
        return;
    mProjectFilesDock = new FeatureDockWidget(&mWindow);
    mProjectFilesDock->setWindowTitle(tr("Project Files"));
    mProjectFilesDock->setWhatsThis(tr("Project Files"));
    mProjectFilesDock->setObjectName(QStringLiteral("ProjectFilesDockWidget"));
    mProjectFilesDock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                                   | QDockWidget::DockWidgetFloatable);
    mProjectFilesDock->setEnabled(true);

    mProjectFiles = createProjectFilesWidget(mProjectFilesDock);
    mProjectFiles->init();
    mProjectFiles->setIndex(getFileIndex());
    mProjectFilesDock->setWidget(mProjectFiles);
    mWindow.addDockWidget(Qt::LeftDockWidgetArea, mProjectFilesDock);

    connect(mProjectFiles, &ProjectFiles::requestJumpTo, this,
            qOverload<const QString &, int>(&MainGUI::jumpTo));
    connect(mProjectFiles, &ProjectFiles::launchAssistant, this,
            &MainGUI::launchAssistantAutoParent);
    if (EditorManager *editors = getEditorManager())
        connect(editors, &EditorManager::editorChanged, this, &MainGUI::selectFileForCodeDoc);
    connect(this, &MainGUI::sessionTerminating, mProjectFiles, &ProjectFiles::clearSearchText);

    mProjectFilesShortcut = new QShortcut(QKeySequence(ProjectFiles::SHORTCUT), &mWindow);
    mProjectFilesShortcut->setContext(Qt::WindowShortcut);
    connect(mProjectFilesShortcut, &QShortcut::activated, mProjectFiles,
            &ProjectFiles::focusOnSearchBox);
}

void MainGUI::selectFileForCodeDoc(CodeEditor *editor)
{
    if (editor && mProjectFiles)
        mProjectFiles->selectFile(editor->getDebugPath(), false);
}
