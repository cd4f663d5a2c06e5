#pragma once

#include <QPair>
#include <QString>
#include <QVector>

class QXmlStreamReader;
class QXmlStreamWriter;

// One bucket of a variable's values across processes: the lowest and
// highest number put into it and whether a value in it was no number.
struct VariableRange
{
    double min = 0;
    double max = 0;
    bool minMaxSet = false; // min and max mean nothing while false
    bool errors = false;

    void merge(const VariableRange &other);
};

// A variable's values across the processes of a session in NUM_RANGES
// buckets (the small chart beside a variable), with the display texts of
// the lowest and highest value. Empty until first filled; from then on it
// has exactly NUM_RANGES buckets. Which value goes into which bucket is the
// owner's choice.
class VariableRanges
{
public:
    static constexpr int NUM_RANGES = 24;

    // Gives the vector exactly NUM_RANGES buckets, new ones zero.
    void ensureBuckets();

    void merge(const VariableRanges &other);
    // Smallest min and largest max of the numeric buckets; (DBL_MAX,
    // -DBL_MAX) when there is none.
    QPair<double, double> minMax() const;
    bool hasValues() const;
    void setLabelsFromContents();
    bool visiblyDifferentRange() const;
    QString getRangeLabel() const;
    QString getRoundedRangeLabel() const;

    // <ranges min="..." max="..." data="base64"/>
    void writeXml(QXmlStreamWriter &writer) const;
    // Reads up to the first start element; takes it when it is "ranges" and
    // leaves the reader on it. Reports nothing.
    bool readXml(QXmlStreamReader &reader, QString *errorText = nullptr);
    // The attributes of a "ranges" start tag (QXmlStreamAttributes or
    // PlainMarkupTokens::Attributes).
    template<typename Attributes>
    void readAttributes(const Attributes &attributes)
    {
        minLabel = attributes.value(QStringLiteral("min")).toString();
        maxLabel = attributes.value(QStringLiteral("max")).toString();
        readFromBase64(attributes.value(QStringLiteral("data")).toString());
    }
    // The payload: one 19-byte record per used bucket, in bucket order:
    // int8 bucket, min and max as big-endian IEEE doubles, minMaxSet and
    // errors bytes; no header, no count.
    QString writeToBase64() const;
    void readFromBase64(const QString &text);
    QString valuesAsString() const;

    QVector<VariableRange> ranges;
    QString minLabel;
    QString maxLabel;
};
