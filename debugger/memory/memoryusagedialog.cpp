/*
 * Runs the memory usage window from the request to the filled views. refreshData() asks the
 * unfinished ranks of the current group, AddMemoryUsageAction merges their responses, and
 * memoryUsageResult() gets the merged answer once. addData() then filters each rank's table into
 * mProcessUsage, and dataComplete() fills the table model from there, in stages when the answer is
 * large, before finishFill() orders the ranks and redraws the charts. mFillGeneration guards the
 * queued stages: a reset or a newer answer raises it, and a stage holding an older number does
 * nothing. Refresh is disabled from resetResponses() until the fill has finished or idle() finds
 * that no answer came.
 */
#include "debugger/memory/memoryusagedialog.h"

#include "common/config/kivconfig.h"
#include "common/config/nomenclature.h"
#include "common/streams/kivtimer.h"
#include "common/widgets/humanbytes.h"
#include "common/widgets/memorytypeselectorwidget.h"
#include "common/widgets/progresswidget.h"
#include "debugger/memory/memkindutil.h"
#include "debugger/memory/memorywindowlink.h"
#include "debugger/session/vmaster.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/session/vsystem2.h"
#include "platform/charts/chart.h"

#include <QAction>
#include <QCoreApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTime>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// Without a configuration, backtraces count as stored, so the constructor leaves the cumulative
// columns on.
bool backtracesStored()
{
    const KIVConfig *config = KIVConfig::getInstance();
    return !config || config->isMemoryDebuggingBacktracesEnabled();
}

QStringList customAllocators()
{
    const KIVConfig *config = KIVConfig::getInstance();
    return config ? config->getCustomAllocators() : QStringList();
}

// Lowers a by b, never below 0: a back end's totals that do not add up
// never show a wrapped number.
void reduce(quint64 &a, quint64 b)
{
    // Taking 8 from 5 gives 0 here, where plain unsigned subtraction would give 2^64 - 3.
    a = a > b ? a - b : 0;
}

} // namespace

// Gathers the responses to one request in mMerged. The rank limit is set before the first merge,
// so that it holds for all of them.
AddMemoryUsageAction::AddMemoryUsageAction(int rankLimit, MemoryUsageDialog *dialog,
                                           ProgressDialog *)
    : ActorAction(dialog, false)
    , mDialog(dialog)
    , mMerged(new MemoryUsageResponse)
{
    mMerged->setRankLimit(rankLimit);
}

// May run several times for one request, and with a null response, which is not merged. The
// completion test comes after the merge so that the last response is part of what the dialog gets,
// and mDelivered keeps a further call from delivering it twice.
void AddMemoryUsageAction::execute(Command *command, Response *response)
{
    Action::execute(command, response);
    if (response)
        mMerged->merge(command, response);
    if (completed() && !mDelivered) {
        mDelivered = true;
        // The action keeps the merged response, so the dialog has to copy what it wants to hold on
        // to; addData() copies each table.
        if (mDialog)
            mDialog->memoryUsageResult(mMerged.data());
    }
}

// The order matters: buildForm() creates the widgets and the model that the connections and init()
// dereference. The tab signal is connected after buildForm() has chosen its tab, so the slot does
// not run during construction.
MemoryUsageDialog::MemoryUsageDialog(QWidget *parent)
    : QDialog(parent)
{
    buildForm();
    connect(mButtonRow.mCloseButton, &QPushButton::clicked, this, &QDialog::close);
    connect(mRequestRow.mRefreshButton, &QPushButton::clicked, this,
            &MemoryUsageDialog::refreshButtonClicked);
    connect(mTabWidget, &QTabWidget::currentChanged, this,
            &MemoryUsageDialog::on_mTabWidget_currentChanged);
    connect(mRequestRow.memoryTypeWidget, &MemoryTypeSelectorWidget::memoryTypeChanged, this,
            &MemoryUsageDialog::on_memoryTypeWidget_memoryTypeChanged);
    connect(mAllocationsList, &QTreeView::activated, this,
            &MemoryUsageDialog::on_mAllocationsList_itemActivated);
    connect(mAddressInfoView, &QTreeWidget::itemActivated, this,
            &MemoryUsageDialog::on_mAddressInfoView_itemActivated);
    connect(mButtonRow.helpPushButton, &QPushButton::clicked, this,
            &MemoryUsageDialog::on_helpPushButton_clicked);
    connect(editCustomAllocatorsPushButton, &QPushButton::clicked, this,
            &MemoryUsageDialog::on_editCustomAllocatorsPushButton_clicked);
    connect(mStackedChart, &QWidget::customContextMenuRequested, this,
            &MemoryUsageDialog::on_mStackedChart_customContextMenuRequested);
    connect(mAllocationsList, &QWidget::customContextMenuRequested, this,
            &MemoryUsageDialog::on_mAllocationsList_customContextMenuRequested);
    connect(mAddressInfoView, &QWidget::customContextMenuRequested, this,
            &MemoryUsageDialog::on_mAddressInfoView_customContextMenuRequested);

    init();
    createActions();

    tableFullLabel->hide();
    // cancel(), idle(), busy() and memoryUsageResult() use this dialog without a null test, so no
    // request may start before it exists.
    mProgressDialog = new ProgressDialog(this);
    mProgressDialog->setWindowModality(Qt::NonModal);
    mProgressDialog->setWindowTitle(tr("Current Memory Usage"));
    mProgressDialog->setLabelText(tr("Gathering current memory usage data..."));
    mProgressDialog->hide();
    connect(mProgressDialog, &QProgressDialog::canceled, this, [this] { cancel(); });

    connect(this, &MemoryUsageDialog::addressInfo, this, &MemoryUsageDialog::getPointersForAddress);
    connect(this, &MemoryUsageDialog::pointerClicked, this, &MemoryUsageDialog::showPointerDetails);

    // Both views send their key presses through eventFilter(), which handles Return and Enter.
    mAddressInfoView->installEventFilter(this);
    mAllocationsList->installEventFilter(this);
    Morphable::init();

    if (!backtracesStored())
        setCumulativeTotalsEnabled(false);
    // Nothing is filtered out until refreshButtonClicked() first copies the check boxes into these
    // two.
    mShowDefault = true;
    mShowMemkind = true;
}

MemoryUsageDialog::~MemoryUsageDialog() = default;

// Creates and lays out the widgets without their visible texts; the tabs, for instance, are added
// with empty titles. retranslate() fills them in, so that a language change can repeat that part
// alone.
void MemoryUsageDialog::buildForm()
{
    setObjectName(QStringLiteral("Leak Detection"));
    resize(1210, 650);
    setMouseTracking(true);
    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(11, 11, 11, 11);

    QHBoxLayout *row = mRequestRow.build(this);
    row->setObjectName(QStringLiteral("horizontalLayout_3"));
    verticalLayout->addLayout(row);

    tableFullLabel = new QLabel(this);
    tableFullLabel->setObjectName(QStringLiteral("tableFullLabel"));
    tableFullLabel->setTextFormat(Qt::RichText);
    verticalLayout->addWidget(tableFullLabel);

    mTabWidget = new QTabWidget(this);
    mTabWidget->setObjectName(QStringLiteral("mTabWidget"));
    mTabWidget->setMinimumSize(500, 500);
    auto *graphPage = new QWidget;
    graphPage->setObjectName(QStringLiteral("GraphTabPage"));
    auto *graphLayout = new QVBoxLayout(graphPage);
    graphLayout->setObjectName(QStringLiteral("vboxLayout"));
    graphLayout->setSpacing(6);
    graphLayout->setContentsMargins(11, 11, 11, 11);
    auto *splitter = new QSplitter(Qt::Horizontal, graphPage);
    splitter->setObjectName(QStringLiteral("graphTabSplitter"));
    splitter->setOpaqueResize(true);
    splitter->setChildrenCollapsible(false);
    auto *leftFrame = new QFrame(splitter);
    leftFrame->setObjectName(QStringLiteral("graphTabLeftFrame"));
    leftFrame->setFrameShape(QFrame::NoFrame);
    auto *leftLayout = new QVBoxLayout(leftFrame);
    leftLayout->setObjectName(QStringLiteral("vboxLayout1"));
    leftLayout->setSpacing(0);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto *leftSplitter = new QSplitter(Qt::Vertical, leftFrame);
    leftSplitter->setObjectName(QStringLiteral("graphTabLeftFrameSplitter"));
    leftLayout->addWidget(leftSplitter);
    overallChartFrame = new QFrame(leftSplitter);
    overallChartFrame->setObjectName(QStringLiteral("overallChartFrame"));
    overallChartFrame->setMinimumSize(350, 250);
    overallChartFrame->setFrameShape(QFrame::StyledPanel);
    overallChartFrame->setFrameShadow(QFrame::Sunken);
    auto *overallLayout = new QVBoxLayout(overallChartFrame);
    overallLayout->setObjectName(QStringLiteral("vboxLayout2"));
    overallLayout->setSpacing(0);
    overallLayout->setContentsMargins(2, 2, 2, 2);
    mOverallChart = new Charts::Chart(overallChartFrame);
    mOverallChart->setObjectName(QStringLiteral("mOverallChart"));
    overallLayout->addWidget(mOverallChart);
    mAddressInfoView = new QTreeWidget(leftSplitter);
    mAddressInfoView->setObjectName(QStringLiteral("mAddressInfoView"));
    mAddressInfoView->setColumnCount(1);
    mAddressInfoView->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *rightFrame = new QFrame(splitter);
    rightFrame->setObjectName(QStringLiteral("graphTabRightFrame"));
    rightFrame->setFrameShape(QFrame::NoFrame);
    auto *rightLayout = new QVBoxLayout(rightFrame);
    rightLayout->setObjectName(QStringLiteral("vboxLayout3"));
    rightLayout->setSpacing(6);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto *stackedFrame = new QFrame(rightFrame);
    stackedFrame->setObjectName(QStringLiteral("stackedChartFrame"));
    stackedFrame->setMinimumSize(350, 250);
    stackedFrame->setFrameShape(QFrame::StyledPanel);
    stackedFrame->setFrameShadow(QFrame::Sunken);
    auto *stackedLayout = new QVBoxLayout(stackedFrame);
    stackedLayout->setObjectName(QStringLiteral("vboxLayout4"));
    stackedLayout->setSpacing(0);
    stackedLayout->setContentsMargins(2, 2, 2, 2);
    mStackedChart = new Charts::Chart(stackedFrame);
    mStackedChart->setObjectName(QStringLiteral("mStackedChart"));
    mStackedChart->setContextMenuPolicy(Qt::CustomContextMenu);
    stackedLayout->addWidget(mStackedChart);
    rightLayout->addWidget(stackedFrame);
    auto *topRow = new QHBoxLayout;
    topRow->setObjectName(QStringLiteral("horizontalLayout"));
    showTopLabel = new QLabel(rightFrame);
    showTopLabel->setObjectName(QStringLiteral("label"));
    mAllocationsSpinBox = new QSpinBox(rightFrame);
    mAllocationsSpinBox->setObjectName(QStringLiteral("mAllocationsSpinBox"));
    mAllocationsSpinBox->setRange(0, 99);
    mAllocationsSpinBox->setValue(5);
    mAllocationsSpinBox->setProperty("maxValue", 20);
    showTopLabel->setBuddy(mAllocationsSpinBox);
    locationsLabel = new QLabel(rightFrame);
    locationsLabel->setObjectName(QStringLiteral("label_2"));
    locationsLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    topRow->addWidget(showTopLabel);
    topRow->addWidget(mAllocationsSpinBox);
    topRow->addWidget(locationsLabel);
    topRow->addStretch();
    rightLayout->addLayout(topRow);
    graphLayout->addWidget(splitter);
    mTabWidget->addTab(graphPage, QString());

    auto *tablePage = new QWidget;
    tablePage->setObjectName(QStringLiteral("TableTabPage"));
    auto *tableLayout = new QVBoxLayout(tablePage);
    tableLayout->setObjectName(QStringLiteral("vboxLayout5"));
    tableLayout->setSpacing(6);
    tableLayout->setContentsMargins(11, 11, 11, 11);
    // The model has to exist before init(), which sizes and sorts the columns of the view showing
    // it.
    mModel = new AllocationTableModel(true, this);
    mAllocationsList = new QTreeView(tablePage);
    mAllocationsList->setObjectName(QStringLiteral("mAllocationsList"));
    mAllocationsList->setRootIsDecorated(false);
    // Lets the view take the height of one row for all of them instead of measuring each, which
    // matters with large tables. It holds only while the rows are equally high.
    mAllocationsList->setUniformRowHeights(true);
    mAllocationsList->setExpandsOnDoubleClick(false);
    mAllocationsList->setContextMenuPolicy(Qt::CustomContextMenu);
    mAllocationsList->setModel(mModel);
    tableLayout->addWidget(mAllocationsList);
    mTabWidget->addTab(tablePage, QString());
    mTabWidget->setCurrentIndex(0);
    verticalLayout->addWidget(mTabWidget);

    // The callback puts this window's extra button into the common row. It has to have run before
    // retranslate() below, which sets the button's text.
    QHBoxLayout *buttons = mButtonRow.build(this, [this](QHBoxLayout *row) {
        editCustomAllocatorsPushButton = new QPushButton(this);
        editCustomAllocatorsPushButton->setObjectName(
            QStringLiteral("editCustomAllocatorsPushButton"));
        row->addWidget(editCustomAllocatorsPushButton);
    });
    buttons->setObjectName(QStringLiteral("hboxLayout"));
    verticalLayout->addLayout(buttons);
    // Comes last because it writes to widgets created all through this method.
    retranslate();
}

void MemoryUsageDialog::retranslate()
{
    setWindowTitle(tr("Current Memory Usage"));
    mRequestRow.retranslate();
    tableFullLabel->setText(tr("<b>Note: The allocation table is full. Some allocations will "
                               "not be displayed.</b>"));
    // The indexes follow the order in which buildForm() adds the pages;
    // on_mTabWidget_currentChanged() and the jump to tab 0 after a table row is activated depend
    // on it too.
    mTabWidget->setTabText(0, tr("Memory Usage"));
    mTabWidget->setTabText(1, tr("Allocation Table"));
    mOverallChart->setToolTip(tr("The overall memory in use on each process"));
    mOverallChart->setWhatsThis(tr("This pie chart shows the overall amount of memory in use on "
                                   "each process. For jobs with many processes the chart on the "
                                   "right is easier to read."));
    mAddressInfoView->setHeaderLabels({tr("Allocation Details")});
    mStackedChart->setToolTip(tr("Variables grouped by routine that allocated them. Click on a "
                                 "block for more details."));
    mStackedChart->setWhatsThis(tr("This shows the allocations in each process, grouped by the "
                                   "function that allocated them. Click on one for more details "
                                   "about which pointers make up each block."));
    showTopLabel->setText(tr("Show the &top"));
    locationsLabel->setText(tr("locations"));
    mButtonRow.retranslate();
    editCustomAllocatorsPushButton->setText(tr("Edit Custom &Allocators..."));
}

// Sets up the charts, the table's columns and the redraw timer, and brings the window to its state
// before any data. Needs the widgets from buildForm().
void MemoryUsageDialog::init()
{
    Charts::TextAttributes text;
    text.font = QFont(QStringLiteral("Sans"));
    text.font.setPixelSize(8);
    text.pen = QPen(palette().brush(QPalette::Current, QPalette::Text), 0);

    // The pie: one slice per process.
    mOverallModel = new QStandardItemModel(this);
    // The pie reads one row, with a column for each process; the columns come with the data.
    mOverallModel->insertRow(0);
    mPieDiagram = new Charts::PieDiagram;
    mPieDiagram->setModel(mOverallModel);
    mPieDiagram->setPalette(Charts::PaletteType::Default);
    mPieDiagram->setExplodeFactor(0.125);
    mPieDiagram->setThreeDDepth(10);
    mOverallChart->replaceDiagram(mPieDiagram);
    mPieLegend = new Charts::Legend(mPieDiagram);
    mPieLegend->setPosition(Charts::Legend::East);
    mPieLegend->setOrientation(Qt::Horizontal);
    mPieLegend->setTitleText(tr("Legend"));
    mOverallChart->addLegend(mPieLegend);

    // The bars: one per process, stacked from the largest locations.
    mStackedModel = new QStandardItemModel(this);
    mBarDiagram = new Charts::BarDiagram;
    mBarDiagram->setType(Charts::BarDiagram::Stacked);
    mBarDiagram->setGroupGapFactor(0.1);
    mBarDiagram->setModel(mStackedModel);
    mBarDiagram->setPalette(Charts::PaletteType::Rainbow);
    mBarDiagram->setPen(QPen(Qt::black, 0));
    auto *bottom = new Charts::CartesianAxis;
    bottom->setPosition(Charts::CartesianAxis::Bottom);
    auto *left = new Charts::CartesianAxis;
    left->setPosition(Charts::CartesianAxis::Left);
    // The bottom axis goes in first and the left one last, since updateGraphicalData() takes the
    // last axis for the one with the byte ticks.
    mBarDiagram->addAxis(bottom);
    mBarDiagram->addAxis(left);
    mStackedChart->replaceDiagram(mBarDiagram);
    // The clicked index carries the location as its column and the rank's position as its row.
    connect(mBarDiagram, &Charts::AbstractDiagram::clicked, this, &MemoryUsageDialog::dataSelected);
    mBarLegend = new Charts::Legend(mBarDiagram);
    mBarLegend->setPosition(Charts::Legend::East);
    mBarLegend->setOrientation(Qt::Horizontal);
    mBarLegend->setTitleText(tr("Legend"));
    mStackedChart->addLegend(mBarLegend);
    QPen subGrid(Qt::lightGray, 0);
    subGrid.setDashPattern({2, 1});
    mBarDiagram->setSubGridPen(subGrid);
    // Only now are the axes and both legends there to be styled.
    setChartLabelSettings();

    mAllocationsList->setSortingEnabled(true);
    mAllocationsList->setAllColumnsShowFocus(true);
    // Just a starting order: finishFill() sorts by size, largest first, once there are rows.
    mAllocationsList->sortByColumn(0, Qt::AscendingOrder);
    for (int column = 0; column <= AllocationTableModel::CumulativeSizeColumn; ++column)
        mAllocationsList->resizeColumnToContents(column);
    // The window opens on the chart tab, and the export button is shown only on the table tab.
    mButtonRow.exportPushButton->hide();
    // Without this, one call of startUpdateGraphsTimer() would redraw the charts every 500 ms.
    mUpdateGraphsTimer.setSingleShot(true);
    connect(&mUpdateGraphsTimer, &QTimer::timeout, this, &MemoryUsageDialog::updateGraphicalData);
    connect(mButtonRow.exportPushButton, &QPushButton::clicked, this,
            &MemoryUsageDialog::exportCSV);
    // Changing the number redraws from the tables already held and sends no new request.
    connect(mAllocationsSpinBox, qOverload<int>(&QSpinBox::valueChanged), this,
            &MemoryUsageDialog::updateGraphicalData);
    // Zero makes updateGraphicalData() return early until addData() has counted a table.
    mTablesReceived = 0;
    setWindowFlags(Qt::Window);
    setModal(false);
    // Laid out now, so that the table's width below is its real one.
    QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
    // Does the layout right away, which makes the posted request removed above needless.
    layout()->activate();
    int used = 0;
    for (int column = 0; column <= AllocationTableModel::CumulativeSizeColumn; ++column) {
        mAllocationsList->resizeColumnToContents(column);
        used += mAllocationsList->columnWidth(column);
    }
    // Width the columns do not fill goes to the column naming the allocating location. With a
    // viewport of 900 and columns adding up to 620, 280 are left; columns wider than the viewport
    // make this negative and keep their widths.
    const int spare = mAllocationsList->viewport()->width() - used;
    if (spare > 0)
        mAllocationsList->setColumnWidth(AllocationTableModel::AllocatedByColumn,
                                         mAllocationsList->columnWidth(1) + spare);
    mRequestRow.processTextLabel->setText(Nomenclature::process(false, true, false, true));
}

void MemoryUsageDialog::createActions()
{
    mAddCustomAllocatorAction = new QAction(tr("&Add as Custom Allocator"), this);
    mAddCustomAllocatorAction->setObjectName(QStringLiteral("mAddCustomAllocatorAction"));
    connect(mAddCustomAllocatorAction, &QAction::triggered, this,
            &MemoryUsageDialog::addCustomAllocator);
}

QString MemoryUsageDialog::rankWord() const
{
    return Nomenclature::rank(true, false, false, true);
}

void MemoryUsageDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

// A spontaneous event comes from the window system, for example when a minimised window is
// restored. Skipping it keeps the limit the user has chosen.
void MemoryUsageDialog::showEvent(QShowEvent *event)
{
    if (!event->spontaneous()) {
        if (const VProcessGroup *group = VProcessGroup::getCurrent()) {
            const int n = group->getSize();
            // A group of 200 starts at 16 with a maximum of 64, a group of 8 at 8 with a maximum
            // of 8, and an empty group at 1 and 1. refreshData() later raises the maximum to the
            // whole group.
            setRestricted(std::max(1, std::min(n, 16)), std::max(1, std::min(n, 64)));
        }
    }
    QDialog::showEvent(event);
}

void MemoryUsageDialog::setRestricted(int value, int maximum)
{
    mRequestRow.setRestricted(value, maximum);
}

// With a single process the pie would have one slice and the process column one value, so both are
// shown only for a group.
void MemoryUsageDialog::morphToGroup(bool group)
{
    overallChartFrame->setVisible(group);
    mAllocationsList->setColumnHidden(AllocationTableModel::ProcessColumn, !group);
}

void MemoryUsageDialog::filterVisibility(bool visible)
{
    mRequestRow.filterVisibility(visible);
}

// Works in one direction only: false takes the cumulative columns away, while true leaves the
// model as it is.
void MemoryUsageDialog::setCumulativeTotalsEnabled(bool enabled)
{
    if (!enabled)
        mModel->setCumulativeColumns(false);
}

void MemoryUsageDialog::setMemkindFilter(bool on)
{
    mRequestRow.showMemkind->setChecked(on);
}

void MemoryUsageDialog::setDefaultFilter(bool on)
{
    mRequestRow.showDefault->setChecked(on);
}

// The model may have too few columns to include the memory type, so that is tested before the view
// is asked whether the column is hidden.
bool MemoryUsageDialog::isMemkindColumnVisible() const
{
    return mModel->columnCount() > AllocationTableModel::MemoryTypeColumn
            && !mAllocationsList->isColumnHidden(AllocationTableModel::MemoryTypeColumn);
}

// Tests the text as displayed, not the raw name, and looks at the table's rows only.
bool MemoryUsageDialog::memkindMemoryDisplayedInAllocationTable() const
{
    for (int row = 0; row < mModel->rowCount(); ++row) {
        if (AllocationTableModel::memoryTypeText(mModel->itemAt(row).memkindName)
                .startsWith(QLatin1String("memkind")))
            return true;
    }
    return false;
}

// An empty kind name marks default memory, the same rule addData() filters by.
bool MemoryUsageDialog::defaultMemoryDisplayedInAllocationTable() const
{
    for (int row = 0; row < mModel->rowCount(); ++row) {
        if (mModel->itemAt(row).memkindName.isEmpty())
            return true;
    }
    return false;
}

// Gives one map for each row, from column title to displayed text. Hidden columns are left out, so
// the set of keys changes with the view, and the titles must differ for each column to keep its
// entry.
QList<QMap<QString, QString>> MemoryUsageDialog::getAllocationList() const
{
    QList<QMap<QString, QString>> list;
    for (int row = 0; row < mModel->rowCount(); ++row) {
        QMap<QString, QString> entry;
        for (int column = 0; column < mModel->columnCount(); ++column) {
            if (!mAllocationsList->isColumnHidden(column))
                entry.insert(mModel->headerData(column, Qt::Horizontal).toString(),
                             AllocationTableModel::displayText(mModel->itemAt(row), column));
        }
        list.append(entry);
    }
    return list;
}

QStringList MemoryUsageDialog::getMemoryTypes() const
{
    return mRequestRow.memoryTypeWidget->memoryTypeDisplayStrings();
}

void MemoryUsageDialog::setSelectedMemoryType(const QString &text)
{
    mRequestRow.memoryTypeWidget->setSelectedMemoryType(text);
}

// Does nothing more if the group cannot be paused, so the data on display stays.
void MemoryUsageDialog::refreshButtonClicked()
{
    KIVTimer::masterTimer.eventStart("leak_refresh");
    if (!MemoryWindowLink::instance()->pauseGroup(this))
        return;
    // The check boxes take effect only here. Changing one leaves the display alone until the next
    // Refresh, and a request caused by a new memory type still uses the values stored last.
    mShowDefault = mRequestRow.showDefault->isChecked();
    mShowMemkind = mRequestRow.showMemkind->isChecked();
    clear();
    // Brought up to date before refreshData(), which reads the chosen memory type from this
    // widget.
    mRequestRow.memoryTypeWidget->refresh();
    refreshData();
}

// Pauses the group itself, because a change of memory type comes here without passing through
// refreshButtonClicked().
void MemoryUsageDialog::refreshData()
{
    if (!MemoryWindowLink::instance()->pauseGroup(this))
        return;
    const VProcessGroup *group = VProcessGroup::getCurrent();
    if (!group)
        return;
    // The limit may now go up to the full group size; a group of size 0 still gives a valid
    // maximum of 1.
    mRequestRow.restrictSpinBox->setMaximum(std::max(1, group->getSize()));
    QString title = tr("Memory Usage ");
    if (Morphable::isGroupMode())
        title += tr("for \"%1\" group ").arg(group->getName());
    title += tr("(%1)").arg(QTime::currentTime().toString(Qt::TextDate));
    setWindowTitle(title);
    // Ranks that have finished are left out, so the request goes only to those not in the finished
    // set.
    const CompactSet<int> targets = group->getMemberRanks().subtracted(VProcess::getFinishedSet());
    // Ends an earlier request first, so that its action and the new one do not run side by side.
    cancel();
    if (targets.isEmpty() || !VSystem2::getVSystem2()) {
        // Nobody would answer: the request is over at once, empty.
        resetResponses();
        // The empty answer takes the normal way through dataComplete(). With no rows it finishes
        // at once, which enables the Refresh button that resetResponses() has just disabled and
        // closes the progress window.
        MemoryUsageResponse empty;
        memoryUsageResult(&empty);
        return;
    }
    const int limit = mRequestRow.restrictSpinBox->value();
    auto *action = new AddMemoryUsageAction(limit, this, mProgressDialog);
    // The same limit goes to the request and to the action that merges its responses.
    VMaster::getMemoryUsage(mRequestRow.memoryTypeWidget->memoryType(), targets, limit,
                            customAllocators(), action, false, 0, 0);
}

// The tables must all be stored before dataComplete() runs, because it counts and orders them
// together. A null answer is ignored and leaves the window as it was.
void MemoryUsageDialog::memoryUsageResult(const MemoryUsageResponse *memUsage)
{
    if (!memUsage)
        return;
    for (const MemoryUsageResponse::UsageTable &table : memUsage->getUsageTableList())
        addData(table.rank, table);
    tableFullLabel->setVisible(memUsage->full());
    dataComplete();
    mProgressDialog->accept();
    KIVTimer::masterTimer.eventEnd("leak_refresh", false);
}

// Stores one rank's table with its chart labels, without the memory the check boxes exclude. The
// table holds the same memory twice, as plain items by location for the charts and as memory-kind
// items for the rows, so a dropped kind has to be taken out of both.
void MemoryUsageDialog::addData(int process, const MemoryUsageResponse::UsageTable &table)
{
    const QString word = rankWord();
    mButtonRow.mStatusLabel->setText(tr("Received %1 %2's data...").arg(word).arg(process));
    // updateGraphicalData() sizes both chart models by this count.
    ++mTablesReceived;
    ProcessUsage usage;
    usage.longName = tr("%1 %2").arg(word).arg(process);
    usage.shortName = tr("%1").arg(process);
    bool anyMemkind = false;
    for (const MemoryUsageResponse::UsageItem &item : table.memkindItems) {
        if (!item.memkind.isEmpty()) {
            anyMemkind = true;
            break;
        }
    }
    filterVisibility(anyMemkind);
    usage.table = table;
    // With both kinds shown the table is kept just as it came.
    if (!(mShowDefault && mShowMemkind)) {
        MemoryUsageResponse::UsageTable &kept = usage.table;
        QList<MemoryUsageResponse::UsageItem> shown;
        // The plain items by key, for the drops to find their location.
        QHash<QString, int> plainAt;
        for (int i = 0; i < kept.items.size(); ++i)
            plainAt.insert(kept.items.at(i).key, i);
        QVector<bool> removed(kept.items.size(), false);
        for (const MemoryUsageResponse::UsageItem &item : qAsConst(kept.memkindItems)) {
            const bool isShown = (mShowDefault && item.memkind.isEmpty())
                    || (mShowMemkind && !item.memkind.isEmpty());
            if (isShown) {
                shown.append(item);
                continue;
            }
            // A memory-kind item names its location in its pretty address, whereas a plain item
            // has it as its key.
            const auto found = plainAt.constFind(item.prettyAddress);
            if (found != plainAt.constEnd() && !removed.at(*found)) {
                MemoryUsageResponse::UsageItem &plain = kept.items[*found];
                reduce(plain.size, item.size);
                reduce(plain.count, item.count);
                reduce(plain.cumulativeSize, item.cumulativeSize);
                reduce(plain.cumulativeCount, item.cumulativeCount);
                // A location is dropped once nothing is left of its cumulative size. From 100
                // cumulative bytes, a hidden item of 60 leaves 40 and the location stays; a second
                // one of 40 brings it to 0.
                if (plain.cumulativeSize == 0)
                    removed[*found] = true;
            }
            // The totals go down even when no plain item was found, so the pie slice leaves out
            // the hidden memory as well.
            reduce(kept.totalSize, item.size);
            reduce(kept.totalCount, item.count);
        }
        kept.memkindItems = shown;
        QList<MemoryUsageResponse::UsageItem> plain;
        // Dropped items are removed only now, in one pass, because removing them earlier would
        // shift the positions stored in plainAt.
        for (int i = 0; i < kept.items.size(); ++i) {
            if (!removed.at(i))
                plain.append(kept.items.at(i));
        }
        kept.items = plain;
    }
    // A second table for the same rank replaces the first one.
    mProcessUsage.insert(process, std::move(usage));
}

// Adds a single row. The look-up index is extended only while it is complete; otherwise
// tableItemOf() builds it from the whole model later, and an entry made here would be thrown away.
void MemoryUsageDialog::addToTableView(int process, const QString &key,
                                       const QString &prettyAddress, quint64 numPointers,
                                       quint64 size, quint64 cumulativeNumPointers,
                                       quint64 cumulativeSize, const QString &memkindName)
{
    AllocationTableItem item {process, key, prettyAddress, numPointers, size,
                              cumulativeNumPointers, cumulativeSize, memkindName};
    const int number = mModel->append(std::move(item));
    if (mTableItemsComplete)
        mTableItems.insert(qMakePair(process, key), number);
}

// Returns the number of the model's item for a rank and location, or -1. The first call after a
// batch fill builds the index and later calls reuse it. If two items have the same rank and key,
// the index holds the later one.
int MemoryUsageDialog::tableItemOf(int process, const QString &key) const
{
    if (!mTableItemsComplete) {
        // Made when first asked: a large table is filled faster without it.
        mTableItems.clear();
        for (int n = 0; n < mModel->itemCount(); ++n)
            mTableItems.insert(qMakePair(mModel->item(n).process, mModel->item(n).key), n);
        mTableItemsComplete = true;
    }
    const auto found = mTableItems.constFind(qMakePair(process, key));
    if (found != mTableItems.constEnd())
        return *found;
    // A memory-kind row names its location in its pretty address.
    for (int n = 0; n < mModel->itemCount(); ++n) {
        const AllocationTableItem &item = mModel->item(n);
        if (item.process == process && item.prettyAddress == key)
            return n;
    }
    return -1;
}

// Starts the table from nothing and puts the fill at the first kept rank. The new generation stops
// stages still queued for an earlier answer, which would otherwise go on with the same position
// members.
void MemoryUsageDialog::dataComplete()
{
    ++mFillGeneration;
    mAddressInfoView->clear();
    // The table shows the kept tables, once each.
    mModel->clear();
    mTableItems.clear();
    // An empty index is complete for an empty model, so no rebuild is due yet.
    mTableItemsComplete = true;
    mRankOrder.clear();
    // Hidden until finishFill() knows whether any row has a memory kind to show.
    if (mModel->columnCount() > AllocationTableModel::MemoryTypeColumn)
        mAllocationsList->setColumnHidden(AllocationTableModel::MemoryTypeColumn, true);
    // mFillRank and mFillItem mark the next item to enter. The iterator points into mProcessUsage,
    // so changing that container during a fill has to go with a new generation, as in clear().
    mFillRank = mProcessUsage.cbegin();
    mFillItem = 0;
    mFillMemkind = false;
    mFillSums.clear();
    // Rows are made from the memory-kind items, so those are counted, not the plain items the
    // charts use.
    int count = 0;
    for (const ProcessUsage &usage : qAsConst(mProcessUsage))
        count += usage.table.memkindItems.size();
    // A large answer is taken in over several turns of the event loop, so
    // that the window keeps answering; a small one at once.
    if (count <= StagedRows) {
        // With the full count as its limit, one call takes in every row.
        fillRows(count);
        finishFill(true);
        return;
    }
    mButtonRow.mStatusLabel->setText(tr("Waiting for data..."));
    mButtonRow.mStatusLabel->show();
    // finishFill() enables the button again at its end.
    mRequestRow.mRefreshButton->setEnabled(false);
    scheduleFillStage(mFillGeneration);
}

// Queues one stage, which queues the next while rows remain. A zero timer fires once the waiting
// events are handled, so input and painting get their turn in between. As the dialog is the
// timer's context object, a stage is dropped if the dialog is destroyed first.
void MemoryUsageDialog::scheduleFillStage(quint64 generation)
{
    QTimer::singleShot(0, this, [this, generation] {
        // A newer answer or a reset took over.
        if (generation != mFillGeneration)
            return;
        // After the last rows, finishing gets a turn of its own, and the generation is tested
        // again because a reset may have come in between.
        if (fillRows(StageRows))
            scheduleFillStage(generation);
        else
            QTimer::singleShot(0, this, [this, generation] {
                if (generation == mFillGeneration)
                    finishFill(false);
            });
    });
}

// Enters up to the given number of rows from the current position and returns whether ranks
// remain. With a limit of 1000 and two ranks of 700 and 600 items, the first call takes 700 and
// 300 and returns true; the second takes the other 300 and returns false.
bool MemoryUsageDialog::fillRows(int most)
{
    std::vector<AllocationTableItem> rows;
    rows.reserve(size_t(std::max(0, most)));
    while (mFillRank != mProcessUsage.cend() && int(rows.size()) < most) {
        const QList<MemoryUsageResponse::UsageItem> &items = mFillRank->table.memkindItems;
        // A sum is opened only at a rank's first item, so a rank split over two stages goes on
        // adding to the same one.
        if (mFillItem == 0)
            mFillSums.append(qMakePair(quint64(0), mFillRank.key()));
        // Taken anew on each pass, since the append above may move the list's elements.
        quint64 &sum = mFillSums.last().first;
        for (; mFillItem < items.size() && int(rows.size()) < most; ++mFillItem) {
            const MemoryUsageResponse::UsageItem &item = items.at(mFillItem);
            rows.push_back({mFillRank.key(), item.key, item.prettyAddress, item.count, item.size,
                            item.cumulativeCount, item.cumulativeSize, item.memkind});
            sum += item.size;
            mFillMemkind = mFillMemkind || !item.memkind.isEmpty();
        }
        // Moves on only when the rank is used up; otherwise the position stays inside it for the
        // next call.
        if (mFillItem >= items.size()) {
            ++mFillRank;
            mFillItem = 0;
        }
    }
    // Entered in one batch: a row at a time would cost the view an update
    // each.
    if (!rows.empty()) {
        mModel->append(std::move(rows));
        // The batch went past the look-up index, so tableItemOf() has to rebuild it before its
        // next search.
        mTableItemsComplete = false;
    }
    return mFillRank != mProcessUsage.cend();
}

// Runs after the last row. It settles the columns, derives the rank order from the sums gathered
// by fillRows(), and only then draws the charts, whose rows follow that order.
void MemoryUsageDialog::finishFill(bool atOnce)
{
    if (mFillMemkind && mModel->columnCount() > AllocationTableModel::MemoryTypeColumn)
        mAllocationsList->setColumnHidden(AllocationTableModel::MemoryTypeColumn, false);
    for (int column = 0; column <= AllocationTableModel::CumulativeSizeColumn; ++column) {
        if (column < mModel->columnCount())
            mAllocationsList->resizeColumnToContents(column);
    }
    // Largest sum first, and the lower rank first when sums are equal: 800 for rank 0 and 500 each
    // for ranks 2 and 1 give the order 0, 1, 2.
    std::stable_sort(mFillSums.begin(), mFillSums.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    for (const auto &sum : qAsConst(mFillSums))
        mRankOrder.append(sum.second);
    updateGraphicalData();
    // Kept together so that the button and the status line change only when the table has its
    // final order, on either of the two ways below.
    auto sortAndEnable = [this] {
        mAllocationsList->sortByColumn(AllocationTableModel::SizeColumn, Qt::DescendingOrder);
        mRequestRow.mRefreshButton->setEnabled(true);
        mButtonRow.mStatusLabel->clear();
        mButtonRow.mStatusLabel->hide();
    };
    if (atOnce) {
        sortAndEnable();
        return;
    }
    // The sort in a turn of its own.
    const quint64 generation = mFillGeneration;
    QTimer::singleShot(0, this, [this, generation, sortAndEnable] {
        if (generation == mFillGeneration)
            sortAndEnable();
    });
}

// Empties the data shown and the maps made from it, which must go together because they refer to
// each other by rank and row. The count of received tables is not touched; resetResponses() does
// that.
void MemoryUsageDialog::clear()
{
    // A fill still under way reads the tables emptied here.
    ++mFillGeneration;
    // No process has rank -1, so together with the empty key below this stands for no address
    // details being asked for.
    mAddressInfoRank = -1;
    mRowToRank.clear();
    mRankToRow.clear();
    mAddressInfoView->clear();
    mModel->clear();
    mLongNames.clear();
    mShortNames.clear();
    mCellInfo.clear();
    mProcessUsage.clear();
    mRankOrder.clear();
    mTableItems.clear();
    mTableItemsComplete = true;
    mAddressInfoKey.clear();
}

// Prepares for a new answer: besides clearing, it disables Refresh and shows the waiting text.
// finishFill() or idle() undoes both.
void MemoryUsageDialog::resetResponses()
{
    clear();
    mRequestRow.mRefreshButton->setEnabled(false);
    // Until the next table is counted, updateGraphicalData() returns without drawing.
    mTablesReceived = 0;
    mButtonRow.mStatusLabel->setText(tr("Waiting for data..."));
    mButtonRow.mStatusLabel->show();
    mModel->clear();
    mTableItems.clear();
    mTableItemsComplete = true;
}

// Closes the progress window, then cancels the request through the base class. The qualified call
// is needed, as a plain cancel() would call this method again.
void MemoryUsageDialog::cancel()
{
    mProgressDialog->reject();
    ActorBase::cancel();
}

void MemoryUsageDialog::busy()
{
    resetResponses();
    mProgressDialog->reset();
    // While the window itself is hidden, the progress window is not brought up either.
    if (isVisible())
        mProgressDialog->show();
}

void MemoryUsageDialog::idle()
{
    mProgressDialog->hide();
    mProgressDialog->reject();
    ActorBase::cancel();
    // A request that ended without its answer (cancelled, or refused by a
    // back end) must not leave the window waiting with Refresh disabled.
    if (!isBusy() && !mRequestRow.mRefreshButton->isEnabled()) {
        mRequestRow.mRefreshButton->setEnabled(true);
        mButtonRow.mStatusLabel->clear();
        mButtonRow.mStatusLabel->hide();
    }
}

void MemoryUsageDialog::progressChanged(double progress)
{
    mProgressDialog->setProgress(progress);
}

void MemoryUsageDialog::on_mTabWidget_currentChanged(int index)
{
    // Tab 1 is the allocation table.
    mButtonRow.exportPushButton->setVisible(index == 1);
}

void MemoryUsageDialog::on_memoryTypeWidget_memoryTypeChanged()
{
    refreshData();
}

void MemoryUsageDialog::on_mAllocationsList_itemActivated(const QModelIndex &index)
{
    // An activation can name a row the model does not have, and itemAt() must not be given one.
    if (!index.isValid() || index.row() >= mModel->rowCount())
        return;
    const AllocationTableItem &item = mModel->itemAt(index.row());
    const int process = item.process;
    // The pretty address is used as the key because a memory-kind row names its location there.
    // Both values are copied out of the item before the request, so they do not depend on the
    // model staying unchanged.
    const QString key = item.prettyAddress;
    requestAddressInfo(process, key);
    // The details appear in the view below the pie, which is on the chart tab.
    mTabWidget->setCurrentIndex(0);
}

// Makes Return and Enter activate the current entry of either view. Returning true ends the event
// here, so it does not reach the dialog, where these keys would press the default button. Other
// events and keys take their normal way.
bool MemoryUsageDialog::eventFilter(QObject *target, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(target, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return QDialog::eventFilter(target, event);
    if (target == mAllocationsList) {
        const QModelIndex current = mAllocationsList->currentIndex();
        if (current.isValid())
            on_mAllocationsList_itemActivated(current);
    } else if (target == mAddressInfoView) {
        on_mAddressInfoView_itemActivated(mAddressInfoView->currentItem());
    } else {
        qWarning("MemoryUsageDialog::eventFilter: Unknown target");
    }
    return true;
}
