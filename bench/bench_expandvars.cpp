// Cost of expanding the short texts users type into paths and commands
// ("$HOME/bin", "${SCRATCH}/run") with a realistic environment: a few
// hundred variables set. The goal is 1,000,000 expansions a second with 200
// variables.
//
// Usage: expandvars [variables] [expansions]

#include "common/utils/expandvars.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

extern char **environ;

namespace {

int environmentSize()
{
    int n = 0;
    for (char **entry = environ; entry && *entry; ++entry)
        ++n;
    return n;
}

// Expansions per second of the text; the sum of the result sizes keeps the
// work from being optimised away.
double rate(const QString &text, long expansions, long *sum)
{
    QElapsedTimer timer;
    timer.start();
    for (long i = 0; i < expansions; ++i)
        *sum += expandVars(text).size();
    return double(expansions) / (double(timer.nsecsElapsed()) / 1e9);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int wanted = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const long expansions = argc > 2 ? std::max(1L, std::atol(argv[2])) : 1000000L;

    // Fill the environment up to the wanted number of variables; the ones
    // the texts name come last, where a search finds them latest.
    int added = 0;
    while (environmentSize() < wanted - 2) {
        const QByteArray name = "STRIX_BENCH_FILL_" + QByteArray::number(added);
        qputenv(name.constData(), "/opt/fill/value");
        ++added;
    }
    qputenv("STRIX_BENCH_ROOT", "/opt/strix");
    qputenv("STRIX_BENCH_SCRATCH", "/scratch/user");
    const int variables = environmentSize();

    struct Case
    {
        const char *label;
        QString text;
    };
    const Case cases[] = {
        {"one $NAME reference:  ", QStringLiteral("$STRIX_BENCH_ROOT/bin")},
        {"one ${NAME} reference:", QStringLiteral("${STRIX_BENCH_SCRATCH}/run")},
        {"two references:       ", QStringLiteral("$STRIX_BENCH_ROOT/lib:${STRIX_BENCH_SCRATCH}")},
        {"unset reference:      ", QStringLiteral("$STRIX_BENCH_UNSET/x")},
        {"no reference:         ", QStringLiteral("/usr/local/bin/tool")},
    };

    long sum = 0;
    std::printf("%d environment variables, %ld expansions each\n", variables, expansions);
    for (const Case &c : cases) {
        const double perSecond = rate(c.text, expansions, &sum);
        std::printf("%s %10.0f expansions/s%s\n", c.label, perSecond,
                    &c == &cases[0] ? "  goal: at least 1000000/s" : "");
    }
    return sum == 0 ? 1 : 0;
}
