// The text form of rank sets, read from every "nodes" attribute a back end
// sends and from stored rank lists: a set that is read is written and read
// again to the same set (ranges, flags and total), and every set keeps the
// class's own rules. Two sets read from the input are also united,
// intersected and subtracted.
//
// Input: the text of a set; a line feed, when there is one, separates it
// from the text of a second set.

#include "fuzzsupport.h"

#include "common/utils/compactset.h"

namespace {

QString describe(const CompactSet<int> &set)
{
    return QStringLiteral("%1 (flags %2, total %3, hidden %4)")
        .arg(set.toPaddedString(0))
        .arg(int(set.flags()))
        .arg(set.totalSize())
        .arg(qint64(set.hiddenCount()));
}

void checkRules(const CompactSet<int> &set)
{
    if (set.isLimited() && set.rangeCount() > CompactSet<int>::MaxLimitedRanges)
        fuzz::fail(QStringLiteral("a limited set keeps at most %1 ranges")
                       .arg(CompactSet<int>::MaxLimitedRanges),
                   QString(), describe(set));
    if (set.hiddenCount() < 0)
        fuzz::fail(QStringLiteral("the hidden count is never negative"), QString(), describe(set));
    // Stored ranges are sorted, disjoint and do not touch.
    bool first = true;
    int lastEnd = 0;
    for (const Range<int> range : set) {
        if (range.first >= range.end || (!first && range.first <= lastEnd))
            fuzz::fail(QStringLiteral("ranges are sorted, disjoint and apart"), QString(),
                       describe(set));
        first = false;
        lastEnd = range.end;
    }
    set.toString(true);
}

// The set's text reads back to the same set.
void checkRoundTrip(const CompactSet<int> &set)
{
    const QString written = set.toPaddedString(0);
    CompactSet<int> again;
    if (!again.fromString(written))
        fuzz::fail(QStringLiteral("a written set reads back"), written);
    checkRules(again);
    if (again != set || again.flags() != set.flags() || again.totalSize() != set.totalSize()
        || again.hiddenCount() != set.hiddenCount())
        fuzz::fail(QStringLiteral("parse, text, parse gives the same set"), describe(set),
                   describe(again));
}

bool readSet(const QString &text, CompactSet<int> *set)
{
    if (!set->fromString(text))
        return false;
    checkRules(*set);
    checkRoundTrip(*set);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const int newline = input.indexOf(QLatin1Char('\n'));
    const QString firstText = newline < 0 ? input : input.left(newline);
    const QString secondText = newline < 0 ? QString() : input.mid(newline + 1);

    CompactSet<int> a, b;
    if (!readSet(firstText, &a))
        return 0;
    readSet(secondText, &b);
    CompactSet<int>().parseRanges(firstText);

    const CompactSet<int> both = a.intersected(b);
    checkRules(both);
    if (!a.contains(both) || !b.contains(both))
        fuzz::fail(QStringLiteral("an intersection lies in both sets"),
                   describe(a) + QLatin1String(" & ") + describe(b), describe(both));
    const CompactSet<int> rest = a.subtracted(b);
    checkRules(rest);
    if (rest.intersects(b) || !a.contains(rest))
        fuzz::fail(QStringLiteral("a difference lies in the first set only"),
                   describe(a) + QLatin1String(" - ") + describe(b), describe(rest));
    CompactSet<int> united = a;
    united.unite(b);
    checkRules(united);
    if (!united.isLimited() && (!united.contains(a) || !united.contains(b)))
        fuzz::fail(QStringLiteral("a union holds both sets"),
                   describe(a) + QLatin1String(" | ") + describe(b), describe(united));
    checkRoundTrip(united);
    return 0;
}
