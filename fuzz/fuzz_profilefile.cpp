// The profile file reader, over what a profile file may hold: plain XML, or
// anything else taken as a gzip member. A document the reader takes is
// written again and reads back to the same document; a document it refuses
// leaves a reason. The reader that cuts large files into pieces for its
// workers takes only what the whole read takes, and reads it the same.
//
// Input: the bytes of a profile file.

#include "fuzzsupport.h"

#include "profiler/profile/gzip.h"
#include "profiler/profile/profiledocumentreader.h"
#include "profiler/profile/profilerdata.h"

#include <QXmlStreamReader>

#include <memory>

namespace {

// Large enough for the seeds, small enough that no input costs long.
constexpr qint64 MAX_DOCUMENT = 1 << 22;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file = fuzz::bytes(data, size);
    QByteArray document = file;
    if (!document.startsWith("<?xml"))
        document = gzip::ungzip(document, MAX_DOCUMENT);

    QByteArray cutWritten;
    if (!document.isEmpty() && document.size() < MAX_DOCUMENT) {
        ProfilerData cut;
        const auto outcome
            = ProfileDocumentReader::read(file, &cut, nullptr, 2, ProfileDocumentReader::Progress());
        if (outcome == ProfileDocumentReader::Outcome::Read)
            cutWritten = cut.toXml(ProfilerData::WriteAllRemarks);
    }
    if (document.isEmpty())
        return 0;

    auto profile = std::make_unique<ProfilerData>();
    QXmlStreamReader reader(document);
    QString error;
    if (!profile->readXml(reader, &error, nullptr)) {
        fuzz::check(!error.isEmpty(), "a refused document gives a reason");
        fuzz::check(cutWritten.isEmpty(), "the cut read refuses what the whole read refuses");
        return 0;
    }
    const QByteArray written = profile->toXml(ProfilerData::WriteAllRemarks);
    fuzz::check(cutWritten.isEmpty() || cutWritten == written,
                "the cut read reads what the whole read reads");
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
