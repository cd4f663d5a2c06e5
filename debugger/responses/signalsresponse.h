#pragma once

#include "common/protocol/response.h"
#include "debugger/responses/debuggersignal.h"

#include <QList>

// The signals a back-end debugger knows, with their default dispositions:
// the answer "signals", read and written in the stream style. Never merged:
// each back end's list reaches the session by itself.
//   <response name="signals">
//     <signal shortName="SIGSEGV" description="..." defaultDisposition="..."/>
//     ...
//   </response>
class SignalsResponse : public Response
{
public:
    SignalsResponse();

    void setSignals(const QList<Signal> &signalList) { m_signals = signalList; }
    const QList<Signal> &getSignals() const { return m_signals; }

    bool isMergable() const override;
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    bool useXmlStreamReader() const override;
    void writeXml(QXmlStreamWriter &writer) const override;

private:
    QList<Signal> m_signals;
};
