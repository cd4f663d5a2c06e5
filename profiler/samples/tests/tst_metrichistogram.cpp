/*
 * Tests the metric histograms, the named sets that hold them and the cache of sample blocks, with
 * QTest. The binary record is checked from three sides: against fixed hex bytes, against Qt's own
 * base64 and data stream, and against a second, plain reader run on thousands of damaged inputs.
 * The remaining tests merge bins and histograms, including merges that must throw, pass them
 * through XML and QVariant, and hand bins between threads. Rows set up by a data method reach the
 * test of the same name through QFETCH, and the small builders in the unnamed namespaces keep
 * those rows short.
 */
#include "common/protocol/exception.h"
#include "profiler/samples/histogramdatacache.h"
#include "profiler/samples/metrichistogram.h"

#include <QRandomGenerator>
#include <QtEndian>
#include <QtTest>

#include <memory>
#include <thread>
#include <vector>

using Bin = MetricHistogram::BinValue;
// QTest stores table cells in QVariant, so a bin can be a column, as in binMerge_data, only once
// its type is declared here. The macro has to stand at global scope.
Q_DECLARE_METATYPE(MetricHistogram::BinValue)

namespace {

// Makes an unsigned value. In a record it takes nine bytes, the tag 1 and then eight bytes with
// the highest first, so u(5) becomes 01 00 00 00 00 00 00 00 05.
SampleValue u(quint64 v)
{
    return SampleValue(qulonglong(v));
}

// Builds a bin in one expression for use in table rows. A rank of -1 stands for no rank, and a
// default SampleValue stands for an empty minimum or maximum.
Bin bin(int count, int minRank, int maxRank, const SampleValue &min, const SampleValue &max)
{
    Bin b;
    b.count = count;
    b.minRank = minRank;
    b.maxRank = maxRank;
    b.min = min;
    b.max = max;
    return b;
}

// Lets the tests write records as readable hex: "ffffffff" becomes "/////w==", the text form of a
// record whose count is -1.
QString base64(const char *hex)
{
    return QString::fromLatin1(QByteArray::fromHex(hex).toBase64());
}

// The code and message of what f throws; 0 when it throws nothing.
template<typename F> QPair<int, QString> thrown(F f)
{
    try {
        f();
    } catch (Exception *e) {
        // The exception is thrown as a pointer, so whoever catches it has to delete it. The
        // unique_ptr does that after the result has been built from it.
        std::unique_ptr<Exception> owned(e);
        // value(0) gives an empty string when the exception carries no message, where indexing
        // would assert.
        return {e->getTraceAsNum(), e->getMessages().value(0)};
    }
    return {0, QString()};
}

} // namespace

// QTest runs the private slots in the order they are declared. A slot whose name ends in _data is
// not a test itself: it fills the table for the slot it is named after, which then runs once for
// each row.
class tst_MetricHistogram : public QObject
{
    Q_OBJECT

private slots:
    void recordBytes();
    void decode_data();
    void decode();
    void randomRecords();
    void binsAcrossThreads();
    void binMerge_data();
    void binMerge();
    void merge();
    void mergeErrors_data();
    void mergeErrors();
    void readXml_data();
    void readXml();
    void variant();
    void sampleHistogramRoundTrip();
    void sampleHistogramRead_data();
    void sampleHistogramRead();
    void sampleHistogramMerge();
    void cache();
};

// One bin of count 2, ranks 0 and 3, values 5 and 9.
static const char oneBin[] = "00000001"
                             "00000002000000000000000301000000000000000501"
                             "0000000000000009";

void tst_MetricHistogram::recordBytes()
{
    const MetricHistogram h({bin(2, 0, 3, u(5), u(9))}, u(1), u(10));
    const QByteArray bytes = QByteArray::fromBase64(h.toBase64().toLatin1());
    // Four bytes of count, three ranks and counts of four bytes each, and two values of nine: 4 +
    // 12 + 9 + 9 = 34.
    QCOMPARE(bytes.size(), 34);
    QCOMPARE(bytes, QByteArray::fromHex(oneBin));
    // A histogram without bins still writes its count, four zero bytes, so its text is not empty.
    // Reading an empty text fails, and this difference keeps the two apart.
    QCOMPARE(MetricHistogram().toBase64(), QStringLiteral("AAAAAA=="));

    // The same bytes as a data stream of the bin gives.
    QByteArray streamed;
    {
        QDataStream out(&streamed, QIODevice::WriteOnly);
        // A single bin does not write the count that precedes the bins, so it goes in by hand.
        // QDataStream is big-endian by default, as the record is.
        out << qint32(1);
        // Despite its name, this overload writes raw bytes to the stream, not base64 text. That is
        // why they can be compared with the decoded record.
        h.bins().first().toBase64(out);
    }
    QCOMPARE(bytes, streamed);
    bool ok = false;
    QCOMPARE(Bin::fromBase64(h.bins().first().toBase64(), &ok), h.bins().first());
    QVERIFY(ok);

    // Every padding the text can need, against Qt's own encoding, and read
    // back whether clean or strewn with characters base64 skips.
    QList<Bin> bins;
    // Bins that mix empty and full values make the records 4, 26, 48, 78, 92, 122 and 144 bytes
    // long. Those lengths leave 1, 2, 0, 0, 2, 2 and 0 bytes over a multiple of three, so the text
    // ends with two, one or no '=' signs.
    for (int i = 0; i < 7; ++i) {
        const MetricHistogram grown(bins, {}, {});
        const QByteArray record = QByteArray::fromBase64(grown.toBase64().toLatin1());
        QCOMPARE(grown.toBase64(), QString::fromLatin1(record.toBase64()));
        QCOMPARE(MetricHistogram::fromBase64(grown.toBase64(), &ok).bins(), bins);
        QVERIFY(ok);
        QString strewn = grown.toBase64();
        // Position 2 lies inside the first group of four characters, so the reader has to carry a
        // half-filled group across the skipped ones.
        strewn.insert(2, QStringLiteral(" \n"));
        QCOMPARE(MetricHistogram::fromBase64(strewn, &ok).bins(), bins);
        QVERIFY(ok);
        bins.append(bin(i, i, i, i % 2 ? SampleValue() : u(i),
                        i % 3 ? SampleValue(i * 0.5) : SampleValue()));
    }
}

void tst_MetricHistogram::decode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("bins");

    QTest::newRow("one bin") << base64(oneBin) << true << 1;
    // Zero bins is a valid record, and so is the negative count below. Both read as an empty list
    // with the flag set.
    QTest::newRow("no bins") << QStringLiteral("AAAAAA==") << true << 0;
    QTest::newRow("negative count") << base64("ffffffff") << true << 0;
    QTest::newRow("empty text") << QString() << false << 0;
    QTest::newRow("garbage") << QStringLiteral("~~~~~~") << false << 0;
    // The count promises one bin but only 8 of its 12 fixed bytes follow. The unfinished bin is
    // still in the result, so the row expects one bin together with a false flag.
    QTest::newRow("cut inside a bin") << base64("000000010000000200000000") << false << 1;
    QTest::newRow("cut inside a value")
        << base64("00000001000000020000000000000003010000") << false << 1;
    QTest::newRow("type byte 4") << base64("000000010000000200000000000000030401") << false << 1;
    // A count from the input that the bytes cannot hold.
    QTest::newRow("2^31 - 1 bins") << base64("7fffffff0000000200000000000000030000") << false << 2;
    // Empty values take one byte each.
    QTest::newRow("empty values") << base64("00000001000000000000000000000000"
                                            "0000")
                                  << true << 1;
}

void tst_MetricHistogram::decode()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, bins);
    // Starts as the opposite of the expected result, so the test fails if fromBase64 leaves the
    // flag untouched.
    bool flag = !ok;
    const MetricHistogram h = MetricHistogram::fromBase64(text, &flag);
    QCOMPARE(flag, ok);
    QCOMPARE(h.bins().size(), bins);
    // The record carries the bins only. The range of the histogram travels separately, as the min
    // and max attributes in XML.
    QVERIFY(h.min().empty() && h.max().empty());
}

namespace {

// The record's bins read from its bytes by the format, field by field.
QList<Bin> plainRecord(const QByteArray &bytes, bool *ok)
{
    QList<Bin> bins;
    const char *in = bytes.constData();
    const char *const end = in + bytes.size();
    *ok = false;
    if (end - in < 4)
        return bins;
    // The count is signed. With zero or less the loop below does not run and the record counts as
    // good.
    const qint32 count = qFromBigEndian<qint32>(in);
    in += 4;
    // Reads one value and moves the shared position past it. It returns false when the bytes run
    // out or the tag is not accepted, and the caller then stops.
    auto value = [&](SampleValue *v) {
        if (in == end)
            return false;
        const quint8 tag = quint8(*in++);
        // Tag 0 is an empty value: no payload follows, and the default value already in place is
        // right.
        if (tag == 0)
            return true;
        QByteArray record(1, char(tag));
        if (tag <= 3) {
            // A payload cut short is read as if it were all zeros. With tag 1 and two bytes left,
            // those two bytes are dropped and the value becomes an unsigned 0, not an empty one.
            if (end - in < 8) {
                in = end;
                record.append(QByteArray(8, '\0'));
                QDataStream stream(record);
                *v = SampleValue::fromBase64(stream);
                return false;
            }
            record.append(in, 8);
            in += 8;
        }
        // For a tag above 3 the stream holds the tag byte alone, and SampleValue's own reader
        // decides the outcome. The decode row with type byte 4 expects a failure.
        QDataStream stream(record);
        bool good = true;
        *v = SampleValue::fromBase64(stream, &good);
        return good;
    };
    for (qint32 i = 0; i < count; ++i) {
        Bin b;
        // Too few bytes for the three integers: the bin is added with its defaults and none of the
        // leftover bytes are used.
        if (end - in < 12) {
            bins.append(b);
            return bins;
        }
        b.count = qFromBigEndian<qint32>(in);
        b.minRank = qFromBigEndian<qint32>(in + 4);
        b.maxRank = qFromBigEndian<qint32>(in + 8);
        in += 12;
        // When the minimum fails, && skips the maximum, which stays empty. The bin is added either
        // way, before the result is looked at.
        const bool good = value(&b.min) && value(&b.max);
        bins.append(b);
        if (!good)
            return bins;
    }
    *ok = true;
    return bins;
}

// Compares encoded values instead of using ==, because random payload bytes may form a NaN, which
// is not equal to itself.
bool sameBits(const SampleValue &a, const SampleValue &b)
{
    if (a.getDataType() != b.getDataType())
        return false;
    // Types outside 1 to 3 have no payload in the record, so equal types are enough.
    if (a.getDataType() < 1 || a.getDataType() > 3)
        return true;
    return a.toBase64() == b.toBase64();
}

} // namespace

// Random records, cut anywhere, with bad tags, and as text with stray,
// missing or foreign characters: the bins and flag of the format's reading
// of the bytes Qt decodes from the text.
void tst_MetricHistogram::randomRecords()
{
    // A fixed seed makes every run produce the same records, so a failing round can be repeated.
    QRandomGenerator random(108);
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes;
        const int bins = random.bounded(12);
        const int pick = random.bounded(10);
        // One record in ten has a count from 0 down to -4, and one in ten promises three bins more
        // than it holds, which must end in a failed read.
        const qint32 count = pick == 0 ? -random.bounded(5) : pick == 1 ? bins + 3 : bins;
        char word[8];
        qToBigEndian(count, word);
        bytes.append(word, 4);
        for (int b = 0; b < bins; ++b) {
            for (int k = 0; k < 3; ++k) {
                // The remainder keeps its sign, so counts and ranks run from -999 to 999 and
                // negative ones are covered too.
                qToBigEndian(qint32(random.generate()) % 1000, word);
                bytes.append(word, 4);
            }
            for (int v = 0; v < 2; ++v) {
                // About one tag in forty is from 4 to 255 and gets no payload. Reading must stop
                // there, whatever bytes follow.
                const int tag
                    = random.bounded(40) == 0 ? 4 + random.bounded(252) : random.bounded(4);
                bytes.append(char(tag));
                if (tag >= 1 && tag <= 3) {
                    qToBigEndian(random.generate64(), word);
                    bytes.append(word, 8);
                }
            }
        }
        // bounded excludes its upper limit, so the + 1 lets the cut fall anywhere from an empty
        // record to a complete one.
        if (random.bounded(3) == 0)
            bytes.truncate(random.bounded(bytes.size() + 1));
        QString text = QString::fromLatin1(bytes.toBase64());
        // Six of the nine outcomes damage the text; the other three leave it as it is.
        switch (random.bounded(9)) {
        case 0:
            text.insert(random.bounded(text.size() + 1), QLatin1Char(' '));
            break;
        case 1:
            text.insert(random.bounded(text.size() + 1), QStringLiteral("\n!"));
            break;
        case 2:
            while (text.endsWith(QLatin1Char('=')))
                text.chop(1);
            break;
        case 3:
            // U+00C1 fits in Latin-1 without being a base64 character, and U+10C1 does not fit in
            // Latin-1 at all. Both have to be skipped.
            if (!text.isEmpty())
                text[random.bounded(text.size())] = QChar(0x00c1 + random.bounded(2) * 0x1000);
            break;
        case 4:
            text.append(QStringLiteral("===="));
            break;
        case 5:
            // A character whose low byte is a digit.
            if (!text.isEmpty()) {
                const int at = random.bounded(text.size());
                // 'A' (0x41) may become U+0141, for example. A reader that kept only the low byte
                // would take it for 'A' again, while toLatin1 does not.
                text[at]
                    = QChar(ushort(0x0100 * (1 + random.bounded(255)) | text.at(at).unicode()));
            }
            break;
        default:
            break;
        }
        bool expectedOk = false;
        const QList<Bin> expected
            = plainRecord(QByteArray::fromBase64(text.toLatin1()), &expectedOk);
        bool ok = !expectedOk;
        const QList<Bin> actual = MetricHistogram::fromBase64(text, &ok).bins();
        QCOMPARE(ok, expectedOk);
        QCOMPARE(actual.size(), expected.size());
        for (int i = 0; i < actual.size(); ++i) {
            const Bin &a = actual.at(i);
            const Bin &e = expected.at(i);
            QCOMPARE(a.count, e.count);
            QCOMPARE(a.minRank, e.minRank);
            QCOMPARE(a.maxRank, e.maxRank);
            QVERIFY(sameBits(a.min, e.min));
            QVERIFY(sameBits(a.max, e.max));
        }
    }
    // A record longer than the reader's buffer, decoded piece by piece.
    QList<Bin> many;
    // Each bin takes 12 + 9 + 9 = 30 bytes, so the record has 150004. The cast to quint64 comes
    // before the shift because shifting an int by 40 bits is undefined.
    for (int i = 0; i < 5000; ++i)
        many.append(bin(i, i, i + 1, u(quint64(i) << 40), SampleValue(i * 0.25)));
    const MetricHistogram h(many, u(0), u(1));
    bool ok = false;
    QCOMPARE(MetricHistogram::fromBase64(h.toBase64(), &ok).bins(), many);
    QVERIFY(ok);
}

// Bins made on worker threads, some of them gone by then, and copied, kept
// and freed on others: every bin keeps its fields, and the sanitizer build
// sees every block given back once.
void tst_MetricHistogram::binsAcrossThreads()
{
    QList<QList<Bin>> made;
    QMutex mutex;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value, since the loop changes it while the threads run. The list and
        // the mutex are shared by reference.
        threads.emplace_back([&, t] {
            // Sizes around and between the pieces bins are cut from.
            for (int size : {1, 63, 64, 65, 200}) {
                QList<Bin> bins;
                for (int i = 0; i < size; ++i)
                    bins.append(bin(t * 1000 + i, i, size, u(quint64(i)), SampleValue(i * 0.5)));
                QList<Bin> copy = bins;
                // Without detach, the copy would share its data with bins and no second set of
                // bins would be made.
                copy.detach();
                // For the sizes 1, 63 and 65 the originals are freed on the worker while the
                // copies live on. For 64 and 200 both lists are handed over.
                if (size % 2)
                    bins.clear();
                QMutexLocker lock(&mutex);
                made.append(copy);
                if (!bins.isEmpty())
                    made.append(bins);
            }
        });
    }
    // Once every thread has been joined, made can be read without the mutex.
    for (std::thread &thread : threads)
        thread.join();
    // Each thread adds five copies and two originals, seven lists in all.
    QCOMPARE(made.size(), 4 * 7);
    int total = 0;
    for (const QList<Bin> &bins : made) {
        // The lists arrive in any order, so the thread is recovered from the first count: 3000 /
        // 1000 gives 3. This works as long as no list reaches 1000 bins.
        const int thread = bins.at(0).count / 1000;
        for (int i = 0; i < bins.size(); ++i) {
            QCOMPARE(bins.at(i),
                     bin(thread * 1000 + i, i, bins.size(), u(quint64(i)), SampleValue(i * 0.5)));
        }
        total += bins.size();
    }
    QCOMPARE(total, 4 * (1 + 63 + 64 + 65 + 200 + 64 + 200));
    // Half of them freed here, the rest made anew here and freed together.
    for (int i = 0; i < made.size(); i += 2)
        made[i].clear();
    // Appending makes the cleared lists allocate again on this thread, after blocks that came from
    // the workers have been freed here.
    for (QList<Bin> &bins : made)
        bins.append(bin(-1, 0, 0, u(0), u(1)));
    made.clear();
}

void tst_MetricHistogram::binMerge_data()
{
    QTest::addColumn<Bin>("a");
    QTest::addColumn<Bin>("b");
    QTest::addColumn<Bin>("merged");

    // A rank belongs to the value beside it: the minimum rank follows the smaller minimum and the
    // maximum rank the larger maximum. Only equal values make the ranks themselves compete.
    QTest::newRow("equal minima keep the lower rank")
        << bin(1, 7, 7, u(2), u(5)) << bin(1, 3, 3, u(2), u(4)) << bin(2, 3, 7, u(2), u(5));
    QTest::newRow("equal maxima keep the higher rank")
        << bin(1, 3, 3, u(1), u(5)) << bin(1, 7, 7, u(2), u(5)) << bin(2, 3, 7, u(1), u(5));
    // The minima are equal, so rank 4 replaces -1. The maximum 5 beats 3 and keeps its own -1,
    // although the other bin has a rank.
    QTest::newRow("no rank takes the other's")
        << bin(1, -1, -1, u(2), u(5)) << bin(1, 4, 4, u(2), u(3)) << bin(2, 4, -1, u(2), u(5));
    QTest::newRow("smaller and larger values")
        << bin(1, 1, 1, u(3), u(3)) << bin(2, 2, 5, u(1), u(9)) << bin(3, 2, 5, u(1), u(9));
    QTest::newRow("empty bin takes the other's")
        << bin(0, -1, -1, SampleValue(), SampleValue()) << bin(1, 2, 2, u(4), u(4))
        << bin(1, 2, 2, u(4), u(4));
    QTest::newRow("empty other changes only the count")
        << bin(1, 2, 2, u(4), u(4)) << bin(0, -1, -1, SampleValue(), SampleValue())
        << bin(1, 2, 2, u(4), u(4));
    // 1295307597 twice is 2590615194, more than an int holds, so the count stops at 2147483647
    // instead of wrapping to a negative number.
    QTest::newRow("counts past the largest stay at it")
        << bin(1295307597, 2, 2, u(4), u(4)) << bin(1295307597, 2, 2, u(4), u(4))
        << bin(2147483647, 2, 2, u(4), u(4));
    // The sum would be -2147483652. The limit is written as a subtraction because 2147483648 does
    // not fit in an int.
    QTest::newRow("counts past the smallest stay at it")
        << bin(-2147483647, 2, 2, u(4), u(4)) << bin(-5, 2, 2, u(4), u(4))
        << bin(-2147483647 - 1, 2, 2, u(4), u(4));
}

void tst_MetricHistogram::binMerge()
{
    QFETCH(Bin, a);
    QFETCH(Bin, b);
    QFETCH(Bin, merged);
    a.merge(b);
    QCOMPARE(a, merged);
}

void tst_MetricHistogram::merge()
{
    const MetricHistogram full({bin(1, 0, 0, u(1), u(1)), bin(0, -1, -1, {}, {})}, u(0), u(4));
    // Merging into a histogram without bins or range takes over the other one whole, range
    // included, and the case after it shows that merging an empty one changes nothing.
    MetricHistogram empty;
    empty.merge(full);
    QCOMPARE(empty, full);

    MetricHistogram h = full;
    h.merge(MetricHistogram());
    QCOMPARE(h, full);

    MetricHistogram none;
    none.merge(MetricHistogram());
    QVERIFY(none.bins().isEmpty());

    h.merge(full);
    QCOMPARE(h.bins().at(0).count, 2);
    // Two bins without samples merge into one that still has count 0 and no ranks.
    QCOMPARE(h.bins().at(1), bin(0, -1, -1, {}, {}));

    // Both ranges empty: the bins merge without a range check.
    MetricHistogram a({bin(1, 1, 1, u(1), u(1))}, {}, {});
    a.merge(MetricHistogram({bin(1, 2, 2, u(2), u(2))}, {}, {}));
    QCOMPARE(a.bins().first(), bin(2, 1, 2, u(1), u(2)));
}

void tst_MetricHistogram::mergeErrors_data()
{
    QTest::addColumn<MetricHistogram>("a");
    QTest::addColumn<MetricHistogram>("b");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    // Each row breaks a single rule of merging, so the code and the message it expects point to
    // one check.
    const QList<Bin> four {Bin(), Bin(), Bin(), Bin()};
    const QList<Bin> five = four + QList<Bin> {Bin()};
    QTest::newRow("bin counts") << MetricHistogram(four, u(0), u(4))
                                << MetricHistogram(five, u(0), u(4)) << 21020
                                << "Histograms numbers of bins do not match in merge: 4 != 5";
    QTest::newRow("ranges") << MetricHistogram(four, u(0), u(4))
                            << MetricHistogram(four, u(0), u(8)) << 21021
                            << "Histograms ranges do not match in merge: (0, 4) != (0, 8)";
    // Only the minimum is missing here: a range with one empty end already counts as invalid.
    QTest::newRow("valid and invalid")
        << MetricHistogram(four, u(0), u(4)) << MetricHistogram(four, {}, u(4)) << 21022
        << "Trying to merge valid and invalid histograms together";
}

void tst_MetricHistogram::mergeErrors()
{
    QFETCH(MetricHistogram, a);
    QFETCH(MetricHistogram, b);
    QFETCH(int, code);
    QFETCH(QString, message);
    const MetricHistogram before = a;
    const auto error = thrown([&] { a.merge(b); });
    QCOMPARE(error.first, code);
    QCOMPARE(error.second, message);
    // A merge that throws must leave its target as it was, with no bins half merged.
    QCOMPARE(a, before);
}

void tst_MetricHistogram::readXml_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("bins");

    const QString record = base64(oneBin);
    QTest::newRow("complete") << QString("<m min=\"1\" max=\"10\" histogram=\"%1\"/>").arg(record)
                              << true << QString() << 1;
    // The text "<undefined>" reads as an empty value, so this attribute counts as missing although
    // it is present.
    QTest::newRow("empty min")
        << QString("<m min=\"&lt;undefined>\" max=\"10\" histogram=\"%1\"/>").arg(record) << false
        << "there is no metric histogram information" << 0;
    QTest::newRow("no max") << QString("<m min=\"1\" histogram=\"%1\"/>").arg(record) << false
                            << "there is no metric histogram information" << 0;
    QTest::newRow("no record") << "<m min=\"1\" max=\"2\"/>" << false
                               << "there is no metric histogram information" << 0;
    // The record holds a count of 1 and nothing else. Decoding it alone would return one default
    // bin, but readXml must not let that bin into the histogram.
    QTest::newRow("cut record") << "<m min=\"1\" max=\"2\" histogram=\"AAAAAQ==\"/>" << false
                                << "metric histogram information invalid" << 0;
}

void tst_MetricHistogram::readXml()
{
    QFETCH(QString, element);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QFETCH(int, bins);
    QXmlStreamReader reader(element);
    // readXml expects the reader to stand on the element already, so the test moves it there
    // first.
    QVERIFY(reader.readNextStartElement());
    MetricHistogram h;
    QString text;
    QCOMPARE(h.readXml(reader, &text), ok);
    QCOMPARE(text, error);
    QCOMPARE(h.bins().size(), bins);
}

void tst_MetricHistogram::variant()
{
    // Mixes unsigned, double and negative signed values, so a conversion that lost the type of one
    // of them would show up.
    const MetricHistogram h({bin(2, 0, 3, u(5), SampleValue(9.5))}, SampleValue(qlonglong(-1)),
                            u(10));
    QCOMPARE(MetricHistogram::fromQVariant(h.toQVariant()), h);
    QCOMPARE(MetricHistogram::fromQVariant(MetricHistogram().toQVariant()), MetricHistogram());
}

void tst_MetricHistogram::sampleHistogramRoundTrip()
{
    SampleHistogram s;
    s["cpu"] = MetricHistogram({bin(2, 0, 3, u(5), u(9)), bin(0, -1, -1, {}, {})}, u(1), u(10));
    // A histogram with no bins and no range still has to be written and come back under its name.
    s["time"] = MetricHistogram();
    s.setIgnore(true);
    QString xml;
    {
        QXmlStreamWriter writer(&xml);
        s.writeXml(writer);
    }
    QVERIFY(xml.startsWith(
        "<shist ignore_sample=\"true\"><mhist name=\"cpu\" min=\"1\" max=\"10\" histogram=\""));
    QXmlStreamReader reader(xml);
    QVERIFY(reader.readNextStartElement());
    SampleHistogram back;
    QString error;
    QVERIFY(back.readXml(reader, &error));
    QCOMPARE(back, s);
    QVERIFY(back.ignore());
    QCOMPARE(back.metrics(), QStringList({"cpu", "time"}));
    QCOMPARE(back.histogram("cpu").min(), u(1));
    QVERIFY(!back.metricExists("other"));
    QCOMPARE(back["other"], MetricHistogram());
}

void tst_MetricHistogram::sampleHistogramRead_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("metrics");

    // The read ends at the unnamed element: "a", read before it, stays in the set, and "b" is not
    // reached.
    QTest::newRow("unnamed stops the read")
        << "<shist><mhist name=\"a\" min=\"1\" max=\"2\" histogram=\"AAAAAA==\"/><mhist min=\"1\"/>"
           "<mhist name=\"b\"/></shist>"
        << false << "the sample histogram has an unnamed metric histogram" << QStringList {"a"};
    // Unlike an unnamed histogram, a bad record does not fail the whole set. The entry stays with
    // its range, so the test finds no bins but a maximum of 2.
    QTest::newRow("bad record is kept without bins")
        << "<shist><mhist name=\"a\" min=\"1\" max=\"2\" histogram=\"AAAAAQ==\"/></shist>" << true
        << QString() << QStringList {"a"};
    QTest::newRow("other elements are skipped") << "<shist><x><y/></x><mhist name=\"a\"/></shist>"
                                                << true << QString() << QStringList {"a"};
    QTest::newRow("mismatched end") << "<shist><mhist name=\"a\"><q></mhist></shist>" << false
                                    << "failed to read 'mhist' end element" << QStringList {"a"};
    // The error column is empty because the text comes from the XML parser. The test then asks
    // only that some message is given.
    QTest::newRow("truncated") << "<shist><mhist name=\"a\"/><mhi" << false << QString()
                               << QStringList {"a"};
}

void tst_MetricHistogram::sampleHistogramRead()
{
    QFETCH(QString, xml);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QFETCH(QStringList, metrics);
    QXmlStreamReader reader(xml);
    QVERIFY(reader.readNextStartElement());
    SampleHistogram s;
    QString text;
    QCOMPARE(s.readXml(reader, &text), ok);
    if (!error.isEmpty())
        QCOMPARE(text, error);
    if (!ok)
        QVERIFY(!text.isEmpty());
    QCOMPARE(s.metrics(), metrics);
    if (QTest::currentDataTag() == QLatin1String("bad record is kept without bins")) {
        QVERIFY(s["a"].bins().isEmpty());
        QCOMPARE(s["a"].max(), u(2));
    }
}

void tst_MetricHistogram::sampleHistogramMerge()
{
    const MetricHistogram one({bin(1, 0, 0, u(1), u(1))}, u(0), u(4));
    SampleHistogram a(QMap<QString, MetricHistogram> {{"x", one}});
    SampleHistogram ignored(QMap<QString, MetricHistogram> {{"y", one}});
    ignored.setIgnore(true);

    SampleHistogram b = a;
    // A set marked as ignored adds nothing to the other: "y" does not appear and the count of "x"
    // stays 1.
    b.merge(ignored);
    QCOMPARE(b.metrics(), QStringList {"x"});
    QCOMPARE(b["x"].bins().first().count, 1);

    SampleHistogram c = ignored;
    // In the other direction the ignored set gives up its own "y", takes the contents of a and
    // loses the flag.
    c.merge(a);
    QVERIFY(!c.ignore());
    QCOMPARE(c.metrics(), QStringList {"x"});

    b.merge(a);
    QCOMPARE(b["x"].bins().first().count, 2);
    // A name found only in the other set is added, while a name found in both has its bins merged,
    // as the count of 2 above shows.
    b.merge(SampleHistogram(QMap<QString, MetricHistogram> {{"z", one}}));
    QCOMPARE(b.metrics(), QStringList({"x", "z"}));

    // Sets that differ only in the ignore flag are equal.
    SampleHistogram d = a;
    d.setIgnore(true);
    QCOMPARE(d, a);
}

void tst_MetricHistogram::cache()
{
    HistogramDataCache &cache = HistogramDataCache::instance();
    QCOMPARE(&cache, &HistogramDataCache::instance());
    // The cache is one object for the whole process, so the test empties it first, and again at
    // the end, to make its entry counts hold.
    cache.clearCoreSampleBlocks();

    HistogramDataCache::CoreSampleBlock block(2);
    block[1].append(QMap<QString, ScalarMetric> {{"m", ScalarMetric(0, "m", u(3))}});
    // A block number from an answer costs one entry, however large.
    QVERIFY(cache.setCoreSampleBlock(5, block));
    QVERIFY(cache.setCoreSampleBlock(2000000000, block));
    QCOMPARE(cache.storedBlockCount(), 2);
    QVERIFY(!cache.setCoreSampleBlock(-1, block));
    QCOMPARE(cache.storedBlockCount(), 2);

    QCOMPARE(cache.getCoreSampleBlock(5).size(), 2);
    QCOMPARE(cache.getCoreSampleBlock(5).at(1).first().value("m").min(), u(3));
    // Asking for an unknown or negative block gives an empty block, not an error, and clearing one
    // below leaves the stored entries alone.
    QVERIFY(cache.getCoreSampleBlock(4).isEmpty());
    QVERIFY(cache.getCoreSampleBlock(-3).isEmpty());

    cache.clearCoreSampleBlock(4);
    cache.clearCoreSampleBlock(-3);
    QCOMPARE(cache.storedBlockCount(), 2);
    cache.clearCoreSampleBlock(5);
    QVERIFY(!cache.hasCoreSampleBlock(5));
    QVERIFY(cache.getCoreSampleBlock(5).isEmpty());
    cache.clearCoreSampleBlocks();
    QCOMPARE(cache.storedBlockCount(), 0);
}

// Makes a main function without an application object, which these tests do not need. The class is
// declared in a source file, so the generated moc code has to be included after it.
QTEST_APPLESS_MAIN(tst_MetricHistogram)
#include "tst_metrichistogram.moc"
