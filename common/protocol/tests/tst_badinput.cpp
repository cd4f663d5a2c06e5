#include "common/protocol/arraydefinition.h"
#include "common/protocol/arraydefinitionresponse.h"
#include "common/protocol/arrayresponse.h"
#include "common/protocol/blockresponse.h"
#include "common/protocol/breakpointaddedresponse.h"
#include "common/protocol/command.h"
#include "common/protocol/connectionestablishedresponse.h"
#include "common/protocol/exception.h"
#include "common/protocol/initstartedresponse.h"
#include "common/protocol/initsucceededresponse.h"
#include "common/protocol/progressresponse.h"
#include "common/protocol/responsefactory.h"
#include "common/protocol/simplecommand.h"
#include "common/protocol/simpleresponse.h"
#include "debugger/responses/conditionaddedresponse.h"
#include "testsupport.h"

#include <QDomDocument>
#include <QScopedPointer>
#include <QtTest>

// Whatever a back end sends, reading it never crashes: truncated texts,
// wrong types and hostile counts give a null answer or an answer marked
// null, and a refused merge leaves the answers as they were.
class TestBadInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void truncatedAnswers_data();
    void truncatedAnswers();
    void hostileAnswers_data();
    void hostileAnswers();
    void deeplyNestedAnswers_data();
    void deeplyNestedAnswers();
    void truncatedCommands();
    void truncatedTypeDescriptions();
    void refusedMergesKeepEarlierAnswers();

private:
    QStringList m_samples;
};

void TestBadInput::initTestCase()
{
    InitSucceededResponse init;
    init.addProcessInfo(QStringLiteral("0.1"), {QStringLiteral("n1")}, 10, 0, QStringLiteral("x"),
                        QStringLiteral("/a"));
    init.addProctablePair(0, QStringLiteral("n1"), 10, QStringLiteral("/a"));
    init.setLanguage(LanguageC);
    init.setNumOpenMPThreads(TypesafeIndex<ThreadIndexTag>(4));
    // With a nested error, written after the content as the reader expects.
    QString initText = init.toString();
    const Exception nested(5, QStringLiteral("m"), nullptr, "f.cpp", 3);
    initText.insert(initText.lastIndexOf(QStringLiteral("</response>")), nested.toString());
    m_samples.append(initText);

    BreakpointAddedResponse added(QStringLiteral("breakpoint added"));
    added.setContent(1, true, false, QStringLiteral("e"));
    auto *condition = new ConditionAddedResponse;
    condition->setContent(1, 1, QString());
    added.setCondition(condition);
    m_samples.append(added.toString());

    ArrayResponse array;
    array.setOriginSubscript({0, 0});
    array.setExtents({2, 2});
    array.setVisible({CompactSet<int>(0), CompactSet<int>(1)});
    ArrayBlock block(0, {0, 0}, {1, 1});
    block.addElements({0, 0}, {0, 1}, QStringLiteral("1,2"), false);
    block.addElements({1, 0}, {1, 1}, 2, false);
    array.addBlock(block);
    m_samples.append(array.toString());

    InitStartedResponse started;
    started.setTargetPid(7);
    started.setStarterLaunchEnvironment({QStringLiteral("A=1")});
    m_samples.append(started.toString());

    ConnectionEstablishedResponse connected(QStringLiteral("connection established"));
    connected.addConnection(QStringLiteral("0.1"), {QStringLiteral("h")}, 2, QString());
    m_samples.append(connected.toString());

    ProgressResponse progress;
    progress.setContent(QStringLiteral("loading"), 0.5f);
    m_samples.append(progress.toString());

    BlockResponse memory;
    memory.setData(QByteArray("\x01\x02", 2));
    m_samples.append(memory.toString());

    ArrayDefinitionResponse definition;
    definition.setContent(ArrayDefinition(QStringLiteral("int [2][3]")));
    m_samples.append(definition.toString());

    m_samples.append(QStringLiteral("<response name=\"threads\" uid=\"2\"><response name=\"thread\">"
                                    "<response name=\"stack\"/><parameter name=\"p\"><item>1</item></parameter>"
                                    "</response></response>"));
    m_samples.append(QStringLiteral("<response name=\"success\" success=\"yes\" error=\"e\"/>"));
}

void TestBadInput::truncatedAnswers_data()
{
    QTest::addColumn<int>("sample");
    for (int i = 0; i < m_samples.size(); ++i)
        QTest::newRow(qPrintable(SimpleResponse(m_samples.at(i)).getResponseName())) << i;
}

void TestBadInput::truncatedAnswers()
{
    QFETCH(int, sample);
    const QString text = m_samples.at(sample);
    LogCapture log;
    {
        QScopedPointer<Response> whole(ResponseFactory::getFactory()->createResponse(text));
        QVERIFY(whole);
        QVERIFY(!whole->isNull());
    }
    // A cut text gives no answer, or one marked null.
    for (int length = 0; length < text.trimmed().size(); ++length) {
        QScopedPointer<Response> r(ResponseFactory::getFactory()->createResponse(text.left(length)));
        QVERIFY2(!r || r->isNull(), qPrintable(text.left(length)));
    }
}

void TestBadInput::hostileAnswers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("created");

    QTest::newRow("huge empty-run count")
            << "<response name=\"array\"><block from=\"0\" to=\"9\"><e s=\"0\" e=\"0\" b=\"2147483647\"/></block>"
               "</response>"
            << true;
    QTest::newRow("huge visible index")
            << "<response name=\"array\" origin=\"0\"><visible index=\"2147483647\">0</visible></response>" << true;
    QTest::newRow("huge dimension count")
            << "<response name=\"array definition\" dimensions=\"2147483647\" valid=\"1\"><dimensions/></response>"
            << true;
    QTest::newRow("huge rank set") << "<response name=\"ack\" nodes=\"0-2147483646\"/>" << true;
    QTest::newRow("reversed rank range") << "<response name=\"ack\" nodes=\"9-3,x\"/>" << true;
    QTest::newRow("wrong parameter types")
            << "<response name=\"init succeeded\"><process pid=\"abc\" rank=\"-\"/>"
               "<parameter name=\"cuda version\" type=\"QString\">11</parameter>"
               "<parameter name=\"hidden\" type=\"int\">yes</parameter></response>"
            << true;
    QTest::newRow("exception without trace")
            << "<response name=\"exception\"><parameter name=\"messages\" type=\"QStringList\">"
               "<item index=\"x\">m</item></parameter></response>"
            << true;
    QTest::newRow("nested answer of the wrong kind")
            << "<response name=\"breakpoint added\"><parameter name=\"id\" type=\"int\">1</parameter>"
               "<parameter name=\"success\" type=\"bool\">yes</parameter>"
               "<parameter name=\"condition\" type=\"condition\"><response name=\"exception\"/></parameter>"
               "</response>"
            << true;
    QTest::newRow("nested unknown answer")
            << "<response name=\"stop\"><response name=\"nosuch\"><response name=\"nosuch\"/></response></response>"
            << true;
    QTest::newRow("deep nesting")
            << QString(QStringLiteral("<response name=\"threads\">")
                       + QString(QStringLiteral("<response name=\"thread\">")).repeated(2000)
                       + QString(QStringLiteral("</response>")).repeated(2001))
            << true;
    QTest::newRow("unknown name") << "<response name=\"no such answer\"/>" << false;
    QTest::newRow("not XML") << "\x01\x02<<<>>>" << false;
    QTest::newRow("two roots") << "<response name=\"status\"/><response name=\"status\"/>" << false;
}

void TestBadInput::hostileAnswers()
{
    QFETCH(QString, text);
    QFETCH(bool, created);
    LogCapture log;
    QScopedPointer<Response> r(ResponseFactory::getFactory()->createResponse(text));
    QCOMPARE(bool(r), created);
    if (r)
        QVERIFY(!r->toString().isEmpty());
}

void TestBadInput::deeplyNestedAnswers_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("readable");

    // Within the limit the content is read as usual.
    QTest::newRow("ack, 900 levels") << "ack" << 900 << true;
    // Far beyond it the tree is never built: the answer is marked null.
    QTest::newRow("ack") << "ack" << 200000 << false;
    QTest::newRow("exception") << "exception" << 200000 << false;
    QTest::newRow("init succeeded") << "init succeeded" << 200000 << false;
    QTest::newRow("progress") << "progress" << 200000 << false;
    // The streaming routes keep their own stack of handlers.
    QTest::newRow("status, streamed") << "status" << 200000 << true;
    QTest::newRow("output, streamed") << "output" << 200000 << true;
}

// A hostile back end nests elements until a recursive reader runs out of
// stack.
void TestBadInput::deeplyNestedAnswers()
{
    QFETCH(QString, name);
    QFETCH(int, depth);
    QFETCH(bool, readable);
    const QString text = QStringLiteral("<response name=\"%1\" uid=\"3\">").arg(name)
            + QStringLiteral("<a>").repeated(depth) + QStringLiteral("</a>").repeated(depth)
            + QStringLiteral("</response>");
    LogCapture log;
    QScopedPointer<Response> r(ResponseFactory::getFactory()->createResponse(text));
    QVERIFY(r);
    QCOMPARE(r->isNull(), !readable);
    QCOMPARE(r->getCommandUid(), readable ? 3 : -1);
    if (!readable)
        QVERIFY(!log.messages().filter(QStringLiteral("nested more than")).isEmpty());
}

void TestBadInput::truncatedCommands()
{
    Command command(QStringLiteral("evaluate"), QStringLiteral("debugger"));
    command.setTargetNodes(CompactSet<int>(3));
    command.addParameter(QStringLiteral("map"), QVariantMap{{QStringLiteral("a"), 1},
                                                            {QStringLiteral("b"), QStringList{"x", "y"}}});
    command.addParameter(QStringLiteral("list"), QVariantList{1, QStringLiteral("s")});
    command.addParameter(QStringLiteral("numbers"), QVariant::fromValue(QList<qulonglong>{1, 2}));
    const QString text = command.toString();
    LogCapture log;
    for (int length = 0; length <= text.size(); ++length) {
        const QString part = text.left(length);
        QDomDocument doc;
        if (doc.setContent(part)) {
            const Command read(doc.documentElement());
            QCOMPARE(read.isValid(), length == text.size() || length == text.size() - 1);
        }
        const SimpleCommand simple(part);
        if (simple.isValid())
            simple.getCommandName();
    }
}

void TestBadInput::truncatedTypeDescriptions()
{
    const QStringList types = {QStringLiteral("type = integer(kind=4) (1:10,0:*)[2,*]"),
                               QStringLiteral("type = struct S [10][20]"), QStringLiteral("type = double ***"),
                               QStringLiteral("type = real (10,0:3)")};
    for (const QString &type : types) {
        for (int length = 0; length <= type.size(); ++length) {
            const ArrayDefinition d(type.left(length));
            QVERIFY(d.dimensionCount() <= unsigned(ArrayDefinition::maxDimensions));
            QScopedPointer<ArrayDefinition> made(parseArrayDefinition(type.left(length).toLocal8Bit().constData()));
            QCOMPARE(bool(made), d.isValid());
        }
    }
}

void TestBadInput::refusedMergesKeepEarlierAnswers()
{
    InitSucceededResponse a;
    a.addProcessInfo(QStringLiteral("0.1"), {}, 1, 0, QString(), QStringLiteral("/home/a"));
    a.setExecutable(QStringLiteral("/home/a"));
    a.setNodeId(0);
    InitSucceededResponse b;
    b.addProcessInfo(QStringLiteral("0.2"), {}, 2, 1, QString(), QStringLiteral("/home/b"));
    b.setExecutable(QStringLiteral("/home/b"));
    b.setNodeId(1);
    QVERIFY(!a.merge(nullptr, &b));
    QCOMPARE(a.getCount(), 1);
    QCOMPARE(a.getNodeIds().toPaddedString(0), QStringLiteral("0"));
    QCOMPARE(b.getCount(), 1);

    Exception e1(1, QStringLiteral("m")), e2(2, QStringLiteral("m"));
    e1.setNodeId(0);
    e2.setNodeId(1);
    QVERIFY(!e1.merge(nullptr, &e2));
    QCOMPARE(e1.getNodeIds().toPaddedString(0), QStringLiteral("0"));
    // Answers of another kind are never merged.
    QVERIFY(!e1.merge(nullptr, &a));
    QVERIFY(!a.merge(nullptr, &e1));
    QVERIFY(!a.merge(nullptr, nullptr));
}

QTEST_GUILESS_MAIN(TestBadInput)
#include "tst_badinput.moc"
