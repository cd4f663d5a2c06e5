/*
 * Checks the XML text that Command writes and what its constructor reads back from a DOM element:
 * addressing, typed parameters, escaping, uids and validity. Most tests build a command and either
 * compare its toString() or pass it through readBack and look at the values. Uids come from the
 * static counter Command::uniqueCounter, shared by all tests of the process, so a test that
 * expects a certain new uid sets the counter first. Warnings that a test provokes are announced
 * before the call that says them.
 */
#include "common/protocol/command.h"
#include "common/utils/position.h"

#include <QDomDocument>
#include <QtTest>

#include <limits>

namespace {

// The caller supplies the document, so that it is still alive while the returned element is in
// use. A text that is not XML causes a warning but no early end; the checks of the calling test
// have to notice it.
QDomElement parse(const QString &text, QDomDocument &doc)
{
    QString error;
    if (!doc.setContent(text, &error))
        qWarning("not XML: %s", qPrintable(error));
    return doc.documentElement();
}

// Sends a command through its own text, so the result can only hold what the text carries.
Command readBack(const Command &command)
{
    QDomDocument doc;
    return Command(parse(command.toString(), doc));
}

} // namespace

class TestCommand : public QObject
{
    Q_OBJECT

private slots:
    void uidsCountFromOneAndWrap();
    void readingLeavesTheCounterAlone();
    void addressingAttributes_data();
    void addressingAttributes();
    void parametersAreSortedByName();
    void parameterRoundTrip_data();
    void parameterRoundTrip();
    void variantListParameter();
    void positionListParameter();
    void dimensionMapKeepsLastOfAName();
    void flagValue_data();
    void flagValue();
    void escaping_data();
    void escaping();
    void readingNodes_data();
    void readingNodes();
    void readingRejectsWrongElements_data();
    void readingRejectsWrongElements();
    void unknownTypeMarksInvalid();
    void unknownTypeSurvivesARoundTrip();
    void deepNestingIsNotFollowed();
    void changesRebuildTheText();
    void copyValueFrom();
};

// A new command raises the counter and takes the result, so a counter of 0 leads to the uids 1 and
// 2. After the largest int the count starts again at 1 and not at 0 or a negative number.
void TestCommand::uidsCountFromOneAndWrap()
{
    Command::uniqueCounter = 0;
    QCOMPARE(Command(QStringLiteral("a"), QStringLiteral("debugger")).getUid(), 1);
    QCOMPARE(Command(QStringLiteral("b"), QStringLiteral("debugger")).getUid(), 2);

    // One below the largest int, so that the next command takes the largest and the one after it
    // has to wrap. Simply adding one there would overflow, which is undefined for an int.
    Command::uniqueCounter = std::numeric_limits<int>::max() - 1;
    QCOMPARE(Command(QStringLiteral("c"), QStringLiteral("debugger")).getUid(),
             std::numeric_limits<int>::max());
    QCOMPARE(Command(QStringLiteral("d"), QStringLiteral("debugger")).getUid(), 1);
    QCOMPARE(Command(QStringLiteral("e"), QStringLiteral("debugger")).getUid(), 2);
}

// A command read from text keeps the uid it came with, here 7, and uses up none of the local ones:
// the counter stays at 40.
void TestCommand::readingLeavesTheCounterAlone()
{
    Command::uniqueCounter = 40;
    QDomDocument doc;
    const Command read(parse(QStringLiteral("<command name=\"x\" target=\"rider\" uid=\"7\"/>"), doc));
    QVERIFY(read.isValid());
    QCOMPARE(read.getUid(), 7);
    QCOMPARE(Command::uniqueCounter, 40);
}

// A null text for nodes or path means that the setter is not called at all, while an empty one is
// passed on. The last row therefore gives "" and not QString().
void TestCommand::addressingAttributes_data()
{
    QTest::addColumn<bool>("broadcast");
    QTest::addColumn<QString>("nodes");
    QTest::addColumn<bool>("response");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << false << QString() << false << QString()
                           << "<command target=\"debugger\" name=\"step over\" uid=\"5\"/>\n";
    QTest::newRow("nodes") << false << "0-2,5" << false << QString()
                           << "<command target=\"debugger\" name=\"step over\" nodes=\"0-2,5\" uid=\"5\"/>\n";
    // A broadcast writes the star in place of the ranks, and leaves out the uid as well.
    QTest::newRow("broadcast ignores nodes")
            << true << "0-2,5" << false << QString()
            << "<command target=\"debugger\" name=\"step over\" nodes=\"*\"/>\n";
    QTest::newRow("response") << false << QString() << true << QString()
                              << "<command target=\"debugger\" name=\"step over\" uid=\"5\" response=\"yes\"/>\n";
    QTest::newRow("empty path is written")
            << false << QString() << false << ""
            << "<command target=\"debugger\" name=\"step over\" path=\"\" uid=\"5\"/>\n";
}

void TestCommand::addressingAttributes()
{
    QFETCH(bool, broadcast);
    QFETCH(QString, nodes);
    QFETCH(bool, response);
    QFETCH(QString, path);
    QFETCH(QString, expected);

    // The next command gets uid 5, the number in the expected texts.
    Command::uniqueCounter = 4;
    Command command(QStringLiteral("step over"), QStringLiteral("debugger"));
    if (!nodes.isNull()) {
        CompactSet<int> set;
        QVERIFY(set.fromString(nodes));
        command.setTargetNodes(set);
    }
    // Called after the ranks are set, so the broadcast row shows that the flag wins over ranks
    // already there.
    command.setBroadcast(broadcast);
    command.setResponseExpected(response);
    if (!path.isNull())
        command.setTargetPath(path);
    QCOMPARE(command.toString(), expected);
}

// Added as b, a, B and written as B, a, b. The order follows the character codes, where capitals
// come before small letters, and not the order of the calls.
void TestCommand::parametersAreSortedByName()
{
    Command::uniqueCounter = 0;
    Command command(QStringLiteral("x"), QStringLiteral("debugger"));
    command.addParameter(QStringLiteral("b"), 2);
    command.addParameter(QStringLiteral("a"), QStringLiteral("one"));
    command.addParameter(QStringLiteral("B"), true);
    QCOMPARE(command.toString(),
             QStringLiteral("<command target=\"debugger\" name=\"x\" uid=\"1\">\n"
                            " <parameter name=\"B\" type=\"bool\">true</parameter>\n"
                            " <parameter name=\"a\" type=\"QString\">one</parameter>\n"
                            " <parameter name=\"b\" type=\"int\">2</parameter>\n"
                            "</command>\n"));
}

// The second column is the word expected in the type attribute. For lists of numbers it names the
// C++ type, so a list of uint is written as "QList<unsigned>".
void TestCommand::parameterRoundTrip_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("typeWord");

    QTest::newRow("int") << QVariant(-42) << "int";
    // Above the largest int, 2147483647, so the value would change if it were read as a signed
    // number.
    QTest::newRow("uint") << QVariant(4000000000u) << "uint";
    QTest::newRow("qlonglong") << QVariant(qlonglong(-9000000000LL)) << "qlonglong";
    // Above the largest signed 64-bit number, about 9.2 * 10^18, so only an unsigned reading
    // returns it unchanged.
    QTest::newRow("qulonglong") << QVariant(qulonglong(18000000000000000000ULL)) << "qulonglong";
    QTest::newRow("double") << QVariant(2.5) << "double";
    QTest::newRow("bool") << QVariant(true) << "bool";
    QTest::newRow("string with markup") << QVariant(QStringLiteral("a < b & \"c\"")) << "QString";
    QTest::newRow("null string") << QVariant(QString()) << "QString";
    QTest::newRow("bytes") << QVariant(QByteArray("abc")) << "QByteArray";
    // The empty item in the middle has to survive; dropping it would shorten the list.
    QTest::newRow("string list") << QVariant(QStringList{"x", "", "y z"}) << "QStringList";
    QTest::newRow("int list") << QVariant::fromValue(QList<int>{1, -2, 3}) << "QList<int>";
    QTest::newRow("uint list") << QVariant::fromValue(QList<uint>{1, 4000000000u}) << "QList<unsigned>";
    QTest::newRow("long list") << QVariant::fromValue(QList<qlonglong>{-9000000000LL}) << "QList<long long>";
    QTest::newRow("ulong list") << QVariant::fromValue(QList<qulonglong>{18000000000000000000ULL})
                                << "QList<unsigned long long>";
    QVariantMap map;
    map.insert(QStringLiteral("k1"), 7);
    map.insert(QStringLiteral("k2"), QStringLiteral("v"));
    QTest::newRow("map") << QVariant(map) << "QVariantMap";
}

// The type is compared on its own before the value, because two variants of different types can
// still compare equal after a conversion.
void TestCommand::parameterRoundTrip()
{
    QFETCH(QVariant, value);
    QFETCH(QString, typeWord);

    Command command(QStringLiteral("x"), QStringLiteral("debugger"));
    command.addParameter(QStringLiteral("p"), value);
    // The word is escaped as the writer does it in an attribute: "QList<int>" appears there as
    // "QList&lt;int&gt;".
    QVERIFY2(command.toString().contains(QStringLiteral("type=\"%1\"").arg(typeWord.toHtmlEscaped())),
             qPrintable(command.toString()));

    const Command read = readBack(command);
    QVERIFY(read.isValid());
    const QVariant got = read.getValue(QStringLiteral("p"));
    QCOMPARE(got.userType(), value.userType());
    // A null and an empty string compare equal here, so the row with the null string accepts
    // either of them.
    if (value.userType() == QMetaType::QString)
        QCOMPARE(got.toString(), value.toString().isNull() ? QString() : value.toString());
    else if (typeWord.startsWith(QLatin1String("QList"))) {
        // Guards the comparison that follows: if the list could not be converted, both sides would
        // be empty and would match without proving anything.
        QVERIFY(!value.value<QVariantList>().isEmpty());
        QCOMPARE(got.value<QVariantList>(), value.value<QVariantList>());
    }
    else
        QCOMPARE(got, value);
}

// Items of a mixed list are written as parameters with an empty name. Each has its own type
// attribute, which is how 3 comes back as an int and "s" as a string.
void TestCommand::variantListParameter()
{
    Command command(QStringLiteral("x"), QStringLiteral("debugger"));
    command.addParameter(QStringLiteral("list"), QVariantList{QVariant(3), QVariant(QStringLiteral("s"))});
    const QString text = command.toString();
    QVERIFY(text.contains(QStringLiteral(
            "<parameter name=\"list\" type=\"QVariantList\">\n"
            "  <parameter name=\"\" type=\"int\">3</parameter>\n"
            "  <parameter name=\"\" type=\"QString\">s</parameter>\n"
            " </parameter>")));
    const QVariantList read = readBack(command).getValue(QStringLiteral("list")).toList();
    // The outer parentheses keep the macro from splitting the braced list at its commas.
    QCOMPARE(read, (QVariantList{QVariant(3), QVariant(QStringLiteral("s"))}));
}

void TestCommand::positionListParameter()
{
    Command command(QStringLiteral("x"), QStringLiteral("debugger"));
    // The first position has a column of 3 and an address of 0x400, so that their loss on the way
    // can be seen below.
    const QList<Position> stack{Position(QStringLiteral("main"), QStringLiteral("/src/a.c"), 7, 3, 0x400),
                                Position(QStringLiteral("f"), QStringLiteral("b.c"), 0, -1, 0)};
    command.addParameter(QStringLiteral("stack"), QVariant::fromValue(stack));
    QVERIFY(command.toString().contains(QStringLiteral("type=\"QList&lt;Position&gt;\"")));
    const QList<Position> read = readBack(command).getValue(QStringLiteral("stack")).value<QList<Position>>();
    QCOMPARE(read.size(), 2);
    QCOMPARE(read.at(0).function, QStringLiteral("main"));
    QCOMPARE(read.at(0).file.toString(), QStringLiteral("/src/a.c"));
    QCOMPARE(read.at(0).line, 7);
    // Only function, file and line travel.
    QCOMPARE(read.at(0).column, -1);
    QCOMPARE(read.at(0).address, 0ULL);
    QCOMPARE(read.at(1).function, QStringLiteral("f"));
}

// Two children share the name k, and the second replaces the first completely: bx is 2, and bz is
// 0 because the second does not give it, although the first had 1. The tag "other" is read just
// like "dimension".
void TestCommand::dimensionMapKeepsLastOfAName()
{
    QDomDocument doc;
    const Command read(parse(QStringLiteral(
            "<command name=\"x\" target=\"debugger\">"
            "<parameter name=\"d\" type=\"DimensionMap\">"
            "<dimension name=\"k\" bx=\"1\" by=\"1\" bz=\"1\" tx=\"1\" ty=\"1\" tz=\"1\"/>"
            "<other name=\"k\" bx=\"2\" by=\"3\" tz=\"4\"/>"
            "</parameter></command>"), doc));
    const DimensionMap map = read.getValue(QStringLiteral("d")).value<DimensionMap>();
    QCOMPARE(map.size(), 1);
    const GpuThreadIdx k = map.value(QStringLiteral("k"));
    QCOMPARE(k.BlockX(), 2);
    QCOMPARE(k.BlockY(), 3);
    QCOMPARE(k.BlockZ(), 0);
    QCOMPARE(k.ThreadZ(), 4);

    // And written back as "dimension" elements.
    Command command(QStringLiteral("x"), QStringLiteral("debugger"));
    command.addParameter(QStringLiteral("d"), QVariant::fromValue(map));
    QVERIFY(command.toString().contains(QStringLiteral(
            "<dimension name=\"k\" bx=\"2\" by=\"3\" bz=\"0\" tx=\"0\" ty=\"0\" tz=\"4\"/>")));
    QCOMPARE(readBack(command).getValue(QStringLiteral("d")).value<DimensionMap>().value(
                     QStringLiteral("k")).BlockY(), 3);
}

// Only the word "yes" counts as true, in capital or small letters. Neither "true" nor the number 1
// does.
void TestCommand::flagValue_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("expected");

    QTest::newRow("yes") << QVariant(QStringLiteral("yes")) << true;
    QTest::newRow("YeS") << QVariant(QStringLiteral("YeS")) << true;
    QTest::newRow("true") << QVariant(QStringLiteral("true")) << false;
    QTest::newRow("1") << QVariant(1) << false;
    QTest::newRow("no") << QVariant(QStringLiteral("no")) << false;
}

void TestCommand::flagValue()
{
    QFETCH(QVariant, value);
    QFETCH(bool, expected);
    Command command(QStringLiteral("x"), QStringLiteral("debugger"));
    command.addParameter(QStringLiteral("f"), value);
    // The default passed in is the opposite of the expected result, so a match shows that the
    // stored value was used.
    QCOMPARE(command.getFlagValue(QStringLiteral("f"), !expected), expected);
    QCOMPARE(command.getFlagValue(QStringLiteral("missing"), true), true);
    QCOMPARE(command.getFlagValue(QStringLiteral("missing"), false), false);
}

// A line feed and a carriage return become one space each, so the pair of them gives two. A
// backslash at the end gets a space after it: the first text grows from four characters to five.
void TestCommand::escaping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("line feed and backslash") << "a\nb\\" << "a b\\ ";
    QTest::newRow("carriage return") << "a\r\nb" << "a  b";
    QTest::newRow("unchanged") << "plain text" << "plain text";
}

// The same rule must hold for a single text, for each item of a list and for a parameter added
// with escaping.
void TestCommand::escaping()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(Command::escapeDangerousChars(text), expected);
    QCOMPARE(Command::escapeDangerousChars(QStringList{text, text}), (QStringList{expected, expected}));

    Command command(QStringLiteral("x"), QStringLiteral("debugger"));
    command.addEscapedParameter(QStringLiteral("e"), text);
    // The parameter is stored in its escaped form, so getValue returns the changed text and not
    // the one passed in.
    QCOMPARE(command.getValue(QStringLiteral("e")).toString(), expected);
}

void TestCommand::readingNodes_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<bool>("broadcast");
    QTest::addColumn<bool>("nodesSet");
    QTest::addColumn<QString>("nodes");

    // The star sets the broadcast flag only; the set of nodes counts as not set and stays empty.
    QTest::newRow("star") << "nodes=\"*\"" << true << false << "";
    QTest::newRow("range") << "nodes=\"3-4\"" << false << true << "3-4";
    QTest::newRow("none") << "" << false << false << "";
    // Reading stops at the item that is no number and keeps what came before. The command is still
    // valid and goes to rank 1.
    QTest::newRow("bad item keeps the start") << "nodes=\"1,x\"" << false << true << "1";
}

void TestCommand::readingNodes()
{
    QFETCH(QString, attributes);
    QFETCH(bool, broadcast);
    QFETCH(bool, nodesSet);
    QFETCH(QString, nodes);

    QDomDocument doc;
    const Command read(parse(
            QStringLiteral("<command name=\"x\" target=\"debugger\" %1 path=\"p\" response=\"yes\"/>")
                    .arg(attributes), doc));
    QVERIFY(read.isValid());
    QCOMPARE(read.isBroadcast(), broadcast);
    QCOMPARE(read.isTargetNodesSet(), nodesSet);
    QCOMPARE(read.getTargetNodes().toPaddedString(0), nodes);
    // Neither "path" nor "response" is read back.
    QVERIFY(read.getPath().isNull());
    QVERIFY(!read.isResponseExpected());
}

// A text is refused for a wrong tag, for a missing name and for a target that is present but
// empty.
void TestCommand::readingRejectsWrongElements_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("tag") << "<response name=\"x\" target=\"debugger\"/>";
    QTest::newRow("no name") << "<command target=\"debugger\"/>";
    QTest::newRow("empty target") << "<command name=\"x\" target=\"\"/>";
}

void TestCommand::readingRejectsWrongElements()
{
    QFETCH(QString, text);
    QDomDocument doc;
    QVERIFY(!Command(parse(text, doc)).isValid());
}

// A type word the reader does not know makes the whole command invalid, yet the parameter stays
// under its name with an invalid value. A known type with unreadable text is milder: "abc" as an
// int becomes 0.
void TestCommand::unknownTypeMarksInvalid()
{
    QDomDocument doc;
    const Command read(parse(QStringLiteral(
            "<command name=\"x\" target=\"debugger\">"
            "<parameter name=\"f\" type=\"float\">1.5</parameter>"
            "<parameter name=\"n\" type=\"int\">abc</parameter>"
            "</command>"), doc));
    QVERIFY(!read.isValid());
    QVERIFY(read.hasValue(QStringLiteral("f")));
    QVERIFY(!read.getValue(QStringLiteral("f")).isValid());
    QCOMPARE(read.getValue(QStringLiteral("n")).toInt(), 0);

    // Written again, the value that could not be read is left out instead of
    // ending the program; the rest is written as usual.
    QTest::ignoreMessage(QtWarningMsg, "Internal Error: Command::toString: parameter \"f\" of command "
                                       "\"x\" has no value; left out");
    const QString text = read.toString();
    QVERIFY(!text.contains(QStringLiteral("\"f\"")));
    QVERIFY(text.contains(QStringLiteral("<parameter name=\"n\" type=\"int\">0</parameter>")));
}

// The writer's own output for a type the reader does not know, written again.
void TestCommand::unknownTypeSurvivesARoundTrip()
{
    Command command(QStringLiteral("x"), QStringLiteral("debugger"));
    // The f suffix makes this a float and not a double. The writer names the type "float", a word
    // that the reader refuses.
    command.addParameter(QStringLiteral("f"), QVariant::fromValue(1.5f));
    command.addParameter(QStringLiteral("list"), QVariantList{1, QVariant::fromValue(2.5f)});
    const QString text = command.toString();
    QVERIFY(text.contains(QStringLiteral("<parameter name=\"f\" type=\"float\">1.5</parameter>")));
    QDomDocument doc;
    const Command read(parse(text, doc));
    QVERIFY(!read.isValid());
    // Each call covers one message, and two are due: one for the parameter f and one for the float
    // inside the list.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Internal Error: .* has no value")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Internal Error: .* has no value")));
    const QString again = read.toString();
    QVERIFY(!again.contains(QStringLiteral("float")));
    QVERIFY(again.contains(QStringLiteral("type=\"QVariantList\"")));
    // The item that could not be read still has its place in the list in memory, so the size is 2,
    // although the new text leaves it out.
    QCOMPARE(read.getValue(QStringLiteral("list")).toList().size(), 2);
}

// Nests 200 maps, more than the reader follows. It gives up on the depth and marks the command
// invalid, but the outermost parameter is still there.
void TestCommand::deepNestingIsNotFollowed()
{
    QString text = QStringLiteral("<command name=\"x\" target=\"debugger\">");
    const int depth = 200;
    for (int i = 0; i < depth; ++i)
        text += QStringLiteral("<parameter name=\"p\" type=\"QVariantMap\">");
    for (int i = 0; i < depth; ++i)
        text += QStringLiteral("</parameter>");
    text += QStringLiteral("</command>");
    QDomDocument doc;
    const Command read(parse(text, doc));
    QVERIFY(!read.isValid());
    QVERIFY(read.hasValue(QStringLiteral("p")));
}

// Asks for the text after each change, so that one kept from an earlier call would show up with
// its old content.
void TestCommand::changesRebuildTheText()
{
    Command command(QStringLiteral("x"), QStringLiteral("debugger"));
    command.setTargetNode(1);
    const QString first = command.toString();
    QVERIFY(first.contains(QStringLiteral("nodes=\"1\"")));

    // A command must never go out to its old ranks.
    command.setTargetNode(2);
    QVERIFY(command.toString().contains(QStringLiteral("nodes=\"2\"")));
    command.setTarget(QStringLiteral("rider"));
    QVERIFY(command.toString().contains(QStringLiteral("target=\"rider\"")));
    command.setSourcePath(QStringLiteral("0.1"));
    QVERIFY(command.toString().contains(QStringLiteral("sourcepath=\"0.1\"")));
    command.addParameter(QStringLiteral("p"), 1);
    QVERIFY(command.toString().contains(QStringLiteral("name=\"p\"")));
    command.removeParameter(QStringLiteral("p"));
    QVERIFY(!command.toString().contains(QStringLiteral("name=\"p\"")));

    // A copy carries the text and shares nothing that changes.
    Command copy = command;
    // The change must not reach the original, which still writes rank 2. The uid is copied too, so
    // both commands carry the same one.
    copy.setTargetNode(9);
    QVERIFY(command.toString().contains(QStringLiteral("nodes=\"2\"")));
    QVERIFY(copy.toString().contains(QStringLiteral("nodes=\"9\"")));
    QCOMPARE(copy.getUid(), command.getUid());

    // The largest int is no rank: the command is addressed to none.
    copy.setTargetNode(std::numeric_limits<int>::max());
    QVERIFY(copy.isTargetNodesSet());
    // Set but empty is a state of its own: the command counts as addressed, yet its text has no
    // nodes attribute.
    QVERIFY(copy.getTargetNodes().isEmpty());
    QVERIFY(!copy.toString().contains(QStringLiteral("nodes=")));
}

// The result tells whether the source has a value of that name. For the missing "w" it is false,
// and no empty entry is left in the target.
void TestCommand::copyValueFrom()
{
    Command from(QStringLiteral("a"), QStringLiteral("debugger"));
    from.addParameter(QStringLiteral("v"), 3);
    Command to(QStringLiteral("b"), QStringLiteral("debugger"));
    QVERIFY(to.copyValueFrom(QStringLiteral("v"), from));
    QCOMPARE(to.getValue(QStringLiteral("v")).toInt(), 3);
    QVERIFY(!to.copyValueFrom(QStringLiteral("w"), from));
    QVERIFY(!to.hasValue(QStringLiteral("w")));
}

QTEST_GUILESS_MAIN(TestCommand)
#include "tst_command.moc"
