/*
 * Carries a set of line numbers as the text of one element, written and read with Qt's XML stream
 * classes. Storing a set also marks the response valid, and that mark decides whether the element
 * is written.
 */
#include "linemapresponse.h"

#include "common/protocol/protocolconstants.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString Lines = QStringLiteral("lines");

} // namespace

LineMapResponse::LineMapResponse()
    : Response(LINEMAP)
{
}

void LineMapResponse::setLineMap(const CompactSet<int> &lines)
{
    m_lines = lines;
    m_valid = true;
}

bool LineMapResponse::useXmlStreamReader() const
{
    return true;
}

void LineMapResponse::writeXml(QXmlStreamWriter &writer) const
{
    // The test is on the mark, not on the content: an empty set that was given still writes its
    // element.
    if (m_valid)
        writer.writeTextElement(Lines, m_lines.toString());
}

bool LineMapResponse::readXml(QXmlStreamReader &reader, QString *)
{
    while (Response::readNextStartElement(reader)) {
        if (reader.name() == Lines) {
            CompactSet<int> lines;
            lines.fromString(reader.readElementText(QXmlStreamReader::SkipChildElements));
            setLineMap(lines);
        } else if (!Response::readNextEndElement(reader)) {
            break;
        }
    }
    return true;
}
