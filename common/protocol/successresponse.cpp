/*
 * Carries a yes-or-no outcome and its error text as attributes of the response element. writeXml
 * leaves out an empty error, and readAttributes turns the missing attribute back into a null
 * string.
 */
#include "successresponse.h"

#include "common/protocol/protocolconstants.h"

#include <QXmlStreamWriter>

SuccessResponse::SuccessResponse(bool success, const QString &responseName)
    : Response(responseName)
    , m_success(success)
{
}

void SuccessResponse::readAttributes(const QString &, const QXmlStreamAttributes &attributes)
{
    // Anything but the exact YES text, a missing attribute included, counts as failure.
    m_success = attributes.value(QStringLiteral("success")) == YES;
    // Assigned in both cases, so no earlier error text survives a new reading.
    m_error = attributes.hasAttribute(QStringLiteral("error"))
            ? attributes.value(QStringLiteral("error")).toString()
            : QString();
}

void SuccessResponse::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeAttribute(QStringLiteral("success"),
                          flagText(m_success));
    if (!m_error.isEmpty())
        writer.writeAttribute(QStringLiteral("error"), m_error);
}

// Equal outcomes merge; the wording of errors is not compared.
bool SuccessResponse::merge(Command *, Response *other)
{
    auto *s = dynamic_cast<SuccessResponse *>(other);
    // A failure with a text and one without stay apart, as does an answer offered to itself.
    if (!s || s == this || s->m_success != m_success || s->m_error.isEmpty() != m_error.isEmpty())
        return false;
    mergeImpl(s);
    return true;
}

bool SuccessResponse::readData(const QDomElement &)
{
    // There is no DOM form to read; the content comes in through readAttributes.
    return false;
}
