// The return type shown for a function of the tags index, from the text of
// its search pattern.
//
// What is removed from the text before the name is defined by two regular
// expressions:
//   \b(elemental|function|subroutine|program)\b           (any case)
//   \b(.*\{|template\s+<.*>|__attribute__\s*\(\(.*\)\)|static|inline|
//      extern(\s+"C")?|public:|protected:|private:)\s*($|\b)
// Source lines are nearly always plain ASCII, so such text is matched by hand
// here with the same leftmost, greedy semantics (word characters and white
// space as the expression engine sees them without Unicode properties); any
// other text goes through the expressions themselves.
#include "common/tasks/loadtagsindextask.h"

#include <QRegularExpression>
#include <QVarLengthArray>

namespace {

bool isWordChar(ushort c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isSpaceChar(ushort c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Printable ASCII and tabs: the text on which the hand matching holds.
bool isPlainText(const QChar *text, int size)
{
    for (int i = 0; i < size; ++i) {
        const ushort c = text[i].unicode();
        if ((c < ' ' && c != '\t') || c > '~')
            return false;
    }
    return true;
}

using Buffer = QVarLengthArray<ushort, 256>;

class Matcher
{
public:
    Matcher(const ushort *text, int size)
        : mText(text)
        , mSize(size)
    {
    }

    bool wordAt(int i) const { return i >= 0 && i < mSize && isWordChar(mText[i]); }
    bool boundary(int i) const { return wordAt(i - 1) != wordAt(i); }

    bool literalAt(int i, const char *literal, int length) const
    {
        if (i + length > mSize)
            return false;
        for (int k = 0; k < length; ++k) {
            if (mText[i + k] != ushort(uchar(literal[k])))
                return false;
        }
        return true;
    }

    // A lower-case ASCII word at i, ignoring case.
    bool wordAtIgnoringCase(int i, const char *word, int length) const
    {
        if (i + length > mSize)
            return false;
        for (int k = 0; k < length; ++k) {
            ushort c = mText[i + k];
            if (c >= 'A' && c <= 'Z')
                c = ushort(c + 32);
            if (c != ushort(uchar(word[k])))
                return false;
        }
        return true;
    }

    int skipSpace(int i) const
    {
        while (i < mSize && isSpaceChar(mText[i]))
            ++i;
        return i;
    }

    // The end of "\s*($|\b)" matched from i, or -1.
    int tailEnd(int i) const
    {
        for (int k = skipSpace(i); k >= i; --k) {
            if (k == mSize || boundary(k))
                return k;
        }
        return -1;
    }

    // The end of the keyword word matched at i, or -1.
    int keywordEnd(int i) const
    {
        static const struct {
            const char *word;
            int length;
        } keywords[] = {{"elemental", 9}, {"function", 8}, {"subroutine", 10}, {"program", 7}};
        if (!boundary(i))
            return -1;
        for (const auto &keyword : keywords) {
            if (wordAtIgnoringCase(i, keyword.word, keyword.length)
                && boundary(i + keyword.length))
                return i + keyword.length;
        }
        return -1;
    }

    // The last '{' (or, for the closers of the template and attribute
    // alternatives, the last closing run) at or after from whose tail
    // matches; the end of that tail, or -1. Greedy ".*" tries the last one
    // first.
    int lastClosedBy(int from, const char *closer, int length) const
    {
        for (int r = mSize - length; r >= from; --r) {
            if (literalAt(r, closer, length)) {
                const int end = tailEnd(r + length);
                if (end >= 0)
                    return end;
            }
        }
        return -1;
    }

    // The end of the specifier matched at i, or -1. braceEnd is the end of
    // the ".*\{" alternative from the last brace that can close it, and
    // lastBrace that brace's position (-1 when there is none).
    int specifierEnd(int i, int lastBrace, int braceEnd) const
    {
        if (!boundary(i))
            return -1;
        if (lastBrace >= i)
            return braceEnd;
        int end = -1;
        if (literalAt(i, "template", 8)) {
            const int open = skipSpace(i + 8);
            if (open > i + 8 && literalAt(open, "<", 1)
                && (end = lastClosedBy(open + 1, ">", 1)) >= 0)
                return end;
        }
        if (literalAt(i, "__attribute__", 13)) {
            const int open = skipSpace(i + 13);
            if (literalAt(open, "((", 2) && (end = lastClosedBy(open + 2, "))", 2)) >= 0)
                return end;
        }
        if ((literalAt(i, "static", 6) || literalAt(i, "inline", 6))
            && (end = tailEnd(i + 6)) >= 0)
            return end;
        if (literalAt(i, "extern", 6)) {
            const int quote = skipSpace(i + 6);
            if (quote > i + 6 && literalAt(quote, "\"C\"", 3) && (end = tailEnd(quote + 3)) >= 0)
                return end;
            if ((end = tailEnd(i + 6)) >= 0)
                return end;
        }
        for (const char *access : {"public:", "protected:", "private:"}) {
            const int length = int(qstrlen(access));
            if (literalAt(i, access, length) && (end = tailEnd(i + length)) >= 0)
                return end;
        }
        return -1;
    }

private:
    const ushort *mText;
    int mSize;
};

QString returnTypeByHand(const QChar *text, int size)
{
    // Keywords out, as one global match over the text.
    Buffer rest;
    {
        const Matcher words(reinterpret_cast<const ushort *>(text), size);
        for (int i = 0; i < size;) {
            const int end = words.keywordEnd(i);
            if (end > i) {
                i = end;
                continue;
            }
            rest.append(text[i].unicode());
            ++i;
        }
    }
    // Specifiers out of what is left, then white space simplified.
    const Matcher specifiers(rest.constData(), rest.size());
    int lastBrace = -1;
    int braceEnd = -1;
    for (int r = rest.size() - 1; r >= 0; --r) {
        if (rest[r] == '{' && (braceEnd = specifiers.tailEnd(r + 1)) >= 0) {
            lastBrace = r;
            break;
        }
    }
    Buffer kept;
    bool pendingSpace = false;
    for (int i = 0; i < rest.size();) {
        const int end = specifiers.specifierEnd(i, lastBrace, braceEnd);
        if (end > i) {
            i = end;
            continue;
        }
        const ushort c = rest[i++];
        if (isSpaceChar(c)) {
            pendingSpace = !kept.isEmpty();
            continue;
        }
        if (pendingSpace)
            kept.append(' ');
        pendingSpace = false;
        kept.append(c);
    }
    return kept.isEmpty() ? QString()
                          : QString(reinterpret_cast<const QChar *>(kept.constData()), kept.size());
}

QString returnTypeByExpressions(const QString &text)
{
    static const QRegularExpression keywords(
        QStringLiteral("\\b(elemental|function|subroutine|program)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression specifiers(QStringLiteral(
        "\\b(.*\\{|template\\s+<.*>|__attribute__\\s*\\(\\(.*\\)\\)|static|inline|"
        "extern(\\s+\"C\")?|public:|protected:|private:)\\s*($|\\b)"));
    QString rest = text;
    rest.remove(keywords);
    rest.remove(specifiers);
    return rest.simplified();
}

} // namespace

QString LoadTagsIndexTask::parseReturnType(const QString &pattern, const QString &name)
{
    return returnType(QStringRef(&pattern), name);
}

QString LoadTagsIndexTask::returnType(const QStringRef &pattern, const QString &name)
{
    for (const char *word : {"elemental", "function", "subroutine"}) {
        if (QLatin1String(word).contains(name, Qt::CaseInsensitive))
            return QString();
    }
    int p = pattern.indexOf(name);
    if (p < 0) {
        const int scope = name.lastIndexOf(QLatin1String("::"));
        if (scope < 0)
            return QString();
        p = pattern.indexOf(name.midRef(scope + 2));
        if (p < 0)
            return QString();
    }
    if (p >= 3 && pattern.mid(p - 2, 2) == QLatin1String("::")) {
        if (p == 3) {
            p = 0;
        } else {
            // Back over the qualifier, template arguments included.
            int depth = 0;
            int start = 0;
            for (int i = p - 3; i >= 1; --i) {
                const QChar ch = pattern.at(i);
                if (depth <= 0 && ch.isSpace()) {
                    start = i;
                    break;
                }
                if (ch == QLatin1Char('>'))
                    ++depth;
                else if (ch == QLatin1Char('<'))
                    --depth;
            }
            p = start;
        }
    }
    if (isPlainText(pattern.constData(), p))
        return returnTypeByHand(pattern.constData(), p);
    return returnTypeByExpressions(pattern.left(p).toString());
}
