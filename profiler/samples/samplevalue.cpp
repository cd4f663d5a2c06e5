/*
 * Implements a number that carries its type as a tag beside a shared payload, with conversions,
 * text and binary forms, and arithmetic that copes with empty or unknown operands. The tag alone
 * says which payload member is meaningful, so the methods branch on it before they touch the
 * payload. Problems are logged through error, which returns, so each caller then goes on to a
 * fallback result such as 0, NaN or an empty value. The text form carries no type, while the
 * stream and file forms begin with the tag.
 */
#include "profiler/samples/samplevalue.h"

#include <QByteArray>
#include <QDataStream>
#include <QLocale>
#include <QStringRef>
#include <QVariant>

#include <cerrno>
#include <cmath>
#include <limits>
#include <ostream>
#include <unistd.h>

namespace {

// Both limits are powers of two and so exact as doubles. The largest qint64 and quint64 are not:
// as doubles they round up to these values, which is why the range checks compare with >= against
// them.
constexpr double twoTo63 = 9223372036854775808.0;
constexpr double twoTo64 = 18446744073709551616.0;

// A fixed locale keeps the decimal point and digit grouping independent of the user's settings.
const QLocale &englishLocale()
{
    static const QLocale locale(QLocale::English, QLocale::AnyCountry);
    return locale;
}

// A double written in the form toFullString gives it when it has no '.':
// an exponent form such as "1e+20", an infinity or NaN.
template<typename Text> bool readSpecialDouble(const Text &text, double *value)
{
    bool ok = false;
    const double d = text.toDouble(&ok);
    if (ok) {
        *value = d;
        return true;
    }
    // The C locale's reader does not take every spelling of the special
    // values that number formatting writes.
    const QString t = QString(text.constData(), text.size()).trimmed().toLower();
    if (t == QLatin1String("inf") || t == QLatin1String("+inf")) {
        *value = std::numeric_limits<double>::infinity();
        return true;
    }
    if (t == QLatin1String("-inf")) {
        *value = -std::numeric_limits<double>::infinity();
        return true;
    }
    if (t == QLatin1String("nan") || t == QLatin1String("-nan") || t == QLatin1String("+nan")) {
        *value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    return false;
}

// The spelling picks the type: "1.5" gives a Double, "-3" an Int64 and "3" a UInt64. An integer
// too large for 64 bits, such as "18446744073709551616", fails the integer reader and becomes a
// Double. Text that no reader takes gives an integer 0.
template<typename Text> SampleValue parse(const Text &text)
{
    if (text.contains(QLatin1Char('.')))
        return SampleValue(text.toDouble());
    // Matches the bracketed words that toFullString writes for values without a number.
    if (text.startsWith(QLatin1Char('<')))
        return SampleValue();
    const bool negative = text.startsWith(QLatin1Char('-'));
    bool ok = false;
    const SampleValue integer = negative ? SampleValue(qlonglong(text.toLongLong(&ok, 10)))
                                         : SampleValue(qulonglong(text.toULongLong(&ok, 10)));
    double d = 0;
    if (!ok && readSpecialDouble(text, &d))
        return SampleValue(d);
    return integer;
}

} // namespace

SampleValue::SampleValue(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        *this = SampleValue(qlonglong(value.toLongLong()));
        break;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        *this = SampleValue(qulonglong(value.toULongLong()));
        break;
    case QMetaType::Double:
        *this = SampleValue(value.toDouble());
        break;
    default:
        unsupported_datatype();
        break;
    }
}

// Stricter than the QVariant constructor: an Int or UInt variant is not widened here but gives a
// warning and a default value.
SampleValue SampleValue::from_QVariant(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::LongLong:
        return SampleValue(qlonglong(value.toLongLong()));
    case QMetaType::ULongLong:
        return SampleValue(qulonglong(value.toULongLong()));
    case QMetaType::Double:
        return SampleValue(value.toDouble());
    default:
        unsupported_datatype();
        return SampleValue();
    }
}

// Takes the tag unchecked, so the result can hold an unknown type; fromBase64 uses this to hand
// back a tag it does not know.
SampleValue SampleValue::withTag(qint32 tag)
{
    SampleValue v;
    v.mType = tag;
    return v;
}

quint64 SampleValue::to_uint64_t() const
{
    switch (mType) {
    case UInt64:
        return mPayload.u;
    case Int64:
        if (mPayload.s < 0) {
            type_conversion_overflow();
            return 0;
        }
        return quint64(mPayload.s);
    case Double: {
        const double d = mPayload.d;
        if (d < 0) {
            type_conversion_overflow();
            return 0;
        }
        // A NaN or a double past the range has no integer; converting one
        // would be undefined, so NaN gives 0 and the rest saturate.
        if (std::isnan(d)) {
            type_conversion_overflow();
            return 0;
        }
        if (d >= twoTo64) {
            type_conversion_overflow();
            return std::numeric_limits<quint64>::max();
        }
        // The fraction is cut off: 2.9 gives 2.
        return quint64(d);
    }
    default:
        unsupported_datatype();
        return 0;
    }
}

qint64 SampleValue::to_int64_t() const
{
    switch (mType) {
    // An unsigned value that does not fit gives 0, whereas a Double out of range saturates to the
    // nearest limit.
    case UInt64:
        if (mPayload.u >= (quint64(1) << 63)) {
            type_conversion_overflow();
            return 0;
        }
        return qint64(mPayload.u);
    case Int64:
        return mPayload.s;
    case Double: {
        const double d = mPayload.d;
        if (std::isnan(d)) {
            type_conversion_overflow();
            return 0;
        }
        if (d >= twoTo63) {
            type_conversion_overflow();
            return std::numeric_limits<qint64>::max();
        }
        // Strictly less, because -2^63 itself is a valid qint64.
        if (d < -twoTo63) {
            type_conversion_overflow();
            return std::numeric_limits<qint64>::min();
        }
        return qint64(d);
    }
    default:
        unsupported_datatype();
        return 0;
    }
}

int SampleValue::to_int() const
{
    switch (mType) {
    case UInt64:
        if (mPayload.u >= (quint64(1) << 31)) {
            type_conversion_overflow();
            return 0;
        }
        return int(mPayload.u);
    case Int64:
        if (mPayload.s < std::numeric_limits<int>::min()
            || mPayload.s > std::numeric_limits<int>::max()) {
            type_conversion_overflow();
            return 0;
        }
        return int(mPayload.s);
    // A Double is refused even when it holds a whole number: 1.0 gives 0 and a warning.
    case Double:
        invalid_type_conversion();
        return 0;
    default:
        unsupported_datatype();
        return 0;
    }
}

double SampleValue::notANumber() noexcept
{
    unsupported_datatype();
    return std::numeric_limits<double>::quiet_NaN();
}

QVariant SampleValue::to_QVariant() const
{
    switch (mType) {
    case UInt64:
        return QVariant(qulonglong(mPayload.u));
    case Int64:
        return QVariant(qlonglong(mPayload.s));
    case Double:
        return QVariant(mPayload.d);
    default:
        unsupported_datatype();
        return QVariant();
    }
}

// Changes the value in place. The old member is read before its bits are overwritten, and the tag
// changes last. Integers beyond 2^53 can lose their low bits: 9007199254740993 becomes
// 9007199254740992.
void SampleValue::convertToDouble()
{
    switch (mType) {
    case UInt64:
        mPayload.d = double(mPayload.u);
        break;
    case Int64:
        mPayload.d = double(mPayload.s);
        break;
    case Double:
        return;
    default:
        // The payload bits stay: an Empty value becomes 0.0.
        unsupported_datatype();
        break;
    }
    mType = Double;
}

QString SampleValue::toFullString() const
{
    switch (mType) {
    case Empty:
        return QStringLiteral("<undefined>");
    case UInt64:
        return QString::number(qulonglong(mPayload.u));
    case Int64:
        return QString::number(qlonglong(mPayload.s));
    case Double:
        // A Double with a whole value gets no '.', so 5.0 is written as "5" and fromString reads
        // it back as a UInt64.
        return QString::number(mPayload.d, 'g', 15);
    default:
        return QStringLiteral("<unknown>");
    }
}

QString SampleValue::toString() const
{
    if (mType == Double) {
        invalid_type_conversion();
        return QString();
    }
    return toFullString();
}

// The digit count matters only for a Double; an integer is written in full. Lower case keeps an
// exponent in the form "1.5e+07".
QString SampleValue::toStringSf(int significantDigits) const
{
    if (mType == Double)
        return englishLocale().toString(mPayload.d, 'g', significantDigits).toLower();
    return toFullString();
}

QString SampleValue::toStringDp(int decimalPlaces) const
{
    if (mType == Double)
        return englishLocale().toString(mPayload.d, 'f', decimalPlaces);
    return toFullString();
}

QString SampleValue::toDebugString() const
{
    return toFullString() + QLatin1String(" of type ") + QString::number(mType);
}

SampleValue SampleValue::fromString(const QString &text)
{
    return parse(text);
}

SampleValue SampleValue::fromString(const QStringRef &text)
{
    return parse(text);
}

// Writes the tag as one byte, then eight payload bytes unless the value is Empty. A UInt64 goes
// out through the signed member with its bits unchanged, and fromBase64 reads it back the same
// way.
void SampleValue::toBase64(QDataStream &stream) const
{
    stream << qint8(mType);
    if (mType == UInt64 || mType == Int64)
        stream << qint64(mPayload.s);
    else if (mType == Double)
        stream << mPayload.d;
}

QString SampleValue::toBase64() const
{
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        toBase64(stream);
    }
    return QString::fromLatin1(bytes.toBase64());
}

SampleValue SampleValue::fromBase64(QDataStream &stream, bool *ok)
{
    qint8 tag = 0;
    stream >> tag;
    // Compared as unsigned, so a negative byte is refused as well: -1 counts as 255. Only the tag
    // has been consumed at this point, so the stream cannot be relied on to stand at the next
    // value.
    if (quint8(tag) > quint8(Double)) {
        if (ok)
            *ok = false;
        return withTag(quint8(tag));
    }
    SampleValue value = withTag(tag);
    if (tag == Double) {
        stream >> value.mPayload.d;
    } else if (tag != Empty) {
        qint64 payload = 0;
        stream >> payload;
        value.mPayload.s = payload;
    }
    // An exhausted stream delivers 0 as the tag, which passes the check above, so the status is
    // what reveals missing data. The tag is kept and only the payload is cleared.
    if (stream.status() != QDataStream::Ok)
        value.mPayload.u = 0;
    if (ok)
        *ok = stream.status() == QDataStream::Ok;
    return value;
}

SampleValue SampleValue::fromBase64(const QString &text, bool *ok)
{
    const QByteArray bytes = QByteArray::fromBase64(text.toLatin1());
    QDataStream stream(bytes);
    return fromBase64(stream, ok);
}

// The file form is the raw tag and payload in the machine's own byte order, unlike the big-endian
// stream form. The result is 0 on success and -1 on failure, and a short write counts as a
// failure.
int SampleValue::writeToFile(int fd) const
{
    if (::write(fd, &mType, sizeof mType) != ssize_t(sizeof mType))
        return -1;
    if (!validTag()) {
        errno = EINVAL;
        return -1;
    }
    if (mType == Empty)
        return 0;
    return ::write(fd, &mPayload, sizeof mPayload) == ssize_t(sizeof mPayload) ? 0 : -1;
}

int SampleValue::readFromFile(int fd)
{
    qint32 tag = 0;
    if (::read(fd, &tag, sizeof tag) != ssize_t(sizeof tag))
        return -1;
    mType = tag;
    mPayload.u = 0;
    if (!validTag()) {
        errno = EIO;
        return -1;
    }
    if (mType == Empty)
        return 0;
    // Read into a local first, so that a short read leaves the payload at 0 instead of half
    // filled. The new tag stays in place even then.
    Payload payload = {0};
    if (::read(fd, &payload, sizeof payload) != ssize_t(sizeof payload))
        return -1;
    mPayload = payload;
    return 0;
}

// The result is a Double whatever the input type: UInt64 9 gives 3.0. A negative number gives NaN
// without a warning.
SampleValue SampleValue::sqrt(const SampleValue &value)
{
    if (value.empty() || !value.validTag()) {
        unsupported_datatype();
        return SampleValue(std::numeric_limits<double>::quiet_NaN());
    }
    return SampleValue(std::sqrt(value.to_double()));
}

SampleValue SampleValue::round(const SampleValue &value)
{
    if (value.mType != Double)
        return value;
    // llrint follows the current rounding mode, by default to the nearest with halves to even: 2.5
    // gives 2 and 3.5 gives 4. The result is an Int64.
    return SampleValue(qlonglong(std::llrint(value.mPayload.d)));
}

// Multiplies integers exactly where the product fits and otherwise as doubles. For example, UInt64
// 2^32 times UInt64 2^31 stays a UInt64, while 2^32 times 2^32 reaches 2^64 and becomes a Double.
SampleValue SampleValue::overflowCheckedMultiply(const SampleValue &a, const SampleValue &b)
{
    if (a.mType == Empty || a.mType == Double)
        return a * b;
    auto estimate = [](const SampleValue &v) {
        if (v.empty() || !v.validTag()) {
            unsupported_datatype();
            return std::numeric_limits<double>::quiet_NaN();
        }
        return v.to_double();
    };
    const double product = estimate(a) * estimate(b);
    // The estimate rounds; an exact product just past the range is caught by
    // checking the integer product itself.
    if (a.mType == UInt64 && product > 0 && product < twoTo64) {
        if (b.mType == UInt64) {
            quint64 r;
            if (!__builtin_mul_overflow(a.mPayload.u, b.mPayload.u, &r))
                return SampleValue(qulonglong(r));
        } else if (b.mType == Int64) {
            // Mixed signs give an Int64, so the bound is tighter than the estimate's: UInt64 2^63
            // times Int64 1 passes the estimate, overflows here and ends as a Double.
            qint64 r;
            if (!__builtin_mul_overflow(a.mPayload.u, b.mPayload.s, &r))
                return SampleValue(qlonglong(r));
        } else {
            return a * b;
        }
    } else if (a.mType == Int64 && product > -twoTo63 && product < twoTo63) {
        if (b.mType == UInt64 || b.mType == Int64) {
            qint64 r;
            // The builtin multiplies the true values of both operands whatever their signedness,
            // so neither may be cast to the other's type first.
            const bool overflow = b.mType == UInt64
                ? __builtin_mul_overflow(a.mPayload.s, b.mPayload.u, &r)
                : __builtin_mul_overflow(a.mPayload.s, b.mPayload.s, &r);
            if (!overflow)
                return SampleValue(qlonglong(r));
        } else {
            return a * b;
        }
    }
    // Works on copies because convertToDouble changes its object.
    SampleValue x = a;
    SampleValue y = b;
    x.convertToDouble();
    y.convertToDouble();
    return x * y;
}

// Stricter than numeric equality, as the types must match too: UInt64 5 and Int64 5 are not
// identical. Doubles use ==, so a NaN is not identical to itself, while 0.0 and -0.0 are.
bool SampleValue::isIdentical(const SampleValue &other) const
{
    if (mType != other.mType)
        return false;
    switch (mType) {
    case Empty:
        return true;
    case UInt64:
    case Int64:
        return mPayload.u == other.mPayload.u;
    case Double:
        return mPayload.d == other.mPayload.d;
    default:
        unsupported_datatype();
        return false;
    }
}

void SampleValue::error(const char *message)
{
    // The message goes in as an argument, so a percent sign in it is not taken for a format.
    qWarning("%s", message);
}

void SampleValue::unsupported_datatype()
{
    error("unsupported datatype");
}

void SampleValue::operand_empty()
{
    error("empty operand");
}

void SampleValue::invalid_type_conversion()
{
    error("invalid type conversion");
}

void SampleValue::type_conversion_overflow()
{
    error("type conversion would overflow");
}

std::ostream &operator<<(std::ostream &stream, const SampleValue &value)
{
    // The number is already text when it reaches the stream, so the stream's precision setting has
    // no effect on its digits.
    return stream << value.toFullString().toUtf8().constData();
}

// Sorts out unknown and Empty operands so that apply runs only on two numbers. Empty acts as a
// missing term: Empty + 5 gives 5, Empty - 5 gives -5 and 5 - Empty gives 5. Under any other
// operator an Empty left operand stays Empty. The tag checks come first because the later steps
// assume known types.
SampleValue SampleValue::applyOther(Operator op, SampleValue a, SampleValue b) noexcept
{
    if (!a.validTag()) {
        unsupported_datatype();
        return a;
    }
    if (!b.validTag()) {
        if (op == Add || op == Subtract)
            unsupported_datatype();
        if (a.mType == Empty && op == Add)
            a = b;
        return a;
    }
    if (b.mType == Empty)
        return a;
    if (a.mType == Empty) {
        if (op == Add)
            a = b;
        else if (op == Subtract)
            a = -b;
        return a;
    }
    return a.apply(op, b);
}

// The answer is false for every value; an unknown tag is also logged, while Empty passes silently.
bool SampleValue::unordered(SampleValue a) noexcept
{
    if (!a.validTag())
        unsupported_datatype();
    return false;
}
