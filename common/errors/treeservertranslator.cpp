// Codes 16001-16999: errors of the tree of relay processes between the
// front end and the back-end debuggers.

#include "common/errors/errorcontext.h"
#include "common/errors/errorsessioninfo.h"
#include "common/errors/exceptionhandler.h"
#include "common/errors/translatorsupport_p.h"
#include "common/protocol/exception.h"

using namespace TranslatorSupport;

// False tells the caller that the code was not translated; info stays untouched.
bool ExceptionHandler::parseTemplateFillerException(int, const Exception &, ExceptionUiInfo &)
{
    return false;
}

bool ExceptionHandler::parseRemoteLaunchException(int, const Exception &, ExceptionUiInfo &)
{
    return false;
}

// Turns one tree error code into severity, message and details. True means the code was dealt
// with, even when nothing is to be shown; false means it is unknown here. The lambdas below hold
// the text patterns that several codes share, so a case mostly picks a severity and its wording.
bool ExceptionHandler::parseTreeServerException(int code, const Exception &e, ExceptionUiInfo &info)
{
    const ErrorContext &ctx = context();
    const QString first = message(e);
    const bool hasFirst = !first.isEmpty();
    const auto session = ctx.session();
    // Losing a process after startup has finished leaves a session that may still be usable, so it
    // is a warning. Without a session, or before startup is done, the same loss is critical.
    const ExceptionSeverity lateWarning = session && session->hasStartupFinished()
        ? SeverityWarning : SeverityCritical;

    auto set = [&info](ExceptionSeverity severity, const QString &message) {
        info.severity = severity;
        info.message = message;
    };
    // The two texts number their places differently: withText takes the report as %1 and the
    // contact as %2, while withoutText has the contact as %1. Both values go into a single arg
    // call, so a "%2" inside the reported output is left as it is and not taken for a place to
    // fill. The message gets the report through elideOutput, and details keeps it unaltered.
    auto withFirst = [&](ExceptionSeverity severity, const QString &withText,
                         const QString &withoutText) {
        if (hasFirst) {
            set(severity, withText.arg(elideOutput(first), supportContact()));
            info.details = first;
        } else {
            set(severity, withoutText.arg(supportContact()));
        }
    };
    // The user is told the setting under the name that is in force: with LUM_NODE_PROCESS_LOGS set
    // and no KIV_ variant, %1 becomes LUM_NODE_PROCESS_LOGS. Details joins the whole message
    // chain, not just its first entry.
    auto processLog = [&](const QString &text) {
        set(SeverityCritical, text.arg(settingName("NODE_PROCESS_LOGS")));
        info.details = joinedMessages(e, QStringLiteral("\n\n"));
    };

    switch (code) {
    case 16002:
        withFirst(SeverityCritical, tr("The root tree node exited prematurely:\n%1\n\nContact support at %2."),
                  tr("The root tree node exited prematurely.\nContact support at %1."));
        break;
    case 16003:
        withFirst(lateWarning, tr("A tree node disconnected prematurely:\n%1\n\nOne or more processes might be unusable.\n\nThis can occur normally at the end of a job on some systems, or it might occur if your batch system has set resource limits (such as maximum time or memory) and one or more of those limits was exceeded.\n\nContact support at %2 if these reasons do not apply."),
                  tr("A tree node disconnected prematurely.\nOne or more processes might be unusable.\n\nThis can occur normally at the end of a job on some systems, or it might occur if your batch system has set resource limits (such as maximum time or memory) and one or more of those limits was exceeded.\n\nContact support at %1 if these reasons do not apply."));
        break;
    // No message of its own: the signal hands the matter on, and SeverityNone with a true result
    // marks the code as dealt with.
    case 16009:
        info.severity = SeverityNone;
        emit checkSharedDirectory();
        break;
    // Recognised but deliberately without text; dropping this case would make the function return
    // false for it.
    case 16015:
        info.severity = SeverityNone;
        break;
    case 16017:
        set(SeverityCritical, tr("The remote debugging server multiplexer (gdbserver-multiplexer) has crashed.\n\nContact support at %1.").arg(supportContact()));
        break;
    case 16019:
        withFirst(lateWarning, tr("A debugger disconnected prematurely:\n%1\n\nOne or more processes might be unusable.\n\nThis can occur normally at the end of a job on some systems, or it might occur if your batch system has set resource limits (such as maximum time or memory) and one or more of those limits was exceeded.\nContact support at %2 if these reasons do not apply."),
                  tr("A debugger disconnected prematurely.\nOne or more processes might be unusable.\n\nThis can occur normally at the end of a job on some systems, or it might occur if your batch system has set resource limits (such as maximum time or memory) and one or more of those limits was exceeded.\nContact support at %1 if these reasons do not apply."));
        break;
    // Not built with withFirst, because %1 is the MPI starter here and no support contact is
    // given. A starter path is cut to its file name, and "mpirun" stands in when none is known.
    case 16020: {
        const QString starter = starterName(ctx.mpiVersionInfo(), QStringLiteral("mpirun"));
        if (hasFirst) {
            set(SeverityCritical, tr("A debugger disconnected prematurely while debugging %1 during startup:\n%2").arg(starter, elideOutput(first)));
            info.details = first;
        } else {
            set(SeverityCritical, tr("A debugger disconnected prematurely while debugging %1 during startup.").arg(starter));
        }
        break;
    }
    case 16023:
        set(SeverityCritical, tr("Unable to log node process activity as requested by NODE_PROCESS_LOGS. Directory does not exist."));
        info.details = joinedMessages(e, QStringLiteral("\n\n"));
        break;
    case 16024:
        processLog(tr("Error running 'ps' as requested by <tt>%1</tt>."));
        break;
    case 16025:
        processLog(tr("Error running 'top' as requested by %1."));
        break;
    case 16026:
        processLog(tr("Error running 'dmesg' as requested by %1."));
        break;
    // Reached before anything is written to info, so an unknown code leaves it as the caller
    // passed it.
    default:
        return false;
    }
    return true;
}
