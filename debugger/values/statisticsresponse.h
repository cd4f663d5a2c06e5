#pragma once

#include "common/protocol/responseadaptor.h"

#include <QString>

class Value;

// Statistics of many values of one expression: the back end's answer
// "statistics" for an array expression, and a variable's statistics over
// its values across processes. Every counter counts values by their weight
// (the processes or threads a value stands for). The counters are 64-bit so
// that the sums of large arrays over many ranks do not wrap.
//
// Inside the enclosing element ("response", or a variable's "statistics"):
//   <min/> <max/> <total/> <squares/>                 (%.53e, inf, -inf, nan)
//   <count/> <filtered/> <empty/> <numerical/> <aggregate/> <errors/>
//   <nans/> <negnans/> <infs/> <neginfs/> <lessthanzero/> <equalzero/>
//   <greatherthanzero/> <equalbaseline/>              (decimal)
// The baseline is not written.
class StatisticsResponse : public ResponseAdaptor<StatisticsResponse>
{
public:
    StatisticsResponse();

    void addFiltered(qint64 n);
    void addValue(const QString &text, qint64 weight, bool aggregate);
    void addValue(const Value &value);
    void setBaseLine(double value) { m_baseLineValue = value; }
    void setBaseLine(const QString &text) { m_baseLineText = text; }

    double min() const { return m_min; }
    double max() const { return m_max; }
    double total() const { return m_total; }
    double totalSquares() const { return m_totalSquares; }
    // With no numeric value these give NaN.
    double mean() const;
    double variance() const;
    double range() const { return m_max - m_min; }

    enum Counter {
        Count,
        Filtered,
        Empty,
        Numerical,
        Aggregate,
        Errors,
        Nans,
        NegNans,
        Infs,
        NegInfs,
        LessThanZero,
        EqualZero,
        GreaterThanZero,
        EqualBaseLine,
        CounterCount
    };
    qint64 counter(Counter which) const { return m_counters[which]; }
    qint64 count() const { return m_counters[Count]; }
    qint64 filtered() const { return m_counters[Filtered]; }
    qint64 empty() const { return m_counters[Empty]; }
    qint64 numerical() const { return m_counters[Numerical]; }
    qint64 aggregate() const { return m_counters[Aggregate]; }
    qint64 errors() const { return m_counters[Errors]; }
    qint64 nans() const { return m_counters[Nans]; }
    qint64 negNans() const { return m_counters[NegNans]; }
    qint64 infs() const { return m_counters[Infs]; }
    qint64 negInfs() const { return m_counters[NegInfs]; }
    qint64 lessThanZero() const { return m_counters[LessThanZero]; }
    qint64 equalZero() const { return m_counters[EqualZero]; }
    qint64 greaterThanZero() const { return m_counters[GreaterThanZero]; }
    qint64 equalBaseLine() const { return m_counters[EqualBaseLine]; }
    qint64 nonNumerical() const;

    bool mergeResponse(const Command *command, const StatisticsResponse &other) override;
    bool useXmlStreamReader() const override;
    void writeXml(QXmlStreamWriter &writer) const override;
    // Reads the children of the element the reader stands on, up to its end.
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;

private:
    void add(Counter which, qint64 n);

    QString m_baseLineText;
    double m_baseLineValue = 0;
    double m_min;
    double m_max;
    double m_total = 0;
    double m_totalSquares = 0;
    qint64 m_counters[CounterCount] = {};
};
