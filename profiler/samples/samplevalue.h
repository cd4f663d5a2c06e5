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
        mPayload.d = value;
    }
    SampleValue(unsigned long long value)
        : mType(UInt64)
    {
        setBits(value);
    }
    SampleValue(unsigned int value)
        : SampleValue(static_cast<unsigned long long>(value))
    {
    }
    SampleValue(long long value)
        : mType(Int64)
    {
        setBits(quint64(value));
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
    // The inline code branches on the left tag, then on each right tag in
    // turn, and converts only the operand that is not a double yet: a loop
    // over values of a few types then runs few instructions and predictable
    // branches. What is not two numbers, and invalid tags, go to the helpers
    // out of line. They are static and take values, so that a caller's value
    // never has its address taken. They never throw: across a call that may
    // throw into a caller's clean-up the compiler keeps no value in the
    // registers a call clobbers (unwinding would not restore them), which
    // leaves a loop's running values in memory, stored and loaded at every
    // step.
    Q_DECL_COLD_FUNCTION static SampleValue applyOther(Operator op, SampleValue a,
                                                       SampleValue b) noexcept;
    // The comparison test on two numbers, as exact integers or as doubles;
    // false when either is not a number.
    template<typename Test> static bool holds(const SampleValue &a, const SampleValue &b, Test test);
    // False, with the warning of an invalid tag on the left.
    Q_DECL_COLD_FUNCTION static bool unordered(SampleValue a) noexcept;
    static double calculate(Operator op, double x, double y)
    {
        return op == Add ? x + y : op == Subtract ? x - y : op == Multiply ? x * y : x / y;
    }
    bool validTag() const { return quint32(mType) <= quint32(Double); }
    static bool isInteger(qint32 tag) { return quint32(tag) - 1u < 2u; }
    double integerNumber() const
    {
        return mType == Int64 ? double(qint64(bits())) : double(bits());
    }
    // The number of a value of a number type, without a warning.
    double number() const
    {
        return mType == Double ? asDouble() : integerNumber();
    }
    // The inline code reads and writes the payload as the double member,
    // copying the bits of integers out and in, and adds and subtracts
    // integers in the vector registers that hold doubles: a value running
    // through a loop then stays in one register whatever its type, where a
    // payload used as an integer here and a double there is moved between
    // the integer and the double registers, or kept in memory, at every step.
    double asDouble() const { return mPayload.d; }
    quint64 bits() const
    {
        quint64 bits;
        std::memcpy(&bits, &mPayload.d, sizeof bits);
        return bits;
    }
    void setBits(quint64 bits) { std::memcpy(&mPayload.d, &bits, sizeof bits); }
    // The wrapping sum or difference of the integers whose bits x and y
    // hold, as the bits of a double.
    static double integerSum(Operator op, double x, double y)
    {
        typedef double Doubles __attribute__((vector_size(16)));
        typedef quint64 Integers __attribute__((vector_size(16)));
        const Integers u = Integers(Doubles {x, 0});
        const Integers v = Integers(Doubles {y, 0});
        return Doubles(op == Add ? u + v : u - v)[0];
    }
    static SampleValue withTag(qint32 tag);
    // NaN, with the warning of a value that is not a number; never throws,
    // as the helpers above.
    Q_DECL_COLD_FUNCTION static double notANumber() noexcept;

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
    if (mType == Double) {
        double y;
        if (b.mType == Double)
            y = b.asDouble();
        else if (b.mType == Int64)
            y = double(qint64(b.bits()));
        else if (b.mType == UInt64)
            y = double(b.bits());
        else
            return *this = applyOther(op, *this, b);
        mPayload.d = calculate(op, asDouble(), y);
        return *this;
    }
    if (isInteger(mType)) {
        if (isInteger(b.mType)) {
            if (op == Divide) {
                mPayload.d = integerNumber() / b.integerNumber();
                mType = Double;
                return *this;
            }
            // Two's-complement arithmetic on the bits wraps the same for
            // both integer types. UInt64 stays so only with UInt64; a
            // difference is always signed.
            if (op == Multiply)
                setBits(bits() * b.bits());
            else
                mPayload.d = integerSum(op, mPayload.d, b.mPayload.d);
            mType = op == Subtract ? qint32(Int64) : std::max(mType, b.mType);
            return *this;
        }
        if (b.mType == Double) {
            mPayload.d = calculate(op, integerNumber(), b.asDouble());
            mType = Double;
            return *this;
        }
    }
    return *this = applyOther(op, *this, b);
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
        r.setBits(quint64(0) - bits());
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
// UInt64, and otherwise two integers compare as unsigned. An integer and a
// double compare as doubles.
template<typename Test>
inline bool SampleValue::holds(const SampleValue &a, const SampleValue &b, Test test)
{
    if (a.mType == Double) {
        if (b.mType == Double)
            return test(a.asDouble(), b.asDouble());
        if (b.mType == Int64)
            return test(a.asDouble(), double(qint64(b.bits())));
        if (b.mType == UInt64)
            return test(a.asDouble(), double(b.bits()));
        return false;
    }
    if (a.mType == UInt64) {
        if (b.mType == UInt64)
            return test(a.bits(), b.bits());
        if (b.mType == Int64)
            return qint64(b.bits()) < 0 ? test(1, 0) : test(a.bits(), b.bits());
        if (b.mType == Double)
            return test(double(a.bits()), b.asDouble());
        return false;
    }
    if (a.mType == Int64) {
        if (b.mType == Int64)
            return test(qint64(a.bits()), qint64(b.bits()));
        if (b.mType == UInt64)
            return qint64(a.bits()) < 0 ? test(0, 1) : test(a.bits(), b.bits());
        if (b.mType == Double)
            return test(double(qint64(a.bits())), b.asDouble());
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
