#pragma once

// The general way of reading an answer, for tests that hold a faster reader
// against it: the tree of the text, then the answer's DOM reader.

#include "common/protocol/response.h"

#include <QDomDocument>
#include <QString>

inline void readTree(Response &response, const QString &text)
{
    QDomDocument doc;
    QString error;
    if (!Response::parseDocument(doc, text, &error)
        || doc.documentElement().tagName() != QLatin1String("response")) {
        response.setValid(false);
        return;
    }
    response.setXMLContent(doc.documentElement());
}
