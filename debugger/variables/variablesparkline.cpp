#include "variablesparkline.h"

#include "debugger/values/variableranges.h"

#include <QPainter>

#include <cmath>

const int VariableSparkline::Width = VariableRanges::NUM_RANGES + 2;
const int VariableSparkline::Height = VariableRanges::NUM_RANGES * 9 / 16;

VariableSparkline::VariableSparkline()
    : QPixmap(Width, Height)
{
    fill(Qt::transparent);
}

VariableSparkline::VariableSparkline(const VariableRanges &ranges)
    : QPixmap(Width, Height)
{
    fill(QColor(240, 240, 240));

    QVector<const VariableRange *> kept;
    kept.reserve(ranges.ranges.size());
    for (const VariableRange &range : ranges.ranges) {
        if (range.minMaxSet || range.errors)
            kept.append(&range);
    }
    const int count = kept.size();
    if (count == 0)
        return;

    const int h = Height - 1;
    const int mid = h / 2;
    const QPair<double, double> minMax = ranges.minMax();
    const double min = minMax.first;
    const double max = minMax.second;
    const double scale = h / (max - min);
    // Levels of a bucket that hold no finite range are clamped to the
    // picture, so that a stray huge value cannot draw outside it.
    auto level = [h](double value) {
        if (!std::isfinite(value))
            return value > 0 ? h : 0;
        return int(qBound(0.0, value, double(h)));
    };

    QPainter painter(this);
    const int columns = Width - 2;
    for (int x = 1; x <= columns; ++x) {
        const VariableRange &range = *kept[(x - 1) * count / columns];
        int f = mid;
        int e = mid;
        if (range.minMaxSet && min != max) {
            if (std::isinf(range.min) && range.min < 0) {
                f = 0;
                e = std::isinf(range.max) && range.max > 0 ? h : 0;
            } else if (std::isinf(range.max) && range.max > 0) {
                f = e = h;
            } else {
                f = level((range.min - min) * scale);
                e = level((range.max - min) * scale);
            }
        }
        painter.setPen(QPen(range.errors ? Qt::red : Qt::black, 1));
        painter.drawLine(x, h - f, x, h - e);
    }
}
