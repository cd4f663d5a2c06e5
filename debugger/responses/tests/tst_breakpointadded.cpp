/*
 * Checks the answer to adding a breakpoint, together with the condition answer nested in it and
 * its tracepoint counterpart. Answers are filled through setters and written to a document or to
 * text, or hand-written XML is read into them, either directly or through the response factory.
 * The factory tests rely on the registration done in initTestCase(). The remaining tests cover
 * which answers of different ranks may merge into one, what a merge keeps, and who owns a nested
 * condition once an answer is copied.
 */
#include "common/protocol/responsefactory.h"
#include "common/protocol/tests/testsupport.h"
#include "debugger/responses/breakpointaddedresponse.h"
#include "debugger/responses/conditionaddedresponse.h"
#include "debugger/responses/registerresponses.h"
#include "debugger/responses/tracepointaddedresponse.h"

#include <QDomDocument>
#include <QRegularExpression>
#include <QScopedPointer>
#include <QtTest>

namespace {

const QString breakpointAdded = QStringLiteral("breakpoint added");

// The "parameter" children of a written answer as "name:type=text", in order.
QStringList parameters(const Response &response)
{
    QScopedPointer<QDomDocument> doc(response.toDoc());
    QStringList list;
    for (QDomElement p = doc->documentElement().firstChildElement(); !p.isNull();
         p = p.nextSiblingElement()) {
        // A parameter that holds an element is shown by that element's name, so a nested condition
        // reads "condition:condition=condition added" whatever its content.
        list.append(QStringLiteral("%1:%2=%3")
                            .arg(p.attribute(QStringLiteral("name")), p.attribute(QStringLiteral("type")),
                                 p.firstChildElement().isNull() ? p.text()
                                                                : p.firstChildElement().attribute(
                                                                          QStringLiteral("name"))));
    }
    return list;
}

QString param(const char *name, const char *type, const QString &text)
{
    // The text goes in unescaped, so markup passed here becomes part of the XML. The three values
    // are replaced in a single pass, so a "%1" inside one of them stays as it is.
    return QStringLiteral("<parameter name=\"%1\" type=\"%2\">%3</parameter>")
            .arg(QLatin1String(name), QLatin1String(type), text);
}

QString answer(const QString &name, const QString &children)
{
    return QStringLiteral("<response name=\"%1\">%2</response>").arg(name, children);
}

// The smallest content a breakpoint answer accepts: rows in reading_data() show that leaving out
// either parameter makes the reading fail.
const QString idAndSuccess = param("id", "int", QStringLiteral("4")) + param("success", "bool", QStringLiteral("yes"));


// The caller receives a new object and must pass it on, to setCondition() or to a scoped pointer.
// The success value is a number: 1 reads back as an added condition, 0 as one that was not added.
ConditionAddedResponse *condition(int id, int success, const QString &error = QString())
{
    auto *c = new ConditionAddedResponse;
    c->setContent(id, success, error);
    return c;
}

} // namespace

class TestBreakpointAdded : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void freshAnswerWritesDefaults();
    void fullAnswerGolden();
    void roundTripThroughTheFactory();
    void tracepointAddedThroughTheFactory();
    // Qt Test runs reading() once for each row that the slot of the same name with "_data" adds;
    // merging() works the same way.
    void reading_data();
    void reading();
    void nestedConditionIsRead();
    void merging_data();
    void merging();
    void mergingConditions();
    void conditionMerge();
    void copyOwnsItsCondition();
};

void TestBreakpointAdded::initTestCase()
{
    registerDebuggerResponses();
}

void TestBreakpointAdded::freshAnswerWritesDefaults()
{
    // Id, success, undefined, filename and line are written even when nothing was set. Error,
    // function and condition are left out until they have a value.
    const BreakpointAddedResponse r(breakpointAdded);
    QCOMPARE(parameters(r), (QStringList{"id:int=-1", "success:bool=no", "undefined:bool=no",
                                         "filename:QString=", "line:int=0"}));
    QCOMPARE(r.getFrontendId(), -1);
    QVERIFY(r.getFunction().isNull());
    QVERIFY(!r.getCondition());
}

void TestBreakpointAdded::fullAnswerGolden()
{
    BreakpointAddedResponse r(breakpointAdded);
    r.setContent(7, true, true, QStringLiteral("no <such> line"));
    r.setFilenameAndLine(QStringLiteral("a.c"), 12);
    r.setFunction(QStringLiteral(""));
    r.setCondition(condition(7, 1));
    // The list is compared by position, so the order of the parameters is fixed as well as their
    // content. The error shows its plain "<such>" because it is taken from the document tree, not
    // from the escaped text.
    QCOMPARE(parameters(r), (QStringList{"id:int=7", "success:bool=yes", "undefined:bool=yes",
                                         "error:QString=no <such> line", "filename:QString=a.c",
                                         "line:int=12", "function:QString=",
                                         "condition:condition=condition added"}));
}

void TestBreakpointAdded::roundTripThroughTheFactory()
{
    BreakpointAddedResponse r(breakpointAdded);
    r.setContent(3, false, true, QStringLiteral("no symbol"));
    r.setFilenameAndLine(QStringLiteral("b.f90"), 40);
    r.setFunction(QStringLiteral("solve"));
    // The nested condition has failed too and has its own error text, so a mix-up of the two
    // errors or the two success values would show.
    r.setCondition(condition(3, 0, QStringLiteral("bad condition")));
    r.setNodeIds(CompactSet<int>(5));
    r.setCommandUid(9);

    QScopedPointer<Response> holder(ResponseFactory::getFactory()->createResponse(r.toString()));
    // The cast gives null both when the factory made nothing and when it made another class.
    auto *back = dynamic_cast<BreakpointAddedResponse *>(holder.data());
    QVERIFY(back);
    QVERIFY(!back->isNull());
    QCOMPARE(back->getFrontendId(), 3);
    QVERIFY(!back->isSuccess());
    QVERIFY(back->isUndefined());
    QCOMPARE(back->getError(), QStringLiteral("no symbol"));
    QCOMPARE(back->getFilename(), QStringLiteral("b.f90"));
    QCOMPARE(back->getLine(), 40);
    QCOMPARE(back->getFunction(), QStringLiteral("solve"));
    QCOMPARE(back->getCommandUid(), 9);
    QCOMPARE(back->getNodeIds().toPaddedString(0), QStringLiteral("5"));
    QVERIFY(back->getCondition());
    QCOMPARE(back->getCondition()->getId(), 3);
    QVERIFY(!back->getCondition()->isConditionAdded());
    QCOMPARE(back->getCondition()->getError(), QStringLiteral("bad condition"));
    // The nested condition has a null mark of its own, which the outer answer's check does not
    // cover; nestedConditionIsRead() shows the two differing.
    QVERIFY(!back->getCondition()->isNull());
}

void TestBreakpointAdded::tracepointAddedThroughTheFactory()
{
    TracepointAddedResponse t;
    t.setContent(2, true, false, QString());
    // The class brings its own response name, unlike BreakpointAddedResponse, which is given one.
    // The factory picks the class by that name, so a wrong name would make the cast below fail.
    QVERIFY(t.toString().contains(QStringLiteral("name=\"tracepoint added\"")));
    QScopedPointer<Response> holder(ResponseFactory::getFactory()->createResponse(t.toString()));
    auto *back = dynamic_cast<TracepointAddedResponse *>(holder.data());
    QVERIFY(back);
    QVERIFY(!back->isNull());
    QCOMPARE(back->getFrontendId(), 2);
    QVERIFY(back->isSuccess());
}

void TestBreakpointAdded::reading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    // The success flag expected afterwards is also checked when the reading fails. It shows what
    // had been taken in by then.
    QTest::addColumn<bool>("success");

    QTest::newRow("id and success") << answer(breakpointAdded, idAndSuccess) << true << true;
    QTest::newRow("success missing")
            << answer(breakpointAdded, param("id", "int", QStringLiteral("4"))
                                               + param("filename", "QString", QStringLiteral("a.c"))
                                               + param("line", "int", QStringLiteral("3")))
            << false << false;
    // A missing id makes the result false, yet success is still read and ends up true.
    QTest::newRow("id missing") << answer(breakpointAdded, param("success", "bool", QStringLiteral("yes")))
                                << false << true;
    // An id that is present but not a number ends the reading before success is taken in, so the
    // flag keeps its default of false. Compare the row above, where the id is absent.
    QTest::newRow("id not a number")
            << answer(breakpointAdded, param("id", "int", QStringLiteral("x"))
                                               + param("success", "bool", QStringLiteral("yes")))
            << false << false;
    // The flag is true although the reading fails: success is taken in before the bad line number
    // is met. "12a" also shows that leading digits are not enough.
    QTest::newRow("line not a number")
            << answer(breakpointAdded, idAndSuccess + param("line", "int", QStringLiteral("12a")))
            << false << true;
    // Only the exact lower-case "yes" counts as true. Other spellings are no error; they read as
    // false.
    QTest::newRow("YES is not yes")
            << answer(breakpointAdded, param("id", "int", QStringLiteral("4"))
                                               + param("success", "bool", QStringLiteral("YES")))
            << true << false;
    // A parameter has to match in type as well as in name. An id declared as QString is treated
    // like a missing one, with the same outcome as in the row "id missing".
    QTest::newRow("id of the wrong type")
            << answer(breakpointAdded, param("id", "QString", QStringLiteral("4"))
                                               + param("success", "bool", QStringLiteral("yes")))
            << false << true;
    // An answer of another name is refused even if its parameters would fit, and none of them is
    // taken in.
    QTest::newRow("other name") << answer(QStringLiteral("tracepoint added"), idAndSuccess) << false << false;
    QTest::newRow("other tag") << QStringLiteral("<answer name=\"breakpoint added\"/>") << false << false;
}

void TestBreakpointAdded::reading()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(bool, success);
    BreakpointAddedResponse r(breakpointAdded);
    // This reads straight into an existing object and bypasses the factory, so a refused text
    // still leaves an object whose state can be examined.
    QCOMPARE(readDataFromText(r, text), ok);
    QCOMPARE(r.isSuccess(), success);
}

void TestBreakpointAdded::nestedConditionIsRead()
{
    BreakpointAddedResponse r(breakpointAdded);
    QVERIFY(readDataFromText(r, answer(breakpointAdded,
                           idAndSuccess
                                   + QStringLiteral("<parameter name=\"condition\" type=\"condition\">"
                                                    "<response name=\"condition added\" nodes=\"2\">")
                                   + param("old breakpoint", "int", QStringLiteral("4"))
                                   + param("condition success", "int", QStringLiteral("1"))
                                   + QStringLiteral("</response></parameter>"))));
    QVERIFY(r.getCondition());
    QVERIFY(r.getCondition()->isConditionAdded());
    // The rank comes from the "nodes" attribute of the nested element, so the condition reads its
    // own common fields and does not borrow those of the breakpoint.
    QCOMPARE(r.getCondition()->getNodeIds().toPaddedString(0), QStringLiteral("2"));

    // A condition that does not read is kept, marked null, and does not fail
    // the breakpoint's own reading.
    BreakpointAddedResponse broken(breakpointAdded);
    // The expected warning has to be announced before the reading that causes it. Qt Test also
    // fails the test if the warning never comes, so this checks that the broken condition is
    // reported.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Received invalid message: \n")));
    QVERIFY(readDataFromText(broken, answer(breakpointAdded,
                                idAndSuccess
                                        + QStringLiteral("<parameter name=\"condition\" type=\"condition\">"
                                                         "<response name=\"condition added\"/></parameter>"))));
    QVERIFY(broken.getCondition());
    QVERIFY(broken.getCondition()->isNull());
}

void TestBreakpointAdded::merging_data()
{
    QTest::addColumn<QString>("otherFile");
    QTest::addColumn<QString>("otherError");
    QTest::addColumn<int>("otherLine");
    QTest::addColumn<QString>("otherFunction");
    QTest::addColumn<bool>("otherUndefined");
    QTest::addColumn<bool>("merged");

    QTest::newRow("only filename and error differ") << "b.c" << "other" << 10 << "f" << false << true;
    QTest::newRow("line differs") << "a.c" << "" << 11 << "f" << false << false;
    QTest::newRow("function differs") << "a.c" << "" << 10 << "g" << false << false;
    // An answer without a function does not match one that names a function; the missing name is
    // no wildcard.
    QTest::newRow("null against named function") << "a.c" << "" << 10 << QString() << false << false;
    QTest::newRow("undefined differs") << "a.c" << "" << 10 << "f" << true << false;
}

void TestBreakpointAdded::merging()
{
    QFETCH(QString, otherFile);
    QFETCH(QString, otherError);
    QFETCH(int, otherLine);
    QFETCH(QString, otherFunction);
    QFETCH(bool, otherUndefined);
    QFETCH(bool, merged);

    BreakpointAddedResponse mine(breakpointAdded);
    mine.setContent(1, true, false, QStringLiteral(""));
    mine.setFilenameAndLine(QStringLiteral("a.c"), 10);
    mine.setFunction(QStringLiteral("f"));
    mine.setNodeId(0);
    BreakpointAddedResponse theirs(breakpointAdded);
    theirs.setContent(1, true, otherUndefined, otherError);
    theirs.setFilenameAndLine(otherFile, otherLine);
    theirs.setFunction(otherFunction);
    theirs.setNodeId(3);

    // The merge works without a command. On success ranks 0 and 3 join to "0,3"; on refusal the
    // receiver must still hold rank 0 alone.
    QCOMPARE(mine.merge(nullptr, &theirs), merged);
    QCOMPARE(mine.getNodeIds().toPaddedString(0), merged ? QStringLiteral("0,3") : QStringLiteral("0"));
    // The receiver keeps its own filename and error in either case, so after the first row the
    // other answer's "b.c" and "other" are gone.
    QCOMPARE(mine.getFilename(), QStringLiteral("a.c"));
    QCOMPARE(mine.getError(), QStringLiteral(""));
}

void TestBreakpointAdded::mergingConditions()
{
    BreakpointAddedResponse a(breakpointAdded), b(breakpointAdded);
    a.setNodeId(0);
    b.setNodeId(1);
    b.setCondition(condition(-1, 1));
    // With a condition on one side only, the merge is refused in both directions, so the outcome
    // does not depend on which answer arrived first.
    QVERIFY(!a.merge(nullptr, &b));
    QVERIFY(!b.merge(nullptr, &a));

    a.setCondition(condition(-1, 0));
    // Both have a condition now, but one failed and the other was added. The refusal has to come
    // before the ranks are joined, which the next line checks.
    QVERIFY(!a.merge(nullptr, &b));
    QCOMPARE(a.getNodeIds().toPaddedString(0), QStringLiteral("0"));

    // With equal conditions the breakpoints merge, and their conditions merge along with them:
    // both levels go from rank 0 to "0-1". Setting the ranks on the conditions separately is what
    // makes the inner merge visible.
    a.setCondition(condition(-1, 1));
    a.getCondition()->setNodeId(0);
    b.getCondition()->setNodeId(1);
    QVERIFY(a.merge(nullptr, &b));
    QCOMPARE(a.getNodeIds().toPaddedString(0), QStringLiteral("0-1"));
    QCOMPARE(a.getCondition()->getNodeIds().toPaddedString(0), QStringLiteral("0-1"));

    // Another kind of answer is refused.
    ConditionAddedResponse other;
    QVERIFY(!a.merge(nullptr, &other));
}

void TestBreakpointAdded::conditionMerge()
{
    QScopedPointer<ConditionAddedResponse> a(condition(2, 1, QStringLiteral("mine")));
    QScopedPointer<ConditionAddedResponse> b(condition(2, 1, QStringLiteral("theirs")));
    QScopedPointer<ConditionAddedResponse> c(condition(3, 1));
    // Id and success agree, so the conditions merge although their errors differ, and the
    // receiver's text stays. The third one has id 3 instead of 2 and is refused.
    QVERIFY(a->merge(nullptr, b.data()));
    QCOMPARE(a->getError(), QStringLiteral("mine"));
    QVERIFY(!a->merge(nullptr, c.data()));
}

// A copy has a condition of its own: destroying either leaves the other whole.
void TestBreakpointAdded::copyOwnsItsCondition()
{
    // Created on the heap so that it can be destroyed while the copy lives on.
    auto *original = new BreakpointAddedResponse(breakpointAdded);
    original->setContent(7, true, false, QString());
    original->setCondition(condition(7, 1));
    const BreakpointAddedResponse copy(*original);
    QVERIFY(copy.getCondition());
    // Different addresses show that the condition itself was copied, not just the pointer to it.
    // With a shared one, the delete below would leave the copy pointing at a destroyed object.
    QVERIFY(copy.getCondition() != original->getCondition());
    delete original;
    QCOMPARE(copy.getFrontendId(), 7);
    QVERIFY(copy.getCondition()->isConditionAdded());
    // Writing the copy goes through the nested condition once more, now that the original is gone.
    QVERIFY(copy.toString().contains(QStringLiteral("condition added")));
}

QTEST_GUILESS_MAIN(TestBreakpointAdded)
#include "tst_breakpointadded.moc"
