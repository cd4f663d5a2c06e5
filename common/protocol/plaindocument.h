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
