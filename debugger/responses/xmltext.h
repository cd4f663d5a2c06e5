#pragma once

#include <QString>

#include <QXmlStreamAttributes>

class QDomElement;
class QXmlStreamReader;
class QXmlStreamWriter;

// Text of any content inside answer XML. Characters that XML cannot carry
// (most control characters, lone surrogates, U+FFFE/U+FFFF) and the carriage
// return (which a parser turns into a line feed) would not come back as they
// were written; a text holding any of them is written in UTF-8 Base64 with
// encoding="base64", all other text as it is:
//   <name>text</name>   <name><![CDATA[text]]></name>
//   <name encoding="base64">UTF-8 in Base64</name>
namespace xmltext {

// Tab, line feed, 0x20-0xD7FF, 0xE000-0xFFFD and 0x10000-0x10FFFF.
bool isValidUnicodeCharValueForXML(uint codePoint);
// The text without the code units XML cannot carry; a surrogate pair that
// forms a valid character stays, a lone surrogate goes.
QString sanitizeForXML(const QString &text);
// True when the text comes back unchanged from plain XML character content.
bool isCarriedUnchanged(const QString &text);
// One element with the attributes, holding the text as CDATA or escaped
// characters.
void writeTextElement(QXmlStreamWriter &writer, const QString &name, const QString &text,
                      bool cdata, const QXmlStreamAttributes &attributes = {});
// The text of the element the reader stands on, in either form; the reader
// ends on the element's end tag.
QString readTextElement(QXmlStreamReader &reader);

// The same for the document style: the text as the element's content.
void setElementText(QDomElement &element, const QString &text, bool cdata);
QString elementText(const QDomElement &element);

} // namespace xmltext
