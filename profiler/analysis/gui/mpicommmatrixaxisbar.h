#pragma once

#include <QLineF>
#include <QPen>
#include <QPointer>
#include <QWidget>

class GridHeatmapView;

// The rank numbers beside a heat-map view, following its zoom and scroll:
// ticks at cell centres, every label step-th rank labelled, the step wide
// enough that labels stand three digit widths apart.
class MpiCommMatrixAxisBar : public QWidget
{
    Q_OBJECT

public:
    explicit MpiCommMatrixAxisBar(GridHeatmapView *view, QWidget *parent = nullptr);

    // Room for the digits of the largest rank.
    int getAdditionalCharSpace() const;
    int labelStep() const { return mLabelStep; }
    // The pen of the axis, black or white on a dark theme.
    static QPen axisPen();

protected:
    void paintEvent(QPaintEvent *event) override;

    virtual void setLineCoordinates() = 0;
    virtual void setStartingValues() = 0;
    virtual void drawTicksAndLabels(QPainter &painter) = 0;

    QPointer<GridHeatmapView> mView;
    QLineF mLine;
    QPen mPen;
    int mOffset = 0;
    int mLinePosition = 0;
    double mPixelsPerCell = 1;
    int mFirstIndex = 0;
    double mFirstPosition = 0;
    int mLabelStep = 1;
};

// Source ranks, left of the view with the bottom edges aligned.
class MpiCommMatrixVAxisBar : public MpiCommMatrixAxisBar
{
    Q_OBJECT

public:
    using MpiCommMatrixAxisBar::MpiCommMatrixAxisBar;
    QSize sizeHint() const override;

protected:
    void setLineCoordinates() override;
    void setStartingValues() override;
    void drawTicksAndLabels(QPainter &painter) override;
};

// Destination ranks, above the view with the right edges aligned; rotated
// labels from 100 ranks on.
class MpiCommMatrixHAxisBar : public MpiCommMatrixAxisBar
{
    Q_OBJECT

public:
    using MpiCommMatrixAxisBar::MpiCommMatrixAxisBar;
    QSize sizeHint() const override;

protected:
    void setLineCoordinates() override;
    void setStartingValues() override;
    void drawTicksAndLabels(QPainter &painter) override;
};
