#pragma once

#include <QString>

#include <functional>

class ProjectFilesIndex;

// The two questions the call-tree passes ask of the session's project files
// index. The index lives in a feature library far above this one, so the
// trees hold it only as an opaque pointer and start-up installs, once, the
// functions that ask it. Until both are installed every index is treated as
// no index at all: no frame is then judged by its file.
struct ProjectFilesQueries
{
    // The local path of a recorded source path, without adding the file to
    // the index and without looking at the file system; empty when unknown.
    using LocalPathQuery = std::function<QString(ProjectFilesIndex *index, const QString &path)>;
    // Whether a file belongs to the user's project.
    using InternalFileQuery = std::function<bool(ProjectFilesIndex *index, const QString &path)>;

    static void setLocalPathQuery(LocalPathQuery query);
    static void setInternalFileQuery(InternalFileQuery query);

    // The index when it can be asked: not null and both queries installed.
    static bool canAsk(const ProjectFilesIndex *index);
    static QString localPath(ProjectFilesIndex *index, const QString &path);
    static bool isInternalFile(ProjectFilesIndex *index, const QString &path);
};
