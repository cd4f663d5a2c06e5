/*
 * Exercises process groups from three sides: the log entries they raise at the process listener,
 * the commands their members get through the scripted back end, and the breakpoints of the model
 * that belong to them. Groups are kept in one program-wide list in order of creation, and the
 * first one is special: it becomes current, is read-only, and is selected when the current group
 * is deleted. The order in which a test creates its groups therefore matters. Groups are local
 * objects where the test itself ends them, and bare heap objects where destroy() or the end of the
 * session deletes them.
 */
#include "recordinglistener.h"
#include "sessionfixture.h"
#include "stackfixture.h"

#include "debugger/session/vprocessgroup.h"

#include "debugger/breakpoints/breakpoint.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/logbook/logmessage.h"

#include <QtTest>

namespace {

// Builds the line that the recording listener writes for a log entry. Entries about groups carry
// an empty rank set, whose text ends the line; any ranks concerned are part of the message itself.
QString logLine(const QString &type, const QString &text)
{
    return QStringLiteral("log %1 %2 %3").arg(type, text, ProcessSet().toString(false));
}

QString select(const QString &name)
{
    return logLine(QStringLiteral("select"), QStringLiteral("Select process group ") + name);
}

QString groupLog(const QString &text)
{
    return logLine(QStringLiteral("group"), text);
}

// A breakpoint of the model that belongs to a group or to one process.
Breakpoint *addBreakpoint(SimpleBreakpoint::Type type, VProcessGroup *group,
                          VProcess *process = nullptr)
{
    // All breakpoints made here share one file and line, so the tests tell them apart by pointer
    // or by id. A caller gives either a group or a process; the process is used only when the
    // group is null.
    auto *breakpoint = new Breakpoint(QStringLiteral("main.c"), 12, QString(), QString(), type);
    if (group)
        breakpoint->expandToGroupBreakpoint(group);
    else
        breakpoint->expandToProcessBreakpoint(process);
    BreakpointModel::getInstance()->addBreakpoint(breakpoint, false);
    return breakpoint;
}

} // namespace

// Process groups over a session of eight ranks on the scripted back end.
class TestProcessGroups : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void firstGroupBecomesCurrent();
    void setCurrentWithSameOrNull();
    void rename();
    void addAndRemoveLogs();
    void lookups();
    void currentProcessRank();
    void emptySlotIsNoProcess();
    void removingCurrentProcessClearsIt();
    void groupNameForExecutable_data();
    void groupNameForExecutable();
    void playAndPauseDriveMembers();
    void stepsCarryTheDepth();
    void stepsNeedAListener();
    void rawCommandPausesFirst();
    void syncProcsReachesReadyMembers();
    void deleteCurrentSelectsFirst();
    void destroyLogsAllButFirst();
    void breakpointsFollowMembers();
    void breakpointsStepAsideForSync();
    void sessionEndEndsGroups();

private:
    std::unique_ptr<SessionFixture> mFixture;
    std::unique_ptr<BreakpointModel> mModel;
    RecordingListener mListener;
};

void TestProcessGroups::init()
{
    // The recorder is reset before it is registered, and registered before the session is made, so
    // each test starts with its own empty event list.
    mListener = RecordingListener();
    VProcess::setVProcessListener(&mListener);
    mFixture = std::make_unique<SessionFixture>(8);
    mModel = std::make_unique<BreakpointModel>();
}

void TestProcessGroups::cleanup()
{
    // Groups go first, while the model still exists, because a group that is deleted takes its
    // breakpoints out of the model. The listener is detached last and so stays valid for anything
    // logged during the teardown.
    VProcessGroup::destroy();
    mModel.reset();
    mFixture.reset();
    VProcess::setVProcessListener(nullptr);
}

// Only the first group selects itself, with one log entry. A second one leaves the current group
// and the log alone. A new group has no current process, shown as index -1.
void TestProcessGroups::firstGroupBecomesCurrent()
{
    VProcessGroup all(QStringLiteral("All"), QColor());
    QCOMPARE(VProcessGroup::getCurrent(), &all);
    QCOMPARE(mListener.events, QStringList {select("All")});
    VProcessGroup second(QStringLiteral("Second"), Qt::red);
    QCOMPARE(VProcessGroup::getCurrent(), &all);
    QCOMPARE(mListener.events.size(), 1);
    QCOMPARE(second.getColor(), QColor(Qt::red));
    QCOMPARE(second.getCurrentProcessIndex(), -1);
    QVERIFY(all.isReadOnly());
    QVERIFY(!second.isReadOnly());
}

// Choosing the group that is already current does nothing and logs nothing. Choosing null clears
// the current group without a log entry, and with it the current process, whose rank then reads
// -6.
void TestProcessGroups::setCurrentWithSameOrNull()
{
    VProcessGroup all(QStringLiteral("All"), QColor());
    VProcessGroup other(QStringLiteral("Other"), QColor());
    mListener.events.clear();
    VProcessGroup::setCurrent(&all);
    QVERIFY(mListener.events.isEmpty());
    VProcessGroup::setCurrent(&other);
    QCOMPARE(mListener.events, QStringList {select("Other")});
    mListener.events.clear();
    VProcessGroup::setCurrent(nullptr);
    QVERIFY(mListener.events.isEmpty());
    QCOMPARE(VProcessGroup::getCurrent(), nullptr);
    QCOMPARE(VProcess::getCurrent(), nullptr);
    QCOMPARE(VProcess::getCurrentRank(), -6);
}

void TestProcessGroups::rename()
{
    VProcessGroup all(QStringLiteral("All"), QColor());
    VProcessGroup group(QStringLiteral("Odd"), QColor());
    mListener.events.clear();
    group.setName(QStringLiteral("Odd"));
    QVERIFY(mListener.events.isEmpty());
    group.setName(QStringLiteral("Even"));
    QCOMPARE(mListener.events, QStringList {groupLog("Rename process group Odd to Even")});
    QCOMPARE(group.getName(), QStringLiteral("Even"));
}

// The wording depends on what the group held before: the first ranks to join an empty group are
// logged as its creation, later ones as an addition. The first group logs nothing at all, an empty
// set is ignored, and one rank is a "process" where several are "processes".
void TestProcessGroups::addAndRemoveLogs()
{
    VProcessGroup all(QStringLiteral("All"), QColor());
    VProcessGroup group(QStringLiteral("Work"), QColor());
    mListener.events.clear();
    all.addProcesses(ranks("0-7"));
    QVERIFY(mListener.events.isEmpty());
    group.addProcesses(ranks("4-7"));
    // The session has ranks 0-7 only, yet rank 9 is accepted: membership is kept by rank number
    // and does not need a process to exist.
    group.addProcesses(ranks("9"));
    group.addProcesses(ProcessSet());
    group.removeProcesses(ranks("5-6"));
    QCOMPARE(mListener.events,
             (QStringList {groupLog("Create process group Work with processes 4-7"),
                           groupLog("Add process 9 to process group Work"),
                           groupLog("Remove processes 5-6 from process group Work")}));
    // 4-7 plus 9 minus 5-6 leaves 4,7,9. Mapping 9 to 1 then gives 1,4,7, with the ranks missing
    // from the table unchanged.
    QCOMPARE(group.getMemberRanks(), ranks("4,7,9"));
    QCOMPARE(group.getSize(), 3);
    QVERIFY(group.containsRank(9));
    QVERIFY(group.containsVProcess(VProcess::getVProcessByRank(4)));
    QVERIFY(!group.containsVProcess(VProcess::getVProcessByRank(5)));
    group.mapRanks({{9, 1}});
    QCOMPARE(group.getMemberRanks(), ranks("1,4,7"));
}

// An id is the position in order of creation, from 0, and a position outside the list gives null.
// Names need not be unique: a lookup by name is case-sensitive and returns the first match, so "A"
// finds the older group and never its twin.
void TestProcessGroups::lookups()
{
    VProcessGroup all(QStringLiteral("All"), QColor());
    VProcessGroup a(QStringLiteral("A"), QColor());
    VProcessGroup twin(QStringLiteral("A"), QColor());
    QCOMPARE(VProcessGroup::getTotal(), 3);
    QCOMPARE(VProcessGroup::getAllGroup(), &all);
    QCOMPARE(VProcessGroup::getVProcessGroup(2), &twin);
    QCOMPARE(VProcessGroup::getVProcessGroup(3), nullptr);
    QCOMPARE(VProcessGroup::getVProcessGroup(-1), nullptr);
    QCOMPARE(VProcessGroup::getGroup(QStringLiteral("A")), &a);
    QCOMPARE(VProcessGroup::getGroup(QStringLiteral("a")), nullptr);
    QCOMPARE(twin.getId(), 2);
}

void TestProcessGroups::currentProcessRank()
{
    VProcessGroup all(QStringLiteral("All"), QColor());
    QCOMPARE(all.getCurrentProcessRank(), -6);
    // The index is kept although the group is still empty; it just does not count as a current
    // process until the ranks join, after which the same index gives rank 3 with no second call.
    all.setCurrentProcessByIndex(3);
    QCOMPARE(all.getCurrentProcessRank(), -6); // no members yet
    all.addProcesses(ranks("0-7"));
    QCOMPARE(all.getCurrentProcessRank(), 3);
    QCOMPARE(VProcess::getCurrentRank(), 3);
    QCOMPARE(VProcess::getCurrent(), VProcess::at(3));
    // One past the last valid index. It must behave like no process, the same as -1 below, and not
    // read beyond the list.
    all.setCurrentProcessByIndex(VProcess::getTotal());
    QCOMPARE(all.getCurrentProcessRank(), -6);
    QCOMPARE(all.getCurrentVProcess(), nullptr);
    all.setCurrentProcessByIndex(-1);
    QCOMPARE(all.getCurrentProcessRank(), -6);
}

// A slot whose process was deleted is no current process, never a crash.
void TestProcessGroups::emptySlotIsNoProcess()
{
    VProcessGroup all(QStringLiteral("All"), QColor());
    all.addProcesses(ranks("0-7"));
    all.setCurrentProcessByIndex(2);
    // Deleting a process leaves a null slot in the list and does not shift the later ones, so
    // index 2 now points at nothing.
    delete VProcess::at(2);
    QCOMPARE(VProcess::at(2), nullptr);
    QCOMPARE(all.getCurrentVProcess(), nullptr);
    QCOMPARE(all.getCurrentProcessRank(), -6);
    all.syncProcs();
    all.removeProcesses(ranks("2"));
    // Removing rank 2 does not clear the index, unlike in removingCurrentProcessClearsIt(), as the
    // slot has no process left to match the removed rank.
    QCOMPARE(all.getCurrentProcessIndex(), 2);
    mFixture->backend.clearSent();
    // Without a current process there is no stack to take a depth from, so the step is not sent to
    // the other members either.
    all.stepout();
    QVERIFY(mFixture->backend.sentNamed("step out").isEmpty());
}

void TestProcessGroups::removingCurrentProcessClearsIt()
{
    VProcessGroup all(QStringLiteral("All"), QColor());
    VProcessGroup other(QStringLiteral("Other"), QColor());
    all.addProcesses(ranks("0-7"));
    other.addProcesses(ranks("0-7"));
    all.setCurrentProcessByIndex(1);
    other.setCurrentProcessByIndex(1);
    // Removing another rank leaves the current process alone. Index 1 is cleared to -1 only when
    // the removed set contains its own rank, as 1-2 does.
    all.removeProcesses(ranks("0"));
    QCOMPARE(all.getCurrentProcessIndex(), 1);
    all.removeProcesses(ranks("1-2"));
    QCOMPARE(all.getCurrentProcessIndex(), -1);
    // Only the current group forgets its process.
    other.removeProcesses(ranks("1"));
    QCOMPARE(other.getCurrentProcessIndex(), 1);
}

// A group with a null key was not made for an executable. The name starts as the file name of the
// path, and a number is added only while the name belongs to a group keyed to another executable.
void TestProcessGroups::groupNameForExecutable_data()
{
    QTest::addColumn<QStringList>("groups"); // name=key, "-" for a null key
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("name");
    QTest::newRow("free") << QStringList {"All=-"} << "/bin/app"
                          << "app";
    // Both "app" and "app (2)" are keyed to other paths, so the next free number is 3.
    QTest::newRow("numbered") << QStringList {"All=-", "app=/usr/app", "app (2)=/opt/app"}
                              << "/bin/app"
                              << "app (3)";
    // The existing "app" has no key, so its name may be used as it is instead of moving on to "app
    // (2)".
    QTest::newRow("user group") << QStringList {"All=-", "app=-"} << "/bin/app"
                                << "app";
    // A matching key wins over the file name: the group made for this path is found even though it
    // is called "mine".
    QTest::newRow("keyed") << QStringList {"All=-", "mine=/bin/app"} << "/bin/app"
                           << "mine";
    // "app" is keyed to another path and is skipped, but "app (2)" has no key, so the search stops
    // there.
    QTest::newRow("numbered user")
        << QStringList {"All=-", "app=/usr/app", "app (2)=-"} << "/bin/app"
        << "app (2)";
}

void TestProcessGroups::groupNameForExecutable()
{
    QFETCH(QStringList, groups);
    QFETCH(QString, executable);
    std::vector<std::unique_ptr<VProcessGroup>> made;
    for (const QString &entry : groups) {
        const QString name = entry.section(QLatin1Char('='), 0, 0);
        const QString key = entry.section(QLatin1Char('='), 1);
        made.push_back(std::make_unique<VProcessGroup>(name, QColor()));
        if (key != QLatin1String("-"))
            made.back()->setKey(key);
    }
    QTEST(VProcessGroup::getGroupNameForExecutable(executable), "name");
    // Deletes the newest group first, so that the first and current group goes last, as with local
    // variables. Clearing the vector in one go promises no such order.
    while (!made.empty())
        made.pop_back();
}

void TestProcessGroups::playAndPauseDriveMembers()
{
    VProcessGroup all(QStringLiteral("All"), QColor());
    VProcessGroup group(QStringLiteral("G"), QColor());
    group.addProcesses(ranks("1-3"));
    VProcess::setRunning(ranks("2"), true);
    QSignalSpy played(&group, &VProcessGroup::played);
    mFixture->backend.clearSent();
    // G is not the current group, so this shows that a group drives its own members. Rank 2
    // already runs and is left out of the message, which goes to 1,3.
    group.play();
    QCOMPARE(played.count(), 1);
    QCOMPARE(played.at(0).at(0).value<VProcessGroup *>(), &group);
    QCOMPARE(mFixture->backend.sentNamed("play").value(0).nodes, ranks("1,3"));
    QCOMPARE(group.getRunningCount(), 3);
    QVERIFY(group.anyRunningProcessesInGroup());
    QVERIFY(!group.isReady());
    group.pause();
    QCOMPARE(mFixture->backend.sentNamed("pause").value(0).nodes, ranks("1-3"));
    // Still one: pausing the group does not emit played().
    QCOMPARE(played.count(), 1);
}

void TestProcessGroups::stepsCarryTheDepth()
{
    VProcessGroup all(QStringLiteral("All"), QColor());
    all.addProcesses(ranks("0-7"));
    // A depth supplied by the listener is used first; no process of the group is current at this
    // point.
    mListener.stackDepth = 4;
    QSignalSpy played(&all, &VProcessGroup::played);
    mFixture->backend.clearSent();
    all.stepover(StepInstruction);
    ScriptedBackend::Sent sent = mFixture->backend.lastSent();
    QCOMPARE(sent.name, QStringLiteral("step over"));
    QCOMPARE(sent.parameters.value("depth").toInt(), 4);
    QCOMPARE(sent.parameters.value("step type").toString(), QStringLiteral("instruction"));
    QCOMPARE(played.count(), 1);
    // The answers arrive through the event loop. All eight ranks must be ready again before the
    // next step, or that step would skip the ones still running.
    QTRY_VERIFY_WITH_TIMEOUT(VProcess::getReadyCount(ranks("0-7")) == 8, 5000);

    // Without a depth from the window, the current process's stack gives
    // it: frame 1 of four counted from the outermost frame is depth 2.
    mListener.stackDepth = -1;
    all.setCurrentProcessByIndex(0);
    // The list runs from the innermost frame, so frame 1 is b, and main has depth 0, c depth 1 and
    // b depth 2.
    giveThreads(0, {"a;b;c;main"});
    VProcess::getVProcessByRank(0)->getCurrentStack()->setFrame(1);
    all.stepout();
    sent = mFixture->backend.lastSent();
    QCOMPARE(sent.name, QStringLiteral("step out"));
    QCOMPARE(sent.parameters.value("depth").toInt(), 2);
    QVERIFY(!sent.parameters.contains("step type"));
    QTRY_VERIFY_WITH_TIMEOUT(VProcess::getReadyCount(ranks("0-7")) == 8, 5000);

    // The last argument asks for a step without a depth, even though the current process still has
    // a stack that could give one.
    all.progress(OperationStepInto, StepSourceLine, true);
    sent = mFixture->backend.lastSent();
    QCOMPARE(sent.name, QStringLiteral("step into"));
    QVERIFY(!sent.parameters.contains("depth"));
    QCOMPARE(played.count(), 3);
}

// Each of the two calls lacks a source for the depth. Nothing may be sent then, and played() must
// stay silent as well, since no member was started.
void TestProcessGroups::stepsNeedAListener()
{
    VProcessGroup all(QStringLiteral("All"), QColor());
    all.addProcesses(ranks("0-7"));
    QSignalSpy played(&all, &VProcessGroup::played);
    VProcess::setVProcessListener(nullptr);
    mFixture->backend.clearSent();
    all.stepinto(StepSourceLine);
    // Nor without a current process when the window has no depth.
    VProcess::setVProcessListener(&mListener);
    all.stepinto(StepSourceLine);
    QVERIFY(mFixture->backend.sent().isEmpty());
    QCOMPARE(played.count(), 0);
}

void TestProcessGroups::rawCommandPausesFirst()
{
    VProcessGroup all(QStringLiteral("All"), QColor());
    all.addProcesses(ranks("0-3"));
    VProcess::setRunning(ranks("1"), true);
    QSignalSpy played(&all, &VProcessGroup::played);
    mFixture->backend.clearSent();
    // Only rank 1 is running, so it alone is paused, and that message has to come before the
    // command itself.
    all.sendCommand(QStringLiteral("info frame"));
    QStringList names;
    for (const ScriptedBackend::Sent &sent : mFixture->backend.sent())
        names << sent.name + " " + sent.nodes.toString(false);
    QCOMPARE(names.value(0), QStringLiteral("pause 1"));
    QVERIFY(names.size() >= 2);
    QCOMPARE(played.count(), 1);
    all.sendSignal(2);
    all.sendToTarget(QStringLiteral("input"));
    all.setThreadMode(ThreadMode(1));
    // Of these calls only the raw command counts as playing the group; a signal, input for the
    // program and a new thread mode do not emit played().
    QCOMPARE(played.count(), 1);
}

// Synchronizing copies the depth of the current process, not its frame number. Frame 2 of four on
// rank 0 is depth 1, since depth is counted from main at 0; rank 1 also has four frames, so there
// depth 1 is frame 2 as well.
void TestProcessGroups::syncProcsReachesReadyMembers()
{
    VProcessGroup all(QStringLiteral("All"), QColor());
    all.addProcesses(ranks("0-3"));
    all.setCurrentProcessByIndex(0);
    giveThreads(0, {"a;b;c;main"});
    giveThreads(1, {"x;y;c;main"});
    VProcess::getVProcessByRank(0)->setFrame(2, true);
    QCOMPARE(VProcess::getVProcessByRank(0)->getDepth(), 1);
    VProcess::setRunning(ranks("2-3"), true);
    mFixture->backend.clearSent();
    // Announced before the call because the warning is expected during it; the test also fails if
    // the warning never comes. Running ranks 2-3 cause it, but the ready members are still
    // synchronized.
    QTest::ignoreMessage(QtWarningMsg,
                         "Can't synchronize stack frames - not all the processes are paused.");
    all.syncProcs();
    // Rank 1 changes its own model; nothing goes out for the cached ranks.
    QCOMPARE(VProcess::getVProcessByRank(1)->getDepth(), 1);
    QCOMPARE(VProcess::getVProcessByRank(1)->getCurrentFrame(), 2);
    QVERIFY(mFixture->backend.sentNamed("set depth").isEmpty());

    // A ready member without a cached list is told by command.
    VProcess::setRunning(ranks("2-3"), false);
    mFixture->backend.clearSent();
    all.syncProcs();
    QCOMPARE(mFixture->backend.sentNamed("set depth").size(), 1);
    // Ranks 0-1 have cached stacks and are left out; one message carries the depth to both others.
    QCOMPARE(mFixture->backend.sentNamed("set depth").at(0).nodes, ranks("2-3"));
    QCOMPARE(mFixture->backend.sentNamed("set depth").at(0).parameters.value("depth").toInt(), 1);
}

void TestProcessGroups::deleteCurrentSelectsFirst()
{
    VProcessGroup all(QStringLiteral("All"), QColor());
    VProcessGroup b(QStringLiteral("B"), QColor());
    auto c = std::make_unique<VProcessGroup>(QStringLiteral("C"), QColor());
    VProcessGroup::setCurrent(c.get());
    mListener.events.clear();
    c.reset();
    // The deletion is logged before the new selection. The choice falls on the first group and not
    // on neighbour B, which keeps its id 1.
    QCOMPARE(mListener.events, (QStringList {groupLog("Delete process group C"), select("All")}));
    QCOMPARE(VProcessGroup::getCurrent(), &all);
    QCOMPARE(b.getId(), 1);
}

void TestProcessGroups::destroyLogsAllButFirst()
{
    // No pointer is kept, because destroy() deletes the groups. It works from the last one back,
    // logs each deletion except that of the first, and raises no selection, as All is current
    // throughout.
    new VProcessGroup(QStringLiteral("All"), QColor());
    new VProcessGroup(QStringLiteral("A"), QColor());
    new VProcessGroup(QStringLiteral("B"), QColor());
    mListener.events.clear();
    VProcessGroup::destroy();
    QCOMPARE(
        mListener.events,
        (QStringList {groupLog("Delete process group B"), groupLog("Delete process group A")}));
    QCOMPARE(VProcessGroup::getTotal(), 0);
    QCOMPARE(VProcessGroup::getCurrent(), nullptr);
    QCOMPARE(VProcessGroup::getAllGroup(), nullptr);
}

void TestProcessGroups::breakpointsFollowMembers()
{
    VProcessGroup all(QStringLiteral("All"), QColor());
    auto group = std::make_unique<VProcessGroup>(QStringLiteral("G"), QColor());
    Breakpoint *breakpoint = addBreakpoint(SimpleBreakpoint::BREAKPOINT, group.get());
    // Belongs to another group, so it must not show up in G's list, and it must survive when G is
    // deleted.
    addBreakpoint(SimpleBreakpoint::BREAKPOINT, &all);
    QCOMPARE(group->getAllBreakpoints(), QList<Breakpoint *> {breakpoint});

    mFixture->backend.clearSent();
    // The breakpoint was made while the group had no members. Joining is what sends it, in one
    // message for all new ranks.
    group->addProcesses(ranks("0-3"));
    const QList<ScriptedBackend::Sent> added = mFixture->backend.sentNamed("add breakpoint");
    QCOMPARE(added.size(), 1);
    QCOMPARE(added.at(0).nodes, ranks("0-3"));

    mFixture->backend.clearSent();
    group->removeProcesses(ranks("2-3"));
    const QList<ScriptedBackend::Sent> deleted = mFixture->backend.sentNamed("delete breakpoint");
    QCOMPARE(deleted.size(), 1);
    QCOMPARE(deleted.at(0).nodes, ranks("2-3"));
    QCOMPARE(deleted.at(0).parameters.value("breakpoint").toInt(), breakpoint->getId());
    // The breakpoint keeps its own record of where it is set. Leaving ranks are taken off it,
    // which is why rank 3 is sent the breakpoint again when it rejoins.
    QCOMPARE(breakpoint->addedToRanks(), ranks("0-1"));

    // Ranks that join again get it again.
    mFixture->backend.clearSent();
    group->addProcesses(ranks("3"));
    QCOMPARE(mFixture->backend.sentNamed("add breakpoint").size(), 1);
    QCOMPARE(mFixture->backend.lastSent().nodes, ranks("3"));

    // The group takes its breakpoints with it, off the back ends too.
    QSignalSpy removed(BreakpointModel::getInstance(), &BreakpointModel::breakpointRemoved);
    group.reset();
    // Only G's breakpoint is removed; the one left in the model is that of All.
    QCOMPARE(removed.count(), 1);
    QCOMPARE(mModel->getBreakpoints().size(), 1);
}

// Before ranks are synchronized their breakpoints are taken off, and afterwards they are put back.
// The set 1-3 meets group G in rank 1 and the breakpoint of rank 2, but not the breakpoint of rank
// 6.
void TestProcessGroups::breakpointsStepAsideForSync()
{
    VProcessGroup all(QStringLiteral("All"), QColor());
    VProcessGroup group(QStringLiteral("G"), QColor());
    group.addProcesses(ranks("0-1"));
    Breakpoint *ordinary = addBreakpoint(SimpleBreakpoint::BREAKPOINT, &group);
    Breakpoint *trace = addBreakpoint(SimpleBreakpoint::TRACEPOINT, &group);
    Breakpoint *own
        = addBreakpoint(SimpleBreakpoint::BREAKPOINT, nullptr, VProcess::getVProcessByRank(2));
    Breakpoint *elsewhere
        = addBreakpoint(SimpleBreakpoint::BREAKPOINT, nullptr, VProcess::getVProcessByRank(6));
    // Everything is set first, as a session start does.
    for (Breakpoint *breakpoint : {ordinary, trace, own, elsewhere})
        breakpoint->add(false);
    // What went to the back ends, as "<command> <ranks> <id>".
    auto sentLines = [this] {
        QStringList lines;
        for (const ScriptedBackend::Sent &sent : mFixture->backend.sent()) {
            if (sent.name == QLatin1String("set stop on python exception raised"))
                continue;
            const QVariant id = sent.parameters.value(
                    sent.name == QLatin1String("delete breakpoint") ? "breakpoint" : "id");
            lines << QStringLiteral("%1 %2 %3").arg(sent.name, sent.nodes.toString(false),
                                                    id.toString());
        }
        return lines;
    };
    auto line = [](const char *name, const char *nodes, const Breakpoint *breakpoint) {
        return QStringLiteral("%1 %2 %3")
                .arg(QLatin1String(name), QLatin1String(nodes),
                     QString::number(breakpoint->getId()));
    };
    QSignalSpy logged(Logbook::instance(), &Logbook::messageLogged);

    mFixture->backend.clearSent();
    VProcess::disableBreakpointsForSync(ranks("1-3"));
    // The group breakpoint is removed from 0-1 as a whole, although rank 0 is not in the set. The
    // tracepoint stays in place, and nothing goes to the logbook.
    QCOMPARE(sentLines(), (QStringList{line("delete breakpoint", "0-1", ordinary),
                                       line("delete breakpoint", "2", own)}));
    QCOMPARE(logged.count(), 0);
    QList<ScriptedBackend::Sent> python
        = mFixture->backend.sentNamed("set stop on python exception raised");
    QCOMPARE(python.size(), 1);
    // The setting goes only to the ranks that are both in the set and in a group: 1-3 and 0-1
    // share rank 1.
    QCOMPARE(python.at(0).nodes, ranks("1"));
    QCOMPARE(python.at(0).parameters.value("on").toString(), QStringLiteral("no"));

    // The listener decides whether Python exceptions stop the program again, so the setting comes
    // back as "yes" only because this is set.
    mListener.throwStops = true;
    mFixture->backend.clearSent();
    VProcess::enableBreakpointsAfterSync(ranks("1-3"));
    QCOMPARE(sentLines(), (QStringList{line("add breakpoint", "0-1", ordinary),
                                       line("add breakpoint", "2", own)}));
    python = mFixture->backend.sentNamed("set stop on python exception raised");
    QCOMPARE(python.size(), 1);
    QCOMPARE(python.at(0).parameters.value("on").toString(), QStringLiteral("yes"));

    // Ranks in no group: no Python setting, process breakpoints still move.
    mFixture->backend.clearSent();
    VProcess::disableBreakpointsForSync(ranks("6"));
    QCOMPARE(sentLines(), QStringList{line("delete breakpoint", "6", elsewhere)});
    QVERIFY(mFixture->backend.sentNamed("set stop on python exception raised").isEmpty());
}

void TestProcessGroups::sessionEndEndsGroups()
{
    // Made on the heap and never deleted here, because ending the session deletes the groups; a
    // local object would be destroyed a second time on return.
    auto *all = new VProcessGroup(QStringLiteral("All"), QColor());
    all->addProcesses(ranks("0-7"));
    all->setCurrentProcessByIndex(5);
    new VProcessGroup(QStringLiteral("A"), QColor());
    mFixture.reset();
    QCOMPARE(VProcessGroup::getTotal(), 0);
    QCOMPARE(VProcessGroup::getCurrent(), nullptr);
    QCOMPARE(VProcess::getCurrent(), nullptr);
}

QTEST_GUILESS_MAIN(TestProcessGroups)
#include "tst_processgroups.moc"
