/*
 * Checks that the numeric types of log data and their text tags convert both ways, that numbers
 * and tags outside the table fall back to Unknown, and that a created entry reaches a listener of
 * the shared Logbook with its type, text and ranks unchanged.
 */
#include "debugger/logbook/logdata.h"
#include "debugger/logbook/logmessage.h"

#include <QtTest>

class TestLogData : public QObject
{
    Q_OBJECT

private slots:
    void tags_data();
    void tags();
    void unknownTags();
    void loggedAsCreated();
};

void TestLogData::tags_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("tag");
    QTest::newRow("0") << 0 << "Unknown";
    QTest::newRow("1") << 1 << "Stacks";
    QTest::newRow("2") << 2 << "CurrentStack";
    QTest::newRow("3") << 3 << "Locals";
    QTest::newRow("4") << 4 << "Evaluate";
    QTest::newRow("5") << 5 << "VariablesForStacks";
}

void TestLogData::tags()
{
    QFETCH(int, type);
    QFETCH(QString, tag);
    QCOMPARE(LogData::tagName(LogData::Type(type)), tag);
    QCOMPARE(int(LogData::typeFromTag(tag)), type);
}

void TestLogData::unknownTags()
{
    QCOMPARE(LogData::tagName(LogData::Type(6)), QStringLiteral("Unknown"));
    QCOMPARE(LogData::tagName(LogData::Type(-1)), QStringLiteral("Unknown"));
    // Tags are matched with their case: "currentstack" is not "CurrentStack", so it ends as
    // Unknown, as the null string does.
    QCOMPARE(LogData::typeFromTag(QStringLiteral("currentstack")), LogData::Unknown);
    QCOMPARE(LogData::typeFromTag(QString()), LogData::Unknown);
}

void TestLogData::loggedAsCreated()
{
    QList<LogData> logged;
    // The lambda holds a reference to the local list, so the connection must be cut before this
    // function returns. The size is checked right after log() with no event loop between, which
    // needs delivery within the call.
    connect(Logbook::instance(), &Logbook::dataLogged, this,
            [&logged](const LogData &data) { logged << data; });
    const CompactSet<int> ranks(3);
    LogData::create(LogData::CurrentStack, QStringLiteral("#0 main\n"), ranks).log();
    QCOMPARE(logged.size(), 1);
    QCOMPARE(logged.first().type(), LogData::CurrentStack);
    QCOMPARE(logged.first().data().toString(), QStringLiteral("#0 main\n"));
    QCOMPARE(logged.first().ranks(), ranks);
    QCOMPARE(LogData().type(), LogData::Unknown);
    disconnect(Logbook::instance(), nullptr, this, nullptr);
}

QTEST_GUILESS_MAIN(TestLogData)
#include "tst_logdata.moc"
