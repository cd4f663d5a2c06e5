// Started by tst_stacklimit with a chosen stack limit: reports how often it
// started, the limits it runs with, what a child of it sees and, with the
// argument "deep", that it can use 12 MiB of stack.
#include "common/utils/stacklimit.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/resource.h>

namespace {

__attribute__((noinline)) int recurse(int depth)
{
    volatile char frame[64 * 1024];
    frame[0] = char(depth);
    frame[sizeof frame - 1] = char(depth);
    if (depth == 0)
        return frame[0];
    return recurse(depth - 1) + frame[sizeof frame - 1];
}

} // namespace

int main(int argc, char **argv)
{
    // Printed by every image of the program, before and after a restart.
    std::printf("start\n");
    std::fflush(stdout);

    fixStackLimit(argc, argv);

    struct rlimit limits;
    getrlimit(RLIMIT_STACK, &limits);
    if (limits.rlim_cur == RLIM_INFINITY)
        std::printf("soft=unlimited\n");
    else
        std::printf("soft=%llu\n", static_cast<unsigned long long>(limits.rlim_cur));
    const char *old = std::getenv("STRIX_OLD_STACK_LIMIT");
    std::printf("env=%s\n", old ? old : "unset");
    std::printf("args=");
    bool deep = false;
    for (int i = 1; i < argc; ++i) {
        std::printf("%s|", argv[i]);
        deep = deep || std::strcmp(argv[i], "deep") == 0;
    }
    std::printf("\n");
    std::fflush(stdout);

    if (deep) {
        // 190 frames of 64 KiB: about 12 MiB.
        std::printf("deep=%d\n", recurse(190) != -1 ? 1 : 0);
        std::fflush(stdout);
    }

    QCoreApplication app(argc, argv);
    QProcess child;
    child.start(QStringLiteral("sh"),
                {QStringLiteral("-c"),
                 QStringLiteral("echo \"child=$(ulimit -s) ${STRIX_OLD_STACK_LIMIT-unset}\"")});
    child.waitForFinished();
    std::printf("%s", child.readAllStandardOutput().constData());
    return 0;
}
