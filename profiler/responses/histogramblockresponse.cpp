/*
 * Keeps one numbered block of sample histograms, carries it to and from XML and merges it with
 * blocks of equal shape. Block number, block size, bin count and histogram count make up that
 * shape, and a histogram's place in the list ties it to its sample. The per-host step takes the
 * per-core values cached under the block's number, builds a second block of the same shape from
 * them and sends it through the ordinary merge. The cache entry has to be filled before that step
 * for it to add anything.
 */
#include "profiler/responses/histogramblockresponse.h"

#include "common/protocol/exception.h"
#include "common/utils/threadhandoff.h"
#include "profiler/responses/corehistograms.h"
#include "profiler/responses/lumresponsenames.h"
#include "profiler/responses/lumxmlreading.h"
#include "profiler/samples/histogramdatacache.h"
#include "profiler/samples/scalarmetric.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString BLOCK_SIZE = QStringLiteral("block_size");
const QString BLOCK_NUMBER = QStringLiteral("block_number");
const QString NUM_BINS = QStringLiteral("num_bins");
const QString NUM_HISTOGRAMS = QStringLiteral("num_histograms");
const QString SHIST = QStringLiteral("shist");

// Counts from an answer only hint at the room needed; lists grow as
// histograms really arrive.
constexpr int maxReserved = 1024;
// Bin lists are sized by the bin count: one from an answer beyond this is
// not trusted to build any.
constexpr int maxBins = 65536;

} // namespace

HistogramBlockResponse::HistogramBlockResponse()
    : HistogramBlockResponse(0, 0, 0)
{
}

HistogramBlockResponse::HistogramBlockResponse(int blockSize, int blockNumber, int numBins)
    : ResponseAdaptor(LUM_NAMESPACE, RSP_LUM_HISTOGRAM_BLOCK)
{
    setMergeAllRequiredByDefault();
    init(blockSize, blockNumber, numBins);
}

// The size goes first because it is the step that can throw; number and bin count then still have
// their old values.
void HistogramBlockResponse::init(int blockSize, int blockNumber, int numBins)
{
    setBlockSize(blockSize);
    mBlockNumber = blockNumber;
    mNumBins = numBins;
}

// The check precedes both changes, so a refused size leaves the block as it was. A negative size
// is refused even by an empty block, since 0 > -1. Size 5000 is stored in full but reserves room
// for 1024.
void HistogramBlockResponse::setBlockSize(int size)
{
    if (mHistograms.size() > size)
        throw new Exception(21019, QStringLiteral("Unable to resize HistogramBlockResponse. "
                                                  "Currently stored histograms do not fit"));
    mBlockSize = size;
    mHistograms.reserve(qBound(0, size, maxReserved));
}

// A default-built block has size 0 and refuses its first histogram until a size is set; with size
// 2 the third call throws. The exception is thrown by pointer, so the catcher has to delete it.
void HistogramBlockResponse::addHistogram(const SampleHistogram &histogram)
{
    if (mHistograms.size() >= mBlockSize)
        throw new Exception(21019, QStringLiteral("HistogramBlockResponse is full"));
    mHistograms.append(histogram);
}

bool HistogramBlockResponse::mergeResponse(const Command *, const HistogramBlockResponse &other)
{
    // Everything is compared before the first histogram changes, because histograms are paired by
    // index alone.
    if (other.mBlockNumber != mBlockNumber || other.mBlockSize != mBlockSize
        || other.mNumBins != mNumBins || other.mHistograms.size() != mHistograms.size())
        return false;
    for (int i = 0; i < mHistograms.size(); ++i)
        mHistograms[i].merge(other.mHistograms.at(i));
    return true;
}

void HistogramBlockResponse::mergeAllRequiredResponsesOnHost(const QString &)
{
    // The entry is consumed whatever happens, so that a failed step leaves
    // no stale per-core values behind.
    mergeCoreValues(HistogramDataCache::instance().takeCoreSampleBlock(mBlockNumber));
}

void HistogramBlockResponse::mergeCoreValues(HistogramDataCache::CoreSampleBlock entry)
{
    // A block's per-core values are many small maps gone cold since the
    // sample block left them: freeing them costs as much as the histograms.
    // Nothing else uses them now, and their parts count their references
    // atomically, so a pool thread frees them while this one goes on.
    struct FreedElsewhere
    {
        // A reference to the caller's entry, so the destructor empties that very object. Being
        // declared before the merged block and the view, this guard is destroyed after them, on
        // early returns and exceptions too.
        HistogramDataCache::CoreSampleBlock &block;
        ~FreedElsewhere()
        {
            if (!block.isEmpty())
                QThreadPool::globalInstance()->start(ThreadHandOff::marked([spent = std::move(block)]() mutable {
                    // Assigning an empty block drops the values while the task runs; the lambda is
                    // mutable to allow it.
                    spent = HistogramDataCache::CoreSampleBlock();
                }));
        }
    } freedElsewhere {entry};

    // Entry i is matched with histogram i, so differing counts leave nothing to pair. Bin counts
    // outside 1 to 65536 end here as well, before the view is sized by them.
    if (entry.size() != mHistograms.size() || mNumBins < 1 || mNumBins > maxBins)
        return;
    HistogramBlockResponse merged(mBlockSize, mBlockNumber, mNumBins);
    const QStringList firstMetrics =
            mHistograms.isEmpty() ? QStringList() : mHistograms.first().metrics();
    CoreHistograms view(mNumBins);
    for (int i = 0; i < entry.size(); ++i) {
        const QList<QMap<QString, ScalarMetric>> &cores = entry.at(i);
        if (cores.isEmpty()) {
            // A sample without cores still takes its place: if sample 1 of 3 were skipped, sample
            // 2 would merge into histogram 1 and the counts would differ.
            merged.addHistogram(SampleHistogram());
            continue;
        }
        // Each set starts from the metric names of the block's first histogram, whichever sample
        // is being built.
        QMap<QString, MetricHistogram> set;
        for (const QString &name : firstMetrics)
            set.insert(name, MetricHistogram());
        view.build(cores, mHistograms.at(i));
        view.addTo(set);
        merged.addHistogram(SampleHistogram(set));
    }
    // The merge ignores its command, so null will do. The merged block was built with this block's
    // own numbers and one histogram per entry, so the shapes agree.
    mergeResponse(nullptr, merged);
}

bool HistogramBlockResponse::readXml(QXmlStreamReader &reader, QString *errorText)
{
    // Attributes belong to the current start element and must be taken before the loop moves the
    // reader on.
    const QXmlStreamAttributes attributes = reader.attributes();
    mBlockSize = attributes.value(BLOCK_SIZE).toInt();
    mBlockNumber = attributes.value(BLOCK_NUMBER).toInt();
    mNumBins = attributes.value(NUM_BINS).toInt();
    mHistograms.reserve(
            mHistograms.size() + qBound(0, attributes.value(NUM_HISTOGRAMS).toInt(), maxReserved));
    while (Response::readNextStartElement(reader)) {
        if (reader.name() == SHIST) {
            SampleHistogram histogram;
            if (!histogram.readXml(reader, errorText)) {
                if (errorText && errorText->isNull())
                    *errorText = QCoreApplication::translate(
                            "HistogramBlockResponse", "failed to read child sample histogram element");
                return false;
            }
            // Appends directly, past the capacity check of addHistogram and behind whatever the
            // block already holds. The children decide the count: with 3 announced and 5 present,
            // 5 are kept. A later failure leaves those already read in place.
            mHistograms.append(histogram);
        } else if (!LumXmlReading::skipChild(reader, "HistogramBlockResponse", errorText)) {
            return false;
        }
    }
    return LumXmlReading::endedCleanly(reader, errorText);
}

// The caller has to have opened the element, and the attributes must come before the first child,
// as QXmlStreamWriter attaches them to the start tag just written.
void HistogramBlockResponse::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeAttribute(BLOCK_SIZE, QString::number(mBlockSize));
    writer.writeAttribute(BLOCK_NUMBER, QString::number(mBlockNumber));
    writer.writeAttribute(NUM_BINS, QString::number(mNumBins));
    writer.writeAttribute(NUM_HISTOGRAMS, QString::number(mHistograms.size()));
    for (const SampleHistogram &histogram : mHistograms)
        histogram.writeXml(writer);
}
