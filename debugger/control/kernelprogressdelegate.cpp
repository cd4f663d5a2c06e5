// The painting of the kernel progress bars and the filter that passes the
// table's presses and tool-tip requests to the view.
#include "debugger/control/kernelprogressview.h"

#include "debugger/responses/gputhreadsresponse.h"
#include "debugger/responses/positionresponse.h"
#include "debugger/session/vprocess.h"

#include <QEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTableWidget>

namespace {

// Left, top, right and bottom pixels, all inclusive.
QRect inclusive(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

KernelProgressItemDelegate::KernelProgressItemDelegate(QTableWidget *table)
    : QStyledItemDelegate(table)
    , mTable(table)
{
}

KernelProgressItemDelegate::~KernelProgressItemDelegate() = default;

// Stores the values for later paint() calls and does not repaint; the caller updates the viewport
// afterwards.
void KernelProgressItemDelegate::setProgressData(const QMap<QString, GpuThreadIdx> &dimensions,
                                                 int resolution, int largestCount)
{
    mDimensions = dimensions;
    // paint() divides by the resolution, so it is kept at 1 or more.
    mResolution = qMax(1, resolution);
    mLargestCount = largestCount;
}

QColor KernelProgressItemDelegate::runColour(int count, int largestCount)
{
    // Where no thread is scheduled the bar stays as the legend's "not
    // scheduled".
    if (count <= 0)
        return Qt::white;
    // At least 4, so the division below is by 3 or more and small jobs use just the light end of
    // the scale. With a largest count of 2, a count of 1 gives (0, 240, 90) and 2 gives (0, 187,
    // 66); a count of 4 out of 4 gives (0, 80, 20).
    const int m = qMax(largestCount, 4);
    const double t = double(count - 1) / double(m - 1);
    return QColor(0, qBound(0, 240 - int(160 * t), 255), qBound(0, 20 + int(70 * (1 - t)), 255));
}

// Gives an invalid range unless the current thread of the current process runs the named kernel,
// so the blue mark appears in that kernel's row alone.
GpuThreadRange KernelProgressItemDelegate::getGpuThreadForCurrentKernel(const QString &kernelName)
{
    const VProcess *process = VProcess::getCurrent();
    const GpuThreadsResponse *gpu = process ? process->getGpuThreadsForCurrentThread() : nullptr;
    if (!gpu || !gpu->kernel() || gpu->kernel()->function != kernelName)
        return GpuThreadRange();
    return gpu->currentRange();
}

void KernelProgressItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    const QVariant data = index.data(Qt::DisplayRole);
    // Cells that hold no runs get the ordinary painting.
    if (!data.canConvert<IntProcessMap>()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const IntProcessMap runs = data.value<IntProcessMap>();
    const QRect cell = option.rect;
    const int l = cell.left();
    const int t = cell.top();
    const int r = cell.right();
    const int b = cell.bottom();
    painter->save();
    const bool selected = mTable->selectionModel()
            && mTable->selectionModel()->selectedIndexes().contains(index);
    const QPalette::ColorGroup group =
            option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    // The white filling below covers the inside, so this brush remains visible only as a frame,
    // which differs for the selected row.
    painter->setBrush(option.palette.brush(group, selected ? QPalette::Text : QPalette::Dark));
    painter->drawRect(inclusive(l + 1, t + 1, r - 2, b - 2));
    painter->fillRect(inclusive(l + 2, t + 2, r - 3, b - 2), Qt::white);
    // The inner width the buckets are spread over: a cell from 0 to 104 gives 100 pixels. At a
    // resolution of 100, a run from 50 to 75 then fills pixels 52 to 77.
    const int w = r - l - 4;
    // One rectangle per run, however many GPU threads the kernel has.
    for (const auto &run : runs) {
        // Runs reaching outside the bar are cut to it; those with nothing left are skipped.
        const int start = qBound(0, run.range.first, mResolution);
        const int end = qBound(0, run.range.end, mResolution);
        if (end <= start)
            continue;
        painter->fillRect(inclusive(l + 2 + start * w / mResolution, t + 2,
                                    l + 2 + end * w / mResolution, b - 2),
                          runColour(run.value, mLargestCount));
    }
    // The kernel's name in column 0 is the key both to the current thread and to the dimensions.
    const QModelIndex kernelIndex = index.sibling(index.row(), 0);
    const GpuThreadRange current =
            getGpuThreadForCurrentKernel(kernelIndex.data(Qt::DisplayRole).toString());
    const GpuThreadIdx dimensions = mDimensions.value(kernelIndex.data(Qt::DisplayRole).toString());
    // Without usable dimensions no place on the bar stands for a thread.
    if (current.low().isValid() && current.high().isValid() && hasThreads(dimensions)) {
        int x1 = current.low().linearise(dimensions, l + 2, l + 2 + w);
        // The end is the place of the thread after the last one, so that the last thread is
        // covered as well.
        int x2 = current.high().nextThread(dimensions).linearise(dimensions, l + 2, l + 2 + w);
        // With many threads per pixel both ends meet: 10 and 10 become 9 to 11, so the mark stays
        // visible at three pixels.
        if (x2 - x1 + 1 <= 1) {
            x2 = x1 + 1;
            x1 = x1 - 1;
        }
        // Drawn last and over the full cell height, so it stands out above the runs.
        painter->fillRect(inclusive(x1, t, x2, b), Qt::blue);
    }
    painter->restore();
}

QSize KernelProgressItemDelegate::sizeHint(const QStyleOptionViewItem &option,
                                           const QModelIndex &) const
{
    return QSize(option.rect.width(), 40);
}

KernelProgressMouseFilter::KernelProgressMouseFilter(KernelProgressView *view)
    : QObject(view)
    , mView(view)
{
}

bool KernelProgressMouseFilter::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress)
        mView->mouseClickEvent(static_cast<QMouseEvent *>(event));
    else if (event->type() == QEvent::ToolTip)
        mView->tooltipEvent(static_cast<QHelpEvent *>(event));
    // False lets the table handle the event too. The view has then already set the tool tip's
    // text, and for a press on a bar has set mSelecting, before the table moves its current cell.
    return false;
}
