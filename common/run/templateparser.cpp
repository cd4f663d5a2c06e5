/*
 * Turns the text of a queue template into tag definitions, attributes and the list of tags that
 * the script uses. Both load functions end in parse(), which gives each line first to
 * parseCustomTagDefinition() and then, unless it is an ordinary comment, to findRequiredTags().
 * Tags marked optional leave the required list only after the last line. Each defined tag is also
 * looked up in the host's environment, so loadBuffer() consults the portal too.
 */
#include "common/run/templateparser.h"

#include "common/portal/portal.h"

#include <QRegularExpression>
#include <QTextStream>

namespace {

const QLatin1String AutoLaunchTag("AUTO_LAUNCH_TAG");
const QLatin1String AutomaticLaunchTag("AUTOMATIC_LAUNCH_TAG");

// The value of a variable of the portal host's environment; null when it is
// not set or there is no portal.
QString hostVariable(const QString &name)
{
    Portal *portal = Portal::getInstance();
    return portal ? portal->getEnvironmentVariable(name) : QString();
}

} // namespace

TemplateParser::TemplateParser() = default;

TemplateParser::~TemplateParser() = default;

bool TemplateParser::load(const QString &path)
{
    Portal *portal = Portal::getInstance();
    if (!portal)
        return false;
    QString text;
    // Zero means success. On failure the results of an earlier load stay as they were.
    if (portal->readTextFile(path, text) != 0)
        return false;
    loadBuffer(text);
    return true;
}

void TemplateParser::loadBuffer(const QString &text)
{
    // QTextStream wants a pointer to a modifiable string, hence the copy; it is declared before
    // the stream so that it outlives it.
    QString copy(text);
    QTextStream stream(&copy, QIODevice::ReadOnly);
    parse(stream);
}

QMap<QString, QString> TemplateParser::getDefaults() const
{
    QMap<QString, QString> defaults;
    for (const Definition &definition : m_tags) {
        const auto found = definition.constFind(QStringLiteral("default"));
        if (found != definition.constEnd())
            defaults.insert(definition.value(QStringLiteral("tag")), found.value());
    }
    return defaults;
}

QString TemplateParser::unquote(const QString &text)
{
    // The length test spares a lone quote, which is both first and last character.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2);
    return text;
}

// Quotes stay in the items for unquote() to remove: a, "b,c",,d split at the comma gives a, "b,c",
// an empty item and d. After an unclosed quote the rest is one item.
QStringList TemplateParser::splitQuoted(const QChar &separator, const QString &text)
{
    QStringList items;
    int start = 0;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (!quoted && c == separator) {
            items.append(text.mid(start, i - start).trimmed());
            start = i + 1;
        }
    }
    const QString rest = text.mid(start).trimmed();
    if (!rest.isEmpty())
        items.append(rest);
    return items;
}

void TemplateParser::parse(QTextStream &stream)
{
    static const QRegularExpression unsearched(QStringLiteral("^#[a-z \\t]"));
    // The flag describes the latest text only, while tags and attributes add up over several
    // loads.
    m_autoLaunch = false;
    QStringList optionalTags;
    QString line;
    while (stream.readLineInto(&line)) {
        if (line.isEmpty() || line.startsWith(QLatin1String("##")))
            continue;
        parseCustomTagDefinition(line, optionalTags);
        if (!unsearched.match(line).hasMatch())
            findRequiredTags(line);
    }
    // This waits for the end because a tag may be used before or after the line that calls it
    // optional. The set and the list must change together.
    for (const QString &tag : qAsConst(optionalTags)) {
        if (m_requiredSet.remove(tag))
            m_requiredTags.removeAll(tag);
    }
}

void TemplateParser::parseCustomTagDefinition(const QString &line, QStringList &optionalTags)
{
    static const QRegularExpression letter(QStringLiteral("[A-Za-z]"));
    // The "#" may stand anywhere, so a comment behind a script command is read as well.
    const int hash = line.indexOf(QLatin1Char('#'));
    if (hash < 0)
        return;
    const int colon = line.indexOf(QLatin1Char(':'), hash);
    if (colon < 0)
        return;
    const int open = line.indexOf(QLatin1Char('{'), colon + 1);
    if (open < 0) {
        // "# name: value"; a directive holding a time reads the same way.
        const QString before = line.left(colon).trimmed();
        const int first = before.indexOf(letter);
        if (first < 0)
            return;
        const QString value = unquote(line.mid(colon + 1).trimmed());
        m_attributes.insert(before.mid(first).trimmed(), value);
        // A line starting with "# " is skipped by parse()'s own search, so the tags in an
        // attribute such as a submit command are found only here.
        findRequiredTags(value);
        return;
    }
    // The first "}" ends the definition, quoted or not.
    const int close = line.indexOf(QLatin1Char('}'), open + 1);
    if (close < 0)
        return;
    const QString before = line.left(colon).trimmed();
    // The last word before the colon is the tag: "# Queue QUEUE_TAG: {...}" defines QUEUE_TAG.
    const QString tag = before.mid(before.lastIndexOf(QLatin1Char(' ')) + 1);
    if (tag.contains(QLatin1Char('$')))
        return;
    Definition definition;
    // {type=integer,min=1,optional} gives type "integer", min "1" and the key "optional" with a
    // null value, so flags are tested with contains(). Only the first "=" of an item divides it.
    const QStringList items =
        splitQuoted(QLatin1Char(','), line.mid(open + 1, close - open - 1));
    for (const QString &item : items) {
        const int equals = item.indexOf(QLatin1Char('='));
        if (equals < 0)
            definition.insert(unquote(item), QString());
        else
            definition.insert(unquote(item.left(equals)), unquote(item.mid(equals + 1)));
    }
    const QString fromHost = hostVariable(tag);
    // The host's value replaces the template's default, even when it is empty but not null.
    if (!fromHost.isNull())
        definition.insert(QStringLiteral("default"), fromHost);
    // Inserted last, so that a "tag" key between the braces cannot rename the definition.
    definition.insert(QStringLiteral("tag"), tag);
    if (definition.contains(QStringLiteral("optional")))
        optionalTags.append(tag);
    m_tags.append(definition);
}

void TemplateParser::findRequiredTags(const QString &text)
{
    static const QRegularExpression tagWord(QStringLiteral("\\b([A-Za-z0-9_]+_TAG)\\b"));
    int from = 0;
    while (from <= text.size()) {
        const QRegularExpressionMatch match = tagWord.match(text, from);
        if (!match.hasMatch())
            break;
        const int start = match.capturedStart(1);
        // Moving on by one character does not find the tail of the same word, because the match
        // still sees the character before it and "\b" fails inside a word.
        from = start + 1;
        // "#NAME_TAG: {...}" names itself, it does not use the tag.
        if (start == 1 && text.startsWith(QLatin1Char('#')))
            continue;
        const QString tag = match.captured(1);
        // Either word sets the flag and is still recorded as a required tag like the others.
        if (tag == AutoLaunchTag || tag == AutomaticLaunchTag)
            m_autoLaunch = true;
        if (!m_requiredSet.contains(tag)) {
            m_requiredSet.insert(tag);
            m_requiredTags.append(tag);
        }
    }
}
