/*
 * Adds a command name and an input text to the plain output answer, each with a flag that
 * separates absent from empty, and leaves the rest of the XML to the base class.
 */
#include "debugoutputresponse.h"

#include "common/protocol/protocolconstants.h"
#include "debugger/responses/xmltext.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString Debug = QStringLiteral("debug");
const QString CommandElement = QStringLiteral("command");
const QString InputElement = QStringLiteral("input");

} // namespace

DebugOutputResponse::DebugOutputResponse()
    : OutputResponse(DEBUG_OUTPUT)
{
}

void DebugOutputResponse::setDebugContent(const QString &commandName, const QString &input)
{
    m_commandName = commandName;
    m_input = input;
    m_hasCommandName = true;
    m_hasInput = true;
}

void DebugOutputResponse::writeXml(QXmlStreamWriter &writer) const
{
    // Attributes must follow the start tag directly, so this one goes out before the base class
    // can write child elements.
    writer.writeAttribute(Debug, QStringLiteral("yes"));
    OutputResponse::writeXml(writer);
    if (m_hasCommandName) {
        writer.writeStartElement(CommandElement);
        writer.writeAttribute(NAME, m_commandName);
        writer.writeEndElement();
    }
    if (m_hasInput)
        xmltext::writeTextElement(writer, InputElement, m_input, true);
}

bool DebugOutputResponse::readElement(QXmlStreamReader &reader)
{
    if (reader.name() == CommandElement) {
        // Taken before the reader moves on to the end tag. A command element without a name
        // attribute leaves the command name absent.
        const QXmlStreamAttributes attributes = reader.attributes();
        m_hasCommandName = attributes.hasAttribute(NAME);
        m_commandName = attributes.value(NAME).toString();
        return Response::readNextEndElement(reader);
    }
    if (reader.name() == InputElement) {
        m_input = xmltext::readTextElement(reader);
        m_hasInput = true;
        return true;
    }
    // Elements not known here, such as the output text itself, are the base class's to read.
    return OutputResponse::readElement(reader);
}
