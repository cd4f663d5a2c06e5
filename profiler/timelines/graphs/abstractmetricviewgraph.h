/*
 * Sets the contract between a timeline row and its concrete graph: the subclass maps samples,
 * times and values to pixels and draws into a pixmap, and the base does zooming, panning and
 * overlays from those answers. Times are milliseconds on the display line. The selection and the
 * visible window include their last millisecond, whereas the display end lies one past it.
 * Vertical work passes a GraphDrawData snapshot along, so that one operation uses the same axis
 * throughout.
 */
#pragma once

#include "profiler/analysis/lumdiffdata.h"

#include <QAbstractItemView>
#include <QDateTime>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

namespace TextEditor {
// Declared ahead because this header uses it just by reference; a subclass that reads the scheme
// needs the full type.
class ColorScheme;
}

// What a graph needs for every vertical computation: the drawable height, the
// value axis and the values of the selected range.
struct GraphDrawData
{
    // Heights are measured upwards from the base line at border + graphHeight: with a border of 2
    // and a height of 50 the base is y = 52.
    int graphHeight = 0;
    int border = 0;
    double maxValue = 0.0;
    double minValue = 0.0;
    // The range of the unzoomed axis; dividing it by the multiplier gives the span of values in
    // view.
    double valueRange = 0.0;
    double selectionMaxValue = 0.0;
    double selectionMinValue = 0.0;
    // A value of 0 makes the automatic fit show the full range instead of dividing by it.
    double selectionValueRange = 0.0;
    // Has to be the scale at the current zoom, since applyVerticalZoom multiplies it by the zoom
    // ratio to get the new one. Zoom and pan divide by it, so it must not be 0.
    double pixelsPerValue = 1.0;
};

// The base of every timeline row of the metrics panel: one model row per
// sample, drawn along the display time line shared by the rows. It keeps the
// visible window, the selection, the sample cursor and the vertical zoom and
// pan, and reports the user's gestures by signal; the owner sets the new
// state back on every row.
class AbstractMetricViewGraph : public QAbstractItemView
{
    Q_OBJECT

public:
    // Names the limit at which a pan was stopped: the top line stands for the largest values, the
    // bottom line for the smallest.
    enum VerticalPanBumpLine { TopBumpLine = 0, BottomBumpLine = 1, NoBumpLine = 2 };
    enum VerticalPanDisplayBumpLine { DontDisplayBumpLine = 0, DisplayBumpLine = 1 };

    static constexpr int mResizeRange = 3;
    // Limits horizontal zoom: the viewport width divided by this is the fewest samples a fitted
    // window should span.
    static constexpr int mMaxPixelsPerSample = 32;
    static constexpr double mMinVerticalZoom = 1.0;
    static constexpr double mMaxVerticalZoom = 20000000.0;

    explicit AbstractMetricViewGraph(QWidget *parent = nullptr);
    ~AbstractMetricViewGraph() override;

    virtual void setSelectedDisplayTime(qint64 startTimeMs, qint64 endTimeMs);
    virtual QString dataRangeDetailString(const AbstractMetricViewGraph *baseline) const = 0;
    virtual QString dataRangeTooltipTableRowString(const AbstractMetricViewGraph *baseline) const = 0;
    virtual QString tooltip(const AbstractMetricViewGraph *baseline) const = 0;
    virtual void setColourScheme(const TextEditor::ColorScheme &scheme, const QString &colourName) = 0;
    virtual void setLumDiffProfile(LumDiffProfile profile);
    // Take a new snapshot after changing the zoom or the selection, because pixelsPerValue and the
    // selection values go stale. setModel calls this as soon as the model is set, so it must also
    // cope with a model that has no rows.
    virtual GraphDrawData graphDrawData() const = 0;
    virtual int sampleAt(int x) const = 0;
    virtual int histogramBinAt(int sampleIndex, int y) const = 0;
    virtual int offsetOfSample(int sampleIndex, bool relative) const = 0;
    virtual qint64 displayTimeAt(int x) const = 0;
    // The base passes relative as true to get a width, as in offsetOfOneSample, and as false to
    // get a position in the viewport.
    virtual int offsetOfTimeMs(qint64 timeMs, bool relative) const = 0;
    virtual int numSamples() const = 0;
    // While this is true, paintEvent draws nothing and setSampleCursorTimeMs does not store the
    // time.
    virtual bool isEmpty() const = 0;
    virtual void refreshLumDiffScalingFactors();
    virtual void setLumDiffScalingFactors(double glyphFactor, double gapFactor,
                                          double perMillisecond);
    virtual void updateCursor(const QPoint &position, Qt::KeyboardModifiers modifiers,
                              Qt::MouseButtons buttons);

    void setTimeRange(qint64 startMs, qint64 endMs, const QDateTime &startDateTime);
    qint64 displayTimeDuration() const { return mDisplayTimeEndMs - mDisplayTimeStartMs; }
    qint64 selectionDisplayTimeMsStart() const { return mSelectionStartMs; }
    qint64 selectionDisplayTimeMsEnd() const { return mSelectionEndMs; }
    qint64 visibleDisplayTimeMsStart() const { return mVisibleStartMs; }
    qint64 visibleDisplayTimeMsEnd() const { return mVisibleEndMs; }
    bool isSelectingAll() const;
    bool isDisplayingAll() const;
    int selectionStartIndex() const;
    int selectionEndIndex() const;
    int visibleStartIndex() const;
    int visibleEndIndex() const;
    int numSelectedSamples() const;
    int numVisibleSamples() const;
    int offsetOfOneSample() const;
    int minNumSamplesForViewportWidth() const;
    bool isFullyHorizontallyZoomed() const;
    bool isFullyHorizontallyZoomed(qint64 startTimeMs, qint64 endTimeMs) const;
    void limitToFullHorizontalZoom(qint64 &startTimeMs, qint64 &endTimeMs) const;
    void getVisibleDisplayTimeMsRangeForHorizontalZoom(qint64 &startTimeMs,
                                                      qint64 &endTimeMs) const;
    void setHorizontalZoomToFitSelection();
    bool isVerticallyZoomed() const;
    bool isVerticalAutoZoomEnabled() const { return mVerticalAutoZoom; }
    double verticalZoomMultiplier() const { return mVerticalZoomMultiplier; }
    double verticalPanValueOffset() const { return mVerticalPanValueOffset; }
    const LumDiffData *lumDiffData() const { return mLumDiffData.data(); }
    LumDiffProfile lumDiffProfile() const { return mLumDiffProfile; }
    double lumDiffGlyphScalingFactor() const { return mLumDiffGlyphScalingFactor; }
    double lumDiffGapScalingFactor() const { return mLumDiffGapScalingFactor; }
    double lumDiffPerMillisecond() const { return mLumDiffPerMillisecond; }
    void setVerticalZoomMultiplier(double multiplier);
    void setVerticalPan(double offset, const GraphDrawData &drawData,
                        VerticalPanDisplayBumpLine display);
    void setVerticalZoomToFitSelection();
    void userCustomisedZoomOrPan();
    void showVerticalPanBumpLine(VerticalPanBumpLine line);
    void showVerticalZoomFocusLine(int y);
    VerticalPanBumpLine bumpLine() const { return mBumpLine; }
    int zoomFocusLineY() const { return mZoomFocusLineY; }
    void applyVerticalZoom(double steps, int focusY);
    void applyVerticalPan(int delta);
    void setSampleCursorTimeMs(qint64 timeMs);
    qint64 sampleCursorTimeMs() const { return mSampleCursorTimeMs; }
    int sampleCursorStartPx() const { return mSampleCursorStartPx; }
    int sampleCursorEndPx() const { return mSampleCursorEndPx; }
    void redrawOffscreenGraph();
    void clearOffscreenGraph();
    const QPixmap &offscreenGraph() const { return mOffscreenGraph; }
    static const QImage &inGraphAutoVerticalZoomIcon();
    static const QPixmap &horizontalZoomCursor(bool zoomIn);
    QString colourBaselineText(const QString &text) const;
    QString timeRangeString() const;
    QString timeOfSampleString(int sampleIndex) const;
    static const QPixmap &verticalZoomCursor();
    static const QPixmap &verticalZoomWithDragHintCursor();
    int currentCursorResizeRange() const;

    // QAbstractItemView also requires indexAt, which is not overridden here, so a concrete graph
    // has to provide it.
    QRect visualRect(const QModelIndex &index) const override;
    void setModel(QAbstractItemModel *model) override;
    void scrollTo(const QModelIndex &, ScrollHint = EnsureVisible) override {}

signals:
    void detailsText(const QString &text);
    void userSelectionChanging(qint64 startTimeMs, qint64 endTimeMs);
    void userSelectionChanged(qint64 startTimeMs, qint64 endTimeMs);
    // This is a request: setHorizontalZoomToFitSelection sends it without moving its own window,
    // which changes when setVisibleDisplayTimeMsRange is called.
    void userVisibleDisplayTimeMsRangeChanged(qint64 startTimeMs, qint64 endTimeMs);
    // Also a request: updateVisibleRange sends it in place of moving its own cursor, so the
    // receiver has to call setSampleCursorTimeMs for the cursor to follow.
    void userChangedSampleCursorTimeMs(qint64 time);
    void userSelectAll();
    void userUndoSampleSelection();
    // The zoom and pan setters send this even when clamping left the number unchanged, and an
    // operation that sets both sends it more than once, so receivers should be cheap.
    void verticalRangeChanged();
    void verticalAutoZoomEnabledChanged(bool enabled);

public slots:
    void doUserSelectionChanging(qint64 startTimeMs, qint64 endTimeMs);
    void doUserSelectionChanged(qint64 startTimeMs, qint64 endTimeMs);
    void setVerticalAutoZoomEnabled(bool enabled);
    void resetDisplay();
    void modifierKeyChanged();
    void setSampleSelectionUndoAvailable(bool available);
    // Virtual so that a row that keeps figures of its visible samples hears
    // every change of the window, whoever asks.
    virtual void setVisibleDisplayTimeMsRange(qint64 startTimeMs, qint64 endTimeMs);
    void updateVisibleRange();
    virtual void setLumDiffData(const LumDiffData *lumDiffData);
    void redrawGraph();
    void doScheduledRedraw();

protected:
    // Must leave a picture of exactly the viewport's size: paintEvent compares the two and draws
    // again on a mismatch, so any other size would cost a full drawing at each paint.
    virtual void drawOffscreenGraph(QPixmap &pixmap) = 0;
    virtual QString detailsString(int sampleIndex, int bin) const = 0;

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

    // Where the pop-up texts go: the What's This window and a tooltip at the
    // screen cursor; a test reads them here.
    virtual void showWhatsThisText(const QString &text);
    virtual void showZoomToolTip(const QString &text);
    // This and the five overrides after it are pure virtual in QAbstractItemView and must exist.
    // They give neutral answers because the selection is kept as a time range here and not in the
    // item selection model.
    QModelIndex moveCursor(CursorAction, Qt::KeyboardModifiers) override { return {}; }
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override { return 0; }
    bool isIndexHidden(const QModelIndex &) const override { return false; }
    void setSelection(const QRect &, QItemSelectionModel::SelectionFlags) override {}
    QRegion visualRegionForSelection(const QItemSelection &) const override { return {}; }

    int indexForTime(qint64 timeMs) const;
    // The offset clamped to [minValue, maxValue - valueRange / multiplier],
    // the lower bound first; reports which bound it was moved to.
    double clampedPanOffset(double offset, const GraphDrawData &drawData,
                            VerticalPanBumpLine *clampedTo) const;
    void applyVerticalAutoZoomFit();
    void resetVerticalZoomAndPan();

    // Pixel columns of the sample cursor, both -1 while its time lies outside the visible window.
    int mSampleCursorStartPx = -1;
    int mSampleCursorEndPx = -1;
    // Held in 64 bits so that runs over 24.8 days keep their cursor.
    qint64 mSampleCursorTimeMs = -1;
    qint64 mDisplayTimeStartMs = 0;
    qint64 mDisplayTimeEndMs = 0;
    qint64 mDragAnchorTimeMs = 0;
    bool mSelectionDragged = false;
    qint64 mSelectionStartBeforeDragMs = -1;
    qint64 mSelectionEndBeforeDragMs = -1;
    qint64 mSelectionStartMs = 0;
    qint64 mSelectionEndMs = 0;
    // A window of 0 to 0 doubles as "not yet chosen": updateVisibleRange turns it into the whole
    // run, and no scaling factors are computed for it.
    qint64 mVisibleStartMs = 0;
    qint64 mVisibleEndMs = 0;
    // Holds the graph without shade, cursor or hint lines. A null pixmap marks it as stale, so
    // rows out of sight need no drawing until they are painted.
    QPixmap mOffscreenGraph;
    // May be invalid, in which case the time strings give times since the start without a clock
    // time.
    QDateTime mStartDateTime;
    QColor mUnselectedShadeColour;
    QColor mLineColour;
    bool mVerticalAutoZoom = false;
    int mLastMouseY = 0;
    int mPressMouseY = 0;
    double mVerticalZoomMultiplier = 1.0;
    // Kept in units of the value axis rather than in pixels, so it stays valid when the row's
    // height changes.
    double mVerticalPanValueOffset = 0.0;
    VerticalPanBumpLine mBumpLine = NoBumpLine;
    int mZoomFocusLineY = -1;
    QTimer mRedrawTimer;
    bool mSampleSelectionUndoAvailable = false;
    LumDiffProfile mLumDiffProfile = LumDiffProfile::Current;
    // Not owned. QPointer turns null when the data object is deleted, so test it before each use.
    QPointer<const LumDiffData> mLumDiffData;
    // These three belong to one window and profile and go stale when either changes;
    // refreshLumDiffScalingFactors works them out again.
    double mLumDiffGlyphScalingFactor = 1.0;
    double mLumDiffGapScalingFactor = 1.0;
    double mLumDiffPerMillisecond = 1.0;
};
