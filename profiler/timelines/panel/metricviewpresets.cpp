/*
 * Builds the metric menus from the selection's groups and shows or hides graph rows by preset or
 * one at a time. rebuildContextMenu fills the maps of panels, preset actions and group menus, and
 * doPreset later looks up its panels there by group id. Row changes end in the panel overload of
 * setMetricVisible, which finds the row in the pinned or the main table. A bulk change runs the
 * follow-up update once after its loop, a single change runs it itself. Callers that refit the
 * dock read the row height before they change rows and pass it to forceResizeHeight afterwards.
 */
#include "profiler/timelines/panel/metricview.h"

#include "profiler/metrics/metricgroup.h"
#include "profiler/timelines/graphs/metrictableview.h"
#include "profiler/timelines/graphs/metricviewtablemodel.h"
#include "profiler/timelines/panel/metricviewgraphpanel.h"
#include "profiler/timelines/profilerdataselection.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

// The label of a submenu is drawn by its menuAction(), so the font goes there. The entries inside
// the menu keep their own fonts.
void MetricView::setMenuLabelInItalic(QMenu &menu, bool italic)
{
    QAction *action = menu.menuAction();
    QFont font = action->font();
    font.setItalic(italic);
    action->setFont(font);
}

void MetricView::rebuildContextMenu()
{
    // The old state goes before the selection is checked, so a null selection leaves empty menus
    // and no panel pointers from the last profile. Deleting a menu or action also takes it out of
    // the menus that list it.
    mPresetPanels.clear();
    qDeleteAll(mGroupMenus);
    mGroupMenus.clear();
    qDeleteAll(mPresetActions);
    mPresetActions.clear();
    mUnavailableGroupsMenu->clear();
    mMetricsMenu->clear();

    const ProfilerDataSelection *selection = mProfilerDataSelection.data();
    if (!selection)
        return;
    const QList<MetricGroup> groups = MetricViewTableModel::shownGroupsInDisplayOrder(selection);
    // Without groups the default id keeps its earlier value.
    if (!groups.isEmpty())
        mDefaultPresetId = groups.first().getId();

    for (const MetricGroup &group : groups) {
        auto *action = new QAction(tr("Preset: %1").arg(group.getDisplayName()), this);
        action->setShortcut(QKeySequence());
        // The id travels as the action's data, which lets one slot serve all the presets.
        action->setData(group.getId());
        connect(action, &QAction::triggered, this, qOverload<>(&MetricView::doPreset));
        mMetricsMenu->addAction(action);
        mPresetActions.insert(group.getId(), action);
    }
    mMetricsMenu->addSeparator();

    // A second pass, so that the preset actions stand together above the separator and the
    // submenus below it.
    for (const MetricGroup &group : groups) {
        const QString id = group.getId();
        QList<MetricViewGraphPanel *> panels;
        for (const QString &metricId : group.getMetricIds()) {
            // Ids without a panel are skipped. A group that lists only such ids ends with an empty
            // panel list and counts as unavailable below.
            if (MetricViewGraphPanel *panel = mMetricPanels.value(metricId)) {
                mPresetPanels[id].insert(panel);
                panels << panel;
            }
        }
        // The default group has its preset action and its panel set by now, but gets no submenu.
        if (id == mDefaultPresetId)
            continue;
        auto *menu = new QMenu(tr(qPrintable(group.getDisplayName())), mMetricsMenu);
        mMetricsMenu->addMenu(menu);
        mGroupMenus.insert(id, menu);
        bool available = false;
        for (MetricViewGraphPanel *panel : qAsConst(panels)) {
            menu->addAction(panel->action());
            available = available || !panel->shouldShowAsErroringInMenu();
        }
        // One panel without an error is enough to keep the group in the main menu. Otherwise its
        // submenu moves to the unavailable ones and its preset action leaves the menu.
        // removeAction does not delete, so the action stays in mPresetActions until the next
        // rebuild.
        if (!available) {
            setMenuLabelInItalic(*menu, true);
            mMetricsMenu->removeAction(menu->menuAction());
            mUnavailableGroupsMenu->addMenu(menu);
            mMetricsMenu->removeAction(mPresetActions.value(id));
        }
    }

    if (!mUnavailableGroupsMenu->isEmpty()) {
        mMetricsMenu->addSeparator();
        mMetricsMenu->addMenu(mUnavailableGroupsMenu);
    }
}

void MetricView::doPreset()
{
    // sender() is null when the slot is called directly and not by a signal, and then nothing
    // happens.
    const auto *action = qobject_cast<const QAction *>(sender());
    if (!action)
        return;
    doPreset(action->data().toString(), ResizeToFit);
}

// Hides all rows, then adds the activity rows whose flags are set and the preset's own panels. The
// activity rows go straight to setMetricVisible and so skip the error test that setMetricsVisible
// applies to the group's panels.
void MetricView::doPreset(const QString &presetId, MetricView::DockResizeMode mode)
{
    const int rowHeight = getMetricGraphPanelHeight();
    doHideAll();
    const std::pair<bool, const QString &> activityRows[] = {
        {mShowApplicationBigGlyphInAllPresets, METRIC_BIGGLYPH_APPLICATION_ACTIVITY},
        {mShowMainThreadBigGlyphInAllPresets, METRIC_BIGGLYPH_MAIN_THREAD},
        {mShowGpuKernelBigGlyphInAllPresets, METRIC_BIGGLYPH_GPU_KERNEL_ACTIVITY},
        {mShowRegionsBigGlyphInAllPresets, METRIC_BIGGLYPH_REGIONS},
    };
    for (const auto &[shown, metricId] : activityRows) {
        if (shown)
            setMetricVisible(metricId, true, NotPartOfBulkUpdate);
    }
    // An unknown id yields an empty set, which leaves just the activity rows.
    setMetricsVisible(mPresetPanels.value(presetId), true);
    forceResizeHeight(rowHeight, mode);
}

void MetricView::doPresetDefault(MetricView::DockResizeMode mode)
{
    doHideAll();
    doPreset(mDefaultPresetId, mode);
}

// Also forgets the hidden metrics, so undo cannot bring back a row hidden before the preset was
// chosen.
void MetricView::doHideAll()
{
    setMetricsVisible(QSet<MetricViewGraphPanel *>(mMetricPanels.cbegin(), mMetricPanels.cend()),
                      false);
    mHiddenMetricsStack.clear();
}

void MetricView::hideMetric(const QString &metricId)
{
    setMetricVisible(metricId, false, NotPartOfBulkUpdate);
}

void MetricView::showMetric(const QString &metricId)
{
    setMetricVisible(metricId, true, NotPartOfBulkUpdate);
}

// An unknown id gives a null panel, which the panel overload ignores.
void MetricView::setMetricVisible(const QString &metricId, bool visible,
                                  MetricView::BulkUpdate bulk)
{
    setMetricVisible(mMetricPanels.value(metricId), visible, bulk);
}

// Keeps the table in step with its rows: the first shown row shows it, hiding the last one hides
// it. isHidden() is the table's own state and holds even while the window is not on screen.
void MetricView::setMetricVisible(MetricTableView *table, int row, bool visible)
{
    table->setRowHidden(row, !visible);
    if (visible && table->isHidden())
        table->show();
    else if (!visible && !table->isHidden() && table->isAllRowsHidden())
        table->hide();
}

void MetricView::setMetricVisible(MetricViewGraphPanel *panel, bool visible, BulkUpdate bulk)
{
    if (!panel)
        return;
    if (!panel->isTimeGlyph())
        panel->setVerticalAutoZoomEnabled(mAutoZoomSelectionButton->isChecked());
    const QString &metricId = panel->metricId();
    const std::pair<MetricTableView *, MetricViewTableModel *> tables[] = {
        {mPinnedMetricsTableView, mPinnedMetricsTableModel},
        {mMetricsTableView, mMetricsTableModel},
    };
    // The metric may sit in either table; a negative row means it is not in this one.
    for (const auto &[table, model] : tables) {
        const int row = model->rowForMetricId(metricId);
        if (row >= 0)
            setMetricVisible(table, row, visible);
    }
    panel->updateVisibilityCheckbox(visible);
    // In a bulk update setMetricsVisible does this once after its loop, which avoids a new layout
    // for each panel.
    if (bulk == NotPartOfBulkUpdate)
        postMetricsVisibilityChangedUpdate();
    // A row that appears takes over the visible time range here. A negative bound means there is
    // no range to apply.
    if (visible && mVisibleDisplayTimeMsStart >= 0 && mVisibleDisplayTimeMsEnd >= 0)
        panel->updateVisibleRange();
    emit metricVisibilityChanged();
}

void MetricView::setMetricsVisible(const QSet<MetricViewGraphPanel *> &panels, bool visible)
{
    // With a baseline, a panel whose current graph has an error still shows if its baseline graph
    // has none. Without a baseline the current error alone hides it.
    const bool hasBaseline = mProfilerDataSelection && mProfilerDataSelection->hasBaselineData();
    for (MetricViewGraphPanel *panel : panels) {
        // A row whose every graph shows an error stays hidden.
        const bool shown = visible
            && (!panel->isShowingCurrentError()
                || (hasBaseline && !panel->isShowingBaselineError()));
        setMetricVisible(panel, shown, PartOfBulkUpdate);
    }
    postMetricsVisibilityChangedUpdate();
}

void MetricView::postMetricsVisibilityChangedUpdate()
{
    // A table without a shown row, also one without rows (a profile with
    // activity rows only), takes no room from the rows above it.
    for (MetricTableView *table : {mPinnedMetricsTableView, mMetricsTableView}) {
        if (!table->isHidden() && table->isAllRowsHidden())
            table->hide();
    }
    // The caller fits the dock once, after all its changes.
    applyMetricGraphHeight(storedGraphHeight());
    updatePinnedMetricsTableHeight();
    // Empty text brings back the summary line, which depends on the rows now shown.
    doDetailsText(QString());
}

void MetricView::doToggleMetricVisibility(const QString &metricId, bool visible)
{
    const int rowHeight = getMetricGraphPanelHeight();
    setMetricVisible(metricId, visible, NotPartOfBulkUpdate);
    forceResizeHeight(rowHeight, ResizeToFit);
}

// The flag is kept for later presets and the row changes at once. Switching it off hides the row
// even if the chosen group lists it, until a preset is chosen again. The same holds for the three
// setters below.
void MetricView::setShowApplicationBigGlyphInAllPresets(bool show)
{
    mShowApplicationBigGlyphInAllPresets = show;
    setMetricVisible(METRIC_BIGGLYPH_APPLICATION_ACTIVITY, show, NotPartOfBulkUpdate);
}

void MetricView::setShowMainThreadBigGlyphInAllPresets(bool show)
{
    mShowMainThreadBigGlyphInAllPresets = show;
    setMetricVisible(METRIC_BIGGLYPH_MAIN_THREAD, show, NotPartOfBulkUpdate);
}

void MetricView::setShowGpuKernelBigGlyphInAllPresets(bool show)
{
    mShowGpuKernelBigGlyphInAllPresets = show;
    setMetricVisible(METRIC_BIGGLYPH_GPU_KERNEL_ACTIVITY, show, NotPartOfBulkUpdate);
}

void MetricView::setShowRegionsBigGlyphInAllPresets(bool show)
{
    mShowRegionsBigGlyphInAllPresets = show;
    setMetricVisible(METRIC_BIGGLYPH_REGIONS, show, NotPartOfBulkUpdate);
}

void MetricView::showMetricsMenuOverMetrics(const QString &metricId, const QPoint &globalPosition)
{
    // Kept for hideMetricClicked, which receives no metric id from the action.
    mContextMenuMetricId = metricId;
    mMetricContextMenu->clear();
    if (MetricViewGraphPanel *panel = mMetricPanels.value(metricId)) {
        QAction *hide = mMetricContextMenu->addAction(
            QIcon(QStringLiteral(":/metrics/remove.png")),
            tr("Hide metric \"%1\"").arg(panel->action()->text()));
        hide->setShortcut(QKeySequence());
        connect(hide, &QAction::triggered, this, &MetricView::hideMetricClicked);
    }
    // Metrics shown again by other means drop off the top, so undo names the latest one that is
    // still hidden.
    while (!mHiddenMetricsStack.empty() && isRowShown(mHiddenMetricsStack.back()))
        mHiddenMetricsStack.pop_back();
    const QIcon restore(QStringLiteral(":/metrics/restore.png"));
    MetricViewGraphPanel *last
        = mHiddenMetricsStack.empty() ? nullptr : mMetricPanels.value(mHiddenMetricsStack.back());
    QAction *undo = mMetricContextMenu->addAction(
        restore, last ? tr("Undo hide metric \"%1\"").arg(last->action()->text())
                      : tr("Undo hide metric"));
    connect(undo, &QAction::triggered, this, &MetricView::undoHideMetricClicked);
    undo->setEnabled(last != nullptr);
    if (!mMetricContextMenu->isEmpty())
        mMetricContextMenu->addSeparator();
    // These are the same actions that mMetricsMenu holds, not copies, so a preset or submenu
    // behaves alike in both menus.
    mMetricContextMenu->addActions(mMetricsMenu->actions());
    if (!mMetricContextMenu->isEmpty())
        mMetricContextMenu->popup(globalPosition);
}

void MetricView::showMetricsMenuOverDetailsLabel(const QPoint &position)
{
    mMetricsMenu->popup(mDetailsLabel->mapToGlobal(position));
}

void MetricView::hideMetricClicked()
{
    if (mContextMenuMetricId.isEmpty())
        return;
    mHiddenMetricsStack.push_back(mContextMenuMetricId);
    const int rowHeight = getMetricGraphPanelHeight();
    hideMetric(mContextMenuMetricId);
    forceResizeHeight(rowHeight, ResizeToFit);
    updateAutoZoomSelectionButtonState();
}

void MetricView::undoHideMetricClicked()
{
    if (mHiddenMetricsStack.empty())
        return;
    const int rowHeight = getMetricGraphPanelHeight();
    // A copy, not a reference, since pop_back destroys the element.
    const QString metricId = mHiddenMetricsStack.back();
    mHiddenMetricsStack.pop_back();
    showMetric(metricId);
    forceResizeHeight(rowHeight, ResizeToFit);
    updateAutoZoomSelectionButtonState();
}
