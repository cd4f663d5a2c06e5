#include "debugger/memory/memorydebugger.h"

#include <QtTest>

class TestMemoryDebugger : public QObject
{
    Q_OBJECT

private slots:
    void nameForLevel_data();
    void nameForLevel();
};

void TestMemoryDebugger::nameForLevel_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("name");
    QTest::newRow("none") << "none"
                          << "Fast";
    QTest::newRow("runtime") << "runtime"
                             << "Fast / Balanced";
    QTest::newRow("low") << "low"
                         << "Balanced";
    QTest::newRow("medium") << "medium"
                            << "Balanced / Thorough";
    QTest::newRow("high") << "high"
                          << "Thorough";
    QTest::newRow("custom") << "custom:check-fence:x"
                            << "Custom";
    QTest::newRow("case matters") << "High" << QString();
    QTest::newRow("empty") << "" << QString();
}

void TestMemoryDebugger::nameForLevel()
{
    QFETCH(QString, level);
    QFETCH(QString, name);
    QCOMPARE(MemoryDebugger::nameForLevel(level), name);
    QCOMPARE(MemoryDebugger::nameForLevel(level).isNull(), name.isNull());
}

QTEST_GUILESS_MAIN(TestMemoryDebugger)
#include "tst_memorydebugger.moc"
