#include "common/utils/simplexml.h"

#include <QtGlobal>

namespace {

// Characters that may follow an element name in a tag.
bool endsElementName(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('>') || c == QLatin1Char('/')
        || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// Position just after "<name" where name is a whole element name, or -1.
int findElement(const QString &xml, const QString &name)
{
    const QString open = QLatin1Char('<') + name;
    for (int at = xml.indexOf(open); at >= 0; at = xml.indexOf(open, at + 1)) {
        const int after = at + open.size();
        if (name.isEmpty() || after == xml.size() || endsElementName(xml.at(after)))
            return after;
    }
    return -1;
}

// The ">" that ends the tag starting at from: the first one outside quoted
// attribute values, since writers such as QDom leave ">" unescaped in
// values ("operator&lt;int>"). When a quote never closes, the first ">" at
// all, as the text gives nothing better.
int findTagEnd(const QString &xml, int from)
{
    const int first = xml.indexOf(QLatin1Char('>'), from);
    QChar quote;
    for (int i = from; i >= 0 && i < xml.size(); ++i) {
        const QChar c = xml.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('>')) {
            return i;
        }
    }
    return first;
}

} // namespace

SimpleXml::SimpleXml() = default;

SimpleXml::SimpleXml(const QString &xml, const QString &elementName) : m_xml(xml)
{
    int pos = 0;
    if (!elementName.isNull()) {
        pos = findElement(xml, elementName);
        if (pos < 0)
            return; // absent is not an error; callers test isValid()
    }
    const int close = findTagEnd(xml, pos);
    if (close < 0) {
        qWarning("SimpleXML: Element \"%s\" has no closing angle bracket: %s",
                 elementName.toLocal8Bit().constData(), xml.toLocal8Bit().constData());
        return;
    }
    m_rootElement = xml.mid(pos, close - pos);
    m_valid = true;
}

// attribute := " " name "=\"" value "\""; the leading blank keeps "path" from
// matching the end of "sourcepath".
QString SimpleXml::getAttribute(const QString &name) const
{
    const QString key = QLatin1Char(' ') + name + QLatin1String("=\"");
    const int at = m_rootElement.indexOf(key);
    if (at < 0)
        return QString();
    const int begin = at + key.size();
    const int end = m_rootElement.indexOf(QLatin1Char('"'), begin);
    if (end < 0) {
        qWarning("SimpleCommand: \"%s\" attribute has no closing double quote.",
                 name.toLocal8Bit().constData());
        return QString();
    }
    return m_rootElement.mid(begin, end - begin);
}

// parameter := ... " name=\"" name "\"" ... ">" content "</parameter>",
// searched in the whole message.
QString SimpleXml::getParameter(const QString &name) const
{
    const QString key = QLatin1String(" name=\"") + name + QLatin1Char('"');
    const int at = m_xml.indexOf(key);
    if (at < 0)
        return QString();
    const int gt = m_xml.indexOf(QLatin1Char('>'), at + key.size());
    const int end = gt < 0 ? -1 : m_xml.indexOf(QLatin1String("</parameter>"), gt + 1);
    if (end < 0) {
        qWarning("SimpleCommand: \"%s\" parameter has no closing tag.",
                 name.toLocal8Bit().constData());
        return QString();
    }
    return m_xml.mid(gt + 1, end - gt - 1);
}
