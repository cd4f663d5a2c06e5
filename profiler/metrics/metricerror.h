#pragma once

#include "common/utils/compactset.h"

#include <QString>

class QXmlStreamReader;
class QXmlStreamWriter;

// The element of one metric error in sampler answers and profile files.
constexpr const char *LUM_METRIC_ERROR = "metric_error";

// An error or a warning that the sampler reports about one metric, with the
// ranks that reported it.
//
//   metric_error := <metric_error metric_id=... error_id=N
//                    error_type="metric_error|zorvane_metric_warning|metric_warning"
//                    message=... rank_list="0-3,7"/>
class MetricError
{
public:
    // Stored in files by name; numbers fixed.
    enum ErrorType : quint8 {
        SuiteError = 0, // written as a plain error
        Error = 1,
        SuiteWarning = 2,
        Warning = 3,
    };

    MetricError() = default;
    MetricError(const QString &metricId, int errorId, const QString &message, int rank,
                ErrorType type);
    MetricError(const QString &metricId, int errorId, const QString &message,
                const CompactSet<int> &ranks, ErrorType type);

    QString getMetricId() const { return m_metricId; }
    int getErrorId() const { return m_errorId; }
    void setErrorId(int id) { m_errorId = id; }
    QString getMessage() const { return m_message; }
    void setMessage(const QString &message) { m_message = message; }
    ErrorType getErrorType() const { return m_errorType; }
    void setErrorType(ErrorType type) { m_errorType = type; }
    CompactSet<int> getRankSet() const { return m_ranks; }
    void addRank(int rank);
    // Adds the other's ranks; the caller has decided the two are the same
    // error, so nothing else is compared or changed.
    void merge(const MetricError &other);

    static QString errorTypeToString(ErrorType type);
    static ErrorType stringToErrorType(const QString &text);

    // False, reading nothing, when the reader stands on another element.
    // Bad attribute values never fail: they read as 0, type 1 or the ranks
    // before the first bad item.
    bool readXml(QXmlStreamReader &reader, QString *error);
    void writeXml(QXmlStreamWriter &writer) const;

private:
    QString m_metricId;
    int m_errorId = 0;
    QString m_message;
    CompactSet<int> m_ranks;
    ErrorType m_errorType = Error;
};
