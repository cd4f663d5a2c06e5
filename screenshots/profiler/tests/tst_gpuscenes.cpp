// The GPU pictures over the real profiler window: the CUDA example with
// and without kernel analysis, its memory transfers and warp stalls, the
// GPU part of the run dialog and the ROCm example; what each writes and
// what it leaves for the next scene. The windows share one installation of
// the examples, laid out once, but for the test that shortens a source.
#include "screenshots/profiler/lumscreenshots.h"
#include "screenshots/profiler/columnroom.h"
#include "screenshots/profiler/sourcefit.h"

#include "metricroom.h"
#include "profilerscenes.h"
#include "profilerwindow.h"
#include "screenshots/debugger/tests/scenerun.h"
#include "screenshots/tests/savedpictures.h"
#include "screenshots/tests/subjectinpicture.h"

#include "common/editor/codeeditor.h"
#include "common/editor/codeeditorbasewidget.h"
#include "common/mainwindow/featuredockwidget.h"
#include "common/run/kivrun.h"
#include "common/utils/syscalls.h"
#include "gui-util/detailswidget.h"
#include "profiler/mainwindow/lineinformationwidget.h"
#include "profiler/metrics/metricids.h"
#include "profiler/timelines/panel/metricview.h"
#include "profiler/timelines/graphs/metrictableview.h"
#include "profiler/timelines/graphs/metricviewtablemodel.h"
#include "profiler/views/instructionsperlinedatamodel.h"
#include "profiler/views/lineinformationpanel.h"
#include "profiler/views/lumgpumemorytransferparallelstackview.h"
#include "profiler/views/lumgpumemorytransferparallelstackviewmodel.h"
#include "profiler/views/lumgpuparallelstackview.h"
#include "profiler/views/lumgpuparallelstackviewmodel.h"
#include "exampleprofiles/examplegpu.h"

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

// A watch that notes which of the rows the timeline shows until the
// picture is written.
std::function<void()> noteRows(ProfilerWindow &window, const QString &picture,
                               const QStringList &ids, QStringList *shown)
{
    return profilerscenes::untilWritten(picture, [&window, ids, shown] {
        const MetricView *metrics = window.logic->metricView();
        shown->clear();
        for (const QString &id : ids)
            if (metrics->isMetricVisible(id))
                *shown << id;
    });
}

// The active editor as a picture shows it.
struct EditorAt
{
    QString path;
    int line = -1;
    Qt::ScrollBarPolicy scrollBar = Qt::ScrollBarAsNeeded;
    // What the view lacks to show its lines in view whole: their ends, and
    // the last line's foot.
    int widthMissing = -1;
    int heightMissing = -1;
    // The lines in view, their first and last.
    int firstLine = -1;
    int lastLine = -1;
};

// A watch that notes the active editor until the picture is written.
std::function<void()> noteEditor(ProfilerWindow &window, const QString &picture, EditorAt *at)
{
    return profilerscenes::untilWritten(picture, [&window, at] {
        CodeEditor *editor = window.logic->getActiveCodeEditor();
        if (!editor)
            return;
        at->path = editor->getLocalPath();
        at->line = editor->getLine();
        at->scrollBar = editor->getBaseEditor()->horizontalScrollBarPolicy();
        QPlainTextEdit *text = editor->getBaseEditor();
        at->widthMissing = widthMissingForLinesInView(text);
        at->heightMissing = heightMissingForLines(text, 0);
        at->firstLine = firstBlockInView(text).blockNumber() + 1;
        at->lastLine = lastBlockInView(text).blockNumber() + 1;
    });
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
    void rocmProfilingShowsTheRocmRows();
    void rocmSourceAtTheWaitingLine_data();
    void rocmSourceAtTheWaitingLine();
    void shortRocmSourceFailsItsSceneOnly();

private:
    int run(ProfilerWindow &window, const QString &scenes, QStringList *messages,
            const std::function<void()> &watch = {});
    QImage picture(const QString &name) const { return QImage(mDir->filePath(name)); }

    std::unique_ptr<QTemporaryDir> mDir;
    // The pictures saved, each with its scale.
    std::unique_ptr<savedpictures::Watch> mSaved;
    QString mPreviousDir;
};

void tst_GpuScenes::initTestCase()
{
    Screenshots::setWaitLimit(15000);
}

void tst_GpuScenes::init()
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

void tst_GpuScenes::cleanup()
{
    mSaved.reset();
    QDir::setCurrent(mPreviousDir);
    mDir.reset();
}

int tst_GpuScenes::run(ProfilerWindow &window, const QString &scenes, QStringList *messages,
                       const std::function<void()> &watch)
{
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    const int status = scenerun::runScenes(script, scenes, messages, watch);
    if (status != 0 && messages)
        qWarning().noquote() << messages->filter(QStringLiteral("failed")).join(QLatin1Char('\n'));
    return status;
}

void tst_GpuScenes::examplesHoldTheirLines()
{
    ProfilerWindow window(ProfilerWindow::Started, ProfilerWindow::SharedTree);
    QVERIFY(window.ready());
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
    ProfilerWindow window(ProfilerWindow::Started, ProfilerWindow::SharedTree);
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
    QCOMPARE(MainWindow::getWindow()->size(), LUMScreenshots::runWindowSize());
    const QImage image = picture(QStringLiteral("lum_gpu_line_metrics.png"));
    QVERIFY(!image.isNull());
    QVERIFY(image.width() <= Screenshots::pageWidth);
    QVERIFY2(stalls.startsWith(QStringLiteral("Warp stalls on")), qPrintable(stalls));
    // Hidden for the picture only.
    QVERIFY(timelineHidden);
    QVERIFY(!window.logic->metricView()->isHidden());
}

void tst_GpuScenes::sourceCodeAtTheKernelLineWithoutScrollBar()
{
    ProfilerWindow window(ProfilerWindow::Started, ProfilerWindow::SharedTree);
    QStringList messages;
    // The editor as the picture shows it: it goes with the profile when
    // the scene gives the window back to its welcome page.
    EditorAt editor;
    QVERIFY2(run(window, QStringLiteral("gpuCudaSourceCode"), &messages,
                 noteEditor(window, QStringLiteral("lum_gpu_source_code.png"), &editor))
                     == 0,
             qPrintable(messages.join(QLatin1Char('\n'))));
    QVERIFY(!picture(QStringLiteral("lum_gpu_source_code.png")).isNull());
    QVERIFY2(editor.path.endsWith(QStringLiteral("/device.cu")), qPrintable(editor.path));
    QCOMPARE(editor.line, 73);
    QCOMPARE(editor.scrollBar, Qt::ScrollBarAlwaysOff);
    // Without a scroll bar, the kernel's lines in view end inside the picture,
    // the last of them whole, the kernel's line in their middle.
    QVERIFY2(editor.widthMissing <= 0, qPrintable(QString::number(editor.widthMissing)));
    QVERIFY2(editor.heightMissing <= 0, qPrintable(QString::number(editor.heightMissing)));
    QVERIFY2(editor.firstLine <= 70 && editor.lastLine >= 76,
             qPrintable(QStringLiteral("%1-%2").arg(editor.firstLine).arg(editor.lastLine)));
    // The scene gives the window back at the size it found it.
    QCOMPARE(MainWindow::getWindow()->size(), LUMScreenshots::runWindowSize());
}

void tst_GpuScenes::runDialogShowsKernelAnalysis()
{
    ProfilerWindow window(ProfilerWindow::Started, ProfilerWindow::SharedTree);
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
    // The window's own note that the kernels have no lines is wider than
    // the guide's page shows at three quarters.
    QTest::newRow("no analysis") << "gpuCudaKernelsViewNoAnalysis"
                                 << "lum_gpu_kernels_no_analysis.png" << false;
}

void tst_GpuScenes::kernelsViews()
{
    QFETCH(QString, scene);
    QFETCH(QString, file);
    QFETCH(bool, lines);
    ProfilerWindow window(ProfilerWindow::Started, ProfilerWindow::SharedTree);
    LUMGpuParallelStackView *view = window.logic->gpuStacks();
    QVERIFY(view);
    bool inFront = false;
    // The tree as the picture shows it: the rows that have rows below them
    // but are closed, the names, the positions and the scroll bar.
    QStringList closed;
    QStringList shown;
    QStringList positions;
    int scrolled = -1;
    // The rows that stand out as chosen or current.
    QStringList chosen {QStringLiteral("never seen")};
    const auto watch = profilerscenes::untilWritten(file, [&] {
        inFront = view->isVisible();
        if (!view->model())
            return;
        chosen.clear();
        for (const QModelIndex &index : view->selectionModel()->selectedRows())
            chosen << QStringLiteral("selected ") + index.data().toString();
        if (view->currentIndex().isValid())
            chosen << QStringLiteral("current ")
                            + view->currentIndex().siblingAtColumn(0).data().toString();
        QModelIndexList rows;
        allRows(view->model(), QModelIndex(), &rows);
        closed.clear();
        positions.clear();
        for (const QModelIndex &index : qAsConst(rows)) {
            if (view->model()->rowCount(index) > 0 && !view->isExpanded(index))
                closed << index.data().toString();
            positions << index.siblingAtColumn(LUMGpuParallelStackViewModel::POSITION_COLUMN)
                                 .data()
                                 .toString();
        }
        shown = names(view->model());
        scrolled = view->verticalScrollBar()->value();
    });
    // What the window's picture cut of the kernels as it was grabbed.
    QStringList cut {QStringLiteral("never grabbed")};
    // The width the dock needs to show its columns whole.
    int room = 0;
    const subjectinpicture::PaintedArea grab(
            MainWindow::getWindow(), mDir->filePath(file), [&](const QRect &area) {
                cut = subjectinpicture::cutOfView(view, MainWindow::getWindow(), area);
                // The bars aside, each cell as wide as its delegate draws it.
                cut << subjectinpicture::cellsNarrowerThanDrawn(
                        view, view->header()->logicalIndex(0));
                room = widthForColumnTexts(view) + view->parentWidget()->width() - view->width();
            });
    QStringList messages;
    QVERIFY2(run(window, scene, &messages, watch) == 0,
             qPrintable(messages.join(QLatin1Char('\n'))));
    const QImage image = picture(file);
    QVERIFY(!image.isNull());
    QVERIFY(image.width() <= Screenshots::pageWidth);
    QVERIFY(inFront);
    // Every column's header, every open row and its texts whole.
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    // Its text no smaller than the program's own at the guide's width, or
    // than the columns' own widths let it be.
    const double scale = mSaved->scale(file);
    QVERIFY2(scale >= double(Screenshots::pageWidth) / std::max(readableGrabWidth, room) - 0.001,
             qPrintable(QStringLiteral("scaled %1, the columns need %2").arg(scale).arg(room)));
    if (lines)
        QVERIFY2(scale >= savedpictures::leastScale, qPrintable(QString::number(scale)));
    // The whole tree open in the picture.
    QVERIFY2(closed.isEmpty(), qPrintable(closed.join(QLatin1Char(','))));
    // No kernel row chosen: the scenes choose none.
    QVERIFY2(chosen.isEmpty(), qPrintable(chosen.join(QLatin1String(", "))));
    QVERIFY2(shown.join(QLatin1Char(',')).contains(QStringLiteral("jacobi_step")),
             qPrintable(shown.join(QLatin1Char(','))));
    // Without kernel analysis the kernels have no lines below them.
    QCOMPARE(positions.join(QLatin1Char(',')).contains(QStringLiteral("device.cu:73")), lines);
    if (lines)
        QCOMPARE(scrolled, 0);
}

void tst_GpuScenes::memoryTransferMetricsShowTheRates()
{
    ProfilerWindow window(ProfilerWindow::Started, ProfilerWindow::SharedTree);
    QStringList messages;
    QStringList shown;
    QStringList ids(std::begin(transferRates), std::end(transferRates));
    ids << METRIC_RSS << METRIC_INSTR_FP;
    QVERIFY2(run(window, QStringLiteral("gpuCudaMemoryTransfersMetrics"), &messages,
                 noteRows(window, QStringLiteral("lum_gpu_memory_transfer_metrics.png"), ids,
                          &shown))
                     == 0,
             qPrintable(messages.join(QLatin1Char('\n'))));
    QVERIFY(!picture(QStringLiteral("lum_gpu_memory_transfer_metrics.png")).isNull());
    // The rates' rows no smaller than the program's own at the guide's width.
    const double scale = mSaved->scale(QStringLiteral("lum_gpu_memory_transfer_metrics.png"));
    QVERIFY2(scale >= savedpictures::leastScale, qPrintable(QString::number(scale)));
    for (const QString &rate : transferRates)
        QVERIFY2(shown.contains(rate), qPrintable(rate));
    QVERIFY(!shown.contains(METRIC_RSS));
    QVERIFY(!shown.contains(METRIC_INSTR_FP));
}

void tst_GpuScenes::memoryTransferCallSites()
{
    ProfilerWindow window(ProfilerWindow::Started, ProfilerWindow::SharedTree);
    LUMGpuMemoryTransferParallelStackView *view = window.logic->gpuMemStacks();
    QVERIFY(view);
    bool inFront = false;
    QStringList shown;
    const auto watch = profilerscenes::untilWritten(
            QStringLiteral("lum_gpu_memory_transfer_callsites.png"), [&] {
                inFront = view->isVisible();
                if (view->model())
                    shown = names(view->model());
            });
    // What the window's picture cut of the transfers, and whether it took
    // in any of the source above them, as it was grabbed.
    QStringList cut {QStringLiteral("never grabbed")};
    const subjectinpicture::PaintedArea grab(
            MainWindow::getWindow(), mDir->filePath(QStringLiteral("lum_gpu_memory_transfer_callsites.png")),
            [&](const QRect &area) {
                MainWindow *main = MainWindow::getWindow();
                cut = subjectinpicture::cutOfView(view, main, area);
                // The bars aside, each cell as wide as its delegate draws it.
                cut << subjectinpicture::cellsNarrowerThanDrawn(
                        view, view->header()->logicalIndex(0));
                QWidget *central = main->centralWidget();
                if (central && central->isVisible()
                    && area.intersects(subjectinpicture::inGrab(central, central->rect(), main)))
                    cut << QStringLiteral("the central area in the picture");
            });
    QStringList messages;
    QVERIFY2(run(window, QStringLiteral("gpuCudaMemoryTransfersCallsites"), &messages, watch) == 0,
             qPrintable(messages.join(QLatin1Char('\n'))));
    const QImage image = picture(QStringLiteral("lum_gpu_memory_transfer_callsites.png"));
    QVERIFY(!image.isNull());
    QVERIFY(image.width() <= Screenshots::pageWidth);
    // Its text no smaller than the program's own at the guide's width.
    const double scale = mSaved->scale(QStringLiteral("lum_gpu_memory_transfer_callsites.png"));
    QVERIFY2(scale >= savedpictures::leastScale, qPrintable(QString::number(scale)));
    QVERIFY(inFront);
    // The transfers alone, every column's header, every row and its texts
    // whole.
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    QVERIFY2(shown.join(QLatin1Char(',')).contains(QStringLiteral("cudaMemcpy")),
             qPrintable(shown.join(QLatin1Char(','))));
}

void tst_GpuScenes::warpStallsWithoutRssAndFloatingPoint()
{
    ProfilerWindow window(ProfilerWindow::Started, ProfilerWindow::SharedTree);
    const QSize before = LUMScreenshots::runWindowSize();
    QStringList messages;
    MetricRoom room;
    QStringList shown;
    const QString file = QStringLiteral("lum_gpu_warp_stalls.png");
    const std::function<void()> noteRoom = watchMetricRoom(window.logic.get(), file, &room);
    const std::function<void()> noteShown = noteRows(
            window, file,
            {QStringLiteral("bigglyph_cuda_kernel_activity"), QStringLiteral("gpu_utilization"),
             METRIC_RSS, METRIC_INSTR_FP},
            &shown);
    QVERIFY2(run(window, QStringLiteral("gpuWarpStallReasons"), &messages,
                 [&] {
                     noteRoom();
                     noteShown();
                 })
                     == 0,
             qPrintable(messages.join(QLatin1Char('\n'))));
    QVERIFY(!picture(QStringLiteral("lum_gpu_warp_stalls.png")).isNull());
    // The stalls' rows no smaller than the program's own at the guide's width.
    QVERIFY2(mSaved->scale(file) >= savedpictures::leastScale,
             qPrintable(QString::number(mSaved->scale(file))));
    // Fitted to the rows left: no empty band where the hidden rows were.
    const QString fault = metricPictureFault(picture(QStringLiteral("lum_gpu_warp_stalls.png")), room);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(shown, QStringList({QStringLiteral("bigglyph_cuda_kernel_activity"),
                                 QStringLiteral("gpu_utilization")}));
    QCOMPARE(MainWindow::getWindow()->size(), before);
}

void tst_GpuScenes::rocmKernelsViewKeepsItsColumns()
{
    ProfilerWindow window(ProfilerWindow::Started, ProfilerWindow::SharedTree);
    QStringList messages;
    LUMGpuParallelStackView *view = window.logic->gpuStacks();
    QVERIFY(view);
    // The columns and kernels as the picture shows them.
    QList<bool> hidden;
    QStringList shown;
    const auto watch = profilerscenes::untilWritten(QStringLiteral("lum_gpu_rocm_kernels.png"), [&] {
        hidden.clear();
        for (int column = 0; column <= LUMGpuParallelStackViewModel::POSITION_COLUMN; ++column)
            hidden << view->isColumnHidden(column);
        if (view->model())
            shown = names(view->model());
    });
    // What the window's picture cut of the kernels as it was grabbed.
    QStringList cut {QStringLiteral("never grabbed")};
    const subjectinpicture::PaintedArea grab(
            MainWindow::getWindow(), mDir->filePath(QStringLiteral("lum_gpu_rocm_kernels.png")),
            [&](const QRect &area) {
                cut = subjectinpicture::cutOfView(view, MainWindow::getWindow(), area);
            });
    QVERIFY2(run(window, QStringLiteral("gpuRocmKernelsView"), &messages, watch) == 0,
             qPrintable(messages.join(QLatin1Char('\n'))));
    QVERIFY(!picture(QStringLiteral("lum_gpu_rocm_kernels.png")).isNull());
    // Every column's header, every row and its texts whole.
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    QCOMPARE(hidden.size(), LUMGpuParallelStackViewModel::POSITION_COLUMN + 1);
    for (int column = 0; column <= LUMGpuParallelStackViewModel::POSITION_COLUMN; ++column)
        QCOMPARE(hidden.at(column),
                 column == LUMGpuParallelStackViewModel::COMPUTE_COLUMN
                         || column == LUMGpuParallelStackViewModel::BLOCKED_COLUMN
                         || column == LUMGpuParallelStackViewModel::POSITION_COLUMN);
    // The scene gives the window back at the size it found it.
    QCOMPARE(MainWindow::getWindow()->size(), LUMScreenshots::runWindowSize());
    QVERIFY2(shown.join(QLatin1Char(',')).contains(QStringLiteral("smooth")),
             qPrintable(shown.join(QLatin1Char(','))));
}

void tst_GpuScenes::rocmMetricsViewAtFixedHeight()
{
    ProfilerWindow window(ProfilerWindow::Started, ProfilerWindow::SharedTree);
    QStringList messages;
    QStringList shown;
    QStringList ids(std::begin(rocmRows), std::end(rocmRows));
    ids << QStringLiteral("rocm.gpu_power") << METRIC_RSS;
    QVERIFY2(run(window, QStringLiteral("gpuRocmMetricsView"), &messages,
                 noteRows(window, QStringLiteral("lum_gpu_rocm_metrics.png"), ids, &shown))
                     == 0,
             qPrintable(messages.join(QLatin1Char('\n'))));
    QVERIFY(!picture(QStringLiteral("lum_gpu_rocm_metrics.png")).isNull());
    // The group's rows no smaller than the program's own at the guide's width.
    const double scale = mSaved->scale(QStringLiteral("lum_gpu_rocm_metrics.png"));
    QVERIFY2(scale >= savedpictures::leastScale, qPrintable(QString::number(scale)));
    MetricView *metrics = window.logic->metricView();
    // The timeline's height is fixed for the picture only.
    QVERIFY(metrics->minimumHeight() != metrics->maximumHeight());
    for (const QString &row : rocmRows)
        QVERIFY2(shown.contains(row), qPrintable(row));
    QVERIFY(shown.contains(QStringLiteral("rocm.gpu_power")));
    QVERIFY(!shown.contains(METRIC_RSS));
}

void tst_GpuScenes::rocmProfilingIsShrunkAndTitled()
{
    ProfilerWindow window(ProfilerWindow::Started, ProfilerWindow::SharedTree);
    LUMGpuParallelStackView *view = window.logic->gpuStacks();
    QVERIFY(view);
    bool shown = false;
    bool lineInformationHidden = false;
    QString title;
    QList<bool> hidden;
    EditorAt editor;
    const std::function<void()> noteEditorLine
            = noteEditor(window, QStringLiteral("lum_gpu_rocm_profiling.png"), &editor);
    const auto watch = profilerscenes::untilWritten(QStringLiteral("lum_gpu_rocm_profiling.png"), [&] {
        shown = view->isVisible();
        lineInformationHidden = window.logic->lineInformationWidget()->isHidden();
        title = MainWindow::getWindow()->windowTitle();
        hidden = {view->isColumnHidden(LUMGpuParallelStackViewModel::COMPUTE_COLUMN),
                  view->isColumnHidden(LUMGpuParallelStackViewModel::BLOCKED_COLUMN),
                  view->isColumnHidden(LUMGpuParallelStackViewModel::POSITION_COLUMN)};
        noteEditorLine();
    });
    // What the window's picture cut of the kernels and their note as it was
    // grabbed.
    QStringList cut {QStringLiteral("never grabbed")};
    const subjectinpicture::PaintedArea grab(
            MainWindow::getWindow(), mDir->filePath(QStringLiteral("lum_gpu_rocm_profiling.png")),
            [&](const QRect &area) {
                cut = subjectinpicture::cutOfView(view, MainWindow::getWindow(), area);
            });
    QStringList messages;
    QVERIFY2(run(window, QStringLiteral("gpuRocmProfiling"), &messages, watch) == 0,
             qPrintable(messages.join(QLatin1Char('\n'))));
    const QImage image = picture(QStringLiteral("lum_gpu_rocm_profiling.png"));
    QVERIFY(!image.isNull());
    // Undecorated, and shrunk for the capture only.
    QVERIFY(!framed(image));
    QCOMPARE(MainWindow::getWindow()->size(), LUMScreenshots::runWindowSize());
    QVERIFY(image.width() <= Screenshots::pageWidth);
    // Its text no smaller than the program's own at the guide's width.
    const double scale = mSaved->scale(QStringLiteral("lum_gpu_rocm_profiling.png"));
    QVERIFY2(scale >= savedpictures::leastScale, qPrintable(QString::number(scale)));
    // The guide's title under the tool's own name.
    QCOMPARE(title, QStringLiteral("/home/user/tavrel/tools/examples/rocm.lum - %1 %2")
                            .arg(ProfilerTool::instance()->getFriendlyName(), sc_version()));
    QVERIFY(lineInformationHidden);
    QCOMPARE(hidden, (QList<bool> {true, true, true}));
    QVERIFY(shown);
    QCOMPARE(editor.line, 13);
    // At that width the kernels, their note and the source's lines in view
    // are whole.
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    QVERIFY2(editor.widthMissing <= 0, qPrintable(QString::number(editor.widthMissing)));
}

// The whole window with the ROCm group chosen, shrunk for its picture: the
// group's rows are in it whole, below the activity row every preset shows.
void tst_GpuScenes::rocmProfilingShowsTheRocmRows()
{
    ProfilerWindow window(ProfilerWindow::Started, ProfilerWindow::SharedTree);
    QVERIFY(window.ready());
    MetricView *metrics = window.logic->metricView();
    QStringList pictured;
    const auto watch = profilerscenes::untilWritten(QStringLiteral("lum_gpu_rocm_profiling.png"), [&] {
        pictured.clear();
        for (QTableView *table : {static_cast<QTableView *>(metrics->pinnedMetricsTableView()),
                                  static_cast<QTableView *>(metrics->metricsTableView())}) {
            const auto *rows = qobject_cast<const MetricViewTableModel *>(table->model());
            if (!rows || !table->isVisible())
                continue;
            for (int row = 0; row < rows->rowCount(); ++row) {
                const QRect place = table->visualRect(rows->index(row, 0));
                // What the viewport shows inside the panel and the window.
                const QRect shown = table->viewport()->visibleRegion().boundingRect();
                if (!table->isRowHidden(row) && shown.contains(place))
                    pictured << rows->metricIdForRow(row);
            }
        }
    });
    QStringList messages;
    QVERIFY2(run(window, QStringLiteral("gpuRocmProfiling"), &messages, watch) == 0,
             qPrintable(messages.join(QLatin1Char('\n'))));
    for (const QString &row : rocmRows)
        QVERIFY2(pictured.contains(row), qPrintable(pictured.join(QLatin1Char(','))));
}

void tst_GpuScenes::rocmSourceAtTheWaitingLine_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("scrolled");
    QTest::newRow("alone") << QString() << false;
    // The main window picture leaves the same source at its line 13.
    QTest::newRow("after the ROCm window") << QStringLiteral("gpuRocmProfiling") << false;
    // The source as a reader left it, scrolled to its end and sideways.
    QTest::newRow("scrolled") << QStringLiteral("gpuRocmProfiling") << true;
}

void tst_GpuScenes::rocmSourceAtTheWaitingLine()
{
    QFETCH(QString, before);
    QFETCH(bool, scrolled);
    const QString file = QStringLiteral("lum_gpu_waiting_source_code.png");
    // The picture alone, to hold the one after another scene to.
    QImage alone;
    if (!before.isEmpty()) {
        ProfilerWindow first(ProfilerWindow::Started, ProfilerWindow::SharedTree);
        QStringList messages;
        QVERIFY2(run(first, QStringLiteral("gpuSourceCode"), &messages) == 0,
                 qPrintable(messages.join(QLatin1Char('\n'))));
        alone = picture(file);
        QVERIFY(QFile::remove(mDir->filePath(file)));
    }
    ProfilerWindow window(ProfilerWindow::Started, ProfilerWindow::SharedTree);
    QStringList messages;
    if (!before.isEmpty()) {
        QVERIFY2(run(window, before, &messages) == 0,
                 qPrintable(messages.join(QLatin1Char('\n'))));
        for (CodeEditorBaseWidget *text :
             MainWindow::getWindow()->findChildren<CodeEditorBaseWidget *>()) {
            if (!scrolled)
                break;
            text->verticalScrollBar()->setValue(text->verticalScrollBar()->maximum());
            text->horizontalScrollBar()->setValue(text->horizontalScrollBar()->maximum());
        }
    }
    EditorAt editor;
    QVERIFY2(run(window, QStringLiteral("gpuSourceCode"), &messages,
                 noteEditor(window, file, &editor))
                     == 0,
             qPrintable(messages.join(QLatin1Char('\n'))));
    const QImage image = picture(file);
    QVERIFY(!image.isNull());
    QVERIFY2(editor.path.endsWith(QStringLiteral("/rocm.cpp")), qPrintable(editor.path));
    QCOMPARE(editor.line, 99);
    // Its text no smaller than the program's own at the guide's width.
    QVERIFY(image.width() <= Screenshots::pageWidth);
    QVERIFY2(mSaved->scale(file) >= savedpictures::leastScale,
             qPrintable(QString::number(mSaved->scale(file))));
    // Whatever the scene before it left.
    if (!alone.isNull()) {
        QCOMPARE(image.size(), alone.size());
        QVERIFY(image == alone);
    }
    // The lines round the waiting one end inside the picture, the last of
    // them whole, the waiting line in their middle.
    QVERIFY2(editor.widthMissing <= 0, qPrintable(QString::number(editor.widthMissing)));
    QVERIFY2(editor.heightMissing <= 0, qPrintable(QString::number(editor.heightMissing)));
    QVERIFY2(editor.firstLine <= 96 && editor.lastLine >= 102,
             qPrintable(QStringLiteral("%1-%2").arg(editor.firstLine).arg(editor.lastLine)));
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

SCENE_TEST_MAIN(tst_GpuScenes)
#include "tst_gpuscenes.moc"
