#include "debugger/session/tests/sessionfixture.h"
#include "profiler/affinity/tests/affinitytest.h"

#include "common/protocol/command.h"
#include "common/protocol/responsefactory.h"
#include "debugger/session/actorbase.h"
#include "debugger/values/nodecputopology.h"
#include "profiler/affinity/threadaffinityresponse.h"
#include "profiler/responses/lumresponsefactoryplugin.h"
#include "profiler/session/makeprofilercommand.h"

#include <QtTest>

namespace {

// One rank's report: its process (pid 1000 + rank) with a main thread bound
// to the given PUs (OS indexes), on a node of four one-PU cores whose OS
// indexes are 8 to 11. An empty text: the rank has nothing to report.
//   "node01:9,10"
ThreadAffinityData rankData(const QString &text, int rank)
{
    ThreadAffinityData data;
    if (text.isEmpty())
        return data;
    const QStringList parts = text.split(QLatin1Char(':'));
    QList<int> pus;
    for (const QString &pu : parts.value(1).split(QLatin1Char(','), Qt::SkipEmptyParts))
        pus << pu.toInt();
    ThreadAffinityProcessData process(1000 + rank, rank, QStringLiteral("app"));
    process.addThreadData(threadOf(100 + rank, TAA::MainThread, maskOf(pus)));
    ThreadAffinityExemplar exemplar(1, parts.value(0));
    exemplar.addProcessData(process);
    ThreadAffinitySnapshot snapshot(TAA::InitPhase);
    snapshot.addExemplar(exemplar);
    data.addSnapshotData(snapshot);
    data.addNodeCpuTopologyData(
        1, cpuTopologyFromText(QStringLiteral("core:4 pu:1 os:8,9,10,11")).release());
    return data;
}

// The exemplars of the init phase, each as "<node>+<similar nodes>[<ranks of
// its processes>]".
QString exemplarsOf(const ThreadAffinityData &data)
{
    QStringList exemplars;
    const ThreadAffinitySnapshot snapshot = data.snapshots().value(TAA::InitPhase);
    for (const ThreadAffinityExemplar &exemplar : snapshot.exemplars()) {
        QStringList ranks;
        for (const ThreadAffinityProcessData &process : exemplar.processes())
            ranks << QString::number(process.rank());
        exemplars << QStringLiteral("%1+%2[%3]")
                         .arg(exemplar.nodeName())
                         .arg(exemplar.numSimilarNodes())
                         .arg(ranks.join(QLatin1Char(',')));
    }
    return exemplars.join(QLatin1Char(' '));
}

// What the action that asked for the report was handed at its end.
struct Report
{
    int completions = 0;
    bool cancelled = false;
    QString nodes;
    bool typed = false;
    ThreadAffinityData data;
};

// Asks every rank of the session for its report as the profiler does, with
// an action of an actor that merges the answers into one response.
ActorAction *requestReport(VSystem2 &session, ActorBase &actor, Report &report)
{
    auto *action = new ActorAction(&actor, false);
    action->setTemplateResponse(new ThreadAffinityResponse);
    QObject::connect(action, &Action::completeMergedResponse, action,
                     [&report, action](Command *, Response *merged) {
                         ++report.completions;
                         report.cancelled = action->wasCancelled();
                         report.nodes = merged ? merged->getNodeIds().toString() : QString();
                         if (const auto *typed = dynamic_cast<ThreadAffinityResponse *>(merged)) {
                             report.typed = true;
                             report.data = typed->data();
                         }
                     });
    Command command = makeProfilerCommand(CMD_LUM_SEND_THREAD_AFFINITY_DATA, action);
    command.setResponseExpected(true);
    session.sendCommand(command);
    return action;
}

} // namespace

// The thread-affinity report of a job through a real session over the
// scripted back end: every rank answers on its own and the answers are
// merged into exemplar nodes before the action takes them.
class TestThreadAffinitySession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void ranksMergeIntoExemplars_data();
    void ranksMergeIntoExemplars();
    void mergedReportRemapsOntoTheNodeTopology();
    void malformedAnswerIsReportedAndNotMerged();
};

void TestThreadAffinitySession::initTestCase()
{
    static LUMResponseFactoryPlugin plugin;
    ResponseFactory::getFactory()->registerPlugin(&plugin);
}

void TestThreadAffinitySession::ranksMergeIntoExemplars_data()
{
    QTest::addColumn<QStringList>("ranks"); // one report per rank, see rankData
    QTest::addColumn<bool>("highestFirst");
    QTest::addColumn<QString>("exemplars");

    const QStringList oneNode {"node01:8", "node01:9", "node01:10", "node01:11"};
    QTest::newRow("ranks of one node") << oneNode << false << "node01+0[0,1,2,3]";
    QTest::newRow("ranks of one node, highest first") << oneNode << true << "node01+0[3,2,1,0]";
    const QStringList alike {"node01:8", "node02:8", "node03:8", "node04:8"};
    QTest::newRow("alike nodes") << alike << false << "node01+3[0]";
    // The node of the lowest rank represents them, whoever answered first.
    QTest::newRow("alike nodes, highest first") << alike << true << "node01+3[0]";
    QTest::newRow("other nodes") << QStringList {"node01:8", "node02:9", "node03:10", "node04:8,9"}
                                 << false << "node01+0[0] node02+0[1] node03+0[2] node04+0[3]";
    QTest::newRow("alike and other nodes")
        << QStringList {"node01:8", "node02:9", "node03:8", "node04:9"} << false
        << "node01+1[0] node02+1[1]";
    // Exemplars stand where their first node came; the lower rank renames them.
    QTest::newRow("alike and other nodes, highest first")
        << QStringList {"node01:8", "node02:9", "node03:8", "node04:9"} << true
        << "node02+1[1] node01+1[0]";
    // Equal masks on one node make no alike nodes: the name is met first.
    QTest::newRow("same binding twice on one node")
        << QStringList {"node01:8", "node01:8"} << false << "node01+0[0,1]";
    // Each rank answers alone, so a node's ranks arrive between another's:
    // nodes are gathered whole before alike ones fold.
    const QStringList interleaved {"node01:8", "node02:8", "node01:9", "node02:9"};
    QTest::newRow("alike nodes of several ranks") << interleaved << false << "node01+1[0,2]";
    QTest::newRow("alike nodes of several ranks, highest first")
        << interleaved << true << "node01+1[2,0]";
    QTest::newRow("nodes of several ranks, one unlike")
        << QStringList {"node01:8", "node02:8", "node01:9", "node02:10"} << false
        << "node01+0[0,2] node02+0[1,3]";
    QTest::newRow("ranks without data")
        << QStringList {"node01:8", "", "node02:8", ""} << false << "node01+1[0]";
}

void TestThreadAffinitySession::ranksMergeIntoExemplars()
{
    QFETCH(QStringList, ranks);
    QFETCH(bool, highestFirst);
    QFETCH(QString, exemplars);

    SessionFixture fixture(ranks.size());
    QHash<int, ThreadAffinityData> byRank;
    for (int rank = 0; rank < ranks.size(); ++rank)
        byRank.insert(rank, rankData(ranks.at(rank), rank));
    fixture.backend.setThreadAffinityData(byRank, highestFirst);

    ActorBase actor;
    Report report;
    requestReport(*fixture.session, actor, report);
    const QList<ScriptedBackend::Sent> sent
        = fixture.backend.sentNamed("lum_send_thread_affinity_data");
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().target, QStringLiteral("profiler"));
    QCOMPARE(sent.first().nodes.totalSize(), qint64(ranks.size()));
    QVERIFY(actor.isBusy());

    QTRY_COMPARE(report.completions, 1);
    QVERIFY(!report.cancelled);
    QVERIFY(!actor.isBusy());
    QVERIFY(report.typed);
    QCOMPARE(report.nodes, QStringLiteral("0-%1").arg(ranks.size() - 1));
    QVERIFY(report.data.isValid());
    QCOMPARE(exemplarsOf(report.data), exemplars);
    // Every rank sent the same topology under the same id: one is kept.
    QCOMPARE(report.data.cpuTopologies().keys(), QList<unsigned int> {1});
    QVERIFY(fixture.reported.isEmpty());
}

void TestThreadAffinitySession::mergedReportRemapsOntoTheNodeTopology()
{
    SessionFixture fixture(2);
    fixture.backend.setThreadAffinityData(
        {{0, rankData("node01:9", 0)}, {1, rankData("node01:10,11", 1)}});
    ActorBase actor;
    Report report;
    requestReport(*fixture.session, actor, report);
    QTRY_COMPARE(report.completions, 1);

    // The masks crossed the wire with their OS indexes and the topology with
    // its mapping: remapped, they name logical PUs.
    ThreadAffinityData data = report.data;
    const ThreadAffinityExemplar exemplar
        = data.snapshots().value(TAA::InitPhase).exemplars().first();
    QCOMPARE(bitsOf(exemplar.processes().at(0).affinityMask()), QList<int> {9});
    data.updateThreadAffintyThreadMapping();
    const ThreadAffinityExemplar remapped
        = data.snapshots().value(TAA::InitPhase).exemplars().first();
    QCOMPARE(bitsOf(remapped.processes().at(0).affinityMask()), QList<int> {1});
    QCOMPARE(bitsOf(remapped.processes().at(1).affinityMask()), (QList<int> {2, 3}));
    const NodeCpuTopology *topology = data.cpuTopologies().value(1);
    QVERIFY(topology);
    QCOMPARE(topology->hwlocMapping(), (QMap<int, int> {{8, 0}, {9, 1}, {10, 2}, {11, 3}}));
}

void TestThreadAffinitySession::malformedAnswerIsReportedAndNotMerged()
{
    // Rank 1's mask holds a character other than 0 and 1: its answer is
    // reported and dropped, rank 0's is merged, and the action keeps waiting
    // for rank 1 instead of completing with half the job.
    SessionFixture fixture(2);
    fixture.backend.setAnswer(
        "lum_send_thread_affinity_data", [](const ScriptedBackend::Sent &command) {
            QString broken
                = ScriptedBackend::threadAffinityText(command.uid, 1, rankData("node02:8", 1));
            const int mask = broken.indexOf(QLatin1String("affinity_mask=\"")) + 15;
            broken[mask] = QLatin1Char('x');
            return QStringList {
                ScriptedBackend::threadAffinityText(command.uid, 0, rankData("node01:8", 0)),
                broken};
        });
    ActorBase actor;
    Report report;
    ActorAction *action = requestReport(*fixture.session, actor, report);
    QPointer<ActorAction> alive(action);
    QTRY_COMPARE(fixture.reported.size(), 1);
    QVERIFY(fixture.reportedMessages.first().contains("lum_send_thread_affinity_data_response"));
    QCOMPARE(report.completions, 0);
    QVERIFY(alive);
    QCOMPARE(action->answered(), 1);
    const auto *merged = dynamic_cast<ThreadAffinityResponse *>(action->mergedResponse());
    QVERIFY(merged);
    QCOMPARE(exemplarsOf(merged->data()), QStringLiteral("node01+0[0]"));
    // The user gives up: the action ends with what came, marked cancelled,
    // so that nobody takes half a job for the whole.
    actor.cancel();
    QVERIFY(!alive);
    QCOMPARE(report.completions, 1);
    QVERIFY(report.cancelled);
    QCOMPARE(exemplarsOf(report.data), QStringLiteral("node01+0[0]"));
    QCOMPARE(fixture.backend.sentNamed("cancel").size(), 1);
}

QTEST_GUILESS_MAIN(TestThreadAffinitySession)
#include "tst_threadaffinitysession.moc"
