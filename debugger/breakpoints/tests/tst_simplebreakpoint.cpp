// Descriptions of breakpoints, watchpoints and tracepoints: ids, limits,
// pins and the texts that name them.
#include "debugger/breakpoints/simplebreakpoint.h"

#include <QtTest>

#include <memory>

// Checks SimpleBreakpoint through its public getters, its text builders and the messages that
// dump() prints. Qt Test runs the private slots in turn, and a slot whose name ends in _data fills
// the table for the slot of the same name, which then runs once per row. Ids come from a counter
// that all tests in the process share, so they are compared with one another and not with fixed
// numbers. The display and logbook tables belong together, because the two texts rank name and
// function differently.
class tst_SimpleBreakpoint : public QObject
{
    Q_OBJECT

private slots:
    void idsAreNeverReused();
    void constructorsFillTheirKind();
    void limits_data();
    void limits();
    void displayText_data();
    void displayText();
    void logbookText_data();
    void logbookText();
    void dumpWritesEveryField();
};

void tst_SimpleBreakpoint::idsAreNeverReused()
{
    // Held by pointer so that the test can destroy it midway while the second breakpoint lives on.
    auto first = std::make_unique<SimpleBreakpoint>(QStringLiteral("a.c"), 1, QString(), QString(),
                                                    SimpleBreakpoint::BREAKPOINT);
    SimpleBreakpoint second(QStringLiteral("a.c"), 2, QString(), QString(),
                            SimpleBreakpoint::BREAKPOINT);
    const int firstId = first->getId();
    QVERIFY(firstId >= 1);
    // Ids are handed out consecutively from 1 upwards. The test relies on nothing else creating a
    // breakpoint between these two.
    QCOMPARE(second.getId(), firstId + 1);
    QCOMPARE(SimpleBreakpoint::getById(firstId), first.get());
    QCOMPARE(SimpleBreakpoint::getById(second.getId()), &second);

    // Destruction must take the breakpoint out of the lookup, or getById() would return a dangling
    // pointer. The freed id stays retired: if the first two got 1 and 2, the third gets 3 and not
    // 1 again.
    first.reset();
    QCOMPARE(SimpleBreakpoint::getById(firstId), nullptr);
    SimpleBreakpoint third(SimpleBreakpoint::TRACEPOINT, QStringLiteral("a.c"), 3);
    QCOMPARE(third.getId(), firstId + 2);
    // Zero lies below the first id, so it can stand for no breakpoint.
    QCOMPARE(SimpleBreakpoint::getById(0), nullptr);
}

void tst_SimpleBreakpoint::constructorsFillTheirKind()
{
    // The last argument is the pending flag. The watchpoint below is built without one and must
    // come out as not pending.
    const SimpleBreakpoint breakpoint(QStringLiteral("a.c"), 4, QStringLiteral("solve"),
                                      LanguageFortran, QStringLiteral("i > 1"), true);
    QCOMPARE(breakpoint.getType(), SimpleBreakpoint::BREAKPOINT);
    QCOMPARE(breakpoint.getLanguage(), LanguageFortran);
    QCOMPARE(breakpoint.getCondition(), QStringLiteral("i > 1"));
    QVERIFY(breakpoint.isPending());

    const SimpleBreakpoint watchpoint(SimpleBreakpoint::WRITE_ONLY, QStringLiteral("x[2]"),
                                      QStringLiteral("solve"), LanguageC);
    QCOMPARE(watchpoint.getType(), SimpleBreakpoint::WATCHPOINT);
    QCOMPARE(watchpoint.getCondition(), QStringLiteral("x[2]"));
    QCOMPARE(watchpoint.getScope(), QStringLiteral("solve"));
    QCOMPARE(watchpoint.getFile(), QString());
    QCOMPARE(watchpoint.getLine(), 0);
    QCOMPARE(watchpoint.getWatchpointType(), SimpleBreakpoint::WRITE_ONLY);
    QVERIFY(!watchpoint.isPending());

    // The braced list of variables selects the tracepoint constructor, so no type argument is
    // passed.
    const SimpleBreakpoint tracepoint(QStringLiteral("a.c"), 5, QString(),
                                      {QStringLiteral("x"), QStringLiteral("y")}, LanguageC,
                                      QString());
    QCOMPARE(tracepoint.getType(), SimpleBreakpoint::TRACEPOINT);
    QCOMPARE(tracepoint.getVariables(), (QStringList {"x", "y"}));
    // Every kind starts as a read-and-write watchpoint would, in software.
    QCOMPARE(tracepoint.getWatchpointType(), SimpleBreakpoint::READ_WRITE);
    QVERIFY(!tracepoint.isHardwareWatchpoint());
    QVERIFY(!tracepoint.isFailSilently());
}

// A start of 0, a trigger on 1 and a stop of 0 together mean no limit. The last three rows move
// one of these values each, so a failing row points at the value that was overlooked.
void tst_SimpleBreakpoint::limits_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<int>("startAfter");
    QTest::addColumn<int>("triggerEvery");
    QTest::addColumn<int>("stopAfter");
    QTest::addColumn<bool>("limited");
    QTest::addColumn<bool>("conditional");
    QTest::newRow("none") << "" << 0 << 1 << 0 << false << false;
    // A condition alone makes a breakpoint conditional but not limited. The rows below show the
    // reverse: a limit makes it conditional even when the condition is empty.
    QTest::newRow("condition only") << "i > 3" << 0 << 1 << 0 << false << true;
    QTest::newRow("start after") << "" << 2 << 1 << 0 << true << true;
    QTest::newRow("every other") << "" << 0 << 2 << 0 << true << true;
    QTest::newRow("stop after") << "" << 0 << 1 << 5 << true << true;
}

void tst_SimpleBreakpoint::limits()
{
    QFETCH(QString, condition);
    QFETCH(int, startAfter);
    QFETCH(int, triggerEvery);
    QFETCH(int, stopAfter);
    SimpleBreakpoint breakpoint(QStringLiteral("a.c"), 3, QString(), condition,
                                SimpleBreakpoint::BREAKPOINT);
    // The defaults are checked before the setter runs, since the first two rows pass the same
    // values and could not reveal a wrong default.
    QCOMPARE(breakpoint.startAfter(), 0);
    QCOMPARE(breakpoint.triggerEvery(), 1);
    QCOMPARE(breakpoint.stopAfter(), 0);
    breakpoint.setHitCountLimit(startAfter, triggerEvery, stopAfter);
    QCOMPARE(breakpoint.startAfter(), startAfter);
    QCOMPARE(breakpoint.triggerEvery(), triggerEvery);
    QCOMPARE(breakpoint.stopAfter(), stopAfter);
    QTEST(breakpoint.isHitCountLimited(), "limited");
    QTEST(breakpoint.isConditional(), "conditional");
}

void tst_SimpleBreakpoint::displayText_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    const QString path = QStringLiteral("/src/app/solver.c");
    // With both parts known, the function leads and the place follows in brackets, the file cut
    // down to its last component.
    QTest::newRow("function and file") << path << 42 << "solve"
                                       << ""
                                       << "solve (solver.c:42)";
    QTest::newRow("file only") << path << 42 << ""
                               << ""
                               << "solver.c:42";
    QTest::newRow("function only") << "" << 0 << "solve"
                                   << ""
                                   << "solve";
    // Without a file the line is dropped too, so the text is empty and not ":0".
    QTest::newRow("nothing") << "" << 0 << ""
                             << ""
                             << "";
    QTest::newRow("the name wins") << path << 42 << "solve"
                                   << "trace A"
                                   << "trace A";
    // The host prefix disappears with the directories, as everything up to the last slash is cut.
    QTest::newRow("remote path") << "host:/src/solver.c" << 7 << ""
                                 << ""
                                 << "solver.c:7";
    // Guards against building the text with chained arg() calls: once "f%1" is inserted, the next
    // call would take its %1 for a placeholder and put the file name there.
    QTest::newRow("a percent sign is not a placeholder") << "/src/%2.c" << 3 << "f%1"
                                                         << ""
                                                         << "f%1 (%2.c:3)";
}

void tst_SimpleBreakpoint::displayText()
{
    QFETCH(QString, file);
    QFETCH(int, line);
    QFETCH(QString, function);
    QFETCH(QString, name);
    SimpleBreakpoint breakpoint(file, line, function, QString(), SimpleBreakpoint::BREAKPOINT);
    // Most rows set an empty name, which must count as having no name and not blank the text.
    breakpoint.setBreakpointName(name);
    QTEST(breakpoint.getDisplayText(), "expected");
}

void tst_SimpleBreakpoint::logbookText_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // The reverse of getDisplayText(): here the function beats the name, and the name is used only
    // when the function is empty.
    QTest::newRow("the function before the name") << "/src/solver.c"
                                                  << "solve"
                                                  << "trace A"
                                                  << "solve";
    QTest::newRow("the name before the place") << "/src/solver.c"
                                               << ""
                                               << "trace A"
                                               << "trace A";
    QTest::newRow("the place") << "/src/solver.c"
                               << ""
                               << ""
                               << "solver.c:42";
    QTest::newRow("nothing") << ""
                             << ""
                             << ""
                             << "";
}

void tst_SimpleBreakpoint::logbookText()
{
    QFETCH(QString, file);
    QFETCH(QString, function);
    QFETCH(QString, name);
    // The line is fixed at 42, which is where the 42 in the expected "solver.c:42" comes from. The
    // row without a file shows that this line alone yields no text.
    SimpleBreakpoint tracepoint(file, 42, function, {QStringLiteral("x")}, LanguageAuto, QString());
    tracepoint.setBreakpointName(name);
    QTEST(tracepoint.getLogbookText(), "expected");
}

void tst_SimpleBreakpoint::dumpWritesEveryField()
{
    SimpleBreakpoint watchpoint(SimpleBreakpoint::READ_ONLY, QStringLiteral("v"),
                                QStringLiteral("f"), LanguageC);
    // The id depends on how many breakpoints earlier tests made, so the expected line is put
    // together at run time.
    const QByteArray id = "front end id (breakpointId): " + QByteArray::number(watchpoint.getId());
    // ignoreMessage() has to be called before the message is printed. It also makes the test fail
    // if an announced message never arrives, which is what turns this list into a check of dump().
    for (const QByteArray &line :
         {QByteArray("file: "), QByteArray("line: 0"), QByteArray("function: f"), id,
          QByteArray("pending: no"), QByteArray("language: c"), QByteArray("condition: v"),
          QByteArray("name: "), QByteArray("watchpoint type: r"),
          QByteArray("hardware watchpoint: no")})
        QTest::ignoreMessage(QtDebugMsg, line.constData());
    watchpoint.dump();
}

// Runs the tests on a QCoreApplication, so no display is needed. The moc include that follows is
// required because a Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(tst_SimpleBreakpoint)
#include "tst_simplebreakpoint.moc"
