#pragma once

#include "profiler/analysis/lumdiffdata.h"
#include "profiler/timelines/profilerdataselection.h"

#include <QColor>
#include <QFrame>
#include <QHash>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

class AbstractMetricViewGraph;
class LUMNomenclature;
class MetricTableView;
class MetricViewAlignmentPointsTableModel;
class MetricViewGraphPanel;
class MetricViewTableModel;
class ProfilerData;
class ProfilerDataSelection;
class QAbstractTableModel;
class QHBoxLayout;
class QLabel;
class QMenu;
class QSlider;
class QToolButton;
class SampleSelectionUndoHistory;
class VisibilityWatcher;
struct MetricViewLegendData;

// The metrics panel: the hub between the graph rows and the profile
// selection. A row never tells another row what the user did; it relays
// the gesture through the panel's signals, which broadcast the result back
// to every graph of every row. The panel keeps the visible range and its
// history itself, and decides which rows exist, which are shown, in which
// table, and how tall the dock must be.
class MetricView : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(bool selectionChanging READ isSelectionChanging)

public:
    enum BulkUpdate { PartOfBulkUpdate = 0, NotPartOfBulkUpdate = 1 };
    Q_ENUM(BulkUpdate)
    enum DockResizeMode { ResizeToFit = 0, ShrinkOnly = 1, NoResize = 2 };
    Q_ENUM(DockResizeMode)

    MetricView(const LUMNomenclature *nomenclature, QWidget *parent);
    ~MetricView() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

    const LUMNomenclature *lumNomenclature() const { return mNomenclature; }
    bool isVerticalAutoZoomEnabled() const { return mVerticalAutoZoomEnabled; }
    bool isSelectingAllSamples() const { return mSelectingAllSamples; }
    qint64 visibleDisplayTimeMsStart() const { return mVisibleDisplayTimeMsStart; }
    qint64 visibleDisplayTimeMsEnd() const { return mVisibleDisplayTimeMsEnd; }
    int currentStartIndex() const { return mCurrentStartIndex; }
    int currentEndIndex() const { return mCurrentEndIndex; }
    int baselineStartIndex() const { return mBaselineStartIndex; }
    int baselineEndIndex() const { return mBaselineEndIndex; }
    SampleSelectionUndoHistory *sampleSelectionUndoHistory() const
    {
        return mSampleSelectionUndoHistory;
    }

    static const QSet<QString> &pinnedMetricsIdSet();
    static bool isPinned(const QString &metricId);
    static QColor decodeColour(const QString &name);

    MetricViewGraphPanel *getMetricPanel(const QString &metricId) const;
    AbstractMetricViewGraph *getMetricGraph(const QString &metricId) const;
    bool isMetricVisible(const QString &metricId) const;
    MetricViewLegendData getLegendData(const QString &metricId) const;
    QString getLegendMeanString(const QString &metricId) const;
    QString getLegendMinString(const QString &metricId) const;
    QString getLegendMaxString(const QString &metricId) const;
    int getMetricGraphPanelHeight() const;
    bool isShowingBaselineGraphs() const;
    bool isSelectionChanging() const;
    QStringList visibleMetrics() const;
    void toggleAutoZoomSelection();
    // The window's "Hide Metrics": while set the panel stays hidden, also
    // through the selection changes that update it.
    void setHiddenByWindow(bool hidden);
    bool isHiddenByWindow() const { return mHiddenByWindow; }
    QMenu *getMetricsMenu() const { return mMetricsMenu; }

    // Deletes every row, empties the tables, the presets and the menus; the
    // window calls it when exploration ends.
    void clearMetricsAndPresets();
    void setMetricVisible(MetricViewGraphPanel *panel, bool visible, BulkUpdate bulk);
    void setMetricsVisible(const QSet<MetricViewGraphPanel *> &panels, bool visible);
    void forceResizeHeight(int rowHeight, DockResizeMode mode);
    // The height the shown rows take, up to the auto-resize cap: what the
    // last fitting asked the dock to give the panel.
    int fittedHeight() const;
    void updateLegendWidths();
    static void setMenuLabelInItalic(QMenu &menu, bool italic);

    // What the tests and the screenshot scenes look at.
    MetricTableView *alignmentPointsTableView() const { return mAlignmentPointsTableView; }
    MetricTableView *pinnedMetricsTableView() const { return mPinnedMetricsTableView; }
    MetricTableView *metricsTableView() const { return mMetricsTableView; }
    MetricViewTableModel *pinnedMetricsTableModel() const { return mPinnedMetricsTableModel; }
    MetricViewTableModel *metricsTableModel() const { return mMetricsTableModel; }
    QWidget *lumDiffPanel() const { return mLumDiffPanel; }
    QLabel *detailsLabel() const { return mDetailsLabel; }
    QLabel *currentLabel() const { return mCurrentLabel; }
    QLabel *baselineLabel() const { return mBaselineLabel; }
    QMenu *unavailableGroupsMenu() const { return mUnavailableGroupsMenu; }
    QMenu *metricContextMenu() const { return mMetricContextMenu; }
    QWidget *changeGraphHeightPopup() const { return mChangeGraphHeightPopup; }
    QSlider *changeGraphHeightSlider() const { return mChangeGraphHeightSlider; }
    QWidget *controlsRow() const { return mControlsRow; }
    QString defaultPresetId() const { return mDefaultPresetId; }
    const std::vector<QString> &hiddenMetricsStack() const { return mHiddenMetricsStack; }
    void updateAlignmentPointButtonStatus(const LumDiffData *lumDiffData);

signals:
    void metricVisibilityChanged();
    void refreshTimeGlyphs();
    void refreshMetricViewGraphs();
    void userTimeRangeMsSelectionChanged(qint64 startTimeMs, qint64 endTimeMs);
    void userSelectionChanged(qint64 startTimeMs, qint64 endTimeMs);
    void userSelectionChanging(qint64 startTimeMs, qint64 endTimeMs);
    void userSelectAll();
    void userResetZoom();
    void userChangedCursorTimeMs(int timeMs);
    void userSelectedZoomVertical(bool enabled);
    void userVisibleDisplayTimeMsRangeChanged(qint64 startTimeMs, qint64 endTimeMs);
    void requestAdjustHeight(int delta);
    void signalVisibleSamplesChanged(int baselineStartIndex, int baselineEndIndex,
                                     int currentStartIndex, int currentEndIndex,
                                     bool redrawConnections);
    void signalSampleSelectionUndoAvailable(bool available);
    void signalModifierKeyChanged();
    void alignmentPointsChanged(const LumDiffData *lumDiffData);
    void addAlignmentPoint(int sample, LumDiffProfile profile);
    void updatingAlignmentPoint(int oldSample, int newSample, LumDiffProfile profile);
    void updateAlignmentPointFinished(int sample, LumDiffProfile profile);
    void deleteAlignmentPoint(int sample, LumDiffProfile profile);
    void deleteAllAlignmentPoints();
    void undoLastAlignmentPointAlteration();
    void redoLastAlignmentPointAlteration();

public slots:
    void profilerDataChanged(ProfilerDataSelection *selection, bool allCurrentSamplesSelected,
                             bool allBaselineSamplesSelected);
    void glyphColoursChanged();
    void hideMetric(const QString &metricId);
    void showMetric(const QString &metricId);
    void setMetricVisible(MetricTableView *table, int row, bool visible);
    void setMetricVisible(const QString &metricId, bool visible,
                          MetricView::BulkUpdate bulk = NotPartOfBulkUpdate);
    void setSampleCursorTimeMs(qint64 timeMs);
    void setShowApplicationBigGlyphInAllPresets(bool show);
    void setShowMainThreadBigGlyphInAllPresets(bool show);
    void setShowGpuKernelBigGlyphInAllPresets(bool show);
    void setShowRegionsBigGlyphInAllPresets(bool show);
    void showMetricsMenuOverMetrics(const QString &metricId, const QPoint &globalPosition);
    void onLoadProfilePhaseFinished();
    void setVisibleDisplayTimeMsRange(qint64 startTimeMs, qint64 endTimeMs);
    void onAlignmentPointsChanged(const LumDiffData *lumDiffData);
    void setAlignmentPointsPanelHeight(int height);
    void setMetricGraphHeight(int graphHeight);
    void resetWindowLayout();
    void doDetailsText(const QString &text);
    void doToggleMetricVisibility(const QString &metricId, bool visible);
    void doPreset();
    void doPreset(const QString &presetId, MetricView::DockResizeMode mode = ResizeToFit);
    void doPresetDefault(MetricView::DockResizeMode mode);
    void doHideAll();
    void doUndoSampleSelection();
    void configChanged(const QString &key);
    void hideMetricClicked();
    void undoHideMetricClicked();
    void onAutoZoomSelectionButtonReleased();
    void onSelectAllButtonClicked();
    static void onHowToZoomLabelClicked();
    void onChangeGraphHeightButtonPressed();
    void updateAutoZoomSelectionButtonState();
    void showMetricsMenuOverDetailsLabel(const QPoint &position);
    void updateSampleSelectionUndoAvailable();
    void updateSelectAllAvailable();
    void onVerticalAutoZoomToggled(bool enabled);
    void onBaselineDataViewChanged(bool enabled);
    void setIndexWidgetForMetric(const QString &metricId, const QString &metricType,
                                 const QString &graphColour, const QModelIndex &index);
    void setPinnedTableFakeScrollBarVisible(bool visible);
    void updatePinnedMetricsTableHeight();
    void updateMetricGraphPanelHeight();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    MetricTableView *createMetricTableView(QAbstractTableModel *model);
    void createGraphHeightPopup();
    void createLumDiffPanel();
    void applyForcedSizes();
    void rebuildContextMenu();
    void postMetricsVisibilityChangedUpdate();
    void applyColourScheme();
    void emitSampleSelectionUndoAvailable();
    void resetVisibleRangeToWholeRun(const ProfilerDataSelection *selection);
    int storedGraphHeight() const;
    // The height the shown rows take at that row height, before the cap; -1
    // when there is nothing to fit (a row height of 0 with rows shown).
    int shownRowsHeight(int rowHeight) const;
    // Refits the dock only when the shown rows or their height changed.
    void followShownRows();
    // Watches the layout of the window the panel is in, whose least height
    // tells a squeeze by the window from a dock dragged shorter by hand.
    void watchWindowRoom();
    int windowMinimumHeight() const;
    // Asks the dock again for the height of the shown rows once the window
    // has the room it took from the panel, or denied it, for another area;
    // on the panel's resize (shorter or not) and the window's layout.
    void followWindowRoom(bool resized, bool shrunk);
    // Sets and stores the row height of a graph height without fitting the
    // dock; returns the row height.
    int applyMetricGraphHeight(int graphHeight);
    bool isRowShown(const QString &metricId) const;

    QToolButton *mSelectAllButton = nullptr;
    QToolButton *mChangeMetricsButton = nullptr;
    QToolButton *mAutoZoomSelectionButton = nullptr;
    QToolButton *mChangeGraphHeightButton = nullptr;
    QWidget *mLumDiffPanel = nullptr;
    QLabel *mBaselineLabel = nullptr;
    QLabel *mCurrentLabel = nullptr;
    MetricViewAlignmentPointsTableModel *mAlignmentPointsTableModel = nullptr;
    MetricTableView *mAlignmentPointsTableView = nullptr;
    MetricViewTableModel *mPinnedMetricsTableModel = nullptr;
    MetricTableView *mPinnedMetricsTableView = nullptr;
    MetricViewTableModel *mMetricsTableModel = nullptr;
    MetricTableView *mMetricsTableView = nullptr;
    QHBoxLayout *mControlsLayout = nullptr;
    QWidget *mControlsRow = nullptr;
    QHash<QString, MetricViewGraphPanel *> mMetricPanels;
    QLabel *mDetailsLabel = nullptr;
    QLabel *mHowToZoomLabel = nullptr;
    QMenu *mMetricsMenu = nullptr;
    QMenu *mUnavailableGroupsMenu = nullptr;
    QMenu *mMetricContextMenu = nullptr;
    QString mContextMenuMetricId;
    QWidget *mChangeGraphHeightPopup = nullptr;
    QSlider *mChangeGraphHeightSlider = nullptr;
    QLabel *mChangeGraphHeightValueLabel = nullptr;
    VisibilityWatcher *mGraphHeightPopupWatcher = nullptr;
    VisibilityWatcher *mMetricsScrollBarWatcher = nullptr;
    QMap<QString, QMenu *> mGroupMenus;
    QMap<QString, QAction *> mPresetActions;
    QMap<QString, QSet<MetricViewGraphPanel *>> mPresetPanels;
    QString mDefaultPresetId;
    std::vector<QString> mHiddenMetricsStack;
    bool mShowApplicationBigGlyphInAllPresets = false;
    bool mShowMainThreadBigGlyphInAllPresets = true;
    bool mShowGpuKernelBigGlyphInAllPresets = false;
    bool mShowRegionsBigGlyphInAllPresets = false;
    bool mSelectingAllSamples = false;
    bool mHiddenByWindow = false;
    QPointer<ProfilerDataSelection> mProfilerDataSelection;
    QPointer<ProfilerData> mCurrentProfilerData;
    QPointer<ProfilerData> mBaselineProfilerData;
    bool mVerticalAutoZoomEnabled = false;
    const LUMNomenclature *mNomenclature = nullptr;
    SampleSelectionUndoHistory *mSampleSelectionUndoHistory = nullptr;
    qint64 mVisibleDisplayTimeMsStart = -1;
    qint64 mVisibleDisplayTimeMsEnd = -1;
    int mCurrentStartIndex = -1;
    int mCurrentEndIndex = -1;
    int mBaselineStartIndex = -1;
    int mBaselineEndIndex = -1;
    QToolButton *mDeleteAllAlignmentPointsButton = nullptr;
    QToolButton *mUndoLastAlignmentPointChangeButton = nullptr;
    QToolButton *mRedoLastAlignmentPointChangeButton = nullptr;
    // The heights used when no configuration store exists (tests, tools).
    int mNormalGraphHeightFallback = 50;
    int mLumDiffGraphHeightFallback = 35;
    int mAutoResizeCapFallback = 425;
    QPointer<QWidget> mRoomWindow;
    // The window's least height at the panel's last resize, and when the
    // panel last asked for its rows.
    int mWindowMinimumHeight = -1;
    int mMinimumHeightAsked = -1;
    // The panel is shorter than its rows, not by the user's hand: the dock
    // is asked again when the window can give more.
    bool mRowsOwed = false;
};
