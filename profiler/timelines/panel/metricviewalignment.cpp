/*
 * Builds the strip that holds the alignment point controls and carries a change of the alignment
 * points through to the rest of the metrics panel. The strip is assembled once around a table view
 * created beforehand, with three buttons that start disabled and follow the state of the alignment
 * data. When that data changes, the visible range is worked out again from the sample indexes the
 * panel holds, the rows are given the new data, and then the signals go out. The strip must exist
 * before a non-null change arrives, because the button update uses its buttons directly.
 */
#include "profiler/timelines/panel/metricview.h"

#include "common/utils/htmlutil.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/profile/words/lumdiffutil.h"
#include "profiler/timelines/graphs/metrictableview.h"
#include "profiler/timelines/panel/metricviewgraphpanel.h"
#include "profiler/timelines/profilerdataselection.h"
#include "profiler/timelines/sampleselectionundohistory.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QToolButton *alignmentButton(QWidget *parent, const QString &icon, const QString &toolTip,
                             const QString &objectName)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(QIcon(icon));
    button->setToolTip(HtmlUtil::nowrap(toolTip));
    button->setObjectName(objectName);
    // Disabled until updateAlignmentPointButtonStatus() receives data that gives the button
    // something to act on.
    button->setEnabled(false);
    return button;
}

} // namespace

// Needs mAlignmentPointsTableView to be set already, since the table is placed here and not
// created. The widgets made here are children of mLumDiffPanel, so they are destroyed with it.
void MetricView::createLumDiffPanel()
{
    mLumDiffPanel = new QWidget(this);
    mLumDiffPanel->setContentsMargins(0, 0, 0, 0);
    auto *strip = new QVBoxLayout(mLumDiffPanel);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(4);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(tr("<b>Alignment<br/>Points</b>"), mLumDiffPanel);
    title->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    title->setToolTip(tr(
        "<p>Alignment points can be added to indicate time of events common to the baseline and "
        "current profiles, for example the transition from an I/O phase to a compute phase. "
        "<p>Once positioned, \"gaps\" will be added to various graphs so those events appear "
        "aligned vertically, allowing you to more easily see subsequent points of divergence. "
        "<p><ul><li>Left-click on an alignment point graph to place an alignment point on both "
        "the current and baseline profiles.</li><li>Drag either end of the alignment point to "
        "indicate when an event common to both profiles occurred.</li><li>Observe the gap being "
        "added to the metric graphs, such that the alignment points are vertically "
        "aligned</li><li>Right-click an alignment point to delete it</li></ul>"));
    row->addWidget(title);
    row->addSpacing(10);

    auto *labels = new QVBoxLayout;
    labels->setContentsMargins(0, 0, 0, 0);
    labels->setSpacing(6);
    mBaselineLabel = new QLabel(tr("Baseline"), mLumDiffPanel);
    mBaselineLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A copy of the label's palette is altered and set back, so only the text colour differs and
    // the other roles keep their values.
    QPalette palette = mBaselineLabel->palette();
    palette.setColor(QPalette::WindowText, LUMDiffUtil::baselineTextColour(palette));
    mBaselineLabel->setPalette(palette);
    mCurrentLabel = new QLabel(tr("Current"), mLumDiffPanel);
    mCurrentLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labels->addWidget(mBaselineLabel);
    labels->addWidget(mCurrentLabel);
    row->addLayout(labels);

    row->addWidget(mAlignmentPointsTableView);

    auto *buttons = new QGridLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setHorizontalSpacing(0);
    buttons->setVerticalSpacing(0);
    mDeleteAllAlignmentPointsButton = alignmentButton(
        mLumDiffPanel, QStringLiteral(":/metrics/remove_ap.png"),
        tr("<p>Remove all alignment points"),
        QStringLiteral("MetricView::mDeleteAllAlignmentPointsButton"));
    mUndoLastAlignmentPointChangeButton = alignmentButton(
        mLumDiffPanel, QStringLiteral(":/metrics/reset_ap.png"),
        tr("<p>Undo last alignment point change"),
        QStringLiteral("MetricView::mUndoLastAlignmentPointChangeButton"));
    mRedoLastAlignmentPointChangeButton = alignmentButton(
        mLumDiffPanel, QStringLiteral(":/metrics/restore_ap.png"),
        tr("<p>Redo last alignment point change"),
        QStringLiteral("MetricView::mRedoLastAlignmentPointChangeButton"));
    // Undo and redo share the lower row, with removal above redo; cell 0,0 stays empty.
    buttons->addWidget(mDeleteAllAlignmentPointsButton, 0, 1);
    buttons->addWidget(mUndoLastAlignmentPointChangeButton, 1, 0);
    buttons->addWidget(mRedoLastAlignmentPointChangeButton, 1, 1);
    row->addLayout(buttons);

    // Adding the row to the strip's layout also makes mLumDiffPanel the parent of the table view,
    // which was not created as its child here.
    strip->addLayout(row);
    auto *rule = new QFrame(mLumDiffPanel);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Raised);
    strip->addWidget(rule);
}

// Null data leaves the buttons in their present state.
void MetricView::updateAlignmentPointButtonStatus(const LumDiffData *lumDiffData)
{
    if (!lumDiffData)
        return;
    // The index points at the last applied transaction, and a negative one means nothing is left
    // to undo. With 3 transactions, index 2 enables undo only, while index 0 enables both undo and
    // redo.
    mUndoLastAlignmentPointChangeButton->setEnabled(lumDiffData->getTransactionIndex() >= 0);
    mRedoLastAlignmentPointChangeButton->setEnabled(lumDiffData->getTransactionIndex()
                                                    < lumDiffData->transactionCount() - 1);
    mDeleteAllAlignmentPointsButton->setEnabled(lumDiffData->count() > 0);
}

// Null data is ignored entirely. Without a selection the rows are left untouched, but the range,
// the buttons and the signals are still brought up to date.
void MetricView::onAlignmentPointsChanged(const LumDiffData *lumDiffData)
{
    if (!lumDiffData)
        return;
    const ProfilerDataSelection *selection = mProfilerDataSelection.data();
    const qint64 selectionStart = selection ? selection->selectionStartTimeMs() : 0;
    const qint64 selectionEnd = selection ? selection->selectionEndTimeMs() : 0;

    // The same samples stay in view; only where they lie on the new time
    // line changes.
    const qint64 start = std::min(lumDiffData->displayTimeForCurrentSample(mCurrentStartIndex),
                                  lumDiffData->displayTimeForBaselineSample(mBaselineStartIndex));
    // The range ends one millisecond before the sample after the last visible one, taking
    // whichever profile reaches further. If those next samples lie at 500 for current and 620 for
    // baseline, the end is 619.
    const qint64 end
        = std::max(lumDiffData->displayTimeForCurrentSample(mCurrentEndIndex + 1),
                   lumDiffData->displayTimeForBaselineSample(mBaselineEndIndex + 1))
        - 1;
    const bool moved = start != mVisibleDisplayTimeMsStart || end != mVisibleDisplayTimeMsEnd;

    if (selection) {
        const ProfilerData *current = selection->currentProfilerData();
        const ProfilerData *baseline = selection->baselineProfilerData();
        const QDateTime currentStart = current ? current->samplerStartTime() : QDateTime();
        const QDateTime baselineStart = baseline ? baseline->samplerStartTime() : QDateTime();
        // The rows get the new data before any signal below is emitted, so a slot that runs
        // directly and redraws a row finds it already updated.
        for (MetricViewGraphPanel *panel : qAsConst(mMetricPanels)) {
            panel->setLumDiffData(lumDiffData);
            panel->setTimeRange(selection->msGlobalStart(), selection->msGlobalEnd(),
                                currentStart, baselineStart);
            panel->setSelectedDisplayTime(selectionStart, selectionEnd);
        }
    }

    if (moved) {
        // Stored before the signal, so that a slot reading the visible range back from the panel
        // gets the new values.
        mVisibleDisplayTimeMsStart = start;
        mVisibleDisplayTimeMsEnd = end;
        emit userVisibleDisplayTimeMsRangeChanged(start, end);
        // The history is restarted with the new maximum display time, but only when the range
        // moved; a change that leaves both ends in place keeps it.
        mSampleSelectionUndoHistory->clear(lumDiffData->getMaxDisplayTimeMs());
    }

    emit refreshTimeGlyphs();
    emit refreshMetricViewGraphs();
    updateAlignmentPointButtonStatus(lumDiffData);

    // The visible indexes are looked up afresh from the display range for each profile, baseline
    // first. The final false is redrawConnections.
    emit signalVisibleSamplesChanged(
        lumDiffData->baselineSampleIndexAtDisplayTime(mVisibleDisplayTimeMsStart),
        lumDiffData->baselineSampleIndexAtDisplayTime(mVisibleDisplayTimeMsEnd),
        lumDiffData->currentSampleIndexAtDisplayTime(mVisibleDisplayTimeMsStart),
        lumDiffData->currentSampleIndexAtDisplayTime(mVisibleDisplayTimeMsEnd), false);
    emit alignmentPointsChanged(lumDiffData);
}
