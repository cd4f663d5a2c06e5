/*
 * Shows for each kernel which parts of its GPU threads are scheduled, and lets a click on a bar
 * select a thread there. psvModelChanged() keeps a copy of the tree and its ranks; updateTable()
 * then asks for the kernel dimensions, their answer triggers the progress request, and that answer
 * fills the rows. The table is made when first needed. Row changes and bar clicks both end in the
 * GPU thread widget, and mSelecting keeps one click from causing both kinds of request.
 */
#include "debugger/control/kernelprogressview.h"

#include "debugger/control/gputhreadwidget.h"
#include "debugger/responses/kernelprogressresponse.h"
#include "debugger/responses/kivpsvmodelitem.h"
#include "debugger/responses/maxkerneldimensionsresponse.h"
#include "debugger/responses/psvresponse.h"
#include "debugger/session/vprocess.h"

#include "debugger/responses/cudautil.h"
#include "debugger/responses/gputhreadsresponse.h"
#include "debugger/responses/positionresponse.h"

#include <QAbstractScrollArea>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>

// To be asked before a position is turned into a thread or back: valid dimensions can still hold
// no threads.
bool hasThreads(const GpuThreadIdx &dimensions)
{
    return dimensions.isValid() && dimensions.totalThreads() > 0;
}

KernelProgressView::KernelProgressView(MainGUI *controller, QWidget *parent,
                                       GpuThreadWidget &widget)
    : QDockWidget(parent)
    , mController(controller)
    , mGpuThreadWidget(widget)
{
    setObjectName(QStringLiteral("kernel Progress View"));
    setWindowTitle(tr("Kernel Progress View"));
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                | QDockWidget::DockWidgetFloatable);
    // The table is built when the dock is first shown; later calls find it and return.
    connect(this, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible)
            buildContents();
    });
    init();
}

// Puts the table, or the widget holding its place, above the legend. buildContents() later finds
// this content widget as the parent of the place holder and swaps the table into its layout.
void KernelProgressView::setContents(QWidget *table)
{
    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(table);
    layout->addWidget(makeLegend(content));
    setWidget(content);
}

void KernelProgressView::holdTablePlace()
{
    // The dock already has contents, with the real table or its place holder, so there is nothing
    // to reserve.
    if (widget())
        return;
    // A scroll area: the table's frame and size hints, without its header.
    mTablePlace = new QAbstractScrollArea(this);
    setContents(mTablePlace);
}

// May be called at any time and as often as wanted: the first call makes the table, and the rest
// return at once. Methods that write rows call it first, since an answer can arrive before the
// dock was ever shown.
void KernelProgressView::buildContents()
{
    if (mTable)
        return;
    mTable = new QTableWidget(0, 3, this);
    mTable->setHorizontalHeaderLabels({tr("Kernel"), tr("Processes"), tr("Progress")});
    mTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mTable->setSelectionMode(QAbstractItemView::SingleSelection);
    mTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    mTable->verticalHeader()->hide();
    mTable->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    mTable->horizontalHeader()->setHighlightSections(false);
    mDelegate = new KernelProgressItemDelegate(mTable);
    mTable->setItemDelegateForColumn(2, mDelegate);
    auto *filter = new KernelProgressMouseFilter(this);
    mTable->installEventFilter(filter);
    // The cells lie on the viewport, which receives the presses over them; a filter on the table
    // alone would miss those.
    mTable->viewport()->installEventFilter(filter);
    if (mTablePlace) {
        // The table takes the place held for it, shown as the rest is.
        QWidget *content = mTablePlace->parentWidget();
        // replaceWidget() hands back the old layout item, which the caller has to delete. The
        // place holder itself is not deleted with it, hence the next line.
        delete content->layout()->replaceWidget(mTablePlace, mTable);
        delete mTablePlace;
        mTablePlace = nullptr;
        // A widget put into a parent that is already visible stays hidden until it is shown
        // explicitly.
        if (content->isVisible())
            mTable->show();
    } else {
        setContents(mTable);
    }
    connect(mTable, &QTableWidget::currentCellChanged, this, &KernelProgressView::cellChanged);
    // The kernels' names and their ranks read whole; the bars take the rest.
    connect(mTable->model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
        // Resizes a column when the changed range includes it. The progress column is left out
        // because it stretches.
        for (int column : {0, 1}) {
            if (topLeft.column() <= column && column <= bottomRight.column())
                mTable->resizeColumnToContents(column);
        }
    });
    // The modes the view was told of while it had no table.
    morphUpdate();
}

QTableWidget *KernelProgressView::table() const
{
    // Building the table on demand is not treated as a change of the view, so a const caller gets
    // a table as well.
    const_cast<KernelProgressView *>(this)->buildContents();
    return mTable;
}

// paint() looks up the current GPU thread itself, so repainting is enough to move the blue mark;
// the rows need no new data.
void KernelProgressView::repaintBars()
{
    if (mTable)
        mTable->viewport()->update();
}

QWidget *KernelProgressView::makeLegend(QWidget *parent)
{
    auto *legend = new QWidget(parent);
    legend->setObjectName(QStringLiteral("kpvLegend"));
    auto *legendLayout = new QHBoxLayout(legend);
    legendLayout->setContentsMargins(6, 0, 6, 0);
    const int side = legend->fontMetrics().height();
    const struct
    {
        QColor colour;
        QString text;
    } swatches[] = {{Qt::white, tr("not scheduled")},
                    {QColor(0, 240, 90), tr("scheduled")},
                    {Qt::blue, tr("selected")}};
    for (const auto &swatch : swatches) {
        QPixmap picture(side, side);
        picture.fill(swatch.colour);
        QPainter painter(&picture);
        painter.setPen(Qt::black);
        // drawRect() with a one-pixel pen reaches one pixel beyond the rectangle: for a side of 16
        // the corners 0 and 14 draw a frame over pixels 0 to 15, just inside the picture.
        painter.drawRect(QRect(QPoint(0, 0), QPoint(side - 2, side - 2)));
        // The painter must let go of the picture before the label copies it.
        painter.end();
        auto *square = new QLabel(legend);
        square->setPixmap(picture);
        legendLayout->addWidget(square);
        legendLayout->addWidget(new QLabel(swatch.text, legend));
    }
    legendLayout->addStretch();
    auto *help = new QLabel(QCoreApplication::translate(
                                    "ArrayExpressionEditor",
                                    "<a href=\"#kpvHelp\">How do I interpret GPU kernel progress?</a>"),
                            legend);
    help->setObjectName(QStringLiteral("kpvHelpLabel"));
    legendLayout->addWidget(help);
    connect(help, &QLabel::linkActivated, this, &KernelProgressView::doLaunchAssistant);
    return legend;
}

KernelProgressView::~KernelProgressView()
{
    // The base deletes the outstanding actions after this view's members are
    // gone; a cancelled action must not call back into them.
    const QList<ActorAction *> outstanding = ActorBase::actions();
    for (ActorAction *action : outstanding)
        disconnect(action, nullptr, this, nullptr);
}

// Takes a clone of the tree, so the view does not depend on the model staying alive. Without a
// model or a root, tree and ranks stay empty and updateTable() clears the rows.
void KernelProgressView::psvModelChanged(PSVResponseBase *psvModel)
{
    mTree.reset();
    mAnsweringRanks = CompactSet<int>();
    if (psvModel && psvModel->root()) {
        mTree.reset(static_cast<KIVPSVModelItem *>(psvModel->root()->clone()));
        mAnsweringRanks = psvModel->getNodeIds();
    }
    updateTable();
}

void KernelProgressView::updateTable()
{
    // Answers to requests for the former tree must not fill the table for the new one.
    ActorBase::cancel();
    buildContents();
    // No kernel runs on a GPU, so no request is sent. The runs are dropped along with the rows,
    // because lookups by position read mProgress and not the table.
    if (!mTree || mTree->totalGpuThreads() == 0) {
        mProgress.clear();
        mTable->setRowCount(0);
        return;
    }
    mProcesses.clear();
    for (KIVPSVModelItem *child : mTree->kivChildren()) {
        // Several children can name the same kernel; their ranks are united under its name. Ranks
        // 0 and 1 from one child and 2 from another give one entry with all three.
        if (child->totalGpuThreads() > 0)
            mProcesses[child->position().function].unite(child->processes());
    }
    auto *action = new ActorAction(this, false);
    action->setTemplateResponse(new MaxKernelDimensionsResponse);
    connect(action, &Action::completeMergedResponse, this,
            &KernelProgressView::maxKernelDimensionsResponseReceived);
    // First of two requests: the progress request needs the dimensions this one brings.
    VProcess::getMaxKernelDimensions(mAnsweringRanks, action);
}

void KernelProgressView::maxKernelDimensionsResponseReceived(Command *, Response *response)
{
    auto *dimensions = dynamic_cast<MaxKernelDimensionsResponse *>(response);
    if (!dimensions)
        return;
    mKernelDimensions = dimensions->kernels();
    auto *action = new ActorAction(this, false);
    action->setTemplateResponse(new KernelProgressResponse);
    connect(action, QOverload<Command *, Response *>::of(&Action::mergedResponse), this,
            &KernelProgressView::kernelProgressResponseReceived);
    // Sent just to the ranks that answered the first request, and with the dimensions they
    // reported.
    VProcess::getKernelProgressInfo(response->getNodeIds(), mKernelDimensions, action);
}

// Rewrites the rows completely from the merged response, so it can run again for a fuller answer
// without leaving old entries behind.
void KernelProgressView::kernelProgressResponseReceived(Command *, Response *response)
{
    auto *progress = dynamic_cast<KernelProgressResponse *>(response);
    if (!progress)
        return;
    mProgress = progress->kernels();
    mResolution = KernelProgressResponse::Buckets;
    buildContents();
    mTable->setRowCount(mProgress.size());
    const QString current = GpuThreadWidget::currentKernelName();
    int row = 0;
    int currentRow = -1;
    int largest = 0;
    for (auto it = mProgress.cbegin(); it != mProgress.cend(); ++it, ++row) {
        // The largest count over all the kernels, not per row, so that a shade means the same
        // number of processes in each bar.
        largest = qMax(largest, it.value().max());
        mTable->setItem(row, 0, new QTableWidgetItem(it.key()));
        mTable->setItem(row, 1, new QTableWidgetItem(mProcesses.value(it.key()).toString()));
        auto *bar = new QTableWidgetItem;
        // The runs travel as display data; the delegate and toString() recognise a bar by whether
        // this value converts to IntProcessMap.
        bar->setData(Qt::DisplayRole, QVariant::fromValue(it.value()));
        mTable->setItem(row, 2, bar);
        if (!current.isEmpty() && it.key() == current)
            currentRow = row;
    }
    // Chosen after the rows are filled, because cellChanged() reads the kernel's name from the
    // row. With no matching kernel the current item is cleared, which cellChanged() sees as row -1
    // and ignores.
    if (currentRow >= 0)
        makeCurrentRow(currentRow);
    else
        mTable->setCurrentItem(nullptr);
    mDelegate->setProgressData(mKernelDimensions, mResolution, largest);
    mTable->viewport()->update();
}

// Callers pass the row of the current kernel, so the cellChanged() this sets off finds the same
// name and sends no request.
void KernelProgressView::makeCurrentRow(int row)
{
    mTable->setCurrentCell(row, 0, QItemSelectionModel::SelectCurrent);
}

void KernelProgressView::kernelChanged()
{
    // No table yet: no rows to choose from; it is filled by the next answer.
    if (!mTable)
        return;
    const QString current = GpuThreadWidget::currentKernelName();
    if (current.isEmpty()) {
        mTable->setCurrentItem(nullptr);
        return;
    }
    const QTableWidgetItem *item = mTable->currentRow() >= 0
            ? mTable->item(mTable->currentRow(), 0)
            : nullptr;
    // The right row is current already; leaving it avoids a needless change of cell.
    if (item && item->text() == current)
        return;
    // If the kernel has no row yet, the current row stays as it is.
    for (int row = 0; row < mTable->rowCount(); ++row) {
        const QTableWidgetItem *kernel = mTable->item(row, 0);
        if (kernel && kernel->text() == current) {
            makeCurrentRow(row);
            return;
        }
    }
}

// The processes column is shown for group focus alone. Without a table nothing is done here;
// buildContents() ends with morphUpdate() to catch up.
void KernelProgressView::morphToFocus(FocusMode mode)
{
    if (mTable)
        mTable->setColumnHidden(1, mode != FocusGroup);
}

KernelProgress KernelProgressView::globalMousePosToProgress(const QPoint &globalPos) const
{
    KernelProgress result;
    // Works from the global position because the events come from both the table and its viewport,
    // whose own coordinates differ.
    const QPoint pos = mTable->viewport()->mapFromGlobal(globalPos);
    const QTableWidgetItem *item = mTable->itemAt(pos);
    if (!item)
        return result;
    // The kernel is filled in for the other columns too; the progress keeps its initial value
    // there.
    if (const QTableWidgetItem *kernel = mTable->item(item->row(), 0))
        result.kernel = kernel->text();
    if (item->column() == 2) {
        const int d = pos.x() - mTable->columnViewportPosition(2);
        const int width = mTable->columnWidth(2);
        // The margins mirror the delegate's bar, which starts 2 pixels in and is 5 narrower than
        // the cell. In a column 205 wide, offset 52 is pixel 50 of 200; at a resolution of 100
        // that is bucket 25.
        if (d >= 2 && d - 2 < width - 5)
            result.progress = int(mResolution * double(d - 2) / qMax(width - 5, 1));
    }
    return result;
}

// Gives the run's value at the position, or -1 for a position off the bar, an unknown kernel or a
// gap between runs.
int KernelProgressView::numKernelsForProgress(const KernelProgress &progress) const
{
    if (progress.progress < 0)
        return -1;
    const auto runs = mProgress.constFind(progress.kernel);
    if (runs == mProgress.constEnd())
        return -1;
    for (const auto &run : runs.value()) {
        // The end is exclusive: a run from 10 to 20 matches 10 and 19 but not 20.
        if (run.range.first <= progress.progress && progress.progress < run.range.end)
            return run.value;
    }
    return -1;
}

GpuThreadIdx KernelProgressView::progressToThreadIdx(const KernelProgress &progress) const
{
    const GpuThreadIdx dimensions = mKernelDimensions.value(progress.kernel);
    // A kernel without usable dimensions has no thread at any position.
    if (!hasThreads(dimensions) || progress.progress < 0)
        return GpuThreadIdx();
    return CudaUtil::progressToThread(progress.progress, dimensions);
}

bool KernelProgressView::tooltipEvent(QHelpEvent *event)
{
    const KernelProgress progress = globalMousePosToProgress(event->globalPos());
    if (progress.progress == -1) {
        // Clears the text of the last bar visited, so it does not appear over other cells.
        mTable->setToolTip(QString());
        return false;
    }
    const int kernels = numKernelsForProgress(progress);
    const GpuThreadIdx dimensions = mKernelDimensions.value(progress.kernel);
    const GpuThreadIdx thread = progressToThreadIdx(progress);
    // A gap between runs comes back as -1 and is shown as 0 kernels. The thread and the dimensions
    // stay blank when they are not usable.
    mTable->setToolTip(tr("Kernels: %1\nGPU thread: %2\nDimensions: %3")
                               .arg(qMax(kernels, 0))
                               .arg(thread.isValid() ? thread.toString() : QString(),
                                    hasThreads(dimensions) ? dimensions.toString() : QString()));
    return true;
}

bool KernelProgressView::mouseClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    return selectProgress(globalMousePosToProgress(event->globalPos()));
}

bool KernelProgressView::selectProgress(const KernelProgress &progress)
{
    // A place where nothing is scheduled has no thread to select, so the click just picks the row
    // as usual.
    if (progress.progress < 0 || numKernelsForProgress(progress) <= 0)
        return false;
    // Set before the table handles the same press. Otherwise the row change would make
    // cellChanged() ask for some thread of the kernel, in competition with the one clicked.
    mSelecting = true;
    return mGpuThreadWidget.setGpuThreadByProgress(progress.kernel, mKernelDimensions,
                                                   progress.progress);
}

// Writes one line per kernel, listing each stretch as count@start. At a resolution of 100, a
// single run of 2 from 10 to 20 gives "0@0, 2@10, 0@20".
QString KernelProgressView::toString() const
{
    if (!mTable || mTable->rowCount() == 0)
        return QStringLiteral("No rows in kpv");
    QString result;
    for (int row = 0; row < mTable->rowCount(); ++row) {
        const QTableWidgetItem *kernel = mTable->item(row, 0);
        const QTableWidgetItem *bar = mTable->item(row, 2);
        QString text;
        if (!bar || !bar->data(Qt::DisplayRole).canConvert<IntProcessMap>()) {
            text = QStringLiteral("KernelProgressView::toString() unable to convert kpv data to "
                                  "expected format");
        } else {
            const IntProcessMap runs = bar->data(Qt::DisplayRole).value<IntProcessMap>();
            int next = 0;
            const auto item = [&text](int count, int position) {
                text += QStringLiteral("%0%1@%2")
                                .arg(text.isEmpty() ? QString() : QStringLiteral(", "))
                                .arg(count)
                                .arg(position);
            };
            for (const auto &run : runs) {
                // The runs leave out stretches without threads; these are written as a count of 0,
                // here before a run and below after the last one.
                if (run.range.first > next)
                    item(0, next);
                item(run.value, run.range.first);
                next = run.range.end;
            }
            if (next < mResolution)
                item(0, next);
        }
        result += QStringLiteral("%0%1: %2")
                          .arg(result.isEmpty() ? QString() : QStringLiteral("\n"),
                               kernel ? kernel->text() : QString(), text);
    }
    return result;
}

QString KernelProgressView::getGpuThreadStringForCurrentKernel(const QString &kernelName) const
{
    const GpuThreadRange range = KernelProgressItemDelegate::getGpuThreadForCurrentKernel(kernelName);
    // Names the first thread of the current range; both ends must be valid, or the text is empty.
    return range.low().isValid() && range.high().isValid() ? range.low().toString() : QString();
}

void KernelProgressView::reset()
{
    if (mTable)
        mTable->setRowCount(0);
}

void KernelProgressView::doLaunchAssistant(const QString &link)
{
    if (link == QLatin1String("#kpvHelp"))
        emit launchAssistant(QStringLiteral(
                "kiv/gpu_debugging/examine_gpu_threads_and_data.html#kernel-progress-view"));
}

// Asks for a kernel when the user moves to another row. Nothing is sent when the current cell was
// cleared, when just the column changed, when there is no current process, or when the row's
// kernel is the current one already.
void KernelProgressView::cellChanged(int currentRow, int, int previousRow, int)
{
    if (!mSelecting && currentRow != -1 && currentRow != previousRow && VProcess::getCurrent()) {
        const QTableWidgetItem *kernel = mTable->item(currentRow, 0);
        if (kernel && kernel->text() != GpuThreadWidget::currentKernelName())
            mGpuThreadWidget.setKernel(kernel->text());
    }
    // The mark covers a single change of cell, so the next move to another row asks for its kernel
    // again.
    mSelecting = false;
}
