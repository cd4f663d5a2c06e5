#include "syscalls.h"

#include "common/utils/suiteenv.h"

#include <QDebug>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

pid_t sc_fork()
{
    return ::fork();
}

int sc_unlink(const char *path)
{
    return ::unlink(path);
}

int sc_chmod(const QString &path, quint16 mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode);
}

struct passwd *sc_getpwuid(uid_t uid)
{
    return ::getpwuid(uid);
}

pid_t sc_getpid()
{
    return ::getpid();
}

pid_t sc_getppid()
{
    return ::getppid();
}

uid_t sc_getuid()
{
    return ::getuid();
}

int sc_rename(const QString &oldPath, const QString &newPath)
{
    return ::rename(QFile::encodeName(oldPath).constData(), QFile::encodeName(newPath).constData());
}

#if defined(__GLIBC__)
#if __GLIBC_PREREQ(2, 28)
#define SC_HAVE_RENAMEAT2
#endif
#endif

namespace {

int renameat2NoReplace(const char *from, const char *to)
{
#if defined(SC_HAVE_RENAMEAT2)
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
#elif defined(__linux__) && defined(SYS_renameat2)
    // No C library wrapper: the system call itself (1 is RENAME_NOREPLACE).
    return int(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 1u));
#else
    Q_UNUSED(from)
    Q_UNUSED(to)
    errno = ENOSYS;
    return -1;
#endif
}

} // namespace

int sc_renameNoReplace(const QString &oldPath, const QString &newPath)
{
    const QByteArray from = QFile::encodeName(oldPath);
    const QByteArray to = QFile::encodeName(newPath);
    if (renameat2NoReplace(from.constData(), to.constData()) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // The file system (or kernel) has no such rename: a hard link fails
    // just as well when the name is taken, and follows no link there.
    if (::link(from.constData(), to.constData()) != 0)
        return -1;
    ::unlink(from.constData());
    return 0;
}

int sc_mkdir(const QString &path, quint16 mode)
{
    return ::mkdir(QFile::encodeName(path).constData(), mode);
}

int sc_mkfifo(const char *path, mode_t mode)
{
    return ::mkfifo(path, mode);
}

pid_t sc_waitpid(pid_t pid, int *status, int options)
{
    return ::waitpid(pid, status, options);
}

int sc_isatty(int fd)
{
    return ::isatty(fd);
}

int sc_execl(const char *path, const char *arg0)
{
    return ::execl(path, arg0, static_cast<char *>(nullptr));
}

int sc_execv(const char *path, char *const argv[])
{
    return ::execv(path, argv);
}

int sc_execvp(const char *file, char *const argv[])
{
    return ::execvp(file, argv);
}

int sc_open(const char *path, int flags, mode_t mode)
{
    return ::open(path, flags, mode);
}

int sc_open(const char *path, int flags)
{
    return ::open(path, flags);
}

int sc_close(int fd)
{
    return ::close(fd);
}

int sc_access(const char *path, int mode)
{
    return ::access(path, mode);
}

ssize_t sc_write(int fd, const void *data, size_t length)
{
    return ::write(fd, data, length);
}

int sc_setenv(const char *name, const char *value, bool overwrite)
{
    return ::setenv(name, value, overwrite ? 1 : 0);
}

int sc_putenv(char *string)
{
    return ::putenv(string);
}

int sc_unsetenv(const char *name)
{
    return ::unsetenv(name);
}

int convertPid(int pid)
{
    return pid;
}

int sc_kill(int pid, int signo)
{
    if (signo != 0) {
        // Lets a developer keep chosen signals from being sent, for example
        // to watch a process that the program would otherwise end.
        const QString ignoreList = suiteEnvText("DEBUG_SC_KILL");
        if (!ignoreList.isEmpty()) {
            const bool ignored = ignoreList.contains(QStringLiteral("ignore{%1}").arg(signo));
            qDebug().noquote() << QStringLiteral("sc_kill(pid,signo): %1 %2 ignore %3")
                                      .arg(pid)
                                      .arg(signo)
                                      .arg(ignored ? QLatin1String("true")
                                                   : QLatin1String("false"));
            if (ignored)
                return 0;
        }
    }
    return ::kill(convertPid(pid), signo);
}

int sc_mkpath(const QString &path, quint16 mode)
{
    QString target = path;
    while (target.size() > 1 && target.endsWith(QLatin1Char('/')))
        target.chop(1);

    struct stat info;
    if (::stat(QFile::encodeName(target).constData(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return 0;
        errno = EEXIST;
        return -1;
    }

    const int slash = target.lastIndexOf(QLatin1Char('/'));
    QString parent;
    if (slash > 0)
        parent = target.left(slash);
    else if (slash == 0)
        parent = QStringLiteral("/");
    if (!parent.isEmpty() && parent != target) {
        const int result = sc_mkpath(parent, 0777);
        if (result != 0)
            return result;
    }
    return sc_mkdir(target, mode);
}

int ignoreSigPipe()
{
    static std::atomic<bool> done(false);
    if (done.exchange(true))
        return 0;
    struct sigaction action = {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    return ::sigaction(SIGPIPE, &action, nullptr);
}

int sc_clock_gettime(clockid_t clockId, struct timespec *time)
{
    return ::clock_gettime(clockId, time);
}

int sc_usleep(int microseconds)
{
    struct timespec request;
    request.tv_sec = microseconds / 1000000;
    request.tv_nsec = static_cast<long>(microseconds % 1000000) * 1000;
    ::nanosleep(&request, nullptr);
    return 0;
}

unsigned sc_sleep(unsigned seconds)
{
    return ::sleep(seconds);
}
