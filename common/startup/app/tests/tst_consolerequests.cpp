#include "common/startup/app/consolerequests.h"

#include <QtTest>

class TestConsoleRequests : public QObject
{
    Q_OBJECT

private slots:
    void fontValue_data();
    void fontValue();
    void fontconfigRestart_data();
    void fontconfigRestart();
};

void TestConsoleRequests::fontValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("size");

    QTest::newRow("family only") << "Serif"
                                 << "Serif" << 12;
    QTest::newRow("family and size") << "Serif,9"
                                     << "Serif" << 9;
    QTest::newRow("size 0 means the default") << "Serif,0"
                                              << "Serif" << 12;
    QTest::newRow("quoted with blank") << "\"Sans Serif,9\""
                                       << "Sans Serif" << 9;
    QTest::newRow("quotes kept unless leading") << "Sans\"Serif"
                                                << "Sans\"Serif" << 12;
    QTest::newRow("size not a number") << "Serif,big"
                                       << "Serif" << 12;
    QTest::newRow("empty parts kept") << ",7"
                                      << "" << 7;
    QTest::newRow("empty") << ""
                           << "" << 12;
}

void TestConsoleRequests::fontValue()
{
    QFETCH(QString, value);
    QFETCH(QString, family);
    QFETCH(int, size);

    const ConsoleRequests::FontRequest request = ConsoleRequests::parseFontValue(value);
    QCOMPARE(request.family, family);
    QCOMPARE(request.size, size);
}

void TestConsoleRequests::fontconfigRestart_data()
{
    QTest::addColumn<bool>("restartedBefore");
    QTest::addColumn<int>("families");
    QTest::addColumn<bool>("restart");

    QTest::newRow("few fonts") << false << 3 << true;
    QTest::newRow("no fonts") << false << 0 << true;
    QTest::newRow("enough fonts") << false << 4 << false;
    // The restarted program finds as few fonts again: it must not loop.
    QTest::newRow("few fonts after the restart") << true << 0 << false;
}

void TestConsoleRequests::fontconfigRestart()
{
    QFETCH(bool, restartedBefore);
    QFETCH(int, families);
    QFETCH(bool, restart);

    QCOMPARE(ConsoleRequests::needsFontconfigRestart(restartedBefore, families), restart);
}

QTEST_GUILESS_MAIN(TestConsoleRequests)
#include "tst_consolerequests.moc"
