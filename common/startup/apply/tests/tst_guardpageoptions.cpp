// The stored guard-page text read back into its settings.
#include "common/startup/apply/guardpageoptions.h"

#include <QtTest>

class tst_GuardPageOptions : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
};

void tst_GuardPageOptions::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("after");
    QTest::addColumn<int>("pages");

    QTest::newRow("empty") << "" << false << true << 1;
    QTest::newRow("after with pages") << "check-guard-top,guard-pages=4" << true << true << 4;
    QTest::newRow("before") << "check-guard-bottom" << true << false << 1;
    QTest::newRow("off") << "off" << false << true << 1;
    QTest::newRow("off after on") << "check-guard-bottom,off" << false << false << 1;
    QTest::newRow("empty parts dropped") << ",,check-guard-top,,guard-pages=2," << true << true << 2;
    QTest::newRow("unknown part skipped") << "check-guard-top,sideways,guard-pages=3" << true
                                          << true << 3;
    QTest::newRow("page count not a number") << "check-guard-top,guard-pages=x" << true << true
                                             << 1;
}

void tst_GuardPageOptions::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, enabled);
    QFETCH(bool, after);
    QFETCH(int, pages);

    const GuardPageOptions options = parseGuardPageOptions(text);
    QCOMPARE(options.enabled, enabled);
    QCOMPARE(options.after, after);
    QCOMPARE(options.pages, pages);
}

QTEST_GUILESS_MAIN(tst_GuardPageOptions)
#include "tst_guardpageoptions.moc"
