#pragma once

#include "common/protocol/responseadaptor.h"

// "lum_progress_response": how far the profiled processes have got after
// sampling. One answer covers one process or several merged ones; the
// session driver adds successive answers to its running totals.
class ProfilerProgressResponse : public ResponseAdaptor<ProfilerProgressResponse>
{
public:
    // What a single process reports.
    enum class Status : int {
        Stopped = 0,
        Loading = 1, // a loading process has stopped too
        Analysing = 2,
        SysMemUsage = 3,
        Finished = 4,
    };

    ProfilerProgressResponse();
    ProfilerProgressResponse(Status status, int progress, short sysMemUsage);

    int numLoading() const { return mLoading; }
    int numStopped() const { return mStopped; }
    int numAnalysing() const { return mAnalysing; }
    int numFinished() const { return mFinished; }
    qint64 progress() const { return mProgress; }
    short sysMemUsage() const { return mSysMemUsage; }

    bool useXmlStreamReader() const override { return true; }
    // Attributes only; absent or out-of-range numbers read as 0.
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    void writeXml(QXmlStreamWriter &writer) const override;
    // Sums the counts and the progress, keeps the larger memory figure.
    bool mergeResponse(const Command *command, const ProfilerProgressResponse &other) override;

private:
    int mLoading = 0;
    int mStopped = 0;
    int mAnalysing = 0;
    int mFinished = 0;
    qint64 mProgress = 0;
    short mSysMemUsage = 0;
};

// "lum_sampler_init": the sampler started in a process and says whether its
// MPI calls go through the profiler's MPI wrapper library.
class ProfilerSamplerInitResponse : public ResponseAdaptor<ProfilerSamplerInitResponse>
{
public:
    ProfilerSamplerInitResponse();
    explicit ProfilerSamplerInitResponse(bool wrappedMpi);

    bool wrappedMpi() const { return mWrappedMpi; }

    bool useXmlStreamReader() const override { return true; }
    // True exactly for "yes"; an absent attribute reads as false.
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    void writeXml(QXmlStreamWriter &writer) const override;
    // Wrapped only when every process is.
    bool mergeResponse(const Command *command, const ProfilerSamplerInitResponse &other) override;

private:
    bool mWrappedMpi = true;
};
