#pragma once

#include "common/protocol/response.h"
#include "debugger/responses/outputline.h"

#include <QByteArray>
#include <QList>

// What a back-end debugger printed in reply to a raw command. Equal replies
// of many processes merge into one answer for all their ranks.
//
// <response name="raw output" ...envelope...>
//   <output><![CDATA[standard output]]></output>   when not empty
//   <error><![CDATA[standard error]]></error>      when not empty
// </response>
// Bytes are written one character each, up to the first zero byte; bytes
// XML cannot carry make the encoded form of xmltext.h.
class RawOutputResponse : public Response
{
public:
    RawOutputResponse();

    void setContent(const QByteArray &output, const QByteArray &error);
    const QByteArray &output() const { return m_output; }
    const QByteArray &error() const { return m_error; }

    // The output's lines on "output", then the error's on "error".
    QList<OutputLine> lines() const;
    // Every line carries all ranks of the answer, -6 included.
    QList<OutputLine> lines(const QString &channel, const QString &text) const;

    bool merge(Command *command, Response *other) override;
    bool useXmlStreamReader() const override;
    void writeXml(QXmlStreamWriter &writer) const override;
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;

private:
    QByteArray m_output;
    QByteArray m_error;
};
