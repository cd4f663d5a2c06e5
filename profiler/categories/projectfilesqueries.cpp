/*
 * Wraps two lookup functions taken from a project files index by an installed source, and answers
 * with an empty path or false when either is missing.
 */
#include "profiler/categories/projectfilesqueries.h"

#include <utility>

namespace {

// A local static is built on first use, so installing a source works even during static
// initialisation.
ProjectFilesQueries::Source &source()
{
    static ProjectFilesQueries::Source installed;
    return installed;
}

} // namespace

ProjectFilesQueries::ProjectFilesQueries(LocalPathQuery localPath, InternalFileQuery internalFile)
    : mLocalPath(std::move(localPath))
    , mInternalFile(std::move(internalFile))
{
}

void ProjectFilesQueries::setSource(Source installed)
{
    source() = std::move(installed);
}

ProjectFilesQueries ProjectFilesQueries::of(ProjectFilesIndex *index)
{
    const Source &installed = source();
    return index && installed ? installed(index) : ProjectFilesQueries();
}

bool ProjectFilesQueries::canAsk() const
{
    return mLocalPath && mInternalFile;
}

// Checked first because calling an empty std::function throws.
QString ProjectFilesQueries::localPath(const QString &path) const
{
    return canAsk() ? mLocalPath(path) : QString();
}

bool ProjectFilesQueries::isInternalFile(const QString &path) const
{
    return canAsk() && mInternalFile(path);
}
