#pragma once

// What the workflow's tests share: a command line whose interactivity the
// test chooses, the configuration store on temporary files, the in-process
// portal, the messages the workflow shows, the states it enters, and
// profiles made with the metadata a file name is built from.

#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/portal/portal.h"
#include "common/qshutdown/qshutdowngroup.h"
#include "common/startup/interactivetoolargparser.h"
#include "common/utils/singleton.h"
#include "common/utils/zorvaneglobals.h"
#include "debugger/logbook/iosummary.h"
#include "profiler/metrics/metric.h"
#include "profiler/samples/scalarmetric.h"
#include "profiler/session/lumworkflow.h"
#include "testing/inprocessportal.h"

#include <QDateTime>
#include <QList>
#include <QState>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace workflowtest {

class TestArgParser : public InteractiveToolArgParser
{
public:
    TestArgParser()
        : InteractiveToolArgParser(QStringList {QStringLiteral("strix")}, Platform::Other)
    {
    }
    bool isInteractive() const override { return interactive; }
    bool interactive = true;
};

// The process-wide command line while it lives.
struct CommandLine
{
    explicit CommandLine(bool interactive)
    {
        parser.interactive = interactive;
        ArgParser::commandLine = &parser;
    }
    ~CommandLine() { ArgParser::commandLine = nullptr; }
    CommandLine(const CommandLine &) = delete;
    CommandLine &operator=(const CommandLine &) = delete;
    TestArgParser parser;
};

// The in-process portal, once per test program.
inline bool installPortal()
{
    if (!Portal::getSourceCodeReaderInstance())
        Portal::setLocalPortal(new InProcessPortal);
    return Portal::getInstance() && Portal::getInstance()->utils();
}

// The store on two files of a temporary directory; the profiler's settings
// are its LUMConfig.
struct Config
{
    Config()
        : config(dir.filePath(QStringLiteral("system.cfg")), dir.filePath(QStringLiteral("user.cfg")))
    {
        config.silent = false;
    }
    LUMConfig &lum() { return *config.getLUMConfig(); }
    QTemporaryDir dir;
    KIVConfig config;
};

// The messages the workflow showed, while it lives.
struct Messages
{
    Messages()
    {
        LUMWorkflow::setMessageHook([this](const LUMWorkflow::Message &message) {
            shown.append(message);
        });
    }
    ~Messages() { LUMWorkflow::setMessageHook(LUMWorkflow::MessageHook()); }
    Messages(const Messages &) = delete;
    Messages &operator=(const Messages &) = delete;
    QStringList texts() const
    {
        QStringList result;
        for (const LUMWorkflow::Message &message : shown)
            result << message.text;
        return result;
    }
    QList<LUMWorkflow::Message> shown;
};

// The names of the states the workflow enters, in order.
inline void recordStates(LUMWorkflow &workflow, QStringList &entered)
{
    for (QState *state : workflow.findChildren<QState *>()) {
        QObject::connect(state, &QState::entered, &workflow,
                         [state, &entered] { entered << state->objectName(); });
    }
}

struct ProfileOptions
{
    int processes = 8;
    int nodes = 2;
    QSet<QString> ompThreads {QStringLiteral("4")};
    QString pythonScript;
    QDateTime start = QDateTime(QDate(2024, 3, 5), QTime(14, 7));
    bool cudaPcSampling = false;
    QString target = QStringLiteral("/home/u/wave");
};

inline std::unique_ptr<ProfilerData> profile(const ProfileOptions &options = ProfileOptions())
{
    return std::make_unique<ProfilerData>(
        0, options.target, QDateTime(), options.processes, options.nodes, options.start, 0,
        options.start.addSecs(60), ProfilerData::SamplerRanToEnd, QString(),
        ProfilerData::SharedSampler, ProfilerData::SharedWrapper, MetricDefinitions(),
        QStringLiteral("login1"), options.ompThreads, ProfilerData::GpuProfilingDisabled,
        options.cudaPcSampling ? ProfilerData::CudaPcSamplingOn : ProfilerData::CudaPcSamplingOff,
        ProfilerData::CudaMemcpyAnalysisOff, ProfilerData::CudaNotUsed, ProfilerData::RocmNotUsed,
        IOSummary(), ProfilerData::OmpRegionsNotUsed, QSet<OmpRuntime>(), options.pythonScript,
        QHash<QString, QString>());
}

// A whole-run metric over ranks 0.., one value each.
inline ScalarMetric rankMetric(const QString &name, const QList<double> &values)
{
    ScalarMetric metric;
    for (int rank = 0; rank < values.size(); ++rank) {
        const ScalarMetric one(rank, name, SampleValue(values.at(rank)));
        if (rank == 0)
            metric = one;
        else
            metric.merge(one);
    }
    return metric;
}

// Resets what a test may have changed of the process.
inline void resetProcess()
{
    LUMWorkflow::testOnly_resetProcessFlags();
    QShutdownGroup::globalInstance()->setExitCode(0);
}

} // namespace workflowtest
