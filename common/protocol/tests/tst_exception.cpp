/*
 * Checks ExceptionBase and Exception in memory, as XML, as a QDataStream and when thrown by
 * pointer. Some tests build an object, send it through one of these forms and compare getters;
 * others start from handwritten XML or stream bytes, which fixes the accepted format itself and
 * not only the agreement of writer and reader. Table-driven tests get their rows from the method
 * of the same name ending in _data, which Qt Test runs first.
 */
#include "common/protocol/exception.h"

#include <QDataStream>
#include <QDomDocument>
#include <QtTest>

namespace {

// The exception's own XML with the envelope of the response base.
QString exceptionText(const QString &parameters)
{
    return QStringLiteral("<response name=\"exception\">%1</response>").arg(parameters);
}

// The items stand in the reverse of their index order, so a reader that followed document order
// would give second, first and fail the rows that use this text.
const QString messagesParameter = QStringLiteral(
        "<parameter name=\"messages\" type=\"QStringList\">"
        "<item index=\"1\" type=\"QString\">second</item>"
        "<item index=\"0\" type=\"QString\">first</item></parameter>");
const QString traceParameter = QStringLiteral("<parameter name=\"trace\" type=\"QString\">1, 2</parameter>");

} // namespace

// Qt Test runs these slots in the order declared. The class keeps no state, so each test builds
// what it needs and can be run alone.
class TestException : public QObject
{
    Q_OBJECT

private slots:
    void makeTrace_data();
    void makeTrace();
    void wrapping();
    void noLocationWithoutFileOrLine();
    void locationKeepsFileNameBytes();
    void removeLastCause();
    void fromDebugger_data();
    void fromDebugger();
    void minimalXml();
    void roundTrip();
    void reading_data();
    void reading();
    void merging();
    void streamForm();
    void streamWithBogusCounts_data();
    void streamWithBogusCounts();
    void throwAndCatchAsBase();
};

void TestException::makeTrace_data()
{
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<QString>("trace");
    QTest::newRow("one") << QList<int>{1234} << "1234";
    // A zero ends the trace and the codes after it are dropped, here the 3. The first code is the
    // exception: the next row shows it written even when it is zero.
    QTest::newRow("stops at zero") << QList<int>{1, 2, 0, 3} << "1, 2";
    QTest::newRow("zero first") << QList<int>{0} << "0";
    QTest::newRow("negative") << QList<int>{-5, 7} << "-5, 7";
}

void TestException::makeTrace()
{
    QFETCH(QList<int>, codes);
    QFETCH(QString, trace);
    QVector<int> c = codes.toVector();
    // makeTrace takes thirteen codes. Growing the vector fills the rest with zeros, so for {1234}
    // the twelve others are zero and the trace ends after the first.
    c.resize(13);
    QCOMPARE(ExceptionBase::makeTrace(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10],
                                      c[11], c[12]),
             trace);
}

void TestException::wrapping()
{
    ExceptionBase cause(100, QStringLiteral("m1"));
    cause.setSource(QStringLiteral("rider"));
    cause.setManualLaunch(true);
    cause.setRunCommandOutput(QStringLiteral("output"));
    const ExceptionBase wrapper(200, QStringLiteral("m2"), &cause, "dir/caf\xc3\xa9.cpp", 12);

    QCOMPARE(wrapper.getTrace(), QStringLiteral("100, 200"));
    QCOMPARE(wrapper.getMessages(), (QStringList{"m1", "m2"}));
    // One location beside two messages: the cause was built without a file and line, so the two
    // lists need not match in length.
    QCOMPARE(wrapper.locations(), QStringList(QString::fromUtf8("dir/caf\xc3\xa9.cpp:12")));
    // The number is the first code in the trace, that of the innermost cause, not the wrapper's
    // own 200.
    QCOMPARE(wrapper.getTraceAsNum(), 100);
    QCOMPARE(wrapper.getSource(), QStringLiteral("rider"));
    QVERIFY(wrapper.isManualLaunch());
    // Unlike the source and the manual launch flag, the command output is not taken over from the
    // cause.
    QVERIFY(wrapper.getRunCommandOutput().isEmpty());
    // The cause stays as it was.
    QCOMPARE(cause.getTrace(), QStringLiteral("100"));
}

void TestException::noLocationWithoutFileOrLine()
{
    QVERIFY(ExceptionBase(1, QStringLiteral("m")).locations().isEmpty());
    QVERIFY(ExceptionBase(1, QStringLiteral("m"), nullptr, "a.cpp", 0).locations().isEmpty());
    QVERIFY(ExceptionBase(1, QStringLiteral("m"), nullptr, nullptr, 5).locations().isEmpty());
}

// A decomposed source file name stays decomposed: it names a different
// file than the composed spelling.
void TestException::locationKeepsFileNameBytes()
{
    const ExceptionBase e(1, QStringLiteral("m"), nullptr, "dir/cafe\xcc\x81.cpp", 7);
#ifdef Q_OS_MACOS
    // On macOS the expected name is the composed one, with e and U+0301 joined into U+00E9;
    // elsewhere both code points stay.
    QCOMPARE(e.locations(), QStringList(QString::fromUtf8("dir/caf\xc3\xa9.cpp:7")));
#else
    QCOMPARE(e.locations(), QStringList(QString::fromUtf8("dir/cafe\xcc\x81.cpp:7")));
#endif
}

void TestException::removeLastCause()
{
    const ExceptionBase cause(100, QStringLiteral("m1"));
    ExceptionBase e(200, QStringLiteral("m2"), &cause);
    e.setSource(QStringLiteral("debugger"));

    ExceptionBase removed(7, QStringLiteral("old"));
    removed.setSource(QStringLiteral("x"));
    // The newest entry, 200 with m2, leaves e and replaces everything the argument held. Its
    // source ends up empty: neither the old x nor e's debugger.
    QVERIFY(e.removeLastCause(&removed));
    QCOMPARE(e.getTrace(), QStringLiteral("100"));
    QCOMPARE(e.getMessages(), QStringList(QStringLiteral("m1")));
    QCOMPARE(removed.getTrace(), QStringLiteral("200"));
    QCOMPARE(removed.getMessages(), QStringList(QStringLiteral("m2")));
    QVERIFY(removed.getSource().isEmpty());

    ExceptionBase last;
    // The last remaining entry is not removed: the call returns false and e keeps it, yet the
    // argument still receives a copy. A loop that unwinds causes must therefore use the entry
    // before it stops on false.
    QVERIFY(!e.removeLastCause(&last));
    QCOMPARE(e.getTrace(), QStringLiteral("100"));
    QCOMPARE(last.getTrace(), QStringLiteral("100"));
    QCOMPARE(last.getMessages(), QStringList(QStringLiteral("m1")));
    QVERIFY(!e.removeLastCause(nullptr));
}

void TestException::fromDebugger_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("expected");
    // The answer depends on the source text, and a null source counts as not from the debugger.
    QTest::newRow("null") << QString() << false;
    QTest::newRow("frontend") << "frontend" << false;
    QTest::newRow("treeserver") << "treeserver" << false;
    QTest::newRow("rider") << "rider" << true;
    QTest::newRow("debugger") << "debugger" << true;
}

void TestException::fromDebugger()
{
    QFETCH(QString, source);
    QFETCH(bool, expected);
    ExceptionBase e;
    e.setSource(source);
    QCOMPARE(e.isFromKIVDebugger(), expected);
}

void TestException::minimalXml()
{
    const Exception e(5, QStringLiteral("boom"));
    // The caller owns the document and deletes it at the end.
    QDomDocument *doc = e.toDoc();
    const QDomElement root = doc->documentElement();
    QStringList names;
    // Collecting every top-level name in document order also proves that unset values, such as
    // location or source, write no parameter at all.
    for (QDomElement p = root.firstChildElement(); !p.isNull(); p = p.nextSiblingElement())
        names.append(p.attribute(QStringLiteral("name")));
    QCOMPARE(names, (QStringList{"messages", "trace"}));
    const QDomElement item = root.firstChildElement().firstChildElement();
    QCOMPARE(item.attribute(QStringLiteral("index")), QStringLiteral("0"));
    QCOMPARE(item.attribute(QStringLiteral("type")), QStringLiteral("QString"));
    QCOMPARE(item.text(), QStringLiteral("boom"));
    delete doc;
}

void TestException::roundTrip()
{
    Exception e(ExceptionBase(2, QStringLiteral("inner"), nullptr, "x.cpp", 3));
    // The markup characters in the message check that the XML writer escapes them and the reader
    // restores them.
    e.addInfo(9, QStringLiteral("outer <&>"), "y.cpp", 4);
    e.setSource(QStringLiteral("rider"));
    e.setRunCommandOutput(QStringLiteral("mpirun: failed"));
    e.setManualLaunch(true);
    e.setNodeId(3);

    Exception read;
    // The copy is compared with e and not with literals, so a change made alike in writer and
    // reader passes here; minimalXml and reading_data hold the fixed text.
    QVERIFY(read.fromString(e.toString()));
    QVERIFY(!read.isNull());
    QCOMPARE(read.getTrace(), e.getTrace());
    QCOMPARE(read.getMessages(), e.getMessages());
    QCOMPARE(read.locations(), e.locations());
    QCOMPARE(read.getSource(), e.getSource());
    QCOMPARE(read.getRunCommandOutput(), e.getRunCommandOutput());
    QVERIFY(read.isManualLaunch());
    QCOMPARE(read.getNodeIds(), e.getNodeIds());
    QCOMPARE(read.getResponseName(), QStringLiteral("exception"));
}

void TestException::reading_data()
{
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("locations");

    QTest::newRow("items by index") << messagesParameter + traceParameter << true
                                    << QStringList{"first", "second"} << QStringList();
    // A missing trace makes reading fail, but the messages are kept, so false does not mean an
    // empty object.
    QTest::newRow("no trace") << messagesParameter << false << QStringList{"first", "second"} << QStringList();
    QTest::newRow("no messages") << traceParameter << false << QStringList() << QStringList();
    QTest::newRow("bad message index")
            << "<parameter name=\"messages\" type=\"QStringList\">"
               "<item index=\"x\">a</item></parameter>" + traceParameter
            << false << QStringList() << QStringList();
    // Locations are read more leniently than messages: the index x counts as 0, which puts a:1
    // before b:2, whereas the same mistake in a message fails the reading.
    QTest::newRow("bad location index counts as 0")
            << messagesParameter + traceParameter
                       + "<parameter name=\"location list\" type=\"QStringList\">"
                         "<item index=\"1\">b:2</item><item index=\"x\">a:1</item></parameter>"
            << true << QStringList{"first", "second"} << QStringList{"a:1", "b:2"};
    // A trace of another type is passed over, so the outcome equals that of having no trace.
    QTest::newRow("wrong type is skipped")
            << messagesParameter + "<parameter name=\"trace\" type=\"int\">5</parameter>" << false
            << QStringList{"first", "second"} << QStringList();
}

void TestException::reading()
{
    QFETCH(QString, parameters);
    QFETCH(bool, ok);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, locations);

    QDomDocument doc;
    QVERIFY(doc.setContent(exceptionText(parameters)));
    Exception e;
    QCOMPARE(e.readData(doc.documentElement()), ok);
    QCOMPARE(e.getMessages(), messages);
    QCOMPARE(e.locations(), locations);
}

void TestException::merging()
{
    Exception a(5, QStringLiteral("m"));
    a.setSource(QStringLiteral("rider"));
    a.setNodeId(3);
    Exception b(5, QStringLiteral("other words"));
    b.setSource(QStringLiteral("rider"));
    b.setNodeId(5);
    // Trace and source agree, so b's node joins a's and 3 becomes 3,5. The differing message does
    // not prevent this, and a keeps its own.
    QVERIFY(a.merge(nullptr, &b));
    QCOMPARE(a.getNodeIds().toPaddedString(0), QStringLiteral("3,5"));
    QCOMPARE(a.getMessages(), QStringList(QStringLiteral("m")));

    Exception c(6, QStringLiteral("m"));
    c.setSource(QStringLiteral("rider"));
    c.setNodeId(7);
    QVERIFY(!a.merge(nullptr, &c));
    Exception d(5, QStringLiteral("m"));
    d.setSource(QStringLiteral("debugger"));
    d.setNodeId(7);
    QVERIFY(!a.merge(nullptr, &d));
    Exception noRanks(5, QStringLiteral("m"));
    noRanks.setSource(QStringLiteral("rider"));
    // Each refused case differs in one point: c in its code, d in its source, and this one only in
    // having no node id. The check below shows that refusal leaves a's nodes unchanged.
    QVERIFY(!a.merge(nullptr, &noRanks));
    QCOMPARE(a.getNodeIds().toPaddedString(0), QStringLiteral("3,5"));
}

void TestException::streamForm()
{
    ExceptionBase e(1, QStringLiteral("a"), nullptr, "f.cpp", 2);
    e.setSource(QStringLiteral("rider"));
    e.setRunCommandOutput(QStringLiteral("out"));
    e.setManualLaunch(true);

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << e;
    }
    // Reading field by field fixes the order and types of the binary form. Going through
    // ExceptionBase's own operator would not notice fields swapped in both directions.
    QDataStream in(bytes);
    QString trace, output, source;
    QStringList messages, locations;
    bool manual = false;
    in >> trace >> output >> source >> messages >> locations >> manual;
    QCOMPARE(trace, e.getTrace());
    QCOMPARE(output, QStringLiteral("out"));
    QCOMPARE(source, QStringLiteral("rider"));
    QCOMPARE(messages, e.getMessages());
    QCOMPARE(locations, e.locations());
    QVERIFY(manual);

    // As a registered value, the way it crosses threads and the portal.
    const int type = QMetaType::type("ExceptionBase");
    QVERIFY(type != QMetaType::UnknownType);
    QVariant v = QVariant::fromValue(e);
    QByteArray viaVariant;
    {
        QDataStream out(&viaVariant, QIODevice::WriteOnly);
        // QVariant can stream a user type only if QMetaType knows its stream operators, so this
        // covers the registration as well as the data.
        out << v;
    }
    QDataStream variantIn(viaVariant);
    QVariant back;
    variantIn >> back;
    QCOMPARE(back.value<ExceptionBase>().getTrace(), e.getTrace());
}

void TestException::streamWithBogusCounts_data()
{
    QTest::addColumn<quint32>("messageCount");
    QTest::addColumn<quint32>("locationCount");
    QTest::addColumn<bool>("readable");

    // One message and one location follow each count.
    QTest::newRow("as written") << 1u << 1u << true;
    QTest::newRow("huge message count") << 0x7fffffffu << 1u << false;
    QTest::newRow("huge location count") << 1u << 0x7ffffff0u << false;
    // All ones becomes -1 in a signed 32-bit int, which a check only for counts that are too large
    // would let through.
    QTest::newRow("all-ones count") << 0xffffffffu << 1u << false;
    // After the one message, the four bytes of the location count stand where the next string's
    // length belongs. They give a length of 1 byte, which QString refuses because its UTF-16 units
    // take two.
    QTest::newRow("more messages than sent") << 3u << 1u << false;
}

// An error arriving from a peer: the counts of its lists are not trusted.
void TestException::streamWithBogusCounts()
{
    QFETCH(quint32, messageCount);
    QFETCH(quint32, locationCount);
    QFETCH(bool, readable);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << QStringLiteral("1, 2") << QString() << QStringLiteral("rider");
        // A QStringList is streamed as a quint32 count and then its strings, so writing the parts
        // separately lets the count disagree with what follows.
        out << messageCount << QStringLiteral("m");
        out << locationCount << QStringLiteral("f.cpp:3");
        out << true;
    }
    QDataStream in(bytes);
    ExceptionBase e;
    in >> e;
    // Failure shows in the stream's status. The trace comes before both counts, so it is read in
    // either case.
    QCOMPARE(in.status() == QDataStream::Ok, readable);
    QCOMPARE(e.getTrace(), QStringLiteral("1, 2"));
    if (readable) {
        QCOMPARE(e.getMessages(), QStringList{QStringLiteral("m")});
        QCOMPARE(e.locations(), QStringList{QStringLiteral("f.cpp:3")});
        QVERIFY(e.isManualLaunch());
    } else {
        // Either an emptied list or the one entry actually sent is accepted; a list grown to the
        // announced count is not.
        QVERIFY(e.getMessages().size() <= 1);
        QVERIFY(e.locations().size() <= 1);
    }
}

void TestException::throwAndCatchAsBase()
{
    try {
        // Exceptions travel as pointers: the handler for the base pointer matches by conversion,
        // and whoever catches the object deletes it.
        throw new Exception(42, QStringLiteral("thrown"));
    } catch (ExceptionBase *e) {
        QCOMPARE(e->getTraceAsNum(), 42);
        delete e;
    }
}

QTEST_GUILESS_MAIN(TestException)
#include "tst_exception.moc"
