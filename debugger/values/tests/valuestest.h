#pragma once

#include "common/protocol/response.h"
#include "common/protocol/responsefactory.h"
#include "debugger/values/registervalues.h"

#include <QExplicitlySharedDataPointer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

// Helpers shared by the tests of the value answers.
namespace valuestest {

// An answer read through the factory, held by reference count.
template<typename T>
QExplicitlySharedDataPointer<T> read(const QString &text)
{
    registerDebuggerValues();
    Response *response = ResponseFactory::getFactory()->createResponse(text);
    T *typed = dynamic_cast<T *>(response);
    if (!typed)
        delete response;
    return QExplicitlySharedDataPointer<T>(typed);
}

// The text without the layout: the same elements, attributes and text,
// white space between elements dropped, so that what a writer lays out
// compares with a table's one-line text.
inline QString canonical(const QString &text)
{
    QXmlStreamReader reader(text);
    QString out;
    QXmlStreamWriter writer(&out);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isCharacters() && reader.isWhitespace())
            continue;
        if (reader.isStartDocument() || reader.isEndDocument())
            continue;
        writer.writeCurrentToken(reader);
    }
    if (reader.hasError())
        return QStringLiteral("error: ") + reader.errorString();
    return out;
}

} // namespace valuestest
