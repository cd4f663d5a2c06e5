// Text forms of rank sets: the serial form of the "nodes" attribute, which is
// written and read back, and the display form, which is only written.

#include "common/utils/compactset_p.h"

#include <QObject>

#include <limits>

namespace {

void appendNumber(QString &out, int n, int width)
{
    if (width > 0) {
        out += Range<int>::formatNumber(n, width);
        return;
    }
    // Digits written straight into the text: a "nodes" attribute of a large
    // job has hundreds of thousands of numbers, and a temporary string each
    // would cost more than the rest of the command.
    QChar digits[12];
    QChar *p = digits + 12;
    unsigned int u = n < 0 ? 0u - unsigned(n) : unsigned(n);
    do {
        *--p = QLatin1Char(char('0' + u % 10));
        u /= 10;
    } while (u != 0);
    if (n < 0)
        *--p = QLatin1Char('-');
    out.append(p, int(digits + 12 - p));
}

void appendItem(QString &out, int first, int end, int width)
{
    appendNumber(out, first, width);
    if (end - 1 != first) {
        out += QLatin1Char('-');
        appendNumber(out, end - 1, width);
    }
}

// Plain "[-]digits" numbers, the whole of nearly every item, are converted
// here; anything else (blanks, "+", overflow) is left to QString::toInt.
bool plainToInt(const QStringRef &text, int &value)
{
    const QChar *p = text.unicode();
    const QChar *end = p + text.size();
    const bool negative = p != end && *p == QLatin1Char('-');
    if (negative)
        ++p;
    if (p == end || end - p > 9)
        return false;
    int n = 0;
    for (; p != end; ++p) {
        const ushort c = p->unicode();
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + (c - '0');
    }
    value = negative ? -n : n;
    return true;
}

int toInt(const QStringRef &text, bool &ok)
{
    int value = 0;
    if (plainToInt(text, value)) {
        ok = true;
        return value;
    }
    return text.toInt(&ok, 10);
}

// Calls item(ref) for every ","-separated item, empty ones included, until
// it returns false.
template<typename F>
void forEachItem(const QString &text, F item)
{
    int pos = 0;
    for (;;) {
        const int comma = text.indexOf(QLatin1Char(','), pos);
        const int end = comma < 0 ? text.size() : comma;
        if (!item(QStringRef(&text, pos, end - pos)) || comma < 0)
            return;
        pos = comma + 1;
    }
}

// Inserts the range that one item names into the set; false, with the item
// as the error, when the item names none.
bool insertItem(CompactSet<int> &set, const QStringRef &item, QString *error)
{
    bool good = true;
    const Range<int> range = CompactSet<int>::parseRange(item, good);
    if (!good) {
        if (error)
            *error = item.toString();
        return false;
    }
    set.insertRange(range, false);
    return true;
}

} // namespace

template<>
QString Range<int>::formatNumber(int n, int width)
{
    QString text = QString::number(n);
    // Fill only when 10^width exceeds n, i.e. the number has fewer digits.
    if (width > 0 && text.size() < width) {
        // A negative number keeps its sign in front of the zeros.
        const int at = n < 0 ? 1 : 0;
        text.insert(at, QString(width - text.size(), QLatin1Char('0')));
    }
    return text;
}

template<>
void Range<int>::appendTo(QString &out, int first, int end)
{
    appendItem(out, first, end, 0);
}

template<>
QString Range<int>::toString(const Range<int> &range, int width)
{
    QString text;
    appendItem(text, range.first, range.end, width);
    return text;
}

QString CompactSet<int>::toPaddedString(int width) const
{
    const CompactSetData &data = *d;
    QString text;
    text.reserve(int(qMin<size_t>(data.ranges().size() * 12, 1u << 24)));
    bool firstItem = true;
    for (const auto &r : data.ranges()) {
        if (!firstItem)
            text += QLatin1Char(',');
        firstItem = false;
        appendItem(text, r.first, r.second, width);
    }
    if (data.flags & Limited) {
        if (!text.isEmpty())
            text += QLatin1Char(',');
        if (data.flags & Truncated)
            text += QLatin1String("...");
        text += QLatin1Char('/');
        if (data.flags & TotalIsLowerBound)
            text += QLatin1Char('>');
        if (data.flags & Truncated)
            text += QString::number(totalSize());
    }
    return text;
}

namespace {

// The digits of n's magnitude, and its sign.
int decimalSize(int n)
{
    unsigned int u = n < 0 ? 0u - unsigned(n) : unsigned(n);
    int size = n < 0 ? 2 : 1;
    while (u >= 10) {
        u /= 10;
        ++size;
    }
    return size;
}

// Writes n backwards from end; returns where it starts.
QChar *writeDecimal(QChar *end, int n)
{
    unsigned int u = n < 0 ? 0u - unsigned(n) : unsigned(n);
    do {
        *--end = QLatin1Char(char('0' + u % 10));
        u /= 10;
    } while (u != 0);
    if (n < 0)
        *--end = QLatin1Char('-');
    return end;
}

} // namespace

// Measured first and written in one block of its own size: the logbook
// writes the ranks of a merged stop anew for every stop that joins it.
QString CompactSet<int>::toString(bool withTotal) const
{
    const CompactSetData &data = *d;
    const bool truncated = data.flags & Truncated;
    auto stop = data.ranges().end();
    if (truncated && !data.ranges().empty())
        --stop; // the last range is only part of what lies beyond
    qint64 size = 0;
    for (auto it = data.ranges().begin(); it != stop; ++it) {
        size += decimalSize(it->first) + 1; // and its comma or the end
        if (it->second - 1 != it->first)
            size += decimalSize(it->second - 1) + 1;
    }
    if (truncated)
        size += 4; // "...", and its comma or the end
    if (size > 0)
        --size; // no comma after the last item
    QString text(int(size), Qt::Uninitialized);
    QChar *out = text.data();
    for (auto it = data.ranges().begin(); it != stop; ++it) {
        if (it != data.ranges().begin())
            *out++ = QLatin1Char(',');
        out += decimalSize(it->first);
        writeDecimal(out, it->first);
        if (it->second - 1 != it->first) {
            *out++ = QLatin1Char('-');
            out += decimalSize(it->second - 1);
            writeDecimal(out, it->second - 1);
        }
    }
    if (truncated) {
        if (out != text.constData())
            *out++ = QLatin1Char(',');
        for (int i = 0; i < 3; ++i)
            *out++ = QLatin1Char('.');
        if (withTotal) {
            text += QObject::tr(" (%1%2 total)")
                        .arg((data.flags & TotalIsLowerBound) ? QStringLiteral(">") : QString())
                        .arg(totalSize());
        }
    }
    return text;
}

Range<int> CompactSet<int>::parseRange(const QString &item, bool &ok)
{
    return parseRange(QStringRef(&item), ok);
}

// item := n | a "-" b, decimal with an optional sign; a "-" in the first place
// is a sign, so "-3--1" is [-3, 0). The end must fit in 32 bits, so neither n
// nor b may be 2147483647.
Range<int> CompactSet<int>::parseRange(const QStringRef &item, bool &ok)
{
    constexpr int maxMember = std::numeric_limits<int>::max() - 1;
    ok = true;
    const int dash = item.indexOf(QLatin1Char('-'), 1);
    if (dash < 0) {
        const int n = toInt(item, ok);
        if (ok && n <= maxMember)
            return Range<int>(n, n + 1);
    } else {
        bool okA = false, okB = false;
        const int a = toInt(item.left(dash), okA);
        const int b = toInt(item.mid(dash + 1), okB);
        if (okA && okB && b >= a && b <= maxMember)
            return Range<int>(a, b + 1);
    }
    ok = false;
    return Range<int>();
}

bool CompactSet<int>::parseRanges(const QString &text, QString *error)
{
    if (text.isEmpty())
        return false;
    bool good = true;
    forEachItem(text, [&](const QStringRef &item) {
        good = insertItem(*this, item, error);
        return good;
    });
    return good;
}

bool CompactSet<int>::fromString(const QString &text, QString *error)
{
    if (text.isEmpty())
        return true;
    d.detach();
    bool good = true;
    forEachItem(text, [&](const QStringRef &item) {
        // The total is written as a 64-bit number (wide ranges alone can
        // hold more than 2^31 members); one that cannot be read counts as 0.
        if (item.startsWith(QLatin1String("..."))) {
            // ".../" [">"] count: truncated, with the total size.
            const bool lowerBound = item.size() > 4 && item.at(4) == QLatin1Char('>');
            setTotalSize(item.mid(lowerBound ? 5 : 4).toLongLong(), true, lowerBound);
            return false;
        }
        if (item.startsWith(QLatin1Char('/'))) {
            // "/" [">"] [count]: limited, nothing beyond the stored ranges.
            const bool lowerBound = item.size() > 1 && item.at(1) == QLatin1Char('>');
            setTotalSize(item.mid(lowerBound ? 2 : 1).toLongLong(), false, lowerBound);
            return false;
        }
        good = insertItem(*this, item, error);
        return good;
    });
    return good;
}
