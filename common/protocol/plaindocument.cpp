/*
 * Reads a plain answer text either into a QDom tree or child by child with the same results,
 * without QDom's own parser. buildPlainDocument() moves a parent node down and up with the tags,
 * while PlainTreeReader keeps just a count of open elements over the caller's tokens. Both leave
 * out white-space runs and refuse nesting beyond maxDepth, so a change to these rules in one has
 * to be made in the other.
 */
#include "plaindocument.h"

#include "common/protocol/markuptokens.h"
#include "common/protocol/protocolconstants.h"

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
            // This break leaves the switch, not the loop, and so reaches the clearing below;
            // accepted tokens use continue. The root counts as 1: with maxDepth 2, "<a><b/></a>"
            // is taken and a third level is refused.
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

PlainTreeReader::PlainTreeReader(PlainMarkupTokens &tokens, int maxDepth)
    : m_tokens(tokens)
    , m_maxDepth(maxDepth)
{
}

PlainTreeReader::Step PlainTreeReader::nextChild()
{
    for (;;) {
        switch (m_tokens.next()) {
        case QXmlStreamReader::StartElement:
            return ++m_depth > m_maxDepth ? Step::Error : Step::Child;
        case QXmlStreamReader::EndElement:
            // The root was counted from the start, so 0 means its end; the rest of the text is
            // checked before the caller hears of it.
            if (--m_depth == 0 && !endsDocument())
                return Step::Error;
            return Step::End;
        case QXmlStreamReader::Characters:
            break;
        default:
            return Step::Error;
        }
    }
}

// nextChild() fails beyond m_maxDepth, which also bounds this recursion.
bool PlainTreeReader::skipElement()
{
    for (;;) {
        switch (nextChild()) {
        case Step::Child:
            if (!skipElement())
                return false;
            break;
        case Step::End:
            return true;
        case Step::Error:
            return false;
        }
    }
}

// Text of inner elements is joined in: "<a>x<b>y</b> <c>z</c></a>" gives "xyz", the blank run
// between b and c left out, where PlainMarkupTokens::readElementText() gives "x ".
bool PlainTreeReader::readText(QString *text)
{
    const int depth = m_depth;
    // Empty, not null, without text, as QDom gives it.
    QString result = QLatin1String("");
    for (;;) {
        switch (m_tokens.next()) {
        case QXmlStreamReader::StartElement:
            if (++m_depth > m_maxDepth)
                return false;
            break;
        case QXmlStreamReader::EndElement:
            if (--m_depth < depth) {
                if (m_depth == 0 && !endsDocument())
                    return false;
                *text = result;
                return true;
            }
            break;
        case QXmlStreamReader::Characters:
            // Each plain run is one text node; the tree has none of blanks.
            if (!isWhitespaceOnly(m_tokens.text()))
                result.append(m_tokens.text());
            break;
        default:
            return false;
        }
    }
}

// Uses up the EndDocument token, after which next() gives Invalid, so it can succeed once per
// text.
bool PlainTreeReader::endsDocument()
{
    for (;;) {
        switch (m_tokens.next()) {
        case QXmlStreamReader::Characters:
            break;
        case QXmlStreamReader::EndDocument:
            return true;
        default:
            return false;
        }
    }
}

// The name and type are set for Step::Child alone and are null for a missing attribute. The child
// has to be read or skipped before the next call, or its own children are taken for its siblings.
PlainTreeReader::Step PlainTreeReader::nextParameter(QStringRef *name, QStringRef *type)
{
    for (;;) {
        const Step step = nextChild();
        if (step != Step::Child)
            return step;
        if (m_tokens.qualifiedName() == PARAMETER) {
            const PlainMarkupTokens::Attributes attributes = m_tokens.plainAttributes();
            *name = attributes.value(NAME);
            *type = attributes.value(TYPE);
            return Step::Child;
        }
        // Skipped whole, so that a "parameter" inside another child is not reported.
        if (!skipElement())
            return Step::Error;
    }
}
