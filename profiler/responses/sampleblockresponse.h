#pragma once

#include "common/protocol/responseadaptor.h"
#include "common/utils/compactset.h"

#include <QList>

class Sample;

// "lum_sample_block_response": one rank's samples of one numbered block of
// a run. Sample i of block b is sample b * blockSize + i of the run. The
// answers of all ranks of a block are merged sample by sample; once a
// host's answers are in, the per-host step turns its thread backtraces into
// per-core data and, when histograms are gathered, leaves the per-core
// metric values in the HistogramDataCache for the histogram block of the
// same number.
//
// The block owns its samples until the session driver has taken the
// pointers and calls clearAndReleaseSampleOwnership().
class SampleBlockResponse : public ResponseAdaptor<SampleBlockResponse>
{
public:
    SampleBlockResponse();
    SampleBlockResponse(int blockSize, int blockNumber);
    ~SampleBlockResponse() override;
    SampleBlockResponse(const SampleBlockResponse &) = delete;
    SampleBlockResponse &operator=(const SampleBlockResponse &) = delete;

    void init(int blockSize, int blockNumber);

    int blockNumber() const { return mBlockNumber; }
    int blockSize() const { return mBlockSize; }
    int sampleCount() const { return mSamples.size(); }
    Sample *sample(int index) const { return mSamples.at(index); }
    const QList<Sample *> &samples() const { return mSamples; }
    CompactSet<int> profiledRanks() const { return mProfiledRanks; }
    bool collectingHistograms() const { return mCollectingHistograms; }

    // Takes ownership; throws Exception* 21001 "SampleBlockResponse is full",
    // leaving the sample to the caller, when the block holds blockSize.
    void addSample(Sample *sample);
    // Replaces the set.
    void addProfiledRanks(const CompactSet<int> &ranks) { mProfiledRanks = ranks; }
    void setCollectingHistogramsFlag(bool on) { mCollectingHistograms = on; }
    // Empties the list without deleting: the caller holds the samples.
    void clearAndReleaseSampleOwnership() { mSamples.clear(); }

    // False, changing nothing, for another block number, block size or
    // sample count.
    bool mergeResponse(const Command *command, const SampleBlockResponse &other) override;
    // Throws Exception* 21010 when a sample keeps thread backtraces.
    void mergeAllRequiredResponsesOnHost(const QString &hostName) override;

    bool useXmlStreamReader() const override { return true; }
    // The text of a whole answer. Its samples are read straight from the
    // text's UTF-8 (SampleByteReader) and the rest by the stream route;
    // wherever the byte reader gives up, the stream route reads the whole
    // text, so the answer, its validity and its messages are always that
    // route's.
    bool fromString(const QString &text) override;
    // The byte route alone: true with the answer the stream route reads
    // from the text; false, with the answer as it was, where it gives up.
    bool fromStringBytes(const QString &text);
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    void writeXml(QXmlStreamWriter &writer) const override;

private:
    bool readSamples(QXmlStreamReader &reader, QString *errorText);

    int mBlockNumber = 0;
    int mBlockSize = 0;
    QList<Sample *> mSamples; // owned
    CompactSet<int> mProfiledRanks;
    bool mCollectingHistograms = false;
};
