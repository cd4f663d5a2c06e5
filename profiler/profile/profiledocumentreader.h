#pragma once

#include "profiler/profile/profilerdata.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QXmlStreamReader;
class Sample;

// Reading a large profile document on several threads. The bytes are
// inflated in pieces as the read goes (the whole document is never held),
// the sample elements of the first "allsamples" element are cut out of the
// stream and parsed on workers, and ProfilerData::readXml reads the rest on
// the calling thread, taking the parsed samples in document order.
//
// It succeeds only where the plain read (the whole document, one reader)
// gives the same profile: every failure, and every document it cannot cut
// safely (another encoding, an internal DTD subset, anything but white space
// and sample elements among the samples, prefixed names at the top), ends in
// Failed, so that the caller reads the file the plain way and reports in its
// words.
namespace ProfileDocumentReader {

enum class Outcome { Read, Cancelled, Failed };

// Gets (percent, "1234 / 56789 kB") on the calling thread whenever the whole
// percentage of the document read grows.
using Progress = std::function<void(int percent, const QString &text)>;

// Reads the file's bytes (plain XML when they begin "<?xml", else a gzip
// member) into the empty profile with `workers` parsing threads. The cancel
// function is polled from the calling thread only, as by readXml and while
// waiting for samples.
Outcome read(const QByteArray &file, ProfilerData *profile, bool (*cancelled)(), int workers,
             const Progress &progress);

// zlib's crc32 of the bytes, continued from crc (0 to begin), by carry-less
// multiplication where the processor has it.
quint32 gzipCrc32(quint32 crc, const char *data, qint64 size);

// Files this size and larger are worth the threads.
constexpr qint64 minimumPackedSize = 256 << 10;
constexpr qint64 minimumPlainSize = 4 << 20;

// The parsed samples for readAllSamplesXml: the feed of the parallel read
// when the reader is the one it feeds and this is the "allsamples" element
// whose samples it cut out (each such element is claimed once); else null.
class SampleFeed
{
public:
    enum Step { Got, End, Stop };

    static SampleFeed *claim(const QXmlStreamReader &reader);

    // The next sample in document order, the caller's (Got), with its traits
    // gathered where it was parsed; End after the element's last; Stop when
    // the read failed or `cancelled` said so while waiting.
    virtual Step next(Sample **sample, ProfilerData::SampleTraits *traits, bool (*cancelled)()) = 0;

protected:
    ~SampleFeed() = default;
};

} // namespace ProfileDocumentReader
