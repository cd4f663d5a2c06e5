/*
 * Checks each word form of LUMNomenclature, the time-range phrases for the combinations of its two
 * flags, and when `changed` is emitted. No translator is installed, so the lookups return the
 * English source texts and the tests can compare with those. The object tests start from a new
 * object, whose defaults are the whole run and a single thread.
 */
#include "profiler/profile/words/lumnomenclature.h"

#include <QSignalSpy>
#include <QtTest>

// The profiler's words for functions, ranks, processes, threads and the
// time range.
class TestLUMNomenclature : public QObject
{
    Q_OBJECT

private slots:
    void words_data();
    void words();
    void timeRange_data();
    void timeRange();
    void gpuTimeRange();
    void changedOnlyWhenSomethingChanged();
};

void TestLUMNomenclature::words_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<bool>("capitalised");
    QTest::addColumn<bool>("plural");
    QTest::addColumn<QString>("word");
    // The forms stand in the order capital plural, capital singular, lower plural, lower singular,
    // which the loop below relies on.
    const struct { const char *unit; const char *forms[4]; } table[] = {
        {"rank", {"Ranks", "Rank", "ranks", "rank"}},
        {"process", {"Processes", "Process", "processes", "process"}},
        {"thread", {"Threads", "Thread", "threads", "thread"}},
        {"function", {"Functions", "Function", "functions", "function"}},
        {"isare", {"Are", "Is", "are", "is"}},
    };
    for (const auto &row : table) {
        for (int form = 0; form < 4; ++form) {
            // The index gives both flags: form 2 is not below 2 and is even, so it asks for the
            // lower-case plural, "ranks" for a rank.
            const bool capitalised = form < 2;
            const bool plural = form % 2 == 0;
            QTest::addRow("%s %d", row.unit, form)
                    << row.unit << capitalised << plural << row.forms[form];
        }
    }
}

void TestLUMNomenclature::words()
{
    QFETCH(QString, unit);
    QFETCH(bool, capitalised);
    QFETCH(bool, plural);
    QFETCH(QString, word);
    // The last branch takes any unit not named before it, so a new unit in the table needs a
    // branch of its own or it is checked against the thread words.
    const QString found = unit == "rank" ? LUMNomenclature::rank(capitalised, plural)
            : unit == "process"          ? LUMNomenclature::process(capitalised, plural)
            : unit == "function"         ? LUMNomenclature::function(capitalised, plural)
            : unit == "isare"            ? LUMNomenclature::isare(capitalised, plural)
                                         : LUMNomenclature::thread(capitalised, plural);
    QCOMPARE(found, word);
}

void TestLUMNomenclature::timeRange_data()
{
    QTest::addColumn<bool>("whole");
    QTest::addColumn<bool>("core");
    QTest::addColumn<QString>("word");
    QTest::newRow("total") << true << false << "total time";
    QTest::newRow("total core") << true << true << "total core time";
    QTest::newRow("selected") << false << false << "selected time";
    QTest::newRow("selected core") << false << true << "selected core time";
}

void TestLUMNomenclature::timeRange()
{
    QFETCH(bool, whole);
    QFETCH(bool, core);
    QFETCH(QString, word);
    LUMNomenclature words;
    // Checked before either setter runs, to pin the default state.
    QCOMPARE(words.timeRange(false), QStringLiteral("total time"));
    // Each of these setters changes one flag and passes the other on as it stands, so the pair
    // ends up as the row says after both calls.
    words.setWholeRunSelected(whole);
    words.setCoreTimes(core);
    QCOMPARE(words.timeRange(false), word);
    // Only the first letter differs: "total core time" becomes "Total core time".
    QCOMPARE(words.timeRange(true), word.left(1).toUpper() + word.mid(1));
}

void TestLUMNomenclature::gpuTimeRange()
{
    LUMNomenclature words;
    QCOMPARE(words.gpuTimeRange(false), QStringLiteral("program"));
    QCOMPARE(words.gpuTimeRange(true), QStringLiteral("Program"));
    // Multiple threads alone must not alter the GPU phrase; the selection decides it.
    words.setSelectionState(true, true);
    QCOMPARE(words.gpuTimeRange(true), QStringLiteral("Program"));
    words.setSelectionState(false, true);
    QCOMPARE(words.gpuTimeRange(false), QStringLiteral("selected timeline region"));
    QCOMPARE(words.gpuTimeRange(true), QStringLiteral("Selected timeline region"));
}

void TestLUMNomenclature::changedOnlyWhenSomethingChanged()
{
    LUMNomenclature words;
    QVERIFY(words.allSelected());
    QVERIFY(!words.multipleThreads());
    QCOMPARE(words.timeRange(true), QStringLiteral("Total time"));
    // The spy counts from here on, so the expected counts below are running totals.
    QSignalSpy changed(&words, &LUMNomenclature::changed);
    // Repeats the default state, which must stay silent.
    words.setSelectionState(true, false);
    QCOMPARE(changed.count(), 0);
    // Both flags change in one call, yet only one signal may follow.
    words.setSelectionState(false, true);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(words.timeRange(true), QStringLiteral("Selected core time"));
    words.setSelectionState(false, true);
    QCOMPARE(changed.count(), 1);
    // No profile: one thread.
    words.setSelectionState(false, false);
    // Only the thread flag changed this time, which is enough for a second signal.
    QCOMPARE(changed.count(), 2);
    QVERIFY(!words.multipleThreads());
}

// A QCoreApplication without a GUI is enough for translation and signals.
QTEST_GUILESS_MAIN(TestLUMNomenclature)
#include "tst_lumnomenclature.moc"
