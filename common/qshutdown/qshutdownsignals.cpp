// The process-wide part of the group's Unix signal handling. Everything
// reached from a signal handler here is async-signal-safe: sig_atomic_t and
// atomic variables, alarm, sigaction, raise and write.

#include "qshutdowngroup.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

void qshutdownSignalHandler(int signal);

namespace {

std::atomic<QShutdownGroup *> handlerGroup{nullptr};
volatile sig_atomic_t alarmSignal = 0;
// Wakes the event loop after a signal: the handler writes, the handler
// group's socket notifier reads.
int wakePipe[2] = {-1, -1};

void handler(int signal)
{
    const int savedErrno = errno;
    qshutdownSignalHandler(signal);
    errno = savedErrno;
}

// Ends the process by the deferred signal, whose disposition is the default
// by now, when the orderly shutdown has not ended it in time.
void alarmHandler(int)
{
    ::raise(alarmSignal);
}

void setDisposition(int signal, void (*function)(int), int flags)
{
    struct sigaction action = {};
    action.sa_handler = function;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    ::sigaction(signal, &action, nullptr);
}

void openWakePipe()
{
    if (wakePipe[0] >= 0)
        return;
    if (::pipe(wakePipe) != 0) {
        wakePipe[0] = wakePipe[1] = -1;
        return;
    }
    for (int fd : wakePipe) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
}

} // namespace

void qshutdownSetHandlerGroup(QShutdownGroup *group)
{
    handlerGroup.store(group);
}

QShutdownGroup *qshutdownHandlerGroup()
{
    return handlerGroup.load();
}

void qshutdownInstallHandler(int signal)
{
    openWakePipe();
    setDisposition(signal, handler, SA_RESETHAND);
}

void qshutdownArmDeferredAlarm(int signal, int timeoutSeconds)
{
    alarmSignal = signal;
    ::alarm(static_cast<unsigned>(timeoutSeconds));
    // A second such signal now ends the process at once.
    setDisposition(signal, SIG_DFL, 0);
    setDisposition(SIGALRM, alarmHandler, 0);
}

void qshutdownWakeEventLoop()
{
    if (wakePipe[1] >= 0) {
        const char byte = 0;
        // A full pipe already holds a wake-up; nothing is lost.
        while (::write(wakePipe[1], &byte, 1) < 0 && errno == EINTR) {
        }
    }
}

int qshutdownWakeDescriptor()
{
    return wakePipe[0];
}

void qshutdownDrainWakeDescriptor()
{
    if (wakePipe[0] < 0)
        return;
    char buffer[64];
    while (::read(wakePipe[0], buffer, sizeof buffer) > 0) {
    }
}
