#pragma once

#include "common/protocol/response.h"
#include "common/utils/compactmap.h"
#include "debugger/responses/tracepointresponse.h"

#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QSet>

// The tracepoint log of a job: lines in order, each one hit merged over the
// ranks that made it. A rank's hits stay in the order it made them: the
// search for the line that takes a hit starts after the last line any rank
// of the hit reached.
//
// <response name="tracepoints" ...envelope...>
//   <tracepoint nodes=".." id=".." seq="..">..variables..</tracepoint>...
// </response>
// Reading stops at the first child that is not a "tracepoint" and never fails.
class TracepointsResponse : public Response
{
public:
    using Line = QExplicitlySharedDataPointer<TracepointResponse>;

    TracepointsResponse();
    ~TracepointsResponse() override;

    // Appends a copy of the line.
    void addContent(const TracepointResponse &line);
    const QList<Line> &lines() const { return m_lines; }
    int lineCount() const { return m_lines.size(); }

    // With collect, the indexes of existing lines that took a hit go into
    // changedLines (new lines do not).
    bool merge(Command *command, Response *other, QSet<int> &changedLines, bool collect);
    bool merge(Command *command, Response *other) override;
    // The lines before this position can no longer change.
    int firstUnfinishedLine(const CompactSet<int> &allRanks) const;
    // The finished lines, and every line up to the last one idle for idleMs,
    // leave this answer in a new one (none when there are none).
    Response *splitPartialResponse(int idleMs, const CompactSet<int> &allRanks,
                                   bool &more) override;

    bool useXmlStreamReader() const override { return true; }
    void writeXml(QXmlStreamWriter &writer) const override;
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    // The plain form the back ends write, with the stream reader's results.
    bool readPlainXml(PlainMarkupTokens &tokens, const QXmlStreamAttributes &attributes) override;

private:
    // The last line of any of the ranks; -1 when none of them has one.
    qint64 lastLineOf(const CompactSet<int> &ranks) const;
    void rebuildLastLines();

    QList<Line> m_lines;
    // Rank to the index of the line it contributed to last.
    CompactMap<int, qint64> m_lastLine;
};
