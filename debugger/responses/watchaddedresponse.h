#pragma once

#include "common/protocol/response.h"

// The outcome of placing a watchpoint. Ranks that agree on the outcome
// merge; differing pin locations become "<multiple addresses>" and
// "<multiple types>".
// <response name="watch added">
//   <parameter name="id" type="int">id</parameter>
//   <parameter name="success" type="bool">yes|no</parameter>
//   <parameter name="hardware" type="bool">yes|no</parameter>
//   <parameter name="error" type="QString">...</parameter>        when not empty
//   <parameter name="pin address" type="QString">...</parameter>  when not empty
//   <parameter name="pin type" type="QString">...</parameter>     with a pin address
// </response>
class WatchAddedResponse : public Response
{
public:
    WatchAddedResponse();

    void setContent(int frontendId, bool success, bool hardware, const QString &error);
    void setPinAddress(const QString &address) { m_pinAddress = address; }
    void setPinType(const QString &type) { m_pinType = type; }
    int getFrontendId() const { return m_frontendId; }
    bool isSuccess() const { return m_success; }
    bool isHardware() const { return m_hardware; }
    const QString &getPinAddress() const { return m_pinAddress; }
    const QString &getPinType() const { return m_pinType; }
    const QString &getError() const { return m_error; }

    bool merge(Command *command, Response *other) override;
    QDomDocument *toDoc() const override;
    bool readData(const QDomElement &element) override;

private:
    int m_frontendId = -1;
    bool m_success = false;
    QString m_pinAddress;
    QString m_pinType;
    QString m_error;
    bool m_hardware = false;
};
