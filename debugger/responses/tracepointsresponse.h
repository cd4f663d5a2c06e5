#pragma once

#include "common/protocol/response.h"
#include "common/utils/compactmap.h"
#include "debugger/responses/tracepointresponse.h"

#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QSet>

#include <functional>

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

    // A large job's answer holds a hit per rank; read into an answer, each
    // becomes a line of its own before it joins one of this log's. This
    // merges the hits straight from the text, with what
    // merge(nullptr, answer, changedLines, collect) gives for the answer
    // fromString() reads of it (the hits read as for long-life interchange
    // when longlife is set). Taken: the plain form (see PlainMarkupTokens)
    // with blanks alone between tags, an envelope without "nodes", "path"
    // or "count", and lines of the shape readPlain() takes. Before anything
    // changes, accept is asked with the answer's name and namespace (null
    // when it has none); Refused when it says no. NotPlain, with nothing
    // changed, for any other text: the caller reads it and merges the answer.
    enum class PlainMerge { Merged, Refused, NotPlain };
    using PlainAcceptor = std::function<bool(const QString &name, const QString &ns)>;
    PlainMerge mergePlainText(const QString &text, bool longlife, QSet<int> &changedLines,
                              bool collect, const PlainAcceptor &accept);

private:
    // The last line of any of the ranks; -1 when none of them has one.
    qint64 lastLineOf(const CompactSet<int> &ranks) const;
    void rebuildLastLines();

    QList<Line> m_lines;
    // Rank to the index of the line it contributed to last.
    CompactMap<int, qint64> m_lastLine;
};
