/*
 * Reads and writes the list of signals a debugger knows, one element with three attributes per
 * signal. The list order is the element order in both directions.
 */
#include "signalsresponse.h"

#include "common/protocol/protocolconstants.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {
const QString shortNameWord = QStringLiteral("shortName");
const QString descriptionWord = QStringLiteral("description");
const QString defaultDispositionWord = QStringLiteral("defaultDisposition");
} // namespace

SignalsResponse::SignalsResponse()
    : Response(SIGNALS)
{
}

bool SignalsResponse::isMergable() const
{
    return false;
}

bool SignalsResponse::useXmlStreamReader() const
{
    return true;
}

// Every "signal" element counts, at any depth; anything else is passed over.
bool SignalsResponse::readXml(QXmlStreamReader &reader, QString *)
{
    if (reader.atEnd())
        return true;
    while (!reader.atEnd()) {
        // The token test comes first, so the name is compared for start elements only.
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != SIGNALRESPONSE)
            continue;
        const QXmlStreamAttributes a = reader.attributes();
        // Signals are added to those already held; the list is not cleared first. A missing
        // attribute gives an empty text, and the signal still counts.
        m_signals.append(Signal(a.value(shortNameWord).toString(),
                                a.value(descriptionWord).toString(),
                                a.value(defaultDispositionWord).toString()));
    }
    return true;
}

void SignalsResponse::writeXml(QXmlStreamWriter &writer) const
{
    for (const Signal &s : m_signals) {
        // Attributes written after writeEmptyElement still belong to that element, and it needs no
        // matching end call.
        writer.writeEmptyElement(SIGNALRESPONSE);
        writer.writeAttribute(shortNameWord, s.shortName);
        writer.writeAttribute(descriptionWord, s.description);
        writer.writeAttribute(defaultDispositionWord, s.defaultDisposition);
    }
}
