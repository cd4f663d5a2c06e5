/*
 * Checks that two ways of reading a debugger answer agree: the plain reader, which works straight
 * from the text, and the tree route. Small string builders assemble the answer texts, a data table
 * pairs each text with whether the plain reader should take it, and one test function feeds the
 * text to separate objects. The results are compared through a one-line dump of their getters, so
 * a field that differs shows up by name in the failure message. An untouched object supplies the
 * expected dump for texts the plain reader turns down.
 */
#include "common/protocol/tests/testsupport.h"
#include "debugger/responses/breakpointaddedresponse.h"
#include "debugger/responses/conditionaddedresponse.h"
#include "debugger/responses/tracepointaddedresponse.h"
#include "testing/domroute.h"

#include <QDomDocument>
#include <QtTest>

#include <functional>
#include <memory>

// "breakpoint added" and "tracepoint added" answers read straight from the
// plain form's tokens: each text gives, field by field, the answer the tree
// and readData give, and a text the plain reader leaves changes nothing.
namespace {

QString param(const char *name, const char *type, const QString &text)
{
    return QStringLiteral("<parameter name=\"%1\" type=\"%2\">%3</parameter>")
            .arg(QLatin1String(name), QLatin1String(type), text);
}

// Wraps the parameters in a response element. The envelope goes in as raw attribute text with its
// own leading blank, so passing an empty string gives an element that has just a name.
QString answer(const QString &content, const QString &name = QStringLiteral("breakpoint added"),
               const QString &envelope = QStringLiteral(" uid=\"7\" nodes=\"3\""))
{
    return QStringLiteral("<response name=\"%1\"%2>%3</response>").arg(name, envelope, content);
}

// These fragments are joined in varying order and number by the rows below, which is how a row
// leaves out a required parameter or repeats one.
const QString id = param("id", "int", QStringLiteral("4"));
const QString yes = param("success", "bool", QStringLiteral("yes"));
const QString no = param("success", "bool", QStringLiteral("no"));
const QString place = param("filename", "QString", QStringLiteral("a.c"))
        + param("line", "int", QStringLiteral("10"));

// Builds the nested condition answer as the content of a parameter. The success text is not
// checked here, so a row can pass "x" to make the inner answer malformed. A null error leaves the
// error parameter out, while an empty one would still write it with no content.
QString conditionAnswer(const QString &success, const QString &error = QString())
{
    return QStringLiteral("<parameter name=\"condition\" type=\"condition\">"
                          "<response name=\"condition added\" nodes=\"3\">%1%2%3</response>"
                          "</parameter>")
            .arg(param("old breakpoint", "int", QStringLiteral("4")),
                 param("condition success", "int", success),
                 error.isNull() ? QString() : param("error", "QString", error));
}

// Every field, with null and empty texts told apart.
QString text(const QString &s)
{
    return s.isNull() ? QStringLiteral("<null>") : QLatin1Char('"') + s + QLatin1Char('"');
}

// Flattens the answer into one line for QCOMPARE. A getter added to the response has to be added
// here too, or a difference between the readers in that field goes unnoticed.
QString fields(const BreakpointAddedResponse &r)
{
    QString condition = QStringLiteral("none");
    if (const ConditionAddedResponse *c = r.getCondition()) {
        condition = QStringLiteral("%1,%2,%3,%4")
                            .arg(c->isNull())
                            .arg(c->getId())
                            .arg(c->isConditionAdded())
                            .arg(text(c->getError()));
    }
    // Each arg call fills the lowest-numbered marker still left, so the calls must stay in the
    // order of the numbers. The last three texts go in through one call, which keeps a percent
    // sign inside one of them from being taken for a marker.
    return QStringLiteral("null=%1 uid=%2 nodes=%3 id=%4 success=%5 undefined=%6 error=%7 "
                          "file=%8 line=%9 function=%10 condition=%11 doc=%12")
            .arg(r.isNull())
            .arg(r.getCommandUid())
            .arg(r.getNodeIds().toString())
            .arg(r.getFrontendId())
            .arg(r.isSuccess())
            .arg(r.isUndefined())
            .arg(text(r.getError()), text(r.getFilename()))
            .arg(r.getLine())
            .arg(text(r.getFunction()), condition, r.toString());
}

} // namespace

class TestBreakpointPlain : public QObject
{
    Q_OBJECT

private slots:
    void routes_data();
    void routes();
};

// The tracepoint column picks the class that reads the text, and the plain column is the value
// readPlainDocument must return. No expected field values are listed, because the tree route
// supplies them.
void TestBreakpointPlain::routes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("tracepoint");
    QTest::addColumn<bool>("plain");

    QTest::newRow("set") << answer(id + yes + param("undefined", "bool", QStringLiteral("no")) + place)
                         << false << true;
    // Neither uid nor nodes is needed for the plain form.
    QTest::newRow("no envelope") << answer(id + yes, QStringLiteral("breakpoint added"), QString())
                                 << false << true;
    QTest::newRow("pending") << answer(id + yes + param("undefined", "bool", QStringLiteral("yes")))
                             << false << true;
    QTest::newRow("refused with error")
            << answer(id + no + param("undefined", "bool", QStringLiteral("no"))
                      + param("error", "QString", QStringLiteral("no symbol solve in a.c")) + place)
            << false << true;
    // Entity references are outside the plain form: the tree reads them.
    QTest::newRow("error with an entity")
            << answer(id + no + param("error", "QString", QStringLiteral("no symbol &quot;solve&quot;")))
            << false << false;
    QTest::newRow("function") << answer(id + yes + place + param("function", "QString", QStringLiteral("solve")))
                              << false << true;
    // A self-closed element here and an open and close pair with nothing between in the next row
    // are two spellings of an empty value. The dump tells null from empty, so both readers must
    // agree on which one results.
    QTest::newRow("empty function") << answer(id + yes + QStringLiteral("<parameter name=\"function\" type=\"QString\"/>"))
                                    << false << true;
    QTest::newRow("empty filename") << answer(id + yes + param("filename", "QString", QString()))
                                    << false << true;
    // Blanks between elements, an unknown parameter and a foreign element do not make the plain
    // reader give up. Nor does a line of type QString holding "x", whereas an id of the wrong type
    // further down does.
    QTest::newRow("blanks and unknown parameters")
            << answer(QStringLiteral("\n  ") + id + QStringLiteral("\n  ") + yes
                      + param("thread", "int", QStringLiteral("2")) + QStringLiteral("<other/>")
                      + param("line", "QString", QStringLiteral("x")) + QStringLiteral("\n"))
            << false << true;
    QTest::newRow("text inside a parameter element")
            << answer(id + param("success", "bool", QStringLiteral("y<b>e</b>s"))) << false << true;
    QTest::newRow("last of a repeated parameter wins")
            << answer(id + no + yes + param("line", "int", QStringLiteral("3")) + param("line", "int", QStringLiteral("12")))
            << false << true;
    QTest::newRow("tracepoint") << answer(id + yes + place, QStringLiteral("tracepoint added")) << true << true;
    // The name has to fit the class: a tracepoint object leaves an answer named "breakpoint
    // added", although the content is the same as in rows that are taken.
    QTest::newRow("tracepoint under the breakpoint name") << answer(id + yes) << true << false;
    QTest::newRow("other name") << answer(id + yes, QStringLiteral("watch added")) << false << false;
    // An answer with a condition inside is left to the tree, whether the condition was accepted,
    // refused or malformed.
    QTest::newRow("condition accepted") << answer(id + yes + place + conditionAnswer(QStringLiteral("1")))
                                        << false << false;
    QTest::newRow("condition refused")
            << answer(id + yes + place + conditionAnswer(QStringLiteral("0"), QStringLiteral("bad expression")))
            << false << false;
    QTest::newRow("condition malformed") << answer(id + yes + conditionAnswer(QStringLiteral("x"))) << false << false;
    QTest::newRow("no id") << answer(yes + place) << false << false;
    QTest::newRow("no success") << answer(id + place) << false << false;
    QTest::newRow("id not a number") << answer(param("id", "int", QStringLiteral("four")) + yes) << false << false;
    // 99999999999 is above 2147483647, the largest 32-bit int, so the conversion fails although
    // the text is all digits.
    QTest::newRow("id out of range") << answer(param("id", "int", QStringLiteral("99999999999")) + yes)
                                     << false << false;
    QTest::newRow("line not a number") << answer(id + yes + param("line", "int", QStringLiteral("1 0")))
                                       << false << false;
    QTest::newRow("id of the wrong type") << answer(param("id", "QString", QStringLiteral("4")) + yes)
                                          << false << false;
    // Cutting five characters turns the closing "</response>" into "</resp", so the root is never
    // closed.
    QTest::newRow("truncated") << answer(id + yes).chopped(5) << false << false;
    QTest::newRow("unclosed parameter") << answer(id + QStringLiteral("<parameter name=\"line\" type=\"int\">3"))
                                        << false << false;
    // XML allows one root element with no text after it, so this row and the next are refused even
    // though a complete answer comes first.
    QTest::newRow("text after the root") << answer(id + yes) + QStringLiteral("x") << false << false;
    QTest::newRow("second root") << answer(id + yes) + answer(id + yes) << false << false;
    QTest::newRow("not a response") << QStringLiteral("<answer name=\"breakpoint added\">%1</answer>").arg(id + yes)
                                    << false << false;
    QTest::newRow("empty") << QString() << false << false;
}

// Uses four objects of the same class, so that no route sees fields left behind by another. The
// one that reads nothing shows what an unchanged object looks like.
void TestBreakpointPlain::routes()
{
    QFETCH(QString, text);
    QFETCH(bool, tracepoint);
    QFETCH(bool, plain);

    // The return type is spelled out because the two branches return pointers to different
    // classes, which a lambda cannot deduce to one type.
    const std::function<BreakpointAddedResponse *()> make = [tracepoint]() -> BreakpointAddedResponse * {
        if (tracepoint)
            return new TracepointAddedResponse;
        return new BreakpointAddedResponse(QStringLiteral("breakpoint added"));
    };
    LogCapture log;
    std::unique_ptr<BreakpointAddedResponse> fresh(make());
    std::unique_ptr<BreakpointAddedResponse> byPlain(make());
    std::unique_ptr<BreakpointAddedResponse> byTree(make());
    std::unique_ptr<BreakpointAddedResponse> byFactory(make());
    QCOMPARE(byPlain->readPlainDocument(text), plain);
    readTree(*byTree, text);
    byFactory->fromString(text);
    // Holds for each row, refused ones included: fromString must end in the same state as the tree
    // route, whichever reader it uses inside.
    QCOMPARE(fields(*byFactory), fields(*byTree));
    // When the plain reader returns false the object must still equal a fresh one. A reader that
    // stored the id before failing on a later parameter would be caught here.
    QCOMPARE(fields(*byPlain), plain ? fields(*byTree) : fields(*fresh));
    // A text the plain reader takes is one readData takes too.
    if (plain)
        QVERIFY(!byTree->isNull());
}

QTEST_GUILESS_MAIN(TestBreakpointPlain)
#include "tst_breakpointplain.moc"
