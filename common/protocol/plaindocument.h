#pragma once

class QDomDocument;
class QString;

// The tree QDom's setContent(text) builds (qualified names, whitespace-only
// text left out), for a text of the plain form (see PlainMarkupTokens) with
// elements nested at most maxDepth deep: the answers the back ends write,
// read without the general parser. False, with the document cleared, for
// any other text: the caller then reads it the general way, which also
// gives its refusals.
bool buildPlainDocument(QDomDocument &doc, const QString &text, int maxDepth);

#include <QStringRef>

class PlainMarkupTokens;

// Reads a plain text (see PlainMarkupTokens) straight from its tokens with
// the results of reading the tree buildPlainDocument builds of it, for a
// document-style answer that keeps its DOM reader's results: the same depth
// bound, whitespace-only runs of text left out. Every step is false for a
// text the tree builder does not take; the caller then reads the text the
// general way.
class PlainTreeReader
{
public:
    // The tokens stand on the root's start tag.
    PlainTreeReader(PlainMarkupTokens &tokens, int maxDepth);

    PlainMarkupTokens &tokens() { return m_tokens; }
    enum class Step { Child, End, Error };
    // Past text to the next child's start tag, or past the end tag of the
    // element being read. The root's end tag is an End only when nothing
    // but blanks follows it, so that no reader takes a text the tree
    // builder refuses.
    Step nextChild();
    // From a start tag past its end tag.
    bool skipElement();
    // From a start tag past its end tag: QDomElement::text() of the
    // element in the tree, all the text inside it.
    bool readText(QString *text);
    // Reads the element being read to its end: each "parameter" child goes
    // to read with its "name" and "type", which reads or skips the child and
    // answers false to refuse the text; other children are skipped. False
    // when read refused or the text is not plain.
    template<typename Read>
    bool readParameters(Read &&read)
    {
        QStringRef name;
        QStringRef type;
        for (;;) {
            switch (nextParameter(&name, &type)) {
            case Step::Child:
                if (!read(name, type))
                    return false;
                break;
            case Step::End:
                return true;
            case Step::Error:
                return false;
            }
        }
    }
    // Past other children to the next "parameter" child's start tag, with
    // its "name" and "type", or past the end tag of the element being read.
    Step nextParameter(QStringRef *name, QStringRef *type);
    // True after the root's end tag and the blanks after it.
    bool atDocumentEnd() const { return m_depth == 0; }

private:
    bool endsDocument();

    PlainMarkupTokens &m_tokens;
    int m_maxDepth;
    int m_depth = 1;
};
