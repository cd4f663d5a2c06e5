/*
 * Checks SampleByteReader, which reads a sample from raw bytes, against Sample::readXml run on a
 * QXmlStreamReader over the same bytes. Helper functions build XML texts that step one odd thing
 * (a blank, a reference, a byte, a name) through many places, and the data functions turn them
 * into rows. Accepted texts must give the same sample from both readers, with the stream reader's
 * result as the expected value. Refused texts must yield no sample, leave the caller's position
 * alone and leave the reader usable. A last test reads two samples in a row from one buffer by
 * passing the position along.
 */
#include "profiler/samples/sample.h"
#include "profiler/samples/samplebytereader.h"
#include "testing/samplerdouble.h"

#include <QRandomGenerator>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

// The byte reader against the stream reader on the same bytes: where the
// byte reader takes a text it builds the same sample; elsewhere it gives up
// and leaves the text to the stream reader.

namespace {

using SamplerDouble::Host;
using SamplerDouble::Thread;

// The sample is present even when ok is false, and may then be empty or half filled, so ok has to
// be looked at before the sample is trusted as an expected value.
struct Read
{
    std::unique_ptr<Sample> sample;
    bool ok = false;
};

Read streamRead(const QByteArray &bytes)
{
    Read result;
    result.sample = std::make_unique<Sample>();
    QXmlStreamReader reader(bytes);
    // Without a root element the result goes back with ok still false and a newly made, empty
    // sample.
    if (!reader.readNextStartElement())
        return result;
    QString error;
    // The order matters: readXml has to run first, as the other tests ask where it left the
    // reader. It must stand on the end tag of the sample itself; stopping early or at an inner end
    // tag counts as a failure. Bytes after that tag are not looked at.
    result.ok = result.sample->readXml(reader, &error) && !reader.hasError()
        && reader.isEndElement() && reader.name() == QLatin1String("sample");
    return result;
}

// What the written text does not show.
QString hiddenState(const Sample &sample)
{
    // Gives one entry per thread and then the sample's metric names. Thread 7 with a null host and
    // metrics a and b becomes "7:nulla,b;", while the same thread with an empty host becomes
    // "7:a,b;". The word null is needed because QString compares a null and an empty string as
    // equal.
    QString text;
    for (const Sample::ThreadSample &thread : sample.threadSamples()) {
        text += QStringLiteral("%1:%2%3;")
                    .arg(thread.tid())
                    .arg(thread.context().host.isNull() ? QStringLiteral("null") : QString())
                    .arg(thread.metrics().keys().join(QLatin1Char(',')));
    }
    return text + sample.getMetricNames().join(QLatin1Char(','));
}

QString chain(int depth)
{
    // Nodes nested one inside the other, with only seven names, f0 to f6, used in turn. Depth is
    // the load here, not the number of names.
    QString text = QStringLiteral("<sample new=\"1\">");
    for (int i = 0; i < depth; ++i)
        text += QStringLiteral("<node function=\"f%1\" active_cores=\"1\">").arg(i % 7);
    for (int i = 0; i < depth; ++i)
        text += QStringLiteral("</node>");
    return text + QStringLiteral("</sample>");
}

// Siblings of distinct names, more than the reader keeps interned.
QString siblings(int count)
{
    // Every function name is new, while file names repeat after 500. With a count of 40,000 each
    // file name comes back 80 times, so new and known names are mixed in every stretch of the
    // text.
    QString text = QStringLiteral("<sample new=\"1\">");
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("<node function=\"f%1\" file=\"d%2.c\"/>").arg(i).arg(i % 500);
    return text + QStringLiteral("</sample>");
}

// A host's sample after the per-core merge, with metrics, line metrics,
// footprints, histograms, a GPU tree, unwind errors and live threads.
QByteArray generated(int seed, int threads, bool merged)
{
    // The fixed seed makes the text the same in every run, so a failing row can be repeated. The
    // generator is declared before the stack source, which is handed its address, and so outlives
    // it.
    QRandomGenerator random {quint32(seed)};
    SamplerDouble::StackSource stacks(20, 12, &random);
    QList<Thread> list;
    // The thread index spreads the cases: thread 0 is the main thread, every third one sleeps (t =
    // 2, 5, 8) and odd ones carry a footprint while even ones have zero. At least three threads
    // are needed to have a sleeping one.
    for (int t = 0; t < threads; ++t) {
        Thread thread;
        thread.tid = t + 1;
        thread.stack = stacks.next();
        thread.cpuTime = quint64(5 + t);
        thread.type = t == 0 ? Sample::MainThread : Sample::PThread;
        thread.sleeping = t % 3 == 2;
        thread.footprint = quint64(t % 2) * 0xbeefULL;
        thread.metrics.insert(QStringLiteral("cpu instructions"), 1000 + t);
        list.append(thread);
    }
    Host host;
    host.lcores = 8;
    auto sample = SamplerDouble::sample(host, list, 2.5, seed);
    sample->addLibunwindErrorCode(4);
    if (merged) {
        sample->approximateEnergyUsagePerThread(sample->backendOnly_sampledTids());
        sample->mergeThreadSamples(host.name, CompactSet<int>());
    }
    // Thirds give values with no short decimal form. Seed 1 yields 1/3, 2/3, 1, 4/3 and 5/3, so
    // fractions and a whole number are both written.
    for (int m = 0; m < 5; ++m)
        sample->setMetric(QStringLiteral("metric_%1").arg(m), SampleValue(double(seed + m) / 3));
    MetricHistogram::BinValue bin;
    bin.count = 3;
    bin.min = SampleValue(1.0);
    bin.max = SampleValue(2.0);
    // The histogram goes on metric_0, which the loop above has set, so this must stay after the
    // loop. One bin is filled and the other is left at its defaults.
    sample->metric(QStringLiteral("metric_0"))
        .setHistogram(MetricHistogram({bin, MetricHistogram::BinValue()}, SampleValue(0.5),
                                      SampleValue(4.0)));
    // A "<" may not stand bare in an XML attribute value, so a kernel name with angle brackets
    // makes the written text carry references as well.
    sample->gpuPsv()->addKernelHit(
        Position(QStringLiteral("kernel<float>"), QStringLiteral("k.cu"), 3, -1, 0));
    return sample->toString().toUtf8();
}

// The sample of the text written again as the profile writer writes it,
// indented by the given number of spaces (tabs when negative).
QByteArray indented(const QByteArray &text, int indent)
{
    // Whether the read succeeded is not checked here, so the text passed in must be one the stream
    // reader takes. The round trip is needed because the indentation comes from QXmlStreamWriter,
    // not from the text.
    Read read = streamRead(text);
    QByteArray out;
    QXmlStreamWriter writer(&out);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(indent);
    read.sample->writeXml(writer);
    return out;
}

// Runs of blanks of every length before start and end tags, spaces with a
// tab, a carriage return or a line feed at every place among them.
QByteArray blanksOfEveryLength()
{
    // The wrapping node puts all the runs between child nodes, where the reader meets them before
    // a start tag and, inside each child, before an end tag.
    QByteArray text = "<sample><node function=\"root\">";
    const char others[] = {'\t', '\r', '\n'};
    for (int length = 0; length < 40; ++length) {
        QByteArray blanks(length, ' ');
        // The place never reaches the length: half of it plus at most six fourteenths. For length
        // 20 it is 10 + 6 * 20 / 14 = 18, and others[20 % 3] puts a line feed there. Length 0 is
        // left out because an empty array has no byte to set.
        if (length > 0)
            blanks[length / 2 + (length % 7) * length / 14] = others[length % 3];
        // The line attribute holds the length, so a child that is lost or read twice shows in the
        // comparison. The run before the end tag is longer by length % 19, so the two runs of one
        // child mostly differ in length.
        text += blanks + "<node function=\"f\" line=\"" + QByteArray::number(length) + "\">"
            + blanks + QByteArray(length % 19, ' ') + "</node>";
    }
    return text + "\n</node></sample>";
}

// Values that hold a reference, a non-ASCII character or the other quote
// at every place of the first words of the value, and blanks of every
// length before tags.
QByteArray valuesAtEveryPlace()
{
    QByteArray text = "<sample>";
    const QByteArray odd[] = {"&amp;", "\xc3\xa9", "'", "&#60;"};
    for (const QByteArray &piece : odd) {
        for (int at = 0; at < 20; ++at) {
            // The blanks stand before the line break here, and every third break is a carriage
            // return with a line feed.
            text += QByteArray(at % 11, ' ') + (at % 3 == 0 ? "\r\n" : "\n");
            // The piece moves one byte to the right each round and sits one byte further on in
            // library than in function, so one tag tests two alignments. At 0 the file value is
            // empty.
            text += "<node function=\"" + QByteArray(at, 'f') + piece + QByteArray(9, 'g')
                + "\" file=\"" + QByteArray(at, 'd') + "\" library=\"" + QByteArray(at + 1, 'l')
                + piece + "\"/>";
        }
    }
    return text + "\t\t</sample>";
}

// Long values, in either quote, with a byte that makes them other than
// their text at every place of their first three blocks of sixteen, and
// none: references, non-ASCII characters, markup the value may hold, the
// other quote.
QByteArray longValuesAtEveryPlace()
{
    QByteArray text = "<sample><node function=\"root\">";
    const QByteArray odd[] = {"&amp;", "\xc3\xa9", "'", "\"", "&#60;", ">", "\xe2\x82\xac"};
    for (const QByteArray &piece : odd) {
        // The round with -1 leaves the value as 52 plain bytes, the case with nothing odd in it.
        for (int at = -1; at < 48; ++at) {
            QByteArray value(52, 'v');
            if (at >= 0)
                value.replace(at, 1, piece);
            // A double quote can only stand bare in a value that is held in single quotes, so that
            // piece switches the quote; all others, the single quote among them, go in double
            // quotes.
            const char quote = piece == "\"" ? '\'' : '"';
            // Neither cut may split the piece. left(at + 20) keeps at least 20 bytes from its
            // start, and the longest piece has five. mid(at / 2) starts at or before the piece and
            // moves it: at 30 the library value starts at byte 15, so its piece is at place 15.
            // For -1 the division gives 0 and the whole value is kept.
            text += QByteArray("<node function=") + quote + value + quote + " file=" + quote + "/"
                + value.left(at + 20) + quote + " library=" + quote + value.mid(at / 2) + quote
                + "/>";
        }
    }
    return text + "</node></sample>";
}

// A node with many attributes of one name length: distinct names that
// look alike to a quick test of repeats.
QByteArray manyAlikeNames()
{
    // The names run from ac_m10 to ac_m69, all six bytes long and with the same first four. A row
    // of givesUp_data replaces the last one by its text, so a change to the count or the start
    // number has to be made there too.
    QByteArray text = "<sample><node function=\"f\"";
    for (int i = 0; i < 60; ++i)
        text += " ac_m" + QByteArray::number(10 + i) + "=\"" + QByteArray::number(i) + "\"";
    return text + "/></sample>";
}

// Names of every length up to 24, each one byte apart from the others of
// its length at every place, twice over, as functions, files and metrics.
QByteArray namesOneByteApart()
{
    QByteArray text = "<sample><node function=\"root\">";
    // The first round brings each name in new, the second meets it again, when it must give the
    // same text as before and not that of a neighbour. One round has 325 names, size + 1 for each
    // size from 0 to 24.
    for (int round = 0; round < 2; ++round) {
        for (int size = 0; size <= 24; ++size) {
            // Place -1 is the name with no b in it. Size 3 gives aaa, baa, aba and aab. Size 0
            // gives one empty function name, with the file "/" and the metric attribute ac_m.
            for (int place = -1; place < size; ++place) {
                QByteArray name(size, 'a');
                if (place >= 0)
                    name[place] = 'b';
                text += "<node function=\"" + name + "\" file=\"/" + name + "\" ac_m" + name
                    + "=\"1\"/>";
            }
        }
    }
    return text + "</node></sample>";
}

} // namespace

// Qt Test finds the private slots by name: a slot ending in _data runs first and fills the table,
// then the slot without the ending runs once for each row. Renaming one of a pair without the
// other breaks the link.
class TestSampleByteReader : public QObject
{
    Q_OBJECT

private slots:
    void sameSample_data();
    void sameSample();
    void givesUp_data();
    void givesUp();
    void readsOneOfMany();
};

// A row is only a text; no expected result is written down. It must be one that the stream reader
// takes, since sameSample checks that first, and it must end with the root's closing tag, since
// the byte reader has to stop at the very end.
void TestSampleByteReader::sameSample_data()
{
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("golden: a bit of everything") << QByteArray(
        "<sample new=\"1\" num_hosts=\"0\" ignore_sample=\"false\"><gpu-profile "
        "process-hits=\"1\" kernel-hits=\"1\"><node function=\"k\" process-hits=\"1\" "
        "kernel-hits=\"1\" special=\"cuda\"/></gpu-profile><live_threads><![CDATA[7]]>"
        "</live_threads><unw_err code=\"3\" count=\"1\"/><metric name=\"cpu\" num=\"1\" "
        "min=\"5\" max=\"5\" minRank=\"-1\" maxRank=\"-1\" sum=\"5\" exact=\"yes\" "
        "mean=\"5\" var=\"0\" M2=\"0\"/><thread type=\"main\" tid=\"7\" host=\"node1\" "
        "pid=\"100\" rank=\"0\" lcores=\"4\" rcores=\"2\" cputime=\"30\" sleep=\"no\" "
        "footprint=\"99\"><node function=\"main\" file=\"a.c\" line=\"3\"><node "
        "function=\"MPI_Recv\" library=\"libmpi.so\"/></node><metric "
        "name=\"instructions\" num=\"1\" min=\"12\" max=\"12\" minRank=\"-1\" "
        "maxRank=\"-1\" sum=\"12\" exact=\"yes\" mean=\"12\" var=\"0\" M2=\"0\"/>"
        "</thread></sample>");
    // The hash "zz" is not a hexadecimal number, and the second footprint has an end tag of its
    // own where the first closes itself. The last metric leaves out the rank and exact attributes,
    // so the defaults must agree as well.
    QTest::newRow("golden: footprints, old counts, memory transfers") << QByteArray(
        "<sample new=\"0\" num_hosts=\"2\" ignore_sample=\"true\" active_cores=\"3\">"
        "<node function=\"main\" file=\"a.c\" line=\"3\" special=\"main\" "
        "library=\"app\" active_cores=\"2\" sleeping_main_threads=\"1\" ac_cpu=\"5\" "
        "mt_rapl_power=\"1.5\"><footprint hash=\"beef\" sleeping_main_threads=\"1\"/>"
        "<footprint hash=\"zz\" active_cores=\"4\"></footprint>"
        "<node function=\"MPI_Recv\" library=\"libmpi.so\" processes=\"0-3=1\"/></node>"
        "<gpu_mem_psv><node function=\"copy\"><metric name=\"bytes\" num=\"2\" min=\"1\" "
        "max=\"9\" minRank=\"0\" maxRank=\"1\" sum=\"10\" exact=\"yes\" mean=\"5\" "
        "var=\"16\" M2=\"32\"/></node></gpu_mem_psv><metric name=\"a b\" num=\"1\" "
        "min=\"1.5\" max=\"1.5\" sum=\"1.5\" mean=\"1.5\"/></sample>");
    // The first cputime of thread 4 is the largest unsigned 64-bit number and the second is one
    // more, which no longer fits. The tid appears twice, once with no host and once with an empty
    // one, a difference that only hiddenState can show.
    QTest::newRow("golden: thread kinds, huge cpu time, repeated tid") << QByteArray(
        "<sample new=\"1\"><thread type=\"openmp\" tid=\"3\" host=\"h\" pid=\"9\" "
        "rank=\"1\" lcores=\"2\" rcores=\"1\" cputime=\"10\" sleep=\"yes\" "
        "footprint=\"5\"><node function=\"gomp_thread_start\"><node function=\"work\" "
        "file=\"w.c\" line=\"7\"/></node></thread><thread type=\"other\" tid=\"4\" "
        "lcores=\"2\" cputime=\"18446744073709551615\"><node function=\"x\"/></thread>"
        "<thread tid=\"4\" host=\"\" cputime=\"18446744073709551616\"/>"
        "<unw_err code=\"7\" count=\"2\"/></sample>");
    QTest::newRow("generated: thread backtraces") << generated(1, 6, false);
    // Sixteen threads on a host of eight logical cores, then merged, in contrast to the row
    // before, which keeps its six threads apart.
    QTest::newRow("generated: per-core data") << generated(2, 16, true);
    QTest::newRow("empty sample") << QByteArray("<sample/>");
    // A line feed, tab or carriage return written as a reference stays in the value as it is.
    // &#x1F600; lies above 0xFFFF, so it takes two UTF-16 units in the QString.
    QTest::newRow("entities and character references") << QByteArray(
        "<sample new='1'><node function=\"operator&lt;&lt;&amp;&quot;&apos;&gt;\" "
        "file=\"a&#10;b&#9;c&#13;d\" library=\"&#x41;&#65;&#x1F600;&#xe9;\"/></sample>");
    QTest::newRow("single quotes and blanks")
        << QByteArray("\n <sample\tnew = '1'  num_hosts\n=\"3\" >\r\n  <node function='a\"b' "
                      "line = '12' >\n\t<node function=\"c\"></node >\n</node>\n<unw_err code='1' "
                      "count='5'>  </unw_err>\n</sample >");
    QTest::newRow("non-ASCII values") << QByteArray(
        "<sample><node function=\"caf\xc3\xa9_\xe5\x90\x8d_\xf0\x9f\x98\x80\" "
        "library=\"lib\xc3\xbc.so\"/><thread tid=\"1\" host=\"h\xc3\xb6st\"/></sample>");
    // Most of these sit at or just past a limit: 2147483648 is one more than a signed 32-bit
    // number holds, 4294967296 one more than an unsigned one, and ffffffffffffffff fills all 64
    // bits of the hash.
    QTest::newRow("huge and odd numbers") << QByteArray(
        "<sample new=\"99999999999\" num_hosts=\"-4\"><node function=\"f\" "
        "active_cores=\"18446744073709551615\" sleeping_cores=\"18446744073709551616\" "
        "line=\"x\" address=\"123456789012345678901\"><footprint "
        "hash=\"ffffffffffffffff\" active_cores=\"1\"/></node><thread tid=\"-1\" "
        "lcores=\"4294967296\" rcores=\"-1\"/><unw_err code=\"2147483648\" "
        "count=\"-7\"/></sample>");
    // A number may hold references, so its raw bytes are not always its digits: "&#49;2" is 12 and
    // "1&#48;" is 10. Signs, leading blanks and leading zeros must come out as they do in the
    // stream reader.
    QTest::newRow("numbers written otherwise")
        << QByteArray("<sample><node function=\"f\" line=\"&#49;2\" active_cores=\"0012\" "
                      "sleeping_cores=\"+3\" active_main_threads=\" 4\" "
                      "sleeping_main_threads=\"1&#48;\"><node function=\"&#102;\" "
                      "line=\"-12\" address=\"\"/><node function=\"f\" line=\"1234567890\" "
                      "active_cores=\"-1\"/><node line=\"-\" address=\"-5\"/><node "
                      "line=\"-2147483648\" address=\"00000000000000000001\"/></node></sample>");
    QTest::newRow("node attributes of every kind")
        << QByteArray("<sample><node function=\"f\" file=\"\" line=\"\" address=\"12\" "
                      "merge_ignores_address=\"no\" special=\"bogus\" library=\"\" ac_x=\"1.5\" "
                      "mt_x=\"2\" ac_y=\"3\" sleeping_cores=\"2\"><node special=\"omp\" "
                      "address=\"x\" library=\"l\" mt_z=\"1\"/><node function=\"f\" ac_=\"1\" "
                      "ac_q=\"4\"/><node function=\"f\" library=\"l\" special=\"overhead\"/>"
                      "</node></sample>");
    // Text and CDATA in one element belong together: the first element reads as "1,2,3,4, 5". The
    // empty one and the third, which is "9" written as a reference, show what becomes of repeated
    // elements.
    QTest::newRow("live threads as text and CDATA")
        << QByteArray("<sample><live_threads>1,2,<![CDATA[3,4]]>, 5</live_threads>"
                      "<live_threads/><live_threads>&#57;</live_threads></sample>");
    QTest::newRow("metric attributes written otherwise")
        << QByteArray("<sample><metric name=\"a b&amp;c\" num=\"+3\" min=\"1.5\" max=\"&#50;\" "
                      "minRank=\"+2\" maxRank=\"-0\" sum=\"-7\" exact=\"yes\" mean=\"x\" "
                      "var=\"1e3\" M2=\"\"/><metric name=\"n\" num=\" 4\" minRank=\"0012\" "
                      "maxRank=\"99999999999\" exact=\"Yes\"/><metric name=\"z\" num=\"0\" "
                      "min=\"5\"/><metric name=\"e\" num=\"00000000000000000000001\" "
                      "maxRank=\"-2147483648\" max=\"123456789012345678901\"/><metric "
                      "num=\"1\"/><metric name=\"\" num=\"18446744073709551616\"/><thread "
                      "tid=\"1\"><metric name=\"t m\" num=\"2\" min=\"1\" max=\"3\"/></thread>"
                      "</sample>");
    // Here an unknown element is no reason to give up, unlike one directly in a sample or in a
    // node. Both readers must pass over it with its own child and still find the end of the
    // metric.
    QTest::newRow("metric with a child it skips")
        << QByteArray("<sample><metric name=\"m\" num=\"1\" min=\"1\" max=\"1\" sum=\"1\" "
                      "mean=\"1\"><extra><deeper/></extra></metric></sample>");
    // The digits grow past what fits: 1234567890123456789 still fits a signed 64-bit number,
    // 18446744073709551615 only an unsigned one, and 99999999999999999999 neither. mt_c is the
    // lowest signed value, whose positive counterpart does not fit.
    QTest::newRow("line metric values of every form") << QByteArray(
        "<sample><node function=\"f\" line=\"3\" ac_a=\"-0\" ac_b=\"123456789012345678\" "
        "ac_c=\"1234567890123456789\" ac_d=\"99999999999999999999\" ac_e=\"007\" "
        "ac_f=\"+5\" ac_g=\"-\" ac_h=\"\" ac_i=\"1e3\" ac_j=\"nan\" ac_k=\"-9\" "
        "ac_l=\"-123456789012345678\" ac_m=\"-1234567890123456789\" ac_n=\"18446744073709551615\" "
        "mt_a=\"0\" mt_b=\"2.5\" mt_c=\"-9223372036854775808\" mt_d=\"&#52;2\" mt_e=\" 1\"/>"
        "</sample>");
    // Child nodes: most are read by the writer's spelling, the rest by the
    // general path; both must build what the stream reader builds.
    const auto inRoot = [](const char *children) {
        // The children are added as a C string, so they must not hold a zero byte; the text would
        // end there.
        return QByteArray("<sample><node function=\"root\" line=\"1\">") + children
            + "</node></sample>";
    };
    QTest::newRow("child nodes in the writer's order") << inRoot(
        "<node function=\"f\" file=\"/src/a.c\" line=\"12\" address=\"4096\" "
        "merge_ignores_address=\"no\" special=\"omp\" library=\"libc.so\" active_cores=\"3\" "
        "sleeping_cores=\"1\" active_main_threads=\"2\" sleeping_main_threads=\"4\" "
        "ac_cpu_instructions=\"123\" ac_cycles=\"7\" mt_cpu_instructions=\"-5\">"
        "<node function=\"g\" file=\"/src/a.c\" line=\"13\" library=\"libc.so\" "
        "active_cores=\"3\" ac_cpu_instructions=\"9\"/><node function=\"h\" file=\"/src/b.c\" "
        "line=\"2\" library=\"libm.so\" mt_cpu_instructions=\"1\"></node></node>");
    QTest::newRow("child attributes out of order") << inRoot(
        "<node line=\"12\" function=\"f\" file=\"/src/a.c\"/><node library=\"l\" "
        "function=\"f\"/><node active_cores=\"1\" special=\"omp\"/><node ac_x=\"1\" "
        "function=\"f\"/><node sleeping_main_threads=\"1\" active_cores=\"2\"/><node "
        "mt_x=\"2\" ac_x=\"3\" mt_y=\"4\"/><node merge_ignores_address=\"no\" "
        "address=\"5\"/>");
    QTest::newRow("child attributes missing")
        << inRoot("<node/><node></node><node ac_x=\"1\"/><node address=\"7\"/><node "
                  "file=\"f\"/><node sleeping_cores=\"6\"/><node function=\"\" file=\"\" "
                  "line=\"\" library=\"\" special=\"\" address=\"\"/>");
    // An unknown attribute, or a line metric placed too early, stands before ones that still
    // count. In the first child line="2" follows the unknown name and must not be lost with it.
    QTest::newRow("child attributes extra")
        << inRoot("<node function=\"f\" extra=\"1\" line=\"2\"/><node function=\"f\" ac_=\"1\" "
                  "ac_x=\"2\"/><node function=\"f\" mt_=\"3\"/><node function=\"f\" "
                  "processes=\"3\" line=\"4\"/><node function=\"f\" ab_x=\"1\"/><node "
                  "function=\"f\" ac_x=\"1\" line=\"2\"/>");
    // All of this is valid XML that means the same as the plain spelling. In the last child the
    // ">" and the single quotes are part of the values, so neither may end the tag or the value.
    QTest::newRow("child attributes in odd spelling") << inRoot(
        "<node function='f' line='2'/><node function=\"f\"  line=\"2\"/><node "
        "function=\"f\" /><node function=\"f\"\n line=\"3\"/><node function = \"f\"/><node "
        "function=\"a&amp;b\" line=\"&#51;\"/><node function=\"f\" "
        "file=\"caf\xc3\xa9.c\"/><node function=\"f\"\t/><node function=\"f\" >"
        "<node function=\"g\" ac_x=\"&#49;\"/></node ><node function=\"f\" "
        "library=\"l&lt;\"/><node function=\"a>b\" file=\"'q'\"/>");
    // 9999999999999999999 has 19 digits and fits an unsigned 64-bit number but not a signed one,
    // so counting digits alone does not settle which values fit.
    QTest::newRow("child values the writer does not write") << inRoot(
        "<node function=\"f\" line=\"x\" address=\"\"/><node line=\"-3\" address=\"+1\"/>"
        "<node line=\"12345678901\" address=\"99999999999999999999\"/><node special=\"bogus\" "
        "merge_ignores_address=\"yes\"/><node merge_ignores_address=\"No\"/><node "
        "active_cores=\"18446744073709551615\" sleeping_cores=\"18446744073709551616\" "
        "active_main_threads=\"-1\" sleeping_main_threads=\"0012\"/><node ac_a=\"2.5\" "
        "ac_b=\"-9223372036854775808\" ac_c=\"1234567890123456789\" ac_d=\"\" mt_e=\"nan\" "
        "mt_f=\"-0\"/><node line=\"0\" function=\"f\"/><node line=\"1234567890\" "
        "address=\"9999999999999999999\" active_cores=\"1234567890123456789\" "
        "ac_y=\"123456789012345678\" mt_y=\"0000000000000000001\"/><node function=\"12\" "
        "file=\"34\" library=\"5\" line=\"999999999\"/>");
    QTest::newRow("child line metrics alike") << inRoot(
        "<node ac_x=\"1\" mt_x=\"2\"/><node ac_a=\"1\" ac_b=\"2\" ac_c=\"3\" ac_d=\"4\" "
        "mt_a=\"5\" mt_b=\"6\" mt_c=\"7\" mt_d=\"8\" ac_e=\"9\" mt_e=\"10\"/><node "
        "ac_x=\"1\" ac_xy=\"2\" ac_y=\"3\"/>");
    // Numbers of every length, read a word at once or byte by byte, with
    // what follows them inside and outside the word.
    QTest::newRow("child numbers of every length") << inRoot(
        "<node line=\"1\" active_cores=\"12\" sleeping_cores=\"123\" "
        "active_main_threads=\"1234\" sleeping_main_threads=\"12345\" ac_a=\"123456\" "
        "ac_b=\"1234567\" ac_c=\"12345678\" ac_d=\"123456789\" mt_a=\"9876543\" "
        "mt_b=\"0000009\" mt_c=\"09\" mt_d=\"7x\"/><node line=\"98765\" "
        "active_cores=\"99999999\" sleeping_cores=\"4294967296\" ac_a=\"1234567890123456789\" "
        "ac_b=\"12345678901234567890\" ac_c=\"5 \" ac_d=\"65\" mt_a=\"8\"/>"
        "<node line=\"7654321\" address=\"1\" ac_a=\"9\"/>");
    // A line metric named as the one before takes that name's text, but
    // only while no other name read in the same tag has taken its place.
    QTest::newRow("child line metric names like the one before") << inRoot(
        "<node ac_x=\"1\"/><node ac_y=\"2\" mt_x=\"3\"/><node mt_x=\"1\" ac_x=\"2\"/>"
        "<node ac_xy=\"1\" mt_x=\"2\"/><node function=\"f\" line=\"2\" ac_x=\"1\" "
        "mt_y=\"2\" ac_y=\"3\"/><node ac_x=\"4\" ac_y=\"5\" mt_z=\"6\" mt_x=\"7\"/>");
    // The file and library of the node before, met again, are taken
    // without a scan; values that only begin alike are not.
    QTest::newRow("child files and libraries like the one before") << inRoot(
        "<node function=\"f\" file=\"/a.c\" library=\"l\"/><node function=\"g\" "
        "file=\"/a.c\" library=\"l\"/><node function=\"g\" file=\"/a.cc\" "
        "library=\"lm\"/><node function=\"g\" file=\"/a.c\" library=\"l\"/><node "
        "function=\"g\" file=\"\" library=\"\"/><node file=\"/a.c\" line=\"2\"/><node "
        "file='a\" ac_x=\"' library='l\" mt_y=\"'/><node file=\"a\" ac_x=\"\" library=\"l\" "
        "mt_y=\"\"/><node file=\"/x&amp;y.c\" library=\"l&lt;\"/><node file=\"/x&amp;y.c\" "
        "library=\"l&lt;\"/><node file=\"/x&amp;y.c\" library=\"l&lt;\" line=\"1\"/><node "
        "ac_x=\"1\" file=\"/x&amp;y.c\"/><node line=\"3\" file=\"/x&amp;y.c\"/>");
    QTest::newRow("references and characters at every place") << valuesAtEveryPlace();
    QTest::newRow("long values, odd bytes at every place") << longValuesAtEveryPlace();
    QTest::newRow("blanks of every length") << blanksOfEveryLength();
    QTest::newRow("many names alike") << manyAlikeNames();
    QTest::newRow("names one byte apart") << namesOneByteApart();
    // After the first character an XML name may hold digits, hyphens, dots and underscores. Three
    // of the names are longer than sixteen bytes, so these characters also turn up late in a name.
    QTest::newRow("names of every name character") << QByteArray(
        "<sample><node function=\"f\" line=\"2\" ac_L1-Cache.misses_2=\"5\" "
        "ac_abcdefgh_ijklmnop_Q=\"1\" mt_x.y-z0123456789abcdefg=\"2\" "
        "mt_abcdefghijklmnopqrstuvwxyz_=\"3\"/></sample>");
    QTest::newRow("generated, indented by spaces") << indented(generated(6, 12, true), 4);
    QTest::newRow("generated, indented by tabs") << indented(generated(7, 12, false), -1);
    // With four spaces a level the blanks before the innermost nodes grow to about 1,200, far
    // longer than the runs of the row for every length.
    QTest::newRow("deep chain, indented") << indented(chain(300).toUtf8(), 4);
    // A reader that called itself for each level would need 100,000 nested calls here.
    QTest::newRow("100,000-deep chain") << chain(100000).toUtf8();
    QTest::newRow("40,000 distinct names") << siblings(40000).toUtf8();
}

void TestSampleByteReader::sameSample()
{
    QFETCH(QByteArray, text);
    const Read stream = streamRead(text);
    // A failure at this point means the row itself is wrong for this test, not the byte reader.
    QVERIFY(stream.ok);
    SampleByteReader reader;
    // Starting from null, the position can only pass the check below if read has set it.
    const char *next = nullptr;
    auto fast = reader.read(text.constData(), text.constData() + text.size(), &next);
    QVERIFY(fast);
    QCOMPARE(next, text.constData() + text.size());
    QCOMPARE(fast->toString(), stream.sample->toString());
    // toString shows only what is written out, so the thread hosts and metric names are compared
    // apart from it.
    QCOMPARE(hiddenState(*fast), hiddenState(*stream.sample));
    QCOMPARE(fast->isRepeat(), stream.sample->isRepeat());
}

// Two sorts of text are mixed here: valid XML that the byte reader leaves to the stream reader,
// such as a comment or an unknown element, and text that is broken XML. The test treats both alike
// and does not run the stream reader on them.
void TestSampleByteReader::givesUp_data()
{
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("comment") << QByteArray("<sample><!-- x --><node function=\"f\"/></sample>");
    QTest::newRow("CDATA in a node")
        << QByteArray("<sample><node function=\"f\"><![CDATA[x]]></node></sample>");
    QTest::newRow("processing instruction") << QByteArray("<sample><?pi x?></sample>");
    QTest::newRow("unknown entity") << QByteArray("<sample><node function=\"&nbsp;\"/></sample>");
    QTest::newRow("reference without semicolon")
        << QByteArray("<sample><node function=\"a&amp\"/></sample>");
    // XML allows no character with the number 0, not even as a reference.
    QTest::newRow("reference to no character")
        << QByteArray("<sample><node function=\"&#0;\"/></sample>");
    QTest::newRow("unknown element, skipped with a warning")
        << QByteArray("<sample><extra/><node function=\"f\"/></sample>");
    QTest::newRow("unknown child of a node")
        << QByteArray("<sample><node function=\"f\"><extra/></node></sample>");
    QTest::newRow("text between elements")
        << QByteArray("<sample>text<node function=\"f\"/></sample>");
    // XML turns a bare tab in an attribute value into a space, so the value is not what its bytes
    // say. Written as &#9; the tab is kept, and sameSample has a row for that.
    QTest::newRow("tab in an attribute value")
        << QByteArray("<sample><node function=\"a\tb\"/></sample>");
    QTest::newRow("prefixed name") << QByteArray("<sample><a:node function=\"f\"/></sample>");
    QTest::newRow("namespace declaration")
        << QByteArray("<sample xmlns=\"urn:x\"><node function=\"f\"/></sample>");
    // The literal is split because a hexadecimal escape takes in every hexadecimal digit that
    // follows; joined up, the d and e of "de" would become part of it.
    QTest::newRow("non-ASCII element name") << QByteArray("<sample><n\xc3\xb6" "de/></sample>");
    // The byte c3 opens a two-byte sequence, but 28 is an opening parenthesis and cannot continue
    // it.
    QTest::newRow("bad UTF-8") << QByteArray("<sample><node function=\"\xc3\x28\"/></sample>");
    // These three bytes would decode to U+D800, half of a surrogate pair, which UTF-8 does not
    // allow.
    QTest::newRow("encoded surrogate")
        << QByteArray("<sample><node function=\"\xed\xa0\x80\"/></sample>");
    QTest::newRow("repeated attribute")
        << QByteArray("<sample><node function=\"a\" function=\"b\"/></sample>");
    // Replacing the last of the 60 names makes it a repeat of the third, with 57 names of the same
    // length and beginning in between.
    QTest::newRow("repeated attribute among many alike") << QByteArray(
        manyAlikeNames().replace("ac_m69=", "ac_m12="));
    // file and line are both four letters long and end alike, so length is not enough to tell a
    // repeat from a new name.
    QTest::newRow("repeated attribute of one length")
        << QByteArray("<sample><node file=\"a\" line=\"1\" file=\"b\"/></sample>");
    QTest::newRow("repeated attribute in a child") << QByteArray(
        "<sample><node function=\"r\"><node function=\"a\" line=\"1\" "
        "function=\"b\"/></node></sample>");
    QTest::newRow("repeated attribute out of order in a child") << QByteArray(
        "<sample><node function=\"r\"><node line=\"1\" file=\"a\" line=\"2\"/></node></sample>");
    // A value equal to that of the node before is still an attribute that has been seen, so the
    // second file in the same tag must count as a repeat.
    QTest::newRow("repeated file like the one before in a child") << QByteArray(
        "<sample><node><node file=\"/a.c\"/><node file=\"/a.c\" file=\"/a.c\"/></node>"
        "</sample>");
    QTest::newRow("repeated line metric in a child") << QByteArray(
        "<sample><node function=\"r\"><node function=\"a\" ac_x=\"1\" mt_x=\"1\" "
        "ac_x=\"2\"/></node></sample>");
    // Nine different names come before the repeat of the first, so a check that remembers only a
    // few of the latest names would miss it.
    QTest::newRow("repeated line metric among many in a child") << QByteArray(
        "<sample><node function=\"r\"><node ac_a=\"1\" ac_b=\"1\" ac_c=\"1\" ac_d=\"1\" "
        "ac_e=\"1\" ac_f=\"1\" ac_g=\"1\" ac_h=\"1\" ac_i=\"1\" ac_a=\"2\"/></node></sample>");
    QTest::newRow("attributes run together in a child") << QByteArray(
        "<sample><node function=\"r\"><node function=\"a\"line=\"3\"/></node></sample>");
    QTest::newRow("unknown entity in a child") << QByteArray(
        "<sample><node function=\"r\"><node function=\"f\" file=\"&nbsp;\"/></node></sample>");
    // This row and the next two end the bytes inside a value, after a closing quote and between
    // the slash and the ">". Each time the next thing the reader needs lies past the end it was
    // given.
    QTest::newRow("child tag cut in a value") << QByteArray(
        "<sample><node function=\"r\"><node function=\"f\" line=\"1");
    QTest::newRow("child tag cut after its attributes") << QByteArray(
        "<sample><node function=\"r\"><node function=\"f\" line=\"1\"");
    QTest::newRow("child tag cut after its slash") << QByteArray(
        "<sample><node function=\"r\"><node function=\"f\"/");
    // XML 1.0 permits the delete character in a value, yet the byte reader leaves it to the stream
    // reader. It stands at place 17, behind a full block of sixteen plain bytes.
    QTest::newRow("delete character deep in a value")
        << QByteArray("<sample><node function=\"abcdefghijklmnopq\x7fr\"/></sample>");
    QTest::newRow("control character deep in a value")
        << QByteArray("<sample><node file=\"abcdefghijk\x01lmnopqrstu\"/></sample>");
    QTest::newRow("value cut after many words")
        << QByteArray("<sample><node function=\"abcdefghijklmnopqrstuvwxyz0123456789");
    // The backquote is byte 60 in hexadecimal, right between the underscore and the letter a, so a
    // loose range test for name characters would let it in.
    QTest::newRow("backquote in a long name")
        << QByteArray("<sample><node function=\"f\" ac_abcdefgh`ij=\"1\"/></sample>");
    QTest::newRow("non-ASCII in a long name")
        << QByteArray("<sample><node function=\"f\" ac_abcdefg\xc3\xa9=\"1\"/></sample>");
    QTest::newRow("attributes run together")
        << QByteArray("<sample><node function=\"a\"line=\"3\"/></sample>");
    QTest::newRow("value without quotes") << QByteArray("<sample><node line=3/></sample>");
    QTest::newRow("mismatched end tag") << QByteArray("<sample><node></nodes></sample>");
    QTest::newRow("cut mid-element")
        << QByteArray("<sample><thread tid=\"1\"><node function=\"f\">");
    QTest::newRow("cut in a tag") << QByteArray("<sample><node function=\"f");
    // The name only begins with "sample"; the whole name has to match.
    QTest::newRow("another root") << QByteArray("<samples/>");
    QTest::newRow("broken metric")
        << QByteArray("<sample><metric name=\"m\" num=\"1\"><x></metric></sample>");
    QTest::newRow("broken GPU tree")
        << QByteArray("<sample><gpu-profile><node></gpu-profile></sample>");
    QTest::newRow("element in live threads")
        << QByteArray("<sample><live_threads>1<x/></live_threads></sample>");
    // XML reads a carriage return with a line feed as a single line feed, so the text of the
    // element would differ from its bytes.
    QTest::newRow("carriage return in live threads")
        << QByteArray("<sample><live_threads>1\r\n2</live_threads></sample>");
    QTest::newRow("child of a footprint")
        << QByteArray("<sample><node><footprint hash=\"1\"><x/></footprint></node></sample>");
    // At every place of the first blocks of a long value, in a child and
    // at the top, in either quote.
    const QByteArray refused[] = {"\x7f", "\x01", "\x1f", "\xff", "\xc3", "<"};
    for (const QByteArray &piece : refused) {
        // The piece replaces one byte of 44, so the length stays the same and at least four plain
        // bytes follow it. After c3 comes a v, which cannot continue the sequence. Six pieces at
        // 40 places in two forms make 480 rows.
        for (int at = 0; at < 40; ++at) {
            QByteArray value(44, 'v');
            value.replace(at, 1, piece);
            // Plain char may be signed, and then ff would be a negative number and print with more
            // digits. The cast gives names such as "byte ff at 12", which differ for every piece
            // and place.
            const QByteArray name = "byte " + QByteArray::number(uchar(piece.at(0)), 16) + " at "
                + QByteArray::number(at);
            QTest::newRow((name + " in a child").constData())
                << "<sample><node function=\"r\"><node function=\"" + value
                    + "\" line=\"1\"/></node></sample>";
            QTest::newRow((name + " in single quotes").constData())
                << "<sample><node file='" + value + "'/></sample>";
        }
    }
}

void TestSampleByteReader::givesUp()
{
    QFETCH(QByteArray, text);
    SampleByteReader reader;
    // Set to the start of the text beforehand, so the check after the failed read shows that the
    // position was not moved, and a caller can hand the same bytes to the stream reader.
    const char *next = text.constData();
    QVERIFY(!reader.read(text.constData(), text.constData() + text.size(), &next));
    QCOMPARE(next, text.constData());
    // The reader is fit for the next sample after giving up.
    const QByteArray good = generated(3, 4, true);
    // The same reader object is used on purpose: names, open nodes or marks kept from the text it
    // gave up on must not leak into this sample. The position argument is left out, as it is
    // optional.
    auto sample = reader.read(good.constData(), good.constData() + good.size());
    QVERIFY(sample);
    QCOMPARE(sample->toString(), streamRead(good).sample->toString());
}

void TestSampleByteReader::readsOneOfMany()
{
    const QByteArray first = generated(4, 5, true);
    const QByteArray second = generated(5, 3, false);
    // The blanks test that a read may begin before the root, and the tail that it ends right
    // behind its own sample without minding what follows.
    const QByteArray text = first + "\n  " + second + "<tail/>";
    SampleByteReader reader;
    const char *p = text.constData();
    const char *const end = p + text.size();
    // The start is passed by value and the same variable by address, so each read moves p on to
    // where the next one begins.
    auto one = reader.read(p, end, &p);
    // If the first read fails, p has not been moved on past a sample, so the second is not tried
    // and the check below reports the failure.
    auto two = one ? reader.read(p, end, &p) : nullptr;
    QVERIFY(one && two);
    // Exactly the tail must be left: a byte more or less means the second read stopped in the
    // wrong place.
    QCOMPARE(QByteArray(p, int(end - p)), QByteArray("<tail/>"));
    QCOMPARE(one->toString(), streamRead(first).sample->toString());
    QCOMPARE(two->toString(), streamRead(second).sample->toString());
}

// This main sets up a QCoreApplication only, so the test needs no display. The moc include after
// it has to stay, because the class with Q_OBJECT is defined in this source file and its
// meta-object code is compiled along with it.
QTEST_GUILESS_MAIN(TestSampleByteReader)
#include "tst_samplebytereader.moc"
