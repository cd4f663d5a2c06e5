/*
 * Holds a chunk of output as raw bytes, decoded text or both, and moves it to and from XML.
 * Display goes through printable(), which picks one of the two forms, and lines() cuts that choice
 * into lines with the answer's ranks. Reading takes the attributes first and then hands each child
 * element to readElement().
 */
#include "outputresponse.h"

#include "debugger/responses/xmltext.h"

#include <QXmlStreamAttributes>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString Source = QStringLiteral("source");
const QString Channel = QStringLiteral("channel");
const QString Raw = QStringLiteral("raw");
const QString Decoded = QStringLiteral("decoded");

constexpr int NoRank = -6;

} // namespace

const QString OutputResponse::Input = QStringLiteral("input");
const QString OutputResponse::Output = QStringLiteral("output");
const QString OutputResponse::Error = QStringLiteral("error");
const QString OutputResponse::Unexpected = QStringLiteral("unexpected");

OutputResponse::OutputResponse(const QString &responseName)
    : Response(responseName)
{
}

void OutputResponse::setContent(const QString &source, const QString &channel,
                                const QByteArray &data, const QString &decodedData)
{
    m_source = source;
    m_channel = channel;
    m_data = data;
    // Text is cleaned on this path only; setDecodedData() and the XML reader store it as given.
    m_decodedData = sanitizeForXML(decodedData);
}

QByteArray OutputResponse::toLatin1Safe(const QByteArray &data)
{
    QByteArray safe = data;
    for (char &c : safe) {
        const auto byte = uchar(c);
        if (byte != '\n' && (byte < 0x20 || byte > 0x7F))
            c = '?';
    }
    return safe;
}

QString OutputResponse::sanitizeForXML(const QString &text)
{
    return xmltext::sanitizeForXML(text);
}

bool OutputResponse::isValidUnicodeCharValueForXML(uint codePoint)
{
    return xmltext::isValidUnicodeCharValueForXML(codePoint);
}

QString OutputResponse::printable() const
{
    if (!m_decodedData.isEmpty())
        return m_decodedData;
    return QString::fromLatin1(asciiData());
}

QList<OutputLine> OutputResponse::lines() const
{
    CompactSet<int> ranks = getNodeIds();
    // Taken out of a copy, so the answer's own node ids stay as they are.
    ranks.removeRange(Range<int>(NoRank, NoRank + 1));
    return OutputLine::split(ranks, m_channel, printable());
}

bool OutputResponse::useXmlStreamReader() const
{
    return true;
}

void OutputResponse::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeAttribute(Source, m_source);
    writer.writeAttribute(Channel, m_channel);
    // Base64 lets arbitrary bytes, zeros included, pass through XML text.
    if (!m_data.isEmpty())
        writer.writeTextElement(Raw, QString::fromLatin1(m_data.toBase64()));
    if (!m_decodedData.isEmpty())
        xmltext::writeTextElement(writer, Decoded, m_decodedData, true);
}

bool OutputResponse::readXml(QXmlStreamReader &reader, QString *)
{
    {
        const QXmlStreamAttributes attributes = reader.attributes();
        m_source = attributes.value(Source).toString();
        m_channel = attributes.value(Channel).toString();
    }
    // The result is not needed: the loop ends when no further start element is found.
    while (Response::readNextStartElement(reader))
        readElement(reader);
    return true;
}

bool OutputResponse::readElement(QXmlStreamReader &reader)
{
    // Each branch must use up its element to the end tag, or the loop would take nested elements
    // for siblings.
    if (reader.name() == Raw) {
        m_data = QByteArray::fromBase64(
            reader.readElementText(QXmlStreamReader::SkipChildElements).toLatin1());
        return true;
    }
    if (reader.name() == Decoded) {
        m_decodedData = xmltext::readTextElement(reader);
        return true;
    }
    return Response::readNextEndElement(reader);
}
