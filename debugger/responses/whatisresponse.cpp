#include "whatisresponse.h"

#include "common/protocol/protocolconstants.h"

#include <QDomDocument>

WhatisResponse::WhatisResponse()
    : Response(WHATIS)
{
}

QDomDocument *WhatisResponse::toDoc() const
{
    QDomDocument *doc = newResponseDocument(WHATIS);
    if (!m_type.isEmpty()) {
        QDomElement root = doc->documentElement();
        appendParam(root, TYPE, QSTRING, m_type);
    }
    return doc;
}

// Any child element with name="type" and type="QString" gives the type,
// whatever its tag; the last one wins. No type leaves the text as it was.
bool WhatisResponse::readData(const QDomElement &element)
{
    if (element.tagName() != RESPONSE || element.attribute(NAME) != WHATIS)
        return false;
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (child.attribute(NAME) == TYPE && child.attribute(TYPE) == QSTRING)
            m_type = child.text();
    }
    return true;
}
