/*
 * Checks the tree in which a variable's members are kept for a report, and the text that tree
 * gives. The data-driven test parses a variables response from XML, lets
 * generateVariableChildren() fill a map down to a given depth and compares toString(). The other
 * tests build maps by hand to pin down the rule for names added twice, the way through a QVariant,
 * and the tag texts.
 */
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
    void firstEntryWins();
};

void TestVariableOfflineMap::members_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<int>("depth");
    QTest::addColumn<QString>("text");
    // The variable s has a plain member a and a nested member b, whose own members are c with a
    // value and d with none. "{...}" is the scalar text of the aggregates and does not appear in
    // the results.
    const QString s
        = QStringLiteral("<variable><name>s</name><value><scalar>{...}</scalar>"
                         "<variable><name>a</name><value><scalar>1</scalar></value></variable>"
                         "<variable><name>b</name><value><scalar>{...}</scalar>"
                         "<variable><name>c</name><value><scalar>2</scalar></value></variable>"
                         "<variable><name>d</name></variable>"
                         "</value></variable></value></variable>");
    // A variable with members is written as "{name: members}" and one without as "name=value"; d
    // has no value and ends in a bare "=".
    QTest::newRow("all levels") << s << 10 << "{s: a=1,{b: c=2,d=}}";
    // The depth counts levels of members: at 1, a and b are still there but b has lost its own, so
    // it prints as "b=". At 0 even s is cut to "s=".
    QTest::newRow("one level") << s << 1 << "{s: a=1,b=}";
    QTest::newRow("no level") << s << 0 << "s=";
    QTest::newRow("scalar")
        << "<variable><name>x</name><value><scalar>5</scalar></value></variable>" << 10 << "x=5";
    QTest::newRow("scalar at depth 0")
        << "<variable><name>x</name><value><scalar>5</scalar></value></variable>" << 0 << "x=5";
    QTest::newRow("no value") << "<variable><name>i</name></variable>" << 10 << "i=";
    // When ranks hold different scalars the first value in the response is taken, here the 2 of
    // rank 0.
    QTest::newRow("plain values differ")
        << "<variable><name>v</name><value ranks=\"0\"><scalar>2</scalar></value>"
           "<value ranks=\"1\"><scalar>1</scalar></value></variable>"
        << 10 << "v=2";
    // Two members of one name (processes differ): the first one wins.
    QTest::newRow("two processes") << "<variable><name>s</name>"
                                      "<value "
                                      "ranks=\"0\"><variable><name>a</name><value><scalar>1</"
                                      "scalar></value></variable></value>"
                                      "<value "
                                      "ranks=\"1\"><variable><name>a</name><value><scalar>2</"
                                      "scalar></value></variable></value>"
                                      "</variable>"
                                   << 10 << "{s: a=1}";
}

void TestVariableOfflineMap::members()
{
    QFETCH(QString, variable);
    QFETCH(int, depth);
    QFETCH(QString, text);
    // The response factory can only build a response whose type has been registered, so this must
    // come before createResponse().
    registerDebuggerValues();
    // The cast gives null for any other kind of response, which the check below catches before the
    // pointer is used. The shared pointer frees the answer at the end.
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
    // Despite the constant's name its text is "EQUAL". HtmlLog::toVariablesTable() looks for this
    // text and shows the variables that carry it as differing.
    QCOMPARE(LogData::TAG_DIFFER, QStringLiteral("EQUAL"));
    QCOMPARE(LogData::TAG_CHANGED, QStringLiteral("CHANGED"));
}

void TestVariableOfflineMap::firstEntryWins()
{
    VariableOfflineMap leaf;
    leaf.add(QStringLiteral("1"));
    VariableOfflineMap other;
    other.add(QStringLiteral("2"));
    VariableOfflineMap node;
    // add() returns true when the name was new. The second "a" is refused and the first entry
    // keeps its value, so the node reads "a=1,b=2".
    QVERIFY(node.add(QStringLiteral("a"), leaf));
    QVERIFY(!node.add(QStringLiteral("a"), other));
    QVERIFY(node.add(QStringLiteral("b"), other));
    QVERIFY(node.contains(QStringLiteral("a")));
    // Names are compared with their case.
    QVERIFY(!node.contains(QStringLiteral("A")));
    QCOMPARE(node.toString(), QStringLiteral("a=1,b=2"));
    QCOMPARE(node.data(), &node);
    VariableOfflineMap root;
    // A map that has named entries prints those and drops its own value: "ignored" does not turn
    // up in the text.
    root.add(QStringLiteral("ignored"));
    root.add(QStringLiteral("s"), node);
    QCOMPARE(root.toString(), QStringLiteral("{s: a=1,b=2}"));
    QCOMPARE(root.toList().size(), 1);
    // A map must survive being stored in a QVariant, since that is how captured values travel to
    // the report.
    QCOMPARE(QVariant::fromValue(root).value<VariableOfflineMap>().toString(), root.toString());
    QCOMPARE(QMetaType::typeName(qMetaTypeId<VariableOfflineMap>()), "VariableOfflineMap");
    // An empty map gives an empty string and no braces.
    QCOMPARE(VariableOfflineMap().toString(), QString());
}

QTEST_GUILESS_MAIN(TestVariableOfflineMap)
#include "tst_variableofflinemap.moc"
