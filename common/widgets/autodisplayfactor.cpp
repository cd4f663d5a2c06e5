/*
 * Turns a value and its unit text into a divisor and a unit text that suit the value's size.
 * getUnitsAndDisplayFactor settles empty and small values itself and otherwise builds an
 * AutoDisplayFactor, whose constructor parses the text, computes the factor, replaces the prefix
 * and divides its stored value, in that order. PrefixedUnit holds the prefix and unit between
 * these steps, and both come from two static tables unless the text names a unit of its own.
 */
#include "common/widgets/autodisplayfactor.h"

#include <QObject>
#include <QStringList>

#include <cmath>

using Prefix = AutoDisplayFactor::Prefix;
using Unit = AutoDisplayFactor::Unit;
using PrefixedUnit = AutoDisplayFactor::PrefixedUnit;
using Standard = AutoDisplayFactor::Standard;
using Type = AutoDisplayFactor::Type;

// Row order matters: parsing takes the first row that fits, and the rows of
// exponent 0 are found by standard.
const QList<Prefix> &AutoDisplayFactor::prefixes()
{
    static const QList<Prefix> table = [] {
        struct Row {
            const char *symbol;
            const char *name;
            // Counts powers of the base, 1000 or 1024, not powers of ten, so milli is -1 and mega
            // is 2.
            int exponent;
            Standard::Enum standard;
        };
        static const Row rows[] = {
            {"", "", 0, Standard::None},
            {"y", "yocto", -8, Standard::Decimal},
            {"z", "zepto", -7, Standard::Decimal},
            {"a", "atto", -6, Standard::Decimal},
            {"f", "femto", -5, Standard::Decimal},
            {"p", "pico", -4, Standard::Decimal},
            {"n", "nano", -3, Standard::Decimal},
            {"\xC2\xB5", "micro", -2, Standard::Decimal},
            {"m", "milli", -1, Standard::Decimal},
            {"", "", 0, Standard::Decimal},
            {"k", "kilo", 1, Standard::Decimal},
            {"M", "mega", 2, Standard::Decimal},
            {"G", "giga", 3, Standard::Decimal},
            {"T", "tera", 4, Standard::Decimal},
            {"P", "peta", 5, Standard::Decimal},
            {"E", "exa", 6, Standard::Decimal},
            {"Z", "zetta", 7, Standard::Decimal},
            {"Y", "yotta", 8, Standard::Decimal},
            {"", "", 0, Standard::Binary},
            {"Ki", "kibi", 1, Standard::Binary},
            {"Mi", "mebi", 2, Standard::Binary},
            {"Gi", "gibi", 3, Standard::Binary},
            {"Ti", "tebi", 4, Standard::Binary},
            {"Pi", "pebi", 5, Standard::Binary},
            {"Ei", "exbi", 6, Standard::Binary},
            {"Zi", "zebi", 7, Standard::Binary},
            {"Yi", "yobi", 8, Standard::Binary},
        };
        QList<Prefix> list;
        // The micro symbol is written as UTF-8 bytes, so symbols need fromUtf8; the names are
        // plain ASCII.
        for (const Row &row : rows)
            list.append(Prefix {QString::fromUtf8(row.symbol), QString::fromLatin1(row.name),
                                row.exponent, Type::Table, row.standard});
        return list;
    }();
    return table;
}

// Seconds never go above the plain unit, bytes never below it.
const QList<Unit> &AutoDisplayFactor::units()
{
    static const QList<Unit> table {
        {QStringLiteral("W"), QStringLiteral("watt"), QStringLiteral("watts"), -8, 8, Type::Table,
         Standard::Decimal},
        {QStringLiteral("Wh"), QStringLiteral("watt-hour"), QStringLiteral("watt-hours"), -8, 8,
         Type::Table, Standard::Decimal},
        {QStringLiteral("J"), QStringLiteral("Joule"), QStringLiteral("joules"), -8, 8, Type::Table,
         Standard::Decimal},
        {QStringLiteral("s"), QStringLiteral("second"), QStringLiteral("seconds"), -8, 0,
         Type::Table, Standard::Decimal},
        {QStringLiteral("B"), QStringLiteral("byte"), QStringLiteral("bytes"), 0, 8, Type::Table,
         Standard::Binary},
    };
    return table;
}

Prefix AutoDisplayFactor::findPrefix(int exponent, Standard::Enum standard)
{
    for (const Prefix &prefix : prefixes()) {
        if (prefix.exponent == exponent && prefix.standard == standard)
            return prefix;
    }
    return Prefix();
}

PrefixedUnit::PrefixedUnit(const QString &text, Standard::Enum requested)
    : requestedStandard(requested)
{
    parse(text);
}

// The first source that names a standard wins: the prefix as written, then the caller's request,
// then the unit, then Decimal. So "KiB" stays binary under a decimal request, while a bare "B"
// follows the request and is binary without one.
Standard::Enum PrefixedUnit::getStandard() const
{
    if (prefix.standard != Standard::None)
        return prefix.standard;
    if (requestedStandard != Standard::None)
        return requestedStandard;
    if (unit.standard != Standard::None)
        return unit.standard;
    return Standard::Decimal;
}

double PrefixedUnit::getBase() const
{
    switch (getStandard()) {
    case Standard::Decimal:
        return 1000;
    case Standard::Binary:
        return 1024;
    case Standard::None:
        break;
    }
    return 1;
}

// Starts from the current prefix, since the value is counted in it: 5000 with "kW" starts at
// exponent 1, is divided once to 5 and yields 2, for mega. The sign is ignored, and the unit's
// maximum stops the climb, so 5000 seconds stay at exponent 0.
int PrefixedUnit::computeExponent(const SampleValue &value) const
{
    const double base = getBase();
    double magnitude = std::fabs(value.to_double());
    int exponent = prefix.exponent;
    // NaN fails every comparison and keeps the exponent; infinity climbs to
    // the top.
    while (exponent < unit.maxExponent && magnitude >= base) {
        magnitude /= base;
        ++exponent;
    }
    // Zero keeps its prefix; without this test it would drop one step, from W to mW.
    if (magnitude != 0 && exponent > unit.minExponent) {
        while (magnitude < 1) {
            --exponent;
            // Ends the descent at the unit's lowest exponent even if the magnitude is still below
            // 1. Above that limit, 0.005 s takes one step, to exponent -1 and magnitude 5.
            if (exponent <= unit.minExponent)
                break;
            magnitude *= base;
            if (magnitude == 0)
                break;
        }
    }
    return exponent;
}

// Counts only the steps away from the current prefix: 5000 kW moves from exponent 1 to 2, so the
// factor is 1000, not 1000000.
double PrefixedUnit::computeDisplayFactor(const SampleValue &value) const
{
    return std::pow(getBase(), computeExponent(value) - prefix.exponent);
}

// Call this once per value: the exponent is computed from the prefix being replaced, so repeating
// it with the same undivided 5000 would turn W into kW and then MW.
void PrefixedUnit::scalePrefix(const SampleValue &value)
{
    prefix = AutoDisplayFactor::findPrefix(computeExponent(value), getStandard());
}

void PrefixedUnit::removePrefix()
{
    prefix = AutoDisplayFactor::findPrefix(0, getStandard());
}

void PrefixedUnit::getDefaultPrefix()
{
    prefix = AutoDisplayFactor::findPrefix(0, requestedStandard);
}

void PrefixedUnit::addUnit(const QString &text)
{
    // All three forms share one text, so a free unit reads the same in singular and plural. Having
    // no standard, it leaves the choice to the prefix or the request.
    unit = Unit {text, text, text, -8, 8, Type::Free, Standard::None};
}

void PrefixedUnit::parse(const QString &text)
{
    // Table units are tried on the whole text first; the splitting at spaces below serves free
    // units only.
    if (parsePrefixAndUnit(text))
        return;
    const QStringList pieces = text.split(QLatin1Char(' '));
    if (pieces.size() == 1) {
        getDefaultPrefix();
        addUnit(text);
    } else if (parsePrefix(pieces.first())) {
        // The extra 1 skips the space: in "M instructions" the prefix has one character, so the
        // unit starts at index 2.
        addUnit(text.mid(pieces.first().size() + 1));
    } else {
        // The first word is no prefix, so a text such as "cache misses" becomes the unit as a
        // whole, and the prefix keeps its default exponent 0.
        addUnit(text);
    }
}

bool PrefixedUnit::parsePrefixAndUnit(const QString &text)
{
    const QList<Unit> &unitTable = AutoDisplayFactor::units();
    // The first row has an empty symbol and no standard, so a bare "B" matches there and leaves
    // its standard open for getStandard.
    for (const Prefix &candidate : AutoDisplayFactor::prefixes()) {
        if (text.startsWith(candidate.symbol)) {
            const QStringRef rest = text.midRef(candidate.symbol.size());
            for (const Unit &u : unitTable) {
                // The remainder must equal a unit in full: "MiB" fails at "M", which leaves "iB",
                // and the search goes on to "Mi".
                if (rest == u.symbol) {
                    prefix = candidate;
                    unit = u;
                    symbolic = true;
                    return true;
                }
            }
        }
        if (text.startsWith(candidate.name)) {
            const QStringRef rest = text.midRef(candidate.name.size());
            for (const Unit &u : unitTable) {
                if (rest == u.singular || rest == u.plural) {
                    prefix = candidate;
                    unit = u;
                    symbolic = false;
                    return true;
                }
            }
        }
    }
    return false;
}

// Remembers whether the symbol or the name matched, so that toString answers in the same style:
// "mega instructions" can become "giga instructions" but not "G instructions".
bool PrefixedUnit::parsePrefix(const QString &text)
{
    for (const Prefix &candidate : AutoDisplayFactor::prefixes()) {
        if (text == candidate.symbol) {
            prefix = candidate;
            symbolic = true;
            return true;
        }
        if (text == candidate.name) {
            prefix = candidate;
            symbolic = false;
            return true;
        }
    }
    return false;
}

QString PrefixedUnit::toString(bool singular) const
{
    QString text = symbolic ? prefix.symbol : prefix.name;
    // Free units get back the space that parse split on, while table units join directly, as in
    // "kW" or "kilowatts".
    if (!text.isEmpty() && unit.type == Type::Free)
        text += QLatin1Char(' ');
    if (symbolic)
        text += unit.symbol;
    else
        text += singular ? unit.singular : unit.plural;
    return text;
}

AutoDisplayFactor::AutoDisplayFactor(const QString &unitText, const SampleValue &v,
                                     Standard::Enum requested)
    : value(v)
{
    const QStringList pieces = unitText.split(QLatin1Char('/'));
    if (pieces.size() == 2) {
        denominator = PrefixedUnit(pieces.at(1), requested);
        numerator = PrefixedUnit(pieces.at(0), requested);
    } else if (pieces.size() == 1) {
        numerator = PrefixedUnit(pieces.at(0), requested);
    }
    // This and scalePrefix both need the undivided value, so that they agree on the exponent: 5000
    // W gives the factor 1000 and then the prefix kilo.
    factor = numerator.computeDisplayFactor(value);
    numerator.scalePrefix(value);
    // Null unless the text has exactly one slash, since parsing a piece gives it a unit with a
    // type.
    if (!denominator.isNull()) {
        // The denominator is written without its prefix; the shown number is
        // not rescaled for the dropped prefix.
        factor /= denominator.computeDisplayFactor(SampleValue(1.0));
        denominator.removePrefix();
    }
    // getUnit chooses the singular by the scaled number, so 1000 "watts" is labelled "kilowatt".
    value /= factor;
}

QString AutoDisplayFactor::getUnit() const
{
    // The fuzzy comparison absorbs rounding from the division, and -1 counts as singular too.
    const bool singular = qFuzzyCompare(std::fabs(value.to_double()), 1.0);
    const QString top = numerator.toString(singular);
    if (denominator.isNull())
        return top;
    return QObject::tr("%1/%2").arg(top, denominator.toString(true));
}

void AutoDisplayFactor::getUnitsAndDisplayFactor(const QString &unitText,
                                                 const SampleValue &value, QString &unitsOut,
                                                 double &factorOut, bool decimal)
{
    if (value.getDataType() == SampleValue::Empty) {
        unitsOut = QString();
        factorOut = 1;
        return;
    }
    // Only the spellings without a prefix count as seconds here, so 0.5 "ms" comes back unchanged
    // with factor 1.
    const bool seconds = unitText == QLatin1String("s") || unitText == QLatin1String("second")
        || unitText == QLatin1String("seconds");
    // Small values of other units are never scaled down.
    if (!seconds && std::fabs(value.to_double()) < 1) {
        unitsOut = unitText;
        factorOut = 1;
        return;
    }
    // For 5000 "B", decimal gives "kB" with factor 1000; otherwise the byte's own standard gives
    // "KiB" with factor 1024, shown as about 4.88.
    const AutoDisplayFactor display(unitText, value,
                                    decimal ? Standard::Decimal : Standard::None);
    unitsOut = display.getUnit();
    factorOut = display.factor;
}
