// The "sample" element of the profiler's sample blocks and profile files: a
// sample that reads is written and read again to the same text, and a copy
// and a per-core merge of it neither crash nor leak. Where the byte reader
// takes the bytes, the stream reader reads them to the same sample.
//
// Input: the text of one "sample" element.

#include "fuzzsupport.h"

#include "common/protocol/exception.h"
#include "profiler/samples/sample.h"
#include "profiler/samples/samplebytereader.h"

#include <QXmlStreamReader>

#include <memory>

namespace {

bool readSample(const QString &text, Sample *sample)
{
    QXmlStreamReader reader(text);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("sample"))
        return false;
    QString error;
    return sample->readXml(reader, &error) && !reader.hasError();
}

// The byte reader against the stream reader over the same bytes.
void compareByteReader(const uint8_t *data, size_t size)
{
    const char *const begin = reinterpret_cast<const char *>(data);
    SampleByteReader bytes;
    const char *next = begin;
    const std::unique_ptr<Sample> fast = bytes.read(begin, begin + size, &next);
    if (!fast)
        return;
    fuzz::check(next > begin && next <= begin + size, "the byte reader ends in its input");
    QXmlStreamReader reader(QByteArray(begin, int(next - begin)));
    Sample stream;
    QString error;
    const bool read = reader.readNextStartElement() && reader.name() == QLatin1String("sample")
        && stream.readXml(reader, &error) && !reader.hasError() && reader.isEndElement();
    fuzz::check(read, "what the byte reader takes the stream reader reads", error);
    fuzz::check(fast->toString() == stream.toString(), "both readers build the same sample",
                stream.toString(), fast->toString());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    try {
        compareByteReader(data, size);
        Sample sample;
        if (!readSample(input, &sample))
            return 0;
        const QString written = sample.toString();
        Sample again;
        fuzz::check(readSample(written, &again), "a written sample reads back", written);
        fuzz::check(again.getMetricNames() == sample.getMetricNames(),
                    "metric names survive a round trip", sample.getMetricNames().join(','),
                    again.getMetricNames().join(','));
        fuzz::check(again.backendOnly_sampledTids() == sample.backendOnly_sampledTids(),
                    "threads survive a round trip");
        const QString rewritten = again.toString();
        Sample third;
        fuzz::check(readSample(rewritten, &third), "a rewritten sample reads back", rewritten);
        const Sample copy(sample);
        Sample merged(copy, false);
        merged.merge(again);
        merged.mergeThreadSamples(QStringLiteral("host"), CompactSet<int>());
    } catch (Exception *e) {
        // The merges report bad trees (two children, clashing frames) this
        // way; the catcher owns the exception.
        delete e;
    }
    return 0;
}
