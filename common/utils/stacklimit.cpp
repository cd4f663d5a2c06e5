#include "stacklimit.h"

#include "common/utils/selfexe.h"
#include "common/utils/suiteenv.h"
#include "common/utils/syscalls.h"

#include <QByteArray>
#include <QFile>

#include <alloca.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr rlim_t smallestAccepted = 8 * 1024 * 1024;
constexpr rlim_t largestAccepted = 64 * 1024 * 1024;
constexpr rlim_t wantedLimit = 16 * 1024 * 1024;
// Room left for what the kernel puts above the stack pointer and for the
// frames of this file.
constexpr uintptr_t growthMargin = 256 * 1024;

const char oldLimitVariable[] = "STRIX_OLD_STACK_LIMIT";

// The upper end of the main thread's stack mapping, or 0.
uintptr_t mainStackTop()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        if (!line.endsWith("[stack]"))
            continue;
        const int dash = line.indexOf('-');
        const int blank = line.indexOf(' ');
        if (dash < 0 || blank < dash)
            return 0;
        bool ok = false;
        const qulonglong top = line.mid(dash + 1, blank - dash - 1).toULongLong(&ok, 16);
        return ok ? uintptr_t(top) : 0;
    }
    return 0;
}

// Reads one byte of every page of a block below the current frame. Each read
// grows the stack mapping by a page (mapping the shared zero page, so the
// memory costs nothing); a mapping once grown stays, whatever the limit.
__attribute__((noinline)) void touchStackBelow(size_t bytes)
{
    volatile char *block = static_cast<volatile char *>(alloca(bytes));
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    for (size_t offset = bytes; offset > page; offset -= page)
        (void)block[offset - 1];
    (void)block[0];
}

// The main thread's stack grows only up to the soft limit in force when it
// grows, so the restarted program claims its 16 MiB now, before it gives the
// old limit back for the processes it will start.
void growMainStack(rlim_t softLimit)
{
    const uintptr_t target = uintptr_t(softLimit < wantedLimit ? softLimit : wantedLimit);
    const uintptr_t top = mainStackTop();
    char here;
    const uintptr_t current = uintptr_t(&here);
    if (top == 0 || current > top)
        return;
    const uintptr_t used = top - current;
    if (used + growthMargin >= target)
        return;
    touchStackBelow(size_t(target - used - growthMargin));
}

bool parseLimit(const QByteArray &text, rlim_t *limit)
{
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, 10);
    if (ok)
        *limit = rlim_t(value);
    return ok;
}

} // namespace

void fixStackLimit(int argc, char **argv)
{
    if (suiteEnvFlag("IGNORE_STACK_LIMIT"))
        return;

    struct rlimit limits;
    if (getrlimit(RLIMIT_STACK, &limits) != 0) {
        perror("getrlimit");
        return;
    }

    if (const char *oldText = getenv(oldLimitVariable)) {
        // This is the restarted program: the variable must not reach the
        // programs it starts.
        const QByteArray text(oldText);
        sc_unsetenv(oldLimitVariable);
        rlim_t oldLimit;
        if (!parseLimit(text, &oldLimit))
            return;
        growMainStack(limits.rlim_cur);
        limits.rlim_cur = oldLimit;
        if (setrlimit(RLIMIT_STACK, &limits) != 0)
            perror("setrlimit");
        return;
    }

    if (limits.rlim_cur == RLIM_INFINITY
        || (limits.rlim_cur >= smallestAccepted && limits.rlim_cur <= largestAccepted))
        return;

    sc_setenv(oldLimitVariable, QByteArray::number(qulonglong(limits.rlim_cur)).constData(), true);
    limits.rlim_cur = wantedLimit;
    if (setrlimit(RLIMIT_STACK, &limits) != 0) {
        perror("setrlimit");
        sc_unsetenv(oldLimitVariable);
        return;
    }

    const QString program = programToRestart(argc, argv);
    if (program.isEmpty()) {
        sc_unsetenv(oldLimitVariable);
        return;
    }

    std::vector<char *> arguments(argv, argv + argc);
    arguments.push_back(nullptr);
    sc_execv(QFile::encodeName(program).constData(), arguments.data());
    perror("execv");
    sc_unsetenv(oldLimitVariable);
}
