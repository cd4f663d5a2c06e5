/*
 * Checks the wording of a sampling window, in present and past tense, over one table of flag,
 * number and markup combinations; each row feeds both tenses the same arguments.
 */
#include "profiler/session/samplingdurationutil.h"

#include <QtTest>

class TestSamplingDurationUtil : public QObject
{
    Q_OBJECT

private slots:
    void sentences_data();
    void sentences();
};

void TestSamplingDurationUtil::sentences_data()
{
    QTest::addColumn<bool>("hasStart");
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("hasStop");
    QTest::addColumn<int>("stop");
    QTest::addColumn<bool>("html");
    QTest::addColumn<QString>("present");
    QTest::addColumn<QString>("past");

    // The 5 and 10 must not appear in the text: the flags decide whether a bound exists, not its
    // value.
    QTest::newRow("entire") << false << 5 << false << 10 << false << "Sampling entire program"
                            << "Sampled entire program";
    QTest::newRow("from") << true << 5 << false << 0 << false << "Sampling from 5s"
                          << "Sampled from 5s";
    QTest::newRow("first") << false << 0 << true << 60 << false << "Sampling first 60s"
                           << "Sampled first 60s";
    QTest::newRow("from to") << true << 5 << true << 10 << false << "Sampling from 5s to 10s"
                             << "Sampled from 5s to 10s";
    QTest::newRow("from to, html")
        << true << 5 << true << 10 << true
        << "Sampling from <strong>5</strong>s to <strong>10</strong>s"
        << "Sampled from <strong>5</strong>s to <strong>10</strong>s";
    // The unused start of 3 is not subtracted either, so the text says 7 and not 4.
    QTest::newRow("first, html") << false << 3 << true << 7 << true
                                 << "Sampling first <strong>7</strong>s"
                                 << "Sampled first <strong>7</strong>s";
    // A start of 0 still counts as given because its flag is set, and a negative stop is printed
    // as it is, neither rejected nor clamped.
    QTest::newRow("zero and negative") << true << 0 << true << -4 << false
                                       << "Sampling from 0s to -4s" << "Sampled from 0s to -4s";
    // Markup wraps only the numbers, so a sentence without any stays plain.
    QTest::newRow("html without numbers") << false << 1 << false << 2 << true
                                          << "Sampling entire program" << "Sampled entire program";
}

void TestSamplingDurationUtil::sentences()
{
    QFETCH(bool, hasStart);
    QFETCH(int, start);
    QFETCH(bool, hasStop);
    QFETCH(int, stop);
    QFETCH(bool, html);

    // QTEST looks up the expected text by column name in the current row, and a mismatch here
    // returns before the past tense is checked.
    QTEST(SamplingDurationUtil::presentTenseString(hasStart, start, hasStop, stop, html), "present");
    QTEST(SamplingDurationUtil::pastTenseString(hasStart, start, hasStop, stop, html), "past");
}

QTEST_APPLESS_MAIN(TestSamplingDurationUtil)
#include "tst_samplingdurationutil.moc"
