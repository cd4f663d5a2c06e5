/*
 * Paints the rank axes of a heat map. For each paint a subclass places the axis line, then turns
 * the view's visible range, measured in cells, into pixels per cell and a first cell edge; the
 * base class moves that edge to a cell centre and picks the label step, and the subclass draws the
 * marks. The steps hand their results on through member fields, so their order matters. Both axes
 * stop at the model's row count, which relies on a square matrix.
 */
#include "profiler/analysis/gui/mpicommmatrixaxisbar.h"

#include "common/config/editorconfig.h"
#include "profiler/analysis/gui/gridheatmapview.h"

#include <QPainter>

#include <cmath>

MpiCommMatrixAxisBar::MpiCommMatrixAxisBar(GridHeatmapView *view, QWidget *parent)
    : QWidget(parent)
    , mView(view)
{
}

QPen MpiCommMatrixAxisBar::axisPen()
{
    return QPen(QBrush(EditorConfig::isDarkTheme() ? Qt::white : Qt::black), 2.0, Qt::SolidLine,
                Qt::SquareCap, Qt::BevelJoin);
}

int MpiCommMatrixAxisBar::getAdditionalCharSpace() const
{
    if (!mView)
        return 0;
    // The width follows the row count, not the highest rank, so 100 rows reserve three digits
    // although the last rank is 99.
    const int digits = QString::number(mView->getModelRowCount()).size();
    return digits * fontMetrics().horizontalAdvance(QLatin1Char('0'));
}

void MpiCommMatrixAxisBar::paintEvent(QPaintEvent *)
{
    if (!mView)
        return;
    QPainter painter(this);
    mPen = axisPen();
    painter.setPen(mPen);
    setLineCoordinates();
    painter.drawLine(mLine);
    setStartingValues();
    // An empty or zero-size view has no cells to label.
    if (!std::isfinite(mPixelsPerCell) || mPixelsPerCell <= 0)
        return;
    // mFirstPosition is the near edge of cell mFirstIndex. If half a cell fits before that edge,
    // the centre of the preceding cell is visible and comes first. At 40 pixels per cell and a
    // viewport starting at 2.25, the edge of cell 3 lies at 30, so the first centre is that of
    // cell 2, at 10.
    const double half = mPixelsPerCell * 0.5;
    if (mFirstPosition - half >= 0) {
        mFirstPosition -= half;
        --mFirstIndex;
    } else {
        mFirstPosition += half;
    }
    const double digit = painter.fontMetrics().horizontalAdvance(QLatin1Char('0'));
    // With digits 7 pixels wide and 5 pixels per cell, 21 / 5 rounds up to a step of 5. The clamp
    // below keeps the step at 1 or more, since it is used as a divisor, and within int for tiny
    // cells.
    const double step = std::ceil(3.0 * digit / mPixelsPerCell);
    mLabelStep = int(std::max(1.0, std::min(step, 1e9)));
    drawTicksAndLabels(painter);
}

QSize MpiCommMatrixVAxisBar::sizeHint() const
{
    return QSize(getAdditionalCharSpace() + 20, 0);
}

void MpiCommMatrixVAxisBar::setLineCoordinates()
{
    mLinePosition = width() - 5;
    mOffset = height() - mView->height();
    mLine = QLineF(mLinePosition, mOffset, mLinePosition, mOffset + mView->height());
}

void MpiCommMatrixVAxisBar::setStartingValues()
{
    const QRectF r = mView->getFullViewportRect();
    mPixelsPerCell = r.height() > 0 ? mView->height() / r.height() : 0;
    mFirstIndex = int(std::ceil(r.y()));
    mFirstPosition = (mFirstIndex - r.y()) * mPixelsPerCell;
}

void MpiCommMatrixVAxisBar::drawTicksAndLabels(QPainter &painter)
{
    const int rows = mView->getModelRowCount();
    const int end = mOffset + mView->height();
    double position = mFirstPosition;
    for (int i = mFirstIndex; i < rows && mOffset + position < end; ++i, position += mPixelsPerCell) {
        // Testing the rank itself keeps the same ranks labelled while the view scrolls. The
        // position advances in the loop header, so skipped ranks still take up their space.
        if (i < 0 || i % mLabelStep != 0)
            continue;
        const int y = int(std::round(mOffset + position));
        painter.drawLine(mLinePosition, y, mLinePosition - 5, y);
        const int right = mLinePosition - 10;
        painter.drawText(QRect(0, y - 50, right, 100), Qt::AlignRight | Qt::AlignVCenter | Qt::TextDontClip,
                         QString::number(i));
    }
}

QSize MpiCommMatrixHAxisBar::sizeHint() const
{
    return QSize(0, getAdditionalCharSpace() + 20);
}

void MpiCommMatrixHAxisBar::setLineCoordinates()
{
    mLinePosition = height() - 5;
    mOffset = width() - mView->width();
    mLine = QLineF(mOffset, mLinePosition, mOffset + mView->width(), mLinePosition);
}

void MpiCommMatrixHAxisBar::setStartingValues()
{
    const QRectF r = mView->getFullViewportRect();
    mPixelsPerCell = r.width() > 0 ? mView->width() / r.width() : 0;
    mFirstIndex = int(std::ceil(r.x()));
    mFirstPosition = (mFirstIndex - r.x()) * mPixelsPerCell;
}

void MpiCommMatrixHAxisBar::drawTicksAndLabels(QPainter &painter)
{
    const int rows = mView->getModelRowCount();
    const int end = mOffset + mView->width();
    const bool rotated = rows >= 100;
    double position = mFirstPosition;
    for (int i = mFirstIndex; i < rows && mOffset + position < end; ++i, position += mPixelsPerCell) {
        if (i < 0 || i % mLabelStep != 0)
            continue;
        const int x = int(std::round(mOffset + position));
        painter.drawLine(x, mLinePosition, x, mLinePosition - 5);
        const QString text = QString::number(i);
        const int bottom = mLinePosition - 6;
        if (!rotated) {
            painter.drawText(QRect(x - 50, 0, 100, bottom), Qt::AlignHCenter | Qt::AlignBottom | Qt::TextDontClip,
                             text);
        } else {
            // Turning by 270 degrees about the tick makes the text run upwards, centred on it.
            // Restoring the painter keeps the turn from adding up over the ranks.
            painter.save();
            painter.translate(x, bottom);
            painter.rotate(270);
            painter.drawText(QRect(0, -50, 1000, 100), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                             text);
            painter.restore();
        }
    }
}
