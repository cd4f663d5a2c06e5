#include "versionresponse.h"

#include "common/protocol/protocolconstants.h"

#include <QDomDocument>

VersionResponse::VersionResponse() = default;

QDomDocument *VersionResponse::toDoc() const
{
    auto *doc = new QDomDocument;
    QDomElement root = doc->createElement(RESPONSE);
    root.setAttribute(NAME, VERSION);
    doc->appendChild(root);

    QDomElement text = doc->createElement(PARAMETER);
    text.setAttribute(NAME, QStringLiteral("text"));
    text.setAttribute(TYPE, QSTRING);
    text.appendChild(doc->createTextNode(m_text));
    root.appendChild(text);

    QDomElement fatal = doc->createElement(PARAMETER);
    fatal.setAttribute(NAME, QStringLiteral("fatal"));
    fatal.setAttribute(TYPE, BOOL_);
    fatal.appendChild(doc->createTextNode(m_fatal ? QStringLiteral("yes") : QStringLiteral("no")));
    root.appendChild(fatal);
    return doc;
}

bool VersionResponse::readData(const QDomElement &element)
{
    if (element.tagName() != RESPONSE || element.attribute(NAME) != VERSION)
        return false;
    bool haveText = false;
    bool haveFatal = false;
    for (QDomElement p = element.firstChildElement(PARAMETER); !p.isNull();
         p = p.nextSiblingElement(PARAMETER)) {
        const QString name = p.attribute(NAME);
        const QString type = p.attribute(TYPE);
        if (name == QLatin1String("text") && type == QSTRING) {
            m_text = p.text();
            haveText = true;
        } else if (name == QLatin1String("fatal") && type == BOOL_) {
            m_fatal = p.text() == QLatin1String("yes");
            haveFatal = true;
        }
    }
    return haveText && haveFatal;
}
