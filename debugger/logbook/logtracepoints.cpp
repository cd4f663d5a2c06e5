#include "debugger/logbook/logtracepoints.h"

#include "debugger/responses/tracepointsresponse.h"

namespace {
const QString tracepointsTag = QStringLiteral("tracepoints-event");
}

LogTracepoints::LogTracepoints()
    : LogbookEvent(CompactSet<int>())
{
    mElementName = tracepointsTag;
}

LogTracepoints::LogTracepoints(const QString &xml)
    : LogTracepoints()
{
    setTracepoints(xml);
}

LogTracepoints::LogTracepoints(const LogTracepoints &other)
    : LogbookEvent(other)
{
    if (other.mTracepoints)
        setTracepoints(other.mTracepoints->toString());
}

LogTracepoints &LogTracepoints::operator=(const LogTracepoints &other)
{
    if (this == &other)
        return *this;
    LogbookEvent::operator=(other);
    if (other.mTracepoints)
        setTracepoints(other.mTracepoints->toString());
    else
        mTracepoints.reset();
    return *this;
}

LogTracepoints::~LogTracepoints() = default;

void LogTracepoints::setTracepoints(const QString &xml)
{
    auto answer = std::make_unique<TracepointsResponse>();
    // Kept past the end of the exchange that brought it.
    answer->enableLonglifeInterchange();
    answer->fromString(xml);
    mTracepoints = std::move(answer);
}
