/*
 * Carries a tracepoints answer through the logbook in one of three states: none, pending text or
 * parsed object. setTracepoints() stores only the text and its arrival moment; tracepoints()
 * parses on demand and then drops the text. Copying and merging branch on the state, while writing
 * forces the parse.
 */
#include "debugger/logbook/logtracepoints.h"

#include "debugger/responses/tracepointresponse.h"
#include "debugger/responses/tracepointsresponse.h"
#include "debugger/responses/xmltext.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {
const QString tracepointsTag = QStringLiteral("tracepoints-event");
const QString answerTag = QStringLiteral("tracepoints");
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
    copyAnswer(other);
}

LogTracepoints &LogTracepoints::operator=(const LogTracepoints &other)
{
    // Copying onto itself would turn a parsed answer back into text and destroy the object that
    // earlier callers of tracepoints() still point to.
    if (this == &other)
        return *this;
    LogbookEvent::operator=(other);
    copyAnswer(other);
    return *this;
}

// A text not parsed yet is copied as it stands: every log of a session
// records a copy, and most never read the answer.
void LogTracepoints::copyAnswer(const LogTracepoints &other)
{
    if (other.mPending) {
        setTracepoints(other.mPendingXml);
        // Must follow setTracepoints(), which has just stamped the copy with its own reading
        // moment.
        mArrival = other.mArrival;
    } else if (other.mTracepoints) {
        setTracepoints(other.mTracepoints->toString());
    } else {
        mTracepoints.reset();
        mPendingXml = QString();
        mPending = false;
    }
}

void LogTracepoints::mergeInto(TracepointsResponse &log, QSet<int> &changedLines,
                               bool collect) const
{
    const TracepointResponse::ReadingMoment moment(mArrival);
    // A text merge leaves the answer pending, so nothing is parsed. With any result but Merged,
    // control falls through to tracepoints(), which parses the whole text.
    if (mPending
        && log.mergePlainText(mPendingXml, true, changedLines, collect,
                              [](const QString &, const QString &) { return true; })
               == TracepointsResponse::PlainMerge::Merged)
        return;
    // The merge only reads the other answer.
    if (const TracepointsResponse *answer = tracepoints())
        log.merge(nullptr, const_cast<TracepointsResponse *>(answer), changedLines, collect);
}

// Defined here, where TracepointsResponse is complete: the unique_ptr cannot delete the type the
// header only declares.
LogTracepoints::~LogTracepoints() = default;

void LogTracepoints::setTracepoints(const QString &xml)
{
    mTracepoints.reset();
    mPendingXml = xml;
    // Set even for an empty text, so hasAnswer() is true after this call.
    mPending = true;
    mArrival = TracepointResponse::readingMoment();
}

const TracepointsResponse *LogTracepoints::tracepoints() const
{
    if (mPending) {
        auto answer = std::make_unique<TracepointsResponse>();
        // Kept past the end of the exchange that brought it.
        answer->enableLonglifeInterchange();
        // In force while fromString() runs, so hits without a time get the arrival time, not that
        // of this late parse.
        const TracepointResponse::ReadingMoment moment(mArrival);
        answer->fromString(mPendingXml);
        mTracepoints = std::move(answer);
        mPendingXml = QString();
        mPending = false;
    }
    return mTracepoints.get();
}

// An event without an answer writes no answer element.
void LogTracepoints::writeXmlElements(QXmlStreamWriter &writer) const
{
    LogbookEvent::writeXmlElements(writer);
    // The call parses any pending text, which is what makes mTracepoints usable in the next line.
    if (tracepoints())
        xmltext::writeTextElement(writer, answerTag, mTracepoints->toString(), true);
}

bool LogTracepoints::readXmlElement(const QString &name, QXmlStreamReader &reader)
{
    if (LogbookEvent::readXmlElement(name, reader))
        return true;
    if (name != answerTag)
        return false;
    setTracepoints(xmltext::readTextElement(reader));
    return true;
}
