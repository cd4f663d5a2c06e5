#pragma once

#include <functional>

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
    // The settings now: asked of the source on every call.
    static ExternalCodeSettings current();
};
