// In-process portal calls: a trivial method of an Impl object called by
// name through LocalPortal::invoke, with and without a result. The goal is
// well under 5 microseconds a call.
//
// Usage: portalinvoke [calls]

#include "common/portal/localportal.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

// Creates one object through the portal and times three loops of equal length against its id:
// three char arguments, no arguments, and a QString result. The figures are only printed, so the
// exit status tells of a missing object or a failed call in the first loop, not of slowness.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int calls = argc > 1 ? std::atoi(argv[1]) : 1000000;
    LocalPortal portal;
    const int id = portal.createObject(QStringLiteral("TestObjectImpl"), nullptr);
    if (id < 0) {
        std::fprintf(stderr, "no test object\n");
        return 1;
    }

    QElapsedTimer timer;
    timer.start();
    const char a = 'a';
    for (int i = 0; i < calls; ++i) {
        if (!portal.invoke(id, QLatin1String("testMethod1"), false, Q_ARG(char, a), Q_ARG(char, a),
                           Q_ARG(char, a))) {
            std::fprintf(stderr, "call failed\n");
            return 1;
        }
    }
    // Nanoseconds to microseconds, then per call: 2,000,000,000 ns over 1,000,000 calls gives 2.0.
    const double plain = double(timer.nsecsElapsed()) / 1e3 / calls;

    timer.restart();
    for (int i = 0; i < calls; ++i)
        portal.invoke(id, QLatin1String("canIHaveStringPlease"), false);
    const double relayed = double(timer.nsecsElapsed()) / 1e3 / calls;

    timer.restart();
    // One string takes the result of every call, so the loop does not construct a new one each
    // time.
    QString text;
    for (int i = 0; i < calls; ++i)
        portal.invoke(id, QLatin1String("getTestString"), Q_RETURN_ARG(QString, text));
    const double returning = double(timer.nsecsElapsed()) / 1e3 / calls;

    // Printed after the last loop, so that output is in none of the timings; the relayed figure
    // was measured second but comes last.
    std::printf("invoke of a trivial method (three char arguments): %.3f us/call\n", plain);
    std::printf("invoke with a QString result:                      %.3f us/call\n", returning);
    std::printf("invoke whose method emits one relayed signal:      %.3f us/call\n", relayed);
    return 0;
}
