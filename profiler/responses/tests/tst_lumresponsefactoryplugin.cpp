#include "profiler/responses/lumresponsefactoryplugin.h"

#include "common/protocol/response.h"

#include <QtTest>

#include <memory>

// The profiler's plug-in of the response factory: its namespace exactly,
// and no answer for a name no profiler answer class carries.
class TestLUMResponseFactoryPlugin : public QObject
{
    Q_OBJECT

private slots:
    void namespaceExactly_data();
    void namespaceExactly();
    void unknownNamesGiveNoAnswer_data();
    void unknownNamesGiveNoAnswer();
};

void TestLUMResponseFactoryPlugin::namespaceExactly_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("handled");
    QTest::newRow("lum") << "lum" << true;
    QTest::newRow("capitals") << "LUM" << false;
    QTest::newRow("blank") << " lum" << false;
    QTest::newRow("debugger") << "kiv" << false;
    QTest::newRow("empty") << "" << false;
}

void TestLUMResponseFactoryPlugin::namespaceExactly()
{
    QFETCH(QString, name);
    QFETCH(bool, handled);
    QCOMPARE(LUMResponseFactoryPlugin().handlesResponseNamespace(name), handled);
}

void TestLUMResponseFactoryPlugin::unknownNamesGiveNoAnswer_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a command's name") << "lum_play";
    QTest::newRow("capitals") << "Lum_play_response";
    QTest::newRow("empty") << "";
}

void TestLUMResponseFactoryPlugin::unknownNamesGiveNoAnswer()
{
    QFETCH(QString, name);
    std::unique_ptr<Response> answer(LUMResponseFactoryPlugin().createResponse(name));
    QVERIFY(!answer);
}

QTEST_GUILESS_MAIN(TestLUMResponseFactoryPlugin)
#include "tst_lumresponsefactoryplugin.moc"
