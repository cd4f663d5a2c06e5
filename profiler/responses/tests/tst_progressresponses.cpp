/*
 * Checks the small answers that ranks send while a run starts and is analysed: what is written for
 * a status, how attributes are read, and how two answers combine. Counts and progress add up,
 * memory use keeps the larger value, and the wrapper flag holds only if it holds for every answer.
 * Texts pass through the shared factory, so the plugin must be registered first. The last two
 * tests cover merges that are refused and must leave the target unchanged.
 */
#include "common/protocol/responsefactory.h"
#include "profiler/responses/lumresponsefactoryplugin.h"
#include "profiler/responses/profilerprogressresponse.h"

#include <QtTest>

#include <memory>

// Progress and sampler-start answers, read through the factory's text path
// and merged over ranks as the session model does.
class TestProgressResponses : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void statusWrites_data();
    void statusWrites();
    void progressReads_data();
    void progressReads();
    void progressMerges_data();
    void progressMerges();
    void samplerInitReads_data();
    void samplerInitReads();
    void samplerInitMergesToAll();
    void nullIsNotMerged();
    void refusedMergeKeepsNodes();
};

namespace {

QString answer(const QString &name, const QString &attributes)
{
    return QStringLiteral("<response name=\"%1\" rns=\"lum\" nodes=\"0\" %2/>").arg(name, attributes);
}

template<typename T>
std::unique_ptr<T> read(const QString &text)
{
    std::unique_ptr<Response> made(ResponseFactory::getFactory()->createResponse(text));
    // T cannot be deduced from the text, so the caller names the type it expects. Any other type
    // gives null, and made then deletes the object.
    T *typed = dynamic_cast<T *>(made.get());
    if (typed)
        made.release();
    return std::unique_ptr<T>(typed);
}

CompactSet<int> ranks(const QString &text)
{
    CompactSet<int> set;
    // Turns range text into a set, so that 0-3 stands for the ranks 0, 1, 2 and 3.
    set.fromString(text);
    return set;
}

// An answer that refuses every merge: the common part must then
// stay as it was.
class RefusingAnswer : public ResponseAdaptor<RefusingAnswer>
{
public:
    // Needs a name pair for the base class only; it is never created through the factory.
    RefusingAnswer() : ResponseAdaptor(QStringLiteral("lum"), QStringLiteral("refusing")) { }
    bool mergeResponse(const Command *, const RefusingAnswer &) override { return false; }
};

} // namespace

void TestProgressResponses::initTestCase()
{
    static LUMResponseFactoryPlugin plugin;
    ResponseFactory::getFactory()->registerPlugin(&plugin);
}

void TestProgressResponses::statusWrites_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("progress");
    QTest::addColumn<int>("memory");
    QTest::addColumn<QString>("expected");

    // A loading rank counts as stopped too, so both counters are 1.
    QTest::newRow("loading") << 1 << 0 << 0
                             << "loading=\"1\" stopped=\"1\" analysing=\"0\" finished=\"0\" "
                                "progress=\"0\" sys_mem_usage=\"0\"";
    // Of these rows, only status 3 has its memory use written. It sets none of the four counters.
    QTest::newRow("memory") << 3 << 5 << 37
                            << "loading=\"0\" stopped=\"0\" analysing=\"0\" finished=\"0\" "
                               "progress=\"5\" sys_mem_usage=\"37\"";
    // Memory is given as 12 but written as 0 for this status, while the negative progress goes out
    // as it is.
    QTest::newRow("finished, negative progress")
            << 4 << -9 << 12
            << "loading=\"0\" stopped=\"0\" analysing=\"0\" finished=\"1\" progress=\"-9\" "
               "sys_mem_usage=\"0\"";
    QTest::newRow("unknown status") << 17 << 2 << 3
                                    << "loading=\"0\" stopped=\"0\" analysing=\"0\" finished=\"0\" "
                                       "progress=\"2\" sys_mem_usage=\"0\"";
}

void TestProgressResponses::statusWrites()
{
    QFETCH(int, status);
    QFETCH(int, progress);
    QFETCH(int, memory);
    QFETCH(QString, expected);
    // The status comes as a number so that a row can use 17, for which no counter is set.
    const ProfilerProgressResponse made(static_cast<ProfilerProgressResponse::Status>(status),
                                        progress, short(memory));
    QVERIFY(!made.isMergeAllRequired());
    // The expected text is one unbroken piece, so the order of the attributes is checked along
    // with their values.
    QVERIFY(made.toString().contains(expected));
    // And back through the factory.
    auto back = read<ProfilerProgressResponse>(made.toString());
    QVERIFY(back && !back->isNull());
    QCOMPARE(back->toString(), made.toString());
}

void TestProgressResponses::progressReads_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QList<qint64>>("expected"); // loading, stopped, analysing, finished, progress, mem

    QTest::newRow("none") << "" << QList<qint64>{0, 0, 0, 0, 0, 0};
    // The attributes stand in another order than they are written in, which must not matter. The
    // progress is 2 to the power 33, so it needs 64 bits, and a negative memory value is kept.
    QTest::newRow("all") << "stopped=\"4\" loading=\"2\" analysing=\"1\" finished=\"3\" "
                            "progress=\"8589934592\" sys_mem_usage=\"-7\""
                         << QList<qint64>{2, 4, 1, 3, 8589934592LL, -7};
    // A value that is no whole number or does not fit its field reads as 0 and does not make the
    // answer null. 2147483648 is one more than the largest int, 40000 is above the 32767 of a
    // short, and 1e3 is not accepted as an integer.
    QTest::newRow("garbage") << "stopped=\"x\" loading=\"2147483648\" progress=\"1e3\" "
                                "sys_mem_usage=\"40000\""
                             << QList<qint64>{0, 0, 0, 0, 0, 0};
}

void TestProgressResponses::progressReads()
{
    QFETCH(QString, attributes);
    QFETCH(QList<qint64>, expected);
    auto progress = read<ProfilerProgressResponse>(answer("lum_progress_response", attributes));
    QVERIFY(progress && !progress->isNull());
    const QList<qint64> got{progress->numLoading(),  progress->numStopped(),
                            progress->numAnalysing(), progress->numFinished(),
                            progress->progress(),    progress->sysMemUsage()};
    QCOMPARE(got, expected);
}

void TestProgressResponses::progressMerges_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("merged");
    // Memory use merges to the larger value, not to a sum: 7 and 7 stay 7. The row with two
    // negatives shows that no zero gets into the comparison, since -3 and -8 give -3.
    QTest::newRow("negative and positive") << -3 << 2 << 2;
    QTest::newRow("equal") << 7 << 7 << 7;
    QTest::newRow("both negative") << -3 << -8 << -3;
}

void TestProgressResponses::progressMerges()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(int, merged);
    auto a = read<ProfilerProgressResponse>(answer(
            "lum_progress_response",
            QStringLiteral("stopped=\"1\" progress=\"5\" sys_mem_usage=\"%1\"").arg(first)));
    auto b = read<ProfilerProgressResponse>(answer(
            "lum_progress_response",
            QStringLiteral("stopped=\"2\" loading=\"1\" progress=\"6\" sys_mem_usage=\"%1\"")
                    .arg(second)));
    QVERIFY(a && b);
    QVERIFY(a->merge(nullptr, b.get()));
    // Only memory takes the maximum; the rest adds up: stopped 1 + 2, progress 5 + 6, and loading
    // 0 + 1, where the first answer has no such attribute.
    QCOMPARE(int(a->sysMemUsage()), merged);
    QCOMPARE(a->numStopped(), 3);
    QCOMPARE(a->numLoading(), 1);
    QCOMPARE(a->progress(), qint64(11));
}

void TestProgressResponses::samplerInitReads_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<bool>("wrapped");
    QTest::newRow("yes") << "wrappedMpi=\"yes\"" << true;
    // Only the exact lower-case word counts as true; any other spelling, like a missing attribute,
    // reads as false.
    QTest::newRow("capital") << "wrappedMpi=\"Yes\"" << false;
    QTest::newRow("no") << "wrappedMpi=\"no\"" << false;
    QTest::newRow("absent") << "" << false;
}

void TestProgressResponses::samplerInitReads()
{
    QFETCH(QString, attributes);
    QFETCH(bool, wrapped);
    auto init = read<ProfilerSamplerInitResponse>(answer("lum_sampler_init", attributes));
    QVERIFY(init && !init->isNull());
    QCOMPARE(init->wrappedMpi(), wrapped);
    QVERIFY(!init->isMergeAllRequired());
}

void TestProgressResponses::samplerInitMergesToAll()
{
    // A default-made answer starts with true, unlike one read from a text without the attribute.
    // That makes it a neutral start for merging, because true changes nothing in a logical and.
    QVERIFY(ProfilerSamplerInitResponse().toString().contains("wrappedMpi=\"yes\""));
    ProfilerSamplerInitResponse merged;
    // The last yes must not undo the no before it, so one rank without the wrapper decides for the
    // whole run.
    for (const char *word : {"yes", "no", "yes"}) {
        auto next = read<ProfilerSamplerInitResponse>(
                answer("lum_sampler_init", QStringLiteral("wrappedMpi=\"%1\"").arg(word)));
        QVERIFY(next);
        QVERIFY(merged.merge(nullptr, next.get()));
    }
    QVERIFY(!merged.wrappedMpi());
}

void TestProgressResponses::nullIsNotMerged()
{
    ProfilerProgressResponse progress(ProfilerProgressResponse::Status::Stopped, 1, 0);
    // Has to come before the merge. It also makes the test fail if this exact warning does not
    // appear.
    QTest::ignoreMessage(QtWarningMsg, "Tried to merge NULL response");
    QVERIFY(!progress.merge(nullptr, nullptr));
    QCOMPARE(progress.numStopped(), 1);
}

void TestProgressResponses::refusedMergeKeepsNodes()
{
    RefusingAnswer mine;
    mine.setNodeIds(ranks(QStringLiteral("0-3")));
    RefusingAnswer other;
    other.setNodeIds(ranks(QStringLiteral("4-7")));
    // The node ids belong to the common part and may be joined only after mergeResponse() has
    // accepted. Joining them earlier would leave 0-7 here, claiming ranks whose data was never
    // taken.
    QVERIFY(!mine.merge(nullptr, &other));
    QCOMPARE(mine.getNodeIds(), ranks(QStringLiteral("0-3")));
}

QTEST_GUILESS_MAIN(TestProgressResponses)
#include "tst_progressresponses.moc"
