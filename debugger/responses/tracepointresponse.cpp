/*
 * Holds one logged tracepoint hit and merges, writes and reads it. Two readers fill the same
 * fields through one shared attribute template: readXml walks a stream and tolerates loose shapes,
 * while readPlain accepts one strict shape and returns false for the rest. Merging joins lines
 * with equal id and sequence number but separate ranks, expression by expression, and keeps the
 * later time. A line read without a time is dated by readingMoment, which a living ReadingMoment
 * fixes for its own thread.
 */
#include "tracepointresponse.h"

#include "common/protocol/markuptokens.h"
#include "common/protocol/protocolconstants.h"
#include "debugger/values/variable.h"
#include "debugger/values/variablesresponse.h"

#include <QXmlStreamAttributes>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString Id = QStringLiteral("id");
const QString Seq = QStringLiteral("seq");
const QString TimeLastUpdated = QStringLiteral("time_last_updated");
const QString VariableElement = QStringLiteral("variable");
const QString RangesElement = QStringLiteral("ranges");

} // namespace

TracepointResponse::TracepointResponse()
    : Response(TRACEPOINT)
{
}

namespace {
// Points to the moment of the innermost living ReadingMoment, or is null when the clock applies.
// Being per thread, it does not affect lines read on other threads.
thread_local const QDateTime *givenReadingMoment = nullptr;
}

QDateTime TracepointResponse::readingMoment()
{
    return givenReadingMoment ? *givenReadingMoment : QDateTime::currentDateTimeUtc();
}

TracepointResponse::ReadingMoment::ReadingMoment(const QDateTime &moment)
    : mOuter(givenReadingMoment)
    , mMoment(moment)
{
    // Points to the member copy, so the caller's value need not outlive this object. Copying is
    // deleted, which keeps one object to each step of the nesting.
    givenReadingMoment = &mMoment;
}

TracepointResponse::ReadingMoment::~ReadingMoment()
{
    // Puts the outer moment back, or null for the outermost. This works only when the objects die
    // on their own thread in reverse order of creation, as scoped locals do.
    givenReadingMoment = mOuter;
}

void TracepointResponse::setContent(int id, int seq, const VariablesResponse *values)
{
    m_id = id;
    m_seq = seq;
    m_variables.clear();
    if (values) {
        // Null values leave the line without variables. Of two variables with the same name, the
        // later one's ranges remain.
        for (const auto &variable : values->getVariables())
            m_variables.insert(variable->name(), variable->valueRanges());
    }
    // Takes the clock directly; a living ReadingMoment has no effect here.
    m_timeLastUpdated = QDateTime::currentDateTimeUtc();
}

bool TracepointResponse::merge(Command *command, Response *other)
{
    // The cast selects the const overload; without it this function would call itself without end.
    return merge(command, static_cast<const Response *>(other));
}

bool TracepointResponse::merge(Command *, const Response *other)
{
    const auto *line = dynamic_cast<const TracepointResponse *>(other);
    if (!line || line->m_id != m_id || line->m_seq != m_seq)
        return false;
    // The last of the refusals, all of which come before the first change, so a refused merge
    // cannot leave the line half joined.
    if (getNodeIds().intersects(line->getNodeIds()))
        return false;
    // For a name this line lacks, the subscript makes an empty entry, and the other line's ranges
    // are merged into that.
    for (auto it = line->m_variables.constBegin(); it != line->m_variables.constEnd(); ++it)
        m_variables[it.key()].merge(it.value());
    if (line->m_timeLastUpdated > m_timeLastUpdated)
        m_timeLastUpdated = line->m_timeLastUpdated;
    mergeImpl(line);
    return true;
}

// On its own the line is the "response" element, whose envelope has
// written the ranks already.
void TracepointResponse::writeXml(QXmlStreamWriter &writer) const
{
    writeFieldsXml(writer);
}

void TracepointResponse::writeContentXml(QXmlStreamWriter &writer) const
{
    writer.writeAttribute(CMD_NODES, getNodeIds().toString());
    writeFieldsXml(writer);
}

void TracepointResponse::writeFieldsXml(QXmlStreamWriter &writer) const
{
    writer.writeAttribute(Id, QString::number(m_id));
    writer.writeAttribute(Seq, QString::number(m_seq));
    if (isLonglifeInterchange())
        writer.writeAttribute(TimeLastUpdated, QString::number(m_timeLastUpdated.toMSecsSinceEpoch()));
    // All attributes must be written by now, as child elements start here. The hash has no fixed
    // order, so readers must not rely on the order of the variables.
    for (auto it = m_variables.constBegin(); it != m_variables.constEnd(); ++it) {
        writer.writeStartElement(VariableElement);
        writer.writeAttribute(NAME, it.key());
        it.value().writeXml(writer);
        writer.writeEndElement();
    }
}

// A template because the stream reader and the plain tokens may hand out different attribute
// types; both need only a value lookup by name.
template<typename Attributes>
void TracepointResponse::readAttributes(const Attributes &attributes)
{
    CompactSet<int> ranks;
    ranks.fromString(attributes.value(CMD_NODES).toString());
    setNodeIds(ranks);
    // A missing or malformed number reads as 0, not as the -1 of a line never filled.
    m_id = attributes.value(Id).toInt();
    m_seq = attributes.value(Seq).toInt();
    // In UTC: the times are only compared and subtracted, and a local
    // time asks the system for its time zone on every hit, which a
    // large job's answer of many hits cannot afford.
    const QStringRef time = attributes.value(TimeLastUpdated);
    m_timeLastUpdated = time.isEmpty()
        ? readingMoment()
        : QDateTime::fromMSecsSinceEpoch(time.toLongLong(), Qt::UTC);
}

bool TracepointResponse::readXml(QXmlStreamReader &reader, QString *)
{
    // Must come before readNext, which moves the reader off the start tag and its attributes.
    readAttributes(reader.attributes());
    m_variables.clear();
    reader.readNext();
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.isStartElement()) {
            // Stops with the reader still on the foreign start element, so the caller can go on
            // from it.
            if (reader.name() != VariableElement)
                break;
            readVariable(reader);
            // A variable without ranges leaves the reader on what follows.
            if (reader.isStartElement() && reader.name() != RangesElement)
                continue;
        }
        // Also steps over a "ranges" start element the reader may still stand on; the loop's test
        // would otherwise take it for a foreign element and stop early.
        reader.readNext();
    }
    return true;
}

void TracepointResponse::readVariable(QXmlStreamReader &reader)
{
    // Copied out before the reader moves, since the attributes belong to the current tag.
    const QString name = reader.attributes().value(NAME).toString();
    // The ranges reader takes the start element it stands on: step inside.
    reader.readNext();
    VariableRanges ranges;
    ranges.readXml(reader, nullptr);
    m_variables.insert(name, ranges);
}

bool TracepointResponse::readPlain(PlainMarkupTokens &tokens)
{
    // The attributes are those of the tag the tokens stand on.
    readAttributes(tokens.plainAttributes());
    m_variables.clear();
    for (PlainMarkupTokens::ChildStep step; (step = tokens.nextChild()) != PlainMarkupTokens::ChildStep::End;) {
        if (step == PlainMarkupTokens::ChildStep::Error || tokens.qualifiedName() != VariableElement)
            return false;
        const QString name = tokens.plainAttributes().value(NAME).toString();
        VariableRanges ranges;
        // A variable without children gives End at once and is stored with empty ranges.
        step = tokens.nextChild();
        if (step == PlainMarkupTokens::ChildStep::Child) {
            // One childless "ranges" element and nothing else: the stream
            // reader gives other shapes meanings of their own.
            if (tokens.qualifiedName() != RangesElement)
                return false;
            ranges.readAttributes(tokens.plainAttributes());
            if (tokens.nextChild() != PlainMarkupTokens::ChildStep::End)
                return false;
            // The End before this closed "ranges"; this step has to close the variable. A second
            // "ranges" element shows up as another child and makes the line fail.
            step = tokens.nextChild();
        }
        if (step != PlainMarkupTokens::ChildStep::End)
            return false;
        m_variables.insert(name, ranges);
    }
    return true;
}
