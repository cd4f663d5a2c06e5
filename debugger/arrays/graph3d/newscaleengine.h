#pragma once

#include <vector>

// The "nice" limits and ticks of one axis of the 3D graph: the lower limit
// rounded down to 1, 2 or 5 times a power of ten, a step of one significant
// digit, and ticks from the lower limit up to the first that reaches the
// maximum. All arithmetic is in float, as the graph's coordinates are.
class NewScaleEngine
{
public:
    // ticks is the wanted number of intervals; integral asks for whole steps
    // and a lower limit of at least 0 (the index axes).
    NewScaleEngine(float min, float max, int ticks, bool integral);

    float minimum() const { return m_min; }
    float maximum() const { return m_max; }
    const std::vector<float> &ticks() const { return m_ticks; }

    // The largest (up false) or smallest (up true) value of the form 1, 2 or
    // 5 times a power of ten on that side of x.
    static float rebase(float x, bool up);
    // x to one significant digit, towards +infinity (up) or -infinity.
    static float round(float x, bool up);

private:
    float m_min = 0;
    float m_max = 0;
    std::vector<float> m_ticks;
};
