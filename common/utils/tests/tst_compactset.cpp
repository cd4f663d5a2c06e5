/*
 * Checks CompactSet, a set of ints kept as ascending ranges, with a limited mode that stores at
 * most 32 ranges and only counts further members. Most tables build sets from text with make(),
 * change or combine them and compare either dump(), which shows ranges, hidden count and flags, or
 * the text form that fromString() reads. wellFormed() guards the stored ranges after changes.
 * Random tests compare the set with simple models: a table of members for differences and a
 * step-by-step writer for the display form.
 */
#include "common/utils/compactset.h"

#include <QRandomGenerator>
#include <QVariant>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <limits>

namespace {

constexpr int IntMax = std::numeric_limits<int>::max();
constexpr int IntMin = std::numeric_limits<int>::min();

// "[0,4)[5,6) h=20 f=3": stored ranges, hidden count and flags in one line,
// so that a table row can state the whole record.
QString dump(const CompactSet<int> &set)
{
    QString out;
    // Touching ranges would show as "[0,4)[4,6)" and not be joined here, so the dump also reveals
    // a missed merge.
    for (const Range<int> r : set)
        out += QStringLiteral("[%1,%2)").arg(r.first).arg(r.end);
    if (set.hiddenCount() != 0)
        out += QStringLiteral(" h=%1").arg(set.hiddenCount());
    if (set.flags() != 0)
        out += QStringLiteral(" f=%1").arg(set.flags());
    return out;
}

CompactSet<int> make(const QString &text)
{
    CompactSet<int> set;
    QString error;
    // A text that cannot be read ends the test program, as a half-filled fixture would make the
    // checks after it meaningless.
    if (!set.fromString(text, &error))
        qFatal("bad fixture text %s at %s", qPrintable(text), qPrintable(error));
    return set;
}

// The stored size counted afresh from the ranges.
qint64 countedSize(const CompactSet<int> &set)
{
    // Widened to 64 bits before subtracting: [-2147483648,2147483647) has 4294967295 members, more
    // than an int can hold.
    qint64 size = 0;
    for (const Range<int> r : set)
        size += qint64(r.end) - r.first;
    return size;
}

// The stored ranges must be non-empty, ascending and separated by a gap; a
// limited set must hold at most 32 of them.
bool wellFormed(const CompactSet<int> &set)
{
    // A separate flag marks the first range, because every int, even the smallest, can be a real
    // bound and none is free to mean "no range yet".
    bool first = true;
    int lastEnd = 0;
    for (const Range<int> r : set) {
        if (r.first >= r.end)
            return false;
        // Equal bounds fail too: [0,4)[4,6) must have been stored as [0,6).
        if (!first && qint64(lastEnd) >= qint64(r.first))
            return false;
        first = false;
        lastEnd = r.end;
    }
    if (set.hiddenCount() < 0)
        return false;
    // The limit on the number of ranges binds limited sets only; others may hold thousands.
    return !set.isLimited() || set.rangeCount() <= CompactSet<int>::MaxLimitedRanges;
}

// "0,2,4,...": `count` separate single ranks.
QString separateRanks(int count)
{
    QStringList items;
    for (int i = 0; i < count; ++i)
        items << QString::number(2 * i);
    return items.join(QLatin1Char(','));
}

// The record of the first 32 of those ranks.
QString first32SeparateRanks()
{
    QString out;
    for (int i = 0; i < CompactSet<int>::MaxLimitedRanges; ++i)
        out += QStringLiteral("[%1,%2)").arg(2 * i).arg(2 * i + 1);
    return out;
}

// The display form as it was written before, item by item onto a growing
// text: the one-pass writer must give the same text.
QString appendedDisplayForm(const CompactSet<int> &set, bool withTotal)
{
    QString text;
    auto stop = set.end();
    // A truncated set is shown without its last stored range: "0-3,5,7-9,.../28" becomes
    // "0-3,5,... (28 total)". The isEmpty() check keeps the iterator from stepping back before
    // begin() when members are only counted.
    if (set.isTruncated() && !set.isEmpty())
        --stop;
    for (auto it = set.begin(); it != stop; ++it) {
        if (it != set.begin())
            text += QLatin1Char(',');
        const Range<int> r = *it;
        text += QString::number(r.first);
        // A range of one member is written as a single number. Stored ranges are not empty, so
        // r.end - 1 cannot fall below r.first.
        if (r.end - 1 != r.first)
            text += QLatin1Char('-') + QString::number(r.end - 1);
    }
    if (set.isTruncated()) {
        // The text can be empty here although a range is stored, because the one range was the
        // last and was left out: "7-9,.../28" gives "... (28 total)", with no leading comma.
        if (!text.isEmpty())
            text += QLatin1Char(',');
        text += QLatin1String("...");
        if (withTotal)
            text += QStringLiteral(" (%1%2 total)")
                        .arg(set.totalIsLowerBound() ? QStringLiteral(">") : QString())
                        .arg(set.totalSize());
    }
    return text;
}

} // namespace

// Each x_data slot fills the table of slot x, which Qt Test then runs once per row. All sets are
// local to a test, so the slots do not depend on their order.
class TestCompactSet : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void readWriteRead_data();
    void readWriteRead();
    void textForms_data();
    void textForms();
    void formatNumber_data();
    void formatNumber();
    void parseRange_data();
    void parseRange();
    void badText_data();
    void badText();
    void randomText();
    void insertRange_data();
    void insertRange();
    void limitKeeps32Ranges();
    void limitFromAbove();
    void removeRange_data();
    void removeRange();
    void clearKeepsCount();
    void unite_data();
    void unite();
    void uniteWithItself();
    void queries_data();
    void queries();
    void subtractedMatchesMembers();
    void differenceKeepsLimit();
    void equalityIgnoresFlags();
    void copyOnWrite_data();
    void copyOnWrite();
    void mapRanks_data();
    void mapRanks();
    void mapRanksWholeRangeIsCheap();
    void setTotalSize();
    void variant();
    void displayFormMatchesAppended_data();
    void displayFormMatchesAppended();
};

void TestCompactSet::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("record");

    // The text has inclusive ends and the record exclusive ones: "0-3" is [0,4) and "5" is [5,6).
    QTest::newRow("plain") << "0-3,5,7-9"
                           << "[0,4)[5,6)[7,10)";
    // A last item of "/" makes the set limited, flag 1, without any hidden members.
    QTest::newRow("limited") << "0-3,5,7-9,/"
                             << "[0,4)[5,6)[7,10) f=1";
    // The number after ".../" is the total, not the hidden count: 4 + 1 + 3 = 8 members are
    // stored, which leaves 28 - 8 = 20. Truncated includes limited, so the flags are 1 + 2.
    QTest::newRow("truncated") << "0-3,5,7-9,.../28"
                               << "[0,4)[5,6)[7,10) h=20 f=3";
    // The ">" adds flag 4: there are at least 28 members.
    QTest::newRow("lower bound") << "0-3,5,7-9,.../>28"
                                 << "[0,4)[5,6)[7,10) h=20 f=7";
    QTest::newRow("empty limited") << "/"
                                   << " f=1";
    QTest::newRow("limited lower bound") << "7,/>"
                                         << "[7,8) f=5";
    // A dash in first place, or right after another dash, is a sign: "-3--1" runs from -3 to -1.
    QTest::newRow("negative") << "-3--1"
                              << "[-3,0)";
    QTest::newRow("across zero") << "-5-5"
                                 << "[-5,6)";
    QTest::newRow("only counted") << ".../>40"
                                  << " h=40 f=7";
    QTest::newRow("one rank") << "42"
                              << "[42,43)";
    QTest::newRow("every rank") << "0-2147483646"
                                << "[0,2147483647)";
    QTest::newRow("lowest") << "-2147483648"
                            << "[-2147483648,-2147483647)";
    // All 4294967295 members are stored, so the total leaves nothing to hide, yet the truncated
    // and lower bound flags survive the round trip.
    QTest::newRow("widest") << "-2147483648-2147483646,.../>4294967295"
                            << "[-2147483648,2147483647) f=7";
    QTest::newRow("empty") << ""
                           << "";
}

// Every text the writer produces reads back into the same record, and the
// record writes the same text again.
void TestCompactSet::roundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, record);

    CompactSet<int> set;
    QString error;
    QVERIFY(set.fromString(text, &error));
    QVERIFY(error.isNull());
    QCOMPARE(dump(set), record);
    // Width 0 writes numbers without leading zeros, which is the form of the table texts.
    QCOMPARE(set.toPaddedString(0), text);

    CompactSet<int> again;
    QVERIFY(again.fromString(set.toPaddedString(0)));
    QCOMPARE(dump(again), record);
}

void TestCompactSet::readWriteRead_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("record");

    const QString ranks32 = first32SeparateRanks();
    // The 33rd range does not fit a limited set. Its one rank moves into the count and the set
    // becomes truncated although the text said only "/".
    QTest::newRow("33 ranks, limited") << separateRanks(33) + ",/" << ranks32 + " h=1 f=3";
    QTest::newRow("40 ranks, lower bound") << separateRanks(40) + ",/>" << ranks32 + " h=8 f=7";
    // The stated total of 5 is below the 33 ranks read, so it hides nothing; the count of 1 comes
    // from the range that was pushed out.
    QTest::newRow("33 ranks, small total") << separateRanks(33) + ",.../5" << ranks32 + " h=1 f=3";
    // 50 - 33 = 17 are hidden at first, and the 33rd range adds 1, which gives 50 - 32 = 18.
    QTest::newRow("33 ranks, total") << separateRanks(33) + ",.../50" << ranks32 + " h=18 f=3";
    QTest::newRow("32 ranks, limited") << separateRanks(32) + ",/" << ranks32 + " f=1";
    // 2147483657 members are stored, already more than an int holds, so the total has to be read
    // and subtracted in 64 bits: 2147483700 - 2147483657 = 43.
    QTest::newRow("total past int") << "-10-2147483646,.../2147483700"
                                    << "[-10,2147483647) h=43 f=3";
    QTest::newRow("lower bound past int") << "-10-2147483646,.../>2147483700"
                                          << "[-10,2147483647) h=43 f=7";
    // 4294967295 members would be hidden, but the count stops at the largest int. The total is
    // then too small, so the set marks it as a lower bound by itself.
    QTest::newRow("count past int") << "0,.../4294967296"
                                    << "[0,1) h=2147483647 f=7";
    // A total below the stored size gives a count of 0, not a negative one.
    QTest::newRow("total below stored") << "0-9,.../3"
                                        << "[0,10) f=3";
    QTest::newRow("negative total") << "0-9,.../-5"
                                    << "[0,10) f=3";
    // A number that cannot be read as a total counts as none: the text is still accepted and the
    // set is truncated with nothing hidden.
    QTest::newRow("total past 64 bits") << "1,.../99999999999999999999"
                                        << "[1,2) f=3";
    QTest::newRow("bad total") << "1,.../x"
                               << "[1,2) f=3";
    QTest::newRow("dots only") << "..."
                               << " f=3";
    QTest::newRow("dots and slash") << ".../"
                                    << " f=3";
    // The reader passes over whatever stands after the three dots, so "x" serves as well as "/"
    // and 7 is the total.
    QTest::newRow("any fourth character") << "...x7"
                                          << " h=7 f=3";
    // The display form is not meant to be read back: past the blank stands "(28 total)", which is
    // no number, so its total is lost.
    QTest::newRow("display form") << "... (28 total)"
                                  << " f=3";
    QTest::newRow("count of limited ignored") << "1,/5"
                                              << "[1,2) f=1";
    QTest::newRow("count of lower bound ignored") << "1,/>5"
                                                  << "[1,2) f=5";
    // The closing item ends the reading, so the "x" behind it is not reported as bad.
    QTest::newRow("later items ignored") << "1,/,x"
                                         << "[1,2) f=1";
    // Order and overlap in the text do not matter: 1-3, 2-5 and 4 join to [1,6).
    QTest::newRow("unsorted and overlapping") << "9,1-3,2-5,4"
                                              << "[1,6)[9,10)";
    QTest::newRow("touching") << "1,2,3-4,5"
                              << "[1,6)";
    QTest::newRow("plus sign") << "+5"
                               << "[5,6)";
    QTest::newRow("extremes") << "-2147483648,2147483646"
                              << "[-2147483648,-2147483647)[2147483646,2147483647)";
    QTest::newRow("widest, exact") << "-2147483648-2147483646,.../4294967295"
                                   << "[-2147483648,2147483647) f=3";
    QTest::newRow("widest, more") << "-2147483648-2147483646,.../4294967300"
                                  << "[-2147483648,2147483647) h=5 f=3";
}

// Whatever text the reader accepts gives a well-formed record, whose text
// reads back into the same record and writes the same text again.
void TestCompactSet::readWriteRead()
{
    QFETCH(QString, text);
    QFETCH(QString, record);

    CompactSet<int> set;
    QVERIFY(set.fromString(text));
    QCOMPARE(dump(set), record);
    QVERIFY(wellFormed(set));

    // Need not equal the input text: "0,.../4294967296" is written as "0,.../>2147483648", the one
    // stored member plus the capped count, and from there on text and record must stay the same.
    const QString written = set.toPaddedString();
    CompactSet<int> again;
    QVERIFY(again.fromString(written));
    QCOMPARE(dump(again), record);
    QCOMPARE(again.toPaddedString(), written);
    QCOMPARE(again.totalSize(), set.totalSize());
}

void TestCompactSet::textForms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("padded");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("displayNoTotal");

    QTest::newRow("S") << "0-3,5,7-9" << 0 << "0-3,5,7-9"
                       << "0-3,5,7-9"
                       << "0-3,5,7-9";
    // The width pads the serial form alone; the display form takes none.
    QTest::newRow("S width 3") << "0-3,5,7-9" << 3 << "000-003,005,007-009"
                               << "0-3,5,7-9"
                               << "0-3,5,7-9";
    // A set that is limited but complete shows no mark in the display form, as nothing is missing
    // from it.
    QTest::newRow("S limited") << "0-3,5,7-9,/" << 0 << "0-3,5,7-9,/"
                               << "0-3,5,7-9"
                               << "0-3,5,7-9";
    QTest::newRow("S truncated") << "0-3,5,7-9,.../28" << 0 << "0-3,5,7-9,.../28"
                                 << "0-3,5,... (28 total)"
                                 << "0-3,5,...";
    QTest::newRow("S lower bound") << "0-3,5,7-9,.../>28" << 0 << "0-3,5,7-9,.../>28"
                                   << "0-3,5,... (>28 total)"
                                   << "0-3,5,...";
    // The width applies to the ranks, while the total after ".../" keeps its plain form.
    QTest::newRow("total never padded") << "7-9,.../28" << 3 << "007-009,.../28"
                                        << "... (28 total)"
                                        << "...";
    QTest::newRow("empty limited") << "/" << 0 << "/"
                                   << ""
                                   << "";
    QTest::newRow("negatives") << "-3--1" << 0 << "-3--1"
                               << "-3--1"
                               << "-3--1";
    QTest::newRow("empty") << "" << 0 << ""
                           << ""
                           << "";
}

void TestCompactSet::textForms()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, padded);
    QFETCH(QString, display);
    QFETCH(QString, displayNoTotal);

    const CompactSet<int> set = make(text);
    QCOMPARE(set.toPaddedString(width), padded);
    QCOMPARE(set.toString(true), display);
    QCOMPARE(set.toString(false), displayNoTotal);
}

void TestCompactSet::formatNumber_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("text");

    QTest::newRow("filled") << 7 << 3 << "007";
    QTest::newRow("never cut") << 1234 << 3 << "1234";
    QTest::newRow("exact") << 123 << 3 << "123";
    QTest::newRow("no width") << 7 << 0 << "7";
    QTest::newRow("zero") << 0 << 2 << "00";
    // The sign counts towards the width, so -7 at width 3 gets one zero, not two.
    QTest::newRow("sign first") << -7 << 3 << "-07";
}

void TestCompactSet::formatNumber()
{
    QFETCH(int, n);
    QFETCH(int, width);
    QFETCH(QString, text);
    QCOMPARE(Range<int>::formatNumber(n, width), text);
}

void TestCompactSet::parseRange_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("end");

    QTest::newRow("rank") << "5" << true << 5 << 6;
    QTest::newRow("range") << "3-7" << true << 3 << 8;
    QTest::newRow("sign") << "-5" << true << -5 << -4;
    QTest::newRow("negative range") << "-3--1" << true << -3 << 0;
    // The item splits into 3 and -1, and is refused because the end lies below the first rank.
    QTest::newRow("end below first") << "3--1" << false << 0 << 0;
    QTest::newRow("two dashes") << "1-2-3" << false << 0 << 0;
    QTest::newRow("reversed") << "5-3" << false << 0 << 0;
    QTest::newRow("empty") << "" << false << 0 << 0;
    QTest::newRow("open end") << "1-" << false << 0 << 0;
    QTest::newRow("dash") << "-" << false << 0 << 0;
    QTest::newRow("letters") << "x" << false << 0 << 0;
    QTest::newRow("too big") << "99999999999" << false << 0 << 0;
    // A range stores its end exclusively, so the largest int cannot be a member: its end would be
    // 2147483648.
    QTest::newRow("no end past int") << "2147483647" << false << 0 << 0;
    QTest::newRow("range end past int") << "0-2147483647" << false << 0 << 0;
    QTest::newRow("greatest member") << "2147483646" << true << 2147483646 << IntMax;
    QTest::newRow("smallest member") << "-2147483648" << true << IntMin << IntMin + 1;
}

void TestCompactSet::parseRange()
{
    QFETCH(QString, item);
    QFETCH(bool, ok);
    QFETCH(int, first);
    QFETCH(int, end);

    // Starts with the opposite of the expected answer, so the check below fails if parseRange
    // leaves the flag untouched.
    bool parsed = !ok;
    const Range<int> range = CompactSet<int>::parseRange(item, parsed);
    QCOMPARE(parsed, ok);
    // The returned range has a meaning only on success, so it is not checked for refused items.
    if (ok)
        QCOMPARE(range, Range<int>(first, end));
}

void TestCompactSet::badText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("serialForm"); // fromString, else parseRanges
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("errorItem");
    QTest::addColumn<QString>("record");

    // parseRanges() refuses an empty text without naming an item, while fromString() reads it as
    // the empty set.
    QTest::newRow("list: empty") << "" << false << false << QString() << "";
    QTest::newRow("serial: empty") << "" << true << true << QString() << "";
    QTest::newRow("list: empty item") << "1,,2" << false << false << ""
                                      << "[1,2)";
    QTest::newRow("serial: empty item") << "1,,2" << true << false << ""
                                        << "[1,2)";
    QTest::newRow("list: reversed") << "5-3" << false << false << "5-3"
                                    << "";
    QTest::newRow("serial: reversed") << "5-3" << true << false << "5-3"
                                      << "";
    // Reading stops at the first bad item: 1 and 3 stay, and the 5 after it is not added.
    QTest::newRow("serial: keeps earlier") << "1,3,x,5" << true << false << "x"
                                           << "[1,2)[3,4)";
    // "/" and "..." belong to the serial form, so the plain list reader reports them as bad items.
    QTest::newRow("list: no total item") << "1,/" << false << false << "/"
                                         << "[1,2)";
    QTest::newRow("list: no dots") << "..." << false << false << "..."
                                   << "";
    QTest::newRow("serial: trailing comma") << "1," << true << false << ""
                                            << "[1,2)";
    QTest::newRow("serial: blank item") << "1, ," << true << false << " "
                                        << "[1,2)";
    QTest::newRow("serial: later items ignored")
        << "1,/,x" << true << true << QString() << "[1,2) f=1";
    QTest::newRow("serial: display form")
        << "... (28 total)" << true << true << QString() << " f=3";
    QTest::newRow("serial: bad total") << "1,.../x" << true << true << QString() << "[1,2) f=3";
    QTest::newRow("serial: no end past int") << "0-2147483647" << true << false << "0-2147483647"
                                             << "";
    QTest::newRow("serial: overflow") << "1-99999999999" << true << false << "1-99999999999"
                                      << "";
}

// Malformed texts give the bad item, keep what came before and never crash.
void TestCompactSet::badText()
{
    QFETCH(QString, text);
    QFETCH(bool, serialForm);
    QFETCH(bool, result);
    QFETCH(QString, errorItem);
    QFETCH(QString, record);

    CompactSet<int> set;
    QString error;
    const bool ok = serialForm ? set.fromString(text, &error) : set.parseRanges(text, &error);
    QCOMPARE(ok, result);
    // A null errorItem stands for rows where no item may be named; the others, including those
    // with an empty item, compare the text.
    if (errorItem.isNull())
        QVERIFY(error.isNull());
    else
        QCOMPARE(error, errorItem);
    QCOMPARE(dump(set), record);

    // The error text is optional.
    CompactSet<int> quiet;
    QCOMPARE(serialForm ? quiet.fromString(text) : quiet.parseRanges(text), result);
}

// Texts made of the characters of the grammar in random order: the reader
// either accepts them or names a bad item; whatever it keeps is well formed
// and round-trips.
void TestCompactSet::randomText()
{
    // The fixed seed makes each run try the same 5000 texts.
    QRandomGenerator rng(20240601);
    // Repeated characters are drawn more often: with three commas and two dashes among 19
    // characters, many texts have several items and ranges.
    const QString alphabet = QStringLiteral("0123456789--,,,./>9");
    for (int i = 0; i < 5000; ++i) {
        QString text;
        const int len = int(rng.bounded(16));
        for (int j = 0; j < len; ++j)
            text += alphabet.at(int(rng.bounded(alphabet.size())));
        CompactSet<int> set;
        QString error;
        // The result is ignored on purpose: a refused text leaves its earlier items in the set,
        // and those must be well formed and readable again just the same.
        set.fromString(text, &error);
        QVERIFY2(wellFormed(set), qPrintable(text));
        CompactSet<int> again;
        QVERIFY2(again.fromString(set.toPaddedString()), qPrintable(text));
        QCOMPARE(dump(again), dump(set));
        CompactSet<int> list;
        list.parseRanges(text, &error);
        QVERIFY2(wellFormed(list), qPrintable(text));
    }
}

void TestCompactSet::insertRange_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("end");
    QTest::addColumn<bool>("disjoint");
    QTest::addColumn<QString>("record");

    // 1-2 is [1,3), and a range starting at 3 touches it, so the two become one.
    QTest::newRow("touching merges") << "1-2" << 3 << 5 << false << "[1,5)";
    QTest::newRow("gap stays") << "1-2" << 4 << 6 << false << "[1,3)[4,6)";
    QTest::newRow("touching below") << "5-9" << 2 << 5 << false << "[2,10)";
    QTest::newRow("bridges three") << "0,2,4,6,8" << 1 << 8 << false << "[0,9)";
    QTest::newRow("covered") << "0-9" << 3 << 5 << false << "[0,10)";
    QTest::newRow("covers") << "3-4,7" << 0 << 20 << false << "[0,20)";
    QTest::newRow("empty range") << "1" << 5 << 5 << false << "[1,2)";
    QTest::newRow("limited stays") << "1,/" << 3 << 4 << false << "[1,2)[3,4) f=1";
    // 50 of 200 are stored and 150 hidden. Ranks 200 to 209 lie past the last stored range, and
    // being disjoint they raise the count to 160.
    QTest::newRow("beyond, disjoint")
        << "50-99,.../200" << 200 << 210 << true << "[50,100) h=160 f=3";
    // The ten ranks may already be among the 150 hidden ones, so the count stays and the total is
    // marked as a lower bound.
    QTest::newRow("beyond, not disjoint")
        << "50-99,.../200" << 200 << 210 << false << "[50,100) h=150 f=7";
    // Ranks 100 to 119 are new in store but may have been counted, so 20 come off: 150 - 20 = 130.
    // How many were truly counted is unknown, hence flag 4.
    QTest::newRow("reaching beyond")
        << "50-99,.../200" << 90 << 120 << false << "[50,120) h=130 f=7";
    // Known to be disjoint, the 20 new ranks were not counted, so 150 stays and the total remains
    // exact.
    QTest::newRow("reaching beyond, disjoint")
        << "50-99,.../200" << 100 << 120 << true << "[50,120) h=150 f=3";
    // Below the last stored range nothing is hidden, so the new ranks are surely new: the count
    // stays at 149 and the total exact, even without disjoint.
    QTest::newRow("below last") << "10,50-99,.../200" << 20 << 30 << false
                                << "[10,11)[20,30)[50,100) h=149 f=3";
    QTest::newRow("nothing stored, disjoint") << ".../40" << 1 << 3 << true << "[1,3) h=40 f=3";
    // Without a stored range there is no telling whether 1 and 2 were counted, so they are left
    // out and the total becomes a lower bound.
    QTest::newRow("nothing stored") << ".../40" << 1 << 3 << false << " h=40 f=7";
    // More becomes stored than was counted: the count ends at 0.
    QTest::newRow("reaching beyond an exact count")
        << "0-9,.../10" << 5 << 20 << false << "[0,20) f=7";
}

void TestCompactSet::insertRange()
{
    QFETCH(QString, initial);
    QFETCH(int, first);
    QFETCH(int, end);
    QFETCH(bool, disjoint);
    QFETCH(QString, record);

    CompactSet<int> set = make(initial);
    set.insertRange(Range<int>(first, end), disjoint);
    QCOMPARE(dump(set), record);
    QVERIFY(wellFormed(set));
}

void TestCompactSet::limitKeeps32Ranges()
{
    CompactSet<int> set;
    set.setTotalSize(0, false, false);
    // Fills the set exactly to its limit, which alone must not truncate it.
    for (int i = 0; i < 32; ++i)
        set.insertRange(Range<int>(2 * i, 2 * i + 1));
    QVERIFY(!set.isTruncated());
    QCOMPARE(set.rangeCount(), 32);
    set.insertRange(Range<int>(64, 65));
    QCOMPARE(set.rangeCount(), 32);
    QVERIFY(set.isTruncated());
    QCOMPARE(set.hiddenCount(), 1);
    // The last stored rank is 62, and rank 64 is present only in the total, 32 + 1 = 33.
    QVERIFY(set.toPaddedString().endsWith(QLatin1String("62,.../33")));
    QCOMPARE(set.totalSize(), qint64(33));
}

// Arriving from the top down, each new low range pushes the highest one out
// into the count.
void TestCompactSet::limitFromAbove()
{
    CompactSet<int> set;
    set.setTotalSize(0, false, false);
    // From the 33rd call on, at i = 8, each new range pushes out the highest one, first [400,403).
    // In the end 10 to 322 remain stored and the top 8 ranges are counted, 8 * 3 = 24.
    for (int i = 40; i > 0; --i)
        set.insertRange(Range<int>(10 * i, 10 * i + 3));
    QCOMPARE(set.rangeCount(), 32);
    QCOMPARE(set.hiddenCount(), 8 * 3);
    QCOMPARE((*set.begin()).first, 10);
    QCOMPARE(set.totalSize(), qint64(40 * 3));
    // The ranges pushed out were known exactly, and the new ones came in below the last stored
    // range, so the total is not a guess.
    QVERIFY(!set.totalIsLowerBound());
}

void TestCompactSet::removeRange_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("record");

    QTest::newRow("split") << "0-9" << 4 << 6 << "[0,4)[6,10)";
    QTest::newRow("all") << "0-9" << 0 << 10 << "";
    QTest::newRow("left part") << "0-9" << -5 << 3 << "[3,10)";
    QTest::newRow("right part") << "0-9" << 7 << 100 << "[0,7)";
    QTest::newRow("across ranges") << "0-3,5,7-9,12" << 2 << 8 << "[0,2)[8,10)[12,13)";
    QTest::newRow("in a gap") << "0-3,7-9" << 4 << 7 << "[0,4)[7,10)";
    QTest::newRow("empty range") << "0-9" << 4 << 4 << "[0,10)";
    // -1 and 0-5 touch and are stored as [-1,6), so the cut removes just -1.
    QTest::newRow("negatives") << "-1,0-5" << IntMin << 0 << "[0,6)";
    // Removing works on stored ranks and leaves the 40 hidden ones alone, so the total falls from
    // 50 to 45.
    QTest::newRow("count kept") << "0-9,.../50" << 0 << 5 << "[5,10) h=40 f=3";
    // A split that leaves 33 ranges in a limited set: the highest is counted.
    QTest::newRow("limit kept") << separateRanks(31) + ",100-110,/" << 105 << 106
                                << first32SeparateRanks().left(first32SeparateRanks().lastIndexOf('['))
                                       + "[100,105) h=5 f=3";
}

void TestCompactSet::removeRange()
{
    QFETCH(QString, initial);
    QFETCH(int, first);
    QFETCH(int, end);
    QFETCH(QString, record);

    CompactSet<int> set = make(initial);
    set.removeRange(Range<int>(first, end));
    QCOMPARE(dump(set), record);
    QVERIFY(wellFormed(set));
}

void TestCompactSet::clearKeepsCount()
{
    CompactSet<int> set = make("0-9,20,.../50");
    // Only the 11 stored ranks go; the 50 - 11 = 39 hidden ones stay counted, so isEmpty() speaks
    // of stored ranges alone.
    set.clear();
    QVERIFY(set.isEmpty());
    QCOMPARE(set.toPaddedString(), QStringLiteral(".../39"));
}

void TestCompactSet::unite_data()
{
    QTest::addColumn<QString>("mine");
    QTest::addColumn<QString>("other");
    QTest::addColumn<bool>("disjoint");
    QTest::addColumn<QString>("result");

    QTest::newRow("plain") << "1-3"
                           << "5,7" << false << "1-3,5,7";
    QTest::newRow("merging") << "1-3,7"
                             << "4-6" << false << "1-7";
    QTest::newRow("empty other") << "1-3"
                                 << "" << false << "1-3";
    QTest::newRow("empty mine") << ""
                                << "1-3" << false << "1-3";
    QTest::newRow("mine limited") << "0,/"
                                  << "2-3" << false << "0,2-3,/";
    // The limited state passes from either side to the result.
    QTest::newRow("other limited") << "0-3"
                                   << "10,/" << false << "0-3,10,/";
    QTest::newRow("other lower bound") << "0-3"
                                       << "10,/>" << false << "0-3,10,/>";
    QTest::newRow("takes other record") << ""
                                        << ".../>40" << false << ".../>40";
    // Both truncated, nothing stored here: this set stays the base and can
    // only note that its count may now be too small.
    QTest::newRow("only counted here") << ".../5"
                                       << "3,.../10" << false << ".../>5";
    // The truncated set is the base, as it knows nothing exact past rank 4. 40-49 may be among its
    // 45 hidden ranks, so they are dropped and the total becomes a lower bound.
    QTest::newRow("other truncated, not mine") << "40-49"
                                               << "0-4,.../50" << false << "0-4,.../>50";
    // Of two truncated sets, the one whose stored ranges end lower is the base, even if it is the
    // argument: past rank 4 its members are only counted, so 20-29 cannot be stored.
    QTest::newRow("shorter other is base") << "20-29,.../100"
                                           << "0-4,.../50" << false << "0-4,.../>50";
    // Disjoint members add up: 45 hidden in the base, 10 stored in this set and its 90 hidden ones
    // make 145, plus 5 stored ranks is 150.
    QTest::newRow("shorter other, disjoint") << "20-29,.../100"
                                             << "0-4,.../50" << true << "0-4,.../150";
    QTest::newRow("shorter mine is base") << "0-4,.../50"
                                          << "20-29,.../100" << true << "0-4,.../150";
    // The base is 0-4 with 45 hidden. Taking in 0-9 stores 5 ranks that may have been counted: 45
    // - 5 = 40, and with 10 stored the total is at least 50.
    QTest::newRow("overlapping truncated") << "0-9,.../100"
                                           << "0-4,.../50" << false << "0-9,.../>50";
    QTest::newRow("adjacent") << "1"
                              << "2" << false << "1-2";
    // Ten new ranks are stored but none was hidden, so the count stays at 0 and the total grows to
    // 20.
    QTest::newRow("count never below 0") << "0-9,.../10"
                                         << "5-19" << false << "0-19,.../>20";
}

void TestCompactSet::unite()
{
    QFETCH(QString, mine);
    QFETCH(QString, other);
    QFETCH(bool, disjoint);
    QFETCH(QString, result);

    CompactSet<int> set = make(mine);
    const CompactSet<int> o = make(other);
    const QString otherBefore = o.toPaddedString();
    set.unite(o, disjoint);
    QCOMPARE(set.toPaddedString(), result);
    // The argument may serve as the base of the union, so it is checked for having kept its own
    // ranges and total.
    QCOMPARE(o.toPaddedString(), otherBefore);
    QVERIFY(wellFormed(set));
}

void TestCompactSet::uniteWithItself()
{
    CompactSet<int> set = make("1-3,.../10");
    // Uniting a set with itself changes nothing. Treated as another disjoint set, its 7 hidden
    // members would be counted twice.
    set.unite(set, true);
    QCOMPARE(dump(set), QStringLiteral("[1,4) h=7 f=3"));

    // A copy is another object: its members are added (they are already
    // there) and, being truncated and not disjoint, the total is a bound.
    CompactSet<int> copy = set;
    set.unite(copy, false);
    QCOMPARE(dump(set), QStringLiteral("[1,4) h=7 f=7"));
}

void TestCompactSet::queries_data()
{
    QTest::addColumn<QString>("mine");
    QTest::addColumn<QString>("other");
    QTest::addColumn<bool>("contains");
    QTest::addColumn<bool>("intersects");
    QTest::addColumn<QString>("intersected");
    QTest::addColumn<QString>("subtracted");

    QTest::newRow("inside") << "0-9"
                            << "2-3,5" << true << true << "2-3,5"
                            << "0-1,4,6-9";
    QTest::newRow("apart") << "0-3"
                           << "5-6" << false << false << ""
                           << "0-3";
    QTest::newRow("touching") << "0-3"
                              << "4" << false << false << ""
                              << "0-3";
    QTest::newRow("overlap") << "0-3,10-20"
                             << "2-12" << false << true << "2-3,10-12"
                             << "0-1,13-20";
    QTest::newRow("across a gap") << "0-3,5-9"
                                  << "3-5" << false << true << "3,5"
                                  << "0-2,6-9";
    // The empty set is contained in any set but intersects none.
    QTest::newRow("empty other") << "0-3"
                                 << "" << true << false << ""
                                 << "0-3";
    QTest::newRow("empty mine") << ""
                                << "1" << false << false << ""
                                << "";
    // The difference keeps the 6 hidden members and the truncation: 3 stored + 6 = 9. The
    // intersection keeps neither.
    QTest::newRow("limited kept") << "0-3,.../10"
                                  << "1" << true << true << "1"
                                  << "0,2-3,.../9";
    // Rank 8 may be one of the 6 hidden members, but the queries go by stored ranges only, so it
    // is neither contained nor subtracted.
    QTest::newRow("counted members ignored") << "0-3,.../10"
                                             << "8" << false << false << ""
                                             << "0-3,.../10";
    QTest::newRow("one cut over several") << "0-3,5-9,11-15"
                                          << "2-12" << false << true << "2-3,5-9,11-12"
                                          << "0-1,13-15";
    QTest::newRow("several cuts in one") << "0-20"
                                         << "1,3-4,20" << true << true << "1,3-4,20"
                                         << "0,2,5-19";
    // The other set covers more than this one, so the difference is empty although contains() is
    // false.
    QTest::newRow("all of it") << "0-3,6-7"
                               << "0-7" << false << true << "0-3,6-7"
                               << "";
}

// The difference agrees member by member with a plain table of members.
void TestCompactSet::subtractedMatchesMembers()
{
    QRandomGenerator random(7);
    for (int round = 0; round < 200; ++round) {
        const int span = 1 + int(random.bounded(60));
        CompactSet<int> a;
        CompactSet<int> b;
        QVector<bool> inA(span), inB(span);
        for (int n = 0; n < span; ++n) {
            // About two thirds of the ranks go into the first set and one third into the second,
            // so cuts of many shapes arise. Neither set is limited, so no member is merely
            // counted.
            inA[n] = random.bounded(3) != 0;
            inB[n] = random.bounded(3) == 0;
            if (inA[n])
                a.insertRange(Range<int>(n, n + 1));
            if (inB[n])
                b.insertRange(Range<int>(n, n + 1));
        }
        CompactSet<int> expected;
        for (int n = 0; n < span; ++n) {
            if (inA[n] && !inB[n])
                expected.insertRange(Range<int>(n, n + 1));
        }
        QCOMPARE(a.subtracted(b).toPaddedString(), expected.toPaddedString());
    }
}

void TestCompactSet::queries()
{
    QFETCH(QString, mine);
    QFETCH(QString, other);
    QFETCH(bool, contains);
    QFETCH(bool, intersects);
    QFETCH(QString, intersected);
    QFETCH(QString, subtracted);

    const CompactSet<int> a = make(mine);
    const CompactSet<int> b = make(other);
    QCOMPARE(a.contains(b), contains);
    QCOMPARE(a.intersects(b), intersects);
    // Intersecting must not depend on which side is asked.
    QCOMPARE(b.intersects(a), intersects);
    const CompactSet<int> both = a.intersected(b);
    QCOMPARE(both.toPaddedString(), intersected);
    // The result of an intersection is a plain set, even when this set was limited or truncated.
    QCOMPARE(both.flags(), quint8(0));
    QCOMPARE(a.subtracted(b).toPaddedString(), subtracted);
    QCOMPARE(a.toPaddedString(), make(mine).toPaddedString()); // unchanged
}

// Cutting single members out of a limited range splits it into more ranges
// than a limited set may keep; the ones past the limit are counted instead.
void TestCompactSet::differenceKeepsLimit()
{
    const CompactSet<int> a = make("0-100,.../101");
    QStringList singles;
    // Takes out the 34 odd ranks from 1 to 67. That leaves the 34 even ranks from 0 to 66 and the
    // range 68-100, 35 ranges in all.
    for (int rank = 1; rank < 69; rank += 2)
        singles << QString::number(rank);
    const CompactSet<int> b = make(singles.join(QLatin1Char(',')));
    const CompactSet<int> rest = a.subtracted(b);
    QCOMPARE(rest.rangeCount(), CompactSet<int>::MaxLimitedRanges);
    QVERIFY(rest.isLimited());
    QVERIFY(rest.isTruncated());
    // The lowest 32 singles, 0 to 62, stay stored. Ranks 64 and 66 and the 33 of 68-100 are
    // counted, and 32 + 35 = 67.
    QCOMPARE(rest.totalSize(), qint64(101 - 34));
    CompactSet<int> again;
    QVERIFY(again.fromString(rest.toPaddedString()));
    QCOMPARE(again.toPaddedString(), rest.toPaddedString());
    QCOMPARE(again.totalSize(), rest.totalSize());
}

void TestCompactSet::equalityIgnoresFlags()
{
    const CompactSet<int> a = make("0-3,5");
    const CompactSet<int> b = make("0-3,5,.../20");
    const CompactSet<int> c = make("0-3,6");
    // Equality compares the stored ranges, so the 15 hidden members of b and its flags make no
    // difference.
    QVERIFY(a == b);
    QVERIFY(!(a != b));
    QVERIFY(a != c);
    QVERIFY(a != make("0-3"));
    QVERIFY(CompactSet<int>() == make("/"));
}

namespace {
using Change = std::function<void(CompactSet<int> &)>;
using RankMap = QMap<int, int>;
} // namespace
// The macro lets Change be a column of test data. It specialises a template at file scope, so it
// must stand outside the unnamed namespace and before the first addColumn<Change>.
Q_DECLARE_METATYPE(Change)

void TestCompactSet::copyOnWrite_data()
{
    QTest::addColumn<Change>("change");

    QTest::newRow("insertRange") << Change([](CompactSet<int> &s) { s.insertRange({20, 30}); });
    // Rank 1 is already in 0-3, so this call changes no member; both sides must come out the same.
    QTest::newRow("insert covered") << Change([](CompactSet<int> &s) { s.insertRange({1, 2}); });
    QTest::newRow("removeRange") << Change([](CompactSet<int> &s) { s.removeRange({1, 2}); });
    QTest::newRow("clear") << Change([](CompactSet<int> &s) { s.clear(); });
    QTest::newRow("unite") << Change([](CompactSet<int> &s) { s.unite(CompactSet<int>(9)); });
    QTest::newRow("mapRanks") << Change([](CompactSet<int> &s) { s.mapRanks({{1, 7}}); });
    QTest::newRow("setTotalSize") << Change(
        [](CompactSet<int> &s) { s.setTotalSize(9, true, true); });
    QTest::newRow("fromString") << Change([](CompactSet<int> &s) { s.fromString("12"); });
    QTest::newRow("parseRanges") << Change([](CompactSet<int> &s) { s.parseRanges("12"); });
    QTest::newRow("assign") << Change([](CompactSet<int> &s) { s = CompactSet<int>(5); });
}

// A copy shares the record until one side changes; the other side never
// sees the change, whichever side makes it. The size, remembered between
// questions, follows every change.
void TestCompactSet::copyOnWrite()
{
    QFETCH(Change, change);

    const QString before = QStringLiteral("0-3,5");
    CompactSet<int> original = make(before);
    CompactSet<int> copy = original;
    // Asked before the change so that the size is remembered by then. A change that failed to
    // renew it would be caught by the two comparisons with countedSize() below.
    QCOMPARE(original.totalSize(), 5);
    change(original);
    QCOMPARE(copy.toPaddedString(), before);
    QCOMPARE(copy.totalSize(), 5);
    QCOMPARE(original.storedSize(), countedSize(original));
    QCOMPARE(original.totalSize(), countedSize(original) + original.hiddenCount());

    CompactSet<int> second = make(before);
    CompactSet<int> copy2 = second;
    change(copy2);
    QCOMPARE(second.toPaddedString(), before);

    // New sets start out on one shared empty record: a change to one of
    // them reaches no other.
    CompactSet<int> fresh;
    change(fresh);
    const CompactSet<int> untouched;
    QVERIFY(untouched.isEmpty());
    QCOMPARE(untouched.totalSize(), 0);
    QCOMPARE(untouched.flags(), quint8(0));
}

void TestCompactSet::mapRanks_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<RankMap>("map");
    QTest::addColumn<QString>("result");

    QTest::newRow("one moved") << "0-1" << RankMap {{0, 5}} << "1,5";
    QTest::newRow("limit dropped") << "0-1,.../10" << RankMap {{0, 5}} << "1,5";
    QTest::newRow("keys outside") << "3-4" << RankMap {{0, 9}, {7, 1}} << "3-4";
    // Each rank is moved once, from where it stood at the start. Moving in place would take 0 to 1
    // and then back again.
    QTest::newRow("swap") << "0-1" << RankMap {{0, 1}, {1, 0}} << "0-1";
    // Ranks that land on the same number become a single member.
    QTest::newRow("collapse") << "0-3" << RankMap {{0, 9}, {1, 9}, {2, 9}, {3, 9}} << "9";
    QTest::newRow("close a gap") << "0,2" << RankMap {{2, 1}} << "0-1";
    QTest::newRow("to -1") << "0-4" << RankMap {{2, -1}} << "-1-1,3-4";
    // The greatest possible member sits at the very end of a range, where stepping past it must
    // not overflow.
    QTest::newRow("last member") << "2147483640-2147483646" << RankMap {{2147483646, 0}}
                                 << "0,2147483640-2147483645";
}

void TestCompactSet::mapRanks()
{
    QFETCH(QString, initial);
    QFETCH(RankMap, map);
    QFETCH(QString, result);

    CompactSet<int> set = make(initial);
    set.mapRanks(map);
    QCOMPARE(set.toPaddedString(), result);
    QCOMPARE(set.flags(), quint8(0));
    QCOMPARE(set.hiddenCount(), 0);
}

// Renumbering walks ranges, not members: every rank costs no more than one.
void TestCompactSet::mapRanksWholeRangeIsCheap()
{
    CompactSet<int> set;
    set.insertRange(Range<int>(0, IntMax));
    // Rank 3 leaves a gap that the last member, 2147483646, fills, and -1 joins at the front, so
    // one range remains, up to 2147483645.
    set.mapRanks({{3, -1}, {2147483646, 3}});
    QCOMPARE(set.toPaddedString(), QStringLiteral("-1-2147483645"));
}

void TestCompactSet::setTotalSize()
{
    CompactSet<int> set = make("0-3,5");
    set.setTotalSize(0, false, false);
    QCOMPARE(dump(set), QStringLiteral("[0,4)[5,6) f=1"));
    // 20 - 5 stored ranks leaves 15 hidden.
    set.setTotalSize(20, true, false);
    QCOMPARE(dump(set), QStringLiteral("[0,4)[5,6) h=15 f=3"));
    // The flags are replaced, not added to: truncated goes, lower bound comes, and with the
    // truncation the count of 15 goes too.
    set.setTotalSize(20, false, true);
    QCOMPARE(dump(set), QStringLiteral("[0,4)[5,6) f=5"));
    set.setTotalSize(0, true, false);
    QCOMPARE(dump(set), QStringLiteral("[0,4)[5,6) f=3"));
    // A total beyond 32 bits: the count stops at the largest int, and the
    // total becomes a lower bound.
    set.setTotalSize(Q_INT64_C(5000000000), true, false);
    QCOMPARE(dump(set), QStringLiteral("[0,4)[5,6) h=2147483647 f=7"));

    // Becoming limited with more than 32 ranges keeps 32 and counts the rest.
    CompactSet<int> many = make(separateRanks(34));
    // The call asks for no truncation, but 2 of the 34 ranges do not fit, so they are counted and
    // the set is truncated all the same.
    many.setTotalSize(0, false, false);
    QCOMPARE(dump(many), first32SeparateRanks() + " h=2 f=3");
    QCOMPARE(many.totalSize(), qint64(34));
    QVERIFY(wellFormed(many));
}

void TestCompactSet::variant()
{
    // Asks by the name as text, which succeeds only if the type has been registered under just
    // this name.
    QVERIFY(QMetaType::type("CompactSet<int>") != QMetaType::UnknownType);
    const CompactSet<int> set = make("1-4,.../>9");
    const QVariant v = QVariant::fromValue(set);
    QVERIFY(v.canConvert<CompactSet<int>>());
    // Compares dumps and not sets, as operator== would not notice a lost count or flag.
    QCOMPARE(dump(v.value<CompactSet<int>>()), dump(set));
}

// Random sets over the whole int range, ranges, singletons, the empty set,
// the largest and smallest members, limited and truncated sets: the display
// form, with and without its total, is the text written item by item.
void TestCompactSet::displayFormMatchesAppended_data()
{
    QTest::addColumn<CompactSet<int>>("set");

    QTest::newRow("empty") << CompactSet<int>();
    QTest::newRow("singleton 0") << CompactSet<int>(0);
    QTest::newRow("singleton 9") << CompactSet<int>(9);
    QTest::newRow("singleton 10") << CompactSet<int>(10);
    QTest::newRow("singleton -1") << CompactSet<int>(-1);
    // Ranges have exclusive ends, so IntMax - 1 is the greatest member that can be stored.
    QTest::newRow("largest member") << CompactSet<int>(IntMax - 1);
    QTest::newRow("smallest member") << CompactSet<int>(IntMin);
    QTest::newRow("range 0-99999") << make(QStringLiteral("0-99999"));
    QTest::newRow("range up to the largest") << make(QStringLiteral("1000000000-2147483646"));
    QTest::newRow("negative range") << make(QStringLiteral("-2147483648--10"));
    QTest::newRow("range over zero") << make(QStringLiteral("-5-5"));
    QTest::newRow("pair") << make(QStringLiteral("9-10"));
    QTest::newRow("mixed") << make(QStringLiteral("0-3,5,7-9,99,100-1000"));
    QTest::newRow("limited") << make(QStringLiteral("0-3,5,7-9,/"));
    QTest::newRow("empty limited") << make(QStringLiteral("/"));
    QTest::newRow("truncated") << make(QStringLiteral("0-3,5,7-9,.../28"));
    QTest::newRow("truncated lower bound") << make(QStringLiteral("0-3,5,7-9,.../>28"));
    QTest::newRow("truncated one range") << make(QStringLiteral("7-9,.../28"));
    QTest::newRow("many separate") << make(separateRanks(5000));
    CompactSet<int> limited = make(separateRanks(100));
    // The set's own size is its total, so nothing is hidden at first; the limit then keeps 32 of
    // the 100 ranges and counts 68.
    limited.setTotalSize(limited.totalSize(), false, false);
    QTest::newRow("limited from many") << limited;

    QRandomGenerator rng(20261221);
    for (int i = 0; i < 200; ++i) {
        CompactSet<int> set;
        const int count = int(rng.bounded(40));
        for (int j = 0; j < count; ++j) {
            // Small values, then values anywhere in the int range.
            const qint64 first
                = i % 2 ? qint64(rng.bounded(2000)) - 1000 : qint64(rng.generate()) + IntMin;
            // Computed in 64 bits and capped at IntMax, because a start near the top of the int
            // range plus up to 50 would overflow an int.
            const qint64 end = std::min<qint64>(first + 1 + rng.bounded(i % 3 ? 50 : 3), IntMax);
            set.insertRange(Range<int>(int(first), int(end)));
        }
        // Every fifth set becomes limited with up to 99 members beyond its size. Rows divisible by
        // 10 are also truncated and those divisible by 15 get a lower bound, so the flags mix.
        if (i % 5 == 0)
            set.setTotalSize(set.totalSize() + rng.bounded(100), i % 10 == 0, i % 15 == 0);
        QTest::newRow(qPrintable(QStringLiteral("random %1").arg(i))) << set;
    }
}

void TestCompactSet::displayFormMatchesAppended()
{
    QFETCH(CompactSet<int>, set);
    QCOMPARE(set.toString(false), appendedDisplayForm(set, false));
    QCOMPARE(set.toString(true), appendedDisplayForm(set, true));
}

// Supplies main() with a core application and no GUI. The moc output is included after it because
// it needs the class definition above, which sits in this source and not in a header.
QTEST_GUILESS_MAIN(TestCompactSet)
#include "tst_compactset.moc"
