/*
 * Builds hardware trees, from a short text or node by node, and compares the HTML summaries made
 * from them with lines assembled by the helpers here. Trees are registered per exemplar with
 * addExemplar, and htmlSummary is then asked for one exemplar. Its bold lines and its closing note
 * depend on the other exemplars added up to that moment, so the order of adding and asking
 * matters. constructSummary is called directly where only the lines of one tree are of interest.
 */
#include "affinitytest.h"

#include "profiler/affinity/threadaffinityexemplartooltips.h"

#include <QtTest>

namespace {

// A child of parent, kind 0 normal, 1 memory, 2 I/O; depth one below it.
NodeCpuTopology *add(NodeCpuTopology *parent, int kind, int type, const QString &name = QString(),
                     const QString &detail = QString(), quint32 index = 0)
{
    auto *child = new NodeCpuTopology(kind, type, index, index, parent->depth() + 1, name, detail,
                                      QString());
    // The parent takes ownership of the child. The returned raw pointer is for hanging further
    // nodes below it and is valid only as long as the tree lives.
    parent->addChild(child);
    return child;
}

std::unique_ptr<NodeCpuTopology> machine()
{
    // The root has kind -1, which is none of the three child kinds, and depth 0, from which add
    // counts up.
    return std::make_unique<NodeCpuTopology>(-1, 0, 0, 0, 0, QStringLiteral("Machine"), QString(),
                                             QString());
}

QString line(const QString &tag, int level, const QString &text)
{
    // The text goes in last. Were it inserted earlier, a "%2" inside it, as the last test uses,
    // would be taken for a placeholder by the next arg call. Each level indents by 10 pixels, so
    // level 2 gives a margin of 20px.
    return QStringLiteral("<%1 style='-qt-block-indent:0; margin-left:%2px;'>%3</%1>")
        .arg(tag)
        .arg(10 * level)
        .arg(text);
}

QString li(int level, const QString &text)
{
    return line(QStringLiteral("li"), level, text);
}

const QString ul = QStringLiteral("<ul style='-qt-list-indent:0'>");
const QString endUl = QStringLiteral("</ul>");
const QString ioNote = QStringLiteral("<p><i>Note: IO layout differs between exemplars.</i></p>");

// A machine with a bridge, a PCI device below it and a storage device below
// that, named as given.
std::unique_ptr<NodeCpuTopology> withDevice(const QString &device, int cores = 2)
{
    // The core count changes only the processor part of the tree, so a test can vary it while the
    // I/O part stays the same.
    auto root = cpuTopologyFromText(QStringLiteral("core:%1 pu:1").arg(cores));
    NodeCpuTopology *bridge = add(root.get(), 2, 14);
    NodeCpuTopology *pci = add(bridge, 2, 15, QString(), QStringLiteral("1000:0079"));
    // The device text serves as both name and detail.
    add(pci, 2, 16, device, device);
    return root;
}

} // namespace

// The hardware summaries of exemplar nodes.
class TestThreadAffinityExemplarTooltips : public QObject
{
    Q_OBJECT

private slots:
    void twoPackagesOfEightCores();
    void labels_data();
    void labels();
    void siblingsGroup();
    void ioDevices_data();
    void ioDevices();
    void differingLinesAreBold();
    void ioLayoutsDiffer();
    void addedTwice();
    void unknownOrMissing();
    void textFromTheDataShowsAsWritten();
};

void TestThreadAffinityExemplarTooltips::twoPackagesOfEightCores()
{
    ThreadAffinityExemplar exemplar;
    const auto topology = cpuTopologyFromText(QStringLiteral("pack:2 core:8 pu:1"));
    ThreadAffinityExemplarTooltips tooltips;
    tooltips.addExemplar(&exemplar, topology.get());
    // Alike siblings share one line with a count, and a single child gets no count. Each level
    // opens its list after the parent's line and closes it after its children, so three lists
    // opened here need three closings at the end.
    const QStringList expected {line("b", 0, "Machine"),
                                ul,
                                li(1, "Package x2"),
                                ul,
                                li(2, "Core x8"),
                                ul,
                                li(3, "PU"),
                                endUl,
                                endUl,
                                endUl};
    QCOMPARE(tooltips.htmlSummary(&exemplar), expected.join('\n'));
    QVERIFY(!tooltips.ioNodesDiffer());
}

void TestThreadAffinityExemplarTooltips::labels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("label");
    // A name given to the node takes the place of the type name, and a detail follows after a
    // colon.
    QTest::newRow("type name") << ""
                               << "" << 13 << "NUMANode";
    QTest::newRow("type name and detail") << ""
                                          << "X" << 13 << "NUMANode: X";
    QTest::newRow("display name") << "Socket A"
                                  << "" << 1 << "Socket A";
    QTest::newRow("display name and detail") << "Socket A"
                                             << "64GB" << 1 << "Socket A: 64GB";
    // A type without a known name gives an empty label, but the line itself is still written.
    QTest::newRow("unknown type") << ""
                                  << "" << 99 << "";
}

void TestThreadAffinityExemplarTooltips::labels()
{
    QFETCH(QString, name);
    QFETCH(QString, detail);
    QFETCH(int, type);
    QFETCH(QString, label);
    auto root = machine();
    // Type 13, the NUMA node, is added as a memory child and the other types as normal children,
    // so the rows cover both lists of children.
    add(root.get(), type == 13 ? 1 : 0, type, name, detail);
    ThreadAffinityExemplarTooltips tooltips;
    QCOMPARE(tooltips.constructSummary(root.get(), 0, 0),
             (QStringList {line("b", 0, "Machine"), ul, li(1, label), endUl}));
}

void TestThreadAffinityExemplarTooltips::siblingsGroup()
{
    auto root = machine();
    // The two packages differ in name and index but have the same shape, which is what makes them
    // alike for grouping.
    for (quint32 i = 0; i < 2; ++i)
        add(add(root.get(), 0, 1, QStringLiteral("P%1").arg(i), QString(), i), 0, 3, QString(),
            QString(), i);
    // The detail alone sets this package apart from the first two.
    add(add(root.get(), 0, 1, QString(), QStringLiteral("X"), 2), 0, 3, QString(), QString(), 2);
    // This package has no detail, but its two processing units against one elsewhere keep it
    // separate: what lies below a node is part of the comparison.
    NodeCpuTopology *deeper = add(root.get(), 0, 1, QString(), QString(), 3);
    add(deeper, 0, 3);
    add(deeper, 0, 3);
    ThreadAffinityExemplarTooltips tooltips;
    QCOMPARE(tooltips.nonIndexHash(root->children(0).at(0).get(), 0),
             tooltips.nonIndexHash(root->children(0).at(1).get(), 0));
    const QStringList lines = tooltips.constructSummary(root.get(), 0, 0);
    // The last of the alike pair stands for both; the others are apart.
    QVERIFY(lines.contains(li(1, "P1 x2")));
    QVERIFY(!lines.contains(li(1, "P0 x2")));
    QVERIFY(lines.contains(li(1, "Package: X")));
    QVERIFY(lines.contains(li(1, "Package")));
    QVERIFY(lines.contains(li(2, "PU x2")));
    // One plain PU line stands under the grouped pair and one under the package with the detail;
    // the fourth package has the line with the count.
    QCOMPARE(lines.count(li(2, "PU")), 2);
    // Machine line and list start make 2, three groups of package, list start, PU and list end
    // make 12, and the final list end makes 15.
    QCOMPARE(lines.size(), 2 + 3 * 4 + 1);
}

void TestThreadAffinityExemplarTooltips::ioDevices_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QStringList>("ioLines");
    // For a disk nothing is expected below the machine, not even the bridge or empty lists.
    QTest::newRow("a disk under a bridge") << "sda" << QStringList {};
    QTest::newRow("a GPU co-processor under a bridge")
        << "GPU - CoProc opencl0"
        << QStringList {ul,    ul,    ul,   li(1, "GPU - CoProc opencl0: GPU - CoProc opencl0"),
                        endUl, endUl, endUl};
    QTest::newRow("the name is matched case-sensitively")
        << "gpu - coproc opencl0" << QStringList {};
}

void TestThreadAffinityExemplarTooltips::ioDevices()
{
    QFETCH(QString, device);
    QFETCH(QStringList, ioLines);
    auto root = machine();
    NodeCpuTopology *bridge = add(root.get(), 2, 14);
    add(add(bridge, 2, 15), 2, 16, device, device);
    ThreadAffinityExemplarTooltips tooltips;
    QCOMPARE(tooltips.constructSummary(root.get(), 0, 0),
             QStringList {line("b", 0, "Machine")} + ioLines);
    // The bridge is ignored in every row, also where the co-processor below it is shown, so
    // ignoring a node does not cut off its children.
    QVERIFY(tooltips.ignoreNode(bridge));
    QVERIFY(!tooltips.ignoreNode(root.get()));
}

void TestThreadAffinityExemplarTooltips::differingLinesAreBold()
{
    // Default-made exemplars have equal content, so only their addresses tell them apart in the
    // calls below.
    ThreadAffinityExemplar two, three, alone;
    const auto twoCores = cpuTopologyFromText(QStringLiteral("core:2 pu:1"));
    const auto threeCores = cpuTopologyFromText(QStringLiteral("core:3 pu:1"));
    ThreadAffinityExemplarTooltips single;
    single.addExemplar(&alone, twoCores.get());
    // With one exemplar there is nothing to differ from. The search text cannot hit the machine
    // line, whose own bold tag carries a style attribute and so does not close right after the b.
    QVERIFY(!single.htmlSummary(&alone).contains("<b><"));

    ThreadAffinityExemplarTooltips tooltips;
    tooltips.addExemplar(&two, twoCores.get());
    tooltips.addExemplar(&three, threeCores.get());
    // Only the core line differs, x3 against x2. The machine and PU lines are the same in both
    // trees and stay plain.
    const QStringList expected {line("b", 0, "Machine"),
                                ul,
                                "<b>" + li(1, "Core x3") + "</b>",
                                ul,
                                li(2, "PU"),
                                endUl,
                                endUl};
    QCOMPARE(tooltips.htmlSummary(&three), expected.join('\n'));
    QVERIFY(tooltips.htmlSummary(&two).contains("<b>" + li(1, "Core x2") + "</b>"));
    // Neither tree has I/O nodes, so a difference in cores does not bring up the note.
    QVERIFY(!tooltips.htmlSummary(&two).contains(ioNote));
}

void TestThreadAffinityExemplarTooltips::ioLayoutsDiffer()
{
    ThreadAffinityExemplar first, second;
    const auto sda = withDevice(QStringLiteral("sda"));
    const auto sdb = withDevice(QStringLiteral("sdb"));
    ThreadAffinityExemplarTooltips tooltips;
    tooltips.addExemplar(&first, sda.get());
    tooltips.addExemplar(&second, sdb.get());
    QVERIFY(tooltips.ioNodesDiffer());
    const QString a = tooltips.htmlSummary(&first);
    const QString b = tooltips.htmlSummary(&second);
    // Disks get no line of their own, so sda and sdb lead to identical text and the note at the
    // end is the only sign of the difference.
    QCOMPARE(a, b);
    QVERIFY(!a.contains("<b><"));
    QVERIFY(a.endsWith('\n' + ioNote));

    // Equal devices in any order cancel out: the layouts agree.
    ThreadAffinityExemplarTooltips same;
    // Three cores against two, but the same disk: a difference outside the I/O part must not count
    // as an I/O difference.
    const auto sdaAgain = withDevice(QStringLiteral("sda"), 3);
    same.addExemplar(&first, sda.get());
    same.addExemplar(&second, sdaAgain.get());
    QVERIFY(!same.ioNodesDiffer());
    QVERIFY(!same.htmlSummary(&first).contains(ioNote));
}

void TestThreadAffinityExemplarTooltips::addedTwice()
{
    ThreadAffinityExemplar exemplar;
    const auto sda = withDevice(QStringLiteral("sda"), 2);
    const auto sdb = withDevice(QStringLiteral("sdb"), 3);
    ThreadAffinityExemplarTooltips tooltips;
    tooltips.addExemplar(&exemplar, sda.get());
    QVERIFY(tooltips.htmlSummary(&exemplar).contains(li(1, "Core x2")));
    // Adding the same exemplar again replaces its summary, so the core line changes from x2 to x3.
    tooltips.addExemplar(&exemplar, sdb.get());
    const QString summary = tooltips.htmlSummary(&exemplar);
    QVERIFY(summary.contains(li(1, "Core x3")));
    // There is still only one exemplar, so the replaced lines are not compared with the new ones.
    QVERIFY(!summary.contains("<b><"));
    // A second hash was recorded.
    QVERIFY(tooltips.ioNodesDiffer());
    // The I/O layout of the first topology still counts after its summary was replaced, so the
    // note shows even though only one exemplar is known.
    QVERIFY(summary.endsWith(ioNote));
}

void TestThreadAffinityExemplarTooltips::unknownOrMissing()
{
    ThreadAffinityExemplar added, never, noTopology;
    const auto sda = withDevice(QStringLiteral("sda"));
    const auto sdb = withDevice(QStringLiteral("sdb"));
    ThreadAffinityExemplarTooltips tooltips;
    tooltips.addExemplar(&added, sda.get());
    tooltips.addExemplar(&noTopology, nullptr);
    // An exemplar that was never added and one added without a topology both give an empty string.
    QVERIFY(tooltips.htmlSummary(&never).isEmpty());
    QVERIFY(tooltips.htmlSummary(&noTopology).isEmpty());
    // The node without topology neither sets lines apart nor counts as
    // another I/O layout.
    QVERIFY(!tooltips.ioNodesDiffer());
    QVERIFY(!tooltips.htmlSummary(&added).contains("<b><"));
    // Adding a second layout changes the result for an exemplar added earlier, so a summary
    // fetched before this call would lack the note.
    tooltips.addExemplar(&never, sdb.get());
    QVERIFY(tooltips.htmlSummary(&added).endsWith(ioNote));
    // The note is not attached to an empty summary.
    QVERIFY(tooltips.htmlSummary(&noTopology).isEmpty());
}

void TestThreadAffinityExemplarTooltips::textFromTheDataShowsAsWritten()
{
    ThreadAffinityExemplar exemplar;
    auto root = machine();
    // Name and detail hold markup and a "%2", which would break the output if they were inserted
    // as HTML or passed through a later arg call.
    add(root.get(), 0, 1, QStringLiteral("<b>x"),
        QStringLiteral("<a href=\"#taa_select_pus#1\">%2</a>"));
    ThreadAffinityExemplarTooltips tooltips;
    tooltips.addExemplar(&exemplar, root.get());
    // Angle brackets come out as entities, while the double quotes and the "%2" stay as they were.
    QVERIFY(tooltips.htmlSummary(&exemplar).contains(
        li(1, "&lt;b&gt;x: &lt;a href=\"#taa_select_pus#1\"&gt;%2&lt;/a&gt;")));
}

// Summaries are compared as plain strings and never rendered, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestThreadAffinityExemplarTooltips)
#include "tst_threadaffinityexemplartooltips.moc"
