#pragma once

#include "common/tasks/backgroundtask.h"

// Keeps the tags file of the indexed sources up to date: when it is stale
// (or missing, or a rebuild is forced) the suite's ctags indexes localPaths
// into a temporary file beside it, one "!_FILE\t<path>" line per indexed
// file is appended, and the temporary file is renamed over the tags file in
// one step. The old tags file stays whenever the run does not complete.
// Result: localPaths as given when the file was rewritten, else invalid.
class RebuildIndexTask : public BackgroundTask
{
    Q_OBJECT
    Q_PROPERTY(QString target READ target WRITE setTarget)
    Q_PROPERTY(QString tagsFilename READ tagsFilename WRITE setTagsFilename)
    Q_PROPERTY(QStringList localPaths READ localPaths WRITE setLocalPaths)
    Q_PROPERTY(bool forceRebuild READ forceRebuild WRITE setForceRebuild)

public:
    Q_INVOKABLE RebuildIndexTask() = default;

    QString target() const { return mTarget; }
    void setTarget(const QString &target) { mTarget = target; }
    QString tagsFilename() const { return mTagsFilename; }
    void setTagsFilename(const QString &name) { mTagsFilename = name; }
    QStringList localPaths() const { return mLocalPaths; }
    void setLocalPaths(const QStringList &paths) { mLocalPaths = paths; }
    bool forceRebuild() const { return mForceRebuild; }
    void setForceRebuild(bool force) { mForceRebuild = force; }

    // The longest ctags may run before it is ended and the run fails.
    void setFinishTimeout(int msecs) { mFinishTimeout = msecs; }

    QVariant doTask() override;
    bool isRebuildNeeded();

    // The ctags arguments for an output file, with the kinds of the suite
    // settings CTAGS_CKINDS, CTAGS_CXXKINDS, CTAGS_PYKINDS, CTAGS_FKINDS and
    // CTAGS_ASMKINDS.
    static QStringList ctagsArguments(const QString &outputFile);

private:
    QString mTarget;
    QString mTagsFilename;
    QStringList mLocalPaths;
    bool mForceRebuild = false;
    int mFinishTimeout = 30 * 60 * 1000;
};
