/*
 * Checks how the two init answers are written as markup, read back and merged. Tests fill a
 * response through its setters or hand it text built by the helpers in the unnamed namespace, then
 * compare the getters. Round trips send toString() output through ResponseFactory or fromString(),
 * which checks writer and reader against one another, while the failure rows give the reader
 * hand-written text. Merge tests look at the returned flag and at the state left behind. The class
 * has no data members, so tests pass nothing to one another.
 */
#include "common/protocol/exception.h"
#include "common/protocol/initstartedresponse.h"
#include "common/protocol/initsucceededresponse.h"
#include "common/protocol/responsefactory.h"
#include "common/utils/syscalls.h"
#include "strix_buildinfo.h"
#include "testsupport.h"

#include <QDomDocument>
#include <QRegularExpression>
#include <QScopedPointer>
#include <QtTest>

namespace {

// Enough content for a successful read. Rows that expect another child to be refused include it
// too, so that the failure comes from that child and not from a missing process.
const QString process = QStringLiteral("<process path=\"0.1\" names=\"n1\" pid=\"10\" rank=\"0\" executable=\"/a\"/>");

QString initSucceeded(const QString &children)
{
    return QStringLiteral("<response name=\"init succeeded\">%1</response>").arg(children);
}

// One arg() call fills both markers: code 2 gives the message m2 and the trace 2. Tests tell
// nested exceptions apart by the trace.
QString exceptionElement(int code)
{
    return QStringLiteral("<response name=\"exception\"><parameter name=\"messages\" type=\"QStringList\">"
                          "<item index=\"0\" type=\"QString\">m%1</item></parameter>"
                          "<parameter name=\"trace\" type=\"QString\">%1</parameter></response>")
            .arg(code);
}


} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data supplies the rows for the slot
// named without that suffix, so the two names must be kept in step.
class TestInitResponses : public QObject
{
    Q_OBJECT

private slots:
    void initStartedDefaults();
    void initStartedWithoutAttributes();
    void initStartedRoundTrip();
    void initStartedMerge();
    void initSucceededRoundTrip();
    void minimalInitSucceeded();
    void readFailures_data();
    void readFailures();
    void proctableWithoutHost();
    void names_data();
    void names();
    void everyNestedExceptionIsRead();
    void exceptionAloneReads();
    void temporaryExecutables_data();
    void temporaryExecutables();
    void mergeExecutables_data();
    void mergeExecutables();
    void mergeFields();
    void mergeRefusals();
    void mergeNestedExceptions();
    void mergable();
    void unknownLanguageAndBadThreadCount();
    void throughTheFactory();
};

void TestInitResponses::initStartedDefaults()
{
    const InitStartedResponse r;
    QCOMPARE(r.getResponseName(), QStringLiteral("init started"));
    QCOMPARE(r.getVersion(), sc_versionForCompatibility(STRIX_BUILD_COMPATIBILITY_PROTOCOL));
    QCOMPARE(r.getPid(), 0);
    QCOMPARE(r.getCount(), 1);
}

void TestInitResponses::initStartedWithoutAttributes()
{
    InitStartedResponse r;
    r.setTargetPid(0);
    r.setStarterLaunchEnvironment({QStringLiteral("A=1")});
    // Reading replaces what the object held: with no attributes, the environment set above and the
    // version from the constructor both end up empty.
    r.readAttributes(QStringLiteral("response"), QXmlStreamAttributes());
    QCOMPARE(r.getPid(), 0);
    QCOMPARE(r.getVersion(), QString());
    QVERIFY(r.starterLaunchEnvironment().isEmpty());

    InitStartedResponse w;
    QVERIFY(!w.toString().contains(QStringLiteral("targetpid")));
}

void TestInitResponses::initStartedRoundTrip()
{
    InitStartedResponse r;
    r.setTargetPid(1200);
    // The angle brackets in the second entry must be escaped on writing and restored on reading.
    r.setStarterLaunchEnvironment({QStringLiteral("A=1"), QStringLiteral("B=<2>")});
    // createResponse() picks the class from the text, so the cast checks that choice as well. The
    // holder owns the object; back must not be deleted.
    QScopedPointer<Response> holder(ResponseFactory::getFactory()->createResponse(r.toString()));
    auto *back = dynamic_cast<InitStartedResponse *>(holder.data());
    QVERIFY(back);
    QCOMPARE(back->getPid(), 1200);
    QCOMPARE(back->getVersion(), r.getVersion());
    QCOMPARE(back->starterLaunchEnvironment(), r.starterLaunchEnvironment());
    QCOMPARE(back->getCount(), 1);
}

// Merging changes both objects. The pids 1200 and 1300 differ, so a falls back to 0; the source
// path becomes null in a and in b; the counts add up to 2.
void TestInitResponses::initStartedMerge()
{
    InitStartedResponse a, b;
    a.setTargetPid(1200);
    a.setSourcePath(QStringLiteral("0.1"));
    b.setTargetPid(1300);
    b.setSourcePath(QStringLiteral("0.2"));
    b.setStarterLaunchEnvironment({QStringLiteral("X=1")});
    QVERIFY(a.merge(nullptr, &b));
    QCOMPARE(a.getPid(), 0);
    QVERIFY(a.getSourcePath().isNull());
    QVERIFY(b.getSourcePath().isNull());
    QCOMPARE(a.starterLaunchEnvironment(), QStringList(QStringLiteral("X=1")));
    QCOMPARE(a.getCount(), 2);

    InitStartedResponse c;
    // This read empties c's version while a keeps the one from its constructor, and the merge is
    // refused.
    c.readAttributes(QStringLiteral("response"), QXmlStreamAttributes());
    QVERIFY(!a.merge(nullptr, &c));
}

void TestInitResponses::initSucceededRoundTrip()
{
    InitSucceededResponse r;
    // The extra is null here but empty for the second process. That difference has to survive the
    // round trip, as the isNull() checks below require.
    r.addProcessInfo(QStringLiteral("0.1"), {QStringLiteral("n1"), QStringLiteral("10.0.0.1")}, 10, 0,
                     QString(), QStringLiteral("/home/u/a.out"));
    r.addProcessInfo(QStringLiteral("0.2"), {QStringLiteral("n2")}, 11, 1, QStringLiteral(""),
                     QStringLiteral("/home/u/a.out"));
    // The process list and the proctable are independent: two processes but one pair, read back as
    // sizes 2 and 1.
    r.addProctablePair(0, QStringLiteral("n1"), 10, QStringLiteral("/home/u/a.out"));
    r.setQueueDllName(QStringLiteral("libmq.so"));
    r.setSafeReturnAddr(QStringLiteral("0x4000"));
    r.setExecutable(QStringLiteral("/home/u/a.out"));
    r.setNodeOs(QStringLiteral("Linux"));
    r.setKIVDebuggerVersion(QStringLiteral("13.1"));
    r.setFeatures(FeatureSet(QStringLiteral("watches,cuda")));
    r.setCudaVersion(11);
    r.setNumOpenMPThreads(TypesafeIndex<ThreadIndexTag>(8));
    r.setLanguage(LanguageFortran);
    r.setArchitecture(QStringLiteral("x86_64"));
    r.setDebugInfoAvailable(true);
    r.setHidden(true);
    r.setFork(true);
    r.setManualLaunch(true);
    r.setNodeIds(CompactSet<int>(0));

    QScopedPointer<Response> holder(ResponseFactory::getFactory()->createResponse(r.toString()));
    auto *back = dynamic_cast<InitSucceededResponse *>(holder.data());
    QVERIFY(back);
    QVERIFY(!back->isNull());
    QCOMPARE(back->getCount(), 2);
    const auto processes = back->getProcessInfo();
    QCOMPARE(processes.at(0).names, (QStringList{"n1", "10.0.0.1"}));
    QVERIFY(processes.at(0).extra.isNull());
    QVERIFY(!processes.at(1).extra.isNull());
    QCOMPARE(processes.at(1).rank, 1);
    QCOMPARE(processes.at(1).pid, 11);
    QCOMPARE(back->getProctableSize(), 1);
    // No name was passed to addProctablePair(); a.out is the last part of the executable path.
    QCOMPARE(back->getProctable().first().getName(), QStringLiteral("a.out"));
    QCOMPARE(back->getProctable().first().getParentPid(), 0);
    QVERIFY(back->getProctable().first().getJobID().isEmpty());
    QCOMPARE(back->getQueueDllName(), QStringLiteral("libmq.so"));
    QCOMPARE(back->getSafeReturnAddr(), QStringLiteral("0x4000"));
    QCOMPARE(back->getExecutable(), QStringLiteral("/home/u/a.out"));
    QCOMPARE(back->getNodeOs(), QStringLiteral("Linux"));
    QCOMPARE(back->getKIVDebuggerVersion(), QStringLiteral("13.1"));
    QCOMPARE(back->getFeatures(), r.getFeatures());
    QCOMPARE(back->getCudaVersion(), 11);
    QCOMPARE(back->numOpenMPThreads().value(), 8);
    QCOMPARE(back->language(), LanguageFortran);
    QCOMPARE(back->getArchitecture(), QStringLiteral("x86_64"));
    QVERIFY(back->isDebugInfoAvailable());
    QVERIFY(back->isHidden());
    QVERIFY(back->isFork());
    QVERIFY(back->isManualLaunch());
    QVERIFY(!back->isMpiStarter());
    QVERIFY(!back->isSpecialFirstInit());
    QCOMPARE(back->getNodeIds().toPaddedString(0), QStringLiteral("0"));
}

// Pins which parameters are written when nothing has been set, and in what order. Executable,
// language, proctable and thread count are missing from the list because their defaults are not
// written.
void TestInitResponses::minimalInitSucceeded()
{
    InitSucceededResponse r;
    r.addProcessInfo(QStringLiteral("0.1"), {}, 1, 0, QString(), QString());
    QDomDocument *doc = r.toDoc();
    QStringList parameters;
    for (QDomElement p = doc->documentElement().firstChildElement(QStringLiteral("parameter")); !p.isNull();
         p = p.nextSiblingElement(QStringLiteral("parameter")))
        parameters.append(p.attribute(QStringLiteral("name")));
    delete doc;
    QCOMPARE(parameters, (QStringList{"debug info", "hidden", "is_mpi_starter", "fork", "special_first_init",
                                      "manual launch", "os", "debugger version", "cuda version",
                                      "debugger features", "architecture"}));
}

// Parameters with neither a process nor an exception are not enough. A proctable item needs a
// numeric index and pid, an unreadable nested exception fails the whole response, and the response
// name must match even if the content is fine.
void TestInitResponses::readFailures_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("parameters only")
            << initSucceeded(QStringLiteral("<parameter name=\"os\" type=\"QString\">Linux</parameter>"));
    QTest::newRow("bad index")
            << initSucceeded(process + "<parameter name=\"proctable\" type=\"pair list\">"
                                       "<item index=\"x\" pid=\"1\"/></parameter>");
    QTest::newRow("bad pid")
            << initSucceeded(process + "<parameter name=\"proctable\" type=\"pair list\">"
                                       "<item index=\"1\" pid=\"\"/></parameter>");
    QTest::newRow("broken nested exception")
            << initSucceeded(process + "<response name=\"exception\"/>");
    QTest::newRow("wrong name") << QStringLiteral("<response name=\"init started\">%1</response>").arg(process);
}

void TestInitResponses::readFailures()
{
    QFETCH(QString, text);
    InitSucceededResponse r;
    QVERIFY(!readDataFromText(r, text));
}

// A missing host gives an empty one, and the index attribute becomes the rank, 3. The index x
// would be refused on an item, so success here shows that elements with other names are skipped.
void TestInitResponses::proctableWithoutHost()
{
    InitSucceededResponse r;
    QVERIFY(readDataFromText(r, initSucceeded(process + "<parameter name=\"proctable\" type=\"pair list\">"
                                            "<item index=\"3\" pid=\"7\" executable=\"/x/y\" name=\"y\"/>"
                                            "<other index=\"x\"/></parameter>")));
    QCOMPARE(r.getProctableSize(), 1);
    QCOMPARE(r.getProctable().first().getHost(), QString());
    QCOMPARE(r.getProctable().first().getRank(), 3);
    QCOMPARE(r.getProctable().first().getPid(), 7);
}

void TestInitResponses::names_data()
{
    QTest::addColumn<QString>("names");
    QTest::addColumn<QStringList>("expected");
    // Splitting keeps empty parts so that positions do not shift. For the same reason an empty
    // attribute gives a list holding one empty name, not an empty list.
    QTest::newRow("empty middle") << "a,,b" << QStringList{"a", "", "b"};
    QTest::newRow("empty") << "" << QStringList{""};
}

void TestInitResponses::names()
{
    QFETCH(QString, names);
    QFETCH(QStringList, expected);
    InitSucceededResponse r;
    QVERIFY(readDataFromText(r, initSucceeded(QStringLiteral("<process path=\"p\" names=\"%1\" pid=\"x\"/>").arg(names))));
    QCOMPARE(r.getProcessInfo().first().names, expected);
    // In a process element a pid that is no number and a missing rank both read as 0, unlike the
    // strict pid of a proctable item.
    QCOMPARE(r.getProcessInfo().first().pid, 0);
    QCOMPARE(r.getProcessInfo().first().rank, 0);
}

void TestInitResponses::everyNestedExceptionIsRead()
{
    InitSucceededResponse r;
    // Exceptions stand on both sides of the process and a parameter comes last, so a reader that
    // stopped at the first exception would be caught. Exceptions do not add to getCount(), which
    // stays at 1.
    QVERIFY(readDataFromText(r, initSucceeded(exceptionElement(1) + process + exceptionElement(2)
                                  + "<parameter name=\"os\" type=\"QString\">Linux</parameter>")));
    QCOMPARE(r.exceptions().size(), 2);
    QCOMPARE(r.exceptions().at(1)->getTrace(), QStringLiteral("2"));
    QCOMPARE(r.getCount(), 1);
    QCOMPARE(r.getNodeOs(), QStringLiteral("Linux"));

    // Written back as nested elements, and read again.
    InitSucceededResponse again;
    QVERIFY(again.fromString(r.toString()));
    QVERIFY(!again.isNull());
    QCOMPARE(again.exceptions().size(), 2);
}

// A nested exception is sufficient content without any process, in contrast to a response that has
// parameters only.
void TestInitResponses::exceptionAloneReads()
{
    InitSucceededResponse r;
    QVERIFY(readDataFromText(r, initSucceeded(exceptionElement(4))));
    QCOMPARE(r.getCount(), 0);
    QCOMPARE(r.exceptions().size(), 1);
}

void TestInitResponses::temporaryExecutables_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("temporary");
    QTest::newRow("tmp") << "/tmp/job1/a.out" << true;
    QTest::newRow("var tmp") << "/var/tmp/x/a.out" << true;
    QTest::newRow("alps spool") << "/opt/alps/spool/a.out" << true;
    // The matching directories follow another one here, so the test for temporary paths is not
    // tied to the start of the path.
    QTest::newRow("spool alps") << "/x/spool/alps/a.out" << true;
    QTest::newRow("upper case") << "/TMP/a.out" << false;
    QTest::newRow("home") << "/home/u/a.out" << false;
}

void TestInitResponses::temporaryExecutables()
{
    QFETCH(QString, path);
    QFETCH(bool, temporary);
    QCOMPARE(InitSucceededResponse::isTemporaryExecutable(path), temporary);
}

void TestInitResponses::mergeExecutables_data()
{
    QTest::addColumn<QString>("mine");
    QTest::addColumn<QString>("theirs");
    QTest::addColumn<bool>("merged");
    QTest::addColumn<QString>("result");
    // The paths differ, but both are temporary, so the merge succeeds and leaves a null
    // executable. If just one side is temporary, as in the next row, the merge is refused and the
    // path stays.
    QTest::newRow("two temporary copies") << "/tmp/job1/a.out" << "/var/tmp/x/a.out" << true << QString();
    QTest::newRow("one temporary") << "/home/u/a.out" << "/tmp/a.out" << false << "/home/u/a.out";
    QTest::newRow("same") << "/home/u/a.out" << "/home/u/a.out" << true << "/home/u/a.out";
}

void TestInitResponses::mergeExecutables()
{
    QFETCH(QString, mine);
    QFETCH(QString, theirs);
    QFETCH(bool, merged);
    QFETCH(QString, result);
    InitSucceededResponse a, b;
    a.setExecutable(mine);
    b.setExecutable(theirs);
    QCOMPARE(a.merge(nullptr, &b), merged);
    QCOMPARE(a.getExecutable(), result);
    // QCOMPARE takes a null and an empty QString as equal, so null needs a check of its own.
    QCOMPARE(a.getExecutable().isNull(), result.isNull());
}

// A merge fills what a lacks and keeps what it has: CUDA version and thread count come from b,
// while the node OS stays mine. b's process is appended at index 1, and the node sets 0 and 1 join
// to 0-1.
void TestInitResponses::mergeFields()
{
    InitSucceededResponse a, b;
    a.addProcessInfo(QStringLiteral("0.1"), {}, 1, 0, QString(), QString());
    a.setNodeOs(QStringLiteral("mine"));
    b.addProcessInfo(QStringLiteral("0.2"), {}, 2, 1, QString(), QString());
    b.setNodeOs(QStringLiteral("theirs"));
    b.setCudaVersion(11);
    b.setNumOpenMPThreads(TypesafeIndex<ThreadIndexTag>(8));
    b.setDebugInfoAvailable(true);
    a.setNodeId(0);
    b.setNodeId(1);
    QVERIFY(a.merge(nullptr, &b));
    QCOMPARE(a.getCount(), 2);
    QCOMPARE(a.getProcessInfo().at(1).path, QStringLiteral("0.2"));
    QCOMPARE(a.getCudaVersion(), 11);
    QCOMPARE(a.numOpenMPThreads().value(), 8);
    QVERIFY(a.isDebugInfoAvailable());
    QCOMPARE(a.getNodeOs(), QStringLiteral("mine"));
    QCOMPARE(a.getNodeIds().toPaddedString(0), QStringLiteral("0-1"));
}

// Each of b, c and d differs from a default response in one setting, so a refusal can be put down
// to that setting.
void TestInitResponses::mergeRefusals()
{
    InitSucceededResponse a, b;
    b.setManualLaunch(true);
    QVERIFY(!a.merge(nullptr, &b));
    InitSucceededResponse c;
    c.setLanguage(LanguageC);
    QVERIFY(!a.merge(nullptr, &c));
    InitSucceededResponse d;
    d.setArchitecture(QStringLiteral("aarch64"));
    QVERIFY(!a.merge(nullptr, &d));
    QVERIFY(!a.merge(nullptr, nullptr));
    QCOMPARE(a.getCount(), 0);
}

void TestInitResponses::mergeNestedExceptions()
{
    InitSucceededResponse a, b;
    QVERIFY(readDataFromText(a, initSucceeded(process + exceptionElement(1))));
    // b repeats the exception a already holds and adds another. The repeat is dropped, so a ends
    // with two entries and not three, the new one at index 1.
    QVERIFY(readDataFromText(b, initSucceeded(process + exceptionElement(1) + exceptionElement(2))));
    QVERIFY(a.merge(nullptr, &b));
    QCOMPARE(a.exceptions().size(), 2);
    QCOMPARE(a.exceptions().at(1)->getTrace(), QStringLiteral("2"));
    // The copy is a response of its own.
    QVERIFY(a.exceptions().at(1) != b.exceptions().at(1));

    InitSucceededResponse copy(a);
    QCOMPARE(copy.exceptions().size(), 2);
    QVERIFY(copy.exceptions().at(0) != a.exceptions().at(0));
}

void TestInitResponses::mergable()
{
    InitSucceededResponse r;
    QVERIFY(r.isMergable());
    r.setMpiStarter(true);
    QVERIFY(!r.isMergable());
    // A new object is needed because r is already refused for its first flag, and either flag must
    // be enough by itself.
    InitSucceededResponse s;
    s.setSpecialFirstInit(true);
    QVERIFY(!s.isMergable());
}

// Values that cannot be understood fall back to a default instead of failing the read. YES in
// capitals is not taken as true, so the hidden flag stays false.
void TestInitResponses::unknownLanguageAndBadThreadCount()
{
    InitSucceededResponse r;
    QVERIFY(readDataFromText(r, initSucceeded(process
                                  + "<parameter name=\"language\" type=\"QString\">rust</parameter>"
                                    "<parameter name=\"number of openmp threads\" type=\"TypesafeIndex\">"
                                    "ThreadIndex:abc</parameter>"
                                    "<parameter name=\"cuda version\" type=\"int\">x</parameter>"
                                    "<parameter name=\"hidden\" type=\"bool\">YES</parameter>")));
    QCOMPARE(r.language(), LanguageUnknown);
    QCOMPARE(r.numOpenMPThreads(), TypesafeIndex<ThreadIndexTag>::INVALID);
    QCOMPARE(r.getCudaVersion(), 0);
    QVERIFY(!r.isHidden());
}

void TestInitResponses::throughTheFactory()
{
    // The warning must be announced before the call that causes it. Qt Test fails the test if the
    // message does not arrive, so the logging is checked too.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Received invalid message: \n")));
    QScopedPointer<Response> holder(ResponseFactory::getFactory()->createResponse(
            initSucceeded(QStringLiteral("<parameter name=\"os\" type=\"QString\">Linux</parameter>"))));
    // For refused content the factory still returns an object of the class the name selects.
    // Callers have to ask isNull(), since the pointer alone does not show the failure.
    QVERIFY(dynamic_cast<InitSucceededResponse *>(holder.data()));
    QVERIFY(holder->isNull());
}

QTEST_GUILESS_MAIN(TestInitResponses)
#include "tst_initresponses.moc"
