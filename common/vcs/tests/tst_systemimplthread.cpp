// Requests of a back end on threads of their own: answers, failures, and a
// back end deleted while a request runs.
#include "vcstestsupport.h"

#include "common/vcs/gitimpl.h"
#include "common/vcs/systemimpl.h"

#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>

using namespace version_control;

namespace {

// What the workers of the test back end share with the test.
struct Control
{
    // Starts with no permits, so a worker that asks for one waits until the test releases it.
    QSemaphore release;
    // Atomic because workers live on other threads while the test reads the count.
    std::atomic<int> workersAlive{0};
};

// The file path chooses the behaviour: "wait" blocks until the test releases it, "fail" gives an
// error, and other paths come back as the latest commit message, so that an answer can be matched
// to its request.
class TestWorker : public SystemImpl::Worker
{
public:
    // The control is borrowed and must outlive the worker, whose destructor still writes to it.
    explicit TestWorker(Control *control)
        : m_control(control)
    {
        ++m_control->workersAlive;
    }
    ~TestWorker() override { --m_control->workersAlive; }

    GatherResult gatherInfoForFileImpl(const QString &filePath) override
    {
        // After the release the code goes on to the ordinary answer below, so a blocked request
        // does produce a result in the end.
        if (filePath == QLatin1String("wait"))
            m_control->release.acquire();
        if (filePath == QLatin1String("fail"))
            return {Info(), QStringLiteral("failed: ") + filePath};
        Info info;
        info.latestCommitMessage = filePath;
        return {info, QString()};
    }

    CommitMessagesResult gatherCommitMessagesImpl(const QStringList &revisions,
                                                  const QString &directory) override
    {
        StringMap messages;
        // The directory serves as each message, so one answer shows that both the revisions and
        // the directory arrived.
        for (const QString &revision : revisions)
            messages.insert(revision, directory);
        return {messages, QString()};
    }

private:
    Control *m_control;
};

// Leaves threads and signals to SystemImpl and supplies the worker. Apart from the two gather
// slots, the slots return fixed answers.
class TestImpl : public SystemImpl
{
    Q_OBJECT

public:
    explicit TestImpl(Control *control)
        : m_control(control)
    {
    }

    // The worker gets the control, not this object, so it can finish after the back end has been
    // deleted.
    Worker *createWorker() const override { return new TestWorker(m_control); }
    // Gives the test the thread object of a request, which gatherInfoForFile drops.
    SystemImplThread *startGather(const QString &file) { return scheduleGatherInfoForFile(file); }

signals:
    void annotationReady(const version_control::Info &info) override;
    void commitMessagesReady(const StringMap &messages) override;
    void gatherInfoFailed(const QString &message) override;
    void gatherCommitMessagesFailed(const QString &message) override;

public slots:
    bool isInstalled() override { return true; }
    bool isPathTracked(const QString &) override { return true; }
    void gatherInfoForFile(const QString &filePath) override { scheduleGatherInfoForFile(filePath); }
    bool canGatherInfoForFile(const QString &) override { return true; }
    bool revisionIsValidAndCheckoutHasNoUncommittedChanges(const QString &, const QString &) override
    {
        return true;
    }
    void gatherCommitMessages(const QStringList &revisions, const QString &directory) override
    {
        scheduleGatherCommitMessages(revisions, directory);
    }
    QStringList getFilesForRevision(const QString &, const QString &, bool) override { return {}; }
    QString getRootDirectory(const QString &) override { return {}; }
    QString getCurrentRevision(const QString &) override { return {}; }
    BoolQStringQPair commit(const QString &, const QString &) override { return {}; }
    BoolQStringQPair updateToLatestVersion(const QString &) override { return {}; }
    BoolQStringQPair status(const QString &) override { return {}; }

private:
    Control *m_control;
};

} // namespace

// The control lives on the stack of each test that uses one, declared before the back end. Such a
// test must wait until no worker is alive before it returns, or a worker would write to a control
// that is gone.
class TestSystemImplThread : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void twoGathersGiveTwoAnswers();
    void failureOnly();
    void commitMessages();
    void noRevisionsRunNothing();
    void backEndDeletedMidRequest();
};

void TestSystemImplThread::initTestCase()
{
    // The spies store signal arguments as QVariant, and signals between threads are queued; both
    // need Info to be a registered type.
    qRegisterMetaType<Info>();
}

void TestSystemImplThread::twoGathersGiveTwoAnswers()
{
    Control control;
    TestImpl impl(&control);
    QSignalSpy ready(&impl, &TestImpl::annotationReady);
    impl.gatherInfoForFile(QStringLiteral("a"));
    // Sent without waiting for the first: the second request must neither replace the first nor be
    // lost.
    impl.gatherInfoForFile(QStringLiteral("b"));
    QTRY_VERIFY_WITH_TIMEOUT(ready.size() == 2, 10000);
    // A set, because the two threads may finish in either order.
    QSet<QString> answers;
    for (const QList<QVariant> &answer : ready)
        answers << answer.first().value<Info>().latestCommitMessage;
    QCOMPARE(answers, (QSet<QString>{QStringLiteral("a"), QStringLiteral("b")}));
    QTRY_COMPARE_WITH_TIMEOUT(control.workersAlive.load(), 0, 10000);
}

void TestSystemImplThread::failureOnly()
{
    Control control;
    TestImpl impl(&control);
    QSignalSpy ready(&impl, &TestImpl::annotationReady);
    QSignalSpy failed(&impl, &TestImpl::gatherInfoFailed);
    impl.gatherInfoForFile(QStringLiteral("fail"));
    QTRY_VERIFY_WITH_TIMEOUT(!failed.isEmpty(), 10000);
    QCOMPARE(failed.first().first().toString(), QStringLiteral("failed: fail"));
    QTRY_COMPARE_WITH_TIMEOUT(control.workersAlive.load(), 0, 10000);
    // Delivers what is still queued, so that a second signal for the same request would be seen by
    // the two checks below.
    QCoreApplication::processEvents();
    QVERIFY(ready.isEmpty());
    QCOMPARE(failed.size(), 1);
}

void TestSystemImplThread::commitMessages()
{
    Control control;
    TestImpl impl(&control);
    QSignalSpy ready(&impl, &TestImpl::commitMessagesReady);
    // Both revisions go into one request and come back in one signal, as a map with an entry for
    // each.
    impl.gatherCommitMessages({QStringLiteral("r1"), QStringLiteral("r2")}, QStringLiteral("/d"));
    QTRY_VERIFY_WITH_TIMEOUT(!ready.isEmpty(), 10000);
    QCOMPARE(ready.first().first().value<StringMap>(),
             (StringMap{{QStringLiteral("r1"), QStringLiteral("/d")},
                        {QStringLiteral("r2"), QStringLiteral("/d")}}));
    // The worker goes after its answer: it must not outlive the control.
    QTRY_COMPARE_WITH_TIMEOUT(control.workersAlive.load(), 0, 10000);
}

void TestSystemImplThread::noRevisionsRunNothing()
{
    vcstest::Sandbox box;
    QVERIFY(box.standIn(QStringLiteral("git"), "echo \"$*\" >> \"$LOG\"\n"));
    vcstest::EnvGuard path("PATH", box.pathWithStandIns());
    vcstest::EnvGuard log("LOG", QFile::encodeName(box.path(QStringLiteral("log"))));
    GitImpl git;
    QSignalSpy ready(&git, &GitImpl::commitMessagesReady);
    // An empty list still has to be answered, with an empty map; otherwise a caller waiting for
    // the signal would wait for ever. This test uses the real GitImpl, with a logging script in
    // place of git.
    git.gatherCommitMessages({}, box.path());
    QTRY_VERIFY_WITH_TIMEOUT(!ready.isEmpty(), 10000);
    QVERIFY(ready.first().first().value<StringMap>().isEmpty());
    QCOMPARE(box.log(QStringLiteral("log")), QStringList());
}

void TestSystemImplThread::backEndDeletedMidRequest()
{
    Control control;
    // On the heap, so that it can be deleted while its request is running.
    auto *impl = new TestImpl(&control);
    int answers = 0;
    connect(impl, &TestImpl::annotationReady, this, [&answers] { ++answers; });
    connect(impl, &TestImpl::gatherInfoFailed, this, [&answers] { ++answers; });
    // The pointer turns null when the thread object is deleted, which is how the test sees its
    // end.
    const QPointer<SystemImplThread> thread = impl->startGather(QStringLiteral("wait"));
    QVERIFY(thread);
    // The worker has no permit yet. The destructor must not wait for the thread, or the release on
    // the next line would never be reached.
    delete impl;
    control.release.release();
    // The thread runs to its end and deletes itself and its worker.
    QTRY_VERIFY_WITH_TIMEOUT(thread.isNull(), 10000);
    // Checked without waiting: by the time the thread object is gone, its worker must be gone too.
    QCOMPARE(control.workersAlive.load(), 0);
    // Gives a queued answer the chance to arrive before the count is taken as final.
    QCoreApplication::processEvents();
    QCOMPARE(answers, 0);
}

QTEST_GUILESS_MAIN(TestSystemImplThread)
#include "tst_systemimplthread.moc"
