/*
 * Checks the answers that carry a source file, a line map and a list of locations, by writing them
 * to text and reading them back. The cases centre on what XML would alter or refuse, on the
 * difference between an absent and an empty value, and on input that has to be rejected.
 */
#include "common/protocol/protocolconstants.h"
#include "debugger/responses/linemapresponse.h"
#include "debugger/responses/locationsresponse.h"
#include "debugger/responses/sourcefileresponse.h"
#include "responsetest.h"

#include <QtTest>

using namespace responsetest;

class TestSourceAnswers : public QObject
{
    Q_OBJECT

private slots:
    void sourceFileRoundTrip_data();
    void sourceFileRoundTrip();
    void sourceFileWithoutCode();
    void sourceFileNeedsPath();
    void lineMap();
    void locations_data();
    void locations();
};

void TestSourceAnswers::sourceFileRoundTrip_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("plain") << "int main() {}\n";
    // The sequence ]]> ends a CDATA section and may not stand in plain XML text. It occurs three
    // times here, the first inside an ordinary array expression and the last after two further
    // brackets.
    QTest::newRow("section end") << "a[b[0]]>1 ]]> ]]]]>";
    // An XML parser turns a raw CR LF into a single LF, so the carriage returns survive only if
    // the writer protects them.
    QTest::newRow("carriage returns") << "int x;\r\nint y;\r\n";
    // Form feed and escape are not allowed in XML 1.0 even as character references. The last four
    // bytes are one character outside the basic plane, which takes two units in a QString.
    QTest::newRow("control characters") << QString::fromUtf8("\x0c\x1b[0m \xF0\x9F\x98\x80");
    QTest::newRow("empty") << "";
}

// The file comes back exactly as it was, whatever it holds.
void TestSourceAnswers::sourceFileRoundTrip()
{
    QFETCH(QString, code);
    SourceFileResponse answer;
    answer.setContent(QStringLiteral("/src/a ]]> b.c"), code);
    QScopedPointer<Response> holder;
    auto *back = fromFactory<SourceFileResponse>(answer.toString(), holder);
    QVERIFY(back);
    QVERIFY(!back->isNull());
    QCOMPARE(back->getFullFilePath(), answer.getFullFilePath());
    QCOMPARE(back->getSourceCode(), code);
    // Matters for the empty row: an empty file must not come back as null, since null means that
    // no code was sent.
    QVERIFY(!back->getSourceCode().isNull());
}

void TestSourceAnswers::sourceFileWithoutCode()
{
    SourceFileResponse answer;
    answer.setFullFilePath(QStringLiteral("/src/a.c"));
    // Code that was never set is left out of the text altogether, and after reading it is null
    // again, so the difference from an empty file survives the trip.
    QVERIFY(!answer.toString().contains(QLatin1String("source code")));
    SourceFileResponse back;
    QVERIFY(reads(back, answer.toString()));
    QVERIFY(back.getSourceCode().isNull());
    QVERIFY(!back.toString().contains(QLatin1String("source code")));
}

void TestSourceAnswers::sourceFileNeedsPath()
{
    SourceFileResponse answer;
    // The namespace is spelled out because the local variable answer hides the helper function of
    // that name.
    QVERIFY(!reads(answer, responsetest::answer(
        RETRIEVEFILE, param(QStringLiteral("source code"), QSTRING, QStringLiteral("x")))));
}

void TestSourceAnswers::lineMap()
{
    LineMapResponse empty;
    // An unset map writes no lines element. Such a text is still read successfully, and isValid
    // tells that no map came with it.
    QVERIFY(!empty.toString().contains(QLatin1String("<lines")));
    LineMapResponse back;
    QVERIFY(reads(back, empty.toString()));
    QVERIFY(!back.isValid());

    CompactSet<int> lines;
    lines.fromString(QStringLiteral("1,2,3,7"));
    LineMapResponse answer;
    answer.setLineMap(lines);
    // Neighbouring numbers are joined into ranges: 1,2,3,7 becomes 1-3,7.
    QVERIFY(answer.toString().contains(QLatin1String("<lines>1-3,7</lines>")));
    QVERIFY(reads(back, answer.toString()));
    QVERIFY(back.isValid());
    QCOMPARE(back.lineMap(), lines);
}

void TestSourceAnswers::locations_data()
{
    QTest::addColumn<QString>("items");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("locations");
    // The index attribute decides the place, not the order in the text: b.c:2 comes first but has
    // index 1, so it ends up second.
    QTest::newRow("by index") << "<item index=\"1\">b.c:2</item><item index=\"0\">a.c:1</item>"
                              << true << QStringList({"a.c:1", "b.c:2"});
    // An index that is not a number fails the whole read; the item is not merely skipped.
    QTest::newRow("bad index") << "<item index=\"x\">a.c:1</item>" << false << QStringList();
}

void TestSourceAnswers::locations()
{
    QFETCH(QString, items);
    QFETCH(bool, ok);
    QFETCH(QStringList, locations);
    LocationsResponse answer;
    QCOMPARE(reads(answer, responsetest::answer(
                 LOCATIONS, param(QStringLiteral("location"), QSTRINGLIST, items))),
             ok);
    // A rejected text leaves nothing to compare or to write back.
    if (!ok)
        return;
    QCOMPARE(answer.getLocations(), locations);
    LocationsResponse back;
    QVERIFY(reads(back, answer.toString()));
    QCOMPARE(back.getLocations(), locations);
}

QTEST_GUILESS_MAIN(TestSourceAnswers)
#include "tst_sourceanswers.moc"
