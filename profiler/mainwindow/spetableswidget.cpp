/*
 * Lets the user choose one SPE table and passes the choice to the profile selection, whose models
 * feed a flat and a grouped view. setProfile wires the dock to a selection; when that selection
 * emits profilerDataSet, getNewSpeTableNames refills the combo box and announces the current row
 * through speTableSelected. The name leaves by selectTableComboBoxChanged, and a table change made
 * elsewhere comes back through setSpeTableSelection. Both views exist throughout with one of them
 * hidden, so sorting and positions are passed to both. mNames and the combo box rows are filled
 * and emptied together.
 */
#include "profiler/mainwindow/spetableswidget.h"

#include "common/editor/breakpointresource.h"
#include "common/utils/htmlutil.h"
#include "common/utils/stringutils.h"
#include "profiler/analysis/gui/spetreeview.h"
#include "profiler/analysis/spemodelitem.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/timelines/profilerdataselection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Builds a warning row that stays hidden until updateVisibility shows it. The tooltip sits on the
// container, so it also appears over the icon and the text, neither of which has its own.
QWidget *messageWidget(QWidget *parent, const QString &text, const QString &toolTip)
{
    auto *widget = new QWidget(parent);
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *icon = new QLabel(widget);
    icon->setPixmap(BreakpointResource::instance(16)->m_warning_pixmap);
    icon->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto *label = new QLabel(text, widget);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(icon);
    layout->addWidget(label);
    layout->addStretch(1);
    widget->setToolTip(toolTip);
    widget->hide();
    return widget;
}

} // namespace

SPETablesWidget::SPETablesWidget(QWidget *parent, ProjectFilesIndex *projectFilesIndex)
    : FeatureDockWidget(parent)
{
    setObjectName(QStringLiteral("SPETablesWidget"));
    setWindowTitle(tr("SPE Tables"));
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                | QDockWidget::DockWidgetFloatable);

    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    layout->setSpacing(0);
    auto *chooserRow = new QHBoxLayout;
    chooserRow->setContentsMargins(0, 0, 0, 0);
    mTableCombo = new QComboBox(content);
    mGroupByFunction = new QCheckBox(tr("Group By Function"), content);
    chooserRow->addWidget(mTableCombo);
    chooserRow->addWidget(mGroupByFunction);
    layout->addLayout(chooserRow);
    auto *messageRow = new QHBoxLayout;
    messageRow->setContentsMargins(0, 0, 0, 0);
    mFullRangeMessage = messageWidget(
        content, tr("Displaying restricted time range, but SPE data always applies to entire runtime."),
        tr("<p>The SPE data shown here applies to the entire profiling run, not the time range "
           "currently selected.</p>"));
    mMainThreadMessage = messageWidget(
        content, tr("In \"Main Thread Only\" View, but SPE data always applies to all threads."),
        tr("<p>The SPE data shown here applies to all threads, not just the main thread (the "
           "currently selected view).</p>"));
    messageRow->addWidget(mFullRangeMessage);
    messageRow->addWidget(mMainThreadMessage);
    layout->addLayout(messageRow);
    mFlatView = new SPETreeView(content, projectFilesIndex, SPETreeView::Flat);
    mTreeView = new SPETreeView(content, projectFilesIndex, SPETreeView::Tree);
    // The flat view starts shown while the check box starts unchecked. switchDockWidget relies on
    // this pairing, since it flips the views without reading the box.
    mTreeView->hide();
    layout->addWidget(mFlatView);
    layout->addWidget(mTreeView);

    connect(mGroupByFunction, &QCheckBox::stateChanged, this, &SPETablesWidget::switchDockWidget);
    for (SPETreeView *view : {mFlatView, mTreeView})
        connect(view, &SPETreeView::selectedPositionChanged, this,
                &SPETablesWidget::selectedPositionChanged);
    // Each header drives the other view, so a sort chosen in the visible view is also passed to
    // the hidden one.
    connect(mFlatView->header(), &QHeaderView::sortIndicatorChanged, mTreeView,
            &SPETreeView::updateSortColumn);
    connect(mTreeView->header(), &QHeaderView::sortIndicatorChanged, mFlatView,
            &SPETreeView::updateSortColumn);
    // Fires for index changes made by code as well as by the user, which is why a refill has to
    // block the box's signals.
    connect(mTableCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SPETablesWidget::speTableSelected);

    setWidget(content);
    // The dock starts disabled, and setProfile does not enable it.
    setEnabled(false);
}

SPETablesWidget::~SPETablesWidget() = default;

QTreeView *SPETablesWidget::treeView() const
{
    return mTreeView;
}

QTreeView *SPETablesWidget::flatView() const
{
    return mFlatView;
}

QAbstractButton *SPETablesWidget::groupByFunctionBox() const
{
    return mGroupByFunction;
}

void SPETablesWidget::updateVisibility()
{
    mFullRangeMessage->setVisible(mFullRangeVisible);
    mMainThreadMessage->setVisible(mMainThreadVisible);
}

void SPETablesWidget::setFullRangeNotSelectedMessageVisible(bool visible)
{
    mFullRangeVisible = visible;
    updateVisibility();
}

void SPETablesWidget::setMainThreadOnlyMessageVisible(bool visible)
{
    mMainThreadVisible = visible;
    updateVisibility();
}

// Does not fill the table list itself: that waits for profilerDataSet or a direct call of
// getNewSpeTableNames. A null selection drops the old connections but leaves the listed tables in
// place.
void SPETablesWidget::setProfile(ProfilerDataSelection *selection, bool selectingAll)
{
    // A new selection replaces the old one's connections; the same one keeps
    // them, so no view is reset once per call made so far.
    if (mSelection && mSelection != selection) {
        // The views are receivers in their own right and the last connection runs from this dock
        // to the selection, so disconnecting this alone would leave the old selection feeding the
        // views and hearing table choices.
        disconnect(mSelection, nullptr, this, nullptr);
        disconnect(mSelection, nullptr, mFlatView, nullptr);
        disconnect(mSelection, nullptr, mTreeView, nullptr);
        disconnect(this, &SPETablesWidget::selectTableComboBoxChanged, mSelection, nullptr);
    }
    mSelection = selection;
    mFullRangeVisible = !selectingAll;
    updateVisibility();
    if (selection) {
        connect(selection, &ProfilerDataSelection::profilerDataSet, this,
                &SPETablesWidget::getNewSpeTableNames, Qt::UniqueConnection);
        connect(selection, &ProfilerDataSelection::speModelDataChanged, mTreeView,
                &SPETreeView::setTreeModel, Qt::UniqueConnection);
        connect(selection, &ProfilerDataSelection::speFlatModelDataChanged, mFlatView,
                &SPETreeView::setTreeModel, Qt::UniqueConnection);
        connect(this, &SPETablesWidget::selectTableComboBoxChanged, selection,
                &ProfilerDataSelection::setSpeTableSelection, Qt::UniqueConnection);
        connect(selection,
                QOverload<const QString &>::of(&ProfilerDataSelection::speTableSelectionChanged),
                this, &SPETablesWidget::setSpeTableSelection, Qt::UniqueConnection);
    }
    updateVisibility();
}

void SPETablesWidget::getNewSpeTableNames()
{
    ProfilerData *profile = mSelection ? mSelection->currentProfilerData() : nullptr;
    if (!profile || !profile->hasSpeTables())
        return;
    // Unblocked, adding the first row would make it current and announce it before its tooltip is
    // set. Only the box is silenced, so the signal this dock emits at the end still goes out.
    const QSignalBlocker blocker(mTableCombo);
    mTableCombo->clear();
    mNames.clear();
    const SpePositionMetricTables &tables = profile->getSpePositionMetricTables();
    for (const QString &name : tables.tableNames())
        mNames.insert(name, tables.table(name).displayName());
    // Rows follow the order of table names, not of the display names shown: tables "a" shown as
    // "Zeta" and "b" as "Alpha" list Zeta first.
    for (auto it = mNames.cbegin(); it != mNames.cend(); ++it) {
        const PositionMetricTable table = tables.table(it.key());
        // The table name as data: two tables may share a display name.
        mTableCombo->addItem(it.value(), it.key());
        // The row just appended is the last one, hence count() - 1. Passing all five strings in
        // one arg call substitutes them in a single pass, so a "%1" inside a description is left
        // as it is.
        mTableCombo->setItemData(
            mTableCombo->count() - 1,
            tr("%1%2:%3%4%5")
                .arg(HtmlUtil::P, HtmlUtil::strong(table.briefDescription()), HtmlUtil::BR,
                     StringUtils::unescapeSpecialCharacters(table.fullDescription()),
                     HtmlUtil::endP),
            Qt::ToolTipRole);
    }
    // Called directly because the box is still blocked. After a refill the current row is 0, so
    // the first table by name is announced; with no rows the index is -1 and nothing is emitted.
    speTableSelected(mTableCombo->currentIndex());
}

void SPETablesWidget::speTableSelected(int index)
{
    // An emptied combo box reports index -1.
    if (index < 0)
        return;
    const QString tableName = mTableCombo->itemData(index).toString();
    if (!mNames.contains(tableName))
        return;
    // Copies the row's tooltip to the box, so that the closed box describes the table it shows.
    const QVariant tip = mTableCombo->itemData(index, Qt::ToolTipRole);
    if (tip.canConvert<QString>())
        mTableCombo->setToolTip(tip.toString());
    emit selectTableComboBoxChanged(tableName);
}

// Closes the loop with the selection. If the user picks row 2, its name goes out and may come back
// here; findData gives 2, which is already current, so the exchange ends. A different row is made
// current and then announced through speTableSelected like a user's choice.
void SPETablesWidget::setSpeTableSelection(const QString &tableName)
{
    if (!mNames.contains(tableName))
        return;
    const int index = mTableCombo->findData(tableName);
    if (index >= 0 && index != mTableCombo->currentIndex())
        mTableCombo->setCurrentIndex(index);
}

void SPETablesWidget::setSelectedPosition(const QString &function, const QString &file, int line,
                                          LUM::PositionChangeReason reason)
{
    // The hidden view is told as well, so switching views keeps the position.
    mFlatView->setSelectedPosition(function, file, line, reason);
    mTreeView->setSelectedPosition(function, file, line, reason);
}

void SPETablesWidget::switchDockWidget()
{
    // isHidden reflects the view's own hidden state, whereas isVisible would also be false
    // whenever the dock itself is not on screen, and the toggle would then go wrong.
    const bool flatShown = !mFlatView->isHidden();
    mFlatView->setVisible(!flatShown);
    mTreeView->setVisible(flatShown);
}

// Empties only the list of tables; the views keep their models. Later calls of
// setSpeTableSelection are ignored until the list is refilled, as no name is known.
void SPETablesWidget::clear()
{
    const QSignalBlocker blocker(mTableCombo);
    mTableCombo->clear();
    mNames.clear();
}
