/*
 * Keeps the two-way mapping between the paths a debugger reports and the source files on disk, and
 * derives from it the file tree, the completion lists and the list of internal directories.
 * Debugger paths, targets and source directories come in first and lead to scheduled background
 * searches, while single files can also be added by hand or found by a lookup. Changes to the
 * tables funnel through addLocalFileImpl, after which doPostChangeProcessing refreshes what is
 * derived from them. Tags load separately: their names and merged completions are parked under a
 * load id until they can be swapped into the completer models. clear() undoes all this in graded
 * steps and drops the tasks concerned.
 */
#include "common/projectfiles/projectfilesindex.h"

#include "common/config/kivconfig.h"
#include "common/launch/portalutils.h"
#include "common/portal/portal.h"
#include "common/projectfiles/projectfilesnode.h"
#include "common/protocol/exception.h"
#include "common/streams/logger.h"
#include "common/tasks/backgroundtaskmanager.h"
#include "common/tasks/backgroundtaskprogress.h"
#include "common/utils/suiteenv.h"
#include "common/utils/threadhandoff.h"
#include "platform/kiv-util/pathstring.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// The translation context is spelled out because the free functions here have no class of their
// own to supply it.
QString tr(const char *text)
{
    return QCoreApplication::translate("ProjectFilesIndex", text);
}

// Without a portal the answer is false, so checkLocalFile then reports the file as not existing.
bool portalFileExists(const QString &path)
{
    Portal *portal = Portal::getSourceCodeReaderInstance();
    return portal && portal->fileExists(path);
}

// Refuses a local path that cannot be indexed; changes nothing then.
void checkLocalFile(const QString &localPath)
{
    // Tested first, so that a relative name is refused without asking the portal. The exception is
    // thrown as a pointer, and a handler has to catch Exception *.
    if (!PathString::isAbsolute(localPath))
        throw new Exception(5079, tr("Unable to add file to the index: %0 is not an absolute "
                                     "file name")
                                      .arg(localPath));
    if (!portalFileExists(localPath))
        throw new Exception(5079, tr("Unable to add file to the index: %0 does not exist on "
                                     "the filesystem")
                                      .arg(localPath));
}

} // namespace

ProjectFilesIndex::ProjectFilesIndex(QObject *parent, const QStringList &sourceDirs)
    : QObject(parent)
    , Saveable(QStringLiteral("Sources"), Saveable::LoadLate, true)
    , mManualSourceDirs(sourceDirs)
    , mCommandLineSourceDirs(sourceDirs)
{
    // Signals that cross to another thread are queued, and Qt can only queue argument types it has
    // registered. That is why the registrations, TagsIndex below included, come before the tags
    // worker is connected and its thread started.
    IndexEntry::registerMetaType();
    registerQVariantMultiMap();
    mDisableFileAutoAdd = suiteEnvFlag("DISABLE_FILE_AUTO_ADD");

    mTreeRoot = std::make_unique<MutableProjectFilesNode>(this);
    mInternalDirsRoot = std::make_unique<MutableProjectFilesNode>(this);
    // These nodes hang in the tree owned by mTreeRoot and are kept as plain pointers for the life
    // of the index. Code that empties the tree must remove what is below them and leave the nodes
    // themselves in place, as clear() does.
    mExternalCodeNode = mTreeRoot->structural(tr("External Code"));
    mApplicationCodeNode = mTreeRoot->structural(tr("Application Code"));
    mApplicationHeadersNode = mApplicationCodeNode->structural(tr("Headers"));
    mApplicationSourcesNode = mApplicationCodeNode->structural(tr("Sources"));
    mExternalHeadersNode = mExternalCodeNode->structural(tr("Headers"));
    mExternalSourcesNode = mExternalCodeNode->structural(tr("Sources"));

    qRegisterMetaType<TagsIndex>("TagsIndex");
    mTagsThread.setObjectName(QStringLiteral("ProjectFilesIndexTags"));
    connectTagsWorker();
    mTagsThread.start(QThread::InheritPriority);
}

ProjectFilesIndex::~ProjectFilesIndex()
{
    // The thread must have ended before mTagsThread is destroyed, since Qt aborts when a running
    // QThread is destroyed. quit() only asks its event loop to end; wait() blocks until it has.
    mTagsThread.quit();
    mTagsThread.wait();
    ThreadHandOff::acquire(&mTagsThread);
    // Deleted now, not later: the index may go after the event loop has
    // ended (an offline run deletes the window's logic then), and no
    // deferred delete runs after it. A load whose task has ended while its
    // tags are still on their way has no other owner of its progress.
    for (BackgroundTaskProgress **progress : {&mListSourceDirsProgress, &mSearchForFilesProgress,
                                              &mRebuildIndexProgress, &mLoadTagsProgress})
        delete releaseTask(*progress).data();
}

ProjectFilesNode *ProjectFilesIndex::getTreeRoot() const
{
    return mTreeRoot.get();
}

ProjectFilesNode *ProjectFilesIndex::getInternalDirsRoot() const
{
    return mInternalDirsRoot.get();
}

// Uses the same lookup function and the same tables that lookups() hands out, so a snapshot can
// resolve a path by the same rule as the live index.
QString ProjectFilesIndex::getCanonicalDebuggerPath(const QString &path) const
{
    return ProjectFilesLookups::canonicalDebuggerPath(mFileNameToDebuggerPath, mDebuggerToLocal,
                                                      path);
}

// The keys are cleaned paths and the argument is not cleaned here, so pass it in cleaned form. An
// unknown file gives a null string.
QString ProjectFilesIndex::getCanonicalDebuggerPathFromLocalPath(const QString &localPath) const
{
    return mLocalToDebugger.value(localPath);
}

// Tries the cheapest source first: the known mapping, the cached paths, the debugger path taken as
// a local file, and last a search of the directories. Without SearchFilesystem it stops after the
// two tables. A null result means not found.
QString ProjectFilesIndex::getLocalPath(const QString &debugPath, AddToIndex add,
                                        UseFilesystem use)
{
    const QString canonical = getCanonicalDebuggerPath(debugPath);
    const bool searching = mListSourceDirsProgress || mSearchForFilesProgress;
    QString answer = mDebuggerToLocal.value(canonical);
    // Null, not empty, marks a missing entry: value() returns a null string for a key it does not
    // hold.
    if (answer.isNull())
        answer = mCachedLocalPaths.value(canonical);
    if (!answer.isNull() || use != SearchFilesystem)
        return answer;

    if (PathString::isAbsolute(canonical) && portalFileExists(canonical)) {
        answer = PathString::cleanPath(canonical);
        // Adding goes through addLocalFile, so with AddIfFound a mere lookup can emit signals and
        // rebuild the tree. Callers that are in the middle of using the tree should pass DoNotAdd.
        if (add == AddIfFound && !mDisableFileAutoAdd && !mDebugFiles.isEmpty())
            addLocalFile(canonical, answer);
        return answer;
    }
    // With neither a listing nor a file search under way, the tables count as the full answer and
    // no directory is searched.
    if (!searching)
        return QString();

    Portal *portal = Portal::getSourceCodeReaderInstance();
    PortalUtils *utils = portal ? portal->utils() : nullptr;
    if (!utils)
        return QString();
    const QStringList first = searchDirectories();
    const Maybe<QString> found = utils->searchForFile(canonical, first);
    if (found.isValid() && !found.value().isEmpty())
        return found.value();
    if (mBusy) {
        // The listing may add directories meanwhile; search only those.
        QStringList second = searchDirectories();
        // If the first search covered /a and /b and the list now reads /a, /b, /c, only /c is left
        // for the second search.
        for (const QString &dir : first)
            second.removeOne(dir);
        if (!second.isEmpty()) {
            const Maybe<QString> again = utils->searchForFile(canonical, second);
            if (again.isValid() && !again.value().isEmpty())
                return again.value();
        }
    }
    return QString();
}

ProjectFilesLookups ProjectFilesIndex::lookups() const
{
    // The tables are shared, not copied, until the index next writes them.
    ProjectFilesLookups taken;
    taken.mFileNameToDebuggerPath = mFileNameToDebuggerPath;
    taken.mDebuggerToLocal = mDebuggerToLocal;
    taken.mCachedLocalPaths = mCachedLocalPaths;
    taken.mInternalDirs = mInternalDirs;
    // Worked out at the time of the call, so the snapshot does not follow later changes to the
    // index.
    taken.mAllInternal = allDirsInternal();
    return taken;
}

// Passes DoNotAdd so that showing a path never adds a file to the index. A path with no local file
// is shown as the cleaned debugger path.
QString ProjectFilesIndex::getDisplayPath(const QString &debugPath, UseFilesystem use)
{
    const QString local = getLocalPath(debugPath, DoNotAdd, use);
    return local.isNull() ? PathString::cleanPath(debugPath) : local;
}

bool ProjectFilesIndex::addLocalFileImpl(const QString &debugPath, const QString &localPath)
{
    const QString clean = PathString::cleanPath(localPath);
    if (debugPath.isEmpty() || clean.isEmpty())
        return false;
    if (mDebuggerToLocal.contains(debugPath))
        return false;
    mDebuggerToLocal.insert(debugPath, clean);
    mLocalPaths.insert(clean);
    if (mLocalToDebugger.contains(clean))
        return false;
    mLocalToDebugger.insert(clean, debugPath);
    // A bare file name needs no entry, as it would only lead to itself. Among paths with the same
    // file name the first one wins: /x/util.c followed by /y/util.c leaves util.c leading to
    // /x/util.c.
    if (debugPath.contains(QLatin1Char('/')) || debugPath.contains(QLatin1Char('\\'))) {
        const QString name = PathString(debugPath).fileName();
        if (!mFileNameToDebuggerPath.contains(name))
            mFileNameToDebuggerPath.insert(name, debugPath);
    }
    // Both the short name and the full path are entered, so that completion can match either.
    mFileNamesAndPaths.insert(PathString(clean).fileName());
    mFileNamesAndPaths.insert(clean);
    return true;
}

// Throws if the file is not absolute or does not exist, before any table is touched. The save is
// requested even when the result is false, because a further debugger path for a known file has
// still been recorded.
bool ProjectFilesIndex::addLocalFile(const QString &debugPath, const QString &localPath)
{
    checkLocalFile(localPath);
    const bool added = addLocalFileImpl(debugPath, localPath);
    emit autoSaveSession();
    if (added)
        doPostChangeProcessing();
    return added;
}

// Pairs the lists by position and ignores the surplus of the longer one. Unlike addLocalFile it
// does not check the files, and it refreshes the derived data once for the whole batch.
bool ProjectFilesIndex::addLocalFiles(const QStringList &debugPaths, const QStringList &localPaths)
{
    bool any = false;
    const int n = std::min(debugPaths.size(), localPaths.size());
    // The call stands to the left of || so that it runs for every pair; the other way round, the
    // first success would skip the rest.
    for (int i = 0; i < n; ++i)
        any = addLocalFileImpl(debugPaths.at(i), localPaths.at(i)) || any;
    if (any)
        doPostChangeProcessing();
    return any;
}

void ProjectFilesIndex::addAdditionalLocalFile(const QString &debugPath, const QString &localPath,
                                               InternalType type)
{
    checkLocalFile(localPath);
    if (!addLocalFileImpl(debugPath, localPath)) {
        emit autoSaveSession();
        return;
    }
    mAdditionalLocalFiles.append(localPath);
    // Directories are entered by hand only while they are not being worked out automatically. This
    // has to come before doPostChangeProcessing, which updates the internal directories and then
    // rebuilds the tree.
    if (type == Internal && !mUseAutomaticInternalDirs && !PathString::isRelative(localPath))
        mInternalDirs.insert(PathString::cleanPath(PathString(localPath).path()));
    emit autoSaveSession();
    doPostChangeProcessing();
}

void ProjectFilesIndex::removeAdditionalLocalFile(QString localPath)
{
    // The list holds paths as they were given to addAdditionalLocalFile, not cleaned, so the same
    // spelling is needed here. The other tables are keyed by the cleaned path worked out below.
    if (!mAdditionalLocalFiles.contains(localPath))
        return;
    mAdditionalLocalFiles.removeOne(localPath);
    const QString clean = PathString::cleanPath(localPath);
    mLocalToDebugger.remove(clean);
    // Every debugger path that led to the file goes, so that no debugger
    // path is left pointing at a file the index no longer holds.
    QStringList debugPaths;
    // The keys are gathered first and removed afterwards, because removing entries during the walk
    // would invalidate the iterator.
    for (auto it = mDebuggerToLocal.cbegin(); it != mDebuggerToLocal.cend(); ++it) {
        if (it.value() == clean)
            debugPaths.append(it.key());
    }
    for (const QString &debugPath : qAsConst(debugPaths)) {
        mDebuggerToLocal.remove(debugPath);
        const QString name = PathString(debugPath).fileName();
        // The short name may belong to another debugger path that was added earlier; that entry
        // has to stay.
        if (mFileNameToDebuggerPath.value(name) == debugPath)
            mFileNameToDebuggerPath.remove(name);
    }
    mFileNamesAndPaths.erase(PathString(clean).fileName());
    mFileNamesAndPaths.erase(clean);
    mLocalPaths.remove(clean);
    emit autoSaveSession();
    doPostChangeProcessing();
}

// Brings everything derived from the tables up to date. Call it once after a group of changes,
// since it refills the completers, rebuilds the tree and schedules a rebuild of the index each
// time.
void ProjectFilesIndex::doPostChangeProcessing()
{
    mFileCompleterModel.setStringList(
        QStringList(mFileNamesAndPaths.cbegin(), mFileNamesAndPaths.cend()));
    emit fileWordsChanged(mFileCompleterModel.stringList());
    // A std::set merges the two lists without duplicates and in sorted order, so a word that is
    // both a file word and a function name appears once.
    std::set<QString> combined = mFileNamesAndPaths;
    const QStringList functions = mFunctionCompleterModel.stringList();
    combined.insert(functions.cbegin(), functions.cend());
    mFileAndFunctionCompleterModel.setStringList(QStringList(combined.cbegin(), combined.cend()));
    updateInternalCodeDirs(false);
    rebuildTreeModel();
    scheduleRebuildIndexTask(false);
    // Queued, so that listeners run from the event loop, after the calling method has finished its
    // own changes.
    QMetaObject::invokeMethod(this, &ProjectFilesIndex::filesChanged, Qt::QueuedConnection);
}

// Records the target file and its directory, each once. Nothing happens without a portal, and with
// an empty directory the method ends after noting the file.
void ProjectFilesIndex::addTarget(const QString &target)
{
    Portal *portal = Portal::getInstance();
    if (!portal)
        return;
    const RemoteFileInfo info = portal->getFileInfo(target);
    const QString file = PathString::cleanPath(info.absoluteFilePath);
    const QString dir = PathString::cleanPath(info.absolutePath);
    bool changed = false;
    if (!file.isEmpty() && !mTargets.contains(file)) {
        mTargets.append(file);
        changed = true;
    }
    if (dir.isEmpty())
        return;
    // Only the first target directory sets the remembered remote directory; later targets leave it
    // alone.
    if (mTargetDirs.isEmpty())
        KIVConfig::setRemoteDirectory(tr("source file"), dir);
    if (!mTargetDirs.contains(dir)) {
        mTargetDirs.append(dir);
        changed = true;
    }
    // Without debugger paths there is nothing to look for yet. addDebugFiles schedules the search
    // once they arrive and finds the target directory recorded, so either may come first.
    if (!mDebugFiles.isEmpty() && changed) {
        scheduleSearchForFilesTask(false);
        rebuildTreeModel();
    }
}

void ProjectFilesIndex::addProfileDirectory(const QString &dir)
{
    const QString clean = PathString::cleanPath(dir);
    if (clean.isEmpty() || mProfileDirs.contains(clean))
        return;
    mProfileDirs.append(clean);
    if (!mDebugFiles.isEmpty())
        scheduleSearchForFilesTask(false);
}

// Gives source directories first, then target directories, then those profile directories not
// already listed.
QStringList ProjectFilesIndex::searchDirectories() const
{
    QStringList dirs = mSourceDirs + mTargetDirs;
    for (const QString &dir : mProfileDirs)
        if (!dirs.contains(dir))
            dirs.append(dir);
    return dirs;
}

// Returns false and leaves everything as it was when neither the list nor the recursive flag
// differs.
bool ProjectFilesIndex::setManualSourceDirs(const QStringList &dirs, bool recursive)
{
    if (dirs == mManualSourceDirs && recursive == mRecursiveSourceDirs)
        return false;
    mManualSourceDirs.clear();
    for (const QString &dir : dirs) {
        const QString clean = PathString::cleanPath(dir);
        if (!mManualSourceDirs.contains(clean))
            mManualSourceDirs.append(clean);
    }
    mRecursiveSourceDirs = recursive;
    mClearSearchCache = true;
    // Old matches may come from directories no longer listed, so the mappings go while debugger
    // paths and targets stay. It must precede the update below, because clear() also drops the
    // search task and could cancel the search just scheduled.
    clear(ClearFiles);
    updateAdditionalSourceDirs();
    emit autoSaveSession();
    return true;
}

// Keeps the mappings already found, unlike setManualSourceDirs: an extra directory only adds
// places to look.
void ProjectFilesIndex::addSourceDirectory(const QString &dir)
{
    const QString clean = PathString::cleanPath(dir);
    if (mManualSourceDirs.contains(clean))
        return;
    mManualSourceDirs.append(clean);
    updateAdditionalSourceDirs();
    emit autoSaveSession();
}

// A recursive setting needs a background listing to find the subdirectories. An empty list skips
// it and is applied directly, which empties mSourceDirs at once.
void ProjectFilesIndex::updateAdditionalSourceDirs()
{
    if (mRecursiveSourceDirs && !mManualSourceDirs.isEmpty()) {
        scheduleListSourceDirsTask();
        return;
    }
    setAdditionalSourceDirs(mManualSourceDirs);
}

void ProjectFilesIndex::setAdditionalSourceDirs(const QStringList &dirs)
{
    mSourceDirs = dirs;
    mMissingPaths.clear();
    emit autoSaveSession();
    updateInternalCodeDirs(true);
    scheduleSearchForFilesTask(false);
}

void ProjectFilesIndex::addDebugFiles(const QSet<QString> &debugPaths)
{
    // Given a set, contains() asks whether all its members are present, so one new path is enough
    // to take this branch.
    if (!mDebugFiles.contains(debugPaths)) {
        mDebugFiles.unite(debugPaths);
        updateInternalCodeDirs(false);
        // While a directory listing is still running no search is started here;
        // setAdditionalSourceDirs schedules one whenever it is given directories.
        if ((!mTargetDirs.isEmpty() || !mProfileDirs.isEmpty())
            && (!mListSourceDirsProgress || mListSourceDirsProgress->isFinished()))
            scheduleSearchForFilesTask(false);
        rebuildTreeModel();
    } else if (mInternalDirs.isEmpty() && !mTargetDirs.isEmpty()) {
        updateInternalCodeDirs(true);
    }
}

void ProjectFilesIndex::setEntryPointFiles(const QStringList &debugPaths)
{
    mEntryPointFiles = debugPaths;
    // Before any debugger paths are known the entry points are only stored.
    if (!mDebugFiles.isEmpty())
        updateInternalCodeDirs(true);
}

// May go to the filesystem for each entry point, but adds nothing to the index. Entry points that
// resolve to the same file are listed once.
QStringList ProjectFilesIndex::getLocalEntryPointFilePaths()
{
    QStringList paths;
    for (const QString &file : qAsConst(mEntryPointFiles)) {
        const QString local = getLocalPath(file, DoNotAdd, SearchFilesystem);
        if (!paths.contains(local))
            paths.append(local);
    }
    return paths;
}

QStringList ProjectFilesIndex::getLocalPaths() const
{
    return QStringList(mLocalPaths.cbegin(), mLocalPaths.cend());
}

QPointer<BackgroundTaskProgress> ProjectFilesIndex::releaseTask(BackgroundTaskProgress *&progress)
{
    // Taken first: cancelling may let events in, among them the task's end,
    // whose handler drops the same task.
    const QPointer<BackgroundTaskProgress> taken(std::exchange(progress, nullptr));
    // cancel() may lead to the object being deleted. The QPointer then turns null, so callers must
    // test the result before using it.
    if (taken)
        taken->cancel();
    return taken;
}

// Deletion is deferred because this can be reached from a handler of the task itself; the slot is
// already null by then, so a second drop does nothing.
void ProjectFilesIndex::dropTask(BackgroundTaskProgress *&progress)
{
    if (const QPointer<BackgroundTaskProgress> taken = releaseTask(progress))
        taken->deleteLater();
}

// The modes widen step by step: ClearFiles empties the mappings, completers and tags,
// ClearDebugInfo also the debugger paths, targets and profile directories, and ClearAll also the
// source and internal directories. The tree is emptied whatever the mode.
void ProjectFilesIndex::clear(ClearMode mode)
{
    emit beginChangingInternalDirsModel();
    mInternalDirsRoot->deleteAllChildren();
    emit endChangingInternalDirsModel();

    emit beginChangingTreeModel();
    mFileNodes.clear();
    // Only directories are removed from these two nodes, because the Headers and Sources groups
    // below them are still used by the loop that follows.
    mApplicationCodeNode->deleteDirectories();
    mExternalCodeNode->deleteDirectories();
    for (MutableProjectFilesNode *group : {mApplicationHeadersNode, mApplicationSourcesNode,
                                           mExternalHeadersNode, mExternalSourcesNode})
        group->deleteAllChildren();
    emit endChangingTreeModel();

    if (mode == ClearAll) {
        mSourceDirs.clear();
        mManualSourceDirs.clear();
        mInternalDirs.clear();
        dropTask(mListSourceDirsProgress);
    }
    if (mode == ClearAll || mode == ClearDebugInfo) {
        mDebugFiles.clear();
        mTargets.clear();
        mTargetDirs.clear();
        mProfileDirs.clear();
    }
    if (mode == ClearAll || mode == ClearDebugInfo || mode == ClearFiles) {
        mAutomaticInternalDirs.clear();
        mDebuggerToLocal.clear();
        mLocalToDebugger.clear();
        mFileNameToDebuggerPath.clear();
        mFileNamesAndPaths.clear();
        mFileCompleterModel.setStringList({});
        emit fileWordsChanged({});
        mFunctionCompleterModel.setStringList({});
        mFileAndFunctionCompleterModel.setStringList({});
        mLocalPaths.clear();
        mTagsFileName.clear();
        mFilesInTagsIndex.clear();
        dropSearchTable();
        mTagsIndex.clear();
        dropTask(mSearchForFilesProgress);
        dropTask(mRebuildIndexProgress);
        dropTask(mLoadTagsProgress);
    }
    // Comes after the tasks are dropped, so that the busy state is worked out without them.
    // Listeners to cleared() then see the final state.
    updateBusy();
    emit cleared();
}

// Reserves room for every entry, duplicates included, then sorts and removes repeats: main defined
// in two files takes two places at first and ends as one name. mergedCompletions depends on this
// order.
QStringList ProjectFilesIndex::sortedTagNames(const TagsIndex &tags)
{
    int count = 0;
    for (const auto &ofFile : tags)
        count += ofFile.size();
    QStringList names;
    names.reserve(count);
    for (const auto &ofFile : tags) {
        for (const IndexEntry &entry : ofFile)
            names.append(entry.name);
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// The id is stored with the names so that receiveMergedCompletions can tell whether they belong to
// its own load.
void ProjectFilesIndex::receiveTagNames(int loadTagsIndexTaskId, const QStringList &names)
{
    // Names of a load that is no longer awaited are not kept.
    if (loadTagsIndexTaskId != mLoadTagsIndexTaskId)
        return;
    mPreparedTagNames = names;
    mPreparedTagNamesId = loadTagsIndexTaskId;
    mHasPreparedTagNames = true;
}

void ProjectFilesIndex::receiveMergedCompletions(int loadTagsIndexTaskId,
                                                 const QStringList &fileWords,
                                                 const QStringList &fileAndFunctions)
{
    // Only after this load's names: the two stand together.
    if (loadTagsIndexTaskId != mLoadTagsIndexTaskId || !mHasPreparedTagNames
        || mPreparedTagNamesId != loadTagsIndexTaskId)
        return;
    mPreparedFileWords = fileWords;
    mPreparedCompletions = fileAndFunctions;
    mHasPreparedCompletions = true;
}

// The keys are compared as they are with the cleaned paths in mLocalPaths. An empty index gives
// true.
bool ProjectFilesIndex::allTagsFilesIndexed(const TagsIndex &tags) const
{
    for (auto file = tags.cbegin(); file != tags.cend(); ++file) {
        if (!mLocalPaths.contains(file.key()))
            return false;
    }
    return true;
}

// set_union needs both inputs sorted. Only the file words are checked and repaired here, so names
// must arrive sorted and distinct, as from sortedTagNames. For example a.cpp, main merged with
// main, run gives a.cpp, main, run.
QStringList ProjectFilesIndex::mergedCompletions(QStringList fileWords, const QStringList &names)
{
    // The file words are normally sorted and distinct already.
    if (!std::is_sorted(fileWords.cbegin(), fileWords.cend())
        || std::adjacent_find(fileWords.cbegin(), fileWords.cend()) != fileWords.cend()) {
        std::sort(fileWords.begin(), fileWords.end());
        fileWords.erase(std::unique(fileWords.begin(), fileWords.end()), fileWords.end());
    }
    QStringList combined;
    combined.reserve(fileWords.size() + names.size());
    std::set_union(fileWords.cbegin(), fileWords.cend(), names.cbegin(), names.cend(),
                   std::back_inserter(combined));
    return combined;
}

// Merges on the spot, using the file words the completer holds now; swapInCompletions takes a list
// that is already merged.
void ProjectFilesIndex::setFunctionCompletions(const QStringList &functions)
{
    swapInCompletions(functions, mergedCompletions(mFileCompleterModel.stringList(), functions));
}

// Holding copies of the old lists keeps their shared data alive through setStringList, so the
// strings are not freed inside those calls. Moving them into releaseOnPool leaves no reference
// behind in this method.
void ProjectFilesIndex::swapInCompletions(const QStringList &functions,
                                          const QStringList &fileAndFunctions)
{
    // The lists replaced may be the last copies of a large load's names.
    QStringList oldCombined = mFileAndFunctionCompleterModel.stringList();
    QStringList oldFunctions = mFunctionCompleterModel.stringList();
    mFileAndFunctionCompleterModel.setStringList(fileAndFunctions);
    mFunctionCompleterModel.setStringList(functions);
    releaseOnPool(std::move(oldCombined), std::move(oldFunctions));
}
