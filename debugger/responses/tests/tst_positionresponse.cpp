/*
 * Checks a source position, made up of file, line, function, object and address, as it is read,
 * written, shown to the user and copied. Reading has two routes that differ in strictness, the
 * streaming parser behind the factory and the document reader, so the same text is often sent
 * through both. Results are compared through members(), which puts the fields into one string. The
 * allocator tests change an environment variable of the whole process and must discard the cached
 * environment after each change.
 */
#include "common/utils/suiteenv.h"
#include "debugger/responses/positionresponse.h"
#include "responsetest.h"

#include <QtTest>

using namespace responsetest;

namespace {

// The largest 64-bit value, shown as 0xffffffffffffffff. Zero is a proper address and does not
// mean unknown.
const quint64 unknown = PositionResponse::UnknownAddress;

// Joins the fields in a fixed order, with the address in hexadecimal and the flag as 1 or 0.
// topFrame is not included, so a test that cares about it has to check it on its own.
QString members(const PositionResponse &p)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
            .arg(p.file)
            .arg(p.line)
            .arg(p.function, p.object, PositionResponse::addressText(p.address))
            .arg(p.is_function ? 1 : 0);
}

} // namespace

class TestPositionResponse : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void constructorAndSetters();
    void reading_data();
    void reading();
    void roundTrip_data();
    void roundTrip();
    void unknownAddressIsNotWritten();
    void streamFormForContainers();
    void otherAnswerNameIsRefused();
    void friendlyText_data();
    void friendlyText();
    void setFunction_data();
    void setFunction();
    void fileAndLine_data();
    void fileAndLine();
    void allocatorFrames_data();
    void allocatorFrames();
    void copyKeepsEnvelope();
};

void TestPositionResponse::defaults()
{
    const PositionResponse p;
    QVERIFY(p.getResponseName().isEmpty());
    // An unset line is -1, whereas reading an answer without a line gives 0.
    QCOMPARE(p.line, -1);
    QCOMPARE(p.address, unknown);
    QVERIFY(!p.is_function);
    QVERIFY(!p.topFrame);
    QVERIFY(p.file.isEmpty() && p.function.isEmpty() && p.object.isEmpty());
}

void TestPositionResponse::constructorAndSetters()
{
    const PositionResponse withName(QStringLiteral("a.c"), 3, QStringLiteral("f"));
    QVERIFY(withName.is_function);
    QCOMPARE(withName.address, unknown);
    // The constructor derives the flag from the name: an empty name is no function. setFunction
    // treats an empty name the other way round.
    QVERIFY(!PositionResponse(QStringLiteral("a.c"), 3, QString()).is_function);

    PositionResponse p;
    // Set before setContent, which takes no address and must leave this one alone; 0x40 shows up
    // again in the result.
    p.address = 0x40;
    p.setContent(QStringLiteral("b.f90"), 9, true, QStringLiteral("solve"), QStringLiteral("/bin/app"));
    QCOMPARE(members(p), QStringLiteral("b.f90|9|solve|/bin/app|0x40|1"));
}

// Each text read on both routes: the factory's streaming parser (never
// fails) and the document reader (needs "file" and a decimal "line").
void TestPositionResponse::reading_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("streamed");
    QTest::addColumn<QString>("document");
    QTest::addColumn<bool>("documentOk");

    QTest::newRow("full") << "address=\"0x1a\" file=\"/src/a.c\" line=\"12\" is_function=\"1\" "
                             "function=\"main\" object=\"/bin/app\""
                          << "/src/a.c|12|main|/bin/app|0x1a|1"
                          << "/src/a.c|12|main|/bin/app|0x1a|1" << true;
    // A missing address stays unknown. The function text looks like an address but is neither
    // parsed nor moved to the address field.
    QTest::newRow("no address keeps it unknown")
            << "file=\"a.c\" line=\"3\" is_function=\"0\" function=\"0x40\" object=\"\""
            << "a.c|3|0x40||0xffffffffffffffff|0"
            << "a.c|3|0x40||0xffffffffffffffff|0" << true;
    // An address that is present but lacks "0x" reads as 0, not as unknown, and does not fail the
    // document reader.
    QTest::newRow("address without prefix reads as 0")
            << "address=\"1a\" file=\"a.c\" line=\"3\"" << "a.c|3|||0x0|0"
            << "a.c|3|||0x0|0" << true;
    QTest::newRow("address that is no number reads as 0")
            << "address=\"0xzz\" file=\"a.c\" line=\"3\"" << "a.c|3|||0x0|0"
            << "a.c|3|||0x0|0" << true;
    // Both routes store 0 for the line, but only the document reader reports failure, and it fills
    // the other fields all the same. The flag is true for a number other than 0, here 7.
    QTest::newRow("non-numeric line") << "file=\"a.c\" line=\"x\" function=\"f\" is_function=\"7\""
                                      << "a.c|0|f||0xffffffffffffffff|1"
                                      << "a.c|0|f||0xffffffffffffffff|1" << false;
    QTest::newRow("no file") << "line=\"4\"" << "|4|||0xffffffffffffffff|0"
                             << "|4|||0xffffffffffffffff|0" << false;
    // The missing line becomes 0 and replaces the initial -1.
    QTest::newRow("no line") << "file=\"a.c\"" << "a.c|0|||0xffffffffffffffff|0"
                             << "a.c|0|||0xffffffffffffffff|0" << false;
    // Text that is no number gives a false flag and is not an error on either route.
    QTest::newRow("is_function not a number") << "file=\"a.c\" line=\"1\" is_function=\"yes\""
                                              << "a.c|1|||0xffffffffffffffff|0"
                                              << "a.c|1|||0xffffffffffffffff|0" << true;
}

void TestPositionResponse::reading()
{
    QFETCH(QString, attributes);
    QFETCH(QString, streamed);
    QFETCH(QString, document);
    QFETCH(bool, documentOk);
    const QString text = QStringLiteral("<response name=\"position\" %1/>").arg(attributes);

    QScopedPointer<Response> holder;
    // First route: the factory picks the type by the name in the text and parses it as a stream.
    auto *s = fromFactory<PositionResponse>(text, holder);
    QVERIFY(s);
    QVERIFY(!s->isNull());
    QCOMPARE(s->getResponseName(), QStringLiteral("position"));
    QCOMPARE(members(*s), streamed);

    // A fresh object for the second route, so nothing left over from the first can hide a field
    // that was not read.
    PositionResponse d;
    // The fields are compared even when the read fails, because they are filled up to a known
    // state in that case too.
    QCOMPARE(readDataFromText(d, text), documentOk);
    QCOMPARE(members(d), document);
}

void TestPositionResponse::roundTrip_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("object");
    QTest::addColumn<quint64>("address");
    QTest::addColumn<bool>("isFunction");

    QTest::newRow("function") << "/src/a.c" << 12 << "main" << "/bin/app" << quint64(0x7f00) << true;
    QTest::newRow("unknown address") << "a.c" << -1 << "??" << "" << unknown << false;
    // Zero has to be written out; leaving it away would make it unknown when read back.
    QTest::newRow("address zero") << "" << 0 << "0x0" << "libc.so" << quint64(0) << false;
    // The largest int for the line and, for the address, the largest value that still differs from
    // unknown.
    QTest::newRow("top address") << "x.f90" << 2147483647 << "f" << "" << (unknown - 1) << true;
    // Angle brackets, an ampersand and quotes must be escaped inside the attributes.
    QTest::newRow("markup in texts") << "<a&b>.c" << 5 << "operator<" << "\"lib\".so" << quint64(1)
                                     << true;
}

void TestPositionResponse::roundTrip()
{
    QFETCH(QString, file);
    QFETCH(int, line);
    QFETCH(QString, function);
    QFETCH(QString, object);
    QFETCH(quint64, address);
    QFETCH(bool, isFunction);

    PositionResponse p;
    p.setContent(file, line, isFunction, function, object);
    // The address is no argument of setContent, so it is assigned separately.
    p.address = address;
    p.setNodeIds(ranks(0, 4));
    p.setCommandUid(17);
    const QString text = p.toString();

    QScopedPointer<Response> holder;
    auto *streamed = fromFactory<PositionResponse>(text, holder);
    // Prints the XML if the factory returns nothing, since the row name alone would not show what
    // was refused.
    QVERIFY2(streamed, qPrintable(text));
    QCOMPARE(members(*streamed), members(p));
    QCOMPARE(streamed->getCommandUid(), 17);
    QCOMPARE(streamed->getNodeIds().toPaddedString(0), QStringLiteral("0-3"));

    PositionResponse viaDocument;
    QVERIFY(viaDocument.fromString(text));
    QVERIFY(!viaDocument.isNull());
    QCOMPARE(members(viaDocument), members(p));
    QCOMPARE(viaDocument.getResponseName(), QStringLiteral("position"));
    // Writing what was read gives the identical text, so the node set and command number survive
    // this route as well.
    QCOMPARE(viaDocument.toString(), text);
}

void TestPositionResponse::unknownAddressIsNotWritten()
{
    PositionResponse read;
    QVERIFY(readDataFromText(read, QStringLiteral("<response name=\"position\" file=\"a.c\" line=\"1\"/>")));
    QScopedPointer<QDomDocument> doc(read.toDoc());
    QVERIFY(!doc->documentElement().hasAttribute(QStringLiteral("address")));
    // The object was not in the input either, but it is written as an empty attribute. The address
    // is treated differently because an empty or zero value would not mean unknown.
    QVERIFY(doc->documentElement().hasAttribute(QStringLiteral("object")));
    QVERIFY(!read.toString().contains(QLatin1String("address")));
}

void TestPositionResponse::streamFormForContainers()
{
    PositionResponse p;
    p.setContent(QStringLiteral("a.c"), 12, true, QStringLiteral("main"), QStringLiteral("app"));
    p.address = 0xabc;
    QString text;
    QXmlStreamWriter writer(&text);
    // writeXml adds only attributes, so the caller opens and closes the element and picks its
    // name. The call has to come straight after the start tag, before any content is written.
    writer.writeStartElement(QStringLiteral("frame"));
    p.writeXml(writer);
    writer.writeEndElement();
    QCOMPARE(text, QStringLiteral("<frame address=\"0xabc\" file=\"a.c\" line=\"12\" is_function=\"1\" "
                                  "function=\"main\" object=\"app\"/>"));

    p.address = unknown;
    text.clear();
    QXmlStreamWriter second(&text);
    second.writeStartElement(QStringLiteral("frame"));
    p.writeXml(second);
    second.writeEndElement();
    // With an unknown address, file becomes the first attribute.
    QVERIFY(text.startsWith(QLatin1String("<frame file=")));
}

void TestPositionResponse::otherAnswerNameIsRefused()
{
    PositionResponse p;
    p.setContent(QStringLiteral("keep.c"), 7, true, QStringLiteral("keep"), QString());
    // Both the element name and the name attribute have to match. The check comes before any field
    // is touched, so the old position survives, unlike a read that fails over a bad line.
    QVERIFY(!readDataFromText(p, QStringLiteral("<response name=\"stack\" file=\"a.c\" line=\"1\"/>")));
    QVERIFY(!readDataFromText(p, QStringLiteral("<answer name=\"position\" file=\"a.c\" line=\"1\"/>")));
    QCOMPARE(members(p), QStringLiteral("keep.c|7|keep||0xffffffffffffffff|1"));
}

void TestPositionResponse::friendlyText_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("object");
    QTest::addColumn<quint64>("address");
    QTest::addColumn<QString>("expected");

    // The directory is cut from the file but not from the object, and the address is not shown
    // when the function has a name.
    QTest::newRow("full") << "main" << "/src/a.c" << 12 << "/bin/app" << unknown
                          << "main (a.c:12) from /bin/app";
    QTest::newRow("unknown function") << "??" << "" << -1 << "libc.so" << quint64(0x7f00)
                                      << "0x7f00 from libc.so";
    // With nothing known the text is still not empty: it shows the value for unknown.
    QTest::newRow("unknown function and address") << "" << "" << -1 << "" << unknown
                                                   << "0xffffffffffffffff";
    // The file alone decides whether the brackets appear, so a line of -1 is printed as it is.
    QTest::newRow("line unknown") << "f" << "a.c" << -1 << "" << unknown << "f (a.c:-1)";
    // The host prefix disappears together with the directories.
    QTest::newRow("remote path") << "g" << "host:/x/y/z.cpp" << 3 << "" << unknown << "g (z.cpp:3)";
    QTest::newRow("address text as function") << "0x40" << "" << 0 << "app" << quint64(0x40)
                                              << "0x40 from app";
}

void TestPositionResponse::friendlyText()
{
    QFETCH(QString, function);
    QFETCH(QString, file);
    QFETCH(int, line);
    QFETCH(QString, object);
    QFETCH(quint64, address);
    QFETCH(QString, expected);
    PositionResponse p;
    p.setContent(file, line, true, function, object);
    p.address = address;
    QCOMPARE(p.toFriendlyString(), expected);
}

void TestPositionResponse::setFunction_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isFunction");
    QTest::newRow("symbol") << "main" << true;
    QTest::newRow("address") << "0x4005d0" << false;
    // Only a lower-case "0x" marks an address.
    QTest::newRow("upper-case prefix is a name") << "0X40" << true;
    QTest::newRow("empty") << "" << true;
}

void TestPositionResponse::setFunction()
{
    QFETCH(QString, name);
    QFETCH(bool, isFunction);
    PositionResponse p;
    // Starts from the opposite value, so the test fails if setFunction leaves the flag untouched.
    p.is_function = !isFunction;
    p.setFunction(name);
    QCOMPARE(p.function, name);
    QCOMPARE(p.is_function, isFunction);
}

void TestPositionResponse::fileAndLine_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<bool>("expected");
    QTest::newRow("both") << "a.c" << 1 << true;
    // Lines count from 1 here, so both 0 and -1 mean that there is no usable line.
    QTest::newRow("line 0") << "a.c" << 0 << false;
    QTest::newRow("line unknown") << "a.c" << -1 << false;
    QTest::newRow("no file") << "" << 5 << false;
}

void TestPositionResponse::fileAndLine()
{
    QFETCH(QString, file);
    QFETCH(int, line);
    QFETCH(bool, expected);
    QCOMPARE(PositionResponse(file, line, QStringLiteral("f")).hasFileAndLine(), expected);
}

void TestPositionResponse::allocatorFrames_data()
{
    QTest::addColumn<QByteArray>("allow"); // empty: unset
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("dmalloc");
    QTest::addColumn<bool>("ignored");

    // A null array leaves the variable unset, and the frame is then ignored.
    QTest::newRow("malloc.c, unset") << QByteArray() << "f" << "/src/malloc.c" << true << true;
    QTest::newRow("malloc.c, no") << QByteArray("no") << "f" << "malloc.c" << true << true;
    // The one row in which a recognised frame is not ignored: "yes" lifts the ignoring but does
    // not change what isDmalloc() reports.
    QTest::newRow("malloc.c, yes") << QByteArray("yes") << "f" << "malloc.c" << true << false;
    QTest::newRow("dmallocc.cc") << QByteArray() << "f" << "/x/dmallocc.cc" << true << true;
    // The start of the function name is enough, even without a file; the next row shows the same
    // with a leading underscore.
    QTest::newRow("dmalloc function") << QByteArray() << "dmalloc_free" << "" << true << true;
    QTest::newRow("_dmalloc function") << QByteArray() << "_dmalloc_x" << "a.c" << true << true;
    QTest::newRow("case matters") << QByteArray() << "Dmalloc" << "Malloc.c" << false << false;
    // The file name has to match as a whole, so "mymalloc.c" does not count, and a function called
    // "malloc" does not count either.
    QTest::newRow("other file") << QByteArray() << "malloc" << "mymalloc.c" << false << false;
}

void TestPositionResponse::allocatorFrames()
{
    QFETCH(QByteArray, allow);
    QFETCH(QString, function);
    QFETCH(QString, file);
    QFETCH(bool, dmalloc);
    QFETCH(bool, ignored);

    const QByteArray name("STRIX_ALLOW_DMALLOC_DEBUGGING");
    // Tests for null and not for empty, because null is how a row asks for the variable to be
    // unset.
    if (allow.isNull())
        qunsetenv(name.constData());
    else
        qputenv(name.constData(), allow);
    // Environment values are cached, so without this the calls below could still see the value
    // from the row before.
    discardEnvCache();

    const PositionResponse p(file, 1, function);
    QCOMPARE(p.isDmalloc(), dmalloc);
    QCOMPARE(p.shouldIgnore(), ignored);

    // Leaves the variable unset and the cache empty, so tests that run later do not depend on the
    // last row.
    qunsetenv(name.constData());
    discardEnvCache();
}

void TestPositionResponse::copyKeepsEnvelope()
{
    PositionResponse p(QStringLiteral("a.c"), 4, QStringLiteral("f"));
    // Raises the reference count to 1, so that the 0 expected in the copy shows that the count is
    // not copied along. A copy is a new object to which nobody refers yet.
    p.ref.ref();
    p.setCommandUid(3);
    p.setNodeId(8);
    p.topFrame = true;
    const PositionResponse copy(p);
    QCOMPARE(int(copy.ref.loadRelaxed()), 0);
    QCOMPARE(members(copy), members(p));
    // Checked apart from the rest because members() does not include it.
    QVERIFY(copy.topFrame);
    QCOMPARE(copy.getCommandUid(), 3);
    QCOMPARE(copy.getNodeIds().toPaddedString(0), QStringLiteral("8"));
    // Undoes the reference taken above before the object goes out of scope.
    p.ref.deref();
}

// No display is needed. The moc output is included below for the Q_OBJECT class defined here.
QTEST_GUILESS_MAIN(TestPositionResponse)
#include "tst_positionresponse.moc"
