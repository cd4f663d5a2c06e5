/*
 * Makes one ProgressObject per stage of a tree build and wires it to the build's progress. Each of
 * the progress's signals reaches every object, and the stage it carries decides which one reacts.
 * Titles and first please-wait texts come from the progress's own stage tables.
 */
#include "profiler/profile/multisamplepsvmodelprogressobjects.h"

#include "common/tasks/progressobject.h"

MultiSamplePSVModelProgressObjects::MultiSamplePSVModelProgressObjects(
    MultiSamplePSVModelProgress *progress)
{
    using Progress = MultiSamplePSVModelProgress;
    // The index doubles as the Stage value and the array position, so the stages have to run from
    // 0 without gaps, in the order that the header's accessors expect.
    for (int index = 0; index < Progress::stageCount; ++index) {
        const auto stage = Progress::Stage(index);
        auto *object = new ProgressObject(Progress::stageTitle(stage),
                                          Progress::stagePleaseWaitText(stage), progress);
        mObjects[index] = object;
        // The object is the context: the calls run on its thread and stop
        // when it is gone.
        QObject::connect(progress, &Progress::stageRunning, object, [object, stage](Progress::Stage s) {
            // Object and stage are captured by value, since the loop's locals are gone when a
            // signal arrives.
            if (s == stage)
                object->receiveRunning();
        });
        QObject::connect(progress, &Progress::stageProgressUpdated, object,
                         [object, stage](Progress::Stage s, int percentage, const QString &text) {
                             // A null please-wait text keeps the one it was made with.
                             if (s == stage)
                                 object->receiveProgressUpdated(percentage, text, QString());
                         });
        QObject::connect(progress, &Progress::stageFinished, object, [object, stage](Progress::Stage s) {
            if (s == stage)
                object->receiveFinished();
        });
        QObject::connect(progress, &Progress::stageCancelled, object,
                         [object, stage](Progress::Stage s) {
                             if (s == stage)
                                 object->receiveCancelled();
                         });
    }
}
