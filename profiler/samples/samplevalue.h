#pragma once

#include <QtGlobal>

// A typed metric value: empty, an unsigned or signed 64-bit integer, or a
// double, in one 64-bit payload. Stored in profiles by its data type number:
// the types only grow at the end.
class SampleValue
{
public:
    enum DataType : quint8 { Empty = 0, Unsigned = 1, Signed = 2, Double = 3 };

    SampleValue() = default;
    SampleValue(double value);
    static SampleValue fromUnsigned(quint64 value);
    static SampleValue fromSigned(qint64 value);

    DataType getDataType() const { return mType; }
    bool isEmpty() const { return mType == Empty; }
    bool isDouble() const { return mType == Double; }

    // NaN for an empty value.
    double to_double() const;
    // Negative and NaN doubles give 0, doubles past the range saturate; an
    // empty value gives 0.
    quint64 to_uint64_t() const;

    // Integer values become doubles; an empty value stays empty.
    SampleValue &operator/=(double divisor);
    // Exact across the integer types; a double compares as a double. An
    // empty value is never at least anything.
    bool operator>=(int other) const;

private:
    friend SampleValue operator-(const SampleValue &value);

    union Payload {
        quint64 u;
        qint64 s;
        double d;
    };

    DataType mType = Empty;
    Payload mPayload = {0};
};

// The negated value: an unsigned value becomes signed (saturating at the
// smallest signed value); empty stays empty.
SampleValue operator-(const SampleValue &value);
