// The thread-affinity advisor's pictures over the real profiler window:
// which parts of the dialog each cuts out, and what each leaves the open
// advisor holding. The windows share one installation of the examples,
// laid out once.
#include "screenshots/profiler/lumscreenshots.h"

#include "iconpictures.h"
#include "keptpictures.h"
#include "profilerscenes.h"
#include "profilerwindow.h"
#include "screenshots/debugger/tests/scenerun.h"
#include "screenshots/tests/subjectinpicture.h"

#include "common/widgets/nodetopologyitem.h"
#include "profiler/affinity/gui/threadaffinityadvisordialog.h"
#include "profiler/timelines/profilerdataselection.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

// Looks the advisor up by object name on every call rather than keeping a pointer, because the
// dialog goes with its profile and a kept pointer would dangle between scenes. Gives null while no
// advisor exists below the main window; the window itself must exist, as it is dereferenced
// unchecked.
ThreadAffinityAdvisorDialog *advisor()
{
    return MainWindow::getWindow()->findChild<ThreadAffinityAdvisorDialog *>(
            QStringLiteral("LUMMainGUI::mThreadAffinityAdvisorDialog"));
}

// Finds a widget anywhere below the advisor by its object name and its type, and gives null when
// the advisor is closed or either does not match. A renamed widget in the dialog therefore still
// compiles here and shows up only as a null, which is why callers test the result or let a start
// value fail the test.
template<typename T> T *field(const char *name)
{
    return advisor() ? advisor()->findChild<T *>(QLatin1String(name)) : nullptr;
}

// A widget's rectangle in the advisor's coordinates.
QRect inAdvisor(QWidget *widget)
{
    // The widget must lie below the advisor, or mapTo has no path to follow. QRect counts its last
    // pixel as inside: a widget 100 wide at x = 10 has right() 109, not 110, and the crop sums in
    // the tests below depend on that.
    return QRect(widget->mapTo(advisor(), QPoint(0, 0)), widget->size());
}

// Whether the advisor has the size it was given, or its smallest where that
// is below what its panes need.
bool laidOut(QSize size)
{
    // expandedTo takes the larger value of each dimension on its own. Given 1073 x 1050 and a
    // smallest size of 1100 x 900, the advisor is expected at 1100 x 1050. The advisor must be
    // open when this is called.
    const QSize smallest = advisor()->minimumSizeHint();
    return advisor()->size() == size.expandedTo(smallest);
}

// Runs the scene and calls note at each paint until the picture is
// written: the last call sees the advisor as the picture shows it, before
// the scene gives the window back and the advisor goes with its profile.
int runNoting(LUMScreenshots &script, const QString &scene, const QString &file,
              const std::function<void()> &note, QStringList *messages = nullptr)
{
    // The watch holds its own copy of note, but what note captures by reference belongs to the
    // test and must outlive the run. As note runs many times and the last call counts, it has to
    // overwrite its results, and clear its lists, rather than add to them.
    return scenerun::runScenes(script, scene, messages, profilerscenes::untilWritten(file, [note] {
                                   // Paints before the advisor opens and after it closes are
                                   // skipped, so a note may use advisor() without testing it. A
                                   // note that never runs leaves the test's start values in place,
                                   // which are chosen to fail.
                                   if (advisor())
                                       note();
                               }));
}

} // namespace

// Each test starts a profiler window of its own over the shared read-only installation, runs one
// or more scenes by name, and compares the written picture with measurements noted from the live
// advisor. Expected sizes are mostly taken from the widgets instead of being fixed numbers, so
// they follow fonts and styles. Crop tests count one picture pixel for one widget unit.
class tst_AdvisorScenes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void slowExampleHoldsAffinityData();
    void picturedOnTheSecondNode_data();
    void picturedOnTheSecondNode();
    void highlightOutlineHoldsStill();
    void plainPictures_data();
    void plainPictures();
    void commentaryShowsEveryComment_data();
    void commentaryShowsEveryComment();
    void sliderCropEndsFourPixelsBelow();
    void envVarsLeavesSubmissionScriptTab();
    void processesThreadsFindsTheNodeOfRankZero();
    void nextLoadAfterAHighlightedThread();
    void workedExampleIcons_data();
    void workedExampleIcons();
    void overlappingThreadsMarksBothRanks();
    void boundTopologyReachesTheThreadsTable();
    void boundThreadsLaidOut_data();
    void boundThreadsLaidOut();
    void processesTableFitsItsPicture_data();
    void processesTableFitsItsPicture();
    void overlappingTopologyCroppedAlike();

private:
    // The directory the scenes of the current test write into. It lives from init() to cleanup(),
    // so a picture must be read before the test returns.
    std::unique_ptr<QTemporaryDir> mDir;
    // Where the process was before init(), to be restored by cleanup(); the working directory
    // belongs to the whole process, not to this object.
    QString mPreviousDir;
};

void tst_AdvisorScenes::initTestCase()
{
    // Registers the resources explicitly, which Qt needs when they are linked in from a static
    // library. The macro declares a function, so it has to be used outside any namespace, as it is
    // in this member of a global class.
    Q_INIT_RESOURCE(kiv);
    // Set on the class and not on one script, so it holds for the scripts the tests make later.
    Screenshots::setWaitLimit(15000);
}

// Qt Test calls this before every test function and again before every data row. Several of them
// write the same file name, lum_thread_affinity_advisor.png for one, so a fresh directory keeps a
// picture of an earlier row from passing for a new one.
void tst_AdvisorScenes::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    mPreviousDir = QDir::currentPath();
    // The scenes and the watches name their pictures by bare file name, so the working directory
    // decides where these are written and looked for.
    QDir::setCurrent(mDir->path());
}

void tst_AdvisorScenes::cleanup()
{
    // The order matters: the process leaves the directory first, since some platforms refuse to
    // remove a current directory, then the pictures are handed on, and only then does the reset
    // delete the directory with what is left in it.
    QDir::setCurrent(mPreviousDir);
    keptpictures::keep(QDir(mDir->path()), QStringLiteral("advisorscenes"));
    mDir.reset();
}

void tst_AdvisorScenes::slowExampleHoldsAffinityData()
{
    ProfilerWindow window(ProfilerWindow::Started, ProfilerWindow::SharedTree);
    // Comes before the script is made: a window that failed to start may have a null logic, and
    // ready() is true only after a start with logic in place.
    QVERIFY(window.ready());
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    QStringList messages;
    bool affinity = false;
    bool shown = false;
    QSize size;
    // Starts at a value no scroll range takes here, so a commentary browser that is never found
    // fails the comparison with 0 below instead of passing as unscrolled.
    int scrolled = -1;
    const QString file = QStringLiteral("lum_thread_affinity_advisor.png");
    const int failed = runNoting(
            script, QStringLiteral("threadAffinityAdvisorDialog"), file,
            [&] {
                // Asked while the scene has its profile open; once the run has returned, the
                // window no longer shows this profile.
                affinity = window.logic->profilerDataSelection()->hasThreadAffinityData();
                shown = advisor()->isVisible();
                // In device pixels, as the picture is saved: a dialog of 1000 x 800 at a ratio of
                // 2 counts as 2000 x 1600.
                size = advisor()->size() * advisor()->devicePixelRatioF();
                // A scroll bar's range is the part of the document that does not fit into the
                // view, so maximum minus minimum is 0 exactly when the whole text is visible.
                if (auto *text = field<QTextBrowser>("mCommentaryTextBrowser"))
                    scrolled = text->verticalScrollBar()->maximum()
                               - text->verticalScrollBar()->minimum();
            },
            &messages);
    QVERIFY2(failed == 0, qPrintable(messages.join(QLatin1Char('\n'))));
    QVERIFY2(affinity, qPrintable(messages.join(QLatin1Char('\n'))));
    QVERIFY(shown);
    // The commentary whole, no comment scrolled away.
    QCOMPARE(scrolled, 0);
    const QImage picture(mDir->filePath(file));
    // Undecorated, and scaled to the guide's width, by no less than three
    // quarters.
    QCOMPARE(picture.width(), std::min(Screenshots::pageWidth, size.width()));
    // The width check above allows scaling down to the page, and this one limits it. Were the page
    // 900 wide, an advisor 1200 wide would just pass, as 0.75 * 1200 is 900, and one 1204 wide
    // would fail at 903.
    QVERIFY2(picture.width() >= 0.75 * size.width(),
             qPrintable(QStringLiteral("%1 of %2").arg(picture.width()).arg(size.width())));
    // The scaling must keep the proportions, with one pixel allowed for rounding: 1200 x 1000
    // brought to a width of 900 should be 750 high, and 749 to 751 is accepted.
    QVERIFY(qAbs(picture.height() - size.height() * picture.width() / double(size.width())) <= 1);
}

void tst_AdvisorScenes::picturedOnTheSecondNode_data()
{
    // The column names and types have to match the QFETCH lines of the test function exactly; Qt
    // Test checks them only when the row runs.
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("file");
    QTest::newRow("dialog") << "threadAffinityAdvisorDialog" << "lum_thread_affinity_advisor.png";
    QTest::newRow("node viewer") << "threadAffinityAdvisorNodeViewer"
                                 << "lum_thread_affinity_advisor_node_viewer.png";
}

// The loader chooses the second exemplar node: the picture shows it
// current, not the first one the advisor makes current as it fills its list.
void tst_AdvisorScenes::picturedOnTheSecondNode()
{
    QFETCH(QString, scene);
    QFETCH(QString, file);
    ProfilerWindow window(ProfilerWindow::Started, ProfilerWindow::SharedTree);
    QVERIFY(window.ready());
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    QString current;
    // Uses the watch directly instead of runNoting, since field() already copes with a closed
    // advisor. The text is emptied whenever no node is current, so a selection seen earlier cannot
    // stand in for a missing one at the last paint.
    const auto watch = profilerscenes::untilWritten(file, [&current] {
        auto *nodes = field<QListWidget>("mExemplarNodesList");
        current = nodes && nodes->currentItem() ? nodes->currentItem()->text() : QString();
    });
    QStringList messages;
    QVERIFY2(scenerun::runScenes(script, scene, &messages, watch) == 0,
             qPrintable(messages.join(QLatin1Char('\n'))));
    QVERIFY(QFile::exists(mDir->filePath(file)));
    // The space after the name is part of the check: without it a node called node-10 would also
    // match.
    QVERIFY2(current.startsWith(QStringLiteral("node-1 ")), qPrintable(current));
}

// The selected units' outline marches on and is never set back: the
// picture is the same however far it had marched before.
void tst_AdvisorScenes::highlightOutlineHoldsStill()
{
    ProfilerWindow window(ProfilerWindow::Started, ProfilerWindow::SharedTree);
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    QStringList messages;
    const QString scene = QStringLiteral("workedExample_threadAffinityTopologyOverlappingHighlighted");
    const QString file
            = mDir->filePath(QStringLiteral("lum_thread_affinity_example_topology_overlapping_highlighted.png"));
    // The first of two runs of the same scene in the same window, kept as the reference for the
    // second.
    QCOMPARE(scenerun::runScenes(script, scene, &messages), 0);
    const QImage first(file);
    QVERIFY(!first.isNull());
    // With the first picture gone, the file read below can only come from the second run. Left in
    // place, it could be compared with itself if that run wrote nothing.
    QVERIFY(QFile::remove(file));
    // As far as some steps of a slower run take it.
    NodeTopologyItem::sDashOffset += 2.5;
    QCOMPARE(scenerun::runScenes(script, scene, &messages), 0);
    const QImage second(file);
    // Compared before the pixels, so that a picture of another size is reported as such and the
    // area below is taken between pictures of one size.
    QCOMPARE(second.size(), first.size());
    const QRect area = scenerun::differingArea(first, second, 0);
    QVERIFY2(area.isEmpty(), qPrintable(QStringLiteral("the pictures differ from (%1, %2) to (%3, %4)")
                                                .arg(area.left())
                                                .arg(area.top())
                                                .arg(area.right())
                                                .arg(area.bottom())));
}

void tst_AdvisorScenes::plainPictures_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("file");
    // The object name of the one widget the picture is expected to show whole.
    QTest::addColumn<QString>("widget");
    QTest::newRow("node viewer") << "threadAffinityAdvisorNodeViewer"
                                 << "lum_thread_affinity_advisor_node_viewer.png"
                                 << "mTopologyView";
    QTest::newRow("env vars") << "threadAffinityAdvisorEnvVars"
                              << "lum_thread_affinity_advisor_env_vars.png"
                              << "mEnvVarsGroupBox";
}

// These scenes take a single widget as it is, so the picture must match it exactly in device
// pixels. Unlike the whole dialog and the commentary, no scaling to the page width is allowed for.
void tst_AdvisorScenes::plainPictures()
{
    QFETCH(QString, scene);
    QFETCH(QString, file);
    QFETCH(QString, widget);
    ProfilerWindow window(ProfilerWindow::Started, ProfilerWindow::SharedTree);
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    QStringList messages;
    QSize size;
    QCOMPARE(runNoting(script, scene, file,
                       [&] {
                           // A default QSize is invalid, so a widget that is not found and a note
                           // that never ran both end at the isValid() check, ahead of any
                           // comparison with the picture.
                           auto *pictured = advisor()->findChild<QWidget *>(widget);
                           size = pictured ? pictured->size() * pictured->devicePixelRatioF()
                                           : QSize();
                       },
                       &messages),
             0);
    QVERIFY2(size.isValid(), qPrintable(messages.join(QLatin1Char('\n'))));
    const QImage picture(mDir->filePath(file));
    QCOMPARE(picture.size(), size);
}

// The commentary pane shows its last comment whole, no part of the advice
// scrolled away, in a picture no wider than the guide's page that reads
// at three quarters of the program's size at least.
void tst_AdvisorScenes::commentaryShowsEveryComment_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("file");
    // Whether the picture is a crop of the label and the text, one pixel
    // short of the text's right edge, rather than the whole pane.
    QTest::addColumn<bool>("crop");
    QTest::newRow("advisor") << "threadAffinityAdvisorCommentary"
                             << "lum_thread_affinity_advisor_commentary.png" << false;
    QTest::newRow("overlapping") << "workedExample_threadAffinityCommentaryOverlapping"
                                 << "lum_thread_affinity_example_commentary_overlapping.png" << true;
}

void tst_AdvisorScenes::commentaryShowsEveryComment()
{
    QFETCH(QString, scene);
    QFETCH(QString, file);
    QFETCH(bool, crop);
    ProfilerWindow window(ProfilerWindow::Started, ProfilerWindow::SharedTree);
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    int scrolled = -1;
    int lines = 0;
    QSize size;
    QString title;
    QStringList messages;
    const int status = runNoting(script, scene, file,
                       [&] {
                           auto *text = field<QTextBrowser>("mCommentaryTextBrowser");
                           auto *pane = field<QWidget>("mCommentaryGroupBox");
                           auto *label = field<QLabel>("mCommentaryLabel");
                           // Leaves the results of the previous paint untouched when a part is
                           // missing; if the parts are never there together, the line count stays
                           // 0 and the test fails.
                           if (!text || !pane || !label)
                               return;
                           scrolled = text->verticalScrollBar()->maximum()
                                      - text->verticalScrollBar()->minimum();
                           // Noted because an empty browser has no scroll range either: only with
                           // some lines in it does a range of 0 mean that the advice is shown
                           // whole.
                           lines = text->document()->lineCount();
                           // The crop runs from the label's left edge to the text's last column,
                           // both in the pane's coordinates. With both starting at x = 10 and a
                           // text 600 wide, that is 10 + 599 - 10 = 599, one less than the text.
                           // The height is the pane's in both cases, and the product is in device
                           // pixels.
                           size = (crop ? QSize(text->mapTo(pane, QPoint(text->width() - 1, 0)).x()
                                                            - label->mapTo(pane, QPoint(0, 0)).x(),
                                                    pane->height())
                                        : pane->size())
                                  * pane->devicePixelRatioF();
                           title = label->text();
                       },
                       &messages);
    QVERIFY2(status == 0, qPrintable(messages.join(QLatin1Char('\n'))));
    QVERIFY(lines > 0);
    QCOMPARE(scrolled, 0);
    QCOMPARE(title, QStringLiteral("Commentary:"));
    const QImage picture(mDir->filePath(file));
    // A commentary narrower than the page is saved unscaled, a wider one at the page's width. Only
    // the width is compared here, the height noted above serving to complete the size.
    QCOMPARE(picture.width(), std::min(Screenshots::pageWidth, size.width()));
    QVERIFY2(picture.width() >= 0.75 * size.width(),
             qPrintable(QStringLiteral("%1 of %2").arg(picture.width()).arg(size.width())));
}

void tst_AdvisorScenes::sliderCropEndsFourPixelsBelow()
{
    ProfilerWindow window(ProfilerWindow::Started, ProfilerWindow::SharedTree);
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    const QString file = QStringLiteral("lum_thread_affinity_advisor_snapshot_slider.png");
    QRect label;
    QRect slider;
    QCOMPARE(runNoting(script, QStringLiteral("threadAffinityAdvisorSnapshotSlider"), file,
                       [&] {
                           auto *labelWidget = field<QWidget>("mSnapshotLabel");
                           auto *sliderWidget = field<QSlider>("mSnapshotSlider");
                           label = labelWidget ? inAdvisor(labelWidget) : QRect();
                           slider = sliderWidget ? inAdvisor(sliderWidget) : QRect();
                       }),
             0);
    // A widget that was not found leaves a null rectangle, which is not valid; without this check
    // the sums below would compare the picture with meaningless coordinates.
    QVERIFY(label.isValid() && slider.isValid());
    const QImage picture(mDir->filePath(file));
    QCOMPARE(picture.width(), slider.width());
    // Counts the rows from the label's top to the fourth one below the slider, both ends included.
    // With the label's top at 500 and the slider's bottom at 539, rows 500 to 543 make 539 + 4 -
    // 500 + 1 = 44.
    QCOMPARE(picture.height(), slider.bottom() + 4 - label.top() + 1);
}

void tst_AdvisorScenes::envVarsLeavesSubmissionScriptTab()
{
    ProfilerWindow window(ProfilerWindow::Started, ProfilerWindow::SharedTree);
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    int current = -1;
    QString second;
    int scriptRows = -1;
    int processRows = -1;
    QCOMPARE(runNoting(script, QStringLiteral("threadAffinityAdvisorEnvVars"),
                       QStringLiteral("lum_thread_affinity_advisor_env_vars.png"),
                       [&] {
                           // The index and the caption are noted apart so that the test ties them
                           // together: the current tab must be number 1, and number 1 must be the
                           // submission script. A tab moved within the dialog breaks one of the
                           // two.
                           if (auto *tabs = field<QTabWidget>("mEnvVarsTabWidget")) {
                               current = tabs->currentIndex();
                               second = tabs->tabText(1);
                           }
                           // Inside this branch the name script means the table and hides the
                           // scene script of the enclosing test.
                           if (auto *script = field<QTableWidget>("mScriptEnvVarsTable"))
                               scriptRows = script->rowCount();
                           if (auto *own = field<QTableWidget>("mProcessSpecificEnvVarsTable"))
                               processRows = own->rowCount();
                       }),
             0);
    QCOMPARE(current, 1);
    QCOMPARE(second, QStringLiteral("Submission Script"));
    // Both panes filled: the job script's variables, and those of the
    // process selected.
    QVERIFY2(scriptRows >= 3, qPrintable(QString::number(scriptRows)));
    QVERIFY2(processRows >= 3, qPrintable(QString::number(processRows)));
}

void tst_AdvisorScenes::processesThreadsFindsTheNodeOfRankZero()
{
    ProfilerWindow window(ProfilerWindow::Started, ProfilerWindow::SharedTree);
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    const QString file = QStringLiteral("lum_thread_affinity_advisor_processes_threads.png");
    int node = -1;
    QStringList selected;
    bool threadSelected = false;
    QRect from;
    QRect to;
    // The captions of the location pane, where the crop shows them.
    QList<QRect> captions;
    QCOMPARE(runNoting(script, QStringLiteral("threadAffinityAdvisorProcessesThreads"), file,
                       [&] {
                           auto *nodes = field<QListWidget>("mExemplarNodesList");
                           auto *processes = field<QTableWidget>("mProcessesOnNodeTable");
                           auto *threads = field<QTableWidget>("mThreadsInProcessTable");
                           auto *topology = field<QWidget>("mTopologyView");
                           // All four widgets are needed together, since the rectangles and the
                           // selection have to come from the same paint. If one is missing, the
                           // start values fail the checks after the run.
                           if (!nodes || !processes || !threads || !topology)
                               return;
                           node = nodes->currentRow();
                           selected.clear();
                           for (QTableWidgetItem *item : processes->selectedItems())
                               selected << item->text();
                           // Rows count from 0, so this is the second thread, and the whole row
                           // has to be selected, not just one of its cells.
                           threadSelected = threads->selectionModel()->isRowSelected(1, QModelIndex());
                           from = inAdvisor(topology);
                           to = inAdvisor(threads);
                           captions.clear();
                           // The order is used by the checks below: captions 0 to 2 belong to the
                           // location lists, 3 to 5 to the topology, and 5 is the note whose
                           // bottom can set the end of the crop. Each rectangle takes its width
                           // from the size hint, the room the text needs, because a label may be
                           // stretched far beyond its text by the layout.
                           for (const char *name : {"mExemplarNodesLabel", "mProcessesOnNodeLabel",
                                                    "mThreadsInProcessLabel", "mTopologyTitleLabel",
                                                    "mSnapshotLabel", "mTopologyDetailsLabel"})
                               if (auto *caption = field<QLabel>(name))
                                   captions << QRect(inAdvisor(caption).topLeft(),
                                                     QSize(caption->sizeHint().width(),
                                                           caption->height()));
                       }),
             0);
    QVERIFY(from.isValid() && to.isValid());
    // Only the second node hosts rank 0; the first was tried first.
    QCOMPARE(node, 1);
    // Has to precede first(), which must not be called on an empty list.
    QVERIFY(!selected.isEmpty());
    QVERIFY(selected.first().startsWith(QStringLiteral("Rank 0")));
    QVERIFY(threadSelected);
    // From the topology's left to one pixel short of the threads table's
    // right and bottom edges, and from no lower than the topology's top:
    // the captions of the three location lists in it, and no caption of
    // either pane sliced by its edges.
    QCOMPARE(captions.size(), 6);
    const QImage picture(mDir->filePath(file));
    // Since right() is the last column inside, the difference leaves out exactly that column: from
    // 300 to a right edge of 899 gives 599 columns, 300 to 898.
    QCOMPARE(picture.width(), to.right() - from.left());
    // The topology's note below it lower than the table: the crop ends there.
    const int bottom = std::max(to.bottom() - 1, captions.at(5).bottom());
    // The crop's top is not known beforehand, so it is worked out from the picture's height. With
    // the table's bottom at 799 and the note's at 810, the crop ends at row 810; a picture 700
    // high then starts at 810 + 1 - 700 = 111.
    const QRect crop(QPoint(from.left(), bottom + 1 - picture.height()), QPoint(to.right() - 1, bottom));
    QVERIFY(crop.top() <= from.top());
    for (int caption = 0; caption < captions.size(); ++caption) {
        const QRect rect = captions.at(caption);
        // A location caption must lie wholly inside the crop. A topology caption may also lie
        // wholly outside; what fails is one that the edge cuts through. A caption that just
        // touches the edge from inside counts as contained.
        QVERIFY2(caption >= 3 ? crop.contains(rect) || !crop.intersects(rect) : crop.contains(rect),
                 qPrintable(QStringLiteral("caption %1 at (%2, %3) %4 x %5 cut by the crop from (%6, %7)")
                                    .arg(caption).arg(rect.x()).arg(rect.y()).arg(rect.width())
                                    .arg(rect.height()).arg(crop.x()).arg(crop.y())));
    }
}

void tst_AdvisorScenes::nextLoadAfterAHighlightedThread()
{
    // The next load deletes the advisor after its profile: the highlighted
    // cores go with the drawing and must not reach the dialog's slots.
    ProfilerWindow window(ProfilerWindow::Started, ProfilerWindow::SharedTree);
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    QStringList messages;
    // The names joined by a comma are run in one call and in one window, so the second scene loads
    // its profile while the leftovers of the first are still there. Two separate windows would not
    // exercise that hand-over.
    const int status = scenerun::runScenes(
            script,
            QStringLiteral("threadAffinityAdvisorProcessesThreads,threadAffinityAdvisorCommentary"),
            &messages);
    QVERIFY2(status == 0, qPrintable(messages.join(QLatin1Char('\n'))));
    // Coming through both scenes is the point here; what the two pictures show is checked by the
    // tests of each scene.
    for (const char *file : {"lum_thread_affinity_advisor_processes_threads.png",
                             "lum_thread_affinity_advisor_commentary.png"})
        QVERIFY2(QFile::exists(mDir->filePath(QLatin1String(file))), file);
}

void tst_AdvisorScenes::workedExampleIcons_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("file");
    // The resource path of the icon the picture is compared with.
    QTest::addColumn<QString>("icon");
    QTest::newRow("error") << "workedExample_threadAffinityErrorIcon"
                           << "lum_thread_affinity_example_error_icon.png"
                           << ":/threadaffinity/taa_failed.png";
    QTest::newRow("success") << "workedExample_threadAffinitySuccessIcon"
                             << "lum_thread_affinity_example_success_icon.png"
                             << ":/threadaffinity/taa_success.png";
}

void tst_AdvisorScenes::workedExampleIcons()
{
    QFETCH(QString, scene);
    QFETCH(QString, file);
    QFETCH(QString, icon);
    ProfilerWindow window(ProfilerWindow::Started, ProfilerWindow::SharedTree);
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    QStringList messages;
    bool opened = false;
    // Calls the watch directly because runNoting keeps silent while the advisor is closed, and
    // here its absence is what is tested. The flag is only ever raised, so an advisor seen at a
    // single paint is remembered even if it has closed by the last one.
    const int failed = scenerun::runScenes(
            script, scene, &messages,
            profilerscenes::untilWritten(file, [&opened] { opened = opened || advisor(); }));
    QVERIFY2(failed == 0, qPrintable(messages.join(QLatin1Char('\n'))));
    // 64 x 64, although the icon's own picture is smaller.
    const QString difference
            = iconpictures::differenceFromResource(QImage(mDir->filePath(file)), icon);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // The advisor is not opened.
    QVERIFY(!opened);
}

void tst_AdvisorScenes::overlappingThreadsMarksBothRanks()
{
    ProfilerWindow window(ProfilerWindow::Started, ProfilerWindow::SharedTree);
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    QStringList messages;
    const QString file = QStringLiteral("lum_thread_affinity_example_threads_overlapping.png");
    bool seen = false;
    QStringList selected;
    bool laid = false;
    const int failed = runNoting(
            script, QStringLiteral("workedExample_threadAffinityThreadsOverlapping"), file,
            [&] {
                auto *processes = field<QTableWidget>("mProcessesOnNodeTable");
                // Tells a table that was never found from one with nothing selected, which would
                // otherwise both leave an empty list.
                seen = processes;
                selected.clear();
                // There is one item per selected cell, so texts of other columns are gathered too.
                // Cutting each to six characters, the length of "Rank 0", lets contains() compare
                // whole entries whatever follows the rank.
                if (processes)
                    for (QTableWidgetItem *item : processes->selectedItems())
                        selected << item->text().left(6);
                // Noted at each paint and not checked after the run, when the advisor may be gone
                // and laidOut() would have nothing to measure.
                laid = laidOut(QSize(1073, 1050));
            },
            &messages);
    QVERIFY2(failed == 0, qPrintable(messages.join(QLatin1Char('\n'))));
    QVERIFY(seen);
    QVERIFY2(selected.contains(QStringLiteral("Rank 0")) && selected.contains(QStringLiteral("Rank 1")),
             qPrintable(selected.join(QLatin1Char(','))));
    QVERIFY(laid);
    QVERIFY(!QImage(mDir->filePath(file)).isNull());
}

void tst_AdvisorScenes::boundTopologyReachesTheThreadsTable()
{
    ProfilerWindow window(ProfilerWindow::Started, ProfilerWindow::SharedTree);
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    QStringList messages;
    const QString file = QStringLiteral("lum_thread_affinity_example_topology_bound.png");
    QString node;
    QRect from;
    QRect to;
    const int failed = runNoting(
            script, QStringLiteral("workedExample_threadAffinityTopologyBound"), file,
            [&] {
                auto *nodes = field<QListWidget>("mExemplarNodesList");
                node = nodes && nodes->currentItem() ? nodes->currentItem()->text() : QString();
                auto *title = field<QWidget>("mTopologyTitleLabel");
                auto *threads = field<QWidget>("mThreadsInProcessTable");
                from = title ? inAdvisor(title) : QRect();
                to = threads ? inAdvisor(threads) : QRect();
            },
            &messages);
    QVERIFY2(failed == 0, qPrintable(messages.join(QLatin1Char('\n'))));
    QVERIFY2(node.startsWith(QStringLiteral("node-1")), qPrintable(node));
    QVERIFY(from.isValid() && to.isValid());
    const QImage picture(mDir->filePath(file));
    // From the title's top left corner to one pixel short of the table's right and bottom edges.
    // With the corner at (300, 40) and the edges at 899 and 799, the picture is 599 x 759.
    QCOMPARE(picture.size(), QSize(to.right() - from.left(), to.bottom() - from.top()));
}

void tst_AdvisorScenes::boundThreadsLaidOut_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("file");
    QTest::newRow("bound") << "workedExample_threadAffinityThreadsBound"
                           << "lum_thread_affinity_example_threads_bound.png";
    QTest::newRow("unique") << "workedExample_threadAffinityThreadsUniqueBound"
                            << "lum_thread_affinity_example_threads_unique_bound.png";
}

void tst_AdvisorScenes::boundThreadsLaidOut()
{
    QFETCH(QString, scene);
    QFETCH(QString, file);
    ProfilerWindow window(ProfilerWindow::Started, ProfilerWindow::SharedTree);
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    QStringList messages;
    bool laid = false;
    QStringList selected;
    const int failed = runNoting(
            script, scene, file,
            [&] {
                // Both bound-thread scenes are expected at this one size, which differs from that
                // of the overlapping threads.
                laid = laidOut(QSize(1060, 822));
                selected.clear();
                if (auto *processes = field<QTableWidget>("mProcessesOnNodeTable"))
                    for (QTableWidgetItem *item : processes->selectedItems())
                        selected << item->text();
            },
            &messages);
    QVERIFY2(failed == 0, qPrintable(messages.join(QLatin1Char('\n'))));
    QVERIFY(laid);
    QVERIFY(!selected.isEmpty());
    QVERIFY(selected.first().startsWith(QStringLiteral("Rank 0")));
    QVERIFY(!QImage(mDir->filePath(file)).isNull());
}

void tst_AdvisorScenes::processesTableFitsItsPicture_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("file");
    QTest::newRow("dialog") << "threadAffinityAdvisorDialog" << "lum_thread_affinity_advisor.png";
    QTest::newRow("processes and threads") << "threadAffinityAdvisorProcessesThreads"
                                           << "lum_thread_affinity_advisor_processes_threads.png";
    QTest::newRow("overlapping threads") << "workedExample_threadAffinityThreadsOverlapping"
                                         << "lum_thread_affinity_example_threads_overlapping.png";
    QTest::newRow("bound topology") << "workedExample_threadAffinityTopologyBound"
                                    << "lum_thread_affinity_example_topology_bound.png";
}

// The processes on the node are pictured with both columns inside the
// table, no scroll bar below them.
void tst_AdvisorScenes::processesTableFitsItsPicture()
{
    QFETCH(QString, scene);
    QFETCH(QString, file);
    ProfilerWindow window(ProfilerWindow::Started, ProfilerWindow::SharedTree);
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    // The test passes on an empty list, so the list starts with an entry: a probe that never found
    // the table is reported as such instead of passing.
    QStringList cut {QStringLiteral("never seen")};
    QStringList messages;
    QCOMPARE(runNoting(script, scene, file,
                       [&cut] {
                           auto *table = field<QTableWidget>("mProcessesOnNodeTable");
                           if (!table)
                               return;
                           // Assigns rather than appends, so faults of earlier paints, before the
                           // columns were fitted, are dropped and only the last paint counts.
                           cut = subjectinpicture::cutCellTexts(table);
                           for (int column = 0; column < table->columnCount(); ++column) {
                               // The position is relative to the visible area. A column at 120
                               // that is 90 wide ends at 210 and is cut in a viewport of 200,
                               // while one ending at exactly 200 fits.
                               const int right = table->columnViewportPosition(column)
                                       + table->columnWidth(column);
                               if (right > table->viewport()->width())
                                   cut << QStringLiteral("column %1 ends at %2 of %3")
                                                  .arg(column)
                                                  .arg(right)
                                                  .arg(table->viewport()->width());
                           }
                           if (table->horizontalScrollBar()->isVisible())
                               cut << QStringLiteral("scroll bar below the table");
                       },
                       &messages),
             0);
    QVERIFY2(QFile::exists(mDir->filePath(file)), qPrintable(messages.join(QLatin1Char('\n'))));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1String("; "))));
}

// The overlapping example's topology, plain and with a thread highlighted,
// taken in the order of a run of every scene with the scenes between
// them, is cut out of the advisor the same way: the same pane at the same
// size.
void tst_AdvisorScenes::overlappingTopologyCroppedAlike()
{
    ProfilerWindow window(ProfilerWindow::Started, ProfilerWindow::SharedTree);
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    const QString plain = QStringLiteral("lum_thread_affinity_example_topology_overlapping.png");
    const QString highlighted
            = QStringLiteral("lum_thread_affinity_example_topology_overlapping_highlighted.png");
    QSize plainView;
    QSize highlightedView;
    // Each picture has its own watch and its own size, as the advisor is opened for several scenes
    // in this run. This one stops at the plain picture, so the sizes the later scenes give the
    // advisor do not overwrite plainView.
    const auto plainWatch = profilerscenes::untilWritten(plain, [&plainView] {
        if (auto *view = field<QWidget>("mTopologyView"))
            plainView = view->size();
    });
    const auto highlightedWatch = profilerscenes::untilWritten(highlighted, [&highlightedView] {
        if (auto *view = field<QWidget>("mTopologyView"))
            highlightedView = view->size();
    });
    // The order is part of the test: the two scenes in the middle leave the advisor in other
    // states, and the last one must still arrive at the pane size of the first.
    const QString scenes = QStringLiteral(
            "workedExample_threadAffinityTopologyOverlapping,"
            "workedExample_threadAffinityCommentaryOverlapping,"
            "workedExample_threadAffinityThreadsOverlapping,"
            "workedExample_threadAffinityTopologyOverlappingHighlighted");
    QStringList messages;
    // runScenes takes one watch, so both are called from a single one, and only while the advisor
    // is open.
    QCOMPARE(scenerun::runScenes(script, scenes, &messages,
                                 [&] {
                                     if (advisor()) {
                                         plainWatch();
                                         highlightedWatch();
                                     }
                                 }),
             0);
    const QImage first(mDir->filePath(plain));
    const QImage second(mDir->filePath(highlighted));
    QVERIFY2(!first.isNull() && !second.isNull(), qPrintable(messages.join(QLatin1Char('\n'))));
    // Two sizes that were never noted are both invalid and would compare equal, so one of them has
    // to be known valid first.
    QVERIFY(plainView.isValid());
    QCOMPARE(highlightedView, plainView);
    // The pane having the same size does not settle how it was cut out, so the pictures are
    // compared as well.
    QCOMPARE(second.size(), first.size());
}

// The test class is declared in this source file, so the output moc makes for it is included after
// it; without that the Q_OBJECT parts of the class would be undefined when linking.
SCENE_TEST_MAIN(tst_AdvisorScenes)
#include "tst_advisorscenes.moc"
