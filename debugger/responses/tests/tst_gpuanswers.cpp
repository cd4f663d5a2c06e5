/*
 * Tests the GPU answers, mainly how answers from several ranks are merged into one. Device
 * records, kernel sizes, thread progress and the result of a thread switch each have their own
 * merge rule, and the data tables spell these out with small inputs. Devices are written as short
 * "ranks/ids/name" strings, converted to records on the way in and back to strings for comparison.
 * Most merges pass a null first argument. Round trips through XML and the factory check that the
 * written form keeps what the getters report.
 */
#include "common/protocol/protocolconstants.h"
#include "debugger/responses/gpudeviceresponse.h"
#include "debugger/responses/gputhreadrange.h"
#include "debugger/responses/gputhreadsresponse.h"
#include "debugger/responses/kernelprogressresponse.h"
#include "debugger/responses/maxkerneldimensionsresponse.h"
#include "debugger/responses/positionresponse.h"
#include "debugger/responses/setgputhreadresponse.h"
#include "responsetest.h"

#include <QtTest>

using namespace responsetest;

namespace {

using Record = GpuDeviceResponse::Record;

// "ranks/ids/name" with any part left empty left out.
Record device(const QString &text)
{
    // value() gives an empty string for a part that is not there, so "0/0" yields a record without
    // a name instead of reading past the list. The ranks must not contain a slash here, since the
    // text is split at each one.
    const QStringList parts = text.split(QLatin1Char('/'));
    Record record;
    if (!parts.value(0).isEmpty())
        record.insert(GpuDeviceResponse::ATTR_RANKS, parts.value(0));
    if (!parts.value(1).isEmpty())
        record.insert(GpuDeviceResponse::ATTR_IDS, parts.value(1));
    if (!parts.value(2).isEmpty())
        record.insert(GpuDeviceResponse::ATTR_NAME, parts.value(2));
    return record;
}

// Lists the records in stored order, so comparing with it checks their order as well as their
// content. An absent attribute shows as nothing between the slashes.
QStringList devices(const GpuDeviceResponse &answer)
{
    QStringList list;
    for (int i = 0; i < answer.getDeviceRecordCount(); ++i) {
        list.append(answer.getDeviceRecordAttribute(i, GpuDeviceResponse::ATTR_RANKS) + '/'
                    + answer.getDeviceRecordAttribute(i, GpuDeviceResponse::ATTR_IDS) + '/'
                    + answer.getDeviceRecordAttribute(i, GpuDeviceResponse::ATTR_NAME));
    }
    return list;
}

// Each pair holds the first and last linear index, both included, which fromIndex turns into
// coordinates for the given dimensions. The thread count is therefore last - first + 1: the pair 0
// and 99 gives 100.
GpuThreadsResponse threadList(const GpuThreadIdx &dimensions, const QList<QPair<qint64, qint64>> &ranges)
{
    GpuThreadsResponse list;
    list.setDimensions(dimensions);
    for (const auto &r : ranges) {
        list.addThreadRange(GpuThreadRange(GpuThreadIdx::fromIndex(r.first, dimensions),
                                           GpuThreadIdx::fromIndex(r.second, dimensions),
                                           r.second - r.first + 1));
    }
    return list;
}

} // namespace

class TestGpuAnswers : public QObject
{
    Q_OBJECT

private slots:
    void deviceMerge_data();
    void deviceMerge();
    void scatteredRanksMerge_data();
    void scatteredRanksMerge();
    void addDeviceRecordMergesIds();
    void deviceQueries();
    void deviceRoundTrip();
    void maxDimensionsMerge();
    void maxDimensionsRoundTrip();
    void kernelProgress_data();
    void kernelProgress();
    void kernelProgressRoundTrip();
    void setThreadMerge_data();
    void setThreadMerge();
    void setThreadRead();
};

// Records with the same ids and name are joined by uniting their ranks. Others stay separate,
// ordered by rank and then by smallest id: rank 2 goes between 0 and 3, and id 4 between 1 and 5
// on the same rank.
void TestGpuAnswers::deviceMerge_data()
{
    QTest::addColumn<QStringList>("template_");
    QTest::addColumn<QStringList>("other");
    QTest::addColumn<QStringList>("result");
    QTest::newRow("same device") << QStringList({"0/0-1/A"}) << QStringList({"1/0-1/A"})
                                 << QStringList({"0-1/0-1/A"});
    QTest::newRow("other ids") << QStringList({"0/0/A"}) << QStringList({"1/1/A"})
                               << QStringList({"0/0/A", "1/1/A"});
    QTest::newRow("between ranks") << QStringList({"0/0/A", "3/0/B"}) << QStringList({"2/0/C"})
                                   << QStringList({"0/0/A", "2/0/C", "3/0/B"});
    QTest::newRow("by smallest id") << QStringList({"0/1/A", "0/5/B"}) << QStringList({"0/4/C"})
                                    << QStringList({"0/1/A", "0/4/C", "0/5/B"});
    // With rank and smallest id equal, the incoming record is placed before the one already there,
    // so B ends up ahead of A.
    QTest::newRow("same rank and id goes first") << QStringList({"0/1/A"})
                                                 << QStringList({"0/1/B"})
                                                 << QStringList({"0/1/B", "0/1/A"});
}

// The false flag keeps the records apart as they are added, so that the joining seen in the result
// comes from merge. Merging a null answer must return false.
void TestGpuAnswers::deviceMerge()
{
    QFETCH(QStringList, template_);
    QFETCH(QStringList, other);
    QFETCH(QStringList, result);
    GpuDeviceResponse answer;
    for (const QString &d : template_)
        answer.addDeviceRecord(device(d), false);
    GpuDeviceResponse incoming;
    for (const QString &d : other)
        incoming.addDeviceRecord(device(d), false);
    QVERIFY(answer.merge(nullptr, &incoming));
    QCOMPARE(devices(answer), result);
    QVERIFY(!answer.merge(nullptr, nullptr));
}

void TestGpuAnswers::scatteredRanksMerge_data()
{
    // Each answer is one record, merged in turn into an empty answer.
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("result");
    QStringList everyFourth;
    // Rank r sees device r % 4, so ranks 1, 5 and 9 all report id 1. The twelve answers must
    // shrink to four records, although neighbouring ranks never share one.
    for (int rank = 0; rank < 12; ++rank)
        everyFourth << QStringLiteral("%1/%2/A").arg(rank).arg(rank % 4);
    QTest::newRow("every fourth rank")
        << everyFourth << QStringList({"0,4,8/0/A", "1,5,9/1/A", "2,6,10/2/A", "3,7,11/3/A"});
    // The ranks arrive as 0, 4, 2, 1, 3. Each new one may join sets on either side, and once the
    // last gap is filled the text must be the single run "0-4".
    QTest::newRow("gaps fill into runs")
        << QStringList({"0/0/A", "4/0/A", "2/0/A", "1/0/A", "3/0/A"}) << QStringList({"0-4/0/A"});
    // A rank text is not normalised just by passing through a merge: "3,1" stays as written until
    // another rank joins it. In the next row rank 0 does, and the set is written anew in order as
    // "0-1,3".
    QTest::newRow("text kept until joined")
        << QStringList({"3,1/0/A", "5/1/A"}) << QStringList({"3,1/0/A", "5/1/A"});
    QTest::newRow("joined text is rewritten")
        << QStringList({"3,1/0/A", "0/0/A"}) << QStringList({"0-1,3/0/A"});
    // The ranks here are "0-1,/", whose ending marks the set as limited. Adding rank 2 extends the
    // run and must keep that ending, giving "0-2,/".
    QTest::newRow("limited set stays limited")
        << QStringList({"0-1,//0/A", "2/0/A"}) << QStringList({"0-2,//0/A"});
    // A record whose ranks cannot be parsed, or which has none as in the next row, is gone from
    // the merged result. The good record after it is still taken.
    QTest::newRow("malformed ranks")
        << QStringList({"x/0/A", "1/0/A"}) << QStringList({"1/0/A"});
    QTest::newRow("record without ranks") << QStringList({"/0/A", "2/0/A"})
                                          << QStringList({"2/0/A"});
}

void TestGpuAnswers::scatteredRanksMerge()
{
    QFETCH(QStringList, answers);
    QFETCH(QStringList, result);
    GpuDeviceResponse merged;
    for (const QString &text : qAsConst(answers)) {
        GpuDeviceResponse answer;
        Record record;
        // A limited set's "/" would split the short form: its last "/" ends the ids.
        const int name = text.lastIndexOf(QLatin1Char('/'));
        const int ids = text.lastIndexOf(QLatin1Char('/'), name - 1);
        // With no ranks the text starts with a slash, so ids is 0 and the attribute is left out
        // altogether instead of being stored empty.
        if (ids > 0)
            record.insert(GpuDeviceResponse::ATTR_RANKS, text.left(ids));
        record.insert(GpuDeviceResponse::ATTR_IDS, text.mid(ids + 1, name - ids - 1));
        record.insert(GpuDeviceResponse::ATTR_NAME, text.mid(name + 1));
        answer.addDeviceRecord(record, false);
        QVERIFY(merged.merge(nullptr, &answer));
    }
    QCOMPARE(devices(merged), result);
    // The ranks are available both as text and as a set. Parsing the text must give the same set,
    // or a merge has updated one and not the other.
    for (int i = 0; i < merged.getDeviceRecordCount(); ++i) {
        CompactSet<int> ranks;
        ranks.fromString(merged.getDeviceRecordAttribute(i, GpuDeviceResponse::ATTR_RANKS));
        QCOMPARE(merged.getDeviceRecordRanks(i), ranks);
    }
    // The wire form carries the same records.
    QScopedPointer<Response> holder;
    auto *back = fromFactory<GpuDeviceResponse>(merged.toString(), holder);
    QVERIFY(back);
    QCOMPARE(devices(*back), result);
}

// With the flag true the ids go into the existing record: 0 and 1-2 become "0-2". The ranks of the
// first record stay, so rank 1 does not appear. With false a record is added even though its name
// is the same.
void TestGpuAnswers::addDeviceRecordMergesIds()
{
    GpuDeviceResponse answer;
    answer.addDeviceRecord(device(QStringLiteral("0/0/A")), true);
    answer.addDeviceRecord(device(QStringLiteral("1/1-2/A")), true);
    QCOMPARE(devices(answer), QStringList({"0/0-2/A"}));
    answer.addDeviceRecord(device(QStringLiteral("1/3/A")), false);
    QCOMPARE(answer.getDeviceRecordCount(), 2);
}

// Without devices the highest id is -1, which no real device has. A record under the virtual name
// still counts towards the maximum, hence 3. The list of attributes leaves out the ranks although
// the record has them, and an attribute that was never set reads as empty.
void TestGpuAnswers::deviceQueries()
{
    GpuDeviceResponse answer;
    QCOMPARE(answer.getMaxDeviceID(), -1);
    QVERIFY(answer.empty());
    answer.addDeviceRecord(device(QStringLiteral("0/0-1/A")), false);
    answer.addDeviceRecord(device(QStringLiteral("1/3/") + GpuDeviceResponse::VIRTUAL_NAME_OF_NO_DEVICE), false);
    QCOMPARE(answer.getMaxDeviceID(), 3);
    QVERIFY(!answer.getDeviceRecordAttributes(0).contains(GpuDeviceResponse::ATTR_RANKS));
    QCOMPARE(answer.getDeviceRecordAttribute(0, QStringLiteral("sms")), QString());
    QVERIFY(!answer.isNoDeviceRecord(0));
    QVERIFY(answer.isNoDeviceRecord(1));
    QCOMPARE(answer.getDeviceRecordIDs(0).toString(), QStringLiteral("0-1"));
    QCOMPARE(answer.getDeviceRecordRanks(1).toString(), QStringLiteral("1"));
}

void TestGpuAnswers::deviceRoundTrip()
{
    GpuDeviceResponse answer;
    // The angle brackets in the name would break the XML if they were written without escaping.
    Record record = device(QStringLiteral("0/0-1/Tesla <V100>"));
    record.insert(GpuDeviceResponse::ATTR_SM_TYPE, QStringLiteral("sm_70"));
    answer.addDeviceRecord(record, false);
    answer.addDeviceRecord(device(QStringLiteral("1/2/B")), false);
    const QString text = answer.toString();
    // The order of the attributes in the text is checked as well: ids come before ranks.
    QVERIFY(text.indexOf(QLatin1String("ids=")) < text.indexOf(QLatin1String("ranks=")));
    QScopedPointer<Response> holder;
    auto *back = fromFactory<GpuDeviceResponse>(text, holder);
    QVERIFY(back);
    QCOMPARE(devices(*back), devices(answer));
    QCOMPARE(back->getDeviceRecordAttribute(0, GpuDeviceResponse::ATTR_SM_TYPE),
             QStringLiteral("sm_70"));
}

// The maximum is taken for each coordinate separately. The result, 8 with 128, equals neither
// input, so picking the larger of the two answers as a whole would fail.
void TestGpuAnswers::maxDimensionsMerge()
{
    MaxKernelDimensionsResponse a(QStringLiteral("k"), GpuThreadIdx(4, 1, 1, 128, 1, 1));
    MaxKernelDimensionsResponse b(QStringLiteral("k"), GpuThreadIdx(8, 1, 1, 64, 1, 1));
    QVERIFY(a.merge(nullptr, &b));
    QCOMPARE(a.kernels().value(QStringLiteral("k")), GpuThreadIdx(8, 1, 1, 128, 1, 1));
}

// The two answers name different kernels, so merging keeps both. They are listed by name, k0
// before k1, although k1 was there first.
void TestGpuAnswers::maxDimensionsRoundTrip()
{
    MaxKernelDimensionsResponse a(QStringLiteral("k1"), GpuThreadIdx(4, 1, 1, 128, 1, 1));
    MaxKernelDimensionsResponse b(QStringLiteral("k0"), GpuThreadIdx(2, 2, 1, 32, 1, 1));
    a.merge(nullptr, &b);
    QScopedPointer<Response> holder;
    auto *back = fromFactory<MaxKernelDimensionsResponse>(a.toString(), holder);
    QVERIFY(back);
    QCOMPARE(back->kernels().keys(), QStringList({"k0", "k1"}));
    QCOMPARE(back->kernels().value(QStringLiteral("k0")), GpuThreadIdx(2, 2, 1, 32, 1, 1));
}

// In the first row 4 * 250 gives 1000 threads, and both merged answers report 0-99, so that range
// counts 2. The second has 1000 * 1000 threads, and the 32 threads from 100 to 131 lie inside one
// bucket without filling it, which leaves no entry.
void TestGpuAnswers::kernelProgress_data()
{
    QTest::addColumn<GpuThreadIdx>("dimensions");
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("last");
    QTest::addColumn<QString>("buckets");
    QTest::newRow("thousand threads") << GpuThreadIdx(4, 1, 1, 250, 1, 1) << qint64(0)
                                      << qint64(99) << "0-99=2";
    QTest::newRow("inside one bucket") << GpuThreadIdx(1000, 1, 1, 1000, 1, 1) << qint64(100)
                                       << qint64(131) << "";
}

void TestGpuAnswers::kernelProgress()
{
    QFETCH(GpuThreadIdx, dimensions);
    QFETCH(qint64, first);
    QFETCH(qint64, last);
    QFETCH(QString, buckets);
    const GpuThreadsResponse list = threadList(dimensions, {{first, last}});
    KernelProgressResponse a;
    a.addKernel(QStringLiteral("k"), list, dimensions);
    KernelProgressResponse b;
    b.addKernel(QStringLiteral("k"), list, dimensions);
    QVERIFY(a.merge(nullptr, &b));
    QCOMPARE(a.kernels().value(QStringLiteral("k")).toString(), buckets);
}

void TestGpuAnswers::kernelProgressRoundTrip()
{
    const GpuThreadIdx dimensions(4, 1, 1, 250, 1, 1);
    GpuThreadsResponse list = threadList(dimensions, {{0, 9}, {500, 599}});
    // A range whose first index has a negative coordinate is passed over.
    list.addThreadRange(GpuThreadRange(GpuThreadIdx(-1, 0, 0, 0, 0, 0),
                                       GpuThreadIdx(3, 0, 0, 249, 0, 0), 1000));
    KernelProgressResponse answer;
    answer.addKernel(QStringLiteral("k"), list, dimensions);
    // The two ranges stay separate with a count of 1 each. The range with the negative start ends
    // at the last thread of the 4 by 250 layout and claims 1000 threads, so counting it would show
    // up outside these two runs.
    QCOMPARE(answer.kernels().value(QStringLiteral("k")).toString(),
             QStringLiteral("0-9=1,500-599=1"));
    QScopedPointer<Response> holder;
    auto *back = fromFactory<KernelProgressResponse>(answer.toString(), holder);
    QVERIFY(back);
    QCOMPARE(back->kernels().value(QStringLiteral("k")).toString(),
             QStringLiteral("0-9=1,500-599=1"));
}

// A negative validProc means that no rank had a valid thread. The last row expects -6, which is -1
// - 5 for rank 5; the shift by one keeps rank 0 distinct from its invalid form.
void TestGpuAnswers::setThreadMerge_data()
{
    // Each answer: rank, changed, valid, kernel, tx, error.
    QTest::addColumn<QVariantList>("first");
    QTest::addColumn<QVariantList>("second");
    QTest::addColumn<int>("validProc");
    QTest::addColumn<int>("tx");
    QTest::addColumn<QString>("error");
    // The first answer changed the thread on the current process, so it is kept with its index 7
    // although the second is valid too. In the next row neither did, and the one merged last is
    // taken.
    QTest::newRow("change on current wins")
        << QVariantList({3, true, true, "k", 7, ""}) << QVariantList({5, false, true, "k", 9, ""})
        << 3 << 7 << "";
    QTest::newRow("last valid wins")
        << QVariantList({3, false, true, "k", 7, ""}) << QVariantList({5, false, true, "k", 9, ""})
        << 5 << 9 << "";
    // When neither answer is valid, the one with an error message supplies the rank, the index and
    // the text.
    QTest::newRow("error of an invalid rank")
        << QVariantList({3, false, false, "", -1, ""})
        << QVariantList({5, false, false, "k", 2, "no such thread"}) << -6 << 2
        << "no such thread";
}

void TestGpuAnswers::setThreadMerge()
{
    QFETCH(QVariantList, first);
    QFETCH(QVariantList, second);
    QFETCH(int, validProc);
    QFETCH(int, tx);
    QFETCH(QString, error);
    // Reads the list by position, in the order given above the table. The fifth value becomes the
    // fourth coordinate, which is the one ThreadX returns.
    const auto make = [](const QVariantList &v) {
        return new SetGpuThreadResponse(v.at(0).toInt(), v.at(1).toBool(), v.at(2).toBool(),
                                        v.at(3).toString(),
                                        GpuThreadIdx(0, 0, 0, v.at(4).toInt(), 0, 0),
                                        v.at(5).toString());
    };
    QScopedPointer<SetGpuThreadResponse> a(make(first));
    QScopedPointer<SetGpuThreadResponse> b(make(second));
    QVERIFY(a->merge(nullptr, b.data()));
    QCOMPARE(a->validProc(), validProc);
    // QCOMPARE needs the same type on both sides, and ThreadX is 64 bits wide while the column
    // holds an int.
    QCOMPARE(a->idx().ThreadX(), qint64(tx));
    QCOMPARE(a->error(), error);
}

void TestGpuAnswers::setThreadRead()
{
    SetGpuThreadResponse answer(4, true, true, QStringLiteral("k"), GpuThreadIdx(1, 0, 0, 5, 0, 0),
                                QString());
    QScopedPointer<Response> holder;
    auto *back = fromFactory<SetGpuThreadResponse>(answer.toString(), holder);
    QVERIFY(back);
    QCOMPARE(back->validProc(), 4);
    QVERIFY(back->changedOnCurrentProc());
    QCOMPARE(back->idx(), GpuThreadIdx(1, 0, 0, 5, 0, 0));
    SetGpuThreadResponse bare;
    // A response without parameters must still be readable; the valid rank is then 0.
    QVERIFY(reads(bare, QStringLiteral("<response name=\"set cuda thread\"/>")));
    QCOMPARE(bare.validProc(), 0);
}

QTEST_GUILESS_MAIN(TestGpuAnswers)
#include "tst_gpuanswers.moc"
