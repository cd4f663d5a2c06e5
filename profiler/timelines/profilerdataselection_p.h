#pragma once

// The selection's work off the GUI thread, shared by its source files.

#include "common/protocol/exception.h"
#include "profiler/categories/multisamplepsvmodelprogress.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/profile/profilework.h"
#include "profiler/timelines/profilerdataselection.h"
#include "profiler/timelines/profilerdataselectionmodels.h"
#include "report/model/reportconversion.h"
#include "report/model/reportdefinition.h"
#include "report/render/yardstick.h"

#include <memory>
#include <utility>

// One conversion of the current profile's report on a worker: what it reads
// besides the profile is its own copy, taken on the GUI thread.
struct ProfilerDataSelection::Conversion
{
    gauge::ConversionContext context;
    gauge::ReportDefinition definition;
    QString templateName;
    MultiSamplePSVModelProgress progress;
    std::unique_ptr<class yardstick> report;
    std::unique_ptr<Exception> exception;
    // Its done has come; until then, from its announcement on, it is
    // pending, started or not.
    bool ended = false;
    // Last, so that it goes first: its worker is done before the rest.
    std::unique_ptr<ProfileWork> work;
};

// A select built on a worker: what it builds and what it replaces.
// Final: the selection deletes it as what it is, never through its reader
// base, whose destructor is not virtual.
struct ProfilerDataSelection::Build final : public ProfileReader
{
    explicit Build(ProfilerDataSelection &selection)
        : selection(selection)
    {
    }
    ~Build()
    {
        // The worker first: it may still be filling the replacements.
        work.reset();
        letGo();
    }

    void finishReading() override
    {
        // Only the selection ends the build; it lets go of the profiles.
        selection.finishBuild();
    }

    void hold(ProfilerData *profile)
    {
        if (profile) {
            profile->addReader(this);
            held.append(profile);
        }
    }

    void letGo()
    {
        for (const QPointer<ProfilerData> &profile : std::exchange(held, {})) {
            if (profile)
                profile->removeReader(this);
        }
    }

    ProfilerDataSelection &selection;
    Change change;
    DataScope::Enum scope = DataScope::MainThreadOnly;
    MergedTreeContext context;
    SourceLinesCache sourceLines;
    Progress progress;
    Bundle baselineReplacement;
    Bundle currentReplacement;
    Bundle replacedBaseline;
    Bundle replacedCurrent;
    // The whole runs, built for their time glyphs only.
    Bundle wholeRunBaseline;
    Bundle wholeRunCurrent;
    QList<FileProfileModel *> droppedFileModels;
    bool wholeRange = false;
    bool coresChanged = false;
    // Tells this build from a later one: a worker's done that comes after
    // its build ended must not drive the next.
    quint64 serial = 0;
    // The next stage to emit; -1 while the worker runs.
    int step = -1;
    // The tree receivers handed the new trees so far.
    int psvReceiversDone = 0;
    // Counts the turns scheduled, so that only the latest goes on.
    int turn = 0;
    // A stage is being emitted: its receivers cannot end the build.
    bool inStep = false;
    QList<QPointer<ProfilerData>> held;
    std::unique_ptr<ProfileWork> work;
};

