// Codes 9001-9999: failures while the MPI starter and the back-end
// debuggers start.

#include "common/errors/errorcontext.h"
#include "common/errors/errorsessioninfo.h"
#include "common/errors/exceptionhandler.h"
#include "common/errors/translatorsupport_p.h"
#include "common/protocol/exception.h"
#include "common/startup/branding.h"

using namespace TranslatorSupport;

// Claims no code: it answers false and leaves the info untouched, the same answer
// parseMpiStartupException gives for a code without a case.
bool ExceptionHandler::parsePlibException(int, const Exception &, ExceptionUiInfo &)
{
    return false;
}

// Turns one code into a severity and a text, and for some codes also details or a button. Names
// that several cases share are fetched before the switch, so a new case can use them directly.
// True means the code has a case here; false means info was not written.
bool ExceptionHandler::parseMpiStartupException(int code, const Exception &e, ExceptionUiInfo &info)
{
    const ErrorContext &ctx = context();
    const QString tool = ctx.toolName();
    const QString target = ctx.targetProgram();
    const QString first = message(e);
    // Kept apart from the text, so that a report without messages can be told from one whose
    // message is an empty string.
    const bool hasMessages = !e.getMessages().isEmpty();
    const MPIVersionInfo mpi = ctx.mpiVersionInfo();
    const QString starter = starterName(mpi, QStringLiteral("mpirun"));
    const QString defaultStarter = defaultStarterName(mpi, QStringLiteral("mpirun"));
    const QString paradigm = paradigmWord(ctx, mpi);
    const bool remote = ctx.isRemoteLaunch();

    // Writes the severity and the message only. The details and button fields keep what the caller
    // passed in, so a case that needs them must set them itself.
    auto set = [&info](ExceptionSeverity severity, const QString &message) {
        info.severity = severity;
        info.message = message;
    };
    // Shared by 9021 to 9024, 9026 and 9027. The message carries the elided text, while the
    // details keep the whole of it.
    auto launchFailed = [&](ExceptionSeverity severity) {
        set(severity, tr("%1 could not launch the debuggers:\n%2").arg(tool, elideOutput(first)));
        info.details = first;
    };

    switch (code) {
    case 9002: {
        // A report with messages names the program itself; without one the context's target
        // program stands in. The message "a.out" gives "a.out", and an empty list gives
        // targetProgram().
        const QString program = hasMessages ? first : target;
        if (remote)
            set(SeverityCritical, tr("%1 could not find the executable '%2' on the remote system '%3'.\nCheck that it in the system's default PATH.").arg(tool, program, ctx.hostName()));
        else
            set(SeverityCritical, tr("%1 could not find the executable '%2'.\nCheck that it is in your PATH.").arg(tool, program));
        break;
    }
    case 9003: {
        const QString program = hasMessages ? first : target;
        if (remote)
            set(SeverityCritical, tr("%1 could not find '%2' on the remote system '%3'.\nCheck that it exists.").arg(tool, program, ctx.hostName()));
        else
            set(SeverityCritical, tr("%1 could not find '%2'.\nCheck that it exists.").arg(tool, program));
        break;
    }
    case 9015:
        set(SeverityCritical, tr("%1 failed to read the list of processes to attach to from the %2 starter (for example, %3).").arg(tool, paradigm, starter));
        break;
    case 9018:
        set(SeverityCritical, tr("%1 could not create a tarball of the backend files required on the compute nodes:\n%2").arg(tool, elideOutput(first)));
        info.details = first;
        break;
    case 9020:
        // An OpenMPI session can be cured by changing mode, so it gets a button. Any other session
        // is told to give the path of the real starter, and the button fields stay as they were.
        if (ctx.isOpenMPISession()) {
            set(SeverityCritical, tr("%1 could not start your program because %2 is a shell script.\n\nChange the MPI Implementation to OpenMPI (Compatibility), which works with shell scripts.").arg(tool, first));
            info.extraButtonText = tr("Switch to OpenMPI Compatibility Mode");
            // The leading 2 is what Qt's SIGNAL() macro puts before a signature, which lets a
            // string-based connect accept this text as a signal. The rest must match the signal's
            // name and arguments.
            info.extraButtonSignal = "2switchToOpenMPICompat()";
        } else {
            set(SeverityCritical, tr("%1 could not start your program because %2 is a shell script.\n\nSpecify the path to the real %3 executable in the %4.").arg(tool, first, defaultStarter, optionsName()));
        }
        break;
    case 9021:
    case 9022:
    case 9023:
    case 9026:
    case 9027:
        launchFailed(SeverityCritical);
        break;
    case 9024: {
        // The same failure is critical while the session is still starting, or when there is no
        // session, but gets SeverityNone once start-up has finished. Message and details are
        // filled in both cases.
        const auto session = ctx.session();
        launchFailed(session && session->hasStartupFinished() ? SeverityNone : SeverityCritical);
        break;
    }
    case 9025:
        set(SeverityWarning, tr("Error while launching the debuggers: %1\nContact support at %2.").arg(elideOutput(first), supportContact()));
        info.details = first;
        break;
    case 9028:
        set(SeverityCritical, tr("The %1 starter (for example, %2) aborted:\n%3").arg(paradigm, starter, elideOutput(first)));
        info.details = first;
        break;
    // The report's text goes into %1 and the tool into %2 here and in 9030, the reverse of 9018.
    // Swapping the arguments would name the tool as the directory.
    case 9029:
        set(SeverityCritical, tr("The working directory (\"%1\") is not writable. %2 needs to write to this directory to allow preload libraries to be efficiently loaded on the compute nodes.\n\nPlease restart your job, using a writable location as the working directory. ").arg(first, tool));
        break;
    case 9030:
        set(SeverityCritical, tr("Failed creating a temporary directory (\"%1\"). %2 needs to create this directory to allow preload libraries to be efficiently loaded on the compute nodes.\n\nPlease restart your job, using a writable location as the working directory. ").arg(first, tool));
        break;
    case 9031:
        set(SeverityCritical, tr("The preload library \"%1\" could not be located. This file needs to be visible from the machine where your MPI starter (%2) is executed. ").arg(first, defaultStarter));
        break;
    case 9032:
        set(SeverityCritical, tr("The preload library \"%1\" is not readable. This file needs to be read from the machine where your MPI starter (aprun, srun, mpiexec, mpirun etc) is executed. ").arg(first));
        break;
    case 9033:
        set(SeverityCritical, tr("The temporary file \"%1\" could not be deleted. This file has probaby been left over from a previous run that did not correctly shut down.\n\nPlease delete this file and any similar files in its directory (or at least change the file permissions so they are writable). ").arg(first));
        break;
    case 9034:
        set(SeverityCritical, tr("Failed copying a preload library to a location suitable for use on the compute nodes (\"%1\"). The destination location was derived from your working directory.\n\nCheck file permissions that could prevent this copy operation then restart your job. ").arg(first));
        break;
    // The text goes in whole, without elideOutput, so nothing is lost although no details are set.
    // 9041 does the same.
    case 9039:
        set(SeverityCritical, tr("Failed to complete CTI startup.\n\n%1\n\nContact support at %2.").arg(first, supportContact()));
        break;
    case 9040:
        set(SeverityCritical, tr("A symbol conflict has been detected while trying to initialize the\n%1.\n\nThis is usually caused by incorrect linking of the sampler libraries.\nIf you follow the user guide instructions for manually linking with\nthe sampler libraries and still see this error please contact support\nat %2 and attach this error message.\n").arg(QString::fromLatin1(Branding::SamplerName), supportContact()));
        break;
    case 9041:
        set(SeverityCritical, tr("Failed to complete startup.\n\n%1\n\nContact support at %2.").arg(first, supportContact()));
        break;
    default:
        // Reached before anything has been written to info, so the caller still holds its own
        // values.
        return false;
    }
    // Also returned for a 9024 that was given SeverityNone: a silenced code is still a handled one
    // and must not look unknown.
    return true;
}
