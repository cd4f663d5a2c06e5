/*
 * Checks how the details of a pointer are read from and written to a response element whose
 * children are named, typed parameters. The helpers build that XML as text; valuestest::read turns
 * it into an answer, and both sides of a written comparison go through valuestest::canonical. Two
 * of the parameters may hold a nested stack answer, so the tests also cover when those stacks
 * exist and who owns them. The answer types have to be registered before the first read.
 */
#include "debugger/responses/pointerdetailsresponse.h"
#include "debugger/responses/registerresponses.h"
#include "debugger/responses/stackresponse.h"
#include "debugger/values/tests/valuestest.h"

#include <QDomDocument>
#include <QtTest>

namespace {

using Details = QExplicitlySharedDataPointer<PointerDetailsResponse>;

QString param(const QString &name, const QString &type, const QString &text)
{
    // The three-argument arg() replaces the markers in one pass, so a percent sign in the content
    // is not taken for a marker. The content is inserted unescaped, which lets a whole stack
    // element be nested but means that callers must pass valid XML.
    return QStringLiteral("<parameter name=\"%1\" type=\"%2\">%3</parameter>")
        .arg(name, type, text);
}

// The smallest stack used as a nested value: frame 0 with an empty list of lines.
const QString emptyStack = QStringLiteral(
    "<response name=\"stack\" frame=\"0\"><parameter name=\"lines\" type=\"QStringList\"/>"
    "</response>");

QString details(const QString &content)
{
    return QStringLiteral("<response name=\"pointer details\">") + content
        + QStringLiteral("</response>");
}

} // namespace

class TestPointerDetailsResponse : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void detailsRoundTrip_data();
    void detailsRoundTrip();
    void detailsRead_data();
    void detailsRead();
    void detailsWrittenWithoutStacks();
    void detailsSetContent();
};

// Qt Test runs this once before the other slots, so the types are known by the time a test reads
// an answer.
void TestPointerDetailsResponse::initTestCase()
{
    registerDebuggerResponses();
}

void TestPointerDetailsResponse::detailsRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    // The size is the largest 64-bit value, so the type called "unsigned int" must not be read
    // into 32 bits. The bare ">" in the pointer text is legal in XML.
    const QString head = param(QStringLiteral("size"), QStringLiteral("unsigned int"),
                               QStringLiteral("18446744073709551615"))
        + param(QStringLiteral("pointer"), QStringLiteral("QString"), QStringLiteral("p->next"))
        + param(QStringLiteral("location"), QStringLiteral("QString"), QStringLiteral("heap"))
        + param(QStringLiteral("address"), QStringLiteral("unsigned int"), QStringLiteral("4096"));
    // Kept apart from the head so that the stacks can be placed between address and memkind.
    const QString tail
        = param(QStringLiteral("memkind"), QStringLiteral("QString"), QStringLiteral("host"));
    QTest::newRow("no stacks") << details(head + tail);
    QTest::newRow("both stacks") << details(
        head + param(QStringLiteral("allocated-stack"), QStringLiteral("stack"), emptyStack)
        + param(QStringLiteral("deallocated-stack"), QStringLiteral("stack"), emptyStack) + tail);
}

void TestPointerDetailsResponse::detailsRoundTrip()
{
    QFETCH(QString, text);
    Details read = valuestest::read<PointerDetailsResponse>(text);
    QVERIFY(read);
    QVERIFY(!read->isNull());
    // Comparing the whole element also catches parameters that are written in addition to those
    // read.
    QCOMPARE(valuestest::canonical(read->toString()), valuestest::canonical(text));
}

void TestPointerDetailsResponse::detailsRead_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("allocated");
    QTest::addColumn<bool>("deallocated");
    QTest::addColumn<quint64>("address");
    const QString size
        = param(QStringLiteral("size"), QStringLiteral("unsigned int"), QStringLiteral("8"));
    const QString pointer
        = param(QStringLiteral("pointer"), QStringLiteral("QString"), QStringLiteral("p"));
    const QString location = param(QStringLiteral("location"), QStringLiteral("QString"),
                                   QStringLiteral("freed heap"));
    const QString memkind = param(QStringLiteral("memkind"), QStringLiteral("QString"), QString());
    const QString allocated
        = param(QStringLiteral("allocated-stack"), QStringLiteral("stack"), emptyStack);
    // These four parameters are enough for a valid answer. The memkind may be empty but has to be
    // there, and a missing address reads as 0.
    QTest::newRow("least") << details(size + pointer + location + memkind) << true << false << false
                           << quint64(0);
    // The answer is invalid without memkind, yet the stack read before that was noticed is still
    // held.
    QTest::newRow("no memkind") << details(size + pointer + location + allocated) << false << true
                                << false << quint64(0);
    // The value would do, but the declared type is wrong, and that alone makes the answer invalid.
    QTest::newRow("size as text") << details(
        param(QStringLiteral("size"), QStringLiteral("QString"), QStringLiteral("8")) + pointer
        + location + memkind) << false
                                  << false << false << quint64(0);
    QTest::newRow("bad size") << details(
        param(QStringLiteral("size"), QStringLiteral("unsigned int"), QStringLiteral("-8"))
        + pointer + location + memkind)
                              << false << false << false << quint64(0);
    // The address may be missing, but when present it has to be decimal. "0x10" is not taken as
    // 16; it makes the answer invalid and leaves the address at 0.
    QTest::newRow("bad address") << details(
        size + pointer + location + memkind
        + param(QStringLiteral("address"), QStringLiteral("unsigned int"), QStringLiteral("0x10")))
                                 << false << false << false << quint64(0);
    // A stack under an unknown name is passed over without failing the read.
    QTest::newRow("other stack ignored")
        << details(size + pointer + location + memkind
                   + param(QStringLiteral("other-stack"), QStringLiteral("stack"), emptyStack))
        << true << false << false << quint64(0);
    // The address follows the stack and memkind precedes both, so reading does not depend on the
    // order used for writing.
    QTest::newRow("deallocated only") << details(
        size + pointer + location + memkind
        + param(QStringLiteral("deallocated-stack"), QStringLiteral("stack"), emptyStack)
        + param(QStringLiteral("address"), QStringLiteral("unsigned int"), QStringLiteral("77")))
                                      << true << false << true << quint64(77);
    // The nested stack lacks its frame and lines, but the outer answer stays valid and still holds
    // a stack object.
    QTest::newRow("a stack that does not read")
        << details(size + pointer + location + memkind
                   + param(QStringLiteral("allocated-stack"), QStringLiteral("stack"),
                           QStringLiteral("<response name=\"stack\"/>")))
        << true << true << false << quint64(0);
    // A comment between the parameters stops the walk over the children, so memkind after it is
    // not reached and the result is the same as if it were missing.
    QTest::newRow("walk ends at a comment")
        << details(size + pointer + location + QStringLiteral("<!-- x -->") + memkind) << false
        << false << false << quint64(0);
}

void TestPointerDetailsResponse::detailsRead()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(bool, allocated);
    QFETCH(bool, deallocated);
    QFETCH(quint64, address);
    Details read = valuestest::read<PointerDetailsResponse>(text);
    // An object comes back for invalid text as well; isNull() is what tells the two cases apart.
    QVERIFY(read);
    QCOMPARE(!read->isNull(), valid);
    QCOMPARE(read->getAllocatedStack() != nullptr, allocated);
    QCOMPARE(read->getDeallocatedStack() != nullptr, deallocated);
    QCOMPARE(read->getAddress(), address);
    // The rows share these values, so they are written here and not as columns. For invalid rows
    // their content is left open.
    if (valid) {
        QCOMPARE(read->getSize(), quint64(8));
        QCOMPARE(read->getPointer(), QStringLiteral("p"));
        QCOMPARE(read->getLocation(), PointerLocation::FreedHeap);
    }
}

void TestPointerDetailsResponse::detailsWrittenWithoutStacks()
{
    PointerDetailsResponse response;
    // Null stacks stand for no stack and give no parameter. The address 255 has to appear as
    // decimal text, matching what the reader accepts.
    response.setContent(QStringLiteral("q"), PointerLocation::Heap, 16, nullptr, nullptr, 255,
                        QStringLiteral("gpu"));
    QCOMPARE(
        valuestest::canonical(response.toString()),
        valuestest::canonical(details(
            param(QStringLiteral("size"), QStringLiteral("unsigned int"), QStringLiteral("16"))
            + param(QStringLiteral("pointer"), QStringLiteral("QString"), QStringLiteral("q"))
            + param(QStringLiteral("location"), QStringLiteral("QString"), QStringLiteral("heap"))
            + param(QStringLiteral("address"), QStringLiteral("unsigned int"),
                    QStringLiteral("255"))
            + param(QStringLiteral("memkind"), QStringLiteral("QString"), QStringLiteral("gpu")))));
}

void TestPointerDetailsResponse::detailsSetContent()
{
    PointerDetailsResponse response;
    QCOMPARE(response.getLocation(), PointerLocation::Invalid);
    std::unique_ptr<StackResponse> stack(new StackResponse);
    // Ownership moves into the answer in the next call. The plain pointer is kept only to show
    // that the answer holds this very object.
    StackResponse *raw = stack.get();
    response.setContent(QStringLiteral("q"), PointerLocation::Stack, 1, std::move(stack), nullptr,
                        2, QString());
    QCOMPARE(response.getAllocatedStack(), raw);
    QVERIFY(!response.getDeallocatedStack());
    // Reading again drops the stacks it held.
    QDomDocument doc;
    // The name does not match, so the read is refused. The stacks are gone even so: a failed read
    // does not leave the answer as it was, and the plain pointer must not be used after it.
    QVERIFY(doc.setContent(QStringLiteral("<response name=\"other\"/>")));
    QVERIFY(!response.readData(doc.documentElement()));
    QVERIFY(!response.getAllocatedStack());
}

// Runs without a display. The moc output follows because the test class is defined in this source
// file.
QTEST_GUILESS_MAIN(TestPointerDetailsResponse)
#include "tst_pointerdetailsresponse.moc"
