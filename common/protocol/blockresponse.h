#pragma once

#include "common/protocol/response.h"

#include <QByteArray>

// A block of the debugged program's memory, as lowercase hexadecimal text:
// <response name="block">
//   <parameter name="data" type="QString">000fa0ff</parameter>
// </response>
class BlockResponse : public Response
{
public:
    BlockResponse();

    const QByteArray &data() const { return m_data; }
    void setData(const QByteArray &data) { m_data = data; }
    // Two lowercase hex digits per byte, high nibble first.
    QString code() const;
    // The bytes of the text; an odd last character is ignored.
    void decode(const QString &text);

    QDomDocument *toDoc() const override;
    bool readData(const QDomElement &element) override;

private:
    QByteArray m_data;
};
