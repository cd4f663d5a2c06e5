#include "expandvars.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <pwd.h>
#include <unistd.h>

extern char **environ;

bool containsEnvVarOrTilde(const QString &text)
{
    return text.contains(QLatin1Char('%')) || text.contains(QLatin1Char('$'))
        || text.startsWith(QLatin1Char('~'));
}

QString tildeExpansion(const QString &text)
{
    if (!text.startsWith(QLatin1Char('~')))
        return text;
    static const QRegularExpression userEnd(QStringLiteral("[/ ]"));
    const int end = text.indexOf(userEnd);
    const QString userPart = end < 0 ? text : text.left(end);
    const QString rest = end < 0 ? QString() : text.mid(end);
    if (userPart == QLatin1String("~"))
        return QDir::homePath() + rest;
    const QByteArray user = userPart.mid(1).toLocal8Bit();
    const struct passwd *entry = ::getpwnam(user.constData());
    if (!entry || !entry->pw_dir)
        return text;
    return QFile::decodeName(entry->pw_dir) + rest;
}

namespace {

// The characters that the word boundary ending a $NAME reference knows as
// word characters: ASCII letters, digits and "_" (as a regular expression's
// \b without Unicode properties).
bool isWordChar(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

std::u16string_view viewOf(const QString &text, int from, int size)
{
    return std::u16string_view(reinterpret_cast<const char16_t *>(text.constData()) + from,
                               size_t(size));
}

// The process environment as this thread last read it, indexed by name.
// setenv, unsetenv and putenv all change the list of entry pointers, so an
// unchanged list is an unchanged environment and a call costs no decoding
// and no search through every entry.
class EnvironmentIndex
{
public:
    // Reads the environment again when its entry list has changed.
    void update()
    {
        char **const entries = environ;
        size_t i = 0;
        for (; entries && entries[i]; ++i) {
            if (i >= m_entries.size() || m_entries[i] != entries[i])
                return rebuild();
        }
        if (i != m_entries.size())
            rebuild();
    }

    // The reference that starts with the "$" at `dollar`, as the first
    // variable in the environment's order that matches there reads it:
    // $NAME where NAME ends at a word boundary, or ${NAME}. Returns the
    // length of the reference and sets `value`; 0 when no variable matches.
    int referenceAt(const QString &text, int dollar, QString *value) const
    {
        const int size = text.size();
        int best = std::numeric_limits<int>::max();
        int length = 0;
        // A name of word characters only matches in full: the whole word
        // after "$", or everything between "${" and the first "}".
        int end = dollar + 1;
        while (end < size && isWordChar(text.at(end)))
            ++end;
        if (end > dollar + 1)
            consider(lookUp(text, dollar + 1, end), end - dollar, &best, &length);
        if (dollar + 1 < size && text.at(dollar + 1) == QLatin1Char('{')) {
            const int close = text.indexOf(QLatin1Char('}'), dollar + 2);
            if (close > 0)
                consider(lookUp(text, dollar + 2, close), close + 1 - dollar, &best, &length);
        }
        // Any other name may match at other lengths.
        for (int index : m_otherNames) {
            if (index > best)
                break;
            const int matched = matchAt(m_variables.at(index).name, text, dollar);
            if (matched > 0) {
                best = index;
                length = matched;
                break;
            }
        }
        if (length > 0)
            *value = m_variables.at(best).value;
        return length;
    }

private:
    struct Variable
    {
        QString name;
        QString value;
    };

    void rebuild()
    {
        m_entries.clear();
        m_variables.clear();
        m_byName.clear();
        m_otherNames.clear();
        for (char **entry = environ; entry && *entry; ++entry) {
            m_entries.push_back(*entry);
            const char *eq = std::strchr(*entry, '=');
            if (!eq)
                continue;
            m_variables.push_back({QString::fromLocal8Bit(*entry, int(eq - *entry)),
                                   QString::fromLocal8Bit(eq + 1)});
        }
        // The views point into the names, which stay put from here on.
        for (int i = 0; i < int(m_variables.size()); ++i) {
            const QString &name = m_variables.at(i).name;
            m_byName.emplace(viewOf(name, 0, name.size()), i); // keeps the first
            if (name.isEmpty() || !std::all_of(name.begin(), name.end(), isWordChar))
                m_otherNames.push_back(i);
        }
    }

    int lookUp(const QString &text, int from, int end) const
    {
        const auto found = m_byName.find(viewOf(text, from, end - from));
        return found == m_byName.end() ? -1 : found->second;
    }

    static void consider(int index, int matched, int *best, int *length)
    {
        if (index >= 0 && index < *best) {
            *best = index;
            *length = matched;
        }
    }

    // The length of the reference to `name` at `dollar` by the general rule
    // (either form, the plain one first), or 0.
    static int matchAt(const QString &name, const QString &text, int dollar)
    {
        const int size = text.size();
        const int n = name.size();
        if (QStringRef(&text, dollar + 1, qMin(n, size - dollar - 1)) == name) {
            const int end = dollar + 1 + n;
            const QChar last = n > 0 ? name.at(n - 1) : QLatin1Char('$');
            if (isWordChar(last) != (end < size && isWordChar(text.at(end))))
                return n + 1;
        }
        if (dollar + 1 < size && text.at(dollar + 1) == QLatin1Char('{')
            && QStringRef(&text, dollar + 2, qMin(n, qMax(0, size - dollar - 2))) == name
            && dollar + 2 + n < size && text.at(dollar + 2 + n) == QLatin1Char('}')) {
            return n + 3;
        }
        return 0;
    }

    std::vector<const char *> m_entries;
    std::vector<Variable> m_variables;
    std::unordered_map<std::u16string_view, int> m_byName;
    // Names that are empty or hold a character other than a word character.
    std::vector<int> m_otherNames;
};

} // namespace

// One pass over the text: each reference is read in the text as written and
// its value goes in literally, never read again (a value holding "$OTHER" or
// a backslash stays as it is).
QString expandVars(const QString &text)
{
    const QString tilded = tildeExpansion(text);
    int dollar = tilded.indexOf(QLatin1Char('$'));
    if (dollar < 0)
        return tilded.trimmed();
    // Per thread, so that no lock is needed.
    thread_local EnvironmentIndex environment;
    environment.update();
    QString result;
    QString value;
    int copied = 0;
    while (dollar >= 0) {
        const int length = environment.referenceAt(tilded, dollar, &value);
        if (length == 0) {
            dollar = tilded.indexOf(QLatin1Char('$'), dollar + 1);
            continue;
        }
        if (copied == 0)
            result.reserve(tilded.size() + value.size() + 16);
        result.append(tilded.constData() + copied, dollar - copied);
        result += value;
        copied = dollar + length;
        dollar = tilded.indexOf(QLatin1Char('$'), copied);
    }
    if (copied == 0)
        return tilded.trimmed();
    result.append(tilded.constData() + copied, tilded.size() - copied);
    return result.trimmed();
}
