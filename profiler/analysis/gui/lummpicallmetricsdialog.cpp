/*
 * Shows statistics of MPI calls per process: a sortable table of calls above, and the details of
 * the selected call below. The metrics go into a model, through a sorting proxy into the table; a
 * selection is mapped back to its model row, and the metric found there is handed to the call
 * widget. That widget fills four groups of minimum, mean and maximum and a histogram, whose model
 * two radio buttons switch between message size and call time. Replacing or dropping the data
 * follows a fixed order, so that the table and proxy let go of a model before it is deleted.
 */
#include "profiler/analysis/gui/lummpicallmetricsdialog.h"

#include "common/editor/breakpointresource.h"
#include "platform/charts/chart.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QSpacerItem>
#include <QSplitter>
#include <QStackedLayout>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Compared exactly with metric names in isGlobalCount, so these are identifiers and must not be
// translated.
const QString PointToPoint = QStringLiteral("point-to-point");
const QString Collective = QStringLiteral("collective");

// The colour is read from the application palette at the time of the call, so a later palette
// change does not reach pens already handed out. Width 0 makes the pen cosmetic, one pixel wide at
// any scale.
QPen textPen()
{
    return QPen(QApplication::palette().brush(QPalette::Current, QPalette::Text), 0, Qt::SolidLine,
                Qt::SquareCap, Qt::BevelJoin);
}

Charts::TextAttributes sharedTextAttributes()
{
    Charts::TextAttributes attributes;
    attributes.font = QFont(QStringLiteral("Sans"));
    attributes.font.setPixelSize(8);
    attributes.pen = textPen();
    return attributes;
}

// Ticks at round steps up to the largest value, about five of them.
QMap<double, QString> valueTicks(double largest)
{
    QMap<double, QString> ticks;
    // Written as a negation so that NaN is refused too; zero, negative and infinite input also
    // give an empty map.
    if (!(largest > 0) || !std::isfinite(largest))
        return ticks;
    const double rough = largest / 5.0;
    // The power of ten at or below rough, so that one of the factors up to 10 reaches it. For
    // largest 37, rough is 7.4, magnitude 1 and step 10, with ticks at 0, 10, 20, 30 and 40. For
    // 120, rough is 24 and step 50, with ticks at 0, 50, 100 and 150.
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    double step = magnitude;
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * magnitude;
        if (step >= rough)
            break;
    }
    const double top = std::ceil(largest / step) * step;
    // Half a step of slack keeps the top tick when repeated addition has drifted slightly above
    // top.
    for (double value = 0; value <= top + step / 2; value += step)
        ticks.insert(value, QString::number(value, 'g', 6));
    return ticks;
}

} // namespace

LUMMpiCallMetricStatGroup::LUMMpiCallMetricStatGroup(QWidget *parent)
    : QGroupBox(parent)
{
    // Rows 0, 2 and 4 hold minimum, mean and maximum. Column 3 has the rank, or the standard
    // deviation in the mean row; the texts "value" and "rank" are placeholders until the first
    // setData.
    auto *grid = new QGridLayout(this);
    grid->setColumnStretch(0, 1);
    const auto label = [this](const QString &text, const char *name) {
        auto *widget = new QLabel(text, this);
        widget->setObjectName(QLatin1String(name));
        return widget;
    };
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    grid->addWidget(label(tr("min"), "minLabel"), 0, 0);
    mMinValue = label(QStringLiteral("value"), "minValue");
    mMinValue->setMinimumWidth(150);
    mMinValue->setAlignment(right);
    grid->addWidget(mMinValue, 0, 1);
    grid->addItem(new QSpacerItem(5, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 2);
    mMinRank = label(QStringLiteral("rank"), "minRank");
    mMinRank->setMinimumWidth(70);
    mMinRank->setAlignment(right);
    grid->addWidget(mMinRank, 0, 3);
    grid->addWidget(label(tr("mean"), "meanLabel"), 2, 0);
    mMeanValue = label(QStringLiteral("value"), "meanValue");
    mMeanValue->setAlignment(right);
    grid->addWidget(mMeanValue, 2, 1);
    mStandardDeviation = label(QString(), "standardDeviation");
    mStandardDeviation->setAlignment(right);
    grid->addWidget(mStandardDeviation, 2, 3);
    grid->addWidget(label(tr("max"), "maxLabel"), 4, 0);
    mMaxValue = label(QStringLiteral("value"), "maxValue");
    mMaxValue->setAlignment(right);
    grid->addWidget(mMaxValue, 4, 1);
    mMaxRank = label(QStringLiteral("rank"), "maxRank");
    mMaxRank->setAlignment(right);
    grid->addWidget(mMaxRank, 4, 3);
}

void LUMMpiCallMetricStatGroup::setData(const ScalarMetric &scalarMetric,
                                        LUMMpiCallMetricsModel::DisplayType displayType)
{
    const auto text = [displayType](const SampleValue &value) {
        return LUMMpiCallMetricsModel::valueToString(value, displayType);
    };
    mMinValue->setText(text(scalarMetric.min()));
    mMinRank->setText(tr("rank %1").arg(scalarMetric.minRank()));
    mMaxValue->setText(text(scalarMetric.max()));
    mMaxRank->setText(tr("rank %1").arg(scalarMetric.maxRank()));
    mMeanValue->setText(text(scalarMetric.mean()));
    mStandardDeviation->setText(tr("s.d. %1").arg(text(scalarMetric.standardDeviation())));
}

LUMMpiCallMetricWidget::LUMMpiCallMetricWidget(QWidget *parent)
    : QFrame(parent)
    , mHistogramModel(new LUMMpiCallHistogramModel(this))
{
    // The histogram model is made in the initialiser list because initHistogram, called further
    // down, already reads its columns.
    auto *top = new QHBoxLayout(this);
    auto *stats = new QVBoxLayout;
    stats->setObjectName(QStringLiteral("callStats"));
    mCallNameLabel = new QLabel(QStringLiteral("Call"), this);
    mCallNameLabel->setObjectName(QStringLiteral("callName"));
    QFont nameFont = mCallNameLabel->font();
    nameFont.setPointSize(15);
    nameFont.setBold(true);
    mCallNameLabel->setFont(nameFont);
    mCallNameLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Rich text always, with the name escaped: a name is never markup.
    mCallNameLabel->setTextFormat(Qt::RichText);
    stats->addWidget(mCallNameLabel);
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("callFrame"));
    frame->setFrameShape(QFrame::NoFrame);
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    const auto group = [frame, frameLayout](const QString &title, const char *name) {
        auto *box = new LUMMpiCallMetricStatGroup(frame);
        box->setTitle(title);
        box->setObjectName(QLatin1String(name));
        frameLayout->addWidget(box);
        return box;
    };
    mTimeGroup = group(tr("Total time in calls per process"), "timeStatGroup");
    mCallsGroup = group(tr("Number of calls per process"), "callsStatGroup");
    mBytesSentGroup = group(tr("Total bytes sent per process"), "bytesSentStatGroup");
    mBytesRecvGroup = group(tr("Total bytes received per process"), "bytesRecvStatGroup");
    frameLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto *modeBox = new QGroupBox(tr("Histogram Mode:"), frame);
    modeBox->setObjectName(QStringLiteral("histogramModeBox"));
    auto *modeLayout = new QVBoxLayout(modeBox);
    modeLayout->setSpacing(0);
    QMargins margins = modeLayout->contentsMargins();
    margins.setTop(1);
    margins.setBottom(1);
    modeLayout->setContentsMargins(margins);
    mMessageSizeButton = new QRadioButton(tr("Message size in each call"), modeBox);
    mMessageSizeButton->setObjectName(QStringLiteral("messageSizeButton"));
    // Checked before the signals are connected, so the handler does not run while mChart is still
    // to be made.
    mMessageSizeButton->setChecked(true);
    mTimeButton = new QRadioButton(tr("Time in each call"), modeBox);
    mTimeButton->setObjectName(QStringLiteral("timeButton"));
    modeLayout->addWidget(mMessageSizeButton);
    modeLayout->addWidget(mTimeButton);
    frameLayout->addWidget(modeBox);
    stats->addWidget(frame);
    top->addLayout(stats);
    top->addItem(new QSpacerItem(25, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));

    mHistogramLayout = new QStackedLayout;
    mHistogramLayout->setObjectName(QStringLiteral("histogramLayout"));
    mNoDataLabel = new QLabel(tr("No Data Collected"), this);
    mNoDataLabel->setObjectName(QStringLiteral("noDataLabel"));
    mNoDataLabel->setTextFormat(Qt::PlainText);
    QFont noDataFont = mNoDataLabel->font();
    noDataFont.setPointSize(12);
    noDataFont.setBold(true);
    mNoDataLabel->setFont(noDataFont);
    mNoDataLabel->setAlignment(Qt::AlignCenter);
    // Added first so that it has index 0 and the chart index 1, the numbers displayHistogram
    // switches between.
    mHistogramLayout->addWidget(mNoDataLabel);
    initHistogram();
    mHistogramLayout->addWidget(mChart);
    top->addLayout(mHistogramLayout, 1);

    // Radio buttons sharing a parent exclude each other, so one click toggles both and the handler
    // runs twice. It reads the state of mMessageSizeButton instead of its argument, so both runs
    // set the same mode.
    connect(mMessageSizeButton, &QRadioButton::toggled, this,
            &LUMMpiCallMetricWidget::handleHistogramModeChanged);
    connect(mTimeButton, &QRadioButton::toggled, this,
            &LUMMpiCallMetricWidget::handleHistogramModeChanged);
}

void LUMMpiCallMetricWidget::initHistogram()
{
    mChart = new Charts::Chart(this);
    mChart->setObjectName(QStringLiteral("histogramChart"));
    mDiagram = new Charts::BarDiagram;
    mDiagram->setModel(mHistogramModel);
    mDiagram->setPen(textPen());
    mChart->replaceDiagram(mDiagram);
    const Charts::TextAttributes text = sharedTextAttributes();
    auto *bottom = new Charts::CartesianAxis;
    bottom->setPosition(Charts::CartesianAxis::Bottom);
    bottom->setTextAttributes(text);
    bottom->setTitleTextAttributes(text);
    // The bottom axis goes in before the left one, because displayHistogram takes the first axis
    // as the one for the row labels.
    mDiagram->addAxis(bottom);
    auto *left = new Charts::CartesianAxis;
    left->setPosition(Charts::CartesianAxis::Left);
    left->setTitleText(tr("Frequency"));
    left->setTextAttributes(text);
    left->setTitleTextAttributes(text);
    mDiagram->addAxis(left);
    auto *legend = new Charts::Legend(mDiagram, mChart);
    legend->setPosition(Charts::Legend::South);
    legend->setOrientation(Qt::Horizontal);
    legend->setTitleText(QString());
    mChart->addLegend(legend);
    mChart->legend()->setTextAttributes(text);
    // The entries are copied from the column headers once; later changes of mode or data refresh
    // the axes but not these texts.
    for (int column = 0; column < mHistogramModel->columnCount(); ++column)
        legend->setText(column, mHistogramModel->headerData(column, Qt::Horizontal).toString());
    QFont header(QStringLiteral("Sans"), 10, QFont::Bold);
    header.setPixelSize(10);
    mChart->setHeaderTextAttributes({header, textPen()});
    // Measured after the texts and fonts are set, so that the hint can take them into account. A
    // hint of 80 pixels caps the width at 240; the height stays unlimited.
    const int legendWidth = 3 * mChart->legend()->minimumSizeHint().width();
    mChart->legend()->setMaximumSize(QSize(legendWidth, QWIDGETSIZE_MAX));
}

bool LUMMpiCallMetricWidget::isGlobalCount(const QString &name) const
{
    return name == PointToPoint || name == Collective;
}

void LUMMpiCallMetricWidget::setData(const MpiCallMetric &metric)
{
    // Kept unescaped, because displayHistogram puts it into a plain text label, where escapes
    // would show literally. The heading is rich text and takes the escaped copy.
    mCallName = metric.name();
    const QString escaped = mCallName.toHtmlEscaped();
    if (isGlobalCount(mCallName))
        mCallNameLabel->setText(tr("All %1 calls").arg(escaped));
    else
        mCallNameLabel->setText(QStringLiteral("<tt>%1</tt>").arg(escaped));
    mTimeGroup->setData(metric.timeSeconds(), LUMMpiCallMetricsModel::Time);
    mCallsGroup->setData(metric.numCalls(), LUMMpiCallMetricsModel::Count);
    mBytesSentGroup->setData(metric.numBytesSent(), LUMMpiCallMetricsModel::Bytes);
    mBytesRecvGroup->setData(metric.numBytesRecv(), LUMMpiCallMetricsModel::Bytes);
    // The model needs the new data before displayHistogram counts its rows. The mode buttons are
    // left alone, so the chosen button stays checked from call to call.
    mHistogramModel->setDataSource(metric);
    displayHistogram();
}

void LUMMpiCallMetricWidget::handleHistogramModeChanged(bool)
{
    mHistogramModel->setMode(mMessageSizeButton->isChecked() ? LUMMpiCallHistogramModel::MessageSize
                                                             : LUMMpiCallHistogramModel::CallTime);
    displayHistogram();
}

void LUMMpiCallMetricWidget::displayHistogram()
{
    const int rows = mHistogramModel->rowCount();
    mHistogramLayout->setCurrentIndex(rows > 0 ? 1 : 0);
    const bool callTime = mHistogramModel->mode() == LUMMpiCallHistogramModel::CallTime;
    if (rows < 1) {
        QString name = mCallName;
        // In size mode MPI_Barrier gives "MPI_Barrier did not send or receive message data", while
        // point-to-point has the word "calls" added to read as a group. In time mode the word is
        // added to either kind of name.
        if (isGlobalCount(name) || callTime)
            name = QStringLiteral("%1 calls").arg(name);
        mNoDataLabel->setText(callTime ? QStringLiteral("No time in %1 were recorded").arg(name)
                                       : QStringLiteral("%1 did not send or receive message data").arg(name));
    }
    const QVector<Charts::CartesianAxis *> &axes = mDiagram->axes();
    if (!axes.isEmpty()) {
        Charts::CartesianAxis *bottom = axes.first();
        bottom->setTitleText(callTime ? tr("Time in each call") : tr("Message size in each call"));
        QStringList labels;
        double largest = 0;
        for (int row = 0; row < rows; ++row) {
            labels.append(mHistogramModel->headerData(row, Qt::Vertical).toString());
            // The left scale follows column 2 of the diagram alone. With no rows largest stays 0,
            // and valueTicks returns an empty map.
            largest = std::max(largest, mDiagram->value(row, 2));
        }
        bottom->setLabels(labels);
        if (Charts::CartesianAxis *left = mDiagram->axis(Charts::CartesianAxis::Left))
            left->setAnnotations(valueTicks(largest));
    }
    mChart->update();
}

LUMMpiCallMetricsDialog::LUMMpiCallMetricsDialog(const MpiCallMetrics &metrics, QWidget *parent)
    : QDialog(parent)
    , mProxy(new LumMpiCallMetricsProxy(this))
{
    setObjectName(QStringLiteral("LUMMpiCallMetricsDialog"));
    resize(1100, 930);
    setWindowTitle(tr("MPI Call Statistics"));
    auto *layout = new QVBoxLayout(this);
    mSplitter = new QSplitter(Qt::Vertical, this);
    mSplitter->setObjectName(QStringLiteral("splitter"));
    mSplitter->setChildrenCollapsible(false);
    layout->addWidget(mSplitter);

    // QSplitter inserts a widget created with it as parent by itself, so the order of creation
    // puts the table above the call widget.
    auto *tableWidget = new QWidget(mSplitter);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    auto *tableLayout = new QVBoxLayout(tableWidget);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    auto *firstRow = new QHBoxLayout;
    firstRow->addWidget(new QLabel(tr("Statistics from all MPI calls made (on the main thread) per "
                                      "process, including those not sampled by LUM."),
                                   tableWidget));
    firstRow->addStretch();
    auto *link = new QLabel(QStringLiteral("<a href=\"#docs\">%1</a>").arg(tr("What is this dialog?")),
                            tableWidget);
    link->setObjectName(QStringLiteral("helpLink"));
    link->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    firstRow->addWidget(link);
    tableLayout->addLayout(firstRow);
    auto *secondRow = new QHBoxLayout;
    secondRow->addWidget(new QLabel(tr("Table below shows the mean value across all processes."),
                                    tableWidget));
    secondRow->addStretch();
    auto *runtime = new QLabel(tr("Data shown here is always across the entire runtime"), tableWidget);
    runtime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    secondRow->addWidget(runtime);
    tableLayout->addLayout(secondRow);
    mCallTable = new QTableView(tableWidget);
    mCallTable->setObjectName(QStringLiteral("mpiCallTable"));
    mCallTable->setAlternatingRowColors(true);
    mCallTable->setSelectionMode(QAbstractItemView::SingleSelection);
    mCallTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    mCallTable->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    mCallTable->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    mCallTable->setGridStyle(Qt::DotLine);
    mCallTable->setSortingEnabled(true);
    mCallTable->setCornerButtonEnabled(false);
    tableLayout->addWidget(mCallTable);

    mCallWidget = new LUMMpiCallMetricWidget(mSplitter);
    mCallWidget->setObjectName(QStringLiteral("mpiCallWidget"));
    mCallWidget->setFrameShape(QFrame::StyledPanel);
    mCallWidget->setFrameShadow(QFrame::Raised);

    const int lower = mCallWidget->minimumSizeHint().height();
    // The call widget gets its minimum height and the table the rest: at a dialog height of 930
    // and a minimum of 500, the table is given 430.
    mSplitter->setSizes({height() - lower, lower});

    auto *icon = new QLabel(tableWidget);
    icon->setObjectName(QStringLiteral("runtimeWarningIcon"));
    icon->setPixmap(BreakpointResource::instance(16)->m_warning_pixmap);
    icon->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    secondRow->insertWidget(secondRow->indexOf(runtime), icon);

    // QLabel emits linkActivated instead of opening the link; the lambda ignores the target and
    // passes a fixed help page to launchAssistant.
    connect(link, &QLabel::linkActivated, this, [this](const QString &) {
        emit launchAssistant(QStringLiteral("lum/mpi_call_statistics_dialog/index.html#mpi-call-statistics-dialog"));
    });
    // Comes last because it fills the table and, through the first selection, the call widget, so
    // both must exist.
    setModelData(metrics);
}

LUMMpiCallMetricsDialog::~LUMMpiCallMetricsDialog()
{
    // Taken apart from the view inwards: the table lets go of the proxy, and the proxy of the
    // model, before the model is deleted.
    mCallTable->setModel(nullptr);
    mProxy->setSourceModel(nullptr);
    delete mModel.data();
}

void LUMMpiCallMetricsDialog::setModelData(const MpiCallMetrics &metrics)
{
    // The old model must live until the proxy has switched to the new one. Without an old model
    // previous is null, and deleting null does nothing.
    LUMMpiCallMetricsModel *previous = mModel;
    mModel = new LUMMpiCallMetricsModel(metrics, this);
    mProxy->setSourceModel(mModel);
    mCallTable->setModel(mProxy);
    delete previous;
    // Sorted before the selection below, so that row 0 is the top row of the sorted table.
    mCallTable->sortByColumn(2, Qt::DescendingOrder);
    // The selection model comes from setModel, so the connection has to follow it. If the table
    // already had mProxy, setModel returns early and the same selection model stays; the unique
    // connection then keeps the handler from running twice per change. After unsetModelData the
    // selection model is a new one and needs connecting again.
    connect(mCallTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &LUMMpiCallMetricsDialog::handleSelectionChanged, Qt::UniqueConnection);
    // Done after the connection, so that handleSelectionChanged fills the call widget from the
    // first row.
    mCallTable->selectionModel()->select(mProxy->index(0, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    mCallTable->resizeColumnsToContents();
    mCallTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
}

void LUMMpiCallMetricsDialog::unsetModelData()
{
    // Same order as in the destructor. A later setModelData sets up the proxy and the table again.
    mCallTable->setModel(nullptr);
    mProxy->setSourceModel(nullptr);
    delete mModel.data();
}

void LUMMpiCallMetricsDialog::handleSelectionChanged(const QItemSelection &selected,
                                                     const QItemSelection &)
{
    // Stays default-constructed when the change selects nothing new or there is no model; the call
    // widget then shows this blank metric instead of the previous call.
    MpiCallMetric metric;
    const QModelIndexList indexes = selected.indexes();
    if (!indexes.isEmpty() && mModel) {
        // The selected indexes belong to the proxy, whose rows are in sorted order: proxy row 0
        // may be model row 7. The table selects whole rows, so the first index is enough to find
        // the call.
        const QModelIndex source = mProxy->mapToSource(indexes.first());
        metric = mModel->mpiCallMetricAtRow(source.row());
    }
    mCallWidget->setData(metric);
}
