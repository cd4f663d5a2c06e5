#include "interleaveddisassemblyresponse.h"

#include "common/protocol/protocolconstants.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString Filename = QStringLiteral("filename");
const QString InstructionElement = QStringLiteral("instruction");

} // namespace

InterleavedDisassemblyResponse::InterleavedDisassemblyResponse()
    : Response(INTERLEAVED_DISASSEMBLY)
{
}

void InterleavedDisassemblyResponse::addInstruction(const Instruction &instruction)
{
    if (instruction.line.isEmpty())
        return;
    m_listing += instruction.line;
    m_listing += QLatin1Char('\n');
}

void InterleavedDisassemblyResponse::parseGdbOutput(const QString &output)
{
    bool inDump = false;
    for (QString line : output.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!inDump) {
            inDump = line.startsWith(QLatin1String("Dump of"), Qt::CaseInsensitive);
            continue;
        }
        if (line.startsWith(QLatin1String("End"), Qt::CaseInsensitive))
            return;
        line.replace(QLatin1String("=>"), QLatin1String("  "));
        addInstruction({line});
    }
}

QString InterleavedDisassemblyResponse::parseLineOrAddressString(const QString &line)
{
    // Only the first word: a source line whose text starts with a number
    // (a Fortran label, "42;") keeps its own line number.
    static const QRegularExpression location(
        QStringLiteral("^\\s*(?:=>\\s*)?(0x[0-9a-fA-F]+|\\d+)"));
    const QRegularExpressionMatch match = location.match(line);
    return match.hasMatch() ? match.captured(1) : QString();
}

quint64 InterleavedDisassemblyResponse::parseAddress(const QString &text)
{
    bool ok = false;
    const quint64 address = text.toULongLong(&ok, 16);
    return ok ? address : 0;
}

bool InterleavedDisassemblyResponse::useXmlStreamReader() const
{
    return true;
}

void InterleavedDisassemblyResponse::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeTextElement(Filename, m_fileName);
    // Every line, then the end of the listing as one more, empty element.
    const QStringList lines = m_listing.split(QLatin1Char('\n'));
    for (const QString &line : lines)
        writer.writeTextElement(InstructionElement, line);
}

bool InterleavedDisassemblyResponse::readXml(QXmlStreamReader &reader, QString *)
{
    while (Response::readNextStartElement(reader)) {
        if (reader.name() == InstructionElement)
            addInstruction({reader.readElementText(QXmlStreamReader::SkipChildElements)});
        else if (reader.name() == Filename)
            m_fileName = reader.readElementText(QXmlStreamReader::SkipChildElements);
        else if (!Response::readNextEndElement(reader))
            return false;
    }
    return true;
}
