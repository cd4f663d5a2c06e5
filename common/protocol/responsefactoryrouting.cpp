#include "responsefactoryrouting.h"

#include <QByteArray>
#include <QStringRef>

namespace {

// As SimpleXml: the characters that may follow an element name in a tag.
inline bool endsElementName(ushort c)
{
    return c == ' ' || c == '>' || c == '/' || c == '\t' || c == '\n' || c == '\r';
}

// The first position of the ASCII key in data[from, end), or -1. The key
// starts with a character the text has few of.
int findKey(const QChar *data, int from, int end, const char *key, int keySize)
{
    const ushort first = uchar(key[0]);
    for (int at = from; at + keySize <= end; ++at) {
        if (data[at].unicode() != first)
            continue;
        int i = 1;
        while (i < keySize && data[at + i].unicode() == uchar(key[i]))
            ++i;
        if (i == keySize)
            return at;
    }
    return -1;
}

// Just after "<response" where it is a whole element name, or -1.
int findResponse(const QString &xml)
{
    static const char open[] = "<response";
    const int openSize = int(sizeof(open)) - 1;
    const QChar *data = xml.constData();
    const int size = xml.size();
    for (int at = findKey(data, 0, size, open, openSize); at >= 0;
         at = findKey(data, at + 1, size, open, openSize)) {
        const int after = at + openSize;
        if (after == size || endsElementName(data[after].unicode()))
            return after;
    }
    return -1;
}

// The ">" ending the tag: the first outside quotes, or the first at all
// when a quote never closes.
int findTagEnd(const QString &xml, int from)
{
    const QChar *data = xml.constData();
    const int size = xml.size();
    ushort quote = 0;
    for (int i = from; i < size; ++i) {
        const ushort c = data[i].unicode();
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i;
        }
    }
    return xml.indexOf(QLatin1Char('>'), from);
}

// attribute := " " name "=\"" value "\"", the first match in the tag
// data[from, end).
QString attribute(const QString &xml, int from, int end, const char *key, const char *name)
{
    const int keySize = int(qstrlen(key));
    const int at = findKey(xml.constData(), from, end, key, keySize);
    if (at < 0)
        return QString();
    const int begin = at + keySize;
    int close = begin;
    while (close < end && xml.at(close) != QLatin1Char('"'))
        ++close;
    if (close == end) {
        qWarning("SimpleCommand: \"%s\" attribute has no closing double quote.", name);
        return QString();
    }
    return QStringRef(&xml, begin, close - begin).toString();
}

} // namespace

RoutingNames routingNames(const QString &message)
{
    RoutingNames names;
    const int pos = findResponse(message);
    if (pos < 0)
        return names;
    const int close = findTagEnd(message, pos);
    if (close < 0) {
        qWarning("SimpleXML: Element \"response\" has no closing angle bracket: %s",
                 message.toLocal8Bit().constData());
        return names;
    }
    names.name = attribute(message, pos, close, " name=\"", "name");
    names.ns = attribute(message, pos, close, " rns=\"", "rns");
    return names;
}
