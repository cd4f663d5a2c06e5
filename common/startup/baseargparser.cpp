#include "common/startup/baseargparser.h"

#include "common/utils/suiteenv.h"

#include <QRegularExpression>

const QString BaseArgParser::shortArgPrefix = QStringLiteral("-");
const QString BaseArgParser::longArgPrefix = QStringLiteral("--");

namespace {

constexpr int kHelpHeadWidth = 20;
constexpr int kHelpIndent = 2;
constexpr int kHelpTextWidth = 58;
constexpr int kHelpLineWidth = 80;

// Where the continuation lines of a line start: under the text of a table
// row ("    main.c:22      set a breakpoint ..." continues under "set"),
// else under the line's own indent. A usage form ("Usage: kiv [OPTION...]",
// or indented below it) continues under its first argument instead.
int hangingIndent(const QString &line, bool usageForms)
{
    int text = 0;
    while (text < line.size() && line.at(text) == QLatin1Char(' '))
        ++text;
    const bool usage = usageForms
        && (text > 0 || line.startsWith(QLatin1String("Usage: ")));
    if (line.startsWith(QLatin1String("Usage: ")))
        text = int(qstrlen("Usage: "));
    if (usage) {
        const int blank = line.indexOf(QLatin1Char(' '), text);
        return blank < 0 ? text : blank + 1;
    }
    if (text > 0) {
        const int gap = line.indexOf(QLatin1String("  "), text);
        if (gap >= 0) {
            int column = gap;
            while (column < line.size() && line.at(column) == QLatin1Char(' '))
                ++column;
            if (column < line.size())
                return column;
        }
    }
    return text;
}

// Breaks at the last blank within width (hard at width when a word is
// longer); the continuation lines start at the line's hanging indent.
QStringList wrapText(const QString &text, int width, bool usageForms = false)
{
    if (text.size() <= width)
        return {text};
    int hang = hangingIndent(text, usageForms);
    // A continuation needs room for some words of its own.
    if (hang > width - 20)
        hang = 0;
    const QString indent(hang, QLatin1Char(' '));
    QStringList lines;
    QString line = text;
    int from = 0; // a break before this column would leave only the indent
    while (line.size() > width) {
        while (from < line.size() && line.at(from) == QLatin1Char(' '))
            ++from;
        int blank = line.lastIndexOf(QLatin1Char(' '), width - 1);
        int end = blank;
        while (end > from && line.at(end - 1) == QLatin1Char(' '))
            --end;
        if (blank < from || end <= from) {
            end = width;
            blank = width - 1;
        }
        lines.append(line.left(end));
        int next = blank + 1;
        while (next < line.size() && line.at(next) == QLatin1Char(' '))
            ++next;
        line = indent + line.mid(next);
        from = hang;
    }
    lines.append(line);
    return lines;
}

QString wrapParagraphs(const QString &text)
{
    QStringList lines;
    for (const QString &piece : text.split(QLatin1Char('\n')))
        lines += wrapText(piece, kHelpLineWidth, true);
    return lines.join(QLatin1Char('\n'));
}

bool showInvisibleArguments()
{
    return suiteEnvFlag("SHOW_INVISIBLE_ARGUMENTS");
}

} // namespace

BaseArgParser::BaseArgParser(Platform::Enum platform, QObject *parent)
    : QObject(parent)
    , mPlatform(platform)
{
}

BaseArgParser::~BaseArgParser() = default;

void BaseArgParser::arg(UserFacingArgument userFacing, const QString &name, const DocString &doc,
                        StoreType storeType, ArgType argType)
{
    arg(userFacing, name, QStringList(), DocParams(), doc, storeType, argType);
}

void BaseArgParser::arg(UserFacingArgument userFacing, const QString &name, const DocParams &params,
                        const DocString &doc, StoreType storeType, ArgType argType)
{
    arg(userFacing, name, QStringList(), params, doc, storeType, argType);
}

void BaseArgParser::arg(UserFacingArgument userFacing, const QString &name,
                        const QStringList &aliases, const DocString &doc, StoreType storeType,
                        ArgType argType)
{
    arg(userFacing, name, aliases, DocParams(), doc, storeType, argType);
}

void BaseArgParser::arg(UserFacingArgument userFacing, const QString &name,
                        const QStringList &aliases, const DocParams &params, const DocString &doc,
                        StoreType storeType, ArgType argType)
{
    auto action = std::make_unique<ParseAction>();
    action->userFacing = userFacing;
    action->name = name;
    action->aliases = aliases;
    action->docParams = params.text;
    action->docString = doc.text;
    action->storeType = storeType;
    action->argType = argType;
    ParseAction *raw = action.get();
    mOwnedActions.push_back(std::move(action));
    mActionsByAnyName.insert(name, raw);
    for (const QString &alias : aliases)
        mActionsByAnyName.insert(alias, raw);
    mActionsByName.insert(name, raw);
}

void BaseArgParser::setError(const QString &message, bool force)
{
    if (mHasError && !force)
        return;
    mHasError = true;
    mErrorMessage = message;
}

void BaseArgParser::setEmptyValueError(const QString &name)
{
    setError(tr("%1 is missing a required value").arg(hyphenate(name)));
}

BaseArgParser::RawArgument
BaseArgParser::getArgValueAndIteratorFromRawArgument(const QString &argument) const
{
    RawArgument raw;
    const int equals = argument.indexOf(QLatin1Char('='));
    raw.hasValue = equals >= 0;
    raw.usedName = raw.hasValue ? argument.left(equals) : argument;
    raw.value = raw.hasValue ? argument.mid(equals + 1) : QString();
    raw.name = raw.usedName.startsWith(longArgPrefix) ? raw.usedName.mid(2) : raw.usedName.mid(1);
    raw.action = mActionsByAnyName.value(raw.name);
    return raw;
}

bool BaseArgParser::parse(const QStringList &args)
{
    if (mHasError)
        return false;
    static const QString macProcessSerial = QStringLiteral("-psn_0_");
    for (int i = 0; i < args.size(); ++i) {
        const QString &argument = args.at(i);
        if (mPlatform == Platform::MacOS && argument.startsWith(macProcessSerial))
            continue;
        if (argument == longArgPrefix)
            return continueInModule(args.mid(i + 1));
        if (!isArgument(argument))
            return continueInModule(args.mid(i));

        const RawArgument raw = getArgValueAndIteratorFromRawArgument(argument);
        mUsedNames.append(raw.usedName);
        if (!raw.action) {
            if (!mIgnoreUnrecognised)
                setError(tr("'%1' is not recognised").arg(argument));
        } else {
            const QString typed = hyphenate(raw.name);
            const QString &primary = raw.action->name;
            switch (raw.action->storeType) {
            case StoreTrue:
                if (raw.hasValue)
                    setError(tr("%1 does not expect a value, received '%2'").arg(typed, raw.value));
                else
                    recordValue(primary, QStringLiteral("true"));
                break;
            case StoreValue: {
                QString value;
                bool have = false;
                if (raw.hasValue) {
                    have = !raw.value.isEmpty();
                    value = raw.value;
                } else if (i + 1 < args.size()) {
                    have = true;
                    value = args.at(++i);
                }
                if (!have) {
                    setEmptyValueError(raw.name);
                } else if (raw.action->argType == IntegerArgument) {
                    bool ok = false;
                    value.toInt(&ok, 10);
                    if (ok)
                        recordValue(primary, value);
                    else
                        setError(tr("%1 requires an integer value").arg(typed));
                } else {
                    recordValue(primary, value);
                }
                break;
            }
            case StorePeekNext:
                if (raw.hasValue)
                    recordValue(primary, raw.value);
                else if (i + 1 < args.size())
                    recordValue(primary, args.at(i + 1));
                else
                    recordValue(primary, QStringLiteral("true"));
                break;
            case StoreOptionalValue:
                if (!raw.hasValue)
                    recordValue(primary, QStringLiteral("true"));
                else if (raw.value.isEmpty())
                    setEmptyValueError(raw.name);
                else
                    recordValue(primary, raw.value);
                break;
            }
        }
        if (mHasError)
            return false;
    }
    return true;
}

bool BaseArgParser::continueInModule(const QStringList &rest)
{
    QString message;
    const int result = continueParsingInModule(rest, message);
    if (result == 1 && !mIgnoreUnrecognised)
        setError(message);
    return !mHasError;
}

QString BaseArgParser::hyphenate(const QString &name)
{
    return (name.size() == 1 ? shortArgPrefix : longArgPrefix) + name;
}

QString BaseArgParser::shortHyphenate(const QString &name)
{
    return shortArgPrefix + name;
}

QString BaseArgParser::deHyphenate(const QString &text)
{
    if (text.startsWith(longArgPrefix))
        return text.mid(2);
    if (text.startsWith(shortArgPrefix))
        return text.mid(1);
    return QString();
}

bool BaseArgParser::isArgument(const QString &text)
{
    return isShortArgFormatted(text);
}

bool BaseArgParser::isLongArgFormatted(const QString &text)
{
    return text.startsWith(longArgPrefix);
}

bool BaseArgParser::isShortArgFormatted(const QString &text)
{
    return text.startsWith(shortArgPrefix);
}

bool BaseArgParser::isLongArgument(const QString &text) const
{
    return isLongArgFormatted(text) && mActionsByName.contains(text.mid(2));
}

bool BaseArgParser::isCompactedShortArgs(const QString &text) const
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        const ParseAction *action = mActionsByAnyName.value(QString(c));
        if (!action)
            return false;
        if (action->storeType == StoreValue)
            return true;
    }
    return true;
}

QString BaseArgParser::stringArg(const QString &name) const
{
    const QStringList values = mParsedValues.value(name);
    return values.isEmpty() ? QString() : values.first();
}

int BaseArgParser::intArg(const QString &name, bool *ok) const
{
    bool converted = false;
    const int value = hasArg(name) ? stringArg(name).toInt(&converted, 10) : 0;
    if (ok)
        *ok = converted;
    return converted ? value : 0;
}

QString BaseArgParser::getCommaCombinedParsedArgument(const QString &name) const
{
    QString joined = listArg(name).join(QLatin1Char(',')).simplified();
    joined.remove(QLatin1Char(' '));
    return joined;
}

QString BaseArgParser::getUsedName(const QString &name) const
{
    const auto typed = [this](const QString &candidate) -> QString {
        if (mUsedNames.contains(hyphenate(candidate)))
            return hyphenate(candidate);
        if (mUsedNames.contains(shortHyphenate(candidate)))
            return shortHyphenate(candidate);
        return QString();
    };
    QString found = typed(name);
    if (!found.isEmpty())
        return found;
    if (const ParseAction *action = mActionsByName.value(name)) {
        for (const QString &alias : action->aliases) {
            found = typed(alias);
            if (!found.isEmpty())
                return found;
        }
    }
    return hyphenate(name);
}

QString BaseArgParser::flagOptArg(const QString &name, const QString &defaultValue,
                                  const QStringList &allowedValues)
{
    const QStringList values = listArg(name);
    if (values.isEmpty())
        return QString();
    if (values.size() > 1) {
        setError(tr("%1 expects 1 argument, received %2").arg(hyphenate(name)).arg(values.size()));
        return QString();
    }
    const QString &value = values.first();
    if (value == QLatin1String("true"))
        return defaultValue;
    if (allowedValues.contains(value))
        return value;
    setError(tr("value '%1' for %2 not recognised, expects one of: %3")
                 .arg(value, hyphenate(name), allowedValues.join(QLatin1String(", "))));
    return QString();
}

void BaseArgParser::setParsedValues(const QString &name, const QStringList &values)
{
    const ParseAction *action = mActionsByAnyName.value(name);
    mParsedValues.insert(action ? action->name : name, values);
}

void BaseArgParser::setOption(const QString &name, const QString &value)
{
    setParsedValues(name, {value.isEmpty() ? QStringLiteral("true") : value});
}

void BaseArgParser::recordValue(const QString &name, const QString &value)
{
    mParsedValues[name].append(value);
}

QList<const BaseArgParser::ParseAction *>
BaseArgParser::sortParseActions(const QList<const ParseAction *> &actions)
{
    static const QString negation = QStringLiteral("no-");
    QList<const ParseAction *> sorted;
    QList<const ParseAction *> orphans;
    for (const ParseAction *action : actions) {
        if (!action->name.startsWith(negation))
            sorted.append(action);
    }
    for (const ParseAction *action : actions) {
        if (!action->name.startsWith(negation))
            continue;
        const QString positive = action->name.mid(negation.size());
        int at = -1;
        for (int i = 0; i < sorted.size(); ++i) {
            if (sorted.at(i)->name == positive) {
                at = i;
                break;
            }
        }
        if (at < 0) {
            orphans.append(action);
            continue;
        }
        // After the positive twin and any negation already placed behind it.
        int insertAt = at + 1;
        while (insertAt < sorted.size() && sorted.at(insertAt)->name.startsWith(negation)
               && sorted.at(insertAt)->name.mid(negation.size()) == positive)
            ++insertAt;
        sorted.insert(insertAt, action);
    }
    // A negation without its twin keeps its place in name order.
    for (const ParseAction *orphan : orphans) {
        int at = 0;
        while (at < sorted.size() && sorted.at(at)->name < orphan->name)
            ++at;
        sorted.insert(at, orphan);
    }
    return sorted;
}

QString BaseArgParser::getHelpText() const
{
    const QString subsequentIndent(kHelpIndent + kHelpHeadWidth, QLatin1Char(' '));
    QString text = wrapParagraphs(mHelpPrologue);

    QList<const ParseAction *> actions;
    for (const ParseAction *action : mActionsByName)
        actions.append(action);
    const bool showHidden = showInvisibleArguments();
    for (const ParseAction *action : sortParseActions(actions)) {
        if (action->userFacing == NotUserFacing && !showHidden)
            continue;
        QString head;
        for (const QString &alias : action->aliases)
            head += hyphenate(alias) + QLatin1String(", ");
        head += hyphenate(action->name);
        if (!action->docParams.isEmpty()) {
            if (action->storeType == StoreOptionalValue)
                head += QLatin1String("[=") + action->docParams + QLatin1Char(']');
            else
                head += QLatin1Char('=') + action->docParams;
        }
        QStringList docLines = action->docString.split(QLatin1Char('\n'));
        // An option without a text ends at its name, with no blanks after.
        if (head.size() < kHelpHeadWidth && !docLines.first().isEmpty())
            head = head.leftJustified(kHelpHeadWidth, QLatin1Char(' ')) + docLines.takeFirst();
        else if (head.size() < kHelpHeadWidth)
            docLines.removeFirst();

        QStringList headLines = wrapText(head, kHelpLineWidth - kHelpIndent);
        text += QString(kHelpIndent, QLatin1Char(' ')) + headLines.takeFirst();
        if (!headLines.isEmpty()) {
            for (const QString &line : wrapText(headLines.join(QLatin1Char(' ')), kHelpTextWidth))
                text += QLatin1Char('\n') + subsequentIndent + line;
        }
        for (const QString &doc : docLines) {
            for (const QString &line : wrapText(doc, kHelpTextWidth))
                text += QLatin1Char('\n') + (line.isEmpty() ? line : subsequentIndent + line);
        }
        text += QLatin1Char('\n');
    }
    return text + wrapParagraphs(mHelpEpilogue);
}
