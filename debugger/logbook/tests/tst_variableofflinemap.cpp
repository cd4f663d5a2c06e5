#include "common/protocol/responsefactory.h"
#include "debugger/logbook/logdata.h"
#include "debugger/logbook/variableofflinemap.h"
#include "debugger/values/registervalues.h"
#include "debugger/values/variable.h"
#include "debugger/values/variablesresponse.h"

#include <QExplicitlySharedDataPointer>
#include <QtTest>

class TestVariableOfflineMap : public QObject
{
    Q_OBJECT

private slots:
    void members_data();
    void members();
    void tagTexts();
};

void TestVariableOfflineMap::members_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<int>("depth");
    QTest::addColumn<QString>("text");
    const QString s
        = QStringLiteral("<variable><name>s</name><value><scalar>{...}</scalar>"
                         "<variable><name>a</name><value><scalar>1</scalar></value></variable>"
                         "<variable><name>b</name><value><scalar>{...}</scalar>"
                         "<variable><name>c</name><value><scalar>2</scalar></value></variable>"
                         "<variable><name>d</name></variable>"
                         "</value></variable></value></variable>");
    QTest::newRow("all levels") << s << 10 << "a=1,{b: c=2,d=}";
    QTest::newRow("one level") << s << 1 << "a=1,b={...}";
    QTest::newRow("no level") << s << 0 << "";
    QTest::newRow("scalar")
        << "<variable><name>i</name><value><scalar>4</scalar></value></variable>" << 10 << "";
    QTest::newRow("no value") << "<variable><name>i</name></variable>" << 10 << "";
    QTest::newRow("two processes") << "<variable><name>s</name>"
                                      "<value "
                                      "ranks=\"0\"><variable><name>a</name><value><scalar>1</"
                                      "scalar></value></variable></value>"
                                      "<value "
                                      "ranks=\"1\"><variable><name>a</name><value><scalar>2</"
                                      "scalar></value></variable></value>"
                                      "</variable>"
                                   << 10 << "a=1,a=2";
}

void TestVariableOfflineMap::members()
{
    QFETCH(QString, variable);
    QFETCH(int, depth);
    QFETCH(QString, text);
    registerDebuggerValues();
    QExplicitlySharedDataPointer<VariablesResponse> answer(
        dynamic_cast<VariablesResponse *>(ResponseFactory::getFactory()->createResponse(
            QStringLiteral("<response name=\"variables\">") + variable
            + QStringLiteral("</response>"))));
    QVERIFY(answer);
    QCOMPARE(answer->getSize(), 1);
    VariableOfflineMap map;
    VariableOfflineMap::generateVariableChildren(map, *answer->getVariables().front(), depth);
    QCOMPARE(map.toString(), text);
}

void TestVariableOfflineMap::tagTexts()
{
    QCOMPARE(LogData::TAG_DIFFER, QStringLiteral("EQUAL"));
    QCOMPARE(LogData::TAG_CHANGED, QStringLiteral("CHANGED"));
}

QTEST_MAIN(TestVariableOfflineMap)
#include "tst_variableofflinemap.moc"
