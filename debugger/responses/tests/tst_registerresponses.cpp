/*
 * Checks which answer names the protocol library can build before and after the debugger libraries
 * register theirs. Registration changes tables shared by the whole process and nothing here undoes
 * it, so the tests depend on running in the order of their declaration, which is the order Qt Test
 * uses. The names are first probed while unknown, then the values are registered alone, then the
 * remaining responses. Built objects go through made(), which returns a raw pointer that the
 * caller has to own.
 */
#include "common/protocol/emptyresponse.h"
#include "common/protocol/kivsaxhandler.h"
#include "common/protocol/responsefactory.h"
#include "debugger/responses/breakpointaddedresponse.h"
#include "debugger/responses/outputresponse.h"
#include "debugger/responses/pointerdetailsresponse.h"
#include "debugger/responses/registerresponses.h"
#include "debugger/responses/stackresponse.h"
#include "debugger/responses/stopresponse.h"
#include "debugger/values/registervalues.h"
#include "debugger/values/variablesresponse.h"

#include <QScopedPointer>
#include <QtTest>

#include <functional>

namespace {

using IsKind = std::function<bool(const Response *)>;

// A type cannot be stored in a test data column, so a row carries this predicate instead. The
// dynamic_cast also accepts classes derived from T and yields false for a null pointer.
template<typename T>
IsKind kind()
{
    return [](const Response *r) { return dynamic_cast<const T *>(r) != nullptr; };
}

// The answer the factory makes of the name: by the streaming parser's table
// when it has the name, else by the table of registered answers.
Response *made(const QString &name)
{
    if (KIVSaxHandler::hasMapping(name))
        return KIVSaxHandler::createResponse(name);
    // The text is left empty and the name alone selects the answer. A name missing from both
    // tables gives null, which valuesRegisterAlone relies on for "output".
    return ResponseFactory::getFactory()->createResponse(QString(), name);
}

} // namespace

// Needed for IsKind to serve as a column type in addColumn and QFETCH. It stands outside the
// anonymous namespace because the macro specialises a Qt template, which has to happen at global
// scope.
Q_DECLARE_METATYPE(IsKind)

// The factory knows the debugger's answers only once their libraries have
// registered them; the protocol's own it knows from the start.
class TestRegisterResponses : public QObject
{
    Q_OBJECT

private slots:
    void protocolAnswersNeedNoRegistration();
    void unknownBeforeRegistration_data();
    void unknownBeforeRegistration();
    // Has to stay between the tests for unknown names and the first test that calls
    // registerDebuggerResponses: it expects "variables" to be known while "output" and "stop" are
    // still missing.
    void valuesRegisterAlone();
    void knownAfterRegistration_data();
    void knownAfterRegistration();
    void registeringAgainChangesNothing();
    void answerTextReadAfterRegistration();
};

void TestRegisterResponses::protocolAnswersNeedNoRegistration()
{
    QScopedPointer<Response> ack(made(QStringLiteral("ack")));
    QVERIFY(dynamic_cast<EmptyResponse *>(ack.data()));
    QVERIFY(KIVSaxHandler::hasMapping(QStringLiteral("success")));
}

void TestRegisterResponses::unknownBeforeRegistration_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("streamed") << QStringLiteral("stop");
    QTest::newRow("streamed nested") << QStringLiteral("stack");
    QTest::newRow("read from text") << QStringLiteral("output");
    QTest::newRow("moved from the protocol") << QStringLiteral("breakpoint added");
    QTest::newRow("value") << QStringLiteral("variables");
}

void TestRegisterResponses::unknownBeforeRegistration()
{
    QFETCH(QString, name);
    // Both tables are asked directly, because made() stops at the first one that has the name and
    // would not show that the other lacks it.
    QVERIFY(!KIVSaxHandler::hasMapping(name));
    QVERIFY(!ResponseFactory::getFactory()->createResponse(QString(), name));
}

void TestRegisterResponses::valuesRegisterAlone()
{
    registerDebuggerValues();
    QScopedPointer<Response> variables(made(QStringLiteral("variables")));
    QVERIFY(dynamic_cast<VariablesResponse *>(variables.data()));
    QVERIFY(!made(QStringLiteral("output")));
    QVERIFY(!KIVSaxHandler::hasMapping(QStringLiteral("stop")));
}

void TestRegisterResponses::knownAfterRegistration_data()
{
    QTest::addColumn<QString>("name");
    // Tells which table must have the name: true for the streaming parser's, false for the table
    // of registered answers.
    QTest::addColumn<bool>("streamed");
    QTest::addColumn<IsKind>("isKind");
    QTest::newRow("stop") << QStringLiteral("stop") << true << kind<StopResponse>();
    QTest::newRow("stack") << QStringLiteral("stack") << true << kind<StackResponse>();
    QTest::newRow("output") << QStringLiteral("output") << false << kind<OutputResponse>();
    QTest::newRow("breakpoint added")
        << QStringLiteral("breakpoint added") << false << kind<BreakpointAddedResponse>();
    QTest::newRow("pointer details")
        << QStringLiteral("pointer details") << false << kind<PointerDetailsResponse>();
    QTest::newRow("variables") << QStringLiteral("variables") << false
                               << kind<VariablesResponse>();
}

void TestRegisterResponses::knownAfterRegistration()
{
    QFETCH(QString, name);
    QFETCH(bool, streamed);
    QFETCH(IsKind, isKind);
    // Runs again for each row, so a row does not depend on the one before it, and repeated
    // registration has to be harmless.
    registerDebuggerResponses();
    // Compared for false as well as true: a name that moved into the streaming table by mistake
    // would still be built by made() and pass the type check below.
    QCOMPARE(KIVSaxHandler::hasMapping(name), streamed);
    QScopedPointer<Response> r(made(name));
    QVERIFY(r);
    QVERIFY(isKind(r.data()));
}

void TestRegisterResponses::registeringAgainChangesNothing()
{
    registerDebuggerResponses();
    registerDebuggerValues();
    // The responses are registered a second time after the values, so a repeat is tried both
    // directly and with another registration in between.
    registerDebuggerResponses();
    QScopedPointer<Response> output(made(QStringLiteral("output")));
    QVERIFY(dynamic_cast<OutputResponse *>(output.data()));
    QCOMPARE(output->getResponseName(), QStringLiteral("output"));
    QScopedPointer<Response> stop(made(QStringLiteral("stop")));
    QVERIFY(dynamic_cast<StopResponse *>(stop.data()));
}

void TestRegisterResponses::answerTextReadAfterRegistration()
{
    registerDebuggerResponses();
    // Here the name comes from the text itself, not from an argument: the factory has to read
    // name="stack" and hand the rest to the registered class.
    QScopedPointer<Response> r(ResponseFactory::getFactory()->createResponse(QStringLiteral(
        "<response name=\"stack\" frame=\"0\"><parameter name=\"lines\" type=\"QStringList\">"
        "<item>main (a.c:3)</item></parameter></response>")));
    auto *stack = dynamic_cast<StackResponse *>(r.data());
    QVERIFY(stack);
    QVERIFY(!stack->isNull());
}

QTEST_APPLESS_MAIN(TestRegisterResponses)
#include "tst_registerresponses.moc"
