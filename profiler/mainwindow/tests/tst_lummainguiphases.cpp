/*
 * Drives the phase changes of LUMMainGUI by emitting the workflow's and load page's signals by
 * hand, so no real profile has to be loaded. Before each test a fresh GUI object is built on the
 * shared main window and waits until the configuration phase is showing; afterwards everything is
 * torn down again. The tests then follow a load from the page's appearance through the low-memory
 * question to its end, by clearing, failure or a return to configuration. Signal spies count the
 * phase changes, and guarded pointers show whether the page was really destroyed.
 */
#include "profiler/mainwindow/lummaingui.h"

#include "common/config/kivconfig.h"
#include "common/mainwindow/mainwindow.h"
#include "common/tasks/progressobject.h"
#include "profiler/mainwindow/loadlumfilepage.h"
#include "profiler/mainwindow/runtimecontrolwidget.h"
#include "profiler/session/lumargparser.h"
#include "profiler/session/lumworkflow.h"

#include <QDockWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TestLUMMainGUIPhases : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void loadPageShownAndCleared();
    void pauseAskedOnceYesContinues();
    void pauseNoCancelsTheLoad();
    void lateNoAfterThePageIsGone();
    void endExplorePhaseOutsideExploreDoesNothing();
    void failedLoadReturnsToConfiguration_data();
    void failedLoadReturnsToConfiguration();
    void configurationDuringThePageSetUp();
    void welcomePageOutsideARunKeepsTheWorkflow();

private:
    // Searches by object name below the main window, not below the load page, and gives null if
    // there is no such box. Wait for pausedBoxes() to reach 1 before dereferencing the result.
    QMessageBox *pausedBox() const
    {
        return MainWindow::getWindow()->findChild<QMessageBox *>(
                QStringLiteral("LUMMainGUI::pausedBox"));
    }
    // Counts visible boxes only, so one that was answered but still exists as a child is not taken
    // for an open question.
    int pausedBoxes() const
    {
        int open = 0;
        for (QMessageBox *box : MainWindow::getWindow()->findChildren<QMessageBox *>(
                     QStringLiteral("LUMMainGUI::pausedBox")))
            open += box->isVisible() ? 1 : 0;
        return open;
    }

    std::unique_ptr<QTemporaryDir> mConfigDir;
    std::unique_ptr<KIVConfig> mConfig;
    std::unique_ptr<LUMArgParser> mParser;
    std::unique_ptr<LUMMainGUI> mLogic;
    std::unique_ptr<ProgressObject> mProgress;
};

void TestLUMMainGUIPhases::init()
{
    mConfigDir = std::make_unique<QTemporaryDir>();
    mConfig = std::make_unique<KIVConfig>(mConfigDir->filePath(QStringLiteral("system")),
                                          mConfigDir->filePath(QStringLiteral("user")));
    mParser = std::make_unique<LUMArgParser>(QStringList {QStringLiteral("strix")},
                                             Platform::Other);
    mParser->parseAll();
    mLogic = std::make_unique<LUMMainGUI>(*MainWindow::getWindow(), mParser.get());
    // The spy must exist before init(), or a signal sent during the call would be missed and the
    // wait below would time out.
    QSignalSpy configured(mLogic.get(), &LUMMainGUI::loadProfilePhaseFinished);
    mLogic->init();
    // The state machine shows the configuration once it has started.
    QTRY_VERIFY(configured.count() > 0);
    mProgress = std::make_unique<ProgressObject>(QStringLiteral("Loading"),
                                                 QStringLiteral("Loading run.lum"));
}

void TestLUMMainGUIPhases::cleanup()
{
    // The GUI object goes first because it was built on the main window and the raw parser
    // pointer. The temporary directory goes last, after the configuration whose paths lie in it.
    mLogic.reset();
    mProgress.reset();
    MainWindow::destroyWindow();
    mParser.reset();
    mConfig.reset();
    mConfigDir.reset();
}

void TestLUMMainGUIPhases::loadPageShownAndCleared()
{
    QSignalSpy started(mLogic.get(), &LUMMainGUI::loadProfilePhaseStarted);
    emit mLogic->getWorkflow()->loadingFile(mProgress.get(), nullptr);
    QCOMPARE(started.count(), 1);
    // QPointer turns null when the page is destroyed. It is checked right after clearWidgets()
    // with no event loop in between, so a deferred delete would fail the test.
    QPointer<LoadLumFilePage> page = mLogic->loadLumFilePage();
    QVERIFY(page);
    QCOMPARE(page->objectName(), QStringLiteral("LUMMainGUI::mLoadLumFilePage"));
    mLogic->clearWidgets();
    QVERIFY(!page);
    QVERIFY(!mLogic->loadLumFilePage());
    QVERIFY(mLogic->metricsDock()->isHidden());
    // A second call finds no page left and must still return normally.
    mLogic->clearWidgets();
}

void TestLUMMainGUIPhases::pauseAskedOnceYesContinues()
{
    emit mLogic->getWorkflow()->loadingFile(mProgress.get(), nullptr);
    LoadLumFilePage *page = mLogic->loadLumFilePage();
    QSignalSpy continued(mLogic.get(), &LUMMainGUI::continueLoadProfileFile);
    emit page->paused(QStringLiteral("System memory low."));
    // The second signal arrives while the first question is unanswered and must not open another
    // box.
    emit page->paused(QStringLiteral("System memory low."));
    QTRY_COMPARE(pausedBoxes(), 1);
    QCOMPARE(pausedBox()->windowTitle(), QStringLiteral("Paused"));
    pausedBox()->button(QMessageBox::Yes)->click();
    QTRY_COMPARE(continued.count(), 1);
    QVERIFY(!page->cancelled());
    // The question may come again once answered.
    emit page->paused(QStringLiteral("System memory low."));
    QTRY_COMPARE(pausedBoxes(), 1);
    pausedBox()->button(QMessageBox::Yes)->click();
    // The spy accumulates: one Yes from each round makes 2.
    QTRY_COMPARE(continued.count(), 2);
}

void TestLUMMainGUIPhases::pauseNoCancelsTheLoad()
{
    emit mLogic->getWorkflow()->loadingFile(mProgress.get(), nullptr);
    LoadLumFilePage *page = mLogic->loadLumFilePage();
    QSignalSpy cancels(page, &LoadLumFilePage::requestCancelLoadLumFile);
    emit page->paused(QStringLiteral("System memory low."));
    QTRY_COMPARE(pausedBoxes(), 1);
    pausedBox()->button(QMessageBox::No)->click();
    QTRY_COMPARE(cancels.count(), 1);
    QVERIFY(page->cancelled());
}

void TestLUMMainGUIPhases::lateNoAfterThePageIsGone()
{
    emit mLogic->getWorkflow()->loadingFile(mProgress.get(), nullptr);
    LoadLumFilePage *page = mLogic->loadLumFilePage();
    emit page->paused(QStringLiteral("System memory low."));
    QTRY_COMPARE(pausedBoxes(), 1);
    QSignalSpy finished(mLogic.get(), &LUMMainGUI::explorePhaseFinished);
    // The page goes while its question is still open. The box stays findable under the main
    // window, so No can still be clicked; it must then close the box without ending an explore
    // phase.
    mLogic->clearWidgets();
    QVERIFY(!mLogic->loadLumFilePage());
    pausedBox()->button(QMessageBox::No)->click();
    QTRY_COMPARE(pausedBoxes(), 0);
    QCOMPARE(finished.count(), 0);
}

void TestLUMMainGUIPhases::endExplorePhaseOutsideExploreDoesNothing()
{
    QSignalSpy finished(mLogic.get(), &LUMMainGUI::explorePhaseFinished);
    LUMWorkflow *workflow = mLogic->getWorkflow();
    mLogic->endExplorePhase(true);
    QCOMPARE(finished.count(), 0);
    // An unchanged pointer shows that the workflow was not replaced.
    QCOMPARE(mLogic->getWorkflow(), workflow);
}

void TestLUMMainGUIPhases::failedLoadReturnsToConfiguration_data()
{
    QTest::addColumn<bool>("failed");
    QTest::newRow("load failed") << true;
    QTest::newRow("configuration asked for") << false;
}

void TestLUMMainGUIPhases::failedLoadReturnsToConfiguration()
{
    QFETCH(bool, failed);
    emit mLogic->getWorkflow()->loadingFile(mProgress.get(), nullptr);
    QPointer<LoadLumFilePage> page = mLogic->loadLumFilePage();
    QVERIFY(page);
    // Hidden on purpose, so that the last check passes only if the return to configuration shows
    // the stack again. isHidden() reflects the widget's own state, whether or not its window is on
    // screen.
    mLogic->welcomeStack()->hide();
    QSignalSpy finished(mLogic.get(), &LUMMainGUI::loadProfilePhaseFinished);
    if (failed)
        emit mLogic->getWorkflow()->loadFileFailed();
    else
        emit mLogic->getWorkflow()->requestConfiguration();
    QVERIFY(!page);
    QCOMPARE(finished.count(), 1);
    QVERIFY(!mLogic->welcomeStack()->isHidden());
}

void TestLUMMainGUIPhases::configurationDuringThePageSetUp()
{
    // A new state machine shows the configuration once it has started: here
    // from inside the progress bars of a page being set up.
    mLogic->initWorkflow();
    // Emitted before the event loop runs again, so the new state machine's start is still pending
    // when the page set-up begins. getWorkflow() is called afresh because initWorkflow() came
    // before.
    emit mLogic->getWorkflow()->loadingFile(mProgress.get(), nullptr);
    QVERIFY(!mLogic->loadLumFilePage());
    // The accessor must be null at once, but the page object itself may be deleted later, hence
    // the retry. Both possible parents are searched so that no orphaned page stays behind.
    QTRY_VERIFY(!mLogic->findChild<LoadLumFilePage *>()
                && !MainWindow::getWindow()->findChild<LoadLumFilePage *>());
}

void TestLUMMainGUIPhases::welcomePageOutsideARunKeepsTheWorkflow()
{
    LUMWorkflow *workflow = mLogic->getWorkflow();
    QCOMPARE(workflow->getCurrentPhase(), LUMWorkflow::ConfigPhase);
    QSignalSpy finished(mLogic.get(), &LUMMainGUI::loadProfilePhaseFinished);
    // No load is running, yet the finished signal is still expected once, with the same workflow
    // kept.
    mLogic->showWelcomePage();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(mLogic->getWorkflow(), workflow);
}

QTEST_MAIN(TestLUMMainGUIPhases)
#include "tst_lummainguiphases.moc"
