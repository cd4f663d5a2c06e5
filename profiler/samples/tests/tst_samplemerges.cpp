// The quick merge paths against the merges as the classes document them,
// on random trees and statistics: the results must be the same, node for
// node and in the same order.
#include "profiler/samples/lumpsvmodelitem.h"
#include "profiler/samples/sample.h"

#include <QRandomGenerator>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtTest>

#include <memory>
#include <utility>

namespace {

QString written(const PSVModelItem &root)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("root"));
    root.writeXml(writer);
    writer.writeEndElement();
    return text;
}

std::unique_ptr<LUMPSVModelItem> read(const QString &text)
{
    QXmlStreamReader reader(text);
    reader.readNextStartElement();
    auto root = std::make_unique<LUMPSVModelItem>();
    if (!root->readXml(reader, nullptr))
        return nullptr;
    return root;
}

struct Shape
{
    int depth;
    int widest; // children of a node: 0 to widest, 1 more often than not
    int chainPercent; // the chance that a node has exactly one child
};

// A random tree as the sample's text gives it: few distinct positions, so
// that two trees share many frames; kinds none and omp at one position;
// libraries that differ; footprints, line metrics and repeated siblings.
void writeRandomNode(QXmlStreamWriter &writer, QRandomGenerator &random, const Shape &shape,
                     int level)
{
    const auto pick = [&random](int n) { return int(random.bounded(quint32(n))); };
    writer.writeAttribute(QStringLiteral("function"), QStringLiteral("f%1").arg(pick(5)));
    if (pick(4) != 0)
        writer.writeAttribute(QStringLiteral("file"), pick(2) ? QStringLiteral("a.c") : QStringLiteral("b.c"));
    writer.writeAttribute(QStringLiteral("line"), QString::number(1 + pick(2)));
    switch (pick(6)) {
    case 0:
        writer.writeAttribute(QStringLiteral("special"), QStringLiteral("omp"));
        break;
    case 1:
        writer.writeAttribute(QStringLiteral("special"), QStringLiteral("thread"));
        break;
    default:
        break;
    }
    const int library = pick(4);
    if (library > 0)
        writer.writeAttribute(QStringLiteral("library"), QStringLiteral("lib%1.so").arg(library));
    writer.writeAttribute(QStringLiteral("active_cores"), QString::number(pick(5)));
    if (pick(3) == 0)
        writer.writeAttribute(QStringLiteral("sleeping_main_threads"), QString::number(pick(3)));
    if (pick(5) == 0)
        writer.writeAttribute(QStringLiteral("ac_rapl_power"), QString::number(0.5 * pick(9)));
    if (pick(7) == 0)
        writer.writeAttribute(QStringLiteral("mt_cycles"), QString::number(pick(100)));
    if (pick(4) == 0) {
        writer.writeStartElement(QStringLiteral("footprint"));
        writer.writeAttribute(QStringLiteral("hash"), QString::number(1 + pick(3), 16));
        writer.writeAttribute(QStringLiteral("active_cores"), QString::number(1 + pick(4)));
        writer.writeEndElement();
    }
    if (level >= shape.depth)
        return;
    int children = 1;
    if (pick(100) >= shape.chainPercent)
        children = pick(shape.widest + 1);
    for (int c = 0; c < children; ++c) {
        writer.writeStartElement(QStringLiteral("node"));
        writeRandomNode(writer, random, shape, level + 1);
        writer.writeEndElement();
    }
}

QString randomTree(quint32 seed, const Shape &shape)
{
    QRandomGenerator random(seed);
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("root"));
    writer.writeAttribute(QStringLiteral("active_cores"), QString::number(1 + random.bounded(4)));
    const int children = 1 + int(random.bounded(quint32(shape.widest)));
    for (int c = 0; c < children; ++c) {
        writer.writeStartElement(QStringLiteral("node"));
        writeRandomNode(writer, random, shape, 1);
        writer.writeEndElement();
    }
    writer.writeEndElement();
    return text;
}

// The tree merge step by step as the node class documents it: the node's
// data, then each child of the other in order, merged into the first
// matching child (compare 0) or moved over; matched children merge in order.
using MergePair = std::pair<LUMPSVModelItem *, const LUMPSVModelItem *>;

void documentedMerge(LUMPSVModelItem *into, const LUMPSVModelItem *from)
{
    QVector<MergePair> work{MergePair(into, from)};
    while (!work.isEmpty()) {
        const auto [target, source] = work.takeLast();
        target->mergeLUMPSVModelItemData(*source);
        target->mergeBaseLUMPSVModelItemData(*source);
        QVector<MergePair> matched;
        for (PSVModelItem *item : source->children()) {
            auto *node = static_cast<LUMPSVModelItem *>(item);
            BaseLUMPSVModelItem *match = target->findChildLUMModelItem(
                node->position(), node->specialType(), LUMPositionCompare::FullPosition);
            if (match) {
                matched.append(MergePair(static_cast<LUMPSVModelItem *>(match), node));
            } else {
                node->detach();
                target->addChild(node);
            }
        }
        for (int i = matched.size() - 1; i >= 0; --i)
            work.append(matched.at(i));
    }
}

QString statisticText(const ScalarMetric &metric)
{
    QString text;
    QXmlStreamWriter writer(&text);
    metric.writeXml(writer);
    return text;
}

} // namespace

class TestSampleMerges : public QObject
{
    Q_OBJECT

private slots:
    void treesMergeAsDocumented_data();
    void treesMergeAsDocumented();
    void threadsMergeAsModelMerge_data();
    void threadsMergeAsModelMerge();
    void statisticsMergeByName_data();
    void statisticsMergeByName();
};

void TestSampleMerges::treesMergeAsDocumented_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("widest");
    QTest::addColumn<int>("chainPercent");
    // Narrow trees share most frames; wide ones pass the children index;
    // chains are the stacks of single threads and processes.
    QTest::newRow("narrow") << 1u << 6 << 3 << 40;
    QTest::newRow("narrow other seed") << 7u << 6 << 3 << 40;
    QTest::newRow("wide") << 3u << 3 << 14 << 10;
    QTest::newRow("wide other seed") << 11u << 3 << 14 << 10;
    QTest::newRow("chains") << 5u << 40 << 2 << 90;
    QTest::newRow("chains other seed") << 13u << 40 << 2 << 90;
    QTest::newRow("mixed") << 17u << 8 << 9 << 60;
}

void TestSampleMerges::treesMergeAsDocumented()
{
    QFETCH(quint32, seed);
    QFETCH(int, depth);
    QFETCH(int, widest);
    QFETCH(int, chainPercent);
    const Shape shape{depth, widest, chainPercent};
    const QString intoText = randomTree(seed, shape);
    const QString fromText = randomTree(seed + 1000, shape);
    auto into = read(intoText);
    auto from = read(fromText);
    auto expectedInto = read(intoText);
    auto expectedFrom = read(fromText);
    QVERIFY(into && from && expectedInto && expectedFrom);

    into->mergePSVModelItem(*from, nullptr);
    documentedMerge(expectedInto.get(), expectedFrom.get());
    QCOMPARE(written(*into), written(*expectedInto));
    // What stays behind in the other tree is the same too.
    QCOMPARE(written(*from), written(*expectedFrom));

    // A second merge of the same texts meets a tree that holds both.
    auto again = read(fromText);
    auto expectedAgain = read(fromText);
    into->mergePSVModelItem(*again, nullptr);
    documentedMerge(expectedInto.get(), expectedAgain.get());
    QCOMPARE(written(*into), written(*expectedInto));
}

void TestSampleMerges::threadsMergeAsModelMerge_data()
{
    QTest::addColumn<QStringList>("stacks");
    QTest::newRow("shared outer frames")
        << QStringList{QStringLiteral("main@a.c:1;solve@a.c:9;MPI_Recv!libmpi.so"),
                       QStringLiteral("main@a.c:1;solve@a.c:9;MPI_Send!libmpi.so"),
                       QStringLiteral("main@a.c:1;io@b.c:3")};
    QStringList wide;
    for (int i = 0; i < 20; ++i)
        wide.append(QStringLiteral("main@a.c:1;f%1@a.c:%2;g@b.c:2").arg(i % 12).arg(10 + i % 12));
    QTest::newRow("wide node") << wide;
    QStringList deep;
    QStringList frames;
    for (int d = 0; d < 200; ++d) {
        frames.append(QStringLiteral("f%1@c.c:%2").arg(d % 5).arg(d + 1));
        if (d % 50 == 49)
            deep.append(frames.join(QLatin1Char(';')));
    }
    QTest::newRow("deep chains") << deep;
}

void TestSampleMerges::threadsMergeAsModelMerge()
{
    // Each backtrace merged into the model counts as its own one-thread
    // model merged in: the same tree either way.
    QFETCH(QStringList, stacks);
    LUMPSVModelItem byThreads;
    LUMPSVModelItem byModels;
    quint64 footprint = 1;
    for (const QString &stack : qAsConst(stacks)) {
        QString text = QStringLiteral("<root>");
        QStringList closing;
        for (const QString &part : stack.split(QLatin1Char(';'))) {
            const QString function = part.section(QLatin1Char('@'), 0, 0).section(QLatin1Char('!'), 0, 0);
            const QString where = part.section(QLatin1Char('@'), 1).section(QLatin1Char('!'), 0, 0);
            const QString library = part.section(QLatin1Char('!'), 1);
            text += QStringLiteral("<node function=\"%1\"").arg(function);
            if (!where.isEmpty()) {
                text += QStringLiteral(" file=\"%1\" line=\"%2\"")
                            .arg(where.section(QLatin1Char(':'), 0, 0), where.section(QLatin1Char(':'), 1));
            }
            if (!library.isEmpty())
                text += QStringLiteral(" library=\"%1\"").arg(library);
            text += QLatin1Char('>');
            closing.prepend(QStringLiteral("</node>"));
        }
        text += closing.join(QString()) + QStringLiteral("</root>");
        auto thread = read(text);
        QVERIFY(thread);
        byThreads.mergeThreadIntoModel(thread.get(), CoreStatus::Active, false, footprint);
        LUMPSVModelItem one;
        one.mergeThreadIntoModel(thread.get(), CoreStatus::Active, false, footprint);
        documentedMerge(&byModels, &one);
        footprint = footprint % 3 + 1;
    }
    QCOMPARE(written(byThreads), written(byModels));
}

void TestSampleMerges::statisticsMergeByName_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("sharedNames");
    for (quint32 seed = 1; seed <= 5; ++seed) {
        QTest::addRow("names shared, seed %u", seed) << seed << true;
        QTest::addRow("names made apart, seed %u", seed) << seed + 100 << false;
    }
}

void TestSampleMerges::statisticsMergeByName()
{
    // Random sets of names on both sides: some only here, some only there,
    // some on both, so that the one walk of both tables meets every case
    // (ours first, theirs first, runs of either, both ends).
    QFETCH(quint32, seed);
    QFETCH(bool, sharedNames);
    QRandomGenerator random(seed);
    QStringList names;
    for (int i = 0; i < 16; ++i)
        names.append(QStringLiteral("metric_%1").arg(i, 2, 10, QLatin1Char('0')));
    const auto name = [&](int i) {
        return sharedNames ? names.at(i) : QStringLiteral("metric_%1").arg(i, 2, 10, QLatin1Char('0'));
    };
    Sample into;
    Sample from;
    for (int i = 0; i < names.size(); ++i) {
        const quint32 where = random.bounded(4u);
        if (where & 1)
            into.setMetric(name(i), SampleValue(double(random.bounded(100))));
        if (where & 2) {
            if (random.bounded(2u))
                from.setMetric(name(i), SampleValue(double(random.bounded(100)) / 4));
            else
                from.setMetric(name(i), SampleValue(qint64(random.bounded(100))));
        }
    }
    QMap<QString, ScalarMetric> expected;
    for (const QString &n : into.getMetricNames())
        expected.insert(n, into.metric(n));
    for (const QString &n : from.getMetricNames()) {
        auto mine = expected.find(n);
        if (mine != expected.end())
            mine->merge(from.metric(n));
        else
            expected.insert(n, from.metric(n));
    }

    into.merge(from);
    QCOMPARE(into.getMetricNames(), expected.keys());
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
        QCOMPARE(statisticText(into.metric(it.key())), statisticText(it.value()));
}

QTEST_GUILESS_MAIN(TestSampleMerges)
#include "tst_samplemerges.moc"
