/*
 * Builds the metrics dock at the top of the window, a summary bar over the metric graphs, and the
 * line information dock on the right, and wires both to the profile selection. The selection's
 * signals refresh the bar's text, the status bar message and the line information, while the
 * graphs send the user's changes back to the selection. Height requests from the graphs are
 * answered in two steps: a resize at once, then a queued one that takes room from the bottom
 * docks. Several methods return early while the widgets made by initMetricsWidgets do not exist.
 */
#include "profiler/mainwindow/lummaingui.h"

#include "common/config/editorconfig.h"
#include "common/config/kivconfig.h"
#include "common/config/nomenclature.h"
#include "common/editor/codeeditor.h"
#include "common/editor/editormanager.h"
#include "common/mainwindow/kivoutputview.h"
#include "common/mainwindow/mainwindow.h"
#include "common/utils/htmlutil.h"
#include "common/widgets/elidedlabel.h"
#include "common/widgets/guiutil.h"
#include "profiler/categories/datascope.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/mainwindow/lineinformationwidget.h"
#include "profiler/mainwindow/spetableswidget.h"
#include "profiler/mainwindow/timedisplay/timedisplayformat.h"
#include "profiler/mainwindow/timedisplaymodeactions.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/profile/words/timeformat.h"
#include "profiler/timelines/panel/metricview.h"
#include "profiler/timelines/profilerdataselection.h"

#include <QAction>
#include <QDockWidget>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A title bar of no size: the dock shows none.
class EmptyWidget : public QWidget
{
public:
    using QWidget::QWidget;
    // QDockWidget needs valid values of both hints from a custom title bar; a plain QWidget
    // without a layout would answer (-1, -1).
    QSize sizeHint() const override { return QSize(0, 0); }
    QSize minimumSizeHint() const override { return QSize(0, 0); }
};

// How much lower the row between the top and the bottom docks (the central
// widget and the side docks beside it) can be made.
int centreRowSpareHeight(const QMainWindow &window)
{
    // The start value marks that no widget was measured. The widgets stand side by side, so the
    // one with the least slack limits the row: a centre 400 high with a minimum of 100 and a side
    // dock 400 high with a minimum of 250 give 150.
    int spare = QWIDGETSIZE_MAX;
    // QWidgetItem reckons the minimum as a layout would, from the explicit minimum, the minimum
    // size hint and the size policy together.
    auto take = [&spare](QWidget *widget) {
        if (widget && widget->isVisible())
            spare = qMin(spare, widget->height() - QWidgetItem(widget).minimumSize().height());
    };
    take(window.centralWidget());
    for (QDockWidget *dock : window.findChildren<QDockWidget *>()) {
        const Qt::DockWidgetArea area = window.dockWidgetArea(dock);
        // A side dock behind another tab lies outside the window's rectangle and must not limit
        // the row, hence the intersection test.
        if (!dock->isFloating() && window.rect().intersects(dock->geometry())
            && (area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea))
            take(dock);
    }
    // With nothing measured there is no room to offer, and a widget already below its minimum
    // yields 0 instead of a negative height.
    return spare == QWIDGETSIZE_MAX ? 0 : qMax(0, spare);
}

// The docks of the bottom area when they stand in one row (tabbed or side
// by side): one of them, and the area's height and least height, with its
// tabs.
struct BottomArea
{
    // Null when the area shows no dock or its docks are stacked, so it has to be checked before
    // the two heights are used.
    QDockWidget *dock = nullptr;
    int height = 0;
    int minimum = 0;
};

// Two tabbed docks with minimums of 80 and 120, the shown one 200 high, with a tab bar of 25, give
// a height of 225 and a minimum of 145.
BottomArea bottomArea(const QMainWindow &window)
{
    BottomArea area;
    for (QDockWidget *dock : window.findChildren<QDockWidget *>()) {
        if (dock->isFloating() || !dock->isVisible()
            || window.dockWidgetArea(dock) != Qt::BottomDockWidgetArea)
            continue;
        // The docks of the tabs not chosen are kept visible, outside the
        // window, and still count for the area's least height.
        area.minimum = qMax(area.minimum, QWidgetItem(dock).minimumSize().height());
        if (!window.rect().intersects(dock->geometry()))
            continue;
        // Docks stacked in the area are left as the user laid them out.
        if (area.dock && area.dock->y() != dock->y())
            return {};
        // Docks with another y have already ended the search, so the first one found can stand for
        // the whole row.
        if (!area.dock)
            area.dock = dock;
    }
    if (!area.dock)
        return {};
    // A tabbed area takes in its tab bar, right above or below the docks.
    const QRect docks = area.dock->geometry();
    int tabs = 0;
    // QMainWindow makes the tab bars of its dock areas its direct children. A deeper search would
    // also find tab bars inside the docks' own contents.
    for (QTabBar *bar : window.findChildren<QTabBar *>(QString(), Qt::FindDirectChildrenOnly)) {
        // QRect::bottom() is the last row inside the rectangle, hence the + 1: docks covering rows
        // 500 to 699 touch a tab bar whose y is 700.
        if (bar->isVisible()
            && (bar->geometry().bottom() + 1 == docks.top() || bar->y() == docks.bottom() + 1))
            tabs = qMax(tabs, bar->height());
    }
    area.height = docks.height() + tabs;
    area.minimum += tabs;
    return area;
}

// The window grows a top dock into the centre, but shares what the centre
// cannot give between the top and the bottom docks. Once the window has
// laid the dock out, the room it still lacks comes from the bottom docks,
// down to their own minimum, so that the dock gets its height wherever the
// window has the room.
void takeRoomFromBottomDocks(QMainWindow &window, QDockWidget *dock, int height)
{
    if (!dock->isVisible() || !dock->widget())
        return;
    const int spare = centreRowSpareHeight(window);
    // A wish for 500 with the dock at 300 and 50 to spare in the centre leaves 150 lacking. The
    // content's maximum limits the wish first, or the bottom docks would give up room that the
    // content cannot fill.
    const int lacking = qMin(height, dock->widget()->maximumHeight()) - dock->height() - spare;
    const BottomArea bottom = bottomArea(window);
    // When the centre can cover the rest, the bottom docks keep their height.
    if (lacking <= 0 || !bottom.dock)
        return;
    // With 150 lacking and a bottom area of 225 over a minimum of 145, 80 is given: the dock is
    // sized to 300 + 50 + 80 = 430 and the bottom area to 145. A bottom area at its minimum gives
    // nothing, and no resize is made.
    const int given = qMin(lacking, bottom.height - bottom.minimum);
    if (given > 0)
        window.resizeDocks({dock, bottom.dock},
                           {dock->height() + spare + given, bottom.height - given}, Qt::Vertical);
}

QString processWords(int count)
{
    return plural(count,
                  QObject::tr("%1 ") + Nomenclature::process(false, false, false, true),
                  QObject::tr("%1 ") + Nomenclature::process(false, true, false, true));
}

} // namespace

// Creates the widgets first and connects them afterwards. The actions, the profile selection and
// the thread mode button with its menu, which initThreadModeButton makes, must exist before the
// call, as they are used here directly.
void LUMMainGUI::initMetricsWidgets()
{
    // Made without a parent; adding it to the content's layout further down gives it one.
    mMetricViewWidget = new MetricView(mNomenclature, nullptr);
    mMetricViewWidget->setObjectName(QStringLiteral("LUMMainGUI::mMetricViewWidget"));

    mSummaryBarText = new QLabel(tr("Profiled:"));
    mSummaryBarText->setObjectName(QStringLiteral("LUMMainGUI::mSummaryBarText"));
    mSampledFromLabel = new ElidedLabel;
    mSampledFromLabel->setObjectName(QStringLiteral("LUMMainGUI::mSampledFromLabel"));

    mMetricsToolBar = new QToolBar;
    mMetricsToolBar->setObjectName(QStringLiteral("LUMMainGUI::MetricsWidgetsToolBar"));
    mMetricsToolBar->setStyleSheet(QStringLiteral("QToolBar { padding: 0px }"));
    if (QAction *timeDisplay = timeDisplayModeAction())
        mMetricsToolBar->addAction(timeDisplay);
    mMetricsToolBar->addAction(mProgramDetailsAction);
    mMetricsToolBar->addAction(mMpiCallMetricsAction);
    mMetricsToolBar->addAction(mMpiCommMatrixAction);
    mMetricsToolBar->addAction(mThreadAffinityAdvisorAction);
    mMetricsToolBar->addAction(mRegionsViewEnabledAction);
    // The toolbar creates the button for an action itself, so the button can be named only after
    // the action was added.
    if (QWidget *regions = mMetricsToolBar->widgetForAction(mRegionsViewEnabledAction))
        regions->setObjectName(QStringLiteral("LUMMainGUI::regionsViewEnabledToolbarButton"));
    if (mTimeDisplayModeAction)
        mTimeDisplayModeAction->setMetricsToolBar(mMetricsToolBar);

    mThreadModeButton->menu()->setTitle(tr("Thread display mode"));
    mThreadModeButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    // The width is fixed at the widest of the three labels, so the bar does not shift when
    // updateViewModeEnabledStatus puts another mode's text on the button.
    int width = 0;
    for (const QAction *action : {mMainThreadOnlyAction, mThreadsViewAction, mOpenMPViewAction})
        width = qMax(width, guessThreadModeButtonWidth(action));
    mThreadModeButton->setFixedWidth(width);

    mHideMetricsButton = new QToolButton;
    mHideMetricsButton->setObjectName(QStringLiteral("LUMMainGUI::mHideMetricsButton"));
    mHideMetricsButton->setText(tr("Hide Metrics"));
    mHideMetricsButton->setToolTip(tr("Hide the metric graphs"));
    mHideMetricsButton->setCheckable(true);
    mHideMetricsButton->setChecked(false);
    mHideMetricsButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    // The toggled signal also fires when code changes the check state, not just on a click, so
    // setMetricViewHidden can be entered through its own setChecked call.
    connect(mHideMetricsButton, &QToolButton::toggled, this, &LUMMainGUI::setMetricViewHidden);

    mSummaryBar = new QWidget;
    mSummaryBar->setObjectName(QStringLiteral("LUMMainGUI::mSummaryBar"));
    // The fixed vertical policy holds the bar at the height of its size hint, so extra height in
    // the dock goes to the graphs.
    mSummaryBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *bar = new QHBoxLayout(mSummaryBar);
    bar->setSpacing(0);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addSpacing(5);
    bar->addWidget(mSummaryBarText, 0);
    // The one item with a stretch factor: it takes the leftover width and so pushes the buttons to
    // the right end.
    bar->addWidget(mSampledFromLabel, 1);
    bar->addWidget(mMetricsToolBar, 0);
    bar->addWidget(mThreadModeButton, 0);
    bar->addWidget(mHideMetricsButton, 0);

    mMetricsDock = new QDockWidget(tr("Metrics"), &mWindow);
    mMetricsDock->setObjectName(QStringLiteral("MetricsDock"));
    // Leaving out the movable and floatable features ties the dock to its area, and the empty
    // title bar gives the user nothing to drag.
    mMetricsDock->setFeatures(QDockWidget::DockWidgetClosable);
    mMetricsDock->setTitleBarWidget(new EmptyWidget(mMetricsDock));
    mMetricsDock->setMinimumHeight(0);
    auto *content = new QWidget(mMetricsDock);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(mSummaryBar, 1);
    layout->addWidget(mMetricViewWidget, 100);
    // The dock's content is as tall as the panel may be, whoever changes the
    // panel's limits: a panel given a fixed height is shown whole.
    layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
    mMetricsDock->setWidget(content);

    // The summary quotes the cores per process and writes times in the chosen display mode, so a
    // change of either one has to rebuild it.
    connect(mProfilerDataSelection, &ProfilerDataSelection::coresPerProcessChanged, this,
            &LUMMainGUI::updateMetricSummary);
    connect(this, &LUMMainGUI::timeDisplayModeChanged, this, &LUMMainGUI::updateMetricSummary);
    // Lets eventFilter see the status tip events sent to the window.
    mWindow.installEventFilter(this);
    // A timed message that runs out, or one cleared, gives the bar back to
    // the selection's samples.
    connect(mWindow.statusBar(), &QStatusBar::messageChanged, this, [this](const QString &text) {
        // Showing the message emits messageChanged once more, but with text, so the test for empty
        // text ends the exchange there. A cleared mSelectedSamplesMessage lets the bar stay empty.
        if (text.isEmpty() && !mSelectedSamplesMessage.isEmpty())
            mWindow.statusBar()->showMessage(mSelectedSamplesMessage);
    });
    connect(mProfilerDataSelection, &ProfilerDataSelection::numSamplesChanged, this,
            &LUMMainGUI::showNumSamplesSelected);
    connect(mProfilerDataSelection, &ProfilerDataSelection::profilerDataCleared, this,
            &LUMMainGUI::onProfilerDataCleared);
    connect(mProfilerDataSelection, &ProfilerDataSelection::ioSummaryChanged, this,
            &LUMMainGUI::onIOSummaryChanged);

    ProfilerDataSelection *selection = mProfilerDataSelection;
    // Queued, as is requestAdjustHeight below, so that the dock's limits and size change from the
    // event loop and not while the panel is still in the code that emits the signal.
    connect(mMetricViewWidget, &MetricView::metricVisibilityChanged, this,
            &LUMMainGUI::doMetricDetailsSizeChanged, Qt::QueuedConnection);
    connect(this, &LUMMainGUI::loadProfilePhaseFinished, mMetricViewWidget,
            &MetricView::onLoadProfilePhaseFinished);
    connect(mMetricViewWidget, &MetricView::requestAdjustHeight, this,
            &LUMMainGUI::adjustMetricWidgetsDockHeight, Qt::QueuedConnection);
    connect(selection,
            qOverload<ProfilerDataSelection *, bool, bool>(&ProfilerDataSelection::selectionChanged),
            mMetricViewWidget, &MetricView::profilerDataChanged);
    connect(selection, &ProfilerDataSelection::glyphColoursChanged, mMetricViewWidget,
            &MetricView::glyphColoursChanged);
    // The selection holds the shared state: the view's time range, cursor and alignment point
    // edits are written to it, and its own change signals then update the view.
    connect(mMetricViewWidget, &MetricView::userTimeRangeMsSelectionChanged, selection,
            &ProfilerDataSelection::selectTimeRange);
    // The selection is also the context object, so the connection goes when the selection is
    // destroyed and the captured pointer is not used after that.
    connect(mMetricViewWidget, &MetricView::userSelectAll, selection, [selection] { selection->selectAll(); });
    connect(mMetricViewWidget, &MetricView::userChangedCursorTimeMs, selection,
            [selection](int timeMs) { selection->setAbsoluteCursorTimeMs(timeMs); });
    connect(selection, &ProfilerDataSelection::absoluteCursorTimeChangedMs, mMetricViewWidget,
            &MetricView::setSampleCursorTimeMs);
    connect(mMetricViewWidget, &MetricView::addAlignmentPoint, selection,
            &ProfilerDataSelection::addAlignmentPoint);
    connect(mMetricViewWidget, &MetricView::updatingAlignmentPoint, selection,
            &ProfilerDataSelection::updateAlignmentPoint);
    connect(mMetricViewWidget, &MetricView::updateAlignmentPointFinished, selection,
            &ProfilerDataSelection::updateAlignmentPointFinished);
    connect(mMetricViewWidget, &MetricView::deleteAlignmentPoint, selection,
            &ProfilerDataSelection::deleteAlignmentPoint);
    connect(mMetricViewWidget, &MetricView::deleteAllAlignmentPoints, selection,
            &ProfilerDataSelection::deleteAllAlignmentPoints);
    connect(mMetricViewWidget, &MetricView::undoLastAlignmentPointAlteration, selection,
            &ProfilerDataSelection::undoLastAlignmentPointAlteration);
    connect(mMetricViewWidget, &MetricView::redoLastAlignmentPointAlteration, selection,
            &ProfilerDataSelection::redoLastAlignmentPointAlteration);
    connect(selection, &ProfilerDataSelection::alignmentPointsChanged, mMetricViewWidget,
            &MetricView::onAlignmentPointsChanged);

    mWindow.addDockWidget(Qt::TopDockWidgetArea, mMetricsDock);
    // Without this the dock would appear together with the window as soon as it has been added.
    mMetricsDock->hide();

    initLineInformationWidget();
    // The menu bar's Metrics menu is the metric view's own.
    mMetricsMenu = mMetricViewWidget->getMetricsMenu();
}

// Folds the dock down to the summary bar and back. A dock 320 high is remembered as 320, shrunk to
// the bar's height, and sized to 320 again when the graphs return.
void LUMMainGUI::setMetricViewHidden(bool hidden)
{
    if (!mMetricViewWidget || !mMetricsDock)
        return;
    if (hidden) {
        // Read before the graphs are hidden, because hiding them changes the content's limits and
        // with them the dock's height.
        mSavedMetricsDockHeight = mMetricsDock->height();
        mMetricViewWidget->setHiddenByWindow(true);
        mWindow.resizeDocks({mMetricsDock}, {mSummaryBar->height()}, Qt::Vertical);
    } else {
        // The graphs come back before the resize, since the content's maximum height follows what
        // its layout holds.
        mMetricViewWidget->setHiddenByWindow(false);
        int height = mSavedMetricsDockHeight;
        // With no height remembered yet, the content's preferred height is used.
        if (height <= 0 && mMetricsDock->widget())
            height = mMetricsDock->widget()->sizeHint().height();
        mWindow.resizeDocks({mMetricsDock}, {height}, Qt::Vertical);
    }
    // Brings the button along when the call came from elsewhere. After a click the two states
    // already agree, so nothing toggles again.
    if (mHideMetricsButton && mHideMetricsButton->isChecked() != hidden)
        mHideMetricsButton->setChecked(hidden);
}

// While the graphs show, the dock may grow freely. Without them it is capped at the content's
// preferred height, so it cannot be pulled open onto an empty area.
void LUMMainGUI::doMetricDetailsSizeChanged()
{
    if (!mMetricViewWidget || !mMetricsDock)
        return;
    if (mMetricViewWidget->isVisible())
        mMetricsDock->setMaximumHeight(QWIDGETSIZE_MAX);
    else if (QWidget *content = mMetricsDock->widget())
        mMetricsDock->setMaximumHeight(content->sizeHint().height());
}

// A bar of 28 and a fitted height of 272 ask for 300, however many requests are queued, since the
// result does not depend on the dock's present height. The graphs' own hidden state is what ends
// the call early, not that of the dock around them.
void LUMMainGUI::adjustMetricWidgetsDockHeight(int delta)
{
    Q_UNUSED(delta)
    // Graphs hidden behind the summary bar keep the dock at the bar.
    if (!mMetricViewWidget || !mMetricsDock || !mSummaryBar || mMetricViewWidget->isHidden())
        return;
    // The change was reckoned from the panel's height when the panel asked.
    // Queued, it may come after the dock has already followed the panel's
    // new maximum, or before a later request reckoned from the same height:
    // added to the dock's height as it is now, it would count twice. The
    // dock takes what the change meant: the bar and the height the panel's
    // shown rows take, up to the cap.
    const int height = mSummaryBar->sizeHint().height() + mMetricViewWidget->fittedHeight();
    if (height <= 0)
        return;
    // The content takes the panel's new limits before the dock is sized.
    if (QWidget *content = mMetricsDock->widget())
        if (QLayout *layout = content->layout())
            layout->activate();
    // This first resize lets the window take what it can from the centre; the queued step then
    // measures what is still lacking.
    mWindow.resizeDocks({mMetricsDock}, {height}, Qt::Vertical);
    // Runs after the layout work of this resize, when dock->height() tells the height really
    // reached. The dock is the context object, so the call is dropped if the dock is destroyed
    // first.
    QMetaObject::invokeMethod(
        mMetricsDock,
        [window = &mWindow, dock = mMetricsDock, height] {
            takeRoomFromBottomDocks(*window, dock, height);
        },
        Qt::QueuedConnection);
}

void LUMMainGUI::initLineInformationWidget()
{
    mLineInformationWidget = new LineInformationWidget(&mWindow);
    mWindow.addDockWidget(Qt::RightDockWidgetArea, mLineInformationWidget);
    mLineInformationWidget->hide();
    connect(mProfilerDataSelection,
            qOverload<ProfilerDataSelection *, bool, bool>(&ProfilerDataSelection::selectionChanged),
            mLineInformationWidget, &LineInformationWidget::setProfile);
    connect(mProfilerDataSelection, &ProfilerDataSelection::regionsFocusedTimeGlyphModeChanged,
            mLineInformationWidget, &LineInformationWidget::setRegionsNotIncludedMessageVisible);
    connect(mProfilerDataSelection, &ProfilerDataSelection::profilerDataSet,
            mLineInformationWidget, &LineInformationWidget::onProfilerDataSet);
    connect(this, &LUMMainGUI::timeDisplayModeChanged, mLineInformationWidget,
            &LineInformationWidget::setTimeDisplayMode);
    // The listener is named by a string, so updateLineInformation has to stay a slot of that name
    // without arguments; a rename would still compile but no longer connect.
    if (KIVConfig *config = KIVConfig::getInstance())
        config->addConfigListener(EditorConfig::EDITOR, this, SLOT(updateLineInformation()));
    // The signal connected above reports later changes only, so the present state is passed on by
    // hand.
    mLineInformationWidget->setRegionsNotIncludedMessageVisible(
            mProfilerDataSelection->isRegionsFocusedTimeGlyphModeEnabled());
    // Every explored profile offers the dock in the Window menu, shown or
    // not: it tells what the chosen lines cost, or that none are chosen.
    connect(this, &LUMMainGUI::explorePhaseStarted, mLineInformationWidget,
            [dock = mLineInformationWidget] { dock->setEnabled(true); });

    // Whichever source view is active says which lines are selected; with
    // the last one closed no lines are.
    if (EditorManager *editors = getEditorManager()) {
        connect(editors, &EditorManager::editorChanged, this,
                &LUMMainGUI::followEditorForLineInformation);
        connect(editors, &EditorManager::docsChanged, this, &LUMMainGUI::updateLineInformation);
        // editorChanged tells only of later switches, so the view that is active now is followed
        // directly.
        followEditorForLineInformation(editors->getActiveEditor());
    }
}

// Earlier editors stay connected. That does no harm, because updateLineInformation asks for the
// active editor instead of using the sender. Qt::UniqueConnection keeps an editor that becomes
// active again from being connected twice, which works for member functions but not for lambdas. A
// null editor connects nothing but still updates the dock.
void LUMMainGUI::followEditorForLineInformation(CodeEditor *editor)
{
    if (editor) {
        connect(editor, &CodeEditor::selectedLineChanged, this,
                &LUMMainGUI::updateLineInformation, Qt::UniqueConnection);
        connect(editor, &CodeEditor::editorGainedFocus, this, &LUMMainGUI::updateLineInformation,
                Qt::UniqueConnection);
    }
    updateLineInformation();
}

// Reads the state afresh at each call, so it can serve signals from editors, the editor manager
// and the configuration alike.
void LUMMainGUI::updateLineInformation()
{
    if (!mLineInformationWidget)
        return;
    const EditorManager *editors = getEditorManager();
    const CodeEditor *editor = editors ? editors->getActiveEditor() : nullptr;
    if (!editor) {
        // With every source closed nothing of the last lines is left; an
        // active view without a page while another view holds sources (the
        // other half of a split, a focus passing through) leaves them.
        if (!editors || !editors->hasOpenDocument())
            mLineInformationWidget->setLines(QString(), 0, 0);
        return;
    }
    int first = 0;
    int last = 0;
    editor->getSelectionLines(first, last);
    mLineInformationWidget->setLines(editor->getDebugPath(), first, last);
}

// A label 120 wide and 16 high with "MMM" 36 wide gives 120 + 36 + 24 = 180. The two extras leave
// room beyond the text, as the button also shows an icon beside it.
int LUMMainGUI::guessThreadModeButtonWidth(const QAction *action) const
{
    if (!mThreadModeButton || !action)
        return 0;
    const QFontMetrics metrics(mThreadModeButton->font());
    const QRect text = metrics.boundingRect(action->text());
    return text.width() + metrics.boundingRect(QStringLiteral("MMM")).width()
            + int(text.height() * 1.5);
}

// Returns HTML, with the ranks escaped. More than 30 characters are shortened and the short form
// links to the metadata summary.
QString LUMMainGUI::formatProfiledRanks(const QString &ranks) const
{
    if (ranks.isEmpty())
        return QString();
    QString shown = HtmlUtil::h(ranks, false);
    if (ranks.size() > 30) {
        // A text without commas is cut at 30 characters flat.
        int cut = 30;
        if (ranks.contains(QLatin1Char(','))) {
            // Cuts at the last comma up to index 30 so that no rank is split:
            // "0-15,32-47,64-79,96-111,128-143" has 31 characters and becomes
            // "0-15,32-47,64-79,96-111 ...". If the first comma comes later than that, only the
            // dots remain.
            cut = ranks.lastIndexOf(QLatin1Char(','), 30);
            if (cut < 0)
                cut = 0;
        }
        // The raw text is cut first and escaped afterwards, since a cut through escaped text could
        // split an HTML entity.
        shown = QStringLiteral("%1%2 ...%3")
                        .arg(QStringLiteral("<a href=\"#metadata_summary\">"),
                             HtmlUtil::h(ranks.left(cut), false), QStringLiteral("</a>"));
    }
    return tr("Profiled ranks: %1").arg(shown);
}

// The label, the second label and the bar are made together in initMetricsWidgets, so one check
// covers the three.
void LUMMainGUI::clearMetricSummary()
{
    if (!mSummaryBarText)
        return;
    mSummaryBarText->clear();
    mSampledFromLabel->clear();
    mSummaryBar->setToolTip(QString());
}

// The two targets must match the href values written by formatProfiledRanks and
// updateMetricSummary. Any other link is ignored.
void LUMMainGUI::on_programNameLinkActivated(const QString &link)
{
    if (link == QLatin1String("#metadata_summary"))
        showMetadataSummary();
    else if (link == QLatin1String("#process_cores_dialog"))
        showProcessesAndCoresDialog();
}

// The old contents go first, so a null summary leaves the view empty, while mIOSummary keeps its
// former value.
void LUMMainGUI::onIOSummaryChanged(const IOSummary *ioSummary)
{
    KIVOutputView *view = getOutputView();
    if (view)
        view->clear();
    if (!ioSummary)
        return;
    mIOSummary = *ioSummary;
    if (view)
        view->initFromIOSummary(*ioSummary);
}

void LUMMainGUI::onProfilerDataCleared()
{
    // Emptied so that neither the status bar's messageChanged handler nor eventFilter brings back
    // the message of the profile that is gone.
    mSelectedSamplesMessage.clear();
    if (KIVOutputView *view = getOutputView())
        view->clear();
    clearMetricSummary();
    mSpeWarningShown = false;
    if (mSpeTablesWidget)
        mSpeTablesWidget->clear();
}

// Rebuilds the texts from the current profile at each call. The labels need just the profile,
// while the tooltip also needs the stack model.
void LUMMainGUI::updateMetricSummary()
{
    if (!mSummaryBarText || !mProfilerDataSelection)
        return;
    const ProfilerData *data = mProfilerDataSelection->currentProfilerData();
    if (!data) {
        clearMetricSummary();
        return;
    }
    const MultiSamplePSVModelRootItem *model = mProfilerDataSelection->psvModel();

    // A profile without a run time reads as a run of no length rather than
    // as an error about the missing metric.
    const QString runtimeId = QStringLiteral("runtime_ms");
    const bool hasRuntime = data->hasDefinedMetric(runtimeId);
    const double maxMs = hasRuntime ? data->metric(runtimeId).max().to_double() : 0.0;
    // Rounded to whole seconds, with a negative time taken as 0. A run of 59600 ms counts as 60
    // and so also gets the hours, minutes and seconds form below.
    const quint64 seconds = quint64(std::llround(qMax(0.0, maxMs) / 1000.0));

    int mode = getTimeDisplayMode();
    // A run time as a percentage of itself would tell nothing, so it is written in seconds.
    if (mode == TimeDisplayMode::Percentage)
        mode = TimeDisplayMode::Seconds;
    const QString runtime = formatTimeForDisplayMode(mode, 1, maxMs);

    QString sampled = tr("Sampled from %1 for %2")
                              .arg(HtmlUtil::strong(data->samplerStartTime().toString(
                                           QStringLiteral("hh:mm:ss"))),
                                   HtmlUtil::strong(runtime));
    if (seconds >= 60)
        sampled += QStringLiteral(" (") + timeToHMS(qint64(seconds)) + QStringLiteral(")");
    if (hasRuntime) {
        const ScalarMetric &metric = data->metric(runtimeId);
        if (!metric.hasExactValue()) {
            const qint64 meanSeconds = std::llround(metric.mean().to_double() / 1000.0);
            // The mean is worth a line only when it differs in whole seconds: a maximum of 125400
            // ms and a mean of 118700 ms compare as 125 and 119 and show it, while a mean of
            // 125100 ms rounds to 125 and does not.
            if (meanSeconds < qint64(seconds))
                sampled += HtmlUtil::BR
                        + tr("Mean sampled runtime was %1")
                                  .arg(HtmlUtil::strong(timeToString(meanSeconds)));
        }
    }
    if (data->samplerStoppedEarly())
        sampled += HtmlUtil::BR
                + tr("Sampling stopped by the user before the program completed execution");

    QString job = processWords(data->numTargetProcs()) + QStringLiteral(", ")
            + plural(data->numNodes(), tr("%1 node"), tr("%1 nodes"));
    // The same text without the link, for the tooltip, where a link cannot be clicked.
    QString plainJob = job;
    if (data->hasMultipleThreads() && model) {
        const QString cores
                = tr("%1 (%2 per process)")
                          .arg(plural(int(model->totalAvailableCores()), tr("%1 core"),
                                      tr("%1 cores")))
                          .arg(mProfilerDataSelection->currentCoresPerProcess());
        job += QStringLiteral(", <a href=\"#process_cores_dialog\">") + cores
                + QStringLiteral("</a>");
        plainJob += QStringLiteral(", ") + cores;
    }

    // The program's name is the user's text: escaped after eliding, so a
    // name holding markup shows as written.
    const QString programName = data->target().section(QLatin1Char('/'), -1);
    // Eliding in the middle at 200 pixels keeps both the start and the end of a long name
    // readable.
    const QString program = HtmlUtil::h(
            QFontMetrics(mSummaryBarText->font()).elidedText(programName, Qt::ElideMiddle, 200),
            false);
    QString ranks = formatProfiledRanks(data->getProfiledRanks());
    if (!ranks.isEmpty())
        ranks += QStringLiteral("&nbsp;&nbsp;&nbsp;");
    // The arguments go in with a single arg() call, which replaces them in one pass, so a "%2"
    // within the program's name is not taken for a placeholder.
    mSummaryBarText->setText(
            tr("Profiled: <a href=\"#metadata_summary\">%1</a>  on %2 for %3%4%5")
                    .arg(program, job, HtmlUtil::strong(runtime),
                         QStringLiteral("&nbsp;&nbsp;&nbsp;"), ranks));
    mSampledFromLabel->setText(
            tr("Sampled from: %1").arg(data->samplerStartTime().toString(Qt::TextDate)));

    // Both labels are set by now; what follows is the tooltip, which needs the model's hit counts.
    if (!model)
        return;
    const QString started = tr("Started at %1").arg(data->jobStartTime().toString(Qt::TextDate));
    const int total = int(model->getTotalCombinedHits(DataScope::MainThreadOnly));
    // Capped at the total so that the share cannot exceed the whole: 2010 MPI hits against 2000 in
    // total count as 2000.
    const int mpi = qMin(total, int(model->getTotalMpiHits(DataScope::MainThreadOnly)));
    if (total > 0 && mpi >= 0) {
        const QString share = HtmlUtil::strong(
                formatValueForDisplayMode(mProfilerDataSelection->msCurrentSampleDuration(),
                                          getTimeDisplayMode(), 2, mpi, total));
        mSummaryBar->setToolTip(
                HtmlUtil::tt(data->target())
                + HtmlUtil::nowrapPara(
                        tr("Run on ") + plainJob + HtmlUtil::BR + started + HtmlUtil::BR + sampled
                        + HtmlUtil::BR
                        + tr("<br><font color=blue>%0</font> of the time processes were in MPI "
                             "calls")
                                  .arg(share)));
    }
}

void LUMMainGUI::showNumSamplesSelected(int numSamplesCurrent, int numProcsCurrent, int, int)
{
    if (numProcsCurrent < 1) {
        // Emptied before the bar is, or the messageChanged handler would put the old text straight
        // back.
        mSelectedSamplesMessage.clear();
        setMessage(QString(), 2000);
        return;
    }
    // A fixed locale groups the digits the same way on any system: 12000 reads "12,000".
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const int msPerSample
            = mProfilerDataSelection ? mProfilerDataSelection->msCurrentSampleDuration() : 0;
    // A unit that fits the sample: in seconds a 5 ms sample would read
    // 0.00s. Below 100 ms the whole milliseconds are exact.
    const QString sampleTime = formatTimeForDisplayMode(TimeDisplayMode::Auto,
                                                        msPerSample < 100 ? 0 : 2, msPerSample);
    // The sample count is per process, so the total is a product, taken in 64 bits: 1000000
    // samples over 4096 processes make 4096000000, more than a 32-bit int holds.
    mSelectedSamplesMessage
        = tr("Showing data from %1 samples taken over %2 (%3, each representing ~ %4 "
             "wallclock time)")
              .arg(english.toString(qint64(numSamplesCurrent) * numProcsCurrent),
                   processWords(numProcsCurrent),
                   tr("%1 per %2")
                       .arg(numSamplesCurrent)
                       .arg(Nomenclature::process(false, false, false, true)),
                   sampleTime);
    setMessage(mSelectedSamplesMessage, 0);
}

// Qt sends an empty status tip when the pointer leaves an item that had one, and the window would
// blank the status bar for it. That event is swallowed here and the samples message shown instead;
// tips with text pass through. The type is tested before the cast, which relies on it.
bool LUMMainGUI::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &mWindow && event->type() == QEvent::StatusTip
        && !mSelectedSamplesMessage.isEmpty()
        && static_cast<QStatusTipEvent *>(event)->tip().isEmpty()) {
        mWindow.statusBar()->showMessage(mSelectedSamplesMessage);
        return true;
    }
    return MainGUI::eventFilter(watched, event);
}
