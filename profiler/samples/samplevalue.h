#pragma once

#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <iosfwd>

class QDataStream;
class QStringRef;
class QVariant;

// A typed metric value: empty, an unsigned or signed 64-bit integer, or a
// double, in one 64-bit payload. Sums of counts stay integers, quotients
// become doubles. Nothing here throws: a conversion or operation that cannot
// be carried out logs a warning and gives a defined value.
//
// Stored in profiles and data streams by its data type number: the types
// only grow at the end. A damaged stream can hand back a tag outside 0-3;
// every operation has an answer for it.
class SampleValue
{
public:
    enum DataType : qint32 { Empty = 0, UInt64 = 1, Int64 = 2, Double = 3 };

    SampleValue() = default;
    SampleValue(double value)
        : mType(Double)
    {
        mPayload.d = value;
    }
    SampleValue(unsigned long long value)
        : mType(UInt64)
    {
        mPayload.u = value;
    }
    SampleValue(unsigned int value)
        : SampleValue(static_cast<unsigned long long>(value))
    {
    }
    SampleValue(long long value)
        : mType(Int64)
    {
        mPayload.s = value;
    }
    SampleValue(int value)
        : SampleValue(static_cast<long long>(value))
    {
    }
    // Int and LongLong give Int64, UInt and ULongLong UInt64, Double Double;
    // any other type is unsupported and gives Empty.
    explicit SampleValue(const QVariant &value);
    // Only LongLong, ULongLong and Double; any other type gives Empty.
    static SampleValue from_QVariant(const QVariant &value);

    SampleValue &operator=(double value) { return *this = SampleValue(value); }
    SampleValue &operator=(unsigned long long value) { return *this = SampleValue(value); }
    SampleValue &operator=(unsigned int value) { return *this = SampleValue(value); }
    SampleValue &operator=(long long value) { return *this = SampleValue(value); }
    SampleValue &operator=(int value) { return *this = SampleValue(value); }

    int getDataType() const { return mType; }
    bool empty() const { return mType == Empty; }
    bool isDouble() const { return mType == Double; }

    quint64 to_uint64_t() const;
    qint64 to_int64_t() const;
    int to_int() const;
    // NaN for Empty.
    double to_double() const;
    QVariant to_QVariant() const;
    // Integers become the double of the same number.
    void convertToDouble();

    // "<undefined>" for Empty, decimal integers, doubles with 15 significant
    // digits in the 'g' format.
    QString toFullString() const;
    // As toFullString, but a double gives an empty text and a warning.
    QString toString() const;
    QString toStringSf(int significantDigits) const;
    QString toStringDp(int decimalPlaces) const;
    QString toDebugString() const;
    // The text decides the type: a double when it has a '.', an exponent, or
    // is an infinity or NaN; a signed integer when it starts with "-"; Empty
    // when it starts with "<"; an unsigned integer otherwise. Numbers that do
    // not parse give the zero of the type.
    static SampleValue fromString(const QString &text);
    static SampleValue fromString(const QStringRef &text);

    // Data-stream record: the tag as one signed byte, then an 8-byte payload
    // for the number types.
    void toBase64(QDataStream &stream) const;
    QString toBase64() const;
    // A tag byte above 3 sets ok to false and comes back as the tag.
    static SampleValue fromBase64(QDataStream &stream, bool *ok = nullptr);
    static SampleValue fromBase64(const QString &text, bool *ok = nullptr);
    // Raw native-order tag (4 bytes) and payload (8 bytes); 0 or -1.
    int writeToFile(int fd) const;
    int readFromFile(int fd);

    static SampleValue sqrt(const SampleValue &value);
    // Doubles round to the nearest Int64, ties to even; others unchanged.
    static SampleValue round(const SampleValue &value);
    // b when b > a, else a.
    static SampleValue max(const SampleValue &a, const SampleValue &b) { return b > a ? b : a; }
    static SampleValue min(const SampleValue &a, const SampleValue &b) { return b < a ? b : a; }
    static SampleValue coalesce(const SampleValue &a, const SampleValue &b)
    {
        return a.empty() ? b : a;
    }
    // a * b, but integer products that would leave the result type's range
    // come back as a Double.
    static SampleValue overflowCheckedMultiply(const SampleValue &a, const SampleValue &b);
    // Same tag and same payload; doubles compare numerically.
    bool isIdentical(const SampleValue &other) const;

    static void error(const char *message);
    static void unsupported_datatype();
    static void operand_empty();
    static void invalid_type_conversion();
    static void type_conversion_overflow();

    SampleValue &operator+=(const SampleValue &b);
    SampleValue &operator-=(const SampleValue &b);
    SampleValue &operator*=(const SampleValue &b);
    SampleValue &operator/=(const SampleValue &b);

    // Built-in right operands follow the same result types, except that an
    // Empty left operand stays Empty.
    template<typename T> SampleValue &operator+=(T b) { return builtin(Add, SampleValue(b)); }
    template<typename T> SampleValue &operator-=(T b) { return builtin(Subtract, SampleValue(b)); }
    template<typename T> SampleValue &operator*=(T b) { return builtin(Multiply, SampleValue(b)); }
    template<typename T> SampleValue &operator/=(T b) { return builtin(Divide, SampleValue(b)); }

    template<typename T> SampleValue operator+(const T &b) const
    {
        SampleValue r(*this);
        return r += b;
    }
    template<typename T> SampleValue operator-(const T &b) const
    {
        SampleValue r(*this);
        return r -= b;
    }
    template<typename T> SampleValue operator*(const T &b) const
    {
        SampleValue r(*this);
        return r *= b;
    }
    template<typename T> SampleValue operator/(const T &b) const
    {
        SampleValue r(*this);
        return r /= b;
    }
    SampleValue operator-() const;

    // Integers compare as exact integers whatever their tags; an integer and
    // a double compare as doubles. Anything compared with Empty, NaN or an
    // invalid tag is false (and != true): two Empty values are not equal.
    template<typename T> bool operator==(const T &b) const
    {
        return compare(SampleValue(b)) == Equal;
    }
    template<typename T> bool operator!=(const T &b) const
    {
        return compare(SampleValue(b)) != Equal;
    }
    template<typename T> bool operator<(const T &b) const
    {
        return compare(SampleValue(b)) == Less;
    }
    template<typename T> bool operator>(const T &b) const
    {
        return compare(SampleValue(b)) == Greater;
    }
    template<typename T> bool operator<=(const T &b) const
    {
        const Order o = compare(SampleValue(b));
        return o == Less || o == Equal;
    }
    template<typename T> bool operator>=(const T &b) const
    {
        const Order o = compare(SampleValue(b));
        return o == Greater || o == Equal;
    }

private:
    // Raw access for the binary codecs of larger records.
    friend struct SampleValueBits;
    // The merge of statistics reads the payloads of values it has checked.
    friend class ScalarMetric;

    enum Operator { Add, Subtract, Multiply, Divide };
    enum Order { Less, Equal, Greater, Unordered };

    SampleValue &apply(Operator op, const SampleValue &b);
    SampleValue &builtin(Operator op, const SampleValue &b);
    Order compare(const SampleValue &b) const;
    bool validTag() const { return quint32(mType) <= quint32(Double); }
    // The number of a value of a number type, without a warning.
    double number() const
    {
        return mType == Double ? mPayload.d
            : mType == Int64   ? double(mPayload.s)
                               : double(mPayload.u);
    }
    static SampleValue withTag(qint32 tag);

    union Payload {
        quint64 u;
        qint64 s;
        double d;
    };

    qint32 mType = Empty;
    Payload mPayload = {0};
};

// The arithmetic and comparisons are inline: metric code runs them in
// the inner loops of merges.

inline SampleValue &SampleValue::apply(Operator op, const SampleValue &b)
{
    if (!validTag()) {
        unsupported_datatype();
        return *this;
    }
    if (!b.validTag()) {
        if (op == Add || op == Subtract)
            unsupported_datatype();
        if (mType == Empty && op == Add)
            *this = b;
        return *this;
    }
    if (b.mType == Empty)
        return *this;
    if (mType == Empty) {
        if (op == Add)
            *this = b;
        else if (op == Subtract)
            *this = -b;
        return *this;
    }

    if (op == Divide || mType == Double || b.mType == Double) {
        const double x = number();
        const double y = b.number();
        double r = 0;
        switch (op) {
        case Add:
            r = x + y;
            break;
        case Subtract:
            r = x - y;
            break;
        case Multiply:
            r = x * y;
            break;
        case Divide:
            r = x / y;
            break;
        }
        mType = Double;
        mPayload.d = r;
        return *this;
    }

    // Two's-complement arithmetic on the bits wraps the same for both
    // integer types.
    const quint64 x = mPayload.u;
    const quint64 y = b.mPayload.u;
    switch (op) {
    case Add:
        mPayload.u = x + y;
        break;
    case Subtract:
        mPayload.u = x - y;
        break;
    case Multiply:
        mPayload.u = x * y;
        break;
    case Divide:
        break;
    }
    if (op == Subtract || b.mType == Int64)
        mType = Int64;
    return *this;
}

inline SampleValue &SampleValue::builtin(Operator op, const SampleValue &b)
{
    if (mType == Empty)
        return *this;
    return apply(op, b);
}

inline SampleValue &SampleValue::operator+=(const SampleValue &b)
{
    return apply(Add, b);
}

inline SampleValue &SampleValue::operator-=(const SampleValue &b)
{
    return apply(Subtract, b);
}

inline SampleValue &SampleValue::operator*=(const SampleValue &b)
{
    return apply(Multiply, b);
}

inline SampleValue &SampleValue::operator/=(const SampleValue &b)
{
    return apply(Divide, b);
}

inline SampleValue SampleValue::operator-() const
{
    switch (mType) {
    case Empty:
        return *this;
    case UInt64:
    case Int64: {
        SampleValue r;
        r.mType = Int64;
        r.mPayload.u = quint64(0) - mPayload.u;
        return r;
    }
    case Double:
        return SampleValue(-mPayload.d);
    default:
        unsupported_datatype();
        return SampleValue();
    }
}

inline SampleValue::Order SampleValue::compare(const SampleValue &b) const
{
    if (!validTag()) {
        unsupported_datatype();
        return Unordered;
    }
    if (mType == Empty || b.mType == Empty || !b.validTag())
        return Unordered;
    if (mType == Double || b.mType == Double) {
        const double x = number();
        const double y = b.number();
        if (x < y)
            return Less;
        if (x > y)
            return Greater;
        if (x == y)
            return Equal;
        return Unordered;
    }
    // Exact integers: a negative Int64 is below every UInt64.
    const bool xNegative = mType == Int64 && mPayload.s < 0;
    const bool yNegative = b.mType == Int64 && b.mPayload.s < 0;
    if (xNegative != yNegative)
        return xNegative ? Less : Greater;
    if (xNegative) {
        if (mPayload.s < b.mPayload.s)
            return Less;
        return mPayload.s > b.mPayload.s ? Greater : Equal;
    }
    if (mPayload.u < b.mPayload.u)
        return Less;
    return mPayload.u > b.mPayload.u ? Greater : Equal;
}

std::ostream &operator<<(std::ostream &stream, const SampleValue &value);

Q_DECLARE_METATYPE(SampleValue)

// The smallest and the largest value of a metric over all ranks; both ends
// empty when there is none.
struct SampleValueRange
{
    SampleValue min;
    SampleValue max;
};
