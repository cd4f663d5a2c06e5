// Reading the symbol table of a large program: lines of `nm -p` output
// examined for parallel runtimes, GPU models and OpenMP. The goal is
// 1,000,000 lines in under 500 ms.
//
// Usage: nmparse [lines]

#include "common/portal/probeapplicationproperties.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const char *const samples[] = {
        "0000000000401130 T _ZN5solver7iterateERKSt6vectorIdSaIdEEi",
        "                 U memcpy@GLIBC_2.14",
        "0000000000602010 D data_start",
        "                 U MPI_Send",
        "0000000000401000 t deregister_tm_clones",
        "                 w __gmon_start__",
        "                 U GOMP_parallel",
        "0000000000603000 b completed.0",
    };
    QString output;
    output.reserve(lines * 48);
    for (int i = 0; i < lines; ++i)
        output += QLatin1String(samples[i % 8]) + QLatin1Char('\n');
    output += QLatin1String("                 U MPI_Init\n");

    QElapsedTimer timer;
    timer.start();
    ApplicationProperties properties;
    QTextStream stream(&output);
    ProbeApplicationProperties::parseNmOutput(properties, stream, nullptr, 3000);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (!properties.isMpi || !properties.isOpenMp) {
        std::fprintf(stderr, "the symbols were not recognised\n");
        return 1;
    }
    std::printf("%d lines of nm output: %.1f ms\n", lines + 1, ms);
    return 0;
}
