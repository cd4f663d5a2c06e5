// Thin wrappers through which the program reaches the operating system.
//
// Most of them only pass their arguments on, so that every system call of
// the program goes through one place; a few add a decision (a debugging
// hook on signals, recursive directory creation, a one-time signal setting,
// a description of the operating system, running a helper command).
// None of the environment wrappers refreshes the settings cache: whoever
// changes a suite setting calls discardEnvCache() afterwards.
#pragma once

#include <QPair>
#include <QString>
#include <QStringList>

#include <pwd.h>
#include <sys/types.h>
#include <time.h>

// Pass-through wrappers: each returns what the system call returns and sets
// errno as it does.
pid_t sc_fork();
int sc_unlink(const char *path);
int sc_chmod(const QString &path, quint16 mode);
struct passwd *sc_getpwuid(uid_t uid);
pid_t sc_getpid();
pid_t sc_getppid();
uid_t sc_getuid();
// An existing target is replaced.
int sc_rename(const QString &oldPath, const QString &newPath);
// Renames only while nothing has the new name: anything there (a file, a
// directory, a symbolic link, even a dangling one) is left alone and the
// call fails with EEXIST. Where the file system cannot rename that way,
// a hard link under the new name followed by removal of the old one.
int sc_renameNoReplace(const QString &oldPath, const QString &newPath);
int sc_mkdir(const QString &path, quint16 mode);
int sc_mkfifo(const char *path, mode_t mode);
pid_t sc_waitpid(pid_t pid, int *status, int options);
int sc_isatty(int fd);
// The argument list ends after arg0.
int sc_execl(const char *path, const char *arg0);
int sc_execv(const char *path, char *const argv[]);
int sc_execvp(const char *file, char *const argv[]);
int sc_open(const char *path, int flags, mode_t mode);
int sc_open(const char *path, int flags);
int sc_close(int fd);
int sc_access(const char *path, int mode);
ssize_t sc_write(int fd, const void *data, size_t length);
int sc_setenv(const char *name, const char *value, bool overwrite);
// The string becomes part of the environment and must stay valid.
int sc_putenv(char *string);
int sc_unsetenv(const char *name);
int convertPid(int pid);

// Sends a signal unless the suite setting DEBUG_SC_KILL holds
// "ignore{<signo>}"; a signal skipped that way counts as sent (0).
int sc_kill(int pid, int signo);
// Creates a directory and its missing parents; only the last one gets the
// given mode, the others 0777. An existing directory is success; an
// existing file fails with EEXIST.
int sc_mkpath(const QString &path, quint16 mode);
// Ignores SIGPIPE, once per process.
int ignoreSigPipe();
int sc_clock_gettime(clockid_t clockId, struct timespec *time);
// Sleeps; a signal ends the sleep early.
int sc_usleep(int microseconds);
// Returns the whole seconds left when a signal interrupted the sleep.
unsigned sc_sleep(unsigned seconds);
// The machine name of the running system, such as "x86_64".
QString sc_arch();
// The operating system and its release, such as "Debian GNU/Linux 12.11".
QString sc_uname();
// Runs a command line, waits for it and returns its output split at line
// feeds (trimmed, one empty string for no output). A program that cannot
// be started gives an empty list; so does one that has not finished after
// a generous time-out, which is then stopped.
QStringList sc_helper_exec(const QString &commandLine, bool mergeChannels, bool quiet,
                           const QString &stdinFile);

// The release of this program: the suite setting VERSION when set, else the
// release the build recorded ("<unknown>" when there is none).
QString sc_version();
// The suite setting RELEASE_VERSION when set, else sc_version().
QString sc_releaseVersion();
// The text a back end must match, such as "26.1$7" for release 26.1.2 and
// protocol 7 (see version.cpp for the rules).
QString sc_versionForCompatibility(int protocol);
QString sc_versionForCompatibility_private(const QString &version, int protocol);
// Splits "<version>$<protocol>" at the last "$"; protocol 0 when missing.
QPair<QString, int> sc_parseVersionForCompatibility(const QString &text);
