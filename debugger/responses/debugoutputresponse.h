#pragma once

#include "debugger/responses/outputresponse.h"

// Diagnostic output of the back end, with the command that caused it and
// an input text when the back end attaches them. Never merged.
//
// <response name="debug output" debug="yes" source=".." channel="..">
//   ...raw and decoded as in "output"...
//   <command name="..."/>                  when a command name is present
//   <input><![CDATA[text]]></input>        when an input is present
// </response>
// Absent and empty differ: an empty but present value is written.
class DebugOutputResponse : public OutputResponse
{
public:
    DebugOutputResponse();

    void setDebugContent(const QString &commandName, const QString &input);
    bool hasDebugCommandName() const { return m_hasCommandName; }
    const QString &debugCommandName() const { return m_commandName; }
    bool hasInput() const { return m_hasInput; }
    const QString &input() const { return m_input; }

    void writeXml(QXmlStreamWriter &writer) const override;

protected:
    bool readElement(QXmlStreamReader &reader) override;

private:
    QString m_commandName;
    QString m_input;
    bool m_hasCommandName = false;
    bool m_hasInput = false;
};
