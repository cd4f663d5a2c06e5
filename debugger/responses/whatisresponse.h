#pragma once

#include "common/protocol/response.h"

// The back end's text for the type of an expression: the answer "whatis".
// Each rank's answer reaches the requester by itself (no merge).
//   <response name="whatis">
//     <parameter name="type" type="QString">int *</parameter>   (when not empty)
//   </response>
class WhatisResponse : public Response
{
public:
    WhatisResponse();

    void setContent(const QString &type) { m_type = type; }
    const QString &getType() const { return m_type; }

    QDomDocument *toDoc() const override;
    bool readData(const QDomElement &element) override;

private:
    QString m_type;
};
