/*
 * Builds and merges the stack trees of offline debugging, where a frame also holds an exemplar:
 * one rank's variables and thread id that stand for the ranks at that frame. answerOf makes the
 * answer of a single rank, merge folds it into a growing tree, and frameF reads the exemplar back
 * at f. A stop wins first, then the current rank, then the lowest rank. Other tests cover the XML
 * form, deep copies and merges with other node types.
 */
#include "common/protocol/command.h"
#include "debugger/responses/offlinepsvresponse.h"
#include "debugger/responses/psvresponse.h"
#include "debugger/values/variable.h"
#include "debugger/values/variablesresponse.h"
#include "psvfixture.h"
#include "responsetest.h"

#include <QtTest>

#include <memory>

using namespace psvfixture;

namespace {

using DisplayId = TypesafeIndex<ThreadDisplayIdTag>;

// The node id set here is what rank() of a tree node later reports, so it has to be the real rank.
// The object is made with new and handed to setVariables without being deleted here.
VariablesResponse *variablesOf(int rank, const QString &value)
{
    auto *variables = new VariablesResponse;
    variables->addVariable(QStringLiteral("x"), nullptr, value, QStringLiteral("int"), QString(),
                           LanguageAuto);
    variables->setNodeId(rank);
    return variables;
}

// The answer of one rank: the frames "main;f", with the rank's variables at
// f (thread id = rank) and a stop there when asked.
std::unique_ptr<OfflinePSVResponse> answerOf(int rank, bool stop = false)
{
    auto answer = std::make_unique<OfflinePSVResponse>();
    KIVPSVModelItem *f = addPath(answer->root(), QStringLiteral("main;f"), rank);
    // addPath gives the base type, so the static_cast relies on the tree of an OfflinePSVResponse
    // being made of OfflinePSVModelItem nodes.
    auto *offline = static_cast<OfflinePSVModelItem *>(f);
    offline->setVariables(variablesOf(rank, QString::number(rank * 10)));
    offline->setThreadId(DisplayId(rank));
    if (stop)
        f->setUnexpectedStop(true);
    answer->addNodeId(rank);
    return answer;
}

// Takes the first child twice, main and then f, so it fits trees that hold the single path of
// answerOf.
const OfflinePSVModelItem *frameF(const OfflinePSVResponse &answer)
{
    return static_cast<const OfflinePSVModelItem *>(answer.root()->firstChild()->firstChild());
}

} // namespace

class TestOfflinePSVResponse : public QObject
{
    Q_OBJECT

private slots:
    void exemplarByRank_data();
    void exemplarByRank();
    void stopWinsExemplar();
    void commandGivesCurrentRank_data();
    void commandGivesCurrentRank();
    void rankFromChildren();
    void threadAttribute_data();
    void threadAttribute();
    void roundTripWithVariables();
    void badVariablesFailRead();
    void otherNodesCheckedForKind();
    void copyOwnsVariables();
};

void TestOfflinePSVResponse::exemplarByRank_data()
{
    QTest::addColumn<int>("currentRank");
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<QList<int>>("exemplars");
    // Rank 5 comes first, rank 2 takes over as the current rank, and rank 1 can't displace it
    // although it is lower.
    QTest::newRow("current rank wins, then holds")
        << 2 << QList<int>({5, 2, 1}) << QList<int>({5, 2, 2});
    // The current rank 2 doesn't turn up here: 1 replaces 5, and 3 doesn't replace 1.
    QTest::newRow("lowest rank otherwise") << 2 << QList<int>({5, 1, 3}) << QList<int>({5, 1, 1});
}

void TestOfflinePSVResponse::exemplarByRank()
{
    QFETCH(int, currentRank);
    QFETCH(QList<int>, order);
    QFETCH(QList<int>, exemplars);
    OfflinePSVResponse merged;
    for (int i = 0; i < order.size(); ++i) {
        // The answer is gone at the end of each round, so merged must not keep pointers into it.
        const auto answer = answerOf(order.at(i));
        QVERIFY(merged.merge(*answer, currentRank));
        QCOMPARE(frameF(merged)->threadId(), DisplayId(exemplars.at(i)));
        QCOMPARE(frameF(merged)->rank(), exemplars.at(i));
    }
    QCOMPARE(frameF(merged)->processToThreadCountMap().keys().storedSize(), qint64(order.size()));
}

void TestOfflinePSVResponse::stopWinsExemplar()
{
    // The current rank's exemplar without a stop gives way to a stop.
    OfflinePSVResponse merged;
    merged.merge(*answerOf(2), 2);
    // Rank 7 is neither current nor lower than 2, so it can win by its stop alone.
    merged.merge(*answerOf(7, true), 2);
    QCOMPARE(frameF(merged)->threadId(), DisplayId(7));
    // A candidate without a stop never replaces one with a stop.
    merged.merge(*answerOf(2), 2);
    QCOMPARE(frameF(merged)->threadId(), DisplayId(7));
}

void TestOfflinePSVResponse::commandGivesCurrentRank_data()
{
    QTest::addColumn<bool>("withParameter");
    QTest::addColumn<int>("exemplar");
    QTest::newRow("current rank 4") << true << 4;
    // Without the parameter the current rank is 0: the lower rank wins.
    QTest::newRow("no parameter") << false << 3;
}

void TestOfflinePSVResponse::commandGivesCurrentRank()
{
    QFETCH(bool, withParameter);
    QFETCH(int, exemplar);
    Command command(QStringLiteral("get parallel stack model"), QStringLiteral("debugger"));
    if (withParameter)
        command.addParameter(QStringLiteral("current_rank"), 4);
    OfflinePSVResponse merged;
    auto first = answerOf(4);
    auto second = answerOf(3);
    QVERIFY(merged.merge(&command, first.get()));
    QVERIFY(merged.merge(&command, second.get()));
    QCOMPARE(frameF(merged)->threadId(), DisplayId(exemplar));
    // Null and a plain PSVResponse both give false: this merge takes a general response and has to
    // test its type before using it as an offline one.
    QVERIFY(!merged.merge(&command, nullptr));
    PSVResponse plain;
    QVERIFY(!merged.merge(&command, &plain));
}

void TestOfflinePSVResponse::rankFromChildren()
{
    OfflinePSVModelItem root;
    auto *a = new OfflinePSVModelItem(&root, position(QStringLiteral("a")));
    auto *b = new OfflinePSVModelItem(&root, position(QStringLiteral("b")));
    auto *c = new OfflinePSVModelItem(b, position(QStringLiteral("c")));
    // A node without variables takes its rank from the nodes below it, and -6 is the answer when
    // those have no variables either.
    QCOMPARE(root.rank(), -6);
    c->setVariables(variablesOf(9, QStringLiteral("1")));
    QCOMPARE(root.rank(), 9);
    QCOMPARE(a->rank(), -6);
    a->setVariables(variablesOf(4, QStringLiteral("1")));
    // a now has variables of its own, and root answers 4 from it rather than 9 from below b.
    QCOMPARE(root.rank(), 4);
}

void TestOfflinePSVResponse::threadAttribute_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("id");
    QTest::newRow("good") << "ThreadDisplayId:3" << 3;
    QTest::newRow("no colon") << "3" << -1;
    QTest::newRow("other word") << "ThreadIndex:3" << -1;
    QTest::newRow("not a number") << "ThreadDisplayId:x" << -1;
}

void TestOfflinePSVResponse::threadAttribute()
{
    QFETCH(QString, text);
    QFETCH(int, id);
    OfflinePSVModelItem node;
    // Starting from 8 shows that a bad attribute sets the id to -1 and doesn't leave the old one;
    // the read itself still succeeds.
    node.setThreadId(DisplayId(8));
    QVERIFY(read(node, QStringLiteral("<node thread=\"%1\"/>").arg(text)));
    QCOMPARE(node.threadId(), DisplayId(id));
    OfflinePSVModelItem fresh;
    QVERIFY(write(fresh).contains(QLatin1String("thread=\"ThreadDisplayId:-1\"")));
}

void TestOfflinePSVResponse::roundTripWithVariables()
{
    const auto answer = answerOf(6, true);
    const QString text = answer->toString();
    QVERIFY(text.indexOf(QLatin1String("<variables nodes=\"6\"")) < text.lastIndexOf(QLatin1String("</node>")));
    QScopedPointer<Response> holder;
    auto *back = responsetest::fromFactory<OfflinePSVResponse>(text, holder);
    QVERIFY(back);
    QVERIFY(!back->isNull());
    QCOMPARE(dump(back->root()), dump(answer->root()));
    QVERIFY(frameF(*back)->variables());
    QCOMPARE(frameF(*back)->rank(), 6);
    // answerOf stores ten times the rank as the value of x, so rank 6 gives 60.
    QCOMPARE(frameF(*back)->variables()->getValue(0), QStringLiteral("60"));
    QCOMPARE(back->toString(), text);
}

void TestOfflinePSVResponse::badVariablesFailRead()
{
    OfflinePSVResponse answer;
    // The closing tag of name doesn't match, so the XML breaks inside main. The failed read must
    // not leave the half-read frame in the tree.
    QVERIFY(!responsetest::reads(answer, QStringLiteral(
        "<response name=\"offline parallel stack model\"><node function=\"main\">"
        "<variables nodes=\"1\"><variable><name>x</wrong></variable></variables>"
        "</node></response>")));
    QCOMPARE(answer.root()->childCount(), 0);
}

void TestOfflinePSVResponse::otherNodesCheckedForKind()
{
    // Debugger nodes without variables merge into an offline tree by their
    // counts; nothing is read from them as offline nodes.
    const auto offline = answerOf(1);
    KIVPSVModelItem plainRoot;
    addPath(&plainRoot, QStringLiteral("main;f"), 2);
    // Rank 2 is added to the counts, but these nodes have no variables or thread id to offer, so
    // rank 1 stays the exemplar.
    offline->root()->mergePSVModelItem(plainRoot, nullptr);
    QCOMPARE(dump(offline->root()), QStringLiteral("{main[1-2=1]{f[1-2=1]}}"));
    QCOMPARE(frameF(*offline)->threadId(), DisplayId(1));
    PSVModelItem bare;
    new PSVModelItem(&bare, position(QStringLiteral("main")));
    offline->root()->mergePSVModelItem(bare, nullptr);
    QCOMPARE(dump(offline->root()), QStringLiteral("{main[1-2=1]{f[1-2=1]}}"));
}

void TestOfflinePSVResponse::copyOwnsVariables()
{
    const auto answer = answerOf(3);
    // clone returns the base type; the dynamic_cast further down shows that f is still an offline
    // node.
    std::unique_ptr<PSVModelItem> copy(answer->root()->clone());
    auto *f = dynamic_cast<OfflinePSVModelItem *>(copy->firstChild()->firstChild());
    QVERIFY(f);
    QVERIFY(f->variables());
    // The copy must have a variables object of its own, so that neither tree depends on how long
    // the other lives.
    QVERIFY(f->variables() != frameF(*answer)->variables());
    QCOMPARE(f->threadId(), DisplayId(3));
}

QTEST_GUILESS_MAIN(TestOfflinePSVResponse)
#include "tst_offlinepsvresponse.moc"
