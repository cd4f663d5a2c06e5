/*
 * Switches the window's central area between the welcome page, the page shown while a profile
 * loads and the controls of a running program. The show methods for these phases first call
 * clearWidgets, which takes down whatever the previous phase left, so they can be entered from any
 * phase. Signals for the start and end of loading keep other parts, such as the File menu, in
 * step. The output view is lent to the central area during a run and handed back to its dock by
 * the next clearWidgets.
 */
#include "profiler/mainwindow/lummaingui.h"

#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/editor/editormanager.h"
#include "common/mainwindow/featuredockwidget.h"
#include "common/mainwindow/kivoutputview.h"
#include "common/mainwindow/mainwindow.h"
#include "common/mainwindow/welcomepage.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/startup/argparser.h"
#include "common/utils/syscalls.h"
#include "debugger/session/vsystem2.h"
#include "platform/kiv-util/pathstring.h"
#include "profiler/mainwindow/loadlumfilepage.h"
#include "profiler/mainwindow/runtimecontrolwidget.h"
#include "profiler/session/lumargparser.h"
#include "profiler/session/lumworkflow.h"
#include "profiler/session/profilersystem.h"

#include <QAction>
#include <QDockWidget>
#include <QMessageBox>
#include <QStackedWidget>
#include <QVBoxLayout>

// Can be called in any phase and repeatedly: each part is checked before use, and the pages of a
// phase are deleted only if they exist.
void LUMMainGUI::clearWidgets()
{
    if (mMetricsDock)
        mWindow.setDockWidgetVisible(mMetricsDock, false);
    if (mProjectFilesDock)
        mProjectFilesDock->hide();
    if (mWelcomeStack)
        mWelcomeStack->hide();
    if (mIODock)
        mIODock->hide();
    if (mMetricsDock)
        mMetricsDock->hide();
    // Off as well as hidden: the Window menu offers a dock only once the
    // profile that fills it enables it again. Hidden through the window, so
    // that a dock the next profile does not show stays hidden when the
    // window shows its docks again after the welcome page.
    for (QDockWidget *dock : profileDocks()) {
        mWindow.setDockWidgetVisible(dock, false);
        dock->hide();
        dock->setEnabled(false);
    }
    if (mRegionsViewEnabledAction)
        mRegionsViewEnabledAction->setEnabled(false);
    // The run phase borrowed the output view for the central area.
    if (mIODock && mOutputView && mIODock->widget() != mOutputView)
        mIODock->setWidget(mOutputView);
    if (mIODock)
        mIODock->setWindowModified(false);
    // Deleting a null pointer does nothing. Destroying the panel also ends its connections to the
    // profiler system, so late progress signals cannot reach it.
    delete mRuntimeControlWidget.data();
    // The member is cleared before the page goes, because showLoadFileWidgets compares it with its
    // own page to learn that it was taken off.
    if (LoadLumFilePage *page = mLoadLumFilePage) {
        mLoadLumFilePage = nullptr;
        page->hide();
        // A page still taking its progress objects is deleted by its set-up
        // once that has returned: a deleteLater made from the nested event
        // loop of its progress bars would be carried out in that same loop.
        if (!mSettingUpLoadPage)
            delete page;
    }
}

void LUMMainGUI::showConfigureWidgets()
{
    clearWidgets();
    // Sent whether or not a load was running, so receivers have to accept an end without a start.
    emit loadProfilePhaseFinished();
    if (mWelcomeStack)
        mWelcomeStack->show();
    if (WelcomePage *page = welcomePage())
        page->enableButtons();
    updateWindowTitle(QString());
}

void LUMMainGUI::showLoadFileWidgets(ProgressObject *current, ProgressObject *baseline)
{
    clearWidgets();
    emit loadProfilePhaseStarted();
    auto *page = new LoadLumFilePage(mCentralWidgetContainer, consoleProgressWanted());
    page->setObjectName(QStringLiteral("LUMMainGUI::mLoadLumFilePage"));
    mLoadLumFilePage = page;
    // While this is set, clearWidgets hides the page but leaves deleting it to this method, which
    // still has a call running on it.
    mSettingUpLoadPage = true;
    page->setLoadFileProgress(current, baseline);
    mSettingUpLoadPage = false;
    // A display that came in meanwhile has taken the page off.
    if (mLoadLumFilePage != page) {
        delete page;
        return;
    }
    if (mCentralLayout)
        mCentralLayout->addWidget(page);
    // With the page as context the connection ends when the page is destroyed, so a cancel reaches
    // the workflow only from a living page.
    connect(page, &LoadLumFilePage::requestCancelLoadLumFile, page,
            [] { LUMWorkflow::cancelLoadingProfileFile(); });
    if (ProjectFilesIndex *index = getFileIndex())
        connect(index, &ProjectFilesIndex::backgroundTaskProgress, page,
                &LoadLumFilePage::setProjectFilesIndexProgress);
    connect(page, &LoadLumFilePage::paused, this, &LUMMainGUI::loadProfileFilePaused);
    connect(this, &LUMMainGUI::continueLoadProfileFile, page, &LoadLumFilePage::requestContinue);
    page->show();
}

void LUMMainGUI::showRunWidgets(ProfilerSystem *system)
{
    clearWidgets();
    // Without a system the central area is left empty.
    if (!system)
        return;
    const KIVConfig *config = KIVConfig::getInstance();
    // Missing settings count as 0 for both the start delay and the stop time.
    const LUMConfig *lum = config ? config->getLUMConfig() : nullptr;
    auto *panel = new RuntimeControlWidget(
            mCentralWidgetContainer, PathString::cleanPath(system->target()),
            system->numTargetProcs(), lum ? lum->getDelayStartSamplingSeconds() : 0u,
            lum ? lum->getStopSamplingSeconds() : 0u);
    panel->setObjectName(QStringLiteral("LUMMainGUI::mRunControls"));
    mRuntimeControlWidget = panel;

    connect(system, &ProfilerSystem::profilingStarted, panel,
            &RuntimeControlWidget::profilingStarted);
    connect(system, &ProfilerSystem::profilingProgressChanged, panel,
            &RuntimeControlWidget::profilingProgressChanged);
    connect(system, &ProfilerSystem::profilingStopped, panel,
            &RuntimeControlWidget::profilingStopped);
    // Once profiling has stopped, mpirun's exit is no longer to be reported to the user.
    connect(system, &ProfilerSystem::profilingStopped, this, &LUMMainGUI::ignoreMpirunExiting);
    // A panel shown without a workflow has nothing to carry out its stop request, so that signal
    // stays unconnected.
    if (LUMWorkflow *workflow = mWorkflow.get())
        connect(panel, &RuntimeControlWidget::stopProfiling, workflow, &LUMWorkflow::stop);
    connect(system, &ProfilerSystem::analysisProgressChanged, panel,
            &RuntimeControlWidget::analysisProgressChanged);
    connect(system, &ProfilerSystem::gatherSamplesStarted, panel,
            &RuntimeControlWidget::gatherSamplesStarted);
    connect(system, &ProfilerSystem::gatherSamplesProgressChanged, panel,
            &RuntimeControlWidget::gatherSamplesProgressChanged);
    connect(system, &ProfilerSystem::gatherOptimisationModelsStarted, panel,
            &RuntimeControlWidget::gatherOptimisationModelsStarted);
    connect(system, &ProfilerSystem::gatherOptimisationModelsProgressChanged, panel,
            &RuntimeControlWidget::gatherOptimisationModelsProgressChanged);
    connect(system, &ProfilerSystem::dataReady, panel, &RuntimeControlWidget::gatherComplete);
    connect(system, &ProfilerSystem::noMpiWrapperWarning, panel,
            &RuntimeControlWidget::warnNoMpiWrapper);
    connect(this, &MainGUI::sessionTerminated, panel, &RuntimeControlWidget::programTerminated);
    connect(this, &MainGUI::allProcessesFinished, panel,
            &RuntimeControlWidget::programTerminated);

    if (mOutputView)
        mOutputView->setTargetInputViewVisible(true);
    // The dock would be left empty, as its output view moves out just below.
    if (mIODock)
        mIODock->hide();
    if (mCentralLayout) {
        mCentralLayout->addWidget(panel);
        // Adding the view to this layout takes it out of the dock; clearWidgets notices that the
        // dock's widget has changed and puts it back.
        if (mOutputView)
            mCentralLayout->addWidget(mOutputView);
    }
    panel->show();
}

void LUMMainGUI::ignoreMpirunExiting()
{
    if (VSystem2 *session = VSystem2::getVSystem2())
        session->setReportWhenMpirunExits(false);
}

void LUMMainGUI::loadProfileFilePaused(const QString &question)
{
    // The page asks on every memory check: one question at a time.
    if (mPauseQuestionOpen)
        return;
    mPauseQuestionOpen = true;
    auto *box = new QMessageBox(QMessageBox::Question, tr("Paused"), question,
                                QMessageBox::Yes | QMessageBox::No, &mWindow);
    box->setObjectName(QStringLiteral("LUMMainGUI::pausedBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Remembers which load the question was about. The guarded pointer turns null if that page is
    // destroyed, and it differs from the member if another load has since put up its own, so a
    // late "No" cannot cancel the newer load.
    const QPointer<LoadLumFilePage> page = mLoadLumFilePage;
    connect(box, &QMessageBox::finished, this, [this, box, page] {
        mPauseQuestionOpen = false;
        // Anything but Yes counts as a refusal, including a box closed without a button.
        if (box->standardButton(box->clickedButton()) == QMessageBox::Yes) {
            emit continueLoadProfileFile();
            return;
        }
        // A load that ended while the question was open leaves nothing to
        // cancel.
        if (!page || page != mLoadLumFilePage)
            return;
        page->cancel();
        endExplorePhase(true);
    });
    // Returns at once, so the answer is handled in the lambda above, and the box deletes itself
    // when closed.
    box->open();
}

void LUMMainGUI::showWelcomePage()
{
    emit loadProfilePhaseFinished();
    if (mWorkflow) {
        const LUMWorkflow::Phase phase = mWorkflow->getCurrentPhase();
        if (phase == LUMWorkflow::RunPhase || phase == LUMWorkflow::GatherPhase) {
            // The old workflow is set aside and destroyed only after its successor is in place, so
            // code reached from its destructor finds mWorkflow in the configuration phase and not
            // null.
            std::unique_ptr<LUMWorkflow> previous = std::move(mWorkflow);
            mWorkflow = std::make_unique<LUMWorkflow>(mIOSummary, LUMWorkflow::ConfigPhase);
            previous.reset();
            mWorkflow->setPrintUnwindErrors(true);
            // Connections made to the old workflow ended with it, so the new one has to be
            // connected again.
            connectWorkflow(mWorkflow.get());
            clearWidgets();
            if (mWelcomeStack)
                mWelcomeStack->show();
        } else if (mExploring) {
            // Returns without the base call, so what the window shows after an explored profile is
            // left to endExplorePhase.
            endExplorePhase(true);
            return;
        }
    }
    MainGUI::showWelcomePage();
}
