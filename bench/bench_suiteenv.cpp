// Cost of a suite setting lookup whose cache is valid, the case of settings
// read in frequently run code.
//
// Usage: suiteenv [lookups]

#include "common/utils/suiteenv.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

// Sets two environment variables, then times the integer, flag and text lookups in separate loops
// of equal length and prints the mean nanoseconds per call. The variables are set before the first
// lookup, and the lookups name them without the STRIX_ prefix.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const long count = argc > 1 ? std::atol(argv[1]) : 10000000L;
    qputenv("STRIX_BENCH_SETTING", "12");
    qputenv("STRIX_BENCH_TEXT", "some text");

    // Collects every result so that the loops have a use; a total of 0 at the end makes the run
    // fail.
    long sum = 0;
    QElapsedTimer timer;
    timer.start();
    for (long i = 0; i < count; ++i)
        sum += suiteEnvInt("BENCH_SETTING", 0);
    const double intNs = double(timer.nsecsElapsed()) / count;

    timer.restart();
    for (long i = 0; i < count; ++i)
        sum += suiteEnvFlag("BENCH_SETTING") ? 1 : 0;
    const double flagNs = double(timer.nsecsElapsed()) / count;

    timer.restart();
    for (long i = 0; i < count; ++i)
        sum += suiteEnvText("BENCH_TEXT").size();
    const double textNs = double(timer.nsecsElapsed()) / count;

    std::printf("cached integer lookup: %.1f ns\n", intNs);
    std::printf("cached flag lookup:    %.1f ns\n", flagNs);
    std::printf("cached text lookup:    %.1f ns (goal: under 100 ns)\n", textNs);
    return sum == 0 ? 1 : 0;
}
