#include "debugger/breakpoints/breakpointmodel.h"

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
    void conditional_data();
    void conditional();
    void addGivesIdsAndOwnership();
    void lookups();
    void removeBreakpoint_data();
    void removeBreakpoint();
    void removeUnknownBreakpoint();
    void noFocusMeansNotCurrent();
    void addAndRemoveWithLog_data();
    void addAndRemoveWithLog();
    void disabledIsNotAdded();
    void breakpointsOfAGroup();
    void createdForTheFocus();
    void hitCountLimit();
    void addValidBreakpoint_data();
    void addValidBreakpoint();
    void sessionFileCounts();
};

namespace {

// Says every breakpoint applies to "group G".
class GroupFocus : public BreakpointFocus
{
public:
    bool isCurrent(const Breakpoint &) const override { return true; }
    QString appliesToText(const Breakpoint &, bool) const override
    {
        return QStringLiteral("group G");
    }
};

// Focuses thread 4 of no particular process.
class ThreadFocus : public GroupFocus
{
public:
    int currentThreadDisplayId() const override { return 4; }
};

} // namespace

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

void tst_BreakpointModel::conditional_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<int>("startAfter");
    QTest::addColumn<int>("triggerEvery");
    QTest::addColumn<int>("stopAfter");
    QTest::addColumn<bool>("conditional");
    QTest::newRow("plain") << "" << 0 << 1 << 0 << false;
    QTest::newRow("condition") << "i > 3" << 0 << 1 << 0 << true;
    QTest::newRow("start after") << "" << 2 << 1 << 0 << true;
    QTest::newRow("every other") << "" << 0 << 2 << 0 << true;
    QTest::newRow("stop after") << "" << 0 << 1 << 5 << true;
}

void tst_BreakpointModel::conditional()
{
    QFETCH(QString, condition);
    QFETCH(int, startAfter);
    QFETCH(int, triggerEvery);
    QFETCH(int, stopAfter);
    QFETCH(bool, conditional);
    SimpleBreakpoint breakpoint(SimpleBreakpoint::BREAKPOINT, QStringLiteral("a.c"), 3);
    breakpoint.setCondition(condition);
    breakpoint.setStartAfter(startAfter);
    breakpoint.setTriggerEvery(triggerEvery);
    breakpoint.setStopAfter(stopAfter);
    QCOMPARE(breakpoint.isConditional(), conditional);
}

void tst_BreakpointModel::addGivesIdsAndOwnership()
{
    BreakpointModel *model = BreakpointModel::getInstance();
    QSignalSpy added(model, &BreakpointModel::breakpointAdded);
    auto *first = new Breakpoint(SimpleBreakpoint::BREAKPOINT, QStringLiteral("a.c"), 3);
    auto *second = new Breakpoint(SimpleBreakpoint::TRACEPOINT, QStringLiteral("a.c"), 4);
    model->addBreakpoint(first);
    model->addBreakpoint(second);
    model->addBreakpoint(first);
    QCOMPARE(added.size(), 2);
    QVERIFY(first->getId() > 0);
    QCOMPARE(second->getId(), first->getId() + 1);
    QCOMPARE(first->parent(), model);
    QCOMPARE(first->getEditedSourceLine(), -1);
    first->setEditedSourceLine(9);
    QCOMPARE(first->getEditedSourceLine(), 9);
    QCOMPARE(first->getLine(), 3);
}

void tst_BreakpointModel::lookups()
{
    BreakpointModel *model = BreakpointModel::getInstance();
    auto *a3 = new Breakpoint(SimpleBreakpoint::BREAKPOINT, QStringLiteral("/src/a.c"), 3);
    auto *a3trace = new Breakpoint(SimpleBreakpoint::TRACEPOINT, QStringLiteral("/src/a.c"), 3);
    auto *b3 = new Breakpoint(SimpleBreakpoint::BREAKPOINT, QStringLiteral("/src/b.c"), 3);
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
    auto *breakpoint = new Breakpoint(SimpleBreakpoint::BREAKPOINT, QStringLiteral("a.c"), 3);
    model->addBreakpoint(breakpoint);
    QPointer<Breakpoint> guard = breakpoint;
    QSignalSpy removed(model, &BreakpointModel::breakpointRemoved);
    QSignalSpy processes(breakpoint, &Breakpoint::removalFromProcessesRequested);
    model->removeBreakpoint(breakpoint, fromProcesses, deleteIt);
    QCOMPARE(removed.size(), 1);
    QCOMPARE(processes.size(), fromProcesses ? 1 : 0);
    QVERIFY(!model->contains(breakpoint));
    QCOMPARE(guard.isNull(), deleteIt);
    delete guard.data();
}

void tst_BreakpointModel::removeUnknownBreakpoint()
{
    BreakpointModel *model = BreakpointModel::getInstance();
    QSignalSpy removed(model, &BreakpointModel::breakpointRemoved);
    model->removeBreakpoint(nullptr, true, true);
    auto *stranger = new Breakpoint(SimpleBreakpoint::BREAKPOINT, QStringLiteral("a.c"), 3);
    QPointer<Breakpoint> guard = stranger;
    model->removeBreakpoint(stranger, false, true);
    QCOMPARE(removed.size(), 0);
    QVERIFY(guard.isNull());
}

void tst_BreakpointModel::noFocusMeansNotCurrent()
{
    Breakpoint breakpoint(SimpleBreakpoint::BREAKPOINT, QStringLiteral("a.c"), 3);
    QVERIFY(!breakpoint.isCurrent());
    QVERIFY(breakpoint.getAppliesToText(true).isEmpty());
}

void tst_BreakpointModel::addAndRemoveWithLog_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("added");
    QTest::addColumn<QString>("removed");
    QTest::newRow("breakpoint") << int(SimpleBreakpoint::BREAKPOINT)
                                << "Add breakpoint for group G" << "Remove breakpoint for group G";
    QTest::newRow("tracepoint") << int(SimpleBreakpoint::TRACEPOINT)
                                << "Add tracepoint for group G \nVars: x, y"
                                << "Remove tracepoint for group G \nVars: x, y";
    QTest::newRow("watchpoint") << int(SimpleBreakpoint::WATCHPOINT)
                                << "Add watchpoint for group G" << "Remove watchpoint for group G";
}

void tst_BreakpointModel::addAndRemoveWithLog()
{
    QFETCH(int, type);
    GroupFocus focus;
    BreakpointModel::getInstance()->setFocus(&focus);
    Breakpoint breakpoint(SimpleBreakpoint::Type(type), QStringLiteral("a.c"), 3);
    breakpoint.setVariables({QStringLiteral("x"), QStringLiteral("y")});
    QSignalSpy logged(&breakpoint, &Breakpoint::logbookEntry);
    QSignalSpy added(&breakpoint, &Breakpoint::additionRequested);
    QSignalSpy removed(&breakpoint, &Breakpoint::removalFromProcessesRequested);
    breakpoint.add(false);
    breakpoint.remove(false);
    QCOMPARE(logged.count(), 0);
    breakpoint.add(true);
    breakpoint.remove(true);
    BreakpointModel::getInstance()->setFocus(nullptr);
    QCOMPARE(added.count(), 2);
    QCOMPARE(removed.count(), 2);
    QCOMPARE(logged.count(), 2);
    QTEST(logged.at(0).at(0).toString(), "added");
    QTEST(logged.at(1).at(0).toString(), "removed");
}

void tst_BreakpointModel::disabledIsNotAdded()
{
    Breakpoint breakpoint(SimpleBreakpoint::BREAKPOINT, QStringLiteral("a.c"), 3);
    breakpoint.setEnabled(false);
    QSignalSpy added(&breakpoint, &Breakpoint::additionRequested);
    QSignalSpy logged(&breakpoint, &Breakpoint::logbookEntry);
    breakpoint.add(true);
    QCOMPARE(added.count(), 0);
    QCOMPARE(logged.count(), 0);
}

void tst_BreakpointModel::breakpointsOfAGroup()
{
    BreakpointModel *model = BreakpointModel::getInstance();
    // Only the address of a group matters here.
    auto *group = reinterpret_cast<VProcessGroup *>(&model);
    auto *first = new Breakpoint(SimpleBreakpoint::BREAKPOINT, QStringLiteral("a.c"), 1);
    auto *other = new Breakpoint(SimpleBreakpoint::BREAKPOINT, QStringLiteral("a.c"), 2);
    auto *second = new Breakpoint(SimpleBreakpoint::TRACEPOINT, QStringLiteral("a.c"), 3);
    first->setGroup(group);
    second->setGroup(group);
    model->addBreakpoint(first);
    model->addBreakpoint(other);
    model->addBreakpoint(second);
    QCOMPARE(model->getBreakpointsFor(group), (QList<Breakpoint *>{first, second}));
    QVERIFY(model->getBreakpointsFor(nullptr).isEmpty());
}


void tst_BreakpointModel::createdForTheFocus()
{
    BreakpointModel *model = BreakpointModel::getInstance();
    std::unique_ptr<Breakpoint> whole(Breakpoint::createBreakpoint(
        QStringLiteral("a.c"), 7, QString(), LanguageTag(0), false, false));
    QCOMPARE(whole->getType(), SimpleBreakpoint::BREAKPOINT);
    QCOMPARE(whole->getFile(), QStringLiteral("a.c"));
    QCOMPARE(whole->getLine(), 7);
    QVERIFY(!whole->isEnabled());
    QVERIFY(!whole->isThreadBreakpoint());
    QVERIFY(!model->contains(whole.get()));

    ThreadFocus focus;
    model->setFocus(&focus);
    std::unique_ptr<Breakpoint> trace(Breakpoint::createTracepoint(
        QStringLiteral("b.c"), 3, QString(), {QStringLiteral("x"), QStringLiteral("y")}, true));
    model->setFocus(nullptr);
    QCOMPARE(trace->getType(), SimpleBreakpoint::TRACEPOINT);
    QCOMPARE(trace->getVariables(), (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
    QCOMPARE(trace->getThreadDisplayId(), 4);
    QCOMPARE(trace->getGroup(), nullptr);
    QVERIFY(trace->isEnabled());
}

void tst_BreakpointModel::hitCountLimit()
{
    SimpleBreakpoint point(SimpleBreakpoint::TRACEPOINT, QStringLiteral("a.c"), 3);
    point.setHitCountLimit(point.startAfter(), point.triggerEvery(), 20);
    QCOMPARE(point.startAfter(), 0);
    QCOMPARE(point.triggerEvery(), 1);
    QCOMPARE(point.stopAfter(), 20);
    point.setHitCountLimit(2, 3, 0);
    QCOMPARE(point.startAfter(), 2);
    QCOMPARE(point.triggerEvery(), 3);
    QCOMPARE(point.stopAfter(), 0);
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
