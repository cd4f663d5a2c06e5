/*
 * Checks how a set of integers is turned into short display text: ranges joined by commas, cut at
 * a length, wrapped over lines, or summed up as "every nth". A row gives its set as compact text,
 * setOf parses it, and the test compares both the text and the truncation flag. The last slot
 * covers sets with a recorded total, for which the set's own text is expected instead.
 */
#include "common/widgets/compactnumberlist.h"

#include <QtTest>

namespace {
// A set from compact text such as "0-3,5,7-9".
CompactSet<int> setOf(const QString &text)
{
    CompactSet<int> set;
    // Empty text skips the parser, so the "empty" row works on a default-constructed set.
    if (!text.isEmpty())
        set.parseRanges(text);
    return set;
}

// Lists `count` numbers from `first`, `step` apart: stepped(3, 12, 11) ends at 3 + 10 x 12 = 123.
QString stepped(int first, int step, int count)
{
    QStringList items;
    for (int i = 0; i < count; ++i)
        items << QString::number(first + i * step);
    return items.join(QLatin1Char(','));
}
} // namespace

class tst_CompactNumberList : public QObject
{
    Q_OBJECT

private slots:
    void toString_data();
    void toString();
    void recordedTotalIgnoresLimits();
};

void tst_CompactNumberList::toString_data()
{
    QTest::addColumn<QString>("set");
    // For both the length and the wrap width, 0 means no limit.
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<int>("wrapWidth");
    QTest::addColumn<bool>("everyNth");
    QTest::addColumn<bool>("showTotal");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("truncated");

    QTest::newRow("plain") << "0-3,5,7-9" << 0 << 0 << true << true << "0-3,5,7-9" << false;
    QTest::newRow("pair") << "5-6" << 0 << 0 << true << true << "5-6" << false;
    // "0-3,5," has 6 characters and so reaches the limit; the dots and the total are added beyond
    // it. The total counts numbers, not ranges: 4 + 1 + 3 = 8.
    QTest::newRow("cut with total")
        << "0-3,5,7-9" << 6 << 0 << true << true << "0-3,5,... (8 total)" << true;
    QTest::newRow("cut without total")
        << "0-3,5,7-9" << 6 << 0 << true << false << "0-3,5,..." << true;
    // "100-200" is longer than 3 characters, so not even the first item is kept. The range
    // includes both ends, hence 101.
    QTest::newRow("first item reaches limit")
        << "100-200" << 3 << 0 << true << true << "... (101 total)" << true;
    QTest::newRow("first item reaches limit, no total")
        << "100-200" << 3 << 0 << true << false << "..." << true;
    // The break comes after the third item, and the comma stays at the end of the line.
    QTest::newRow("wrap") << "0,2,4,6,8" << 0 << 3 << true << true << "0,2,4,\n6,8" << false;
    // Eleven evenly spaced numbers get the short form; the row with ten is still listed in full.
    QTest::newRow("every 2nd") << stepped(0, 2, 11) << 0 << 0 << true << true
                               << "every 2nd from 0 to 20" << false;
    QTest::newRow("every-nth not allowed")
        << stepped(0, 2, 11) << 0 << 0 << false << true << stepped(0, 2, 11) << false;
    QTest::newRow("ten listed") << stepped(0, 2, 10) << 0 << 0 << true << true
                                << "0,2,4,6,8,10,12,14,16,18" << false;
    QTest::newRow("every 12nd") << stepped(3, 12, 11) << 0 << 0 << true << true
                                << "every 12nd from 3 to 123" << false;
    QTest::newRow("every 11st") << stepped(0, 11, 11) << 0 << 0 << true << true
                                << "every 11st from 0 to 110" << false;
    QTest::newRow("every 3rd") << stepped(1, 3, 12) << 0 << 0 << true << true
                               << "every 3rd from 1 to 34" << false;
    QTest::newRow("every 5th") << stepped(0, 5, 11) << 0 << 0 << true << true
                               << "every 5th from 0 to 50" << false;
    // The short form has 22 characters against a limit of 5, yet it is neither cut nor reported as
    // truncated.
    QTest::newRow("every-nth ignores limit")
        << stepped(0, 2, 11) << 5 << 0 << true << true << "every 2nd from 0 to 20" << false;
    // 20 would continue the steps of 2, but 20-21 is a range of two numbers.
    QTest::newRow("one range of two breaks the pattern")
        << stepped(0, 2, 10) + ",20-21" << 0 << 0 << true << true << stepped(0, 2, 10) + ",20-21"
        << false;
    // The last gap is 3, from 18 to 21, where the others are 2.
    QTest::newRow("one gap differs") << stepped(0, 2, 10) + ",21" << 0 << 0 << true << true
                                     << stepped(0, 2, 10) + ",21" << false;
    QTest::newRow("empty") << "" << 80 << 0 << true << true << "" << false;
}

void tst_CompactNumberList::toString()
{
    QFETCH(QString, set);
    QFETCH(int, maxLength);
    QFETCH(int, wrapWidth);
    QFETCH(bool, everyNth);
    QFETCH(bool, showTotal);
    QFETCH(QString, text);
    QFETCH(bool, truncated);

    // Starts as the opposite of the expected value, so the call has to write the flag whether it
    // truncates or not.
    bool wasTruncated = !truncated;
    QCOMPARE(CompactNumberList::toString(setOf(set), maxLength, wrapWidth, everyNth, &wasTruncated,
                                         showTotal),
             text);
    QCOMPARE(wasTruncated, truncated);
    // The flag pointer is optional.
    QCOMPARE(
        CompactNumberList::toString(setOf(set), maxLength, wrapWidth, everyNth, nullptr, showTotal),
        text);
}

void tst_CompactNumberList::recordedTotalIgnoresLimits()
{
    CompactSet<int> set = setOf("0-3,5,7-9");
    set.setTotalSize(40, true, true);
    bool truncated = true;
    const QString own = set.toString(true);
    // A limit of 3 and a wrap width of 2 would cut and break this set if they applied. The flag
    // has to be false even though the text contains dots, because they come from the set's own
    // text.
    QCOMPARE(CompactNumberList::toString(set, 3, 2, true, &truncated, true), own);
    QVERIFY(!truncated);
    QVERIFY(own.contains(QStringLiteral("...")));
    // The showTotal argument still counts here: false must match the set's own text for false.
    QCOMPARE(CompactNumberList::toString(set, 0, 0, true, nullptr, false), set.toString(false));
}

QTEST_MAIN(tst_CompactNumberList)
#include "tst_compactnumberlist.moc"
