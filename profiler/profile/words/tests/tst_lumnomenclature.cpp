#include "profiler/profile/words/lumnomenclature.h"

#include <QtTest>

// The profiler's words for ranks, processes and threads.
class TestLUMNomenclature : public QObject
{
    Q_OBJECT

private slots:
    void words_data();
    void words();
    void timeRange_data();
    void timeRange();
};

void TestLUMNomenclature::words_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<bool>("capitalised");
    QTest::addColumn<bool>("plural");
    QTest::addColumn<QString>("word");
    const struct { const char *unit; const char *forms[4]; } table[] = {
        {"rank", {"Ranks", "Rank", "ranks", "rank"}},
        {"process", {"Processes", "Process", "processes", "process"}},
        {"thread", {"Threads", "Thread", "threads", "thread"}},
    };
    for (const auto &row : table) {
        for (int form = 0; form < 4; ++form) {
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
    const QString found = unit == "rank" ? LUMNomenclature::rank(capitalised, plural)
            : unit == "process"          ? LUMNomenclature::process(capitalised, plural)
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
    QCOMPARE(words.timeRange(false), QStringLiteral("total time"));
    words.setWholeRunSelected(whole);
    words.setCoreTimes(core);
    QCOMPARE(words.timeRange(false), word);
    QCOMPARE(words.timeRange(true), word.left(1).toUpper() + word.mid(1));
}

QTEST_GUILESS_MAIN(TestLUMNomenclature)
#include "tst_lumnomenclature.moc"
