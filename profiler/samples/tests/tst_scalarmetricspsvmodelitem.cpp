/*
 * Exercises a tree node that holds named scalar statistics: construction, XML reading and writing,
 * merging, updating and counting. The cases build small trees in memory, where a child attaches
 * itself to the parent given to its constructor, or read them from literal XML. Two helpers deal
 * with the root element, so that the node's own XML calls handle what belongs to it. The last case
 * sends a very deep chain through clone, merge, count, write and read in turn.
 */
#include "profiler/samples/scalarmetricspsvmodelitem.h"
#include "thrownexception.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtTest>

#include <memory>

namespace {

using Node = ScalarMetricsPSVModelItem;

// One sample makes a statistic with a count of one, so the counts expected after merging equal the
// number of samples put in.
ScalarMetric metric(const QString &name, qint64 value, int rank = 0)
{
    return ScalarMetric(rank, name, SampleValue(static_cast<long long>(value)));
}

QString written(const PSVModelItem &root)
{
    QString text;
    QXmlStreamWriter writer(&text);
    // The root element is opened and closed here because writeXml expects a writer that already
    // stands inside it.
    writer.writeStartElement(QStringLiteral("gpu_mem_psv"));
    root.writeXml(writer);
    writer.writeEndElement();
    return text;
}

bool readInto(Node &root, const QString &text, QString *error = nullptr)
{
    QXmlStreamReader reader(text);
    // Moves from the start of the document onto the root element, since readXml starts from the
    // element the reader stands on, including attributes such as library.
    reader.readNextStartElement();
    return root.readXml(reader, error);
}

// Serves as the combiner for updateMetrics. It merges into a copy because both arguments are
// const.
ScalarMetric sumOf(const ScalarMetric &a, const ScalarMetric &b)
{
    ScalarMetric result = a;
    result.merge(b);
    return result;
}

} // namespace

// Each slot builds its own nodes, so the cases share no state and can run alone. The slot ending
// in _data supplies the rows for its namesake.
class TestScalarMetricsPsvModelItem : public QObject
{
    Q_OBJECT

private slots:
    void laterSameNamedStays();
    void unnamedStatisticsMerge();
    void readKeepsChildrenClearsMetrics();
    void failingChildLeavesParent_data();
    void failingChildLeavesParent();
    void mergeAndUpdate();
    void numValues();
    void debugText();
    void deepChain();
};

void TestScalarMetricsPsvModelItem::laterSameNamedStays()
{
    // The second "bytes" replaces the first. Had the two been merged, min would be 1 instead of 7.
    Node node(Position(QStringLiteral("copy")), {metric(QStringLiteral("bytes"), 1),
                                                 metric(QStringLiteral("bytes"), 7)});
    QCOMPARE(node.metrics().size(), 1);
    QCOMPARE(node.metrics().value(QStringLiteral("bytes")).min().to_int64_t(), 7);

    Node root;
    QVERIFY(readInto(root, QStringLiteral("<gpu_mem_psv><metric name=\"b\" num=\"1\" min=\"1\" "
                                          "max=\"1\" sum=\"1\" mean=\"1\"/><metric name=\"b\" "
                                          "num=\"1\" min=\"9\" max=\"9\" sum=\"9\" mean=\"9\"/>"
                                          "</gpu_mem_psv>")));
    QCOMPARE(root.metrics().value(QStringLiteral("b")).max().to_int64_t(), 9);
}

void TestScalarMetricsPsvModelItem::unnamedStatisticsMerge()
{
    // A default ScalarMetric is filed under a placeholder key, so both nodes use the same key and
    // the merge leaves one entry, not two.
    Node a(Position(), {ScalarMetric()});
    Node b(Position(), {ScalarMetric()});
    QCOMPARE(a.metrics().keys(), QStringList{QStringLiteral("---unnamed---")});
    a.mergePSVModelItem(b, nullptr);
    QCOMPARE(a.metrics().size(), 1);
}

void TestScalarMetricsPsvModelItem::readKeepsChildrenClearsMetrics()
{
    // Reading empties the metrics, as the new root element has none, but appends children:
    // "existing" stays at index 0 and f arrives at index 1.
    Node root(Position(), {metric(QStringLiteral("old"), 1)});
    new Node(&root, Position(QStringLiteral("existing")), QString());
    QVERIFY(readInto(root, QStringLiteral("<gpu_mem_psv library=\"libcuda.so\"><node "
                                          "function=\"f\"><metric name=\"x\" num=\"1\" min=\"2\" "
                                          "max=\"2\" sum=\"2\" mean=\"2\"/></node></gpu_mem_psv>")));
    QVERIFY(root.metrics().isEmpty());
    QCOMPARE(root.childCount(), 2);
    QCOMPARE(root.childAt(1)->position().function, QStringLiteral("f"));
    QCOMPARE(root.library(), QStringLiteral("libcuda.so"));
    const QString text = written(root);
    QVERIFY2(text.contains(QStringLiteral("<node function=\"f\"><metric name=\"x\"")), qPrintable(text));
}

void TestScalarMetricsPsvModelItem::failingChildLeavesParent_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    // b is cut off inside x, so the error names x, the innermost open element. Only a was complete
    // by then.
    QTest::newRow("cut child") << "<gpu_mem_psv><node function=\"a\"/><node function=\"b\"><x>"
                               << "failed to read x end element";
    QTest::newRow("deep cut") << "<gpu_mem_psv><node function=\"a\"/><node><node><node><y></node>"
                              << "failed to read y end element";
}

void TestScalarMetricsPsvModelItem::failingChildLeavesParent()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    Node root;
    QString message;
    QVERIFY(!readInto(root, text, &message));
    QCOMPARE(message, error);
    // A failed read is not undone as a whole: the finished sibling stays, while the subtree that
    // failed is not attached at any depth.
    QCOMPARE(root.childCount(), 1);
    QCOMPARE(root.childAt(0)->position().function, QStringLiteral("a"));
}

void TestScalarMetricsPsvModelItem::mergeAndUpdate()
{
    // "bytes" is on both sides and combines to two samples with max 5. "count" exists only in b
    // and is taken over with its single sample.
    Node a(Position(), {metric(QStringLiteral("bytes"), 2, 0)});
    Node b(Position(), {metric(QStringLiteral("bytes"), 5, 1), metric(QStringLiteral("count"), 1, 1)});
    a.mergePSVModelItem(b, nullptr);
    QCOMPARE(a.metrics().value(QStringLiteral("bytes")).num(), 2u);
    QCOMPARE(a.metrics().value(QStringLiteral("bytes")).max().to_int64_t(), 5);
    QCOMPARE(a.metrics().value(QStringLiteral("count")).num(), 1u);

    // "bytes" goes through sumOf and reaches three samples, while "fresh" has no counterpart and
    // is simply added.
    a.updateMetrics({{QStringLiteral("bytes"), metric(QStringLiteral("bytes"), 9, 2)},
                     {QStringLiteral("fresh"), metric(QStringLiteral("fresh"), 1)}},
                    sumOf);
    QCOMPARE(a.metrics().value(QStringLiteral("bytes")).num(), 3u);
    QVERIFY(a.metrics().contains(QStringLiteral("fresh")));

    // Different names under one key cannot merge.
    Node c(Position(), {});
    // The first call meets an empty node, so nothing needs combining and the null function does no
    // harm.
    c.updateMetrics({{QStringLiteral("bytes"), metric(QStringLiteral("other"), 1)}}, nullptr);
    QCOMPARE(thrown([&] { c.updateMetrics({{QStringLiteral("bytes"), metric(QStringLiteral("bytes"), 1)}},
                                          sumOf); })
                 .first,
             21003);
}

void TestScalarMetricsPsvModelItem::numValues()
{
    Node root(Position(), {metric(QStringLiteral("ignored"), 1)});
    auto *leaf = new Node(&root, Position(QStringLiteral("a")), {metric(QStringLiteral("x"), 1)});
    ScalarMetric three = metric(QStringLiteral("y"), 1);
    three.merge(metric(QStringLiteral("y"), 2, 1));
    three.merge(metric(QStringLiteral("y"), 3, 2));
    new Node(&root, Position(QStringLiteral("b")), {three, metric(QStringLiteral("x"), 1)});
    QCOMPARE(leaf->numValues(), 1u);
    // Adding all counts of the leaves would give 1 + 3 + 1 = 5. The expected 4 equals 1 from a
    // plus 3, the larger count in b.
    QCOMPARE(root.numValues(), 4u);
    QCOMPARE(Node().numValues(), 0u);
}

void TestScalarMetricsPsvModelItem::debugText()
{
    QCOMPARE(Node().toDebugString(0), QStringLiteral("|-  metrics={}\n"));
}

void TestScalarMetricsPsvModelItem::deepChain()
{
    // Deep enough that one stack frame per level could exhaust the stack in any of the operations
    // below.
    constexpr int depth = 100000;
    Node root;
    Node *node = &root;
    for (int i = 0; i < depth; ++i)
        node = new Node(node, Position(QStringLiteral("f%1").arg(i % 11)), QString());
    new Node(node, Position(QStringLiteral("leaf")), {metric(QStringLiteral("bytes"), 3)});
    // clone() returns the base type, hence the cast. The merge leaves the copy intact, so the
    // unique_ptr still has to free it.
    std::unique_ptr<Node> copy(static_cast<Node *>(root.clone()));
    root.mergePSVModelItem(*copy, nullptr);
    QCOMPARE(root.numValues(), 2u);
    const QString text = written(root);
    Node back;
    QVERIFY(readInto(back, text));
    QCOMPARE(written(back), text);
}

QTEST_GUILESS_MAIN(TestScalarMetricsPsvModelItem)
#include "tst_scalarmetricspsvmodelitem.moc"
