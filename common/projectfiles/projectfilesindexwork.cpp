// The index's background work: listing, search, rebuild and load run one
// step after another from one queued slot; their results are merged here
// and the busy state follows them.

#include "common/projectfiles/projectfilesindex.h"

#include "common/portal/portal.h"
#include "common/projectfiles/projectfilesnode.h"
#include "common/projectfiles/projectfilestagsworker.h"
#include "common/startup/zorvanetool.h"
#include "common/streams/logger.h"
#include "common/tasks/backgroundtaskmanager.h"
#include "common/tasks/backgroundtaskprogress.h"
#include "common/tasks/ui/backgroundtaskprogressdialog.h"
#include "common/utils/threadhandoff.h"
#include "common/widgets/toplevelwindow.h"

#include <QApplication>
#include <QCoreApplication>

#include <utility>

// Shared by all indexes and raised for each load, giving 0, 1, 2 and so on. A result that carries
// an older number than mLoadTagsIndexTaskId belongs to a load that has been replaced.
int ProjectFilesIndex::mNextLoadTagsIndexTaskId = 0;

namespace {

// Gives the free function below the same translation context as the class's own texts.
QString tr(const char *text)
{
    return QCoreApplication::translate("ProjectFilesIndex", text);
}

// What a pending kind of work is called while nothing runs yet.
QString pendingPhrase(ProjectFilesIndex::ProjectFilesTask task)
{
    // There is no default, so a compiler that checks enums can point out a kind added later. The
    // phrase is put into a sentence, as in "Preparing to index source files, please wait...".
    switch (task) {
    case ProjectFilesIndex::IdentifySourceDirs:
        return tr("identify source directories");
    case ProjectFilesIndex::SearchSourceFiles:
        return tr("search for source files");
    case ProjectFilesIndex::IndexSourceFiles:
        return tr("index source files");
    case ProjectFilesIndex::LoadSourceFileIndex:
        return tr("load source file index");
    case ProjectFilesIndex::SetupFileIndex:
        break;
    }
    return tr("setup file index");
}

} // namespace

// Joins the index and the tags worker in both directions. A signal of the index runs its lambda on
// the index's thread, which queues a call to the worker; the worker's answers take the same way
// back. Calls queued to one receiver keep their order, so the worker sees the start of a load, its
// parts and its end as they were emitted.
void ProjectFilesIndex::connectTagsWorker()
{
    // Created without a parent, since an object with a parent cannot be moved to another thread.
    auto *worker = new ProjectFilesIndexTagsWorker;
    worker->moveToThread(&mTagsThread);
    using W = ProjectFilesIndexTagsWorker;
    const QThread *token = &mTagsThread;
    // The worker goes with its thread, on it, before the end that the
    // destructor's wait acquires.
    connect(
            &mTagsThread, &QThread::finished, &mTagsThread,
            [worker, token] {
                // The delete has to precede the release, so that whoever acquires the token finds
                // the worker's destruction complete.
                delete worker;
                ThreadHandOff::release(token);
            },
            Qt::DirectConnection);
    // Each way, a queued call that holds its own copies of the arguments,
    // marked for the thread sanitizer, rather than a queued signal, whose
    // copies Qt makes after any mark.
    const auto toWorker = [worker](auto call) {
        ThreadHandOff::invokeMethod(worker, std::move(call), Qt::QueuedConnection);
    };
    connect(this, &ProjectFilesIndex::loadTagsIndexStarted, this,
            [toWorker, worker](int id) { toWorker([worker, id] { worker->indexingStarted(id); }); });
    connect(this, &ProjectFilesIndex::fileWordsChanged, this,
            [toWorker, worker](const QStringList &words) {
                toWorker([worker, words] { worker->setFileWords(words); });
            });
    // This signal and receiveLoadTagsFinished are given by name to the task manager when a load is
    // handed over, so the load's results pass on to the worker without being unpacked on this
    // thread.
    connect(this, &ProjectFilesIndex::receivePartialTags, this,
            [toWorker, worker](const QVariant &result) {
                toWorker([worker, result] { worker->receivePartialTags(result); });
            });
    // The connection after this one counts the same emission. The worker's answer is queued to
    // this thread and so cannot run before the emission is over, which means an end is counted
    // before it is settled.
    connect(this, &ProjectFilesIndex::receiveLoadTagsFinished, this,
            [toWorker, worker](const QVariant &results, bool success) {
                toWorker([worker, results, success] {
                    worker->receiveLoadTagsFinished(results, success);
                });
            });
    // The manager emits the end on this thread; the worker answers each
    // end with either the index or tagsLoadEnded.
    connect(
        this, &ProjectFilesIndex::receiveLoadTagsFinished, this, [this] { ++mLoadEndsOwed; },
        Qt::DirectConnection);
    const auto toIndex = [this](auto call) {
        ThreadHandOff::invokeMethod(this, std::move(call), Qt::QueuedConnection);
    };
    // With the worker as context the lambda runs on the tags thread, and only the queued call
    // inside it touches the index.
    connect(worker, &W::tagNamesSorted, worker,
            [this, toIndex](int id, const QStringList &names) {
                toIndex([this, id, names] { receiveTagNames(id, names); });
            });
    connect(worker, &W::completionsMerged, worker,
            [this, toIndex](int id, const QStringList &words, const QStringList &completions) {
                toIndex([this, id, words, completions] {
                    receiveMergedCompletions(id, words, completions);
                });
            });
    connect(worker, &W::tagsIndexComplete, worker,
            [this, toIndex](int id, const QStringList &files, const TagsIndex &index) {
                toIndex([this, id, files, index] { receiveTagsIndex(id, files, index); });
            });
    connect(worker, &W::tagsLoadEnded, worker, [this, toIndex](int id) {
        toIndex([this, id] { receiveTagsLoadEnded(id); });
    });
}

// Without a current tool the name is empty, and the waiting texts simply lack it.
QString ProjectFilesIndex::friendlyName() const
{
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    return tool ? tool->getFriendlyName() : QString();
}

// Names this object as the receiver of the task's result. The progress it returns may already be
// finished, so callers pass it through takeProgress instead of storing it themselves.
BackgroundTaskProgress *ProjectFilesIndex::handOverTask(const QString &className,
                                                        const QVariantMap &params,
                                                        const QString &name,
                                                        const QString &pleaseWaitText,
                                                        const char *slot,
                                                        const char *partialResultSlot)
{
    return BackgroundTaskManager::getInstance()->addThreadTaskWP(
        BackgroundTaskManager::SourceFiles, className, params, name, pleaseWaitText, this, slot,
        partialResultSlot, true);
}

// Starts nothing itself: it notes the wish and makes sure one pass of doBackgroundTask is queued.
// Three requests in a row thus queue one pass, while the pending flags tell it what to do. The
// queued flag is set before updateBusy, which counts it as being busy.
void ProjectFilesIndex::scheduleListSourceDirsTask()
{
    if (!mBackgroundWorkQueued)
        QMetaObject::invokeMethod(this, "doBackgroundTask", Qt::QueuedConnection);
    mBackgroundWorkQueued = true;
    mListSourceDirsPending = true;
    updateBusy();
}

void ProjectFilesIndex::scheduleSearchForFilesTask(bool clearCache)
{
    if (!mBackgroundWorkQueued)
        QMetaObject::invokeMethod(this, "doBackgroundTask", Qt::QueuedConnection);
    mBackgroundWorkQueued = true;
    mSearchForFilesPending = true;
    // A request to clear outlasts later requests that do not ask for it: true followed by false
    // still clears. The flag falls when a search is handed over.
    if (clearCache)
        mClearSearchCache = true;
    updateBusy();
}

void ProjectFilesIndex::scheduleRebuildIndexTask(bool force)
{
    if (!mBackgroundWorkQueued)
        QMetaObject::invokeMethod(this, "doBackgroundTask", Qt::QueuedConnection);
    mBackgroundWorkQueued = true;
    mRebuildIndexPending = true;
    // Remembered until a rebuild is really handed over, so a forced request that has to wait for a
    // search stays forced.
    if (force)
        mForceRebuild = true;
    updateBusy();
}

// A load asked for while another is in flight replaces it: the pass gives up the old progress and
// takes a new id, by which late results of the old load are told apart.
void ProjectFilesIndex::scheduleLoadTagsTask()
{
    if (!mBackgroundWorkQueued)
        QMetaObject::invokeMethod(this, "doBackgroundTask", Qt::QueuedConnection);
    mBackgroundWorkQueued = true;
    mLoadTagsPending = true;
    updateBusy();
}

// Stores the progress in the field of its kind. This must happen before the task's result arrives,
// because the result slots accept a result only if that field holds a finished progress. A null
// progress is stored as well, leaving the kind idle, but is not announced.
void ProjectFilesIndex::takeProgress(ProjectFilesTask kind, BackgroundTaskProgress *progress)
{
    if (progress && progress->isFinished()) {
        // The task ended while it was handed over, so its result slot ran
        // before the progress could be stored and dropped the result: count
        // it as a failed task of its kind. Keeping the finished progress
        // would make every later rebuild wait for a search end that never
        // comes.
        progress->deleteLater();
        emitFinished(kind);
        return;
    }
    BackgroundTaskProgress **field = nullptr;
    switch (kind) {
    case IdentifySourceDirs:
        field = &mListSourceDirsProgress;
        break;
    case SearchSourceFiles:
        field = &mSearchForFilesProgress;
        break;
    case IndexSourceFiles:
        field = &mRebuildIndexProgress;
        break;
    case LoadSourceFileIndex:
        field = &mLoadTagsProgress;
        break;
    case SetupFileIndex:
        // This kind stands for the work as a whole and has no progress field of its own.
        return;
    }
    *field = progress;
    if (progress)
        emit backgroundTaskProgress(kind, progress);
}

// Stands in for the result slot of a task that ended too early, so that a waiting dialog, which
// closes on these signals, is not left open.
void ProjectFilesIndex::emitFinished(ProjectFilesTask kind)
{
    switch (kind) {
    case IdentifySourceDirs:
        emit listSourceDirsFinished();
        break;
    case SearchSourceFiles:
        emit searchForFilesFinished();
        break;
    case IndexSourceFiles:
        emit rebuildIndexFinished();
        break;
    case LoadSourceFileIndex:
        emit loadTagsIndexFinished();
        break;
    case SetupFileIndex:
        break;
    }
}

// Takes the four kinds in the order in which they depend on each other: directories, search,
// rebuild, load. mBackgroundWorkQueued stays true throughout, so a request made meanwhile only
// sets its pending flag, which the end of the pass checks.
void ProjectFilesIndex::doBackgroundTask()
{
    if (!mBackgroundWorkQueued) {
        updateBusy();
        return;
    }
    const QString tool = friendlyName();

    if (mListSourceDirsPending) {
        // Cleared before anything is dropped or handed over; clearing it later would lose a
        // request that comes in during those calls.
        mListSourceDirsPending = false;
        dropTask(mListSourceDirsProgress);
        // With no manual directories the request is simply used up and no task starts.
        if (!mManualSourceDirs.isEmpty()) {
            QVariantMap params;
            params.insert(QStringLiteral("baseDirs"), mManualSourceDirs);
            takeProgress(IdentifySourceDirs,
                         handOverTask(QStringLiteral("ListSourceDirsTask"), params,
                                      tr("Directory Search"),
                                      tr("Please wait while %1 searches for source directories...")
                                          .arg(tool),
                                      "receiveListSourceDirsFinished", nullptr));
        }
    }

    if (mSearchForFilesPending) {
        mSearchForFilesPending = false;
        dropTask(mSearchForFilesProgress);
        const QStringList searchDirs = searchDirectories();
        if (!searchDirs.isEmpty()) {
            QStringList cachedDebugPaths;
            QStringList cachedLocalPaths;
            // After clearing, the task gets empty cache lists and is told to clear its static
            // cache too. Otherwise it receives everything known so far as hints.
            if (mClearSearchCache) {
                mCachedLocalPaths.clear();
                mMissingPaths.clear();
            } else {
                QSet<QString> keys(mCachedLocalPaths.keyBegin(), mCachedLocalPaths.keyEnd());
                // Joins session hints and indexed pairs, with the indexed pair preferred. If the
                // hint for /x/a.cpp is /old/a.cpp and the index has /new/a.cpp, the key goes out
                // once, with /new/a.cpp. Both lists grow together, so equal positions belong to
                // the same file.
                keys.unite(QSet<QString>(mDebuggerToLocal.keyBegin(), mDebuggerToLocal.keyEnd()));
                cachedDebugPaths.reserve(keys.size());
                cachedLocalPaths.reserve(keys.size());
                for (const QString &key : qAsConst(keys)) {
                    cachedDebugPaths.append(key);
                    const auto known = mDebuggerToLocal.constFind(key);
                    cachedLocalPaths.append(known != mDebuggerToLocal.constEnd()
                                                ? known.value()
                                                : mCachedLocalPaths.value(key));
                }
            }
            QVariantMap params;
            params.insert(QStringLiteral("fileList"),
                          QStringList(mDebugFiles.cbegin(), mDebugFiles.cend()));
            params.insert(QStringLiteral("searchDirs"), searchDirs);
            params.insert(QStringLiteral("cachedCanonicalDebugPaths"), cachedDebugPaths);
            params.insert(QStringLiteral("cachedAbsoluteLocalPaths"), cachedLocalPaths);
            params.insert(QStringLiteral("cachedMissingPaths"), mMissingPaths);
            params.insert(QStringLiteral("clearStaticCache"), mClearSearchCache);
            params.insert(QStringLiteral("onlySearchSearchDirs"), false);
            // Reset only after the parameters have taken its value, and only if there were
            // directories to search.
            mClearSearchCache = false;
            takeProgress(SearchSourceFiles,
                         handOverTask(QStringLiteral("SearchForFilesTask"), params,
                                      tr("File Search"),
                                      tr("Please wait while %1 searches for your source files...")
                                          .arg(tool),
                                      "receiveSearchForFilesFinished", nullptr));
        }
    }

    if (mRebuildIndexPending) {
        mRebuildIndexPending = false;
        dropTask(mRebuildIndexProgress);
        // A load in flight reads the same tags file the rebuild is about to work on, so it is
        // given up as well.
        dropTask(mLoadTagsProgress);
        // Set even if the rebuild starts right away; receiveSearchForFilesFinished reads it to ask
        // for a rebuild once files have been found.
        mRebuildAfterSearch = true;
        // While directories are listed or files searched, the end of the
        // search starts the rebuild.
        if (!mListSourceDirsProgress && !mSearchForFilesProgress) {
            // One local file outside the known index is enough to force the rebuild: with local
            // files a, b, c and indexed files a, b, it is c. An indexed file that is no longer
            // local does not force it.
            bool someNotIndexed = false;
            for (const QString &path : qAsConst(mLocalPaths)) {
                if (!mFilesInTagsIndex.contains(path)) {
                    someNotIndexed = true;
                    break;
                }
            }
            const QString tagsFile = getTagsFileName();
            // Without a tags file name or a target nothing starts, and mForceRebuild keeps its
            // value for a later request.
            if (!tagsFile.isNull() && !mTargets.isEmpty()) {
                QVariantMap params;
                params.insert(QStringLiteral("target"), mTargets.first());
                params.insert(QStringLiteral("tagsFilename"), tagsFile);
                params.insert(QStringLiteral("localPaths"),
                              QStringList(mLocalPaths.cbegin(), mLocalPaths.cend()));
                params.insert(QStringLiteral("forceRebuild"), someNotIndexed || mForceRebuild);
                takeProgress(IndexSourceFiles,
                             handOverTask(QStringLiteral("RebuildIndexTask"), params,
                                          tr("Rebuild File Index"),
                                          tr("Please wait while %1 indexes your source files...")
                                              .arg(tool),
                                          "receiveRebuildIndexFinished", nullptr));
                mForceRebuild = false;
            }
        }
    }

    if (mLoadTagsPending) {
        mLoadTagsPending = false;
        dropTask(mLoadTagsProgress);
        // Taken even when nothing starts, so a load still in flight is stale.
        mLoadTagsIndexTaskId = mNextLoadTagsIndexTaskId++;
        const QString tagsFile = getTagsFileName();
        Portal *reader = Portal::getSourceCodeReaderInstance();
        // Before a first rebuild there may be no tags file yet; the load then ends here without a
        // task.
        if (!tagsFile.isNull() && reader && reader->fileExists(tagsFile)) {
            QVariantMap params;
            params.insert(QStringLiteral("tagsFilename"), tagsFile);
            params.insert(QStringLiteral("id"), mLoadTagsIndexTaskId);
            params.insert(QStringLiteral("quick"), false);
            // The worker starts a fresh table before any result reaches it,
            // and merges the load's names with the file words of its end.
            emit loadTagsIndexStarted(mLoadTagsIndexTaskId);
            emit fileWordsChanged(mFileCompleterModel.stringList());
            takeProgress(LoadSourceFileIndex,
                         handOverTask(QStringLiteral("LoadTagsIndexTask"), params,
                                      tr("Load File Index"),
                                      tr("Please wait while %1 loads the source file index...")
                                          .arg(tool),
                                      "receiveLoadTagsFinished", "receivePartialTags"));
        }
    }

    for (BackgroundTaskProgress *progress : {mListSourceDirsProgress, mSearchForFilesProgress,
                                             mRebuildIndexProgress, mLoadTagsProgress})
        connectBackgroundTaskProgress(progress);
    // Work scheduled while this pass let events in (a cancel, a hand-over)
    // found the pass queued and did not queue one: it gets a pass of its own.
    if (mListSourceDirsPending || mSearchForFilesPending || mRebuildIndexPending
        || mLoadTagsPending)
        QMetaObject::invokeMethod(this, "doBackgroundTask", Qt::QueuedConnection);
    else
        mBackgroundWorkQueued = false;
    // If no task was started, the queued flag was all that kept the index busy, and this call
    // announces the end of the work.
    updateBusy();
}

void ProjectFilesIndex::connectBackgroundTaskProgress(BackgroundTaskProgress *progress)
{
    if (!progress)
        return;
    // A task that runs through several passes comes here in each of them. The unique connection
    // keeps its progress from being reported more than once.
    connect(progress, &ProgressObject::progressChanged, this, &ProjectFilesIndex::busyProgress,
            Qt::UniqueConnection);
    connect(progress, &ProgressObject::statusTextChanged, this,
            &ProjectFilesIndex::busyStatusText, Qt::UniqueConnection);
}

// Decides whether an arriving result belongs to the stored task. If a search was replaced by one
// that still runs, the old search's late result finds an unfinished progress and is ignored. On
// true the field is null again, which the rebuild step relies on; deleteLater keeps the object
// alive for calls still on the stack.
bool ProjectFilesIndex::takeFinishedResult(BackgroundTaskProgress *&progress)
{
    if (!progress || !progress->isFinished())
        return false;
    progress->deleteLater();
    progress = nullptr;
    return true;
}

void ProjectFilesIndex::receiveListSourceDirsFinished(const QVariant &result, bool success)
{
    if (takeFinishedResult(mListSourceDirsProgress)) {
        if (success) {
            const QStringList dirs = result.toStringList();
            // An unchanged list starts no search, so listing again does not set off the whole
            // chain.
            if (dirs != mSourceDirs) {
                // Files found under the old directories may not be the right ones under the new.
                // The flag set here stays up although the search below is scheduled with false.
                mClearSearchCache = true;
                mSourceDirs = dirs;
                // A path missing under the old directories may exist under the new ones. Clearing
                // comes before the session is saved, so the old misses are not written.
                mMissingPaths.clear();
                emit autoSaveSession();
                updateInternalCodeDirs(true);
                scheduleSearchForFilesTask(false);
            }
        }
        // Also emitted after a failure or an unchanged list, since a dialog waiting for this step
        // closes on it.
        emit listSourceDirsFinished();
    }
    updateBusy();
}

void ProjectFilesIndex::receiveSearchForFilesFinished(const QVariant &results, bool success)
{
    if (takeFinishedResult(mSearchForFilesProgress)) {
        if (success) {
            const QVariantMap map = results.toMap();
            const QStringList debugPaths
                = map.value(QStringLiteral("canonicalDebugPaths")).toStringList();
            const QStringList localPaths
                = map.value(QStringLiteral("absoluteLocalPaths")).toStringList();
            // The two lists are paired by position, so only the common length is used: 5 debugger
            // paths with 4 local paths give 4 pairs.
            const int n = std::min(debugPaths.size(), localPaths.size());
            bool changed = false;
            // The call stands to the left of the "or", so it is made for each pair. The other way
            // round, the first change would keep the remaining files from being added.
            for (int i = 0; i < n; ++i)
                changed = addLocalFileImpl(debugPaths.at(i), localPaths.at(i)) || changed;
            // Done once for the whole batch rather than for each added file.
            if (changed)
                doPostChangeProcessing();
            mMissingPaths = map.value(QStringLiteral("missingPaths")).toStringList();
            // The search's progress has been taken by now, so the next pass no longer holds the
            // rebuild back on its account.
            if (mRebuildAfterSearch)
                scheduleRebuildIndexTask(false);
            emit autoSaveSession();
        }
        emit searchForFilesFinished();
    }
    updateBusy();
}

// A valid result is the list of files now in the tags index, and the tags are loaded anew. A
// success without a value brings no new list: tags already in memory are kept and only the
// completions refreshed, while an empty table still needs its load.
void ProjectFilesIndex::receiveRebuildIndexFinished(const QVariant &result, bool success)
{
    if (takeFinishedResult(mRebuildIndexProgress)) {
        if (success) {
            if (result.isValid()) {
                const QStringList files = result.toStringList();
                mFilesInTagsIndex = QSet<QString>(files.cbegin(), files.cend());
                scheduleLoadTagsTask();
            } else if (!mTagsIndex.isEmpty()) {
                updateAllAutoComplete();
            } else {
                scheduleLoadTagsTask();
            }
        }
        emit rebuildIndexFinished();
    }
    updateBusy();
}

void ProjectFilesIndex::receiveTagsIndex(int loadTagsIndexTaskId, const QStringList &filesInIndex,
                                         const TagsIndex &index)
{
    // Comes before the check of the id, because the end of a replaced load was counted too and has
    // to be settled.
    settleLoadEnd();
    if (loadTagsIndexTaskId != mLoadTagsIndexTaskId)
        return;
    takeFinishedResult(mLoadTagsProgress);
    for (const QString &file : filesInIndex)
        mFilesInTagsIndex.insert(file);
    // At size, freeing the replaced tags and their search tables is the
    // longest part of the swap; a pool thread does it.
    releaseOnPool(std::exchange(mTagsIndex, index), std::move(mSearchTable),
                  std::move(mPreparedSearchTable));
    // Has to follow the swap, which put the new tags in place and gave up the old search tables.
    prepareSearchTable();
    // Override cursors are stacked, so this needs the matching restore below.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // What the tags thread made for this load stands for
    // updateAllAutoComplete while no file of the load has left the index:
    // the merged completions too while the file words are those it merged.
    if (mHasPreparedTagNames && mPreparedTagNamesId == loadTagsIndexTaskId
        && allTagsFilesIndexed(index)) {
        // Asks whether both lists share the same storage, which is quick however long they are. An
        // equal list with its own storage only leads to the slower branch, where the completions
        // are set from the tag names.
        if (mHasPreparedCompletions
            && mPreparedFileWords.isSharedWith(mFileCompleterModel.stringList()))
            swapInCompletions(mPreparedTagNames, mPreparedCompletions);
        else
            setFunctionCompletions(mPreparedTagNames);
    } else {
        updateAllAutoComplete();
    }
    releaseOnPool(std::exchange(mPreparedTagNames, QStringList()),
                  std::exchange(mPreparedCompletions, QStringList()));
    // Lowered so that what was prepared for this load is not taken for a later one.
    mHasPreparedTagNames = false;
    mHasPreparedCompletions = false;
    mPreparedFileWords = QStringList();
    // The tree takes its symbols from mTagsIndex, so it is rebuilt only after the new tags are in
    // place.
    rebuildTreeModel();
    QApplication::restoreOverrideCursor();
    emit loadTagsIndexFinished();
    updateBusy();
}

// Ends a load that brought no index. Suppose a replaced load and the current one have both
// finished, so two ends are owed: the first answer lowers the count to 1 and changes nothing, the
// second brings it to 0, takes the progress and emits the signal.
void ProjectFilesIndex::receiveTagsLoadEnded(int loadTagsIndexTaskId)
{
    Q_UNUSED(loadTagsIndexTaskId)
    // Only the stored load's progress, once finished, marks the end of the
    // current load; an older load's end leaves the current one running,
    // also when the current task has finished too and its answer from the
    // tags thread is still to come.
    settleLoadEnd();
    if (mLoadEndsOwed == 0 && takeFinishedResult(mLoadTagsProgress))
        emit loadTagsIndexFinished();
    updateBusy();
}

void ProjectFilesIndex::settleLoadEnd()
{
    // The count stops at zero, so an answer without a counted end cannot make it negative.
    if (mLoadEndsOwed > 0)
        --mLoadEndsOwed;
}

// Returns the first running task in the order of the work, so a search is reported before a load
// that runs beside it. A finished progress still waiting for its result does not count.
BackgroundTaskProgress *ProjectFilesIndex::runningProgress() const
{
    for (BackgroundTaskProgress *progress : {mListSourceDirsProgress, mSearchForFilesProgress,
                                             mRebuildIndexProgress, mLoadTagsProgress}) {
        if (progress && !progress->isFinished())
            return progress;
    }
    return nullptr;
}

// Brings mBusy in line with the tasks and announces it only when it changes. While the index stays
// busy, each call sends the texts and progress again, so that listeners follow from one task to
// the next.
void ProjectFilesIndex::updateBusy()
{
    BackgroundTaskProgress *running = runningProgress();
    // A queued pass counts as work, which keeps the state from dropping briefly between the end of
    // one task and the start of the next.
    const bool busyNow = running || mBackgroundWorkQueued;
    if (busyNow != mBusy) {
        mBusy = busyNow;
        emit busy(mBusy);
        if (!mBusy) {
            emit busyFinished();
            return;
        }
    }
    if (!mBusy)
        return;
    if (running) {
        emit busyPleaseWaitText(running->pleaseWaitText());
        emit busyStatusText(running->statusText());
        emit busyProgress(running->progress());
    } else {
        emit busyPleaseWaitText(tr("Starting task..."));
        emit busyStatusText(QString(QLatin1String("")));
    }
}

std::unique_ptr<BackgroundTaskProgressDialog>
ProjectFilesIndex::createPleaseWaitDialog(ProjectFilesTask task)
{
    // Only a busy index gets a dialog. As updateBusy emits busy only on a change, the next such
    // signal means that the work has ended, and the dialog can accept on it without looking at the
    // value.
    if (!mBusy)
        return nullptr;
    // The position in this table is compared with the task and cast back to one below, so the rows
    // must keep the order of the enum's values.
    const std::pair<BackgroundTaskProgress *, bool> kinds[] = {
        {mListSourceDirsProgress, mListSourceDirsPending},
        {mSearchForFilesProgress, mSearchForFilesPending},
        {mRebuildIndexProgress, mRebuildIndexPending},
        {mLoadTagsProgress, mLoadTagsPending},
    };
    BackgroundTaskProgress *running = nullptr;
    // An earlier kind that runs ends the loop before the awaited kind is looked at. Waiting for
    // the rebuild (2) while a search (1) runs therefore gives a dialog even if no rebuild is
    // pending yet; with nothing running and no rebuild pending there is none.
    for (int k = 0; k < 4; ++k) {
        BackgroundTaskProgress *progress = kinds[k].first;
        if (progress && !progress->isFinished()) {
            running = progress;
            break;
        }
        // Neither running nor wanted: nothing to wait for.
        if (task == k && !kinds[k].second)
            return nullptr;
    }

    auto dialog = std::make_unique<BackgroundTaskProgressDialog>(TopLevelWindow::get());
    dialog->setName(tr("Searching and Indexing Files"));
    // Texts emitted before the dialog existed do not reach it, so it is given the current ones
    // here.
    if (running) {
        dialog->setPleaseWaitText(running->pleaseWaitText());
        dialog->setDetailText(running->statusText());
    } else {
        // Nothing runs yet, so the first pending kind names the work; if none is pending either,
        // the general phrase is used.
        ProjectFilesTask pending = SetupFileIndex;
        for (int k = 0; k < 4; ++k) {
            if (kinds[k].second) {
                pending = static_cast<ProjectFilesTask>(k);
                break;
            }
        }
        dialog->setPleaseWaitText(
            tr("Preparing to %0, please wait...").replace(QLatin1String("%0"),
                                                          pendingPhrase(pending)));
        dialog->setDetailText(QString(QLatin1String("")));
    }
    // Ownership stays with the unique_ptr. The dialog is the receiver of the connections that
    // update it, so they end when it is destroyed.
    BackgroundTaskProgressDialog *shown = dialog.get();
    connect(this, &ProjectFilesIndex::busyProgress, shown,
            &BackgroundTaskProgressDialog::setProgress);
    connect(this, &ProjectFilesIndex::busyPleaseWaitText, shown,
            &BackgroundTaskProgressDialog::setPleaseWaitText);
    connect(this, &ProjectFilesIndex::busyStatusText, shown,
            &BackgroundTaskProgressDialog::setDetailText);
    connect(shown, &BackgroundTaskProgressDialog::cancel, this,
            &ProjectFilesIndex::cancelBackgroundTasks);
    // The work's end closes the dialog as accepted: a close would reject it,
    // which is the user's cancel of all the index's work.
    connect(this, &ProjectFilesIndex::busy, shown, &QDialog::accept);
    // The end of the awaited kind closes the dialog even if other work goes on: a wait for the
    // search ends with the search, although a rebuild may follow.
    switch (task) {
    case IdentifySourceDirs:
        connect(this, &ProjectFilesIndex::listSourceDirsFinished, shown, &QDialog::accept);
        break;
    case SearchSourceFiles:
        connect(this, &ProjectFilesIndex::searchForFilesFinished, shown, &QDialog::accept);
        break;
    case IndexSourceFiles:
        connect(this, &ProjectFilesIndex::rebuildIndexFinished, shown, &QDialog::accept);
        break;
    case LoadSourceFileIndex:
        connect(this, &ProjectFilesIndex::loadTagsIndexFinished, shown, &QDialog::accept);
        break;
    case SetupFileIndex:
        break;
    }
    return dialog;
}

void ProjectFilesIndex::showPleaseWait(ProjectFilesTask task)
{
    // The modal wait is what callers of this member ask for: they go on
    // only once the index is idle or the awaited work has ended.
    std::unique_ptr<BackgroundTaskProgressDialog> dialog = createPleaseWaitDialog(task);
    if (!dialog)
        return;
    // Runs an event loop of its own, in which queued passes and results are still handled; without
    // that the awaited end could not arrive.
    dialog->exec();
    dialog->hide();
    // Hands the dialog to the event loop to destroy, as the signal that closed it may still be in
    // delivery.
    dialog.release()->deleteLater();
}

// The progress fields stay set, because the result slots need them to recognise the end of their
// tasks.
void ProjectFilesIndex::cancelBackgroundTasks()
{
    for (BackgroundTaskProgress *progress : {mListSourceDirsProgress, mSearchForFilesProgress,
                                             mRebuildIndexProgress, mLoadTagsProgress}) {
        if (progress)
            progress->cancel();
    }
}

// A list chosen by hand switches automatic mode off. No search is needed, since the same files are
// only sorted anew into application and external code, and the tree is rebuilt before listeners
// are told.
void ProjectFilesIndex::setInternalDirs(const QSet<QString> &dirs)
{
    mInternalDirs = dirs;
    mUseAutomaticInternalDirs = false;
    rebuildTreeModel();
    emit internalDirsChanged();
    emit autoSaveSession();
}

void ProjectFilesIndex::setUseAutomaticInternalDirs(bool use)
{
    if (use == mUseAutomaticInternalDirs)
        return;
    mUseAutomaticInternalDirs = use;
    // Switching on lets updateInternalCodeDirs work out the directories. Switching off leaves
    // mInternalDirs as it is, so the last automatic choice becomes the start of the manual one.
    if (use) {
        updateInternalCodeDirs(true);
    } else {
        rebuildTreeModel();
        emit internalDirsChanged();
    }
    emit autoSaveSession();
}

// Reads the flat sources group of the tree, so the answer is as recent as the tree, leaves headers
// out and gives debugger paths rather than local ones.
QStringList ProjectFilesIndex::getInternalSourcePathsList() const
{
    QStringList paths;
    const int n = mApplicationSourcesNode->childCount();
    paths.reserve(n);
    for (int i = 0; i < n; ++i)
        paths.append(mApplicationSourcesNode->childAt(i)->canonicalDebuggerPath());
    return paths;
}
