#include "profiler/samples/samplevalue.h"

#include <cmath>
#include <limits>

SampleValue::SampleValue(double value)
    : mType(Double)
{
    mPayload.d = value;
}

SampleValue SampleValue::fromUnsigned(quint64 value)
{
    SampleValue result;
    result.mType = Unsigned;
    result.mPayload.u = value;
    return result;
}

SampleValue SampleValue::fromSigned(qint64 value)
{
    SampleValue result;
    result.mType = Signed;
    result.mPayload.s = value;
    return result;
}

double SampleValue::to_double() const
{
    switch (mType) {
    case Unsigned:
        return double(mPayload.u);
    case Signed:
        return double(mPayload.s);
    case Double:
        return mPayload.d;
    case Empty:
        break;
    }
    return std::numeric_limits<double>::quiet_NaN();
}

quint64 SampleValue::to_uint64_t() const
{
    switch (mType) {
    case Unsigned:
        return mPayload.u;
    case Signed:
        return mPayload.s < 0 ? 0 : quint64(mPayload.s);
    case Double: {
        const double d = mPayload.d;
        if (!(d > 0))
            return 0;
        // 2^64 is exactly representable; anything at or above it saturates.
        if (d >= 18446744073709551616.0)
            return std::numeric_limits<quint64>::max();
        return quint64(d);
    }
    case Empty:
        break;
    }
    return 0;
}

SampleValue &SampleValue::operator/=(double divisor)
{
    if (mType != Empty)
        *this = SampleValue(to_double() / divisor);
    return *this;
}

bool SampleValue::operator>=(int other) const
{
    switch (mType) {
    case Unsigned:
        return other < 0 || mPayload.u >= quint64(other);
    case Signed:
        return mPayload.s >= other;
    case Double:
        return mPayload.d >= other;
    case Empty:
        break;
    }
    return false;
}

SampleValue operator-(const SampleValue &value)
{
    constexpr qint64 smallest = std::numeric_limits<qint64>::min();
    switch (value.mType) {
    case SampleValue::Unsigned: {
        const quint64 u = value.mPayload.u;
        return SampleValue::fromSigned(u >= quint64(smallest) ? smallest : -qint64(u));
    }
    case SampleValue::Signed: {
        const qint64 s = value.mPayload.s;
        // The smallest signed value has no signed negation.
        return s == smallest ? SampleValue::fromUnsigned(quint64(smallest))
                             : SampleValue::fromSigned(-s);
    }
    case SampleValue::Double:
        return SampleValue(-value.mPayload.d);
    case SampleValue::Empty:
        break;
    }
    return value;
}
