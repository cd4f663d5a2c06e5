#include "plaindocument.h"

#include "common/protocol/markuptokens.h"

#include <QDomDocument>

#include <algorithm>

namespace {

bool isWhitespaceOnly(const QStringRef &text)
{
    // Unicode's white space, as QDom judges it: a lone no-break space goes too.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
}

} // namespace

bool buildPlainDocument(QDomDocument &doc, const QString &text, int maxDepth)
{
    PlainMarkupTokens tokens(text);
    // A default QDomDocument has no record behind it yet; nodes appended to a
    // copy of it would be lost.
    doc = QDomDocument(QDomDocumentType());
    QDomNode parent = doc;
    int depth = 0;
    for (;;) {
        switch (tokens.next()) {
        case QXmlStreamReader::StartElement: {
            if (++depth > maxDepth)
                break;
            QDomElement element = doc.createElement(PlainMarkupTokens::nameString(tokens.qualifiedName()));
            const PlainMarkupTokens::Attributes attributes = tokens.plainAttributes();
            for (int i = 0; i < attributes.count(); ++i)
                element.setAttribute(PlainMarkupTokens::nameString(attributes.nameAt(i)),
                                     attributes.valueAt(i).toString());
            parent = parent.appendChild(element);
            continue;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            parent = parent.parentNode();
            continue;
        case QXmlStreamReader::Characters:
            // A plain run of text ends only at markup: it is one node.
            if (!isWhitespaceOnly(tokens.text()))
                parent.appendChild(doc.createTextNode(tokens.text().toString()));
            continue;
        case QXmlStreamReader::EndDocument:
            return true;
        default:
            break;
        }
        doc.clear();
        return false;
    }
}
