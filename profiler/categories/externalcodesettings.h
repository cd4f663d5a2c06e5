#pragma once

#include "profiler/categories/projectfilesqueries.h"

#include <functional>

class ProjectFilesIndex;

// The two profiler settings that decide how external code shows in the
// merged call trees. The settings store lives above this library: start-up
// installs the source that reads them. Without one the store's own
// defaults hold: external code is shown and frames without debug
// information are not counted as external.
struct ExternalCodeSettings
{
    // Whether external code stays in the stack views as it is.
    bool includeExternalInPsv = true;
    // Whether frames without a file or line count as external code.
    bool treatNoDebugAsExternal = false;

    using Source = std::function<ExternalCodeSettings()>;
    static void setSource(Source source);
    // The settings now: asked of the source on every call, on the thread
    // that owns the store (the GUI thread).
    static ExternalCodeSettings current();
};

// All that the external-code grouping asks of the layers above: the
// settings and the project files index's answers, taken together on the
// GUI thread before a tree is built, so that a build on a worker reads
// neither the settings store nor the index. Made empty it holds the
// settings' defaults and no index.
struct ExternalCodeContext
{
    ExternalCodeSettings settings;
    ProjectFilesQueries files;

    // The settings and the answers of the index (may be null) now.
    static ExternalCodeContext take(ProjectFilesIndex *index);
};
