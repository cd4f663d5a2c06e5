#pragma once

#include "common/tasks/backgroundtask.h"

#include <QSet>

// Lists every directory below the base directories, the bases included, in
// depth-first order (a directory before its subdirectories). Each real
// directory is listed once per run, under the path by which it was first
// reached, so symbolic links that loop or overlap end the walk. Hidden
// directories are neither listed nor entered. The result is a QStringList.
class ListSourceDirsTask : public BackgroundTask
{
    Q_OBJECT
    Q_PROPERTY(QStringList baseDirs READ baseDirs WRITE setBaseDirs)

public:
    Q_INVOKABLE ListSourceDirsTask() = default;

    QStringList baseDirs() const { return mBaseDirs; }
    void setBaseDirs(const QStringList &dirs) { mBaseDirs = dirs; }

    QVariant doTask() override;

private:
    // Each base directory and each subdirectory gets an equal share of the
    // range it was given; progress goes out for one directory in 256.
    // knownCanonical is the canonical path when the caller knows it (a
    // plain subdirectory of a listed directory), else empty.
    void recurse(const QString &path, const QString &knownCanonical, QStringList &list,
                 float start, float span, int &counter);

    QStringList mBaseDirs;
    // Canonical paths seen in this run.
    QSet<QString> mVisited;
};
