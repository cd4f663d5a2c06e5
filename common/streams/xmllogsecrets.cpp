/*
 * Masks secrets in one forward scan over a copy of the text. mayHoldSecret is the quick substring
 * test; hideSecrets goes from "<" to "<", reads each start tag's attributes, masks secret values
 * in place and, when the tag marks its content as secret, asks matchingEndTag where that content
 * stops. It is a tolerant scanner, not an XML parser: where a tag does not read as expected it
 * gives up on that tag and looks for the next "<".
 */
#include "xmllogsecrets_p.h"

namespace xmllogsecrets {

namespace {

const QLatin1String mask("***");

bool isSecretName(const QStringRef &name)
{
    return name.contains(QLatin1String("password"), Qt::CaseInsensitive)
        || name.contains(QLatin1String("cookie"), Qt::CaseInsensitive);
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char(':')
        || c == QLatin1Char('-') || c == QLatin1Char('.');
}

int skipSpace(const QString &text, int i)
{
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return i;
}

// Returns i itself when no name starts there, which hideSecrets takes as a sign of markup it
// cannot read.
int nameEnd(const QString &text, int i)
{
    while (i < text.size() && isNameChar(text.at(i)))
        ++i;
    return i;
}

// Offset of the "<" of the end tag that closes the element named name whose
// content starts at from, counting nested elements of the same name; -1 when
// it never closes.
int matchingEndTag(const QString &text, const QStringRef &name, int from)
{
    // The caller has already passed the opening tag, hence 1. For
    // "<password>a<password>b</password></password>" the depth runs 1, 2, 1, 0 and the offset of
    // the last "<" is returned.
    int depth = 1;
    int i = from;
    while ((i = text.indexOf(QLatin1Char('<'), i)) != -1) {
        const bool closing = i + 1 < text.size() && text.at(i + 1) == QLatin1Char('/');
        const int start = i + (closing ? 2 : 1);
        const int end = nameEnd(text, start);
        // Whole names are compared, so "<passwords>" does not count as a nested "<password>".
        if (text.midRef(start, end - start) == name) {
            const int close = text.indexOf(QLatin1Char('>'), end);
            const bool selfClosing = close > 0 && text.at(close - 1) == QLatin1Char('/');
            if (closing)
                --depth;
            else if (!selfClosing)
                ++depth;
            if (depth == 0)
                return i;
        }
        i = end;
    }
    return -1;
}

} // namespace

// Looks for the same two words as isSecretName. Keep the two in step: XmlLog calls hideSecrets
// only when this returns true, so a word added only there would have no effect on its own.
bool mayHoldSecret(const QString &text)
{
    return text.contains(QLatin1String("password"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("cookie"), Qt::CaseInsensitive);
}

QString hideSecrets(const QString &input)
{
    QString text = input;
    int i = 0;
    while ((i = text.indexOf(QLatin1Char('<'), i)) != -1) {
        ++i;
        // End tags, comments and declarations have no letter after "<" and are passed over.
        if (i >= text.size() || !text.at(i).isLetter())
            continue;
        const int elementEnd = nameEnd(text, i);
        const QString element = text.mid(i, elementEnd - i);
        bool secretContent = isSecretName(QStringRef(&element));
        int pos = elementEnd;
        bool tagClosed = false;
        bool selfClosing = false;
        for (;;) {
            pos = skipSpace(text, pos);
            if (pos >= text.size())
                break;
            if (text.at(pos) == QLatin1Char('>')) {
                tagClosed = true;
                ++pos;
                break;
            }
            if (text.at(pos) == QLatin1Char('/')) {
                selfClosing = true;
                ++pos;
                continue;
            }
            const int attrEnd = nameEnd(text, pos);
            if (attrEnd == pos)
                break; // not markup we understand; look for the next tag
            const QString attribute = text.mid(pos, attrEnd - pos);
            pos = skipSpace(text, attrEnd);
            if (pos >= text.size() || text.at(pos) != QLatin1Char('='))
                break;
            pos = skipSpace(text, pos + 1);
            if (pos >= text.size()
                || (text.at(pos) != QLatin1Char('"') && text.at(pos) != QLatin1Char('\'')))
                break;
            const QChar quote = text.at(pos);
            const int valueStart = pos + 1;
            const int valueEnd = text.indexOf(quote, valueStart);
            if (valueEnd == -1) {
                // An unterminated value may run on with the secret in it.
                if (isSecretName(QStringRef(&attribute)))
                    text.replace(valueStart, text.size() - valueStart, mask);
                return text;
            }
            if (isSecretName(QStringRef(&attribute))) {
                text.replace(valueStart, valueEnd - valueStart, mask);
                // The replacement may have changed the text's length, so valueEnd no longer holds.
                // With a value starting at 10, the mask fills 10 to 12, the closing quote is at 13
                // and reading goes on at 14.
                pos = valueStart + mask.size() + 1;
                continue;
            }
            // The content of <param name="password"> is secret, while <command
            // name="set_password"> keeps its content; elements inside the command are still
            // examined by the outer loop.
            if (attribute == QLatin1String("name") && element != QLatin1String("command")
                && element != QLatin1String("response")
                && isSecretName(text.midRef(valueStart, valueEnd - valueStart))) {
                secretContent = true;
            }
            pos = valueEnd + 1;
        }
        i = pos;
        if (!tagClosed || selfClosing || !secretContent)
            continue;
        const int end = matchingEndTag(text, QStringRef(&element), pos);
        // Without an end tag nothing tells where the secret stops, so all the remaining text is
        // masked.
        if (end == -1) {
            text.replace(pos, text.size() - pos, mask);
            return text;
        }
        text.replace(pos, end - pos, mask);
        // Goes on at the element's own end tag; anything nested in the content went with it.
        i = pos + mask.size();
    }
    return text;
}

} // namespace xmllogsecrets
