// The pictures of two compared runs and of the metrics panel's buttons and
// presets over the real profiler window: what each picture holds and what
// each scene leaves behind.
#include "screenshots/profiler/lumscreenshots.h"
#include "screenshots/profiler/sourcefit.h"

#include "iconpictures.h"
#include "profilerwindow.h"
#include "screenshots/debugger/tests/scenerun.h"
#include "sourcefocusinpictures.h"
#include "screenshots/tests/savedpictures.h"
#include "screenshots/tests/subjectinpicture.h"

#include "common/editor/codeeditor.h"
#include "common/editor/codeeditorbasewidget.h"
#include "common/editor/codeviewcontainer.h"
#include "common/startup/branding.h"
#include "common/utils/syscalls.h"
#include "common/widgets/elidedlabel.h"
#include "profiler/analysis/gui/compareprofilesdialog.h"
#include "profiler/analysis/lumdiffdata.h"
#include "profiler/mainwindow/lineinformationwidget.h"
#include "profiler/mainwindow/lummaingui.h"
#include "profiler/timelines/panel/metricview.h"
#include "profiler/timelines/panel/metricviewdetailslabel.h"
#include "profiler/timelines/profilerdataselection.h"
#include "profiler/views/instructionsperlinedatamodel.h"
#include "profiler/views/instructionsperlinewidget.h"
#include "profiler/views/lineinformationpanel.h"
#include "profiler/views/lumparallelstackview.h"
#include "profiler/views/lumparallelstackviewmodel.h"

#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QRect>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include <algorithm>
#include <functional>

#include <memory>

namespace {

bool isDark(const QColor &colour)
{
    return colour.red() < 70 && colour.green() < 70 && colour.blue() < 70;
}

// Notes every compare-profiles dialog that is shown.
class ShownDialogs : public QObject
{
public:
    ShownDialogs() { QCoreApplication::instance()->installEventFilter(this); }
    ~ShownDialogs() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<CompareProfilesDialog *>(object))
            ++shown;
        return QObject::eventFilter(object, event);
    }
    int shown = 0;
};

MetricView *panel()
{
    return MainWindow::getWindow()->findChild<MetricView *>(
            QStringLiteral("LUMMainGUI::mMetricViewWidget"));
}

// The window as a scene leaves it just before it writes its picture (its
// grab paints, which the watch sees).
struct WindowState
{
    QSize size;
    // The least size the window's docks let it have.
    QSize least;
    QString title;
    QSize panel;
    int panelLeast = -1;
    int panelMost = -1;
    QSize dock;
    int summaryBar = 0;
    QList<QPoint> callouts;
    // The tabs of the shown code views.
    QStringList tabs;
    // The selected-line dock: its title, its overview's rows, and whether
    // the overview lies wholly inside the window.
    QString lineTitle;
    int lineRows = -1;
    bool lineRowsShown = false;
    // The main-thread stacks: whether they scroll sideways, and the source
    // texts of their rows in view that their column cuts.
    bool stacksScrollSideways = false;
    // Whether rows of theirs lie above or below the view.
    bool stacksScrollDown = false;
    QStringList cutSources;
    // What the stacks' rows in view draw, in the overview's pixels: each
    // cell's text and the whole of each graph.
    QList<QRect> stacksDrawn;
    // The profiles shown: the current run's samples, whether a baseline is
    // compared with it, and the alignment points' count and steps (each
    // kind, side's sample and point's sample), the last step's index and
    // whether the last can be undone.
    int samples = -1;
    bool compared = false;
    int alignmentPoints = -1;
    struct Step
    {
        LumDiffTransaction::Type type;
        int currentSample;
        int baselineSample;
        int pointSample[2];
    };
    QList<Step> steps;
    int stepIndex = -1;
    bool undoable = false;
    // The metrics the panel shows.
    QStringList metrics;
    // How much narrower the selection's details line is than its text.
    int detailsMissing = -1;
    // What the active source view lacks to show its lines in view whole,
    // sideways and, for the lines the picture shows, downwards.
    int sourceWidthMissing = -1;
    int sourceHeightMissing = -1;
};

// The texts of the source column that do not fit it, of the rows in view.
QStringList cutSourceTexts(QTreeView *view)
{
    const int column = LUMParallelStackViewModel::SOURCE_LINE_COLUMN;
    if (view->isColumnHidden(column))
        return {QStringLiteral("(the source column is hidden)")};
    // Read by their text, and by what the delegate draws in its fixed font.
    const QString title = view->model()->headerData(column, Qt::Horizontal).toString();
    return subjectinpicture::cutCellTexts(view, column)
            + subjectinpicture::cellsNarrowerThanDrawn(view).filter(
                    QStringLiteral("of column \"%1\"").arg(title));
}

// What the view's rows in view draw in the window's numbered overview: the
// text of each cell that has one, and the whole cell of each graph column.
QList<QRect> drawnCells(QTreeView *view, QWidget *window)
{
    QList<QRect> drawn;
    const QWidget *viewport = view->viewport();
    const QHeaderView *header = view->header();
    for (QModelIndex row = view->indexAt(QPoint(0, 0)); row.isValid();
         row = view->indexBelow(row)) {
        if (view->visualRect(row).top() >= viewport->height())
            break;
        for (int column = 0; column < header->count(); ++column) {
            if (header->isSectionHidden(column))
                continue;
            const QModelIndex cell = row.siblingAtColumn(column);
            QRect place = view->visualRect(cell);
            const bool graph = column == LUMParallelStackViewModel::TIME_COLUMN;
            if (!graph) {
                if (cell.data().toString().isEmpty())
                    continue;
                place.setWidth(std::min(place.width(), view->sizeHintForIndex(cell).width()));
            }
            drawn << QRect(
                    Screenshots::overviewPoint(window, viewport->mapTo(window, place.topLeft())),
                    Screenshots::overviewPoint(window,
                                               viewport->mapTo(window, place.bottomRight())));
        }
    }
    return drawn;
}

// Calls its function as the widget is about to paint (a grab paints it).
class PaintWatch : public QObject
{
public:
    PaintWatch(QWidget *widget, std::function<void()> watch)
        : mWidget(widget)
        , mWatch(std::move(watch))
    {
        widget->installEventFilter(this);
    }
    ~PaintWatch() override
    {
        if (mWidget)
            mWidget->removeEventFilter(this);
    }
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (object == mWidget && event->type() == QEvent::Paint)
            mWatch();
        return QObject::eventFilter(object, event);
    }

private:
    QPointer<QWidget> mWidget;
    std::function<void()> mWatch;
};

} // namespace

class tst_ComparisonScenes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void compareDialogFramedNeverShown();
    void mainWindowScaledWithFourLabels();
    void alignmentPointsAtSharesOfTheCurrentRun();
    void comparisonPictures_data();
    void comparisonPictures();
    void buttonIcons_data();
    void buttonIcons();
    void ncclPanelAsHighAsItsRows();
    void missingBaselineFailsItsSceneOnly();
    void missingStacksDockFailsByName();

private:
    // Runs the scenes over the window, shown as a run of the tool shows it;
    // the messages of a failure name the scene.
    int run(ProfilerWindow &window, const QString &scenes, QStringList *messages = nullptr);
    // The same, keeping the window's state at the last moment before the
    // picture was written.
    int run(ProfilerWindow &window, const QString &scene, const QString &picture,
            WindowState *during);
    std::unique_ptr<QTemporaryDir> mDir;
    // The pictures saved, each with its scale.
    std::unique_ptr<savedpictures::Watch> mSaved;
    QString mPreviousDir;
};

void tst_ComparisonScenes::initTestCase()
{
    Q_INIT_RESOURCE(kiv);
    Screenshots::setWaitLimit(15000);
}

void tst_ComparisonScenes::init()
{
    mSaved = std::make_unique<savedpictures::Watch>();
    mDir = std::make_unique<QTemporaryDir>();
    // Kept for a look when asked.
    if (!qEnvironmentVariableIsEmpty("STRIX_KEEP_PICTURES")) {
        mDir->setAutoRemove(false);
        qInfo("pictures in %s", qPrintable(mDir->path()));
    }
    mPreviousDir = QDir::currentPath();
    QDir::setCurrent(mDir->path());
}

void tst_ComparisonScenes::cleanup()
{
    mSaved.reset();
    QDir::setCurrent(mPreviousDir);
    mDir.reset();
}

int tst_ComparisonScenes::run(ProfilerWindow &window, const QString &scenes, QStringList *messages)
{
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    QStringList seen;
    const int status = scenerun::runScenes(script, scenes, &seen);
    if (status != 0)
        qWarning().noquote() << seen.join(QLatin1Char('\n'));
    if (messages)
        *messages = seen;
    return status;
}

int tst_ComparisonScenes::run(ProfilerWindow &window, const QString &scene,
                              const QString &picture, WindowState *during)
{
    MainWindow *main = MainWindow::getWindow();
    LUMScreenshots script(main, window.logic.get());
    const QString path = mDir->filePath(picture);
    bool busy = false;
    const auto watch = [&] {
        if (busy || QFile::exists(path))
            return;
        busy = true;
        during->size = main->size();
        during->least = main->minimumSizeHint();
        during->title = main->windowTitle();
        if (MetricView *metrics = panel()) {
            during->panel = metrics->size();
            during->panelLeast = metrics->minimumHeight();
            during->panelMost = metrics->maximumHeight();
            during->metrics.clear();
            for (const char *id : {"nccl_collective_op_duration", "nccl_p2p_op_duration"})
                if (metrics->isMetricVisible(QLatin1String(id)))
                    during->metrics << QLatin1String(id);
            if (auto *details = metrics->findChild<MetricViewDetailsLabel *>(
                        QStringLiteral("MetricView::mDetailsLabel")))
                during->detailsMissing = details->wholeTextWidth() - details->width();
            if (auto *undo = metrics->findChild<QToolButton *>(
                        QStringLiteral("MetricView::mUndoLastAlignmentPointChangeButton")))
                during->undoable = undo->isEnabled();
        }
        ProfilerDataSelection *selection = window.logic->profilerDataSelection();
        const ProfilerData *current = selection->currentProfilerData();
        during->samples = current ? current->numSamples() : -1;
        during->compared = selection->hasBaselineData();
        during->steps.clear();
        if (const LumDiffData *diff = selection->lumDiffData()) {
            during->alignmentPoints = diff->count();
            during->stepIndex = diff->getTransactionIndex();
            for (const LumDiffData::TransactionPtr &step : diff->getAllAlignmentPointTransactions())
                during->steps.append(
                        {step->getTransactionType(), step->getCurrentSample(),
                         step->getBaselineSample(),
                         {step->getAlignmentPoint()->getSample(LumDiffProfile::Current),
                          step->getAlignmentPoint()->getSample(LumDiffProfile::Baseline)}});
        }
        if (CodeEditor *editor = window.logic->getActiveCodeEditor()) {
            during->sourceWidthMissing = widthMissingForLinesInView(editor->getBaseEditor());
            during->sourceHeightMissing = heightMissingForLines(editor->getBaseEditor(), 8);
        }
        if (auto *dock = main->findChild<QDockWidget *>(QStringLiteral("MetricsDock")))
            during->dock = dock->size();
        if (QWidget *bar = window.logic->summaryBarText())
            during->summaryBar = bar->height();
        during->tabs.clear();
        for (CodeViewContainer *view : main->findChildren<CodeViewContainer *>()) {
            if (!view->isVisible())
                continue;
            for (int i = 0; i < view->count(); ++i)
                during->tabs << view->tabText(i);
        }
        if (LUMParallelStackView *stacks = window.logic->mainThreadStacks()) {
            during->stacksScrollSideways = stacks->horizontalScrollBar()->isVisible();
            during->stacksScrollDown = stacks->verticalScrollBar()->maximum() > 0;
            during->cutSources = cutSourceTexts(stacks);
            during->stacksDrawn = drawnCells(stacks, main);
        }
        if (LineInformationWidget *dock = window.logic->lineInformationWidget()) {
            during->lineTitle = dock->windowTitle();
            during->lineRows = dock->panel()->overviewModel()->rowCount();
            QWidget *rows = dock->panel()->overviewWidget();
            during->lineRowsShown = dock->isVisible() && rows->isVisible()
                    && main->rect().contains(QRect(rows->mapTo(main, QPoint(0, 0)), rows->size()));
        }
        busy = false;
    };
    // The overview's discs: worked out from the window as it paints for
    // its grab (too dear for every turn of the loop).
    const PaintWatch paints(main, [&] {
        if (!QFile::exists(path))
            during->callouts = script.comparisonCallouts();
    });
    QStringList seen;
    const int status = scenerun::runScenes(script, scene, &seen, watch);
    if (status != 0)
        qWarning().noquote() << seen.join(QLatin1Char('\n'));
    return status;
}

void tst_ComparisonScenes::compareDialogFramedNeverShown()
{
    ProfilerWindow window;
    ShownDialogs shown;
    QCOMPARE(run(window, QStringLiteral("compareprofilesDialog")), 0);
    QCOMPARE(shown.shown, 0);
    // Gone with its scene, and no profile was loaded for it.
    QVERIFY(!MainWindow::getWindow()->findChild<CompareProfilesDialog *>());
    QVERIFY(!window.logic->profilerDataSelection()->currentProfilerData());
    const QImage picture(mDir->filePath(QStringLiteral("lum_compare_profiles_dialog.png")));
    CompareProfilesDialog same(MainWindow::getWindow());
    // The made-up frame: a pixel each side, the title bar above.
    QCOMPARE(picture.width(), qMin(Screenshots::pageWidth, same.width() + 2));
    QVERIFY(picture.height() > same.height());
}

void tst_ComparisonScenes::mainWindowScaledWithFourLabels()
{
    ProfilerWindow window;
    MainWindow *main = MainWindow::getWindow();
    const QString title = main->windowTitle();
    WindowState during;
    const SourceFocusInPictures focus({QStringLiteral("lum_compare_profiles_main_window.png")});
    QCOMPARE(run(window, QStringLiteral("lumDiffMainWindow"),
                 QStringLiteral("lum_compare_profiles_main_window.png"), &during),
             0);
    // A picture of the window, not of its source: no text cursor.
    const QString focused = focus.fault(QStringLiteral("lum_compare_profiles_main_window.png"));
    QVERIFY2(focused.isEmpty(), qPrintable(focused));
    QVERIFY(during.compared);
    const QImage picture(mDir->filePath(QStringLiteral("lum_compare_profiles_main_window.png")));
    QCOMPARE(picture.width(), 800);
    // 960 high, as wide as the overview reads at three quarters of the
    // program's size, or the window's least width: the run's summary gives
    // up its end.
    QCOMPARE(during.size.height(), qMax(960, during.least.height()));
    QCOMPARE(during.size.width(), qMax(Screenshots::overviewReadableWidth, during.least.width()));
    // Its text no smaller than three quarters of the program's own.
    const double scale = mSaved->scale(QStringLiteral("lum_compare_profiles_main_window.png"));
    QVERIFY2(scale >= savedpictures::leastScale, qPrintable(QString::number(scale)));
    // The tool's own name, as the program's window has it.
    QCOMPARE(during.title, QStringLiteral("%1 - %2 %3")
                                   .arg(ProfilerTool::instance()->getFriendlyName(),
                                        QLatin1String(Branding::SuiteName), sc_version()));
    // One page for the one source file, and what its line 12 costs beside it.
    QCOMPARE(during.tabs, QStringList {QStringLiteral("slow.f90")});
    QCOMPARE(during.lineTitle, QStringLiteral("Time spent on line 12"));
    QVERIFY2(during.lineRows > 0, qPrintable(QString::number(during.lineRows)));
    QVERIFY(during.lineRowsShown);
    // A disc on each of the four things the guide numbers.
    QCOMPARE(during.callouts.size(), 4);
    const int r = 2 * QFontMetrics(QFont(QStringLiteral("Sans"), 14, 75)).height() / 3;
    for (const QPoint &centre : qAsConst(during.callouts)) {
        QVERIFY2(isDark(picture.pixelColor(centre.x() - r + 3, centre.y())),
                 qPrintable(QStringLiteral("%1,%2").arg(centre.x()).arg(centre.y())));
        QVERIFY(isDark(picture.pixelColor(centre.x() + r - 3, centre.y())));
    }
    // The stacks' disc covers none of their names, texts and graphs.
    QVERIFY(!during.stacksDrawn.isEmpty());
    const QRect disc(during.callouts.at(3) - QPoint(r, r), QSize(2 * r, 2 * r));
    for (const QRect &drawn : qAsConst(during.stacksDrawn))
        QVERIFY2(!disc.intersects(drawn),
                 qPrintable(QStringLiteral("disc %1,%2 over %3,%4 %5x%6")
                                    .arg(disc.x())
                                    .arg(disc.y())
                                    .arg(drawn.x())
                                    .arg(drawn.y())
                                    .arg(drawn.width())
                                    .arg(drawn.height())));
    // Given back for the scenes that follow.
    QCOMPARE(main->size(), LUMScreenshots::runWindowSize().expandedTo(main->minimumSizeHint()));
    // Back at its welcome page with its own title, not the guide's.
    QVERIFY(window.logic->isWelcomePageShowing());
    QCOMPARE(main->windowTitle(), title);
}

void tst_ComparisonScenes::alignmentPointsAtSharesOfTheCurrentRun()
{
    // Over the two example runs the scene names.
    ProfilerWindow window;
    QVERIFY(window.ready());
    WindowState during;
    QCOMPARE(run(window, QStringLiteral("lumDiffAlignmentPoints"),
                 QStringLiteral("lum_compare_profiles_alignment_points.png"), &during),
             0);
    QVERIFY(during.samples > 0);
    QVERIFY(during.compared);
    // Each point one addition and one move, all undoable.
    QCOMPARE(during.steps.size(), 6);
    QCOMPARE(during.stepIndex, 5);
    const int sides[] = {0, 1, 0};
    // Shares of the current run's samples.
    const double added[] = {0.978, 0.412, 0.504};
    const double moved[] = {0.746, 0.519, 0.507};
    for (int point = 0; point < 3; ++point) {
        const WindowState::Step &add = during.steps.at(2 * point);
        const WindowState::Step &move = during.steps.at(2 * point + 1);
        QCOMPARE(add.type, LumDiffTransaction::Add);
        QCOMPARE(move.type, LumDiffTransaction::Move);
        const bool current = sides[point] == 0;
        const int addedAt = int(added[point] * during.samples);
        const int movedAt = int(moved[point] * during.samples);
        QCOMPARE(current ? add.currentSample : add.baselineSample, addedAt);
        QCOMPARE(current ? move.currentSample : move.baselineSample, movedAt);
        QCOMPARE(move.pointSample[sides[point]], movedAt);
    }
    QCOMPARE(during.alignmentPoints, 3);
    QVERIFY(during.undoable);
    const QImage picture(mDir->filePath(QStringLiteral("lum_compare_profiles_alignment_points.png")));
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.width(), qMin(Screenshots::pageWidth, panel()->lumDiffPanel()->width()));
}

void tst_ComparisonScenes::comparisonPictures_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("windowSize");
    QTest::newRow("metrics view") << "lumDiffMetricsView"
                                  << "lum_compare_profiles_metrics_view.png" << QSize(900, 900);
    QTest::newRow("source") << "lumDiffSourceCode" << "lum_compare_profiles_sourcecode_viewer.png"
                            << QSize(1000, 600);
    QTest::newRow("stacks") << "lumDiffPSV" << "lum_compare_profiles_psv.png" << QSize(1100, 600);
}

void tst_ComparisonScenes::comparisonPictures()
{
    QFETCH(QString, scene);
    QFETCH(QString, file);
    QFETCH(QSize, windowSize);
    ProfilerWindow window;
    WindowState during;
    QCOMPARE(run(window, scene, file, &during), 0);
    QVERIFY(during.compared);
    QCOMPARE(during.alignmentPoints, 3);
    MainWindow *main = MainWindow::getWindow();
    const QImage picture(mDir->filePath(file));
    QVERIFY(!picture.isNull());
    QVERIFY(picture.width() > 100 && picture.width() <= Screenshots::pageWidth);
    if (scene == QLatin1String("lumDiffMetricsView")) {
        QCOMPARE(picture.width(), qMin(Screenshots::pageWidth, during.panel.width()));
        // The details end with the changes against the baseline, not cut.
        QVERIFY2(during.detailsMissing <= 0, qPrintable(QString::number(during.detailsMissing)));
        QVERIFY(during.size.width() >= windowSize.width());
    } else if (scene == QLatin1String("lumDiffSourceCode")) {
        // Eight lines or more, each whole, none ending past the picture.
        QVERIFY2(during.sourceWidthMissing <= 0,
                 qPrintable(QString::number(during.sourceWidthMissing)));
        QCOMPARE(during.sourceHeightMissing, 0);
        QVERIFY(during.size.width() >= windowSize.width()
                && during.size.height() >= windowSize.height());
    } else {
        // As high as the scene makes it; narrowed to what the guide's page
        // shows at a readable scale.
        QCOMPARE(during.size.height(), windowSize.expandedTo(during.least).height());
        QVERIFY2(during.size.width() <= windowSize.expandedTo(during.least).width(),
                 qPrintable(QString::number(during.size.width())));
    }
    // The stacks whole: every row in view, no scrolling sideways, no
    // source text cut.
    if (scene == QLatin1String("lumDiffPSV")) {
        QVERIFY(!during.stacksScrollDown);
        QVERIFY(!during.stacksScrollSideways);
        QVERIFY2(during.cutSources.isEmpty(), qPrintable(during.cutSources.join(QLatin1Char('|'))));
        // Its text no smaller than the program's own at the guide's width.
        QVERIFY2(mSaved->scale(file) >= savedpictures::leastScale,
                 qPrintable(QString::number(mSaved->scale(file))));
    }
    // Given back for the scenes that follow.
    QCOMPARE(main->size(), LUMScreenshots::runWindowSize().expandedTo(main->minimumSizeHint()));
}

void tst_ComparisonScenes::buttonIcons_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<bool>("compared");
    QTest::newRow("delete all") << "lumDiffDeleteAllButton" << "lum_compare_profiles_deleteall.png"
                                << ":/metrics/remove_ap.png" << true;
    QTest::newRow("undo") << "lumDiffUndoButton" << "lum_compare_profiles_undo.png"
                          << ":/metrics/reset_ap.png" << true;
    QTest::newRow("redo") << "lumDiffRedoButton" << "lum_compare_profiles_redo.png"
                          << ":/metrics/restore_ap.png" << true;
    QTest::newRow("height") << "metricHeightIcon" << "lum_change_metric_height.png"
                            << ":/metrics/metricgraph_resize.png" << false;
    QTest::newRow("select all") << "selectAll" << "lum_select_all_button.png"
                                << ":/metrics/reset.png" << false;
    QTest::newRow("change metrics") << "changeMetricsButton" << "lum_change_metrics_button.png"
                                    << ":/metrics/menu.png" << false;
    QTest::newRow("vertical zoom") << "autoVerticalZoom" << "lum_auto_vertical_zoom_button.png"
                                   << ":/zoom/viewmag_vertical_button.png" << false;
}

void tst_ComparisonScenes::buttonIcons()
{
    QFETCH(QString, scene);
    QFETCH(QString, file);
    QFETCH(QString, icon);
    QFETCH(bool, compared);
    ProfilerWindow window;
    WindowState during;
    QCOMPARE(run(window, scene, file, &during), 0);
    QCOMPARE(during.compared, compared);
    // 64 x 64, although the icons' own pictures are smaller.
    const QString difference
            = iconpictures::differenceFromResource(QImage(mDir->filePath(file)), icon);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void tst_ComparisonScenes::ncclPanelAsHighAsItsRows()
{
    ProfilerWindow window;
    const int least = panel()->minimumHeight();
    WindowState during;
    // The run's summary, with the program's name, whole as the picture is
    // taken; the sampling's start beside it shows some of its value, or is
    // not shown.
    const WindowFaultsInPictures summary({QStringLiteral("lum_gpu_nccl_metrics.png")},
                                         [](QWidget *shown) {
        auto *bar = shown->findChild<QWidget *>(QStringLiteral("LUMMainGUI::mSummaryBar"));
        if (!bar || !bar->isVisible())
            return QStringLiteral("no summary bar");
        auto *sampled = bar->findChild<ElidedLabel *>(QStringLiteral("LUMMainGUI::mSampledFromLabel"));
        const QString caption = QStringLiteral("Sampled from: ");
        if (sampled && sampled->isVisible() && !sampled->text().isEmpty()
            && (sampled->elidedText().size() <= caption.size() + 1
                || !sampled->elidedText().startsWith(caption)))
            return QStringLiteral("the sampling's start as \"%1\"").arg(sampled->elidedText());
        for (QLabel *label : bar->findChildren<QLabel *>())
            if (label->isVisible() && label->text().startsWith(QStringLiteral("Profiled: ")))
                return label->sizeHint().width() <= label->width()
                        ? QString()
                        : QStringLiteral("the run's summary %1 px short")
                                  .arg(label->sizeHint().width() - label->width());
        return QStringLiteral("no run's summary");
    });
    QCOMPARE(run(window, QStringLiteral("ncclAllMetrics"), QStringLiteral("lum_gpu_nccl_metrics.png"),
                 &during),
             0);
    const QString cut = summary.fault(QStringLiteral("lum_gpu_nccl_metrics.png"));
    QVERIFY2(cut.isEmpty(), qPrintable(cut));
    // The two rows no smaller than the program's own at the guide's width.
    const double scale = mSaved->scale(QStringLiteral("lum_gpu_nccl_metrics.png"));
    QVERIFY2(scale >= savedpictures::leastScale, qPrintable(QString::number(scale)));
    MetricView *metrics = panel();
    QCOMPARE(during.metrics, QStringList({QStringLiteral("nccl_collective_op_duration"),
                                          QStringLiteral("nccl_p2p_op_duration")}));
    // For the picture, fixed at the height its rows ask.
    QCOMPARE(during.panelLeast, metrics->sizeHint().height());
    QCOMPARE(during.panelMost, during.panelLeast);
    QCOMPARE(during.panel.height(), during.panelLeast);
    const QImage picture(mDir->filePath(QStringLiteral("lum_gpu_nccl_metrics.png")));
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.width(), qMin(Screenshots::pageWidth, during.dock.width()));
    // The dock shows the whole panel below its summary bar.
    QVERIFY2(during.dock.height() >= during.panel.height() + during.summaryBar,
             qPrintable(QString::number(during.dock.height())));
    // Scaled to its width, rounded either way.
    QVERIFY(qAbs(picture.height() - during.dock.height() * double(picture.width()) / during.dock.width())
            < 1.0);
    // Free again afterwards: its own least height, and the most its rows
    // fit (the panel's own limit) above it.
    QCOMPARE(metrics->minimumHeight(), least);
    QVERIFY2(metrics->maximumHeight() > least, qPrintable(QString::number(metrics->maximumHeight())));
}

void tst_ComparisonScenes::missingBaselineFailsItsSceneOnly()
{
    ProfilerWindow window;
    QVERIFY(QFile::remove(window.path(QStringLiteral("examples/slow.lum"))));
    QStringList messages;
    QVERIFY(run(window, QStringLiteral("lumDiffMetricsView,compareprofilesDialog"), &messages) != 0);
    const QString all = messages.join(QLatin1Char('\n'));
    QVERIFY2(all.contains(QStringLiteral("lumDiffMetricsView")) && all.contains(QStringLiteral("slow.lum")),
             qPrintable(all));
    QVERIFY(!window.logic->profilerDataSelection()->currentProfilerData());
    QVERIFY(!QFile::exists(mDir->filePath(QStringLiteral("lum_compare_profiles_metrics_view.png"))));
    QVERIFY(QFile::exists(mDir->filePath(QStringLiteral("lum_compare_profiles_dialog.png"))));
}

void tst_ComparisonScenes::missingStacksDockFailsByName()
{
    ProfilerWindow window;
    // The window keeps its dock; only the name it is found by goes.
    auto *dock = MainWindow::getWindow()->findChild<QDockWidget *>(
            QStringLiteral("mMainThreadOnlyPSVDockWidget"));
    QVERIFY(dock);
    dock->setObjectName(QStringLiteral("renamed"));
    QStringList messages;
    QVERIFY(run(window, QStringLiteral("lumDiffPSV"), &messages) != 0);
    QVERIFY2(messages.join(QLatin1Char('\n')).contains(QStringLiteral("mMainThreadOnlyPSVDockWidget")),
             qPrintable(messages.join(QLatin1Char('\n'))));
}

SCENE_TEST_MAIN(tst_ComparisonScenes)
#include "tst_comparisonscenes.moc"
