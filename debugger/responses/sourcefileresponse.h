#pragma once

#include "common/protocol/response.h"

// A source file read by a node agent for the front end: its full path and,
// when sent, its text.
//
// <response name="retrieve source file" ...envelope...>
//   <parameter name="full file path" type="QString"><![CDATA[/src/a.c]]></parameter>
//   <parameter name="source code" type="QString"><![CDATA[text]]></parameter>   when present
// </response>
// Text XML cannot carry (a carriage return, control characters) is written in
// the encoded form of xmltext.h, so that the file reads back unchanged.
class SourceFileResponse : public Response
{
public:
    SourceFileResponse();

    void setContent(const QString &fullFilePath, const QString &sourceCode);
    // A null path or code is absent.
    void setFullFilePath(const QString &path) { m_fullFilePath = path; }
    const QString &getFullFilePath() const { return m_fullFilePath; }
    void setSourceCode(const QString &code) { m_sourceCode = code; }
    const QString &getSourceCode() const { return m_sourceCode; }

    QDomDocument *toDoc() const override;
    bool readData(const QDomElement &element) override;

private:
    QString m_fullFilePath;
    QString m_sourceCode;
};
