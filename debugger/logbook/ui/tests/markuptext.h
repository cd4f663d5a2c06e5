#pragma once

// Report text compared across builds of the same markup: QDomDocument keeps
// an element's attributes in a hash whose order changes from run to run.

#include <QString>
#include <QStringList>

#include <algorithm>

namespace markuptext {

// Each start tag's attributes sorted by name; everything else as it is.
// Text holds no "<" and attribute values no quote (both are written as
// references), so a plain scan finds every tag and every value.
inline QString sortedAttributes(const QString &text)
{
    QString out;
    out.reserve(text.size());
    int i = 0;
    while (i < text.size()) {
        const int open = text.indexOf(QLatin1Char('<'), i);
        if (open < 0) {
            out += text.midRef(i);
            break;
        }
        out += text.midRef(i, open - i);
        const QChar next = open + 1 < text.size() ? text.at(open + 1) : QChar();
        if (next == QLatin1Char('/') || next == QLatin1Char('!') || next == QLatin1Char('?')) {
            const int close = text.indexOf(QLatin1Char('>'), open);
            const int end = close < 0 ? text.size() : close + 1;
            out += text.midRef(open, end - open);
            i = end;
            continue;
        }
        int at = open + 1;
        while (at < text.size() && text.at(at) != QLatin1Char(' ')
               && text.at(at) != QLatin1Char('/') && text.at(at) != QLatin1Char('>'))
            ++at;
        out += text.midRef(open, at - open);
        QStringList attributes;
        while (at < text.size() && text.at(at) == QLatin1Char(' ')) {
            const int quote = text.indexOf(QLatin1Char('"'), at);
            const int endQuote = quote < 0 ? -1 : text.indexOf(QLatin1Char('"'), quote + 1);
            if (endQuote < 0)
                break;
            attributes << text.mid(at, endQuote + 1 - at);
            at = endQuote + 1;
        }
        std::sort(attributes.begin(), attributes.end());
        out += attributes.join(QString());
        i = at;
    }
    return out;
}

} // namespace markuptext
