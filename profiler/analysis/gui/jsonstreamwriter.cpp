/*
 * Appends JSON text straight to the byte array passed in, which must outlive the writer, and keeps
 * just a stack of flags for the open objects and arrays. The value writers go through beforeValue,
 * which puts the comma, line break and indentation in front of a value; after a key that is
 * already done, and mAfterKey makes it do nothing. Opening a container pushes a flag and raises
 * mDepth, closing undoes both, so stack size and mDepth stay equal. Callers must pair the begin
 * and end calls and give a key before each value in an object.
 */
#include "profiler/analysis/gui/jsonstreamwriter.h"

#include <QLocale>

#include <cmath>

JsonStreamWriter::JsonStreamWriter(QByteArray *out)
    : mOut(out)
{
}

void JsonStreamWriter::newLine(int depth)
{
    mOut->append('\n');
    mOut->append(QByteArray(4 * depth, ' '));
}

void JsonStreamWriter::beforeValue()
{
    // A value after a key stays on the key's line: key() has already written the comma and
    // indentation and set the member flag.
    if (mAfterKey) {
        mAfterKey = false;
        return;
    }
    // No container is open, so this is the outermost value and gets neither comma nor line break.
    if (mHasMembers.isEmpty())
        return;
    if (mHasMembers.last())
        mOut->append(',');
    mHasMembers.last() = true;
    newLine(mDepth);
}

void JsonStreamWriter::key(const QString &name)
{
    // A key outside an open container writes nothing and leaves mAfterKey unset.
    if (mHasMembers.isEmpty())
        return;
    if (mHasMembers.last())
        mOut->append(',');
    mHasMembers.last() = true;
    newLine(mDepth);
    appendString(*mOut, name);
    mOut->append(": ", 2);
    mAfterKey = true;
}

void JsonStreamWriter::beginObject()
{
    beforeValue();
    mOut->append('{');
    mHasMembers.append(false);
    ++mDepth;
}

void JsonStreamWriter::beginArray()
{
    beforeValue();
    mOut->append('[');
    mHasMembers.append(false);
    ++mDepth;
}

void JsonStreamWriter::close(char bracket)
{
    if (mHasMembers.isEmpty())
        return;
    // Qt puts even an empty object's closing brace on a line of its own.
    mHasMembers.removeLast();
    // Lowered before newLine so that the bracket lines up with the line that opened the container:
    // at depth 2 the members have 8 spaces and the bracket 4.
    --mDepth;
    newLine(mDepth);
    mOut->append(bracket);
}

void JsonStreamWriter::endObject()
{
    close('}');
}

void JsonStreamWriter::endArray()
{
    close(']');
}

void JsonStreamWriter::finish()
{
    // Brackets still open are not closed here; the end calls must come first.
    mOut->append('\n');
}

void JsonStreamWriter::writeNull()
{
    beforeValue();
    mOut->append("null", 4);
}

void JsonStreamWriter::writeBool(bool value)
{
    beforeValue();
    mOut->append(value ? "true" : "false");
}

void JsonStreamWriter::writeInteger(qint64 value)
{
    beforeValue();
    mOut->append(QByteArray::number(value));
}

void JsonStreamWriter::appendDouble(QByteArray &out, double value)
{
    if (!std::isfinite(value)) {
        out.append("null", 4);
        return;
    }
    // Qt keeps a double that is a whole number within the exact range of
    // doubles as an integer, and prints it so.
    constexpr double exact = 9007199254740992.0;
    // The bound also keeps the cast to quint64 in range. Negative zero takes this path and prints
    // as 0, since it is not less than zero.
    if (value == std::trunc(value) && std::fabs(value) <= exact) {
        // Digits straight into the output: most values of a profile are
        // whole numbers, and a temporary array each costs more than them.
        char digits[24];
        // Filled from the back, as the remainders give the lowest digit first: -120.0 stores 0, 2,
        // 1 and then the sign, and the four characters from at to end are appended. The longest
        // case, 16 digits and a sign, fits the 24.
        char *end = digits + sizeof digits;
        char *at = end;
        const bool negative = value < 0;
        quint64 magnitude = quint64(std::fabs(value));
        do {
            *--at = char('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (negative)
            *--at = '-';
        out.append(at, int(end - at));
        return;
    }
    out.append(QByteArray::number(value, 'g', QLocale::FloatingPointShortest));
}

void JsonStreamWriter::writeDouble(double value)
{
    beforeValue();
    appendDouble(*mOut, value);
}

void JsonStreamWriter::appendString(QByteArray &out, const QString &text)
{
    static const char hex[] = "0123456789abcdef";
    out.append('"');
    const QChar *at = text.constData();
    const QChar *const end = at + text.size();
    while (at != end) {
        const ushort u = at->unicode();
        ++at;
        if (u >= 0x20 && u < 0x80 && u != '"' && u != '\\') {
            out.append(char(u));
            continue;
        }
        if (u < 0x80) {
            out.append('\\');
            switch (u) {
            case '"': out.append('"'); break;
            case '\\': out.append('\\'); break;
            case '\b': out.append('b'); break;
            case '\f': out.append('f'); break;
            case '\n': out.append('n'); break;
            case '\r': out.append('r'); break;
            case '\t': out.append('t'); break;
            default:
                out.append("u00", 3);
                out.append(hex[u >> 4]);
                out.append(hex[u & 0xf]);
            }
            continue;
        }
        // at is already past the first half, so the end check must come before the second is read.
        // U+1F600, stored as d83d de00, becomes f0 9f 98 80.
        if (QChar::isHighSurrogate(u) && at != end && QChar::isLowSurrogate(at->unicode())) {
            const uint code = QChar::surrogateToUcs4(u, at->unicode());
            ++at;
            out.append(char(0xf0 | (code >> 18)));
            out.append(char(0x80 | ((code >> 12) & 0x3f)));
            out.append(char(0x80 | ((code >> 6) & 0x3f)));
            out.append(char(0x80 | (code & 0x3f)));
        } else if (QChar::isSurrogate(u)) {
            // A lone half of a pair has no UTF-8 form: Qt escapes it.
            out.append("\\u", 2);
            out.append(hex[u >> 12]);
            out.append(hex[(u >> 8) & 0xf]);
            out.append(hex[(u >> 4) & 0xf]);
            out.append(hex[u & 0xf]);
        } else if (u < 0x800) {
            out.append(char(0xc0 | (u >> 6)));
            out.append(char(0x80 | (u & 0x3f)));
        } else {
            // Three bytes cover the remaining 16-bit units: U+20AC becomes e2 82 ac.
            out.append(char(0xe0 | (u >> 12)));
            out.append(char(0x80 | ((u >> 6) & 0x3f)));
            out.append(char(0x80 | (u & 0x3f)));
        }
    }
    out.append('"');
}

void JsonStreamWriter::writeString(const QString &text)
{
    beforeValue();
    appendString(*mOut, text);
}

void JsonStreamWriter::writeValue(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        writeBool(value.toBool());
        break;
    case QJsonValue::Double: {
        // Integers Qt holds as such come back exactly through toVariant.
        const QVariant variant = value.toVariant();
        if (variant.type() == QVariant::LongLong)
            writeInteger(variant.toLongLong());
        else
            writeDouble(value.toDouble());
        break;
    }
    case QJsonValue::String:
        writeString(value.toString());
        break;
    case QJsonValue::Array:
        writeArray(value.toArray());
        break;
    case QJsonValue::Object:
        writeObject(value.toObject());
        break;
    // Null and undefined values both end up here.
    default:
        writeNull();
    }
}

void JsonStreamWriter::writeObject(const QJsonObject &object)
{
    // Nested values recurse through writeValue, so the call stack grows with the nesting of the
    // data.
    beginObject();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        key(it.key());
        writeValue(it.value());
    }
    endObject();
}

void JsonStreamWriter::writeArray(const QJsonArray &array)
{
    beginArray();
    for (const QJsonValue &value : array)
        writeValue(value);
    endArray();
}

void JsonStreamWriter::writeDoubles(const QVector<double> &values)
{
    beginArray();
    if (values.isEmpty()) {
        endArray();
        return;
    }
    // The numbers of a long array go straight out, one a line.
    const QByteArray indent = QByteArray(1, '\n') + QByteArray(4 * mDepth, ' ');
    // The elements bypass beforeValue, so the commas are tracked here. The indent was built after
    // beginArray raised mDepth, which puts the numbers one level inside the bracket.
    bool first = true;
    for (double value : values) {
        if (!first)
            mOut->append(',');
        first = false;
        mOut->append(indent);
        appendDouble(*mOut, value);
    }
    mHasMembers.last() = true;
    endArray();
}
