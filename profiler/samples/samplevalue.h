#pragma once

#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <functional>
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
        mPayload.u = bitsOf(value);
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
        mPayload.u = quint64(value);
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
    double to_double() const
    {
        return Q_LIKELY(quint32(mType) - 1u < 3u) ? number() : notANumber();
    }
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
        return holds(*this, SampleValue(b), std::equal_to<>());
    }
    template<typename T> bool operator!=(const T &b) const
    {
        return !holds(*this, SampleValue(b), std::equal_to<>());
    }
    template<typename T> bool operator<(const T &b) const
    {
        return holds(*this, SampleValue(b), std::less<>());
    }
    template<typename T> bool operator>(const T &b) const
    {
        return holds(*this, SampleValue(b), std::greater<>());
    }
    template<typename T> bool operator<=(const T &b) const
    {
        return holds(*this, SampleValue(b), std::less_equal<>());
    }
    template<typename T> bool operator>=(const T &b) const
    {
        return holds(*this, SampleValue(b), std::greater_equal<>());
    }

private:
    // Raw access for the binary codecs of larger records.
    friend struct SampleValueBits;
    // The merge of statistics reads the payloads of values it has checked.
    friend class ScalarMetric;

    enum Operator { Add, Subtract, Multiply, Divide };

    SampleValue &apply(Operator op, const SampleValue &b);
    SampleValue &builtin(Operator op, const SampleValue &b);
    // The inline code branches on the left tag, then on the right one, and
    // converts only the operand that is not a double yet: a loop over values
    // of a few types then runs few instructions and predictable branches.
    // What is not two numbers, and invalid tags, go to the helpers out of
    // line. They are static and take values, so that a caller's value never
    // has its address taken and stays in registers in loops.
    Q_DECL_COLD_FUNCTION static SampleValue applyOther(Operator op, SampleValue a, SampleValue b);
    // The comparison test on two numbers, as exact integers or as doubles;
    // false when either is not a number.
    template<typename Test> static bool holds(const SampleValue &a, const SampleValue &b, Test test);
    // False, with the warning of an invalid tag on the left.
    Q_DECL_COLD_FUNCTION static bool unordered(SampleValue a);
    static double calculate(Operator op, double x, double y)
    {
        return op == Add ? x + y : op == Subtract ? x - y : op == Multiply ? x * y : x / y;
    }
    bool validTag() const { return quint32(mType) <= quint32(Double); }
    static bool isInteger(qint32 tag) { return quint32(tag) - 1u < 2u; }
    // The integer of an integer type as one wide enough for both, so that
    // every pair of integer tags compares in one step.
    __int128 exactInteger() const
    {
        return mType == Int64 ? __int128(qint64(mPayload.u)) : __int128(mPayload.u);
    }
    double integerNumber() const
    {
        return mType == Int64 ? double(qint64(mPayload.u)) : double(mPayload.u);
    }
    // The number of a value of a number type, without a warning.
    double number() const
    {
        return mType == Double ? asDouble() : integerNumber();
    }
    // The inline code reads and writes the payload as one integer, casting
    // the bits of doubles: the compiler keeps a union it sees used as
    // several types in memory, in loops too.
    double asDouble() const
    {
        double d;
        std::memcpy(&d, &mPayload.u, sizeof d);
        return d;
    }
    static quint64 bitsOf(double d)
    {
        quint64 bits;
        std::memcpy(&bits, &d, sizeof bits);
        return bits;
    }
    static SampleValue withTag(qint32 tag);
    // NaN, with the warning of a value that is not a number.
    static double notANumber();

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
    double x;
    double y;
    if (mType == Double) {
        if (b.mType == Double)
            y = b.asDouble();
        else if (isInteger(b.mType))
            y = b.integerNumber();
        else
            return *this = applyOther(op, *this, b);
        x = asDouble();
    } else if (isInteger(mType)) {
        if (isInteger(b.mType)) {
            if (op != Divide) {
                // Two's-complement arithmetic on the bits wraps the same for
                // both integer types. UInt64 stays so only with UInt64; a
                // difference is always signed.
                const quint64 u = mPayload.u;
                const quint64 v = b.mPayload.u;
                mPayload.u = op == Add ? u + v : op == Subtract ? u - v : u * v;
                mType = op == Subtract ? qint32(Int64) : std::max(mType, b.mType);
                return *this;
            }
            y = b.integerNumber();
        } else if (b.mType == Double) {
            y = b.asDouble();
        } else {
            return *this = applyOther(op, *this, b);
        }
        x = integerNumber();
    } else {
        return *this = applyOther(op, *this, b);
    }
    mType = Double;
    mPayload.u = bitsOf(calculate(op, x, y));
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
        return SampleValue(-asDouble());
    default:
        unsupported_datatype();
        return SampleValue();
    }
}

// Integers compare as exact integers: a negative Int64 is below every
// UInt64. An integer and a double compare as doubles.
template<typename Test>
inline bool SampleValue::holds(const SampleValue &a, const SampleValue &b, Test test)
{
    if (a.mType == Double) {
        if (b.mType == Double)
            return test(a.asDouble(), b.asDouble());
        if (isInteger(b.mType))
            return test(a.asDouble(), b.integerNumber());
        return false;
    }
    if (isInteger(a.mType)) {
        if (isInteger(b.mType))
            return test(a.exactInteger(), b.exactInteger());
        if (b.mType == Double)
            return test(a.integerNumber(), b.asDouble());
        return false;
    }
    return unordered(a);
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
