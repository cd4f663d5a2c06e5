/*
 * Checks how a tree of NodeCpuTopology objects is built, written to XML, read back, cloned and
 * summed up. Most cases start either from the tree that machine() builds or from a short XML text
 * passed to readTopology(), and written() turns a tree back into text so that whole trees can be
 * compared as strings. A child's type picks the list of its parent it is kept in, while its object
 * type is what the counts and the highest indexes go by; the tests keep these two numbers apart.
 */
#include "debugger/values/nestinglimit.h"
#include "debugger/values/nodecputopology.h"

#include <QtTest>

#include <memory>

namespace {

// The topology is returned after a failed read too, so callers must look at ok before they rely on
// its content.
std::unique_ptr<NodeCpuTopology> readTopology(const QString &text, QString *error, bool *ok)
{
    QXmlStreamReader reader(text);
    // Moves the reader onto the root element, because readXml() expects to start on the object's
    // own start element and not before it.
    reader.readNextStartElement();
    std::unique_ptr<NodeCpuTopology> topology(new NodeCpuTopology);
    *ok = topology->readXml(reader, error);
    return topology;
}

QString written(const NodeCpuTopology &topology)
{
    QString text;
    QXmlStreamWriter writer(&text);
    topology.writeXml(writer);
    return text;
}

// The OS index is the logical index plus 100, so a mix-up of the two shows at once: index 3 gives
// OS index 103. The caller passes the raw pointer on to addChild().
NodeCpuTopology *object(int childType, int type, quint32 index)
{
    return new NodeCpuTopology(childType, type, index, index + 100, 1, QStringLiteral("n"),
                               QString(), QString());
}

// A machine with two cores of two logical cores each.
std::unique_ptr<NodeCpuTopology> machine()
{
    std::unique_ptr<NodeCpuTopology> root(new NodeCpuTopology(
        -1, 0, 0, 0, 0, QStringLiteral("Machine"), QStringLiteral("d"), QStringLiteral("x")));
    for (quint32 core = 0; core < 2; ++core) {
        NodeCpuTopology *c = object(0, 2, core);
        // Logical indexes run on across the cores: core 0 gets 0 and 1, core 1 gets 2 and 3.
        for (quint32 pu = 0; pu < 2; ++pu)
            c->addChild(object(0, 3, core * 2 + pu));
        root->addChild(c);
    }
    root->addChild(object(2, 13, 0)); // a NUMA node in list 2
    // The keys are given out of order on purpose: the map sorts them, and roundTrip() expects 1
    // before 3 in the written text.
    root->setHwlocMapping({{3, 30}, {1, 10}});
    return root;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name without the suffix, which then runs once per row, so the two must be renamed
// together.
class TestNodeCpuTopology : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void roundTrip();
    void mappingAttributes_data();
    void mappingAttributes();
    void missingAttributesReadAsZero();
    void refused_data();
    void refused();
    void unknownChildTypeDropped();
    void foreignElementsSteppedInto();
    void addChildWithParent();
    void copy();
    void counts();
    void maxIndexes_data();
    void maxIndexes();
    void nestingLimit_data();
    void nestingLimit();
};

void TestNodeCpuTopology::defaults()
{
    const NodeCpuTopology topology;
    QCOMPARE(topology.childType(), -1);
    QCOMPARE(topology.objectType(), -1);
    // 4294967295 is the highest quint32, the value -1 turns into when stored unsigned; it marks an
    // index that was not set.
    QCOMPARE(topology.logicalIndex(), 4294967295u);
    QCOMPARE(topology.osIndex(), 4294967295u);
    QCOMPARE(topology.depth(), -1);
    QVERIFY(topology.displayName().isNull());
    QVERIFY(!topology.parent());
    QVERIFY(topology.hwlocMapping().isEmpty());
}

void TestNodeCpuTopology::roundTrip()
{
    const auto root = machine();
    const QString text = written(*root);
    QVERIFY(text.contains(QLatin1String("mapping_indices=\"1,3\" mapping_values=\"10,30\"")));
    QString error;
    bool ok = false;
    const auto read = readTopology(text, &error, &ok);
    QVERIFY2(ok, qPrintable(error));
    // Writing the read tree again must give the same text, which covers the written attributes
    // without naming them. The checks below add what text can't show, such as the parent pointers.
    QCOMPARE(written(*read), text);
    QCOMPARE(read->children(0).size(), size_t(2));
    QCOMPARE(read->children(2).size(), size_t(1));
    QCOMPARE(read->children(0).at(1)->parent(), read.get());
    QCOMPARE(read->children(0).at(1)->children(0).at(1)->logicalIndex(), 3u);
    QCOMPARE(read->displayName(), QStringLiteral("Machine"));
    QCOMPARE(read->data(), QStringLiteral("x"));
}

// Indices and values are paired by place. A missing or unreadable number counts as 0, surplus
// values are dropped, and empty attributes give no entry at all, although splitting an empty
// string yields one empty piece.
void TestNodeCpuTopology::mappingAttributes_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("mapping");
    QTest::newRow("empty") << "mapping_indices=\"\" mapping_values=\"\""
                           << "";
    QTest::newRow("missing") << ""
                             << "";
    QTest::newRow("fewer values") << "mapping_indices=\"1,2\" mapping_values=\"7\""
                                  << "1:7 2:0";
    QTest::newRow("more values") << "mapping_indices=\"4\" mapping_values=\"1,2,3\""
                                 << "4:1";
    QTest::newRow("later key wins") << "mapping_indices=\"5,5\" mapping_values=\"1,2\""
                                    << "5:2";
    QTest::newRow("bad numbers") << "mapping_indices=\"x,3\" mapping_values=\"9,y\""
                                 << "0:9 3:0";
}

void TestNodeCpuTopology::mappingAttributes()
{
    QFETCH(QString, attributes);
    QFETCH(QString, mapping);
    QString error;
    bool ok = false;
    const auto read = readTopology(QStringLiteral("<object %1/>").arg(attributes), &error, &ok);
    QVERIFY(ok);
    QStringList items;
    // QMap iterates in key order, so the joined text doesn't depend on the order of the
    // attributes' numbers.
    for (auto it = read->hwlocMapping().cbegin(); it != read->hwlocMapping().cend(); ++it)
        items.append(QStringLiteral("%1:%2").arg(it.key()).arg(it.value()));
    QCOMPARE(items.join(QLatin1Char(' ')), mapping);
}

// Reading overwrites the defaults: an attribute that is absent or not a number, like the depth
// here, ends as 0 and not as the -1 of a new object.
void TestNodeCpuTopology::missingAttributesReadAsZero()
{
    QString error;
    bool ok = false;
    const auto read = readTopology(QStringLiteral("<object depth=\"deep\"/>"), &error, &ok);
    QVERIFY(ok);
    QCOMPARE(read->childType(), 0);
    QCOMPARE(read->objectType(), 0);
    QCOMPARE(read->logicalIndex(), 0u);
    QCOMPARE(read->osIndex(), 0u);
    QCOMPARE(read->depth(), 0);
    QVERIFY(read->displayName().isEmpty());
}

void TestNodeCpuTopology::refused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("node") << "<node/>"
                          << "Unexpected element node in NodeCpuTopology, was expecting object";
    QTest::newRow("cut short") << "<object><object child_type=\"0\">"
                               << "Premature end of document.";
}

void TestNodeCpuTopology::refused()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    QString message;
    // Starts as true so that the false checked below must come from the read.
    bool ok = true;
    readTopology(text, &message, &ok);
    QVERIFY(!ok);
    QCOMPARE(message, error);
}

// A child type outside the lists 0 to 3 costs that child but not the read: of the types -1, 7 and
// 3 just the last one is kept, and the result is still ok.
void TestNodeCpuTopology::unknownChildTypeDropped()
{
    QString error;
    bool ok = false;
    const auto read = readTopology(
        QStringLiteral("<object><object child_type=\"-1\"/><object child_type=\"7\"/>"
                       "<object child_type=\"3\"/></object>"),
        &error, &ok);
    QVERIFY(ok);
    for (int list = 0; list < 3; ++list)
        QVERIFY(read->children(list).empty());
    QCOMPARE(read->children(3).size(), size_t(1));
}

// An element that isn't an object is no barrier: the object inside group becomes a direct child of
// the outer object, in list 1.
void TestNodeCpuTopology::foreignElementsSteppedInto()
{
    QString error;
    QXmlStreamReader reader(
        QStringLiteral("<data><object><info/><group><object child_type=\"1\"/></group>"
                       "<object child_type=\"0\"/></object><after/></data>"));
    reader.readNextStartElement();
    reader.readNextStartElement();
    NodeCpuTopology topology;
    QVERIFY(topology.readXml(reader, &error));
    QCOMPARE(topology.children(0).size(), size_t(1));
    QCOMPARE(topology.children(1).size(), size_t(1));
    // The reader ends on the object's own end element.
    QVERIFY(reader.isEndElement());
    QCOMPARE(reader.name().toString(), QStringLiteral("object"));
    QVERIFY(reader.readNextStartElement());
    QCOMPARE(reader.name().toString(), QStringLiteral("after"));
}

void TestNodeCpuTopology::addChildWithParent()
{
    auto first = machine();
    auto second = machine();
    NodeCpuTopology *core = first->children(0).at(0).get();
    const QString before = written(*first) + written(*second);
    // The core already belongs to the first tree. Taking it into a second one would give it two
    // parents, so addChild() refuses and must leave both trees as they were.
    QVERIFY(!second->addChild(core));
    QCOMPARE(written(*first) + written(*second), before);
    QCOMPARE(core->parent(), first.get());
}

void TestNodeCpuTopology::copy()
{
    auto root = machine();
    const auto copied = root->children(0).at(0)->clone();
    QVERIFY(!copied->parent());
    QCOMPARE(written(*copied), written(*root->children(0).at(0)));
    QCOMPARE(copied->children(0).at(0)->parent(), copied.get());
    // Destroys the original, so the count below works only if the clone has its own children: one
    // core and two logical cores.
    root.reset();
    QCOMPARE(copied->objectCounts(), (QMap<int, int> {{2, 1}, {3, 2}}));
}

void TestNodeCpuTopology::counts()
{
    // The object itself is counted along with all its descendants: one machine, two cores, four
    // logical cores and one NUMA node.
    QCOMPARE(machine()->objectCounts(), (QMap<int, int> {{0, 1}, {2, 2}, {3, 4}, {13, 1}}));
}

void TestNodeCpuTopology::maxIndexes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<uint>("os");
    QTest::addColumn<uint>("logical");
    QTest::newRow("logical cores") << 3 << 103u << 3u;
    QTest::newRow("cores") << 2 << 101u << 1u;
    QTest::newRow("absent type") << 19 << 0u << 0u;
}

void TestNodeCpuTopology::maxIndexes()
{
    QFETCH(int, type);
    QFETCH(uint, os);
    QFETCH(uint, logical);
    // 77 occurs nowhere in the tree, so the row with the absent type proves that maxIndex() writes
    // 0 instead of leaving its arguments alone.
    quint32 maxOs = 77;
    quint32 maxLogical = 77;
    machine()->maxIndex(maxOs, maxLogical, type);
    QCOMPARE(maxOs, os);
    QCOMPARE(maxLogical, logical);
}

void TestNodeCpuTopology::nestingLimit_data()
{
    QTest::addColumn<int>("levels");
    QTest::addColumn<bool>("ok");
    QTest::newRow("at the limit") << maxTreeNesting << true;
    QTest::newRow("beyond the limit") << maxTreeNesting + 1 << false;
    QTest::newRow("far beyond the limit") << 200000 << false;
}

void TestNodeCpuTopology::nestingLimit()
{
    QFETCH(int, levels);
    QFETCH(bool, ok);
    const QString open = QStringLiteral("<object child_type=\"0\">");
    const QString close = QStringLiteral("</object>");
    QString text;
    // The last row needs 200000 times 32 characters, so the space is taken once instead of growing
    // step by step.
    text.reserve(levels * (open.size() + close.size()));
    for (int i = 0; i < levels; ++i)
        text += open;
    for (int i = 0; i < levels; ++i)
        text += close;
    QString error;
    // Starts as the opposite of the expected result, so the comparison fails if the read doesn't
    // set it.
    bool read = !ok;
    const auto topology = readTopology(text, &error, &read);
    QCOMPARE(read, ok);
    if (!ok)
        QVERIFY(error.contains(QString::number(maxTreeNesting)));
    else
        QCOMPARE(topology->objectCounts().value(0), levels);
}

QTEST_GUILESS_MAIN(TestNodeCpuTopology)
#include "tst_nodecputopology.moc"
