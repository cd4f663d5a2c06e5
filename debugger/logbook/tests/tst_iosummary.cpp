/*
 * Checks how IOSummary divides appended output into a prologue of first lines and an epilogue of
 * last lines, continues an open line per channel, clips long lines and passes through XML and
 * back. A Limits object sets the environment and has to exist before the summary is constructed,
 * which is when the limits are expected to be taken up. The helper texts flattens both parts into
 * one list with a "|" between them, so one comparison shows the lines and the split. For XML,
 * written and readInto supply the surrounding element that writeXml and readXml work within.
 */
#include "common/utils/suiteenv.h"
#include "debugger/logbook/iosummary.h"
#include "debugger/responses/outputline.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtTest>

namespace {

// Sets KEEP_OUTPUT_LINES and KEEP_OUTPUT_LINE_LENGTH while it lives.
class Limits
{
public:
    Limits(const QByteArray &lines, const QByteArray &length = QByteArray())
    {
        set("STRIX_KEEP_OUTPUT_LINES", lines);
        set("STRIX_KEEP_OUTPUT_LINE_LENGTH", length);
        // The cache has to go after each change of the variables, or a value read for an earlier
        // test could still be used.
        discardEnvCache();
    }
    // Leaves both variables unset, whatever they held before, so the next test starts from the
    // defaults.
    ~Limits()
    {
        qunsetenv("STRIX_KEEP_OUTPUT_LINES");
        qunsetenv("STRIX_KEEP_OUTPUT_LINE_LENGTH");
        discardEnvCache();
    }

private:
    static void set(const char *name, const QByteArray &value)
    {
        // A null value removes the variable, while an empty but non-null one would set it to an
        // empty string.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
};

QStringList texts(const IOSummary &summary)
{
    QStringList all;
    for (const IOSummary::IOLine &line : summary.prologue().lines)
        all << line.text;
    // The divider is added even when a part is empty: {"new", "|"} means one line in the prologue
    // and none in the epilogue.
    all << QStringLiteral("|");
    for (const IOSummary::IOLine &line : summary.epilogue().lines)
        all << line.text;
    return all;
}

} // namespace

class TestIOSummary : public QObject
{
    Q_OBJECT

private slots:
    void limits_data();
    void limits();
    void defaultsKeepFirstAndLast();
    void openLinesContinue();
    void singleNewline();
    void clipping_data();
    void clipping();
    void outputLinesByKind();
    void discardedNotice();
    void clearKeepsLimits();
    void channelNames();
    void openLineDroppedFromEpilogueIsForgotten();
    void continuedLineIsClipped();
    void copyContinuesNothing();
    void xmlKeepsItsSplit();
    void xmlLinesDiscarded();
    void badXml_data();
    void badXml();
};

void TestIOSummary::limits_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<int>("prologue");
    QTest::addColumn<quint64>("epilogue");
    QTest::newRow("default") << QByteArray() << 500 << quint64(500);
    // The prologue gets half, rounded down, and the epilogue the rest: 1001 gives 500 and 501, and
    // 7 gives 3 and 4.
    QTest::newRow("1001") << QByteArray("1001") << 500 << quint64(501);
    QTest::newRow("7") << QByteArray("7") << 3 << quint64(4);
    // Half of 1 would leave no prologue at all; from here down it is expected to be 24, while the
    // epilogue still follows the setting.
    QTest::newRow("1") << QByteArray("1") << 24 << quint64(1);
    QTest::newRow("0") << QByteArray("0") << 24 << quint64(0);
    // The epilogue's limit is unsigned, so a negative setting has to become 0 and not wrap round
    // to a huge number.
    QTest::newRow("negative") << QByteArray("-3") << 24 << quint64(0);
    // Text that is no number counts as no setting, unlike "0".
    QTest::newRow("not a number") << QByteArray("lots") << 500 << quint64(500);
}

void TestIOSummary::limits()
{
    QFETCH(QByteArray, lines);
    QFETCH(int, prologue);
    QFETCH(quint64, epilogue);
    Limits limits(lines);
    IOSummary summary;
    QCOMPARE(summary.prologue().maxLines, prologue);
    QCOMPARE(summary.epilogue().maxLines, epilogue);
    // The length was not passed to Limits, so its variable is unset and this is the default.
    QCOMPARE(summary.maxLineLength(), 2048);
}

void TestIOSummary::defaultsKeepFirstAndLast()
{
    // The braces matter: with round brackets, limits(QByteArray()) would declare a function and
    // set nothing.
    Limits limits {QByteArray()};
    IOSummary summary;
    for (int i = 1; i <= 1200; ++i) {
        summary.append(QStringLiteral("%1\n").arg(i), IOChannel::Stdout);
        if (i == 1000)
            QVERIFY(!summary.epilogue().linesDiscarded);
        if (i == 1001)
            QVERIFY(summary.epilogue().linesDiscarded);
    }
    QCOMPARE(int(summary.prologue().lines.size()), 500);
    QCOMPARE(summary.prologue().lines.back().text, QStringLiteral("500"));
    QCOMPARE(summary.epilogue().lines.size(), size_t(500));
    QCOMPARE(summary.epilogue().lines.front().text, QStringLiteral("701"));
}

void TestIOSummary::openLinesContinue()
{
    Limits limits {QByteArray()};
    IOSummary summary;
    summary.append(QStringLiteral("ab"), IOChannel::Stdout);
    // A finished line on another channel does not close the open "ab": the "cd" that follows still
    // joins it, in its old place ahead of "x".
    summary.append(QStringLiteral("x\n"), IOChannel::Stderr);
    summary.append(QStringLiteral("cd\nef"), IOChannel::Stdout);
    // The adjacent literals are one string, "abcd". The "ef" after the line feed has opened a
    // third line.
    QCOMPARE(texts(summary), (QStringList {"ab" "cd", "x", "ef", "|"}));
    summary.append(QStringLiteral("gh\n"), IOChannel::Stdout);
    QCOMPARE(texts(summary), (QStringList {"abcd", "x", "efgh", "|"}));
    QCOMPARE(summary.prologue().lines.at(1).channel, IOChannel::Stderr);
}

void TestIOSummary::singleNewline()
{
    Limits limits {QByteArray()};
    IOSummary summary;
    // With nothing open, a lone line feed makes an empty line.
    summary.append(QStringLiteral("\n"), IOChannel::Stdout);
    QCOMPARE(texts(summary), (QStringList {"", "|"}));
    summary.append(QStringLiteral("open"), IOChannel::Stdout);
    // Here the line feed only closes "open" and adds no empty line after it.
    summary.append(QStringLiteral("\n"), IOChannel::Stdout);
    QCOMPARE(texts(summary), (QStringList {"", "open", "|"}));
    // Empty text neither adds a line nor opens one.
    summary.append(QString(), IOChannel::Stdout);
    QCOMPARE(texts(summary), (QStringList {"", "open", "|"}));
}

void TestIOSummary::clipping_data()
{
    QTest::addColumn<QByteArray>("length");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    // The mark " ..." counts towards the limit: of 10 characters it takes 4, which leaves 6 of the
    // text, "012345".
    QTest::newRow("clipped") << QByteArray("10") << "0123456789A" << "012345 ...";
    QTest::newRow("exact") << QByteArray("10") << "0123456789" << "0123456789";
    // The limit is shorter than the mark itself. No text is kept, but the mark still appears
    // whole, so the result is 4 characters long.
    QTest::newRow("tiny limit") << QByteArray("2") << "abc" << " ...";
    // 0 switches the clipping off instead of cutting everything away.
    QTest::newRow("no limit") << QByteArray("0") << "0123456789A" << "0123456789A";
}

void TestIOSummary::clipping()
{
    QFETCH(QByteArray, length);
    QFETCH(QString, text);
    QFETCH(QString, kept);
    Limits limits(QByteArray(), length);
    IOSummary summary;
    // The line feed does not count towards the length, or the row with exactly 10 characters would
    // be clipped.
    summary.append(text + QLatin1Char('\n'), IOChannel::Stdout);
    QCOMPARE(summary.prologue().lines.front().text, kept);
}

void TestIOSummary::outputLinesByKind()
{
    Limits limits {QByteArray()};
    IOSummary summary;
    QList<OutputLine> lines;
    const QStringList kinds {"input", "output", "unexpected", "error", "other"};
    for (const QString &kind : kinds)
        lines.append(OutputLine {CompactSet<int>(), kind, kind + QLatin1Char('\n')});
    summary.append(lines);
    QList<int> channels;
    for (const IOSummary::IOLine &line : summary.prologue().lines)
        channels << int(line.channel);
    // "unexpected" shares channel 1, Stdout, with "output", and a kind that is not known lands on
    // 3.
    QCOMPARE(channels, (QList<int> {0, 1, 1, 2, 3}));
}

void TestIOSummary::discardedNotice()
{
    Limits limits {QByteArray()};
    IOSummary summary;
    // The message names its channel even while its text is empty, so callers have to look at the
    // text to learn whether there is a notice.
    QCOMPARE(summary.discardedLinesMessage().channel, IOChannel::Zorvane);
    QVERIFY(summary.discardedLinesMessage().text.isEmpty());
    // 1001 is the smallest count that overflows the default 500 and 500.
    for (int i = 0; i < 1001; ++i)
        summary.append(QStringLiteral("x\n"), IOChannel::Stdout);
    const QString notice = summary.discardedLinesMessage().text;
    QVERIFY(notice.contains(QStringLiteral("limited to the first 500 and last 500 lines.")));
    QVERIFY(notice.contains(QStringLiteral("Setting this to 0 will disable limiting.")));
    QVERIFY(notice.startsWith(QString(76, QLatin1Char('-')) + QLatin1Char('\n')));
}

void TestIOSummary::clearKeepsLimits()
{
    Limits limits("7");
    IOSummary summary;
    // A limit of 7 keeps 3 and 4 lines, so nine lines overflow and raise the flag that clear has
    // to lower again.
    for (int i = 0; i < 9; ++i)
        summary.append(QStringLiteral("x\n"), IOChannel::Stdout);
    summary.append(QStringLiteral("open"), IOChannel::Stdout);
    summary.clear();
    QVERIFY(summary.prologue().lines.empty());
    QVERIFY(summary.epilogue().lines.empty());
    QVERIFY(!summary.epilogue().linesDiscarded);
    QCOMPARE(summary.prologue().maxLines, 3);
    // clear must forget the open line as well, or this text would continue "open", which no longer
    // exists.
    summary.append(QStringLiteral("new\n"), IOChannel::Stdout);
    QCOMPARE(texts(summary), (QStringList {"new", "|"}));
}

void TestIOSummary::channelNames()
{
    QCOMPARE(IOChannel::channelToString(IOChannel::Zorvane), QStringLiteral("zorvane"));
    // A value outside the enumeration gives an empty name.
    QVERIFY(IOChannel::channelToString(IOChannel::Enum(9)).isEmpty());
    QCOMPARE(IOChannel::stringToChannel("stdin"), IOChannel::Stdin);
    QCOMPARE(IOChannel::stringToChannel("stderr"), IOChannel::Stderr);
    // The names are case-sensitive, and one that is not recognised falls back to Stdout.
    QCOMPARE(IOChannel::stringToChannel("STDERR"), IOChannel::Stdout);
}

void TestIOSummary::openLineDroppedFromEpilogueIsForgotten()
{
    // One line for each part. "first" fills the prologue, "open" goes to the epilogue, "a" pushes
    // it out and "b" pushes out "a". Had the summary kept its reference to "open", the last append
    // would write to a line that is gone.
    Limits limits("2");
    IOSummary summary;
    summary.append(QStringLiteral("first\n"), IOChannel::Stdout);
    summary.append(QStringLiteral("open"), IOChannel::Stderr);
    summary.append(QStringLiteral("a\nb\n"), IOChannel::Stdout);
    // "open" left the epilogue: its continuation starts a new line.
    summary.append(QStringLiteral(" more\n"), IOChannel::Stderr);
    QCOMPARE(texts(summary), (QStringList {"first", "|", " more"}));
}

// A program that writes without line breaks cannot grow a line beyond the
// limit.
void TestIOSummary::continuedLineIsClipped()
{
    Limits limits(QByteArray(), "10");
    IOSummary summary;
    summary.append(QStringLiteral("ab"), IOChannel::Stdout);
    // The pieces add up to 604 characters, yet the line stays at 10: "ab" and "cdef" fill the 6
    // places before the mark. Later pieces must neither replace the mark nor add a second one.
    for (int i = 0; i < 100; ++i)
        summary.append(QStringLiteral("cdefgh"), IOChannel::Stdout);
    summary.append(QStringLiteral("ij\n"), IOChannel::Stdout);
    QCOMPARE(texts(summary), (QStringList {"abcdef ...", "|"}));
}

void TestIOSummary::copyContinuesNothing()
{
    IOSummary summary;
    summary.append(QStringLiteral("ab"), IOChannel::Stdout);
    // A copy takes the lines but not the open state. "cd" therefore starts a new line in the copy,
    // while the original still continues its own "ab" to "abef".
    IOSummary copy(summary);
    copy.append(QStringLiteral("cd\n"), IOChannel::Stdout);
    summary.append(QStringLiteral("ef\n"), IOChannel::Stdout);
    QCOMPARE(texts(copy), (QStringList {"ab", "cd", "|"}));
    QCOMPARE(texts(summary), (QStringList {"abef", "|"}));
    IOSummary assigned;
    assigned = summary;
    summary.append(QStringLiteral("gh"), IOChannel::Stderr);
    // Assigning over a summary that already has lines must follow the same rule: "gh" is open in
    // the source, yet "ij" starts a new line in the target.
    assigned = summary;
    assigned.append(QStringLiteral("ij\n"), IOChannel::Stderr);
    QCOMPARE(texts(assigned), (QStringList {"abef", "gh", "ij", "|"}));
}

namespace {

QString written(const IOSummary &summary)
{
    QString xml;
    QXmlStreamWriter writer(&xml);
    // writeXml puts the flag and the limits on this element as attributes, so it has to be open,
    // with nothing written into it yet.
    writer.writeStartElement(IOSummary::summaryTag);
    summary.writeXml(writer);
    writer.writeEndElement();
    return xml;
}

bool readInto(IOSummary &summary, const QString &xml, QString *error)
{
    QXmlStreamReader reader(xml);
    // readXml expects the reader on the start element. A wrong root is left for readXml to report,
    // so the result is not checked here.
    reader.readNextStartElement();
    return summary.readXml(reader, error);
}

} // namespace

// The limits travel with the element: the reader's own settings do not
// change the split.
void TestIOSummary::xmlKeepsItsSplit()
{
    // Lives outside the block, so the writer's limits are gone before the reader's are set.
    QString xml;
    {
        Limits limits("7");
        IOSummary summary;
        for (int i = 1; i <= 9; ++i)
            summary.append(QStringLiteral("line %1 <&>\n").arg(i), IOChannel::Enum(i % 4));
        QVERIFY(summary.epilogue().linesDiscarded);
        xml = written(summary);
    }
    QVERIFY2(xml.startsWith(QLatin1String("<io_summary linesDiscarded=\"true\" "
                                          "prologueMaxLines=\"3\" epilogueMaxLines=\"4\">"
                                          "<line><text channel=\"stdout\">line 1 &lt;&amp;&gt;"
                                          "</text></line>")),
             qPrintable(xml));
    // A setting of 100 would split 50 and 50, so the 3 and 4 checked below can only come from the
    // element.
    Limits limits("100");
    IOSummary read;
    QString error;
    QVERIFY2(readInto(read, xml, &error), qPrintable(error));
    QCOMPARE(read.prologue().maxLines, 3);
    QCOMPARE(read.epilogue().maxLines, quint64(4));
    QVERIFY(read.epilogue().linesDiscarded);
    QCOMPARE(texts(read), (QStringList {"line 1 <&>", "line 2 <&>", "line 3 <&>", "|",
                                        "line 6 <&>", "line 7 <&>", "line 8 <&>", "line 9 <&>"}));
    QCOMPARE(read.epilogue().lines.back().channel, IOChannel::Stdout);
    QCOMPARE(read.prologue().lines.at(1).channel, IOChannel::Stderr);
    QCOMPARE(written(read), xml);
}

void TestIOSummary::xmlLinesDiscarded()
{
    IOSummary summary;
    QString error;
    QVERIFY(readInto(summary, QStringLiteral("<io_summary linesDiscarded=\"false\"/>"), &error));
    QVERIFY(!summary.epilogue().linesDiscarded);
    // Without the attribute, the limit the summary was constructed with stays in force.
    QCOMPARE(summary.prologue().maxLines, 500);
    QVERIFY(error.isEmpty());
}

void TestIOSummary::badXml_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("linesKept");

    const QString line = QStringLiteral("<line><text channel=\"stderr\">x</text></line>");
    QTest::newRow("other element") << "<summary/>"
                                   << "unexpected summary start element, expected io_summary "
                                      "start element"
                                   << 0;
    QTest::newRow("flag in capitals")
        << "<io_summary linesDiscarded=\"TRUE\"/>"
        << "unexpected value 'TRUE' for attribute 'linesDiscarded'. Expected 'true' or 'false'"
        << 0;
    QTest::newRow("letters for a limit")
        << "<io_summary prologueMaxLines=\"many\"/>"
        << "unable to read attribute 'prologueMaxLines'. Expected unsigned integer" << 0;
    QTest::newRow("negative limit")
        << "<io_summary epilogueMaxLines=\"-1\"/>"
        << "unable to read attribute 'epilogueMaxLines'. Expected unsigned integer" << 0;
    // Fits an unsigned 32-bit number but not the int that holds this limit, so it has to be
    // refused and not turn negative.
    QTest::newRow("limit beyond an int")
        << "<io_summary prologueMaxLines=\"4294967295\"/>"
        << "unable to read attribute 'prologueMaxLines'. Expected unsigned integer" << 0;
    // The complete line ahead of the faulty one is kept, which is why these rows count 1.
    QTest::newRow("no channel") << "<io_summary>" + line + "<line><text>y</text></line></io_summary>"
                                << "failed to read IO text channel attribute" << 1;
    QTest::newRow("not a line") << "<io_summary>" + line + "<row/></io_summary>"
                                << "unexpected row start element, expected line start element"
                                << 1;
    QTest::newRow("no text") << "<io_summary><line><other/></line></io_summary>"
                             << "unexpected other start element, expected text start element"
                             << 0;
    QTest::newRow("element in the text")
        << "<io_summary><line><text channel=\"stdout\">a<b/></text></line></io_summary>"
        << "failed to read IO text" << 0;
    // The first text was read without error, but its line is not kept because the line did not end
    // where it should.
    QTest::newRow("two texts")
        << "<io_summary><line><text channel=\"stdout\">a</text><text channel=\"stdout\">b"
           "</text></line></io_summary>"
        << "missing expected line end element" << 0;
    // The first 37 characters end just after "</text>", so only the closing "</line>" is missing.
    QTest::newRow("cut short") << "<io_summary>" + line + line.left(37)
                               << "missing expected line end element" << 1;
    // The input ends while another line or the end element is due; the reader then has an invalid
    // token without a name, which the message repeats.
    QTest::newRow("cut after a line") << "<io_summary prologueMaxLines=\"1\">" + line
                                      << "missing expected io_summary end element (type = "
                                         "Invalid, name = )"
                                      << 1;
}

// The first error is the one told; what was read before it stays.
void TestIOSummary::badXml()
{
    QFETCH(QString, xml);
    QFETCH(QString, error);
    QFETCH(int, linesKept);
    IOSummary summary;
    QString message;
    QVERIFY(!readInto(summary, xml, &message));
    QCOMPARE(message, error);
    // Counts both parts, so the result does not depend on where the split falls.
    QCOMPARE(int(summary.prologue().lines.size() + summary.epilogue().lines.size()), linesKept);
    IOSummary quiet;
    // A caller without interest in the message may pass null: reading must still fail, and without
    // writing through the pointer.
    QVERIFY(!readInto(quiet, xml, nullptr));
}

QTEST_GUILESS_MAIN(TestIOSummary)
#include "tst_iosummary.moc"
