#pragma once

#include "debugger/logbook/logbookevent.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <memory>

class TracepointsResponse;

// Tracepoint hits, as the tracepoint log model gets them from each
// tracepoints answer of the back end. The event owns its parsed answer;
// copies parse their own from its XML text, so no two share one. The text
// is parsed when the answer is first asked for: the tracepoint log merges
// large answers straight from their text, and an event no log reads needs
// no answer.
class LogTracepoints : public LogbookEvent
{
public:
    // No answer until the file reader fills it.
    LogTracepoints();
    // Parses the XML text of a tracepoints answer.
    explicit LogTracepoints(const QString &xml);
    LogTracepoints(const LogTracepoints &other);
    LogTracepoints &operator=(const LogTracepoints &other);
    ~LogTracepoints() override;

    // Null while there is no answer.
    const TracepointsResponse *tracepoints() const;
    bool hasAnswer() const { return mPending || mTracepoints; }
    // Merges the answer into the log as TracepointsResponse::merge does,
    // straight from the text while it is not parsed yet.
    void mergeInto(TracepointsResponse &log, QSet<int> &changedLines, bool collect) const;
    // Replaces the answer by the one parsed from the text.
    void setTracepoints(const QString &xml);

    //   <tracepoints><![CDATA[the answer's XML]]></tracepoints>
    // only while there is an answer.
    void writeXmlElements(QXmlStreamWriter &writer) const override;
    bool readXmlElement(const QString &name, QXmlStreamReader &reader) override;

    LogbookEvent *clone() const override { return new LogTracepoints(*this); }
    void accept(Visitor *visitor) const override { visitor->visit(this); }

private:
    void copyAnswer(const LogTracepoints &other);

    mutable std::unique_ptr<TracepointsResponse> mTracepoints;
    // The text of an answer not parsed yet.
    mutable QString mPendingXml;
    mutable bool mPending = false;
    // When the text came: the time of its hits that carry none.
    QDateTime mArrival;
};
