/*
 * Checks the table that maps a hash to a footprint, an ordered list of labels, through hashing,
 * lookup, merging and XML. Tests fill a table with hashForFootprint(), which returns the hash and
 * stores the footprint, and then look it up or send it through toXml() and fromXml(). Reading
 * takes the hash from the XML attribute, so the read tests can use short made-up hashes. Malformed
 * input is checked for its exact message and for how many entries remain.
 */
#include "profiler/samples/footprintshashtable.h"

#include <QtTest>

namespace {

QString toXml(const FootprintsHashTable &table)
{
    QString xml;
    QXmlStreamWriter writer(&xml);
    table.writeXml(writer);
    return xml;
}

// Moves to the root element first, since readXml() expects the reader to stand on a start element.
// Without any root it returns false and leaves the error text untouched.
bool fromXml(const QString &xml, FootprintsHashTable *table, QString *error)
{
    QXmlStreamReader reader(xml);
    if (!reader.readNextStartElement())
        return false;
    return table->readXml(reader, error);
}

} // namespace

class tst_FootprintsHashTable : public QObject
{
    Q_OBJECT

private slots:
    void hashing();
    void sharedHashKeepsFirst();
    void roundTrip();
    void nestedLabels();
    void merge();
    void lookups();
    void read_data();
    void read();
    void deepNesting();
};

void tst_FootprintsHashTable::hashing()
{
    FootprintsHashTable table;
    // Fixed values pin the hash function. Hashes are written into the XML, so a different function
    // would no longer agree with tables that were saved earlier.
    QCOMPARE(table.hashForFootprint({}), Q_UINT64_C(0x9ae16a3b2f90404f));
    QCOMPARE(table.hashForFootprint({"te", "st"}), Q_UINT64_C(0xf5b107bb17b4a9b2));
    const quint64 h = table.hashForFootprint({"solver", "halo"});
    QCOMPARE(table.hashForFootprint({"solver", "halo"}), h);
    // Four calls but three entries: hashing the same footprint again returns the same hash and
    // adds nothing.
    QCOMPARE(table.size(), 3);
}

void tst_FootprintsHashTable::sharedHashKeepsFirst()
{
    FootprintsHashTable table;
    const quint64 h = table.hashForFootprint({"ab", "c"});
    // The boundaries between labels do not enter the hash: both lists join to "abc" and so share
    // one. The first footprint stored stays, and the later one is not kept.
    QCOMPARE(table.hashForFootprint({"a", "bc"}), h);
    QCOMPARE(table.size(), 1);
    QCOMPARE(table.footprintFromHash(h), QStringList({"ab", "c"}));
}

void tst_FootprintsHashTable::roundTrip()
{
    FootprintsHashTable table;
    table.hashForFootprint({"x", "y", "z"});
    // The empty footprint is a real entry and has to survive the trip. The table comparison is
    // what proves it, because looking up an unknown hash gives an empty list too.
    table.hashForFootprint({});
    table.hashForFootprint({QStringLiteral("a \"quoted\" <label> & more")});
    FootprintsHashTable back;
    QString error;
    QVERIFY(fromXml(toXml(table), &back, &error));
    QCOMPARE(back, table);
    QVERIFY(back.footprintFromHash(Q_UINT64_C(0x9ae16a3b2f90404f)).isEmpty());
}

void tst_FootprintsHashTable::nestedLabels()
{
    FootprintsHashTable table;
    const quint64 h = table.hashForFootprint({"x", "y", "z"});
    // Labels are nested, not listed side by side: the first is outermost and each next one sits
    // inside it. The hash is written in hexadecimal without padding, and the inner num_entries is
    // the number of labels, here 3.
    QCOMPARE(
        toXml(table),
        QStringLiteral("<footprints_hash_table num_entries=\"1\">"
                       "<footprint_hash_entry hash=\"%1\" num_entries=\"3\">"
                       "<label name=\"x\"><label name=\"y\"><label name=\"z\"/></label></label>"
                       "</footprint_hash_entry></footprints_hash_table>")
            .arg(h, 0, 16));
}

void tst_FootprintsHashTable::merge()
{
    FootprintsHashTable a;
    const quint64 h = a.hashForFootprint({"ab", "c"});
    FootprintsHashTable b;
    // Has the same hash as the footprint in a, so the merge must keep a's own labels. Only "q" is
    // new, which makes the size 2 and not 3.
    b.hashForFootprint({"a", "bc"});
    const quint64 other = b.hashForFootprint({"q"});
    a.merge(b);
    QCOMPARE(a.size(), 2);
    QCOMPARE(a.footprintFromHash(h), QStringList({"ab", "c"}));
    QCOMPARE(a.footprintFromHash(other), QStringList {"q"});
    FootprintsHashTable empty;
    empty.merge(a);
    QCOMPARE(empty, a);
}

void tst_FootprintsHashTable::lookups()
{
    FootprintsHashTable table;
    table.hashForFootprint({"x", "y"});
    table.hashForFootprint({"y", "z"});
    // Counts distinct labels: x, y, y, z gives 3.
    QCOMPARE(table.numberOfAttributesUsed(), 3);
    // A lookup is not read-only. The unknown hash 42 gets an empty entry, so the size goes from 2
    // to 3 and the iteration below visits three entries.
    QVERIFY(table.footprintFromHash(42).isEmpty());
    QCOMPARE(table.size(), 3);
    int visited = 0;
    for (auto it = table.constBegin(); it != table.constEnd(); ++it)
        ++visited;
    QCOMPARE(visited, 3);
}

void tst_FootprintsHashTable::read_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("size");

    const QString entry
        = QStringLiteral("<footprint_hash_entry hash=\"ff\" num_entries=\"1\"><label name=\"a\"/>"
                         "</footprint_hash_entry>");
    // The count decides how many entries are read. The second read meets the closing tag of the
    // table, which is why the message names that element; the entry already read stays, so the
    // size is 1.
    QTest::newRow("more entries said than held")
        << "<footprints_hash_table num_entries=\"2\">" + entry + "</footprints_hash_table>" << false
        << "Not in a footprint XML element: \"footprints_hash_table\"" << 1;
    // The count is only a claim made by the input. Reading must fail at the first missing entry,
    // whatever number was announced.
    QTest::newRow("huge count")
        << "<footprints_hash_table num_entries=\"2147483647\"></footprints_hash_table>" << false
        << "Not in a footprint XML element: \"footprints_hash_table\"" << 0;
    // A count past the int range reads as no count; the content is skipped.
    QTest::newRow("count of 2^31")
        << "<footprints_hash_table num_entries=\"2147483648\">" + entry + "</footprints_hash_table>"
        << true << QString() << 0;
    QTest::newRow("entries beyond the count are skipped")
        << "<footprints_hash_table num_entries=\"1\">" + entry
            + "<footprint_hash_entry hash=\"1\" num_entries=\"0\"/></footprints_hash_table>"
        << true << QString() << 1;
    QTest::newRow("wrong element")
        << "<footprints num_entries=\"0\"/>" << false
        << "Not in a footprints hash table XML element: \"footprints\"" << 0;
    QTest::newRow("wrong entry")
        << "<footprints_hash_table num_entries=\"1\"><entry/></footprints_hash_table>" << false
        << "Not in a footprint XML element: \"entry\"" << 0;
    // The second label has to lie inside the first. After "a" the reader meets its closing tag
    // instead, so the message names "label", and the incomplete entry is not stored.
    QTest::newRow("labels not nested")
        << "<footprints_hash_table num_entries=\"1\"><footprint_hash_entry hash=\"1\" "
           "num_entries=\"2\">"
           "<label name=\"a\"/><label name=\"b\"/></footprint_hash_entry></footprints_hash_table>"
        << false << "Not in a footprint label XML element: \"label\"" << 0;
    // Missing hash and num_entries attributes are tolerated: the entry is stored without labels
    // and reading succeeds.
    QTest::newRow("missing attributes")
        << "<footprints_hash_table num_entries=\"1\"><footprint_hash_entry/>"
           "</footprints_hash_table>"
        << true << QString() << 1;
    QTest::newRow("cut short")
        << "<footprints_hash_table num_entries=\"1\"><footprint_hash_entry hash=\"1\" "
           "num_entries=\"1\"><label name=\"a\">"
        << false << "failed to read 'label' end element" << 0;
}

void tst_FootprintsHashTable::read()
{
    QFETCH(QString, xml);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QFETCH(int, size);
    FootprintsHashTable table;
    QString text;
    QCOMPARE(fromXml(xml, &table, &text), ok);
    // The text is compared whole, so successful rows also require that no message was written.
    QCOMPARE(text, error);
    QCOMPARE(table.size(), size);
}

void tst_FootprintsHashTable::deepNesting()
{
    // Nesting is as deep as the footprint is long. Code that called itself once per label would
    // need 100000 stack frames here, so reading and writing should stay iterative.
    const int depth = 100000;
    QString xml = QStringLiteral("<footprints_hash_table num_entries=\"1\">"
                                 "<footprint_hash_entry hash=\"7\" num_entries=\"%1\">")
                      .arg(depth);
    for (int i = 0; i < depth; ++i)
        xml += QStringLiteral("<label name=\"l%1\">").arg(i);
    for (int i = 0; i < depth; ++i)
        xml += QStringLiteral("</label>");
    xml += QStringLiteral("</footprint_hash_entry></footprints_hash_table>");
    FootprintsHashTable table;
    QString error;
    QVERIFY2(fromXml(xml, &table, &error), qPrintable(error));
    const QStringList footprint = table.footprintFromHash(7);
    QCOMPARE(footprint.size(), depth);
    // Labels are numbered from 0, so the innermost of 100000 is l99999; finding it last shows that
    // the order runs from outside to inside.
    QCOMPARE(footprint.last(), QStringLiteral("l99999"));
    // Written back, it reads the same.
    FootprintsHashTable back;
    QVERIFY(fromXml(toXml(table), &back, &error));
    QCOMPARE(back, table);
}

QTEST_APPLESS_MAIN(tst_FootprintsHashTable)
#include "tst_footprintshashtable.moc"
