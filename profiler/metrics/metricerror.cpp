/*
 * Turns a metric error into a single XML element and back, and gathers the ranks that reported it.
 * All values travel as attributes, so reading takes them from the start element first and then
 * moves the reader to the element's end.
 */
#include "profiler/metrics/metricerror.h"

#include "common/protocol/response.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

MetricError::MetricError(const QString &metricId, int errorId, const QString &message, int rank,
                         ErrorType type)
    : m_metricId(metricId)
    , m_errorId(errorId)
    , m_message(message)
    , m_ranks(rank)
    , m_errorType(type)
{
}

MetricError::MetricError(const QString &metricId, int errorId, const QString &message,
                         const CompactSet<int> &ranks, ErrorType type)
    : m_metricId(metricId)
    , m_errorId(errorId)
    , m_message(message)
    , m_ranks(ranks)
    , m_errorType(type)
{
}

void MetricError::addRank(int rank)
{
    // The range's end is exclusive: rank 5 goes in as 5 to 6.
    m_ranks.insertRange(Range<int>(rank, rank + 1));
}

void MetricError::merge(const MetricError &other)
{
    m_ranks.unite(other.m_ranks);
}

// Both error kinds give the same text, so a SuiteError that is written and read back becomes an
// Error; the two warnings keep their difference.
QString MetricError::errorTypeToString(ErrorType type)
{
    switch (type) {
    case SuiteWarning:
        return QStringLiteral("zorvane_metric_warning");
    case Warning:
        return QStringLiteral("metric_warning");
    case SuiteError:
    case Error:
        break;
    }
    return QStringLiteral("metric_error");
}

// The fallback is the plain error, which also covers an absent attribute and a text from an
// unknown kind.
MetricError::ErrorType MetricError::stringToErrorType(const QString &text)
{
    if (text == QLatin1String("zorvane_metric_error"))
        return SuiteError;
    if (text == QLatin1String("zorvane_metric_warning"))
        return SuiteWarning;
    if (text == QLatin1String("metric_warning"))
        return Warning;
    return Error;
}

bool MetricError::readXml(QXmlStreamReader &reader, QString *error)
{
    if (reader.name() != QLatin1String(LUM_METRIC_ERROR))
        return false;
    const QXmlStreamAttributes attributes = reader.attributes();
    // The id and the message lose outer blanks here, so a message written with leading spaces does
    // not compare equal after reading.
    m_metricId = attributes.value(QLatin1String("metric_id")).toString().trimmed();
    m_errorId = attributes.value(QLatin1String("error_id")).toInt();
    m_errorType = stringToErrorType(attributes.value(QLatin1String("error_type")).toString());
    m_message = attributes.value(QLatin1String("message")).toString().trimmed();
    // Stops at the first item that is no rank or range; those before stay.
    m_ranks.parseRanges(attributes.value(QLatin1String("rank_list")).toString().trimmed());
    // Comes last because it moves the reader off the start element. When it fails, the members
    // above have already been replaced.
    return Response::readNextEndElement(reader, QLatin1String(LUM_METRIC_ERROR), error);
}

void MetricError::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(QLatin1String(LUM_METRIC_ERROR));
    writer.writeAttribute(QStringLiteral("metric_id"), m_metricId);
    writer.writeAttribute(QStringLiteral("error_id"), QString::number(m_errorId));
    writer.writeAttribute(QStringLiteral("error_type"), errorTypeToString(m_errorType));
    writer.writeAttribute(QStringLiteral("message"), m_message);
    writer.writeAttribute(QStringLiteral("rank_list"), m_ranks.toPaddedString(0));
    writer.writeEndElement();
}
