#pragma once

// Helpers shared by the tests of the answer classes.

#include "common/protocol/response.h"
#include "common/protocol/responsefactory.h"
#include "common/protocol/tests/testsupport.h"
#include "debugger/responses/registerresponses.h"

#include <QDomDocument>
#include <QScopedPointer>
#include <QString>
#include <QStringList>

namespace responsetest {

// The streaming parser's route: the factory turns the text into an answer
// of type T (null when it makes none or another type).
template<typename T>
T *fromFactory(const QString &text, QScopedPointer<Response> &holder)
{
    registerDebuggerResponses();
    holder.reset(ResponseFactory::getFactory()->createResponse(text));
    return dynamic_cast<T *>(holder.data());
}

// The ranks first up to but not including end.
inline CompactSet<int> ranks(int first, int end)
{
    CompactSet<int> set;
    set.insertRange(Range<int>(first, end), false);
    return set;
}

// "<parameter name=.. type=..>text</parameter>"
inline QString param(const QString &name, const QString &type, const QString &text)
{
    return QStringLiteral("<parameter name=\"%1\" type=\"%2\">%3</parameter>")
            .arg(name, type.toHtmlEscaped(), text);
}

inline QString answer(const QString &name, const QString &body, const QString &attributes = QString())
{
    return QStringLiteral("<response name=\"%1\"%2>%3</response>")
            .arg(name, attributes.isEmpty() ? QString() : QLatin1Char(' ') + attributes, body);
}

// The "parameter" children of the answer's document as "name:type=text",
// in order; a parameter holding an element shows that element's "name".
inline QStringList parameters(const Response &response)
{
    QScopedPointer<QDomDocument> doc(response.toDoc());
    QStringList list;
    if (!doc)
        return list;
    for (QDomElement p = doc->documentElement().firstChildElement(); !p.isNull();
         p = p.nextSiblingElement()) {
        const QDomElement inner = p.firstChildElement();
        const QString content = inner.isNull() || inner.tagName() != QLatin1String("response")
                ? p.text()
                : inner.attribute(QStringLiteral("name"));
        list.append(QStringLiteral("%1:%2=%3")
                            .arg(p.attribute(QStringLiteral("name")),
                                 p.attribute(QStringLiteral("type")), content));
    }
    return list;
}

// Whether the text reads as a valid answer: the document route reports a
// content it refuses by a null answer, not by its result.
inline bool reads(Response &response, const QString &text)
{
    return response.fromString(text) && !response.isNull();
}

// The protocol tests' log collector serves these tests too.
using ::LogCapture;

} // namespace responsetest
