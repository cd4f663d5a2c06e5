#include "debugger/breakpoints/breakpointmodel.h"
#include "testing/fakebreakpointsession.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

class tst_BreakpointModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void addGivesIdsAndOwnership();
    void lookups();
    void removeBreakpoint_data();
    void removeBreakpoint();
    void removeUnknownBreakpoint();
    void breakpointsOfAGroup();
    void addValidBreakpoint_data();
    void addValidBreakpoint();
    void sessionFileCounts();
};

// Runs before anything here asks for the model.
void tst_BreakpointModel::initTestCase()
{
    QVERIFY(!BreakpointModel::hasInstance());
    BreakpointModel *model = BreakpointModel::getInstance();
    QVERIFY(BreakpointModel::hasInstance());
    QCOMPARE(BreakpointModel::getInstance(), model);
}

void tst_BreakpointModel::cleanup()
{
    BreakpointModel *model = BreakpointModel::getInstance();
    const QList<Breakpoint *> all = model->getAllBreakpoints();
    for (Breakpoint *breakpoint : all)
        model->removeBreakpoint(breakpoint, false, true);
}

void tst_BreakpointModel::addGivesIdsAndOwnership()
{
    BreakpointModel *model = BreakpointModel::getInstance();
    QSignalSpy added(model, &BreakpointModel::breakpointAdded);
    auto *first = new Breakpoint(QStringLiteral("a.c"), 3, QString(), QString(),
                                 SimpleBreakpoint::BREAKPOINT);
    auto *second = new Breakpoint(QStringLiteral("a.c"), 4, QString(), QString(),
                                  SimpleBreakpoint::TRACEPOINT);
    model->addBreakpoint(first);
    model->addBreakpoint(second);
    model->addBreakpoint(first);
    QCOMPARE(added.size(), 2);
    QVERIFY(first->getId() > 0);
    QCOMPARE(second->getId(), first->getId() + 1);
    QCOMPARE(first->parent(), model);
    QCOMPARE(first->getEditedSourceLine(), 0);
    first->setEditedSourceLine(9);
    QCOMPARE(first->getEditedSourceLine(), 9);
    QCOMPARE(first->getLine(), 3);
}

void tst_BreakpointModel::lookups()
{
    BreakpointModel *model = BreakpointModel::getInstance();
    auto *a3 = new Breakpoint(QStringLiteral("/src/a.c"), 3, QString(), QString(),
                              SimpleBreakpoint::BREAKPOINT);
    auto *a3trace = new Breakpoint(QStringLiteral("/src/a.c"), 3, QString(), QString(),
                                   SimpleBreakpoint::TRACEPOINT);
    auto *b3 = new Breakpoint(QStringLiteral("/src/b.c"), 3, QString(), QString(),
                              SimpleBreakpoint::BREAKPOINT);
    model->addBreakpoint(a3);
    model->addBreakpoint(a3trace);
    model->addBreakpoint(b3);
    QCOMPARE(model->getAllBreakpointsIn(QStringLiteral("/src//a.c"), 3, SimpleBreakpoint::BREAKPOINT),
             QList<Breakpoint *>{a3});
    QCOMPARE(model->getAllBreakpointsIn(QStringLiteral("/src/a.c"), 3, SimpleBreakpoint::TRACEPOINT),
             QList<Breakpoint *>{a3trace});
    QVERIFY(model->getAllBreakpointsIn(QStringLiteral("/src/a.c"), 4, SimpleBreakpoint::BREAKPOINT)
                .isEmpty());
    QCOMPARE(model->getAllBreakpointsInFile(QStringLiteral("/src/a.c")),
             (QList<Breakpoint *>{a3, a3trace}));
}

void tst_BreakpointModel::removeBreakpoint_data()
{
    QTest::addColumn<bool>("fromProcesses");
    QTest::addColumn<bool>("deleteIt");
    QTest::newRow("only from the model") << false << false;
    QTest::newRow("from processes") << true << false;
    QTest::newRow("and delete") << true << true;
}

void tst_BreakpointModel::removeBreakpoint()
{
    QFETCH(bool, fromProcesses);
    QFETCH(bool, deleteIt);
    BreakpointModel *model = BreakpointModel::getInstance();
    FakeBreakpointSession session;
    session.setFocus(session.addGroup(QStringLiteral("All"), CompactSet<int>(0)), nullptr,
                     FocusGroup);
    auto *breakpoint = new Breakpoint(QStringLiteral("a.c"), 3, QString(), QString(),
                                      SimpleBreakpoint::BREAKPOINT);
    model->addBreakpoint(breakpoint);
    breakpoint->add(false);
    session.commands.clear();
    QPointer<Breakpoint> guard = breakpoint;
    QSignalSpy removed(model, &BreakpointModel::breakpointRemoved);
    model->removeBreakpoint(breakpoint, fromProcesses, deleteIt);
    QCOMPARE(removed.size(), 1);
    QCOMPARE(session.commands.size(), fromProcesses ? 1 : 0);
    QVERIFY(!model->contains(breakpoint));
    QCOMPARE(guard.isNull(), deleteIt);
    delete guard.data();
}

void tst_BreakpointModel::removeUnknownBreakpoint()
{
    BreakpointModel *model = BreakpointModel::getInstance();
    QSignalSpy removed(model, &BreakpointModel::breakpointRemoved);
    model->removeBreakpoint(nullptr, true, true);
    auto *stranger = new Breakpoint(QStringLiteral("a.c"), 3, QString(), QString(),
                                    SimpleBreakpoint::BREAKPOINT);
    QPointer<Breakpoint> guard = stranger;
    model->removeBreakpoint(stranger, false, true);
    QCOMPARE(removed.size(), 0);
    QVERIFY(guard.isNull());
}

void tst_BreakpointModel::breakpointsOfAGroup()
{
    BreakpointModel *model = BreakpointModel::getInstance();
    FakeBreakpointSession session;
    VProcessGroup *group = session.addGroup(QStringLiteral("G"), CompactSet<int>(0));
    auto *first = new Breakpoint(QStringLiteral("a.c"), 1, QString(), QString(),
                                 SimpleBreakpoint::BREAKPOINT);
    auto *other = new Breakpoint(QStringLiteral("a.c"), 2, QString(), QString(),
                                 SimpleBreakpoint::BREAKPOINT);
    auto *second = new Breakpoint(QStringLiteral("a.c"), 3, QString(), QString(),
                                  SimpleBreakpoint::TRACEPOINT);
    first->expandToGroupBreakpoint(group);
    second->expandToGroupBreakpoint(group);
    model->addBreakpoint(first);
    model->addBreakpoint(other);
    model->addBreakpoint(second);
    QCOMPARE(model->getBreakpointsFor(group), (QList<Breakpoint *>{first, second}));
    QVERIFY(model->getBreakpointsFor(nullptr).isEmpty());
}

void tst_BreakpointModel::addValidBreakpoint_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("count");
    // The model holds a disabled tracepoint at a.c:5 logging x.
    QTest::newRow("equal enables it") << "a.c" << 5 << "" << QStringList{"x"} << true << 1;
    QTest::newRow("other variables") << "a.c" << 5 << "" << QStringList{"y"} << true << 2;
    QTest::newRow("other line") << "a.c" << 6 << "" << QStringList{"x"} << true << 2;
    QTest::newRow("no line") << "a.c" << 0 << "" << QStringList{"x"} << false << 1;
    QTest::newRow("no file") << "" << 5 << "" << QStringList{"x"} << false << 1;
    QTest::newRow("function only") << "" << 0 << "main" << QStringList{"x"} << true << 2;
}

void tst_BreakpointModel::addValidBreakpoint()
{
    QFETCH(QString, file);
    QFETCH(int, line);
    QFETCH(QString, function);
    QFETCH(QStringList, variables);
    QFETCH(bool, accepted);
    QFETCH(int, count);
    BreakpointModel *model = BreakpointModel::getInstance();
    QVERIFY(!model->addValidBreakpoint(nullptr));
    Breakpoint *existing = Breakpoint::createTracepoint(QStringLiteral("a.c"), 5, QString(),
                                                        {QStringLiteral("x")}, false);
    QVERIFY(model->addValidBreakpoint(existing));
    QSignalSpy added(model, &BreakpointModel::breakpointAdded);
    QPointer<Breakpoint> point(
        Breakpoint::createTracepoint(file, line, function, variables, true));
    QCOMPARE(model->addValidBreakpoint(point), accepted);
    QCOMPARE(model->getAllBreakpoints().size(), count);
    QCOMPARE(added.size(), count - 1);
    // Refused or equal points are gone; an equal one enables its twin.
    QCOMPARE(point.isNull(), count == 1);
    QCOMPARE(existing->isEnabled(), accepted && count == 1);
}

void tst_BreakpointModel::sessionFileCounts()
{
    BreakpointModel *model = BreakpointModel::getInstance();
    const int breakpoints = model->numBreakpointsAddedFromSessionFile();
    const int tracepoints = model->numTracepointsAddedFromSessionFile();
    const int watchpoints = model->numWatchpointsAddedFromSessionFile();
    model->countAddedFromSessionFile(SimpleBreakpoint::TRACEPOINT);
    model->countAddedFromSessionFile(SimpleBreakpoint::BREAKPOINT);
    model->countAddedFromSessionFile(SimpleBreakpoint::TRACEPOINT);
    QCOMPARE(model->numBreakpointsAddedFromSessionFile(), breakpoints + 1);
    QCOMPARE(model->numTracepointsAddedFromSessionFile(), tracepoints + 2);
    QCOMPARE(model->numWatchpointsAddedFromSessionFile(), watchpoints);
    model->countAddedFromSessionFile(SimpleBreakpoint::WATCHPOINT);
    QCOMPARE(model->numWatchpointsAddedFromSessionFile(), watchpoints + 1);
    // Counted, not kept: the model's list is not touched.
    QVERIFY(model->getAllBreakpoints().isEmpty());
}

QTEST_GUILESS_MAIN(tst_BreakpointModel)
#include "tst_breakpointmodel.moc"
