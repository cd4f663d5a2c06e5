// Breakpoints and tracepoints read from one line of text, as the command
// line and the configuration give them.
#include "debugger/breakpoints/breakpoint.h"
#include "testing/fakebreakpointsession.h"

#include <QtTest>

#include <memory>
#include <type_traits>

Q_DECLARE_METATYPE(SimpleBreakpoint::Type)

// The settings file breakpoints under the shared type: it must stay this one,
// with the values saved sessions hold.
static_assert(std::is_same<SimpleBreakpoint::Type, BreakpointTypes::Type>::value,
              "SimpleBreakpoint uses the shared breakpoint type");
static_assert(SimpleBreakpoint::BREAKPOINT == 0 && SimpleBreakpoint::WATCHPOINT == 1
                  && SimpleBreakpoint::TRACEPOINT == 2,
              "saved breakpoint types keep their values");

class tst_BreakpointText : public QObject
{
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void refused_data();
    void refused();
    void errorTextIsOptional();
    void takesTheFocus();
};

namespace {

const SimpleBreakpoint::Type kBreak = SimpleBreakpoint::BREAKPOINT;
const SimpleBreakpoint::Type kTrace = SimpleBreakpoint::TRACEPOINT;
const SimpleBreakpoint::Type kWatch = SimpleBreakpoint::WATCHPOINT;

} // namespace

void tst_BreakpointText::read_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<SimpleBreakpoint::Type>("type");
    // "file|line|function|condition|start:every:stop|variables joined by ;"
    QTest::addColumn<QString>("expected");

    QTest::newRow("file and line") << "solver.c:42" << kBreak << "solver.c|42|||0:1:0|";
    QTest::newRow("function") << "solve" << kBreak << "|0|solve||0:1:0|";
    QTest::newRow("qualified function") << "ns::solve" << kBreak << "|0|ns::solve||0:1:0|";
    QTest::newRow("address") << "*0x4005d0" << kBreak << "|0|*0x4005d0||0:1:0|";
    QTest::newRow("last colon splits") << "/a:b/f.c:12" << kBreak << "/a:b/f.c|12|||0:1:0|";
    QTest::newRow("condition") << "solver.c:42 if i > 3" << kBreak << "solver.c|42||i > 3|0:1:0|";
    QTest::newRow("last if splits") << "a if b if c" << kBreak << "|0|a if b|c|0:1:0|";
    QTest::newRow("if without trailing blank is part of the name")
        << "solve if" << kBreak << "|0|solve if||0:1:0|";
    QTest::newRow("limits") << "solver.c:42,2:1:5" << kBreak << "solver.c|42|||2:1:5|";
    QTest::newRow("limits kept by dashes")
        << "solver.c:42,-:3:-" << kBreak << "solver.c|42|||0:3:0|";
    QTest::newRow("all limits kept") << "solver.c:42,-:-:-" << kBreak << "solver.c|42|||0:1:0|";
    QTest::newRow("empty elements dropped")
        << ",solver.c:42,,2:1:5," << kBreak << "solver.c|42|||2:1:5|";
    QTest::newRow("tracepoint variables")
        << "solver.c:42,x,y" << kTrace << "solver.c|42|||0:1:0|x;y";
    QTest::newRow("tracepoint limits and variable")
        << "solver.c:42,2:1:5,x" << kTrace << "solver.c|42|||2:1:5|x";
    QTest::newRow("tracepoint of a function with condition")
        << "solve if n == 0,n" << kTrace << "|0|solve|n == 0|0:1:0|n";
    QTest::newRow("watchpoint needs no variables") << "x" << kWatch << "|0|x||0:1:0|";
    // Limits are an element of nothing else; anything more is a variable.
    QTest::newRow("blanks around limits")
        << "solver.c:42, 2 : 1 : 5 ,x" << kTrace << "solver.c|42|||2:1:5|x";
    QTest::newRow("array section stays a variable")
        << "solver.c:42,arr(1:10:2)" << kTrace << "solver.c|42|||0:1:0|arr(1:10:2)";
    QTest::newRow("limits after an array section are a variable")
        << "solver.c:42,x,2:1:5" << kTrace << "solver.c|42|||0:1:0|x;2:1:5";
}

void tst_BreakpointText::read()
{
    QFETCH(QString, text);
    QFETCH(SimpleBreakpoint::Type, type);
    QFETCH(QString, expected);

    QString error;
    const std::unique_ptr<Breakpoint> point(Breakpoint::create(text, type, &error));
    QVERIFY2(point, qPrintable(error));
    QCOMPARE(error, QStringLiteral("no error"));
    const QString got = QStringList {point->getFile(),
                                     QString::number(point->getLine()),
                                     point->getFunction(),
                                     point->getCondition(),
                                     QStringLiteral("%1:%2:%3")
                                         .arg(point->startAfter())
                                         .arg(point->triggerEvery())
                                         .arg(point->stopAfter()),
                                     point->getVariables().join(QLatin1Char(';'))}
                            .join(QLatin1Char('|'));
    QCOMPARE(got, expected);
    QCOMPARE(point->getType(), type);
    QVERIFY(point->isEnabled());
    QVERIFY(!point->isPending());
    QCOMPARE(point->getLanguage(), LanguageAuto);
}

void tst_BreakpointText::refused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<SimpleBreakpoint::Type>("type");
    QTest::addColumn<QString>("error");

    QTest::newRow("empty") << "" << kBreak << "has too few arguments";
    QTest::newRow("commas only") << ",,," << kTrace << "has too few arguments";
    QTest::newRow("if without condition")
        << "solver.c:42 if " << kBreak << "if clause requires a condition";
    QTest::newRow("every below 1")
        << "solver.c:42,0:0:0" << kBreak
        << "illegal hit count limit 0 (must be >= 1) at position 2 in 0:0:0";
    QTest::newRow("start below 0")
        << "solver.c:42,-1:1:0" << kBreak
        << "illegal hit count limit -1 (must be >= 0) at position 1 in -1:1:0";
    // A negative last limit is a number, not "-" followed by digits.
    QTest::newRow("stop below 0")
        << "solver.c:42,1:1:-2" << kTrace
        << "illegal hit count limit -2 (must be >= 0) at position 3 in 1:1:-2";
    QTest::newRow("blanks around the limits are kept in the message")
        << "f.c:1, 1 : 0 : 0" << kBreak
        << "illegal hit count limit 0 (must be >= 1) at position 2 in  1 : 0 : 0";
    QTest::newRow("breakpoint with variables")
        << "solver.c:42,x" << kBreak << "variables can't be specified for a breakpoint";
    QTest::newRow("tracepoint without variables")
        << "solver.c:42" << kTrace << "variables for tracepoint missing";
    QTest::newRow("tracepoint with limits only")
        << "solver.c:42,2:1:5" << kTrace << "variables for tracepoint missing";
    QTest::newRow("number as variable")
        << "solver.c:42,5" << kTrace << "invalid variable identifier 5";
    QTest::newRow("negative number as variable")
        << "solver.c:42,x,-7" << kTrace << "invalid variable identifier -7";
    QTest::newRow("dash as variable")
        << "solver.c:42,-" << kTrace << "invalid variable identifier -";
    QTest::newRow("array section on a breakpoint")
        << "solver.c:42,arr(1:10:2)" << kBreak << "variables can't be specified for a breakpoint";
}

void tst_BreakpointText::refused()
{
    QFETCH(QString, text);
    QFETCH(SimpleBreakpoint::Type, type);
    QFETCH(QString, error);

    QString reason;
    const std::unique_ptr<Breakpoint> point(Breakpoint::create(text, type, &reason));
    QVERIFY(!point);
    QCOMPARE(reason, error);
}

void tst_BreakpointText::errorTextIsOptional()
{
    QVERIFY(!Breakpoint::create(QString(), SimpleBreakpoint::BREAKPOINT, nullptr));
    const std::unique_ptr<Breakpoint> point(
        Breakpoint::create(QStringLiteral("main"), SimpleBreakpoint::BREAKPOINT, nullptr));
    QVERIFY(point);
}

// A breakpoint from a text belongs to what the user focuses on.
void tst_BreakpointText::takesTheFocus()
{
    FakeBreakpointSession session;
    session.setFocus(session.addGroup(QStringLiteral("All"), CompactSet<int>(0)),
                     session.addProcess(0), FocusProcess);
    const std::unique_ptr<Breakpoint> point(
        Breakpoint::create(QStringLiteral("*0x4005d0"), SimpleBreakpoint::BREAKPOINT));
    QVERIFY(point->isProcessBreakpoint());
    QVERIFY(point->isValid());
    QCOMPARE(point->getAppliesToText(false), QStringLiteral("process 0"));
    QVERIFY(point->isAddressBp());
}

QTEST_GUILESS_MAIN(tst_BreakpointText)
#include "tst_breakpointtext.moc"
