#include "common/protocol/protocolconstants.h"
#include "debugger/responses/tracepointaddedresponse.h"
#include "debugger/responses/tracepointresponse.h"
#include "debugger/responses/tracepointsresponse.h"
#include "responsetest.h"

#include <QtTest>

#include <memory>

using namespace responsetest;

namespace {

// "id/seq/ranks", e.g. "1/1/0-1".
TracepointResponse *line(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('/'));
    auto *result = new TracepointResponse;
    result->setContent(parts.at(0).toInt(), parts.at(1).toInt(), nullptr);
    CompactSet<int> ranks;
    ranks.fromString(parts.at(2));
    result->setNodeIds(ranks);
    return result;
}

std::unique_ptr<TracepointsResponse> log(const QStringList &lines)
{
    auto result = std::make_unique<TracepointsResponse>();
    for (const QString &text : lines) {
        std::unique_ptr<TracepointResponse> l(line(text));
        result->addContent(*l);
    }
    return result;
}

QStringList dump(const TracepointsResponse &answer)
{
    QStringList list;
    for (const auto &l : answer.lines())
        list.append(QStringLiteral("%1/%2/%3").arg(l->id()).arg(l->seq()).arg(l->getNodeIds().toString()));
    return list;
}

VariableRanges rangesOf(double value)
{
    VariableRanges ranges;
    ranges.ensureBuckets();
    ranges.ranges[0].min = ranges.ranges[0].max = value;
    ranges.ranges[0].minMaxSet = true;
    ranges.minLabel = ranges.maxLabel = QString::number(value);
    return ranges;
}

} // namespace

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
};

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
        QXmlStreamWriter writer(&rangesText);
        rangesOf(4).writeXml(writer);
        // Closes the empty element the writer holds open.
        writer.writeEndDocument();
    }
    QVERIFY(reads(source, text.arg(rangesText)));
    QCOMPARE(source.lineCount(), 1);
    std::unique_ptr<TracepointResponse> a(line(QStringLiteral("1/1/0")));
    QVERIFY(a->merge(nullptr, static_cast<const Response *>(source.lines().first().data())));
    QVERIFY(a->variables().contains(QStringLiteral("x")));
    QCOMPARE(a->variables().value(QStringLiteral("x")).maxLabel, QStringLiteral("4"));
}

void TestTracepointsResponse::lineTime()
{
    TracepointResponse answer;
    const QDateTime before = QDateTime::currentDateTime();
    QVERIFY(reads(answer, QStringLiteral(
        "<response name=\"tracepoint\" nodes=\"2\" id=\"1\" seq=\"3\"/>")));
    QVERIFY(answer.timeLastUpdated() >= before);
    QVERIFY(reads(answer, QStringLiteral("<response name=\"tracepoint\" id=\"1\" seq=\"3\" "
                                             "time_last_updated=\"1234567890123\"/>")));
    QCOMPARE(answer.timeLastUpdated().toMSecsSinceEpoch(), 1234567890123ll);
    QCOMPARE(answer.seq(), 3);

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
    QVERIFY(reads(withVariable, QStringLiteral(
        "<response name=\"tracepoints\"><tracepoint nodes=\"0-1\" id=\"3\" seq=\"1\">"
        "<variable name=\"y\">%1</variable></tracepoint><tracepoint nodes=\"2\" id=\"3\" seq=\"1\"/>"
        "</response>").arg(rangesText)));
    QCOMPARE(dump(withVariable), QStringList({"3/1/0-1", "3/1/2"}));
    QScopedPointer<Response> holder;
    auto *back = fromFactory<TracepointsResponse>(withVariable.toString(), holder);
    QVERIFY(back);
    QCOMPARE(dump(*back), dump(withVariable));
    QCOMPARE(back->lines().first()->variables().value(QStringLiteral("y")).minLabel,
             QStringLiteral("7"));
    QVERIFY(back->lines().last()->variables().isEmpty());
}

void TestTracepointsResponse::addedAnswerName()
{
    TracepointAddedResponse added;
    QVERIFY(added.toString().contains(QLatin1String("tracepoint added")));
    TracepointAddedResponse other;
    QVERIFY(!reads(other, QStringLiteral("<response name=\"breakpoint added\"/>")));
}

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

void TestTracepointsResponse::split_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("allRanks");
    QTest::addColumn<int>("idleMs");
    QTest::addColumn<QStringList>("partial");
    QTest::addColumn<QStringList>("remaining");
    QTest::addColumn<bool>("more");
    const QStringList lines({"1/1/0-1", "1/2/0-1", "1/3/0", "1/4/1", "1/5/0"});
    QTest::newRow("finished lines") << lines << "0-1" << 3600000
                                    << QStringList({"1/1/0-1", "1/2/0-1", "1/3/0", "1/4/1"})
                                    << QStringList({"1/5/0"}) << true;
    QTest::newRow("nothing finished") << lines << "0-2" << 3600000 << QStringList() << lines
                                      << true;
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
    bool hasMore = !more;
    std::unique_ptr<Response> result(answer->splitPartialResponse(idleMs, all, hasMore));
    auto *split = dynamic_cast<TracepointsResponse *>(result.get());
    QCOMPARE(split ? dump(*split) : QStringList(), partial);
    QCOMPARE(dump(*answer), remaining);
    QCOMPARE(hasMore, more);
    // The table follows the renumbered lines: rank 0's next hit goes after them.
    auto next = log({QStringLiteral("1/99/0")});
    answer->merge(nullptr, next.get());
    QCOMPARE(dump(*answer).last(), QStringLiteral("1/99/0"));
}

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
    auto answer = log({QStringLiteral("1/1/0-3"), QStringLiteral("2/1/0")});
    QScopedPointer<Response> holder;
    auto *back = fromFactory<TracepointsResponse>(answer->toString(), holder);
    QVERIFY(back);
    QCOMPARE(dump(*back), dump(*answer));
    QCOMPARE(back->getNodeIds().toString(), QStringLiteral("0-3"));
}

QTEST_GUILESS_MAIN(TestTracepointsResponse)
#include "tst_tracepointsresponse.moc"
