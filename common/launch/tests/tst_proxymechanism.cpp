// How proxies keep answers, relay signals and pass on failures, against a
// recording fake portal.
#include "launchtestsupport.h"

#include "common/launch/backgroundtaskrunner.h"
#include "common/launch/defaultmetricdefinitionsreader.h"
#include "common/launch/findtool.h"
#include "common/launch/git.h"
#include "common/launch/launchcontext.h"
#include "common/launch/lsystem2.h"
#include "common/launch/portalutils.h"
#include "common/launch/remoteprocesslist.h"
#include "common/launch/sessionlaunch.h"
#include "common/launch/testobject.h"
#include "common/protocol/exception.h"

#include "testing/fakeportal.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// One cached query: makes its proxy and asks; true when the answer was valid.
struct CachedQuery
{
    // Name of the remote method, used to script the fake portal, to count its calls and to label
    // the test row.
    QString method;
    QVariant answer;
    // Returns a new proxy without a parent; whoever calls this has to see to its deletion.
    std::function<PortalObject *(Portal *)> make;
    // Accepts only a proxy from the same entry's make, since the cast down to the class is
    // unchecked.
    std::function<bool(PortalObject *)> ask;
};

// Takes the remote name and the C++ call from one argument, so the two cannot drift apart. For
// example, CACHED(LSystem2, isImmediateLaunch, false) gives the name "isImmediateLaunch", a maker
// of LSystem2 proxies and a call of isImmediateLaunch(). As ask() looks at isValid() and not at
// the value, the answer false still counts as success.
#define CACHED(Class, method, answer)                                                              \
    CachedQuery {#method, answer, [](Portal *p) -> PortalObject * { return new Class(p, nullptr); }, \
                 [](PortalObject *o) { return static_cast<Class *>(o)->method().isValid(); }}

// Built anew on each call, always in the same order, so an index handed out by the data function
// finds the same entry again in the test. A query that joins the cached ones needs a row here to
// be covered by both tests that use the table.
QVector<CachedQuery> cachedQueryTable()
{
    LaunchConfig config;
    config.application = "a.out";
    return {
        CACHED(LaunchContext, getConfig, QVariant::fromValue(config)),
        CACHED(LaunchContext, getPureConfig, QVariant::fromValue(config)),
        CACHED(LaunchContext, getMPIVersionInfo, QVariant::fromValue(MPIVersionInfo())),
        CACHED(LaunchContext, getCommWorldStr, QString("0x44000000")),
        CACHED(LSystem2, isStartupLaunchHandler, true),
        CACHED(LSystem2, isImmediateLaunch, false),
        CACHED(LSystem2, getUdaPluginLibrary, QString("libupc.so")),
        CACHED(LSystem2, debugStarterProcess, true),
        CACHED(LSystem2, hasExperimentalProctableSupport, false),
        CACHED(PortalUtils, getSystemInfo, QVariant::fromValue(SystemInfo::getInstance())),
    };
}

// Collects what the program logs while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        // The list is static and outlives the object, so messages from an earlier capture have to
        // be dropped.
        sMessages.clear();
        mPrevious = qInstallMessageHandler(&LogCapture::handler);
    }
    // Puts back the handler found at construction. Captures that overlap must therefore end in
    // reverse order.
    ~LogCapture() { qInstallMessageHandler(mPrevious); }
    QStringList messages() const { return sMessages; }

private:
    // Qt takes a plain function pointer here, so the handler has no object to write to and uses
    // the static list. Messages are not passed on to the previous handler and stay out of the
    // test's output meanwhile.
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        sMessages.append(message);
    }
    static QStringList sMessages;
    QtMessageHandler mPrevious;
};

QStringList LogCapture::sMessages;

// A portal during whose calls the proxy's owner gives the proxy up, as a
// receiver of a signal delivered while a remote call waits may do.
class DeletingPortal : public FakePortal
{
public:
    // Set by the test to a proxy allocated with new. The next synchronous call deletes it and
    // resets the pointer; with null, calls behave as in the base class.
    PortalObject *victim = nullptr;

protected:
    bool invokeSlot(int id, const QLatin1String &slot, bool async, QGenericReturnArgument r,
                    const QGenericArgument *args) override
    {
        // The base class runs first, so the answer is already stored through r when the proxy goes
        // away.
        const bool delivered = FakePortal::invokeSlot(id, slot, async, r, args);
        // Only calls that wait for an answer can have other signals delivered in between, so
        // asynchronous ones leave the proxy alone.
        if (!async) {
            delete victim;
            // Keeps a later call from deleting the proxy twice, and lets the test see that the
            // deletion took place.
            victim = nullptr;
        }
        return delivered;
    }
};

// Makes a new but equal error on each call, so tests can compare what they caught with another
// failure(). The number 1234 comes back from getTraceAsNum().
ExceptionBase failure()
{
    return ExceptionBase(1234, QStringLiteral("the launch system failed"));
}

} // namespace

// Each test function makes its own portal, so scripted answers and call counts do not carry over.
// Portals on the stack are declared before their proxies, which are thus destroyed while the
// portal still exists. Two tests put the portal on the heap to delete it before the proxy on
// purpose.
class TestProxyMechanism : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void cachedQueries_data();
    void cachedQueries();
    void udaPluginCacheIsEmptiedByDetection();
    void immediateLaunchAskedOnce();
    void notCachedQueriesAskEveryTime();
    void connectionLostLogsNothing();
    void proxyGivenUpDuringCachedQuery_data();
    void proxyGivenUpDuringCachedQuery();

    void exceptionsReachTheCaller();

    void relaySelectsBySignature_data();
    void relaySelectsBySignature();
    void relayConvertsValues();
    void relayPassesVariantsAsTheyAre();
    void relayPicksOverloadsByType();
    void relayThroughTheBase();
    void relayedValuesCrossAsRecords();
    void relayIgnoresUnknownIdsAndExtraValues();
    void quotaIsReplenishedOncePerRequest();

    void processScanWaitsWithoutSleeping();
    void processScanThatCannotStart();
};

void TestProxyMechanism::initTestCase()
{
    registerLaunchTestTypes();
}

void TestProxyMechanism::cachedQueries_data()
{
    // Only the index travels as test data; the test looks up the entry itself in a fresh table.
    QTest::addColumn<int>("index");
    const QVector<CachedQuery> queries = cachedQueryTable();
    for (int i = 0; i < queries.size(); ++i)
        QTest::newRow(qPrintable(queries[i].method)) << i;
}

void TestProxyMechanism::cachedQueries()
{
    QFETCH(int, index);
    const CachedQuery query = cachedQueryTable().at(index);
    // On the heap, because it is deleted below while the proxy lives on.
    auto *portal = new FakePortal;
    // Also frees the proxy when a failing check returns early. On the normal path the proxy
    // outlives its portal, so its destructor must cope with that.
    std::unique_ptr<PortalObject> proxy(query.make(portal));

    // A failed first call is asked again; so is one that raised an error.
    portal->refuse(query.method);
    QVERIFY(!query.ask(proxy.get()));
    portal->raise(query.method, failure());
    try {
        query.ask(proxy.get());
        // Reached only if the call returned instead of throwing.
        QFAIL("no exception");
    } catch (Exception *e) {
        // Exceptions are thrown as pointers, and the catcher has to delete them.
        delete e;
    }
    portal->answer(query.method, query.answer);
    QVERIFY(query.ask(proxy.get()));
    // The refused call, the one that raised an error and the answered one make three. A lower
    // count would mean that a failure had been kept as an answer.
    QCOMPARE(portal->callCount(query.method), 3);

    // Then the kept answer, without a call, also after the portal is gone.
    QVERIFY(query.ask(proxy.get()));
    QCOMPARE(portal->callCount(query.method), 3);
    delete portal;
    QVERIFY(query.ask(proxy.get()));
}

void TestProxyMechanism::udaPluginCacheIsEmptiedByDetection()
{
    auto *portal = new FakePortal;
    LSystem2 system(portal, nullptr);
    portal->answer("getUdaPluginLibrary", QString("libupc.so"));
    QCOMPARE(system.getUdaPluginLibrary().value(), QString("libupc.so"));
    // Nothing is scripted for this method; the fake delivers such calls unless
    // setDeliverUnscripted(false) is set, as in processScanThatCannotStart().
    QVERIFY(system.detectUdaPluginLibrary("/bin/a.out"));
    portal->answer("getUdaPluginLibrary", QString("libother.so"));
    QCOMPARE(system.getUdaPluginLibrary().value(), QString("libother.so"));
    // One call before the detection and one after it. With the old answer kept, the count would
    // stay at 1 and the library would still be libupc.so.
    QCOMPARE(portal->callCount("getUdaPluginLibrary"), 2);

    // Emptied even when the call itself cannot be made.
    delete portal;
    // Still valid without a portal, so the proxy holds an answer that the next call can drop.
    QVERIFY(system.getUdaPluginLibrary().isValid());
    QVERIFY(!system.detectUdaPluginLibrary("/bin/a.out"));
    // The failed detection has dropped the kept answer, and without a portal there is no way to
    // get another.
    QVERIFY(!system.getUdaPluginLibrary().isValid());
}

void TestProxyMechanism::immediateLaunchAskedOnce()
{
    FakePortal portal;
    LSystem2 system(&portal, nullptr);
    portal.answer("isImmediateLaunch", true);
    for (int i = 0; i < 3; ++i)
        QVERIFY(system.isImmediateLaunch().isTrue());
    // Three questions, one call: the second and third are answered by the proxy.
    QCOMPARE(portal.callCount("isImmediateLaunch"), 1);
}

void TestProxyMechanism::notCachedQueriesAskEveryTime()
{
    FakePortal portal;
    LaunchContext context(&portal, nullptr);
    // The results do not matter here, only that each question reaches the portal.
    context.getTarballFileName();
    context.getTarballFileName();
    QCOMPARE(portal.callCount("getTarballFileName"), 2);
    SessionLaunch launcher(&portal, nullptr);
    launcher.getMPIVersionList(true);
    launcher.getMPIVersionList(true);
    QCOMPARE(portal.callCount("getMPIVersionList"), 2);

    // An unanswered session number reads as -1.
    LSystem2 system(&portal, nullptr);
    portal.refuse("getSession");
    QCOMPARE(system.getSession().valueOr(-1), -1);
}

void TestProxyMechanism::proxyGivenUpDuringCachedQuery_data()
{
    // Same rows as for cachedQueries(), so every entry of the table is also tried with a vanishing
    // proxy.
    cachedQueries_data();
}

void TestProxyMechanism::proxyGivenUpDuringCachedQuery()
{
    // The answer still reaches the caller; the gone proxy keeps nothing.
    QFETCH(int, index);
    const CachedQuery query = cachedQueryTable().at(index);
    DeletingPortal portal;
    // A raw pointer, because the portal deletes the proxy during the call; an owner here would
    // delete it again.
    PortalObject *proxy = query.make(&portal);
    portal.victim = proxy;
    portal.answer(query.method, query.answer);
    // The proxy is destroyed inside this call. Its method must notice that before it stores the
    // answer, or it would write to freed memory, and it must return the answer without going
    // through its members.
    QVERIFY(query.ask(proxy));
    // Null shows that the proxy was really deleted during the call, so the check above did test
    // this case.
    QVERIFY(!portal.victim);
    // The proxy's destructor has reported its object to the portal, exactly once.
    QCOMPARE(portal.destroyedIds().size(), 1);
}

void TestProxyMechanism::connectionLostLogsNothing()
{
    FakePortal portal;
    // Has to be set before the proxy exists, since the constructor is what obtains the id.
    portal.setNextObjectId(Portal::RCConnectionLost);
    LogCapture log;
    {
        // The inner block ends the proxy's life before the checks, so that its destructor is
        // covered as well: it must neither log nor ask the portal to destroy an object that was
        // never made.
        LSystem2 system(&portal, nullptr);
        QVERIFY(!system.sendMessage("<command/>"));
        QVERIFY(!system.isBulkLaunch().isValid());
        QVERIFY(!system.getUdaPluginLibrary().isValid());
    }
    QVERIFY(log.messages().isEmpty());
    // The proxy fails these calls by itself; with no object behind it, nothing is passed to the
    // portal.
    QVERIFY(portal.calls().isEmpty());
    QVERIFY(portal.destroyedIds().isEmpty());
}

void TestProxyMechanism::exceptionsReachTheCaller()
{
    FakePortal portal;
    LaunchContext context(&portal, nullptr);
    portal.raise("getConfig", failure());
    try {
        context.getConfig();
        QFAIL("no exception");
    } catch (Exception *e) {
        // Both the text and the trace have to survive the way through the proxy.
        QCOMPARE(e->getMessages(), failure().getMessages());
        QCOMPARE(e->getTrace(), failure().getTrace());
        delete e;
    }
    portal.raise("emitTerminateAndKill", failure());
    try {
        // The same for a method called for its effect, where it would be easy to lose the error.
        context.emitTerminateAndKill();
        QFAIL("no exception");
    } catch (Exception *e) {
        QCOMPARE(e->getTraceAsNum(), 1234);
        delete e;
    }
}

void TestProxyMechanism::relaySelectsBySignature_data()
{
    // Signatures are compared letter by letter. Of these rows only the exact text leads to an
    // emission; the others must be ignored without harm.
    QTest::addColumn<QString>("signature");
    QTest::addColumn<bool>("emitted");
    QTest::newRow("exact") << "receiveMessage(QString)" << true;
    QTest::newRow("blank before parenthesis") << "receiveMessage(QString )" << false;
    QTest::newRow("blank after parenthesis") << "receiveMessage( QString)" << false;
    QTest::newRow("capital letter") << "ReceiveMessage(QString)" << false;
    // Qt's own normalisation would turn this parameter into QString. The relay does no such thing,
    // so the sender has to use the bare type name.
    QTest::newRow("reference") << "receiveMessage(const QString&)" << false;
    QTest::newRow("other type") << "receiveMessage(QByteArray)" << false;
    QTest::newRow("name only") << "receiveMessage" << false;
}

void TestProxyMechanism::relaySelectsBySignature()
{
    QFETCH(QString, signature);
    FakePortal portal;
    LSystem2 system(&portal, nullptr);
    QSignalSpy spy(&system, &LSystem2::receiveMessage);
    portal.emitSignal(system.objectId(), signature, {QString("<answer/>")});
    // Compares with the "emitted" column of the row. A signal sent twice would count as wrong too,
    // since the count must be exactly 1.
    QTEST(spy.count() == 1, "emitted");
    // Rows that emit nothing have no first entry to look at.
    if (!spy.isEmpty())
        QCOMPARE(spy.first().first().toString(), QString("<answer/>"));
}

void TestProxyMechanism::relayConvertsValues()
{
    FakePortal portal;
    LSystem2 system(&portal, nullptr);
    QSignalSpy messages(&system, &LSystem2::receiveMessage);
    // Calls the relay directly, without the portal, so the values reach the conversion just as
    // written here.
    system.relaySignal("receiveMessage(QString)", {42});
    // A map has no text form. The signal is emitted all the same, with an empty string in its
    // place.
    system.relaySignal("receiveMessage(QString)", {QVariantMap {{"a", 1}}});
    QCOMPARE(messages.count(), 2);
    QCOMPARE(messages.at(0).first().toString(), QString("42"));
    QCOMPARE(messages.at(1).first().toString(), QString());

    LaunchContext context(&portal, nullptr);
    QSignalSpy terminate(&context, &LaunchContext::shutdownDialogEnableTerminate);
    context.relaySignal("shutdownDialogEnableTerminate(bool)", {QString("true")});
    // Likewise a map cannot become a bool and arrives as false, while the text "true" above is
    // converted.
    context.relaySignal("shutdownDialogEnableTerminate(bool)", {QVariantMap {{"a", 1}}});
    QCOMPARE(terminate.count(), 2);
    QCOMPARE(terminate.at(0).first().toBool(), true);
    QCOMPARE(terminate.at(1).first().toBool(), false);

    // A value of another type for a record parameter gives the default record.
    QSignalSpy reported(&context, &LaunchContext::reportException);
    context.relaySignal("reportException(ExceptionBase)", {QString("not an error")});
    QCOMPARE(reported.count(), 1);
    QVERIFY(reported.first().first().value<ExceptionBase>().getMessages().isEmpty());

    BackgroundTaskRunner runner(&portal, nullptr);
    QSignalSpy exceptions(&runner, &BackgroundTaskRunner::exceptionReport);
    // Parameters are converted one by one: 3.5 is no ExceptionBase and becomes an empty one, but
    // the 7 beside it arrives intact.
    runner.relaySignal("exceptionReport(int,ExceptionBase)", {7, 3.5});
    QCOMPARE(exceptions.count(), 1);
    QCOMPARE(exceptions.first().at(0).toInt(), 7);
    QVERIFY(exceptions.first().at(1).value<ExceptionBase>().getTrace().isEmpty());
    // The counterpart with a proper record, whose content must not be lost.
    runner.relaySignal("exceptionReport(int,ExceptionBase)", {8, QVariant::fromValue(failure())});
    QCOMPARE(exceptions.at(1).at(1).value<ExceptionBase>().getMessages(),
             failure().getMessages());

    // A message nobody in the front end listens to is still emitted.
    QSignalSpy logs(&context, &LaunchContext::logMsg);
    context.relaySignal("logMsg(QString,QString)", {QString("h"), QString("m")});
    QCOMPARE(logs.count(), 1);

    TestObject test(&portal, nullptr);
    QSignalSpy third(&test, &TestObject::testSignal3);
    // QVariant has no constructor for a plain char that keeps the type, so the last value is
    // wrapped with fromValue().
    test.relaySignal("testSignal3(QString,int,int,int,char)",
                     {QString("s"), 1, 2, 3, QVariant::fromValue('x')});
    QCOMPARE(third.count(), 1);
    QCOMPARE(third.first().at(4).value<char>(), 'x');

    DefaultMetricDefinitionsReader reader(&portal, nullptr);
    QSignalSpy loaded(&reader, &DefaultMetricDefinitionsReader::defaultMetricDefinitionsLoaded);
    // Not empty, so that the comparison below can tell it from the default record that a wrong
    // value gives.
    const MetricDefinitions definitions =
        MetricDefinitions::fromQVariantMap(QVariantMap {{"metrics", QVariantList {1}}});
    reader.relaySignal("defaultMetricDefinitionsLoaded(MetricDefinitions)",
                       {QVariant::fromValue(definitions)});
    reader.relaySignal("defaultMetricDefinitionsLoaded(MetricDefinitions)", {QString("bad")});
    QCOMPARE(loaded.count(), 2);
    QCOMPARE(loaded.at(0).first().value<MetricDefinitions>(), definitions);
    QVERIFY(loaded.at(1).first().value<MetricDefinitions>().isEmpty());

    FindTool find(&portal, nullptr);
    QSignalSpy hits(&find, &FindTool::hit);
    find.relaySignal("hit(QString,int,QString)", {QString("/src/a.c"), 12, QString("x = 1;")});
    // Blanks after the commas make this a different signature. It is ignored, which leaves the one
    // hit from the line before.
    find.relaySignal("hit(QString, int, QString)", {QString("/src/a.c"), 12, QString("y")});
    QCOMPARE(hits.count(), 1);
    QCOMPARE(hits.first().at(1).toInt(), 12);
}

void TestProxyMechanism::relayPassesVariantsAsTheyAre()
{
    // A task's result is any value: the relay hands it on unconverted.
    FakePortal portal;
    BackgroundTaskRunner runner(&portal, nullptr);
    QSignalSpy finished(&runner, &BackgroundTaskRunner::threadTaskFinished);
    QSignalSpy partial(&runner, &BackgroundTaskRunner::partialResult);
    const QVariantMap result {{"lines", QStringList {"a", "b"}}};
    portal.emitSignal(runner.objectId(), "threadTaskFinished(int,QVariant,bool)",
                      {3, QVariant(result), true});
    portal.emitSignal(runner.objectId(), "partialResult(int,QVariant)", {4, QString("half")});
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().at(0).toInt(), 3);
    // The map, with the string list inside it, must come out equal to what was sent.
    QCOMPARE(finished.first().at(1).value<QVariant>().toMap(), result);
    QCOMPARE(finished.first().at(2).toBool(), true);
    QCOMPARE(partial.count(), 1);
    QCOMPARE(partial.first().at(1).value<QVariant>().toString(), QString("half"));
    // The id is converted like any int; too few values emit nothing.
    portal.emitSignal(runner.objectId(), "partialResult(int,QVariant)", {QString("5"), 2.5});
    // Only one value for two parameters, so nothing is emitted. The count of 2 below comes from
    // "half" and 2.5.
    portal.emitSignal(runner.objectId(), "partialResult(int,QVariant)", {6});
    QCOMPARE(partial.count(), 2);
    QCOMPARE(partial.at(1).at(0).toInt(), 5);
    // The text "5" became an int because the parameter is one, whereas 2.5 stays a double because
    // its parameter is a QVariant.
    QCOMPARE(partial.at(1).at(1).value<QVariant>(), QVariant(2.5));
}

void TestProxyMechanism::relayPicksOverloadsByType()
{
    FakePortal portal;
    RemoteProcessList scan(&portal, nullptr);
    // The signal finished() exists twice, with a list and with a flag, so the compiler has to be
    // told which one each spy watches.
    QSignalSpy withList(&scan, QOverload<const AttachList &>::of(&RemoteProcessList::finished));
    QSignalSpy withFlag(&scan, QOverload<bool>::of(&RemoteProcessList::finished));
    const AttachList found {ProcessListItem(11, 1, "a.out", "/bin/a.out", "n1", "", 0)};

    // The type in the signature selects the overload, so only the spy for the flag may count this.
    scan.relaySignal("finished(bool)", {true});
    QCOMPARE(withFlag.count(), 1);
    QCOMPARE(withList.count(), 0);
    scan.relaySignal("finished(AttachList)", {QVariant::fromValue(found)});
    QCOMPARE(withList.count(), 1);
    QCOMPARE(withList.first().first().value<AttachList>(), found);

    LaunchContext context(&portal, nullptr);
    QSignalSpy attach(&context, &LaunchContext::setAttachList);
    context.relaySignal("setAttachList(AttachList,bool)", {QVariant::fromValue(found), true});
    QCOMPARE(attach.count(), 1);
    QCOMPARE(attach.first().at(0).value<AttachList>(), found);
    QCOMPARE(attach.first().at(1).toBool(), true);
}

void TestProxyMechanism::relayThroughTheBase()
{
    FakePortal portal;
    version_control::Git git(&portal, nullptr);
    // Spies and relay calls go through the base class, yet the proxy behind the pointer is a Git.
    version_control::System *system = &git;
    QSignalSpy annotations(system, &version_control::System::annotationReady);
    QSignalSpy messages(system, &version_control::System::commitMessagesReady);

    version_control::Info info;
    info.revisions = {"abc"};
    info.lineRevisions = {0, 0, -1};
    info.latestRevision = 0;
    system->relaySignal("annotationReady(version_control::Info)", {QVariant::fromValue(info)});
    // Text instead of the record: the signal still comes, carrying a default Info.
    system->relaySignal("annotationReady(version_control::Info)", {QString("garbage")});
    QCOMPARE(annotations.count(), 2);
    QCOMPARE(annotations.at(0).first().value<version_control::Info>(), info);
    QCOMPARE(annotations.at(1).first().value<version_control::Info>(), version_control::Info());

    // The value is the right one, but the type is spelled out. Only the name StringMap matches, so
    // neither this call nor the next one emits anything.
    system->relaySignal("commitMessagesReady(QMap<QString,QString>)",
                        {QVariant::fromValue(StringMap {{"abc", "fix"}})});
    system->relaySignal("commitMessagesReady(QString)", {QString("fix")});
    QCOMPARE(messages.count(), 0);
    system->relaySignal("commitMessagesReady(StringMap)",
                        {QVariant::fromValue(StringMap {{"abc", "fix"}})});
    QCOMPARE(messages.count(), 1);
}

void TestProxyMechanism::relayedValuesCrossAsRecords()
{
    // Through the portal's marshalled form, as a remote emission arrives.
    FakePortal portal;
    SessionLaunch launcher(&portal, nullptr);
    QSignalSpy requests(&launcher, &SessionLaunch::reverseConnectionsAvailable);
    ReverseConnectRequest request;
    // Fields are filled in so that one lost on the way would show in the comparison with the list.
    request.commandLine = "kiv ./a.out";
    request.tcp.hostnames = QStringList {"login1"};
    request.tool = "kiv";
    const ReverseConnectRequestList list {request};
    portal.emitSignal(launcher.objectId(), "reverseConnectionsAvailable(ReverseConnectRequestList)",
                      {QVariant::fromValue(list)});
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.first().first().value<ReverseConnectRequestList>(), list);

    LaunchContext context(&portal, nullptr);
    QSignalSpy hosts(&context, &LaunchContext::hostMapAvailable);
    QSignalSpy output(&context, &LaunchContext::receiveOutput);
    portal.emitSignal(context.objectId(), "hostMapAvailable(HostInfoMap)",
                      {QVariant::fromValue(HostInfoMap {{"n1", true}})});
    // The length is given because the data contains a zero byte: 3 + 1 + 3 = 7. Without it the
    // array would end after "out", and a transfer that cuts at the zero would go unnoticed.
    portal.emitSignal(context.objectId(), "receiveOutput(QString,QString,QByteArray,QString)",
                      {QString("n1"), QString("stdout"), QByteArray("out\0put", 7), QString("0")});
    QCOMPARE(hosts.count(), 1);
    QCOMPARE(hosts.first().first().value<HostInfoMap>(), (HostInfoMap {{"n1", true}}));
    QCOMPARE(output.count(), 1);
    QCOMPARE(output.first().at(2).toByteArray(), QByteArray("out\0put", 7));
}

void TestProxyMechanism::relayIgnoresUnknownIdsAndExtraValues()
{
    FakePortal portal;
    LSystem2 system(&portal, nullptr);
    QSignalSpy spy(&system, &LSystem2::treeServerFinished);
    // No proxy has this id, so the emission must reach nobody, in particular not the existing
    // proxy.
    portal.emitSignal(system.objectId() + 100, "treeServerFinished(QString)", {QString("x")});
    QCOMPARE(spy.count(), 0);
    // One parameter, three values: the first is used and the other two are dropped.
    portal.emitSignal(system.objectId(), "treeServerFinished(QString)",
                      {QString("done"), 1, QString("extra")});
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().first().toString(), QString("done"));
    // Fewer values than the signal needs: nothing is made up.
    portal.emitSignal(system.objectId(), "treeServerFinished(QString)", {});
    QCOMPARE(spy.count(), 1);
}

void TestProxyMechanism::quotaIsReplenishedOncePerRequest()
{
    FakePortal portal;
    LSystem2 system(&portal, nullptr);
    // Nothing in the test listens to this signal. The proxy itself reacts by calling
    // replenishQuota.
    portal.emitSignal(system.objectId(), "quotaNeedsReplenishing()", {});
    QCOMPARE(portal.callCount("replenishQuota"), 1);
    // Asynchronous, so the proxy does not block on an answer while it is still handling the
    // signal.
    QVERIFY(portal.lastCall().async);
    portal.emitSignal(system.objectId(), "quotaNeedsReplenishing()", {});
    QCOMPARE(portal.callCount("replenishQuota"), 2);
    // Two requests, two calls in all: nothing else was sent on the way.
    QCOMPARE(portal.calls().size(), 2);
}

void TestProxyMechanism::processScanWaitsWithoutSleeping()
{
    FakePortal portal;
    RemoteProcessList scan(&portal, nullptr);
    QSignalSpy nodes(&scan, &RemoteProcessList::nodeInfoAvailable);
    QVERIFY(scan.initLocal());
    QVERIFY(scan.start(600).isValid());
    // Scripted answers are used up in order: running, running, finished. The scan is thus polled
    // three times and the wait ends at the third answer.
    portal.answer("isRunning", true);
    portal.answer("isRunning", true);
    portal.answer("isRunning", false);
    // Relayed while the scan waits: only a running event loop delivers it.
    QTimer::singleShot(0, &portal, [&] {
        portal.emitSignal(scan.objectId(), "nodeInfoAvailable(QString,QString)",
                          {QString("n1"), QString("info")});
    });
    scan.waitWhileRunning(20);
    QCOMPARE(portal.callCount("isRunning"), 3);
    // The signal was relayed from a timer, which could fire only because events were processed
    // during the wait.
    QCOMPARE(nodes.count(), 1);

    const AttachList found {ProcessListItem(11, 1, "a.out", "/bin/a.out", "n1", "", 0)};
    portal.answer("getResult", QVariant::fromValue(found));
    QCOMPARE(scan.getResult().value(), found);
}

void TestProxyMechanism::processScanThatCannotStart()
{
    FakePortal portal;
    // From here on, calls without a scripted answer fail, among them start(), isRunning() and
    // getResult().
    portal.setDeliverUnscripted(false);
    RemoteProcessList scan(&portal, nullptr);
    QVERIFY(!scan.start(600).isValid());
    scan.waitWhileRunning(20);
    // One question is enough: a failed answer has to count as not running, otherwise the wait
    // would go on forever.
    QCOMPARE(portal.callCount("isRunning"), 1);
    QVERIFY(!scan.getResult().isValid());
}

// The QCoreApplication made here provides the event loop for the timer and for the wait in
// processScanWaitsWithoutSleeping().
QTEST_GUILESS_MAIN(TestProxyMechanism)
#include "tst_proxymechanism.moc"
