/*
 * Checks that program and debugger output keeps its exact content when it is written as XML and
 * read back. Most tests fill an answer, turn it into text with toString() and pass that text to
 * fromFactory, which returns a typed pointer; the holder given along with it has to stay in scope
 * while that pointer is used. Other tests work on the pieces underneath: splitting text into
 * lines, filtering characters XML cannot carry, and reading damaged input. Slots ending in _data
 * supply the rows for the slot of the same name, which runs once per row.
 */
#include "common/protocol/protocolconstants.h"
#include "debugger/responses/debugoutputresponse.h"
#include "debugger/responses/outputline.h"
#include "debugger/responses/outputresponse.h"
#include "debugger/responses/rawoutputresponse.h"
#include "responsetest.h"

#include <QtTest>

using namespace responsetest;

namespace {

// Flattens lines to "channel:text", so a single comparison covers count, order, channel and text.
// Ranks are left out and have to be compared separately.
QStringList texts(const QList<OutputLine> &lines)
{
    QStringList list;
    for (const OutputLine &line : lines)
        list.append(line.channel + QLatin1Char(':') + line.text);
    return list;
}

// A text plain XML could not carry: control characters, a carriage return,
// the end of a CDATA section, a character outside the basic plane.
const QString hardText = QString::fromUtf8("a\x01b\r\n]]>c\xF0\x9F\x98\x80\x1B[0m\x7F");

} // namespace

class TestOutputResponse : public QObject
{
    Q_OBJECT

private slots:
    void emptyAnswer();
    void setContentSanitises();
    void printableBytes();
    void linesSplit_data();
    void linesSplit();
    void noRankRemoved();
    void roundTrip_data();
    void roundTrip();
    void sanitizeKeepsPairs_data();
    void sanitizeKeepsPairs();
    void validCodePoints_data();
    void validCodePoints();
    void damagedXmlKeepsWhatWasRead();
    void outputLineRoundTrip_data();
    void outputLineRoundTrip();
    void debugOutputRoundTrip_data();
    void debugOutputRoundTrip();
    void rawOutputRoundTrip_data();
    void rawOutputRoundTrip();
    void rawOutputStopsAtZero();
    void rawOutputMerge();
    void rawOutputLines();
    void rawOutputUnskippableChild();
};

void TestOutputResponse::emptyAnswer()
{
    OutputResponse answer(OUTPUT);
    // With neither bytes nor text, both elements are left out of the XML instead of being written
    // empty, and lines() gives no line instead of one blank line.
    answer.setContent(QStringLiteral("target"), OutputResponse::Output, {}, {});
    const QString text = answer.toString();
    QVERIFY(!text.contains(QLatin1String("<raw")));
    QVERIFY(!text.contains(QLatin1String("<decoded")));
    QVERIFY(answer.lines().isEmpty());
}

void TestOutputResponse::setContentSanitises()
{
    OutputResponse answer(OUTPUT);
    // setContent filters its text, so the carriage return is lost here, while setDecodedData below
    // stores exactly what it is given.
    answer.setContent(QStringLiteral("target"), OutputResponse::Output, {},
                      QStringLiteral("a\r\n"));
    QCOMPARE(answer.decodedData(), QStringLiteral("a\n"));
    answer.setDecodedData(QStringLiteral("a\r\n"));
    QCOMPARE(answer.decodedData(), QStringLiteral("a\r\n"));
}

void TestOutputResponse::printableBytes()
{
    OutputResponse answer(OUTPUT);
    // The length is passed explicitly because the bytes are binary. In the printable form 0x01 and
    // 0xE9 each become a question mark, while the line feed stays.
    answer.setData(QByteArray("\x78\x01\x79\xE9\x0A", 5));
    QCOMPARE(answer.printable(), QStringLiteral("x?y?\n"));
    // No decoded text was set, so this one line comes from the raw bytes.
    QCOMPARE(answer.lines().size(), 1);
    // This filter differs from printable text in the other direction too: a tab is replaced, yet
    // 0x7F passes.
    QCOMPARE(OutputResponse::toLatin1Safe(QByteArray("\x7F\x1F\t", 3)), QByteArray("\x7F??"));
}

void TestOutputResponse::linesSplit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    // A line feed stays with the line it ends; the last line may lack one.
    QTest::newRow("two") << "a\nb" << QStringList({"output:a\n", "output:b"});
    // A feed at the end closes the last line and does not open an empty one after it.
    QTest::newRow("one with feed") << "a\n" << QStringList({"output:a\n"});
    QTest::newRow("two feeds") << "\n\n" << QStringList({"output:\n", "output:\n"});
    QTest::newRow("empty") << "" << QStringList();
}

void TestOutputResponse::linesSplit()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    OutputResponse answer(OUTPUT);
    answer.setContent(QStringLiteral("target"), OutputResponse::Output, {}, text);
    const QList<OutputLine> result = answer.lines();
    QCOMPARE(texts(result), lines);
    // Putting the pieces together again must give the input, so splitting may neither drop nor add
    // a character.
    QString joined;
    for (const OutputLine &line : result)
        joined += line.text;
    QCOMPARE(joined, text);
}

void TestOutputResponse::noRankRemoved()
{
    OutputResponse answer(OUTPUT);
    answer.setContent(QStringLiteral("target"), OutputResponse::Error, {}, QStringLiteral("x"));
    // The upper bound is exclusive: ranks(0, 4) holds 0, 1, 2 and 3. The range added next
    // contributes -6, which lines() must leave out, giving "0-3".
    CompactSet<int> set = ranks(0, 4);
    set.insertRange(Range<int>(-6, -5));
    answer.setNodeIds(set);
    QCOMPARE(answer.lines().first().ranks.toString(), QStringLiteral("0-3"));
    // With -6 as the only member the ranks end up empty, but the line itself is still returned.
    answer.setNodeIds(CompactSet<int>(-6));
    QVERIFY(answer.lines().first().ranks.isEmpty());
}

void TestOutputResponse::roundTrip_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("decoded");
    QTest::newRow("plain") << QByteArray("hi\n") << "hi\n";
    // The CDATA end mark occurs twice, once in the middle and once as the last characters, so a
    // writer that uses CDATA has to break it up in both places.
    QTest::newRow("section end") << QByteArray() << "x]]>y]]>";
    QTest::newRow("controls and carriage return") << QByteArray("\x01\r\n", 3) << hardText;
    QTest::newRow("outside the basic plane") << QByteArray() << QString::fromUtf8("\xF0\x9F\x98\x80");
    // Already escaped text must come back as it was: "&amp;" may not turn into "&" on the way.
    QTest::newRow("markup") << QByteArray("<&>") << "<a href=\"x\">&amp;</a>";
}

// Whatever the answer holds is read back unchanged, set through either setter.
void TestOutputResponse::roundTrip()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, decoded);
    OutputResponse answer(OUTPUT);
    answer.setSource(QStringLiteral("target"));
    answer.setChannel(OutputResponse::Error);
    // The single setters are used because setContent would filter the text, and the hard row could
    // then not come back equal.
    answer.setData(data);
    answer.setDecodedData(decoded);
    answer.setNodeIds(ranks(2, 5));
    QScopedPointer<Response> holder;
    auto *back = fromFactory<OutputResponse>(answer.toString(), holder);
    QVERIFY(back);
    QVERIFY(!back->isNull());
    QCOMPARE(back->source(), QStringLiteral("target"));
    QCOMPARE(back->channel(), OutputResponse::Error);
    QCOMPARE(back->data(), data);
    QCOMPARE(back->decodedData(), decoded);
    QCOMPARE(back->getNodeIds().toString(), QStringLiteral("2-4"));
}

void TestOutputResponse::sanitizeKeepsPairs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Tab and line feed are the control characters that stay; 0x01, 0x1F and the carriage return
    // are dropped.
    QTest::newRow("controls") << QString::fromUtf8("a\x01\x1F\tb\r\n") << "a\tb\n";
    // This character takes two QChars, 0xD83D and 0xDE00. Judged one by one both are surrogates
    // and would be dropped, so the filter has to look at the pair.
    QTest::newRow("pair kept") << QString::fromUtf8("\xF0\x9F\x98\x80") << QString::fromUtf8("\xF0\x9F\x98\x80");
    // Half a pair is no character, so it is removed and its neighbour is kept.
    QTest::newRow("lone high") << QString(QChar(0xD83D)) + QLatin1String("x") << "x";
    QTest::newRow("lone low") << QLatin1String("x") + QString(QChar(0xDE00)) << "x";
    // 0xFFFE and 0xFFFF are not allowed in XML, while 0xFFFD just below them is.
    QTest::newRow("non-characters") << QString(QChar(0xFFFE)) + QChar(0xFFFF) + QChar(0xFFFD)
                                    << QString(QChar(0xFFFD));
}

void TestOutputResponse::sanitizeKeepsPairs()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(OutputResponse::sanitizeForXML(text), expected);
}

void TestOutputResponse::validCodePoints_data()
{
    QTest::addColumn<uint>("codePoint");
    QTest::addColumn<bool>("valid");
    QTest::newRow("tab") << 9u << true;
    // XML itself permits a carriage return, but this check refuses it, in step with sanitizeForXML
    // dropping it.
    QTest::newRow("carriage return") << 13u << false;
    QTest::newRow("space") << 0x20u << true;
    QTest::newRow("surrogate") << 0xD800u << false;
    QTest::newRow("FFFE") << 0xFFFEu << false;
    QTest::newRow("emoji") << 0x1F600u << true;
    // The last code point is 0x10FFFF, so this is the first value beyond it.
    QTest::newRow("past the end") << 0x110000u << false;
}

void TestOutputResponse::validCodePoints()
{
    QFETCH(uint, codePoint);
    QFETCH(bool, valid);
    QCOMPARE(OutputResponse::isValidUnicodeCharValueForXML(codePoint), valid);
}

void TestOutputResponse::damagedXmlKeepsWhatWasRead()
{
    OutputResponse answer(OUTPUT);
    // The wrong end tag makes the XML malformed after the decoded text. Reading still reports
    // success, and the attributes and text met before the damage are kept.
    QVERIFY(reads(answer, QStringLiteral("<response name=\"output\" source=\"s\" channel=\"output\">"
                                             "<decoded>abc</decoded><raw>YWJj</wrong>")));
    QCOMPARE(answer.decodedData(), QStringLiteral("abc"));
    QCOMPARE(answer.source(), QStringLiteral("s"));
}

void TestOutputResponse::outputLineRoundTrip_data()
{
    QTest::addColumn<QString>("ranks");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << "0-3,7" << "hello\n";
    QTest::newRow("no ranks") << "" << "x";
    QTest::newRow("hard text") << "1" << hardText;
}

void TestOutputResponse::outputLineRoundTrip()
{
    QFETCH(QString, ranks);
    QFETCH(QString, text);
    OutputLine line;
    // Without ranks the set stays as constructed, and the check below expects no ranks attribute
    // at all.
    if (!ranks.isEmpty())
        line.ranks.fromString(ranks);
    line.channel = OutputResponse::Error;
    line.text = text;
    QString xml;
    {
        // The inner scope ends the writer before the text is examined.
        QXmlStreamWriter writer(&xml);
        line.writeXml(writer);
    }
    QCOMPARE(xml.contains(QLatin1String("ranks=")), !ranks.isEmpty());
    QXmlStreamReader reader(xml);
    // readXml expects the reader to stand on the start element already, so the caller moves it
    // there.
    QVERIFY(reader.readNextStartElement());
    OutputLine back;
    QVERIFY(back.readXml(reader, nullptr));
    QVERIFY(!reader.hasError());
    QCOMPARE(back.ranks.toString(), ranks);
    QCOMPARE(back.channel, line.channel);
    QCOMPARE(back.text, text);
}

void TestOutputResponse::debugOutputRoundTrip_data()
{
    QTest::addColumn<bool>("withContent");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("input");
    QTest::newRow("both") << true << "step" << "input text";
    // Empty strings that were set count as present. Only this row and the absent one show that
    // presence is tracked apart from the texts being empty.
    QTest::newRow("present but empty") << true << "" << "";
    QTest::newRow("absent") << false << "" << "";
    QTest::newRow("hard input") << true << "print" << hardText;
}

void TestOutputResponse::debugOutputRoundTrip()
{
    QFETCH(bool, withContent);
    QFETCH(QString, command);
    QFETCH(QString, input);
    DebugOutputResponse answer;
    answer.setContent(QStringLiteral("debugger"), OutputResponse::Output, QByteArray("x"),
                      QStringLiteral("decoded"));
    // Skipping this call is what makes the absent row; the texts then read back empty and both
    // has-checks give false.
    if (withContent)
        answer.setDebugContent(command, input);
    const QString text = answer.toString();
    // The mark is written even when there is no command and no input.
    QVERIFY(text.contains(QLatin1String("debug=\"yes\"")));
    QScopedPointer<Response> holder;
    auto *back = fromFactory<DebugOutputResponse>(text, holder);
    QVERIFY(back);
    QCOMPARE(back->hasDebugCommandName(), withContent);
    QCOMPARE(back->hasInput(), withContent);
    QCOMPARE(back->debugCommandName(), command);
    QCOMPARE(back->input(), input);
    QCOMPARE(back->decodedData(), QStringLiteral("decoded"));
    QCOMPARE(back->data(), QByteArray("x"));
}

void TestOutputResponse::rawOutputRoundTrip_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QByteArray>("error");
    QTest::newRow("plain") << QByteArray("$1 = 3\n") << QByteArray();
    QTest::newRow("error only") << QByteArray() << QByteArray("No symbol\n");
    // The last byte, 0xE9, is not valid UTF-8 on its own, so the bytes cannot simply pass through
    // as text.
    QTest::newRow("controls") << QByteArray("\x1B[1m\r\n]]>\xE9") << QByteArray("\x01");
}

void TestOutputResponse::rawOutputRoundTrip()
{
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, error);
    RawOutputResponse answer;
    answer.setContent(output, error);
    const QString text = answer.toString();
    // A stream without bytes gets no element, and reading gives it back as empty.
    QCOMPARE(text.contains(QLatin1String("<output")), !output.isEmpty());
    QCOMPARE(text.contains(QLatin1String("<error")), !error.isEmpty());
    QScopedPointer<Response> holder;
    auto *back = fromFactory<RawOutputResponse>(text, holder);
    QVERIFY(back);
    QVERIFY(!back->isNull());
    QCOMPARE(back->output(), output);
    QCOMPARE(back->error(), error);
}

void TestOutputResponse::rawOutputStopsAtZero()
{
    RawOutputResponse answer;
    // The length of 5 keeps the zero byte and what follows in the array. Output ends at the zero
    // both after a round trip and in the lines of the original answer, so "cd" does not appear.
    answer.setContent(QByteArray("ab\0cd", 5), {});
    QScopedPointer<Response> holder;
    auto *back = fromFactory<RawOutputResponse>(answer.toString(), holder);
    QVERIFY(back);
    QCOMPARE(back->output(), QByteArray("ab"));
    QCOMPARE(texts(answer.lines()), QStringList({"output:ab"}));
}

void TestOutputResponse::rawOutputMerge()
{
    RawOutputResponse a;
    RawOutputResponse b;
    RawOutputResponse c;
    a.setContent("x\n", "e");
    b.setContent("x\n", "other");
    c.setContent("x\n", "e");
    a.setNodeId(0);
    b.setNodeId(1);
    c.setNodeId(2);
    // The output is equal but the error text differs, so the merge is refused and the node set
    // stays at 0.
    QVERIFY(!a.merge(nullptr, &b));
    QCOMPARE(a.getNodeIds().toString(), QStringLiteral("0"));
    // Both streams match here, so rank 2 joins rank 0 and the set reads "0,2".
    QVERIFY(a.merge(nullptr, &c));
    QCOMPARE(a.getNodeIds().toString(), QStringLiteral("0,2"));
}

void TestOutputResponse::rawOutputLines()
{
    RawOutputResponse answer;
    answer.setContent("a\nb", "c");
    CompactSet<int> set = ranks(0, 2);
    set.insertRange(Range<int>(-6, -5));
    answer.setNodeIds(set);
    const QList<OutputLine> lines = answer.lines();
    // Output lines come before error lines, whatever order the program wrote them in.
    QCOMPARE(texts(lines), QStringList({"output:a\n", "output:b", "error:c"}));
    // Unlike OutputResponse, this type passes the node set on unchanged, -6 included.
    QCOMPARE(lines.first().ranks.toString(), set.toString());
}

void TestOutputResponse::rawOutputUnskippableChild()
{
    RawOutputResponse answer;
    // The child is unknown and has to be skipped, but x is closed by the wrong tag, so skipping
    // runs into an XML error. Here that fails the read and leaves the answer null.
    QVERIFY(!reads(answer, 
        QStringLiteral("<response name=\"raw output\"><other><x></other></response>")));
    QVERIFY(answer.isNull());
}

// The tests need no display, so a core application is enough. The moc output is included below
// because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestOutputResponse)
#include "tst_outputresponse.moc"
