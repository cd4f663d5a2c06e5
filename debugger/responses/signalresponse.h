#pragma once

#include "common/protocol/response.h"

#include <QString>

// Reasons of memory-debugging errors, as the back end words them in a
// signal answer of a memory-error stop.
inline const QString MEMERROR_FREEREUSE = QStringLiteral("free reuse");
inline const QString MEMERROR_BUFFEROVERRUN = QStringLiteral("buffer overflow");
inline const QString MEMERROR_BUFFERUNDERRUN = QStringLiteral("buffer underrun");
inline const QString MEMERROR_NULLPOINTER = QStringLiteral("null pointer");

// The reason and address of the signal of one stop: the answer "signal",
// nested in a stop. Both parameters are always written.
//   <response name="signal">
//     <parameter name="reason" type="QString">...</parameter>
//     <parameter name="address" type="QString">...</parameter>
//   </response>
class SignalResponse : public Response
{
public:
    SignalResponse();
    SignalResponse(const SignalResponse &other) = default;
    SignalResponse &operator=(const SignalResponse &) = delete;

    void setContent(const QString &reason, const QString &address);
    void setContent(const SignalResponse &other);
    void setReason(const QString &reason) { m_reason = reason; }
    void setAddress(const QString &address) { m_address = address; }
    const QString &getReason() const { return m_reason; }
    const QString &getAddress() const { return m_address; }

    void readParam(const QString &name, const QString &text) override;
    QDomDocument *toDoc() const override;
    bool readData(const QDomElement &element) override;

private:
    QString m_reason;
    QString m_address;
};
