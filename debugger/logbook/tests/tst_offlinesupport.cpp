// The offline support's not-busy calls (at once while nothing is busy, with
// or without a session's idle watcher, and once only) and its registry of
// offline logs.
#include "debugger/logbook/offlinesupport.h"

#include "common/utils/singleton.h"
#include "debugger/logbook/cmdlineofflinelog.h"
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

QTEST_GUILESS_MAIN(TestOfflineSupport)
#include "tst_offlinesupport.moc"
