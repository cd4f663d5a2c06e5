// Cost of a proxy's call through the in-process portal, and of a query
// whose answer the proxy keeps (no portal call at all).
//
// Usage: proxycall [calls]

#include "common/launch/portalutils.h"
#include "common/launch/testobject.h"
#include "common/portal/localportal.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

namespace {

// Counts the calls that reach it and answers every one.
class CountingPortal : public LocalPortal
{
public:
    long calls = 0;

protected:
    bool invokeSlot(int id, const QLatin1String &slot, bool async, QGenericReturnArgument r,
                    const QGenericArgument *args) override
    {
        ++calls;
        return LocalPortal::invokeSlot(id, slot, async, r, args);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const long count = argc > 1 ? std::atol(argv[1]) : 200000L;
    CountingPortal portal;
    TestObject test(&portal, nullptr);
    if (test.objectId() < 0) {
        std::printf("the test object cannot be created\n");
        return 1;
    }

    long sum = 0;
    QElapsedTimer timer;
    timer.start();
    for (long i = 0; i < count; ++i)
        sum += test.getTestString().value().size();
    const double queryUs = double(timer.nsecsElapsed()) / count / 1000.0;

    timer.restart();
    for (long i = 0; i < count; ++i)
        sum += test.testMethod1('a', 'b', 'c') ? 1 : 0;
    const double commandUs = double(timer.nsecsElapsed()) / count / 1000.0;

    // A kept answer: the first call fills it (or fails); the rest ask nobody.
    PortalUtils utils(&portal, nullptr);
    const bool cached = utils.getSystemInfo().isValid();
    const long callsBefore = portal.calls;
    double cachedNs = 0;
    if (cached) {
        timer.restart();
        for (long i = 0; i < count; ++i)
            sum += utils.getSystemInfo().isValid() ? 1 : 0;
        cachedNs = double(timer.nsecsElapsed()) / count;
    }

    std::printf("query through the in-process portal:   %.2f us (goal: under 5 us)\n", queryUs);
    std::printf("command through the in-process portal: %.2f us (goal: under 5 us)\n", commandUs);
    if (cached)
        std::printf("kept answer: %.1f ns, %ld portal calls for %ld asks (goal: 0)\n", cachedNs,
                    portal.calls - callsBefore, count);
    else
        std::printf("kept answer: not measured, the host's utilities do not answer "
                    "getSystemInfo\n");
    return sum == 0 ? 1 : 0;
}
