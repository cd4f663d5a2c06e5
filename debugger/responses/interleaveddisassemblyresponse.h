#pragma once

#include "common/protocol/response.h"

// A text listing of source lines and instructions as the back-end debugger
// prints it, with the path of its source file. Each rank's answer stays apart.
//
// <response name="interleaved disassembly" ...envelope...>
//   <filename>/src/a.c</filename>
//   <instruction>one listing line</instruction>...
//   <instruction/>                 the end of the listing
// </response>
class InterleavedDisassemblyResponse : public Response
{
public:
    struct Instruction
    {
        QString line;
    };

    InterleavedDisassemblyResponse();

    // A non-empty line joins the listing with a line feed.
    void addInstruction(const Instruction &instruction);
    void fileName(const QString &name) { m_fileName = name; }
    const QString &getFilename() const { return m_fileName; }
    const QString &instructions() const { return m_listing; }
    const QString &text() const { return m_listing; }
    bool isValid() const { return !m_listing.isEmpty(); }
    // The listing of a disassembly dump: the lines between "Dump of" and
    // "End", current-instruction markers blanked.
    void parseGdbOutput(const QString &output);

    // The address ("0x..") or source line number at the start of a listing
    // line; empty for any other line.
    static QString parseLineOrAddressString(const QString &line);
    // Hexadecimal, "0x" optional; 0 for anything else.
    static quint64 parseAddress(const QString &text);

    bool useXmlStreamReader() const override;
    void writeXml(QXmlStreamWriter &writer) const override;
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;

private:
    QString m_listing;
    QString m_fileName;
};
