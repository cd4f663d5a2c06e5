// The source scanners over large inputs: time and peak memory of each
// program at a small and a large size, to show that reading is fast and that
// memory stays flat as the input grows.
//
// Usage: scanners [megabytes] [libexec directory]
// (the directory defaults to ../libexec beside this program)

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

struct Kind
{
    const char *program;
    const char *unit; // repeated to the wanted size
};

const Kind kinds[] = {
    {"cxx-blockscan", "int main(int argc, char **argv) {\n  for (int i = 0; i < n; i++) {\n"
                      "    if (p->x > 0) { s.y = f(a, \"str\"); } // note\n  }\n"
                      "  /* comment */ return 0;\n}\n"},
    {"cxx-namescan", "int main(int argc, char **argv) {\n  for (int i = 0; i < n; i++) {\n"
                     "    if (p->x > 0) { s.y = f(a, \"str\"); } // note\n  }\n"
                     "  /* comment */ return 0;\n}\n"},
    {"f77-blockscan", "C comment\n      SUBROUTINE S(N)\n      DO I = 1, N\n      IF (X .GT. 0) THEN\n"
                      "      Y = FUNC(I) + 1.0E2\n      END IF\n      END DO\n      END\n"},
    {"f77-namescan", "C comment\n      SUBROUTINE S(N)\n      DO I = 1, N\n      IF (X .GT. 0) THEN\n"
                     "      Y = FUNC(I) + 1.0E2\n      END IF\n      END DO\n      END\n"},
    {"f90-blockscan", "subroutine s(n)\n  do i = 1, n\n    if (p%x > 0) then\n      y = f(i) + 1.5e3 ! c\n"
                      "    end if\n  end do\nend subroutine s\n"},
    {"f90-namescan", "subroutine s(n)\n  do i = 1, n\n    if (p%x > 0) then\n      y = f(i) + 1.5e3 ! c\n"
                     "    end if\n  end do\nend subroutine s\n"},
    {"py-namescan", "def f(self, x):\n    y = self.value + x  # note\n"
                    "    print(f'{y} and {self.z}')\n    return os.path.join(y)\n"},
};

// Peak resident size of a running process in KB, from /proc: "VmHWM" belongs
// to the program's own image, unlike ru_maxrss, which keeps the size of the
// spawning process across exec.
long peakKb(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Runs the program with the input written into its standard input through a
// pipe; once it has read everything and waits for more, its peak memory is
// taken, then the pipe is closed. Returns false when it could not run or did
// not exit with 0.
bool run(const QByteArray &program, const QByteArray &input, double *ms, long *peak)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char *const argv[] = {const_cast<char *>(program.constData()), nullptr};
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int error = posix_spawn(&pid, program.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    if (error != 0) {
        close(fds[1]);
        return false;
    }
    bool written = true;
    for (qint64 done = 0; done < input.size();) {
        const ssize_t n = write(fds[1], input.constData() + done, size_t(input.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            written = false;
            break;
        }
        done += n;
    }
    // The pipe drained means the scanner has read all the input.
    int pending = 0;
    while (written && ioctl(fds[1], FIONREAD, &pending) == 0 && pending > 0)
        usleep(1000);
    *ms = timer.nsecsElapsed() / 1e6;
    usleep(20000);
    *peak = peakKb(pid);
    close(fds[1]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return false;
    return written && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

QByteArray makeInput(const char *unit, qint64 bytes)
{
    const QByteArray chunk(unit);
    QByteArray input;
    input.reserve(int(bytes + chunk.size()));
    while (input.size() < bytes)
        input += chunk;
    return input;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::signal(SIGPIPE, SIG_IGN);
    const int megabytes = argc > 1 ? std::atoi(argv[1]) : 10;
    const QDir libexec(argc > 2 ? QString::fromLocal8Bit(argv[2])
                                : QCoreApplication::applicationDirPath() + QLatin1String("/../libexec"));

    std::printf("%-14s %10s %10s %12s %12s\n", "scanner", "1 MB ms", "1 MB KB",
                qPrintable(QStringLiteral("%1 MB ms").arg(megabytes)),
                qPrintable(QStringLiteral("%1 MB KB").arg(megabytes)));
    int failures = 0;
    for (const Kind &kind : kinds) {
        const QByteArray small = makeInput(kind.unit, 1 << 20);
        const QByteArray large = makeInput(kind.unit, qint64(megabytes) << 20);
        const QByteArray program = QFile::encodeName(libexec.filePath(QString::fromLatin1(kind.program)));
        double smallMs = 0, largeMs = 0;
        long smallKb = 0, largeKb = 0;
        if (!run(program, small, &smallMs, &smallKb) || !run(program, large, &largeMs, &largeKb)) {
            std::printf("%-14s failed to run %s\n", kind.program, program.constData());
            ++failures;
            continue;
        }
        std::printf("%-14s %10.1f %10ld %12.1f %12ld\n", kind.program, smallMs, smallKb, largeMs, largeKb);
    }
    return failures ? 1 : 0;
}
