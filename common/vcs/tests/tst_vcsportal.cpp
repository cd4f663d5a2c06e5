// The back ends behind the in-process portal: the record and the signals
// crossing it, the registry of systems and the gather jobs with their
// time-outs.
#include "vcstestsupport.h"

#include "common/launch/git.h"
#include "common/launch/mercurial.h"
#include "common/launch/subversion.h"
#include "common/vcs/gatherjobs.h"
#include "common/vcs/gitimpl.h"
#include "common/vcs/itemmodel.h"
#include "common/vcs/mercurialimpl.h"
#include "common/vcs/subversionimpl.h"
#include "common/vcs/systemregistry.h"
#include "common/vcs/vcsregistration.h"

#include "testing/inprocessportal.h"

#include <QMetaMethod>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

using namespace version_control;

namespace {

// Drives the git, Mercurial and Subversion back ends through a portal within one process, from the
// byte stream of a record up to whole gather jobs. A proxy such as Git is created on a portal and
// stands, by its object id, for a back end object there: calls go to that object and its signals
// come back to the proxy. A job takes a proxy, runs it and puts the answer into a model or a
// message cache. The classes are registered and the shared portal is made before the first test.
// Jobs delete themselves, so tests follow them through a QPointer.
const QByteArray kBlame = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa 1 1 2\n"
                          "author A\nauthor-mail <a>\nauthor-time 1\nauthor-tz +0000\n"
                          "committer C\ncommitter-mail <c>\ncommitter-time 1700000000\n"
                          "committer-tz +0100\nsummary s\nfilename a.c\n\tone\n"
                          "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa 2 2\n\ttwo\n";

// No field has its default value here, so one lost on the way through a stream shows up in a
// comparison.
Info filledInfo()
{
    Info info;
    info.revisions = {QStringLiteral("r2"), QStringLiteral("r1")};
    // One date is in UTC and the next in local time; both must come back as the same moment.
    info.revisionDates.insert(QStringLiteral("r1"), QDateTime(QDate(2026, 1, 2), QTime(3, 4), Qt::UTC));
    info.revisionDates.insert(QStringLiteral("r2"), QDateTime(QDate(2026, 5, 6), QTime(7, 8), Qt::LocalTime));
    // Each entry is a position in the list of revisions, with -1 for a line that has none.
    info.lineRevisions = {0, -1, 1, 0};
    info.earliestRevision = 1;
    info.latestRevision = 0;
    info.secondLatestRevision = 1;
    // A newline and a letter outside ASCII must survive the transfer.
    info.latestCommitMessage = QStringLiteral("latest\n\u00e9");
    info.secondLatestCommitMessage = QStringLiteral("second");
    return info;
}

} // namespace

class TestVcsPortal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void defaultRecordStream();
    void filledRecordRoundTrip();
    void backEndMetaObjects_data();
    void backEndMetaObjects();
    void signalsCrossThePortal();
    void registryWithoutSystem();
    void registryDetectsGit();
    void jobTimesOut();
    void noTimeoutSetting();
    void connectionLost();
    void uncommittedChanges();
    void droppedModel();
    void commitMessagesJob();

private:
    // A stand-in git answering blame after DELAY seconds and log at once.
    void installStandInGit(vcstest::Sandbox &box);

    // Shared by the tests and owned by this object. The test for a lost connection makes a portal
    // of its own, because it deletes it.
    InProcessPortal *m_portal = nullptr;
};

void TestVcsPortal::initTestCase()
{
    // Must come before the first proxy, since the portal creates back ends by class name.
    version_control::registerImplClasses();
    qRegisterMetaType<Info>();
    m_portal = new InProcessPortal;
}

void TestVcsPortal::cleanupTestCase()
{
    delete m_portal;
    m_portal = nullptr;
}

void TestVcsPortal::installStandInGit(vcstest::Sandbox &box)
{
    // Two lines from one commit. git's porcelain form gives the details of a commit once, so the
    // second line carries just the id and its line numbers.
    QVERIFY(box.write(QStringLiteral("blame"), kBlame));
    QVERIFY(box.write(QStringLiteral("a.c"), "one\ntwo\n"));
    // Matches on the whole argument line, so the options around the command do not matter, and
    // other commands print nothing and succeed. The log branch takes the revision from the fifth
    // argument. The marker file is written only if BLAME is set, which not every test does.
    QVERIFY(box.standIn(QStringLiteral("git"),
                        "case \"$*\" in\n"
                        "*blame*) sleep \"${DELAY:-0}\"; cat \"$BLAME\";;\n"
                        // An annotation's last program: the message of its
                        // latest commit.
                        "*log*) echo \"message of $5\"\n"
                        "    [ -z \"$BLAME\" ] || touch \"$BLAME.done\";;\n"
                        "esac\n"));
}

void TestVcsPortal::defaultRecordStream()
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << Info();
    }
    QByteArray expected;
    {
        QDataStream out(&expected, QIODevice::WriteOnly);
        // Pins the layout: three empty containers as 32-bit counts of 0, the three positions at -1
        // and two null strings. The casts fix the width of each number.
        out << quint32(0) << quint32(0) << quint32(0) << qint32(-1) << qint32(-1) << qint32(-1)
            << QString() << QString();
    }
    QCOMPARE(bytes, expected);
    QDataStream in(bytes);
    // Reading starts from a filled record, to show that old contents are replaced and not added
    // to.
    Info back = filledInfo();
    in >> back;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(back, Info());
}

void TestVcsPortal::filledRecordRoundTrip()
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << filledInfo();
    }
    QDataStream in(bytes);
    Info back;
    in >> back;
    QCOMPARE(back, filledInfo());

    // Cut short: no partial containers.
    QDataStream cut(bytes.left(bytes.size() / 3));
    // Receives a stream that ends after a third of its bytes. The stream must report an error, and
    // the dates must be absent or complete: 0 or 2 entries, but never 1.
    Info partial;
    cut >> partial;
    QVERIFY(cut.status() != QDataStream::Ok);
    QVERIFY(partial.revisionDates.isEmpty() || partial.revisionDates.size() == 2);
}

void TestVcsPortal::backEndMetaObjects_data()
{
    QTest::addColumn<QString>("className");
    QTest::newRow("git") << "version_control::GitImpl";
    QTest::newRow("mercurial") << "version_control::MercurialImpl";
    QTest::newRow("subversion") << "version_control::SubversionImpl";
}

void TestVcsPortal::backEndMetaObjects()
{
    QFETCH(QString, className);
    const QMetaObject *meta = className.contains(QLatin1String("Git"))
        ? &GitImpl::staticMetaObject
        : className.contains(QLatin1String("Mercurial")) ? &MercurialImpl::staticMetaObject
                                                          : &SubversionImpl::staticMetaObject;
    QCOMPARE(QString::fromLatin1(meta->className()), className);
    // Counts the methods the class declares itself, without inherited ones: 4 signals and 12
    // slots. A default argument on a slot would make moc add another entry and break the count.
    QCOMPARE(meta->methodCount() - meta->methodOffset(), 16);
    const QList<QByteArray> names{"annotationReady", "commitMessagesReady", "gatherInfoFailed",
                                  "gatherCommitMessagesFailed", "isInstalled", "isPathTracked",
                                  "gatherInfoForFile", "canGatherInfoForFile",
                                  "revisionIsValidAndCheckoutHasNoUncommittedChanges",
                                  "gatherCommitMessages", "getFilesForRevision", "getRootDirectory",
                                  "getCurrentRevision", "commit", "updateToLatestVersion", "status"};
    // Checks the order as well as the names. moc lists signals before slots, so the first four are
    // the signals.
    for (int i = 0; i < 16; ++i) {
        const QMetaMethod method = meta->method(meta->methodOffset() + i);
        QCOMPARE(method.name(), names.at(i));
        // moc keeps a macro word that stands before a method as its tag, so the word has to be
        // present on every one of the sixteen.
        QCOMPARE(QByteArray(method.tag()), QByteArray("OVERRIDE"));
        QCOMPARE(method.methodType(), i < 4 ? QMetaMethod::Signal : QMetaMethod::Slot);
    }
    // Created by name in the in-process portal.
    PortalObject *proxy = nullptr;
    if (className.contains(QLatin1String("Git")))
        proxy = new Git(m_portal, nullptr);
    else if (className.contains(QLatin1String("Mercurial")))
        proxy = new Mercurial(m_portal, nullptr);
    else
        proxy = new Subversion(m_portal, nullptr);
    // Zero is a valid id, so only a negative one would mean that no object was created.
    QVERIFY(proxy->objectId() >= 0);
    // Follows the id back to the real object and asks for its class, which shows that the proxy
    // got the back end meant for it.
    QCOMPARE(QString::fromLatin1(
                 m_portal->getObjectLookup()->getObject(proxy->objectId())->metaObject()->className()),
             className);
    delete proxy;
}

void TestVcsPortal::signalsCrossThePortal()
{
    Git proxy(m_portal, nullptr);
    // Both sides share a process, so the test can reach the object behind the proxy and emit its
    // signals directly.
    auto *impl = qobject_cast<GitImpl *>(m_portal->getObjectLookup()->getObject(proxy.objectId()));
    QVERIFY(impl);
    QSignalSpy annotation(&proxy, &System::annotationReady);
    QSignalSpy messages(&proxy, &System::commitMessagesReady);
    QSignalSpy infoFailed(&proxy, &System::gatherInfoFailed);
    QSignalSpy messagesFailed(&proxy, &System::gatherCommitMessagesFailed);
    emit impl->annotationReady(filledInfo());
    const StringMap map{{QStringLiteral("r1"), QStringLiteral("one")}};
    emit impl->commitMessagesReady(map);
    emit impl->gatherInfoFailed(QStringLiteral("info failed"));
    emit impl->gatherCommitMessagesFailed(QStringLiteral("messages failed"));
    // Waits for the signal emitted last. The checks below rely on signals arriving in the order
    // they were sent, so that the other three are there by then.
    QTRY_VERIFY_WITH_TIMEOUT(!messagesFailed.isEmpty(), 10000);
    QCOMPARE(annotation.size(), 1);
    QCOMPARE(annotation.first().first().value<Info>(), filledInfo());
    QCOMPARE(messages.first().first().value<StringMap>(), map);
    QCOMPARE(infoFailed.first().first().toString(), QStringLiteral("info failed"));
    QCOMPARE(messagesFailed.first().first().toString(), QStringLiteral("messages failed"));
    // Calls by name reach the back end.
    QVERIFY(proxy.canGatherInfoForFile(QStringLiteral("/any")).isTrue());
}

void TestVcsPortal::registryWithoutSystem()
{
    vcstest::Sandbox box;
    // Each script logs its own path and arguments, so a start of git, hg or svn leaves a line.
    for (const char *program : {"git", "hg", "svn"})
        QVERIFY(box.standIn(QString::fromLatin1(program), "echo \"$0 $*\" >> \"$LOG\"\n"));
    vcstest::EnvGuard path("PATH", box.pathWithStandIns());
    vcstest::EnvGuard log("LOG", QFile::encodeName(box.path(QStringLiteral("log"))));
    SystemRegistry registry(m_portal);
    using Type = SystemRegistry::SystemType;
    QVERIFY(!registry.isInstalled(Type::None));
    // A number that belongs to no system must be turned down in the same way as None.
    QVERIFY(!registry.isInstalled(static_cast<Type>(7)));
    QCOMPARE(registry.get(Type::None), nullptr);
    QCOMPARE(registry.create(Type::None), nullptr);
    QCOMPARE(SystemRegistry::getName(Type::None), QString());
    QCOMPARE(SystemRegistry::getName(Type::Mercurial), QStringLiteral("Mercurial"));
    // Nothing asked so far may have started a program.
    QCOMPARE(box.log(QStringLiteral("log")), QStringList());
    QVERIFY(qobject_cast<Git *>(registry.get(Type::Git)));
    // create hands over a new proxy that the caller has to delete, while get returns a different
    // one that the registry keeps.
    std::unique_ptr<System> fresh(registry.create(Type::Subversion));
    QVERIFY(qobject_cast<Subversion *>(fresh.get()));
    QVERIFY(fresh.get() != registry.get(Type::Subversion));
    QVERIFY(registry.isInstalled(Type::Git));
    // One entry in all: isInstalled started git once, and neither get nor create started anything.
    QCOMPARE(box.log(QStringLiteral("log")).size(), 1);
}

void TestVcsPortal::registryDetectsGit()
{
    VCS_REQUIRE("git", "git");
    vcstest::Sandbox box;
    QVERIFY(box.run(QStringLiteral("git"), {QStringLiteral("init"), QStringLiteral("-q"),
                                            QStringLiteral("repo")},
                    box.path()));
    QVERIFY(box.write(QStringLiteral("repo/a.c"), "a\n"));
    // The file is added but not committed, so being in git's index is enough for the system to be
    // found.
    QVERIFY(box.run(QStringLiteral("git"), {QStringLiteral("add"), QStringLiteral("a.c")},
                    box.path(QStringLiteral("repo"))));
    SystemRegistry registry(m_portal);
    QCOMPARE(registry.detectSystemForPath(box.path(QStringLiteral("repo/a.c"))),
             SystemRegistry::SystemType::Git);
    // This path lies beside the repository and not in it, so no system may claim it.
    QCOMPARE(registry.detectSystemForPath(box.path(QStringLiteral("home"))),
             SystemRegistry::SystemType::None);
}

void TestVcsPortal::jobTimesOut()
{
    vcstest::Sandbox box;
    installStandInGit(box);
    vcstest::EnvGuard path("PATH", box.pathWithStandIns());
    vcstest::EnvGuard blame("BLAME", QFile::encodeName(box.path(QStringLiteral("blame"))));
    // The annotation takes 2 seconds and the job gives up after 100 milliseconds, so the order of
    // the two is not in doubt.
    vcstest::EnvGuard delay("DELAY", "2");
    ItemModel model(QSharedPointer<CommitMessageCache>::create());
    auto *job = new GatherInfoJob(&model, new Git(m_portal, nullptr), box.path(QStringLiteral("a.c")));
    QPointer<GatherInfoJob> alive(job);
    QSignalSpy timeout(job, &GatherJobBase::timeout);
    QSignalSpy failure(job, &GatherJobBase::failure);
    QSignalSpy success(job, &GatherInfoJob::success);
    // Set before run, so that the short limit applies to this request.
    job->setTimeout(100);
    job->run();
    QTRY_VERIFY_WITH_TIMEOUT(!timeout.isEmpty(), 10000);
    // The job deletes itself after a time-out, while the back end is still at work.
    QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 10000);
    // The late answer of the back end reaches nobody. Its programs have all
    // run before the test ends: none is started while the next test sets
    // the environment.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(box.path(QStringLiteral("blame.done"))), 10000);
    // Keeps the event loop running for a moment, so that a late answer would have been delivered
    // before the checks that nothing came of it.
    QTest::qWait(300);
    QCOMPARE(timeout.size(), 1);
    QVERIFY(failure.isEmpty());
    QVERIFY(success.isEmpty());
    QVERIFY(!model.hasInfo());
}

void TestVcsPortal::noTimeoutSetting()
{
    vcstest::Sandbox box;
    installStandInGit(box);
    vcstest::EnvGuard path("PATH", box.pathWithStandIns());
    vcstest::EnvGuard blame("BLAME", QFile::encodeName(box.path(QStringLiteral("blame"))));
    vcstest::EnvGuard delay("DELAY", "1");
    // With this variable set the time-out must not fire. The limit of 50 milliseconds is far below
    // the 1 second that the annotation takes, so success can only come if the limit is ignored.
    vcstest::EnvGuard noTimeout("STRIX_NO_TIMEOUT", "1");
    ItemModel model(QSharedPointer<CommitMessageCache>::create());
    auto *job = new GatherInfoJob(&model, new Git(m_portal, nullptr), box.path(QStringLiteral("a.c")));
    QSignalSpy timeout(job, &GatherJobBase::timeout);
    QSignalSpy success(job, &GatherInfoJob::success);
    job->setTimeout(50);
    job->run();
    QTRY_VERIFY_WITH_TIMEOUT(!success.isEmpty(), 20000);
    QCOMPARE(success.first().first().toString(), box.path(QStringLiteral("a.c")));
    QVERIFY(timeout.isEmpty());
    QVERIFY(model.hasInfo());
    // The two annotated lines give a model of three rows.
    QCOMPARE(model.rowCount(), 3);
    // The script echoes the id it was asked about, so this ties the message to the commit of the
    // annotation.
    QCOMPARE(model.getCommitMessageForRow(1),
             QStringLiteral("message of aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n"));
}

void TestVcsPortal::connectionLost()
{
    auto *portal = new InProcessPortal;
    auto *proxy = new Git(portal, nullptr);
    // The portal goes first, so the job is given a proxy whose connection is already lost.
    delete portal;
    ItemModel model(QSharedPointer<CommitMessageCache>::create());
    auto *job = new GatherInfoJob(&model, proxy, QStringLiteral("/any/file.c"));
    QPointer<GatherInfoJob> alive(job);
    QSignalSpy failure(job, &GatherJobBase::failure);
    QSignalSpy timeout(job, &GatherJobBase::timeout);
    job->setTimeout(50);
    job->run();
    // No events are processed in between, so the failure has to be emitted from within run. That
    // is why the spies are connected before it.
    QCOMPARE(failure.size(), 1);
    QCOMPARE(failure.first().first().toString(), QStringLiteral("Remote Launch connection lost."));
    QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 10000);
    // Waits longer than the 50 milliseconds of the limit, to show that a job that has failed does
    // not report a time-out as well.
    QTest::qWait(100);
    QVERIFY(timeout.isEmpty());
}

void TestVcsPortal::uncommittedChanges()
{
    vcstest::Sandbox box;
    QVERIFY(box.write(QStringLiteral("x.c"), "x\n"));
    // This hg names the file whatever it is asked, so the status query finds it changed.
    QVERIFY(box.standIn(QStringLiteral("hg"), "echo \"$*\" >> \"$LOG\"\necho x.c\n"));
    vcstest::EnvGuard path("PATH", box.pathWithStandIns());
    vcstest::EnvGuard log("LOG", QFile::encodeName(box.path(QStringLiteral("log"))));
    ItemModel model(QSharedPointer<CommitMessageCache>::create());
    auto *job = new GatherInfoJob(&model, new Mercurial(m_portal, nullptr),
                                  box.path(QStringLiteral("x.c")));
    QSignalSpy failure(job, &GatherJobBase::failure);
    job->run();
    // Already there when run returns; the job asks for the status first and stops at this answer.
    QCOMPARE(failure.size(), 1);
    QCOMPARE(failure.first().first().toString(),
             QStringLiteral("Version control information cannot be obtained for files with "
                            "uncommitted changes using this version control system."));
    // Only the status query ran; no annotation was asked for.
    QCOMPARE(box.log(QStringLiteral("log")).size(), 1);
    // The options ask Mercurial for modified, added, removed and deleted files, and for names
    // without status letters.
    QVERIFY(box.log(QStringLiteral("log")).first().startsWith(QLatin1String("st -mard -n ")));
}

void TestVcsPortal::droppedModel()
{
    vcstest::Sandbox box;
    installStandInGit(box);
    vcstest::EnvGuard path("PATH", box.pathWithStandIns());
    vcstest::EnvGuard blame("BLAME", QFile::encodeName(box.path(QStringLiteral("blame"))));
    // On the heap, so that it can be deleted under the running job.
    auto *model = new ItemModel(QSharedPointer<CommitMessageCache>::create());
    auto *job = new GatherInfoJob(model, new Git(m_portal, nullptr), box.path(QStringLiteral("a.c")));
    QPointer<GatherInfoJob> alive(job);
    QSignalSpy success(job, &GatherInfoJob::success);
    QSignalSpy timeout(job, &GatherJobBase::timeout);
    job->run();
    // Deleted before control is back in the event loop, so an answer delivered there finds no
    // model. The job must still delete itself, and must report neither success nor a time-out.
    delete model;
    QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 20000);
    QVERIFY(success.isEmpty());
    QVERIFY(timeout.isEmpty());
}

void TestVcsPortal::commitMessagesJob()
{
    vcstest::Sandbox box;
    installStandInGit(box);
    vcstest::EnvGuard path("PATH", box.pathWithStandIns());
    auto cache = QSharedPointer<CommitMessageCache>::create();
    // "r1" is asked for again and must be overwritten; "r9" is not asked for and must stay as it
    // is.
    cache->insert(QStringLiteral("r1"), QStringLiteral("old"));
    cache->insert(QStringLiteral("r9"), QStringLiteral("kept"));
    auto *job = new GatherCommitMessagesJob({QStringLiteral("r1"), QStringLiteral("r2")}, box.path(),
                                            cache, new Git(m_portal, nullptr));
    QPointer<GatherCommitMessagesJob> alive(job);
    job->run();
    QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 20000);
    QCOMPARE(*cache, (CommitMessageCache{{QStringLiteral("r1"), QStringLiteral("message of r1\n")},
                                         {QStringLiteral("r2"), QStringLiteral("message of r2\n")},
                                         {QStringLiteral("r9"), QStringLiteral("kept")}}));

    // A cache dropped while the job waits is left alone.
    auto dropped = QSharedPointer<CommitMessageCache>::create();
    // Sees whether something else keeps the cache alive once the test lets go of it.
    QWeakPointer<CommitMessageCache> watch = dropped;
    auto *late = new GatherCommitMessagesJob({QStringLiteral("r3")}, box.path(), dropped,
                                             new Git(m_portal, nullptr));
    QPointer<GatherCommitMessagesJob> lateAlive(late);
    QSignalSpy failure(late, &GatherJobBase::failure);
    late->run();
    dropped.reset();
    // The job is still alive but must not own the cache, or the pointer would not be null here.
    QVERIFY(watch.isNull());
    QTRY_VERIFY_WITH_TIMEOUT(lateAlive.isNull(), 20000);
    // An answer with nowhere to go is dropped in silence and is not a failure.
    QVERIFY(failure.isEmpty());
}

// The application object made here supplies the event loop that the waits in these tests depend
// on.
QTEST_GUILESS_MAIN(TestVcsPortal)
#include "tst_vcsportal.moc"
