/*
 * Rewrites strings one character at a time for shells, menus, C interfaces and display. Escaping
 * and unescaping are driven by the same kind of table, and the overloads without a table share the
 * default one. Command line folding decides per argument whether quotes are needed and then
 * escapes with a smaller table of its own.
 */
#include "common/utils/stringutils.h"

#include <cstring>

namespace {

// Built once on first use and handed out by reference. Each form starts with a backslash, which
// unescapeSpecialCharacters() relies on to find it.
const QMap<QChar, QString> &defaultTable()
{
    static const QMap<QChar, QString> table{
        {QLatin1Char('\n'), QStringLiteral("\\n")},
        {QLatin1Char('"'), QStringLiteral("\\\"")},
        {QLatin1Char('\''), QStringLiteral("\\'")},
        {QLatin1Char('\\'), QStringLiteral("\\\\")},
    };
    return table;
}

// Characters that make a shell (or parseArgs) read an argument differently
// from its text: separators, quotes, escapes, globs, redirections, command
// separators and substitutions, comments, history and tilde expansion.
bool needsQuoting(const QString &arg, bool escapeDollar)
{
    // An unquoted empty argument would vanish from the joined line; quoted, it stays as "".
    if (arg.isEmpty())
        return true;
    for (const QChar c : arg) {
        switch (c.unicode()) {
        case ' ': case '"': case '\\': case '`': case ';': case '|': case '&':
        case '<': case '>': case '(': case ')': case '*': case '?': case '[':
        case ']': case '#': case '~': case '\'': case '!': case '\t': case '\n':
            return true;
        // Without escapeDollar, an argument like $HOME stays bare, so a shell still expands it.
        case '$':
            if (escapeDollar)
                return true;
            break;
        default:
            break;
        }
    }
    return false;
}

} // namespace

QString StringUtils::escapeAndFoldCommandLineArguments(const QList<QString> &args, bool escapeDollar)
{
    QStringList folded;
    folded.reserve(args.size());
    for (const QString &arg : args) {
        if (!needsQuoting(arg, escapeDollar)) {
            folded << arg;
            continue;
        }
        // Within double quotes a shell still reads \, ", ` and $.
        QMap<QChar, QString> table{
            {QLatin1Char('\\'), QStringLiteral("\\\\")},
            {QLatin1Char('"'), QStringLiteral("\\\"")},
            {QLatin1Char('`'), QStringLiteral("\\`")},
        };
        if (escapeDollar)
            table.insert(QLatin1Char('$'), QStringLiteral("\\$"));
        // For example, say "hi" becomes "say \"hi\"". A single quote forces quoting but needs no
        // escape, being literal inside double quotes.
        folded << QLatin1Char('"') + escapeSpecialCharacters(arg, table) + QLatin1Char('"');
    }
    return folded.join(QLatin1Char(' '));
}

QString StringUtils::escapeSpecialCharacters(const QString &text)
{
    return escapeSpecialCharacters(text, defaultTable());
}

QString StringUtils::escapeSpecialCharacters(const QString &text, const QMap<QChar, QString> &table)
{
    QString out;
    out.reserve(text.size());
    // Each input character is replaced once and the output is not scanned again, so a backslash
    // added for a quote is not itself doubled.
    for (const QChar c : text) {
        const auto it = table.constFind(c);
        if (it == table.constEnd())
            out += c;
        else
            out += it.value();
    }
    return out;
}

QString StringUtils::unescapeSpecialCharacters(const QString &text)
{
    return unescapeSpecialCharacters(text, defaultTable());
}

QString StringUtils::unescapeSpecialCharacters(const QString &text, const QMap<QChar, QString> &table)
{
    // Table forms are tried only at a backslash, so text without one cannot change.
    if (!text.contains(QLatin1Char('\\')))
        return text;
    QString out;
    out.reserve(text.size());
    const int n = text.size();
    int i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\\') || table.isEmpty()) {
            out += c;
            ++i;
            continue;
        }
        bool matched = false;
        // With the default table, two backslashes followed by n match the backslash entry first,
        // both are consumed, and the n is copied as a plain letter instead of forming a line feed.
        for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
            const QString &form = it.value();
            // An empty form would match everywhere and advance i by 0, so the loop would never
            // end.
            if (!form.isEmpty() && text.midRef(i).startsWith(form)) {
                out += it.key();
                i += form.size();
                matched = true;
                break;
            }
        }
        // An unknown escape such as \t keeps its backslash, and the next round copies the letter.
        if (!matched) {
            out += c;
            ++i;
        }
    }
    return out;
}

QString StringUtils::doubleUpAmpersands(const QString &text)
{
    QString out = text;
    return out.replace(QLatin1Char('&'), QLatin1String("&&"));
}

char **StringUtils::toLocal8Bit(const QStringList &list)
{
    // The extra slot holds the terminating null. Release the strings with free(), as they come
    // from strdup(), and the array with delete[].
    char **array = new char *[size_t(list.size()) + 1];
    for (int i = 0; i < list.size(); ++i)
        array[i] = strdup(list.at(i).toLocal8Bit().constData());
    array[list.size()] = nullptr;
    return array;
}

QString StringUtils::titleCase(const QString &text)
{
    if (text.isEmpty())
        return text;
    // Skipping empty parts collapses runs of blanks and guarantees that word.at(0) exists below.
    // Text of blanks alone gives an empty string.
    QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString &word : words) {
        word = word.toLower();
        word[0] = word.at(0).toTitleCase();
    }
    return words.join(QLatin1Char(' '));
}

int StringUtils::indexOfLastMatchedParentheses(const QString &text)
{
    const int close = text.lastIndexOf(QLatin1Char(')'));
    if (close < 0)
        return -1;
    // Scans backwards, counting open levels: in f(a)(b(c)) the depth goes from 1 to 2 at position
    // 8, back to 1 at 6 and to 0 at 4, which is returned.
    int depth = 1;
    for (int i = close - 1; i >= 0; --i) {
        if (text.at(i) == QLatin1Char(')'))
            ++depth;
        else if (text.at(i) == QLatin1Char('(') && --depth == 0)
            return i;
    }
    return -1;
}
