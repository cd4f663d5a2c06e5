// The offline support's not-busy calls (at once while nothing is busy, with
// or without a session's idle watcher, and once only) and its registry of
// offline logs.
#include "debugger/logbook/offlinesupport.h"

#include "common/utils/singleton.h"
#include "debugger/logbook/cmdlineofflinelog.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/offlinelog.h"

#include "debugger/session/idlewatcher.h"

#include <QtTest>

#include <memory>

namespace {

class Receiver : public QObject
{
    Q_OBJECT
public:
    int calls = 0;
public slots:
    void go() { ++calls; }
};

// Records, in one list shared by all of them, which log was told of the
// session's end; its text is its name.
class NamedLog : public OfflineLog
{
    Q_OBJECT
public:
    NamedLog(const QString &name, QStringList *told)
        : mName(name)
        , mTold(told)
    {
    }
    void sessionToBeKilled() override { mTold->append(mName); }
    QString toString() const override { return mName; }

private:
    QString mName;
    QStringList *mTold;
};

// Writes down each event it is handed as "kind text".
class EventLog : public OfflineLog
{
    Q_OBJECT
public:
    using OfflineLog::OfflineLog;
    void handleMessage(const LogMessage *message) override
    {
        events << QStringLiteral("message ") + message->text();
    }
    void handleAddTracepoint(const LogAddTracepoint *tracepoint) override
    {
        events << QStringLiteral("add %1:%2").arg(tracepoint->getFile()).arg(tracepoint->getLine());
    }
    void handleEditTracepoint(const LogEditTracepoint *tracepoint) override
    {
        events << QStringLiteral("edit %1 %2").arg(tracepoint->getId()).arg(tracepoint->details());
    }
    void handleRawOutput(const LogRawOutput *output) override
    {
        events << QStringLiteral("output ") + output->decodedData();
    }
    QStringList events;
};

} // namespace

class TestOfflineSupport : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { OfflineSupport::setIdleWatcher(nullptr); }
    void notBusyWithoutWatcherCallsAtOnce();
    void notBusyWithIdleWatcherCallsOnce();
    void watcherIsForgottenWhenDeleted();
    void noReceiverNoCall();
    void registryOwnsLogsInOrder();
    void unownedLogSeesEveryEventUntilRemoved();
    void destroyedUnownedLogLeavesTheRegistry();
};

void TestOfflineSupport::notBusyWithoutWatcherCallsAtOnce()
{
    Receiver receiver;
    OfflineSupport::executeNotBusy(&receiver, SLOT(go()));
    QCOMPARE(receiver.calls, 1);
}

void TestOfflineSupport::notBusyWithIdleWatcherCallsOnce()
{
    IdleWatcher watcher;
    OfflineSupport::setIdleWatcher(&watcher);
    Receiver receiver;
    OfflineSupport::executeNotBusy(&receiver, SLOT(go()));
    QCOMPARE(receiver.calls, 1);
    // A later rest of the session does not call again.
    emit watcher.notRunningIdle();
    QCoreApplication::processEvents();
    QCOMPARE(receiver.calls, 1);
}

void TestOfflineSupport::watcherIsForgottenWhenDeleted()
{
    auto watcher = std::make_unique<IdleWatcher>();
    OfflineSupport::setIdleWatcher(watcher.get());
    QCOMPARE(OfflineSupport::idleWatcher(), watcher.get());
    watcher.reset();
    QVERIFY(!OfflineSupport::idleWatcher());
    Receiver receiver;
    OfflineSupport::executeNotBusy(&receiver, SLOT(go()));
    QCOMPARE(receiver.calls, 1);
}

void TestOfflineSupport::noReceiverNoCall()
{
    OfflineSupport::executeNotBusy(nullptr, SLOT(go()));
    Receiver receiver;
    OfflineSupport::executeNotBusy(&receiver, nullptr);
    QCOMPARE(receiver.calls, 0);
}

void TestOfflineSupport::registryOwnsLogsInOrder()
{
    OfflineSupport *support = Singleton<OfflineSupport>::instance();
    QCOMPARE(Singleton<OfflineSupport>::instance(), support);
    QVERIFY(support->logs().isEmpty());
    QCOMPARE(support->getLogText(), QString());
    support->addLog(nullptr);
    QVERIFY(support->logs().isEmpty());

    QStringList told;
    auto *first = new NamedLog(QStringLiteral("first"), &told);
    auto *second = new NamedLog(QStringLiteral("second"), &told);
    support->addLog(first);
    support->addLog(second);
    support->addLog(first); // kept twice, told twice
    QCOMPARE(support->logs(), (QList<OfflineLog *>{first, second, first}));
    QCOMPARE(first->parent(), support);
    QCOMPARE(support->getLogText(), QStringLiteral("first"));

    support->sessionToBeKilled();
    QCOMPARE(told, (QStringList{"first", "second", "first"}));
    // The console log captures nothing until a session reports to it.
    QCOMPARE(CmdlineOfflineLog().toString(), QString());
}

void TestOfflineSupport::unownedLogSeesEveryEventUntilRemoved()
{
    OfflineSupport *support = Singleton<OfflineSupport>::instance();
    QObject owner;
    auto *log = new EventLog(&owner);
    support->addLogNoReparent(log);
    support->addLogNoReparent(log); // once only
    QCOMPARE(log->parent(), &owner);
    QCOMPARE(support->logs().count(log), 1);

    LogMessage::create(LogMessage::Info, QStringLiteral("Startup complete."), CompactSet<int>())
            .log();
    LogAddTracepoint(QStringLiteral("main"), QStringLiteral("a.c"), 7, 1, QStringLiteral("Added"),
                     CompactSet<int>(0))
            .log();
    LogEditTracepoint edit(QStringLiteral("main"), QStringLiteral("a.c"), 7, 1,
                           QStringLiteral("Edited"), CompactSet<int>(0));
    edit.setDetails(QStringLiteral("x,y"));
    edit.log();
    LogRawOutput(CompactSet<int>(0), QStringLiteral("program"), QStringLiteral("stdout"),
                 QByteArray("hi\n"), QStringLiteral("hi\n"))
            .log();
    // A tracepoint is one event, not a message as well.
    QCOMPARE(log->events, (QStringList{"message Startup complete.", "add a.c:7", "edit 1 x,y",
                                       "output hi\n"}));

    support->removeNoReparentedLog(log);
    QVERIFY(!support->logs().contains(log));
    QCOMPARE(log->parent(), &owner);
    LogMessage::create(LogMessage::Info, QStringLiteral("later"), CompactSet<int>()).log();
    QCOMPARE(log->events.size(), 4);

    // An owned log is not taken out by the unowned removal.
    const int count = support->logs().size();
    support->removeNoReparentedLog(support->logs().first());
    support->removeNoReparentedLog(nullptr);
    QCOMPARE(support->logs().size(), count);
}

void TestOfflineSupport::destroyedUnownedLogLeavesTheRegistry()
{
    OfflineSupport *support = Singleton<OfflineSupport>::instance();
    auto log = std::make_unique<EventLog>();
    support->addLogNoReparent(log.get());
    QVERIFY(support->logs().contains(log.get()));
    OfflineLog *gone = log.get();
    log.reset();
    QVERIFY(!support->logs().contains(gone));
    // Nothing reaches the deleted log.
    LogMessage::create(LogMessage::Info, QStringLiteral("after"), CompactSet<int>()).log();
}

QTEST_GUILESS_MAIN(TestOfflineSupport)
#include "tst_offlinesupport.moc"
