// The sentences the user reads about a stop: the message box, the logbook
// entry and the profiler's warning.

#include "debugger/responses/stopresponse.h"
#include "platform/kiv-util/pathstring.h"

namespace {

// Texts that stand for a missing reason. The first is also compared with the signal name in
// toFriendlyString.
const QLatin1String unknownText("<unknown>");
const QLatin1String nullReason("(null)");

bool usableReason(const QString &reason)
{
    return !reason.isEmpty() && reason != unknownText && reason != nullReason;
}

} // namespace

QString StopResponse::subject(PlaceholderStatus placeholder) const
{
    if (placeholder == UsePlaceholder)
        return WhatPlaceholder;
    // Without a status the number is -1 and the subject reads "Thread -1".
    const int thread = m_status ? m_status->getStopThread().value() : -1;
    return tr("Thread %1").arg(thread);
}

void StopResponse::appendPositionString(QString &text) const
{
    if (!m_position)
        return;
    const PositionResponse &p = *m_position;
    const QString fn = p.function == QLatin1String("??") ? QString() : p.function;
    QString file;
    // The line number is shown only together with a file.
    if (!p.file.isEmpty())
        file = PathString(p.file).fileName() + QLatin1Char(':') + QString::number(p.line);

    if (!fn.isEmpty())
        text += (p.is_function ? tr(" in ") : tr(" at ")) + fn;
    if (!file.isEmpty()) {
        if (!fn.isEmpty())
            text += QLatin1String(" (") + file + QLatin1Char(')');
        else
            text += tr(" at ") + file;
    }
    if (!p.object.isEmpty())
        text += (fn.isEmpty() && file.isEmpty() ? tr(" in ") : tr(" from ")) + p.object;
}

QString StopResponse::toLocationString(PlaceholderStatus placeholder) const
{
    // Unlike toFriendlyString, this adds no signal, reason or closing full stop.
    QString text = tr("%1 stopped").arg(subject(placeholder));
    appendPositionString(text);
    return text;
}

QString StopResponse::toFriendlyString(PlaceholderStatus placeholder, const QString &toolName,
                                       MemDebugGuardPageStatus guardPages,
                                       const QString &forkMessage, const QString &target) const
{
    // Without a status the state is PlainStop and the signal empty. The later uses of m_status
    // rely on this: each sits behind a non-empty signal or a state that only a status can supply.
    const int state = m_status ? m_status->getState() : StatusResponse::PlainStop;
    const QString sig = m_status ? m_status->getSignal() : QString();
    QString reason = m_signal ? m_signal->getReason() : QString();
    const QString s = subject(placeholder);

    QString text;
    switch (state) {
    case StatusResponse::Finished:
        // An empty signal means a normal exit. Otherwise the signal is added further down, as in
        // "Thread 7 terminated with signal SIGKILL."
        text = sig.isEmpty() ? tr("%1 exited").arg(s) : tr("%1 terminated").arg(s);
        break;
    case StatusResponse::BreakpointHit:
        text = tr("%1 stopped at breakpoint").arg(s);
        break;
    case StatusResponse::WatchpointHit:
        // Both texts go into one arg call, so a "%1" inside the subject or target is not taken for
        // a place to fill.
        text = target.isEmpty() ? tr("%1 stopped at watchpoint").arg(s)
                                : tr("%1 stopped at watchpoint \"%2\"").arg(s, target);
        break;
    case StatusResponse::Forked:
        // This case and the next two return whole sentences, so position, signal and reason are
        // not added to them.
        return forkMessage.isEmpty() ? tr("Process forked.") : forkMessage;
    case StatusResponse::Executed:
        return tr("Process executed a new program: %1").arg(target);
    case StatusResponse::Exited:
        return tr("%1 exited.").arg(s);
    case StatusResponse::MemoryError:
        // Known codes are replaced by readable text in the local copy; any other reason is shown
        // as received.
        if (reason == MEMERROR_FREEREUSE) {
            reason = tr("read/write of freed memory");
        } else if (reason == MEMERROR_BUFFEROVERRUN) {
            reason = tr("read/write beyond end of allocation");
        } else if (reason == MEMERROR_BUFFERUNDERRUN) {
            reason = tr("read/write before start of allocation");
        } else if (reason == MEMERROR_NULLPOINTER) {
            reason = tr("null pointer dereference or unaligned memory access.");
            if (guardPages == GuardPagesEnabled) {
                reason += tr("\n\nNote: the latter may sometimes occur spuriously if guard pages "
                             "are enabled.");
            }
        }
        text = tr("Memory error detected");
        break;
    case StatusResponse::TracepointWhileStepping:
        text = tr("%1 stopped at a tracepoint when stepping").arg(s);
        break;
    case StatusResponse::UnhandledPythonException:
        text = tr("%1 raised an unhandled Python exception").arg(s);
        break;
    case StatusResponse::PythonException:
        text = tr("%1 raised a Python exception").arg(s);
        break;
    case StatusResponse::InternalDebuggerError:
        text = tr("%1 can no longer be debugged due to an internal %2 error").arg(s, toolName);
        break;
    case StatusResponse::CudaKernelLaunched:
        text = tr("%1 launched a CUDA kernel").arg(s);
        break;
    case StatusResponse::BreakpointsNotInserted:
        text = tr("One or more breakpoints could not be inserted into the target process.");
        break;
    default:
        text = tr("%1 stopped").arg(s);
        break;
    }

    // Has to come before the signal and the closing punctuation, which complete the same sentence.
    appendPositionString(text);

    const bool memoryError = state == StatusResponse::MemoryError;
    // A memory error is explained by its reason, so its signal is left out.
    if (!sig.isEmpty() && !memoryError) {
        if (sig == unknownText)
            text += tr(" with an unknown signal");
        else if (!m_status->getSignalDescription().isEmpty())
            text += tr(" with signal %1 (%2)").arg(sig, m_status->getSignalDescription());
        else
            text += tr(" with signal %1").arg(sig);
    }

    const bool hasReason = usableReason(reason);
    // The colon leads into the reason of a memory error, for example "Memory error detected in f
    // (a.c:12):" followed by an empty line and "read/write of freed memory". Without a usable
    // reason the sentence ends in a full stop.
    text += memoryError && hasReason ? QLatin1Char(':') : QLatin1Char('.');
    if (hasReason) {
        text += QLatin1String("\n\n");
        if (memoryError)
            return text + reason;
        text += tr("Reason/Origin: %1").arg(reason);
    }

    // The first extra line is set off by an empty line, unless the reason
    // already was.
    bool separated = hasReason;
    // With old value 1, new value 2 and no reason, this gives an empty line, "Old value: 1" and,
    // directly below, "New value: 2". After a reason the first line follows directly too.
    const auto addLine = [&](const QString &line) {
        text += separated ? QLatin1String("\n") : QLatin1String("\n\n");
        separated = true;
        text += line;
    };
    if (state == StatusResponse::CudaKernelLaunched && !m_status->getCudaKernelName().isEmpty())
        addLine(tr("Kernel Name: %1").arg(m_status->getCudaKernelName()));
    if (state == StatusResponse::WatchpointHit) {
        if (!m_status->getOldValue().isEmpty())
            addLine(tr("Old value: %1").arg(m_status->getOldValue()));
        if (!m_status->getNewValue().isEmpty())
            addLine(tr("New value: %1").arg(m_status->getNewValue()));
    }
    return text;
}
