#include "common/tasks/backgroundtask.h"
#include "common/tasks/buildtarballtask.h"
#include "common/tasks/compilerremarkstasks.h"
#include "common/tasks/listprocessestask.h"
#include "common/tasks/listsourcedirstask.h"
#include "common/tasks/loadtagsindextask.h"
#include "common/tasks/mpiwrappertask.h"
#include "common/tasks/readsourcelinestask.h"
#include "common/tasks/readtextfiletask.h"
#include "common/tasks/rebuildindextask.h"
#include "common/tasks/searchforfilestask.h"

// The task classes of this program; lookups go by name, whatever the order.
BackgroundTaskRegistry::BackgroundTaskRegistry()
{
    registerTask<BuildTarballTask>();
    registerTask<ListSourceDirsTask>();
    registerTask<SearchForFilesTask>();
    registerTask<RebuildIndexTask>();
    registerTask<LoadTagsIndexTask>();
    registerTask<MPIWrapperTask>();
    registerTask<ListProcessesTask>();
    registerTask<ReadSourceLinesTask>();
    registerTask<LoadCompilerOptimisationTask>();
    registerTask<ListCompilerReportsTask>();
    registerTask<ReadTextFileTask>();
}
