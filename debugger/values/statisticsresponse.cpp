/*
 * Sorts weighted values into counters and running sums, from which mean and variance are worked
 * out on request. Values arrive as text, as a Value that is first reduced to text and weight, or
 * as another response whose sums and counters are added. A baseline has to be set before the
 * values it is compared with, because earlier ones are not looked at again. The sums and counters
 * go to XML and back, so an answer that was read can be merged further.
 */
#include "statisticsresponse.h"

#include "common/protocol/protocolconstants.h"
#include "debugger/values/numbertext.h"
#include "debugger/values/value.h"
#include "debugger/values/variable.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <limits>

namespace {

// Element names in the order they are written; the spelling of
// "greatherthanzero" is the one peers and files use.
const QString MIN_ELEMENT = QStringLiteral("min");
const QString MAX_ELEMENT = QStringLiteral("max");
const QString TOTAL_ELEMENT = QStringLiteral("total");
const QString SQUARES_ELEMENT = QStringLiteral("squares");
const QString counterElements[StatisticsResponse::CounterCount] = {
    QStringLiteral("count"),
    QStringLiteral("filtered"),
    QStringLiteral("empty"),
    QStringLiteral("numerical"),
    QStringLiteral("aggregate"),
    QStringLiteral("errors"),
    QStringLiteral("nans"),
    QStringLiteral("negnans"),
    QStringLiteral("infs"),
    QStringLiteral("neginfs"),
    QStringLiteral("lessthanzero"),
    QStringLiteral("equalzero"),
    QStringLiteral("greatherthanzero"),
    QStringLiteral("equalbaseline"),
};

// The special values are spelled out here, ahead of the number formatting. The sign of a NaN is
// dropped.
QString doubleText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    // 53 digits after the point: every finite double reads back unchanged.
    return numbertext::exponent(value, 53);
}

// The parsed value counts only when the whole conversion succeeds; otherwise the result is 0.
double textDouble(const QString &text)
{
    double value = 0;
    return numbertext::toDouble(text, &value) ? value : 0;
}

} // namespace

// The range starts inverted, so the first ordinary number replaces both ends.
StatisticsResponse::StatisticsResponse()
    : ResponseAdaptor<StatisticsResponse>(STATISTICS)
    , m_min(std::numeric_limits<double>::infinity())
    , m_max(-std::numeric_limits<double>::infinity())
{
}

// The sum stops at the limit of the type instead of wrapping, so a huge count cannot turn
// negative.
void StatisticsResponse::add(Counter which, qint64 n)
{
    m_counters[which] = numbertext::saturatingAdd(m_counters[which], n);
}

void StatisticsResponse::addFiltered(qint64 n)
{
    add(Count, n);
    add(Filtered, n);
}

// The first class that fits ends the method, so a value is empty, aggregate, error or numerical,
// but not two of these.
void StatisticsResponse::addValue(const QString &text, qint64 n, bool aggregate)
{
    add(Count, n);
    // Compared before the early returns below, so an empty or aggregate text can match the
    // baseline too.
    if (!m_baseLineText.isNull() && m_baseLineText == text)
        add(EqualBaseLine, n);
    if (text.isEmpty()) {
        add(Empty, n);
        return;
    }
    if (aggregate || text == Variable::AggregateValue) {
        add(Aggregate, n);
        return;
    }
    if (text.startsWith(QLatin1Char('<'))) {
        add(Errors, n);
        return;
    }
    double x = 0;
    if (numbertext::toDouble(text, &x)) {
        add(Numerical, n);
        if (!(x > m_min))
            m_min = x;
        if (x > m_max)
            m_max = x;
        // A value of 3 with weight 4 adds 12 to the total and 36 to the squares.
        m_total += double(n) * x;
        m_totalSquares += double(n) * x * x;
        if (std::isnan(x))
            add(std::signbit(x) ? NegNans : Nans, n);
        else if (std::isinf(x))
            add(x < 0 ? NegInfs : Infs, n);
        // A NaN fails all three comparisons and so enters none of these counters.
        if (x < 0)
            add(LessThanZero, n);
        else if (x == 0)
            add(EqualZero, n);
        else if (x > 0)
            add(GreaterThanZero, n);
        // The number counts only while no baseline text is set; otherwise one value could be
        // counted twice.
        if (m_baseLineText.isNull() && x == m_baseLineValue)
            add(EqualBaseLine, n);
        return;
    }
    // The text is not empty here, so it has a first character. Strings, characters and bracketed
    // values stop here, or a string such as "info" would count as an infinity.
    const QChar first = text.at(0);
    if (first == QLatin1Char('\'') || first == QLatin1Char('"') || first == QLatin1Char('{')
        || first == QLatin1Char('('))
        return;
    const bool negative = first == QLatin1Char('-');
    if (text.contains(QLatin1String("nan"), Qt::CaseInsensitive))
        add(negative ? NegNans : Nans, n);
    if (text.contains(QLatin1String("inf"), Qt::CaseInsensitive))
        add(negative ? NegInfs : Infs, n);
}

void StatisticsResponse::addValue(const Value &value)
{
    // Ranks go before threads, and a count of 0 still weighs 1.
    qint64 weight;
    if (!value.ranks().isEmpty())
        weight = value.ranks().totalSize();
    else if (!value.threads().isEmpty())
        weight = value.threads().totalSize();
    else
        weight = value.count() != 0 ? value.count() : 1;
    addValue(value.text(), weight, value.hasNested());
}

double StatisticsResponse::mean() const
{
    return m_total / double(numerical());
}

// For the values 1 and 3 the total is 4 and the squares 10: (10 - 16 / 2) / 2 = 1.
double StatisticsResponse::variance() const
{
    const double n = double(numerical());
    return (m_totalSquares - m_total * m_total / n) / n;
}

// Of 10 values with 2 filtered and 5 numerical, 3 remain.
qint64 StatisticsResponse::nonNumerical() const
{
    return count() - filtered() - numerical();
}

bool StatisticsResponse::mergeResponse(const Command *, const StatisticsResponse &other)
{
    if (!(m_min < other.m_min))
        m_min = other.m_min;
    if (other.m_max > m_max)
        m_max = other.m_max;
    m_total += other.m_total;
    m_totalSquares += other.m_totalSquares;
    for (int i = 0; i < CounterCount; ++i)
        add(Counter(i), other.m_counters[i]);
    return true;
}

bool StatisticsResponse::useXmlStreamReader() const
{
    return true;
}

void StatisticsResponse::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeTextElement(MIN_ELEMENT, doubleText(m_min));
    writer.writeTextElement(MAX_ELEMENT, doubleText(m_max));
    writer.writeTextElement(TOTAL_ELEMENT, doubleText(m_total));
    writer.writeTextElement(SQUARES_ELEMENT, doubleText(m_totalSquares));
    for (int i = 0; i < CounterCount; ++i)
        writer.writeTextElement(counterElements[i], QString::number(m_counters[i]));
}

bool StatisticsResponse::readXml(QXmlStreamReader &reader, QString *errorText)
{
    while (Response::readNextStartElement(reader)) {
        const QString name = reader.name().toString();
        // Reading the text also moves past the end tag, so the loop goes on with the next sibling;
        // unknown names are thereby skipped.
        const QString text = reader.readElementText(QXmlStreamReader::SkipChildElements);
        if (name == MIN_ELEMENT) {
            m_min = textDouble(text);
        } else if (name == MAX_ELEMENT) {
            m_max = textDouble(text);
        } else if (name == TOTAL_ELEMENT) {
            m_total = textDouble(text);
        } else if (name == SQUARES_ELEMENT) {
            m_totalSquares = textDouble(text);
        } else {
            for (int i = 0; i < CounterCount; ++i) {
                if (name == counterElements[i]) {
                    m_counters[i] = text.trimmed().toLongLong();
                    break;
                }
            }
        }
    }
    // Bad numbers read as 0; only text that is no XML fails.
    if (reader.hasError()) {
        // An error text set earlier is kept.
        if (errorText && errorText->isEmpty())
            *errorText = reader.errorString();
        return false;
    }
    return true;
}
