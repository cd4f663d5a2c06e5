#pragma once

#include "debugger/logbook/logbookevent.h"

#include <QString>

#include <memory>

class TracepointsResponse;

// Tracepoint hits, as the tracepoint log model gets them from each
// tracepoints answer of the back end. The event owns its parsed answer;
// copies parse their own from its XML text, so no two share one.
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
    const TracepointsResponse *tracepoints() const { return mTracepoints.get(); }
    // Replaces the answer by one parsed from the text.
    void setTracepoints(const QString &xml);

    //   <tracepoints><![CDATA[the answer's XML]]></tracepoints>
    // only while there is an answer.
    void writeXmlElements(QXmlStreamWriter &writer) const override;
    bool readXmlElement(const QString &name, QXmlStreamReader &reader) override;

    LogbookEvent *clone() const override { return new LogTracepoints(*this); }
    void accept(Visitor *visitor) const override { visitor->visit(this); }

private:
    std::unique_ptr<TracepointsResponse> mTracepoints;
};
