/*
 * Exercises the XML form of thread affinity data at two levels: the bare "taa_data" element,
 * through taaText and readTaa, and the response that wraps it, through the response factory.
 * Helpers build a full sample and one-process answers, so tests can write data, read it back and
 * compare either the text or single values. Tolerant reading (missing numbers, unknown elements)
 * and the exact error messages for bad input are both pinned down. The merge tests feed answers
 * into one another and check how nodes and topologies are combined. Tests that read responses from
 * text rely on the plugin that initTestCase registers.
 */
#include "affinitytest.h"

#include "common/protocol/responsefactory.h"
#include "debugger/values/nestinglimit.h"
#include "debugger/values/nodecputopology.h"
#include "profiler/affinity/threadaffinityresponse.h"
#include "profiler/responses/lumresponsefactoryplugin.h"

#include <QtTest>

#include <memory>

namespace {

// Two phases, variables, two exemplars and a topology with a mapping.
ThreadAffinityData sample()
{
    ThreadAffinityData data;
    data.setRelevantLaunchEnvVars({"OMP_NUM_THREADS=4", "SLURM_NTASKS=2"});
    // Quotes and angle brackets in the command must be escaped in an attribute and come back
    // unchanged.
    ThreadAffinityProcessData process(4711, 3, "./app -n \"x\" <in>");
    process.insertEnvironmentVariable("OMP_PLACES", "cores");
    // A variable set to an empty value has to survive as an entry and not vanish.
    process.insertEnvironmentVariable("A", "");
    process.addThreadData(threadOf(10, TAA::MainThread, maskOf({0, 2})));
    // Bit 1023 is the first digit of the written mask, and 5 is the classification; roundTrip
    // looks for both in this second thread.
    process.addThreadData(threadOf(11, TAA::MpiMonitorThread, maskOf({1023}), 5));
    ThreadAffinityExemplar first(7, "node01");
    first.addProcessData(process);
    // A process with a negative rank, a null command and no threads checks that sparse entries are
    // written and read too.
    first.addProcessData(ThreadAffinityProcessData(4712, -1, QString()));
    ThreadAffinitySnapshot init(TAA::InitPhase);
    init.addExemplar(first);
    init.addExemplar(ThreadAffinityExemplar(8, "node02"));
    data.addSnapshotData(init);
    // This phase is added after InitPhase but sorts before it, which is the order roundTrip
    // expects from the map's keys.
    data.addSnapshotData(ThreadAffinitySnapshot(TAA::LibraryLoadPhase));
    std::unique_ptr<NodeCpuTopology> topology = cpuTopologyFromText("pack:1 numa:1 core:2 pu:2");
    // Only two of the four PUs are mapped, so the mapping cannot be derived from the tree and must
    // travel in the text.
    topology->setHwlocMapping({{8, 0}, {9, 1}});
    data.addNodeCpuTopologyData(7, topology.release());
    return data;
}

QString responseText(const QString &body)
{
    // The factory picks the response type by this name and namespace, so both must match what the
    // plugin registers.
    return QStringLiteral("<response name=\"lum_send_thread_affinity_data_response\" rns=\"lum\">")
            + body + QStringLiteral("</response>");
}

// One rank's answer on a node with one process.
QString rankAnswer(const QString &node, int pid, int rank, int bit)
{
    ThreadAffinityData data;
    ThreadAffinityProcessData process(pid, rank, "app");
    process.addThreadData(threadOf(pid * 10, TAA::MainThread, maskOf({bit})));
    ThreadAffinityExemplar exemplar(1, node);
    exemplar.addProcessData(process);
    ThreadAffinitySnapshot snapshot(TAA::InitPhase);
    snapshot.addExemplar(exemplar);
    data.addSnapshotData(snapshot);
    data.addNodeCpuTopologyData(1, cpuTopologyFromText("core:2 pu:1").release());
    return responseText(taaText(data));
}

} // namespace

// The "taa_data" element and the back end's answer that carries it.
class TestThreadAffinityXml : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot by its name, once, before the test functions.
    void initTestCase();
    void roundTrip();
    void emptyData();
    void maskWritten();
    void missingNumbersReadZero();
    void laterSnapshotOfAPhaseReplaces();
    void unknownElementsArePassedOver();
    void readIntoHeldData();
    void badInput_data();
    void badInput();
    void answerMadeByName();
    void ranksOfOneNodeMerge();
    void alikeAndOtherNodesMerge();
    void nullAnswerIsNotMerged();
};

void TestThreadAffinityXml::initTestCase()
{
    // The factory is given the plugin's address, so the plugin must outlive this function; a plain
    // local would leave later tests with a dangling pointer.
    static LUMResponseFactoryPlugin plugin;
    ResponseFactory::getFactory()->registerPlugin(&plugin);
}

void TestThreadAffinityXml::roundTrip()
{
    const ThreadAffinityData data = sample();
    const QString text = taaText(data);
    ThreadAffinityData read;
    QString error;
    QVERIFY2(readTaa(text, read, &error), qPrintable(error));
    // Equal text shows that writer and reader agree, but not that a value was written at all: one
    // dropped by both would pass. The checks below therefore compare single values with the
    // sample.
    QCOMPARE(taaText(read), text);
    QCOMPARE(read.snapshots().keys(), (QList<TAA::Phase> {TAA::LibraryLoadPhase, TAA::InitPhase}));
    const ThreadAffinityExemplar &first = read.snapshots().value(TAA::InitPhase).exemplars().first();
    QCOMPARE(first.nodeName(), QStringLiteral("node01"));
    QCOMPARE(first.nodeTopologyId(), 7u);
    const ThreadAffinityProcessData &process = first.processes().first();
    QCOMPARE(process.command(), QStringLiteral("./app -n \"x\" <in>"));
    QCOMPARE(process.environmentVariables(),
             (QMap<QString, QString> {{"A", ""}, {"OMP_PLACES", "cores"}}));
    QCOMPARE(process.threadData().at(1).classification(), 5);
    QCOMPARE(process.threadData().at(1).threadType(), TAA::MpiMonitorThread);
    QCOMPARE(bitsOf(process.threadData().at(1).affinityMask()), QList<int> {1023});
    // Also shows that the topology is filed under the id it was stored with, 7, which the exemplar
    // refers to.
    QCOMPARE(read.cpuTopologies().value(7)->hwlocMapping(), (QMap<int, int> {{8, 0}, {9, 1}}));
    QCOMPARE(read.launcherAllRelevantEnvVars().size(), 2);
}

void TestThreadAffinityXml::emptyData()
{
    const QString text = taaText(ThreadAffinityData());
    // The three containers are written even when they have nothing to hold.
    QCOMPARE(text, QStringLiteral("<taa_data><launcher_env_vars/><snapshots/><cpu_topologies/></taa_data>"));
    ThreadAffinityData read;
    QVERIFY(readTaa(text, read, nullptr));
    // Reading succeeds because the text is well formed; isValid() tells separately that nothing
    // was in it.
    QVERIFY(!read.isValid());
}

void TestThreadAffinityXml::maskWritten()
{
    ThreadAffinityData data;
    ThreadAffinityProcessData process(1, 0, "a");
    process.addThreadData(threadOf(1, TAA::MainThread, maskOf({0, 2})));
    ThreadAffinityExemplar exemplar(1, "n");
    exemplar.addProcessData(process);
    ThreadAffinitySnapshot snapshot(TAA::InitPhase);
    snapshot.addExemplar(exemplar);
    data.addSnapshotData(snapshot);
    const QString text = taaText(data);
    // The mask is written at full width, 1024 digits with bit 0 last. Bits 0 and 2 give "101" at
    // the right end, after 1021 zeros.
    QVERIFY(text.contains("affinity_mask=\"" + QString(1021, QLatin1Char('0')) + "101\""));
    // The attributes are matched as one run of text, so their order is pinned as well as their
    // values; MainThread is written as 0.
    QVERIFY(text.contains("<taa_thread_data tid=\"1\" thread_type=\"0\" affinity_mask="));
}

void TestThreadAffinityXml::missingNumbersReadZero()
{
    // Numbers are left out nearly everywhere, and the pid "x1" is no number at all. Both cases
    // must read as 0 without making the read fail.
    const QString text = QStringLiteral(
            "<taa_data><snapshots><taa_snapshot><exemplars>"
            "<taa_exemplar node_name=\"n\"><processes>"
            "<taa_process_data pid=\"x1\"><thread_data><taa_thread_data/></thread_data>"
            "</taa_process_data></processes></taa_exemplar>"
            "</exemplars></taa_snapshot></snapshots>"
            "<cpu_topologies><topology><object type=\"3\"/></topology></cpu_topologies></taa_data>");
    ThreadAffinityData read;
    QString error;
    QVERIFY2(readTaa(text, read, &error), qPrintable(error));
    // The snapshot without a phase is kept under phase 0 instead of being dropped.
    QCOMPARE(read.snapshots().keys(), QList<TAA::Phase> {TAA::Phase(0)});
    const ThreadAffinityExemplar &exemplar = read.snapshots().first().exemplars().first();
    QCOMPARE(exemplar.numSimilarNodes(), 0);
    QCOMPARE(exemplar.nodeTopologyId(), 0u);
    QCOMPARE(exemplar.processes().first().pid(), 0);
    QCOMPARE(exemplar.processes().first().rank(), 0);
    QCOMPARE(exemplar.processes().first().threadData().first().tid().value(), 0);
    QVERIFY(exemplar.processes().first().threadData().first().affinityMask().isEmpty());
    // A topology without an id is stored under 0, the same value an exemplar without one refers
    // to.
    QCOMPARE(read.cpuTopologies().keys(), QList<unsigned int> {0});
}

void TestThreadAffinityXml::laterSnapshotOfAPhaseReplaces()
{
    const QString text = QStringLiteral(
            "<taa_data><snapshots>"
            "<taa_snapshot phase=\"1\"><exemplars><taa_exemplar node_name=\"a\"/></exemplars></taa_snapshot>"
            "<taa_snapshot phase=\"1\"><exemplars><taa_exemplar node_name=\"b\"/></exemplars></taa_snapshot>"
            "</snapshots></taa_data>");
    ThreadAffinityData read;
    QVERIFY(readTaa(text, read, nullptr));
    // Snapshots are keyed by phase, so the second replaces the first whole: node "a" is gone, not
    // merged with "b".
    QCOMPARE(read.snapshots().size(), 1);
    QCOMPARE(read.snapshots().first().exemplars().first().nodeName(), QStringLiteral("b"));
}

void TestThreadAffinityXml::unknownElementsArePassedOver()
{
    // Unknown elements, empty or nested, anywhere: what follows is still read.
    const QString text = QStringLiteral(
            "<taa_data><future/><launcher_env_vars><pair first=\"OMP_PLACES\" second=\"1\"/>"
            "<other/><pair first=\"B\" second=\"2\"/></launcher_env_vars>"
            "<snapshots><odd><taa_snapshot phase=\"9\"/></odd>"
            "<taa_snapshot phase=\"2\"><exemplars><x/><taa_exemplar node_name=\"a\"><y><z/></y>"
            "<processes><taa_process_data pid=\"5\"><w/><thread_data><v/>"
            "<taa_thread_data tid=\"3\"/></thread_data></taa_process_data></processes>"
            "</taa_exemplar></exemplars><after/></taa_snapshot></snapshots>"
            "<cpu_topologies><topology id=\"4\"><u/><object type=\"3\"/></topology></cpu_topologies>"
            "</taa_data>");
    ThreadAffinityData read;
    QString error;
    QVERIFY2(readTaa(text, read, &error), qPrintable(error));
    QCOMPARE(read.launcherAllRelevantEnvVars(),
             (QMap<QString, QString> {{"B", "2"}, {"OMP_PLACES", "1"}}));
    // Phase 9 must not turn up: its snapshot sits inside the unknown "odd" element, and passing
    // over an element includes everything nested in it.
    QCOMPARE(read.snapshots().keys(), QList<TAA::Phase> {TAA::FinalizePhase});
    const ThreadAffinityProcessData &process =
            read.snapshots().first().exemplars().first().processes().first();
    QCOMPARE(process.pid(), 5);
    // The thread is found although unknown elements stand before it at two levels, "w" in the
    // process and "v" in the thread list.
    QCOMPARE(process.threadData().size(), 1);
    QCOMPARE(read.cpuTopologies().keys(), QList<unsigned int> {4});
}

void TestThreadAffinityXml::readIntoHeldData()
{
    ThreadAffinityData data = sample();
    const QString other = QStringLiteral(
            "<taa_data><snapshots><taa_snapshot phase=\"2\"><exemplars/></taa_snapshot></snapshots></taa_data>");
    QVERIFY(readTaa(other, data, nullptr));
    // Snapshots add up: the sample's two phases stay and phase 2 joins them.
    QCOMPARE(data.snapshots().size(), 3);
    // The launcher variables do not add up. The text has none, so the sample's two are cleared.
    QVERIFY(data.launcherAllRelevantEnvVars().isEmpty());
}

void TestThreadAffinityXml::badInput_data()
{
    // The error column holds the exact message expected, or "*" where any non-empty message will
    // do.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("another root") << "<taa_datum/>"
            << "Unexpected start element 'taa_datum' for ThreadAffinityData, was expecting 'taa_data'";
    // Unknown elements are accepted after a snapshot's exemplars, as the test above shows, but not
    // before them: the first child has to be "exemplars". The message names the end of "foo", the
    // element met instead.
    QTest::newRow("snapshot starts with another child")
            << "<taa_data><snapshots><taa_snapshot phase=\"1\"><foo/><exemplars/></taa_snapshot>"
               "</snapshots></taa_data>"
            << "failed to match 'taa_snapshot' start element with 'foo' end element";
    // With no child to find, the reader runs on to the end of the enclosing "snapshots", and that
    // is the name in the message.
    QTest::newRow("snapshot without children")
            << "<taa_data><snapshots><taa_snapshot phase=\"1\"/></snapshots></taa_data>"
            << "failed to match 'taa_snapshot' start element with 'snapshots' end element";
    // A malformed mask is refused, unlike a malformed number, which reads as 0. The message
    // carries the thread id, 6, to help find the entry.
    QTest::newRow("mask of other characters")
            << "<taa_data><snapshots><taa_snapshot><exemplars><taa_exemplar><processes>"
               "<taa_process_data><thread_data><taa_thread_data tid=\"6\" affinity_mask=\"10a1\"/>"
               "</thread_data></taa_process_data></processes></taa_exemplar></exemplars>"
               "</taa_snapshot></snapshots></taa_data>"
            << "Invalid affinity mask of thread 6 in ThreadAffinityThreadData: only the digits 0 and 1 may appear";
    // One level more than the limit, with every tag closed, so the depth is the only thing that
    // can make this fail.
    QTest::newRow("topology nested past the limit")
            << "<taa_data><cpu_topologies><topology id=\"1\">"
                       + QString("<object>").repeated(maxTreeNesting + 1)
                       + QString("</object>").repeated(maxTreeNesting + 1)
                       + "</topology></cpu_topologies></taa_data>"
            << "*";
    // The text ends inside the pair. The expected error is the pair's message with the launcher
    // map's message appended directly to it.
    QTest::newRow("truncated pair")
            << "<taa_data><launcher_env_vars><pair first=\"A\" second=\"b\">"
            << "failed to read 'pair' end elementFailed to read submission env var map "
               "'launcher_env_vars' for ThreadAffinityData";
    // Here only the innermost message is expected; the enclosing elements add nothing to it.
    QTest::newRow("truncated thread")
            << "<taa_data><snapshots><taa_snapshot><exemplars><taa_exemplar><processes>"
               "<taa_process_data><thread_data><taa_thread_data tid=\"1\">"
            << "failed to read 'taa_thread_data' end element";
}

void TestThreadAffinityXml::badInput()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    ThreadAffinityData read;
    QString message;
    QVERIFY(!readTaa(text, read, &message));
    if (error == "*")
        QVERIFY(!message.isEmpty());
    else
        QCOMPARE(message, error);
    QVERIFY(!readTaa(text, read, nullptr)); // silent without a pointer
}

void TestThreadAffinityXml::answerMadeByName()
{
    // createResponse returns a bare pointer, so the unique_ptr takes it over. This part uses a
    // plugin of its own and does not need the registered one.
    std::unique_ptr<Response> made(LUMResponseFactoryPlugin().createResponse(
            "lum_send_thread_affinity_data_response"));
    // The cast gives null for any other response type, so the check that follows tests the type as
    // well as the creation.
    auto *answer = dynamic_cast<ThreadAffinityResponse *>(made.get());
    QVERIFY(answer);
    QCOMPARE(answer->getResponseNamespace(), QStringLiteral("lum"));
    QVERIFY(answer->isMergeAllRequired());
    QVERIFY(answer->useXmlStreamReader());
    // An answer made by name alone has no data until a text is read into it.
    QVERIFY(!answer->data().isValid());

    // Through the factory from the text, and written back the same.
    const ThreadAffinityResponse original(sample());
    // toString() gives the whole response element, so the factory has to find the type from the
    // text itself.
    std::unique_ptr<Response> read(ResponseFactory::getFactory()->createResponse(original.toString()));
    auto *typed = dynamic_cast<ThreadAffinityResponse *>(read.get());
    QVERIFY(typed);
    QVERIFY(!typed->isNull());
    QCOMPARE(taaText(typed->data()), taaText(sample()));

    std::unique_ptr<Response> broken(
            ResponseFactory::getFactory()->createResponse(responseText("<taa_datum/>")));
    // Both ways of reporting failure are accepted, no response or a null one; what must not come
    // back is a usable answer.
    QVERIFY(!broken || broken->isNull());
    std::unique_ptr<Response> bodiless(ResponseFactory::getFactory()->createResponse(responseText("")));
    QVERIFY(!bodiless || bodiless->isNull());
}

void TestThreadAffinityXml::ranksOfOneNodeMerge()
{
    std::unique_ptr<Response> first(ResponseFactory::getFactory()->createResponse(rankAnswer("node01", 1, 0, 0)));
    std::unique_ptr<Response> second(ResponseFactory::getFactory()->createResponse(rankAnswer("node01", 2, 1, 1)));
    QVERIFY(first && second);
    // The second answer is only lent to merge(); its unique_ptr still owns it afterwards.
    QVERIFY(first->merge(nullptr, second.get()));
    const auto *merged = dynamic_cast<ThreadAffinityResponse *>(first.get());
    const QVector<ThreadAffinityExemplar> exemplars =
            merged->data().snapshots().value(TAA::InitPhase).exemplars();
    // Both answers name node01, so their processes, pids 1 and 2, end up in one exemplar. A
    // further rank of the same node is not a similar node, hence the count of 0.
    QCOMPARE(exemplars.size(), 1);
    QCOMPARE(exemplars.first().processes().size(), 2);
    QCOMPARE(exemplars.first().numSimilarNodes(), 0);
}

void TestThreadAffinityXml::alikeAndOtherNodesMerge()
{
    // node02 binds like node01 (rank 4 does not take over); node03 binds
    // elsewhere.
    std::unique_ptr<Response> merged(ResponseFactory::getFactory()->createResponse(rankAnswer("node01", 1, 0, 0)));
    // Each answer is merged into the result so far, so node03 is compared with a result that
    // already covers node01 and node02.
    for (const QString &text : {rankAnswer("node02", 1, 4, 0), rankAnswer("node03", 1, 8, 1)}) {
        std::unique_ptr<Response> next(ResponseFactory::getFactory()->createResponse(text));
        QVERIFY(merged->merge(nullptr, next.get()));
    }
    const QVector<ThreadAffinityExemplar> exemplars = dynamic_cast<ThreadAffinityResponse *>(merged.get())
            ->data().snapshots().value(TAA::InitPhase).exemplars();
    QCOMPARE(exemplars.size(), 2);
    QCOMPARE(exemplars.at(0).nodeName(), QStringLiteral("node01"));
    // The count covers the other nodes, not the exemplar's own: node01 and node02 bind alike,
    // which gives 1.
    QCOMPARE(exemplars.at(0).numSimilarNodes(), 1);
    QCOMPARE(exemplars.at(1).nodeName(), QStringLiteral("node03"));
    // All three answers carry an equal topology, and one copy is enough for the two exemplars
    // left.
    QCOMPARE(dynamic_cast<ThreadAffinityResponse *>(merged.get())->data().cpuTopologies().size(), 1);
}

void TestThreadAffinityXml::nullAnswerIsNotMerged()
{
    ThreadAffinityResponse answer(sample());
    // The expected warning must be announced before the call that causes it; the test also fails
    // if the warning does not come.
    QTest::ignoreMessage(QtWarningMsg, "Tried to merge NULL response");
    QVERIFY(!answer.merge(nullptr, nullptr));
    // A refused merge must leave the data as it was.
    QCOMPARE(taaText(answer.data()), taaText(sample()));
}

QTEST_GUILESS_MAIN(TestThreadAffinityXml)
#include "tst_threadaffinityxml.moc"
