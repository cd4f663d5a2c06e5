// The breakpoint model over a session of four ranks on the scripted back
// end: adding, matching, removing, lookups, relayed changes, the pause
// question and processes joining.

#include "debugger/breakpoints/breakpointmodel.h"

#include "debugger/session/tests/sessionfixture.h"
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
    // The "Ranks " prefix becomes part of the question's text, so the expected strings in
    // pauseQuestion_data() carry it too, as in "Ranks 2-3 must be paused".
    QString rankText(const CompactSet<int> &ranks) const override
    {
        return QStringLiteral("Ranks ") + ranks.toString(false);
    }
    // Title and text are joined with a bar so that one list entry checks both, for example "Add
    // Watchpoint|Ranks 1 must be paused ...". The return value stands for the button pressed.
    bool askToPause(const QString &title, const QString &text) override
    {
        asked << title + QLatin1Char('|') + text;
        return pressPause;
    }
    // Only notes the ranks. Nothing is really paused, so the ranks stay running after the
    // question.
    void pause(const CompactSet<int> &ranks) override { paused << ranks.toString(false); }

    // Must be set before the breakpoint is added, because the question is answered during that
    // call. Left alone, it declines to pause.
    bool pressPause = false;
    QStringList asked;
    QStringList paused;
};

// The result is owned by the caller until a model takes it. Tests that only search with a
// breakpoint keep it in a unique_ptr instead of adding it.
Breakpoint *lineBreakpoint(const QString &file, int line, const QString &scope,
                           bool enabled = true)
{
    return Breakpoint::createBreakpoint(file, line, QString(), QString(), scope, LanguageAuto,
                                        false, enabled);
}

// The default variable "x" gives addSetsAndRelays() a starting value that differs from the "y" it
// sets later.
Breakpoint *tracepoint(const QString &file, int line, const QString &scope,
                       const QStringList &variables = {QStringLiteral("x")})
{
    return Breakpoint::createTracepoint(file, line, QString(), variables, scope, QString(),
                                        LanguageAuto, true);
}

// The watched expression is what getCondition() returns for a watchpoint, so setCondition()
// changes what the watchpoint matches.
Breakpoint *watchpoint(const QString &expression, const QString &scope)
{
    return Breakpoint::createWatchpoint(SimpleBreakpoint::READ_WRITE, expression, scope,
                                        QStringLiteral("main"), LanguageAuto, true);
}

} // namespace

// Qt Test runs init() and cleanup() around every test function and, for data-driven ones, around
// every row, so no breakpoint carries over. The _data() functions run outside that pair and must
// not use the model or the fixture.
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
    std::unique_ptr<SessionFixture> mFixture;
    std::unique_ptr<VProcessGroup> mAll;
    std::unique_ptr<VProcessGroup> mWorkers;
    std::unique_ptr<BreakpointModel> mModel;
    // Registered by address with VProcess, so it has to stay alive until cleanup() has
    // unregistered it.
    RecordingListener mListener;
};

void tst_BreakpointModel::init()
{
    // Assigning a fresh value drops what the previous test recorded while the object keeps its
    // address.
    mListener = RecordingListener();
    // Registered before the fixture is built, so the listener is already in place while the
    // session's processes come into being.
    VProcess::setVProcessListener(&mListener);
    // Four processes with ranks 0 to 3. "process 9" in the tests is therefore a scope that does
    // not exist.
    mFixture = std::make_unique<SessionFixture>(4);
    mAll = std::make_unique<VProcessGroup>(QStringLiteral("All"), QColor());
    mAll->addProcesses(ranks("0-3"));
    mWorkers = std::make_unique<VProcessGroup>(QStringLiteral("Workers"), QColor());
    // Workers is a true subset of All: rank 0 is missing. Tests rely on this to tell the two
    // scopes apart by the ranks reached.
    mWorkers->addProcesses(ranks("1-3"));
    mModel = std::make_unique<BreakpointModel>();
    // Forgets the commands sent during set-up, so that counts in the tests cover only what the
    // test itself causes.
    mFixture->backend.clearSent();
}

void tst_BreakpointModel::cleanup()
{
    // Torn down in the reverse order of init(). The model goes first and deletes the breakpoints
    // it holds while the groups and processes they were scoped to still exist.
    mModel.reset();
    mWorkers.reset();
    mAll.reset();
    mFixture.reset();
    // Unregistered last, so that anything reported while the fixture is torn down still finds a
    // listener.
    VProcess::setVProcessListener(nullptr);
}

void tst_BreakpointModel::instance()
{
    QCOMPARE(BreakpointModel::getInstance(), mModel.get());
    QVERIFY(BreakpointModel::hasInstance());
    // Destroying the model is what clears the instance. The reset in cleanup() then meets an empty
    // pointer and does nothing.
    mModel.reset();
    QVERIFY(!BreakpointModel::hasInstance());
    QCOMPARE(BreakpointModel::getInstance(), nullptr);
}

// Adding sets the breakpoint on its ranks and relays every change with the
// breakpoint concerned.
void tst_BreakpointModel::addSetsAndRelays()
{
    // The spies are attached before the add, so their counts include it. The five
    // breakpointChanged signals expected below thus also show that adding emits none.
    QSignalSpy added(mModel.get(), &BreakpointModel::breakpointAdded);
    QSignalSpy condition(mModel.get(), &BreakpointModel::breakpointConditionChanged);
    QSignalSpy scope(mModel.get(), &BreakpointModel::breakpointScopeChanged);
    QSignalSpy location(mModel.get(), &BreakpointModel::breakpointLocationChanged);
    QSignalSpy toggled(mModel.get(), &BreakpointModel::breakpointToggled);
    QSignalSpy changed(mModel.get(), &BreakpointModel::breakpointChanged);
    QSignalSpy variables(mModel.get(), &BreakpointModel::breakpointVariablesChanged);

    // A tracepoint is used because it has variables, which lets one breakpoint trigger all of the
    // relayed signals.
    Breakpoint *point = tracepoint(QStringLiteral("/src/a.c"), 5, QStringLiteral("Workers"));
    mModel->addBreakpoint(point, true);
    QCOMPARE(added.size(), 1);
    QCOMPARE(added.at(0).at(0).value<Breakpoint *>(), point);
    QCOMPARE(mModel->getBreakpoint(point->getId()), point);
    QCOMPARE(mModel->getBreakpoints(), QList<Breakpoint *> {point});
    QCOMPARE(point->addedToRanks(), ranks("1-3"));
    // One command covers the three ranks; it is not sent once per rank.
    QCOMPARE(mFixture->backend.sentNamed(QStringLiteral("add tracepoint")).size(), 1);

    point->setCondition(QStringLiteral("i > 2"));
    point->expandToGroupBreakpoint(mAll.get());
    point->setFilenameAndActualLine(QStringLiteral("/src/a.c"), 6);
    point->setEnabled(false);
    point->setVariables({QStringLiteral("y")});
    QCOMPARE(condition.size(), 1);
    QCOMPARE(scope.size(), 1);
    QCOMPARE(location.size(), 1);
    QCOMPARE(toggled.size(), 1);
    // The second argument of the signal is the new state, here disabled.
    QCOMPARE(toggled.at(0).at(1).toBool(), false);
    QCOMPARE(variables.size(), 1);
    // Every specific signal comes with one general breakpointChanged, so five changes make five.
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
    // Number of breakpoints in the model after the attempt, including the existing one. A count of
    // 1 means the candidate was not added, either because it was refused or because it matched.
    // The first row spells the path with a double slash and still has to match.
    QTest::addColumn<int>("count");
    // The model holds a disabled breakpoint at /src/a.c:5 for "Workers".
    QTest::newRow("matching enables the match") << "/src//a.c" << 5 << "Workers" << true << 1;
    QTest::newRow("other line") << "/src/a.c" << 6 << "Workers" << true << 2;
    QTest::newRow("other scope") << "/src/a.c" << 5 << "All" << true << 2;
    // Process 2 belongs to Workers, yet the scopes differ, so this is a second breakpoint and not
    // a match.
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
    // Starts out disabled, so that being enabled by a matching candidate can be observed.
    Breakpoint *existing = lineBreakpoint(QStringLiteral("/src/a.c"), 5, QStringLiteral("Workers"),
                                          false);
    QVERIFY(mModel->addValidBreakpoint(existing));
    QVERIFY(!mModel->addValidBreakpoint(nullptr));
    // Attached after the first add, which is why the expected number of signals is the count less
    // one.
    QSignalSpy added(mModel.get(), &BreakpointModel::breakpointAdded);
    // The QPointer turns null when the model deletes the candidate, so the check below never
    // touches a dangling pointer.
    QPointer<Breakpoint> candidate(lineBreakpoint(file, line, scope));
    QCOMPARE(mModel->addValidBreakpoint(candidate), accepted);
    QCOMPARE(mModel->getBreakpoints().size(), count);
    QCOMPARE(added.size(), count - 1);
    // Refused or matching candidates are gone; a match is enabled.
    QCOMPARE(candidate.isNull(), count == 1);
    // True in the matching row alone. A refused candidate or a newly added one must leave the
    // existing breakpoint disabled.
    QCOMPARE(existing->isEnabled(), accepted && count == 1);
}

void tst_BreakpointModel::addOrFindBreakpoint()
{
    Breakpoint *first = watchpoint(QStringLiteral("x"), QStringLiteral("All"));
    QCOMPARE(mModel->addOrFindBreakpoint(first), first);
    // The model answers with the breakpoint it already holds, so callers have to go on with the
    // returned pointer and not with the one they passed in.
    QCOMPARE(mModel->addOrFindBreakpoint(watchpoint(QStringLiteral("x"), QStringLiteral("All"))),
             first);
    Breakpoint *other = watchpoint(QStringLiteral("y"), QStringLiteral("All"));
    QCOMPARE(mModel->addOrFindBreakpoint(other), other);
    // No group is called "None", so the scope cannot be resolved. The result is null even though a
    // watchpoint on "x" is held.
    QCOMPARE(mModel->addOrFindBreakpoint(watchpoint(QStringLiteral("x"), QStringLiteral("None"))),
             nullptr);
    QCOMPARE(mModel->getBreakpoints(), (QList<Breakpoint *> {first, other}));
    QCOMPARE(mModel->findMatchingBreakpoint(nullptr), nullptr);
    // A match found after the condition moved the breakpoint elsewhere.
    first->setCondition(QStringLiteral("z"));
    std::unique_ptr<Breakpoint> probe(watchpoint(QStringLiteral("z"), QStringLiteral("All")));
    QCOMPARE(mModel->findMatchingBreakpoint(probe.get()), first);
    // The old expression must no longer lead to the breakpoint. Together with the probe above,
    // this shows that matching follows a change made after the add.
    std::unique_ptr<Breakpoint> old(watchpoint(QStringLiteral("x"), QStringLiteral("All")));
    QCOMPARE(mModel->findMatchingBreakpoint(old.get()), nullptr);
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
    mModel->addBreakpoint(point, true);
    // Read now because the row that deletes the breakpoint leaves nothing to ask afterwards.
    const int id = point->getId();
    QPointer<Breakpoint> guard(point);
    // Drops the command that set the breakpoint, leaving just those of the removal.
    mFixture->backend.clearSent();
    QString seen;
    // Runs inside removeBreakpoint(). If deletion came before the signal, the guard would be null
    // here and "gone" would be recorded. The model's list must already be without the breakpoint
    // at this point.
    connect(mModel.get(), &BreakpointModel::breakpointRemoved, this, [&](Breakpoint *removed) {
        seen = guard ? removed->getFile() : QStringLiteral("gone");
        QVERIFY(!mModel->getBreakpoints().contains(removed));
    });
    mModel->removeBreakpoint(point, fromProcesses, deleteIt);
    QCOMPARE(seen, QStringLiteral("a.c"));
    QCOMPARE(mModel->getBreakpoint(id), nullptr);
    QVERIFY(mModel->getBreakpoints().isEmpty());
    QCOMPARE(guard.isNull(), deleteIt);
    QCOMPARE(mFixture->backend.sentNamed(QStringLiteral("delete breakpoint")).size(),
             fromProcesses ? 1 : 0);
    // In the rows without deletion the model has let go of the breakpoint, so the test owns it
    // again. After a deletion the guard is null and the delete does nothing.
    delete guard.data();
}

void tst_BreakpointModel::clearByKind_data()
{
    QTest::addColumn<int>("type");
    // Names of the survivors in the order they were added: "b.c", "t.c", "w".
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
    mModel->addBreakpoint(lineBreakpoint(QStringLiteral("b.c"), 1, QStringLiteral("All")), true);
    mModel->addBreakpoint(tracepoint(QStringLiteral("t.c"), 1, QStringLiteral("All")), true);
    mModel->addBreakpoint(watchpoint(QStringLiteral("w"), QStringLiteral("All")), true);
    QSignalSpy removed(mModel.get(), &BreakpointModel::breakpointRemoved);
    mModel->clear(false, true, SimpleBreakpoint::Type(type));
    QStringList names;
    // A watchpoint is identified by its expression, the other kinds by their file.
    for (const Breakpoint *point : mModel->getBreakpoints())
        names << (point->getType() == SimpleBreakpoint::WATCHPOINT ? point->getCondition()
                                                                   : point->getFile());
    QCOMPARE(names, left);
    // One signal per breakpoint removed: clearing one kind leaves two names and gives one signal,
    // clearing all leaves none and gives three.
    QCOMPARE(removed.size(), 3 - left.size());
}

void tst_BreakpointModel::lookups()
{
    Breakpoint *a3 = lineBreakpoint(QStringLiteral("/src/a.c"), 3, QStringLiteral("All"));
    // Shares file and line with a3 but is disabled and scoped to Workers, so it separates the
    // lookups by state and by group from the plain ones.
    Breakpoint *a3off = lineBreakpoint(QStringLiteral("/src/a.c"), 3, QStringLiteral("Workers"),
                                       false);
    Breakpoint *a3trace = tracepoint(QStringLiteral("/src/a.c"), 3, QStringLiteral("All"));
    Breakpoint *a4 = lineBreakpoint(QStringLiteral("/src/a.c"), 4, QStringLiteral("All"));
    Breakpoint *b3 = lineBreakpoint(QStringLiteral("/src/b.c"), 3, QStringLiteral("All"));
    for (Breakpoint *point : {a3, a3off, a3trace, a4, b3})
        mModel->addBreakpoint(point, false);
    // Written with "/./" although the breakpoints were created with "/src/a.c", so the lookups
    // have to compare cleaned paths.
    const QString a = QStringLiteral("/src/./a.c");
    using List = QList<Breakpoint *>;
    QCOMPARE(mModel->getAllBreakpointsIn(a, 3, SimpleBreakpoint::BREAKPOINT), (List {a3, a3off}));
    QCOMPARE(mModel->getAllBreakpointsIn(a, 3, SimpleBreakpoint::ALL), (List {a3, a3off, a3trace}));
    // A line of -1 stands for any line in the file.
    QCOMPARE(mModel->getAllBreakpointsIn(a, -1, SimpleBreakpoint::TRACEPOINT), (List {a3trace}));
    // Takes no kind, so the tracepoint is included, while the disabled a3off is left out.
    QCOMPARE(mModel->getEnabledBreakpointsIn(a, 3), (List {a3, a3trace}));
    QCOMPARE(mModel->getEnabledBreakpointsIn(a, -1), (List {a3, a3trace, a4}));
    QCOMPARE(mModel->getAllBreakpointsInFile(a), (List {a3, a3off, a3trace, a4}));
    QCOMPARE(BreakpointModel::filterByType(mModel->getBreakpoints(), SimpleBreakpoint::TRACEPOINT),
             (List {a3trace}));
    // Here ALL is no wildcard, unlike in getAllBreakpointsIn(): the filter looks for breakpoints
    // whose own type is ALL, and none has it.
    QVERIFY(BreakpointModel::filterByType(mModel->getBreakpoints(), SimpleBreakpoint::ALL).isEmpty());
    // Group lookups go by the breakpoint's own group and not by shared ranks. a3 covers ranks 1-3
    // as well, yet it is not found for Workers below.
    QCOMPARE(mModel->getBreakpointsForAndIn(mAll.get(), a, 3, SimpleBreakpoint::BREAKPOINT),
             (List {a3}));
    QVERIFY(mModel->getBreakpointsForAndIn(mWorkers.get(), a, 3, SimpleBreakpoint::BREAKPOINT)
                .isEmpty());
    // Disabled breakpoints count here, as a3off shows.
    QCOMPARE(mModel->getBreakpointsFor(mWorkers.get()), (List {a3off}));
    QVERIFY(mModel->getBreakpointsFor(nullptr).isEmpty());
}

void tst_BreakpointModel::scopedLookups()
{
    VProcess *two = VProcess::getVProcessByRank(2);
    VProcess *three = VProcess::getVProcessByRank(3);
    QVERIFY(two && three);
    Breakpoint *group = lineBreakpoint(QStringLiteral("a.c"), 3, QStringLiteral("Workers"));
    Breakpoint *process = lineBreakpoint(QStringLiteral("a.c"), 3, QStringLiteral("process 2"));
    // The scope names the process and then the thread: thread 4 of process 2.
    Breakpoint *thread = lineBreakpoint(QStringLiteral("a.c"), 3, QStringLiteral("thread 2.4"));
    Breakpoint *other = lineBreakpoint(QStringLiteral("a.c"), 3, QStringLiteral("process 3"));
    for (Breakpoint *point : {group, process, thread, other})
        mModel->addBreakpoint(point, false);
    using List = QList<Breakpoint *>;
    const auto four = TypesafeIndex<ThreadDisplayIdTag>(4);
    // Covers the process and its threads, but not groups the process belongs to.
    QCOMPARE(mModel->getProcessSpecificBreakpointsFor(two), (List {process, thread}));
    // Adds the group breakpoint, because rank 2 is in Workers. The one for process 3 stays out.
    QCOMPARE(mModel->getBreakpointsApplyingTo(two), (List {group, process, thread}));
    QCOMPARE(mModel->getThreadSpecificBreakpointsFor(two, four), (List {thread}));
    QVERIFY(mModel->getThreadSpecificBreakpointsFor(three, four).isEmpty());
    // Narrower than getProcessSpecificBreakpointsFor(): the thread's breakpoint at the same line
    // is not returned for the process.
    QCOMPARE(mModel->getBreakpointsForAndIn(two, QStringLiteral("a.c"), 3,
                                            SimpleBreakpoint::BREAKPOINT),
             (List {process}));
    QCOMPARE(mModel->getBreakpointsForAndIn(two, four, QStringLiteral("a.c"), 3,
                                            SimpleBreakpoint::BREAKPOINT),
             (List {thread}));
    QVERIFY(mModel->getBreakpointsForAndIn(two, four, QStringLiteral("a.c"), 3,
                                           SimpleBreakpoint::TRACEPOINT)
                .isEmpty());
}

void tst_BreakpointModel::displayText()
{
    // Not added to the model, yet its text is found by id, so the lookup reaches beyond the
    // breakpoints the model holds.
    std::unique_ptr<Breakpoint> outside(
        lineBreakpoint(QStringLiteral("/src/solver.c"), 42, QStringLiteral("All")));
    QCOMPARE(mModel->getDisplayText(outside->getId()), QStringLiteral("solver.c:42"));
    const int gone = outside->getId();
    outside.reset();
    // Once the breakpoint is destroyed, the id itself serves as the text.
    QCOMPARE(mModel->getDisplayText(gone), QString::number(gone));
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
    // Ranks 0, 2 and 3 play and Workers is 1-3, so the overlap is 2-3. Rank 0 is not mentioned
    // since the breakpoint does not go there.
    QTest::newRow("two of the group play, paused")
        << "0,2-3" << "Workers" << int(SimpleBreakpoint::BREAKPOINT) << true
        << QStringList {breakpointText} << QStringList {"2-3"};
    QTest::newRow("ignored") << "2-3" << "Workers" << int(SimpleBreakpoint::BREAKPOINT) << false
                             << QStringList {breakpointText} << QStringList {};
    // All of Workers play, but the scope is rank 1 alone. Title and text name the kind of
    // breakpoint being added.
    QTest::newRow("watchpoint on one process")
        << "1-3" << "process 1" << int(SimpleBreakpoint::WATCHPOINT) << true
        << QStringList {"Add Watchpoint|Ranks 1 must be paused before the watchpoint can be added."}
        << QStringList {"1"};
    QTest::newRow("tracepoint")
        << "3" << "All" << int(SimpleBreakpoint::TRACEPOINT) << false
        << QStringList {"Add Tracepoint|Ranks 3 must be paused before the tracepoint can be added."}
        << QStringList {};
    // Rank 0 is outside Workers, so no question is asked even though pausing would have been
    // accepted.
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
    mModel->setPauseQuestion(&question);
    // Has to come before the add, which is when the model looks at which ranks are playing.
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
    QVERIFY(mModel->addValidBreakpoint(point));
    QTEST(question.asked, "asked");
    QTEST(question.paused, "paused");
    QCOMPARE(mModel->getBreakpoints(), QList<Breakpoint *> {point});
    // The question is a local variable while the model lives on until cleanup(), so the model's
    // pointer to it is taken back here.
    mModel->setPauseQuestion(nullptr);
}

// With no question set, adding to playing ranks goes ahead and the model does not pause them on
// its own.
void tst_BreakpointModel::pauseQuestionWithoutHook()
{
    VProcess::setRunning(ranks("0-3"), true);
    mFixture->backend.clearSent();
    Breakpoint *point = lineBreakpoint(QStringLiteral("a.c"), 3, QStringLiteral("All"));
    mModel->addBreakpoint(point, true);
    QCOMPARE(mModel->getBreakpoints(), QList<Breakpoint *> {point});
    QVERIFY(mFixture->backend.sentNamed(QStringLiteral("pause")).isEmpty());
}

void tst_BreakpointModel::numProcsChanged_data()
{
    // The count before the change; the new count is 4 in every row. The fixture has four ranks
    // throughout, so the old count alone decides how the model reacts.
    QTest::addColumn<int>("oldCount");
    QTest::addColumn<QString>("processScope");
    QTest::addColumn<bool>("pending");
    QTest::newRow("session started") << 0 << "process 2" << false;
    // With one process, "process 2" could only mean the whole session, so the scope widens to All.
    // Starting from two processes it stays as it was.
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
    mModel->addBreakpoint(process, true);
    // Added without being set on any rank, so the ranks 1-3 found at the end can only come from
    // numProcsChanged().
    mModel->addBreakpoint(group, false);
    mFixture->backend.clearSent();
    mModel->numProcsChanged(oldCount, 4);
    QTEST(process->getAppliesToText(false), "processScope");
    QTEST(process->isPending(), "pending");
    QTEST(group->isPending(), "pending");
    QCOMPARE(group->getAppliesToText(false), QStringLiteral("Workers"));
    // A count rising from 0 is the start of the session, not processes joining it: nothing is sent
    // and nothing becomes pending.
    if (oldCount == 0) {
        QVERIFY(mFixture->backend.sent().isEmpty());
        return;
    }
    QCOMPARE(group->addedToRanks(), ranks("1-3"));
    // From one process the widened breakpoint reaches ranks 0-3. From two it remains on rank 2.
    QCOMPARE(process->addedToRanks(), oldCount == 1 ? ranks("0-3") : ranks("2"));
}

void tst_BreakpointModel::fileSaved()
{
    Breakpoint *here = lineBreakpoint(QStringLiteral("/src/a.c"), 3, QStringLiteral("All"));
    Breakpoint *spelledOtherwise =
        lineBreakpoint(QStringLiteral("/src//a.c"), 4, QStringLiteral("All"));
    mModel->addBreakpoint(here, false);
    mModel->addBreakpoint(spelledOtherwise, false);
    // The edited line is separate from the line the breakpoint was created with. Saving the file
    // copies it to the saved line, 8 in this case.
    here->setEditedSourceLine(8);
    spelledOtherwise->setEditedSourceLine(9);
    mModel->onFileSaved(QStringLiteral("/src/a.c"));
    QCOMPARE(here->getSavedSourceLine(), 8);
    // The file name is compared as written here, unlike in the lookups, so "/src//a.c" is not
    // taken for the saved file and its saved line stays 0.
    QCOMPARE(spelledOtherwise->getSavedSourceLine(), 0);
}

// A breakpoint destroyed while the model holds it leaves the model first
// rather than dangling in it.
void tst_BreakpointModel::destroyedWhileHeld()
{
    Breakpoint *point = lineBreakpoint(QStringLiteral("a.c"), 3, QStringLiteral("All"));
    mModel->addBreakpoint(point, false);
    const int id = point->getId();
    QSignalSpy removed(mModel.get(), &BreakpointModel::breakpointRemoved);
    // Deleted behind the model's back, without removeBreakpoint(). The model must still announce
    // the removal, exactly once.
    delete point;
    QCOMPARE(removed.size(), 1);
    QCOMPARE(mModel->getBreakpoint(id), nullptr);
    QVERIFY(mModel->getBreakpoints().isEmpty());
    // An equal breakpoint shows that matching has forgotten the deleted one as well, not just the
    // list and the id lookup.
    std::unique_ptr<Breakpoint> probe(lineBreakpoint(QStringLiteral("a.c"), 3, QStringLiteral("All")));
    QCOMPARE(mModel->findMatchingBreakpoint(probe.get()), nullptr);
}

void tst_BreakpointModel::deletesWhatItHolds()
{
    QPointer<Breakpoint> point(lineBreakpoint(QStringLiteral("a.c"), 3, QStringLiteral("All")));
    mModel->addBreakpoint(point, false);
    // The model owns what it holds, which is why the tests never delete a breakpoint they have
    // added and not removed.
    mModel.reset();
    QVERIFY(point.isNull());
}

// Runs the tests without a GUI application. The moc output is included below because the Q_OBJECT
// class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(tst_BreakpointModel)
#include "tst_breakpointmodel.moc"
