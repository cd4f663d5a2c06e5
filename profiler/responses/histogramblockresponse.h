#pragma once

#include "common/protocol/responseadaptor.h"
#include "profiler/samples/histogramdatacache.h"
#include "profiler/samples/metrichistogram.h"

#include <QList>

// "lum_histogram_block_response": one rank's histograms for the samples of
// one numbered block, histogram i belonging to sample
// blockNumber * blockSize + i of the run. The ranks' answers merge histogram
// by histogram; once a host's answers are in, the per-host step adds the
// per-core view from the values the sample block of the same number left in
// the HistogramDataCache, and frees that entry.
class HistogramBlockResponse : public ResponseAdaptor<HistogramBlockResponse>
{
public:
    HistogramBlockResponse();
    HistogramBlockResponse(int blockSize, int blockNumber, int numBins);

    void init(int blockSize, int blockNumber, int numBins);

    int blockNumber() const { return mBlockNumber; }
    int blockSize() const { return mBlockSize; }
    int numBins() const { return mNumBins; }
    int histogramCount() const { return mHistograms.size(); }
    const SampleHistogram &histogram(int index) const { return mHistograms.at(index); }
    const QList<SampleHistogram> &histograms() const { return mHistograms; }

    // Throws Exception* 21019, changing nothing, when more histograms are
    // held than the new size.
    void setBlockSize(int size);
    void setBlockIndex(int number) { mBlockNumber = number; }
    void setNumBins(int bins) { mNumBins = bins; }
    // Throws Exception* 21019 "HistogramBlockResponse is full" when the
    // block holds blockSize histograms.
    void addHistogram(const SampleHistogram &histogram);
    void clear() { mHistograms.clear(); }

    // False, changing nothing, for another number, size, bin count or
    // histogram count.
    bool mergeResponse(const Command *command, const HistogramBlockResponse &other) override;
    void mergeAllRequiredResponsesOnHost(const QString &hostName) override;

    bool useXmlStreamReader() const override { return true; }
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    void writeXml(QXmlStreamWriter &writer) const override;

private:
    void mergeCoreValues(HistogramDataCache::CoreSampleBlock entry);

    int mBlockNumber = 0;
    int mBlockSize = 0;
    int mNumBins = 0;
    QList<SampleHistogram> mHistograms;
};
