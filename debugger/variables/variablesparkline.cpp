#include "variablesparkline.h"

#include "debugger/values/variableranges.h"

#include <QPainter>
#include <QVector>

#include <cmath>

const int VariableSparkline::Width = VariableRanges::NUM_RANGES + 2;
const int VariableSparkline::Height = VariableRanges::NUM_RANGES * 9 / 16;

namespace {

// Where values sit in the picture, from row 0 at the bottom to row top. The
// scale is taken from the finite bounds only: a bucket that reaches an
// infinity has its own rule, and with an infinite minimum the plain scale
// would be 0 and a finite value's level infinity times 0.
class Levels
{
public:
    Levels(const QVector<const VariableRange *> &buckets, int top) : m_top(top)
    {
        double lowest = std::numeric_limits<double>::infinity();
        double highest = -lowest;
        for (const VariableRange *bucket : buckets) {
            if (!bucket->minMaxSet)
                continue;
            for (const double bound : {bucket->min, bucket->max}) {
                if (std::isfinite(bound)) {
                    lowest = std::min(lowest, bound);
                    highest = std::max(highest, bound);
                }
            }
        }
        m_min = lowest;
        if (highest > lowest) {
            // Halved when the span itself overflows (from -DBL_MAX to DBL_MAX).
            m_halved = !std::isfinite(highest - lowest);
            m_scale = m_halved ? top / (highest / 2 - lowest / 2) : top / (highest - lowest);
        }
    }

    // The level of a bound, truncated toward zero; infinities go to the
    // edges, anything the scale cannot place to the middle.
    int of(double value) const
    {
        if (value == std::numeric_limits<double>::infinity())
            return m_top;
        if (value == -std::numeric_limits<double>::infinity())
            return 0;
        if (m_scale == 0 || std::isnan(value))
            return m_top / 2;
        const double level = m_halved ? (value / 2 - m_min / 2) * m_scale : (value - m_min) * m_scale;
        return int(std::clamp(level, 0.0, double(m_top)));
    }

private:
    int m_top;
    double m_min = 0;
    double m_scale = 0;
    bool m_halved = false;
};

} // namespace

VariableSparkline::VariableSparkline() : QPixmap(Width, Height)
{
    fill(Qt::transparent);
}

VariableSparkline::VariableSparkline(const VariableRanges &ranges) : QPixmap(Width, Height)
{
    fill(QColor(240, 240, 240));
    QVector<const VariableRange *> kept;
    kept.reserve(ranges.ranges.size());
    for (const VariableRange &bucket : ranges.ranges) {
        if (bucket.minMaxSet || bucket.errors)
            kept.append(&bucket);
    }
    if (kept.isEmpty())
        return;

    const int top = Height - 1;
    const int mid = top / 2;
    const QPair<double, double> minMax = ranges.minMax();
    const bool allEqual = minMax.first == minMax.second;
    const Levels levels(kept, top);
    const double inf = std::numeric_limits<double>::infinity();

    QPainter painter(this);
    const int columns = Width - 2;
    for (int x = 1; x <= columns; ++x) {
        const VariableRange &bucket = *kept.at((x - 1) * kept.size() / columns);
        int bottom = mid;
        int upper = mid;
        if (bucket.minMaxSet && !allEqual) {
            if (bucket.min == -inf) {
                bottom = 0;
                upper = bucket.max == inf ? top : 0;
            } else if (bucket.max == inf) {
                bottom = upper = top;
            } else {
                bottom = levels.of(bucket.min);
                upper = levels.of(bucket.max);
            }
        }
        painter.setPen(QPen(bucket.errors ? Qt::red : Qt::black, 1));
        painter.drawLine(x, top - bottom, x, top - upper);
    }
}
