/*
 * Starts a program with its output going into two pipes, gathers both while it runs, and reports
 * how it ended. runProgram prepares arguments, pipes and signal state, collect then reads until
 * the program has been reaped or the time is up, and killAndReap takes over in the second case.
 * Both pipes are read in the same loop, since a program blocked on a full pipe would never end.
 * The end is taken from the process itself, not from the pipes, which a child of the program may
 * hold open longer.
 */
#include "programrun.h"

#include <QDeadlineTimer>
#include <QFile>

#include <climits>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace version_control::system_common {

namespace {

// How long one wait lasts where the kernel cannot tell us that the
// program ended (no pidfd).
constexpr int exitCheckMs = 5;

// A file descriptor, closed with its owner.
class Descriptor
{
public:
    Descriptor() = default;
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return m_fd; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

// Close-on-exec keeps the pipe ends out of programs started meanwhile by other threads; the copies
// made by dup2 in the child do not have the flag. Only the read end is non-blocking, so the
// program sees ordinary blocking output. On failure the ends already made are closed by their
// owners.
bool makePipe(Descriptor &readEnd, Descriptor &writeEnd)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    readEnd.reset(fds[0]);
    writeEnd.reset(fds[1]);
    return ::fcntl(fds[0], F_SETFL, O_NONBLOCK) == 0;
}

// Appends what can be read now; false once the pipe is at its end.
bool drain(int fd, QByteArray &into)
{
    // Relies on a non-blocking descriptor: the loop stops when the read reports EAGAIN, where a
    // blocking one would hang. A read error other than EINTR or EAGAIN counts as the end of the
    // pipe.
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, int(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

// Reaps the program if it has ended and records how.
bool reaped(pid_t pid, ProgramRun &run, bool block)
{
    for (;;) {
        int status = 0;
        const pid_t result = ::waitpid(pid, &status, block ? 0 : WNOHANG);
        if (result < 0 && errno == EINTR)
            continue;
        if (result == 0)
            return false;
        // Reaped by someone else: it has ended, how is unknown.
        if (result < 0)
            return true;
        // For a program ended by a signal there is no exit code; 0 is stored, so exitCode means
        // something only with normalExit.
        run.normalExit = WIFEXITED(status);
        run.exitCode = run.normalExit ? WEXITSTATUS(status) : 0;
        return true;
    }
}

// Gives poll its time-out in milliseconds, -1 for no limit. Without a pidfd, no limit or 2000 ms
// left both become 5, while 3 ms left stays 3; with one, the whole remaining time is used.
int pollTimeout(const QDeadlineTimer &deadline, bool canSeeExit)
{
    int wait = deadline.isForever() ? -1 : int(qMin<qint64>(deadline.remainingTime(), INT_MAX));
    if (!canSeeExit && (wait < 0 || wait > exitCheckMs))
        wait = exitCheckMs;
    return wait;
}

// Waits for the program's end up to the deadline, reading its output.
void collect(pid_t pid, int exitFd, int outFd, int errFd, const QDeadlineTimer &deadline,
             ProgramRun &run)
{
    bool outOpen = true;
    bool errOpen = true;
    for (;;) {
        pollfd fds[3];
        nfds_t count = 0;
        // A pipe at its end is left out: poll would report it at once every time, and the loop
        // would spin.
        if (outOpen)
            fds[count++] = {outFd, POLLIN, 0};
        if (errOpen)
            fds[count++] = {errFd, POLLIN, 0};
        if (exitFd >= 0)
            fds[count++] = {exitFd, POLLIN, 0};
        if (::poll(fds, count, pollTimeout(deadline, exitFd >= 0)) < 0 && errno != EINTR)
            return;
        // The poll results are not looked at, as trying to read an empty pipe costs little and
        // cannot block. After EINTR they would not be valid anyway.
        if (outOpen)
            outOpen = drain(outFd, run.standardOutput);
        if (errOpen)
            errOpen = drain(errFd, run.standardError);
        if (reaped(pid, run, false)) {
            // What it wrote just before its end.
            drain(outFd, run.standardOutput);
            drain(errFd, run.standardError);
            run.finished = true;
            return;
        }
        // Tested after the reaping, so a program that has ended by the last round still counts as
        // finished, even with a time-out of 0.
        if (deadline.hasExpired())
            return;
    }
}

// The program has not been reaped yet when this is called, so its pid cannot have passed to
// another process. Without a pidfd the poll has no descriptors and is merely a short sleep.
void killAndReap(pid_t pid, int exitFd, int graceMs, ProgramRun &run)
{
    ::kill(pid, SIGKILL);
    const QDeadlineTimer grace(graceMs);
    while (!reaped(pid, run, false) && !grace.hasExpired()) {
        pollfd fd = {exitFd, POLLIN, 0};
        ::poll(&fd, exitFd >= 0 ? 1 : 0, pollTimeout(grace, exitFd >= 0));
    }
    // The program may have exited by itself just before the signal, and reaped would have recorded
    // that; a run past its time-out is reported without an exit code all the same.
    run.normalExit = false;
    run.exitCode = 0;
}

} // namespace

ProgramRun runProgram(const QString &program, const QStringList &arguments,
                      const QString &workingDirectory, int timeoutMs, int graceMs)
{
    ProgramRun run;
    QList<QByteArray> encoded;
    encoded.reserve(arguments.size() + 1);
    encoded.append(QFile::encodeName(program));
    for (const QString &argument : arguments)
        encoded.append(QFile::encodeName(argument));
    // The pointers lead into the byte arrays of encoded, which must stay unchanged until the
    // spawn. The null pointer at the end is how the program finds the end of its arguments.
    std::vector<char *> argv;
    argv.reserve(size_t(encoded.size()) + 1);
    for (QByteArray &argument : encoded)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    Descriptor outRead, outWrite, errRead, errWrite;
    if (!makePipe(outRead, outWrite) || !makePipe(errRead, errWrite))
        return run;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outWrite.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errWrite.get(), STDERR_FILENO);
    const QByteArray directory = QFile::encodeName(workingDirectory);
    // The change of directory happens in the child; changing it here would affect every thread of
    // this process.
    if (!directory.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, directory.constData());
    // The calling thread's blocked signals and an ignored SIGPIPE are not
    // the program's business.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Without these flags the signal mask and the default set above would be ignored.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int error =
        ::posix_spawnp(&pid, argv.front(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // Only the program holds the write ends now: their end is its end.
    outWrite.reset();
    errWrite.reset();
    if (error != 0)
        return run;
    run.started = true;

    Descriptor exitFd;
#ifdef SYS_pidfd_open
    // If the call fails, -1 is stored, and the loops fall back to checking at short intervals.
    exitFd.reset(int(::syscall(SYS_pidfd_open, pid, 0)));
#endif
    // The time starts to count here, after the program was started.
    const QDeadlineTimer deadline(timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                                : QDeadlineTimer(timeoutMs));
    collect(pid, exitFd.get(), outRead.get(), errRead.get(), deadline, run);
    if (!run.finished)
        killAndReap(pid, exitFd.get(), graceMs, run);
    return run;
}

} // namespace version_control::system_common
