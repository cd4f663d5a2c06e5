#pragma once

#include <QByteArray>

class QShutdownGroup;

// Termination and crash handling. Inside a signal handler only
// async-signal-safe calls run (write, open, sigaction, alarm, raise, fork,
// exec, waitpid and the stack walk primed at installation); everything the
// handlers need is prepared when they are installed.
//
// SIGINT and SIGTERM: the handler resets the signal to its default, records
// it in the shutdown group, arms a 2 s alarm that raises it again, and wakes
// the event loop through a pipe; the event loop then ends with code 1, the
// orderly shutdown runs and the recorded signal ends the process.
//
// SIGILL, SIGBUS, SIGFPE, SIGSEGV, SIGABRT and SIGALRM: the handler records
// the signal, writes a short report and the back-trace (to the back-trace
// file, and to standard error when messages go there), optionally restarts
// the program (through the remote launch manager's restart, which never
// restarts a program that a restart started moments ago) or starts a
// debugger on it, resets the handlers and raises the signal again. When the
// main window is up, it first starts the crash dialog's helper program
// (crashdialog in libexec) without waiting for it; the helper asks the user
// whether to start the program afresh.
namespace SignalHandlers {

// The crash dialog's helper program in the libexec directory.
constexpr char crashDialogProgram[] = "crashdialog";

struct CrashSettings
{
    QByteArray shortToolName; // who is sorry in the report
    QByteArray aboutText; // the first lines of the back-trace file
    QByteArray backtraceFile; // empty: no file
    bool restartOnCrash = false; // start the program afresh (at most once in a row)
    QByteArray debuggerProgram; // started on the crashed process; empty: none
    QByteArray installedProgram; // the program the debugger loads
    // The crash dialog's helper; empty: no dialog (no user, or no recovery).
    QByteArray crashDialogProgram;
    bool writeBacktrace = true;
    bool crashRecovery = true;
};

// Installs both handlers; needs the application object (for the pipe's
// notifier) and the shutdown group.
void install(QShutdownGroup *group, const CrashSettings &settings);
// The settings of this run from the suite variables and the install layout.
// The about text names the operating system, which may take a while to
// find: without it the text is left empty, for setAboutText to give later.
CrashSettings settingsFromEnvironment(bool withAboutText = true);
// Replaces the installed settings' about text; safe while a handler runs.
void setAboutText(const QByteArray &text);

} // namespace SignalHandlers
