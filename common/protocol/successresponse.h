#pragma once

#include "common/protocol/response.h"

// A back end's plain yes-or-no answer to a command, with an error text:
// <response name="success" success="yes|no" [error="..."]/>
class SuccessResponse : public Response
{
public:
    SuccessResponse(bool success, const QString &responseName);

    bool isSuccess() const { return m_success; }
    const QString &getError() const { return m_error; }
    void setContent(bool success, const QString &error)
    {
        m_success = success;
        m_error = error;
    }

    void readAttributes(const QString &elementName, const QXmlStreamAttributes &attributes) override;
    void writeXml(QXmlStreamWriter &writer) const override;
    bool merge(Command *command, Response *other) override;
    bool readData(const QDomElement &element) override;

private:
    bool m_success;
    QString m_error;
};
