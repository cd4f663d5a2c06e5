// Codes 4001-4999: errors of the agent that runs on every node of the job.

#include "common/errors/errorcontext.h"
#include "common/errors/errorsessioninfo.h"
#include "common/errors/exceptionhandler.h"
#include "common/errors/translatorsupport_p.h"
#include "common/protocol/exception.h"
#include "common/utils/filename.h"

using namespace TranslatorSupport;

// Works like parseMpiStartupException: true with info filled for a code that has a case, false
// with info untouched for any other.
bool ExceptionHandler::parseRiderException(int code, const Exception &e, ExceptionUiInfo &info)
{
    const ErrorContext &ctx = context();
    const QString tool = ctx.toolName();
    const bool hasMessages = !e.getMessages().isEmpty();
    const QString first = message(e);
    // Used to decide whether there is anything worth quoting, since debugger output may be nothing
    // but line ends.
    const QString trimmed = first.trimmed();

    auto set = [&info](ExceptionSeverity severity, const QString &message) {
        info.severity = severity;
        info.message = message;
    };
    // Looks at whether a message exists, not at its content: an empty message is returned as it
    // is, and the placeholder appears only when the list is empty.
    auto orUnknown = [&](const QString &unknown) { return hasMessages ? first : unknown; };

    switch (code) {
    case 4016:
        // The two tests differ on purpose of content: a message of two spaces trims to nothing, so
        // the short text is used, yet hasMessages is true and the untrimmed spaces still go into
        // the details.
        if (!trimmed.isEmpty())
            set(SeverityCritical, tr("One of the debuggers %1 is communicating with has ended unexpectedly.\n\nThe debugger exited with the following message:\n\n%2").arg(tool, elideOutput(trimmed)));
        else
            set(SeverityCritical, tr("One of the debuggers %1 is communicating with has ended unexpectedly.").arg(tool));
        if (hasMessages)
            info.details = first;
        break;
    case 4026:
        // Follows the same pattern as 4016: trimmed and elided text in the message, the unchanged
        // text in the details.
        if (!trimmed.isEmpty())
            set(SeverityCritical, tr("The remote debugging server (gdbserver) disconnected unexpectedly.\n\nThe debugger has the following message:\n\n%1").arg(elideOutput(trimmed)));
        else
            set(SeverityCritical, tr("The remote debugging server (gdbserver) disconnected unexpectedly."));
        if (hasMessages)
            info.details = first;
        break;
    case 4029:
        set(SeverityCritical, tr("Failed to start \"%1\".").arg(hasMessages ? first : starterName(ctx.mpiVersionInfo(), QStringLiteral("mpirun"))));
        break;
    case 4030:
        set(SeverityCritical, tr("Missing target in argument list.\nThe arguments passed to %1 must contain PROGRAM_TAG.").arg(QString::fromLatin1(FileName::strixMpirun)));
        break;
    case 4031: {
        // Lost processes are only a warning once start-up has finished. Earlier, or when the
        // session is already gone, the report is critical. Unlike 9024, it keeps a visible
        // severity in both cases.
        const auto session = ctx.session();
        set(session && session->hasStartupFinished() ? SeverityWarning : SeverityCritical,
            tr("One or more processes were killed or died without warning."));
        break;
    }
    case 4032:
        set(SeverityCritical, tr("CUDA debugging is not supported when using the CUDA proxy.\n\nUnset the %1 environment variable before starting %2.").arg(orUnknown(tr("<unknown>")), tool));
        break;
    case 4033:
        set(SeverityCritical, tr("%1 failed to write the topology file:\n\n%2\n\nEnsure the directory exists and is writable.").arg(tool, orUnknown(tr("<unknown file name>"))));
        break;
    // A warning rather than a critical error, whichever name is reported.
    case 4034:
        set(SeverityWarning, tr("Failed to resolve host name: %1").arg(orUnknown(tr("<unknown host name>"))));
        break;
    case 4512:
        set(SeverityCritical, tr("Failed to restart debugger:\n\n%1").arg(first));
        break;
    default:
        return false;
    }
    return true;
}
