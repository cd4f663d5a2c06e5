/*
 * Builds small trees of profile nodes in memory and checks their hit counts, stall sums, merging,
 * lookup and text forms. XML checks go through a pair of helpers: one wraps a tree in a
 * gpu-profile element, the other steps into that element and hands the reader to a fresh root.
 * Each test makes its own root, so no state passes between tests and their order does not matter.
 */
#include "profiler/samples/gpuprofilepsvmodelitem.h"
#include "thrownexception.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtTest>

#include <memory>

namespace {

using Node = GpuProfilePSVModelItem;

// The item writes into an element that is already open, so the wrapper supplies the outer element
// that read() steps into first.
QString written(const PSVModelItem &root)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("gpu-profile"));
    root.writeXml(writer);
    writer.writeEndElement();
    return text;
}

// The root is returned even when reading failed, so a caller can look at what was built so far.
// Success is reported only through ok, which may be null.
std::unique_ptr<Node> read(const QString &text, bool *ok = nullptr, QString *error = nullptr)
{
    QXmlStreamReader reader(text);
    reader.readNextStartElement();
    auto root = std::make_unique<Node>();
    const bool result = root->readXml(reader, error);
    if (ok)
        *ok = result;
    return root;
}

// The cast is unchecked, so the tree must hold nothing but Node items.
Node *child(const PSVModelItem *node, int index = 0)
{
    return static_cast<Node *>(node->childAt(index));
}

StallReasonCounts stalls(std::initializer_list<std::pair<GpuProfilerStallReason::Enum, double>> list)
{
    StallReasonCounts counts;
    for (const auto &entry : list)
        counts.set(entry.first, entry.second);
    return counts;
}

} // namespace

class TestGpuProfilePsvModelItem : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a test with its rows by the _data suffix, so both names must change together.
    void specialTexts_data();
    void specialTexts();
    void stallReasonTexts();
    void kernelHitsCountUpwards();
    void lineStallsReachTheRoot();
    void droppedAndUnknownStalls();
    void stallCountForms_data();
    void stallCountForms();
    void readWithoutProcessHits();
    void roundTrip();
    void unknownChildIsSkipped();
    void mergeAddsCounts();
    void findChildGpuModelItem();
    void debugText();
    void deprecatedReaderThrows();
    void deepChain();
};

void TestGpuProfilePsvModelItem::specialTexts_data()
{
    QTest::addColumn<int>("special");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("readBack");
    QTest::newRow("none") << 0 << QString() << 0;
    QTest::newRow("program") << 1 << "program" << 1;
    QTest::newRow("cuda") << 2 << "cuda" << 2;
    QTest::newRow("insignificant") << 3 << "insignificant" << 3;
    // Not every text converts back: 4 gives "special-count", but that text reads as 0, the same as
    // no special type.
    QTest::newRow("count") << 4 << "special-count" << 0;
    QTest::newRow("beyond") << 5 << "[unknown special: 5" << 0;
}

void TestGpuProfilePsvModelItem::specialTexts()
{
    QFETCH(int, special);
    QFETCH(QString, text);
    QFETCH(int, readBack);
    QCOMPARE(Node::specialToString(special), text);
    // QCOMPARE needs both sides to have one type, hence the cast of the enum to int.
    QCOMPARE(int(Node::specialFromString(text)), readBack);
}

void TestGpuProfilePsvModelItem::stallReasonTexts()
{
    QCOMPARE(GpuProfilerStallReason::fromXmlString(QStringLiteral("mem_dep")),
             GpuProfilerStallReason::mem_dep);
    // Matching is case-sensitive: a capital M is enough to turn mem_dep into unknown.
    QCOMPARE(GpuProfilerStallReason::fromXmlString(QStringLiteral("Mem_dep")),
             GpuProfilerStallReason::unknown);
    QCOMPARE(GpuProfilerStallReason::fromXmlString(QStringLiteral("invalid_last")),
             GpuProfilerStallReason::invalid_last);
}

void TestGpuProfilePsvModelItem::kernelHitsCountUpwards()
{
    Node root;
    Node *program = root.addProgramNode(Position(QStringLiteral("app")));
    // Adding the same position again returns the existing node and adds no hit, which the count of
    // 3 below relies on.
    QCOMPARE(root.addProgramNode(Position(QStringLiteral("app"))), program);
    const Position kernel(QStringLiteral("kernel"));
    Node *k = program->addKernelHit(kernel);
    QCOMPARE(program->addKernelHit(kernel), k);
    QCOMPARE(program->childCount(), 1);
    QVERIFY(k->isKernel());
    QCOMPARE(k->numActiveKernelHits(), 2u);
    QCOMPARE(program->numActiveKernelHits(), 3u); // 1 on creation, +2
    // The hit a program node gets on creation stays with it, so the root sees just the two kernel
    // hits.
    QCOMPARE(root.numActiveKernelHits(), 2u);
    // The second hit on the same kernel raises the hit count but not the process count.
    QCOMPARE(root.numProcessWithActiveKernelHits(), 1u);
}

void TestGpuProfilePsvModelItem::lineStallsReachTheRoot()
{
    Node root;
    Node *k = root.addKernelHit(Position(QStringLiteral("kernel")));
    // Taken before any line is added, to show that line hits raise the line's own count and leave
    // the kernel's alone.
    const quint64 kernelHits = k->numActiveKernelHits();
    Node *line = k->addLineHit(Position(QStringLiteral("kernel"), QStringLiteral("k.cu"), 10, -1, 0),
                               stalls({{GpuProfilerStallReason::mem_dep, 3}}));
    // Passing the line's own position finds the same node again, so it ends with 2 hits and 3 +
    // 1.5 = 4.5 stalls, a sum that the kernel and the root share.
    k->addLineHit(line->position(), stalls({{GpuProfilerStallReason::sync, 1.5}}));
    QCOMPARE(line->numActiveKernelHits(), 2u);
    QCOMPARE(k->numActiveKernelHits(), kernelHits);
    for (const Node *n : std::initializer_list<const Node *>{line, k, &root})
        QCOMPARE(n->sumOfStallHits(), 4.5);
}

void TestGpuProfilePsvModelItem::droppedAndUnknownStalls()
{
    Node root;
    Node *k = root.addKernelHit(Position(QStringLiteral("kernel")));
    k->addDroppedSampleStalls(2);
    k->addUnknownStalls(1);
    // Both kinds were added at the kernel and are read at the root, so they pass upwards like line
    // stalls.
    QCOMPARE(root.stalls().value(GpuProfilerStallReason::dropped), 2.0);
    QCOMPARE(root.stalls().value(GpuProfilerStallReason::unknown), 1.0);
}

void TestGpuProfilePsvModelItem::stallCountForms_data()
{
    QTest::addColumn<double>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("half") << 0.5 << "0.5";
    QTest::newRow("integer") << 42.0 << "42";
    // Counts are written with six significant digits, so 1234567 becomes 1.23457e+06 and would
    // read back as 1234570.
    QTest::newRow("seven digits") << 1234567.0 << "1.23457e+06";
}

void TestGpuProfilePsvModelItem::stallCountForms()
{
    QFETCH(double, count);
    QFETCH(QString, text);
    Node root;
    Node *k = root.addKernelHit(Position(QStringLiteral("k")));
    k->addLineHit(Position(QStringLiteral("k"), QStringLiteral("k.cu"), 3, -1, 0),
                  stalls({{GpuProfilerStallReason::texture, count}}));
    QVERIFY2(written(root).contains(QStringLiteral("texture=\"%1\"").arg(text)), qPrintable(written(root)));
}

// A node without process-hits is still created and the read succeeds, but its kernel hits, special
// type and stalls are all left at their defaults.
void TestGpuProfilePsvModelItem::readWithoutProcessHits()
{
    bool ok = false;
    auto root = read(QStringLiteral("<gpu-profile><node function=\"k\" kernel-hits=\"4\" "
                                    "special=\"cuda\" sync=\"3\"/></gpu-profile>"),
                     &ok);
    QVERIFY(ok);
    QCOMPARE(child(root.get())->numActiveKernelHits(), 0u);
    QCOMPARE(child(root.get())->numProcessWithActiveKernelHits(), 0u);
    QCOMPARE(child(root.get())->specialType(), Node::None);
    QCOMPARE(child(root.get())->sumOfStallHits(), 0.0);
}

void TestGpuProfilePsvModelItem::roundTrip()
{
    Node root;
    Node *k = root.addProgramNode(Position(QStringLiteral("app")))
                  ->addKernelHit(Position(QStringLiteral("kernel")));
    k->addLineHit(Position(QStringLiteral("kernel"), QStringLiteral("k.cu"), 10, -1, 0),
                  stalls({{GpuProfilerStallReason::invalid_last, 2}, {GpuProfilerStallReason::none, 1}}));
    const QString text = written(root);
    // The attributes come out with none first although the list above names invalid_last first, so
    // the order of setting does not show in the file.
    QVERIFY2(text.contains(QStringLiteral("none=\"1\" invalid_last=\"2\"")), qPrintable(text));
    bool ok = false;
    auto back = read(text, &ok);
    QVERIFY(ok);
    // "invalid_last" is written but never read.
    const Node *line = child(child(child(back.get())));
    QCOMPARE(line->stalls().value(GpuProfilerStallReason::none), 1.0);
    QCOMPARE(line->stalls().numRecordedStalls(), 1);
    QCOMPARE(child(child(back.get()))->specialType(), Node::Cuda);
    QCOMPARE(line->numActiveKernelHits(), 1u);
}

void TestGpuProfilePsvModelItem::unknownChildIsSkipped()
{
    bool ok = false;
    QString error;
    auto root = read(QStringLiteral("<gpu-profile><odd><node/></odd><node function=\"a\" "
                                    "process-hits=\"1\" kernel-hits=\"2\"/></gpu-profile>"),
                     &ok, &error);
    QVERIFY(ok);
    // The node nested in the unknown element must not count as a child: the whole subtree is
    // skipped, and reading goes on with its next sibling.
    QCOMPARE(root->childCount(), 1);
    // The input ends inside a skipped element. The check accepts a failed read, or a successful
    // one that leaves at most one child.
    auto cut = read(QStringLiteral("<gpu-profile><node function=\"a\"><odd>"), &ok, &error);
    QVERIFY(!ok || cut->childCount() <= 1);
}

void TestGpuProfilePsvModelItem::mergeAddsCounts()
{
    Node a;
    a.addKernelHit(Position(QStringLiteral("k")))
        ->addLineHit(Position(QStringLiteral("k"), QStringLiteral("k.cu"), 1, -1, 0),
                     stalls({{GpuProfilerStallReason::sync, 1}}));
    // Cloned before "other" is added, so k exists on both sides and is summed, while "other" is
    // new to a and is added as a second child.
    std::unique_ptr<Node> b(static_cast<Node *>(a.clone()));
    b->addKernelHit(Position(QStringLiteral("other")));
    a.mergePSVModelItem(*b, nullptr);
    QCOMPARE(a.childCount(), 2);
    QCOMPARE(child(&a)->numActiveKernelHits(), 2u);
    QCOMPARE(child(&a)->numProcessWithActiveKernelHits(), 2u);
    QCOMPARE(child(child(&a))->stalls().value(GpuProfilerStallReason::sync), 2.0);
    // One hit of its own plus two from b, for k and "other", makes 3.
    QCOMPARE(a.numActiveKernelHits(), 3u);
}

void TestGpuProfilePsvModelItem::findChildGpuModelItem()
{
    Node root;
    Node *k = root.addKernelHit(Position(QStringLiteral("k")));
    QCOMPARE(root.findChildGpuModelItem(Position(QStringLiteral("k")), Node::Cuda), k);
    // The special type is part of the key: the position alone does not match a kernel node.
    QVERIFY(!root.findChildGpuModelItem(Position(QStringLiteral("k")), Node::None));
    QCOMPARE(k->parentGpuProfileModelItem(), &root);
}

void TestGpuProfilePsvModelItem::debugText()
{
    Node root;
    root.addKernelHit(Position(QStringLiteral("k")))
        ->addLineHit(Position(QStringLiteral("k"), QStringLiteral("k.cu"), 1, -1, 0),
                     stalls({{GpuProfilerStallReason::sync, 1}, {GpuProfilerStallReason::mem_dep, 0.5}}));
    // Stalls are listed by ascending reason number, here 4 for mem_dep and 6 for sync, not in the
    // order they were set, with their sum after the braces.
    QCOMPARE(root.toDebugString(Node::ShowStalls::ShowEachStall, 0),
             QStringLiteral("|-    <1, 1>  {4=0.5, 6=1}=1.5\n"
                            "  |-  k  <1, 1>  {4=0.5, 6=1}=1.5  special=cuda\n"
                            "    |-  k (k.cu:1)  <1, 1>  {4=0.5, 6=1}=1.5\n"));
    // In this mode the braces stay but are empty, and the total is still printed.
    QVERIFY(root.toDebugString(Node::ShowStalls::ShowStallTotalOnly, 0)
                .startsWith(QStringLiteral("|-    <1, 1>  {}=1.5\n")));
}

void TestGpuProfilePsvModelItem::deprecatedReaderThrows()
{
    Node node;
    const auto result = thrown([&] { node.readListItem(QString(), QString()); });
    QCOMPARE(result.first, 21011);
    QCOMPARE(result.second, QStringLiteral("Use of deprecated SaxHandler method virtual void "
                                           "GpuProfilePSVModelItem::readListItem(const QString &, "
                                           "const QString &)"));
}

// Takes summing, cloning, merging, writing and reading through a chain 100000 levels deep. Code
// that recurses once per level could run out of stack here, and so could the destruction of the
// three trees at the end.
void TestGpuProfilePsvModelItem::deepChain()
{
    constexpr int depth = 100000;
    Node root;
    Node *node = &root;
    // Each node is linked below the previous one by the parent given to its constructor. Names
    // repeat every 13 levels, so equal positions occur at many depths.
    for (int i = 0; i < depth; ++i)
        node = new Node(node, Position(QStringLiteral("k%1").arg(i % 13)), Node::Cuda);
    node->addLineHit(Position(QStringLiteral("x"), QStringLiteral("k.cu"), 1, -1, 0),
                     stalls({{GpuProfilerStallReason::sync, 1}}));
    QCOMPARE(root.sumOfStallHits(), 1.0);
    std::unique_ptr<Node> copy(static_cast<Node *>(root.clone()));
    // The copy has the same position at every level, so merging must double the single stall
    // instead of adding a second branch; the 2.0 at the end checks this after a round trip.
    root.mergePSVModelItem(*copy, nullptr);
    const QString text = written(root);
    bool ok = false;
    auto back = read(text, &ok);
    QVERIFY(ok);
    QCOMPARE(written(*back), text);
    QCOMPARE(back->sumOfStallHits(), 2.0);
}

// Runs without a GUI application object. The moc include after it is needed because the Q_OBJECT
// class is defined in a source file.
QTEST_GUILESS_MAIN(TestGpuProfilePsvModelItem)
#include "tst_gpuprofilepsvmodelitem.moc"
