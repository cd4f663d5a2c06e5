/*
 * Turns a list of machine instructions into XML, reads it back from a stream, and formats it as
 * plain text. Writing leaves out optional parts that are empty, and reading gives them their
 * defaults again, so both directions must agree on what may be missing. Reading is strict about
 * numbers: one bad address, byte or bit count fails the whole answer. An instruction joins the
 * list only once it has been read completely.
 */
#include "disassemblyresponse.h"

#include "common/protocol/protocolconstants.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString Bits = QStringLiteral("bits");
const QString InstructionElement = QStringLiteral("instruction");
const QString Address = QStringLiteral("address");
const QString Symbol = QStringLiteral("symbol");
const QString Bytes = QStringLiteral("bytes");
const QString Name = QStringLiteral("name");
const QString Operands = QStringLiteral("operands");

// Two lower-case hex digits per byte with single spaces between them, the form readBytes takes
// apart again.
QString bytesText(const QByteArray &bytes)
{
    QStringList parts;
    parts.reserve(bytes.size());
    // The cast through uchar keeps bytes from 0x80 up at two digits; a signed char holding 0xe5
    // would otherwise widen to ffffffe5.
    for (const char byte : bytes)
        parts.append(QStringLiteral("%1").arg(uint(uchar(byte)), 2, 16, QLatin1Char('0')));
    return parts.join(QLatin1Char(' '));
}

// Appends to bytes as it goes, so after a failure the earlier values are still in there; the
// caller then drops the whole instruction. Empty text fails as well, because splitting it gives
// one empty part that is no number. The writer therefore leaves the element out when there are no
// bytes.
bool readBytes(const QString &text, QByteArray *bytes)
{
    for (const QStringRef &part : text.splitRef(QLatin1Char(' '))) {
        bool ok = false;
        const uint value = part.toUInt(&ok, 16);
        if (!ok)
            return false;
        bytes->append(char(value & 0xff));
    }
    return true;
}

} // namespace

DisassemblyResponse::DisassemblyResponse()
    : Response(DISASSEMBLY)
{
}

QString DisassemblyResponse::text() const
{
    QString result;
    for (const Instruction &instruction : m_instructions) {
        // One hex digit stands for four address bits, so 32 bits give a column of 8 and 0x4005d0
        // gets two spaces after the prefix. With 0 bits the width is 0 and nothing is padded.
        result += QLatin1String("0x")
                + QStringLiteral("%1").arg(instruction.address, m_addressBits / 4, 16);
        if (!instruction.symbol.isEmpty())
            result += QLatin1Char(' ') + instruction.symbol;
        // Names are right-aligned in six columns, so "mov" gets three leading spaces; longer names
        // are not cut.
        result += QLatin1String(": ") + QStringLiteral("%1").arg(instruction.name, 6)
                + QLatin1Char(' ') + instruction.operands + QLatin1Char('\n');
    }
    return result;
}

bool DisassemblyResponse::useXmlStreamReader() const
{
    return true;
}

void DisassemblyResponse::writeXml(QXmlStreamWriter &writer) const
{
    // Has to come before the first instruction element, since the writer takes attributes only
    // right after a start tag.
    if (m_addressBits != 0)
        writer.writeAttribute(Bits, QString::number(m_addressBits));
    for (const Instruction &instruction : m_instructions) {
        writer.writeStartElement(InstructionElement);
        writer.writeTextElement(Address,
                                QLatin1String("0x") + QString::number(instruction.address, 16));
        if (!instruction.symbol.isEmpty())
            writer.writeTextElement(Symbol, instruction.symbol);
        if (!instruction.bytes.isEmpty())
            writer.writeTextElement(Bytes, bytesText(instruction.bytes));
        writer.writeTextElement(Name, instruction.name);
        if (!instruction.operands.isEmpty())
            writer.writeTextElement(Operands, instruction.operands);
        writer.writeEndElement();
    }
}

bool DisassemblyResponse::readXml(QXmlStreamReader &reader, QString *)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    // Without the attribute the address bits stay as they were, 0 in a new answer.
    if (attributes.hasAttribute(Bits)) {
        bool ok = false;
        m_addressBits = attributes.value(Bits).toInt(&ok, 10);
        if (!ok)
            return false;
    }
    while (Response::readNextStartElement(reader)) {
        if (reader.name() == InstructionElement) {
            if (!readInstruction(reader))
                return false;
        } else if (!Response::readNextEndElement(reader)) {
            return false;
        }
    }
    return true;
}

// Takes the children in whatever order they come. Each branch must consume its element up to the
// end tag, or the loop would lose its place among the siblings.
bool DisassemblyResponse::readInstruction(QXmlStreamReader &reader)
{
    Instruction instruction;
    while (Response::readNextStartElement(reader)) {
        const QStringRef name = reader.name();
        if (name == Address) {
            const QString text = reader.readElementText(QXmlStreamReader::SkipChildElements);
            bool ok = false;
            // For "0x4005d0" the digits after the prefix are parsed as hexadecimal. Without the
            // prefix ok stays false, so the check below rejects the address instead of taking it
            // as 0.
            instruction.address = text.startsWith(QLatin1String("0x"))
                    ? text.midRef(2).toULongLong(&ok, 16)
                    : 0;
            if (!ok)
                return false;
        } else if (name == Symbol) {
            instruction.symbol = reader.readElementText(QXmlStreamReader::SkipChildElements);
        } else if (name == Name) {
            instruction.name = reader.readElementText(QXmlStreamReader::SkipChildElements);
        } else if (name == Operands) {
            instruction.operands = reader.readElementText(QXmlStreamReader::SkipChildElements);
        } else if (name == Bytes) {
            if (!readBytes(reader.readElementText(QXmlStreamReader::SkipChildElements),
                           &instruction.bytes))
                return false;
        } else if (!Response::readNextEndElement(reader)) {
            // Nothing else is sent here; an unknown child is passed over.
            return false;
        }
    }
    // The loop also ends when the XML breaks off, and a half-read instruction must not reach the
    // list.
    if (reader.hasError())
        return false;
    m_instructions.append(instruction);
    return true;
}
