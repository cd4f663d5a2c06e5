// The profiler's dialog scenes taken one after the other in one run, as a
// run of "all" takes them, over the window as the profiler tool builds it:
// each picture shows its subject whole, none is blank, and each is the
// picture its scene makes when it runs alone, so no scene leaves behind
// what changes a later one.
#include "screenshots/profiler/lumscreenshots.h"

#include "dialogscenes.h"
#include "iconpictures.h"
#include "menubarpictures.h"
#include "profilerwindow.h"
#include "screenshots/debugger/tests/scenerun.h"
#include "sourcefocusinpictures.h"

#include "common/config/lumconfig.h"
#include "common/mainwindow/kivoutputview.h"
#include "common/mainwindow/viewer.h"
#include "common/run/kivrun.h"
#include "profiler/affinity/gui/threadaffinityadvisordialog.h"
#include "profiler/analysis/gui/mpicommmatrixdialog.h"
#include "profiler/timelines/panel/metricview.h"
#include "profiler/timelines/panel/metricviewdetailslabel.h"
#include "profiler/views/lumparallelstackview.h"
#include "profiler/views/lumparallelstackviewmodel.h"
#include "common/editor/codeeditor.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QMap>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTreeView>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>

namespace {

// A picture that cannot be read or is of one colour (a grab of a widget
// that drew nothing), as its fault; empty for a sound one.
QString blankness(const QString &path)
{
    const QImage picture(path);
    return scenerun::pictureFault(path, picture.isNull() ? QSize(-1, -1) : picture.size());
}

// The widgets of a class as painted last (a picture is a grab, which
// paints them): their sizes and, for views, the range their text scrolls.
class LastPaint : public QObject
{
public:
    explicit LastPaint(const char *className)
        : mClassName(className)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~LastPaint() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && object->inherits(mClassName)) {
            auto *widget = static_cast<QWidget *>(object);
            size = widget->size();
            if (auto *area = qobject_cast<QAbstractScrollArea *>(widget))
                scrolled = area->verticalScrollBar()->maximum()
                        - area->verticalScrollBar()->minimum();
            if (auto *text = qobject_cast<QPlainTextEdit *>(widget))
                lines = text->blockCount();
            if (auto *tree = qobject_cast<QTreeView *>(widget)) {
                lines = 0;
                for (QModelIndex index = tree->model() ? tree->model()->index(0, 0) : QModelIndex();
                     index.isValid(); index = tree->indexBelow(index))
                    ++lines;
            }
            painted = true;
        }
        return QObject::eventFilter(object, event);
    }
    bool painted = false;
    QSize size;
    int scrolled = -1;
    // A text's lines or a tree's shown rows.
    int lines = -1;

private:
    const char *mClassName;
};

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

// How long each scene took, from the runner's note that it begins.
struct SceneTimes
{
    QElapsedTimer clock;
    QString current;
    qint64 began = 0;
    QVector<QPair<QString, qint64>> taken;
    // The scenes after which the main window had another size than before.
    QStringList resizing;
    QSize size;

    void begin(const QString &scene)
    {
        end();
        current = scene;
        began = clock.elapsed();
        size = MainWindow::getWindow()->size();
    }
    void end()
    {
        const QSize now = MainWindow::getWindow()->size();
        if (!current.isEmpty() && now != size)
            resizing << QStringLiteral("%1 (%2x%3 to %4x%5)")
                                .arg(current)
                                .arg(size.width())
                                .arg(size.height())
                                .arg(now.width())
                                .arg(now.height());
        if (!current.isEmpty())
            taken.append({current, clock.elapsed() - began});
        current.clear();
    }
};

// The sizes at which the windows of a class were painted during the run.
class PaintedSizes : public QObject
{
public:
    explicit PaintedSizes(const char *className)
        : mClassName(className)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~PaintedSizes() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && object->inherits(mClassName)) {
            auto *widget = static_cast<QWidget *>(object);
            const QSize size = widget->size() * widget->devicePixelRatioF();
            if (!sizes.contains(size))
                sizes << size;
        }
        return QObject::eventFilter(object, event);
    }
    QVector<QSize> sizes;

private:
    const char *mClassName;
};

// Runs the scenes with a bound for the whole run, timing each; the status,
// or -1 when the run outlasted the bound.
int runAll(Screenshots &script, const QStringList &scenes, int boundMs, QStringList *messages,
           SceneTimes *times)
{
    times->clock.start();
    const int status = scenerun::runScenes(script, scenes.join(QLatin1Char(',')), messages, {},
                                           boundMs,
                                           [times](const QString &scene) { times->begin(scene); });
    times->end();
    return status;
}

} // namespace

class tst_DialogScenesRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void wholeRun();
    void singleScenes_data();
    void singleScenes();
    void subjectsWhole_data();
    void subjectsWhole();
    void comparisonCalloutsOnTheirWidgets();
    void failingWelcomePage();

private:
    QHash<QString, QImage> mWhole;
};

void tst_DialogScenesRun::initTestCase()
{
    // The remark kinds' and the advisor's pictures.
    Q_INIT_RESOURCE(kiv);
    Screenshots::setWaitLimit(15000);
}

void tst_DialogScenesRun::wholeRun()
{
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    ProfilerWindow window;
    QVERIFY(window.ready());
    MainWindow *main = MainWindow::getWindow();
    QVERIFY(window.logic->compilerRemarksMenu());
    const int remarksEntries = window.logic->compilerRemarksMenu()->actions().size();
    const bool manualLaunch = window.config->manualLaunchModeEnabled;
    LUMScreenshots script(main, window.logic.get());
    const QSize startSize = main->size();
    const QStringList &scenes = profilerscenes::dialogScenes();
    QCOMPARE(scenes.size(), 67);
    QStringList messages;
    SceneTimes times;
    PaintedSizes advisorSizes("ThreadAffinityAdvisorDialog");
    PaintedSizes matrixSizes("MpiCommMatrixDialog");
    const QStringList windowPictures {
            QStringLiteral("lum_welcome.png"), QStringLiteral("lum_compare_profiles_main_window.png"),
            QStringLiteral("lum_send_standard_input.png"), QStringLiteral("lum_running_window.png")};
    MenuBarInPictures menus(windowPictures);
    const SourceFocusInPictures focus(windowPictures);
    const SummaryBarInPictures summary(windowPictures);

    const int status = runAll(script, scenes, 600000, &messages, &times);

    QDir::setCurrent(previous);
    std::sort(times.taken.begin(), times.taken.end(),
              [](const auto &a, const auto &b) { return a.second > b.second; });
    qint64 total = 0;
    for (const auto &scene : qAsConst(times.taken))
        total += scene.second;
    qDebug("%d scenes in %lld ms; the slowest: %s %lld ms, %s %lld ms, %s %lld ms",
           times.taken.size(), total, qPrintable(times.taken.value(0).first),
           times.taken.value(0).second, qPrintable(times.taken.value(1).first),
           times.taken.value(1).second, qPrintable(times.taken.value(2).first),
           times.taken.value(2).second);
    QVERIFY2(status == 0, qPrintable(messages.filter(QStringLiteral("failed")).join('\n')));
    QCOMPARE(times.taken.size(), 67);

    // Exactly the scenes' pictures.
    QStringList expected;
    for (const auto &scene : profilerscenes::dialogScenePictures())
        expected << scene.second;
    expected.sort();
    QStringList written = QDir(work.path()).entryList({QStringLiteral("*.png")}, QDir::Files);
    written.sort();
    QCOMPARE(written, expected);
    QHash<QString, QImage> pictures;
    for (const QString &name : qAsConst(written)) {
        pictures.insert(name, QImage(work.filePath(name)));
        QVERIFY2(!pictures.value(name).isNull(), qPrintable(name));
    }
    mWhole = pictures;
    // None of them blank.
    for (const QString &name : qAsConst(written)) {
        const QString fault = blankness(work.filePath(name));
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // The welcome page framed and unscaled; the comparison scaled to 800.
    QCOMPARE(pictures.value(QStringLiteral("lum_welcome.png")).width(), 1232);
    QVERIFY(pictures.value(QStringLiteral("lum_welcome.png")).height() > 890);
    QCOMPARE(pictures.value(QStringLiteral("lum_compare_profiles_main_window.png")).width(), 800);
    // The window's pictures show it as a user meets it, with its menus.
    for (const QString &name : windowPictures) {
        const QString fault = menus.fault(name);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        // Pictures of the window, not of a source: no text cursor.
        const QString focused = focus.fault(name);
        QVERIFY2(focused.isEmpty(), qPrintable(focused));
        // The run's summary and its start whole, not cut to an ellipsis.
        const QString cut = summary.fault(name);
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
    }
    // The menu beside its filled self, 250 pixels on; the window's menu
    // keeps only its own entries.
    QMenu *remarks = window.logic->compilerRemarksMenu();
    QVERIFY(remarks);
    QCOMPARE(remarks->actions().size(), remarksEntries);
    QVERIFY(pictures.value(QStringLiteral("lum_compiler_remarks_menu.png")).width() > 250);

    // Icons at 64 x 64, each its resource's own picture scaled up.
    const std::pair<const char *, const char *> icons[] = {
            {"lum_thread_affinity_example_error_icon.png", ":/threadaffinity/taa_failed.png"},
            {"lum_thread_affinity_example_success_icon.png", ":/threadaffinity/taa_success.png"},
            {"lum_compare_profiles_deleteall.png", ":/metrics/remove_ap.png"},
            {"lum_compare_profiles_undo.png", ":/metrics/reset_ap.png"},
            {"lum_compare_profiles_redo.png", ":/metrics/restore_ap.png"},
            {"lum_change_metric_height.png", ":/metrics/metricgraph_resize.png"},
            {"lum_select_all_button.png", ":/metrics/reset.png"},
            {"lum_change_metrics_button.png", ":/metrics/menu.png"},
            {"lum_auto_vertical_zoom_button.png", ":/zoom/viewmag_vertical_button.png"},
            {"lum_mpi_comm_matrix_icon.png", ":/mpicommsmatrix/comms_matrix.png"}};
    for (const auto &[file, resource] : icons) {
        const QString difference = iconpictures::differenceFromResource(
                pictures.value(QLatin1String(file)), QLatin1String(resource));
        QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(
                                               QLatin1String(file), difference)));
    }

    // The advisor's and the matrix dialog's pictures are plain grabs of the
    // dialog as it was painted: neither framed nor scaled.
    QVERIFY(!advisorSizes.sizes.isEmpty());
    QVERIFY2(advisorSizes.sizes.contains(
                     pictures.value(QStringLiteral("lum_thread_affinity_advisor.png")).size()),
             "lum_thread_affinity_advisor.png");
    for (const auto &scene : profilerscenes::dialogScenePictures()) {
        if (!scene.first.startsWith(QLatin1String("commMatrixDialog")))
            continue;
        QVERIFY2(matrixSizes.sizes.contains(pictures.value(scene.second).size()),
                 qPrintable(scene.second));
    }

    // The pictures a capture frames are at most 805 wide.
    const QStringList limited {
            "lum_configure_perf_metrics_dialog.png", "lum_run_dialog.png",
            "lum_python_profiling_run_dialog.png", "lum_running_window.png",
            "lum_single_process_run_dialog.png", "lum_send_standard_input.png",
            "lum_custom_mpi_scripts.png", "lum_use_substitute_mpi_commands.png",
            "lum_standard_input_output.png", "lum_brisk_launch_run_dialog.png",
            "mmult_lum_line_breakdown_without_opt.png", "mmult_lum_line_breakdown_with_opt.png",
            "lum_compiler_remark_annotations.png", "lum_edit_build_directories.png",
            "lum_thread_affinity_advisor_options.png", "lum_compare_profiles_dialog.png",
            "lum_compare_profiles_metrics_view.png", "lum_compare_profiles_alignment_points.png",
            "lum_compare_profiles_sourcecode_viewer.png", "lum_compare_profiles_psv.png",
            "lum_gpu_nccl_metrics.png", "lum_mpi_comm_matrix_run_dialog.png"};
    for (const QString &name : limited)
        QVERIFY2(pictures.value(name).width() <= 805, qPrintable(name));

    // The scenes leave the program as they found it: manual launch and
    // Brisk Launch mode, compiler remarks off, the
    // metrics panel free to fit its rows, no scene's own dialog left.
    QCOMPARE(window.config->manualLaunchModeEnabled, manualLaunch);
    QVERIFY(!window.config->briskLaunchMode);
    QVERIFY(!window.config->getLUMConfig()->compilerRemarksEnabled());
    MetricView *metrics = window.logic->metricView();
    QVERIFY(metrics);
    QVERIFY(!metrics->isHiddenByWindow());
    QVERIFY(metrics->minimumHeight() < metrics->maximumHeight());
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY2(widget == main || !widget->isVisible() || widget->inherits("QMenu")
                         || widget->inherits("QToolTip") || widget->inherits("QTipLabel"),
                 widget->metaObject()->className());
    QVERIFY(!main->findChild<KIVRun *>());
    // Each scene gives the window back at its size.
    QVERIFY2(times.resizing.isEmpty(), qPrintable(times.resizing.join(QStringLiteral(", "))));
    QCOMPARE(main->size(), startSize);
}

void tst_DialogScenesRun::singleScenes_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("file");
    for (const auto &scene : profilerscenes::dialogScenePictures())
        QTest::newRow(qPrintable(scene.first)) << scene.first << scene.second;
}

void tst_DialogScenesRun::singleScenes()
{
    QFETCH(QString, scene);
    QFETCH(QString, file);
    QVERIFY2(mWhole.contains(file), "the whole run comes first");
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    ProfilerWindow window;
    QVERIFY(window.ready());
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    QStringList messages;
    const int status = scenerun::runScenes(script, scene, &messages);
    QDir::setCurrent(previous);
    QVERIFY2(status == 0, qPrintable(messages.join(QLatin1Char('\n'))));
    const QImage alone(work.filePath(file));
    QVERIFY(!alone.isNull());
    const QImage inRun = mWhole.value(file);
    // Both kept for a look when asked.
    if (!qEnvironmentVariableIsEmpty("STRIX_KEEP_PICTURES")) {
        const QString kept = QDir::temp().filePath(QStringLiteral("dialogscenesrun"));
        QDir().mkpath(kept);
        alone.save(QDir(kept).filePath(QStringLiteral("alone-") + file));
        inRun.save(QDir(kept).filePath(QStringLiteral("whole-") + file));
    }
    QVERIFY2(alone.size() == inRun.size(),
             qPrintable(QStringLiteral("%1 x %2 alone, %3 x %4 in the whole run")
                                .arg(alone.width())
                                .arg(alone.height())
                                .arg(inRun.width())
                                .arg(inRun.height())));
    // The framed pictures' title bar is 22 rows high.
    const QRect area = scenerun::differingArea(alone, inRun, 22);
    QVERIFY2(area.isEmpty(),
             qPrintable(QStringLiteral("the picture differs from the whole run's from (%1, %2) "
                                       "to (%3, %4)")
                                .arg(area.left())
                                .arg(area.top())
                                .arg(area.right())
                                .arg(area.bottom())));
}

void tst_DialogScenesRun::subjectsWhole_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("subject");
    // The tool tips fitted: 21 pixels of window above and left, 5 below and
    // right of the whole tip.
    for (const char *scene : {"compilerRemarkTooltip", "workedExample_vectorization_without_opt1",
                              "workedExample_vectorization_without_opt2",
                              "workedExample_vectorization_without_opt3",
                              "workedExample_vectorization_with_opt1",
                              "workedExample_vectorization_with_opt2",
                              "workedExample_vectorization_with_opt3"}) {
        const QString name = QLatin1String(scene);
        QString file = profilerscenes::dialogScenePictures().value(
                profilerscenes::dialogScenes().indexOf(name)).second;
        QTest::newRow(scene) << name << file << QStringLiteral("OptimisationRemarkToolTip");
    }
    QTest::newRow("output") << "standardOutputAndError" << "lum_standard_input_output.png"
                            << "Viewer";
    QTest::newRow("fire stacks") << "commMatrixBaselineExamplePSV"
                                 << "lum_mpi_comm_matrix_fire_baseline_psv.png"
                                 << "LUMParallelStackView";
    QTest::newRow("nccl") << "ncclAllMetrics" << "lum_gpu_nccl_metrics.png" << "MetricView";
}

void tst_DialogScenesRun::subjectsWhole()
{
    QFETCH(QString, scene);
    QFETCH(QString, file);
    QFETCH(QString, subject);
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    ProfilerWindow window;
    QVERIFY(window.ready());
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    const QByteArray className = subject.toLatin1();
    LastPaint painted(className.constData());
    QStringList messages;
    const int status = scenerun::runScenes(script, scene, &messages);
    QDir::setCurrent(previous);
    QVERIFY2(status == 0, qPrintable(messages.join(QLatin1Char('\n'))));
    const QImage picture(work.filePath(file));
    QVERIFY(!picture.isNull());
    QVERIFY(painted.painted);
    if (subject == QLatin1String("OptimisationRemarkToolTip")) {
        QCOMPARE(picture.size(), painted.size + QSize(26, 26));
    } else if (subject == QLatin1String("Viewer")) {
        // All its lines, none scrolled out of sight.
        QCOMPARE(painted.scrolled, 0);
        QVERIFY2(painted.lines >= 6, qPrintable(QString::number(painted.lines)));
        QVERIFY(picture.height() > painted.size.height());
    } else if (subject == QLatin1String("LUMParallelStackView")) {
        // As high as its rows: none scrolled away.
        QCOMPARE(painted.scrolled, 0);
        QCOMPARE(picture.size(), painted.size);
        QVERIFY2(painted.lines > 12, qPrintable(QString::number(painted.lines)));
    } else {
        // The panel as high as its rows ask, so no empty space below them.
        MetricView *metrics = window.logic->metricView();
        QVERIFY(painted.size.height() <= metrics->sizeHint().height());
        QVERIFY(metrics->minimumHeight() < metrics->maximumHeight());
    }
}

void tst_DialogScenesRun::comparisonCalloutsOnTheirWidgets()
{
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    ProfilerWindow window;
    QVERIFY(window.ready());
    MainWindow *main = MainWindow::getWindow();
    LUMScreenshots script(main, window.logic.get());
    // Compiler remarks on: their banner over the source moves the widgets.
    window.config->getLUMConfig()->setCompilerRemarksEnabled(true);
    QList<QPoint> centres;
    QList<QRect> marked;
    int detailsEnd = -1;
    const auto watch = [&] {
        if (main->size() != QSize(1280, 960) || !window.logic->getActiveCodeEditor())
            return;
        centres = script.comparisonCallouts();
        MetricView *panel = window.logic->metricView();
        if (auto *details = dynamic_cast<MetricViewDetailsLabel *>(
                    panel->findChild<QWidget *>(QStringLiteral("MetricView::mDetailsLabel"))))
            detailsEnd = Screenshots::overviewPoint(
                                 main, details->mapTo(main, QPoint(details->shownTextEnd(), 0)))
                                 .x();
        QWidget *const widgets[] = {
                panel->findChild<QWidget *>(QStringLiteral("MetricView::mLumDiffPanel")),
                panel->findChild<QWidget *>(QStringLiteral("MetricView::mDetailsLabel")),
                window.logic->getActiveCodeEditor()->parentWidget(),
                static_cast<QTreeView *>(window.logic->mainThreadStacks())};
        marked.clear();
        const double scale = 800.0 / (main->width() + 2);
        const int title = Screenshots::decoratePixmap(QPixmap(main->size()), main->windowTitle())
                                  .height()
                - main->height() - 1;
        for (QWidget *widget : widgets) {
            const QRect inWindow(widget->mapTo(main, QPoint(0, 0)), widget->size());
            marked << QRect(QPoint(qRound((inWindow.left() + 1) * scale),
                                   qRound((inWindow.top() + title) * scale)),
                            QPoint(qRound((inWindow.right() + 1) * scale),
                                   qRound((inWindow.bottom() + title) * scale)));
        }
    };
    // Worked out as the window paints for its grab: too dear for every
    // turn of the loop while the profiles load.
    const PaintWatch paints(main, watch);
    QStringList messages;
    const int status = scenerun::runScenes(script, QStringLiteral("lumDiffMainWindow"), &messages);
    QDir::setCurrent(previous);
    QVERIFY2(status == 0, qPrintable(messages.join(QLatin1Char('\n'))));
    QCOMPARE(centres.size(), 4);
    QCOMPARE(marked.size(), 4);
    for (int i = 0; i < 4; ++i)
        QVERIFY2(marked.at(i).contains(centres.at(i)), qPrintable(QString::number(i + 1)));
    // The selection's disc stands just after the details' text: beside it,
    // not over it nor over the empty room beyond.
    const int radius = Screenshots::overviewLabelRadius();
    QVERIFY(detailsEnd > 0);
    QVERIFY2(centres.at(1).x() - radius >= detailsEnd
                     && centres.at(1).x() - radius <= detailsEnd + radius,
             qPrintable(QStringLiteral("disc at %1, text ends at %2")
                                .arg(centres.at(1).x())
                                .arg(detailsEnd)));
}

void tst_DialogScenesRun::failingWelcomePage()
{
    // A window that does not show its welcome page (here, as while a load
    // shows its progress) is no picture of it.
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    ProfilerWindow window;
    QVERIFY(window.ready());
    window.logic->welcomeStack()->hide();
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    QStringList messages;
    const int status = scenerun::runScenes(script, QStringLiteral("welcomePage"), &messages);
    QDir::setCurrent(previous);
    QCOMPARE(status, 1);
    QVERIFY2(messages.join(QLatin1Char('\n'))
                     .contains(QStringLiteral("the window does not show its welcome page")),
             qPrintable(messages.join(QLatin1Char('\n'))));
    QVERIFY(!QFile::exists(work.filePath(QStringLiteral("lum_welcome.png"))));
}

QTEST_MAIN(tst_DialogScenesRun)
#include "tst_dialogscenesrun.moc"
