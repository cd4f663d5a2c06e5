#include "profiler/timelines/panel/metricview.h"

#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/utils/suiteenv.h"
#include "common/widgets/visibilitywatcher.h"
#include "profiler/timelines/graphs/metrictableview.h"
#include "profiler/timelines/graphs/metricviewtablemodel.h"

#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

LUMConfig *lumConfig()
{
    KIVConfig *config = KIVConfig::getInstance();
    return config ? config->getLUMConfig() : nullptr;
}

int alignmentRowHeight()
{
    // A negative or huge forced height would give a size no widget can take.
    const qint64 graphHeight = std::clamp<qint64>(suiteEnvInt("FORCE_ALIGNMENT_GRAPH_HEIGHT", qint64(20)),
                                                  0, (QWIDGETSIZE_MAX - 6) / 2);
    return int(2 * graphHeight + 6);
}

int shownRowCount(const MetricTableView *table)
{
    int shown = 0;
    const int rows = table->model() ? table->model()->rowCount() : 0;
    for (int row = 0; row < rows; ++row) {
        if (!table->isRowHidden(row))
            ++shown;
    }
    return shown;
}

} // namespace

void MetricView::createGraphHeightPopup()
{
    mChangeGraphHeightPopup = new QWidget(this, Qt::Popup | Qt::FramelessWindowHint);
    mChangeGraphHeightPopup->setContentsMargins(0, 0, 0, 0);
    auto *outer = new QVBoxLayout(mChangeGraphHeightPopup);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *inner = new QWidget(mChangeGraphHeightPopup);
    inner->setBackgroundRole(QPalette::Light);
    inner->setAutoFillBackground(true);
    inner->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(inner);
    auto *innerLayout = new QVBoxLayout(inner);
    mChangeGraphHeightSlider = new QSlider(Qt::Vertical, inner);
    mChangeGraphHeightSlider->setObjectName(QStringLiteral("MetricView::mChangeGraphHeightSlider"));
    mChangeGraphHeightSlider->setRange(25, 120);
    mChangeGraphHeightSlider->setPageStep(5);
    mChangeGraphHeightValueLabel = new QLabel(inner);
    innerLayout->addWidget(mChangeGraphHeightSlider);
    innerLayout->addWidget(mChangeGraphHeightValueLabel);
    connect(mChangeGraphHeightSlider, &QSlider::valueChanged, this,
            &MetricView::setMetricGraphHeight);
    mChangeGraphHeightPopup->hide();

    mGraphHeightPopupWatcher = new VisibilityWatcher(this);
    mChangeGraphHeightPopup->installEventFilter(mGraphHeightPopupWatcher);
    connect(mGraphHeightPopupWatcher, &VisibilityWatcher::visibilityChanged,
            mChangeGraphHeightButton, &QToolButton::setDown);
}

int MetricView::storedGraphHeight() const
{
    const LUMConfig *config = lumConfig();
    if (isShowingBaselineGraphs())
        return config ? config->getLumDiffMetricGraphHeight() : mLumDiffGraphHeightFallback;
    return config ? config->getNormalMetricGraphHeight() : mNormalGraphHeightFallback;
}

void MetricView::onChangeGraphHeightButtonPressed()
{
    mChangeGraphHeightSlider->setFixedHeight(mChangeGraphHeightSlider->maximum()
                                             - mChangeGraphHeightSlider->minimum() + 2);
    mChangeGraphHeightSlider->setValue(storedGraphHeight());
    mChangeGraphHeightPopup->show();
    mChangeGraphHeightPopup->setGeometry(
        QRect(mChangeGraphHeightButton->mapToGlobal(mChangeGraphHeightButton->rect().bottomLeft()),
              mChangeGraphHeightButton->sizeHint()));
}

void MetricView::setMetricGraphHeight(int graphHeight)
{
    forceResizeHeight(applyMetricGraphHeight(graphHeight), ResizeToFit);
}

int MetricView::applyMetricGraphHeight(int graphHeight)
{
    mChangeGraphHeightValueLabel->setText(QString::number(graphHeight));
    const bool comparing = isShowingBaselineGraphs();
    // Two graphs share the row of a comparison.
    const int rowHeight = comparing ? 2 * graphHeight + 5 : graphHeight + 4;
    mPinnedMetricsTableView->verticalHeader()->setDefaultSectionSize(rowHeight);
    mMetricsTableView->verticalHeader()->setDefaultSectionSize(rowHeight);
    updatePinnedMetricsTableHeight();
    if (LUMConfig *config = lumConfig()) {
        if (comparing)
            config->setLumDiffMetricGraphHeight(graphHeight);
        else
            config->setNormalMetricGraphHeight(graphHeight);
    } else if (comparing) {
        mLumDiffGraphHeightFallback = graphHeight;
    } else {
        mNormalGraphHeightFallback = graphHeight;
    }
    return rowHeight;
}

void MetricView::updateMetricGraphPanelHeight()
{
    setMetricGraphHeight(storedGraphHeight());
}

int MetricView::getMetricGraphPanelHeight() const
{
    return mMetricsTableView->verticalHeader()->defaultSectionSize();
}

void MetricView::followShownRows()
{
    // A selection of the same profiles leaves the rows as they were: then
    // the fit has nothing to follow, and the dock keeps the height the user
    // gave it and the docks beside it theirs.
    const int rowHeightBefore = getMetricGraphPanelHeight();
    const int rowHeight = applyMetricGraphHeight(storedGraphHeight());
    const bool same = rowHeight == rowHeightBefore && shownRowsHeight(rowHeight) == maximumHeight();
    forceResizeHeight(rowHeight, same ? NoResize : ResizeToFit);
}

int MetricView::shownRowsHeight(int rowHeight) const
{
    const int pinned = shownRowCount(mPinnedMetricsTableView);
    const int main = shownRowCount(mMetricsTableView);
    if (rowHeight == 0 && pinned + main != 0)
        return -1;
    const QMargins margins = contentsMargins();
    const QMargins layoutMargins = layout() ? layout()->contentsMargins() : QMargins();
    // The controls row's own height, not its geometry: while the rows change
    // the layout may already have given it the room of a table it hid, and
    // fitted to that the dock would grow by it at every preset.
    int fitted = (pinned + main) * rowHeight + (pinned > 0 ? 2 : 0) + (main > 0 ? 2 : 0)
        + margins.top() + margins.bottom() + layoutMargins.top() + layoutMargins.bottom()
        + mControlsRow->sizeHint().height();
    if (!mLumDiffPanel->isHidden())
        fitted += mLumDiffPanel->sizeHint().height() + 2;
    return fitted;
}

void MetricView::forceResizeHeight(int rowHeight, DockResizeMode mode)
{
    int fitted = shownRowsHeight(rowHeight);
    if (fitted < 0)
        return;
    // The height before the limit: a lower maximum shrinks the panel at once,
    // and the dock must learn by how much it was too tall.
    const int currentHeight = height();
    setMaximumHeight(fitted);
    fitted = fittedHeight();
    if (mode == ResizeToFit || (mode == ShrinkOnly && fitted < currentHeight)) {
        // Owed until the panel has the height: the window may not have the
        // room yet (a dock below showing a progress frame for a while).
        mRowsOwed = true;
        mMinimumHeightAsked = windowMinimumHeight();
        emit requestAdjustHeight(fitted - currentHeight);
    }
}

int MetricView::windowMinimumHeight() const
{
    const QWidget *top = window();
    return top && top->layout() ? top->layout()->minimumSize().height() : 0;
}

void MetricView::watchWindowRoom()
{
    QWidget *top = window();
    if (top == this || top == mRoomWindow)
        return;
    if (mRoomWindow)
        mRoomWindow->removeEventFilter(this);
    mRoomWindow = top;
    top->installEventFilter(this);
    mWindowMinimumHeight = windowMinimumHeight();
}

void MetricView::followWindowRoom(bool resized, bool shrunk)
{
    if (!mRoomWindow)
        return;
    const int minimum = windowMinimumHeight();
    const int wanted = fittedHeight();
    if (height() >= wanted) {
        mRowsOwed = false;
    } else if (shrunk) {
        // The window takes the panel's room when another area's least
        // height has risen since the panel was last resized; with the same
        // least height the user dragged the dock shorter, and it keeps that
        // height.
        mRowsOwed = minimum > mWindowMinimumHeight;
    } else if (mRowsOwed && minimum != mMinimumHeightAsked && isVisible()) {
        // Once per change of the window's least height: the window's answer
        // lays it out again with the same one.
        mMinimumHeightAsked = minimum;
        emit requestAdjustHeight(wanted - height());
    }
    if (resized)
        mWindowMinimumHeight = minimum;
}

void MetricView::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    followWindowRoom(true, event->size().height() < event->oldSize().height());
}

int MetricView::fittedHeight() const
{
    const LUMConfig *config = lumConfig();
    return std::min(maximumHeight(),
                    config ? config->getMetricViewAutoResizeCap() : mAutoResizeCapFallback);
}

void MetricView::resetWindowLayout()
{
    if (LUMConfig *config = lumConfig()) {
        config->setNormalMetricGraphHeight(LUMConfig::defaultNormalMetricGraphHeight());
        config->setLumDiffMetricGraphHeight(LUMConfig::defaultLumDiffMetricGraphHeight());
        config->setMetricViewAutoResizeCap(LUMConfig::defaultMetricViewAutoResizeCap());
    } else {
        mNormalGraphHeightFallback = LUMConfig::defaultNormalMetricGraphHeight();
        mLumDiffGraphHeightFallback = LUMConfig::defaultLumDiffMetricGraphHeight();
        mAutoResizeCapFallback = LUMConfig::defaultMetricViewAutoResizeCap();
    }
    doHideAll();
    doPreset(mDefaultPresetId, ResizeToFit);
    updateMetricGraphPanelHeight();
}

void MetricView::setAlignmentPointsPanelHeight(int height)
{
    mAlignmentPointsTableView->verticalHeader()->setDefaultSectionSize(height);
    mAlignmentPointsTableView->setFixedHeight(height);
}

void MetricView::applyForcedSizes()
{
    setAlignmentPointsPanelHeight(alignmentRowHeight());
    updateMetricGraphPanelHeight();
    if (const int width = suiteEnvInt("FORCE_ALIGNMENT_GRAPH_WIDTH", 0)) {
        QHeaderView *header = mAlignmentPointsTableView->horizontalHeader();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::Fixed);
        header->resizeSection(0, width);
    }
    if (const int width = suiteEnvInt("FORCE_METRIC_GRAPH_WIDTH", 0)) {
        for (MetricTableView *table : {mPinnedMetricsTableView, mMetricsTableView}) {
            QHeaderView *header = table->horizontalHeader();
            header->setStretchLastSection(false);
            header->setSectionResizeMode(1, QHeaderView::Interactive);
            header->setSectionResizeMode(2, QHeaderView::Fixed);
            header->resizeSection(2, width);
        }
    }
}

void MetricView::setPinnedTableFakeScrollBarVisible(bool visible)
{
    const int width = mMetricsTableView->verticalScrollBar()->sizeHint().width();
    QHeaderView *header = mPinnedMetricsTableView->horizontalHeader();
    if (header->sectionSize(3) != width)
        header->resizeSection(3, width);
    mPinnedMetricsTableView->setColumnHidden(3, !visible);
    // Switching the policy makes the table lay its columns out again.
    mPinnedMetricsTableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mPinnedMetricsTableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void MetricView::updatePinnedMetricsTableHeight()
{
    mPinnedMetricsTableView->setFixedHeight(mPinnedMetricsTableView->sizeHint().height());
}

void MetricView::updateLegendWidths()
{
    const int width = std::max(mPinnedMetricsTableView->sizeHintForColumn(1),
                               mMetricsTableView->sizeHintForColumn(1));
    mPinnedMetricsTableView->setColumnWidth(1, width);
    mMetricsTableView->setColumnWidth(1, width);
}

void MetricView::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    updateLegendWidths();
    watchWindowRoom();
}
