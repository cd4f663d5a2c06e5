/*
 * Keeps a job's tracepoint hits as ordered lines and folds hits of further ranks into the lines
 * that accept them. m_lines holds the lines and m_lastLine maps a rank to the index of the last
 * line it reached; appending, merging, splitting and reading all have to keep the two in step. A
 * merge looks for a place only after that index, which is also how a split knows which leading
 * lines are final.
 */
#include "tracepointsresponse.h"

#include "common/protocol/markuptokens.h"
#include "common/protocol/protocolconstants.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <memory>

TracepointsResponse::TracepointsResponse()
    : Response(TRACEPOINTS)
{
}

TracepointsResponse::~TracepointsResponse() = default;

void TracepointsResponse::addContent(const TracepointResponse &line)
{
    Line copy(new TracepointResponse(line));
    if (isLonglifeInterchange())
        copy->enableLonglifeInterchange();
    m_lines.append(copy);
    const CompactSet<int> ranks = line.getNodeIds();
    m_lastLine.set(ranks, qint64(m_lines.size() - 1));
    CompactSet<int> mine = getNodeIds();
    mine.unite(ranks);
    setNodeIds(mine);
}

qint64 TracepointsResponse::lastLineOf(const CompactSet<int> &ranks) const
{
    qint64 last = -1;
    for (auto it = m_lastLine.begin(); it != m_lastLine.end(); ++it) {
        CompactSet<int> run;
        run.insertRange(it.range());
        if (run.intersects(ranks))
            last = std::max(last, it.value());
    }
    return last;
}

bool TracepointsResponse::merge(Command *command, Response *other, QSet<int> &changedLines,
                                bool collect)
{
    const auto *tracepoints = dynamic_cast<const TracepointsResponse *>(other);
    if (!tracepoints)
        return false;
    for (const Line &line : tracepoints->m_lines) {
        const CompactSet<int> ranks = line->getNodeIds();
        bool taken = false;
        for (int i = int(lastLineOf(ranks) + 1); i < m_lines.size(); ++i) {
            if (m_lines[i]->merge(command, static_cast<const Response *>(line.data()))) {
                // Without this, the next hit of the same ranks could land in this line again or in
                // an earlier one.
                m_lastLine.set(ranks, qint64(i));
                if (collect)
                    changedLines.insert(i);
                taken = true;
                break;
            }
        }
        if (!taken)
            addContent(*line);
    }
    if (hasNodeIds())
        mergeImpl(tracepoints);
    else
        setSourcePath(QLatin1String(""));
    return true;
}

bool TracepointsResponse::merge(Command *command, Response *other)
{
    QSet<int> scratch;
    return merge(command, other, scratch, false);
}

int TracepointsResponse::firstUnfinishedLine(const CompactSet<int> &allRanks) const
{
    if (!m_lastLine.keys().contains(allRanks))
        return 0;
    qint64 smallest = -1;
    for (auto it = m_lastLine.begin(); it != m_lastLine.end(); ++it)
        smallest = smallest < 0 ? it.value() : std::min(smallest, it.value());
    return int(smallest + 1);
}

Response *TracepointsResponse::splitPartialResponse(int idleMs, const CompactSet<int> &allRanks,
                                                    bool &more)
{
    auto partial = std::make_unique<TracepointsResponse>();
    const QDateTime now = QDateTime::currentDateTime();
    const int finished = std::min(firstUnfinishedLine(allRanks), int(m_lines.size()));
    int idle = -1;
    for (int i = finished; i < m_lines.size(); ++i) {
        if (m_lines[i]->timeLastUpdated().msecsTo(now) >= idleMs)
            idle = i;
    }
    const int taken = std::max(finished, idle + 1);
    for (int i = 0; i < taken; ++i)
        partial->addContent(*m_lines[i]);
    // Erasing shifts the remaining lines down by taken, so the indexes in m_lastLine are stale
    // until the rebuild. Ranks with no line left have no entry after it.
    m_lines.erase(m_lines.begin(), m_lines.begin() + taken);
    more = !m_lines.isEmpty();
    rebuildLastLines();
    if (partial->m_lines.isEmpty())
        return nullptr;
    return partial.release();
}

// Walks forward so that a rank found on several lines ends up with the highest index.
void TracepointsResponse::rebuildLastLines()
{
    m_lastLine.clear();
    for (int i = 0; i < m_lines.size(); ++i)
        m_lastLine.set(m_lines[i]->getNodeIds(), qint64(i));
}

void TracepointsResponse::writeXml(QXmlStreamWriter &writer) const
{
    for (const Line &line : m_lines) {
        writer.writeStartElement(TRACEPOINT);
        line->writeContentXml(writer);
        writer.writeEndElement();
    }
}

bool TracepointsResponse::readXml(QXmlStreamReader &reader, QString *)
{
    // Each line is read where it is kept, and the answer's ranks are
    // gathered once: a large job's answer holds a line per rank.
    CompactSet<int> mine = getNodeIds();
    reader.readNext();
    while (!reader.atEnd() && !reader.hasError()) {
        if (!reader.isStartElement()) {
            reader.readNext();
            continue;
        }
        if (reader.name() != TRACEPOINT)
            break;
        Line line(new TracepointResponse);
        if (isLonglifeInterchange())
            line->enableLonglifeInterchange();
        line->readXml(reader, nullptr);
        const CompactSet<int> &ranks = line->getNodeIds();
        m_lastLine.set(ranks, qint64(m_lines.size()));
        mine.unite(ranks);
        m_lines.append(line);
    }
    setNodeIds(mine);
    return true;
}

// The plain form, lines of the shape TracepointResponse::readPlain takes
// and nothing else; any other text, and an envelope whose ranks miss some
// of the lines' (the stream reader would unite them, the envelope read
// after this would not), go to the stream reader. Nothing is kept unless
// all was read.
bool TracepointsResponse::readPlainXml(PlainMarkupTokens &tokens,
                                       const QXmlStreamAttributes &attributes)
{
    CompactSet<int> envelope;
    const bool envelopeRanks = attributes.hasAttribute(CMD_NODES);
    if (envelopeRanks)
        envelope.fromString(attributes.value(CMD_NODES).toString());
    // Starting from the envelope's ranks, the set grows only if a line names a rank outside them:
    // envelope 0-3 and a line for rank 4 give 0-4, which fails the comparison below.
    CompactSet<int> mine = envelopeRanks ? envelope : getNodeIds();
    QList<Line> read;
    for (PlainMarkupTokens::ChildStep step; (step = tokens.nextChild()) != PlainMarkupTokens::ChildStep::End;) {
        if (step == PlainMarkupTokens::ChildStep::Error || tokens.qualifiedName() != TRACEPOINT)
            return false;
        Line line(new TracepointResponse);
        if (isLonglifeInterchange())
            line->enableLonglifeInterchange();
        if (!line->readPlain(tokens))
            return false;
        mine.unite(line->getNodeIds());
        read.append(line);
    }
    if (envelopeRanks && mine != envelope)
        return false;
    for (const Line &line : qAsConst(read)) {
        m_lastLine.set(line->getNodeIds(), qint64(m_lines.size()));
        m_lines.append(line);
    }
    setNodeIds(mine);
    return true;
}
