/*
 * Collects the samples of one block, either through addSample() or from XML, and merges the blocks
 * of other ranks into them index by index. Once a host's answers are together,
 * mergeAllRequiredResponsesOnHost() converts the thread data of the merged samples and may hand
 * the result to the histogram cache. The sample list owns its pointers throughout, so each way in
 * has to settle who deletes a sample when a step fails.
 */
#include "profiler/responses/sampleblockresponse.h"

#include "common/protocol/exception.h"
#include "platform/kiv-util/internstringcache.h"
#include "profiler/responses/lumresponsenames.h"
#include "profiler/responses/lumxmlreading.h"
#include "profiler/samples/histogramdatacache.h"
#include "profiler/samples/sample.h"

#include <QCoreApplication>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <memory>

namespace {

const QString BLOCK_SIZE = QStringLiteral("block_size");
const QString BLOCK_NUMBER = QStringLiteral("block_number");
const QString NUM_SAMPLES = QStringLiteral("num_samples");
const QString PROFILED_RANKS = QStringLiteral("profiled_ranks");
const QString COLLECTING_HISTOGRAMS = QStringLiteral("collecting_histograms");
const QString SAMPLE = QStringLiteral("sample");

// Counts read from an answer only hint at the room needed: a hostile count
// must not size an allocation, so the list grows as samples really arrive.
constexpr int maxReservedFromAnswer = 1024;

} // namespace

SampleBlockResponse::SampleBlockResponse()
    : SampleBlockResponse(0, 0)
{
}

SampleBlockResponse::SampleBlockResponse(int blockSize, int blockNumber)
    : ResponseAdaptor(LUM_NAMESPACE, RSP_LUM_SAMPLE_BLOCK)
{
    init(blockSize, blockNumber);
}

SampleBlockResponse::~SampleBlockResponse()
{
    // Deletes what is still listed; after clearAndReleaseSampleOwnership() the list is empty and
    // nothing is deleted here.
    qDeleteAll(mSamples);
}

void SampleBlockResponse::init(int blockSize, int blockNumber)
{
    mBlockSize = blockSize;
    mBlockNumber = blockNumber;
    // This makes room but removes nothing, so samples already held stay. A block size of 5000
    // reserves 1024 places and a negative one reserves none.
    mSamples.reserve(qBound(0, blockSize, maxReservedFromAnswer));
    mCollectingHistograms = false;
    setMergeAllRequiredByDefault();
}

void SampleBlockResponse::addSample(Sample *sample)
{
    // With block size 2 the third sample is refused, and a default block, of size 0, refuses the
    // first. readSamples() appends to the list directly and does not pass this check.
    if (mSamples.size() >= mBlockSize)
        throw new Exception(21001, QStringLiteral("SampleBlockResponse is full"));
    mSamples.append(sample);
}

bool SampleBlockResponse::mergeResponse(const Command *, const SampleBlockResponse &other)
{
    // The size comparison also keeps the index into the other list within range in the loop below.
    if (other.mBlockNumber != mBlockNumber || other.mBlockSize != mBlockSize
        || other.mSamples.size() != mSamples.size())
        return false;
    for (int i = 0; i < mSamples.size(); ++i)
        mSamples.at(i)->merge(*other.mSamples.at(i));
    return true;
}

void SampleBlockResponse::mergeAllRequiredResponsesOnHost(const QString &hostName)
{
    HistogramDataCache &cache = HistogramDataCache::instance();
    HistogramDataCache::CoreSampleBlock entries;
    if (Sample::convertsTogether(mSamples)) {
        // Converted samples of this class keep no backtraces.
        entries = Sample::mergeThreadSamplesTogether(mSamples, hostName, mProfiledRanks);
        if (mCollectingHistograms)
            cache.setCoreSampleBlock(mBlockNumber, entries);
        return;
    }
    entries.resize(mSamples.size());
    for (int i = 0; i < mSamples.size(); ++i) {
        Sample *sample = mSamples.at(i);
        entries[i] = sample->mergeThreadSamples(hostName, mProfiledRanks);
        // Checked after the conversion, which should have used the backtraces up. A throw here
        // leaves the earlier samples already converted, but nothing of this block has been stored
        // in the cache, since that follows the loop.
        if (sample->hasThreadBacktraces())
            throw new Exception(
                    21010,
                    QStringLiteral("Failed to merge ThreadBacktraces inside a Sample on host %1.")
                            .arg(hostName));
    }
    if (mCollectingHistograms)
        cache.setCoreSampleBlock(mBlockNumber, entries);
}

bool SampleBlockResponse::readXml(QXmlStreamReader &reader, QString *errorText)
{
    // The attributes are taken first because readSamples() moves the reader on to the children.
    const QXmlStreamAttributes attributes = reader.attributes();
    mBlockSize = attributes.value(BLOCK_SIZE).toInt();
    mBlockNumber = attributes.value(BLOCK_NUMBER).toInt();
    mProfiledRanks.fromString(attributes.value(PROFILED_RANKS).toString());
    mCollectingHistograms = attributes.value(COLLECTING_HISTOGRAMS).toInt() != 0;
    const int announced = attributes.value(NUM_SAMPLES).toInt();
    mSamples.reserve(mSamples.size() + qBound(0, announced, maxReservedFromAnswer));

    // The samples repeat the same names and paths many times over.
    std::unique_ptr<InternStringCache> interning;
    // A cache is made only if none is active. It lives until this method returns and so covers all
    // of readSamples().
    if (!InternStringCache::hasCache())
        interning.reset(new InternStringCache);
    return readSamples(reader, errorText);
}

bool SampleBlockResponse::readSamples(QXmlStreamReader &reader, QString *errorText)
{
    while (Response::readNextStartElement(reader)) {
        if (reader.name() == SAMPLE) {
            // The sample belongs to the local pointer until it has been read completely, so a
            // failure deletes it; samples appended before it stay with the block.
            std::unique_ptr<Sample> sample(new Sample);
            if (!sample->readXml(reader, errorText)) {
                // A message set by the sample itself is more exact and is kept; the general one
                // only fills a null string.
                if (errorText && errorText->isNull())
                    *errorText = QCoreApplication::translate("SampleBlockResponse",
                                                             "failed to read child sample element");
                return false;
            }
            mSamples.append(sample.release());
        } else if (!LumXmlReading::skipChild(reader, "SampleBlockResponse", errorText)) {
            return false;
        }
    }
    // The loop merely stops when no further child starts; this call decides whether that counts as
    // success.
    return LumXmlReading::endedCleanly(reader, errorText);
}

void SampleBlockResponse::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeAttribute(BLOCK_SIZE, QString::number(mBlockSize));
    writer.writeAttribute(BLOCK_NUMBER, QString::number(mBlockNumber));
    // The number really held, which can be below block_size for a partly filled block.
    writer.writeAttribute(NUM_SAMPLES, QString::number(mSamples.size()));
    writer.writeAttribute(PROFILED_RANKS, mProfiledRanks.toPaddedString(0));
    writer.writeAttribute(COLLECTING_HISTOGRAMS, mCollectingHistograms ? QStringLiteral("1")
                                                                       : QStringLiteral("0"));
    // The samples come last because QXmlStreamWriter accepts attributes only before an element's
    // content.
    for (const Sample *sample : mSamples)
        sample->writeXml(writer);
}
