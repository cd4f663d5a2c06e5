#pragma once

// The traffic log of a profiling session as the traffic logger writes it
// (every command sent and every response received), for tests and
// benchmarks of the profile rebuilt from a log: the tree's start-up, each
// rank's "init succeeded", the play command, the sampler double's course of
// the run with its sample blocks merged over the ranks as the front end
// receives them, and the answers that close the samples pass. Each
// session() call appends one recorded session to the file.
//
// Header only; links the testing library.

#include "common/protocol/command.h"
#include "common/protocol/initsucceededresponse.h"
#include "common/protocol/responsefactory.h"
#include "common/streams/xmllog.h"
#include "debugger/responses/registerresponses.h"
#include "profiler/responses/endofrunresponses.h"
#include "profiler/responses/lumresponsefactoryplugin.h"
#include "profiler/responses/sendmetricerrorsresponse.h"
#include "testing/samplerdoublecourse.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

namespace SamplerDouble {

class RecordedProfilingRun
{
public:
    explicit RecordedProfilingRun(const QString &path)
        : mPath(path)
    {
        static const bool registered = [] {
            registerDebuggerResponses();
            LUMResponseFactoryPlugin::registerOnce();
            return true;
        }();
        Q_UNUSED(registered)
    }

    QString path() const { return mPath; }

    // One whole session of the run.
    void session(const Course::Options &options)
    {
        XmlLog log(QStringLiteral("Strix"));
        log.setLogging(mPath, XmlLog::NoHeader);
        const auto write = [&log](const QString &text) { log.writeToLog(text, 5); };
        write(treeserverInit().toString());
        for (int r = 0; r < options.ranks; ++r)
            write(initSucceeded(r).toString());
        write(playCommand(options.ranks).toString());
        for (const Course::Answer &answer : Course::run(options)) {
            if (!answer.kind.startsWith(QLatin1String("lum_sample_block_response"))
                && !answer.kind.startsWith(QLatin1String("lum_histogram_block_response")))
                write(answer.text);
        }
        for (const QString &block : mergedSampleBlocks(options))
            write(block);
        SendSamplesResponse samples(0, options.blocks * options.blockSize);
        samples.setNodeIds(allRanks(options.ranks));
        write(samples.toString());
        SendMetricErrorsResponse errors;
        errors.setNodeIds(allRanks(options.ranks));
        write(errors.toString());
    }

    static CompactSet<int> allRanks(int ranks)
    {
        CompactSet<int> set;
        set.insertRange(Range<int>(0, ranks));
        return set;
    }

private:
    static Command treeserverInit()
    {
        Command command(QStringLiteral("init"), QStringLiteral("treeserver"));
        command.addParameter(QStringLiteral("target"), QStringLiteral("/home/user/app"));
        command.addParameter(QStringLiteral("openmp"), QStringLiteral("no"));
        return command;
    }

    static InitSucceededResponse initSucceeded(int rank)
    {
        InitSucceededResponse init;
        init.addProcessInfo(QStringLiteral("/home/user/app"), {QStringLiteral("app")},
                            1000 + rank, rank, QString(), QStringLiteral("/home/user/app"));
        init.setNodeId(rank);
        return init;
    }

    // The play command as the sampler driver sends it.
    static Command playCommand(int ranks)
    {
        const QVariantMap parameters {
            {QStringLiteral("numSamples"), 2000},
            {QStringLiteral("wrapperType"), QStringLiteral("SharedWrapper")},
            {QStringLiteral("samplerType"), QStringLiteral("SharedSampler")},
            {QStringLiteral("staticLinked"), QStringLiteral("no")},
            {QStringLiteral("metricDefinitions"), QVariantMap()},
            {QStringLiteral("startOffset"), 0u},
            {QStringLiteral("stopOffset"), 0u},
            {QStringLiteral("enableLineMetrics"), QStringLiteral("yes")},
            {QStringLiteral("timestamp"), qint64(1700000000)},
            {QStringLiteral("selectedRanks"), QString()},
            {QStringLiteral("cudaEnabled"), QStringLiteral("yes")},
            {QStringLiteral("rocmEnabled"), QStringLiteral("yes")},
            {QStringLiteral("enableCudaPcSampling"), QStringLiteral("no")},
            {QStringLiteral("enableCudaMemcpyAnalysis"), QStringLiteral("no")},
            {QStringLiteral("enableSPE"), QStringLiteral("no")},
            {QStringLiteral("speFilter"), QString()},
            {QStringLiteral("printUnwindErrors"), QStringLiteral("yes")},
            {QStringLiteral("threadAffinityEnabled"), QStringLiteral("yes")},
            {QStringLiteral("mpiCommMatrixType"), QString()},
        };
        Command command(QStringLiteral("lum_play"), QStringLiteral("profiler"));
        command.setTargetNodes(allRanks(ranks));
        command.setResponseExpected(true);
        command.addParameters(parameters);
        return command;
    }

    // Each block's answers of every rank merged into one, host by host.
    static QStringList mergedSampleBlocks(const Course::Options &options)
    {
        QStringList texts;
        for (int b = 0; b < options.blocks; ++b) {
            std::unique_ptr<Response> merged;
            for (int r = 0; r < options.ranks; ++r) {
                std::unique_ptr<SampleBlockResponse> block(Course::sampleBlock(r, b, options));
                block->setNodeId(r);
                std::unique_ptr<Response> again(
                        ResponseFactory::getFactory()->createResponse(block->toString()));
                again->mergeAllRequiredResponsesOnHost(Course::hostOf(r, options));
                if (!merged)
                    merged = std::move(again);
                else if (!merged->merge(nullptr, again.get()))
                    qFatal("sample blocks do not merge");
            }
            texts.append(merged->toString());
        }
        return texts;
    }

    QString mPath;
};

} // namespace SamplerDouble
