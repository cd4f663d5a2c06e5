#pragma once

#include "common/protocol/response.h"

// The back end's version text, and whether the mismatch is fatal.
// <response name="debugger version">
//   <parameter name="text" type="QString">...</parameter>
//   <parameter name="fatal" type="bool">yes|no</parameter>
// </response>
class VersionResponse : public Response
{
public:
    VersionResponse();

    const QString &getText() const { return m_text; }
    bool isFatal() const { return m_fatal; }
    void setContent(const QString &text, bool fatal)
    {
        m_text = text;
        m_fatal = fatal;
    }

    QDomDocument *toDoc() const override;
    bool readData(const QDomElement &element) override;

private:
    QString m_text;
    bool m_fatal = false;
};
