/*
 * Picks an axis's limits and tick positions from a value range. The constructor rounds the minimum
 * down with rebase, gets the step from round, then adds ticks until one reaches the maximum or the
 * count runs out.
 */
#include "debugger/arrays/graph3d/newscaleengine.h"

#include <cmath>

namespace {

const float ln10 = 2.30258512f;

float powerOfTen(float v)
{
    return std::exp(std::floor(std::log(std::fabs(v)) / ln10) * ln10);
}

} // namespace

float NewScaleEngine::rebase(float x, bool up)
{
    if (x == 0)
        return 0;
    const float p = powerOfTen(x);
    const float m = std::fabs(x) / p;
    float factor;
    // The magnitude shrinks when rounding towards zero and grows otherwise: 3 down gives 2, while
    // -3 down gives -5.
    if ((x > 0 && !up) || (x < 0 && up))
        factor = m >= 5 ? 5 : (m >= 2 ? 2 : 1);
    else
        factor = m <= 2 ? 2 : (m <= 5 ? 5 : 10);
    return x < 0 ? -p * factor : p * factor;
}

float NewScaleEngine::round(float x, bool up)
{
    if (x == 0)
        return 0;
    const float p = powerOfTen(x);
    const float m = std::fabs(x) / p;
    float mantissa;
    if (x > 0)
        mantissa = up ? std::ceil(m) : std::floor(m);
    else
        mantissa = up ? std::floor(m) : std::ceil(m);
    return x < 0 ? -p * mantissa : p * mantissa;
}

// With 3, 47 and 5 ticks, not integral, the lower limit is 2, the step 45 / 5 = 9 and the ticks 2,
// 11, 20, 29, 38 and 47.
NewScaleEngine::NewScaleEngine(float min, float max, int ticks, bool integral)
{
    float lo = rebase(min, false);
    if (integral && lo < 0)
        lo = 0;
    float step = (max == lo) ? 0 : round((max - lo) / ticks, true);
    if (integral && step < 1)
        step = 1;
    int n = ticks;
    if (integral) {
        const float range = max - min;
        if (range == 0 && n > 0) {
            n = 0;
        } else {
            const float r = round(range, true);
            // A range beyond int would overflow the conversion; such a
            // count is never below n anyway.
            if (r < static_cast<float>(n))
                n = static_cast<int>(r);
        }
    }
    m_min = lo;
    if (!std::isfinite(step)) {
        // A span beyond the float range (values of +-infinity, stored as
        // the largest float): no ticks, and the limits as given.
        m_max = max;
        return;
    }
    m_max = lo + n * step;
    if (n < 0)
        return;
    m_ticks.reserve(static_cast<size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const float tick = lo + i * step;
        // Ends the ticks early when fewer suffice: for 0, 9 and 4 ticks the step is 3, and 12
        // fails 12 < 9 + 3, so m_max ends at 9.
        if (!(tick < max + step))
            break;
        m_ticks.push_back(tick);
        m_max = tick;
    }
}
