// Codes 5001-5999: errors the front end raises, or that concern the job as
// a whole.

#include "common/errors/errorcontext.h"
#include "common/errors/errorsessioninfo.h"
#include "common/errors/exceptionhandler.h"
#include "common/errors/translatorsupport_p.h"
#include "common/protocol/exception.h"
#include "common/utils/filename.h"
#include "common/utils/htmlutil.h"

#include <QRegularExpression>

using namespace TranslatorSupport;

namespace {

// Where the MPC wrapper script can be downloaded.
const char *const kMpcWrapperUrl = "https://tavrel.example/downloads/mpcrun_mpiexec_zorvane";

} // namespace

// Writes to message only when it returns true, so a caller must test the result before using the
// text. The parameters are checked first and the implementation last, because the words matter
// only to SLURM's MPMD form.
bool ExceptionHandler::checkPreloadConflicts(QString &message) const
{
    const ErrorContext &ctx = context();
    const QString arguments = ctx.mpiArguments();
    const MPIVersionInfo mpi = ctx.mpiVersionInfo();
    if (!mpi.isValid())
        return false;
    // Plain substring tests, so a parameter with a value, such as "--export=ALL", is found too.
    const bool exportArg = arguments.contains(QLatin1String("--export"));
    const bool prologArg = arguments.contains(QLatin1String("--task-prolog"));
    if (!exportArg && !prologArg)
        return false;
    if (mpi.getName() != MPIVersionInfo::SLURM_MPMD_NAME)
        return false;
    // Only one parameter is named: with both present the user reads about --export.
    message = tr("%1 conflicts with your %2 parameter to srun because it is used for preloading.\n\nSee the User Guide (about SLURM) for detailed instructions.")
                  .arg(ctx.toolName(), exportArg ? QStringLiteral("--export") : QStringLiteral("--task-prolog"));
    return true;
}

// Recognises one particular cause of 5016 by the output of the run command. Any other 5016 returns
// false with info untouched, and the report goes on to the whole-trace fallback.
bool ExceptionHandler::parseMpcRunException(int code, const Exception &e, ExceptionUiInfo &info)
{
    if (code != 5016)
        return false;
    // Static, so the pattern is built once. The dot does not match a newline, so "Cannot open" and
    // the script's path must stand on the same line of output.
    static const QRegularExpression missingWrapper(QStringLiteral(
        "Cannot open .*/mpcrun_mpiexec_zorvane|Invalid launcher : mpiexec_zorvane"));
    if (!missingWrapper.match(e.getRunCommandOutput()).hasMatch())
        return false;
    info.htmlMessage = tr("The wrapper script <tt>mpcrun_mpiexec_zorvane</tt> is missing from your MPC installation. Download it from <a href=\"%1\">here</a> and copy it into the <tt>bin/mpcrun_opt/</tt> directory of your MPC installation.").arg(QString::fromLatin1(kMpcWrapperUrl));
    info.severity = SeverityCritical;
    return true;
}

// Collects the words the messages share, then picks severity and text by code. Some codes also
// emit a signal or end the run from here, so translating is not free of side effects and must
// happen once per report. Returning true means the report is settled, even if nothing is to be
// shown; false hands it to the fallback.
bool ExceptionHandler::parseFrontendException(int code, const Exception &e, ExceptionUiInfo &info)
{
    const ErrorContext &ctx = context();
    const QString tool = ctx.toolName();
    const QString target = ctx.targetProgram();
    const QString first = message(e);
    const bool hasMessages = !e.getMessages().isEmpty();
    const MPIVersionInfo mpi = ctx.mpiVersionInfo();
    const QString starter = starterName(mpi, QStringLiteral("mpirun"));
    // The context may be asked for its paradigm words only when the MPI implementation is known,
    // hence the test before the call and the fixed word otherwise.
    const QString rankWord = mpi.isValid() ? ctx.qualifiedRankWord() : QStringLiteral("MPI rank");
    const QString implementation = mpi.isValid() ? mpi.getDisplayName() : tr("unknown");
    const QString defaultStarter = mpi.isValid() ? fileNamePart(mpi.getDefaultMPIExecutableName())
                                                 : tr("unknown");
    const QString wrapper = QString::fromLatin1(FileName::strixMpirun);

    // Fills severity and plain message only. Cases that have details or rich text set those fields
    // themselves, and a non-empty htmlMessage is shown in place of message.
    auto set = [&info](ExceptionSeverity severity, const QString &message) {
        info.severity = severity;
        info.message = message;
    };

    switch (code) {
    case 5016:
        // Returns directly instead of breaking, because the true at the end would keep an
        // unrecognised 5016 from the fallback.
        return parseMpcRunException(code, e, info);
    case 5017: {
        // The joined text is used twice: shortened in the message so that it stays readable, and
        // whole in the details so that nothing is lost.
        const QString all = joinedMessages(e, QStringLiteral("\n"));
        set(SeverityCritical, tr("%1 could not remove your job from the queue, you might need to remove it manually.\n").arg(tool) + elideOutput(all));
        info.details = all;
        break;
    }
    case 5018:
    case 5027:
    // These three leave the message empty; the critical severity alone makes handleException run
    // the critical path.
    case 5095:
        info.severity = SeverityCritical;
        break;
    // Handled but silent: SeverityNone keeps the text from being shown, while the true result
    // keeps the fallback from looking at the report.
    case 5019:
        set(SeverityNone, tr("%1 could not find valid debug information in one or more of your processes.\nSource files, local variables and other features might be unavailable or inaccurate.\nCheck that you are using the correct debug interface and have compiled your code with debug information.").arg(tool));
        break;
    case 5020:
        // The two texts differ only in the advice to assign ranks by hand, which is given just
        // when the tool is the debugger. The prefix is joined directly to the rest of the
        // variable's name in the text.
        if (ctx.toolIsDebugger())
            set(SeverityWarning, tr("%1 could not find complete %2 information for these processes and has assigned an arbitrary number to each process instead. You can manually assign ranks with the \"Use as %2\" button inside the Cross-Process Comparison view. Check the user guide for details. Set the environment variable %3IGNORE_MPI_RANK_ERRORS to 1 to avoid seeing this warning again.").arg(tool, rankWord, envPrefix()));
        else
            set(SeverityWarning, tr("%1 could not find complete %2 information for these processes and has assigned an arbitrary number to each process instead. Set the environment variable %3IGNORE_MPI_RANK_ERRORS to 1 to avoid seeing this warning again.").arg(tool, rankWord, envPrefix()));
        break;
    case 5021:
        set(SeverityCritical, tr("%1 could not execute 'remote-exec' from its libexec directory.\nCheck the remote-exec script exists and is executable.").arg(tool));
        break;
    case 5024:
        set(SeverityWarning, tr("This process is taking a long time to respond. This might be a problem caused by the debugger or a communications problem.\nYou can change the length (in ms) of the wait by setting the %1PROCESS_TIMEOUT environment variable before running %2. A value of 0 disables these warnings.").arg(envPrefix(), suiteName()));
        break;
    // The report is expected to carry the session file's name; without any message a placeholder
    // stands in the sentence instead.
    case 5025:
        set(SeverityInformation, tr("In the previous session you chose new %1 labels for the processes.\nRemember to choose these again. The process groups will be restored but because the processes have different numbers now, some might be in the wrong place. After reassigning the %1 labels, you can reload the session file \"%2\" to reset the groups.").arg(rankWord, hasMessages ? first : tr("<internal error: no file>")));
        break;
    case 5026:
        set(SeverityWarning, tr("Strix cannot create that file for you.\nCheck whether your home directory permissions allow writing."));
        break;
    // For 5030 to 5032 the report's own text wins, and the general explanation is used only when
    // that text is empty.
    case 5030:
        set(SeverityWarning, first.isEmpty() ? tr("Could not add breakpoint. This can happen if the line does not contain executable code.") : first);
        break;
    case 5031:
        set(SeverityWarning, first.isEmpty() ? tr("Could not set breakpoint condition. This can happen if the expression is invalid or out of scope.") : first);
        break;
    case 5032:
        set(SeverityWarning, first.isEmpty() ? tr("Could not set a watch. This often happens if the expression is not in scope.") : first);
        break;
    // Three outcomes: a run without a user that has memory debugging active is ended, a temporary
    // use of memory debugging is dropped silently, and otherwise the user gets a warning. In the
    // last two, memory debugging is switched off by signal.
    case 5033: {
        QString conflict;
        // Worked out before the branches because both the shutdown text and the warning can
        // include the conflict notice.
        const bool hasConflict = checkPreloadConflicts(conflict);
        if (!isInteractive() && ctx.isMemoryDebuggingActive()) {
            // Nobody can act on the warning: end the run, the orderly way,
            // so the job's processes go with it.
            QString text = tr("%1 failed to attach to the memory debugging library. ").arg(tool);
            if (hasConflict)
                text += conflict;
            // The shutdown call carries the message itself. Severity stays at SeverityNone, so
            // handleException shows nothing further should the call return.
            ctx.fatalShutdown(text);
            break;
        }
        // Read before the signal goes out, since a directly connected slot runs during the emit
        // and may change the very setting this asks about.
        const bool temporarily = ctx.isMemoryDebuggingTemporarilyEnabled();
        emit disableMemoryDebugging();
        if (temporarily) {
            info.severity = SeverityNone;
            break;
        }
        // The srun conflict names a concrete cause, so it replaces the general advice about the
        // preload option and linking by hand.
        if (hasConflict)
            set(SeverityWarning, tr("%1 could not attach to a memory debugging library.\n").arg(tool) + conflict);
        else
            set(SeverityWarning, tr("%1 could not attach to a memory debugging library.\n\nThe option 'preload the memory debugging library' must be set in the Memory Debugging Settings unless you have linked %2 with the dmalloc library manually.\n\nSee the user guide for more details.\n\nNote: If your program is statically-linked, you must also link the %1 dmalloc library at link time.\n%1 continues but memory debugging will not be available.").arg(tool, target));
        break;
    }
    case 5034: {
        // The local shared pointer keeps the session alive through the test. No session counts as
        // startup not finished and gives SeverityCritical. The milder severity changes how the
        // message is shown but not what follows, because 5034 is in the process-critical list and
        // criticalError is emitted either way.
        const auto session = ctx.session();
        set(session && session->hasStartupFinished() ? SeverityWarning : SeverityCritical,
            tr("One or more connections to the front-end closed prematurely.\n\nThis can occur normally at the end of a job on some systems, or it might occur if your batch system has set resource limits, such as maximum time or memory, and one or more of those limits was exceeded.\n\nTry setting breakpoints in exit() and abort() from the Control/Default Breakpoints menu, and also check any batch system resource limits."));
        break;
    }
    case 5035:
        set(SeverityCritical, tr("Unable to obtain PIDs from Altix internal structures: is the binary compiled using SGI MP toolkit?"));
        break;
    case 5036:
        set(SeverityCritical, tr("%1 could not get a list of cluster nodes used by %2 from %3.\n%2 might have failed to start it, or it is not compiled for use on BlueGene systems.").arg(tool, starter, target));
        break;
    case 5037:
    case 5038:
    // Shown exactly as reported, with no replacement text for an empty one. Code 5040 below
    // differs only in being critical.
    case 5039:
        set(SeverityWarning, first);
        break;
    case 5040:
        set(SeverityCritical, first);
        break;
    // Unlike the breakpoint codes above, the reported text is passed on as rich text, so markup in
    // it takes effect; only the built-in sentence is plain.
    case 5061:
        info.severity = SeverityWarning;
        if (first.isEmpty())
            info.message = tr("Could not set a tracepoint. This can happen if the line does not contain executable code.");
        else
            info.htmlMessage = first;
        break;
    case 5062:
        set(SeverityCritical, tr("The debugger disconnected prematurely while debugging %1.").arg(starter));
        break;
    case 5063:
        set(SeverityCritical, tr("This MPI implementation requires that you configure a shared directory."));
        // Emitted during translation, so directly connected slots run before the message is shown.
        emit checkSharedDirectory();
        break;
    case 5064:
        set(SeverityCritical, tr("%1 could not create a tarball of the backend files required on the compute nodes:\n%2").arg(tool, elideOutput(first)));
        info.details = first;
        break;
    case 5065:
        set(SeverityCritical, tr("%1 is not supported by this version of %2.\n\nTo suppress this message, set the %3DISABLE_UPC_AUTODETECT environment variable before starting %4.").arg(tool, first, envPrefix(), suiteName()));
        break;
    case 5066:
        set(SeverityWarning, tr("%1 could not find a UPC debugging assistant (UDA) library for the UPC implementation (%2) used by %3.\nSet the UDA_PLUGIN_LIBRARY environment variable to the full path of the UDA library of your UPC implementation before starting %4.\n\nIf your UPC implementation does not have a UDA library, set the %5DISABLE_UPC_AUTODETECT environment variable to suppress this message.").arg(tool, first, target, suiteName(), envPrefix()));
        break;
    case 5067:
        set(SeverityCritical, tr("The UPC debugging assistant library specified by the UDA_PLUGIN_LIBRARY environment variable does not exist:\n%1").arg(first));
        break;
    // All seven values go into one arg call, which replaces the markers in a single pass: a "%1"
    // that happens to occur in the reported text is left alone. The fifth value, the shortened
    // output, is placed last in the sentence although it is not the last argument.
    case 5068:
        set(SeverityWarning, tr("%1 could not determine if %2 is a UPC program or not, and assumes that it is not.\n\nYou can suppress this message by setting the %3DISABLE_UPC_AUTODETECT environment variable before starting %4.\n\nPlease send this error message to %6 support for analysis using %7:\n%5").arg(tool, target, envPrefix(), suiteName(), elideOutput(first), suiteName(), supportContact()));
        info.details = first;
        break;
    case 5069:
        // Only a text that begins with exactly these words is silenced; the same words further on
        // still give a warning.
        if (first.startsWith(QLatin1String("Unsupported version [_dwarf_info_load"))) {
            info.severity = SeverityNone;
            break;
        }
        set(SeverityWarning, elideOutput(first));
        info.details = first;
        break;
    // Sets no plain message. A form without its own rich display gets the text through the base
    // showHtmlMessage, which strips the tags.
    case 5074:
        info.severity = SeverityWarning;
        info.htmlMessage = tr("<p>Quick Restart is enabled but not available.</p><p>To use the Quick Restart feature, use the <tt>AUTO_LAUNCH_TAG</tt> in your queue template file.</p><p>See the user guide for more information or disable Quick Restart in the Options dialog.</p>");
        break;
    case 5076:
        set(SeverityCritical, tr("Quick Restart failed because %1 was ended before the job could be restarted.").arg(wrapper));
        break;
    case 5081:
    case 5082:
        set(SeverityCritical, tr("A problem occurred in one of the background tasks. Please report this issue to support using %1.").arg(supportContact()));
        // The message holds none of the reported text, so the details are the only place where it
        // appears. It is converted from rich to plain text, with a blank line between messages.
        info.details = HtmlUtil::toText(joinedMessages(e, QStringLiteral("\n\n")));
        break;
    case 5083: {
        // With nobody there to judge the warning, the abort becomes critical and thereby runs the
        // critical path.
        info.severity = isInteractive() ? SeverityWarning : SeverityCritical;
        if (!hasMessages) {
            info.message = tr("A background task has aborted.");
            break;
        }
        // A report of "<b>Failed</b>" followed by a new line with "Details:disk full" gives the
        // rich message "<b>Failed</b>" and the details "disk full". Without the marker, split
        // still returns one part, so at(0) is valid and the details stay empty.
        const QStringList parts = first.split(QStringLiteral("\nDetails:"));
        info.htmlMessage = parts.at(0);
        if (parts.size() >= 2)
            info.details = HtmlUtil::toText(parts.at(1));
        break;
    }
    // Same event as 5062, but for a disconnect while the job is still starting.
    case 5085:
        set(SeverityCritical, tr("The debugger disconnected prematurely while debugging %1 during startup.").arg(starter));
        break;
    case 5088:
        set(SeverityCritical, tr("%1 cannot preload the memory debugging library when used with the '%2' MPI implementation.\n\nYou must statically link your program with the memory debugging library (dmalloc) instead and deselect the Preload button in the Memory Debugging Options window.\n\nSee the User Guide for detailed instructions.").arg(tool, implementation));
        break;
    case 5089:
        set(SeverityCritical, tr("%1 cannot preload the memory debugging library when used with the Cray MPT MPI implementation.\n\nYou must statically link your program with the memory debugging library (dmalloc) instead, and deselect the Preload button in the Memory Debugging Options window.\n\nAlternatively you can set the %3ALLOW_CRAY_DMALLOC_PRELOAD environment variable to 1 before starting %1.\n\nNote: This environment variable is unsupported and requires the %2 installation directory to be visible on the compute nodes.\n\nSee the User Guide for detailed instructions.").arg(tool, suiteName(), envPrefix()));
        break;
    case 5092:
        set(SeverityCritical, tr("The first process to connect was not %1.").arg(starter));
        break;
    case 5093:
        set(SeverityCritical, tr("The %1 process did not fill in MPIR_Proctable, as required by the MPIR Process Acquisition Interface.").arg(starter));
        break;
    case 5094:
        set(SeverityCritical, tr("%1 was unable to determine the executable used by your program.").arg(tool));
        break;
    // With no valid MPI implementation, both the starter and the implementation read "unknown" in
    // this text.
    case 5097:
        set(SeverityCritical, tr("You can only attach to %1 jobs when the %2 MPI implementation is selected.\n\nTo attach to processes on the login nodes, change the MPI implementation to 'none' in the %3").arg(defaultStarter, implementation, optionsName()));
        break;
    case 5098:
        set(SeverityCritical, tr("Attaching to multiple jobs is not supported."));
        break;
    // Membership in the job-critical list does not by itself start the critical path in
    // handleException; SeverityCritical does that here.
    case 5100:
        set(SeverityCritical, tr("One or more compute nodes ran out of memory or were ended by a system administrator."));
        break;
    default:
        // Nothing in info has been changed at this point, so the fallback starts from a clean
        // SeverityNone.
        return false;
    }
    return true;
}
