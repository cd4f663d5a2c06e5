#include "thrownexception.h"
#include "platform/kiv-util/internstringcache.h"
#include "profiler/samples/lumpsvmodelitem.h"
#include "testing/samplerdouble.h"

#include <QRandomGenerator>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtTest>

#include <atomic>
#include <limits>
#include <memory>
#include <thread>
#include <typeinfo>
#include <unordered_set>

namespace {

using Counts = LUMPSVModelItem::Counts;

QString written(const PSVModelItem &root)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("root"));
    root.writeXml(writer);
    writer.writeEndElement();
    return text;
}

std::unique_ptr<LUMPSVModelItem> read(const QString &text, bool *ok = nullptr,
                                      QString *error = nullptr)
{
    QXmlStreamReader reader(text);
    reader.readNextStartElement();
    auto root = std::make_unique<LUMPSVModelItem>();
    const bool result = root->readXml(reader, error);
    if (ok)
        *ok = result;
    return root;
}

LUMPSVModelItem *child(const PSVModelItem *node, int index = 0)
{
    return static_cast<LUMPSVModelItem *>(node->childAt(index));
}

// The model tree of the given backtraces, each merged as an active core.
std::unique_ptr<LUMPSVModelItem> model(const QStringList &stacks)
{
    auto root = std::make_unique<LUMPSVModelItem>();
    for (const QString &stack : stacks) {
        std::unique_ptr<LUMPSVModelItem> thread(SamplerDouble::backtrace(stack));
        root->mergeThreadIntoModel(thread.get(), CoreStatus::Active, false, 0);
    }
    return root;
}

// A node class of another size, which the node class's own blocks do not
// serve.
class WiderNode : public LUMPSVModelItem
{
public:
    char extra[40] = {};
};

// A tree whose nodes carry everything a node can: counts, footprints, line
// metrics, libraries, specials.
std::unique_ptr<LUMPSVModelItem> fullTree(int seed)
{
    auto root = model({QStringLiteral("main@a.c:1;f%1@b.c:2;g@c.c:3").arg(seed),
                       QStringLiteral("main@a.c:1;h@d.c:4!libm.so")});
    auto *leaf = child(child(child(root.get())));
    const std::unique_ptr<LUMPSVModelItem> empty(SamplerDouble::backtrace(QString()));
    leaf->mergeThreadIntoModel(empty.get(), CoreStatus::Sleeping, true, 0xbeef);
    LineMetrics metrics;
    metrics.setMetric(QStringLiteral("m"), SampleValue(qlonglong(seed)));
    leaf->mergeActiveCoreLineMetrics(metrics);
    leaf->mergeMainThreadLineMetrics(metrics);
    child(root.get())->setSpecial(BaseLUMPSVModelItem::Main);
    return root;
}

// A node class derived from the node class, which merges take by the
// general walk; it copies as itself.
class OtherNode : public LUMPSVModelItem
{
public:
    OtherNode() = default;

protected:
    OtherNode(const OtherNode &other, Shallow)
        : LUMPSVModelItem(other, Shallow())
    {
    }
    PSVModelItem *cloneShallow() const override { return new OtherNode(*this, Shallow()); }
};

// A random tree from the seed: few distinct positions, so that many nodes
// match; chains and wide nodes, repeated siblings, none and omp kinds,
// counts, footprints, line metrics and libraries; with mixed, nodes of a
// derived class and plain nodes among them, and roots of the kinds asked.
std::unique_ptr<PSVModelItem> randomTree(quint32 seed, int size, bool mixed, int rootKind)
{
    QRandomGenerator random(seed);
    const auto pick = [&random](int n) { return int(random.bounded(quint32(n))); };
    const auto make = [&](bool root) -> PSVModelItem * {
        const int kind = root ? rootKind : (mixed ? pick(10) : 9);
        const Position position(QStringLiteral("f%1").arg(pick(3)),
                                pick(5) == 0 ? QString() : QStringLiteral("s%1.c").arg(pick(2)),
                                1 + pick(2), -1, pick(20) == 0 ? 0x400 : 0);
        if (kind == 0)
            return new PSVModelItem(position);
        LUMPSVModelItem *node = kind == 1 ? new OtherNode : new LUMPSVModelItem;
        node->setPosition(position);
        static const QStringList libraries{QString(), QStringLiteral("libm.so"),
                                           QStringLiteral("libc.so")};
        node->setLibrary(libraries.at(pick(3)));
        static const BaseLUMPSVModelItem::Special kinds[] = {
            BaseLUMPSVModelItem::None, BaseLUMPSVModelItem::None, BaseLUMPSVModelItem::Omp,
            BaseLUMPSVModelItem::Main};
        node->setSpecial(kinds[pick(4)]);
        LUMPSVModelItem other(Position(), pick(3), pick(2), pick(3), pick(2), QString());
        node->addCoreAndThreadCounts(other, LUMPSVModelItem::CoreAndThreadExclusions::ExcludeNothing);
        if (pick(4) == 0) {
            const std::unique_ptr<LUMPSVModelItem> empty(SamplerDouble::backtrace(QString()));
            node->mergeThreadIntoModel(empty.get(), CoreStatus::Active, pick(2) == 0,
                                       quint64(1 + pick(3)));
        }
        if (pick(6) == 0) {
            LineMetrics metrics;
            metrics.setMetric(QStringLiteral("m%1").arg(pick(2)), SampleValue(qlonglong(pick(9))));
            if (pick(2) == 0)
                node->mergeActiveCoreLineMetrics(metrics);
            else
                node->mergeMainThreadLineMetrics(metrics);
        }
        return node;
    };
    std::unique_ptr<PSVModelItem> root(make(true));
    std::vector<PSVModelItem *> nodes{root.get()};
    for (int i = 1; i < size; ++i) {
        // Mostly the last node (chains), else one of the last few or any
        // earlier one (wide nodes, repeated siblings with children).
        const int way = pick(6);
        const int count = int(nodes.size());
        PSVModelItem *parent = way < 3 ? nodes.back()
            : way < 5                  ? nodes[size_t(count - 1 - pick(qMin(count, 6)))]
                                       : nodes[size_t(pick(count))];
        nodes.push_back(parent->addChild(make(false)));
    }
    return root;
}

// A plain model of a call tree for the thread merge: each node a frame,
// its class, kind, library, counts and footprints, children in order.
struct PlainFrame
{
    // 0 plain parallel stack node, 1 derived class, 2 this class.
    int nodeClass = 2;
    Position position;
    int special = BaseLUMPSVModelItem::None;
    QString library;
    Counts counts;
    QMap<quint64, Counts> footprints;
    std::vector<std::unique_ptr<PlainFrame>> children;
};

std::unique_ptr<PlainFrame> plainCopy(const PSVModelItem &node)
{
    auto frame = std::make_unique<PlainFrame>();
    frame->position = node.position();
    if (const auto *lum = dynamic_cast<const LUMPSVModelItem *>(&node)) {
        frame->nodeClass = typeid(*lum) == typeid(LUMPSVModelItem) ? 2 : 1;
        frame->special = lum->specialType();
        frame->library = lum->library();
        frame->counts = lum->counts();
        frame->footprints = lum->footprintHashCounts();
    } else {
        frame->nodeClass = 0;
    }
    for (int i = 0; i < node.childCount(); ++i)
        frame->children.push_back(plainCopy(*node.childAt(i)));
    return frame;
}

QString plainText(const PlainFrame &root)
{
    QString text;
    std::vector<std::pair<const PlainFrame *, int>> pending{{&root, 0}};
    while (!pending.empty()) {
        const auto [frame, depth] = pending.back();
        pending.pop_back();
        const Position &p = frame->position;
        text += QStringLiteral("%1%2 %3@%4:%5 %6 kind %7 %8 %9\n")
                    .arg(QString(depth, QLatin1Char('-')))
                    .arg(frame->nodeClass)
                    .arg(p.function, p.file.toString())
                    .arg(p.line)
                    .arg(p.address)
                    .arg(frame->special)
                    .arg(frame->library, frame->counts.toDebugString());
        for (auto it = frame->footprints.constBegin(); it != frame->footprints.constEnd(); ++it)
            text += QStringLiteral("  %1 %2\n").arg(it.key()).arg(it.value().toDebugString());
        for (auto it = frame->children.rbegin(); it != frame->children.rend(); ++it)
            pending.push_back({it->get(), depth + 1});
    }
    return text;
}

// The thread merge as its contract words it, on the plain model: each
// frame counts on the node it reaches, which takes the frame's kind when
// it has none; the next frame goes to the first child of the same full
// position, not a plain node, of the same kind or of none and omp, or to
// a new node of this class with the frame's position and library; the
// innermost frame counts the footprint.
void plainThreadMerge(PlainFrame *node, const LUMPSVModelItem *thread, CoreStatus status,
                      bool mainThread, quint64 footprint)
{
    while (true) {
        node->counts.increment(status, mainThread);
        if (node->special == BaseLUMPSVModelItem::None)
            node->special = thread->specialType();
        if (thread->childCount() == 0) {
            if (footprint != 0)
                node->footprints[footprint].increment(status, mainThread);
            return;
        }
        const auto *next = static_cast<const LUMPSVModelItem *>(thread->childAt(0));
        const Position &at = next->position();
        const auto fits = [&](const PlainFrame &c) {
            const int kind = next->specialType();
            const bool kindFits = c.special == kind
                || (c.special == BaseLUMPSVModelItem::None && kind == BaseLUMPSVModelItem::Omp)
                || (c.special == BaseLUMPSVModelItem::Omp && kind == BaseLUMPSVModelItem::None);
            return c.nodeClass != 0 && positionFieldsEqual(c.position, at) && kindFits;
        };
        PlainFrame *found = nullptr;
        bool searched = false;
        if (node->children.size() >= 8) {
            // A node this wide is searched by its index first: the first
            // child of the same name, file, line and column (any address)
            // decides when it is a plain node or matches in full.
            for (const auto &c : node->children) {
                const Position &p = c->position;
                if (p.line != at.line || p.column != at.column || p.function != at.function
                    || !PathString::fileNamesEqual(p.file, at.file))
                    continue;
                if (c->nodeClass == 0 || fits(*c)) {
                    found = c->nodeClass == 0 ? nullptr : c.get();
                    searched = true;
                }
                break;
            }
        }
        for (size_t i = 0; !searched && i < node->children.size(); ++i) {
            if (fits(*node->children[i])) {
                found = node->children[i].get();
                break;
            }
        }
        if (!found) {
            node->children.push_back(std::make_unique<PlainFrame>());
            found = node->children.back().get();
            found->position = next->position();
            found->library = next->library();
        }
        node = found;
        thread = next;
    }
}

// Every child's parent is the node it hangs under.
bool parentsAgree(const PSVModelItem &root)
{
    std::vector<const PSVModelItem *> pending{&root};
    while (!pending.empty()) {
        const PSVModelItem *node = pending.back();
        pending.pop_back();
        for (int i = 0; i < node->childCount(); ++i) {
            if (node->childAt(i)->parent() != node)
                return false;
            pending.push_back(node->childAt(i));
        }
    }
    return true;
}

} // namespace

class TestLumPsvModelItem : public QObject
{
    Q_OBJECT

private slots:
    void nodesMadeAfterFreedOnesAreFresh();
    void nodesFreedOnAnotherThread();
    void nodesPassBetweenManyThreads();
    void nodesFreedAsTheirThreadEnds();
    void sharedCellsAreTakenWhole();
    void takenCellsGoBackAtThreadExit();
    void movedSubtreesOutliveTheirSource_data();
    void movedSubtreesOutliveTheirSource();
    void backtracesFreeWhatTheirNodesOwn_data();
    void backtracesFreeWhatTheirNodesOwn();
    void deepMixedChainsFree();
    void specialTexts_data();
    void specialTexts();
    void threadEntryPoints();
    void mergeLibrary_data();
    void mergeLibrary();
    void mergeKind_data();
    void mergeKind();
    void findChildCompare_data();
    void findChildCompare();
    void recursiveFindTriesSiblingsFirst();
    void detectOmpRuntimeWarnsOnce();
    void deprecatedReaderThrows();
    void xmlRoundTrip();
    void lineMetricsAndFootprints_data();
    void lineMetricsAndFootprints();
    void olderProcessesAttribute();
    void repeatedFootprintKeepsLast();
    void failingChildIsRemoved();
    void countsArithmetic();
    void countsBeyond32Bits_data();
    void countsBeyond32Bits();
    void sideBlockParts_data();
    void sideBlockParts();
    void mergeMovesUnmatchedSubtrees();

    void sameBacktraceTwice();
    void coreAndMainThread();
    void twoChildrenThrow();
    void differingPositions_data();
    void differingPositions();
    void footprintCounts();
    void ompFrameReusesNoneChild();
    void unexpectedStatusThrows();
    void subtractWithoutFootprints();
    void plainNodeFailsTreeCheck();

    void nearMissSiblings();
    void wideNode();
    void deepChain();
    void repeatedSiblingsMergeInOrder();
    void mergeMatchesGeneralWalk_data();
    void mergeMatchesGeneralWalk();
    void threadMergeMatchesPlainModel_data();
    void threadMergeMatchesPlainModel();
    void threadMergePassesPlainSiblings_data();
    void threadMergePassesPlainSiblings();
    void threadMergeTriesOneChild_data();
    void threadMergeTriesOneChild();
};

void TestLumPsvModelItem::specialTexts_data()
{
    QTest::addColumn<int>("special");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("readBack");
    QTest::newRow("none") << 0 << QString() << 0;
    QTest::newRow("program") << 1 << "program" << 1;
    QTest::newRow("omp") << 7 << "omp" << 7;
    QTest::newRow("accelerator_monitor") << 11 << "accelerator_monitor" << 11;
    QTest::newRow("omp_monitor") << 12 << "omp_monitor" << 12;
    QTest::newRow("callsite") << 14 << "callsite_tracing_overhead" << 14;
    QTest::newRow("count") << 15 << "special-count" << 0;
    QTest::newRow("beyond") << 16 << "[unknown special: 16" << 0;
    QTest::newRow("negative") << -1 << "[unknown special: -1" << 0;
}

void TestLumPsvModelItem::specialTexts()
{
    QFETCH(int, special);
    QFETCH(QString, text);
    QFETCH(int, readBack);
    QCOMPARE(BaseLUMPSVModelItem::specialToString(special), text);
    QCOMPARE(int(BaseLUMPSVModelItem::specialFromString(text)), readBack);
    QCOMPARE(BaseLUMPSVModelItem::specialFromString(text.toUpper()), BaseLUMPSVModelItem::None);
}

void TestLumPsvModelItem::threadEntryPoints()
{
    QList<int> entries;
    for (int kind = -1; kind <= 16; ++kind) {
        if (BaseLUMPSVModelItem::isThreadEntryPoint(kind))
            entries.append(kind);
    }
    QCOMPARE(entries, (QList<int>{2, 3, 4, 5, 6, 10, 11, 12}));
}

void TestLumPsvModelItem::mergeLibrary_data()
{
    QTest::addColumn<QString>("mine");
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("result");
    QTest::newRow("two libraries") << "libm.so" << "libc.so" << "[multiple libraries]";
    QTest::newRow("same") << "libm.so" << "libm.so" << "libm.so";
    QTest::newRow("into none") << QString() << "libc.so" << "libc.so";
    QTest::newRow("none into one") << "libm.so" << QString() << "libm.so";
}

void TestLumPsvModelItem::mergeLibrary()
{
    QFETCH(QString, mine);
    QFETCH(QString, other);
    QFETCH(QString, result);
    LUMPSVModelItem a(Position(QStringLiteral("f")), mine);
    LUMPSVModelItem b(Position(QStringLiteral("f")), other);
    a.mergePSVModelItem(b, nullptr);
    QCOMPARE(a.library(), result);
}

void TestLumPsvModelItem::mergeKind_data()
{
    QTest::addColumn<int>("mine");
    QTest::addColumn<int>("other");
    QTest::addColumn<int>("result");
    QTest::newRow("omp into none") << 0 << 7 << 7;
    QTest::newRow("none into omp") << 7 << 0 << 7;
    QTest::newRow("main into none") << 0 << 2 << 0;
    QTest::newRow("omp into thread") << 3 << 7 << 3;
}

void TestLumPsvModelItem::mergeKind()
{
    QFETCH(int, mine);
    QFETCH(int, other);
    QFETCH(int, result);
    LUMPSVModelItem a;
    a.setSpecial(BaseLUMPSVModelItem::Special(mine));
    LUMPSVModelItem b;
    b.setSpecial(BaseLUMPSVModelItem::Special(other));
    a.mergePSVModelItem(b, nullptr);
    QCOMPARE(int(a.specialType()), result);
}

void TestLumPsvModelItem::findChildCompare_data()
{
    QTest::addColumn<int>("childKind");
    QTest::addColumn<int>("askedKind");
    QTest::addColumn<QString>("askedFunction");
    QTest::addColumn<int>("compare");
    QTest::addColumn<bool>("found");
    QTest::newRow("0: omp for none") << 7 << 0 << "f" << 0 << true;
    QTest::newRow("0: none for omp") << 0 << 7 << "f" << 0 << true;
    QTest::newRow("0: main for none") << 2 << 0 << "f" << 0 << false;
    QTest::newRow("3: omp for none") << 7 << 0 << "f" << 3 << false;
    QTest::newRow("3: exact") << 7 << 7 << "f" << 3 << true;
    QTest::newRow("1: other function") << 0 << 0 << "g" << 1 << false;
    QTest::newRow("2: other function") << 0 << 0 << "g" << 2 << true;
    QTest::newRow("unknown compare") << 0 << 0 << "f" << 4 << false;
}

void TestLumPsvModelItem::findChildCompare()
{
    QFETCH(int, childKind);
    QFETCH(int, askedKind);
    QFETCH(QString, askedFunction);
    QFETCH(int, compare);
    QFETCH(bool, found);
    LUMPSVModelItem root;
    auto *c = new LUMPSVModelItem(&root, Position(QStringLiteral("f"), QStringLiteral("a.c"), 3, -1, 0),
                                  QString());
    c->setSpecial(BaseLUMPSVModelItem::Special(childKind));
    const Position asked(askedFunction, QStringLiteral("a.c"), 3, -1, 0);
    const BaseLUMPSVModelItem *match =
        root.findChildLUMModelItem(asked, askedKind, LUMPositionCompare(compare));
    QCOMPARE(match == c, found);
}

void TestLumPsvModelItem::recursiveFindTriesSiblingsFirst()
{
    // main -> {a -> target(deep), target(shallow)}: the shallow one is a
    // child of the same node, so it is found before the search descends.
    auto root = model({QStringLiteral("main;a;t@x.c:1"), QStringLiteral("main;t@x.c:1")});
    const Position target(QStringLiteral("t"), QStringLiteral("x.c"), 1, -1, 0);
    const BaseLUMPSVModelItem *found =
        root->recursiveFindChildLUMModelItem(target, 0, LUMPositionCompare::FullPosition);
    QVERIFY(found);
    QCOMPARE(found->parent(), child(root.get()));
    QCOMPARE(found->parent()->indexOfChild(const_cast<BaseLUMPSVModelItem *>(found)), 1);
    QVERIFY(!root->recursiveFindChildLUMModelItem(Position(QStringLiteral("zz")), 0,
                                                  LUMPositionCompare::FullPosition));
}

void TestLumPsvModelItem::detectOmpRuntimeWarnsOnce()
{
    auto root = model({QStringLiteral("start;gomp_thread_start"),
                       QStringLiteral("other;__kmp_launch_worker")});
    QTest::ignoreMessage(QtWarningMsg, "Tavrel Strix sampler: Multiple OpenMP compilers detected.");
    QCOMPARE(root->detectOmpRuntime(), OmpRuntime::ICC);
    QCOMPARE(model({QStringLiteral("x;y")})->detectOmpRuntime(), OmpRuntime::UNKNOWN);
}

void TestLumPsvModelItem::deprecatedReaderThrows()
{
    LUMPSVModelItem node;
    const auto [code, text] = thrown([&] { node.readParam(QStringLiteral("a"), QStringLiteral("b")); });
    QCOMPARE(code, 21011);
    QCOMPARE(text, QStringLiteral("Use of deprecated SaxHandler method virtual void "
                                  "BaseLUMPSVModelItem::readParam(const QString &, const QString &)"));
    QCOMPARE(thrown([&] { node.getNestedStruct(QString()); }).first, 21011);
}

void TestLumPsvModelItem::xmlRoundTrip()
{
    auto root = model({QStringLiteral("main@a.c:3!app;solve@a.c:20;MPI_Recv!libmpi.so")});
    std::unique_ptr<LUMPSVModelItem> thread(SamplerDouble::backtrace(QStringLiteral("main@a.c:3")));
    root->mergeThreadIntoModel(thread.get(), CoreStatus::Sleeping, true, 0xbeef);
    LineMetrics line;
    line.setMetric(QStringLiteral("cpu"), SampleValue(qint64(5)));
    child(root.get())->mergeActiveCoreLineMetrics(line);
    child(root.get())->setSpecial(BaseLUMPSVModelItem::Main);

    const QString text = written(*root);
    QVERIFY2(text.contains(QStringLiteral(
                 "<node function=\"main\" file=\"a.c\" line=\"3\" special=\"main\" "
                 "library=\"app\" active_cores=\"1\" sleeping_main_threads=\"1\" ac_cpu=\"5\">"
                 "<footprint hash=\"beef\" sleeping_main_threads=\"1\"/>")),
             qPrintable(text));
    bool ok = false;
    auto back = read(text, &ok);
    QVERIFY(ok);
    QCOMPARE(written(*back), text);
    QCOMPARE(child(back.get())->counts(), Counts(1, 0, 0, 1));
    QCOMPARE(child(back.get())->footprintHashCounts().value(0xbeef), Counts(0, 0, 0, 1));
    QCOMPARE(child(child(child(back.get())))->library(), QStringLiteral("libmpi.so"));
}

void TestLumPsvModelItem::lineMetricsAndFootprints_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("twice");
    QTest::newRow("neither")
        << QStringLiteral("<node function=\"f\" active_cores=\"1\"/>")
        << QStringLiteral("<node function=\"f\" active_cores=\"2\"/>");
    QTest::newRow("active core metric")
        << QStringLiteral("<node function=\"f\" active_cores=\"1\" ac_cpu=\"2\"/>")
        << QStringLiteral("<node function=\"f\" active_cores=\"2\" ac_cpu=\"4\"/>");
    QTest::newRow("main thread metric")
        << QStringLiteral("<node function=\"f\" active_cores=\"1\" mt_cpu=\"3\"/>")
        << QStringLiteral("<node function=\"f\" active_cores=\"2\" mt_cpu=\"6\"/>");
    QTest::newRow("footprint")
        << QStringLiteral("<node function=\"f\" active_cores=\"1\"><footprint hash=\"a\" "
                          "active_cores=\"1\"/></node>")
        << QStringLiteral("<node function=\"f\" active_cores=\"2\"><footprint hash=\"a\" "
                          "active_cores=\"2\"/></node>");
    QTest::newRow("all of them")
        << QStringLiteral("<node function=\"f\" active_cores=\"1\" ac_cpu=\"2\" mt_io=\"1\">"
                          "<footprint hash=\"a\" active_cores=\"1\"/><footprint hash=\"1f\" "
                          "sleeping_cores=\"3\"/></node>")
        << QStringLiteral("<node function=\"f\" active_cores=\"2\" ac_cpu=\"4\" mt_io=\"2\">"
                          "<footprint hash=\"a\" active_cores=\"2\"/><footprint hash=\"1f\" "
                          "sleeping_cores=\"6\"/></node>");
}

void TestLumPsvModelItem::lineMetricsAndFootprints()
{
    // Line metrics and footprints are held only by the nodes that have
    // some: each way of reading, copying, merging and counting gives what
    // it gives for a node that holds them in place.
    QFETCH(QString, node);
    QFETCH(QString, twice);
    const auto tree = [](const QString &inner) {
        return QStringLiteral("<root>") + inner + QStringLiteral("</root>");
    };
    bool ok = false;
    auto root = read(tree(node), &ok);
    QVERIFY(ok);
    QCOMPARE(written(*root), tree(node));
    const std::unique_ptr<PSVModelItem> copy(root->clone());
    QCOMPARE(written(*copy), written(*root));

    // Into a node that holds neither, then once more into itself.
    auto into = read(tree(QStringLiteral("<node function=\"f\"/>")), &ok);
    QVERIFY(ok);
    into->mergePSVModelItem(*read(tree(node)), nullptr);
    QCOMPARE(written(*into), written(*root));
    into->mergePSVModelItem(*read(tree(node)), nullptr);
    QCOMPARE(written(*into), tree(twice));

    // Counting the node's own data in and out again.
    LUMPSVModelItem counted;
    counted.addCoreAndThreadCounts(*child(root.get()),
                                   LUMPSVModelItem::CoreAndThreadExclusions::ExcludeNothing);
    QCOMPARE(counted.footprintHashCounts(), child(root.get())->footprintHashCounts());
    counted.subtractCoreAndThreadCounts(*child(root.get()),
                                        LUMPSVModelItem::CoreAndThreadExclusions::ExcludeNothing);
    QCOMPARE(counted.counts(), Counts());
    for (const Counts &left : counted.footprintHashCounts())
        QCOMPARE(left, Counts());

    // A node element read again replaces both; the counts it lacks stay.
    QXmlStreamReader reader(QStringLiteral("<node function=\"f\"/>"));
    reader.readNextStartElement();
    QVERIFY(child(into.get())->readXml(reader, nullptr));
    QCOMPARE(written(*into), tree(QStringLiteral("<node function=\"f\" active_cores=\"2\"/>")));
    QCOMPARE(child(into.get())->activeCoreLineMetrics().metricCount(), 0);
    QCOMPARE(child(into.get())->mainThreadLineMetrics().metricCount(), 0);

    // Read again with a line metric alone: the footprints go, the metric
    // is the new one, and so it stays in a copy.
    QXmlStreamReader again(QStringLiteral("<node function=\"f\" ac_cpu=\"5\"/>"));
    again.readNextStartElement();
    QVERIFY(child(root.get())->readXml(again, nullptr));
    QVERIFY(child(root.get())->footprintHashCounts().isEmpty());
    QCOMPARE(child(root.get())->activeCoreLineMetrics().metricCount(), 1);
    QCOMPARE(child(root.get())->mainThreadLineMetrics().metricCount(), 0);
    const std::unique_ptr<PSVModelItem> copyAgain(root->clone());
    QCOMPARE(written(*copyAgain), written(*root));
    QVERIFY(written(*root).contains(QStringLiteral("ac_cpu=")));
    QVERIFY(!written(*root).contains(QStringLiteral("<footprint")));
}

void TestLumPsvModelItem::countsBeyond32Bits_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<quint64>("near");
    QTest::newRow("small") << 1u << quint64(3);
    QTest::newRow("around 32 bits") << 2u << quint64(0xfffffff0u);
    QTest::newRow("around 64 bits") << 3u << quint64(-20);
    QTest::newRow("both") << 4u << quint64(0x100000000ull);
}

void TestLumPsvModelItem::countsBeyond32Bits()
{
    // A node's counts take the values the counts themselves take, through
    // increments, sums, differences (both wrapping at 64 bits), reading,
    // copying and writing, on either side of 32 bits and back.
    QFETCH(quint32, seed);
    QFETCH(quint64, near);
    QRandomGenerator random(seed);
    const auto pick = [&random](int n) { return int(random.bounded(quint32(n))); };
    const auto value = [&]() -> quint64 {
        switch (pick(4)) {
        case 0:
            return quint64(pick(4));
        case 1:
            return near + quint64(pick(40));
        case 2:
            return near - quint64(pick(40));
        default:
            return quint64(pick(3)) << 32;
        }
    };
    const auto some = [&] { return Counts(value(), value(), value(), value()); };
    const auto attributes = [](const Counts &c) {
        QString text;
        const auto add = [&text](const char *name, quint64 v) {
            if (v != 0)
                text += QStringLiteral(" %1=\"%2\"").arg(QLatin1String(name)).arg(v);
        };
        add("active_cores", c.activeCores);
        add("sleeping_cores", c.sleepingCores);
        add("active_main_threads", c.activeMainThreads);
        add("sleeping_main_threads", c.sleepingMainThreads);
        return text;
    };
    auto root = std::make_unique<LUMPSVModelItem>();
    auto *node = new LUMPSVModelItem(root.get(), Position(QStringLiteral("f")), QString());
    Counts expected;
    for (int step = 0; step < 400; ++step) {
        const int op = pick(6);
        if (op == 0) {
            const auto status = pick(2) == 0 ? CoreStatus::Active : CoreStatus::Sleeping;
            const bool mainThread = pick(2) == 0;
            node->mergeThreadIntoModel(node, status, mainThread, 0);
            expected.increment(status, mainThread);
        } else if (op == 1 || op == 2) {
            // The counts of a node read from its attributes, added or taken.
            const Counts other = some();
            LUMPSVModelItem from(Position(), 0, 0, 0, 0, QString());
            QXmlStreamReader reader(QStringLiteral("<node%1/>").arg(attributes(other)));
            reader.readNextStartElement();
            from.readXmlStreamAttributes(reader.attributes());
            QCOMPARE(from.counts(), other);
            const auto all = LUMPSVModelItem::CoreAndThreadExclusions::ExcludeNothing;
            if (op == 1) {
                node->addCoreAndThreadCounts(from, all);
                expected += other;
            } else {
                node->subtractCoreAndThreadCounts(from, all);
                expected -= other;
            }
        } else if (op == 3) {
            // Read again: the node takes the counts written; with none
            // written it keeps its own.
            const Counts before = node->counts();
            expected = some();
            if (expected == Counts())
                expected = before;
            QXmlStreamReader reader(QStringLiteral("<node function=\"f\"%1/>").arg(attributes(expected)));
            reader.readNextStartElement();
            QVERIFY(node->readXml(reader, nullptr));
        } else if (op == 4) {
            const std::unique_ptr<PSVModelItem> copy(root->clone());
            QCOMPARE(child(copy.get())->counts(), expected);
            QCOMPARE(written(*copy), written(*root));
        } else {
            // A merge adds the counts of a tree read from text.
            const Counts other = some();
            bool ok = false;
            auto source = read(QStringLiteral("<root><node function=\"f\"%1/></root>")
                                   .arg(attributes(other)),
                               &ok);
            QVERIFY(ok);
            root->mergePSVModelItem(*source, nullptr);
            expected += other;
        }
        QCOMPARE(node->counts(), expected);
    }
    QCOMPARE(written(*root), QStringLiteral("<root><node function=\"f\"%1/></root>")
                                 .arg(attributes(expected)));
}

void TestLumPsvModelItem::sideBlockParts_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed = 1; seed <= 6; ++seed)
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

void TestLumPsvModelItem::sideBlockParts()
{
    // Line metrics, footprints and counts beyond 32 bits share the node's
    // side block: each comes and goes by its own steps, and what one step
    // drops never takes the others with it, against the plain values kept
    // apart.
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    const auto pick = [&random](int n) { return int(random.bounded(quint32(n))); };
    const QStringList names {QStringLiteral("cpu"), QStringLiteral("io")};
    auto root = std::make_unique<LUMPSVModelItem>();
    auto *node = new LUMPSVModelItem(root.get(), Position(QStringLiteral("f")), QString());
    Counts counts;
    QMap<quint64, Counts> footprints;
    LineMetrics activeCore;
    LineMetrics mainThread;
    const Counts wide(quint64(3) << 32, 0, 1, quint64(1) << 33);
    int wideAdded = 0;
    for (int step = 0; step < 300; ++step) {
        const int op = pick(7);
        if (op == 0 || op == 1) {
            LineMetrics metrics;
            metrics.setMetric(names.at(pick(2)), SampleValue(qlonglong(1 + pick(50))));
            if (op == 0) {
                node->mergeActiveCoreLineMetrics(metrics);
                activeCore.merge(metrics);
            } else {
                node->mergeMainThreadLineMetrics(metrics);
                mainThread.merge(metrics);
            }
        } else if (op == 2) {
            const std::unique_ptr<LUMPSVModelItem> empty(SamplerDouble::backtrace(QString()));
            const quint64 hash = quint64(1 + pick(3));
            node->mergeThreadIntoModel(empty.get(), CoreStatus::Active, false, hash);
            counts.increment(CoreStatus::Active, false);
            footprints[hash].increment(CoreStatus::Active, false);
        } else if (op == 3 || (op == 4 && wideAdded > 0)) {
            // Counts beyond 32 bits, added or taken again.
            LUMPSVModelItem from(Position(), 0, 0, 0, 0, QString());
            QXmlStreamReader reader(QStringLiteral("<node active_cores=\"%1\" "
                                                   "active_main_threads=\"%2\" "
                                                   "sleeping_main_threads=\"%3\"/>")
                                        .arg(wide.activeCores)
                                        .arg(wide.activeMainThreads)
                                        .arg(wide.sleepingMainThreads));
            reader.readNextStartElement();
            from.readXmlStreamAttributes(reader.attributes());
            const auto all = LUMPSVModelItem::CoreAndThreadExclusions::ExcludeNothing;
            if (op == 3) {
                node->addCoreAndThreadCounts(from, all);
                counts += wide;
                ++wideAdded;
            } else {
                node->subtractCoreAndThreadCounts(from, all);
                counts -= wide;
                --wideAdded;
            }
        } else if (op == 5) {
            // Read again: the footprints go, the line metrics are those
            // read, the counts those read when any are given.
            QString text = QStringLiteral("<node function=\"f\"");
            if (pick(2) == 0) {
                counts = Counts(quint64(pick(4)), 0, 0, 0);
                wideAdded = 0;
                if (counts.activeCores != 0)
                    text += QStringLiteral(" active_cores=\"%1\"").arg(counts.activeCores);
                else
                    text += QStringLiteral(" sleeping_cores=\"0\"");
            }
            activeCore = LineMetrics();
            mainThread = LineMetrics();
            if (pick(2) == 0) {
                const qlonglong value = 1 + pick(9);
                text += QStringLiteral(" ac_cpu=\"%1\"").arg(value);
                activeCore.setMetric(QStringLiteral("cpu"), SampleValue(value));
            }
            if (pick(2) == 0) {
                const qlonglong value = 1 + pick(9);
                text += QStringLiteral(" mt_io=\"%1\"").arg(value);
                mainThread.setMetric(QStringLiteral("io"), SampleValue(value));
            }
            QXmlStreamReader reader(text + QStringLiteral("/>"));
            reader.readNextStartElement();
            QVERIFY(node->readXml(reader, nullptr));
            footprints.clear();
        } else {
            const std::unique_ptr<PSVModelItem> copy(root->clone());
            QCOMPARE(written(*copy), written(*root));
            QCOMPARE(child(copy.get())->activeCoreLineMetrics().toString(),
                     activeCore.toString());
        }
        QCOMPARE(node->counts(), counts);
        QCOMPARE(node->footprintHashCounts(), footprints);
        QCOMPARE(node->activeCoreLineMetrics().toString(), activeCore.toString());
        QCOMPARE(node->mainThreadLineMetrics().toString(), mainThread.toString());
    }
}

void TestLumPsvModelItem::olderProcessesAttribute()
{
    bool ok = false;
    auto root = read(QStringLiteral("<r><node function=\"f\" processes=\"0-3=1,7=2\"/>"
                                    "<node function=\"g\" processes=\"0-3=1\" active_cores=\"2\"/></r>"),
                     &ok);
    QVERIFY(ok);
    QCOMPARE(child(root.get(), 0)->counts(), Counts(5, 0, 5, 0));
    QCOMPARE(child(root.get(), 1)->counts(), Counts(2, 0, 0, 0));
}

void TestLumPsvModelItem::repeatedFootprintKeepsLast()
{
    bool ok = false;
    auto root = read(QStringLiteral("<r><node function=\"f\">"
                                    "<footprint hash=\"a\" active_cores=\"1\" sleeping_cores=\"4\"/>"
                                    "<footprint hash=\"a\" active_cores=\"2\"/>"
                                    "<footprint hash=\"zz\" active_cores=\"3\"/></node></r>"),
                     &ok);
    QVERIFY(ok);
    const auto footprints = child(root.get())->footprintHashCounts();
    QCOMPARE(footprints.value(0xa), Counts(2, 0, 0, 0));
    QCOMPARE(footprints.value(0), Counts(3, 0, 0, 0));
}

void TestLumPsvModelItem::failingChildIsRemoved()
{
    bool ok = true;
    QString error;
    auto root = read(QStringLiteral("<r><node function=\"kept\"/><node function=\"cut\"><node "
                                    "function=\"deeper\"><footprint hash=\"1\"><x/></node></node></r>"),
                     &ok, &error);
    QVERIFY(!ok);
    QVERIFY(!error.isEmpty());
    QCOMPARE(root->childCount(), 1);
    QCOMPARE(child(root.get())->position().function, QStringLiteral("kept"));
}

void TestLumPsvModelItem::countsArithmetic()
{
    Counts c(1, 2, 3, 4);
    c += Counts(1, 1, 1, 1);
    QCOMPARE(c, Counts(2, 3, 4, 5));
    c -= Counts(2, 3, 4, 6);
    QCOMPARE(c, Counts(0, 0, 0, ~quint64(0)));
    QCOMPARE(Counts(1, 2, 3, 4).toDebugString(), QStringLiteral("active=1(3) sleeping=2(4)"));
    const LUMPSVModelItem negative(Position(), -3, 2, -1, 4, QString());
    QCOMPARE(negative.counts(), Counts(0, 2, 0, 4));
}

void TestLumPsvModelItem::mergeMovesUnmatchedSubtrees()
{
    auto a = model({QStringLiteral("main;x")});
    auto b = model({QStringLiteral("main;x"), QStringLiteral("main;y;z")});
    a->mergePSVModelItem(*b, nullptr);
    QCOMPARE(a->toDebugString(0), QStringLiteral("|-    <active=3(0) sleeping=0(0)>\n"
                                                 "  |-  main  <active=3(0) sleeping=0(0)>\n"
                                                 "    |-  x  <active=2(0) sleeping=0(0)>\n"
                                                 "    |-  y  <active=1(0) sleeping=0(0)>\n"
                                                 "      |-  z  <active=1(0) sleeping=0(0)>\n"));
    // y moved over; x stayed where it was.
    QCOMPARE(child(b.get())->childCount(), 1);
}

void TestLumPsvModelItem::sameBacktraceTwice()
{
    auto root = model({QStringLiteral("main;solve;MPI_Recv"), QStringLiteral("main;solve;MPI_Recv")});
    const LUMPSVModelItem *node = root.get();
    for (int level = 0; level < 4; ++level) {
        QCOMPARE(node->counts(), Counts(2, 0, 0, 0));
        QCOMPARE(node->childCount(), level < 3 ? 1 : 0);
        node = level < 3 ? child(node) : node;
    }
}

void TestLumPsvModelItem::coreAndMainThread()
{
    std::unique_ptr<LUMPSVModelItem> thread(SamplerDouble::backtrace(QStringLiteral("main;work")));
    LUMPSVModelItem root;
    root.mergeThreadIntoModel(thread.get(), CoreStatus::Active, false, 0);
    root.mergeThreadIntoModel(thread.get(), CoreStatus::Active, true, 0);
    QCOMPARE(child(&root)->counts(), Counts(1, 0, 1, 0));
    QVERIFY(!root.hasMultipleThreads());
    std::unique_ptr<LUMPSVModelItem> second(SamplerDouble::backtrace(QStringLiteral("main;other")));
    root.mergeThreadIntoModel(second.get(), CoreStatus::Sleeping, false, 0);
    QVERIFY(root.hasMultipleThreads());
}

void TestLumPsvModelItem::twoChildrenThrow()
{
    auto branched = model({QStringLiteral("main;a"), QStringLiteral("main;b")});
    LUMPSVModelItem root;
    const auto [code, text] = thrown(
        [&] { root.mergeThreadIntoModel(branched.get(), CoreStatus::Active, false, 0); });
    QCOMPARE(code, 21013);
    QCOMPARE(text, QStringLiteral("Thread backtrace contains node with 2 children: expected 0 or 1"));
    // The levels above the failure were counted.
    QCOMPARE(root.counts(), Counts(1, 0, 0, 0));
}

void TestLumPsvModelItem::differingPositions_data()
{
    QTest::addColumn<QString>("mine");
    QTest::addColumn<QString>("theirs");
    QTest::addColumn<int>("code");
    QTest::newRow("both with file and line") << "f@a.c:3" << "f@a.c:4" << 21015;
    QTest::newRow("one without line") << "f@a.c" << "g@a.c:4" << 0;
    QTest::newRow("one without file") << "f" << "g@b.c:4" << 0;
}

void TestLumPsvModelItem::differingPositions()
{
    QFETCH(QString, mine);
    QFETCH(QString, theirs);
    QFETCH(int, code);
    LUMPSVModelItem node(SamplerDouble::frame(mine), QString());
    LUMPSVModelItem thread(SamplerDouble::frame(theirs), QString());
    const auto result = thrown([&] { node.mergeThreadIntoModel(&thread, CoreStatus::Active, false, 0); });
    QCOMPARE(result.first, code);
    if (code) {
        QCOMPARE(result.second, QStringLiteral("Attempt to merge LUM PSV node for 'f (a.c:4)' into "
                                               "a node for 'f (a.c:3)'"));
    } else {
        QCOMPARE(node.counts(), Counts(1, 0, 0, 0));
    }
}

void TestLumPsvModelItem::footprintCounts()
{
    std::unique_ptr<LUMPSVModelItem> thread(SamplerDouble::backtrace(QStringLiteral("main;leaf")));
    LUMPSVModelItem root;
    root.mergeThreadIntoModel(thread.get(), CoreStatus::Active, false, 0);
    QVERIFY(child(child(&root))->footprintHashCounts().isEmpty());
    root.mergeThreadIntoModel(thread.get(), CoreStatus::Sleeping, false, 42);
    QCOMPARE(child(child(&root))->footprintHashCounts().value(42), Counts(0, 1, 0, 0));
    QVERIFY(child(&root)->footprintHashCounts().isEmpty());

    // A single-node backtrace counts on the node it is merged into.
    LUMPSVModelItem single;
    LUMPSVModelItem lone;
    lone.mergeThreadIntoModel(&single, CoreStatus::Active, true, 7);
    QCOMPARE(lone.counts(), Counts(0, 0, 1, 0));
    QCOMPARE(lone.footprintHashCounts().value(7), Counts(0, 0, 1, 0));
}

void TestLumPsvModelItem::ompFrameReusesNoneChild()
{
    auto root = model({QStringLiteral("main;region")});
    std::unique_ptr<LUMPSVModelItem> thread(SamplerDouble::backtrace(QStringLiteral("main;region")));
    child(child(thread.get()))->setSpecial(BaseLUMPSVModelItem::Omp);
    root->mergeThreadIntoModel(thread.get(), CoreStatus::Active, false, 0);
    QCOMPARE(child(root.get())->childCount(), 1);
    QCOMPARE(child(child(root.get()))->specialType(), BaseLUMPSVModelItem::Omp);
    auto plain = model({QStringLiteral("main;region")});
    root->mergeThreadIntoModel(plain.get(), CoreStatus::Active, false, 0);
    QCOMPARE(child(child(root.get()))->specialType(), BaseLUMPSVModelItem::Omp);
}

void TestLumPsvModelItem::unexpectedStatusThrows()
{
    Counts c;
    const auto [code, text] = thrown([&] { c.increment(CoreStatus(2), false); });
    QCOMPARE(code, 21014);
    QCOMPARE(text, QStringLiteral("Unexpected CoreStatus value '2', expected 0 or 1"));
}

void TestLumPsvModelItem::subtractWithoutFootprints()
{
    LUMPSVModelItem a;
    LUMPSVModelItem b;
    LUMPSVModelItem single;
    b.mergeThreadIntoModel(&single, CoreStatus::Active, false, 9);
    a.subtractCoreAndThreadCounts(b, LUMPSVModelItem::CoreAndThreadExclusions::ExcludeNothing);
    QVERIFY(a.footprintHashCounts().isEmpty());
    QCOMPARE(a.counts(), Counts(~quint64(0), 0, 0, 0));
    a.addCoreAndThreadCounts(b, LUMPSVModelItem::CoreAndThreadExclusions::ExcludeFootprintHashCounts);
    QCOMPARE(a.counts(), Counts());
    QVERIFY(a.footprintHashCounts().isEmpty());
}

void TestLumPsvModelItem::plainNodeFailsTreeCheck()
{
    auto root = model({QStringLiteral("main;a")});
    QVERIFY(root->assertIsLUMPSVModelItemTree());
    new PSVModelItem(child(child(root.get())), Position(QStringLiteral("plain")));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Plain PSVModelItem found"));
    QVERIFY(!root->assertIsLUMPSVModelItemTree());
}

void TestLumPsvModelItem::nearMissSiblings()
{
    // Children that differ in their address only, in a node wide enough to
    // be indexed: the search must find the one whose address matches.
    LUMPSVModelItem root;
    QList<LUMPSVModelItem *> children;
    for (int i = 0; i < 20; ++i)
        children.append(new LUMPSVModelItem(&root, Position(QStringLiteral("f"), QStringLiteral("a.c"), 3, -1,
                                                            quint64(100 + i)),
                                            QString()));
    const Position wanted(QStringLiteral("f"), QStringLiteral("a.c"), 3, -1, 107);
    QCOMPARE(root.findChildLUMModelItem(wanted, 0, LUMPositionCompare::FullPosition), children.at(7));
    QVERIFY(!root.findChildLUMModelItem(Position(QStringLiteral("f"), QStringLiteral("a.c"), 3, -1, 99), 0,
                                        LUMPositionCompare::FullPosition));
}

void TestLumPsvModelItem::wideNode()
{
    constexpr int siblings = 200000;
    QString text = QStringLiteral("<r>");
    for (int i = 0; i < siblings; ++i)
        text += QStringLiteral("<node function=\"f%1\" active_cores=\"1\"/>").arg(i);
    text += QStringLiteral("</r>");
    bool ok = false;
    auto a = read(text, &ok);
    QVERIFY(ok);
    auto b = read(text, &ok);
    a->mergePSVModelItem(*b, nullptr);
    QCOMPARE(a->childCount(), siblings);
    QCOMPARE(child(a.get(), siblings - 1)->counts(), Counts(2, 0, 0, 0));
}

void TestLumPsvModelItem::deepChain()
{
    // A corrupt file or a runaway recursion: every walk must iterate.
    constexpr int depth = 100000;
    QStringList frames;
    for (int i = 0; i < depth; ++i)
        frames.append(QStringLiteral("f%1@a.c:%2").arg(i % 97).arg(i + 1));
    std::unique_ptr<LUMPSVModelItem> thread(SamplerDouble::backtrace(frames.join(QLatin1Char(';'))));
    LUMPSVModelItem root;
    root.mergeThreadIntoModel(thread.get(), CoreStatus::Active, false, 5);
    root.mergeThreadIntoModel(thread.get(), CoreStatus::Active, true, 5);
    std::unique_ptr<LUMPSVModelItem> copy(static_cast<LUMPSVModelItem *>(root.clone()));
    root.mergePSVModelItem(*copy, nullptr);
    const QString text = written(root);
    bool ok = false;
    auto back = read(text, &ok);
    QVERIFY(ok);
    QCOMPARE(written(*back), text);
    const LUMPSVModelItem *node = back.get();
    while (node->childCount() > 0)
        node = child(node);
    QCOMPARE(node->counts(), Counts(2, 0, 2, 0));
    QCOMPARE(node->footprintHashCounts().value(5), Counts(2, 0, 2, 0));
    QVERIFY(!back->hasMultipleThreads());
    QVERIFY(back->assertIsLUMPSVModelItemTree());
    QVERIFY(back->recursiveFindChildLUMModelItem(node->position(), 0,
                                                 LUMPositionCompare::FullPosition));
    QCOMPARE(back->detectOmpRuntime(), OmpRuntime::UNKNOWN);

    // The debug texts indent by depth, so their size grows with its square:
    // a shorter chain shows that they walk it whole.
    constexpr int printed = 5000;
    std::unique_ptr<LUMPSVModelItem> shorter(
        SamplerDouble::backtrace(frames.mid(0, printed).join(QLatin1Char(';'))));
    QCOMPARE(shorter->toDebugString(0).count(QLatin1Char('\n')), printed + 1);
    QString debugText;
    QDebug(&debugText) << *shorter;
    QCOMPARE(debugText.count(QLatin1Char('\n')), printed + 1);
}

void TestLumPsvModelItem::nodesMadeAfterFreedOnesAreFresh()
{
    const QString first = written(*fullTree(1));
    for (int round = 0; round < 3; ++round) {
        // Many full nodes freed, then as many made: each starts empty.
        std::vector<std::unique_ptr<LUMPSVModelItem>> trees;
        for (int i = 0; i < 2000; ++i)
            trees.push_back(fullTree(i));
        trees.clear();
        std::vector<std::unique_ptr<LUMPSVModelItem>> fresh;
        for (int i = 0; i < 5000; ++i) {
            fresh.push_back(std::make_unique<LUMPSVModelItem>());
            const LUMPSVModelItem &node = *fresh.back();
            QCOMPARE(node.counts(), Counts());
            QVERIFY(node.footprintHashCounts().isEmpty());
            QCOMPARE(node.activeCoreLineMetrics().metricCount(), 0);
            QCOMPARE(node.mainThreadLineMetrics().metricCount(), 0);
            QCOMPARE(node.childCount(), 0);
            QVERIFY(!node.parent());
            QVERIFY(node.library().isNull());
            QCOMPARE(node.specialType(), BaseLUMPSVModelItem::None);
        }
        QCOMPARE(written(*fullTree(1)), first);
        // Nodes of a wider class among them, freed through the base.
        std::unique_ptr<PSVModelItem> wide(new WiderNode);
        wide->addChild(new LUMPSVModelItem);
        wide->addChild(new WiderNode);
        wide.reset();
    }
}

void TestLumPsvModelItem::nodesFreedOnAnotherThread()
{
    // Trees made on one thread and freed on another, both ways; each
    // thread gives back what it kept when it ends.
    const QString expected = written(*fullTree(7));
    std::unique_ptr<LUMPSVModelItem> here = fullTree(7);
    std::unique_ptr<LUMPSVModelItem> there;
    QString writtenThere;
    std::thread worker([&] {
        here.reset();
        for (int i = 0; i < 100; ++i)
            fullTree(i);
        there = fullTree(7);
        writtenThere = written(*there);
    });
    worker.join();
    QCOMPARE(writtenThere, expected);
    QCOMPARE(written(*there), expected);
    there.reset();
    QCOMPARE(written(*fullTree(7)), expected);
}

void TestLumPsvModelItem::nodesPassBetweenManyThreads()
{
    // Many more nodes than a thread keeps, made on threads that end before
    // others free them; the nodes made after those reuse freed memory of
    // any thread. Live nodes never share memory, each new one starts empty
    // and the older ones keep what they hold.
    using Nodes = std::vector<std::unique_ptr<LUMPSVModelItem>>;
    constexpr int threads = 4;
    constexpr int perThread = 300000;
    const QString library = QStringLiteral("libnodes.so");
    const auto make = [&](Nodes &nodes, int count, int tag) {
        for (int i = 0; i < count; ++i) {
            nodes.push_back(std::make_unique<LUMPSVModelItem>(
                Position(QStringLiteral("f"), QStringLiteral("f.c"), i + 1, tag, 0), library));
        }
    };
    const auto fresh = [](const Nodes &nodes, int from) {
        for (size_t i = size_t(from); i < nodes.size(); ++i) {
            const LUMPSVModelItem &node = *nodes[i];
            if (node.childCount() != 0 || node.parent() || node.counts() != Counts())
                return false;
        }
        return true;
    };
    std::vector<Nodes> made(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] { make(made[t], perThread, t); });
    for (std::thread &worker : workers)
        worker.join();
    workers.clear();
    // Each frees the nodes of another, ended thread and makes as many anew.
    std::vector<Nodes> remade(threads);
    std::vector<char> remadeFresh(threads, 0);
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            made[(t + 1) % threads].clear();
            remade[t].reserve(perThread);
            for (int i = 0; i < perThread; ++i)
                remade[t].push_back(std::make_unique<LUMPSVModelItem>());
            remadeFresh[t] = fresh(remade[t], 0);
            make(remade[t], perThread / 2, threads + t);
        });
    }
    for (std::thread &worker : workers)
        worker.join();
    Nodes here;
    make(here, threads * perThread, -1);
    QVERIFY(fresh(here, 0));
    std::unordered_set<const void *> live;
    size_t count = 0;
    for (int t = 0; t < threads; ++t) {
        QVERIFY(remadeFresh[t]);
        const Nodes &nodes = remade[t];
        for (size_t i = 0; i < nodes.size(); ++i) {
            live.insert(nodes[i].get());
            ++count;
            if (int(i) >= perThread) {
                QCOMPARE(nodes[i]->position().line, int(i) - perThread + 1);
                QCOMPARE(nodes[i]->position().column, threads + t);
            }
        }
    }
    for (size_t i = 0; i < here.size(); ++i) {
        live.insert(here[i].get());
        ++count;
        QCOMPARE(here[i]->position().line, int(i) + 1);
        QCOMPARE(here[i]->library(), library);
        QCOMPARE(here[i]->counts(), Counts());
    }
    QCOMPARE(live.size(), count);
}

namespace {

// Nodes a thread still holds while its own objects go at its exit, after
// those that keep its freed node memory: it frees them then and makes more.
struct LateNodes
{
    ~LateNodes()
    {
        nodes.clear();
        bool fresh = true;
        for (int i = 0; i < 2000; ++i) {
            nodes.push_back(std::make_unique<LUMPSVModelItem>());
            fresh = fresh && nodes.back()->counts() == LUMPSVModelItem::Counts()
                && nodes.back()->childCount() == 0;
        }
        nodes.clear();
        lateNodesFresh = fresh;
    }

    std::vector<std::unique_ptr<LUMPSVModelItem>> nodes;
    static std::atomic<bool> lateNodesFresh;
};
std::atomic<bool> LateNodes::lateNodesFresh {false};
thread_local LateNodes lateNodes;

} // namespace

void TestLumPsvModelItem::nodesFreedAsTheirThreadEnds()
{
    const QString expected = written(*fullTree(3));
    std::thread worker([] {
        // Made before the thread's first node, so gone after what keeps
        // the thread's node memory.
        lateNodes.nodes.reserve(5000);
        for (int i = 0; i < 5000; ++i)
            lateNodes.nodes.push_back(fullTree(i % 50));
    });
    worker.join();
    QVERIFY(LateNodes::lateNodesFresh);
    std::vector<std::unique_ptr<LUMPSVModelItem>> after;
    for (int i = 0; i < 20000; ++i) {
        after.push_back(std::make_unique<LUMPSVModelItem>());
        QCOMPARE(after.back()->counts(), Counts());
    }
    QCOMPARE(written(*fullTree(3)), expected);
}

void TestLumPsvModelItem::sharedCellsAreTakenWhole()
{
    // A thread frees many more nodes than it keeps, so that it gives the
    // surplus on in batches, and then ends, giving on the rest. Another
    // thread then makes as many nodes from those batches: each is a cell
    // of its own, new nodes start empty, and the spare memory it sees falls
    // by exactly the nodes it made (no new slab was needed).
    constexpr int count = 600000;
    std::thread([] {
        std::vector<std::unique_ptr<LUMPSVModelItem>> nodes;
        for (int i = 0; i < count; ++i)
            nodes.push_back(std::make_unique<LUMPSVModelItem>());
        nodes.clear();
    }).join();
    size_t before = 0;
    size_t after = 0;
    bool fresh = true;
    std::unordered_set<const void *> cells;
    std::thread([&] {
        before = LUMPSVModelItem::spareNodeBytes();
        std::vector<std::unique_ptr<LUMPSVModelItem>> nodes;
        for (int i = 0; i < count; ++i) {
            nodes.push_back(std::make_unique<LUMPSVModelItem>());
            fresh = fresh && nodes.back()->counts() == Counts() && nodes.back()->childCount() == 0;
            cells.insert(nodes.back().get());
        }
        after = LUMPSVModelItem::spareNodeBytes();
    }).join();
    QVERIFY(fresh);
    QCOMPARE(cells.size(), size_t(count));
    QVERIFY(before >= count * sizeof(LUMPSVModelItem));
    QCOMPARE(before - after, count * sizeof(LUMPSVModelItem));
}

void TestLumPsvModelItem::takenCellsGoBackAtThreadExit()
{
    // Threads one after the other each make and free one node, as the
    // workers of one profile read after another do: the first may cut a
    // slab, each later one starts on the cells the one before gave back,
    // and gives them back at its own exit. A fresh thread holds no cells
    // of its own, so what it sees spare at its start is what all share: no
    // cell is lost on the way, and the fourth thread's node needs no new
    // slab.
    std::vector<size_t> shared;
    size_t afterMake = 0;
    for (int t = 0; t < 4; ++t) {
        std::thread([&] {
            shared.push_back(LUMPSVModelItem::spareNodeBytes());
            auto node = std::make_unique<LUMPSVModelItem>();
            afterMake = LUMPSVModelItem::spareNodeBytes();
        }).join();
    }
    QVERIFY(shared[1] >= sizeof(LUMPSVModelItem));
    QCOMPARE(shared[2], shared[1]);
    QCOMPARE(shared[3], shared[1]);
    QCOMPARE(afterMake + sizeof(LUMPSVModelItem), shared[3]);
}

void TestLumPsvModelItem::movedSubtreesOutliveTheirSource_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("mixed");
    for (quint32 seed = 1; seed <= 12; ++seed)
        QTest::addRow("seed %u%s", seed, seed % 3 == 0 ? ", mixed" : "") << seed << (seed % 3 == 0);
}

void TestLumPsvModelItem::movedSubtreesOutliveTheirSource()
{
    // Trees made under a scoped intern cache from texts that go with it; the
    // source of a merge gives its unmatched subtrees to the target and is
    // freed on another thread. The target reads as a merge of copies does,
    // with names, libraries, footprints and line metrics whole, after the
    // source, its copies and the cache are gone.
    QFETCH(quint32, seed);
    QFETCH(bool, mixed);
    std::unique_ptr<PSVModelItem> target;
    std::unique_ptr<PSVModelItem> source;
    QString expected;
    {
        InternStringCache cache;
        target = randomTree(seed, 80, mixed, 9);
        source = randomTree(seed + 1000, 80, mixed, 9);
        const std::unique_ptr<PSVModelItem> targetCopy(target->clone());
        const std::unique_ptr<PSVModelItem> sourceCopy(source->clone());
        targetCopy->mergePSVModelItem(*sourceCopy, nullptr);
        expected = written(*targetCopy);
        target->mergePSVModelItem(*source, nullptr);
    }
    std::thread([doomed = source.release()] { delete doomed; }).join();
    QCOMPARE(written(*target), expected);
    QVERIFY(parentsAgree(*target));
    // The names the target holds are the process table's.
    std::vector<const PSVModelItem *> pending{target.get()};
    while (!pending.empty()) {
        const PSVModelItem *node = pending.back();
        pending.pop_back();
        const QString &function = node->position().function;
        if (!function.isEmpty())
            QVERIFY(InternStringCache::intern(QString(function.constData(), function.size()))
                        .isSharedWith(function));
        for (int i = 0; i < node->childCount(); ++i)
            pending.push_back(node->childAt(i));
    }
    // And it is freed on another thread too, as a copy read back.
    const std::unique_ptr<PSVModelItem> copy(target->clone());
    std::thread([doomed = target.release()] { delete doomed; }).join();
    QCOMPARE(written(*copy), expected);
}

void TestLumPsvModelItem::backtracesFreeWhatTheirNodesOwn_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("elsewhere");
    for (quint32 seed = 1; seed <= 12; ++seed)
        QTest::addRow("seed %u%s", seed, seed % 4 == 0 ? ", another thread" : "")
            << seed << (seed % 4 == 0);
}

void TestLumPsvModelItem::backtracesFreeWhatTheirNodesOwn()
{
    // Chains of nodes with now and then one that owns more than its cell: a
    // name of its own (counted), a side block (counts beyond 32 bits, line
    // metrics, footprints), an array of children left with one child, a
    // node of a derived or the plain class, or a second child with a chain
    // of its own. Freed from the root (on another thread too), every node
    // gives back its cell and its names, which only the texts kept here
    // still share then; the leak checker sees the rest.
    QFETCH(quint32, seed);
    QFETCH(bool, elsewhere);
    QRandomGenerator random(seed);
    const auto pick = [&random](int n) { return int(random.bounded(quint32(n))); };
    QStringList counted;
    const auto countedText = [&counted](const QString &text) {
        counted.append(QString(text.constData(), text.size()));
        return counted.back();
    };
    int cells = 0;
    const auto make = [&](PSVModelItem *parent) -> PSVModelItem * {
        const int kind = pick(24);
        Position position(QStringLiteral("f%1").arg(pick(50)), QStringLiteral("s%1.c").arg(pick(3)),
                          1 + pick(40), -1, 0);
        if (kind == 0)
            position.function = countedText(QStringLiteral("own%1").arg(pick(1000)));
        if (kind == 1)
            position.file = PathString(countedText(QStringLiteral("own%1.c").arg(pick(1000))));
        if (kind == 2)
            return parent->addChild(new PSVModelItem(position));
        // A node of the derived class is of the same size: it lives in a
        // cell too.
        LUMPSVModelItem *node = kind == 3 ? new OtherNode : new LUMPSVModelItem;
        ++cells;
        node->setPosition(position);
        if (pick(3) == 0)
            node->setLibrary(QStringLiteral("lib%1.so").arg(pick(3)));
        if (kind == 4) {
            // Counts beyond 32 bits.
            const LUMPSVModelItem most(Position(), std::numeric_limits<int>::max(), 0, 0, 0, QString());
            for (int i = 0; i < 3; ++i)
                node->addCoreAndThreadCounts(
                    most, LUMPSVModelItem::CoreAndThreadExclusions::ExcludeNothing);
        }
        if (kind == 5) {
            LineMetrics metrics;
            metrics.setMetric(QStringLiteral("m%1").arg(pick(2)), SampleValue(qlonglong(pick(9))));
            node->mergeActiveCoreLineMetrics(metrics);
        }
        if (kind == 6) {
            const std::unique_ptr<LUMPSVModelItem> empty(SamplerDouble::backtrace(QString()));
            node->mergeThreadIntoModel(empty.get(), CoreStatus::Active, false, quint64(1 + pick(9)));
        }
        if (kind == 7) {
            // An array of children, emptied: the next node is its one child.
            for (int i = 0; i < 5; ++i)
                node->addChild(new LUMPSVModelItem(Position(QStringLiteral("gone%1").arg(i)),
                                                   QString()));
            while (node->childCount() > 0) {
                PSVModelItem *gone = node->childAt(0);
                gone->detach();
                delete gone;
            }
        }
        return parent->addChild(node);
    };
    auto *root = new LUMPSVModelItem;
    ++cells;
    std::vector<PSVModelItem *> tips{root};
    for (int i = 0; i < 400; ++i) {
        // Mostly the chain goes on; now and then an earlier node gets a
        // second child.
        const size_t at = pick(40) == 0 ? size_t(pick(int(tips.size()))) : tips.size() - 1;
        tips.push_back(make(tips[at]));
    }
    QVERIFY(cells > 300);
    static_assert(sizeof(OtherNode) == sizeof(LUMPSVModelItem), "derived nodes share cells");
    // A thread that ends shares its cells with every thread.
    const size_t spare = LUMPSVModelItem::spareNodeBytes();
    if (elsewhere)
        std::thread([root] { delete root; }).join();
    else
        delete root;
    QCOMPARE(LUMPSVModelItem::spareNodeBytes(), spare + size_t(cells) * sizeof(LUMPSVModelItem));
    for (QString &text : counted)
        QVERIFY2(text.isDetached(), qPrintable(text));
}

void TestLumPsvModelItem::deepMixedChainsFree()
{
    // A chain whose nodes change class every few frames, far deeper than a
    // walk per class change could nest, is freed from its root.
    auto *root = new LUMPSVModelItem;
    PSVModelItem *tip = root;
    for (int i = 0; i < 300000; ++i) {
        LUMPSVModelItem *node = i % 3 == 0 ? new OtherNode : new LUMPSVModelItem;
        node->setPosition(Position(QStringLiteral("f%1").arg(i % 7)));
        tip = tip->addChild(node);
    }
    const size_t spare = LUMPSVModelItem::spareNodeBytes();
    delete root;
    QCOMPARE(LUMPSVModelItem::spareNodeBytes(), spare + 300001 * sizeof(LUMPSVModelItem));
}

void TestLumPsvModelItem::repeatedSiblingsMergeInOrder()
{
    // Two children of the source with one position merge into one child,
    // the first one's children first, each way of merging.
    for (const bool general : {false, true}) {
        auto target = model({QStringLiteral("f@a.c:1;g@a.c:2")});
        LUMPSVModelItem source;
        for (const QString &below : {QStringLiteral("x@a.c:5"), QStringLiteral("y@a.c:6")}) {
            std::unique_ptr<LUMPSVModelItem> chain(
                SamplerDouble::backtrace(QStringLiteral("f@a.c:1;") + below));
            source.addChild(chain->takeChildren().at(0));
        }
        if (general)
            target->BaseLUMPSVModelItem::mergePSVModelItem(source, nullptr);
        else
            target->mergePSVModelItem(source, nullptr);
        const LUMPSVModelItem *f = child(target.get());
        QCOMPARE(target->childCount(), 1);
        QCOMPARE(f->childCount(), 3);
        QCOMPARE(child(f, 0)->position().function, QStringLiteral("g"));
        QCOMPARE(child(f, 1)->position().function, QStringLiteral("x"));
        QCOMPARE(child(f, 2)->position().function, QStringLiteral("y"));
    }
}

void TestLumPsvModelItem::mergeMatchesGeneralWalk_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("mixed");
    // Of the source root: 0 plain, 1 derived class, else this class.
    QTest::addColumn<int>("sourceRoot");
    for (quint32 seed = 1; seed <= 24; ++seed) {
        const int size = seed % 3 == 0 ? 400 : int(5 + seed * 3);
        const bool mixed = seed % 2 == 0;
        const int sourceRoot = seed % 8 == 4 ? 1 : (seed % 8 == 6 ? 0 : 9);
        QTest::addRow("seed %u", seed) << seed << size << mixed << sourceRoot;
    }
}

void TestLumPsvModelItem::mergeMatchesGeneralWalk()
{
    // A tree of this class merges without asking node classes where both
    // nodes are of this class; the general walk of the base class is the
    // reference: the same merged tree, counts, metrics, order of children,
    // and the same nodes left in the source.
    QFETCH(quint32, seed);
    QFETCH(int, size);
    QFETCH(bool, mixed);
    QFETCH(int, sourceRoot);
    const auto target = [&] { return randomTree(seed, size, mixed, 9); };
    const auto source = [&] { return randomTree(seed + 1000, size, mixed, sourceRoot); };
    for (int round = 0; round < 2; ++round) {
        std::unique_ptr<PSVModelItem> quick = target();
        std::unique_ptr<PSVModelItem> general = target();
        std::unique_ptr<PSVModelItem> quickSource = source();
        std::unique_ptr<PSVModelItem> generalSource = source();
        // The second round merges into a tree that already holds the source.
        if (round == 1) {
            const std::unique_ptr<PSVModelItem> again = source();
            quick->mergePSVModelItem(*again, nullptr);
            const std::unique_ptr<PSVModelItem> againGeneral = source();
            static_cast<LUMPSVModelItem &>(*general)
                .BaseLUMPSVModelItem::mergePSVModelItem(*againGeneral, nullptr);
        }
        quick->mergePSVModelItem(*quickSource, nullptr);
        static_cast<LUMPSVModelItem &>(*general)
            .BaseLUMPSVModelItem::mergePSVModelItem(*generalSource, nullptr);
        QCOMPARE(written(*quickSource), written(*generalSource));
        // The moved subtrees outlive the tree they came from.
        quickSource.reset();
        generalSource.reset();
        const QString text = written(*quick);
        QCOMPARE(text, written(*general));
        QVERIFY(parentsAgree(*quick));
        if (!mixed) {
            bool ok = false;
            QCOMPARE(written(*read(text, &ok)), text);
            QVERIFY(ok);
        }
    }
}

void TestLumPsvModelItem::threadMergeMatchesPlainModel_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("mixed");
    // Of the tree's root: 1 derived class, else this class.
    QTest::addColumn<int>("rootKind");
    for (quint32 seed = 1; seed <= 24; ++seed) {
        const int size = seed % 3 == 0 ? 400 : int(2 + seed * 4);
        const bool mixed = seed % 4 != 1;
        const int rootKind = seed % 5 == 2 ? 1 : 9;
        QTest::addRow("seed %u", seed) << seed << size << mixed << rootKind;
    }
}

void TestLumPsvModelItem::threadMergeMatchesPlainModel()
{
    // Backtraces of random frames, kinds and libraries merge into a random
    // tree (chains, wide nodes past the child index's threshold, repeated
    // siblings, plain nodes and nodes of a derived class among them) as the
    // plain model says, whatever the status and thread of each.
    QFETCH(quint32, seed);
    QFETCH(int, size);
    QFETCH(bool, mixed);
    QFETCH(int, rootKind);
    std::unique_ptr<PSVModelItem> tree = randomTree(seed, size, mixed, rootKind);
    auto *root = dynamic_cast<LUMPSVModelItem *>(tree.get());
    QVERIFY(root);
    std::unique_ptr<PlainFrame> plain = plainCopy(*root);
    QRandomGenerator random(seed + 5000);
    const auto pick = [&random](int n) { return int(random.bounded(quint32(n))); };
    static const QStringList libraries{QString(), QStringLiteral("libm.so"),
                                       QStringLiteral("libc.so")};
    static const BaseLUMPSVModelItem::Special kinds[] = {
        BaseLUMPSVModelItem::None, BaseLUMPSVModelItem::None, BaseLUMPSVModelItem::Omp,
        BaseLUMPSVModelItem::Main};
    for (int t = 0; t < 60; ++t) {
        // The thread's root has no position, as a backtrace's root has none.
        auto thread = std::make_unique<LUMPSVModelItem>();
        thread->setSpecial(kinds[pick(4)]);
        BaseLUMPSVModelItem *parent = thread.get();
        // Mostly along a path of the tree, so that frames meet the nodes
        // there (plain ones and those of other kinds among them), else
        // off it, from the positions the random tree takes its own from.
        const PlainFrame *along = plain.get();
        for (int depth = pick(10); depth > 0; --depth) {
            Position position;
            int kind = kinds[pick(4)];
            if (along && !along->children.empty() && pick(5) != 0) {
                along = along->children[size_t(pick(int(along->children.size())))].get();
                position = along->position;
                if (pick(2) == 0)
                    kind = along->special;
            } else {
                along = nullptr;
                position = Position(QStringLiteral("f%1").arg(pick(3)),
                                    pick(5) == 0 ? QString() : QStringLiteral("s%1.c").arg(pick(2)),
                                    1 + pick(2), -1, pick(20) == 0 ? 0x400 : 0);
            }
            auto *frame = new LUMPSVModelItem(parent, position, libraries.at(pick(3)));
            frame->setSpecial(BaseLUMPSVModelItem::Special(kind));
            parent = frame;
        }
        const auto status = pick(2) == 0 ? CoreStatus::Active : CoreStatus::Sleeping;
        const bool mainThread = pick(3) == 0;
        const quint64 footprint = quint64(pick(4));
        root->mergeThreadIntoModel(thread.get(), status, mainThread, footprint);
        plainThreadMerge(plain.get(), thread.get(), status, mainThread, footprint);
    }
    // Line by line, so that a failure names the first node that differs.
    QCOMPARE(plainText(*plainCopy(*root)).split(QLatin1Char('\n')),
             plainText(*plain).split(QLatin1Char('\n')));
    QVERIFY(parentsAgree(*root));
}

void TestLumPsvModelItem::threadMergePassesPlainSiblings_data()
{
    QTest::addColumn<int>("plainBefore");
    QTest::addColumn<bool>("derivedMatch");
    QTest::newRow("one plain, this class") << 1 << false;
    QTest::newRow("three plain, this class") << 3 << false;
    QTest::newRow("one plain, derived class") << 1 << true;
    QTest::newRow("six plain, derived class") << 6 << true;
}

void TestLumPsvModelItem::threadMergePassesPlainSiblings()
{
    // Plain nodes of the frame's position before the node that matches it
    // (fewer siblings than the child index takes): the frame counts on
    // that node, of this class or a derived one, and no node is made.
    QFETCH(int, plainBefore);
    QFETCH(bool, derivedMatch);
    const Position position(QStringLiteral("f"), QStringLiteral("a.c"), 3, -1, 0);
    LUMPSVModelItem root;
    for (int i = 0; i < plainBefore; ++i)
        root.addChild(new PSVModelItem(position));
    LUMPSVModelItem *match = derivedMatch ? new OtherNode : new LUMPSVModelItem;
    match->setPosition(position);
    root.addChild(match);
    const std::unique_ptr<LUMPSVModelItem> thread(SamplerDouble::backtrace(QStringLiteral("f@a.c:3")));
    root.mergeThreadIntoModel(thread.get(), CoreStatus::Active, false, 0);
    QCOMPARE(root.childCount(), plainBefore + 1);
    QCOMPARE(match->counts(), Counts(1, 0, 0, 0));
}

void TestLumPsvModelItem::threadMergeTriesOneChild_data()
{
    // The node's class: 0 this one, 1 a derived one, 2 a plain parallel stack node.
    QTest::addColumn<int>("childClass");
    QTest::addColumn<int>("childKind");
    QTest::addColumn<int>("frameKind");
    // The field in which the frame differs from the node, or none.
    QTest::addColumn<QString>("differs");
    QTest::addColumn<bool>("found");
    QTest::newRow("equal") << 0 << 0 << 0 << QString() << true;
    QTest::newRow("omp node, no kind") << 0 << 7 << 0 << QString() << true;
    QTest::newRow("no kind, omp frame") << 0 << 0 << 7 << QString() << true;
    QTest::newRow("main node, no kind") << 0 << 2 << 0 << QString() << false;
    QTest::newRow("thread node, thread frame") << 0 << 3 << 3 << QString() << true;
    QTest::newRow("omp node, main frame") << 0 << 7 << 2 << QString() << false;
    QTest::newRow("line") << 0 << 0 << 0 << "line" << false;
    QTest::newRow("column") << 0 << 0 << 0 << "column" << false;
    QTest::newRow("address") << 0 << 0 << 0 << "address" << false;
    QTest::newRow("function") << 0 << 0 << 0 << "function" << false;
    QTest::newRow("file") << 0 << 0 << 0 << "file" << false;
    QTest::newRow("file spelled otherwise") << 0 << 0 << 0 << "file spelling" << true;
    QTest::newRow("function not shared") << 0 << 0 << 0 << "function copy" << true;
    QTest::newRow("derived node") << 1 << 0 << 0 << QString() << true;
    QTest::newRow("derived node, omp frame") << 1 << 0 << 7 << QString() << true;
    QTest::newRow("derived node, line") << 1 << 0 << 0 << "line" << false;
    QTest::newRow("plain node") << 2 << 0 << 0 << QString() << false;
    QTest::newRow("plain node, omp frame") << 2 << 0 << 7 << QString() << false;
}

void TestLumPsvModelItem::threadMergeTriesOneChild()
{
    // A node with one child, as nodes of chains have: the frame counts on
    // that child when the full-position search finds it there, else on a
    // node made beside it.
    QFETCH(int, childClass);
    QFETCH(int, childKind);
    QFETCH(int, frameKind);
    QFETCH(QString, differs);
    QFETCH(bool, found);
    const Position position(QStringLiteral("f"), QStringLiteral("src/a.c"), 3, 5, 0x400);
    Position framePosition = position;
    if (differs == QLatin1String("line"))
        framePosition.line = 4;
    else if (differs == QLatin1String("column"))
        framePosition.column = 6;
    else if (differs == QLatin1String("address"))
        framePosition.address = 0x500;
    else if (differs == QLatin1String("function"))
        framePosition.function = QStringLiteral("g");
    else if (differs == QLatin1String("file"))
        framePosition.file = QStringLiteral("src/b.c");
    else if (differs == QLatin1String("file spelling"))
        framePosition.file = QStringLiteral("src//a.c");
    else if (differs == QLatin1String("function copy"))
        framePosition.function = QString(position.function.constData(), position.function.size());
    QVERIFY(!differs.endsWith(QLatin1String("copy"))
            || !framePosition.function.isSharedWith(position.function));

    LUMPSVModelItem root;
    PSVModelItem *child = nullptr;
    if (childClass == 2) {
        child = root.addChild(new PSVModelItem(position));
    } else {
        LUMPSVModelItem *node = childClass == 1 ? new OtherNode : new LUMPSVModelItem;
        node->setPosition(position);
        node->setSpecial(BaseLUMPSVModelItem::Special(childKind));
        child = root.addChild(node);
    }
    LUMPSVModelItem thread;
    auto *frame = new LUMPSVModelItem(&thread, framePosition, QString());
    frame->setSpecial(BaseLUMPSVModelItem::Special(frameKind));
    // What the general search of this class gives for the frame.
    const BaseLUMPSVModelItem *searched
        = root.findChildLUMModelItem(framePosition, frameKind, LUMPositionCompare::FullPosition);
    QCOMPARE(searched == child, found);

    root.mergeThreadIntoModel(&thread, CoreStatus::Active, false, 0);
    QCOMPARE(root.childCount(), found ? 1 : 2);
    QCOMPARE(root.childAt(0), child);
    const auto *counted
        = dynamic_cast<const LUMPSVModelItem *>(root.childAt(root.childCount() - 1));
    QVERIFY(counted);
    QCOMPARE(counted->counts(), Counts(1, 0, 0, 0));
    QCOMPARE(counted->position(), found ? position : framePosition);
    if (found)
        QCOMPARE(int(counted->specialType()), childKind == 0 ? frameKind : childKind);
}

QTEST_GUILESS_MAIN(TestLumPsvModelItem)
#include "tst_lumpsvmodelitem.moc"
