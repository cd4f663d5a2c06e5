/*
 * Paints the colour key as a column of boxes with a text to the right of each. Colours and texts
 * are two lists matched by index, and the text sizes are measured separately, before painting. A
 * paint works out how many middle entries to skip, draws upwards from the bottom, and records the
 * entries it drew.
 */
#include "profiler/analysis/gui/mpicommmatrixlegend.h"

#include "profiler/analysis/gui/mpicommmatrixaxisbar.h"
#include "profiler/analysis/mpicommheatmapmodel.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

MpiCommMatrixLegend::MpiCommMatrixLegend(QWidget *parent)
    : QWidget(parent)
{
}

// Stores the list without asking for a repaint, as does the setter for the texts.
void MpiCommMatrixLegend::setLegendColours(const QVector<QRgb> &colours)
{
    mColours = colours;
}

void MpiCommMatrixLegend::setBucketRangeStrings(const QVector<QString> &labels)
{
    mLabels = labels;
}

// Needs to run before the first paint and after a font change. Until then the sizes are 0, and no
// entry is skipped for lack of height.
void MpiCommMatrixLegend::calculateDrawingSizes()
{
    const QFontMetrics metrics = fontMetrics();
    mDigitWidth = metrics.horizontalAdvance(QLatin1Char('0'));
    mLineHeight = metrics.height();
    mRangeWidth = metrics.horizontalAdvance(MPI_COMM_MATRIX_MAX_RANGE_STRING_FORMAT);
}

QSize MpiCommMatrixLegend::sizeHint() const
{
    // At this width the bar comes out 50 - 20 = 30 wide. The height of 0 leaves the vertical size
    // to the layout.
    return QSize(mDigitWidth + mRangeWidth + 50, 0);
}

void MpiCommMatrixLegend::paintEvent(QPaintEvent *)
{
    // Cleared ahead of the early return, so a paint without colours or height reports no entries.
    mDrawn.clear();
    const int n = mColours.size();
    if (n == 0 || height() <= 0)
        return;
    QPainter painter(this);
    const QPen pen = MpiCommMatrixAxisBar::axisPen();
    painter.setPen(pen);
    const int W = width();
    const int H = height();
    // The two lowest entries and the top one are always kept; only those between are thinned.
    const int fixed = std::min(n, 3);
    const int rest = n - fixed;
    float box = float(H) / float(n);
    // Take 12 colours, height 120 and line height 16: boxes of 10 are too low, so step is int(2.6)
    // = 2. Then 9 / 2 + 3 = 7 boxes of about 17 remain, and entries 0, 1, 2, 4, 6, 8 and 11 are
    // drawn.
    int step = int(float(mLineHeight) / box + 1);
    if (step >= 2) {
        const int t = int(float(mLineHeight) / (float(H) / float(rest / step + fixed)) + 1);
        if (t > 1)
            step = t + 1;
        box = float(H) / float(rest / step + fixed);
    }
    step = std::max(step, 1);
    const double barWidth = std::max(0, W - 20 - mDigitWidth - mRangeWidth);
    // Leaves a gap of one digit's width between the bar and the text.
    const int labelX = W - 10 - mRangeWidth;
    // A colour without a matching text gets an empty one instead of an index out of range.
    const auto label = [&](int entry) { return entry < mLabels.size() ? mLabels.at(entry) : QString(); };
    const auto drawBox = [&](int entry, double top, double boxHeight) {
        const QRectF rect(10, top, barWidth, boxHeight);
        painter.setBrush(QColor::fromRgba(mColours.at(entry)));
        painter.drawRect(rect);
        painter.drawText(QRectF(labelX, top, mRangeWidth, boxHeight),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, label(entry));
        mDrawn.append(entry);
    };
    int position = 1;
    for (int entry = 0; entry <= fixed - 2; ++entry, ++position)
        drawBox(entry, H - position * double(box), box);
    const int middle = rest / step;
    for (int k = 0; k < middle; ++k, ++position) {
        const int entry = fixed - 1 + k * step;
        if (entry >= n - 1)
            break;
        drawBox(entry, H - position * double(box), box);
    }
    if (n >= 1)
        drawBox(n - 1, 0, std::trunc(box));
    // Without clearing the brush, the frame would be filled with the last colour and hide the
    // boxes.
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(10, 1, std::trunc(barWidth), H - 2));
}
