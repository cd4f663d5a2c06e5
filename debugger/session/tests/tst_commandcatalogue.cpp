/*
 * Pins the exact text of the commands that VMaster builds, so that a changed name, parameter, type
 * or order shows as a failed comparison. golden_data pairs a lambda calling one builder with the
 * text expected from it, put together by small helpers that write the elements. golden runs the
 * lambda in a session of four ranks and compares the one command sent, its uid blanked. The
 * remaining tests cover masters that are addressed by their tree path.
 */
#include "sessionfixture.h"

#include "debugger/session/commandnames.h"

#include "common/protocol/arrayexpression.h"
#include "debugger/values/memorytype.h"

#include <QtTest>

#include <functional>

using Builder = std::function<void(VMaster *)>;
// Lets a test data column hold the lambdas and QFETCH read them back; the macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(Builder)

namespace {

// Parameter elements as Command writes them.
QString text(const QString &name, const QString &value)
{
    // Nothing is escaped here, so a row must give a value as it looks in XML; the conditions with
    // a greater-than sign show this. Both places are filled in one pass, so a percent sign in the
    // value does no harm.
    return QStringLiteral("<parameter name=\"%1\" type=\"QString\">%2</parameter>").arg(name, value);
}
QString integer(const QString &name, int value)
{
    return QStringLiteral("<parameter name=\"%1\" type=\"int\">%2</parameter>").arg(name).arg(value);
}
QString flag(const QString &name, bool value)
{
    // Writes a real bool as true or false. Other switches go out as text with yes or no, and a row
    // has to use the form its builder sends.
    return QStringLiteral("<parameter name=\"%1\" type=\"bool\">%2</parameter>")
            .arg(name, value ? "true" : "false");
}
QString list(const QString &name, const QString &type, const QStringList &items)
{
    // The start tag is left open because its end depends on the items. A type with angle brackets
    // must be passed in escaped form, as the rows with lists of numbers do.
    QString xml = QStringLiteral("<parameter name=\"%1\" type=\"%2\"").arg(name, type);
    // An empty list is still written, as an element that closes itself; the memory usage row has
    // one.
    if (items.isEmpty())
        return xml + QStringLiteral("/>");
    xml += QLatin1Char('>');
    for (const QString &item : items)
        xml += QStringLiteral("<item>%1</item>").arg(item);
    return xml + QStringLiteral("</parameter>");
}
QString head(const QString &target, const QString &name, const QString &address, bool response)
{
    // The address is a whole attribute, nodes or path with its value, and the uid is the sign that
    // canonical puts in place of the real number. The response attribute is left out entirely when
    // no answer is asked for.
    return QStringLiteral("<command target=\"%1\" name=\"%2\" %3 uid=\"#\"%4>")
            .arg(target, name, address, response ? " response=\"yes\"" : "");
}
QString debuggerCommand(const QString &name, const QString &address, bool response,
                        const QStringList &parameters)
{
    if (parameters.isEmpty()) {
        // A command without parameters is a single element that closes itself, so the last
        // character of the start tag is cut off and the closing form put in its place.
        QString empty = head(XML_TARGET_DEBUGGER, name, address, response);
        empty.chop(1);
        return empty + QStringLiteral("/>");
    }
    // The parameters are joined in the order given, so a row has to list them sorted by name, as
    // the sent text has them.
    return head(XML_TARGET_DEBUGGER, name, address, response) + parameters.join(QString())
            + QStringLiteral("</command>");
}
// golden hands the master of node 2 to each builder, so rows that use that master expect this
// address.
const QString rank2 = QStringLiteral("nodes=\"2\"");

} // namespace

class TestCommandCatalogue : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void golden_data();
    void golden();
    void masterWithoutProcessUsesPath();
    void setNodeIdIsWrittenByHand();
};

// Runs after each row of golden as well as after each test, so no row sees the masters or
// processes of another. The fixture is local to the test and already gone by then.
void TestCommandCatalogue::cleanup()
{
    VProcess::destroy();
    VMaster::destroy();
}

// One row per builder: the command text sent, its uid blanked and its
// lines joined; parameters appear sorted by name.
void TestCommandCatalogue::golden_data()
{
    QTest::addColumn<Builder>("build");
    QTest::addColumn<QString>("expected");
    const QString yes = QStringLiteral("yes");
    const QString no = QStringLiteral("no");

    QTest::newRow("play") << Builder([](VMaster *m) { m->play(); })
                          << debuggerCommand("play", rank2, true, {});
    // Unlike play, pause asks for no response, hence the false.
    QTest::newRow("pause") << Builder([](VMaster *m) { m->pause(); })
                           << debuggerCommand("pause", rank2, false, {});
    QTest::newRow("step over depth, instruction")
            << Builder([](VMaster *m) { m->stepOverDepth(2, nullptr, StepInstruction); })
            << debuggerCommand("step over", rank2, true,
                               {integer("depth", 2), text("step type", "instruction")});
    QTest::newRow("step into, source line")
            << Builder([](VMaster *m) { m->stepInto(nullptr, StepSourceLine); })
            << debuggerCommand("step into", rank2, true, {text("step type", "sourceline")});
    // Called with the frame alone, the builder adds no step type, while the two step rows above
    // name theirs.
    QTest::newRow("step out of frame")
            << Builder([](VMaster *m) { m->stepOutOfFrame(3); })
            << debuggerCommand("step out", rank2, true, {integer("frame", 3)});
    QTest::newRow("get threads, defaults")
            << Builder([](VMaster *m) { m->getThreads(); })
            << debuggerCommand("get threads", rank2, true, {});
    // Both parameters appear only because the call departs from the defaults; the row above, with
    // default arguments, sends none. Adjusting is switched off by a disabling parameter set to
    // yes, not by one set to no.
    QTest::newRow("get threads, no stacks, no adjust")
            << Builder([](VMaster *m) { m->getThreads(nullptr, VMaster::WithoutStacks, false); })
            << debuggerCommand("get threads", rank2, true,
                               {text("disable frame adjust", yes), text("stacks", no)});
    // An empty file and the line -1 count as not given and are left out.
    QTest::newRow("set condition, no file, no line")
            << Builder([](VMaster *m) { m->setCondition(4, QString(), -1, "i > 2"); })
            << debuggerCommand("set condition", rank2, true,
                               {integer("breakpoint", 4), text("condition", "i &gt; 2")});
    QTest::newRow("set condition, file and line")
            << Builder([](VMaster *m) { m->setCondition(4, "a.c", 0, "x\ny"); })
            << debuggerCommand("set condition", rank2, true,
                               {integer("breakpoint", 4), text("condition", "x y"),
                                text("file", "a.c"), integer("line", 0)});
    // The automatic language is expressed by sending no language parameter, so the command has
    // none at all.
    QTest::newRow("set language auto") << Builder([](VMaster *m) { m->setLanguage(LanguageAuto); })
                                       << debuggerCommand("set language", rank2, false, {});
    QTest::newRow("set language fortran")
            << Builder([](VMaster *m) { m->setLanguage(LanguageFortran); })
            << debuggerCommand("set language", rank2, false, {text("language", "fortran")});
    // The id is sent as text with its kind in front, ThreadDebuggerId:7 and not just 7.
    QTest::newRow("set thread")
            << Builder([](VMaster *m) { m->setThread(TypesafeIndex<ThreadDebuggerIdTag>(7)); })
            << debuggerCommand("set thread", rank2, false,
                               {text("thread id", "ThreadDebuggerId:7")});
    QTest::newRow("set frame in thread")
            << Builder([](VMaster *m) {
                   m->setFrameInThread(1, TypesafeIndex<ThreadDebuggerIdTag>(3));
               })
            << debuggerCommand("set frame in thread", rank2, false,
                               {integer("frame index", 1),
                                text("thread id", "ThreadDebuggerId:3")});
    // Signals go to the rider and not to the debugger, so the row is built from head, because
    // debuggerCommand has its target fixed. With no target named in the call, the signal goes to
    // the process.
    QTest::newRow("send signal")
            << Builder([](VMaster *m) { m->sendSignal(15); })
            << head(XML_TARGET_RIDER, "send_signal", rank2, false) + text("all threads", no)
                    + text("signal_target", "process") + integer("signum", 15) + "</command>";
    // The static form works on a rank set, so the lambda ignores the master it gets and the
    // address names all four ranks.
    QTest::newRow("send signal to ranks")
            << Builder([](VMaster *) { VMaster::sendSignal(ranks("0-3"), 2, "group"); })
            << head(XML_TARGET_RIDER, "send_signal", "nodes=\"0-3\"", false)
                    + text("all threads", no) + text("signal_target", "group")
                    + integer("signum", 2) + "</command>";
    // The lazy parameter is added by the builder; the caller passes only the file.
    QTest::newRow("line map")
            << Builder([](VMaster *m) { m->getLineMap("a.c"); })
            << debuggerCommand("get line map", rank2, true, {text("file", "a.c"), text("lazy", yes)});
    // The rank is sent twice, as the address and as a parameter of its own.
    QTest::newRow("messages")
            << Builder([](VMaster *m) { m->getMessages({"/lib"}); })
            << debuggerCommand("get messages", rank2, true,
                               {integer("rank", 2), list("search path", "QStringList", {"/lib"})});
    QTest::newRow("fixup address")
            << Builder([](VMaster *m) { m->fixupAddress("0x10", true); })
            << debuggerCommand("fixup address", rank2, false,
                               {text("freed", yes), text("pointer", "0x10")});
    QTest::newRow("checkpoint")
            << Builder([](VMaster *) { VMaster::checkpoint(ranks("1-2"), 9); })
            << debuggerCommand("checkpoint", "nodes=\"1-2\"", true, {integer("checkpoint id", 9)});

    // Expressions, comparison, arrays and memory.
    QTest::newRow("expression")
            << Builder([](VMaster *m) { m->getExpression("a", false, nullptr); })
            << debuggerCommand("evaluate expression", rank2, true, {text("expression", "a")});
    // The second argument disables functions, and only true is written; false, as in the row
    // above, leaves the parameter out.
    QTest::newRow("expression without functions")
            << Builder([](VMaster *m) { m->getExpression("a", true, nullptr); })
            << debuggerCommand("evaluate expression", rank2, true,
                               {text("disable functions", yes), text("expression", "a")});
    // The C++ literal is the letter a and one backslash. The text sent has a blank after it, so
    // the expression never ends in a backslash.
    QTest::newRow("expression ending in backslash")
            << Builder([](VMaster *m) { m->getExpression("a\\", false, nullptr); })
            << debuggerCommand("evaluate expression", rank2, true, {text("expression", "a\\ ")});
    // -1 means that no limit is set, so the text is the same as for a plain expression; 0 in the
    // next row is a limit and is sent.
    QTest::newRow("limit -1")
            << Builder([](VMaster *m) { m->getExpressionWithLimits("a", -1, nullptr); })
            << debuggerCommand("evaluate expression", rank2, true, {text("expression", "a")});
    QTest::newRow("limit 0")
            << Builder([](VMaster *m) { m->getExpressionWithLimits("a", 0, nullptr); })
            << debuggerCommand("evaluate expression", rank2, true,
                               {text("expression", "a"), integer("limit", 0)});
    // The two switches differ in form: lazy is text with yes, silent a real bool.
    QTest::newRow("silent list")
            << Builder([](VMaster *m) { m->getExpressionListSilent({"a", "b"}, nullptr); })
            << debuggerCommand("evaluate expression list", rank2, true,
                               {list("expressions", "QStringList", {"a", "b"}), text("lazy", yes),
                                flag("silent", true)});
    // A null string leaves its parameter out, while an empty one is sent without content: min is
    // missing and max is there.
    QTest::newRow("cpc over ranks, null min, empty max")
            << Builder([](VMaster *) {
                   VMaster::getExpressionForCPC(ranks("0-1"), "v", QString(), QString(),
                                                QStringLiteral(""), 0, true, nullptr);
               })
            << debuggerCommand("evaluate expression", "nodes=\"0-1\"", true,
                               {text("aggregates", no), text("expression", "v"),
                                text("max", ""), text("ranks", yes), text("want_ptr_loc", yes)});
    // The parameter full is sent only to say no; the row above passes true and has none.
    QTest::newRow("cpc statistics, not full")
            << Builder([](VMaster *) {
                   VMaster::getExpressionForCPC(ranks("0-1"), "v", "f", 3, false, nullptr);
               })
            << debuggerCommand("evaluate expression", "nodes=\"0-1\"", true,
                               {text("aggregates", no), text("expression", "v"),
                                text("filter", "f"), text("full", no), text("ranks", yes),
                                integer("sigfigs", 3), text("statistics", yes),
                                text("want_ptr_loc", yes)});
    // The probability is written with six significant digits, so 1/3 becomes 0.333333. The filter
    // is sent even though it is empty, whereas the buckets row leaves out the same argument.
    QTest::newRow("sample, empty filter")
            << Builder([](VMaster *) {
                   VMaster::sampleExpression(ranks("0-3"), "v", QString(), 1.0 / 3, nullptr);
               })
            << debuggerCommand("sample expression", "nodes=\"0-3\"", true,
                               {text("aggregates", no), text("expression", "v"), text("filter", ""),
                                text("probability", "0.333333"), text("statistics", yes)});
    QTest::newRow("buckets, empty filter")
            << Builder([](VMaster *) {
                   VMaster::fillCPCBuckets(ranks("0"), "v", QString(), {"1"}, nullptr);
               })
            << debuggerCommand("fill cpc buckets", "nodes=\"0\"", true,
                               {text("aggregates", no), list("buckets", "QStringList", {"1"}),
                                text("counts", yes), text("expression", "v")});
    // The first argument is one rank and not a set, so the address names node 5 alone. The builder
    // itself disables functions, asks for statistics and declines the values.
    QTest::newRow("thread compare targets one rank")
            << Builder([](VMaster *) {
                   VMaster::getExpressionListForThreadCompare(5, {"a"}, {1}, {"0"});
               })
            << debuggerCommand("evaluate expression list across threads", "nodes=\"5\"", true,
                               {list("baselinevalues", "QStringList", {"0"}),
                                text("disable functions", yes),
                                list("expressions", "QStringList", {"a"}), text("statistics", yes),
                                list("tags", "QList&lt;int&gt;", {"1"}), text("values", no)});
    QTest::newRow("array, flags off, no window")
            << Builder([](VMaster *) {
                   // One axis, written $i in the expression, runs from 0 to 9, so axes, replacees,
                   // zmins and zmaxs each have one entry. The empty lists and most false flags
                   // leave nothing in the command, but sparse and z column major are written even
                   // when false.
                   const ArrayExpression array("a($i)", {"$i"}, 0, {0}, {9}, {}, {}, QString(),
                                               QString(), {0}, false);
                   VMaster::evaluateArrayExpression(ranks("0"), QString(), array, {}, {}, {}, {},
                                                    false, false, false, false, false, false,
                                                    false);
               })
            << debuggerCommand("evaluate array expression", "nodes=\"0\"", true,
                               {list("axes", "QList&lt;int&gt;", {"0"}),
                                text("expression", "a($i)"),
                                list("replacees", "QStringList", {"$i"}), flag("sparse", false),
                                flag("z column major", false),
                                list("zmaxs", "QList&lt;long long&gt;", {"9"}),
                                list("zmins", "QList&lt;long long&gt;", {"0"})});
    // The memory type is split into a device number and a kind. The limit is passed as a number
    // but sent as text, so the row must not use integer for it.
    QTest::newRow("memory usage, defaults")
            << Builder([](VMaster *) {
                   VMaster::getMemoryUsage(MemoryType(MemoryType::HOST, 0), ranks("0"), 10, {});
               })
            << debuggerCommand("get memory usage", "nodes=\"0\"", true,
                               {list("customAllocators", "QStringList", {}),
                                integer("device_id", 0), text("kind", "host"),
                                flag("leakReport", false), text("limit", "10")});
}

void TestCommandCatalogue::golden()
{
    QFETCH(Builder, build);
    QFETCH(QString, expected);
    // Must exist before the builder runs: the master of node 2 comes from this session, and the
    // back end that records the text belongs to it.
    SessionFixture fixture(4);
    build(VMaster::getVMasterByNodeId(2));
    // lastSent alone would not notice a builder that sends a second command, so the count is
    // checked first.
    QCOMPARE(fixture.backend.sent().size(), 1);
    QCOMPARE(SessionFixture::canonical(fixture.backend.lastSent().text), expected);
}

// A master whose process is not made yet is addressed by its tree path.
void TestCommandCatalogue::masterWithoutProcessUsesPath()
{
    SessionFixture fixture;
    // Made directly from a path in a fixture without ranks, so there is no node number to put into
    // the address and the path attribute takes its place.
    VMaster master(QStringLiteral("0.3.1"));
    master.play();
    QCOMPARE(SessionFixture::canonical(fixture.backend.lastSent().text),
             QString("<command target=\"debugger\" name=\"play\" path=\"0.3.1\" uid=\"#\" "
                     "response=\"yes\"/>"));
    // The command asks for a response, but there is no process to wait for, so the session must
    // not count anything as busy.
    QVERIFY(!fixture.session->hasBusy());
    master.sendToTarget("input\n");
    // The line break that ends the input does not show in the compared text.
    QCOMPARE(SessionFixture::canonical(fixture.backend.lastSent().text),
             QString("<command target=\"rider\" name=\"send_to_target\" path=\"0.3.1\" "
                     "uid=\"#\"><parameter name=\"target input\" type=\"QString\">input"
                     "</parameter></command>"));
}

void TestCommandCatalogue::setNodeIdIsWrittenByHand()
{
    SessionFixture fixture;
    VMaster master(QStringLiteral("0.4"));
    master.setNodeId(12);
    // Compared as sent, without canonical: this command has no uid to blank and its closing line
    // break is part of the check. The new number is an attribute, not a parameter, and the master
    // is still addressed by its path.
    QCOMPARE(fixture.backend.lastSent().text,
             QString("<command target=\"rider\" name=\"set node id\" nodeid=\"12\" "
                     "path=\"0.4\"/>\n"));
}

QTEST_GUILESS_MAIN(TestCommandCatalogue)
#include "tst_commandcatalogue.moc"
