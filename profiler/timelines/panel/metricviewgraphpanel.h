#pragma once

#include "platform/texteditor/schemes/colorscheme.h"
#include "profiler/analysis/gui/alignmentglyphlineconnector.h"
#include "profiler/analysis/lumdiffdata.h"

#include <QAction>
#include <QDateTime>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QWidget>

class AbstractMetricViewGraph;
class MetricModel;
class MetricView;
class MetricViewTimeGlyph;
class ProfilerDataSelection;
class QStackedWidget;
class QTableView;
class QTextEdit;
class QVBoxLayout;

// The controller of one row of the metrics panel, keyed by a metric id: it
// builds the row's graphs (the current profile's and, in a comparison, the
// baseline's), an error page beside each and, for the alignment row, the
// connector between them, places them into the row's table cell, wires
// them to the panel's broadcasts and owns the menu action that shows or
// hides the row. The table owns the widgets once placed; the row keeps
// guarded pointers, so a widget its table deleted is simply skipped.
class MetricViewGraphPanel : public QObject
{
    Q_OBJECT

public:
    MetricViewGraphPanel(const QString &metricId, const QString &metricType,
                         const QString &graphColour, MetricView *metricView,
                         ProfilerDataSelection *selection);
    ~MetricViewGraphPanel() override;

    void placeRowWidgetsOnTable(QTableView *table, const QModelIndex &index);
    void updateData(ProfilerDataSelection *selection);
    void updateData();

    void setSampleCursorTimeMs(qint64 timeMs);
    void setVerticalAutoZoomEnabled(bool enabled);
    void setColourScheme(const TextEditor::ColorScheme &scheme);
    void setLumDiffData(const LumDiffData *lumDiffData);
    void setSelectedDisplayTime(qint64 startTimeMs, qint64 endTimeMs);
    void setTimeRange(qint64 startMs, qint64 endMs, const QDateTime &currentStart,
                      const QDateTime &baselineStart);
    void updateVisibleRange();

    const QString &metricId() const { return mMetricId; }
    const QString &metricType() const { return mMetricType; }
    bool isAlignmentPoints() const;
    bool isTimeGlyph() const;
    bool isMetricGraph() const;
    bool isMetricGraphWithData() const;
    bool hasChangesToReset() const;
    bool isAnyVerticalAutoZoomEnabled() const;
    AbstractMetricViewGraph *currentGraphForSmoketests() const;
    AbstractMetricViewGraph *graph(LumDiffProfile profile) const;
    MetricViewTimeGlyph *timeGlyphGraph(LumDiffProfile profile) const;
    QString dataRangeDetailString() const;
    QString dataRangeTooltipTableRowString() const;
    QString timeRangeString() const;
    QAction *action() { return &mAction; }
    bool shouldShowAsErroringInMenu() const;
    bool isShowingCurrentError() const { return mShowingCurrentError; }
    bool isShowingBaselineError() const { return mShowingBaselineError; }
    QString briefError(LumDiffProfile profile) const;
    QString detailError(LumDiffProfile profile) const;

    // What a placement built, for the panel's layout code and for tests.
    QWidget *rowWidget() const { return mRowWidget; }
    QStackedWidget *pageStack(LumDiffProfile profile) const;
    QTextEdit *errorPage(LumDiffProfile profile) const;
    AlignmentGlyphLineConnector *connector() const { return mConnector; }
    MetricModel *metricModel(LumDiffProfile profile) const;

    void setBriefError(LumDiffProfile profile, const QString &error);
    void setDetailError(LumDiffProfile profile, const QString &error);
    void setShowingError(LumDiffProfile profile, bool showing);
    // A programmatic change: no toggleMetricVisibility follows.
    void updateVisibilityCheckbox(bool visible);

    void updateDataForMetricModelRow(ProfilerDataSelection *selection);
    void updateDataForTimeGlyphRow(ProfilerDataSelection *selection);
    void updateDataForAlignmentPointsRow(ProfilerDataSelection *selection);

    // The text of an error page made from a detail error.
    static QString errorPageText(const QString &detailError);

signals:
    void detailsText(const QString &text);
    void userChangedSampleCursorTimeMs(int index);
    void userUndoSampleSelection();
    void verticalRangeChanged();
    void verticalAutoZoomEnabledChanged(bool enabled);
    void metricToolTipChanged(const QString &metricId, const QString &toolTip);
    void metricMeanChanged(const QString &metricId, const QString &currentSelectionMean,
                           const QString &baselineSelectionMean);
    void currentVerticalRangeLabelsChanged(const QString &metricId, const QString &min,
                                           const QString &max);
    void baselineVerticalRangeLabelsChanged(const QString &metricId, const QString &min,
                                            const QString &max);
    void toggleMetricVisibility(const QString &metricId, bool newVisibility);

public slots:
    void doToggleMetricVisibility();

private:
    AbstractMetricViewGraph *createGraphWidget(LumDiffProfile profile);
    AlignmentGlyphLineConnector *createConnector();
    QStackedWidget *createPageStack(AbstractMetricViewGraph *graph, QTextEdit *errorPage);
    QTextEdit *createErrorPage(const QString &detailError, const QString &objectName);
    void refreshGraphRanges(ProfilerDataSelection *selection);
    void emitMeans();
    void markErroring();
    // The graphs that exist, the current one first.
    QList<AbstractMetricViewGraph *> graphs() const;

    QString mMetricId;
    QString mGraphColour;
    QString mMetricType;
    QPointer<MetricView> mMetricView;
    QPointer<ProfilerDataSelection> mProfilerDataSelection;
    QPointer<MetricModel> mCurrentMetricModel;
    QPointer<MetricModel> mBaselineMetricModel;
    QPointer<QWidget> mRowWidget;
    QPointer<QStackedWidget> mCurrentStack;
    QPointer<QStackedWidget> mBaselineStack;
    QPointer<QTextEdit> mCurrentErrorPage;
    QPointer<QTextEdit> mBaselineErrorPage;
    QPointer<QVBoxLayout> mRowLayout;
    QPointer<AlignmentGlyphLineConnector> mConnector;
    QPointer<AbstractMetricViewGraph> mCurrentGraph;
    QPointer<AbstractMetricViewGraph> mBaselineGraph;
    bool mVerticalAutoZoom = false;
    TextEditor::ColorScheme mColourScheme;
    QString mCurrentBriefError;
    QString mBaselineBriefError;
    QString mCurrentDetailError;
    QString mBaselineDetailError;
    bool mShowingCurrentError = false;
    bool mShowingBaselineError = false;
    QAction mAction;
};
