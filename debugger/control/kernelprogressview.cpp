#include "debugger/control/kernelprogressview.h"

#include "debugger/control/gputhreadwidget.h"
#include "debugger/responses/kernelprogressresponse.h"
#include "debugger/responses/kivpsvmodelitem.h"
#include "debugger/responses/maxkerneldimensionsresponse.h"
#include "debugger/responses/psvresponse.h"
#include "debugger/session/vprocess.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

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
    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    mTable = new QTableWidget(0, 3, content);
    mTable->setHorizontalHeaderLabels({tr("Kernel"), tr("Processes"), tr("Progress")});
    mTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mTable->setSelectionMode(QAbstractItemView::SingleSelection);
    mTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    mTable->verticalHeader()->hide();
    mTable->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    mTable->horizontalHeader()->setHighlightSections(false);
    layout->addWidget(mTable);

    auto *legend = new QWidget(content);
    auto *legendLayout = new QHBoxLayout(legend);
    legendLayout->setContentsMargins(6, 0, 6, 0);
    legendLayout->addStretch();
    auto *help = new QLabel(QCoreApplication::translate(
                                    "ArrayExpressionEditor",
                                    "<a href=\"#kpvHelp\">How do I interpret GPU kernel progress?</a>"),
                            legend);
    help->setObjectName(QStringLiteral("kpvHelpLabel"));
    legendLayout->addWidget(help);
    layout->addWidget(legend);
    setWidget(content);
    connect(help, &QLabel::linkActivated, this, &KernelProgressView::doLaunchAssistant);
    connect(mTable, &QTableWidget::currentCellChanged, this, &KernelProgressView::cellChanged);
}

KernelProgressView::~KernelProgressView()
{
    // The base deletes the outstanding actions after this view's members are
    // gone; a cancelled action must not call back into them.
    const QList<ActorAction *> outstanding = ActorBase::actions();
    for (ActorAction *action : outstanding)
        disconnect(action, nullptr, this, nullptr);
}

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
    ActorBase::cancel();
    if (!mTree || mTree->totalGpuThreads() == 0) {
        mProgress.clear();
        mTable->setRowCount(0);
        return;
    }
    mProcesses.clear();
    for (KIVPSVModelItem *child : mTree->kivChildren()) {
        if (child->totalGpuThreads() > 0)
            mProcesses[child->position().function].unite(child->processes());
    }
    auto *action = new ActorAction(this, false);
    action->setTemplateResponse(new MaxKernelDimensionsResponse);
    connect(action, &Action::completeMergedResponse, this,
            &KernelProgressView::maxKernelDimensionsResponseReceived);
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
    VProcess::getKernelProgressInfo(response->getNodeIds(), mKernelDimensions, action);
}

void KernelProgressView::kernelProgressResponseReceived(Command *, Response *response)
{
    auto *progress = dynamic_cast<KernelProgressResponse *>(response);
    if (!progress)
        return;
    mProgress = progress->kernels();
    mResolution = KernelProgressResponse::Buckets;
    mTable->setRowCount(mProgress.size());
    const QString current = GpuThreadWidget::currentKernelName();
    int row = 0;
    int currentRow = -1;
    for (auto it = mProgress.cbegin(); it != mProgress.cend(); ++it, ++row) {
        mTable->setItem(row, 0, new QTableWidgetItem(it.key()));
        mTable->setItem(row, 1, new QTableWidgetItem(mProcesses.value(it.key()).toString()));
        auto *bar = new QTableWidgetItem;
        bar->setData(Qt::DisplayRole, QVariant::fromValue(it.value()));
        mTable->setItem(row, 2, bar);
        if (!current.isEmpty() && it.key() == current)
            currentRow = row;
    }
    if (currentRow >= 0)
        mTable->setCurrentCell(currentRow, 0, QItemSelectionModel::SelectCurrent);
    else
        mTable->setCurrentItem(nullptr);
}

void KernelProgressView::reset()
{
    mTable->setRowCount(0);
}

void KernelProgressView::doLaunchAssistant(const QString &link)
{
    if (link == QLatin1String("#kpvHelp"))
        emit launchAssistant(QStringLiteral(
                "kiv/gpu_debugging/examine_gpu_threads_and_data.html#kernel-progress-view"));
}

void KernelProgressView::cellChanged(int currentRow, int, int previousRow, int)
{
    if (!mSelecting && currentRow != -1 && currentRow != previousRow && VProcess::getCurrent()) {
        const QTableWidgetItem *kernel = mTable->item(currentRow, 0);
        if (kernel && kernel->text() != GpuThreadWidget::currentKernelName())
            mGpuThreadWidget.setKernel(kernel->text());
    }
    mSelecting = false;
}
