#pragma once

#include "common/tasks/progressobject.h"
#include "profiler/session/lumworkflow.h"

#include <memory>

// The profile files being read for the workflow: their progress objects
// live until the read has ended.
struct LUMWorkflow::Load
{
    std::unique_ptr<ProgressObject> current;
    std::unique_ptr<ProgressObject> baseline;
    // Tells a reader's late answer from the answers of this load.
    quint64 generation = 0;
    QString currentName;
    QString baselineName;
    // Read by this load, not left from an earlier one.
    bool currentRead = false;
    bool baselineRead = false;
    // The baseline read after a run's save rather than a profile load.
    bool afterSave = false;
    // A file's abort has reached the workflow, which hears it after every
    // receiver the load was shown to: a progress display that lets events
    // in while it tells the reason only does so while its page lives, so a
    // failed load ends once the reason is told.
    bool currentAbortHeard = false;
    bool baselineAbortHeard = false;
    bool endWhenAbortHeard = false;
    bool clearCancelAtEnd = true;

    bool abortBeingTold() const
    {
        return (current && current->isAborted() && !currentAbortHeard)
            || (baseline && baseline->isAborted() && !baselineAbortHeard);
    }

    // A load may end inside one of its own progress reports (the load
    // page's bars let queued events in while they show one): the objects
    // go once the event loop is back, not under their own signals.
    ~Load()
    {
        for (std::unique_ptr<ProgressObject> *progress : {&current, &baseline}) {
            if (*progress)
                progress->release()->deleteLater();
        }
    }
};
