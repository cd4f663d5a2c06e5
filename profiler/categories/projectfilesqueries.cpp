#include "profiler/categories/projectfilesqueries.h"

#include <utility>

namespace {

ProjectFilesQueries::LocalPathQuery &localPathQuery()
{
    static ProjectFilesQueries::LocalPathQuery query;
    return query;
}

ProjectFilesQueries::InternalFileQuery &internalFileQuery()
{
    static ProjectFilesQueries::InternalFileQuery query;
    return query;
}

} // namespace

void ProjectFilesQueries::setLocalPathQuery(LocalPathQuery query)
{
    localPathQuery() = std::move(query);
}

void ProjectFilesQueries::setInternalFileQuery(InternalFileQuery query)
{
    internalFileQuery() = std::move(query);
}

bool ProjectFilesQueries::canAsk(const ProjectFilesIndex *index)
{
    return index && localPathQuery() && internalFileQuery();
}

QString ProjectFilesQueries::localPath(ProjectFilesIndex *index, const QString &path)
{
    return canAsk(index) ? localPathQuery()(index, path) : QString();
}

bool ProjectFilesQueries::isInternalFile(ProjectFilesIndex *index, const QString &path)
{
    return canAsk(index) && internalFileQuery()(index, path);
}
