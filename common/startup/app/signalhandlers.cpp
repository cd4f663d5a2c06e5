/*
 * Handles crashes and termination requests. Ordinary code first gathers the settings and install
 * copies them into one long-lived HandlerData, with paths and argument arrays ready, because a
 * handler must not allocate or take locks. A termination signal is recorded and sent through a
 * pipe to the event loop, which then quits; an alarm ends the process if that takes too long. A
 * crash signal is reported straight from the handler, may start a debugger, a restart or a dialog
 * helper, and is then raised again with its default action, so the parent process sees the real
 * signal.
 */
#include "common/startup/app/signalhandlers.h"

#include "common/mainwindow/maingui.h"
#include "common/qshutdown/qshutdowngroup.h"
#include "common/remote/remotelaunchmanager.h"
#include "common/startup/app/startupstate.h"
#include "common/startup/argparser.h"
#include "common/startup/branding.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/filename.h"
#include "common/utils/pathbytes.h"
#include "common/utils/singleton.h"
#include "common/utils/suiteenv.h"
#include "common/utils/zorvaneglobals.h"

#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <list>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// SIGALRM counts as a crash only until a termination request gives it another handler.
const int crashSignals[] = {SIGILL, SIGBUS, SIGFPE, SIGSEGV, SIGABRT, SIGALRM};

// Prepared before any handler can run, read by the handlers only.
struct HandlerData
{
    std::atomic<QShutdownGroup *> group {nullptr};
    int wakePipe[2] = {-1, -1};
    SignalHandlers::CrashSettings crash;
    // About texts given after installation, each kept until exit, so that
    // a handler that has read the pointer never reads a text that went;
    // the last one counts.
    std::list<QByteArray> laterAboutTexts;
    // Null until setAboutText is called; reportCrash then falls back to the text in the crash
    // settings.
    std::atomic<const QByteArray *> aboutText {nullptr};
    // argv of the debugger started on a crash: program, installed program, pid.
    QByteArray pidText;
    const char *debuggerArgv[4] = {nullptr, nullptr, nullptr, nullptr};
    // argv of the crash dialog's helper: program, signal number, tool name.
    char signalText[16] = {};
    const char *dialogArgv[4] = {nullptr, nullptr, nullptr, nullptr};
};

// Not deleted, so a signal that arrives during exit still finds its data. The first call must come
// from ordinary code, since it allocates; install sees to that before it sets a handler.
HandlerData &data()
{
    static HandlerData *const instance = new HandlerData;
    return *instance;
}

// The empty mask blocks no further signals while the handler runs.
void setDisposition(int signal, void (*function)(int), int flags)
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = function;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    ::sigaction(signal, &action, nullptr);
}

// A write may take only part of the bytes, so the rest is sent in further rounds. An interrupted
// write is tried again; other errors drop the rest silently, as a crashing process has nowhere to
// report them.
void writeAll(int fd, const char *bytes, size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, bytes, length);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        bytes += written;
        length -= size_t(written);
    }
}

void writeText(int fd, const char *text)
{
    writeAll(fd, text, std::strlen(text));
}

void writeBytes(int fd, const QByteArray &bytes)
{
    writeAll(fd, bytes.constData(), size_t(bytes.size()));
}

// Formats without the C library's printf family, which is not async-signal-safe. Digits fill the
// buffer from its end: 11 puts '1' at 23 and at 22, and the two bytes from 22 on are written.
void writeNumber(int fd, long number)
{
    char digits[24];
    int at = int(sizeof digits);
    const bool negative = number < 0;
    // Negating as unsigned also works for the smallest long, whose positive value does not fit in
    // a long.
    unsigned long value = static_cast<unsigned long>(number);
    if (negative)
        value = 0UL - value;
    // Runs at least once so that 0 prints as "0", and stops while there is still room for a minus
    // sign.
    do {
        digits[--at] = char('0' + value % 10);
        value /= 10;
    } while (value != 0 && at > 1);
    if (negative)
        digits[--at] = '-';
    writeAll(fd, digits + at, sizeof digits - size_t(at));
}

int recordedSignal()
{
    QShutdownGroup *group = data().group.load();
    return group ? group->signalNumber() : 0;
}

// The recorded signal goes first: if SIGTERM was recorded and the shutdown then crashes with
// SIGSEGV, the process still ends with SIGTERM. The fallback is used when there is no group or
// nothing is recorded.
void raiseRecordedSignal(int fallback)
{
    const int signal = recordedSignal();
    ::raise(signal ? signal : fallback);
}

// SIGALRM after a termination request: the orderly shutdown took too long.
void reraiseRecordedSignal(int signal)
{
    raiseRecordedSignal(signal);
}

void handleTerminationSignal(int signal)
{
    const int savedErrno = errno;
    // Back to the default action, so a second signal of the same kind ends the process at once.
    setDisposition(signal, SIG_DFL, 0);
    if (QShutdownGroup *group = data().group.load())
        group->setSignalNumber(signal);
    // Must be set before the alarm starts; until now SIGALRM may still lead to the crash handler.
    // The orderly shutdown has two seconds.
    setDisposition(SIGALRM, reraiseRecordedSignal, 0);
    ::alarm(2);
    // Only the arrival of a byte matters: the reader discards its value.
    const char byte = char(signal);
    // A full pipe already holds a wake-up.
    while (::write(data().wakePipe[1], &byte, 1) < 0 && errno == EINTR) { }
    // The interrupted code may be about to check errno, so the calls above must not change it.
    errno = savedErrno;
}

void resetCrashHandlers(int signal)
{
    setDisposition(signal, SIG_DFL, 0);
    for (const int each : crashSignals)
        setDisposition(each, SIG_DFL, 0);
}

void writeBacktrace(int fd)
{
    void *frames[128];
    const int count = ::backtrace(frames, int(sizeof frames / sizeof frames[0]));
    ::backtrace_symbols_fd(frames, count, fd);
}

// Takes only prepared data and raw writes. The first message goes to standard error in any case;
// the backtrace goes to the console, to the file or to both, depending on the settings, and an
// empty file name means no file.
void reportCrash(int signal)
{
    const SignalHandlers::CrashSettings &crash = data().crash;
    const bool toConsole = StartupState::instance().messagesToConsole.load();
    writeText(STDERR_FILENO, "We're sorry, ");
    writeBytes(STDERR_FILENO, crash.shortToolName);
    writeText(STDERR_FILENO, " has received signal ");
    writeNumber(STDERR_FILENO, signal);
    writeText(STDERR_FILENO, " and must exit immediately.\n");
    if (!crash.writeBacktrace)
        return;
    if (toConsole)
        writeBacktrace(STDERR_FILENO);
    if (crash.backtraceFile.isEmpty())
        return;
    // A new crash replaces the backtrace of the last one. A newly created file is readable and
    // writable by its owner only.
    const int fd
        = ::open(crash.backtraceFile.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (toConsole) {
            writeText(STDERR_FILENO, "Unable to save backtrace (");
            writeBytes(STDERR_FILENO, crash.backtraceFile);
            writeText(STDERR_FILENO, ").\n");
        }
        return;
    }
    // The text given last wins over the one from installation.
    const QByteArray *later = data().aboutText.load();
    writeBytes(fd, later ? *later : crash.aboutText);
    writeText(fd, "\n");
    writeBacktrace(fd);
    ::close(fd);
    if (toConsole) {
        writeText(STDERR_FILENO, "Saving backtrace to: ");
        writeBytes(STDERR_FILENO, crash.backtraceFile);
        writeText(STDERR_FILENO, "\n");
    }
}

void startDebugger()
{
    HandlerData &d = data();
    if (!d.debuggerArgv[0] || ::access(d.debuggerArgv[0], X_OK) != 0)
        return;
    const pid_t child = ::fork();
    // If the program cannot be started, _exit leaves the child without running exit handlers or
    // flushing buffers that belong to the parent.
    if (child == 0) {
        ::execv(d.debuggerArgv[0], const_cast<char *const *>(d.debuggerArgv));
        ::_exit(127);
    }
    // Waiting keeps the crashed process alive, so that the debugger can attach to it by its pid.
    if (child > 0) {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    }
}

// Starts the crash dialog's helper and leaves it running: this process is
// about to die, the helper outlives it.
void startCrashDialog(int signal)
{
    HandlerData &d = data();
    if (!d.dialogArgv[0] || ::access(d.dialogArgv[0], X_OK) != 0)
        return;
    // The number becomes text without allocating. Digits come out lowest first and are copied back
    // in reverse: 15 is collected as "51" and stored as "15" in signalText, which dialogArgv
    // already points to.
    char digits[16];
    int count = 0;
    unsigned value = unsigned(signal);
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0 && count < int(sizeof digits));
    int at = 0;
    while (count > 0 && at < int(sizeof d.signalText) - 1)
        d.signalText[at++] = digits[--count];
    d.signalText[at] = '\0';
    const pid_t child = ::fork();
    if (child == 0) {
        ::execv(d.dialogArgv[0], const_cast<char *const *>(d.dialogArgv));
        ::_exit(127);
    }
}

void handleCrashSignal(int signal)
{
    HandlerData &d = data();
    // Only async-signal-safe work from here: the program may be in any
    // state, the heap and Qt's locks included. A crash in here takes the
    // default action at once.
    resetCrashHandlers(signal);
    // An earlier termination request keeps its number, so a crash during shutdown does not hide
    // why the process was ending.
    if (QShutdownGroup *group = d.group.load(); group && group->signalNumber() == 0)
        group->setSignalNumber(signal);

    if (!d.crash.debuggerProgram.isEmpty()) {
        writeText(STDERR_FILENO, Branding::SuiteName);
        writeText(STDERR_FILENO, " has received signal ");
        writeNumber(STDERR_FILENO, signal);
        writeText(STDERR_FILENO, " - launching gdb for just-in-time debugging\n");
        // Returns once the debugger has quit. This path writes no backtrace and starts neither a
        // restart nor the dialog.
        startDebugger();
        raiseRecordedSignal(signal);
        return;
    }

    reportCrash(signal);
    if (d.crash.crashRecovery && d.crash.restartOnCrash) {
        restart(signal);
        // Not restarted: end as without a restart.
    } else if (d.crash.crashRecovery && StartupState::instance().hasMainWindow.load()) {
        // Needs a main window; without one the report on standard error has to do.
        startCrashDialog(signal);
    }
    if (StartupState::instance().messagesToConsole.load()) {
        writeText(STDERR_FILENO, Branding::SuiteName);
        writeText(STDERR_FILENO, " will now quit.\n");
    }
    raiseRecordedSignal(signal);
}

} // namespace

namespace SignalHandlers {

// Reads everything the crash handler will need while the environment, Qt strings and the heap can
// still be used. The about text is optional here because setAboutText can supply it after
// installation.
CrashSettings settingsFromEnvironment(bool withAboutText)
{
    CrashSettings settings;
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    settings.shortToolName
        = (tool ? tool->getShortFriendlyName() : QString::fromLatin1(Branding::SuiteName))
              .toLocal8Bit();
    if (withAboutText)
        settings.aboutText = MainGUI::getAboutText(true).toLocal8Bit();
    settings.writeBacktrace = !suiteEnvFlag("NO_CRASH_BACKTRACE");
    settings.crashRecovery = !suiteEnvFlag("NO_CRASH_RECOVERY");
    const ZorvaneGlobals *globals = Singleton<ZorvaneGlobals>::instance();
    QString backtraceFile = suiteEnvPath("BACKTRACE_FILE");
    // Only a null path takes the default; an empty one that is not null is kept.
    if (backtraceFile.isNull())
        backtraceFile = QDir(globals->localConfigDir()).filePath(QStringLiteral("backtrace"));
    settings.backtraceFile = pathToBytes(backtraceFile);
    const QString installed = QDir(globals->libexecPath()).filePath(QLatin1String(FileName::suiteExecutable));
    settings.installedProgram = pathToBytes(installed);
    settings.restartOnCrash = suiteEnvFlag("RESTART_ON_CRASH");
    // Only a user at the window can answer the dialog.
    const ArgParser *parser = ArgParser::commandLine;
    // Left empty otherwise, which leaves dialogArgv unset and makes startCrashDialog return at
    // once.
    if (settings.crashRecovery && parser && parser->isInteractive() && parser->isGui())
        settings.crashDialogProgram = pathToBytes(
            QDir(globals->libexecPath()).filePath(QLatin1String(crashDialogProgram)));
    if (suiteEnvFlag("SELF_DEBUG"))
        settings.debuggerProgram
            = pathToBytes(QDir(globals->libexecPath()).filePath(QStringLiteral("gdb")));
    return settings;
}

// The text is stored in the list before its address is published. List nodes do not move when more
// are added, so earlier addresses stay valid too.
void setAboutText(const QByteArray &text)
{
    HandlerData &d = data();
    d.laterAboutTexts.push_back(text);
    d.aboutText.store(&d.laterAboutTexts.back());
}

// The signal dispositions change last, once everything the handlers read is in place.
void install(QShutdownGroup *group, const CrashSettings &settings)
{
    HandlerData &d = data();
    d.group.store(group);
    d.crash = settings;
    d.pidText = QByteArray::number(qint64(::getpid()));
    // The arrays point into the copies held by HandlerData, not into the caller's settings, so
    // they are filled after the copy. The unused last entry stays null and ends the list for
    // execv.
    if (!d.crash.debuggerProgram.isEmpty()) {
        d.debuggerArgv[0] = d.crash.debuggerProgram.constData();
        d.debuggerArgv[1] = d.crash.installedProgram.constData();
        d.debuggerArgv[2] = d.pidText.constData();
    }
    if (!d.crash.crashDialogProgram.isEmpty()) {
        d.dialogArgv[0] = d.crash.crashDialogProgram.constData();
        d.dialogArgv[1] = d.signalText;
        d.dialogArgv[2] = d.crash.shortToolName.constData();
    }
    if (d.crash.crashRecovery && d.crash.restartOnCrash)
        prepareRestart();
    // The first stack walk loads the unwinder, which is not safe inside a
    // signal handler; later walks are.
    void *frame[1];
    ::backtrace(frame, 1);

    // Non-blocking, so a full pipe cannot hang the handler and the reader's loop stops when the
    // pipe is empty. Close-on-exec keeps the ends out of started helper programs.
    if (d.wakePipe[0] < 0 && ::pipe2(d.wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        d.wakePipe[0] = d.wakePipe[1] = -1;
    // Without a pipe or an application object nothing could turn the wake-up into an orderly exit,
    // so SIGINT and SIGTERM are left as they are.
    if (d.wakePipe[0] >= 0 && QCoreApplication::instance()) {
        auto *notifier = new QSocketNotifier(d.wakePipe[0], QSocketNotifier::Read,
                                             QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
            char buffer[16];
            // Empties the pipe, however many signals wrote to it, then leaves the event loop with
            // status 1.
            while (::read(data().wakePipe[0], buffer, sizeof buffer) > 0) { }
            notifier->setEnabled(false);
            QCoreApplication::exit(1);
        });
        setDisposition(SIGINT, handleTerminationSignal, 0);
        setDisposition(SIGTERM, handleTerminationSignal, 0);
    }
    // With SA_NODEFER the signal is not blocked inside its own handler. A second fault there, or
    // the final raise, therefore takes effect at once through the default action that
    // resetCrashHandlers has restored.
    for (const int signal : crashSignals)
        setDisposition(signal, handleCrashSignal, SA_NODEFER);
}

} // namespace SignalHandlers
