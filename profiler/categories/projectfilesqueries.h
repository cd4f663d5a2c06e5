#pragma once

#include <QString>

#include <functional>

class ProjectFilesIndex;

// The two questions the call-tree passes ask of the session's project files
// index, answered as the index stood when they were taken. The index lives
// on the GUI thread in a feature library far above this one, while the
// trees are built on workers: start-up installs, once, the source that
// takes the answers out of an index, and a build is handed what was taken
// on the GUI thread before it started. Taken answers are asked on any
// thread and stay the same for the whole build, whatever the index does
// meanwhile. Answers of no index, or taken while no source is installed,
// are those of no index at all: no frame is then judged by its file.
class ProjectFilesQueries
{
public:
    // The local path of a recorded source path, without adding the file to
    // the index and without looking at the file system; empty when unknown.
    using LocalPathQuery = std::function<QString(const QString &path)>;
    // Whether a file belongs to the user's project.
    using InternalFileQuery = std::function<bool(const QString &path)>;
    // The answers of an index now; called on the index's thread.
    using Source = std::function<ProjectFilesQueries(ProjectFilesIndex *index)>;

    // No index.
    ProjectFilesQueries() = default;
    // Answers that can be asked only when both are given.
    ProjectFilesQueries(LocalPathQuery localPath, InternalFileQuery internalFile);

    static void setSource(Source source);
    // The answers of the index as it stands now, on its thread; none for a
    // null index or without a source.
    static ProjectFilesQueries of(ProjectFilesIndex *index);

    bool canAsk() const;
    QString localPath(const QString &path) const;
    bool isInternalFile(const QString &path) const;

private:
    LocalPathQuery mLocalPath;
    InternalFileQuery mInternalFile;
};
