// The profile file reader, over what a profile file may hold: plain XML, or
// anything else taken as a gzip member. A document the reader takes is
// written again and reads back to the same document; a document it refuses
// leaves a reason.
//
// Input: the bytes of a profile file.

#include "fuzzsupport.h"

#include "profiler/profile/gzip.h"
#include "profiler/profile/profilerdata.h"

#include <QXmlStreamReader>

#include <memory>

namespace {

// Large enough for the seeds, small enough that no input costs long.
constexpr qint64 MAX_DOCUMENT = 1 << 22;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray document = fuzz::bytes(data, size);
    if (!document.startsWith("<?xml"))
        document = gzip::ungzip(document, MAX_DOCUMENT);
    if (document.isEmpty())
        return 0;

    auto profile = std::make_unique<ProfilerData>();
    QXmlStreamReader reader(document);
    QString error;
    if (!profile->readXml(reader, &error, nullptr)) {
        fuzz::check(!error.isEmpty(), "a refused document gives a reason");
        return 0;
    }
    const QByteArray written = profile->toXml(ProfilerData::WriteAllRemarks);
    fuzz::check(!written.isEmpty(), "a document read is written again");
    auto copy = std::make_unique<ProfilerData>();
    QXmlStreamReader again(written);
    QString againError;
    fuzz::check(copy->readXml(again, &againError, nullptr), "a written document reads back",
                QString(), againError);
    fuzz::check(copy->toXml(ProfilerData::WriteAllRemarks) == written,
                "a written document reads back to itself");
    return 0;
}
