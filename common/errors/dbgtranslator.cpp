// Codes 3001-3999: errors of the back-end debugger of each process.

#include "common/errors/errorcontext.h"
#include "common/errors/exceptionhandler.h"
#include "common/errors/translatorsupport_p.h"
#include "common/protocol/exception.h"

using namespace TranslatorSupport;

namespace {

// Has the form that Qt's SIGNAL() macro produces, where the leading 2 marks a signal. The compiler
// does not check such a name, so it must be changed together with the signal it names.
const char *const kSwitchSignal = "2switchToOpenMPICompat()";

} // namespace

// Fills info for one code and returns true, or returns false when it has no text for the report:
// for an unknown code, and for 3036 when the file cannot be examined. A case sets either message,
// which is plain text, or htmlMessage, which is markup, together with a severity. Long debugger
// output is shortened in the text and kept whole in details. Translating can also act on the
// session, as 3038 does, so it is not a pure lookup.
bool ExceptionHandler::parseDbgException(int code, const Exception &e, ExceptionUiInfo &info)
{
    const ErrorContext &ctx = context();
    const QString tool = ctx.toolName();
    const QString target = ctx.targetProgram();
    const QString first = message(e);
    const bool hasMessages = !e.getMessages().isEmpty();
    const QString output = e.getRunCommandOutput();
    // May be invalid when the implementation is not known, so cases that read names from it check
    // isValid() first.
    const MPIVersionInfo mpi = ctx.mpiVersionInfo();
    const QString starter = starterName(mpi, QStringLiteral("mpirun"));
    const QString defaultStarter = defaultStarterName(mpi, QStringLiteral("mpirun"));
    const QString paradigm = paradigmWord(ctx, mpi);
    const bool openMpi = ctx.isOpenMPISession();

    // Sets severity and plain message only. Cases that write htmlMessage do not go through it and
    // must set the severity themselves.
    auto set = [&info](ExceptionSeverity severity, const QString &message) {
        info.severity = severity;
        info.message = message;
    };
    // An OpenMPI session can avoid the problem by switching to the compatibility mode; others have
    // to be pointed to the real executable behind the script. The values are inserted by one arg()
    // call, so a "%1" that happens to be part of a path is left alone.
    auto shellScriptAdvice = [&](const QString &path) {
        return openMpi
            ? tr("%1 could not start your program because %2 is a shell script.\n\nChange the MPI Implementation to OpenMPI (Compatibility), which works with shell scripts.").arg(tool, path)
            : tr("%1 could not start your program because %2 is a shell script.\n\nSpecify the path to the real %3 executable in the %4.").arg(tool, path, defaultStarter, optionsName());
    };
    // Sets the label and the signal together, as a button needs both. It is separate from the
    // advice text, so a case that shows the advice has to call this as well if it wants the
    // button.
    auto switchButton = [&info] {
        info.extraButtonText = tr("Switch to OpenMPI Compatibility Mode");
        info.extraButtonSignal = kSwitchSignal;
    };
    // Fallback for 3041, 3045 and 3046 when there is no debugger output to draw on.
    auto startedIncorrectly = [&] {
        set(SeverityCritical, tr("%1 started incorrectly. ").arg(target));
    };

    switch (code) {
    case 3014:
        // MPIR_Breakpoint is the function through which an MPI starter tells a debugger that its
        // processes exist. Failing to break there says something about the starter, not about the
        // user's program, so it gets its own explanation. For other functions the name is reported
        // as it came, or as "<unknown>" if the report has no messages.
        if (!first.contains(QLatin1String("MPIR_Breakpoint"))) {
            set(SeverityCritical, tr("%1 could not break at function %2.").arg(tool, hasMessages ? first : tr("<unknown>")));
        } else {
            const QString path = ctx.absoluteFilePath(mpi.isValid() ? mpi.getMPIExecutableName() : QString());
            // No answer about the file counts as "not a script" here, so the text about stripped
            // symbols is used. Case 3036 treats the same situation differently and gives up.
            const std::optional<bool> script = ctx.isScript(path);
            if (script.value_or(false) && !path.isEmpty())
                set(SeverityCritical, shellScriptAdvice(path));
            else if (openMpi)
                set(SeverityCritical, tr("%1 could not start your program because %2 has been stripped of debug symbols or is not the original file.\n\nChange the MPI Implementation to OpenMPI (Compatibility), which works with a stripped %3.").arg(tool, path, starter));
            else
                set(SeverityCritical, tr("%1 could not start your program because %2 has been stripped of debug symbols or is not the original file.").arg(tool, path));
        }
        break;
    case 3015:
        set(SeverityCritical, tr("Core files are not supported by your selected debug interface, please select another."));
        break;
    case 3016:
        set(SeverityCritical, tr("%1 could not break at function %2.\nCheck that %3 is a %4 executable compiled with debug information.\nIf you are attempting to debug a non-MPI program on Cray, see the \"Compile scalar programs on Cray\" section in the %5 user guide.\n\nContact %6 if you require further assistance.").arg(tool, first, target, paradigm, suiteName(), supportTeam()));
        break;
    // The text quotes the output in shortened form and details keeps all of it. Without output the
    // sentence that introduces it is left out too, so that the message does not end in an empty
    // quotation.
    case 3017:
        if (!output.isEmpty()) {
            set(SeverityCritical, tr("%1 exited before completing startup.\nThe debugger provided the following output:\n%2").arg(target, elideOutput(output)));
            info.details = output;
        } else {
            set(SeverityCritical, tr("%1 exited before completing startup.").arg(target));
        }
        break;
    case 3018:
        info.severity = SeverityCritical;
        if (!output.isEmpty()) {
            // Inserted values are escaped because this text is markup: a "<" in the output would
            // otherwise start a tag. The output is shortened before it is escaped; the other way
            // round, the cut could fall inside an entity such as "&lt;".
            info.htmlMessage = tr("<p><tt>%1</tt> exited before completing startup.</p><p>Check that the <tt>LD_LIBRARY_PATH</tt> environment variable contains the paths to all the libraries it needs.</p><p>The debugger provided the following output:</p><p>%2</p>").arg(escaped(target), escaped(elideOutput(output)));
            info.details = output;
        } else {
            info.htmlMessage = tr("<p><tt>%1</tt> exited before completing startup.</p><p>Check that the <tt>LD_LIBRARY_PATH</tt> environment variable contains the paths to all the libraries it needs.</p>").arg(escaped(target));
        }
        break;
    case 3019:
        set(SeverityCritical, tr("The selected debug interface does not support attaching to remote targets.\nCheck that you have selected the correct debug interface.\nIf you are not sure which to use, contact %1 for assistance.").arg(supportTeam()));
        break;
    case 3020:
        set(SeverityCritical, tr("The target program was not specified on the %1 command line.").arg(clientName()));
        break;
    case 3021:
        set(SeverityWarning, tr("%1 received an unexpected connection.").arg(tool));
        break;
    case 3022:
        if (!output.isEmpty()) {
            set(SeverityCritical, tr("%1 started incorrectly.\nThe debugger provided the following output:\n%2").arg(target, elideOutput(output)));
            info.details = output;
        } else {
            set(SeverityCritical, tr("%1 started incorrectly.").arg(target));
        }
        break;
    case 3023:
        set(SeverityWarning, tr("The process executed an executable with the 'set user ID upon execution' (setuid) flag set, or the process switched user IDs.\n%1 cannot debug processes running as another user, and therefore this process is no longer being debugged, although it will continue to run.\n").arg(tool));
        break;
    // The debugger's words come from the report's message here, not from the command output. They
    // are trimmed for the text, while details keeps them exactly as received.
    case 3028:
        if (!first.isEmpty()) {
            set(SeverityWarning, tr("%1 could not step:\n%2").arg(tool, elideOutput(first.trimmed())));
            info.details = first;
        } else {
            set(SeverityWarning, tr("%1 could not step.").arg(tool));
        }
        break;
    // Critical where 3028 is a warning: the process has finished, so trying again cannot help.
    case 3029:
        if (!first.isEmpty()) {
            set(SeverityCritical, tr("%1 could not play/step a process.\nThe process is finished.\n\nThe debugger provided the following output:\n%2").arg(tool, elideOutput(first)));
            info.details = first;
        } else {
            set(SeverityCritical, tr("%1 could not play/step a process.\nThe process is finished.").arg(tool));
        }
        break;
    // Details are set without a check, because empty details simply mean that there are none to
    // show.
    case 3030:
        set(SeverityWarning, tr("The program tried to execute another program with a different architecture:\n%1\n%2 cannot debug the new program.\nYou can turn this message off by deselecting Control->Default Breakpoints->Stop on Fork.").arg(elideOutput(first), tool));
        info.details = first;
        break;
    case 3031:
        set(SeverityWarning, tr("The following program appears to be a CUDA program:\n\n%1\n\nAttaching to CUDA programs is not currently supported.\n\n%2 will attach without GPU support.").arg(target, tool));
        break;
    case 3032: {
        const QString name = mpi.isValid() ? mpi.getDisplayName() : tr("unknown");
        // The implementation goes into the first paragraph; the second
        // names the two programs on either side of the " / ".
        QString text = tr("Mismatched queue script template.\n\nThe queue script template you are using is not the right one for your selected MPI implementation (%1)\n\n").arg(name);
        // Completed separately, since arg() replaces every occurrence of the lowest marker. If
        // both parts were joined first, the implementation name would also fill the %1 of this
        // part and stand where the program name belongs.
        text += tr("Try selecting a different queue script template or replacing the %1 / %2 line with AUTO_LAUNCH_TAG.\n\nSee the User Guide for more information.").arg(backendName(), clientName());
        set(SeverityCritical, text);
        break;
    }
    // Uses all messages of the report, one per line, where most cases read just the first.
    case 3034:
        set(SeverityWarning, tr("%1 failed to initialise the memory debugging library.\n\nSome memory debugging features might be unavailable.\n%2\n\nContact support at %3.").arg(tool, joinedMessages(e, QStringLiteral("\n")), supportContact()));
        break;
    // Recognised but without a text. Returning true keeps it apart from an unknown code, for which
    // the result is false.
    case 3035:
        info.severity = SeverityNone;
        break;
    // Takes the path of the starter from the report itself, while 3014 has to work it out from the
    // MPI information.
    case 3036: {
        const QString path = first;
        const std::optional<bool> script = ctx.isScript(path);
        // Tells "could not find out" from "is not a script". info has not been touched at this
        // point, so the caller gets it back as it was.
        if (!script)
            return false;
        if (*script && !path.isEmpty()) {
            set(SeverityCritical, shellScriptAdvice(path));
            // The button belongs to the OpenMPI advice alone; elsewhere the text asks for a path
            // to be corrected, which a button cannot do.
            if (openMpi)
                switchButton();
        } else if (openMpi) {
            // Ends without a full stop because both branches below continue the sentence. With
            // mpirun as the starter the second one gives "... OpenMPI (Compatibility), which works
            // with a stripped mpirun."
            const QString stripped = tr("%1 could not start your program because %2 has been stripped of debug symbols or is not the original file.\n\nChange the MPI Implementation to OpenMPI (Compatibility)").arg(tool, starter);
            // With Brisk Launch the launch mode has to change as well as the implementation. The
            // button names only the implementation, so it is not offered here.
            if (ctx.isBriskLaunch()) {
                set(SeverityCritical, tr("%1 and use Compatibility Launch Mode instead of Brisk Launch, which works with a stripped %2.").arg(stripped, starter));
            } else {
                set(SeverityCritical, tr("%1, which works with a stripped %2.").arg(stripped, starter));
                switchButton();
            }
        } else {
            set(SeverityCritical, tr("%1 could not start your program because %2 has been stripped of debug symbols or is not the original file.").arg(tool, path));
        }
        break;
    }
    // The first word of the message is the library and the remainder is the reason: "libq.so got
    // signal 11" gives "libq.so" and "got signal 11". Without a space the whole text is taken as
    // the library and the reason stays empty.
    case 3037: {
        const QString all = joinedMessages(e, QStringLiteral("\n\n"));
        const int space = all.indexOf(QLatin1Char(' '));
        const QString library = space < 0 ? all : all.left(space);
        const QString rest = space < 0 ? QString() : all.mid(space + 1);
        set(SeverityWarning, tr("The message queue debugging library %1 crashed while retrieving message queues: %2").arg(library, rest));
        break;
    }
    // The one case that acts on the session. A run without a user that depends on memory debugging
    // is ended, and info stays unfilled since the shutdown carries the message. Otherwise the
    // feature is switched off first and the user is warned. Translating the same report twice
    // would repeat these effects.
    case 3038:
        if (!isInteractive() && ctx.isMemoryDebuggingActive()) {
            // Nobody can act on the warning, and the run would go on without
            // what it was started for: end it, the orderly way.
            ctx.fatalShutdown(tr("%1 failed to attach to the memory debugging library.").arg(tool));
            break;
        }
        emit disableMemoryDebugging();
        set(SeverityWarning, tr("%1 failed to attach to the memory debugging library.\n\nMemory debugging features will be unavailable.\n\nContact support at %2.").arg(tool, supportContact()));
        break;
    // Follows the same rules as 3018: markup with escaped, shortened output, and the whole output
    // in details. Without output the generic text is used, as nothing then supports the hint about
    // position independent code.
    case 3041:
        if (!output.isEmpty()) {
            info.severity = SeverityCritical;
            info.htmlMessage = tr("<p>%1 started incorrectly.</p><p>This can happen if the program is position independent (compiled with -pie or -pic).</p><p>\nThe debugger provided the following output:</p><p>%2</p>").arg(escaped(target), escaped(elideOutput(output)));
            info.details = output;
        } else {
            startedIncorrectly();
        }
        break;
    case 3042:
        set(SeverityWarning, tr("Failed to initialize GPU Memory Debugging.\n\nCUDA Memory Debugging requires the shared CUDA runtime library\nIf using nvcc, this can be achieved by passing -cudart=shared.\nSee the User Guide (Prepare To Debug GPU Code) for more."));
        // Path of a documentation page, not text for the user; it has to match the name of the
        // page in the help.
        info.helpPage = QStringLiteral("kiv/gpu_debugging/cuda_gpu_debugging/cuda_prepare_to_debug_gpu_code.html");
        break;
    // The severity is not fixed: isInformativeException() decides whether this is a mere
    // consideration or a critical error. The choice has consequences beyond the label, since an
    // interactive session shows no box for a consideration.
    case 3043:
        set(isInformativeException(code) ? SeverityConsideration : SeverityCritical, tr("The debugger cannot find the dynamic linker breakpoint function and it is unable to properly debug shared libraries.\nThis can often be caused by the workload manager changing the mount namespace, causing the debugger to search for shared libraries in the wrong place.\nYou can specify the local directory which contains the shared libraries in the corresponding subdirectories by setting the %1SET_SYSROOT environment variable.\ne.g. %1SET_SYSROOT=\"/\"").arg(envPrefix()));
        break;
    // Chooses its severity like 3043. The line breaks are part of the behaviour: message boxes are
    // keyed by the first line, which ends at "On", so wrapping this text differently changes the
    // key.
    case 3044:
        set(isInformativeException(code) ? SeverityConsideration : SeverityCritical, tr("No debug symbols were loaded for the glibc library. On\nsome systems these are required for tools to reliably\nunwind through glibc stack frames.\nIt is recommended you install the glibc debug symbols\nto avoid experiencing partial traces or unknown locations\nwhen in the glibc library.\n"));
        break;
    // The message explains how to turn the feature off and does not quote the output, which is
    // available in details only. The output still decides which text is used: without it the
    // generic one appears.
    case 3045:
        if (!output.isEmpty()) {
            info.severity = SeverityCritical;
            info.htmlMessage = tr("<p>Failed to stop at the python script during startup.</p><p>Set the environment variable <tt>%1DISABLE_RUN_TO_PYTHON_MAIN=1</tt> if you wish to disable Python debugging.</p><p>See the \"Python debugging\" section of the %2 user guide for more information.</p>").arg(escaped(envPrefix()), escaped(suiteName()));
            info.details = output;
        } else {
            startedIncorrectly();
        }
        break;
    // Looks for known phrases in the output to name the cause, and the first match wins, driver
    // before firmware before runtime. Output that mentions "firmware version" gives the firmware
    // paragraph followed by the general advice.
    case 3046:
        if (!output.isEmpty()) {
            info.severity = SeverityCritical;
            if (output.contains(QLatin1String("GPU driver's version")) || output.contains(QLatin1String("GPU driver's debug support")))
                info.htmlMessage = tr("<p>ROCGDB requires a compatible GPU Device Driver to be installed.</p>");
            else if (output.contains(QLatin1String("firmware version")))
                info.htmlMessage = tr("<p>ROCGDB requires each agent to have compatible firmware installed by the device driver.</p>");
            else if (output.contains(QLatin1String("GPU runtime's")))
                info.htmlMessage = tr("<p>ROCGDB requires a compatible AMD ROCm runtime to be loaded.</p>");
            // Appended, so the general advice follows the specific cause. If no phrase matched, it
            // stands alone, which relies on htmlMessage being empty on entry.
            info.htmlMessage += tr("<p>GPU Debugging is unavailable.</p><p>Please modify your environment to load the correct ROCm Toolkit for your GPU Driver or disable ROCm via --no-rocm</p>");
            info.details = output;
        } else {
            startedIncorrectly();
        }
        break;
    // An empty message would leave the warning with nothing after the colon, so a fixed reason
    // takes its place.
    case 3047:
        if (!first.isEmpty())
            set(SeverityWarning, tr("Memory threshold warning: %1\n\nSome memory debugging features might be unavailable.\n").arg(first));
        else
            set(SeverityWarning, tr("Memory threshold warning: Threshold larger than node memory capacity.\n\nSome memory debugging features might be unavailable.\n"));
        break;
    // Differs from 3047 in adding the support contact. The contact is %2 when a message precedes
    // it and %1 in the fixed text, so the two strings cannot share their arguments.
    case 3048:
        if (!first.isEmpty())
            set(SeverityWarning, tr("Memory threshold warning: %1\n\nSome memory debugging features might be unavailable.\nContact support at %2.\n").arg(first, supportContact()));
        else
            set(SeverityWarning, tr("Memory threshold warning: Invalid memory threshold or node capacity.\n\nSome memory debugging features might be unavailable.\nContact support at %1.\n").arg(supportContact()));
        break;
    // Tells the caller that the code is not known here; info is left as it came.
    default:
        return false;
    }
    return true;
}
