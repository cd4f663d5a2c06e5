// The breakpoint model over a session of four ranks on the scripted back
// end: adding, matching, removing, lookups, relayed changes, the pause
// question and processes joining.

#include "debugger/breakpoints/breakpointmodel.h"

#include "modelsession.h"
#include "debugger/session/vprocessgroup.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Records the question and answers it as told.
class RecordingQuestion : public BreakpointPauseQuestion
{
public:
    QString rankText(const CompactSet<int> &ranks) const override
    {
        return QStringLiteral("Ranks ") + ranks.toString(false);
    }
    bool askToPause(const QString &title, const QString &text) override
    {
        asked << title + QLatin1Char('|') + text;
        return pressPause;
    }
    void pause(const CompactSet<int> &ranks) override { paused << ranks.toString(false); }

    bool pressPause = false;
    QStringList asked;
    QStringList paused;
};

Breakpoint *lineBreakpoint(const QString &file, int line, const QString &scope,
                           bool enabled = true)
{
    return Breakpoint::createBreakpoint(file, line, QString(), QString(), scope, LanguageAuto,
                                        false, enabled);
}

Breakpoint *tracepoint(const QString &file, int line, const QString &scope,
                       const QStringList &variables = {QStringLiteral("x")})
{
    return Breakpoint::createTracepoint(file, line, QString(), variables, scope, QString(),
                                        LanguageAuto, true);
}

Breakpoint *watchpoint(const QString &expression, const QString &scope)
{
    return Breakpoint::createWatchpoint(SimpleBreakpoint::READ_WRITE, expression, scope,
                                        QStringLiteral("main"), LanguageAuto, true);
}

} // namespace

class tst_BreakpointModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void instance();
    void addSetsAndRelays();
    void addValidBreakpoint_data();
    void addValidBreakpoint();
    void addOrFindBreakpoint();
    void removeSeesTheBreakpoint_data();
    void removeSeesTheBreakpoint();
    void clearByKind_data();
    void clearByKind();
    void lookups();
    void scopedLookups();
    void displayText();
    void pauseQuestion_data();
    void pauseQuestion();
    void pauseQuestionWithoutHook();
    void numProcsChanged_data();
    void numProcsChanged();
    void fileSaved();
    void destroyedWhileHeld();
    void deletesWhatItHolds();

private:
    std::unique_ptr<ModelSession> m;
};

void tst_BreakpointModel::init()
{
    m = std::make_unique<ModelSession>();
    m->fixture->backend.clearSent();
}

void tst_BreakpointModel::cleanup()
{
    m.reset();
}

void tst_BreakpointModel::instance()
{
    QCOMPARE(BreakpointModel::getInstance(), m->model.get());
    QVERIFY(BreakpointModel::hasInstance());
    m->model.reset();
    QVERIFY(!BreakpointModel::hasInstance());
    QCOMPARE(BreakpointModel::getInstance(), nullptr);
}

// Adding sets the breakpoint on its ranks and relays every change with the
// breakpoint concerned.
void tst_BreakpointModel::addSetsAndRelays()
{
    QSignalSpy added(m->model.get(), &BreakpointModel::breakpointAdded);
    QSignalSpy condition(m->model.get(), &BreakpointModel::breakpointConditionChanged);
    QSignalSpy scope(m->model.get(), &BreakpointModel::breakpointScopeChanged);
    QSignalSpy location(m->model.get(), &BreakpointModel::breakpointLocationChanged);
    QSignalSpy toggled(m->model.get(), &BreakpointModel::breakpointToggled);
    QSignalSpy changed(m->model.get(), &BreakpointModel::breakpointChanged);
    QSignalSpy variables(m->model.get(), &BreakpointModel::breakpointVariablesChanged);

    Breakpoint *point = tracepoint(QStringLiteral("/src/a.c"), 5, QStringLiteral("Workers"));
    m->model->addBreakpoint(point, true);
    QCOMPARE(added.size(), 1);
    QCOMPARE(added.at(0).at(0).value<Breakpoint *>(), point);
    QCOMPARE(m->model->getBreakpoint(point->getId()), point);
    QCOMPARE(m->model->getBreakpoints(), QList<Breakpoint *> {point});
    QCOMPARE(point->addedToRanks(), ranks("1-3"));
    QCOMPARE(m->fixture->backend.sentNamed(QStringLiteral("add tracepoint")).size(), 1);

    point->setCondition(QStringLiteral("i > 2"));
    point->expandToGroupBreakpoint(m->all.get());
    point->setFilenameAndActualLine(QStringLiteral("/src/a.c"), 6);
    point->setEnabled(false);
    point->setVariables({QStringLiteral("y")});
    QCOMPARE(condition.size(), 1);
    QCOMPARE(scope.size(), 1);
    QCOMPARE(location.size(), 1);
    QCOMPARE(toggled.size(), 1);
    QCOMPARE(toggled.at(0).at(1).toBool(), false);
    QCOMPARE(variables.size(), 1);
    QCOMPARE(changed.size(), 5);
    for (const QSignalSpy *spy : {&condition, &scope, &location, &toggled, &changed, &variables})
        QCOMPARE(spy->at(0).at(0).value<Breakpoint *>(), point);
}

void tst_BreakpointModel::addValidBreakpoint_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("scope");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("count");
    // The model holds a disabled breakpoint at /src/a.c:5 for "Workers".
    QTest::newRow("matching enables the match") << "/src//a.c" << 5 << "Workers" << true << 1;
    QTest::newRow("other line") << "/src/a.c" << 6 << "Workers" << true << 2;
    QTest::newRow("other scope") << "/src/a.c" << 5 << "All" << true << 2;
    QTest::newRow("one process") << "/src/a.c" << 5 << "process 2" << true << 2;
    QTest::newRow("no such group") << "/src/a.c" << 5 << "Nobody" << false << 1;
    QTest::newRow("no such process") << "/src/a.c" << 5 << "process 9" << false << 1;
}

void tst_BreakpointModel::addValidBreakpoint()
{
    QFETCH(QString, file);
    QFETCH(int, line);
    QFETCH(QString, scope);
    QFETCH(bool, accepted);
    QFETCH(int, count);
    Breakpoint *existing = lineBreakpoint(QStringLiteral("/src/a.c"), 5, QStringLiteral("Workers"),
                                          false);
    QVERIFY(m->model->addValidBreakpoint(existing));
    QVERIFY(!m->model->addValidBreakpoint(nullptr));
    QSignalSpy added(m->model.get(), &BreakpointModel::breakpointAdded);
    QPointer<Breakpoint> candidate(lineBreakpoint(file, line, scope));
    QCOMPARE(m->model->addValidBreakpoint(candidate), accepted);
    QCOMPARE(m->model->getBreakpoints().size(), count);
    QCOMPARE(added.size(), count - 1);
    // Refused or matching candidates are gone; a match is enabled.
    QCOMPARE(candidate.isNull(), count == 1);
    QCOMPARE(existing->isEnabled(), accepted && count == 1);
}

void tst_BreakpointModel::addOrFindBreakpoint()
{
    Breakpoint *first = watchpoint(QStringLiteral("x"), QStringLiteral("All"));
    QCOMPARE(m->model->addOrFindBreakpoint(first), first);
    QCOMPARE(m->model->addOrFindBreakpoint(watchpoint(QStringLiteral("x"), QStringLiteral("All"))),
             first);
    Breakpoint *other = watchpoint(QStringLiteral("y"), QStringLiteral("All"));
    QCOMPARE(m->model->addOrFindBreakpoint(other), other);
    QCOMPARE(m->model->addOrFindBreakpoint(watchpoint(QStringLiteral("x"), QStringLiteral("None"))),
             nullptr);
    QCOMPARE(m->model->getBreakpoints(), (QList<Breakpoint *> {first, other}));
    QCOMPARE(m->model->findMatchingBreakpoint(nullptr), nullptr);
    // A match found after the condition moved the breakpoint elsewhere.
    first->setCondition(QStringLiteral("z"));
    std::unique_ptr<Breakpoint> probe(watchpoint(QStringLiteral("z"), QStringLiteral("All")));
    QCOMPARE(m->model->findMatchingBreakpoint(probe.get()), first);
    std::unique_ptr<Breakpoint> old(watchpoint(QStringLiteral("x"), QStringLiteral("All")));
    QCOMPARE(m->model->findMatchingBreakpoint(old.get()), nullptr);
}

void tst_BreakpointModel::removeSeesTheBreakpoint_data()
{
    QTest::addColumn<bool>("fromProcesses");
    QTest::addColumn<bool>("deleteIt");
    QTest::newRow("only from the model") << false << false;
    QTest::newRow("from the back ends") << true << false;
    QTest::newRow("and deleted") << true << true;
}

// A slot of breakpointRemoved still sees the breakpoint; its deletion
// follows the signal.
void tst_BreakpointModel::removeSeesTheBreakpoint()
{
    QFETCH(bool, fromProcesses);
    QFETCH(bool, deleteIt);
    Breakpoint *point = lineBreakpoint(QStringLiteral("a.c"), 3, QStringLiteral("All"));
    m->model->addBreakpoint(point, true);
    const int id = point->getId();
    QPointer<Breakpoint> guard(point);
    m->fixture->backend.clearSent();
    QString seen;
    connect(m->model.get(), &BreakpointModel::breakpointRemoved, this, [&](Breakpoint *removed) {
        seen = guard ? removed->getFile() : QStringLiteral("gone");
        QVERIFY(!m->model->getBreakpoints().contains(removed));
    });
    m->model->removeBreakpoint(point, fromProcesses, deleteIt);
    QCOMPARE(seen, QStringLiteral("a.c"));
    QCOMPARE(m->model->getBreakpoint(id), nullptr);
    QVERIFY(m->model->getBreakpoints().isEmpty());
    QCOMPARE(guard.isNull(), deleteIt);
    QCOMPARE(m->fixture->backend.sentNamed(QStringLiteral("delete breakpoint")).size(),
             fromProcesses ? 1 : 0);
    delete guard.data();
}

void tst_BreakpointModel::clearByKind_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("breakpoints") << int(SimpleBreakpoint::BREAKPOINT)
                                 << QStringList {"t.c", "w"};
    QTest::newRow("watchpoints") << int(SimpleBreakpoint::WATCHPOINT)
                                 << QStringList {"b.c", "t.c"};
    QTest::newRow("tracepoints") << int(SimpleBreakpoint::TRACEPOINT)
                                 << QStringList {"b.c", "w"};
    QTest::newRow("all") << int(SimpleBreakpoint::ALL) << QStringList {};
}

void tst_BreakpointModel::clearByKind()
{
    QFETCH(int, type);
    QFETCH(QStringList, left);
    m->model->addBreakpoint(lineBreakpoint(QStringLiteral("b.c"), 1, QStringLiteral("All")), true);
    m->model->addBreakpoint(tracepoint(QStringLiteral("t.c"), 1, QStringLiteral("All")), true);
    m->model->addBreakpoint(watchpoint(QStringLiteral("w"), QStringLiteral("All")), true);
    QSignalSpy removed(m->model.get(), &BreakpointModel::breakpointRemoved);
    m->model->clear(false, true, SimpleBreakpoint::Type(type));
    QStringList names;
    for (const Breakpoint *point : m->model->getBreakpoints())
        names << (point->getType() == SimpleBreakpoint::WATCHPOINT ? point->getCondition()
                                                                   : point->getFile());
    QCOMPARE(names, left);
    QCOMPARE(removed.size(), 3 - left.size());
}

void tst_BreakpointModel::lookups()
{
    Breakpoint *a3 = lineBreakpoint(QStringLiteral("/src/a.c"), 3, QStringLiteral("All"));
    Breakpoint *a3off = lineBreakpoint(QStringLiteral("/src/a.c"), 3, QStringLiteral("Workers"),
                                       false);
    Breakpoint *a3trace = tracepoint(QStringLiteral("/src/a.c"), 3, QStringLiteral("All"));
    Breakpoint *a4 = lineBreakpoint(QStringLiteral("/src/a.c"), 4, QStringLiteral("All"));
    Breakpoint *b3 = lineBreakpoint(QStringLiteral("/src/b.c"), 3, QStringLiteral("All"));
    for (Breakpoint *point : {a3, a3off, a3trace, a4, b3})
        m->model->addBreakpoint(point, false);
    const QString a = QStringLiteral("/src/./a.c");
    using List = QList<Breakpoint *>;
    QCOMPARE(m->model->getAllBreakpointsIn(a, 3, SimpleBreakpoint::BREAKPOINT), (List {a3, a3off}));
    QCOMPARE(m->model->getAllBreakpointsIn(a, 3, SimpleBreakpoint::ALL), (List {a3, a3off, a3trace}));
    QCOMPARE(m->model->getAllBreakpointsIn(a, -1, SimpleBreakpoint::TRACEPOINT), (List {a3trace}));
    QCOMPARE(m->model->getEnabledBreakpointsIn(a, 3), (List {a3, a3trace}));
    QCOMPARE(m->model->getEnabledBreakpointsIn(a, -1), (List {a3, a3trace, a4}));
    QCOMPARE(m->model->getAllBreakpointsInFile(a), (List {a3, a3off, a3trace, a4}));
    QCOMPARE(BreakpointModel::filterByType(m->model->getBreakpoints(), SimpleBreakpoint::TRACEPOINT),
             (List {a3trace}));
    QVERIFY(BreakpointModel::filterByType(m->model->getBreakpoints(), SimpleBreakpoint::ALL).isEmpty());
    QCOMPARE(m->model->getBreakpointsForAndIn(m->all.get(), a, 3, SimpleBreakpoint::BREAKPOINT),
             (List {a3}));
    QVERIFY(m->model->getBreakpointsForAndIn(m->workers.get(), a, 3, SimpleBreakpoint::BREAKPOINT)
                .isEmpty());
    QCOMPARE(m->model->getBreakpointsFor(m->workers.get()), (List {a3off}));
    QVERIFY(m->model->getBreakpointsFor(nullptr).isEmpty());
}

void tst_BreakpointModel::scopedLookups()
{
    VProcess *two = VProcess::getVProcessByRank(2);
    VProcess *three = VProcess::getVProcessByRank(3);
    QVERIFY(two && three);
    Breakpoint *group = lineBreakpoint(QStringLiteral("a.c"), 3, QStringLiteral("Workers"));
    Breakpoint *process = lineBreakpoint(QStringLiteral("a.c"), 3, QStringLiteral("process 2"));
    Breakpoint *thread = lineBreakpoint(QStringLiteral("a.c"), 3, QStringLiteral("thread 2.4"));
    Breakpoint *other = lineBreakpoint(QStringLiteral("a.c"), 3, QStringLiteral("process 3"));
    for (Breakpoint *point : {group, process, thread, other})
        m->model->addBreakpoint(point, false);
    using List = QList<Breakpoint *>;
    const auto four = TypesafeIndex<ThreadDisplayIdTag>(4);
    QCOMPARE(m->model->getProcessSpecificBreakpointsFor(two), (List {process, thread}));
    QCOMPARE(m->model->getBreakpointsApplyingTo(two), (List {group, process, thread}));
    QCOMPARE(m->model->getThreadSpecificBreakpointsFor(two, four), (List {thread}));
    QVERIFY(m->model->getThreadSpecificBreakpointsFor(three, four).isEmpty());
    QCOMPARE(m->model->getBreakpointsForAndIn(two, QStringLiteral("a.c"), 3,
                                            SimpleBreakpoint::BREAKPOINT),
             (List {process}));
    QCOMPARE(m->model->getBreakpointsForAndIn(two, four, QStringLiteral("a.c"), 3,
                                            SimpleBreakpoint::BREAKPOINT),
             (List {thread}));
    QVERIFY(m->model->getBreakpointsForAndIn(two, four, QStringLiteral("a.c"), 3,
                                           SimpleBreakpoint::TRACEPOINT)
                .isEmpty());
}

void tst_BreakpointModel::displayText()
{
    std::unique_ptr<Breakpoint> outside(
        lineBreakpoint(QStringLiteral("/src/solver.c"), 42, QStringLiteral("All")));
    QCOMPARE(m->model->getDisplayText(outside->getId()), QStringLiteral("solver.c:42"));
    const int gone = outside->getId();
    outside.reset();
    QCOMPARE(m->model->getDisplayText(gone), QString::number(gone));
}

void tst_BreakpointModel::pauseQuestion_data()
{
    QTest::addColumn<QString>("playing");
    QTest::addColumn<QString>("scope");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("pressPause");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QStringList>("paused");
    const QString breakpointText =
        QStringLiteral("Add Breakpoint|Ranks 2-3 must be paused before the breakpoint can be added.");
    QTest::newRow("two of the group play, paused")
        << "0,2-3" << "Workers" << int(SimpleBreakpoint::BREAKPOINT) << true
        << QStringList {breakpointText} << QStringList {"2-3"};
    QTest::newRow("ignored") << "2-3" << "Workers" << int(SimpleBreakpoint::BREAKPOINT) << false
                             << QStringList {breakpointText} << QStringList {};
    QTest::newRow("watchpoint on one process")
        << "1-3" << "process 1" << int(SimpleBreakpoint::WATCHPOINT) << true
        << QStringList {"Add Watchpoint|Ranks 1 must be paused before the watchpoint can be added."}
        << QStringList {"1"};
    QTest::newRow("tracepoint")
        << "3" << "All" << int(SimpleBreakpoint::TRACEPOINT) << false
        << QStringList {"Add Tracepoint|Ranks 3 must be paused before the tracepoint can be added."}
        << QStringList {};
    QTest::newRow("others play") << "0" << "Workers" << int(SimpleBreakpoint::BREAKPOINT) << true
                                 << QStringList {} << QStringList {};
    QTest::newRow("none plays") << "" << "All" << int(SimpleBreakpoint::BREAKPOINT) << true
                                << QStringList {} << QStringList {};
}

// The question names exactly the playing ranks the breakpoint was sent to;
// the breakpoint stays added whatever the answer.
void tst_BreakpointModel::pauseQuestion()
{
    QFETCH(QString, playing);
    QFETCH(QString, scope);
    QFETCH(int, type);
    QFETCH(bool, pressPause);
    RecordingQuestion question;
    question.pressPause = pressPause;
    m->model->setPauseQuestion(&question);
    VProcess::setRunning(ranks(playing), true);
    Breakpoint *point = nullptr;
    switch (type) {
    case SimpleBreakpoint::WATCHPOINT:
        point = watchpoint(QStringLiteral("x"), scope);
        break;
    case SimpleBreakpoint::TRACEPOINT:
        point = tracepoint(QStringLiteral("a.c"), 3, scope);
        break;
    default:
        point = lineBreakpoint(QStringLiteral("a.c"), 3, scope);
        break;
    }
    QVERIFY(m->model->addValidBreakpoint(point));
    QTEST(question.asked, "asked");
    QTEST(question.paused, "paused");
    QCOMPARE(m->model->getBreakpoints(), QList<Breakpoint *> {point});
    m->model->setPauseQuestion(nullptr);
}

void tst_BreakpointModel::pauseQuestionWithoutHook()
{
    VProcess::setRunning(ranks("0-3"), true);
    m->fixture->backend.clearSent();
    Breakpoint *point = lineBreakpoint(QStringLiteral("a.c"), 3, QStringLiteral("All"));
    m->model->addBreakpoint(point, true);
    QCOMPARE(m->model->getBreakpoints(), QList<Breakpoint *> {point});
    QVERIFY(m->fixture->backend.sentNamed(QStringLiteral("pause")).isEmpty());
}

void tst_BreakpointModel::numProcsChanged_data()
{
    QTest::addColumn<int>("oldCount");
    QTest::addColumn<QString>("processScope");
    QTest::addColumn<bool>("pending");
    QTest::newRow("session started") << 0 << "process 2" << false;
    QTest::newRow("from one process") << 1 << "All" << true;
    QTest::newRow("from two") << 2 << "process 2" << true;
}

// Processes that join get every breakpoint; a breakpoint of the only process
// of a one-process session becomes one of all processes.
void tst_BreakpointModel::numProcsChanged()
{
    QFETCH(int, oldCount);
    Breakpoint *process = lineBreakpoint(QStringLiteral("a.c"), 3, QStringLiteral("process 2"));
    Breakpoint *group = lineBreakpoint(QStringLiteral("a.c"), 4, QStringLiteral("Workers"));
    m->model->addBreakpoint(process, true);
    m->model->addBreakpoint(group, false);
    m->fixture->backend.clearSent();
    m->model->numProcsChanged(oldCount, 4);
    QTEST(process->getAppliesToText(false), "processScope");
    QTEST(process->isPending(), "pending");
    QTEST(group->isPending(), "pending");
    QCOMPARE(group->getAppliesToText(false), QStringLiteral("Workers"));
    if (oldCount == 0) {
        QVERIFY(m->fixture->backend.sent().isEmpty());
        return;
    }
    QCOMPARE(group->addedToRanks(), ranks("1-3"));
    QCOMPARE(process->addedToRanks(), oldCount == 1 ? ranks("0-3") : ranks("2"));
}

void tst_BreakpointModel::fileSaved()
{
    Breakpoint *here = lineBreakpoint(QStringLiteral("/src/a.c"), 3, QStringLiteral("All"));
    Breakpoint *spelledOtherwise =
        lineBreakpoint(QStringLiteral("/src//a.c"), 4, QStringLiteral("All"));
    m->model->addBreakpoint(here, false);
    m->model->addBreakpoint(spelledOtherwise, false);
    here->setEditedSourceLine(8);
    spelledOtherwise->setEditedSourceLine(9);
    m->model->onFileSaved(QStringLiteral("/src/a.c"));
    QCOMPARE(here->getSavedSourceLine(), 8);
    QCOMPARE(spelledOtherwise->getSavedSourceLine(), 0);
}

// A breakpoint destroyed while the model holds it leaves the model first
// rather than dangling in it.
void tst_BreakpointModel::destroyedWhileHeld()
{
    Breakpoint *point = lineBreakpoint(QStringLiteral("a.c"), 3, QStringLiteral("All"));
    m->model->addBreakpoint(point, false);
    const int id = point->getId();
    QSignalSpy removed(m->model.get(), &BreakpointModel::breakpointRemoved);
    delete point;
    QCOMPARE(removed.size(), 1);
    QCOMPARE(m->model->getBreakpoint(id), nullptr);
    QVERIFY(m->model->getBreakpoints().isEmpty());
    std::unique_ptr<Breakpoint> probe(lineBreakpoint(QStringLiteral("a.c"), 3, QStringLiteral("All")));
    QCOMPARE(m->model->findMatchingBreakpoint(probe.get()), nullptr);
}

void tst_BreakpointModel::deletesWhatItHolds()
{
    QPointer<Breakpoint> point(lineBreakpoint(QStringLiteral("a.c"), 3, QStringLiteral("All")));
    m->model->addBreakpoint(point, false);
    m->model.reset();
    QVERIFY(point.isNull());
}

QTEST_GUILESS_MAIN(tst_BreakpointModel)
#include "tst_breakpointmodel.moc"
