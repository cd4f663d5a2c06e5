#pragma once

#include "common/protocol/response.h"

#include <QByteArray>
#include <QList>

// Machine code as a list of instructions. Each rank's answer stays apart.
//
// <response name="disassembly" ...envelope... bits="64">        bits when not 0
//   <instruction>
//     <address>0x4005d0</address>
//     <symbol>main+4</symbol>          when not empty
//     <bytes>48 89 e5</bytes>          when there are bytes
//     <name>mov</name>
//     <operands>%rsp,%rbp</operands>   when not empty
//   </instruction>...
// </response>
// An address without "0x", bytes that are not hexadecimal pairs separated by
// single spaces, or bits that are not a number make the answer unreadable.
class DisassemblyResponse : public Response
{
public:
    struct Instruction
    {
        quint64 address = 0;
        QString symbol;
        QByteArray bytes;
        QString name;
        QString operands;
    };

    DisassemblyResponse();

    void addInstruction(const Instruction &instruction) { m_instructions.append(instruction); }
    QList<Instruction> instructions() const { return m_instructions; }
    void setAddressBits(int bits) { m_addressBits = bits; }
    int addressBits() const { return m_addressBits; }
    bool isValid() const { return !m_instructions.isEmpty(); }
    // "0x  4005d0 main+4:    mov %rsp,%rbp" per instruction; addresses
    // aligned to the address bits.
    QString text() const;

    bool useXmlStreamReader() const override;
    void writeXml(QXmlStreamWriter &writer) const override;
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;

private:
    bool readInstruction(QXmlStreamReader &reader);

    QList<Instruction> m_instructions;
    int m_addressBits = 0;
};
