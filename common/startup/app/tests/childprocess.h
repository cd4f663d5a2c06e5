#pragma once

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#ifdef STRIX_PROGRAM
// The program under test: the one STRIX_PROGRAM names in the environment
// (a program built or installed elsewhere), else the one built here.
inline QString strixProgram()
{
    const QByteArray named = qgetenv("STRIX_PROGRAM");
    return named.isEmpty() ? QStringLiteral(STRIX_PROGRAM) : QFile::decodeName(named);
}
#endif

// Variables for a child's environment; an empty value unsets one.
using ChildEnvironment = QList<QPair<QByteArray, QByteArray>>;

// Long enough for a slow (sanitized) build; a run that takes longer hangs.
constexpr int ChildRunBound = 120000;

// A home and configuration directory of the test's own, no display, and
// none of the user's settings of the program under test.
inline ChildEnvironment isolatedEnvironment(const QTemporaryDir &home,
                                            const ChildEnvironment &extra = {})
{
    const QByteArray path = QFile::encodeName(home.path());
    ChildEnvironment environment {{"HOME", path},
                                  {"STRIX_CONFIG_DIR", path + "/config"},
                                  {"QT_QPA_PLATFORM", "offscreen"},
                                  {"DISPLAY", QByteArray()},
                                  {"STRIX_VERSION", QByteArray()},
                                  {"STRIX_SHOW_INVISIBLE_ARGUMENTS", QByteArray()},
                                  {"STRIX_PROGRAM", QByteArray()}};
    return environment + extra;
}

// A child program with its standard output and error captured, whose end
// tells a normal exit from a death by signal (QProcess hides the signal).
// Reading blocks (within a bound where one is given): these tests have no
// event loop to keep alive.
class ChildProcess
{
public:
    // Started in the given directory when one is named.
    ChildProcess(const QString &program, const QStringList &arguments,
                 const ChildEnvironment &environment = {},
                 const QString &directory = QString())
    {
        const QByteArray where = QFile::encodeName(directory);
        int out[2];
        int err[2];
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
            return;
        std::vector<QByteArray> words;
        words.push_back(program.toLocal8Bit());
        for (const QString &argument : arguments)
            words.push_back(argument.toLocal8Bit());
        std::vector<char *> argv;
        for (QByteArray &word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::dup2(err[1], STDERR_FILENO);
            const int devNull = ::open("/dev/null", O_RDONLY);
            ::dup2(devNull, STDIN_FILENO);
            if (!where.isEmpty() && ::chdir(where.constData()) != 0)
                ::_exit(126);
            for (const auto &entry : environment) {
                if (entry.second.isNull())
                    ::unsetenv(entry.first.constData());
                else
                    ::setenv(entry.first.constData(), entry.second.constData(), 1);
            }
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        ::close(err[1]);
        m_out = out[0];
        m_err = err[0];
    }

    ~ChildProcess()
    {
        if (m_pid > 0 && !m_reaped) {
            ::kill(m_pid, SIGKILL);
            waitForEnd();
        }
        closeFd(m_out);
        closeFd(m_err);
    }

    pid_t pid() const { return m_pid; }

    // True once the child has gone or is a zombie, without reaping it.
    bool hasEnded() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(m_pid));
        return !status.exists()
            || (status.open(QIODevice::ReadOnly) && status.readAll().contains("State:\tZ"));
    }

    // Reads standard output until the text has appeared or the output ends.
    bool waitForOutput(const QByteArray &text)
    {
        while (!m_stdout.contains(text)) {
            if (!readEither())
                return false;
        }
        return true;
    }

    // Reads both outputs to their end and reaps the child.
    void waitForEnd()
    {
        while (readEither()) { }
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) { }
        record(status);
    }

    // The same within the time: false (the child killed and reaped) when it
    // has not ended by then.
    bool waitForEnd(int msecs)
    {
        const qint64 deadline = now() + msecs;
        while (readEither(int(qMax<qint64>(0, deadline - now())))) {
            if (now() >= deadline)
                return killAndReap();
        }
        int status = 0;
        for (;;) {
            const pid_t got = ::waitpid(m_pid, &status, WNOHANG);
            if (got == m_pid)
                break;
            if (got < 0 && errno != EINTR)
                return false;
            if (now() >= deadline)
                return killAndReap();
            ::usleep(10000);
        }
        record(status);
        return true;
    }

    // Reads standard error until the text has appeared, within the time.
    bool waitForError(const QByteArray &text, int msecs)
    {
        const qint64 deadline = now() + msecs;
        while (!m_stderr.contains(text)) {
            if (now() >= deadline || !readEither(int(qMax<qint64>(0, deadline - now()))))
                return m_stderr.contains(text);
        }
        return true;
    }

    bool exited() const { return m_exited; }
    int exitCode() const { return m_exitCode; }
    int signal() const { return m_signal; }
    QByteArray standardOutput() const { return m_stdout; }
    QByteArray standardError() const { return m_stderr; }

private:
    static void closeFd(int &fd)
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    static qint64 now()
    {
        struct timespec t;
        ::clock_gettime(CLOCK_MONOTONIC, &t);
        return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
    }

    void record(int status)
    {
        m_reaped = true;
        m_exited = WIFEXITED(status);
        m_exitCode = m_exited ? WEXITSTATUS(status) : -1;
        m_signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }

    bool killAndReap()
    {
        ::kill(m_pid, SIGKILL);
        waitForEnd();
        return false;
    }

    // Waits (at most the time, when one is given) until either output has
    // bytes or ends; false once both ended.
    bool readEither(int msecs = -1)
    {
        struct pollfd fds[2] = {{m_out, POLLIN, 0}, {m_err, POLLIN, 0}};
        if (m_out < 0 && m_err < 0)
            return false;
        const int ready = ::poll(fds, 2, msecs);
        if (ready < 0)
            return errno == EINTR;
        if (ready == 0)
            return true;
        if (fds[0].revents)
            readInto(m_out, m_stdout);
        if (fds[1].revents)
            readInto(m_err, m_stderr);
        return true;
    }

    static void readInto(int &fd, QByteArray &into)
    {
        char buffer[4096];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0)
            into.append(buffer, int(got));
        else if (got == 0 || errno != EINTR)
            closeFd(fd);
    }

    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
    bool m_reaped = false;
    bool m_exited = false;
    int m_exitCode = -1;
    int m_signal = 0;
    QByteArray m_stdout;
    QByteArray m_stderr;
};
