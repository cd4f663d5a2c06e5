/*
 * Takes LUMMainGUI through the explore phase: entering it with a profile, building the call trees
 * in a worker, using the docks and menus, and leaving it again. Most tests shape a profile, pass
 * it to explore(), which waits until the trees are built, and then look at docks, actions and
 * views. Others go through loadProfileFile() or stop half way, to check what happens while the
 * file index or the tree build is still busy. A configuration directory, an in-process portal and
 * a timer that accepts the internal-directories dialog are set up once and shared by all tests,
 * while the window, its logic and its settings are made anew for each one. The sources, sessions
 * and profiles that tests write go into directories of their own.
 */
#include "profiler/mainwindow/lummaingui.h"

#include "common/config/kivconfig.h"
#include "common/config/saveable.h"
#include "common/editor/codeeditor.h"
#include "common/editor/editormanager.h"
#include "common/mainwindow/featuredockwidget.h"
#include "common/mainwindow/mainwindow.h"
#include "common/portal/portal.h"
#include "common/projectfiles/internaldirsdialog.h"
#include "common/projectfiles/projectfiles.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/projectfiles/projectfileslookups.h"
#include "common/projectfiles/sourcedirectoryselector.h"
#include "common/qshutdown/qshutdowngroup.h"
#include "common/tasks/progressobject.h"
#include "common/widgets/tests/modalanswer.h"
#include "profiler/categories/multisamplepsvmodelprogress.h"
#include "profiler/mainwindow/lineinformationwidget.h"
#include "profiler/mainwindow/loadlumfilepage.h"
#include "profiler/mainwindow/lumfilemenu.h"
#include "profiler/mainwindow/spetableswidget.h"
#include "profiler/session/lumargparser.h"
#include "profiler/session/lumworkflow.h"
#include "profiler/timelines/panel/multisamplepsvmodelprogresswidget.h"
#include "profiler/timelines/profilerdataselection.h"
#include "profiler/views/lumgpuparallelstackview.h"
#include "profiler/views/lumparallelstackview.h"
#include "shapedprofile.h"
#include "exampleprofiles/exampleaffinity.h"
#include "exampleprofiles/examplecommmatrix.h"
#include "exampleprofiles/examplempicalls.h"
#include "testing/copytree.h"
#include "testing/envsetting.h"
#include "testing/examplerecordings.h"
#include "testing/inprocessportal.h"
#include "testing/zorvaneglobalsfixture.h"

#include <QAction>
#include <QDir>
#include <QDomElement>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include "profiler/views/model/fileprofilemodel.h"

#include <QTreeView>
#include <QtTest>

#include <memory>

namespace {

// A session object that counts what it is given.
class Counted : public Saveable
{
public:
    // Making an object is enough for a session load to find it: the tests never hand one to the
    // window. The key "TestEarly" is matched by the element "testearly" in the file the test
    // writes, so the key's capitals do not appear there.
    Counted(const QString &key, LoadOrder order)
        : Saveable(key, order, true)
    {
    }
    // Each call adds one entry, so the size of "texts" tells how often the session was loaded and
    // its contents tell which element was passed. Returning true reports the load as successful.
    bool loadFromXml(const QDomElement &element, bool onlyAutoSave) override
    {
        texts.append(element.text());
        autoSaveOnly = onlyAutoSave;
        return true;
    }
    // Writes nothing, so these objects add no content of their own when the window saves a session
    // during a test.
    void saveToXml(QXmlStreamWriter &, bool) override { }

    QStringList texts;
    bool autoSaveOnly = false;
};

// Counts by exact title and skips boxes that are hidden. A box that has been closed but not yet
// deleted is still a child of the window and must not be counted.
int visibleBoxes(const QString &title)
{
    int count = 0;
    for (QMessageBox *box : MainWindow::getWindow()->findChildren<QMessageBox *>()) {
        if (box->isVisible() && box->windowTitle() == title)
            ++count;
    }
    return count;
}

// A source view with no more than the base editor's own behaviour.
class PlainEditor : public CodeEditor
{
public:
    explicit PlainEditor(EditorHost *host)
        : CodeEditor(host, true, nullptr, "plainEditor", false, nullptr)
    {
    }
    // The copy opens the same pair of paths: where the file lies on this machine and the name the
    // profile knows it by. It belongs to the parent it is given.
    CodeEditor *clone(QWidget *parent) override
    {
        auto *copy = new PlainEditor(mainGUI());
        copy->setParent(parent);
        copy->open(getLocalPath(), getDebugPath());
        return copy;
    }

protected:
    void jumpToIdentifier(const QString &) override { }
};

// Closes message boxes of any title. findChildren() returns a list of its own, so a box that goes
// away on closing does not disturb the loop's list.
void closeBoxes()
{
    for (QMessageBox *box : MainWindow::getWindow()->findChildren<QMessageBox *>())
        box->close();
}

// The title by which visibleBoxes() tells the instrumentation warning from other message boxes.
const QString pgiTitle = QStringLiteral("OpenMP Instrumentation");

// The report definitions every load reads, in the installation while this
// lives: without them a load's error ends the session a while later, under
// a test that works in the window for longer.
class ReportDefinitions
{
public:
    // Copies the definitions into the "yardsticks" folder of the given installation. A constructor
    // has no result to return, so a failed copy is kept in mLaidOut and each user checks laidOut()
    // before going on.
    explicit ReportDefinitions(const QString &installation)
        : mFolder(QDir(installation).filePath(QStringLiteral("yardsticks")))
        , mLaidOut(copyTree(QStringLiteral(YARDSTICKS_SOURCE_DIR), mFolder))
    {
    }
    // Takes the folder away again, so the tests that follow find the installation as it was
    // before.
    ~ReportDefinitions() { QDir(mFolder).removeRecursively(); }
    // A copy would remove the folder at its own end while the first object still stands for it, so
    // copying is ruled out.
    ReportDefinitions(const ReportDefinitions &) = delete;
    ReportDefinitions &operator=(const ReportDefinitions &) = delete;

    bool laidOut() const { return mLaidOut; }

private:
    // Has to stay declared before mLaidOut: members are initialised in the order of declaration,
    // and the copy that sets mLaidOut already reads this path.
    QString mFolder;
    bool mLaidOut;
};

} // namespace

class TestLUMMainGUIExplore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void exploreShowsTheDocksOfTheMode();
    void loadRoadEndsInTheExploreDisplay();
    void endOfExplorationWhileTheTreesAreBuilt_data();
    void endOfExplorationWhileTheTreesAreBuilt();
    void speTablesShowTheDockAndTheStatusLabel();
    void uncertainOmpDetectionEndsInTheOpenMPView();
    void pgiWarningOncePerEntry();
    void noPgiWarningWithRegions();
    void autoSavedSessionReadRemovedLoadedTwice();
    void badAutoSavedSessionLoadsNothing_data();
    void badAutoSavedSessionLoadsNothing();
    void treeProgressGoesToTheLoadPage();
    void treeProgressWindowOverTheMiddle();
    void viewModeActionOfTheShownModeChangesNothing();
    void internalDirsAskedOnceTheDisplayStands();
    void internalDirsNotAskedWithNothingToChoose();
    void noGpuHidesBothGpuDocks();
    void busyIndexBehindTheLoadPageIsWaitedFor();
    void pythonScriptIsLookedForBesideTheProfile();
    void sourcesAreLookedForBesideTheProfile_data();
    void sourcesAreLookedForBesideTheProfile();
    void commandLineSourceDirsFindTheSources();
    void quitKeepsASourceFoundWithBrowse();
    void cancelWhileTheIndexIsBusyEndsTheExploration();
    void gpuWithoutKernelsShowsTheEmptyLabel();
    void lineInformationDockWithLineMetrics_data();
    void lineInformationDockWithLineMetrics();
    void lineInformationFollowsTheSourceView();
    void sampledFilesHaveLineFigures();
    void selectionReadsTheSourcesOfTheProfile();
    void endOfExplorationTurnsTheProfileEntriesOff_data();
    void endOfExplorationTurnsTheProfileEntriesOff();
    void windowMenuOffersOnlyTheProfilesDocks_data();
    void windowMenuOffersOnlyTheProfilesDocks();

private:
    // Enters the explore phase with a profile that the caller keeps alive, and returns true once
    // the display stands and the trees are built.
    bool explore(ProfilerData *profile);
    // A new window logic over the main window, made and started as init()
    // makes it, reading the command line.
    void startLogic(const QStringList &arguments);
    // A profile of a C program whose main stands at line 2 of `source`
    // (the path the run recorded), run as `target`, saved at `path`.
    bool saveProfile(const QString &target, const QString &source, const QString &path);
    // The source view the window opens, once the index has looked for the
    // sources.
    CodeEditor *shownSource() const;
    // The auto-saved session of a program, by the name the window looks for.
    QString sessionFile(const QString &name) const
    {
        // The canonical form matches the path the window uses, even if the configuration directory
        // is reached through a symbolic link.
        const QString config = QFileInfo(mGlobals->localConfigDir()).canonicalFilePath();
        // Makes the folder as well, so a test can open the returned name for writing straight
        // away. mkpath() also succeeds when the folder is already there.
        QDir(config).mkpath(QStringLiteral("autosave"));
        return config + QStringLiteral("/autosave/") + name;
    }

    // Answers the internal-directories question the explore display asks
    // for a profile whose files are not found.
    QTimer mDialogCloser;
    int mDirsQuestions = 0;
    std::unique_ptr<ZorvaneGlobalsFixture> mGlobals;
    std::unique_ptr<QTemporaryDir> mConfigDir;
    std::unique_ptr<KIVConfig> mConfig;
    std::unique_ptr<LUMArgParser> mParser;
    std::unique_ptr<LUMMainGUI> mLogic;
    // A member and not a local in most tests, because the window logic works with a raw pointer to
    // it. It then outlives the test function, and cleanup() frees it after the logic is gone.
    std::unique_ptr<ProfilerData> mProfile;
};

// Runs once before the first test. What it sets up stays until the end of the run, unlike what
// init() makes.
void TestLUMMainGUIExplore::initTestCase()
{
    // The auto-saved sessions live in a configuration directory of the
    // test's own, read through the local portal.
    mGlobals = std::make_unique<ZorvaneGlobalsFixture>();
    QVERIFY(mGlobals->isValid());
    // A plain new is passed because the portal is taken over on success, and the check makes sure
    // that it was.
    QVERIFY(Portal::setLocalPortal(new InProcessPortal));
    // Looks every 20 ms for the internal-directories dialog and accepts it, so that tests which
    // are not about the question do not end up with it open. Tests about the dialog stop this
    // timer first and start it again at the end.
    mDialogCloser.setInterval(20);
    connect(&mDialogCloser, &QTimer::timeout, this, [this] {
        const auto dialogs = MainWindow::getWindow()->findChildren<InternalDirsDialog *>();
        for (InternalDirsDialog *dialog : dialogs) {
            // A dialog that has been answered can stay a child of the window until the event loop
            // deletes it. Checking the visibility keeps it from being answered a second time.
            if (dialog->isVisible()) {
                ++mDirsQuestions;
                dialog->done(QDialog::Accepted);
            }
        }
    });
    mDialogCloser.start();
    // Any of these set in the environment of whoever runs the tests could switch off the session
    // files that some tests rely on, so they are removed for this process.
    for (const char *name : {"KIV_DISABLE_AUTO_SESSIONS", "LUM_DISABLE_AUTO_SESSIONS",
                             "ZORVANE_DISABLE_AUTO_SESSIONS", "STRIX_DISABLE_AUTO_SESSIONS"})
        qunsetenv(name);
}

void TestLUMMainGUIExplore::init()
{
    mConfigDir = std::make_unique<QTemporaryDir>();
    mConfig = std::make_unique<KIVConfig>(mConfigDir->filePath(QStringLiteral("system")),
                                          mConfigDir->filePath(QStringLiteral("user")));
    // The plain start, with the program name and no options. Tests that need options take this
    // logic down and call startLogic() themselves.
    startLogic({QStringLiteral("strix")});
}

// Makes a parser and a window logic and returns when the logic has finished starting. An earlier
// logic has to be reset before this is called, because the first line replaces the parser it still
// points to; the tests that start a second time also destroy the main window first.
void TestLUMMainGUIExplore::startLogic(const QStringList &arguments)
{
    mParser = std::make_unique<LUMArgParser>(arguments, Platform::Other);
    mParser->parseAll();
    // Docks follow the user's visibility only in a window on screen.
    MainWindow::getWindow()->show();
    mLogic = std::make_unique<LUMMainGUI>(*MainWindow::getWindow(), mParser.get());
    // The spy is connected before init(), so the signal is counted whether it is emitted inside
    // that call or later from the event loop.
    QSignalSpy configured(mLogic.get(), &LUMMainGUI::loadProfilePhaseFinished);
    mLogic->init();
    QTRY_VERIFY(configured.count() > 0);
}

// Leaves the profile in mProfile, so the caller can either explore that object or load the file
// just written. Returns false when the folder cannot be made or the file cannot be written.
bool TestLUMMainGUIExplore::saveProfile(const QString &target, const QString &source,
                                        const QString &path)
{
    ProfileGenerator::Options options;
    options.target = target;
    options.stacks = QStringList {QStringLiteral("main@%1:2;work@%1:3").arg(source)};
    options.entries.insert(QStringLiteral("main"), BaseLUMPSVModelItem::Main);
    mProfile = ProfileGenerator::profile(options);
    // The folder is made first. Tests that put a source beside the profile count on this and open
    // their source file after this call.
    return QDir().mkpath(QFileInfo(path).path())
            && mProfile->writeToFile(path, ProfilerData::WriteSavedProfile);
}

// Gives null when no editor shows up or the index is still busy after 30 seconds, so callers have
// to check the result. The editor returned may still show the missing-source page.
CodeEditor *TestLUMMainGUIExplore::shownSource() const
{
    const ProjectFilesIndex *index = mLogic->getFileIndex();
    // Both conditions are needed: an editor can be open while the index is still searching, and
    // where its source lies is not settled until the search is over.
    if (!QTest::qWaitFor([&] { return mLogic->getActiveCodeEditor() && index && !index->isBusy(); },
                         30000))
        return nullptr;
    return mLogic->getActiveCodeEditor();
}

// Open message boxes are closed first, while the logic they were made for still exists. Then the
// logic goes, followed by the things it points to.
void TestLUMMainGUIExplore::cleanup()
{
    closeBoxes();
    mLogic.reset();
    // After the logic, whose selection and views may still point into this profile, and never
    // before it.
    mProfile.reset();
    MainWindow::destroyWindow();
    mParser.reset();
    mConfig.reset();
    mConfigDir.reset();
}

// The result is true if the window accepted the profile, the phase started exactly once and the
// tree build ended within the default time of qWaitFor(). Tests that want to look at the time
// between the call and the start call showExploreWidgets() themselves.
bool TestLUMMainGUIExplore::explore(ProfilerData *profile)
{
    QSignalSpy loaded(mLogic.get(), &LUMMainGUI::loadProfilePhaseFinished);
    QSignalSpy started(mLogic.get(), &LUMMainGUI::explorePhaseStarted);
    // Checks the order of the two signals: by the time the explore phase starts, the load phase
    // must have finished, and just once.
    connect(mLogic.get(), &LUMMainGUI::explorePhaseStarted, this,
            [&loaded] { QCOMPARE(loaded.count(), 1); });
    const bool shown = mLogic->showExploreWidgets(profile, nullptr);
    // The connected lambda refers to the local spy "loaded", which is gone when this function
    // returns, so the connection must not outlive it. It is also removed before the wait, which
    // has an early return.
    disconnect(mLogic.get(), &LUMMainGUI::explorePhaseStarted, this, nullptr);
    // The display stands before the trees, which a worker builds.
    if (!QTest::qWaitFor([this] { return !mLogic->profilerDataSelection()->isBuilding(); }))
        return false;
    return shown && started.count() == 1;
}

void TestLUMMainGUIExplore::exploreShowsTheDocksOfTheMode()
{
    mProfile = shapedProfile(ProfileShape());
    QVERIFY(explore(mProfile.get()));
    MainWindow *window = MainWindow::getWindow();
    QVERIFY(mLogic->inExplorePhase());
    QVERIFY(!mLogic->isWelcomePageShown());
    // The plain shape has a single thread, so the window chooses the main-thread mode by itself.
    QCOMPARE(mLogic->profilerDataSelection()->viewMode(), LUMViewMode::MainThreadOnly);

    const QList<QDockWidget *> shown {mLogic->functionsDock(), mLogic->libraryDock(),
                                      mLogic->mainThreadOnlyStacksDock(), mLogic->metricsDock()};
    for (QDockWidget *dock : shown) {
        QVERIFY2(window->isDockWidgetWanted(dock), qPrintable(dock->objectName()));
        QVERIFY2(dock->isEnabled(), qPrintable(dock->objectName()));
    }
    // One thread: the mode's dock alone is on among the stacks.
    QVERIFY(!mLogic->threadStacksDock()->isEnabled());
    QVERIFY(!mLogic->ompStacksDock()->isEnabled());
    QVERIFY(!window->isDockWidgetWanted(mLogic->ompRegionsDock()));
    // No footprint attribute: no regions.
    QVERIFY(!window->isDockWidgetWanted(mLogic->regionsDock()));
    // The action is a child of the window logic, not of the main window, and is found by its
    // object name. It must be hidden as well as disabled, so that the user sees no entry for
    // regions the profile does not have.
    auto *regionsAction = mLogic->findChild<QAction *>(
            QStringLiteral("LUMMainGUI::mRegionsViewEnabledAction"));
    QVERIFY(regionsAction);
    QVERIFY(!regionsAction->isVisible());
    QVERIFY(!regionsAction->isEnabled());
    QVERIFY(!window->isDockWidgetWanted(mLogic->speTablesWidget()));
    QVERIFY(!mLogic->speStatusLabel()->parentWidget());
    QVERIFY(window->isDockWidgetWanted(mLogic->ioDock()));
    QVERIFY(!mLogic->exploreWindowState().isEmpty());

    // The hottest frame of the first enabled stacks view is selected.
    QVERIFY(mLogic->mainThreadStacks()->currentIndex().isValid());
    // The thread stacks are off in this mode, so that view gets no current row.
    QVERIFY(!mLogic->pthreadStacks()->currentIndex().isValid());

    // With true the profile is let go, as on closing it. Tests that pass false enter the phase
    // again with the same profile.
    mLogic->endExplorePhase(true);
    QVERIFY(!mLogic->inExplorePhase());
    QVERIFY(!mLogic->functionsDock()->isVisible());
}

void TestLUMMainGUIExplore::endOfExplorationWhileTheTreesAreBuilt_data()
{
    // The number of psvDataChanged signals the test lets pass before it ends the exploration: 0
    // ends it before any view has a tree, 1 ends it after the first tree was announced.
    QTest::addColumn<int>("stagesFirst");
    QTest::newRow("as the display stands") << 0;
    QTest::newRow("while the views get the trees") << 1;
}

void TestLUMMainGUIExplore::endOfExplorationWhileTheTreesAreBuilt()
{
    QFETCH(int, stagesFirst);
    ProfileShape shape;
    // Enough samples that the build is still running when the end comes. The lambda below checks
    // this, as a finished build would make the test say nothing.
    shape.samples = 200;
    const std::unique_ptr<ProfilerData> saved = shapedProfile(shape);
    const QString file = mConfigDir->filePath(QStringLiteral("run.lum"));
    QVERIFY(saved->writeToFile(file, ProfilerData::WriteSavedProfile));
    QSignalSpy started(mLogic.get(), &LUMMainGUI::explorePhaseStarted);
    QSignalSpy finished(mLogic.get(), &LUMMainGUI::explorePhaseFinished);
    ProfilerDataSelection *selection = mLogic->profilerDataSelection();
    QSignalSpy psv(selection, &ProfilerDataSelection::psvDataChanged);
    // Ended as the display stands, or in the turn after the first stage.
    bool ended = false;
    // Stays at -1 if the lambda never gets as far as counting, a value that matches neither row.
    int stagesSeen = -1;
    const auto end = [&] {
        // psvDataChanged can come more than once and each signal queues a call, so the flag is set
        // and tested in one step and the exploration is ended once.
        if (std::exchange(ended, true))
            return;
        QVERIFY(selection->isBuilding());
        stagesSeen = psv.count();
        // The state machine takes the build before the profile goes.
        mLogic->endExplorePhase(true);
    };
    connect(mLogic.get(), &LUMMainGUI::explorePhaseStarted, this, [&] {
        // Signals from before the display stood are dropped, so the count taken in "end" is the
        // number of stages since then.
        psv.clear();
        if (!stagesFirst) {
            // The zero timer puts the end into the next turn of the event loop. Ending the phase
            // inside its own start signal would pull the display down while it is still being
            // announced.
            QTimer::singleShot(0, this, end);
            return;
        }
        connect(selection, &ProfilerDataSelection::psvDataChanged, this,
                [&] { QTimer::singleShot(0, this, end); });
    });
    QVERIFY(mLogic->loadProfileFile(file, QString()));
    QTRY_VERIFY_WITH_TIMEOUT(ended, 20000);
    // The lambdas refer to locals of this function. They are cut off as soon as the phase has
    // ended; the signal spies are receivers of their own and go on counting.
    disconnect(selection, nullptr, this, nullptr);
    disconnect(mLogic.get(), &LUMMainGUI::explorePhaseStarted, this, nullptr);
    QCOMPARE(started.count(), 1);
    // Confirms that the end came at the moment the row asks for, since otherwise both rows might
    // have tested the same thing.
    QCOMPARE(stagesSeen, stagesFirst);
    QCOMPARE(finished.count(), 1);
    QVERIFY(!selection->isBuilding());
    QVERIFY(!mLogic->inExplorePhase());
    QVERIFY(mLogic->welcomeStack()->isVisible());
    // The selection lets go of the profile a little later than the phase ends, so this is retried,
    // while the checks above must hold at once.
    QTRY_VERIFY(!selection->currentProfilerData());
    QVERIFY(!mLogic->getWorkflow()->getCurrentProfilerData());
    // Nothing of the build arrives later.
    const int stagesAtTheEnd = psv.count();
    // Gives a result that a worker might still have queued the time to arrive. A late one would
    // show up as one more psvDataChanged signal.
    QTest::qWait(100);
    QVERIFY(!selection->isBuilding());
    QCOMPARE(psv.count(), stagesAtTheEnd);
}

void TestLUMMainGUIExplore::loadRoadEndsInTheExploreDisplay()
{
    const std::unique_ptr<ProfilerData> saved = shapedProfile(ProfileShape());
    const QString file = mConfigDir->filePath(QStringLiteral("run.lum"));
    QVERIFY(saved->writeToFile(file, ProfilerData::WriteSavedProfile));

    QSignalSpy pageShown(mLogic.get(), &LUMMainGUI::loadProfilePhaseStarted);
    QSignalSpy started(mLogic.get(), &LUMMainGUI::explorePhaseStarted);
    // The display stands while a worker builds the trees.
    bool buildingAtStart = false;
    // Noted inside the signal, because the worker may well have finished by the time the waiting
    // test looks again.
    connect(mLogic.get(), &LUMMainGUI::explorePhaseStarted, this, [&] {
        buildingAtStart = mLogic->profilerDataSelection()->isBuilding();
    });
    QVERIFY(mLogic->loadProfileFile(file, QString()));
    QCOMPARE(pageShown.count(), 1);
    QVERIFY(mLogic->loadLumFilePage());
    // One load at a time.
    QVERIFY(!mLogic->loadProfileFile(file, QString()));
    // The file is read in the background and the phase starts from the event loop, so the test
    // allows 20 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 20000);
    QVERIFY(!mLogic->loadLumFilePage());
    QVERIFY(mLogic->inExplorePhase());
    const ProfilerData *explored = mLogic->profilerDataSelection()->currentProfilerData();
    QVERIFY(explored);
    QCOMPARE(explored->target(), QStringLiteral("/work/a.out"));
    disconnect(mLogic.get(), &LUMMainGUI::explorePhaseStarted, this, nullptr);
    QVERIFY(buildingAtStart);
    // The hottest frame once the trees are in.
    QTRY_VERIFY(!mLogic->profilerDataSelection()->isBuilding());
    QTRY_VERIFY(mLogic->mainThreadStacks()->currentIndex().isValid());
    QVERIFY(mLogic->functionsDock()->isVisible());
    // A picture of the display for a person to look at, when asked.
    const QString grabs = qEnvironmentVariable("STRIX_GRAB_DIR");
    // Does nothing unless the variable names a folder. The short wait lets the resized window lay
    // itself out before the picture is taken.
    if (!grabs.isEmpty()) {
        MainWindow::getWindow()->resize(1400, 900);
        QTest::qWait(50);
        MainWindow::getWindow()->grab().save(grabs + QStringLiteral("/lummainguiexplore.png"));
    }

    // Closed: the welcome stack returns and the profile is let go.
    mLogic->endExplorePhase(true);
    QVERIFY(!mLogic->inExplorePhase());
    QVERIFY(!mLogic->profilerDataSelection()->currentProfilerData());
    QVERIFY(mLogic->welcomeStack()->isVisible());
}

void TestLUMMainGUIExplore::speTablesShowTheDockAndTheStatusLabel()
{
    mProfile = shapedProfile(ProfileShape());
    // The table goes into the profile before the phase starts, because the window decides on entry
    // which docks to show.
    mProfile->appendSpePositionMetricTables(
            PositionMetricTable(0, QStringLiteral("spe_loads"), QStringLiteral("Loads"),
                                QStringLiteral("Load latency"), QString()));
    QVERIFY(explore(mProfile.get()));
    QVERIFY(MainWindow::getWindow()->isDockWidgetWanted(mLogic->speTablesWidget()));
    QLabel *label = mLogic->speStatusLabel();
    // A label without a parent is not shown anywhere. Entering the phase with SPE tables puts it
    // into the status bar, while a profile without them leaves it parentless.
    QCOMPARE(label->parentWidget(), static_cast<QWidget *>(MainWindow::getWindow()->statusBar()));
    QVERIFY(!label->isHidden());
    // The main-thread view says the SPE data covers every thread.
    QVERIFY(!mLogic->speTablesWidget()->mainThreadMessage()->isHidden());

    mLogic->endExplorePhase(true);
    // The pointer taken earlier is still used here: the label is hidden at the end of the phase
    // and not deleted, so it can serve the next profile.
    QVERIFY(label->isHidden());
}

void TestLUMMainGUIExplore::uncertainOmpDetectionEndsInTheOpenMPView()
{
    ProfileShape shape;
    // The name main._omp_fn.0 has the form GCC gives to the body of a parallel region that it
    // moves into a function of its own. The flag set below leaves open whether there are regions,
    // and the stacks have to settle it.
    shape.stacks = QStringList {QStringLiteral("main@a.c:3;main._omp_fn.0@a.c:10;work@a.c:12")};
    shape.threadsPerRank = 2;
    shape.ompRegions = ProfilerData::OmpRegionsUncertain;
    mProfile = shapedProfile(shape);
    QVERIFY(explore(mProfile.get()));
    QVERIFY(mLogic->profilerDataSelection()->hasOmpRegionsInAnySample());
    // Two threads alone would lead to the Threads mode, as other tests here show. Finding a region
    // makes the window choose the OpenMP mode instead.
    QCOMPARE(mLogic->profilerDataSelection()->viewMode(), LUMViewMode::OpenMP);
    QVERIFY(mLogic->ompStacksDock()->isEnabled());
    QVERIFY(mLogic->ompRegionsDock()->isEnabled());
    QVERIFY(!mLogic->mainThreadOnlyStacksDock()->isEnabled());
    QVERIFY(mLogic->ompStacks()->currentIndex().isValid());
}

void TestLUMMainGUIExplore::pgiWarningOncePerEntry()
{
    ProfileShape shape;
    // A call into the OpenMP runtime but no region: the profile uses OpenMP, yet there is nothing
    // to show in the regions view. Together with the PGI runtime this is the case the warning is
    // for.
    shape.stacks = QStringList {QStringLiteral("main@a.c:3;__kmpc_barrier")};
    shape.threadsPerRank = 2;
    shape.ompRuntimes = {OmpRuntime::PGI};
    mProfile = shapedProfile(shape);
    QVERIFY(explore(mProfile.get()));
    QVERIFY(mLogic->profilerDataSelection()->hasOmpInAnySample());
    QVERIFY(!mLogic->profilerDataSelection()->hasOmpRegionsInAnySample());
    // The box may come up after explore() has returned, so the count is retried until it is 1.
    QTRY_COMPARE(visibleBoxes(pgiTitle), 1);
    closeBoxes();
    QTRY_COMPARE(visibleBoxes(pgiTitle), 0);

    // A second entry warns again, once.
    mLogic->endExplorePhase(false);
    QVERIFY(explore(mProfile.get()));
    // explore() was given the same profile object as before, so the warning belongs to the entry
    // into the phase and not to the profile.
    QTRY_COMPARE(visibleBoxes(pgiTitle), 1);
}

void TestLUMMainGUIExplore::noPgiWarningWithRegions()
{
    ProfileShape shape;
    shape.stacks = QStringList {QStringLiteral("main@a.c:3;main._omp_fn.0@a.c:10;work@a.c:12")};
    shape.threadsPerRank = 2;
    shape.ompRegions = ProfilerData::OmpRegionsUncertain;
    // The same runtime as in the warning test, but here the stacks hold a region, so there is
    // nothing to warn about. The two tests together show that the runtime alone does not raise the
    // box.
    shape.ompRuntimes = {OmpRuntime::PGI};
    mProfile = shapedProfile(shape);
    QVERIFY(explore(mProfile.get()));
    QCOMPARE(visibleBoxes(pgiTitle), 0);
}

void TestLUMMainGUIExplore::autoSavedSessionReadRemovedLoadedTwice()
{
    // The two objects have to exist before explore(), because the session is loaded while the
    // phase is entered. One is loaded early and one late, so each must get its own element from
    // the single file.
    Counted early(QStringLiteral("TestEarly"), Saveable::LoadEarly);
    Counted late(QStringLiteral("TestLate"), Saveable::LoadLate);
    ProfileShape shape;
    shape.target = QStringLiteral("/work/session/prog");
    mProfile = shapedProfile(shape);
    // The name has to be exactly the one the window works out for the target set above. With any
    // other name the file would stay unread, and the checks for the texts and for its removal
    // would both fail.
    const QString name = sessionFile(QStringLiteral("prog-uhsnxe-lum"));
    {
        // The inner block closes the file, which writes out what is buffered, before the window
        // reads it.
        QFile file(name);
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(name));
        file.write("<?xml version=\"1.0\"?>\n<session><testearly>e</testearly>"
                   "<testlate>l</testlate></session>\n");
    }
    QVERIFY(explore(mProfile.get()));
    QCOMPARE(early.texts, QStringList {QStringLiteral("e")});
    QCOMPARE(late.texts, QStringList {QStringLiteral("l")});
    // The object is told that it is being loaded from an auto-saved session and not from one the
    // user opened.
    QVERIFY(early.autoSaveOnly);
    // The file is removed once it has been read, so an old session does not come back on a later
    // entry.
    QVERIFY(!QFile::exists(name));

    // Read once: with nothing saved since (the window saves its session as
    // the user works, unless auto sessions are off), the next entry finds
    // nothing.
    const EnvSetting noAutoSessions("STRIX_DISABLE_AUTO_SESSIONS", "1");
    mLogic->endExplorePhase(false);
    QVERIFY(explore(mProfile.get()));
    // The size is still 1 from the first entry: no second load has reached the object.
    QCOMPARE(early.texts.size(), 1);
}

void TestLUMMainGUIExplore::badAutoSavedSessionLoadsNothing_data()
{
    // Neither content is a well-formed XML document, as both lack a root element. The first also
    // covers a file that was created but never filled.
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not xml") << QByteArray("session of a kind");
}

void TestLUMMainGUIExplore::badAutoSavedSessionLoadsNothing()
{
    QFETCH(QByteArray, content);
    Counted early(QStringLiteral("TestEarly"), Saveable::LoadEarly);
    ProfileShape shape;
    shape.target = QStringLiteral("/work/session/bad");
    mProfile = shapedProfile(shape);
    const QString name = sessionFile(QStringLiteral("bad-llsif1-lum"));
    {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QVERIFY(explore(mProfile.get()));
    // The object got no call at all, not even one with an empty text, since that would have added
    // an entry.
    QVERIFY(early.texts.isEmpty());
    // The unreadable file is removed too, so it is not tried again each time the program is
    // profiled.
    QVERIFY(!QFile::exists(name));
}

void TestLUMMainGUIExplore::treeProgressGoesToTheLoadPage()
{
    ProgressObject loading(QStringLiteral("Loading"), QStringLiteral("Loading run.lum"));
    // Emitting the workflow's signal puts the load page up without a file being loaded. The page
    // works with the local progress object, which therefore has to live as long as the page does.
    emit mLogic->getWorkflow()->loadingFile(&loading, nullptr);
    LoadLumFilePage *page = mLogic->loadLumFilePage();
    QVERIFY(page);
    MultiSamplePSVModelProgress progress;
    mLogic->showMultiSamplePSVModelProgressWidget(&progress, nullptr);
    // The progress is shown on the page, so no separate progress window may appear.
    QVERIFY(!MainWindow::getWindow()->findChild<MultiSamplePSVModelProgressWidget *>());
    // The page's Cancel reaches the build.
    page->cancel();
    QVERIFY(progress.isCancelled());
    // Takes the page down while the two local progress objects still exist. They are destroyed
    // when the function returns.
    mLogic->clearWidgets();
}

void TestLUMMainGUIExplore::treeProgressWindowOverTheMiddle()
{
    MainWindow *window = MainWindow::getWindow();
    // With no progress object there is nothing to show, and the call must return without making a
    // widget.
    mLogic->showMultiSamplePSVModelProgressWidget(nullptr, nullptr);
    QVERIFY(!window->findChild<MultiSamplePSVModelProgressWidget *>());

    // A fixed position and size, so the middle of the window is known and does not depend on what
    // the platform chooses.
    window->setGeometry(100, 80, 1000, 700);
    auto progress = std::make_unique<MultiSamplePSVModelProgress>();
    mLogic->showMultiSamplePSVModelProgressWidget(progress.get(), nullptr);
    QPointer<MultiSamplePSVModelProgressWidget> widget
            = window->findChild<MultiSamplePSVModelProgressWidget *>();
    QVERIFY(widget);
    // The frame is used because it includes the title bar and borders. QRect::right() is left +
    // width - 1: for a frame from 100 with a width of 1000 it is 1099, so a widget 300 wide lands
    // at (100 + 1099 - 300) / 2 = 449, rounded down.
    const QRect frame = window->frameGeometry();
    QCOMPARE(widget->pos(), QPoint((frame.left() + frame.right() - widget->width()) / 2,
                                   (frame.top() + frame.bottom() - widget->height()) / 2));
    // Gone with its build.
    progress.reset();
    // The progress object is destroyed first. The widget then goes through the event loop, so the
    // pointer is watched until it turns null.
    widget->maybeDeleteLater();
    QTRY_VERIFY(!widget);
}

void TestLUMMainGUIExplore::viewModeActionOfTheShownModeChangesNothing()
{
    ProfileShape shape;
    shape.threadsPerRank = 2;
    mProfile = shapedProfile(shape);
    QVERIFY(explore(mProfile.get()));
    auto *threads = mLogic->findChild<QAction *>(QStringLiteral("LUMMainGUI::mThreadsViewAction"));
    // trigger() does nothing on a disabled action, so this is checked first; the test would
    // otherwise fail later for a reason that is hard to see.
    QVERIFY(threads && threads->isEnabled());
    threads->trigger();
    QCOMPARE(mLogic->profilerDataSelection()->viewMode(), LUMViewMode::Threads);
    QVERIFY(mLogic->threadStacksDock()->isEnabled());
    // Again: nothing changes, the summary line is not rebuilt.
    mLogic->summaryBarText()->setText(QStringLiteral("kept"));
    // The marker text set before this would be overwritten if the summary were built again, so
    // finding it unchanged shows that choosing the current mode did no work.
    threads->trigger();
    QCOMPARE(mLogic->summaryBarText()->text(), QStringLiteral("kept"));
    auto *main = mLogic->findChild<QAction *>(QStringLiteral("LUMMainGUI::mMainThreadOnlyAction"));
    main->trigger();
    QCOMPARE(mLogic->profilerDataSelection()->viewMode(), LUMViewMode::MainThreadOnly);
    // The counterpart: a real change of mode does replace the marker, which proves that the check
    // above could have failed.
    QVERIFY(mLogic->summaryBarText()->text() != QStringLiteral("kept"));
}

void TestLUMMainGUIExplore::internalDirsAskedOnceTheDisplayStands()
{
    // Sources away from the program, which the automatic choice leaves out:
    // the user has a directory to tick.
    mConfig->setInternalDirsMode(KIVConfig::InternalDirsAutoNone);
    ProfileShape shape;
    shape.stacks = QStringList {QStringLiteral("main@/srv/build/a.c:3;solve@/srv/build/a.c:20")};
    shape.target = QStringLiteral("/opt/app/a.out");
    mProfile = shapedProfile(shape);
    mDirsQuestions = 0;
    // The timer would accept the dialog within 20 ms, before the test could look at it.
    mDialogCloser.stop();
    QSignalSpy started(mLogic.get(), &LUMMainGUI::explorePhaseStarted);
    QVERIFY(explore(mProfile.get()));
    // Asked once the display stands, without waiting for the answer.
    auto *dialog = MainWindow::getWindow()->findChild<InternalDirsDialog *>(
            QStringLiteral("LUMMainGUI::internalDirsDialog"));
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    auto *tree = dialog->findChild<QTreeView *>();
    QVERIFY(tree && tree->model());
    // The tree must have rows, as the question makes sense only when there is a directory to
    // choose.
    QVERIFY(tree->model()->rowCount() > 0);
    QCOMPARE(started.count(), 1);
    // Watches the dialog so that the test can tell when it has been deleted after the answer. The
    // timer starts again after that, for the tests that follow.
    QPointer<InternalDirsDialog> open = dialog;
    dialog->done(QDialog::Accepted);
    QTRY_VERIFY(!open);
    mDialogCloser.start();
}

void TestLUMMainGUIExplore::internalDirsNotAskedWithNothingToChoose()
{
    // Sources known by a bare name only give the index no directory.
    mProfile = shapedProfile(ProfileShape());
    mDirsQuestions = 0;
    // With the timer running, a dialog that came up by mistake would be accepted and might be gone
    // before the loop below could find it.
    mDialogCloser.stop();
    QSignalSpy started(mLogic.get(), &LUMMainGUI::explorePhaseStarted);
    QVERIFY(explore(mProfile.get()));
    QCOMPARE(started.count(), 1);
    // Looks at visibility and not at existence, so a dialog that was made but never shown does not
    // fail the test.
    for (InternalDirsDialog *dialog : MainWindow::getWindow()->findChildren<InternalDirsDialog *>())
        QVERIFY(!dialog->isVisible());
    mDialogCloser.start();
}

void TestLUMMainGUIExplore::noGpuHidesBothGpuDocks()
{
    mProfile = shapedProfile(ProfileShape());
    QVERIFY(explore(mProfile.get()));
    QVERIFY(!MainWindow::getWindow()->isDockWidgetWanted(mLogic->gpuKernelsDock()));
    QVERIFY(!MainWindow::getWindow()->isDockWidgetWanted(mLogic->gpuMemoryTransfersDock()));
    QVERIFY(!mLogic->gpuKernelsDock()->isEnabled());
    // The dock still holds the real GPU view. For a GPU profile without kernels a label takes its
    // place, as the next GPU test checks.
    QCOMPARE(mLogic->gpuKernelsDock()->widget(), static_cast<QWidget *>(mLogic->gpuStacks()));
}

void TestLUMMainGUIExplore::gpuWithoutKernelsShowsTheEmptyLabel()
{
    ProfileShape shape;
    // The shape says that a GPU was profiled but adds no kernels, so the dock is shown and has to
    // explain why it is empty.
    shape.gpu = true;
    mProfile = shapedProfile(shape);
    QVERIFY(explore(mProfile.get()));
    FeatureDockWidget *dock = mLogic->gpuKernelsDock();
    QCOMPARE(dock->objectName(), QStringLiteral("mGpuPSVDockWidget"));
    QCOMPARE(dock->windowTitle(), QStringLiteral("GPU Kernels"));
    QVERIFY(MainWindow::getWindow()->isDockWidgetWanted(dock));
    QVERIFY(dock->isEnabled());
    // The cast gives null if the dock still holds the stack view, so this line checks that the
    // label has taken its place.
    auto *label = qobject_cast<QLabel *>(dock->widget());
    QVERIFY(label);
    QCOMPARE(label->objectName(), QStringLiteral("mGpuPSVDockWidgetEmptyLabel"));
    QCOMPARE(label->text(), QStringLiteral("No GPU kernels were recorded.\n Note that very short "
                                           "running kernels may not be profiled."));
    QVERIFY(label->wordWrap());
    QCOMPARE(label->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
    QVERIFY(!mLogic->gpuStacks()->isEnabled());
    // Memory-copy analysis was off: that dock stays hidden.
    QVERIFY(!MainWindow::getWindow()->isDockWidgetWanted(mLogic->gpuMemoryTransfersDock()));

    // A second entry keeps one label, not a pile of them.
    QPointer<QLabel> first = label;
    mLogic->endExplorePhase(false);
    QVERIFY(explore(mProfile.get()));
    // The label of the first entry is watched until it is destroyed. Just then does the count
    // below show that one label is left, the one from the second entry.
    QTRY_VERIFY(!first);
    QCOMPARE(dock->findChildren<QLabel *>(QStringLiteral("mGpuPSVDockWidgetEmptyLabel")).size(), 1);
}

void TestLUMMainGUIExplore::busyIndexBehindTheLoadPageIsWaitedFor()
{
    ProgressObject loading(QStringLiteral("Loading"), QStringLiteral("Loading run.lum"));
    // Puts the load page up, as a real load would. The wait for the index that this test looks at
    // takes place behind that page.
    emit mLogic->getWorkflow()->loadingFile(&loading, nullptr);
    QPointer<LoadLumFilePage> page = mLogic->loadLumFilePage();
    QVERIFY(page);
    mProfile = shapedProfile(ProfileShape());
    QSignalSpy started(mLogic.get(), &LUMMainGUI::explorePhaseStarted);
    // explore() would wait for the trees and hide the moment that matters here: the call has
    // returned, the index is busy and the phase has not started.
    QVERIFY(mLogic->showExploreWidgets(mProfile.get(), nullptr));
    QVERIFY(mLogic->getFileIndex()->isBusy());
    // The set-up waits on timer ticks, the event loop running.
    QCOMPARE(started.count(), 0);
    QTRY_COMPARE(started.count(), 1);
    // The page has done its work once the phase starts, so the window must have deleted it by
    // then.
    QVERIFY(!page);
    QVERIFY(mLogic->inExplorePhase());
}

// A Python run names its script as it was started, relative to the folder
// it ran in, where its profile is saved: opened from anywhere, the profile
// finds the script beside it.
void TestLUMMainGUIExplore::pythonScriptIsLookedForBesideTheProfile()
{
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("run.py"));
    QFile source(script);
    QVERIFY(source.open(QIODevice::WriteOnly));
    source.write("import sys\nprint(1)\n");
    // Closed before the profile is explored, so the whole script is on disk when the index looks
    // for it.
    source.close();
    ProfileGenerator::Options options;
    options.target = QStringLiteral("/usr/bin/python3");
    // The stack below names the script with the very same string. The lookup at the end uses this
    // recorded spelling as its key, leading dots included.
    options.pythonRootScript = QStringLiteral("././run.py");
    options.stacks = QStringList {QStringLiteral("main@././run.py:2")};
    mProfile = ProfileGenerator::profile(options);
    // Writing the profile gives it a place, and that folder is where the script lies. The same
    // object is explored afterwards without being read back.
    QVERIFY(mProfile->writeToFile(dir.filePath(QStringLiteral("run.lum")),
                                  ProfilerData::WriteSavedProfile));
    QVERIFY(explore(mProfile.get()));
    ProjectFilesIndex *index = mLogic->getFileIndex();
    QVERIFY(index);
    // The index works in the background, so the lookup is repeated until it gives the script's
    // full path.
    QTRY_COMPARE(index->lookups().localPath(QStringLiteral("././run.py")), script);
}

void TestLUMMainGUIExplore::sourcesAreLookedForBesideTheProfile_data()
{
    QTest::addColumn<QString>("recorded");
    // As a build that ran in the profile's folder names it.
    QTest::newRow("relative") << QStringLiteral("prog.c");
    // Moved with its profile from where the run had it.
    QTest::newRow("moved") << QStringLiteral("/nowhere/src/prog.c");
}

// A source the profile names relatively, or that is gone from where it
// names it, is found beside the profile, though its program's folder does
// not hold it.
void TestLUMMainGUIExplore::sourcesAreLookedForBesideTheProfile()
{
    QFETCH(QString, recorded);
    const ReportDefinitions definitions(mGlobals->installPath());
    QVERIFY(definitions.laidOut());
    // The program's folder is "bin", while the profile and the source share "runs". A search that
    // looked just beside the program would therefore not find the source.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("bin")));
    const QString source = dir.filePath(QStringLiteral("runs/prog.c"));
    // Also makes the "runs" folder, which has to exist before the source file can be opened in it
    // below.
    QVERIFY(saveProfile(dir.filePath(QStringLiteral("bin/prog")), recorded,
                        dir.filePath(QStringLiteral("runs/run.lum"))));
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("int main() {\n    return work();\n}\n");
    file.close();
    QVERIFY(explore(mProfile.get()));
    // Guarded, because the window may close or replace the editor while the test waits. The
    // waiting condition tests the pointer before using it.
    const QPointer<CodeEditor> editor = shownSource();
    QVERIFY(editor);
    // Opened again on what the search found.
    QTRY_VERIFY2_WITH_TIMEOUT(editor && !editor->isMissingLocal(),
                              qPrintable(editor ? editor->getDebugPath() : QString()), 30000);
    QCOMPARE(editor->getLocalPath(), source);
    // The index answers for the name as it was recorded, so the other users of the lookup find the
    // same file as the editor.
    QCOMPARE(mLogic->getFileIndex()->lookups().localPath(recorded), source);
}

// The command line's source directories are where a profile opened
// without a debugging session looks for its sources too, and the Project
// Files' source directories list them.
void TestLUMMainGUIExplore::commandLineSourceDirsFindTheSources()
{
    const ReportDefinitions definitions(mGlobals->installPath());
    QVERIFY(definitions.laidOut());
    QTemporaryDir dir;
    // The sources lie neither beside the program in "bin" nor beside the profile in "runs", so the
    // command-line option is the one thing that leads to them.
    const QString sources = dir.filePath(QStringLiteral("sources"));
    QVERIFY(QDir().mkpath(sources));
    const QString source = sources + QStringLiteral("/prog.c");
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("int main() {\n    return work();\n}\n");
    file.close();
    QVERIFY(saveProfile(dir.filePath(QStringLiteral("bin/prog")),
                        QStringLiteral("/nowhere/src/prog.c"),
                        dir.filePath(QStringLiteral("runs/run.lum"))));
    // init() has started a logic without the option. It has to go before startLogic() replaces the
    // parser it points to, and the window goes with it so that the second start begins clean.
    mLogic.reset();
    MainWindow::destroyWindow();
    startLogic({QStringLiteral("strix"), QStringLiteral("--source-dirs=") + sources});
    QVERIFY(explore(mProfile.get()));
    const QPointer<CodeEditor> editor = shownSource();
    QVERIFY(editor);
    const ProjectFilesIndex *index = mLogic->getFileIndex();
    // On a timeout the message lists the name that was sought and the directories the index knew,
    // which tells a missing directory from a search that did not reach it.
    QTRY_VERIFY2_WITH_TIMEOUT(editor && !editor->isMissingLocal(),
                              qPrintable(QStringLiteral("%1 not found in %2 (listed: %3)")
                                                 .arg(editor ? editor->getDebugPath() : QString(),
                                                      index->getSourceDirs().join(QLatin1Char(',')),
                                                      index->getManualSourceDirs().join(
                                                              QLatin1Char(',')))),
                              30000);
    QCOMPARE(editor->getLocalPath(), source);

    QStringList listed;
    // Set up before the click, because the selector runs modally: clickedAddSourceDirectory() does
    // not return until the dialog is closed. Rejecting it reads the list without changing it.
    answerNextModal<SourceDirectorySelector>(this, [&listed](SourceDirectorySelector *selector) {
        listed = selector->getDirectories();
        selector->reject();
    });
    QVERIFY(mLogic->getProjectFiles());
    mLogic->getProjectFiles()->clickedAddSourceDirectory();
    // Exactly one entry is expected, the directory from the command line.
    QCOMPARE(listed, QStringList {sources});

    // And for the next profile, after Close Profile.
    mLogic->endExplorePhase(true);
    // The profile is explored again after its closing let go of it, so the directory must be
    // remembered apart from the profile that was open.
    QVERIFY(explore(mProfile.get()));
    const QPointer<CodeEditor> again = shownSource();
    QVERIFY(again);
    QTRY_VERIFY2_WITH_TIMEOUT(again && !again->isMissingLocal(),
                              qPrintable(again ? again->getDebugPath() : QString()), 30000);
    QCOMPARE(again->getLocalPath(), source);
}

// A source found with Browse... on the missing-source page is found again
// when the program is started anew after File > Quit, as after Close
// Profile.
void TestLUMMainGUIExplore::quitKeepsASourceFoundWithBrowse()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("elsewhere/prog.c"));
    QVERIFY(QDir().mkpath(QFileInfo(source).path()));
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("int main() {\n    return work();\n}\n");
    file.close();
    // Kept in a variable because the second start loads the profile from this file, as a user
    // would, and not from the object in memory.
    const QString profile = dir.filePath(QStringLiteral("runs/run.lum"));
    QVERIFY(saveProfile(dir.filePath(QStringLiteral("bin/prog")),
                        QStringLiteral("/nowhere/src/prog.c"), profile));
    const ReportDefinitions definitions(mGlobals->installPath());
    QVERIFY(definitions.laidOut());
    // The File menu with its quit action comes with the menu bar, and init() of the test does not
    // make it.
    mLogic->initMenuBar();
    QVERIFY(explore(mProfile.get()));
    QPointer<CodeEditor> editor = shownSource();
    QVERIFY(editor);
    // Makes sure the source is really missing at first. If an automatic search had found it, the
    // rest would not show that the user's choice was remembered.
    QVERIFY(editor->isMissingLocal());
    auto *browse = editor->findChild<QPushButton *>(QStringLiteral("browsePushButton"));
    QVERIFY(browse);
    // The handler is registered before the button is clicked, since the file dialog is modal and
    // click() would not return until someone answers it.
    answerNextModal<QFileDialog>(this, [&source](QFileDialog *dialog) {
        chooseFileInDialog(dialog, source);
        // accept() is protected in QFileDialog but public in QDialog, so it is called through the
        // base class.
        static_cast<QDialog *>(dialog)->accept();
    });
    browse->click();
    QTRY_VERIFY_WITH_TIMEOUT(editor && !editor->isMissingLocal(), 30000);
    QCOMPARE(editor->getLocalPath(), source);

    // File > Quit, then the program's end as its event loop returns.
    QVERIFY(mLogic->lumFileMenu());
    mLogic->lumFileMenu()->quitAction()->trigger();
    // Plays the part of the end of the program: the logic is shut down as a member of the group,
    // and the test waits until the group reports that it is done.
    QShutdownGroup group;
    group.add(mLogic.get());
    // The signal has more than one overload, and qOverload<>() picks the one without arguments.
    QSignalSpy finished(&group, qOverload<>(&QShutdownGroup::shutdownFinished));
    group.shutdownOnce(false);
    QTRY_VERIFY(!finished.isEmpty());
    // Only the logic, the profile and the window go. The configuration objects and their
    // directories stay, so what the first run stored is there for the second, as on a user's
    // machine.
    mLogic.reset();
    mProfile.reset();
    MainWindow::destroyWindow();

    // Started again, the same profile opens on the source found before.
    startLogic({QStringLiteral("strix")});
    QVERIFY(mLogic->loadProfileFile(profile, QString()));
    // Waits for the start of the phase and the end of the tree build together, which explore()
    // does for the tests that do not load a file.
    QTRY_VERIFY_WITH_TIMEOUT(mLogic->inExplorePhase()
                                     && !mLogic->profilerDataSelection()->isBuilding(),
                             20000);
    editor = shownSource();
    QVERIFY(editor);
    QTRY_VERIFY2_WITH_TIMEOUT(editor && !editor->isMissingLocal(),
                              qPrintable(editor ? editor->getDebugPath() : QString()), 30000);
    QCOMPARE(editor->getLocalPath(), source);
}

void TestLUMMainGUIExplore::cancelWhileTheIndexIsBusyEndsTheExploration()
{
    ProgressObject loading(QStringLiteral("Loading"), QStringLiteral("Loading run.lum"));
    emit mLogic->getWorkflow()->loadingFile(&loading, nullptr);
    LoadLumFilePage *page = mLogic->loadLumFilePage();
    mProfile = shapedProfile(ProfileShape());
    QSignalSpy started(mLogic.get(), &LUMMainGUI::explorePhaseStarted);
    // The workflow's own signal is watched, because the explore phase of the window never starts
    // here and so cannot be used to see the end.
    QSignalSpy ended(mLogic->getWorkflow(), &LUMWorkflow::exploreComplete);
    QVERIFY(mLogic->showExploreWidgets(mProfile.get(), nullptr));
    // The cancel has to come while the index is working. If it were idle already, the test would
    // not reach the waiting state it is about.
    QVERIFY(mLogic->getFileIndex()->isBusy());
    page->cancel();
    QTRY_COMPARE(ended.count(), 1);
    QVERIFY(!mLogic->inExplorePhase());
    // The phase must not start after the cancel, even though the set-up was already under way.
    QCOMPARE(started.count(), 0);
}

void TestLUMMainGUIExplore::lineInformationDockWithLineMetrics_data()
{
    QTest::addColumn<QStringList>("lineMetrics");
    QTest::addColumn<bool>("shown");
    // "instr_mem" gives the profile one metric per source line; the second row has none, so the
    // dock must not be shown for it.
    QTest::newRow("line metrics") << QStringList {QStringLiteral("instr_mem")} << true;
    QTest::newRow("none") << QStringList() << false;
}

void TestLUMMainGUIExplore::lineInformationDockWithLineMetrics()
{
    QFETCH(QStringList, lineMetrics);
    QFETCH(bool, shown);
    MainWindow *window = MainWindow::getWindow();
    LineInformationWidget *dock = mLogic->lineInformationWidget();
    QVERIFY(dock);
    QCOMPARE(dock->parentWidget(), static_cast<QWidget *>(window));
    QCOMPARE(window->dockWidgetArea(dock), Qt::RightDockWidgetArea);
    // Hidden before any profile is explored, so that a visible dock later is the result of
    // entering the phase.
    QVERIFY(dock->isHidden());

    ProfileShape shape;
    shape.lineMetrics = lineMetrics;
    mProfile = shapedProfile(shape);
    // Checks that the shape produced what the row asks for before the dock is judged by it.
    QCOMPARE(mProfile->hasLineMetrics(), shown);
    QVERIFY(explore(mProfile.get()));
    QCOMPARE(window->isDockWidgetWanted(dock), shown);
    // Hidden or not, the Window menu shows and hides it.
    QVERIFY(dock->isEnabled());

    // Closed, the profile's docks go, this one with them.
    mLogic->endExplorePhase(true);
    QVERIFY(!dock->isVisible());
}

void TestLUMMainGUIExplore::lineInformationFollowsTheSourceView()
{
    const QString source = mConfigDir->filePath(QStringLiteral("a.c"));
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Five lines, so that both lines the caret is moved to below exist.
    file.write("int x;\nint y;\nint main() {\n  return 0;\n}\n");
    file.close();
    mProfile = shapedProfile(ProfileShape());
    QVERIFY(explore(mProfile.get()));
    LineInformationWidget *dock = mLogic->lineInformationWidget();

    // A source view made active gives its selected line; a later move of
    // its caret follows.
    auto *editor = new PlainEditor(mLogic.get());
    // Opened with two names: the file on disk and the path by which a profile would know it.
    QVERIFY(editor->open(source, QStringLiteral("/work/a.c")));
    mLogic->getEditorManager()->addEditor(editor);
    QTRY_COMPARE(mLogic->getEditorManager()->getActiveEditor(), editor);
    editor->jumpTo(3, 0);
    QTRY_COMPARE(dock->windowTitle(), QStringLiteral("Time spent on line 3"));
    editor->jumpTo(4, 0);
    QTRY_COMPARE(dock->windowTitle(), QStringLiteral("Time spent on line 4"));
}

void TestLUMMainGUIExplore::sampledFilesHaveLineFigures()
{
    mProfile = shapedProfile(ProfileShape());
    QVERIFY(explore(mProfile.get()));
    // The source views and the line dock read a file's lines through the
    // selection: a file the profile sampled has them.
    FileProfileModel *lines = mLogic->profilerDataSelection()->fileProfileModel(
            QStringLiteral("a.c"));
    QVERIFY(lines);
    const CpuTimeGlyphData figures = lines->getCpuTimeGlyphData(20);
    QVERIFY(figures.selfHits + figures.totalChildHits > 0);
}

void TestLUMMainGUIExplore::selectionReadsTheSourcesOfTheProfile()
{
    const QString source = mConfigDir->filePath(QStringLiteral("a.c"));
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("int x;\nint y;\nint main() {\n  return solve();\n}\n");
    file.close();
    ProfileShape shape;
    shape.stacks = QStringList {QStringLiteral("main@%1:3;solve@%1:4").arg(source)};
    mProfile = shapedProfile(shape);
    QVERIFY(explore(mProfile.get()));
    ProfilerDataSelection *selection = mLogic->profilerDataSelection();
    // The source view's glyphs come from the file's model of the selection.
    QVERIFY(selection->fileProfileModel(source));
    // The call tree's source column gets the line's text once it is read.
    LUMParallelStackView *view = mLogic->mainThreadStacks();
    // The view has a model() of its own that hides the one of the base class. Calling it through
    // QAbstractItemView gives the plain item model, on which the generic header and data calls are
    // made.
    QAbstractItemModel *model = static_cast<QAbstractItemView *>(view)->model();
    int column = -1;
    // Found by its header text, so the test does not depend on the order of the columns. The -1
    // set before is left if no header matches, and the next check reports it.
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == QLatin1String("Source"))
            column = c;
    QVERIFY(column >= 0);
    QVERIFY(model->rowCount() > 0);
    // The file is read in the background and the cell is filled later, so the comparison is
    // retried. Spaces around the text are not part of the check.
    QTRY_COMPARE(model->index(0, column).data().toString().trimmed(),
                 QStringLiteral("int main() {"));
}

void TestLUMMainGUIExplore::endOfExplorationTurnsTheProfileEntriesOff_data()
{
    QTest::addColumn<QString>("name");
    // Whether the entry is on while the profile below is explored.
    QTest::addColumn<bool>("onWhileExploring");
    // An entry that is on in this profile must go off at the end, and one that is off must stay
    // off. The OpenMP entries are off because the profile has no OpenMP, and the main-thread dock
    // is off because the window is in Threads mode.
    QTest::newRow("Processes and Cores") << QStringLiteral("mProcessesAndCoresAction") << true;
    QTest::newRow("Threads View") << QStringLiteral("mThreadsViewAction") << true;
    QTest::newRow("OpenMP View") << QStringLiteral("mOpenMPViewAction") << false;
    QTest::newRow("Main Thread Only") << QStringLiteral("mMainThreadOnlyAction") << true;
    QTest::newRow("Program Details") << QStringLiteral("mProgramDetailsAction") << true;
    QTest::newRow("MPI Call Statistics") << QStringLiteral("mMpiCallMetricsAction") << true;
    QTest::newRow("MPI Comm Matrix") << QStringLiteral("mMpiCommMatrixAction") << true;
    QTest::newRow("Thread Affinity Advisor")
            << QStringLiteral("mThreadAffinityAdvisorAction") << true;
    QTest::newRow("Thread Stacks") << QStringLiteral("threadStacksDock") << true;
    QTest::newRow("Main Thread Stacks") << QStringLiteral("mainThreadOnlyStacksDock") << false;
    QTest::newRow("OpenMP Stacks") << QStringLiteral("ompStacksDock") << false;
    QTest::newRow("OpenMP Regions") << QStringLiteral("ompRegionsDock") << false;
}

void TestLUMMainGUIExplore::endOfExplorationTurnsTheProfileEntriesOff()
{
    QFETCH(QString, name);
    QFETCH(bool, onWhileExploring);
    // The View menu's own entries come with the menus.
    mLogic->initMenuBar();
    ProfileShape shape;
    shape.threadsPerRank = 2;
    mProfile = shapedProfile(shape);
    // The MPI statistics, the affinity data and the communication matrix are added so that their
    // entries are enabled during the exploration. Without them those entries would be off from the
    // start and the check at the end would prove nothing.
    mProfile->setMpiCallMetrics(ExampleMpiCalls::metrics(ExampleRecordings::of(QStringLiteral("slow"))));
    mProfile->setThreadAffinityData(ExampleAffinity::data());
    mProfile->setMpiCommMatrixData(
            ExampleTimeline::commMatrices(ExampleCommMatrix::p2pRun(ExampleRecordings::of(QStringLiteral("p2p")))), 0, false);

    // The docks have no action to look up by name, so the rows name them by keys of this table.
    const QHash<QString, QObject *> docks {
            {QStringLiteral("threadStacksDock"), mLogic->threadStacksDock()},
            {QStringLiteral("mainThreadOnlyStacksDock"), mLogic->mainThreadOnlyStacksDock()},
            {QStringLiteral("ompStacksDock"), mLogic->ompStacksDock()},
            {QStringLiteral("ompRegionsDock"), mLogic->ompRegionsDock()}};
    // A name that is not in the table is taken for an action of the window logic, whose object
    // name carries the "LUMMainGUI::" prefix.
    QObject *entry = docks.contains(name)
            ? docks.value(name)
            : mLogic->findChild<QAction *>(QStringLiteral("LUMMainGUI::") + name);
    QVERIFY(entry);
    // QAction and QWidget each have an isEnabled() of their own and share none in QObject, so the
    // entry is cast to the one it is.
    const auto enabled = [entry] {
        if (auto *action = qobject_cast<QAction *>(entry))
            return action->isEnabled();
        return qobject_cast<QWidget *>(entry)->isEnabled();
    };

    QVERIFY(explore(mProfile.get()));
    // Fixes the mode that the expected values in the data rows were written for.
    QCOMPARE(mLogic->profilerDataSelection()->viewMode(), LUMViewMode::Threads);
    QCOMPARE(enabled(), onWhileExploring);

    // As File > Close Profile does it.
    mLogic->endExplorePhase(true);
    QVERIFY(!mLogic->inExplorePhase());
    QVERIFY(mLogic->welcomeStack()->isVisible());
    QVERIFY(!enabled());
    QVERIFY(mLogic->threadModeButton()->isHidden());
}

void TestLUMMainGUIExplore::windowMenuOffersOnlyTheProfilesDocks_data()
{
    // The texts include the "&" of the keyboard shortcuts, since the menu entries are compared by
    // their exact text.
    QTest::addColumn<QString>("entry");
    // Whether the entry is on for a GPU profile with line metrics, and for
    // a plain profile explored after it.
    QTest::addColumn<bool>("onForGpu");
    QTest::addColumn<bool>("onForPlain");
    QTest::newRow("Functions") << QStringLiteral("&Functions") << true << true;
    QTest::newRow("Libraries") << QStringLiteral("Li&braries") << true << true;
    QTest::newRow("GPU Kernels") << QStringLiteral("&GPU Kernels") << true << false;
    // The line dock is there for every profile: it says when no lines have
    // figures.
    QTest::newRow("Selected Lines") << QStringLiteral("Selected &Line(s)") << true << true;
    QTest::newRow("Regions") << QStringLiteral("&Regions") << false << false;
}

void TestLUMMainGUIExplore::windowMenuOffersOnlyTheProfilesDocks()
{
    QFETCH(QString, entry);
    QFETCH(bool, onForGpu);
    QFETCH(bool, onForPlain);
    mLogic->initMenuBar();
    QMenu *menu = nullptr;
    // The menu is found by its title, shortcut sign included. It is there because initMenuBar()
    // was called just before.
    for (QMenu *candidate : MainWindow::getWindow()->findChildren<QMenu *>()) {
        if (candidate->title() == QLatin1String("&Window"))
            menu = candidate;
    }
    QVERIFY(menu);
    // What the menu offers as it opens.
    const auto offered = [menu, &entry]() -> int {
        // The menu brings its entries up to date when it is about to open. Emitting the signal
        // does that without showing a popup.
        emit menu->aboutToShow();
        for (QAction *action : menu->actions()) {
            if (action->text() == entry)
                return action->isEnabled() ? 1 : 0;
        }
        // Tells an entry that is missing from one that is merely off. The expected values are 0 or
        // 1, so a renamed or removed entry fails in each row.
        return -1;
    };

    ProfileShape gpuShape;
    gpuShape.gpu = true;
    gpuShape.lineMetrics = QStringList {QStringLiteral("instr_mem")};
    // A profile of its own beside mProfile, because the second one is explored in the same test.
    // It is closed below while it still exists.
    std::unique_ptr<ProfilerData> gpu = shapedProfile(gpuShape);
    QVERIFY(explore(gpu.get()));
    QCOMPARE(offered(), int(onForGpu));

    // As File > Close Profile does it: the welcome page offers no pane.
    mLogic->endExplorePhase(true);
    QVERIFY(mLogic->welcomeStack()->isVisible());
    // Zero and not -1: the entry stays in the menu and is greyed out.
    QCOMPARE(offered(), 0);

    // The next profile's menu is its own, whatever came before it.
    mProfile = shapedProfile(ProfileShape());
    QVERIFY(explore(mProfile.get()));
    // The GPU row shows the point of the second profile: its entry goes from 1 to 0, so nothing is
    // left over from the profile before.
    QCOMPARE(offered(), int(onForPlain));
    mLogic->endExplorePhase(true);
}

QTEST_MAIN(TestLUMMainGUIExplore)
#include "tst_lummainguiexplore.moc"
