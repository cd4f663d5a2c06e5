// Filling the replacement variables of an array expression for every
// element of a large slice.
//
// Usage: arrayexpressions [rows] [columns]

#include "common/utils/regexputils.h"

#include <QElapsedTimer>

#include <cstdio>
#include <ctime>
#include <cstdlib>

// Times a single call of fillExpressions() that expands one template over two index ranges,
// reading wall and CPU clocks around it; the exit code is 1 if nothing was produced.
int main(int argc, char **argv)
{
    const long long rows = argc > 1 ? std::atoll(argv[1]) : 1000;
    const long long columns = argc > 2 ? std::atoll(argv[2]) : 1000;

    QStringList out;
    QElapsedTimer timer;
    timer.start();
    const std::clock_t cpuStart = std::clock();
    // Both bounds are inclusive, hence the minus one: 0 to 999 on each axis gives 1000 * 1000 =
    // 1,000,000 strings.
    RegExpUtils::fillExpressions(out, {QStringLiteral("grid[$i][$j].value")},
                                 {QStringLiteral("i"), QStringLiteral("j")}, {0, 0},
                                 {rows - 1, columns - 1});
    const double ms = timer.nsecsElapsed() / 1e6;
    const double cpuMs = 1000.0 * double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    std::printf("fillExpressions with %d results: %.1f ms, %.1f ms CPU "
                "(goal: under 1000 ms for 1000000)\n",
                int(out.size()), ms, cpuMs);
    return out.isEmpty() ? 1 : 0;
}
