/*
 * Writes text into XML elements and reads it back, for the stream classes and for QDom alike. Both
 * writers first ask isCarriedUnchanged(): text that passes goes in as characters or CDATA, other
 * text as Base64 of its UTF-8, marked by an encoding attribute. Both readers choose the decoding
 * by that attribute alone. One scan, forEachValid(), serves the check and sanitizeForXML().
 */
#include "xmltext.h"

#include <QDomDocument>
#include <QDomElement>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString Encoding = QStringLiteral("encoding");
const QString Base64 = QStringLiteral("base64");

bool isValidUnit(ushort unit)
{
    // Surrogates fall in the gap between the two ranges, so forEachValid() lets them through only
    // as a pair.
    return unit == 9 || unit == 10 || (unit >= 0x20 && unit <= 0xD7FF)
        || (unit >= 0xE000 && unit <= 0xFFFD);
}

// Calls keep(position, length) for each valid character, skipping the rest.
template<typename Keep>
bool forEachValid(const QString &text, Keep keep)
{
    bool allValid = true;
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        // A pair is reported as one character of length 2 and its second half is skipped. For "a",
        // U+0001 and a pair, keep gets (0, 1) and (2, 2), and the result is false.
        if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            keep(i, 2);
            ++i;
        } else if (isValidUnit(c.unicode())) {
            keep(i, 1);
        } else {
            allValid = false;
        }
    }
    return allValid;
}

} // namespace

namespace xmltext {

bool isValidUnicodeCharValueForXML(uint codePoint)
{
    return codePoint == 9 || codePoint == 10 || (codePoint >= 0x20 && codePoint <= 0xD7FF)
        || (codePoint >= 0xE000 && codePoint <= 0xFFFD)
        || (codePoint >= 0x10000 && codePoint <= 0x10FFFF);
}

QString sanitizeForXML(const QString &text)
{
    QString result;
    result.reserve(text.size());
    const bool allValid = forEachValid(text, [&](int position, int length) {
        result.append(text.constData() + position, length);
    });
    return allValid ? text : result;
}

bool isCarriedUnchanged(const QString &text)
{
    return !text.contains(QLatin1Char('\r')) && forEachValid(text, [](int, int) {});
}

void writeTextElement(QXmlStreamWriter &writer, const QString &name, const QString &text,
                      bool cdata, const QXmlStreamAttributes &attributes)
{
    writer.writeStartElement(name);
    writer.writeAttributes(attributes);
    // Base64 takes precedence over cdata. The attribute has to come before the text, since the
    // writer closes the start tag once characters follow.
    if (!isCarriedUnchanged(text)) {
        writer.writeAttribute(Encoding, Base64);
        writer.writeCharacters(QString::fromLatin1(text.toUtf8().toBase64()));
    } else if (cdata) {
        // The writer splits "]]>" across two sections.
        writer.writeCDATA(text);
    } else {
        writer.writeCharacters(text);
    }
    writer.writeEndElement();
}

QString readTextElement(QXmlStreamReader &reader)
{
    // Taken before the text: readElementText() moves the reader off the start tag that holds the
    // attributes.
    const bool encoded = reader.attributes().value(Encoding) == Base64;
    const QString text = reader.readElementText(QXmlStreamReader::SkipChildElements);
    if (!encoded)
        return text;
    return QString::fromUtf8(QByteArray::fromBase64(text.toLatin1()));
}

void setElementText(QDomElement &element, const QString &text, bool cdata)
{
    QDomDocument doc = element.ownerDocument();
    if (!isCarriedUnchanged(text)) {
        element.setAttribute(Encoding, Base64);
        element.appendChild(doc.createTextNode(QString::fromLatin1(text.toUtf8().toBase64())));
    } else if (cdata) {
        // A document writes a CDATA section as it is: "]]>" would end it.
        const QStringList parts = text.split(QStringLiteral("]]>"));
        // "a]]>b" splits into "a" and "b" and becomes the sections "a]]" and ">b": neither holds
        // the end mark, and joined they give the text back. Empty text gives one empty section.
        for (int i = 0; i < parts.size(); ++i) {
            const QString part = (i > 0 ? QStringLiteral(">") : QString()) + parts.at(i)
                    + (i + 1 < parts.size() ? QStringLiteral("]]") : QString());
            element.appendChild(doc.createCDATASection(part));
        }
    } else {
        element.appendChild(doc.createTextNode(text));
    }
}

QString elementText(const QDomElement &element)
{
    const QString text = element.text();
    if (element.attribute(Encoding) != Base64)
        return text;
    return QString::fromUtf8(QByteArray::fromBase64(text.toLatin1()));
}

} // namespace xmltext
