#include "debugger/logbook/extendedloginformation.h"
#include "debugger/logbook/offlinesupport.h"

#include <QtTest>

class TestExtendedLogInformation : public QObject
{
    Q_OBJECT
private slots:
    void sectionsInFront();
    void textIsEscaped();
    void offlineTimeout_data();
    void offlineTimeout();
};

void TestExtendedLogInformation::sectionsInFront()
{
    ExtendedLogInformation info;
    info.addSectionToFront(QStringLiteral("nodes"), QStringLiteral("n1"));
    info.addSectionToFront(QStringLiteral("support_info"), QStringLiteral("\nCommand Line: a"));
    QCOMPARE(info.toString(1),
             QStringLiteral("<extended_log_information>\n <support_info>\nCommand Line: "
                            "a</support_info>\n <nodes>n1</nodes>\n</extended_log_information>\n"));
    // The same name again replaces the section and moves it to the front.
    info.addSectionToFront(QStringLiteral("nodes"), QStringLiteral("n2"));
    QVERIFY(info.toString().indexOf(QLatin1String("<nodes>n2</nodes>"))
            < info.toString().indexOf(QLatin1String("<support_info>")));
    QCOMPARE(info.section(QStringLiteral("nodes")), QStringLiteral("n2"));
}

void TestExtendedLogInformation::textIsEscaped()
{
    ExtendedLogInformation info;
    info.addSectionToFront(QStringLiteral("two words"), QStringLiteral("<b>&"));
    QCOMPARE(info.toString(0),
             QStringLiteral("<extended_log_information>\n<section name=\"two words\">&lt;b&gt;&amp;"
                            "</section>\n</extended_log_information>\n"));
}

void TestExtendedLogInformation::offlineTimeout_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("unset") << QByteArray() << 30000;
    QTest::newRow("number") << QByteArray("500") << 500;
    QTest::newRow("negative") << QByteArray("-5") << -5;
    QTest::newRow("not a number") << QByteArray("5s") << 30000;
    QTest::newRow("empty") << QByteArray("") << 30000;
}

void TestExtendedLogInformation::offlineTimeout()
{
    QFETCH(QByteArray, value);
    QFETCH(int, expected);
    if (value.isNull())
        qunsetenv("STRIX_OFFLINE_CONNECT_TIMEOUT");
    else
        qputenv("STRIX_OFFLINE_CONNECT_TIMEOUT", value);
    QCOMPARE(OfflineSupport::timeout(QStringLiteral("CONNECT"), 30000), expected);
    qunsetenv("STRIX_OFFLINE_CONNECT_TIMEOUT");
}

QTEST_GUILESS_MAIN(TestExtendedLogInformation)
#include "tst_extendedloginformation.moc"
