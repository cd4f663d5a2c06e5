// Links: strix-platform-kiv-util
// Switching between the thread's stack and a coroutine, and many coroutines
// alive at once.
//
// Usage: coroutine [switches] [alive]

#include "bench/cputime.h"
#include "platform/kiv-util/coroutine.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Yields the given number of times.
class Yielder : public Coroutine
{
public:
    explicit Yielder(long long yields) : m_yields(yields) {}
    ~Yielder() override { unwindStack(); }

protected:
    void run() override
    {
        for (long long i = 0; i < m_yields; ++i)
            Coroutine::yield();
    }

private:
    long long m_yields;
};

} // namespace

int main(int argc, char **argv)
{
    const long long switches = argc > 1 ? std::atoll(argv[1]) : 100000;
    const int alive = argc > 2 ? std::atoi(argv[2]) : 1000;

    // One switch in and one out per cont(); the count is of both.
    Yielder yielder(switches / 2);
    PhaseClock clock;
    for (long long i = 0; i <= switches / 2; ++i)
        yielder.cont();
    std::printf("%lld coroutine switches: %.2f ms, %.2f ms CPU (goal: under 100 ms for 100000)\n",
                switches, clock.wallMs(), clock.cpuMs());

    std::vector<std::unique_ptr<Yielder>> many;
    many.reserve(std::size_t(alive));
    clock.restart();
    for (int i = 0; i < alive; ++i) {
        many.push_back(std::make_unique<Yielder>(1));
        many.back()->cont();
    }
    int suspended = 0;
    for (const auto &coroutine : many)
        suspended += coroutine->status() == Coroutine::Suspended;
    for (const auto &coroutine : many)
        coroutine->cont();
    many.clear();
    std::printf("%d coroutines alive at once (%d suspended), started and finished: %.2f ms, "
                "%.2f ms CPU\n",
                alive, suspended, clock.wallMs(), clock.cpuMs());
    return suspended == alive ? 0 : 1;
}
