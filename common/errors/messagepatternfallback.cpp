// The fallback for reports that no code range translates: the whole trace
// is compared with fixed traces, first match wins, and anything unknown gets
// the generic internal-error text that quotes the trace.

#include "common/errors/errorcontext.h"
#include "common/errors/errorsessioninfo.h"
#include "common/errors/exceptionhandler.h"
#include "common/errors/translatorsupport_p.h"
#include "common/protocol/exception.h"
#include "common/utils/filename.h"

#include <QVector>

using namespace TranslatorSupport;

namespace {

// Turns an exception trace into the severity, text, details and optional button of a report.
// matchRow scans the list from fixedTraces and yields a Row, and
// ExceptionHandler::parseExceptionString switches on that Row to fill the caller's
// ExceptionUiInfo. Wording depends on the ErrorContext, the session if there is one, the
// exception's messages and the output of the command that was run. Long output is shortened for
// the message, while the full text usually goes into the details. A new row needs an enumerator, a
// list entry and a case in the switch.
enum class Match { Equal, EndsWith };

// Traces of the rows, in the order they are compared. Built once.
enum Row {
    // The enumerators only link a list entry to its case; their order has no effect on matching,
    // which follows the list in fixedTraces. Names of the form FirstMessage plus a number carry
    // the trace code and share one case that shows the exception's own first message. NoRow has no
    // entry in the list and is the result when nothing matched.
    TemplateFile, TempFile, StartTarget, MpiInit, HardwareBreakpoints, Malloc, CommRank,
    CommRankFatal, MpiRank, BeforeInit, LaunchDirectory, SelectTarget, PortInUse, Listen,
    Hostname, LaunchCommand, Libexec, StartUsing, Heterogeneous, Fx10, LauncherExited5016,
    LauncherExited5086, DebugInterface, Companion, NoConnect, SlowConnect, BackendExited,
    ProcTableRank0, ProcTableOpenMpi, ProcTable, CannotStart, RestartForShared, TreeserverStart,
    RootTreeNode, TreeNode, UnexpectedOutput, InvalidSession, SessionFile, JobRegexp,
    NotInQueue, LeftQueue, UnexpectedResponse, FirstMessage4020, FirstMessage3003,
    UnsupportedType, Bounds, ElementExpression, UnexpectedConnection, FilterExpression,
    SubmitFailed, VersionMismatch, ArchiveWarning, Mpich303, FirstMessage5101, DetectExecutable,
    FirstMessage5103, FirstMessage5104, FirstMessage5105, FirstMessage5106, NoRow
};

// One entry of the comparison list. Several entries may lead to cases that share a body, as the
// two LauncherExited rows do, so the row rather than the trace decides the text.
struct FixedTrace
{
    QString trace;
    // Equal demands the whole trace, so the same codes with anything around them do not match.
    // EndsWith accepts further text in front, which lets a report match when its innermost part is
    // known but what led to it varies.
    Match match;
    Row row;
};

// The list lives in a function-local static: the first call builds it, later calls reuse it, and
// C++ guarantees that concurrent first calls build it only once. The returned reference therefore
// stays valid after the call.
const QVector<FixedTrace> &fixedTraces()
{
    static const QVector<FixedTrace> traces = [] {
        // Traces are made by ExceptionBase::makeTrace rather than written out as strings, so the
        // list does not depend on how a trace is spelled. Unused code positions are passed as 0.
        auto t = [](int a, int b = 0, int c = 0) { return ExceptionBase::makeTrace(a, b, c); };
        // Order matters where an EndsWith entry could also fit a trace that another entry names,
        // because the earlier one wins. Two Equal entries with different traces can never compete:
        // 1004, 9008, 9007 and 1004, 9007 stay apart wherever they stand.
        return QVector<FixedTrace>{
            {t(11001), Match::Equal, TemplateFile},
            {t(11002), Match::Equal, TempFile},
            {t(1004, 9008, 9007), Match::Equal, StartTarget},
            {t(1004, 9007), Match::Equal, MpiInit},
            {t(1027), Match::Equal, HardwareBreakpoints},
            {t(3007, 9011), Match::EndsWith, Malloc},
            {t(3008, 9011), Match::EndsWith, CommRank},
            {t(3090, 9011), Match::EndsWith, CommRankFatal},
            {t(3009, 9011), Match::EndsWith, MpiRank},
            {t(9014, 9011), Match::EndsWith, BeforeInit},
            {t(9017, 9011), Match::EndsWith, LaunchDirectory},
            {t(9003, 9007), Match::Equal, SelectTarget},
            {t(6001), Match::Equal, PortInUse},
            {t(16011), Match::Equal, Listen},
            {t(5009), Match::Equal, Hostname},
            {t(5010), Match::Equal, LaunchCommand},
            {t(5011), Match::Equal, Libexec},
            {t(5053), Match::Equal, StartUsing},
            {t(5090), Match::Equal, Heterogeneous},
            {t(5091), Match::Equal, Fx10},
            {t(5016), Match::Equal, LauncherExited5016},
            {t(5086), Match::Equal, LauncherExited5086},
            {t(4002, 9007), Match::Equal, DebugInterface},
            {t(4015), Match::Equal, Companion},
            {t(5015), Match::Equal, NoConnect},
            {t(5057), Match::Equal, SlowConnect},
            {t(5041), Match::Equal, BackendExited},
            {t(5042), Match::Equal, ProcTableRank0},
            {t(5043), Match::Equal, ProcTableOpenMpi},
            {t(5044), Match::Equal, ProcTable},
            {t(5045), Match::Equal, CannotStart},
            {t(5073), Match::Equal, RestartForShared},
            {t(16001), Match::Equal, TreeserverStart},
            {t(16004), Match::Equal, RootTreeNode},
            {t(16005), Match::Equal, TreeNode},
            {t(16006), Match::Equal, UnexpectedOutput},
            {t(16007), Match::Equal, InvalidSession},
            {t(16008), Match::Equal, SessionFile},
            {t(5054), Match::Equal, JobRegexp},
            {t(5056), Match::Equal, NotInQueue},
            {t(5055), Match::Equal, LeftQueue},
            {t(5058), Match::Equal, UnexpectedResponse},
            {t(4020), Match::Equal, FirstMessage4020},
            {t(3003), Match::Equal, FirstMessage3003},
            {t(3024), Match::Equal, UnsupportedType},
            {t(3039), Match::Equal, Bounds},
            {t(3025), Match::Equal, ElementExpression},
            {t(5014), Match::EndsWith, UnexpectedConnection},
            {t(3026), Match::Equal, FilterExpression},
            {t(5059), Match::Equal, SubmitFailed},
            {t(4025), Match::Equal, VersionMismatch},
            {t(5060), Match::Equal, ArchiveWarning},
            {t(5087), Match::Equal, Mpich303},
            {t(5101), Match::Equal, FirstMessage5101},
            {t(5102), Match::Equal, DetectExecutable},
            {t(5103), Match::Equal, FirstMessage5103},
            {t(5104), Match::Equal, FirstMessage5104},
            {t(5105), Match::Equal, FirstMessage5105},
            {t(5106), Match::Equal, FirstMessage5106},
        };
    }();
    return traces;
}

// Linear scan that returns at the first hit. It is run once per report, so the length of the list
// hardly matters.
Row matchRow(const QString &trace)
{
    for (const FixedTrace &fixed : fixedTraces()) {
        // The conditional picks the comparison for this entry, and its result is the condition of
        // the if. A longer trace that merely contains an Equal entry falls through to later
        // entries and may end as NoRow.
        if (fixed.match == Match::Equal ? trace == fixed.trace : trace.endsWith(fixed.trace))
            return fixed.row;
    }
    return NoRow;
}

// This is the string that Qt's SIGNAL(switchToOpenMPICompat()) macro produces: the leading 2 is
// Qt's marker for a signal and must stay for a string-based connect to accept it. The name and the
// empty parameter list have to agree with the signal's declaration, since a mismatch shows up only
// at run time. As a literal it lives as long as the program, so storing the pointer in info is
// fine.
const char *const kSwitchSignal = "2switchToOpenMPICompat()";

// Appends the elided output, and a line break when it lacks one.
void appendOutput(QString &text, const QString &elided)
{
    // An empty text would still gain a line break, because endsWith is false for it. Both callers
    // therefore test the raw output for emptiness before they call.
    text += elided;
    if (!elided.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
}

} // namespace

// Everything the cases share is worked out first, then one case writes into info. Fields that a
// case does not mention keep the value the caller gave them, so details, htmlMessage and the extra
// button are set only where a row needs them. Messages are filled with a single multi-argument arg
// call, which replaces all markers in one pass; chained calls would treat a %1 inside a program
// name or debugger output as another marker.
void ExceptionHandler::parseExceptionString(const QString &trace, const Exception &e,
                                            ExceptionUiInfo &info)
{
    const ErrorContext &ctx = context();
    // May be null, so each use below tests it first. Holding the shared_ptr keeps the session
    // alive until the text is finished.
    const std::shared_ptr<ErrorSessionInfo> session = ctx.session();
    // Two separate sources of text: first comes from the exception's messages, output from the
    // command that was run. Rows differ in which one they quote, and either can be empty.
    const QString first = message(e);
    const QString output = e.getRunCommandOutput();
    const QString tool = ctx.toolName();
    // Target opens a sentence and target stands inside one. They differ only while no program is
    // known; once the session names one, both hold the same quoted name.
    QString Target = tr("The target program");
    QString target = tr("the target program");
    // A program is named in quotes: a path with blanks reads back whole.
    if (session && !session->target().isEmpty())
        Target = target = QStringLiteral("\"%1\"").arg(session->target());
    const MPIVersionInfo mpi = ctx.mpiVersionInfo();
    const QString starter = starterName(mpi, QStringLiteral("mpirun"));
    const QString paradigm = paradigmWord(ctx, mpi);
    // All messages, one per line, for the rows where a process reports over several lines. Rows
    // that need a single message use first.
    const QString linesJoined = joinedMessages(e, QStringLiteral("\n"));

    // Both helpers write through a reference into the caller's info and touch only severity and
    // message. A case can therefore set details before or after the call without losing them.
    auto critical = [&info](const QString &message) {
        info.severity = SeverityCritical;
        info.message = message;
    };
    auto warning = [&info](const QString &message) {
        info.severity = SeverityWarning;
        info.message = message;
    };

    const Row row = matchRow(trace);
    // There is no default label, so a compiler that checks switches over enums can point out a Row
    // that was added without a case.
    switch (row) {
    case TemplateFile:
        critical(tr("%1 cannot open the template queue file you selected.\nCheck that it exists and is readable.").arg(tool));
        break;
    case TempFile:
        critical(tr("%1 cannot open a temporary file for writing.\nCheck that your file system is not full and try setting TMPDIR.\nIf this error persists, contact %2 for assistance.").arg(tool, supportTeam()));
        break;
    case StartTarget:
        // The heading about debugger output appears only when there is output to follow it. The
        // message gets the shortened form and the details the whole text.
        if (!output.isEmpty()) {
            critical(tr("%1 could not start %2.\nCheck that it exists and is a valid executable.\nThe debugger provided the following output:\n%3").arg(tool, target, elideOutput(output)));
            info.details = output;
        } else {
            critical(tr("%1 could not start %2.\nCheck that it exists and is a valid executable.").arg(tool, target));
        }
        break;
    case MpiInit:
        // MPI_Init is blamed only for a group session under an MPI implementation. Otherwise the
        // same trace gets the plain could-not-start text, as in StartTarget, but quoting the
        // exception's message instead of the command output.
        if (ctx.isGroupMode() && mpi.isMPI()) {
            if (!first.isEmpty()) {
                // The markers are numbered by argument, not by position in the sentence: %4 is the
                // support team and appears before %3, the debugger output. The variant without
                // output has only three arguments, so there the support team is %3.
                critical(tr("%1 could not find MPI_Init in %2 on one of the node machines.\nCheck it is an MPI executable, exists on the node, is executable, and calls MPI_Init.\nIf this error re-occurs, contact %4 for assistance.\nThe debugger provided the following output:\n%3").arg(tool, target, elideOutput(first), supportTeam()));
                info.details = first;
            } else {
                critical(tr("%1 could not find MPI_Init in %2 on one of the node machines.\nCheck it is an MPI executable, exists on the node, is executable, and calls MPI_Init.\nIf this error re-occurs, contact %3 for assistance.").arg(tool, target, supportTeam()));
            }
        } else if (!first.isEmpty()) {
            critical(tr("%1 could not start %2.\nCheck that it exists and is a valid executable.\nThe debugger provided the following output:\n%3").arg(tool, target, elideOutput(first)));
            info.details = first;
        } else {
            critical(tr("%1 could not start %2.\nCheck that it exists and is a valid executable.").arg(tool, target));
        }
        break;
    case HardwareBreakpoints:
        warning(tr("The program cannot be played or stepped because you have inserted too many hardware breakpoints/watchpoints. Try deleting, disabling or pinning some breakpoints or watchpoints.\n\nIf you get this error message right after inserting a watchpoint on the element of an array, pinning the watchpoint to an address might resolve this issue."));
        break;
    case Malloc:
        critical(tr("%1 could not execute malloc inside %2.\nCheck that it is linked with mpi and contact %5 for assistance.\nIt might be possible to bypass this phase of the startup by setting the environment variable %3DONT_GET_RANK to 1 and restarting %4.").arg(tool, target, envPrefix(), suiteName(), supportTeam()));
        break;
    case CommRank:
        critical(tr("%1 could not execute MPI_Comm_rank inside %2.\nCheck that it is linked with a debug-enabled mpi and contact %3 for assistance.").arg(tool, target, supportTeam()));
        break;
    case CommRankFatal: {
        const std::optional<QString> world = ctx.commWorld();
        // The optional is read only when it holds a value; otherwise the word unknown takes its
        // place. The finished phrase goes into the long message as one argument, %4.
        const QString current = tr("(currently %1)").arg(world ? *world : tr("unknown"));
        // %2 and %5 occur several times, and arg replaces every occurrence, so the tool name and
        // the variable prefix are passed once each. The prefix is joined directly to the rest of
        // the variable name.
        critical(tr("A fatal error occurred executing MPI_Comm_rank inside %1.\n\nThis could be because the MPI implementation in %2's settings is incorrect, or because %2 has chosen the wrong value for MPI_COMM_WORLD. Please try a different MPI in the %3.\n\nAlternatively, you can override %2's choice of MPI_COMM_WORLD value %4 with the environment variable %5MPI_COMM_WORLD if you know the correct value. The correct value is usually defined in the mpi.h header file.\n\nIf this error still occurs, you can bypass this message by setting the environment variable %5DONT_GET_RANK to 1.").arg(target, tool, optionsName(), current, envPrefix()));
        break;
    }
    case MpiRank:
        critical(tr("%1 could not get the MPI rank of a target process.\nCheck %2 can be executed without %1 and is linked with a debug-enabled MPI and contact %3 for assistance.").arg(tool, target, supportTeam()));
        break;
    // Text and details grow side by side: text takes the shortened pieces for display, details the
    // full ones. Either part may be absent, in which case its heading is left out as well.
    case BeforeInit: {
        QString text = tr("%1 encountered an error before it initialized the %2 environment.\n").arg(Target, paradigm);
        QString details;
        if (!first.isEmpty()) {
            text += elideOutput(first) + QLatin1Char('\n');
            details += first + QLatin1Char('\n');
        }
        if (!output.isEmpty()) {
            const QString elided = elideOutput(output);
            text += tr("The debugger provided the following output:\n\n%1\n").arg(elided);
            // Keeps one blank line after the output in either case. If the output lacks a final
            // line break, the template supplies the first and this adds the second; if it ends
            // with one, the template's break already makes the blank line.
            if (!elided.endsWith(QLatin1Char('\n')))
                text += QLatin1Char('\n');
            details += output;
        }
        QString cleanup;
        // Only this failure text starts the search for a cleanup program. Without it cleanup stays
        // empty and the general advice is given.
        if (output.contains(QLatin1String("semget failed"))) {
            cleanup = ctx.findProgram(QStringLiteral("cleanipcs"));
            if (cleanup.isEmpty()) {
                // When cleanipcs is not found directly, its place is derived from mpirun by
                // dropping the last two path parts. For /opt/mpich/bin/mpirun the first cut leaves
                // /opt/mpich/bin, the second /opt/mpich, and the candidate is
                // /opt/mpich/sbin/cleanipcs.
                const QString mpirun = ctx.findProgram(QStringLiteral("mpirun"));
                if (!mpirun.isEmpty()) {
                    // lastIndexOf gives -1 when there is no slash, and left with a negative count
                    // returns the whole string. Raising it to 0 makes the result empty instead.
                    // The cast to int gives std::max two arguments of one type, whichever integer
                    // type Qt returns.
                    QString dir = mpirun.left(std::max(0, int(mpirun.lastIndexOf(QLatin1Char('/')))));
                    dir = dir.left(std::max(0, int(dir.lastIndexOf(QLatin1Char('/')))));
                    const QString candidate = dir + QLatin1String("/sbin/cleanipcs");
                    // The derived path is a guess from the usual bin and sbin layout, so it is
                    // offered only if it exists as an executable file.
                    if (ctx.isExecutableFile(candidate))
                        cleanup = candidate;
                }
            }
        }
        info.severity = SeverityCritical;
        info.details = details;
        // The two kinds of advice exclude each other. The cleanup hint is added to the plain text;
        // the general advice goes into htmlMessage alone, so the plain message then ends without
        // it. Escaping keeps characters such as < in debugger output from being read as markup,
        // and joining the text with + instead of passing it to arg leaves its percent signs alone.
        if (!cleanup.isEmpty()) {
            text += tr("Try running %1 to clean up any stale semaphores.").arg(cleanup);
        } else {
            // The rich text keeps the message itself before the advice, so
            // the box shows the error and the debugger's output too.
            info.htmlMessage = escaped(text)
                + tr("Check that %3 is using the correct %4 implementation for your system and that you can start %4 programs without %3. If you accidentally configured your job to use %4, deselect it.<br><br>See <a href=\"%1\">\"Starting a program\"</a> in the user guide for help troubleshooting startup issues.<br><br>If you require assistance, contact support at %2.")
                      .arg(QStringLiteral("general_troubleshooting_appendix/starting_a_program/index.html#starting-a-program"),
                           escaped(supportContact()), escaped(tool), escaped(paradigm));
        }
        // Assigned last, because the cleanup hint may still have been added to text above.
        info.message = text;
        break;
    }
    case LaunchDirectory: {
        QString text = tr("%1 encountered an error before it initialized the %2 environment.\n\nThe directory you launched %3 from is not accessible on the nodes.\n\n").arg(Target, paradigm, tool);
        if (!output.isEmpty()) {
            text += tr("The debugger provided the following output:\n");
            appendOutput(text, elideOutput(output));
            info.details = output;
        }
        critical(text);
        break;
    }
    case SelectTarget:
        critical(tr("Select a target program to debug."));
        break;
    case PortInUse:
        critical(tr("Your allocated port is currently in use by another application.\nThis might be another %1 session, or a %2 program left running if %3 was ended incorrectly.\nYou must end the running process before %3 can start a new session.").arg(suiteName(), paradigm, tool));
        break;
    case Listen:
        // The placeholder depends on whether the exception carries any message at all.
        critical(tr("%1 cannot listen on the required port:\n%2\nCheck that nothing else is listening on that port.").arg(tool, e.getMessages().isEmpty() ? tr("<unknown>") : first));
        break;
    case Hostname:
        critical(tr("%1 could not determine the hostname of this machine.\nCheck that it is configured correctly and contact %2 for assistance.").arg(tool, supportTeam()));
        break;
    case LaunchCommand:
        // This MPI choice relies on a starter that early MPICH 2 releases lack, so the advice is
        // to pick another implementation rather than to check the path.
        if (mpi.getName() == MPIVersionInfo::MPICH2_MPMD_NAME) {
            critical(tr("%1 could not launch debuggers as %2 is not present in early releases of MPICH 2.\n\nTry selecting MPICH 2 as the MPI Implementation in the %3 instead of %4.").arg(tool, mpi.getDefaultMPIExecutableName(), optionsName(), mpi.getDisplayName()));
        } else {
            QString text = tr("%1 could not find and execute your job launch command.\n").arg(tool);
            // Joined with blank lines, unlike linesJoined, as the messages are quoted here as the
            // command that was tried. With no messages the sentence is dropped, so no empty quotes
            // appear.
            const QString paragraphs = joinedMessages(e, QStringLiteral("\n\n"));
            if (!paragraphs.isEmpty())
                text += tr("%1 tried to run \"%2\"\n").arg(tool, paragraphs);
            // Finding a program called module is taken as the sign of a system with environment
            // modules, where a missing launch command more likely means a module was not loaded.
            if (!ctx.findProgram(QStringLiteral("module")).isEmpty())
                text += tr("Make sure that you have the correct %1 environment modules loaded before you start %2.").arg(paradigm, suiteName());
            else
                text += tr("Check that it is in your path and is executable.");
            critical(text);
        }
        break;
    case Libexec:
        critical(tr("%1 could not find libexec/%2.\nCheck that your %3 installation has not become corrupted and that '%2' exists in your %3 bin directory.").arg(tool, backendName(), suiteName()));
        break;
    case StartUsing:
        critical(tr("%1 could not start %2 using '%3'.").arg(tool, target, first));
        break;
    case Heterogeneous:
        critical(tr("Cannot use heterogeneous system support: %1").arg(first));
        break;
    case Fx10:
        critical(tr("Could not determine FX10 job description: %1").arg(first));
        break;
    case LauncherExited5016:
    case LauncherExited5086: {
        // The first message has the form code;kind;command line. For 1;exit;/usr/bin/mpirun -n 4
        // ./a.out the code is 1, the kind is exit and the executable is /usr/bin/mpirun. The
        // command line is taken from field 2 to the end, so semicolons inside it survive. toInt
        // yields 0 for text that is not a number, which leads to the wording without an exit code.
        const int exitCode = first.section(QLatin1Char(';'), 0, 0).toInt();
        const QString kind = first.section(QLatin1Char(';'), 1, 1);
        const QString commandLine = first.section(QLatin1Char(';'), 2);
        const QString executable = commandLine.section(QLatin1Char(' '), 0, 0);
        // Without a command line there is no executable to name, so the starter chosen for the MPI
        // implementation stands in.
        const QString program = executable.isEmpty() ? starter : fileNamePart(executable);
        // A crash is tested before the exit code, since the code is not shown for it.
        // QString::number is needed in the last variant: a bare int as second argument would
        // select the arg overload that takes a field width, and %2 would remain in the text.
        QString text;
        if (kind == QLatin1String("crash"))
            text = tr("%1 crashed or exited with signal.").arg(program);
        else if (exitCode == 0)
            text = tr("%1 exited unexpectedly.").arg(program);
        else
            text = tr("%1 exited unexpectedly with exit code %2.").arg(program, QString::number(exitCode));
        // Equality means the command had no arguments, so the line is labelled as an executable.
        // The details are assigned here and the output is appended afterwards; the reverse order
        // would lose the output.
        info.details = commandLine == executable ? tr("Executable: %1").arg(executable)
                                                 : tr("Command line: %1").arg(commandLine);
        if (!output.isEmpty()) {
            text += QLatin1String("\n\n") + elideOutput(output);
            info.details += QLatin1Char('\n') + output;
        }
        critical(text);
        break;
    }
    case DebugInterface:
        critical(tr("%1 could not find the debug interface requested.\nCheck that you can execute the selected debugger on each active node.").arg(tool));
        break;
    case Companion:
        critical(tr("%1 could not start a companion program to debug one or more SMP/forked processes.\nCheck the environment variable <tt>%2</tt> on each node, and contact %3 for assistance.").arg(tool, QString::fromLatin1(FileName::suitePathEnvVar), supportTeam()));
        break;
    case NoConnect: {
        // Empty without a session; the sentence then simply lacks the connection details.
        const QString connection = session ? session->userConnectionDetails() : QString();
        // A group session speaks of one or more processes and suggests the MPI starter, while a
        // single program is named and the advice is to run it from the command prompt.
        if (ctx.isGroupMode())
            warning(tr("One or more processes did not connect to %1 %2 during startup.\nTry starting the job with %3, check the node environments, then contact %6 for assistance.\nIf these processes remain on the cluster they must be manually killed.\nYou can disable this timeout by setting the %4NO_TIMEOUT environment variable before you launch %5.").arg(tool, connection, starter, envPrefix(), suiteName(), supportTeam()));
        else
            warning(tr("%1 did not connect to %2 %3 during startup.\nTry starting it at the command prompt, check the node environments, then contact %6 for assistance.\nIf it remains on the cluster then it must be killed manually.\nYou can disable this timeout by setting the %4NO_TIMEOUT environment variable before you launch %5.").arg(Target, tool, connection, envPrefix(), suiteName(), supportTeam()));
        break;
    }
    case SlowConnect: {
        QString text = tr("One or more processes took too long connecting to %1 and starting up:\n").arg(tool);
        if (!first.isEmpty()) {
            text += QLatin1String("   ") + first + QLatin1Char('\n');
            // Details are appended rather than assigned, so anything the caller already put there
            // stays in front.
            info.details += first + QLatin1Char('\n');
        }
        if (!output.isEmpty()) {
            text += tr("The debugger provided the following output:\n");
            appendOutput(text, elideOutput(output));
            info.details += output;
        }
        // The hint about the MPI implementation makes sense only for a group session; the way to
        // disable the timeout is given in both cases.
        if (ctx.isGroupMode())
            text += tr("Check that %1 is using the correct %2 implementation, or try selecting \"generic\", then contact %5 for assistance.\n\nNote: Some %2 implementations might need to be configured with <tt>--enable-debug</tt> (or similar) to work with %1.\n\nYou can disable this timeout by setting the <tt>%3NO_TIMEOUT environment</tt> variable before you launch %4.").arg(tool, paradigm, envPrefix(), suiteName(), supportTeam());
        else
            text += tr("You can disable this timeout by setting the <tt>%1NO_TIMEOUT</tt> environment variable before you launch %2.").arg(envPrefix(), suiteName());
        warning(text);
        break;
    }
    case BackendExited:
        // Once the session had processes and all of them have finished, an error from the backend
        // is no longer worth reporting: the severity becomes none and message and details are left
        // as they were. A missing session or a process total of 0 does not count as finished, so a
        // backend that fails before any process exists is still reported.
        if (session && session->processTotal() != 0 && session->allProcessesFinished()) {
            info.severity = SeverityNone;
            break;
        }
        info.message = tr("The %1 backend (%2) exited with an error, details follow:\n").arg(suiteName(), backendName()) + elideOutput(linesJoined);
        info.details = linesJoined;
        // The compatibility mode is offered, in the text and as a button, only if the session uses
        // Open MPI. The button text and its signal have to be set together.
        if (session && session->isOpenMPIEnvName()) {
            info.message += tr("\n\nTry selecting OpenMPI (Compatibility) as the MPI Implementation in the %1.").arg(optionsName());
            info.extraButtonText = tr("Switch to OpenMPI Compatibility Mode");
            info.extraButtonSignal = kSwitchSignal;
        }
        info.severity = SeverityCritical;
        break;
    case ProcTableRank0:
        critical(tr("%1 could not read the process table from rank 0.\nCheck that the MPICH libraries and your executable have not been stripped of symbols.\nYou might also want to recompile MPICH with the <tt>--enable-debug</tt> option.").arg(tool));
        break;
    case ProcTableOpenMpi:
        critical(tr("%1 could not read the process table from %2.\nCheck that the OpenMPI libraries and your executable have not been stripped of symbols.\nYou might also want to recompile OpenMPI with the <tt>--enable-debug</tt> option.\n\nIf it still does not work, try selecting OpenMPI (Compatibility) as the MPI Implementation in the %3.").arg(tool, starter, optionsName()));
        // No session test is needed for the button here, as the row itself already concerns Open
        // MPI.
        info.extraButtonText = tr("Switch to OpenMPI Compatibility Mode");
        info.extraButtonSignal = kSwitchSignal;
        break;
    case ProcTable:
        critical(tr("%1 could not read the process table from %2.\nCheck that your %3 libraries and your executable have not been stripped of symbols.\nYou might also need to recompile your %3 libraries with debug information.").arg(tool, starter, paradigm));
        break;
    case CannotStart:
        // Attaching, listening for programs started by hand and opening a
        // core file start no program: what failed is the session.
        if (ctx.startsNoProgram())
            critical(tr("%1 cannot start the session.\n%2").arg(tool, first));
        else
            critical(tr("%1 cannot start %2.\n%3").arg(tool, target, first));
        break;
    case RestartForShared:
        critical(tr("The job must be restarted for the shared directory changes to take effect."));
        break;
    case TreeserverStart:
        critical(tr("The root treeserver failed to start.\nContact support at %1.").arg(supportContact()));
        break;
    case RootTreeNode:
    case TreeNode:
        // Both rows share the body and differ in the first sentence alone, which is why row is
        // looked at again. All messages are used, shortened in the text and complete in the
        // details.
        critical((row == RootTreeNode ? tr("The root tree node exited with an error, details follow:")
                                      : tr("A tree node exited with an error, details follow:"))
                 + QLatin1Char('\n') + elideOutput(linesJoined) + QLatin1Char('\n')
                 + tr("Contact support at %1.").arg(supportContact()));
        info.details = linesJoined;
        break;
    case UnexpectedOutput:
        info.severity = SeverityCritical;
        if (!first.isEmpty()) {
            info.message = tr("The root tree node did not send the expected output.\nIt sent this instead:\n%1\nContact support at %2.").arg(elideOutput(first), supportContact());
            info.details = first;
        }
        break;
    case InvalidSession:
        critical(tr("The root tree node session is invalid.\nIt sent this:\n%1\nContact support at %2.").arg(elideOutput(first), supportContact()));
        info.details = first;
        break;
    case SessionFile:
        critical(tr("The root tree node session file could not be found.\n%1\nCheck that the shared directory exists and is writable by you.").arg(first));
        break;
    case JobRegexp:
        // Shows the regexp beside the submit output, so the user can compare the two and see why
        // nothing matched.
        critical(tr("The job regexp failed to match the output from the submit command.\nJob regexp: %1\nOutput:\n%2\n\nContact support at %3 if you continue to have problems.").arg(ctx.jobRegexp(), elideOutput(first), supportContact()));
        info.details = first;
        break;
    case NotInQueue:
        warning(tr("The job seemed to submit to the queue but did not show up in the queue output.\nThis is often caused by a problem with the queue submission template.\nCheck the output from your queue script for any hints.\n\nContact support at %1 if you continue to have problems.").arg(supportContact()));
        break;
    case LeftQueue:
        warning(tr("The job disappeared from the queue but failed to connect to %1.\nThis is often caused by a problem with the queue submission template.\nCheck the output from your queue script for any hints.\n\nContact support at %2 if you continue to have problems.").arg(tool, supportContact()));
        break;
    case UnexpectedResponse:
        critical(tr("An unexpected response was received from the debugger.\nThe session is in an inconsistent state and cannot continue.\n\nContact support at %1 if you continue to have problems.").arg(supportContact()));
        break;
    case FirstMessage4020:
    case FirstMessage3003:
    case FirstMessage5101:
    case FirstMessage5103:
    case FirstMessage5104:
    case FirstMessage5105:
    case FirstMessage5106:
        // The text comes from the place that raised the exception and is shown unchanged, without
        // shortening or a copy in the details.
        critical(first);
        break;
    case UnsupportedType:
        warning(tr("The array could not be exported/visualized because the elements are not a supported basic type."));
        break;
    case Bounds:
        warning(tr("Invalid expression entered for the bounds of a dimension: %1.").arg(first));
        break;
    case ElementExpression:
        warning(tr("The element expression is invalid:\n%1").arg(elideOutput(first)));
        info.details = first;
        break;
    case UnexpectedConnection:
        // Uses the last message instead of the first. The trace is matched by its end, so other
        // codes may precede the known one.
        critical(tr("Unexpected connection from %1.\nCheck that your %2 implementation and host/node files are correct, then contact %3 for assistance.").arg(lastMessage(e), paradigm, supportTeam()));
        break;
    case FilterExpression:
        warning(tr("The filter expression is invalid:\n%1").arg(elideOutput(first)));
        info.details = first;
        break;
    case SubmitFailed:
        critical(tr("The queue submit command exited with an error.\n") + elideOutput(linesJoined));
        info.details = linesJoined;
        break;
    case VersionMismatch: {
        // Two versions are expected, frontend first. 6.1,6.0 splits at the comma; 6.1/6.0 has no
        // comma, gives a single part and is split again at the slash.
        QStringList parts = first.split(QLatin1Char(','));
        if (parts.size() == 1)
            parts = first.split(QLatin1Char('/'));
        // Anything that did not give exactly two parts, such as an empty message or three fields,
        // becomes a pair of unknowns. This keeps at(0) and at(1) below within range.
        if (parts.size() != 2)
            parts = QStringList{tr("unknown"), tr("unknown")};
        QString text = tr("The frontend version (%1) and the %2 version (%3) do not match.").arg(parts.at(0), backendName(), parts.at(1));
        // A queue template can name a fixed backend path that belongs to another version, so the
        // hint is added only for jobs submitted through a queue.
        if (session && ctx.isQueueSubmission())
            text += QLatin1Char('\n') + tr("Check your queue template file is not using a hard-coded path to %1.").arg(backendName());
        critical(text);
        break;
    }
    case ArchiveWarning:
        warning(first);
        break;
    case Mpich303:
        critical(tr("Unfortunately, MPICH 3.0.3 and 3.0.4 do not work with %1 due to a defect. Please use MPICH 3.1 or later instead.").arg(suiteName()));
        break;
    case DetectExecutable:
        critical(tr("%1 could not automatically detect executable '%2'.\nCheck that it is in your PATH.").arg(suiteName(), first));
        break;
    case NoRow:
        // Reached for any trace without an entry. The raw trace is quoted so that a report to
        // support identifies the error, and the messages go into the details. The severity is
        // critical in interactive use and a warning otherwise.
        info.severity = isInteractive() ? SeverityCritical : SeverityWarning;
        info.message = tr("Internal error: %1\nIf you can reproduce this problem, contact support at %2.").arg(trace, supportContact());
        info.details = linesJoined;
        break;
    }
}
