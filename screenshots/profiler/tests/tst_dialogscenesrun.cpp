// The profiler's dialog scenes taken one after the other in one run, as a
// run of "all" takes them, over the window as the profiler tool builds it:
// each writes its picture at the size it must have, and none leaves behind
// what stops a later one.
#include "screenshots/profiler/lumscreenshots.h"

#include "dialogscenes.h"
#include "iconpictures.h"
#include "profilerwindow.h"
#include "screenshots/debugger/tests/scenerun.h"

#include "common/config/lumconfig.h"
#include "common/run/kivrun.h"
#include "profiler/affinity/gui/threadaffinityadvisordialog.h"
#include "profiler/analysis/gui/mpicommmatrixdialog.h"
#include "profiler/timelines/panel/metricview.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QMap>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

// Every picture of the whole run, at the size its scene gives it.
const QMap<QString, QSize> &pictureSizes()
{
    static const QMap<QString, QSize> sizes {
        {"lum_auto_vertical_zoom_button.png", {64, 64}},
        {"lum_brisk_launch_run_dialog.png", {556, 537}},
        {"lum_change_metric_height.png", {64, 64}},
        {"lum_change_metrics_button.png", {64, 64}},
        {"lum_compare_profiles_alignment_points.png", {805, 51}},
        {"lum_compare_profiles_deleteall.png", {64, 64}},
        {"lum_compare_profiles_dialog.png", {514, 145}},
        {"lum_compare_profiles_main_window.png", {800, 615}},
        {"lum_compare_profiles_metrics_view.png", {805, 226}},
        {"lum_compare_profiles_psv.png", {805, 126}},
        {"lum_compare_profiles_redo.png", {64, 64}},
        {"lum_compare_profiles_sourcecode_viewer.png", {744, 127}},
        {"lum_compare_profiles_undo.png", {64, 64}},
        {"lum_compiler_remark_annotations.png", {805, 262}},
        {"lum_compiler_remark_tooltip.png", {347, 146}},
        {"lum_compiler_remarks_menu.png", {528, 528}},
        {"lum_configure_perf_metrics_dialog.png", {802, 624}},
        {"lum_custom_mpi_scripts.png", {805, 594}},
        {"lum_edit_build_directories.png", {602, 424}},
        {"lum_gpu_nccl_metrics.png", {805, 451}},
        {"lum_mpi_comm_matrix_dialog.png", {970, 600}},
        {"lum_mpi_comm_matrix_dialog_selection.png", {970, 600}},
        {"lum_mpi_comm_matrix_dialog_zoom.png", {970, 600}},
        {"lum_mpi_comm_matrix_fire_balanced_time.png", {970, 600}},
        {"lum_mpi_comm_matrix_fire_baseline_callstats.png", {1100, 930}},
        {"lum_mpi_comm_matrix_fire_baseline_psv.png", {1200, 109}},
        {"lum_mpi_comm_matrix_fire_baseline_time.png", {970, 600}},
        {"lum_mpi_comm_matrix_fire_baseline_volume.png", {970, 600}},
        {"lum_mpi_comm_matrix_fire_io_time.png", {970, 600}},
        {"lum_mpi_comm_matrix_fire_io_volume.png", {970, 600}},
        {"lum_mpi_comm_matrix_icon.png", {64, 64}},
        {"lum_mpi_comm_matrix_run_dialog.png", {556, 600}},
        {"lum_mpi_comm_matrix_run_dialog_auto.png", {518, 334}},
        {"lum_mpi_comm_matrix_run_dialog_manual.png", {518, 334}},
        {"lum_python_profiling_run_dialog.png", {556, 600}},
        {"lum_run_dialog.png", {556, 600}},
        {"lum_running_window.png", {802, 624}},
        {"lum_select_all_button.png", {64, 64}},
        {"lum_send_standard_input.png", {582, 538}},
        {"lum_single_process_run_dialog.png", {556, 600}},
        {"lum_standard_input_output.png", {805, 160}},
        {"lum_thread_affinity_advisor.png", {1213, 770}},
        {"lum_thread_affinity_advisor_commentary.png", {1191, 149}},
        {"lum_thread_affinity_advisor_env_vars.png", {350, 480}},
        {"lum_thread_affinity_advisor_node_viewer.png", {584, 427}},
        {"lum_thread_affinity_advisor_options.png", {433, 108}},
        {"lum_thread_affinity_advisor_processes_threads.png", {836, 452}},
        {"lum_thread_affinity_advisor_snapshot_slider.png", {249, 51}},
        {"lum_thread_affinity_example_commentary_overlapping.png", {1190, 148}},
        {"lum_thread_affinity_example_error_icon.png", {64, 64}},
        {"lum_thread_affinity_example_success_icon.png", {64, 64}},
        {"lum_thread_affinity_example_threads_bound.png", {248, 131}},
        {"lum_thread_affinity_example_threads_overlapping.png", {248, 565}},
        {"lum_thread_affinity_example_threads_unique_bound.png", {248, 131}},
        {"lum_thread_affinity_example_topology_bound.png", {836, 479}},
        {"lum_thread_affinity_example_topology_overlapping.png", {583, 453}},
        {"lum_thread_affinity_example_topology_overlapping_highlighted.png", {583, 452}},
        {"lum_use_substitute_mpi_commands.png", {805, 594}},
        {"lum_vectorization_with_opt1.png", {267, 133}},
        {"lum_vectorization_with_opt2.png", {267, 133}},
        {"lum_vectorization_with_opt3.png", {160, 106}},
        {"lum_vectorization_without_opt1.png", {383, 166}},
        {"lum_vectorization_without_opt2.png", {254, 133}},
        {"lum_vectorization_without_opt3.png", {383, 166}},
        {"lum_welcome.png", {1232, 914}},
        {"mmult_lum_line_breakdown_with_opt.png", {352, 485}},
        {"mmult_lum_line_breakdown_without_opt.png", {352, 666}}};
    return sizes;
}

// How long each scene took, from the runner's note that it begins.
struct SceneTimes
{
    QElapsedTimer clock;
    QString current;
    qint64 began = 0;
    QVector<QPair<QString, qint64>> taken;

    void begin(const QString &scene)
    {
        end();
        current = scene;
        began = clock.elapsed();
    }
    void end()
    {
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
    QVERIFY(window.examplesWritten);
    // The rest of what the profiler tool does before a run.
    window.logic->initMenuBar();
    window.logic->initWindowLayout();
    window.logic->setLogicInitialised();
    window.config->setManualLaunchModeEnabled(true);
    MainWindow *main = MainWindow::getWindow();
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    window.logic->showWelcomePage();
    LUMScreenshots script(main, window.logic.get());
    const QStringList &scenes = profilerscenes::dialogScenes();
    QCOMPARE(scenes.size(), 67);
    QStringList messages;
    SceneTimes times;
    PaintedSizes advisorSizes("ThreadAffinityAdvisorDialog");
    PaintedSizes matrixSizes("MpiCommMatrixDialog");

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
    // Each picture as its scene makes it, none of them blank.
    const QStringList faults = scenerun::pictureFaults(work.path(), pictureSizes());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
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

    // The welcome page framed and unscaled; the comparison scaled to 800.
    QCOMPARE(pictures.value(QStringLiteral("lum_welcome.png")).width(), 1232);
    QVERIFY(pictures.value(QStringLiteral("lum_welcome.png")).height() > 890);
    QCOMPARE(pictures.value(QStringLiteral("lum_compare_profiles_main_window.png")).width(), 800);
    // The one fixed cut of a remark's tool tip; the others fit theirs.
    QCOMPARE(pictures.value(QStringLiteral("lum_vectorization_with_opt3.png")).size(),
             QSize(160, 106));
    for (const char *fitted :
         {"lum_compiler_remark_tooltip.png", "lum_vectorization_without_opt1.png",
          "lum_vectorization_without_opt2.png", "lum_vectorization_without_opt3.png",
          "lum_vectorization_with_opt1.png", "lum_vectorization_with_opt2.png"}) {
        const QSize size = pictures.value(QLatin1String(fitted)).size();
        QVERIFY2(size.width() > 26 + 40 && size.height() > 26 + 10, fitted);
    }
    // The menu beside its filled self, 250 pixels on.
    QMenu *remarks = window.logic->compilerRemarksMenu();
    QVERIFY(remarks);
    const QImage menu = remarks->grab().toImage();
    QCOMPARE(pictures.value(QStringLiteral("lum_compiler_remarks_menu.png")).size(),
             QSize(menu.width() + 250, menu.height()));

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

    // The pictures a capture frames are at most 805 wide; those of a whole
    // dialog carry its frame as well.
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
    // The live run's window at 580 x 514, framed.
    QCOMPARE(pictures.value(QStringLiteral("lum_send_standard_input.png")).width(), 582);

    // What the scenes leave: manual launch off after every run dialog,
    // Brisk Launch off again, compiler remarks on, the metrics panel at the
    // height the NCCL picture fixed, no scene's own dialog left.
    QVERIFY(!window.config->manualLaunchModeEnabled);
    QVERIFY(!window.config->briskLaunchMode);
    QVERIFY(window.config->getLUMConfig()->compilerRemarksEnabled());
    MetricView *metrics = window.logic->metricView();
    QVERIFY(metrics);
    // Each later load fits the panel's largest height to its rows; the
    // smallest stays as the picture fixed it.
    QCOMPARE(metrics->minimumHeight(), 641);
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY2(widget == main || !widget->isVisible() || widget->inherits("QMenu")
                         || widget->inherits("QToolTip") || widget->inherits("QTipLabel"),
                 widget->metaObject()->className());
    QVERIFY(!main->findChild<KIVRun *>());
}

QTEST_MAIN(tst_DialogScenesRun)
#include "tst_dialogscenesrun.moc"
