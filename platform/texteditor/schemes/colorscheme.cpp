#include "platform/texteditor/schemes/colorscheme.h"

#include <QCoreApplication>
#include <QFile>
#include <QXmlStreamReader>

namespace TextEditor {

namespace {

// Scheme files are a few kilobytes; anything much larger is not one, and is
// refused before it is read into memory.
constexpr qint64 MaxSchemeFileBytes = 1024 * 1024;

QString tr(const char *text)
{
    return QCoreApplication::translate("TextEditor::ColorScheme", text);
}

// A colour attribute: absent or empty is "not given" (an invalid colour).
bool readColour(const QXmlStreamAttributes &attributes, QLatin1String name, QColor *colour)
{
    const QStringRef text = attributes.value(name);
    if (text.isEmpty()) {
        *colour = QColor();
        return true;
    }
    if (!QColor::isValidColor(text))
        return false;
    colour->setNamedColor(text);
    return true;
}

bool readFlag(const QXmlStreamAttributes &attributes, QLatin1String name, bool *flag)
{
    const QStringRef text = attributes.value(name);
    if (text.isEmpty() || text == QLatin1String("false")) {
        *flag = false;
        return true;
    }
    if (text == QLatin1String("true")) {
        *flag = true;
        return true;
    }
    return false;
}

} // namespace

void ColorScheme::setFormatFor(TextStyle style, const Format &format)
{
    if (style >= FirstTextStyle && style < TextStyleCount)
        m_formats.insert(style, format);
}

void ColorScheme::clear()
{
    m_displayName.clear();
    m_formats.clear();
}

QString ColorScheme::readNameOfScheme(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxSchemeFileBytes)
        return QString();
    // The name sits on the root element, so read only up to it, straight from
    // the file, and within the budget even when the size is not known (a pipe).
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.characterOffset() > MaxSchemeFileBytes)
            return QString();
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::DTD)
            return QString();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() != QLatin1String("style-scheme"))
                return QString();
            return xml.attributes().value(QLatin1String("name")).toString();
        }
    }
    return QString();
}

// A scheme file:
//   <style-scheme name="display name">
//     <style id="N" foreground="#rrggbb" background="#rrggbb" bold="true" italic="true"/>
//     ...
//   </style-scheme>
// N is a text style from 0 to TextStyleCount - 1; every attribute but id may be
// left out. Colours take any form QColor names. Other elements inside the root
// are skipped, so that newer files still load; a document type is refused.
bool ColorScheme::load(const QString &fileName, QString *errorString)
{
    auto fail = [&](const QString &reason) {
        if (errorString)
            *errorString = reason;
        return false;
    };

    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    if (file.size() > MaxSchemeFileBytes)
        return fail(tr("The file is too large to be a colour scheme."));
    const QByteArray data = file.read(MaxSchemeFileBytes + 1);
    if (data.size() > MaxSchemeFileBytes)
        return fail(tr("The file is too large to be a colour scheme."));

    QXmlStreamReader xml(data);
    ColorScheme scheme;
    bool inRoot = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::DTD)
            return fail(tr("A colour scheme may not have a document type."));
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (!inRoot) {
            if (xml.name() != QLatin1String("style-scheme"))
                return fail(tr("The root element is not \"style-scheme\"."));
            inRoot = true;
            scheme.setDisplayName(xml.attributes().value(QLatin1String("name")).toString());
            continue;
        }
        if (xml.name() != QLatin1String("style")) {
            xml.skipCurrentElement();
            continue;
        }
        const QXmlStreamAttributes attributes = xml.attributes();
        bool ok = false;
        const int style = attributes.value(QLatin1String("id")).toInt(&ok);
        if (!ok || style < FirstTextStyle || style >= TextStyleCount)
            return fail(tr("Line %1: a style needs an id from 0 to %2.")
                            .arg(xml.lineNumber())
                            .arg(TextStyleCount - 1));
        Format format;
        QColor colour;
        bool flag = false;
        if (!readColour(attributes, QLatin1String("foreground"), &colour))
            return fail(tr("Line %1: the foreground is not a colour.").arg(xml.lineNumber()));
        format.setForeground(colour);
        if (!readColour(attributes, QLatin1String("background"), &colour))
            return fail(tr("Line %1: the background is not a colour.").arg(xml.lineNumber()));
        format.setBackground(colour);
        if (!readFlag(attributes, QLatin1String("bold"), &flag))
            return fail(
                tr("Line %1: bold is neither \"true\" nor \"false\".").arg(xml.lineNumber()));
        format.setBold(flag);
        if (!readFlag(attributes, QLatin1String("italic"), &flag))
            return fail(
                tr("Line %1: italic is neither \"true\" nor \"false\".").arg(xml.lineNumber()));
        format.setItalic(flag);
        scheme.setFormatFor(TextStyle(style), format);
        xml.skipCurrentElement();
    }
    if (xml.hasError())
        return fail(tr("Line %1: %2").arg(xml.lineNumber()).arg(xml.errorString()));
    if (!inRoot)
        return fail(tr("The file holds no colour scheme."));
    *this = scheme;
    return true;
}

} // namespace TextEditor
