/*
 * Turns a small set of shape fields into generator options and a ProfilerData, then adds the
 * generated samples one by one.
 */
#pragma once

// Profiles of a given shape for the window's tests: the generator's samples
// in a profile whose GPU use, OpenMP region status and runtimes are set.

#include "profiler/profile/profilerdata.h"
#include "testing/profilegenerator.h"

#include <memory>

struct ProfileShape
{
    // Frames are separated by semicolons, starting at main; a frame may carry its place as
    // function@file:line, as the first two do here.
    QStringList stacks {QStringLiteral("main@a.c:3;solve@a.c:20;MPI_Recv")};
    int samples = 20;
    int ranks = 2;
    int threadsPerRank = 1;
    // Changes only the CUDA usage status; GPU profiling stays disabled in the profile either way.
    bool gpu = false;
    ProfilerData::OmpRegionsUsedStatus ompRegions = ProfilerData::OmpRegionsNotUsed;
    QSet<OmpRuntime> ompRuntimes;
    QString target = QStringLiteral("/work/a.out");
    // The line metrics of every sampled line.
    QStringList lineMetrics;
};

// The same options serve the definitions and every sample, so the two agree. Both timestamps are
// fixed and in UTC, keeping results independent of the machine's clock and time zone.
inline std::unique_ptr<ProfilerData> shapedProfile(const ProfileShape &shape)
{
    ProfileGenerator::Options options;
    options.samples = shape.samples;
    options.ranks = shape.ranks;
    options.stacks = shape.stacks;
    options.threadsPerRank = shape.threadsPerRank;
    options.lineMetrics = shape.lineMetrics;
    auto profile = std::make_unique<ProfilerData>(
            options.samples, shape.target, QDateTime(), options.ranks, 0,
            QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC), 1,
            QDateTime::fromSecsSinceEpoch(1700000002, Qt::UTC), ProfilerData::SamplerRanToEnd,
            QString(), ProfilerData::SharedSampler, ProfilerData::SharedWrapper,
            ProfileGenerator::definitions(options), QStringLiteral("login1"), QSet<QString>(),
            ProfilerData::GpuProfilingDisabled, ProfilerData::CudaPcSamplingOff,
            ProfilerData::CudaMemcpyAnalysisOff,
            shape.gpu ? ProfilerData::CudaUsed : ProfilerData::CudaNotUsed,
            ProfilerData::RocmNotUsed, IOSummary(), shape.ompRegions, shape.ompRuntimes,
            QString(), QHash<QString, QString>());
    // Sample numbers run from 0; release gives up the caller's ownership as the profile receives
    // the sample.
    for (int s = 0; s < options.samples; ++s)
        profile->addSample(ProfileGenerator::sample(s, options).release());
    return profile;
}
