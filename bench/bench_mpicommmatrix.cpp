// Links: strix-profiler-analysis-gui strix-profiler-analysis strix-profiler-profile strix-testing
// The MPI communication matrix window at the sizes of large jobs, each
// figure beside a plain peer on the same data:
//   - 4,096 ranks, every pair communicating, three matrices: the window
//     made (its models) and its first picture painted, goal 1.5 s and
//     128 MB (peer: a dense indexed image filled from the matrix lines and
//     made a pixmap, once per matrix);
//   - switching back to a matrix already shown and painting it, goal 50 ms
//     (peer: a plain graphics view swapping the pixmap of its one item);
//   - 100,000 ranks with 10^6 communicating pairs in each of three matrices:
//     the window made and shown, goal 2 s and 256 MB (peer: the pairs
//     written into three blocked images);
//   - one zoom or pan frame of the view with both axes and the legend,
//     goal 16 ms (peer: the plain view's frame);
//   - the window idle with a selected cell for two seconds, goal 3 % of one
//     core.
// Run with the offscreen platform (QT_QPA_PLATFORM=offscreen) where there
// is no display.
//
// Usage: mpicommmatrix [ranks of the dense part (4096)]

#include "benchutil.h"

#include "profiler/analysis/gui/mpicommmatrixdialog.h"
#include "profiler/analysis/tests/mpifixture.h"
#include "profiler/profile/profilerdata.h"
#include "testing/profilegenerator.h"

#include <QApplication>
#include <QComboBox>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTimer>
#include <QXmlStreamReader>

#include <cstdio>
#include <ctime>
#include <memory>

namespace {

void report(const char *what, double ms, double peerMs, const char *goal)
{
    std::printf("%-58s %9.1f ms   peer %8.1f ms   ratio %6.1f   (goal %s)\n", what, ms, peerMs,
                peerMs > 0 ? ms / peerMs : 0.0, goal);
}

double processCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

const QString names[3] = {MPI_COMM_MATRIX_NUM_CALLS, MPI_COMM_MATRIX_BYTES_TRANSFERRED,
                          MPI_COMM_MATRIX_TIME};

// Every pair: destinations in 20 runs of one bucket each, shifted by the
// source so that every bucket is used.
QList<MpiCommMatrixData> denseMatrices(int ranks)
{
    QList<MpiCommMatrixData> matrices;
    const int run = (ranks + 19) / 20;
    for (const QString &name : names) {
        QMap<int, QMap<int, QString>> lines;
        for (int source = 0; source < ranks; ++source) {
            QMap<int, QString> buckets;
            for (int b = 0; b < 20; ++b) {
                const int first = b * run;
                const int last = std::min(ranks - 1, first + run - 1);
                if (first <= last)
                    buckets.insert((b + source) % 20, QStringLiteral("%1-%2").arg(first).arg(last));
            }
            lines.insert(source, buckets);
        }
        matrices.append(MpiFixture::matrix(name, 20, 1000000, lines));
    }
    return matrices;
}

// Ten random destinations per source, in random buckets.
QList<MpiCommMatrixData> sparseMatrices(int ranks)
{
    QList<MpiCommMatrixData> matrices;
    QRandomGenerator random(7);
    for (const QString &name : names) {
        QMap<int, QMap<int, QString>> lines;
        for (int source = 0; source < ranks; ++source) {
            QMap<int, QString> buckets;
            for (int k = 0; k < 10; ++k) {
                const int bucket = random.bounded(20);
                QString &set = buckets[bucket];
                const int destination = random.bounded(ranks);
                set += (set.isEmpty() ? QString() : QStringLiteral(",")) + QString::number(destination);
            }
            lines.insert(source, buckets);
        }
        matrices.append(MpiFixture::matrix(name, 20, 1000000, lines));
    }
    return matrices;
}

std::unique_ptr<ProfilerData> profile(int ranks, const QList<MpiCommMatrixData> &matrices)
{
    ProfileGenerator::Options options;
    options.ranks = ranks;
    options.samples = 1;
    auto data = ProfileGenerator::profile(options);
    data->setMpiCommMatrixData(matrices, 0, true);
    return data;
}

// The peer's picture: a dense image of the cells, one pixel a cell or a
// block, filled straight from the lines.
QPixmap peerPicture(const MpiCommMatrixData &matrix, int ranks)
{
    const int block = std::max(1, (ranks + 4095) / 4096);
    const int side = (ranks + block - 1) / block;
    QImage image(side, side, QImage::Format_Indexed8);
    QVector<QRgb> colours(201);
    for (int i = 0; i < colours.size(); ++i)
        colours[i] = qRgb(i, i, i);
    image.setColorTable(colours);
    image.fill(0);
    for (auto line = matrix.lines().cbegin(); line != matrix.lines().cend(); ++line) {
        for (auto bucket = line->cbegin(); bucket != line->cend(); ++bucket) {
            for (const Range<int> &range : bucket.value()) {
                for (int d = range.first; d < range.end; ++d)
                    image.scanLine(line.key() / block)[d / block] = uchar(bucket.key() * 10);
            }
        }
    }
    return QPixmap::fromImage(image);
}

void paintNow(QWidget *widget)
{
    widget->repaint();
    QCoreApplication::processEvents();
}

// Opens the window over the matrices and prints its time, the peer's and
// the memory the window added at its peak.
std::unique_ptr<MpiCommMatrixDialog> openWindow(const ProfilerData *data,
                                                const QList<MpiCommMatrixData> &matrices,
                                                int ranks, const char *what, const char *goal,
                                                const char *memoryGoal)
{
    const long before = statusKb("VmRSS");
    resetPeak();
    QElapsedTimer timer;
    timer.start();
    auto dialog = std::make_unique<MpiCommMatrixDialog>(data);
    dialog->show();
    paintNow(dialog.get());
    const double openMs = elapsedMs(timer);
    const long peak = statusKb("VmHWM");
    const double peerMs = fastestMs(1, [&] {
        for (const MpiCommMatrixData &matrix : matrices)
            peerPicture(matrix, ranks);
    });
    report(what, openMs, peerMs, goal);
    std::printf("%-58s %9.1f MB   (goal %s)\n", "  memory added at its peak",
                double(peak - before) / 1024.0, memoryGoal);
    return dialog;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int ranks = argument(argc, argv, 1, 4096);

    // Dense window.
    {
        const QList<MpiCommMatrixData> matrices = denseMatrices(ranks);
        auto data = profile(ranks, matrices);
        char what[128];
        std::snprintf(what, sizeof what, "%d ranks all pairs: window and first picture", ranks);
        auto dialog = openWindow(data.get(), matrices, ranks, what, "1500 ms", "128 MB");

        QComboBox *chooser = dialog->matrixChooser();
        chooser->setCurrentIndex(1);
        paintNow(dialog.get());
        const double switchMs = fastestMs(5, [&] {
            chooser->setCurrentIndex(chooser->currentIndex() == 0 ? 1 : 0);
            paintNow(dialog.get());
        });
        QGraphicsView peerView;
        peerView.resize(dialog->heatmapView()->size());
        QGraphicsScene scene;
        QPixmap first = peerPicture(matrices.at(0), ranks);
        QPixmap second = peerPicture(matrices.at(1), ranks);
        QGraphicsPixmapItem *item = scene.addPixmap(first);
        peerView.setScene(&scene);
        peerView.show();
        peerView.fitInView(item, Qt::KeepAspectRatio);
        const double peerSwitchMs = fastestMs(5, [&] {
            item->setPixmap(item->pixmap().cacheKey() == first.cacheKey() ? second : first);
            paintNow(&peerView);
        });
        report("  switching to a matrix already shown", switchMs, peerSwitchMs, "50 ms");

        GridHeatmapView *view = dialog->heatmapView();
        view->mFitInView = false;
        constexpr int frames = 40;
        QElapsedTimer frameTimer;
        frameTimer.start();
        for (int i = 0; i < frames; ++i) {
            if (i < frames / 2)
                view->scale(1.05, 1.05);
            else
                view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + 7);
            paintNow(dialog->layoutWidget());
        }
        const double frameMs = elapsedMs(frameTimer) / frames;
        frameTimer.restart();
        for (int i = 0; i < frames; ++i) {
            if (i < frames / 2)
                peerView.scale(1.05, 1.05);
            else
                peerView.horizontalScrollBar()->setValue(peerView.horizontalScrollBar()->value() + 7);
            paintNow(&peerView);
        }
        const double peerFrameMs = elapsedMs(frameTimer) / frames;
        report("  zoom or pan frame with axes and legend", frameMs, peerFrameMs, "16 ms");

        view->createSelectedSquare(QPoint(ranks / 2, ranks / 3));
        const double cpuBefore = processCpuMs();
        QElapsedTimer idle;
        idle.start();
        QEventLoop loop;
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        loop.exec();
        const double share = (processCpuMs() - cpuBefore) / elapsedMs(idle) * 100.0;
        std::printf("%-58s %9.2f %% of one core   (goal 3 %%)\n", "  idle with a selected cell", share);
    }

    // Sparse window of many ranks.
    {
        constexpr int manyRanks = 100000;
        const QList<MpiCommMatrixData> matrices = sparseMatrices(manyRanks);
        auto data = profile(manyRanks, matrices);
        openWindow(data.get(), matrices, manyRanks, "100,000 ranks, 10^6 pairs a matrix: window shown",
                   "2000 ms", "256 MB");
    }
    return 0;
}
