/*
 * Keeps the settings source in a function-local static and asks it anew on each read; take() joins
 * that answer with the project index's.
 */
#include "profiler/categories/externalcodesettings.h"

#include <utility>

namespace {

ExternalCodeSettings::Source &source()
{
    static ExternalCodeSettings::Source installed;
    return installed;
}

} // namespace

void ExternalCodeSettings::setSource(Source installed)
{
    source() = std::move(installed);
}

ExternalCodeSettings ExternalCodeSettings::current()
{
    const Source &installed = source();
    // Calling an empty std::function would throw, hence the test.
    return installed ? installed() : ExternalCodeSettings();
}

ExternalCodeContext ExternalCodeContext::take(ProjectFilesIndex *index)
{
    return {ExternalCodeSettings::current(), ProjectFilesQueries::of(index)};
}
