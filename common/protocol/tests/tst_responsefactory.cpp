#include "common/protocol/emptyresponse.h"
#include "common/protocol/exception.h"
#include "common/protocol/initstartedresponse.h"
#include "common/protocol/kivsaxhandler.h"
#include "common/protocol/progressresponse.h"
#include "common/protocol/responsefactory.h"
#include "common/protocol/responsefactoryrouting.h"
#include "common/protocol/responsefactoryplugin.h"
#include "common/protocol/simpleresponse.h"
#include "common/protocol/successresponse.h"
#include "debugger/responses/registerresponses.h"
#include "debugger/responses/stackresponse.h"
#include "debugger/responses/statusresponse.h"
#include "debugger/responses/threadresponse.h"
#include "debugger/responses/threadsresponse.h"
#include "testsupport.h"

#include <QRegularExpression>
#include <QScopedPointer>
#include <QtTest>

namespace {

// Writes down every event the streaming parser hands it.
class Recorder : public Response
{
public:
    Recorder() : Response(QStringLiteral("recorder")) {}
    // Counts destructions, which lets a test tell whether a nested answer was freed while its
    // parent was still alive.
    ~Recorder() override { ++destroyed; }

    // Logs the element name only; attribute values are dropped, so an expected list shows
    // "attributes response" whatever the tag carried.
    void readAttributes(const QString &element, const QXmlStreamAttributes &) override
    {
        events.append(QStringLiteral("attributes %1").arg(element));
    }
    void readParam(const QString &name, const QString &text) override
    {
        events.append(QStringLiteral("param %1=%2").arg(name, text));
    }
    void readListItem(const QString &name, const QString &text) override
    {
        events.append(QStringLiteral("item %1=%2").arg(name, text));
    }
    void nestedResponse(const QString &name, SaxHandler *child) override
    {
        events.append(QStringLiteral("nested %1").arg(name));
        // Taking a shared pointer here is what keeps the child alive after this call. With the
        // flag off no reference is taken and the child is gone by the time parsing ends. The cast
        // is needed because the parser hands over a SaxHandler, while the list holds Response
        // objects.
        if (keepNested)
            kept.append(QExplicitlySharedDataPointer<Response>(dynamic_cast<Response *>(child)));
    }

    // Static because the factory creates the objects, tests need the counts after those objects
    // are gone, and nested recorders must report to the same place as their parent.
    static QStringList events;
    static int destroyed;
    static bool keepNested;
    // The references are dropped with the Recorder itself, so destroying a parent also destroys
    // the children that nothing else holds.
    QList<QExplicitlySharedDataPointer<Response>> kept;
};

QStringList Recorder::events;
int Recorder::destroyed = 0;
bool Recorder::keepNested = false;

// A response of the profiler's namespace.
class Sample : public Response
{
public:
    // The namespace has to match the one LumPlugin claims to handle.
    Sample() : Response(QStringLiteral("lum"), QStringLiteral("sample")) {}
    bool useXmlStreamReader() const override { return true; }
    // Reads the attributes without advancing first, so the reader must already stand on the start
    // tag of the response. An absent or non-numeric "value" gives 0, because toInt() yields 0 on
    // failure.
    bool readXml(QXmlStreamReader &reader, QString *) override
    {
        value = reader.attributes().value(QStringLiteral("value")).toInt();
        return readNextEndElement(reader);
    }
    int value = 0;
};

class LumPlugin : public ResponseFactoryPlugin
{
public:
    // Returns a new object that the caller owns, or null for a name other than "sample"; the
    // "unknown to the plug-in" row depends on that null.
    Response *createResponse(const QString &name) const override
    {
        return name == QLatin1String("sample") ? new Sample : nullptr;
    }
    bool handlesResponseNamespace(const QString &ns) const override
    {
        return ns == QLatin1String("lum");
    }
    // Makes "recorder" available to the streaming parser by plain name, so the test texts need no
    // rns attribute to reach it. The cast makes the lambda return Response * instead of Recorder
    // *.
    void registerWithSaxHandler() const override
    {
        KIVSaxHandler::insertMapping(QStringLiteral("recorder"), [] {
            return static_cast<Response *>(new Recorder);
        });
    }
};

// Counts how often the factory registers and asks it.
class CountingPlugin : public ResponseFactoryPlugin
{
public:
    Response *createResponse(const QString &) const override
    {
        // Counts the question and then declines, so a test can see how many times the plug-in was
        // consulted for one text.
        ++asked;
        return nullptr;
    }
    bool handlesResponseNamespace(const QString &ns) const override
    {
        return ns == QLatin1String("counted");
    }
    void registerWithSaxHandler() const override { ++registrations; }

    // Mutable because the plug-in interface declares the counted methods const.
    mutable int asked = 0;
    mutable int registrations = 0;
};

// The caller owns the result, which is why tests put it in a QScopedPointer. Null means that no
// answer could be made from the text.
Response *create(const QString &text)
{
    return ResponseFactory::getFactory()->createResponse(text);
}

} // namespace

// QtTest runs the private slots as tests, with initTestCase() once before the others. A slot
// ending in _data supplies the rows for the slot of the same name without that suffix.
class TestResponseFactory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void simpleResponse_data();
    void simpleResponse();
    void routingAsSimpleResponse_data();
    void routingAsSimpleResponse();
    void ackIsEmptyResponse();
    void exceptionFromBuiltInTable();
    void builtInTableWithoutText();
    void streamingNamesIgnoreTheNamespace();
    void statusKeepsConstructorNamespace();
    void nestedThreads();
    void parameterAndItemEvents();
    void unknownEntityIsSkippedWhole();
    void nestedAnswerThatCannotBeCreated();
    void unkeptNestedAnswersAreFreed();
    void brokenStreamedText();
    void brokenDomText();
    void pluginNamespace();
    void unknownNamesAndNamespaces_data();
    void unknownNamesAndNamespaces();
    void missingNameLeavesTableUnchanged();
    void initStartedThroughTheParser();
    void wrongNestedKindIsIgnored();
    void registeredAnswerByName();
    void pluginRegisteredTwiceIsKeptOnce();

private:
    // The factory is given this member's address, so the plug-in has to live as long as tests may
    // create answers; as a member it lasts for the whole run.
    LumPlugin m_plugin;
};

void TestResponseFactory::initTestCase()
{
    registerDebuggerResponses();
    ResponseFactory::getFactory()->registerPlugin(&m_plugin);
}

void TestResponseFactory::simpleResponse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ns");
    QTest::addColumn<int>("uid");
    QTest::addColumn<bool>("node2node");
    QTest::addColumn<bool>("mergable");
    QTest::addColumn<bool>("more");
    QTest::addColumn<bool>("spontaneous");

    QTest::newRow("plain") << "<response name=\"stack\" uid=\"4\" nodes=\"1\"/>" << "stack" << QString() << 4
                           << false << true << false << false;
    // An absent uid reads as -1, and more="no" still counts as more: the expected value is true
    // although the attribute says "no".
    QTest::newRow("node to node") << "<response name=\"x\" rns=\"lum\" targetpath=\"0.1\" more=\"no\"/>" << "x"
                                  << "lum" << -1 << true << false << true << true;
    // An empty uid gives -1, like an absent one. In these rows spontaneous is true exactly where
    // the uid is -1.
    QTest::newRow("debug output") << "<response name=\"debug output\" uid=\"\"/>" << "debug output" << QString()
                                  << -1 << false << false << false << true;
    // A uid that is present but not a number gives 0, not -1, so this answer is not taken as
    // spontaneous.
    QTest::newRow("bad uid") << "<response name=\"init started\" uid=\"x\"/>" << "init started" << QString() << 0
                             << false << true << false << false;
}

void TestResponseFactory::simpleResponse()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, ns);
    QFETCH(int, uid);
    QFETCH(bool, node2node);
    QFETCH(bool, mergable);
    QFETCH(bool, more);
    QFETCH(bool, spontaneous);

    const SimpleResponse r(text);
    QCOMPARE(r.getResponseName(), name);
    QCOMPARE(r.getResponseNamespace(), ns);
    // QCOMPARE treats a null and an empty QString as equal, so the difference between no namespace
    // and an empty one needs its own check.
    QCOMPARE(r.getResponseNamespace().isNull(), ns.isNull());
    QCOMPARE(r.getCommandUid(), uid);
    QCOMPARE(r.isNode2Node(), node2node);
    QCOMPARE(r.isMergable(), mergable);
    QCOMPARE(r.hasMore(), more);
    QCOMPARE(r.isSpontaneous(), spontaneous);
}

// The factory routes by the names SimpleResponse reads, without its copies.
void TestResponseFactory::routingAsSimpleResponse_data()
{
    QTest::addColumn<QString>("text");
    const auto row = [](const char *name, const QString &text) { QTest::newRow(name) << text; };
    row("plain", QStringLiteral("<response name=\"stack\" uid=\"4\" nodes=\"1\"/>"));
    row("namespace", QStringLiteral("<response rns=\"lum\" name=\"sample\" value=\"3\"/>"));
    row("empty name and namespace", QStringLiteral("<response name=\"\" rns=\"\"/>"));
    row("no name", QStringLiteral("<response uid=\"1\"/>"));
    row("no response", QStringLiteral("<answer name=\"x\"/>"));
    // "<responses" starts with "<response", so a plain prefix search would stop at the wrong
    // element and pick "a".
    row("longer element first", QStringLiteral("<responses name=\"a\"><response name=\"b\"/></responses>"));
    row("declaration first", QStringLiteral("<?xml version=\"1.0\"?>\n<response name=\"ack\"/>"));
    row("name in a value", QStringLiteral("<response x=\"a name=&quot;b\" name=\"c\"/>"));
    // The single-quoted value contains name="b" literally, preceded by a space, so a search that
    // ignores quoting would find it before the real attribute.
    row("name in a value unescaped", QStringLiteral("<response x=' name=\"b\"' name=\"c\"/>"));
    // "rname" and "xrns" end in the names being looked for; matching on the tail alone would pick
    // up "a" and "q".
    row("suffix of another attribute", QStringLiteral("<response rname=\"a\" name=\"b\" xrns=\"q\"/>"));
    // A ">" is legal inside an attribute value, so the first one found is not necessarily the end
    // of the tag.
    row("greater-than in a value", QStringLiteral("<response x=\"a>b\" name=\"c\"/>"));
    // The quote opened by x closes at the one after name=, which leaves the c outside any value.
    // Malformed rows like this check only that both readers come to the same result.
    row("unclosed quote", QStringLiteral("<response x=\"a name=\"c\">text"));
    row("no tag end", QStringLiteral("<response name=\"c\""));
    row("tab before the name", QStringLiteral("<response\tname=\"a\" name=\"b\"/>"));
    row("single quotes", QStringLiteral("<response name='a'/>"));
    row("references kept raw", QStringLiteral("<response name=\"a&amp;b\" rns=\"\u00e9\"/>"));
    row("element name at the end", QStringLiteral("<response"));
    row("empty", QString());
}

// Compares two implementations with each other, so the rows carry no expected values. A new row
// needs only a text, and a change to how SimpleResponse reads names must be matched in
// routingNames().
void TestResponseFactory::routingAsSimpleResponse()
{
    QFETCH(QString, text);
    const SimpleResponse simple(text);
    const RoutingNames routing = routingNames(text);
    QCOMPARE(routing.name, simple.getResponseName());
    QCOMPARE(routing.name.isNull(), simple.getResponseName().isNull());
    QCOMPARE(routing.ns, simple.getResponseNamespace());
    QCOMPARE(routing.ns.isNull(), simple.getResponseNamespace().isNull());
}

void TestResponseFactory::ackIsEmptyResponse()
{
    QScopedPointer<Response> r(create(QStringLiteral(
            "<response name=\"ack\" command=\"go\" uid=\"12\" nodes=\"3-4\"/>")));
    QVERIFY(dynamic_cast<EmptyResponse *>(r.data()));
    QCOMPARE(r->getResponseName(), QStringLiteral("ack"));
    QCOMPARE(r->getCommandName(), QStringLiteral("go"));
    QCOMPARE(r->getCommandUid(), 12);
    QCOMPARE(r->getNodeIds().toPaddedString(0), QStringLiteral("3-4"));
    QVERIFY(!r->isNull());

    // Merging unites the ranks: 3-4 and 7 become "3-4,7".
    QScopedPointer<Response> other(create(QStringLiteral("<response name=\"ack\" nodes=\"7\"/>")));
    QVERIFY(r->merge(nullptr, other.data()));
    QCOMPARE(r->getNodeIds().toPaddedString(0), QStringLiteral("3-4,7"));
    // Built from a name alone, this answer has no ranks, and merging it is expected to be refused.
    EmptyResponse noRanks(QStringLiteral("ack"));
    QVERIFY(!r->merge(nullptr, &noRanks));
}

void TestResponseFactory::exceptionFromBuiltInTable()
{
    QScopedPointer<Response> r(create(QStringLiteral(
            "<response name=\"exception\" nodes=\"2\">"
            "<parameter name=\"messages\" type=\"QStringList\"><item index=\"0\" type=\"QString\">m</item></parameter>"
            "<parameter name=\"trace\" type=\"QString\">5</parameter></response>")));
    auto *e = dynamic_cast<Exception *>(r.data());
    QVERIFY(e);
    QVERIFY(!e->isNull());
    QCOMPARE(e->getTraceAsNum(), 5);
}

void TestResponseFactory::builtInTableWithoutText()
{
    // Passing the name as the second argument selects the answer by that name, so the text may be
    // null or, as with "whatever" below, not XML at all.
    ResponseFactory *factory = ResponseFactory::getFactory();
    QScopedPointer<Response> r(factory->createResponse(QString(), QStringLiteral("output")));
    QVERIFY(r);
    QCOMPARE(r->getResponseName(), QStringLiteral("output"));
    QVERIFY(r->useXmlStreamReader());
    QScopedPointer<Response> modules(factory->createResponse(QStringLiteral("whatever"), QStringLiteral("modules")));
    QVERIFY(modules);
    // "status" does yield an object when it arrives as text, but asking for it by name gives null:
    // this lookup does not cover the names known to the streaming parser.
    QVERIFY(!factory->createResponse(QString(), QStringLiteral("status")));
    QVERIFY(!factory->createResponse(QString(), QStringLiteral("nonsense")));
}

void TestResponseFactory::streamingNamesIgnoreTheNamespace()
{
    // LumPlugin serves "lum" but would return null for "stack", so getting a StackResponse shows
    // that the streaming name was matched without regard to rns.
    QScopedPointer<Response> r(create(QStringLiteral("<response name=\"stack\" rns=\"lum\" uid=\"3\"/>")));
    QVERIFY(dynamic_cast<StackResponse *>(r.data()));
    QCOMPARE(r->getCommandUid(), 3);
    QVERIFY(!r->isNull());
}

void TestResponseFactory::statusKeepsConstructorNamespace()
{
    QScopedPointer<Response> r(create(QStringLiteral(
            "<response name=\"status\" mergeAllRequired=\"yes\" count=\"4\" path=\"0.1\"/>")));
    QVERIFY(dynamic_cast<StatusResponse *>(r.data()));
    // The text has no rns, which SimpleResponse reports as a null namespace. This object has an
    // empty but non-null one, so nullness and emptiness are checked apart.
    QVERIFY(!r->getResponseNamespace().isNull());
    QVERIFY(r->getResponseNamespace().isEmpty());
    QVERIFY(r->isMergeAllRequired());
    QCOMPARE(r->getResponseName(), QStringLiteral("status"));
    QCOMPARE(r->getCount(), 4);
    QCOMPARE(r->getSourcePath(), QStringLiteral("0.1"));
}

void TestResponseFactory::nestedThreads()
{
    QScopedPointer<Response> r(create(QStringLiteral(
            "<response name=\"threads\" uid=\"9\">"
            "<response name=\"thread\" gid=\"ThreadDebuggerId:1\"/>"
            "<response name=\"thread\"><response name=\"stack\"/></response>"
            "</response>")));
    auto *threads = dynamic_cast<ThreadsResponse *>(r.data());
    QVERIFY(threads);
    // The stack inside the second thread belongs to that thread and does not add to the count.
    QCOMPARE(threads->getNumThreads(), 2);
    QCOMPARE(threads->getThread(TypesafeIndex<ThreadIndexTag>(0))->getResponseName(), QStringLiteral("thread"));
    QCOMPARE(threads->getCommandUid(), 9);
}

void TestResponseFactory::parameterAndItemEvents()
{
    Recorder::events.clear();
    QScopedPointer<Response> r(create(QStringLiteral(
            "<response name=\"recorder\"><parameter name=\"p\"><item>t1</item><item>t2</item> tail</parameter>"
            "<parameter name=\"q\">v</parameter></response>")));
    QVERIFY(dynamic_cast<Recorder *>(r.data()));
    // Items are reported under the name of their parameter, and before the parameter itself. The
    // parameter's own text is "t2 tail": it starts with the last item's text, while the earlier
    // "t1" is no longer part of it.
    QCOMPARE(Recorder::events, (QStringList{"attributes response", "item p=t1", "item p=t2", "param p=t2 tail",
                                            "param q=v"}));
}

void TestResponseFactory::unknownEntityIsSkippedWhole()
{
    // ignoreMessage() does more than hide the warning: QtTest fails the test if the message never
    // arrives.
    QTest::ignoreMessage(QtWarningMsg, "Unrecognised entity \"foo\" under \"status\"");
    // The inner foo closes before the outer one, so a skip that ended at the first closing foo
    // would resume too early. Depth has to be tracked.
    QScopedPointer<Response> r(create(QStringLiteral(
            "<response name=\"status\"><foo><parameter name=\"x\">1</parameter><foo/></foo></response>")));
    QVERIFY(dynamic_cast<StatusResponse *>(r.data()));

    Recorder::events.clear();
    QTest::ignoreMessage(QtWarningMsg, "Unrecognised entity \"foo\" under \"recorder\"");
    QScopedPointer<Response> rec(create(QStringLiteral(
            "<response name=\"recorder\"><foo><parameter name=\"x\">1</parameter></foo>"
            "<parameter name=\"y\">2</parameter></response>")));
    // The parameter x inside foo leaves no event, while y after it does, so parsing resumes right
    // behind the skipped element.
    QCOMPARE(Recorder::events, (QStringList{"attributes response", "param y=2"}));
}

void TestResponseFactory::nestedAnswerThatCannotBeCreated()
{
    Recorder::events.clear();
    QTest::ignoreMessage(QtWarningMsg, "Warning: Could not SAX parse nosuch response");
    QTest::ignoreMessage(QtWarningMsg, "Could not create response for \"nosuch\"");
    QScopedPointer<Response> r(create(QStringLiteral(
            "<response name=\"recorder\">"
            "<response name=\"nosuch\"><parameter name=\"inner\">1</parameter><response name=\"stack\"/></response>"
            "<parameter name=\"after\">2</parameter></response>")));
    QVERIFY(r);
    // The whole unknown subtree is dropped, including the nested stack whose name is known, and no
    // "nested" event is sent for it. The parent survives and still receives the parameter that
    // follows.
    QCOMPARE(Recorder::events, (QStringList{"attributes response", "param after=2"}));
}

void TestResponseFactory::unkeptNestedAnswersAreFreed()
{
    Recorder::destroyed = 0;
    Recorder::events.clear();
    Recorder::keepNested = false;
    {
        QScopedPointer<Response> r(create(QStringLiteral(
                "<response name=\"recorder\"><response name=\"recorder\"/><response name=\"recorder\"/></response>")));
        // Both children are already freed while the parent is still held by r; leaving the block
        // adds the parent and makes 3.
        QCOMPARE(Recorder::destroyed, 2);
    }
    QCOMPARE(Recorder::destroyed, 3);

    Recorder::destroyed = 0;
    Recorder::keepNested = true;
    {
        QScopedPointer<Response> r(create(QStringLiteral(
                "<response name=\"recorder\"><response name=\"recorder\"/></response>")));
        // With the flag on, the child lives as long as its parent, so nothing is destroyed until
        // the block ends. Then parent and child go together, which gives 2.
        QCOMPARE(Recorder::destroyed, 0);
        QCOMPARE(static_cast<Recorder *>(r.data())->kept.size(), 1);
    }
    QCOMPARE(Recorder::destroyed, 2);
    // The flag is static, so leaving it on would change object lifetimes in later tests.
    Recorder::keepNested = false;
}

void TestResponseFactory::brokenStreamedText()
{
    Recorder::destroyed = 0;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Received invalid message: \n")));
    QVERIFY(!create(QStringLiteral("<response name=\"recorder\"><response name=\"recorder\"><parameter")));
    // Text that breaks off inside nested elements must not leak: the outer recorder and the
    // unfinished inner one are both destroyed, and the caller gets null.
    QCOMPARE(Recorder::destroyed, 2);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Received invalid message: \n")));
    QVERIFY(!create(QStringLiteral("<response name=\"threads\"><response name=\"thread\">")));
}

void TestResponseFactory::brokenDomText()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Received invalid message: \n")));
    QScopedPointer<Response> r(create(QStringLiteral("<response name=\"progress\" uid=\"2\"><parameter")));
    // Unlike the streamed answers, a broken "progress" text still returns an object of the right
    // class, marked by isNull(). Callers therefore have to check isNull() as well as the pointer.
    QVERIFY(dynamic_cast<ProgressResponse *>(r.data()));
    QVERIFY(r->isNull());
}

void TestResponseFactory::pluginNamespace()
{
    QScopedPointer<Response> r(create(QStringLiteral("<response name=\"sample\" rns=\"lum\" value=\"7\"/>")));
    auto *sample = dynamic_cast<Sample *>(r.data());
    QVERIFY(sample);
    QCOMPARE(sample->value, 7);
    QVERIFY(!sample->isNull());
    QCOMPARE(sample->getResponseNamespace(), QStringLiteral("lum"));
}

void TestResponseFactory::unknownNamesAndNamespaces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("debugMessages");
    QTest::newRow("unknown to the plug-in") << "<response name=\"other\" rns=\"lum\"/>" << 1;
    // A namespace without a matching plug-in logs one message more than the other rows, ahead of
    // the final "unrecognised" one.
    QTest::newRow("namespace nobody serves") << "<response name=\"sample\" rns=\"xyz\"/>" << 2;
    QTest::newRow("unknown debugger answer") << "<response name=\"nonsense\"/>" << 1;
    QTest::newRow("no response tag") << "<command name=\"x\"/>" << 1;
    QTest::newRow("empty") << "" << 1;
}

void TestResponseFactory::unknownNamesAndNamespaces()
{
    QFETCH(QString, text);
    QFETCH(int, debugMessages);
    // Has to exist before create() runs, so that the messages logged by that call are there to be
    // counted.
    LogCapture log;
    QVERIFY(!create(text));
    // Also protects the next check: QCOMPARE leaves the function on a mismatch, and since the rows
    // expect at least one message, last() is not called on an empty list.
    QCOMPARE(LogCapture::messages().size(), debugMessages);
    QVERIFY(LogCapture::messages().last().startsWith(
            QStringLiteral("ResponseFactory: received unrecognised xml response name")));
}

void TestResponseFactory::missingNameLeavesTableUnchanged()
{
    QTest::ignoreMessage(QtWarningMsg, "Warning: Could not SAX parse ack response");
    QVERIFY(!KIVSaxHandler::createResponse(QStringLiteral("ack")));
    // A failed lookup must not leave an empty entry behind. If it did, "ack" would look like a
    // streaming name, and the create() below could no longer reach the EmptyResponse.
    QVERIFY(!KIVSaxHandler::hasMapping(QStringLiteral("ack")));
    QScopedPointer<Response> r(create(QStringLiteral("<response name=\"ack\"/>")));
    QVERIFY(dynamic_cast<EmptyResponse *>(r.data()));
}

void TestResponseFactory::initStartedThroughTheParser()
{
    QScopedPointer<Response> r(create(QStringLiteral(
            "<response name=\"init started\" targetpid=\"1200\" backend_version=\"1.2$1\">"
            "<parameter name=\"starter_launch_environment\" type=\"QStringList\">"
            "<item>A=1</item><item>B=2</item></parameter></response>")));
    auto *init = dynamic_cast<InitStartedResponse *>(r.data());
    QVERIFY(init);
    QCOMPARE(init->getPid(), 1200);
    // The "$1" has to come through unchanged as ordinary text.
    QCOMPARE(init->getVersion(), QStringLiteral("1.2$1"));
    QCOMPARE(init->starterLaunchEnvironment(), (QStringList{"A=1", "B=2"}));
}

void TestResponseFactory::wrongNestedKindIsIgnored()
{
    // A "threads" answer keeps only nested threads; anything else is freed.
    QScopedPointer<Response> r(create(QStringLiteral(
            "<response name=\"threads\"><response name=\"stack\"/><response name=\"success\" success=\"yes\"/>"
            "</response>")));
    QCOMPARE(static_cast<ThreadsResponse *>(r.data())->getNumThreads(), 0);
}

// A library's answer joins the table under its name; registering the name
// again replaces the constructor.
void TestResponseFactory::registeredAnswerByName()
{
    ResponseFactory *factory = ResponseFactory::getFactory();
    const QString name = QStringLiteral("registered here");
    // Makes sure the name is still free. The registration outlasts this test, so no other test
    // should use the same name.
    QVERIFY(!factory->createResponse(QString(), name));
    ResponseFactory::registerResponse(name, [] {
        return static_cast<Response *>(new SuccessResponse(false, QStringLiteral("registered here")));
    });
    QScopedPointer<Response> first(factory->createResponse(QString(), name));
    QVERIFY(dynamic_cast<SuccessResponse *>(first.data()));
    ResponseFactory::registerResponse(name, [] {
        return static_cast<Response *>(new EmptyResponse(QStringLiteral("registered here")));
    });
    // This time the name comes from the text, which shows that both ways of asking see the
    // replaced constructor.
    QScopedPointer<Response> second(create(QStringLiteral("<response name=\"registered here\"/>")));
    QVERIFY(dynamic_cast<EmptyResponse *>(second.data()));
    // Registered answers stay out of the streaming parser's own mapping.
    QVERIFY(!KIVSaxHandler::hasMapping(name));
}

// A second registration of the same plug-in adds nothing: it joins the
// streaming parser once and is asked once per answer.
void TestResponseFactory::pluginRegisteredTwiceIsKeptOnce()
{
    // Static because the factory is handed its address and may consult it after this function has
    // returned.
    static CountingPlugin counting;
    ResponseFactory::getFactory()->registerPlugin(&counting);
    ResponseFactory::getFactory()->registerPlugin(&counting);
    QCOMPARE(counting.registrations, 1);
    // Null because CountingPlugin declines each request; the point is the count that follows,
    // which would be 2 if the plug-in were listed twice.
    QVERIFY(!create(QStringLiteral("<response name=\"any\" rns=\"counted\"/>")));
    QCOMPARE(counting.asked, 1);
}

// Runs the tests with a QCoreApplication, so no display is needed. The include after it brings in
// the moc output, which is required because the Q_OBJECT class is defined in a source file and not
// in a header.
QTEST_GUILESS_MAIN(TestResponseFactory)
#include "tst_responsefactory.moc"
