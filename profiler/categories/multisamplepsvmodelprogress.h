#pragma once

// ---- h83a ----
// The least of the build progress that the merged call-tree root calls:
// the sample count, the sample reached and the cancel flag it polls between
// samples. The staged progress proper is built beside this.
#include <QObject>

class MultiSamplePSVModelProgress : public QObject
{
public:
    explicit MultiSamplePSVModelProgress(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    void setAddSamplesStart(int numSamples) { mSampleTotal = numSamples; }
    void setAddSamplesProgress(int sampleIndex) { mLastSampleIndex = sampleIndex; }
    void setAddSamplesComplete() { mAddSamplesComplete = true; }
    bool isCancelled() const { return mCancelled; }
    void cancel() { mCancelled = true; }

private:
    int mSampleTotal = 0;
    int mLastSampleIndex = 0;
    bool mAddSamplesComplete = false;
    bool mCancelled = false;
};
// ---- end of h83a ----
