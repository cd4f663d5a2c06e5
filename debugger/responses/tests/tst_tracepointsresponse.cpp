/*
 * Checks the tracepoint log, which folds the lines that different ranks send for one hit into a
 * single line while keeping each rank's hits in order. The first tests use small logs built by
 * log() from "id/seq/ranks" texts and compared through dump(). The later ones are mostly
 * comparisons: the same text goes through two routes, the plain reader against the stream reader,
 * or mergePlainText() against reading an answer and merging it, and describe() must give the same
 * for both. describe() merges a probe into the answer it is given, so it has to come last.
 */
#include "common/protocol/protocolconstants.h"
#include "debugger/responses/tracepointaddedresponse.h"
#include "debugger/responses/tracepointresponse.h"
#include "debugger/responses/tracepointsresponse.h"
#include "responsetest.h"

#include <QtTest>

#include <algorithm>
#include <limits>
#include <memory>

using namespace responsetest;

namespace {

// "id/seq/ranks", e.g. "1/1/0-1".
TracepointResponse *line(const QString &text)
{
    // at() needs all three parts to be there, so a rank text has to follow the second slash. The
    // line gets no variables.
    const QStringList parts = text.split(QLatin1Char('/'));
    auto *result = new TracepointResponse;
    result->setContent(parts.at(0).toInt(), parts.at(1).toInt(), nullptr);
    CompactSet<int> ranks;
    ranks.fromString(parts.at(2));
    result->setNodeIds(ranks);
    return result;
}

// Lines are added in the order given, so the position in the list is the row number that the tests
// expect.
std::unique_ptr<TracepointsResponse> log(const QStringList &lines)
{
    auto result = std::make_unique<TracepointsResponse>();
    for (const QString &text : lines) {
        // The line lives only for this turn of the loop; addContent() gets a reference to it and
        // no ownership.
        std::unique_ptr<TracepointResponse> l(line(text));
        result->addContent(*l);
    }
    return result;
}

// Shows rows, hits and ranks but leaves variables and times out. Unlike describe() it does not
// change the answer, so it can be used between merges.
QStringList dump(const TracepointsResponse &answer)
{
    QStringList list;
    for (const auto &l : answer.lines())
        list.append(QStringLiteral("%1/%2/%3").arg(l->id()).arg(l->seq()).arg(l->getNodeIds().toString()));
    return list;
}

// One value as both minimum and maximum of the first bucket. The labels come from QString::number,
// so 4 gives "4" and not "4.0", and a NaN gives "nan".
VariableRanges rangesOf(double value)
{
    VariableRanges ranges;
    // Has to come before the writes to ranges[0] below.
    ranges.ensureBuckets();
    ranges.ranges[0].min = ranges.ranges[0].max = value;
    ranges.ranges[0].minMaxSet = true;
    ranges.minLabel = ranges.maxLabel = QString::number(value);
    return ranges;
}

// Everything a reader of the answer can see, in the order it sees it: the
// envelope, each line with its variables in the hash's order, and where a
// later hit of rank 7 lands.
QStringList describe(TracepointsResponse &answer)
{
    // The null flags are printed separately because a null and an empty string look the same in
    // text, and the two routes must agree on which one they give.
    QStringList out {QStringLiteral("null=%1 nodes=%2 name=%3 ns=%4/%5")
                         .arg(answer.isNull())
                         .arg(answer.getNodeIds().toString(), answer.getResponseName(),
                              answer.getResponseNamespace())
                         .arg(answer.getResponseNamespace().isNull())};
    for (const auto &l : answer.lines()) {
        QString text = QStringLiteral("%1/%2/%3").arg(l->id()).arg(l->seq()).arg(l->getNodeIds().toString());
        // The order is compared along with the contents, so both routes must also fill the hash in
        // a way that iterates alike. A null key is marked for the same reason as the null
        // namespace above.
        for (auto it = l->variables().constBegin(); it != l->variables().constEnd(); ++it) {
            text += QStringLiteral(" %1(null %2)=%3..%4:%5")
                        .arg(it.key())
                        .arg(it.key().isNull())
                        .arg(it.value().minLabel, it.value().maxLabel, it.value().valuesAsString());
        }
        // Times are shown only where they are part of the exchange. A line read without a time
        // gets the current one, so two reads of one text would otherwise differ.
        if (l->isLonglifeInterchange())
            text += QStringLiteral(" t=%1").arg(l->timeLastUpdated().toMSecsSinceEpoch());
        out << text;
    }
    out << answer.toString();
    // ranks() leaves out its upper bound, so this asks about ranks 0 to 3.
    out << QString::number(answer.firstUnfinishedLine(ranks(0, 4)));
    auto probe = log({QStringLiteral("1/1/7"), QStringLiteral("1/2/7")});
    QSet<int> changed;
    // This changes the answer: rank 7 gets hits 1 and 2 of tracepoint 1, which join existing lines
    // or start new ones depending on what the log remembers of each rank. Everything above has to
    // be written out before it, and a second describe() of the same answer would give something
    // else.
    answer.merge(nullptr, probe.get(), changed, true);
    // A QSet has no fixed order, so the rows are sorted to make two descriptions comparable.
    QList<int> sorted = changed.values();
    std::sort(sorted.begin(), sorted.end());
    out << dump(answer).join(QLatin1Char(' '));
    for (int row : sorted)
        out << QString::number(row);
    return out;
}

} // namespace

// Up to logRoundTrip() the expected results are written out by hand. After that they mostly come
// from a second route through the code, so those tests show that the two agree, not that either
// result is right by itself.
class TestTracepointsResponse : public QObject
{
    Q_OBJECT

private slots:
    void lineMerge_data();
    void lineMerge();
    void lineMergeAddsExpressions();
    void lineTime();
    void lineRoundTripWithVariables();
    void addedAnswerName();
    void logMerge();
    void laterRankNeverFoldsBack();
    void collectChangedLines();
    void firstUnfinishedLine();
    void split_data();
    void split();
    void emptyMergeClearsSourcePath();
    void logRoundTrip();
    void plainReadMatchesStream_data();
    void plainReadMatchesStream();
    void mergeFromTextMatchesMergeOfAnswer_data();
    void mergeFromTextMatchesMergeOfAnswer();
    void mergeFromTextRefused();
    void answersInTurnMergeFromTextAsTheirAnswers_data();
    void answersInTurnMergeFromTextAsTheirAnswers();
};

// Two lines join only if tracepoint and hit number agree and no rank is in both: 0-3 and 4-7 give
// 0-7, whereas 0-3 and 3-5 share rank 3 and stay apart.
void TestTracepointsResponse::lineMerge_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("merged");
    QTest::addColumn<QString>("ranks");
    QTest::newRow("same hit") << "1/5/0-3" << "1/5/4-7" << true << "0-7";
    QTest::newRow("shared rank") << "1/5/0-3" << "1/5/3-5" << false << "0-3";
    QTest::newRow("other hit") << "1/5/0-3" << "1/6/4-7" << false << "0-3";
    QTest::newRow("other tracepoint") << "1/5/0-3" << "2/5/4-7" << false << "0-3";
}

void TestTracepointsResponse::lineMerge()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, merged);
    QFETCH(QString, ranks);
    std::unique_ptr<TracepointResponse> a(line(first));
    std::unique_ptr<TracepointResponse> b(line(second));
    QCOMPARE(a->merge(nullptr, static_cast<Response *>(b.get())), merged);
    // A refused merge must leave the ranks as they were, which the rows with "0-3" check.
    QCOMPARE(a->getNodeIds().toString(), ranks);
}

void TestTracepointsResponse::lineMergeAddsExpressions()
{
    TracepointsResponse source;
    const QString text = QStringLiteral(
        "<response name=\"tracepoints\"><tracepoint nodes=\"1\" id=\"1\" seq=\"1\">"
        "<variable name=\"x\">%1</variable></tracepoint></response>");
    QString rangesText;
    {
        // The writer has its own scope, so it is done with the string before the string is put
        // into the text.
        QXmlStreamWriter writer(&rangesText);
        rangesOf(4).writeXml(writer);
        // Closes the empty element the writer holds open.
        writer.writeEndDocument();
    }
    QVERIFY(reads(source, text.arg(rangesText)));
    QCOMPARE(source.lineCount(), 1);
    // This line has no variables and rank 0, while the line read has rank 1, so the ranks do not
    // stand in the way and x has to be taken over whole.
    std::unique_ptr<TracepointResponse> a(line(QStringLiteral("1/1/0")));
    QVERIFY(a->merge(nullptr, static_cast<const Response *>(source.lines().first().data())));
    QVERIFY(a->variables().contains(QStringLiteral("x")));
    QCOMPARE(a->variables().value(QStringLiteral("x")).maxLabel, QStringLiteral("4"));
}

void TestTracepointsResponse::lineTime()
{
    TracepointResponse answer;
    // Taken before the read, since a line without a time gets the moment of reading. Both can fall
    // into the same millisecond, hence >= in the check.
    const QDateTime before = QDateTime::currentDateTime();
    QVERIFY(reads(answer, QStringLiteral(
        "<response name=\"tracepoint\" nodes=\"2\" id=\"1\" seq=\"3\"/>")));
    QVERIFY(answer.timeLastUpdated() >= before);
    // Reads into the same object again; the time given in the text must replace the one from the
    // clock. The value needs 64 bits.
    QVERIFY(reads(answer, QStringLiteral("<response name=\"tracepoint\" id=\"1\" seq=\"3\" "
                                             "time_last_updated=\"1234567890123\"/>")));
    QCOMPARE(answer.timeLastUpdated().toMSecsSinceEpoch(), 1234567890123ll);
    QCOMPARE(answer.seq(), 3);

    // A time is written only once the line is switched to long-life interchange; by default the
    // text leaves it out.
    std::unique_ptr<TracepointResponse> plain(line(QStringLiteral("1/1/0")));
    QVERIFY(!plain->toString().contains(QLatin1String("time_last_updated")));
    plain->enableLonglifeInterchange();
    QVERIFY(plain->toString().contains(QLatin1String("time_last_updated")));
}

void TestTracepointsResponse::lineRoundTripWithVariables()
{
    auto answer = log({QStringLiteral("3/1/0-1")});
    QString rangesText;
    {
        QXmlStreamWriter writer(&rangesText);
        rangesOf(7).writeXml(writer);
        writer.writeEndDocument();
    }
    TracepointsResponse withVariable;
    // Both elements are hit 1 of tracepoint 3 with ranks that do not overlap, so they could be
    // joined.
    QVERIFY(reads(withVariable, QStringLiteral(
        "<response name=\"tracepoints\"><tracepoint nodes=\"0-1\" id=\"3\" seq=\"1\">"
        "<variable name=\"y\">%1</variable></tracepoint><tracepoint nodes=\"2\" id=\"3\" seq=\"1\"/>"
        "</response>").arg(rangesText)));
    // Reading keeps them as two lines; folding is left to merge(). The variable y must stay with
    // the first of them, which the last check confirms after another round trip.
    QCOMPARE(dump(withVariable), QStringList({"3/1/0-1", "3/1/2"}));
    QScopedPointer<Response> holder;
    auto *back = fromFactory<TracepointsResponse>(withVariable.toString(), holder);
    QVERIFY(back);
    QCOMPARE(dump(*back), dump(withVariable));
    QCOMPARE(back->lines().first()->variables().value(QStringLiteral("y")).minLabel,
             QStringLiteral("7"));
    QVERIFY(back->lines().last()->variables().isEmpty());
}

// The answer to adding a tracepoint has a name of its own and must refuse the text of the similar
// breakpoint answer.
void TestTracepointsResponse::addedAnswerName()
{
    TracepointAddedResponse added;
    QVERIFY(added.toString().contains(QLatin1String("tracepoint added")));
    TracepointAddedResponse other;
    QVERIFY(!reads(other, QStringLiteral("<response name=\"breakpoint added\"/>")));
}

// Folding works within one merged answer as well as across several: ranks 0-1 and 2-3 of the first
// answer end up in one line, and rank 1 joins the line that rank 0 started one merge earlier.
void TestTracepointsResponse::logMerge()
{
    TracepointsResponse merged;
    auto first = log({QStringLiteral("1/1/0-1"), QStringLiteral("1/1/2-3")});
    QVERIFY(merged.merge(nullptr, first.get()));
    QCOMPARE(dump(merged), QStringList({"1/1/0-3"}));
    auto second = log({QStringLiteral("1/2/0")});
    merged.merge(nullptr, second.get());
    auto third = log({QStringLiteral("1/2/1")});
    merged.merge(nullptr, third.get());
    QCOMPARE(dump(merged), QStringList({"1/1/0-3", "1/2/0-1"}));
}

// A rank's hits must run down the log in the order they came. A line may therefore take a rank
// only if that rank is not already on a later one, even when tracepoint and hit number match.
void TestTracepointsResponse::laterRankNeverFoldsBack()
{
    auto merged = log({QStringLiteral("1/1/0"), QStringLiteral("1/2/0"), QStringLiteral("1/9/1")});
    // Rank 1 reached line 2: its hit 1/1 cannot join line 0.
    auto late = log({QStringLiteral("1/1/1")});
    merged->merge(nullptr, late.get());
    QCOMPARE(dump(*merged), QStringList({"1/1/0", "1/2/0", "1/9/1", "1/1/1"}));
}

void TestTracepointsResponse::collectChangedLines()
{
    auto merged = log({QStringLiteral("1/1/0"), QStringLiteral("2/1/0")});
    auto other = log({QStringLiteral("1/1/1"), QStringLiteral("2/1/1"), QStringLiteral("3/1/1")});
    QSet<int> changed;
    merged->merge(nullptr, other.get(), changed, true);
    // Only rows that were there before and took on ranks are reported: 0 and 1. The line for
    // tracepoint 3 is new as row 2 and is not in the set.
    QCOMPARE(changed, QSet<int>({0, 1}));
    QCOMPARE(merged->lineCount(), 3);
}

void TestTracepointsResponse::firstUnfinishedLine()
{
    auto merged = log({QStringLiteral("1/1/0-1"), QStringLiteral("1/2/0"), QStringLiteral("1/3/1")});
    QCOMPARE(merged->firstUnfinishedLine(ranks(0, 3)), 0);
    // Rank 0 last reached line 1, rank 1 line 2.
    QCOMPARE(merged->firstUnfinishedLine(ranks(0, 2)), 2);
}

// With ranks 0-1, rank 1 is last seen on row 3 and rank 0 on row 4, so rows 0 to 3 can go and
// "1/5/0" stays, as rank 1 may still join it. Adding the silent rank 2 keeps everything back.
void TestTracepointsResponse::split_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("allRanks");
    QTest::addColumn<int>("idleMs");
    QTest::addColumn<QStringList>("partial");
    QTest::addColumn<QStringList>("remaining");
    QTest::addColumn<bool>("more");
    const QStringList lines({"1/1/0-1", "1/2/0-1", "1/3/0", "1/4/1", "1/5/0"});
    // An idle limit of 3600000 ms is out of reach for lines made moments ago, so only finished
    // ones can leave.
    QTest::newRow("finished lines") << lines << "0-1" << 3600000
                                    << QStringList({"1/1/0-1", "1/2/0-1", "1/3/0", "1/4/1"})
                                    << QStringList({"1/5/0"}) << true;
    QTest::newRow("nothing finished") << lines << "0-2" << 3600000 << QStringList() << lines
                                      << true;
    // With a limit of 0 ms each line counts as idle, so the silent rank no longer holds anything
    // back.
    QTest::newRow("all idle") << lines << "0-2" << 0 << lines << QStringList() << false;
}

void TestTracepointsResponse::split()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, allRanks);
    QFETCH(int, idleMs);
    QFETCH(QStringList, partial);
    QFETCH(QStringList, remaining);
    QFETCH(bool, more);
    auto answer = log(lines);
    CompactSet<int> all;
    all.fromString(allRanks);
    // Starts as the opposite of what is expected, so the check fails if the call does not set it.
    bool hasMore = !more;
    // The call moves lines out of answer and into a new response, which the caller owns.
    std::unique_ptr<Response> result(answer->splitPartialResponse(idleMs, all, hasMore));
    auto *split = dynamic_cast<TracepointsResponse *>(result.get());
    // Having nothing to hand over may show as a null result or as an empty answer; both count as
    // an empty list here.
    QCOMPARE(split ? dump(*split) : QStringList(), partial);
    QCOMPARE(dump(*answer), remaining);
    QCOMPARE(hasMore, more);
    // The table follows the renumbered lines: rank 0's next hit goes after them.
    auto next = log({QStringLiteral("1/99/0")});
    // In the first row rank 0 stood on row 4, which is row 0 after the split. A position left at
    // the old number would point past the end of the shortened log.
    answer->merge(nullptr, next.get());
    QCOMPARE(dump(*answer).last(), QStringLiteral("1/99/0"));
}

// An answer without lines still takes part in the merge: its empty path replaces "/x". The
// comparison holds for a null path as well as for an empty one.
void TestTracepointsResponse::emptyMergeClearsSourcePath()
{
    TracepointsResponse merged;
    merged.setSourcePath(QStringLiteral("/x"));
    TracepointsResponse empty;
    QVERIFY(merged.merge(nullptr, &empty));
    QCOMPARE(merged.getSourcePath(), QString(QLatin1String("")));
}

void TestTracepointsResponse::logRoundTrip()
{
    // Rank 0 is in both lines, so the ranks of the whole answer are the union, 0-3, and not a sum.
    auto answer = log({QStringLiteral("1/1/0-3"), QStringLiteral("2/1/0")});
    QScopedPointer<Response> holder;
    auto *back = fromFactory<TracepointsResponse>(answer->toString(), holder);
    QVERIFY(back);
    QCOMPARE(dump(*back), dump(*answer));
    QCOMPARE(back->getNodeIds().toString(), QStringLiteral("0-3"));
}

// The back ends' plain form is read without the general parser; every
// text gives what the stream reader makes of it (the same text behind an
// XML declaration, which only the stream reader takes), shapes the plain
// reader leaves to it included.
void TestTracepointsResponse::plainReadMatchesStream_data()
{
    QTest::addColumn<QString>("content");
    // envelope is put straight behind the name attribute of the opening tag, so a value that is
    // not empty has to start with a blank.
    QTest::addColumn<QString>("envelope");
    QTest::addColumn<bool>("longlife");

    const QString data = rangesOf(5).writeToBase64();
    const QString r5 = QStringLiteral("<ranges min=\"5\" max=\"5\" data=\"%1\"/>").arg(data);
    // The two limits differ, unlike in r5, so that minimum and maximum can be told apart.
    const QString r9 = QStringLiteral("<ranges min=\"9\" max=\"9.5\" data=\"%1\"/>")
                           .arg(rangesOf(9).writeToBase64());
    // These helpers put texts in as they are, without escaping, which is what lets the rows below
    // build broken and odd XML. Giving both arguments to one arg() call also keeps a "%1" inside
    // the first from being replaced by the second.
    const auto hit = [](const QString &attributes, const QString &inside) {
        return QStringLiteral("<tracepoint %1>%2</tracepoint>").arg(attributes, inside);
    };
    const auto var = [](const QString &name, const QString &inside) {
        return QStringLiteral("<variable name=\"%1\">%2</variable>").arg(name, inside);
    };
    // a0 and a1 are the same hit from ranks 0 and 1, and a2 is the next hit from ranks 2 and 3.
    const QString a0 = QStringLiteral("nodes=\"0\" id=\"1\" seq=\"1\"");
    const QString a1 = QStringLiteral("nodes=\"1\" id=\"1\" seq=\"1\"");
    const QString a2 = QStringLiteral("nodes=\"2-3\" id=\"1\" seq=\"2\"");

    QTest::newRow("none") << QString() << QString() << false;
    QTest::newRow("one line, two variables")
        << hit(a0, var("i", r5) + var("j", r9)) << QString() << false;
    QTest::newRow("lines of one hit and the next")
        << hit(a0, var("i", r5)) + hit(a1, var("i", r9)) + hit(a2, var("i", r5))
        << QString() << false;
    // Blanks and line breaks between elements carry no meaning, and the stray "x" inside the line
    // must not upset what surrounds it.
    QTest::newRow("blanks and text between")
        << QStringLiteral("\n  ") + hit(a0, QStringLiteral("\n ") + var("i", QStringLiteral(" ") + r5 + QStringLiteral("\n")) + QStringLiteral("x"))
               + QStringLiteral("\n")
        << QString() << false;
    QTest::newRow("variable without ranges, then one with")
        << hit(a0, QStringLiteral("<variable name=\"a\"/>") + var("b", r5)) << QString() << false;
    // The variable has no ranges, and the one that follows belongs to another line. The ranges of
    // b must not end up in a.
    QTest::newRow("empty variable last, next line")
        << hit(a0, var("a", QString())) + hit(a2, var("b", r9)) << QString() << false;
    QTest::newRow("variable without a name") << hit(a0, QStringLiteral("<variable>") + r5 + QStringLiteral("</variable>"))
                                            << QString() << false;
    QTest::newRow("repeated variable") << hit(a0, var("i", r5) + var("i", r9)) << QString() << false;
    // From here on elements turn up where the format has none. Where a sound a2 line follows, it
    // shows whether both readers are back in step after the odd part.
    QTest::newRow("ranges with a child")
        << hit(a0, var("i", QStringLiteral("<ranges min=\"1\"><x/></ranges>"))) + hit(a2, var("i", r5))
        << QString() << false;
    QTest::newRow("two ranges") << hit(a0, var("i", r5 + r9)) + hit(a2, var("j", r5)) << QString() << false;
    QTest::newRow("other element before ranges")
        << hit(a0, var("i", QStringLiteral("<y/>") + r5)) + hit(a2, var("j", r5)) << QString() << false;
    QTest::newRow("variable in a variable")
        << hit(a0, var("i", var("k", r5))) << QString() << false;
    QTest::newRow("other element in a line")
        << hit(a0, var("i", r5) + QStringLiteral("<z/>") + var("j", r9)) + hit(a2, QString())
        << QString() << false;
    QTest::newRow("other element first") << QStringLiteral("<z/>") + hit(a0, var("i", r5)) << QString() << false;
    QTest::newRow("other element between lines")
        << hit(a0, var("i", r5)) + QStringLiteral("<z/>") + hit(a2, var("i", r5)) << QString() << false;
    // The line is already closed when this variable comes, so a reader that still points at the
    // last line could hang it there. Whatever the stream reader makes of it, the plain one must do
    // the same; the next row asks this of ranges.
    QTest::newRow("variable after a line's end")
        << hit(a0, var("i", r5)) + var("late", r9) + hit(a2, QString()) << QString() << false;
    QTest::newRow("ranges after a line's end")
        << hit(a0, QStringLiteral("<variable name=\"a\"/>")) + r9 << QString() << false;
    QTest::newRow("line without attributes") << hit(QString(), var("i", r5)) << QString() << false;
    // The name has to come out as "i&j"; copying the characters between the quotes would give
    // another key.
    QTest::newRow("attribute with a reference")
        << hit(a0, var("i&amp;j", r5)) + hit(a2, var("k", r9)) << QString() << false;
    // The lines hold ranks 0 and 2-3. The envelope first names more ranks than that and then, in
    // the next row, leaves out rank 3.
    QTest::newRow("envelope ranks cover the lines")
        << hit(a0, var("i", r5)) + hit(a2, var("i", r5)) << QStringLiteral(" nodes=\"0-5\"") << false;
    QTest::newRow("envelope ranks miss some")
        << hit(a0, var("i", r5)) + hit(a2, var("i", r5)) << QStringLiteral(" nodes=\"0-2\"") << false;
    QTest::newRow("envelope path and namespace")
        << hit(a0, var("i", r5)) << QStringLiteral(" path=\"/p\" rns=\"kiv\" more=\"yes\"") << false;
    // Times are spelled out because long-life mode makes describe() show them, and two readings of
    // the clock would not match.
    QTest::newRow("times kept")
        << hit(a0 + QStringLiteral(" time_last_updated=\"1700000000123\""), var("i", r5))
               + hit(a2 + QStringLiteral(" time_last_updated=\"1700000000999\""), var("i", r9))
        << QString() << true;
    // Neither text is well-formed. The complete line in front of the break is compared too, so
    // both readers must leave the same partial content behind.
    QTest::newRow("cut short") << hit(a0, var("i", r5)) + QStringLiteral("<tracepoint nodes=\"2\" id=\"1\"")
                               << QString() << false;
    QTest::newRow("wrong end tag") << hit(a0, var("i", r5)) + QStringLiteral("<tracepoint nodes=\"2\"></variable>")
                                   << QString() << false;
}

void TestTracepointsResponse::plainReadMatchesStream()
{
    QFETCH(QString, content);
    QFETCH(QString, envelope);
    QFETCH(bool, longlife);
    const QString text = QStringLiteral("<response name=\"tracepoints\"%1>%2</response>").arg(envelope, content);
    TracepointsResponse plain;
    TracepointsResponse stream;
    // The mode is set before reading, on both answers alike.
    if (longlife) {
        plain.enableLonglifeInterchange();
        stream.enableLonglifeInterchange();
    }
    const bool plainRead = plain.fromString(text);
    const bool streamRead = stream.fromString(QStringLiteral("<?xml version=\"1.0\"?>") + text);
    // Asks only that both succeed or both fail; for the broken texts failure is a proper result.
    // The contents are compared in either case.
    QCOMPARE(plainRead, streamRead);
    QCOMPARE(describe(plain), describe(stream));
}

// A log that has taken hits already, some of which the answers join.
std::unique_ptr<TracepointsResponse> startedLog(bool longlife, const QString &r5)
{
    // The log is filled by a merge, so what it remembers of each rank comes from the merge code,
    // as it would after earlier answers.
    auto started = std::make_unique<TracepointsResponse>();
    TracepointsResponse first;
    if (longlife)
        first.enableLonglifeInterchange();
    // Gives row 0 as hit 1 of tracepoint 1 with i and j, and row 1 as hit 1 of tracepoint 2 with
    // k, which has no ranges yet. Both are from rank 0, whose last position is therefore row 1.
    // The rows of the merge tests are chosen against this state.
    first.fromString(QStringLiteral("<response name=\"tracepoints\">"
                                    "<tracepoint nodes=\"0\" id=\"1\" seq=\"1\" time_last_updated=\"1700000000000\">"
                                    "<variable name=\"i\">%1</variable><variable name=\"j\">%1</variable></tracepoint>"
                                    "<tracepoint nodes=\"0\" id=\"2\" seq=\"1\" time_last_updated=\"1700000000000\">"
                                    "<variable name=\"k\"/></tracepoint></response>")
                         .arg(r5));
    started->merge(nullptr, &first);
    return started;
}

// The merge straight from the text gives what the merge of the answer read
// from it gives, for every text it takes; the texts it leaves (odd forms,
// envelopes that take part in the merge) are refused before anything
// changes, and then read and merged.
void TestTracepointsResponse::mergeFromTextMatchesMergeOfAnswer_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("longlife");
    // taken says whether mergePlainText() is to handle the text itself. If false, it must leave
    // the log untouched so that the caller can go the long way.
    QTest::addColumn<bool>("taken");

    const QString r5 = QStringLiteral("<ranges min=\"5\" max=\"5\" data=\"%1\"/>")
                           .arg(rangesOf(5).writeToBase64());
    const QString r9 = QStringLiteral("<ranges min=\"9\" max=\"9.5\" data=\"%1\"/>")
                           .arg(rangesOf(9).writeToBase64());
    // Single quotes are just as valid in XML, and the rows with r1 cover them.
    const QString r1 = QStringLiteral("<ranges min='1' max='1' data='%1'/>").arg(rangesOf(1).writeToBase64());
    // Comparisons with NaN are false, so the outcome of joining limits depends on which way round
    // they are compared; both routes must do it alike.
    const QString nan = QStringLiteral("<ranges min=\"nan\" max=\"nan\" data=\"%1\"/>")
                            .arg(rangesOf(std::numeric_limits<double>::quiet_NaN()).writeToBase64());
    const auto answer = [](const QString &content, const QString &envelope = QString()) {
        return QStringLiteral("<response name=\"tracepoints\"%1>%2</response>").arg(envelope, content);
    };
    const auto hit = [](const QString &attributes, const QString &inside) {
        return QStringLiteral("<tracepoint %1>%2</tracepoint>").arg(attributes, inside);
    };
    const auto var = [](const QString &name, const QString &inside) {
        return QStringLiteral("<variable name=\"%1\">%2</variable>").arg(name, inside);
    };
    const auto at = [](const QString &nodes, int id, int seq) {
        return QStringLiteral("nodes=\"%1\" id=\"%2\" seq=\"%3\"").arg(nodes).arg(id).arg(seq);
    };
    const QString timed = QStringLiteral(" time_last_updated=\"1700000000500\"");

    // An answer without hits is still taken and leaves the lines as they are.
    QTest::newRow("no hits") << answer(QString()) << false << true;
    QTest::newRow("ranks join a line")
        << answer(hit(at("1", 1, 1), var("i", r9) + var("j", r1)) + hit(at("2-3", 1, 1), var("j", r9)))
        << false << true;
    // Rank 0 is already on the line for this hit, so it starts a second line for the same hit.
    // Rank 1 then has two lines it might join, and both routes must pick the same one.
    QTest::newRow("a rank the line has starts a line")
        << answer(hit(at("0", 1, 1), var("i", r9)) + hit(at("1", 1, 1), var("i", r5))) << false << true;
    QTest::newRow("hits join a line the answer made")
        << answer(hit(at("0", 1, 2), var("i", r5)) + hit(at("1", 1, 2), var("i", r9))
                  + hit(at("2", 1, 2), var("i", r1)))
        << false << true;
    // Hit 2 puts rank 1 on the new row 2. Its hit 1, coming after that, may not go back up to row
    // 0 and needs a line of its own.
    QTest::newRow("a later hit of a rank comes after its last")
        << answer(hit(at("1", 1, 2), var("i", r5)) + hit(at("1", 1, 1), var("i", r9))) << false << true;
    QTest::newRow("variables the line lacks")
        << answer(hit(at("1", 1, 1), var("x", r9) + var("y", r5) + var("i", r1))) << false << true;
    QTest::newRow("repeated variable")
        << answer(hit(at("1", 1, 1), var("i", r9) + var("i", r1))) << false << true;
    // k has no ranges in the log so far, so rank 3 brings the first ones.
    QTest::newRow("variable without ranges")
        << answer(hit(at("1", 1, 1), QStringLiteral("<variable name=\"i\"/>") + var("j", QString()))
                  + hit(at("3", 2, 1), var("k", r5)))
        << false << true;
    QTest::newRow("variable without a name")
        << answer(hit(at("1", 2, 1), QStringLiteral("<variable>") + r5 + QStringLiteral("</variable>")))
        << false << true;
    QTest::newRow("not a number")
        << answer(hit(at("1", 1, 1), var("i", nan)) + hit(at("2", 1, 1), var("i", r9))) << false << true;
    // Blanks around "=", a tab between attributes and spaces before ">" are allowed in XML and
    // must not lead to a refusal.
    QTest::newRow("single quotes, blanks and spare spaces")
        << answer(QStringLiteral("\n <tracepoint  nodes='4'\tid='1' seq = '1' >\n <variable name='j'> ")
                  + r1 + QStringLiteral(" </variable >\n</tracepoint>\n"))
        << false << true;
    QTest::newRow("ranges with an end tag")
        << answer(hit(at("1", 1, 1), var("i", QStringLiteral("<ranges min=\"2\" max=\"2\" data=\"%1\"></ranges>")
                                                 .arg(rangesOf(2).writeToBase64()))))
        << false << true;
    // Data that rangesOf() did not write: among them a text whose length is not a multiple of
    // four, one with the padding sign before the end, and ranges with neither data nor minimum.
    // The text is still taken, so the direct merge has to treat each the way the parser does.
    QTest::newRow("odd payloads")
        << answer(hit(at("1", 1, 1), var("i", QStringLiteral("<ranges min=\"3\" max=\"4\" data=\"QUJD\"/>")))
                  + hit(at("2", 1, 1), var("i", QStringLiteral("<ranges min=\"3\" max=\"4\" data=\"AAA\"/>")))
                  + hit(at("3", 1, 1), var("i", QStringLiteral("<ranges min=\"3\" max=\"4\" data=\"A=AA\"/>")))
                  + hit(at("5", 1, 1), var("i", QStringLiteral("<ranges max=\"8\"/>"))))
        << false << true;
    // Rank texts with leading zeros, with letters, or missing altogether are left to the same
    // conversion as in the parser and do not cause a refusal.
    QTest::newRow("rank lists and odd rank texts")
        << answer(hit(at("1-3,5", 1, 1), var("i", r9)) + hit(at("6,/", 1, 1), var("i", r1))
                  + hit(at("x", 1, 1), var("i", r5)) + hit(at("007", 2, 1), var("k", r5))
                  + hit(QStringLiteral("id=\"2\" seq=\"1\""), var("k", r9)))
        << false << true;
    // Leading blank, plus sign, negative id, and a hit number too large for a 32-bit int: both
    // routes must turn these into the same numbers.
    QTest::newRow("odd numbers")
        << answer(hit(QStringLiteral("nodes=\"1\" id=\" 1\" seq=\"+1\""), var("i", r9))
                  + hit(QStringLiteral("nodes=\"2\" id=\"-1\" seq=\"99999999999\""), var("i", r9)))
        << false << true;
    QTest::newRow("times")
        << answer(hit(at("1", 1, 1) + timed, var("i", r9)) + hit(at("2", 1, 3) + timed, var("i", r1)))
        << true << true;
    QTest::newRow("namespace and other envelope fields")
        << answer(hit(at("1", 1, 1), var("i", r9)), QStringLiteral(" rns=\"kiv\" uid=\"4\" more=\"yes\""))
        << false << true;
    // Ranks, path and count in the envelope take part in the merge itself, so texts with any of
    // them are left to the long way. The fields in the row before do not, and are accepted.
    QTest::newRow("envelope ranks") << answer(hit(at("1", 1, 1), var("i", r9)), QStringLiteral(" nodes=\"0-3\""))
                                    << false << false;
    QTest::newRow("envelope path") << answer(hit(at("1", 1, 1), var("i", r9)), QStringLiteral(" path=\"/p\""))
                                   << false << false;
    QTest::newRow("envelope count") << answer(hit(at("1", 1, 1), var("i", r9)), QStringLiteral(" count=\"2\""))
                                    << false << false;
    // From here to the CDATA row the characters in the text are not the characters of the value,
    // so working on the text directly would give wrong names or ranks.
    QTest::newRow("entity") << answer(hit(at("1", 1, 1), var("i&amp;j", r9))) << false << false;
    QTest::newRow("character reference") << answer(hit(at("&#49;", 1, 1), var("i", r9))) << false << false;
    QTest::newRow("CDATA") << answer(hit(at("1", 1, 1), var("i", QStringLiteral("<![CDATA[x]]>") + r9)))
                           << false << false;
    QTest::newRow("text in a line") << answer(hit(at("1", 1, 1), QStringLiteral("x") + var("i", r9)))
                                    << false << false;
    QTest::newRow("unknown child") << answer(hit(at("1", 1, 1), var("i", r9) + QStringLiteral("<z/>")))
                                   << false << false;
    QTest::newRow("unknown element") << answer(QStringLiteral("<z/>") + hit(at("1", 1, 1), var("i", r9)))
                                     << false << false;
    QTest::newRow("declaration") << QStringLiteral("<?xml version=\"1.0\"?>") + answer(hit(at("1", 1, 1), var("i", r9)))
                                 << false << false;
    // The first 90 characters end within "<rang", in the middle of a tag name, after a complete
    // opening tag of the line and of its variable.
    QTest::newRow("cut mid-element")
        << answer(hit(at("1", 1, 1), var("i", r9))).left(90) << false << false;
    QTest::newRow("cut in a value") << QStringLiteral("<response name=\"tracepoints\"><tracepoint nodes=\"1")
                                    << false << false;
    QTest::newRow("wrong end tag")
        << answer(QStringLiteral("<tracepoint nodes=\"2\" id=\"1\" seq=\"1\"></variable>")) << false << false;
    QTest::newRow("duplicate attribute")
        << answer(QStringLiteral("<tracepoint nodes=\"2\" nodes=\"3\" id=\"1\" seq=\"1\"/>")) << false << false;
    // XML turns a literal tab in an attribute value into a blank, so copying the text would give a
    // different name.
    QTest::newRow("control character")
        << answer(hit(at("1", 1, 1), var(QStringLiteral("a\tb"), r9))) << false << false;
    QTest::newRow("text after the end") << answer(hit(at("1", 1, 1), var("i", r9))) + QStringLiteral("x")
                                        << false << false;
    QTest::newRow("other root") << QStringLiteral("<answer name=\"tracepoints\"/>") << false << false;
}

void TestTracepointsResponse::mergeFromTextMatchesMergeOfAnswer()
{
    QFETCH(QString, text);
    QFETCH(bool, longlife);
    QFETCH(bool, taken);
    const QString r5 = QStringLiteral("<ranges min=\"5\" max=\"5\" data=\"%1\"/>")
                           .arg(rangesOf(5).writeToBase64());

    // The expected log goes the long way: read the text into an answer, then merge that. Both logs
    // start from separate but equal states.
    auto expected = startedLog(longlife, r5);
    TracepointsResponse answer;
    if (longlife)
        answer.enableLonglifeInterchange();
    answer.fromString(text);
    QSet<int> expectedChanged;
    expected->merge(nullptr, &answer, expectedChanged, true);

    auto actual = startedLog(longlife, r5);
    QSet<int> changed;
    QString seenName;
    // Starts with a text that no row uses, so a callback that was never called cannot pass for one
    // that reported a null namespace.
    QString seenNamespace = QStringLiteral("unset");
    // The callback is told the name and namespace and decides by its result whether the merge goes
    // on; here it agrees each time.
    const auto result = actual->mergePlainText(text, longlife, changed, true,
                                               [&](const QString &name, const QString &ns) {
                                                   seenName = name;
                                                   seenNamespace = ns;
                                                   return true;
                                               });
    QCOMPARE(result == TracepointsResponse::PlainMerge::Merged, taken);
    if (!taken) {
        // Untouched: the caller reads the text and merges the answer.
        QCOMPARE(describe(*actual), describe(*startedLog(longlife, r5)));
        // No rows may be reported for a text that was not merged, as the caller goes on to use the
        // same set.
        QVERIFY(changed.isEmpty());
        return;
    }
    QCOMPARE(seenName, answer.getResponseName());
    QCOMPARE(seenNamespace, answer.getResponseNamespace());
    // The comparison above does not tell null from empty, so that is checked separately.
    QCOMPARE(seenNamespace.isNull(), answer.getResponseNamespace().isNull());
    QCOMPARE(changed, expectedChanged);
    QCOMPARE(describe(*actual), describe(*expected));
}

void TestTracepointsResponse::mergeFromTextRefused()
{
    const QString r5 = QStringLiteral("<ranges min=\"5\" max=\"5\" data=\"%1\"/>")
                           .arg(rangesOf(5).writeToBase64());
    auto log = startedLog(false, r5);
    QSet<int> changed;
    // The callback turns down any name but that of the tracepoint log, and the text says
    // "stopped". Its hit from rank 3 would fit row 0, so an unchanged log shows that the name is
    // judged before any line is merged.
    const auto result = log->mergePlainText(
        QStringLiteral("<response name=\"stopped\"><tracepoint nodes=\"3\" id=\"1\" seq=\"1\"/></response>"),
        false, changed, true, [](const QString &name, const QString &) { return name == TRACEPOINTS; });
    // Being turned down by the callback has a result of its own, which the caller can tell from a
    // merge that took place.
    QVERIFY(result == TracepointsResponse::PlainMerge::Refused);
    QVERIFY(changed.isEmpty());
    QCOMPARE(describe(*log), describe(*startedLog(false, r5)));
}

// Answers of many ranks, merged one after the other straight from their
// texts, leave the log as the merges of the answers read from them do:
// the lines, their ranks and values, the changed lines of each answer, and
// where each rank's next hit lands (the last answer of every row sends
// ranks 0 to 39 their next hits).
void TestTracepointsResponse::answersInTurnMergeFromTextAsTheirAnswers_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("taken");

    // The quote character can be chosen, so a row can mix both styles within one answer.
    const auto ranges = [](double value, QChar quote = QLatin1Char('"')) {
        const QString number = QString::number(value);
        return QStringLiteral("<ranges min=") + quote + number + quote + QStringLiteral(" max=") + quote
            + number + quote + QStringLiteral(" data=") + quote + rangesOf(value).writeToBase64() + quote
            + QStringLiteral("/>");
    };
    // more goes in before the closing ">" of the tag, so it has to start with a blank.
    const auto hit = [&](const QString &nodes, int seq, double value, const QString &more = QString()) {
        return QStringLiteral("<tracepoint nodes=\"%1\" id=\"1\" seq=\"%2\"%3>"
                              "<variable name=\"i\">%4</variable></tracepoint>")
            .arg(nodes)
            .arg(seq)
            .arg(more, ranges(value));
    };
    const auto answer = [](const QStringList &hits) {
        return QStringLiteral("<response name=\"tracepoints\">%1</response>").arg(hits.join(QString()));
    };
    // One hit per rank, in the order given. The value is rank % 7, so neighbouring ranks differ,
    // and rank 8 sends 1.
    const auto single = [&](const QList<int> &ranks, int seq) {
        QStringList hits;
        for (int rank : ranks)
            hits << hit(QString::number(rank), seq, rank % 7);
        return answer(hits);
    };
    // Every rank's next hit of each of the first three hits.
    QStringList next;
    // Makes 40 * 3 = 120 hits, one element each, and gives neighbouring ranks different values.
    for (int rank = 0; rank < 40; ++rank) {
        for (int seq = 1; seq <= 3; ++seq)
            next << hit(QString::number(rank), seq, rank + seq);
    }
    // Ends the rows that are fully taken. A rank whose remembered position is wrong would join a
    // line it should not, or start one without need, so errors that the earlier answers left
    // unseen become visible here.
    const QString probe = answer(next);

    QTest::newRow("rising ranks join one line") << QStringList {single({1, 2, 3, 4, 5, 6, 7, 8}, 1), probe}
                                                << true;
    QTest::newRow("rising ranks with gaps") << QStringList {single({1, 3, 4, 9, 10, 12}, 1), probe} << true;
    QTest::newRow("falling ranks") << QStringList {single({9, 8, 7, 5, 4, 1}, 1), probe} << true;
    // Ranks 1 to 3 join row 0; the second hit from rank 2 cannot, as the line has that rank, and
    // starts another line. The second answer then brings new ranks together with the repeated rank
    // 2.
    QTest::newRow("a rank again starts a line")
        << QStringList {single({1, 2, 3, 2, 4, 3, 5}, 1), single({6, 2, 7}, 1), probe} << true;
    // Hits 1 and 2 take turns, so the line to join changes with each element and cannot simply be
    // carried over from the one before.
    QTest::newRow("hits of two lines in turn")
        << QStringList {answer({hit("1", 1, 1), hit("2", 2, 2), hit("3", 1, 3), hit("4", 2, 4), hit("5", 1, 5),
                                hit("6", 2, 6), hit("7", 3, 7), hit("8", 2, 8)}),
                        probe}
        << true;
    QTest::newRow("a later hit of a rank in the same answer")
        << QStringList {answer({hit("1", 1, 1), hit("2", 1, 2), hit("1", 2, 3), hit("3", 1, 4), hit("2", 2, 5),
                                hit("4", 2, 6), hit("5", 1, 7)}),
                        probe}
        << true;
    // Lists such as "2-3" and "6,8" leave gaps that later single ranks fill: after 6 and 8 come 5
    // and 7.
    QTest::newRow("rank lists among single ranks")
        << QStringList {answer({hit("1", 1, 1), hit("2-3", 1, 2), hit("4", 1, 3), hit("6,8", 1, 4),
                                hit("5", 1, 5), hit("7", 1, 6), hit("9", 1, 7)}),
                        probe}
        << true;
    // The third hit has an odd rank text ending in "/". The single ranks after it, in this answer
    // and in the next, must still join as they do by the long way.
    QTest::newRow("a limited rank set among single ranks")
        << QStringList {answer({hit("1", 1, 1), hit("2", 1, 2), hit("3,/", 1, 3), hit("4", 1, 4), hit("5", 1, 5)}),
                        answer({hit("6", 1, 1), hit("7", 1, 2)}), probe}
        << true;
    // Differing forms stand between hits of the usual one: a time, an unknown attribute, another
    // attribute order, single quotes, a second variable, and no variable at all. Any shortcut that
    // expects the next hit to look like the last has to notice each change and find its way back.
    QTest::newRow("hits of other forms in between")
        << QStringList {answer({hit("1", 1, 1), hit("2", 1, 2),
                                hit("3", 1, 3, QStringLiteral(" time_last_updated=\"1700000000900\"")),
                                hit("4", 1, 4), hit("5", 1, 5, QStringLiteral(" extra=\"x\"")), hit("6", 1, 6),
                                QStringLiteral("<tracepoint id=\"1\" nodes=\"7\" seq=\"1\"><variable name=\"i\">")
                                    + ranges(7) + QStringLiteral("</variable></tracepoint>"),
                                QStringLiteral("<tracepoint nodes='8' id='1' seq='1'><variable name='i'>")
                                    + ranges(8, QLatin1Char('\'')) + QStringLiteral("</variable></tracepoint>"),
                                QStringLiteral("<tracepoint nodes='9' id='1' seq='1'><variable name='i'>")
                                    + ranges(9, QLatin1Char('\'')) + QStringLiteral("</variable></tracepoint>"),
                                QStringLiteral("<tracepoint nodes=\"10\" id=\"1\" seq=\"1\"><variable name=\"i\">")
                                    + ranges(10) + QStringLiteral("</variable><variable name=\"j\"/></tracepoint>"),
                                QStringLiteral("<tracepoint nodes=\"11\" id=\"1\" seq=\"1\"/>"), hit("12", 1, 12),
                                hit("13", 1, 13)}),
                        probe}
        << true;
    // Within double quotes XML allows "/", ">" and the single quote as they are, so looking for
    // the next "/>" would end the tag too early. The accented letter covers characters outside
    // ASCII.
    QTest::newRow("values of other characters")
        << QStringList {answer({hit("1", 1, 1), hit("2", 1, 2),
                                QStringLiteral("<tracepoint nodes=\"3\" id=\"1\" seq=\"1\"><variable name=\"\u00e9/>'\">")
                                    + ranges(3) + QStringLiteral("</variable></tracepoint>"),
                                hit("4", 1, 4)}),
                        probe}
        << true;
    // Two sound hits precede the one that cannot be taken. The refusal therefore comes late, and
    // nothing of the first two may have reached the log by then.
    QTest::newRow("a later hit a plain reader leaves")
        << QStringList {answer({hit("1", 1, 1), hit("2", 1, 2),
                                QStringLiteral("<tracepoint nodes=\"3\" id=\"1\" seq=\"1\"><variable name=\"i&amp;j\">")
                                    + ranges(3) + QStringLiteral("</variable></tracepoint>")})}
        << false;
    // Cut after 60 characters, the third hit ends in "<ran", directly followed by the closing tag
    // of the response.
    QTest::newRow("a later hit cut short")
        << QStringList {answer({hit("1", 1, 1), hit("2", 1, 2), hit("3", 1, 3).left(60)})} << false;

    // Scrambled: ranks repeat, hits of three lines mix, values differ.
    quint32 state = 12345;
    // A simple generator with a fixed start, so a failure can be repeated on the next run. The
    // unsigned arithmetic wraps around by definition, and the upper half of the state is used
    // because the low bits of such a generator repeat after few steps.
    const auto random = [&state](int below) {
        state = state * 1103515245u + 12345u;
        return int((state >> 16) % quint32(below));
    };
    QStringList answers;
    for (int a = 0; a < 4; ++a) {
        QStringList hits;
        for (int i = 0; i < 150; ++i) {
            // Three times out of four the rank creeps upwards with i, otherwise it is any from 0
            // to 39. The highest creeping rank is 149 / 4 + 2 = 39, so all of them stay within the
            // ranks that the probe covers.
            const int rank = random(4) ? i / 4 + random(3) : random(40);
            hits << hit(QString::number(rank), 1 + random(3), random(1000) / 10.0);
        }
        answers << answer(hits);
    }
    answers << probe;
    QTest::newRow("scrambled ranks") << answers << true;
}

void TestTracepointsResponse::answersInTurnMergeFromTextAsTheirAnswers()
{
    QFETCH(QStringList, texts);
    QFETCH(bool, taken);
    const QString r5 = QStringLiteral("<ranges min=\"5\" max=\"5\" data=\"%1\"/>")
                           .arg(rangesOf(5).writeToBase64());
    // Both logs live through all texts of the row, so a difference in what they remember of the
    // ranks can build up and show in a later answer.
    auto expected = startedLog(false, r5);
    auto actual = startedLog(false, r5);
    bool allTaken = true;
    for (const QString &text : qAsConst(texts)) {
        TracepointsResponse answer;
        answer.fromString(text);
        QSet<int> expectedChanged;
        expected->merge(nullptr, &answer, expectedChanged, true);

        QSet<int> changed;
        // An empty callback stands for no check of the name.
        const auto result = actual->mergePlainText(text, false, changed, true, {});
        if (result != TracepointsResponse::PlainMerge::Merged) {
            // Left untouched, for the caller to merge the answer.
            QVERIFY(changed.isEmpty());
            allTaken = false;
            // Does what a caller has to do after a refusal, using the same set, so both logs stay
            // in step for the next text.
            actual->merge(nullptr, &answer, changed, true);
        }
        QCOMPARE(changed, expectedChanged);
        // dump() and not describe(), whose probe would add hits from rank 7 to the logs before the
        // next text is merged.
        QCOMPARE(dump(*actual), dump(*expected));
    }
    // The rows that expect a refusal have a single text, so there one refused text decides the
    // result.
    QCOMPARE(allTaken, taken);
    QCOMPARE(describe(*actual), describe(*expected));
}

// No GUI application object is needed here either, and the moc output has to follow because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestTracepointsResponse)
#include "tst_tracepointsresponse.moc"
