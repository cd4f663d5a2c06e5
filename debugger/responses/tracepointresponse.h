#pragma once

#include "common/protocol/response.h"
#include "debugger/values/variableranges.h"

#include <QDateTime>
#include <QHash>

class PlainMarkupTokens;
class VariablesResponse;

// One line of the tracepoint log: one hit (sequence number) of one
// tracepoint (front-end id), the ranks that made it, and per logged
// expression the ranges of its values over those ranks. Lines of different
// ranks for the same hit merge.
//
// <tracepoint nodes="0-3" id="2" seq="5" time_last_updated="ms since 1970">
//   <variable name="x"><ranges min=".." max=".." data=".."/></variable>...
// </tracepoint>
// On its own the element is the "response" element. The time is written
// only for long-life interchange; read without it, it is the reading moment.
// Reading goes on past the line's end tag up to the next start element that
// is not a "variable", and never fails.
class TracepointResponse : public Response
{
public:
    using Variables = QHash<QString, VariableRanges>;

    TracepointResponse();
    TracepointResponse(const TracepointResponse &other) = default;
    TracepointResponse &operator=(const TracepointResponse &) = delete;

    void setContent(int id, int seq, const VariablesResponse *values);
    int id() const { return m_id; }
    int seq() const { return m_seq; }
    const Variables &variables() const { return m_variables; }
    const QDateTime &timeLastUpdated() const { return m_timeLastUpdated; }

    bool merge(Command *command, Response *other) override;
    // Same tracepoint, same hit, no shared rank; false leaves this line as it was.
    virtual bool merge(Command *command, const Response *other);
    bool isMergable() const override { return true; }

    bool useXmlStreamReader() const override { return true; }
    void writeXml(QXmlStreamWriter &writer) const override;
    // The line as a "tracepoint" element inside a tracepoints answer: the
    // ranks, then what writeXml writes.
    virtual void writeContentXml(QXmlStreamWriter &writer) const;
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    void readVariable(QXmlStreamReader &reader);
    // From the line's start tag past its end tag, for the plain form of
    // the answer: variables that hold at most one childless "ranges"
    // element each. False for any other shape, which the stream reader
    // then reads; the line is then left half read.
    bool readPlain(PlainMarkupTokens &tokens);

    // The reading moment of lines read without a time on the calling
    // thread: now, or while a ReadingMoment lives, the moment it names (an
    // answer kept as text and read later still dates its hits by arrival).
    static QDateTime readingMoment();
    class ReadingMoment
    {
    public:
        explicit ReadingMoment(const QDateTime &moment);
        ~ReadingMoment();
        ReadingMoment(const ReadingMoment &) = delete;
        ReadingMoment &operator=(const ReadingMoment &) = delete;

    private:
        const QDateTime *mOuter;
        QDateTime mMoment;
    };

private:
    // The tracepoint log merges the hits of a plain answer's text into its
    // lines in place.
    friend class TracepointsResponse;

    template<typename Attributes>
    void readAttributes(const Attributes &attributes);
    void writeFieldsXml(QXmlStreamWriter &writer) const;

    int m_id = -1;
    int m_seq = 0;
    Variables m_variables;
    QDateTime m_timeLastUpdated;
};
