// The explore-view scenes taken one after the other in one run, as a run of
// "all" takes them, over the real profiler window: each writes its own
// pictures at their sizes, and the scenes before it leave nothing that stops
// it or changes what it shows.
#include "screenshots/profiler/lumscreenshots.h"

#include "profilerscenes.h"
#include "profilerwindow.h"
#include "screenshots/debugger/tests/scenerun.h"

#include "common/editor/codeeditor.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QMap>
#include <QMenu>
#include <QMetaMethod>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Every picture of the whole run, at the size its scene gives it.
const QMap<QString, QSize> &pictureSizes()
{
    static const QMap<QString, QSize> sizes {
        {"custom-metrics-scaled.png", {805, 308}},
        {"lum_caliper_all_regions_view.png", {805, 570}},
        {"lum_caliper_regions_tab.png", {805, 194}},
        {"lum_caliper_selected_regions_chart.png", {805, 212}},
        {"lum_file_read_metrics.png", {805, 308}},
        {"lum_file_write_metrics.png", {805, 308}},
        {"lum_functions_view.png", {805, 194}},
        {"lum_gpu_kernels.png", {805, 194}},
        {"lum_gpu_kernels_no_analysis.png", {805, 194}},
        {"lum_gpu_line_metrics.png", {252, 628}},
        {"lum_gpu_memory_transfer_callsites.png", {805, 194}},
        {"lum_gpu_memory_transfer_metrics.png", {805, 214}},
        {"lum_gpu_rocm_kernels.png", {805, 168}},
        {"lum_gpu_rocm_metrics.png", {805, 325}},
        {"lum_gpu_rocm_profiling.png", {805, 776}},
        {"lum_gpu_run_dialog.png", {611, 600}},
        {"lum_gpu_source_code.png", {805, 109}},
        {"lum_gpu_waiting_source_code.png", {600, 127}},
        {"lum_gpu_warp_stalls.png", {805, 214}},
        {"lum_library_tab.png", {805, 194}},
        {"lum_line_metrics.png", {252, 574}},
        {"lum_main_window.png", {800, 615}},
        {"lum_metrics_view.png", {805, 294}},
        {"lum_mpi_call_statistics_histogram.png", {675, 633}},
        {"lum_mpi_call_statistics_stats.png", {372, 547}},
        {"lum_mpi_call_statistics_table.png", {805, 188}},
        {"lum_openmp_regions_view.png", {805, 194}},
        {"lum_processes_and_cores.png", {493, 300}},
        {"lum_project_files.png", {805, 209}},
        {"lum_python_profiling_explore.png", {805, 575}},
        {"lum_region_of_time.png", {805, 618}},
        {"lum_sourcecode_viewer.png", {805, 269}},
        {"lum_spe_popup_warning.png", {402, 243}},
        {"lum_spe_run_dialog.png", {556, 600}},
        {"lum_spe_sourcecode_glyphs.png", {618, 127}},
        {"lum_spe_tables_flat_view.png", {805, 266}},
        {"lum_spe_tables_tree_view.png", {805, 266}},
        {"lum_spe_warning_messages.png", {805, 175}},
        {"lum_thread_mode_selector.png", {805, 233}},
        {"program_details_environment.png", {1052, 650}},
        {"program_details_metadata.png", {1052, 650}},
        {"program_details_report.png", {1052, 650}},
        {"time_display_menu.png", {186, 205}}};
    return sizes;
}

// What the window holds as the runner names the next scene, so what the
// scene before has left.
struct Boundary
{
    QString scene;
    QSize window;
    // The window's minimum size, below which no resize takes it.
    QSize smallest;
    QStringList pictures;
    QString modal;
    QStringList dialogs;
};

Boundary boundary(const QString &scene)
{
    Boundary now;
    now.scene = scene;
    if (MainWindow *window = MainWindow::getWindow()) {
        now.window = window->size();
        now.smallest = window->minimumSize();
    }
    now.pictures = QDir::current().entryList({QStringLiteral("*.png")}, QDir::Files);
    if (QWidget *modal = QApplication::activeModalWidget())
        now.modal = QString::fromLatin1(modal->metaObject()->className());
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && qobject_cast<QDialog *>(widget))
            now.dialogs << QString::fromLatin1(widget->metaObject()->className());
    return now;
}

// Runs the scenes, noting the window as each starts and once the run has
// ended; the run's exit status.
int runNoting(LUMScreenshots &script, const QString &names, QStringList *messages,
              QList<Boundary> *seen)
{
    const int status = scenerun::runScenes(script, names, messages, {}, 480000,
                                           [seen](const QString &scene) {
                                               seen->append(boundary(scene));
                                           });
    seen->append(boundary(QString()));
    return status;
}

QString failures(int status, const QStringList &messages)
{
    return QStringLiteral("status %1: ").arg(status)
        + messages.filter(QStringLiteral(" failed: ")).join(QLatin1Char('\n'));
}

// The title bar's blue of the made-up window frame.
bool framed(const QImage &picture)
{
    return picture.pixelColor(picture.width() / 2, 3) == QColor(85, 152, 215);
}

} // namespace

class tst_ExploreScenesRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void scenesFollowTheSlots();
    void wholeRun();
    void loadsLeaveNoQuestionOpen();
};

void tst_ExploreScenesRun::initTestCase()
{
    Screenshots::setWaitLimit(15000);
}

void tst_ExploreScenesRun::scenesFollowTheSlots()
{
    const QMetaObject &meta = LUMScreenshots::staticMetaObject;
    int previous = -1;
    for (const QString &scene : profilerscenes::exploreScenes()) {
        const int index = meta.indexOfMethod(qPrintable(scene + QStringLiteral("()")));
        QVERIFY2(index >= meta.methodOffset(), qPrintable(scene));
        QVERIFY2(index > previous, qPrintable(scene));
        previous = index;
    }
    QCOMPARE(profilerscenes::exploreScenes().size(), 39);
}

void tst_ExploreScenesRun::wholeRun()
{
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    ProfilerWindow window;
    QVERIFY(window.examplesWritten);
    MainWindow *main = MainWindow::getWindow();
    main->resize(1400, 1000);
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    LUMScreenshots script(main, window.logic.get());
    const QStringList &scenes = profilerscenes::exploreScenes();
    QStringList messages;
    QList<Boundary> seen;
    QElapsedTimer timer;
    timer.start();

    const int status = runNoting(script, scenes.join(QLatin1Char(',')), &messages, &seen);

    qDebug("%lld scenes in %lld ms", qint64(scenes.size()), timer.elapsed());
    QDir::setCurrent(previous);
    QVERIFY2(status == 0, qPrintable(failures(status, messages)));
    // Each picture as its scene makes it, none of them blank.
    const QStringList faults = scenerun::pictureFaults(work.path(), pictureSizes());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));

    // Each scene wrote its own pictures, and nothing else.
    QCOMPARE(seen.size(), scenes.size() + 1);
    QStringList expected;
    for (int i = 0; i < scenes.size(); ++i) {
        QCOMPARE(seen.at(i).scene, scenes.at(i));
        const QStringList before = seen.at(i).pictures;
        QStringList written = seen.at(i + 1).pictures;
        for (const QString &name : before)
            written.removeOne(name);
        QCOMPARE(written, profilerscenes::explorePictures().at(i).second);
        expected << written;
    }
    QStringList pictures = QDir(work.path()).entryList({QStringLiteral("*.png")}, QDir::Files);
    expected.sort();
    QCOMPARE(pictures, expected);
    QCOMPARE(pictures.size(), 43);

    // No scene leaves a modal dialog or a load's question for the next.
    for (const Boundary &at : qAsConst(seen)) {
        QVERIFY2(at.modal.isEmpty(), qPrintable(at.scene + QLatin1Char(' ') + at.modal));
        QVERIFY2(!at.dialogs.contains(QStringLiteral("InternalDirsDialog")), qPrintable(at.scene));
    }

    // The window sizes the scenes leave, none below the window's minimum.
    const auto leftBy = [&](const char *scene) {
        return seen.at(scenes.indexOf(QLatin1String(scene)) + 1);
    };
    const auto sized = [&](const char *scene, QSize size) {
        const Boundary &after = leftBy(scene);
        return after.window == size.expandedTo(after.smallest);
    };
    QVERIFY(sized("projectFiles", QSize(225, leftBy("projectFiles").window.height())));
    QVERIFY(leftBy("projectFiles").window.height() <= 900);
    QVERIFY(sized("lineMetrics", QSize(1280, 926)));
    QVERIFY(sized("regionOfTime", QSize(1280, 960)));
    QVERIFY(sized("mainWindow", QSize(1280, 960)));
    QVERIFY(sized("gpuCudaLineMetrics", QSize(1280, 980)));
    QVERIFY(sized("gpuRocmKernelsView", QSize(800, 800)));
    QVERIFY(sized("customMetrics", QSize(800, 800)));
    for (const char *bounded : {"metrics", "gpuCudaSourceCode", "gpuRocmMetricsView",
                                "speTablesFlatView", "caliperAllRegionsView"}) {
        const Boundary &after = leftBy(bounded);
        const QSize bound = QSize(1200, 800).expandedTo(after.smallest);
        QVERIFY2(after.window.width() <= bound.width() && after.window.height() <= bound.height(),
                 bounded);
    }

    // The sizes of the pictures.
    const auto image = [&work](const char *name) { return QImage(work.filePath(name)); };
    QCOMPARE(image("lum_thread_mode_selector.png").width(), 805);
    QCOMPARE(image("lum_main_window.png").width(), 800);
    QCOMPARE(image("time_display_menu.png").size(), window.logic->timeDisplayModeMenu()->size());
    const QSize details = image("program_details_metadata.png").size();
    QVERIFY(!details.isEmpty());
    QCOMPARE(image("program_details_environment.png").size(), details);
    QCOMPARE(image("program_details_report.png").size(), details);
    for (const QString &name : qAsConst(pictures)) {
        const QImage picture(work.filePath(name));
        QVERIFY2(!picture.isNull(), qPrintable(name));
        if (!name.startsWith(QLatin1String("program_details_")))
            QVERIFY2(picture.width() <= 805, qPrintable(name));
        QVERIFY2(picture.width() > 50 && picture.height() > 20, qPrintable(name));
    }
    for (const char *name : {"lum_processes_and_cores.png", "lum_gpu_run_dialog.png",
                             "lum_spe_run_dialog.png", "lum_spe_popup_warning.png",
                             "lum_caliper_all_regions_view.png", "lum_region_of_time.png"})
        QVERIFY2(framed(image(name)), name);
    for (const char *name : {"lum_python_profiling_explore.png", "lum_gpu_rocm_profiling.png",
                             "lum_metrics_view.png", "lum_gpu_kernels.png"})
        QVERIFY2(!framed(image(name)), name);
}

void tst_ExploreScenesRun::loadsLeaveNoQuestionOpen()
{
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    ProfilerWindow window;
    MainWindow *main = MainWindow::getWindow();
    main->resize(1400, 1000);
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    LUMScreenshots script(main, window.logic.get());
    QStringList messages;
    QList<Boundary> seen;
    // After two loads that ask which directories hold the application, the
    // third load's explore phase stays, its source with it.
    const int status = runNoting(
        script, QStringLiteral("sourceCode,openMpRegions,gpuCudaSourceCode"), &messages, &seen);
    QDir::setCurrent(previous);
    QVERIFY2(status == 0, qPrintable(failures(status, messages)));
    QCOMPARE(seen.size(), 4);
    for (const Boundary &at : qAsConst(seen)) {
        QVERIFY2(at.modal.isEmpty(), qPrintable(at.scene + QLatin1Char(' ') + at.modal));
        QVERIFY2(!at.dialogs.contains(QStringLiteral("InternalDirsDialog")), qPrintable(at.scene));
    }
    CodeEditor *editor = window.logic->getActiveCodeEditor();
    QVERIFY(editor);
    QVERIFY(editor->getDebugPath().endsWith(QLatin1String("device.cu")));
    QCOMPARE(editor->getLine(), 73);
    for (const QDialog *question :
         main->findChildren<QDialog *>(QStringLiteral("LUMMainGUI::internalDirsDialog")))
        QVERIFY(!question->isVisible());
}

QTEST_MAIN(tst_ExploreScenesRun)
#include "tst_explorescenesrun.moc"
