#pragma once

#include <QString>
#include <QXmlStreamAttributes>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

// The XML of a text with each element's attributes sorted by qualified name
// and without blank text, one element a line: answers written in the
// document style put their attributes in no fixed order, so two texts are
// compared in this form. A text that is not XML comes back marked, so it
// never equals a canonical one.
inline QString canonicalXml(const QString &text)
{
    QXmlStreamReader reader(text);
    QString out;
    QXmlStreamWriter writer(&out);
    writer.setAutoFormatting(true);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            writer.writeStartElement(reader.qualifiedName().toString());
            QXmlStreamAttributes attributes = reader.attributes();
            std::sort(attributes.begin(), attributes.end(),
                      [](const QXmlStreamAttribute &a, const QXmlStreamAttribute &b) {
                          return a.qualifiedName() < b.qualifiedName();
                      });
            writer.writeAttributes(attributes);
            break;
        }
        case QXmlStreamReader::EndElement:
            writer.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (!reader.isWhitespace())
                writer.writeCharacters(reader.text().toString());
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        return QStringLiteral("not XML: ") + reader.errorString() + QLatin1Char('\n') + text;
    return out;
}
