/*
 * Checks a table of metric ranges per sample and a list that owns its samples. The table tests
 * fill a SamplesRanges by hand, turn it into base64 text and back, and compare the bytes with a
 * stream written separately through QDataStream, so a change of the stored layout shows up here.
 * The list tests use samples whose destructors report to a local variable, which must outlive the
 * samples.
 */
#include "profiler/samples/managedsamplelist.h"
#include "profiler/samples/sample.h"
#include "profiler/samples/samplesranges.h"
#include "thrownexception.h"

#include <QDataStream>
#include <QtTest>

namespace {

SampleValueRange range(const SampleValue &min, const SampleValue &max)
{
    SampleValueRange r;
    r.min = min;
    r.max = max;
    return r;
}

QString base64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

// A sample whose destructor records that it ran.
class CountedSample : public Sample
{
public:
    explicit CountedSample(int *deleted)
        : m_deleted(deleted)
    {
    }
    ~CountedSample() override { ++*m_deleted; }

private:
    // Not owned: the int belongs to the test and must still exist when the sample dies.
    int *m_deleted;
};

} // namespace

class TestSamplesRanges : public QObject
{
    Q_OBJECT

private slots:
    void emptyTableIsOneZeroByte();
    void roundTrip();
    void readDamaged_data();
    void readDamaged();
    void tooManyEntriesWritesNothing();
    void setNumSamples();
    void metricsAndSelect();
    void lookups();
    void badIndexThrows();

    void listOwnsSamples();
    void releaseAllKeepsSamples();
    void clearSeesEmptyList();
    void fromIterator();
};

void TestSamplesRanges::emptyTableIsOneZeroByte()
{
    SamplesRanges ranges;
    QCOMPARE(ranges.toBase64(), QString());
    ranges.setNumSamples(1);
    QCOMPARE(ranges.toBase64(), base64(QByteArray(1, '\0')));
    bool ok = false;
    const SamplesRanges back = SamplesRanges::fromBase64(ranges.toBase64(), &ok);
    QVERIFY(ok);
    QCOMPARE(back.numSamples(), 1);
    QVERIFY(back.getSampleRanges(0).isEmpty());
}

void TestSamplesRanges::roundTrip()
{
    SamplesRanges ranges;
    ranges.setNumSamples(2);
    // "cpu" goes in before "b", yet the expected bytes start with "b": entries are written in name
    // order, not in order of insertion.
    ranges.range(0, QStringLiteral("cpu")) = range(SampleValue(1.5), SampleValue(2.5));
    ranges.range(0, QStringLiteral("b")) = range(SampleValue(static_cast<long long>(-3)),
                                                 SampleValue(static_cast<unsigned long long>(9)));
    ranges.range(1, QStringLiteral("empty"));
    const QString text = ranges.toBase64();
    QByteArray expected;
    {
        QDataStream stream(&expected, QIODevice::WriteOnly);
        // One sample is a count byte, then for each entry the name and two values, min before max.
        // A value is a tag byte and eight payload bytes: tag 2 for the signed -3, 1 for the
        // unsigned 9, 3 for doubles. Empty is the tag 0 alone.
        stream << quint8(2) << QStringLiteral("b") << qint8(2) << qint64(-3) << qint8(1)
               << qint64(9) << QStringLiteral("cpu") << qint8(3) << 1.5 << qint8(3) << 2.5;
        stream << quint8(1) << QStringLiteral("empty") << qint8(0) << qint8(0);
    }
    QCOMPARE(text, base64(expected));
    bool ok = false;
    const SamplesRanges back = SamplesRanges::fromBase64(text, &ok);
    QVERIFY(ok);
    QCOMPARE(back.numSamples(), 2);
    QCOMPARE(back.min(0, QStringLiteral("b")).to_int64_t(), -3);
    QCOMPARE(back.max(0, QStringLiteral("cpu")).to_double(), 2.5);
    QVERIFY(back.min(1, QStringLiteral("empty")).empty());
    QCOMPARE(back.toBase64(), text);
}

// The samples column is the number of complete samples before the damage: those survive a failed
// read, and the broken one is dropped.
void TestSamplesRanges::readDamaged_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("samples");
    QTest::addColumn<bool>("ok");
    QByteArray good;
    {
        QDataStream stream(&good, QIODevice::WriteOnly);
        // The stream is 26 bytes: a count of 0, a count of 1, six bytes of name, then twice a tag
        // with eight payload bytes. Cutting 3 bytes damages the last double, and keeping 5 stops
        // inside the name's length field.
        stream << quint8(0) << quint8(1) << QStringLiteral("m") << qint8(3) << 1.0 << qint8(3) << 2.0;
    }
    QTest::newRow("empty") << QByteArray() << 0 << true;
    QTest::newRow("whole") << good << 2 << true;
    QTest::newRow("cut in value") << good.left(good.size() - 3) << 1 << false;
    QTest::newRow("cut in name") << good.left(5) << 1 << false;
    QByteArray badType = good;
    // Index 26 - 9 = 17 is the tag of the second value; 4 is past the last known tag, 3.
    badType[good.size() - 9] = 4;
    QTest::newRow("type 4") << badType << 1 << false;
    QByteArray countTooBig;
    {
        QDataStream stream(&countTooBig, QIODevice::WriteOnly);
        stream << quint8(200) << QStringLiteral("m") << qint8(0) << qint8(0);
    }
    QTest::newRow("count beyond bytes") << countTooBig << 0 << false;
    QByteArray hugeName;
    {
        QDataStream stream(&hugeName, QIODevice::WriteOnly);
        stream << quint8(1) << quint32(0x7ffffff0) << quint16('a');
    }
    QTest::newRow("name longer than text") << hugeName << 0 << false;
}

void TestSamplesRanges::readDamaged()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, samples);
    QFETCH(bool, ok);
    // Starting from the opposite of the expected answer proves that the call sets the flag in both
    // cases.
    bool flag = !ok;
    const SamplesRanges back = SamplesRanges::fromBase64(base64(bytes), &flag);
    QCOMPARE(flag, ok);
    QCOMPARE(back.numSamples(), samples);
}

void TestSamplesRanges::tooManyEntriesWritesNothing()
{
    SamplesRanges ranges;
    ranges.setNumSamples(2);
    // The count is a single byte, so 255 entries are the limit. One sample over it makes the whole
    // text empty; removing "m0" brings it back to 255.
    for (int i = 0; i < 256; ++i)
        ranges.range(1, QStringLiteral("m%1").arg(i));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Sample 1 has 256 metric ranges"));
    QCOMPARE(ranges.toBase64(), QString());
    ranges.getSampleRanges(1).remove(QStringLiteral("m0"));
    QVERIFY(!ranges.toBase64().isEmpty());
}

void TestSamplesRanges::setNumSamples()
{
    SamplesRanges ranges;
    ranges.setNumSamples(3);
    ranges.range(2, QStringLiteral("x"));
    ranges.setNumSamples(3);
    QCOMPARE(ranges.numSamples(), 3);
    QCOMPARE(ranges.getSampleRanges(2).size(), 1);
    ranges.setNumSamples(1);
    QCOMPARE(ranges.numSamples(), 1);
    ranges.setNumSamples(4);
    QVERIFY(ranges.getSampleRanges(3).isEmpty());
}

void TestSamplesRanges::metricsAndSelect()
{
    QVERIFY(SamplesRanges().metrics().isEmpty());
    SamplesRanges ranges;
    ranges.setNumSamples(2);
    ranges.range(0, QStringLiteral("b"));
    ranges.range(0, QStringLiteral("a"));
    ranges.range(1, QStringLiteral("c"));
    // The names come from sample 0 in sorted order: "c", which just sample 1 has, is left out.
    QCOMPARE(ranges.metrics(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    const SamplesRanges selected = ranges.selectMetrics({QStringLiteral("b"), QStringLiteral("zz")});
    QCOMPARE(selected.numSamples(), 2);
    QCOMPARE(selected.getSampleRanges(0).keys(), QStringList{QStringLiteral("b")});
    QVERIFY(selected.getSampleRanges(1).isEmpty());
    SamplesRanges joined = selected;
    joined.append(ranges);
    QCOMPARE(joined.numSamples(), 4);
    QCOMPARE(selected.numSamples(), 2);
}

void TestSamplesRanges::lookups()
{
    SamplesRanges ranges;
    ranges.setNumSamples(1);
    const SamplesRanges &constant = ranges;
    // Const lookups insert nothing: a missing name or an index outside the table yields a shared
    // empty object, hence the comparison by address.
    QCOMPARE(&constant.range(0, QStringLiteral("x")), &SamplesRanges::emptyRange);
    QVERIFY(constant.getSampleRanges(0).isEmpty());
    QCOMPARE(&constant.getSampleRanges(7), &SamplesRanges::emptyRanges);
    QVERIFY(constant.max(-1, QStringLiteral("x")).empty());
    ranges.range(0, QStringLiteral("x"));
    QVERIFY(constant.getSampleRanges(0).contains(QStringLiteral("x")));
}

void TestSamplesRanges::badIndexThrows()
{
    SamplesRanges ranges;
    ranges.setNumSamples(2);
    // Unlike the const lookups, non-const access throws on a bad index. The message is searched
    // for 5, the index asked for, and 1, the highest index of two samples.
    const auto result = thrown([&] { ranges.getSampleRanges(5); });
    QCOMPARE(result.first, 20023);
    QVERIFY(result.second.contains(QLatin1String("5")));
    QVERIFY(result.second.contains(QLatin1String("1")));
    QCOMPARE(thrown([&] { ranges.range(-1, QStringLiteral("x")); }).first, 20023);
}

void TestSamplesRanges::listOwnsSamples()
{
    int deleted = 0;
    {
        // A null entry counts towards size() but has nothing to delete, so four entries give three
        // destructor runs.
        ManagedSampleList list({new CountedSample(&deleted), nullptr});
        list.append(new CountedSample(&deleted));
        list.push_back(new CountedSample(&deleted));
        QCOMPARE(list.size(), 4);
        QVERIFY(!list.empty());
    }
    QCOMPARE(deleted, 3);
}

void TestSamplesRanges::releaseAllKeepsSamples()
{
    int deleted = 0;
    QList<Sample *> released;
    {
        ManagedSampleList list;
        list.append(QList<Sample *>{new CountedSample(&deleted), new CountedSample(&deleted)});
        // releaseAll() passes ownership back: the end of the list deletes nothing, and the caller
        // must delete the samples.
        released = list.releaseAll();
        QVERIFY(list.empty());
    }
    QCOMPARE(deleted, 0);
    QCOMPARE(released.size(), 2);
    qDeleteAll(released);
    QCOMPARE(deleted, 2);
}

void TestSamplesRanges::clearSeesEmptyList()
{
    // A sample's destructor that looks at the list finds it empty already.
    struct Watching : Sample
    {
        ManagedSampleList *list = nullptr;
        int *seen = nullptr;
        ~Watching() override { *seen = list->size(); }
    };
    ManagedSampleList list;
    // -1 is never a list size, so 0 afterwards also proves that the destructor ran.
    int seen = -1;
    auto *sample = new Watching;
    sample->list = &list;
    sample->seen = &seen;
    list.append(sample);
    list.clear();
    QCOMPARE(seen, 0);
}

void TestSamplesRanges::fromIterator()
{
    int deleted = 0;
    QList<Sample *> samples{new CountedSample(&deleted), new CountedSample(&deleted)};
    QListIterator<Sample *> it(samples);
    // The list takes what lies after the iterator's position. The skipped first sample stays with
    // the test, which deletes it at the end.
    it.next();
    {
        ManagedSampleList list(it);
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.front(), samples.at(1));
    }
    QCOMPARE(deleted, 1);
    delete samples.at(0);
}

QTEST_GUILESS_MAIN(TestSamplesRanges)
#include "tst_samplesranges.moc"
