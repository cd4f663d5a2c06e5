/*
 * Keeps the raw bytes of a debugger's two output channels, splits them into lines and carries them
 * as XML. Splitting and writing both cut the bytes at the first zero byte, while merging compares
 * the full arrays. Text is Latin-1 in both directions, so one byte stands for one character.
 */
#include "rawoutputresponse.h"

#include "common/protocol/protocolconstants.h"
#include "debugger/responses/outputresponse.h"
#include "debugger/responses/xmltext.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>


namespace {

const QString OutputElement = QStringLiteral("output");
const QString ErrorElement = QStringLiteral("error");

QString textUpToZero(const QByteArray &bytes)
{
    // The bytes a, b, 0, c have size 4, but qstrnlen gives 2 and the text is "ab"; with no zero
    // byte the size is the limit.
    return QString::fromLatin1(bytes.constData(), int(qstrnlen(bytes.constData(), uint(bytes.size()))));
}

} // namespace

RawOutputResponse::RawOutputResponse()
    : Response(RAW_OUTPUT)
{
}

void RawOutputResponse::setContent(const QByteArray &output, const QByteArray &error)
{
    m_output = output;
    m_error = error;
}

QList<OutputLine> RawOutputResponse::lines() const
{
    return lines(OutputResponse::Output, textUpToZero(m_output))
        + lines(OutputResponse::Error, textUpToZero(m_error));
}

QList<OutputLine> RawOutputResponse::lines(const QString &channel, const QString &text) const
{
    return OutputLine::split(getNodeIds(), channel, text);
}

bool RawOutputResponse::merge(Command *, Response *other)
{
    const auto *raw = dynamic_cast<const RawOutputResponse *>(other);
    // Bytes behind a zero byte count here too, although they are never written. A null answer or
    // one of another kind fails the cast and leaves this one unchanged.
    if (!raw || raw->m_output != m_output || raw->m_error != m_error)
        return false;
    mergeImpl(raw);
    return true;
}

bool RawOutputResponse::useXmlStreamReader() const
{
    return true;
}

void RawOutputResponse::writeXml(QXmlStreamWriter &writer) const
{
    if (!m_output.isEmpty())
        xmltext::writeTextElement(writer, OutputElement, textUpToZero(m_output), true);
    if (!m_error.isEmpty())
        xmltext::writeTextElement(writer, ErrorElement, textUpToZero(m_error), true);
}

bool RawOutputResponse::readXml(QXmlStreamReader &reader, QString *)
{
    // An empty channel has no element, so its array keeps the value it had before reading.
    while (Response::readNextStartElement(reader)) {
        if (reader.name() == OutputElement) {
            m_output = xmltext::readTextElement(reader).toLatin1();
        } else if (reader.name() == ErrorElement) {
            m_error = xmltext::readTextElement(reader).toLatin1();
        } else if (!Response::readNextEndElement(reader)) {
            return false;
        }
    }
    return true;
}
