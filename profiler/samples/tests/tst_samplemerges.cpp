// The quick merge paths against the merges as the classes document them,
// on random trees and statistics: the results must be the same, node for
// node and in the same order.
#include "profiler/samples/lumpsvmodelitem.h"
#include "profiler/samples/sample.h"
#include "profiler/samples/tests/thrownexception.h"
#include "testing/envsetting.h"
#include "testing/samplerdouble.h"

#include <QRandomGenerator>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtTest>

#include <algorithm>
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

// How a host's samples go wrong, if at all.
enum class HostFault { None, TwoChildren, OtherHost };

// A host's samples from the seed: threads of random stacks from a few
// paths, running, sleeping and main threads, metrics on some of them, a
// sample without threads now and then; the fault goes into one sample.
// The global generator cannot be seeded, so the draws are made certain:
// running threads have no CPU time, so each core takes the first one left,
// and there are at least as many of them as cores.
std::vector<std::unique_ptr<Sample>> hostSamples(quint32 seed, int count, HostFault fault,
                                                 int faultAt)
{
    QRandomGenerator random(seed);
    SamplerDouble::StackSource stacks(12, 6, &random);
    std::vector<std::unique_ptr<Sample>> samples;
    for (int s = 0; s < count; ++s) {
        SamplerDouble::Host host;
        const int threadCount = random.bounded(3, 12);
        host.lcores = quint32(random.bounded(2, threadCount + 1));
        host.rcores = (host.lcores + 1) / 2;
        host.rank = int(random.bounded(4u));
        QList<SamplerDouble::Thread> threads;
        if (s % 7 != 6) {
            for (int t = 0; t < threadCount; ++t) {
                SamplerDouble::Thread thread;
                thread.tid = 10 + t;
                thread.stack = stacks.next();
                thread.type = t % 4 == 0 ? Sample::MainThread : Sample::PThread;
                thread.sleeping = t >= int(host.lcores) && random.bounded(2u) == 0;
                thread.footprint = random.bounded(3u);
                for (int m = 0; m < 4; ++m) {
                    if (random.bounded(3u) != 0)
                        thread.metrics.insert(QStringLiteral("m%1").arg(m), random.bounded(100));
                }
                threads.append(thread);
            }
        }
        auto sample = SamplerDouble::sample(host, threads, -1, s);
        sample->setMetric(QStringLiteral("m1"), SampleValue(double(s)));
        if (s == faultAt && fault != HostFault::None) {
            // The lowest id: the first core takes it.
            ThreadContext context;
            context.host = fault == HostFault::OtherHost ? QStringLiteral("elsewhere") : host.name;
            context.rank = host.rank;
            context.lcores = host.lcores;
            context.rcores = host.rcores;
            auto *tree = new LUMPSVModelItem;
            new LUMPSVModelItem(tree, Position(QStringLiteral("a")), QString());
            if (fault == HostFault::TwoChildren)
                new LUMPSVModelItem(tree, Position(QStringLiteral("b")), QString());
            sample->backendOnly_addThread(tree, 1, context, InstructionQuery(), Sample::PThread,
                                          0, false);
        }
        samples.push_back(std::move(sample));
    }
    return samples;
}

QString sampleText(const Sample &sample)
{
    QString text;
    QXmlStreamWriter writer(&text);
    sample.writeXml(writer);
    return text + QStringLiteral(" hosts=%1").arg(sample.numHosts());
}

// A host's sample of the given number of threads with certain draws (see
// hostSamples): every thread runs without CPU time, so the cores take the
// first threads in id order, and there are fewer cores than threads. Every
// seventh thread is a main thread, every sixth one has no backtrace, so
// that the threads with one come in uneven runs; the footprint of thread
// 100 + t is t % 4.
std::unique_ptr<Sample> drawnInOrder(quint32 seed, int threadCount, int depth)
{
    QRandomGenerator random(seed);
    SamplerDouble::StackSource stacks(9, depth, &random);
    SamplerDouble::Host host;
    host.lcores = quint32(std::max(1, threadCount - threadCount / 5));
    host.rcores = host.lcores;
    QList<SamplerDouble::Thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        SamplerDouble::Thread thread;
        thread.tid = 100 + t;
        thread.stack = stacks.next();
        thread.type = t % 7 == 3 ? Sample::MainThread : Sample::PThread;
        thread.footprint = quint64(t % 4);
        threads.append(thread);
    }
    auto sample = SamplerDouble::sample(host, threads);
    const ThreadContext context = host.context();
    for (int t = 5; t < threadCount; t += 6)
        sample->backendOnly_addThread(nullptr, 100 + t, context, InstructionQuery(),
                                      Sample::PThread, 0, false);
    return sample;
}

QStringList coresText(const QList<QMap<QString, ScalarMetric>> &cores)
{
    QStringList texts;
    for (const auto &core : cores) {
        QString text;
        for (auto it = core.constBegin(); it != core.constEnd(); ++it)
            text += it.key() + QLatin1Char('=') + statisticText(it.value());
        texts.append(text);
    }
    return texts;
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
    void statisticNamesShareTheirText_data();
    void statisticNamesShareTheirText();
    void hostConvertsAsOneByOne_data();
    void hostConvertsAsOneByOne();
    void convertsTogetherOnlyOwnTrees_data();
    void convertsTogetherOnlyOwnTrees();
    void hostTreeAsThreadsMergedInDrawOrder_data();
    void hostTreeAsThreadsMergedInDrawOrder();
    void sharedThreadTreesOutliveConversion_data();
    void sharedThreadTreesOutliveConversion();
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

void TestSampleMerges::statisticNamesShareTheirText_data()
{
    QTest::addColumn<QString>("way");
    for (const char *way : {"set", "metric", "thread", "read", "read thread"})
        QTest::newRow(way) << QString::fromLatin1(way);
}

void TestSampleMerges::statisticNamesShareTheirText()
{
    // Two samples name their statistics from texts made apart: the names
    // they keep share one text, so that merges pair them without comparing
    // characters, and merging changes neither names nor values.
    QFETCH(QString, way);
    const auto named = [&way](Sample &sample, double value) {
        const QString name = QStringLiteral("metric_%1").arg(7);
        if (way == QLatin1String("set")) {
            sample.setMetric(name, SampleValue(value));
        } else if (way == QLatin1String("metric")) {
            sample.metric(name).set(SampleValue(value));
        } else if (way == QLatin1String("thread")) {
            sample.backendOnly_setThreadMetric(3, name, qint64(value));
        } else {
            const QString element =
                QStringLiteral("<metric name=\"%1\" num=\"1\" min=\"%2\" max=\"%2\" "
                               "sum=\"%2\" mean=\"%2\"/>")
                    .arg(name)
                    .arg(value);
            const QString text = way == QLatin1String("read")
                ? QStringLiteral("<sample>%1</sample>").arg(element)
                : QStringLiteral("<sample><thread tid=\"3\">%1</thread></sample>").arg(element);
            QXmlStreamReader reader(text);
            reader.readNextStartElement();
            QVERIFY(sample.readXml(reader, nullptr));
        }
    };
    Sample one;
    Sample two;
    named(one, 2);
    named(two, 5);
    const bool thread = way.contains(QLatin1String("thread"));
    const auto names = [thread](const Sample &sample) {
        return thread ? sample.threadSamples().value(3).metrics().keys() : sample.getMetricNames();
    };
    QCOMPARE(names(one), QStringList{QStringLiteral("metric_7")});
    QCOMPARE(names(two), QStringList{QStringLiteral("metric_7")});
    QVERIFY(names(one).first().isSharedWith(names(two).first()));
    if (thread) {
        const QMap<QString, ScalarMetric> first = one.threadSamples().value(3).metrics();
        QCOMPARE(first.first().singleValue().to_double(), 2.0);
        return;
    }
    ScalarMetric expected = one.metric(QStringLiteral("metric_7"));
    expected.merge(two.metric(QStringLiteral("metric_7")));
    one.merge(two);
    QCOMPARE(one.getMetricNames(), QStringList{QStringLiteral("metric_7")});
    QCOMPARE(one.metric(QStringLiteral("metric_7")).num(), quint64(2));
    QCOMPARE(statisticText(one.metric(QStringLiteral("metric_7"))), statisticText(expected));
}

void TestSampleMerges::hostConvertsAsOneByOne_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("ranks");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("faultAt");
    for (quint32 seed = 1; seed <= 4; ++seed) {
        QTest::addRow("seed %u", seed) << seed << 30 << QString() << int(HostFault::None) << -1;
        QTest::addRow("seed %u, ranks 0-1", seed)
            << seed << 30 << QStringLiteral("0-1") << int(HostFault::None) << -1;
    }
    // Many samples, so that the helpers and this thread share them.
    QTest::newRow("seed 5, many samples") << 5u << 160 << QString() << int(HostFault::None) << -1;
    QTest::newRow("other host late among many")
        << 12u << 160 << QString() << int(HostFault::OtherHost) << 151;
    QTest::newRow("two children late among many")
        << 13u << 160 << QString() << int(HostFault::TwoChildren) << 140;
    QTest::newRow("one sample") << 7u << 1 << QString() << int(HostFault::None) << -1;
    QTest::newRow("none") << 7u << 0 << QString() << int(HostFault::None) << -1;
    QTest::newRow("two children in the middle")
        << 8u << 30 << QString() << int(HostFault::TwoChildren) << 13;
    QTest::newRow("two children first") << 9u << 30 << QString() << int(HostFault::TwoChildren) << 0;
    QTest::newRow("other host in the middle")
        << 10u << 30 << QString() << int(HostFault::OtherHost) << 17;
    QTest::newRow("other host last") << 11u << 30 << QString() << int(HostFault::OtherHost) << 29;
}

void TestSampleMerges::hostConvertsAsOneByOne()
{
    // A host's samples converted together give what converting them one
    // after the other gives from the same draws (see hostSamples): the same cores, trees,
    // statistics and order, and on an error the same exception with every
    // sample left as one by one leaves it. The statistics are also those
    // that merging each core's into the sample by name gives.
    QFETCH(quint32, seed);
    QFETCH(int, count);
    QFETCH(QString, ranks);
    QFETCH(int, fault);
    QFETCH(int, faultAt);
    CompactSet<int> filter;
    filter.fromString(ranks);
    auto oneByOne = hostSamples(seed, count, HostFault(fault), faultAt);
    auto together = hostSamples(seed, count, HostFault(fault), faultAt);
    QList<Sample *> list;
    std::vector<std::unique_ptr<Sample>> before;
    for (const auto &sample : together) {
        list.append(sample.get());
        before.push_back(std::make_unique<Sample>(*sample));
    }
    QVERIFY(Sample::convertsTogether(list));

    QVector<QList<QMap<QString, ScalarMetric>>> expected(count);
    const auto expectedError = thrown([&] {
        for (int i = 0; i < count; ++i)
            expected[i] = oneByOne[size_t(i)]->mergeThreadSamples(QStringLiteral("node1"), filter);
    });
    QVector<QList<QMap<QString, ScalarMetric>>> results;
    const auto error = thrown([&] {
        results = Sample::mergeThreadSamplesTogether(list, QStringLiteral("node1"), filter);
    });
    QCOMPARE(error, expectedError);
    QCOMPARE(error.first != 0, fault != int(HostFault::None));
    for (int i = 0; i < count; ++i) {
        QCOMPARE(sampleText(*together[size_t(i)]), sampleText(*oneByOne[size_t(i)]));
        if (error.first == 0)
            QCOMPARE(coresText(results.at(i)), coresText(expected.at(i)));
    }
    if (error.first != 0)
        return;
    for (int i = 0; i < count; ++i) {
        Sample &reference = *before[size_t(i)];
        for (const auto &core : qAsConst(results.at(i))) {
            for (auto it = core.constBegin(); it != core.constEnd(); ++it)
                reference.metric(it.key()).merge(it.value());
        }
        const Sample &converted = *together[size_t(i)];
        QCOMPARE(converted.getMetricNames(), reference.getMetricNames());
        for (const QString &name : reference.getMetricNames()) {
            QCOMPARE(statisticText(const_cast<Sample &>(converted).metric(name)),
                     statisticText(reference.metric(name)));
        }
    }
}

void TestSampleMerges::convertsTogetherOnlyOwnTrees_data()
{
    QTest::addColumn<QByteArray>("energyLevel");
    QTest::addColumn<QString>("shape");
    QTest::addColumn<bool>("together");
    for (const QByteArray &level : {QByteArray(), QByteArrayLiteral("function")}) {
        const char *const tag = level.isNull() ? "" : ", energy per function";
        QTest::addRow("own trees%s", tag) << level << QStringLiteral("own") << true;
        QTest::addRow("a repeat shares the tree%s", tag) << level << QStringLiteral("repeat") << false;
        QTest::addRow("a repeat of no threads%s", tag)
            << level << QStringLiteral("empty repeat") << true;
        QTest::addRow("a null sample%s", tag) << level << QStringLiteral("null") << false;
    }
}

void TestSampleMerges::convertsTogetherOnlyOwnTrees()
{
    // Samples convert together only while no tree is met twice: a repeat
    // (a shallow copy) shares its source's trees, a sample without threads
    // converts nothing.
    QFETCH(QByteArray, energyLevel);
    QFETCH(QString, shape);
    QFETCH(bool, together);
    const EnvSetting energy("ENERGY_METRIC_LEVEL", energyLevel);
    std::vector<std::unique_ptr<Sample>> samples = hostSamples(3, 12, HostFault::None, -1);
    QList<Sample *> list;
    for (const auto &sample : samples)
        list.append(sample.get());
    std::unique_ptr<Sample> extra;
    if (shape == QLatin1String("repeat"))
        extra = std::make_unique<Sample>(*samples.at(4), true);
    else if (shape == QLatin1String("empty repeat"))
        extra = std::make_unique<Sample>(*samples.at(6), true); // sample 6 has no threads
    if (extra)
        list.insert(9, extra.get());
    if (shape == QLatin1String("null"))
        list.insert(5, nullptr);
    QVERIFY(!samples.at(6)->hasThreadBacktraces());
    QCOMPARE(Sample::convertsTogether(list), together);
}

void TestSampleMerges::hostTreeAsThreadsMergedInDrawOrder_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("depth");
    // Around the runs of threads whose backtraces are read side by side.
    for (int threads : {1, 2, 15, 16, 17, 20, 33, 64, 100}) {
        for (quint32 seed = 1; seed <= 2; ++seed)
            QTest::addRow("%d threads, seed %u", threads, seed) << seed << threads << int(seed * 7);
    }
    QTest::newRow("deep backtraces") << 3u << 40 << 300;
}

void TestSampleMerges::hostTreeAsThreadsMergedInDrawOrder()
{
    // The sample's tree after the conversion is its main threads merged in
    // id order as main threads, then the tree of the drawn threads merged
    // one after the other in draw order merged in; the thread samples are
    // gone.
    QFETCH(quint32, seed);
    QFETCH(int, threads);
    QFETCH(int, depth);
    auto sample = drawnInOrder(seed, threads, depth);
    const int cores = int(std::max(1, threads - threads / 5));
    LUMPSVModelItem drawn;
    LUMPSVModelItem expected;
    const QList<int> tids = [&] {
        QList<int> all = sample->backendOnly_sampledTids().values();
        std::sort(all.begin(), all.end());
        return all;
    }();
    QCOMPARE(tids.size(), threads);
    for (int i = 0; i < tids.size(); ++i) {
        const QSharedPointer<LUMPSVModelItem> tree = sample->backendOnly_mutablePsvModel(tids.at(i));
        if (!tree)
            continue;
        const Sample::ThreadType type = sample->backendOnly_threadType(tids.at(i));
        const auto footprint = quint64((tids.at(i) - 100) % 4);
        if (i < cores)
            drawn.mergeThreadIntoModel(tree.data(), CoreStatus::Active, false, footprint);
        if (type == Sample::MainThread)
            expected.mergeThreadIntoModel(tree.data(), CoreStatus::Active, true, footprint);
    }
    documentedMerge(&expected, &drawn);
    sample->mergeThreadSamples(QStringLiteral("node1"), CompactSet<int>());
    QCOMPARE(written(*sample->psv()), written(expected));
    QVERIFY(sample->backendOnly_sampledTids().isEmpty());
}

void TestSampleMerges::sharedThreadTreesOutliveConversion_data()
{
    QTest::addColumn<bool>("repeat");
    QTest::newRow("a repeat shares the thread samples") << true;
    QTest::newRow("a merge shares the backtraces") << false;
}

void TestSampleMerges::sharedThreadTreesOutliveConversion()
{
    // A conversion frees what only its sample held: backtraces another
    // sample shares stay whole (the address sanitizer reads them after).
    QFETCH(bool, repeat);
    auto sample = drawnInOrder(5, 40, 30);
    std::unique_ptr<Sample> other;
    if (repeat) {
        other = std::make_unique<Sample>(*sample, true);
    } else {
        other = std::make_unique<Sample>();
        other->merge(*sample);
    }
    QMap<int, QString> before;
    for (int tid : other->backendOnly_sampledTids()) {
        if (const auto tree = other->backendOnly_mutablePsvModel(tid))
            before.insert(tid, written(*tree));
    }
    QCOMPARE(before.size(), 40 - 6);
    sample->mergeThreadSamples(QStringLiteral("node1"), CompactSet<int>());
    QVERIFY(sample->backendOnly_sampledTids().isEmpty());
    QCOMPARE(other->backendOnly_sampledTids().size(), 40);
    for (auto it = before.constBegin(); it != before.constEnd(); ++it)
        QCOMPARE(written(*other->backendOnly_mutablePsvModel(it.key())), it.value());
}

QTEST_GUILESS_MAIN(TestSampleMerges)
#include "tst_samplemerges.moc"
