/*
 * Checks how a set of rank numbers is worded, as ranks and as processes, under four session
 * paradigms. Each data row pairs a paradigm number and a range text with the two expected strings.
 * The test turns the number into flags on a ParadigmSession and parses the text into a set. The
 * session is set up first, because the wording calls take only the set and the capital flag.
 */
#include "common/config/nomenclature.h"
#include "common/run/ranktext.h"
#include "common/config/tests/paradigmfixture.h"

#include <QtTest>

class tst_RankText : public QObject
{
    Q_OBJECT

private slots:
    void words_data();
    void words();
};

void tst_RankText::words_data()
{
    QTest::addColumn<int>("paradigm");
    QTest::addColumn<QString>("set");
    QTest::addColumn<bool>("capitalised");
    QTest::addColumn<QString>("ranks");
    QTest::addColumn<QString>("processes");

    // The paradigm of the running session.
    enum { Mpi, Upc, CoArrayFortran, Plain };
    const int mpi = Mpi;
    QTest::newRow("one") << mpi << "4" << false << "rank 4"
                         << "process 4";
    QTest::newRow("two") << mpi << "0-1" << false << "ranks 0-1"
                         << "processes 0-1";
    QTest::newRow("empty") << mpi << "" << false << "ranks "
                           << "processes ";
    QTest::newRow("capitalised") << mpi << "0-3,5" << true << "Ranks 0-3,5"
                                 << "Processes 0-3,5";
    QTest::newRow("upc") << int(Upc) << "2" << false << "thread index 2"
                         << "UPC thread 2";
    QTest::newRow("co-array") << int(CoArrayFortran) << "1-2" << true
                              << "Image Indexes 1-2"
                              << "Images 1-2";
    QTest::newRow("plain") << int(Plain) << "7" << false << "process 7"
                           << "process 7";
}

void tst_RankText::words()
{
    QFETCH(int, paradigm);
    QFETCH(QString, set);
    QFETCH(bool, capitalised);
    QFETCH(QString, ranks);
    QFETCH(QString, processes);

    ParadigmSession session;
    // The numbers count from Mpi = 0: 1 sets noMpi and upc, 2 sets noMpi and the last argument of
    // paradigmInfo(), and 3 sets noMpi alone.
    session.noMpi = paradigm != 0;
    session.upc = paradigm == 1;
    session.info = paradigmInfo(QStringLiteral("caf"), false, false, paradigm == 2);
    CompactSet<int> members;
    // The "empty" row skips parsing, so its set has no members and the expected text is the plural
    // word and a blank.
    if (!set.isEmpty())
        QVERIFY(members.parseRanges(set));
    QCOMPARE(CompactNumberList::toRankString(members, capitalised), ranks);
    QCOMPARE(CompactNumberList::toProcessString(members, capitalised), processes);
}

QTEST_MAIN(tst_RankText)
#include "tst_ranktext.moc"
