/*
 * Moves a QXmlStreamReader through its current element by pulling one token at a time. An end tag
 * met with no nested element open is taken as the end of the current element. The position lives
 * in the reader alone, so each call goes on where the last one stopped.
 */
#include "xmlutils.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace xmlutils {

bool readNextStartElement(QXmlStreamReader &reader)
{
    for (;;) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            return true;
        // No child has been entered since the call, so this end tag closes the current element.
        // After a hit the reader is inside the child, which has to be read to its end before a
        // sibling can be found.
        case QXmlStreamReader::EndElement:
        case QXmlStreamReader::Invalid:
        case QXmlStreamReader::NoToken:
            return false;
        default:
            break;
        }
    }
}

bool readNextEndElement(QXmlStreamReader &reader)
{
    int depth = 0;
    for (;;) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            // With b holding c inside a, depth runs 1, 2, 1, 0, and the end tag of a is then met
            // at 0.
            if (depth == 0)
                return true;
            --depth;
            break;
        case QXmlStreamReader::Invalid:
        case QXmlStreamReader::NoToken:
            return false;
        default:
            break;
        }
    }
}

QString readElementXml(QXmlStreamReader &reader)
{
    QString result;
    QXmlStreamWriter writer(&result);
    int depth = 0;
    for (;;) {
        switch (reader.readNext()) {
        // The two document cases serve a reader still in front of the root element: the whole
        // document is then copied.
        case QXmlStreamReader::StartDocument:
            writer.writeStartDocument(reader.documentVersion().toString(), reader.isStandaloneDocument());
            break;
        case QXmlStreamReader::EndDocument:
            writer.writeEndDocument();
            return result;
        case QXmlStreamReader::StartElement:
            writer.writeStartElement(reader.qualifiedName().toString());
            writer.writeAttributes(reader.attributes());
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            // This end tag is not written, as its start tag was read before the call.
            if (depth == 0)
                return result;
            writer.writeEndElement();
            --depth;
            break;
        case QXmlStreamReader::Characters:
            if (reader.isCDATA())
                writer.writeCDATA(reader.text().toString());
            else
                writer.writeCharacters(reader.text().toString());
            break;
        case QXmlStreamReader::Comment:
            writer.writeComment(reader.text().toString());
            break;
        case QXmlStreamReader::DTD:
            writer.writeDTD(reader.text().toString());
            break;
        case QXmlStreamReader::EntityReference:
            writer.writeEntityReference(reader.name().toString());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            writer.writeProcessingInstruction(reader.processingInstructionTarget().toString(),
                                              reader.processingInstructionData().toString());
            break;
        // After a read error the result holds just the text copied so far.
        case QXmlStreamReader::Invalid:
        case QXmlStreamReader::NoToken:
            return result;
        }
    }
}

} // namespace xmlutils
