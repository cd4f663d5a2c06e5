#pragma once

#include "profiler/analysis/gridheatmapmodel.h"

#include <QGraphicsView>
#include <QMap>
#include <QPixmap>
#include <QPointer>
#include <QRgb>
#include <QTimer>
#include <QVector>

class QGraphicsRectItem;
class HeatmapPictureItem;

// A grid of small values as a heat map, one cell a scene unit: zoomed with
// the wheel or the buttons, panned by dragging, a square following the
// mouse, and one cell selected by a click (a dotted square with moving
// dashes). The picture of each model is made once and kept; grids larger
// than a picture may be are drawn in blocks of cells, each block showing its
// largest value, and from the cells themselves once zoomed in far enough.
class GridHeatmapView : public QGraphicsView
{
    Q_OBJECT

public:
    using Model = GridHeatmapModel<unsigned char>;

    // The colours past the empty one; set before any view exists.
    static int mNoOfColours;
    // The largest picture side, in pixels; larger grids are drawn in blocks.
    static constexpr int MaxPictureSide = 4096;

    explicit GridHeatmapView(QWidget *parent = nullptr);
    ~GridHeatmapView() override;

    void setModel(Model *model);
    Model *model() const { return mModel; }

    // Marks a cell (x the model row, y the column) and announces it; nothing
    // for a cell outside the grid.
    void createSelectedSquare(const QPoint &cell);
    // The colours of a legend of that many value classes: the empty colour,
    // one per value below the top, and the top colour.
    QVector<QRgb> getColourTableSubset(int count) const;
    QRectF getFullViewportRect() const;
    int getModelRowCount() const;
    const QVector<QRgb> &colourTable() const { return mColourTable; }
    // The cell under a point of the view (x the model row, y the column).
    QPoint getSquareUnderCursor(const QPoint &position) const;
    bool hasSelectedSquare() const;
    QPoint selectedCell() const;
    bool hasHoverSquare() const;
    // The cells drawn per picture pixel of the current model: 1 up to
    // MaxPictureSide cells a side.
    int blockSize() const;
    // True when the last paint drew the cells in sight from the model, past
    // one block a screen pixel of a grid drawn in blocks.
    bool showsCellsFromModel() const;
    // The scheduled zoom amount and the divisor of the zoom steps.
    double scheduledZoom() const { return mScheduledZoom; }
    double zoomDivisor() const { return mZoomDivisor; }

    // While set, every resize fits the whole grid into the view again.
    bool mFitInView = true;

signals:
    void itemSelectionChanged(const QModelIndex &index);
    void viewUpdated();

public slots:
    void resetScaling();
    void zoomInClicked();
    void zoomOutClicked();
    void rebuildScene();
    void rationedScale();
    void scalingFinished();
    void paintSelectedSquare();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    struct Picture
    {
        QPixmap pixmap;
        int block = 1;
    };

    void buildColourTable();
    Picture renderPixmap() const;
    QGraphicsRectItem *drawSquare(const QPen &pen, const QPoint &cell, int size);
    void setupZoomAnimation(double amount, int duration, int interval);
    bool inScene(QGraphicsItem *item) const;
    void fitScene();

    QPointer<Model> mModel;
    QMap<const Model *, Picture> mPixmapCache;
    double mScheduledZoom = 0;
    QPoint mLastMousePos;
    bool mLeftPressed = false;
    bool mDragged = false;
    QVector<QRgb> mColourTable;
    QGraphicsRectItem *mHoverSquare = nullptr;
    QGraphicsRectItem *mSelectedSquare = nullptr;
    QTimer mAnimationTimer;
    float mDashOffset = 0;
    double mZoomDivisor = 300.0;
    // The pointing hand of the enter event and the closed hand of a drag,
    // each pushed once and taken back once.
    bool mOverrideCursor = false;
    bool mClosedHand = false;
};
