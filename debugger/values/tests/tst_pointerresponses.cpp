#include "debugger/responses/stackresponse.h"
#include "debugger/values/nestinglimit.h"
#include "debugger/values/pointerdetailsresponse.h"
#include "debugger/values/pointerlistresponse.h"

#include "valuestest.h"

#include <QDomDocument>
#include <QtTest>

namespace {

using Details = QExplicitlySharedDataPointer<PointerDetailsResponse>;
using List = QExplicitlySharedDataPointer<PointerListResponse>;

QString param(const QString &name, const QString &type, const QString &text)
{
    return QStringLiteral("<parameter name=\"%1\" type=\"%2\">%3</parameter>")
        .arg(name, type, text);
}

const QString emptyStack = QStringLiteral(
    "<response name=\"stack\" frame=\"0\"><parameter name=\"lines\" type=\"QStringList\"/>"
    "</response>");

QString details(const QString &content)
{
    return QStringLiteral("<response name=\"pointer details\">") + content
        + QStringLiteral("</response>");
}

QString list(const QString &content)
{
    return QStringLiteral("<response name=\"pointer list\">") + content
        + QStringLiteral("</response>");
}

} // namespace

class TestPointerResponses : public QObject
{
    Q_OBJECT

private slots:
    void detailsRoundTrip_data();
    void detailsRoundTrip();
    void detailsRead_data();
    void detailsRead();
    void detailsWrittenWithoutStacks();
    void detailsSetContent();

    void listRoundTrip_data();
    void listRoundTrip();
    void listRead_data();
    void listRead();
    void addresses_data();
    void addresses();
    void findOrAddSite();
    void findKeepsFirstOfEqualPositions();
    void addPointer_data();
    void addPointer();
    void siteNestingLimit_data();
    void siteNestingLimit();
};

void TestPointerResponses::detailsRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    const QString head = param(QStringLiteral("size"), QStringLiteral("unsigned int"),
                               QStringLiteral("18446744073709551615"))
        + param(QStringLiteral("pointer"), QStringLiteral("QString"), QStringLiteral("p->next"))
        + param(QStringLiteral("location"), QStringLiteral("QString"), QStringLiteral("heap"))
        + param(QStringLiteral("address"), QStringLiteral("unsigned int"), QStringLiteral("4096"));
    const QString tail
        = param(QStringLiteral("memkind"), QStringLiteral("QString"), QStringLiteral("host"));
    QTest::newRow("no stacks") << details(head + tail);
    QTest::newRow("both stacks") << details(
        head + param(QStringLiteral("allocated-stack"), QStringLiteral("stack"), emptyStack)
        + param(QStringLiteral("deallocated-stack"), QStringLiteral("stack"), emptyStack) + tail);
}

void TestPointerResponses::detailsRoundTrip()
{
    QFETCH(QString, text);
    Details read = valuestest::read<PointerDetailsResponse>(text);
    QVERIFY(read);
    QVERIFY(!read->isNull());
    QCOMPARE(valuestest::canonical(read->toString()), valuestest::canonical(text));
}

void TestPointerResponses::detailsRead_data()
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
    QTest::newRow("least") << details(size + pointer + location + memkind) << true << false << false
                           << quint64(0);
    QTest::newRow("no memkind") << details(size + pointer + location + allocated) << false << true
                                << false << quint64(0);
    QTest::newRow("size as text") << details(
        param(QStringLiteral("size"), QStringLiteral("QString"), QStringLiteral("8")) + pointer
        + location + memkind) << false
                                  << false << false << quint64(0);
    QTest::newRow("bad size") << details(
        param(QStringLiteral("size"), QStringLiteral("unsigned int"), QStringLiteral("-8"))
        + pointer + location + memkind)
                              << false << false << false << quint64(0);
    QTest::newRow("bad address") << details(
        size + pointer + location + memkind
        + param(QStringLiteral("address"), QStringLiteral("unsigned int"), QStringLiteral("0x10")))
                                 << false << false << false << quint64(0);
    QTest::newRow("other stack ignored")
        << details(size + pointer + location + memkind
                   + param(QStringLiteral("other-stack"), QStringLiteral("stack"), emptyStack))
        << true << false << false << quint64(0);
    QTest::newRow("deallocated only") << details(
        size + pointer + location + memkind
        + param(QStringLiteral("deallocated-stack"), QStringLiteral("stack"), emptyStack)
        + param(QStringLiteral("address"), QStringLiteral("unsigned int"), QStringLiteral("77")))
                                      << true << false << true << quint64(77);
    QTest::newRow("a stack that does not read")
        << details(size + pointer + location + memkind
                   + param(QStringLiteral("allocated-stack"), QStringLiteral("stack"),
                           QStringLiteral("<response name=\"stack\"/>")))
        << true << true << false << quint64(0);
    QTest::newRow("walk ends at a comment")
        << details(size + pointer + location + QStringLiteral("<!-- x -->") + memkind) << false
        << false << false << quint64(0);
}

void TestPointerResponses::detailsRead()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(bool, allocated);
    QFETCH(bool, deallocated);
    QFETCH(quint64, address);
    Details read = valuestest::read<PointerDetailsResponse>(text);
    QVERIFY(read);
    QCOMPARE(!read->isNull(), valid);
    QCOMPARE(read->getAllocatedStack() != nullptr, allocated);
    QCOMPARE(read->getDeallocatedStack() != nullptr, deallocated);
    QCOMPARE(read->getAddress(), address);
    if (valid) {
        QCOMPARE(read->getSize(), quint64(8));
        QCOMPARE(read->getPointer(), QStringLiteral("p"));
        QCOMPARE(read->getLocation(), PointerLocation::FreedHeap);
    }
}

void TestPointerResponses::detailsWrittenWithoutStacks()
{
    PointerDetailsResponse response;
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

void TestPointerResponses::detailsSetContent()
{
    PointerDetailsResponse response;
    QCOMPARE(response.getLocation(), PointerLocation::Invalid);
    std::unique_ptr<StackResponse> stack(new StackResponse);
    StackResponse *raw = stack.get();
    response.setContent(QStringLiteral("q"), PointerLocation::Stack, 1, std::move(stack), nullptr,
                        2, QString());
    QCOMPARE(response.getAllocatedStack(), raw);
    QVERIFY(!response.getDeallocatedStack());
    // Reading again drops the stacks it held.
    QDomDocument doc;
    QVERIFY(doc.setContent(QStringLiteral("<response name=\"other\"/>")));
    QVERIFY(!response.readData(doc.documentElement()));
    QVERIFY(!response.getAllocatedStack());
}

void TestPointerResponses::listRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty root") << list(
        QStringLiteral("<rank>0</rank><site><size>0</size><count>0</count></site>"));
    QTest::newRow("tree") << list(QStringLiteral(
        "<rank>3</rank><site incomplete=\"yes\"><size>24</size><count>2</count>"
        "<site><position>main</position><size>24</size><count>2</count>"
        "<site><position>alloc (a.c:3)</position><size>24</size><count>2</count>"
        "<pointers><pointer><address>0x1000</address><size>16</size><memkind>host</memkind></"
        "pointer>"
        "<pointer><address>0xdeadbeef</address><size>8</size><memkind></memkind></pointer>"
        "</pointers></site></site>"
        "<pointers><pointer><address>0x0</address><size>0</size><memkind>gpu</memkind></pointer>"
        "</pointers></site>"));
}

void TestPointerResponses::listRoundTrip()
{
    QFETCH(QString, text);
    List read = valuestest::read<PointerListResponse>(text);
    QVERIFY(read);
    QVERIFY(!read->isNull());
    QCOMPARE(valuestest::canonical(read->toString()), valuestest::canonical(text));
}

void TestPointerResponses::listRead_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("rank");
    QTest::newRow("no rank") << list(QStringLiteral("<site/>")) << true << 0;
    QTest::newRow("no site") << list(QStringLiteral("<rank>2</rank>")) << false << 2;
    QTest::newRow("bad rank") << list(QStringLiteral("<rank>two</rank><site/>")) << false << 0;
    QTest::newRow("bad size") << list(QStringLiteral("<site><size>-1</size></site>")) << false << 0;
    QTest::newRow("bad count") << list(QStringLiteral("<site><count>x</count></site>")) << false
                               << 0;
    QTest::newRow("block without memkind")
        << list(QStringLiteral("<site><pointers><pointer><address>1</address><size>1</size>"
                               "</pointer></pointers></site>"))
        << false << 0;
    QTest::newRow("bad address") << list(
        QStringLiteral("<site><pointers><p><address>0xzz</address><size>1</size>"
                       "<memkind/></p></pointers></site>"))
                                 << false << 0;
    QTest::newRow("bad child") << list(
        QStringLiteral("<rank>4</rank><site><site><size>no</size></site></site>"))
                               << false << 4;
}

void TestPointerResponses::listRead()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, rank);
    List read = valuestest::read<PointerListResponse>(text);
    QVERIFY(read);
    QCOMPARE(!read->isNull(), valid);
    QCOMPARE(read->getRank(), rank);
}

void TestPointerResponses::addresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint64>("address");
    QTest::addColumn<QString>("written");
    QTest::newRow("decimal") << "4096" << quint64(4096) << "0x1000";
    QTest::newRow("octal") << "010" << quint64(8) << "0x8";
    QTest::newRow("hexadecimal") << "0xFFFFFFFFFFFFFFFF" << quint64(0xffffffffffffffffULL)
                                 << "0xffffffffffffffff";
}

void TestPointerResponses::addresses()
{
    QFETCH(QString, text);
    QFETCH(quint64, address);
    QFETCH(QString, written);
    List read = valuestest::read<PointerListResponse>(
        list(QStringLiteral("<site><pointers><pointer><address>%1</address><size>1</size>"
                            "<memkind/></pointer></pointers></site>")
                 .arg(text)));
    QVERIFY(read && !read->isNull());
    QCOMPARE(read->rootSite().pointers.size(), 1);
    QCOMPARE(read->rootSite().pointers.at(0).address, address);
    QCOMPARE(read->rootSite().count, quint64(0));
    QVERIFY(read->toString().contains(QStringLiteral("<address>%1</address>").arg(written)));
}

void TestPointerResponses::findOrAddSite()
{
    PointerListResponse response(5);
    QCOMPARE(response.getRank(), 5);
    PointerListResponse::Site &main = response.findOrAddSite(nullptr, QStringLiteral("main"));
    main.size = 7;
    QCOMPARE(&response.findOrAddSite(nullptr, QStringLiteral("main")), &main);
    QCOMPARE(response.rootSite().children().size(), size_t(1));
    PointerListResponse::Site &other = response.findOrAddSite(nullptr, QStringLiteral("other"));
    QCOMPARE(other.size, quint64(0));
    QCOMPARE(other.count, quint64(0));
    QCOMPARE(response.rootSite().children().size(), size_t(2));
    PointerListResponse::Site &inner = response.findOrAddSite(&main, QStringLiteral("main"));
    QVERIFY(&inner != &main);
    QCOMPARE(main.children().size(), size_t(1));
}

void TestPointerResponses::findKeepsFirstOfEqualPositions()
{
    List read = valuestest::read<PointerListResponse>(
        list(QStringLiteral("<site><site><position>f</position><size>1</size></site>"
                            "<site><position>f</position><size>2</size></site></site>")));
    QVERIFY(read && !read->isNull());
    QCOMPARE(read->rootSite().children().size(), size_t(2));
    QCOMPARE(read->findOrAddSite(nullptr, QStringLiteral("f")).size, quint64(1));
    QCOMPARE(read->rootSite().children().size(), size_t(2));
}

void TestPointerResponses::addPointer_data()
{
    QTest::addColumn<bool>("counted");
    QTest::addColumn<quint64>("size");
    QTest::addColumn<quint64>("count");
    QTest::newRow("counted") << true << quint64(14) << quint64(3);
    QTest::newRow("not counted") << false << quint64(10) << quint64(2);
}

void TestPointerResponses::addPointer()
{
    QFETCH(bool, counted);
    QFETCH(quint64, size);
    QFETCH(quint64, count);
    PointerListResponse::Site site;
    site.size = 10;
    site.count = 2;
    site.addPointer(0x10, 4, QStringLiteral("host"), counted);
    QCOMPARE(site.size, size);
    QCOMPARE(site.count, count);
    QCOMPARE(site.pointers.size(), 1);
    QCOMPARE(site.pointers.at(0).memkind, QStringLiteral("host"));
}

void TestPointerResponses::siteNestingLimit_data()
{
    QTest::addColumn<int>("levels");
    QTest::addColumn<bool>("ok");
    QTest::newRow("at the limit") << maxTreeNesting << true;
    QTest::newRow("beyond the limit") << maxTreeNesting + 1 << false;
}

void TestPointerResponses::siteNestingLimit()
{
    // Built in memory: a document of other origin than a received text
    // may nest deeper than the parser of answers allows.
    QFETCH(int, levels);
    QFETCH(bool, ok);
    QDomDocument doc;
    QDomElement response = doc.createElement(QStringLiteral("response"));
    response.setAttribute(QStringLiteral("name"), QStringLiteral("pointer list"));
    doc.appendChild(response);
    QDomElement parent = response;
    for (int i = 0; i < levels; ++i) {
        QDomElement site = doc.createElement(QStringLiteral("site"));
        parent.appendChild(site);
        parent = site;
    }
    PointerListResponse read;
    if (!ok)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("nested more than")));
    QCOMPARE(read.readData(doc.documentElement()), ok);
}

QTEST_GUILESS_MAIN(TestPointerResponses)
#include "tst_pointerresponses.moc"
