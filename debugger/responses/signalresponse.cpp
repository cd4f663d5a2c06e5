/*
 * Carries the reason and address of a signal and reads them in two ways. The streaming parser
 * hands in single parameters through readParam, while readData walks a DOM element; both fill the
 * same two fields. Writing goes through a DOM document.
 */
#include "signalresponse.h"

#include "common/protocol/protocolconstants.h"

#include <QDomDocument>

namespace {
const QString reasonWord = QStringLiteral("reason");
const QString addressWord = QStringLiteral("address");
} // namespace

SignalResponse::SignalResponse()
    : Response(QString())
{
}

void SignalResponse::setContent(const QString &reason, const QString &address)
{
    m_reason = reason;
    m_address = address;
}

void SignalResponse::setContent(const SignalResponse &other)
{
    setContent(other.m_reason, other.m_address);
}

void SignalResponse::readParam(const QString &name, const QString &text)
{
    if (name == reasonWord)
        m_reason = text;
    else if (name == addressWord)
        m_address = text;
}

QDomDocument *SignalResponse::toDoc() const
{
    // The document is newly allocated and handed to the caller. The root element is a handle into
    // it, so parameters appended to the handle land in the document.
    QDomDocument *doc = newResponseDocument(SIGNALRESPONSE);
    QDomElement root = doc->documentElement();
    appendParam(root, reasonWord, QSTRING, m_reason);
    appendParam(root, addressWord, QSTRING, m_address);
    return doc;
}

bool SignalResponse::readData(const QDomElement &element)
{
    return readParams(element, SIGNALRESPONSE,
                      [this](const QString &name, const QString &type, const QDomElement &p) {
                          // Parameters of another type or name count as success and change
                          // nothing.
                          if (type != QSTRING)
                              return true;
                          if (name == reasonWord)
                              m_reason = p.text();
                          else if (name == addressWord)
                              m_address = p.text();
                          return true;
                      });
}
