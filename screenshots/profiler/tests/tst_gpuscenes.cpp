// The GPU pictures over the real profiler window: the CUDA example with
// and without kernel analysis, its memory transfers and warp stalls, the
// GPU part of the run dialog and the ROCm example; what each writes and
// what it leaves for the next scene.
#include "screenshots/profiler/lumscreenshots.h"

#include "profilerscenes.h"
#include "profilerwindow.h"
#include "screenshots/debugger/tests/scenerun.h"

#include "common/editor/codeeditor.h"
#include "common/editor/codeeditorbasewidget.h"
#include "common/mainwindow/featuredockwidget.h"
#include "common/run/kivrun.h"
#include "common/utils/syscalls.h"
#include "gui-util/detailswidget.h"
#include "profiler/mainwindow/lineinformationwidget.h"
#include "profiler/metrics/metricids.h"
#include "profiler/timelines/panel/metricview.h"
#include "profiler/views/instructionsperlinedatamodel.h"
#include "profiler/views/lineinformationpanel.h"
#include "profiler/views/lumgpumemorytransferparallelstackview.h"
#include "profiler/views/lumgpumemorytransferparallelstackviewmodel.h"
#include "profiler/views/lumgpuparallelstackview.h"
#include "profiler/views/lumgpuparallelstackviewmodel.h"
#include "testing/examplegpu.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString rocmRows[] = {QStringLiteral("rocm.gpu_utilization"),
                            QStringLiteral("rocm.gpu_memory_used"),
                            QStringLiteral("rocm.gpu_temperature")};
const QString transferRates[] = {QStringLiteral("gpu_htod_bytes_transferred_per_second"),
                                 QStringLiteral("gpu_dtoh_bytes_transferred_per_second"),
                                 QStringLiteral("gpu_offdevice_bytes_transferred_per_second")};

// Every row below the index, depth first.
void allRows(const QAbstractItemModel *model, const QModelIndex &parent, QModelIndexList *rows)
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        rows->append(index);
        allRows(model, index, rows);
    }
}

// The texts of the first column, depth first.
QStringList names(const QAbstractItemModel *model)
{
    QModelIndexList rows;
    allRows(model, QModelIndex(), &rows);
    QStringList result;
    for (const QModelIndex &index : qAsConst(rows))
        result << index.data().toString();
    return result;
}

// The title bar's blue of the made-up window frame.
bool framed(const QImage &picture)
{
    return picture.pixelColor(picture.width() / 2, 3) == QColor(85, 152, 215);
}

} // namespace

class tst_GpuScenes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void examplesHoldTheirLines();
    void lineMetricsShowTheKernelLineIn1280By980();
    void sourceCodeAtTheKernelLineWithoutScrollBar();
    void runDialogShowsKernelAnalysis();
    void kernelsViews_data();
    void kernelsViews();
    void memoryTransferMetricsShowTheRates();
    void memoryTransferCallSites();
    void warpStallsWithoutRssAndFloatingPoint();
    void rocmKernelsViewKeepsItsColumns();
    void rocmMetricsViewAtFixedHeight();
    void rocmProfilingIsShrunkAndTitled();
    void rocmSourceAtTheWaitingLine();
    void shortRocmSourceFailsItsSceneOnly();

private:
    int run(ProfilerWindow &window, const QString &scenes, QStringList *messages,
            const std::function<void()> &watch = {});
    QImage picture(const QString &name) const { return QImage(mDir->filePath(name)); }

    std::unique_ptr<QTemporaryDir> mDir;
    QString mPreviousDir;
};

void tst_GpuScenes::initTestCase()
{
    Screenshots::setWaitLimit(15000);
}

void tst_GpuScenes::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    mPreviousDir = QDir::currentPath();
    QDir::setCurrent(mDir->path());
}

void tst_GpuScenes::cleanup()
{
    QDir::setCurrent(mPreviousDir);
    mDir.reset();
}

int tst_GpuScenes::run(ProfilerWindow &window, const QString &scenes, QStringList *messages,
                       const std::function<void()> &watch)
{
    // A run of the tool pictures the shown window.
    MainWindow::getWindow()->resize(1400, 900);
    MainWindow::getWindow()->show();
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    const int status = scenerun::runScenes(script, scenes, messages, watch);
    if (status != 0 && messages)
        qWarning().noquote() << messages->filter(QStringLiteral("failed")).join(QLatin1Char('\n'));
    return status;
}

void tst_GpuScenes::examplesHoldTheirLines()
{
    ProfilerWindow window;
    QVERIFY(window.examplesWritten);
    const auto line = [&window](const QString &source, int number) {
        QFile file(window.path(source));
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        return file.readAll().split('\n').value(number - 1);
    };
    QVERIFY(line(ExampleGpu::cudaSource, 73).contains("fmaxf"));
    QVERIFY(line(ExampleGpu::cudaSource, 99).contains("cudaMemcpy"));
    QVERIFY(line(ExampleGpu::rocmSource, 13).contains("for ("));
    QVERIFY(line(ExampleGpu::rocmSource, 99).contains("hipDeviceSynchronize"));
}

void tst_GpuScenes::lineMetricsShowTheKernelLineIn1280By980()
{
    ProfilerWindow window;
    QStringList messages;
    bool timelineHidden = false;
    // The stalls as the picture shows them: the scene gives the dock back
    // the lines it followed before.
    QString stalls;
    LineInformationPanel *panel = window.logic->lineInformationWidget()->panel();
    const auto watch = profilerscenes::untilWritten(QStringLiteral("lum_gpu_line_metrics.png"), [&] {
        timelineHidden = window.logic->metricView()->isHidden();
        stalls = panel->cudaStallsModel()->title();
    });
    QVERIFY2(run(window, QStringLiteral("gpuCudaLineMetrics"), &messages, watch) == 0,
             qPrintable(messages.join(QLatin1Char('\n'))));
    // The scene gives the window back at the size it found it.
    QCOMPARE(MainWindow::getWindow()->size(), QSize(1400, 900));
    const QImage image = picture(QStringLiteral("lum_gpu_line_metrics.png"));
    QVERIFY(!image.isNull());
    QVERIFY(image.width() <= 805);
    QVERIFY2(stalls.startsWith(QStringLiteral("Warp stalls on")), qPrintable(stalls));
    // Hidden for the picture only.
    QVERIFY(timelineHidden);
    QVERIFY(!window.logic->metricView()->isHidden());
}

void tst_GpuScenes::sourceCodeAtTheKernelLineWithoutScrollBar()
{
    ProfilerWindow window;
    QStringList messages;
    QVERIFY2(run(window, QStringLiteral("gpuCudaSourceCode"), &messages) == 0,
             qPrintable(messages.join(QLatin1Char('\n'))));
    QVERIFY(!picture(QStringLiteral("lum_gpu_source_code.png")).isNull());
    CodeEditor *editor = window.logic->getActiveCodeEditor();
    QVERIFY(editor);
    QVERIFY(editor->getLocalPath().endsWith(QStringLiteral("/device.cu")));
    QCOMPARE(editor->getLine(), 73);
    QCOMPARE(editor->getBaseEditor()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // The scene gives the window back at the size it found it.
    QCOMPARE(MainWindow::getWindow()->size(), QSize(1400, 900));
}

void tst_GpuScenes::runDialogShowsKernelAnalysis()
{
    ProfilerWindow window;
    QString app;
    bool expanded = false;
    bool analysis = false;
    const auto watch = [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<KIVRun *>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            if (auto *name = dialog->findChild<QComboBox *>(QStringLiteral("appName")))
                app = name->currentText();
            if (auto *gpu = dialog->findChild<DetailsWidget *>(QStringLiteral("GPU Run Details")))
                expanded = gpu->state() == DetailsWidget::Expanded;
            if (auto *box = dialog->findChild<QCheckBox *>(QStringLiteral("GPU Kernel Analysis")))
                analysis = box->isChecked();
        }
    };
    QStringList messages;
    QVERIFY2(run(window, QStringLiteral("gpuCudaRunDialog"), &messages, watch) == 0,
             qPrintable(messages.join(QLatin1Char('\n'))));
    QCOMPARE(app, QStringLiteral("/home/user/code/gpucode.exe"));
    QVERIFY(expanded);
    QVERIFY(analysis);
    QVERIFY(framed(picture(QStringLiteral("lum_gpu_run_dialog.png"))));
    // The scene's own dialog goes with it.
    QVERIFY(MainWindow::getWindow()->findChildren<KIVRun *>().isEmpty());
}

void tst_GpuScenes::kernelsViews_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("lines");
    QTest::newRow("analysis") << "gpuCudaKernelsView" << "lum_gpu_kernels.png" << true;
    QTest::newRow("no analysis") << "gpuCudaKernelsViewNoAnalysis"
                                 << "lum_gpu_kernels_no_analysis.png" << false;
}

void tst_GpuScenes::kernelsViews()
{
    QFETCH(QString, scene);
    QFETCH(QString, file);
    QFETCH(bool, lines);
    ProfilerWindow window;
    LUMGpuParallelStackView *view = window.logic->gpuStacks();
    QVERIFY(view);
    bool inFront = false;
    const auto watch = profilerscenes::untilWritten(file, [&] { inFront = view->isVisible(); });
    QStringList messages;
    QVERIFY2(run(window, scene, &messages, watch) == 0,
             qPrintable(messages.join(QLatin1Char('\n'))));
    const QImage image = picture(file);
    QVERIFY(!image.isNull());
    QVERIFY(image.width() <= 805);
    QVERIFY(inFront);
    QModelIndexList rows;
    allRows(view->model(), QModelIndex(), &rows);
    // The whole tree stays open for the next scene.
    for (const QModelIndex &index : qAsConst(rows)) {
        if (view->model()->rowCount(index) > 0)
            QVERIFY2(view->isExpanded(index), qPrintable(index.data().toString()));
    }
    const QStringList shown = names(view->model());
    QVERIFY2(shown.join(QLatin1Char(',')).contains(QStringLiteral("jacobi_step")),
             qPrintable(shown.join(QLatin1Char(','))));
    // Without kernel analysis the kernels have no lines below them.
    QStringList positions;
    for (const QModelIndex &index : qAsConst(rows))
        positions << index.siblingAtColumn(LUMGpuParallelStackViewModel::POSITION_COLUMN)
                             .data()
                             .toString();
    QCOMPARE(positions.join(QLatin1Char(',')).contains(QStringLiteral("device.cu:73")), lines);
    if (lines)
        QCOMPARE(view->verticalScrollBar()->value(), 0);
}

void tst_GpuScenes::memoryTransferMetricsShowTheRates()
{
    ProfilerWindow window;
    QStringList messages;
    QVERIFY2(run(window, QStringLiteral("gpuCudaMemoryTransfersMetrics"), &messages) == 0,
             qPrintable(messages.join(QLatin1Char('\n'))));
    QVERIFY(!picture(QStringLiteral("lum_gpu_memory_transfer_metrics.png")).isNull());
    MetricView *metrics = window.logic->metricView();
    for (const QString &rate : transferRates)
        QVERIFY2(metrics->isMetricVisible(rate), qPrintable(rate));
    QVERIFY(!metrics->isMetricVisible(METRIC_RSS));
    QVERIFY(!metrics->isMetricVisible(METRIC_INSTR_FP));
}

void tst_GpuScenes::memoryTransferCallSites()
{
    ProfilerWindow window;
    LUMGpuMemoryTransferParallelStackView *view = window.logic->gpuMemStacks();
    QVERIFY(view);
    bool inFront = false;
    const auto watch = profilerscenes::untilWritten(
            QStringLiteral("lum_gpu_memory_transfer_callsites.png"),
            [&] { inFront = view->isVisible(); });
    QStringList messages;
    QVERIFY2(run(window, QStringLiteral("gpuCudaMemoryTransfersCallsites"), &messages, watch) == 0,
             qPrintable(messages.join(QLatin1Char('\n'))));
    const QImage image = picture(QStringLiteral("lum_gpu_memory_transfer_callsites.png"));
    QVERIFY(!image.isNull());
    QVERIFY(image.width() <= 805);
    QVERIFY(inFront);
    const QStringList shown = names(view->model());
    QVERIFY2(shown.join(QLatin1Char(',')).contains(QStringLiteral("cudaMemcpy")),
             qPrintable(shown.join(QLatin1Char(','))));
}

void tst_GpuScenes::warpStallsWithoutRssAndFloatingPoint()
{
    ProfilerWindow window;
    const QSize before(1400, 900);
    QStringList messages;
    QVERIFY2(run(window, QStringLiteral("gpuWarpStallReasons"), &messages) == 0,
             qPrintable(messages.join(QLatin1Char('\n'))));
    QVERIFY(!picture(QStringLiteral("lum_gpu_warp_stalls.png")).isNull());
    MetricView *metrics = window.logic->metricView();
    QVERIFY(metrics->isMetricVisible(QStringLiteral("bigglyph_cuda_kernel_activity")));
    QVERIFY(metrics->isMetricVisible(QStringLiteral("gpu_utilization")));
    QVERIFY(!metrics->isMetricVisible(METRIC_RSS));
    QVERIFY(!metrics->isMetricVisible(METRIC_INSTR_FP));
    QCOMPARE(MainWindow::getWindow()->size(), before);
}

void tst_GpuScenes::rocmKernelsViewKeepsItsColumns()
{
    ProfilerWindow window;
    QStringList messages;
    QVERIFY2(run(window, QStringLiteral("gpuRocmKernelsView"), &messages) == 0,
             qPrintable(messages.join(QLatin1Char('\n'))));
    QVERIFY(!picture(QStringLiteral("lum_gpu_rocm_kernels.png")).isNull());
    LUMGpuParallelStackView *view = window.logic->gpuStacks();
    for (int column = 0; column <= LUMGpuParallelStackViewModel::POSITION_COLUMN; ++column)
        QCOMPARE(view->isColumnHidden(column),
                 column == LUMGpuParallelStackViewModel::COMPUTE_COLUMN
                         || column == LUMGpuParallelStackViewModel::BLOCKED_COLUMN
                         || column == LUMGpuParallelStackViewModel::POSITION_COLUMN);
    // The scene gives the window back at the size it found it.
    QCOMPARE(MainWindow::getWindow()->size(), QSize(1400, 900));
    QVERIFY(names(view->model()).join(QLatin1Char(',')).contains(QStringLiteral("smooth")));
}

void tst_GpuScenes::rocmMetricsViewAtFixedHeight()
{
    ProfilerWindow window;
    QStringList messages;
    QVERIFY2(run(window, QStringLiteral("gpuRocmMetricsView"), &messages) == 0,
             qPrintable(messages.join(QLatin1Char('\n'))));
    QVERIFY(!picture(QStringLiteral("lum_gpu_rocm_metrics.png")).isNull());
    MetricView *metrics = window.logic->metricView();
    // The timeline's height is fixed for the picture only.
    QVERIFY(metrics->minimumHeight() != metrics->maximumHeight());
    for (const QString &row : rocmRows)
        QVERIFY2(metrics->isMetricVisible(row), qPrintable(row));
    QVERIFY(metrics->isMetricVisible(QStringLiteral("rocm.gpu_power")));
    QVERIFY(!metrics->isMetricVisible(METRIC_RSS));
}

void tst_GpuScenes::rocmProfilingIsShrunkAndTitled()
{
    ProfilerWindow window;
    LUMGpuParallelStackView *view = window.logic->gpuStacks();
    QVERIFY(view);
    bool shown = false;
    bool lineInformationHidden = false;
    const auto watch = profilerscenes::untilWritten(QStringLiteral("lum_gpu_rocm_profiling.png"), [&] {
        shown = view->isVisible();
        lineInformationHidden = window.logic->lineInformationWidget()->isHidden();
    });
    QStringList messages;
    QVERIFY2(run(window, QStringLiteral("gpuRocmProfiling"), &messages, watch) == 0,
             qPrintable(messages.join(QLatin1Char('\n'))));
    const QImage image = picture(QStringLiteral("lum_gpu_rocm_profiling.png"));
    QVERIFY(!image.isNull());
    // Undecorated, and shrunk for the capture only.
    QVERIFY(!framed(image));
    QCOMPARE(MainWindow::getWindow()->size(), QSize(1400, 900));
    QVERIFY(image.width() <= 805);
    QCOMPARE(MainWindow::getWindow()->windowTitle(),
             QStringLiteral("/home/user/tavrel/tools/examples/rocm.lum - Profiler %1")
                     .arg(sc_version()));
    QVERIFY(lineInformationHidden);
    QVERIFY(view->isColumnHidden(LUMGpuParallelStackViewModel::COMPUTE_COLUMN));
    QVERIFY(view->isColumnHidden(LUMGpuParallelStackViewModel::BLOCKED_COLUMN));
    QVERIFY(view->isColumnHidden(LUMGpuParallelStackViewModel::POSITION_COLUMN));
    QVERIFY(shown);
    QCOMPARE(window.logic->getActiveCodeEditor()->getLine(), 13);
}

void tst_GpuScenes::rocmSourceAtTheWaitingLine()
{
    ProfilerWindow window;
    QStringList messages;
    QVERIFY2(run(window, QStringLiteral("gpuSourceCode"), &messages) == 0,
             qPrintable(messages.join(QLatin1Char('\n'))));
    QVERIFY(!picture(QStringLiteral("lum_gpu_waiting_source_code.png")).isNull());
    CodeEditor *editor = window.logic->getActiveCodeEditor();
    QVERIFY(editor->getLocalPath().endsWith(QStringLiteral("/rocm.cpp")));
    QCOMPARE(editor->getLine(), 99);
}

void tst_GpuScenes::shortRocmSourceFailsItsSceneOnly()
{
    ProfilerWindow window;
    QFile source(window.path(ExampleGpu::rocmSource));
    QVERIFY(source.open(QIODevice::WriteOnly));
    QVERIFY(source.write(ExampleGpu::rocmText().split('\n').mid(0, 50).join('\n')) > 0);
    source.close();
    QStringList messages;
    QCOMPARE(run(window, QStringLiteral("gpuSourceCode,gpuCudaRunDialog"), &messages), 1);
    QVERIFY(messages.contains(QStringLiteral("CodeEditor not at expected line 99")));
    QVERIFY2(messages.contains(QStringLiteral(
                     "Screenshot scene gpuSourceCode failed: CodeEditor not at expected line 99")),
             qPrintable(messages.join(QLatin1Char('\n'))));
    QVERIFY(!QFile::exists(mDir->filePath(QStringLiteral("lum_gpu_waiting_source_code.png"))));
    // The other scenes are still taken.
    QVERIFY(!picture(QStringLiteral("lum_gpu_run_dialog.png")).isNull());
}

QTEST_MAIN(tst_GpuScenes)
#include "tst_gpuscenes.moc"
