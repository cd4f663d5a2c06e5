#pragma once

#include "common/config/saveable.h"
#include "common/projectfiles/projectfileslookups.h"
#include "common/utils/indexentry.h"
#include "common/utils/position.h"
#include "common/utils/threadhandoff.h"

#include <QMap>
#include <QMultiHash>
#include <QMultiMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringListModel>
#include <QThread>
#include <QThreadPool>
#include <QVariant>
#include <QVector>

#include <memory>
#include <set>
#include <tuple>

class BackgroundTaskProgress;
class BackgroundTaskProgressDialog;
class MutableProjectFilesNode;
class ProjectFilesNode;
class QCompleter;
class QRegularExpression;

// Local file path to (lower-case symbol name to the file's entries).
using TagsIndex = QMap<QString, QMultiMap<QString, IndexEntry>>;

// The session's index of the program's source files. It pairs every path
// the debugger names with a local file (and back), classes directories as
// application or external code, builds the tree of groups, directories,
// files and symbols the project files panel shows, and answers file and
// function look-ups from its tags. Lives on the GUI thread.
//
// Invariants: every value of mDebuggerToLocal is in mLocalPaths and a key of
// mLocalToDebugger; a debugger path keeps its first local path; the reverse
// table keeps the first debugger path of a local path.
class ProjectFilesIndex : public QObject, public Saveable
{
    Q_OBJECT

public:
    // The second names are older spellings some callers still use.
    enum AddToIndex { DoNotAdd = 0, AddIfFound = 1, DoNotAddToIndex = 0, AddFoundToIndex = 1 };
    enum UseFilesystem {
        CachesOnly = 0,
        SearchFilesystem = 1,
        DoNotUseFilesystem = 0,
        UseTheFilesystem = 1
    };
    enum ClearMode : int { ClearAll = 0, ClearDebugInfo = 1, ClearFiles = 2 };
    enum InternalType { Internal = 0, External = 1 };
    enum FileInclusionMode : int { DebugInfoFiles = 0, AllIndexedFiles = 1 };
    enum ProjectFilesTask {
        IdentifySourceDirs = 0,
        SearchSourceFiles = 1,
        IndexSourceFiles = 2,
        LoadSourceFileIndex = 3,
        SetupFileIndex = 4
    };
    Q_ENUM(ClearMode)
    Q_ENUM(ProjectFilesTask)

    // The views read the group nodes of the trees.
    friend class ProjectFilesModel;
    friend class ProjectFilesModelFilter;
    friend class InternalDirsDialogModel;

    explicit ProjectFilesIndex(QObject *parent = nullptr, const QStringList &sourceDirs = {});
    ~ProjectFilesIndex() override;

    // ---- Paths ----
    // The local file of a debugger path, or a null string: from the tables,
    // then from the remembered paths, then (SearchFilesystem) by asking the
    // source-code portal. With AddIfFound a file found on disk is indexed.
    QString getLocalPath(const QString &debugPath, AddToIndex add = DoNotAdd,
                         UseFilesystem use = CachesOnly);
    QString getDisplayPath(const QString &debugPath, UseFilesystem use);
    // What getLocalPath (caches only) and isInternalFile answer now, to be
    // asked on any thread while the index goes on changing.
    ProjectFilesLookups lookups() const;
    QString getCanonicalDebuggerPath(const QString &path) const;
    QString getCanonicalDebuggerPathFromLocalPath(const QString &localPath) const;
    // Throws Exception* (code 5079) for a relative or missing local path.
    bool addLocalFile(const QString &debugPath, const QString &localPath);
    bool addLocalFiles(const QStringList &debugPaths, const QStringList &localPaths);
    bool addLocalFileImpl(const QString &debugPath, const QString &localPath);
    // One pair, unchecked, as addLocalFiles does.
    void addFile(const QString &debugPath, const QString &localPath)
    {
        addLocalFiles({debugPath}, {localPath});
    }
    // Throws Exception* (code 5079) as addLocalFile does.
    void addAdditionalLocalFile(const QString &debugPath, const QString &localPath,
                                InternalType type);
    void removeAdditionalLocalFile(QString localPath);
    void addTarget(const QString &target);
    // The folder a profile was read from: a source that the profile names
    // relatively, or that is not where it names it, is looked for there
    // after the targets' folders. Dropped with the targets.
    void addProfileDirectory(const QString &dir);
    bool setManualSourceDirs(const QStringList &dirs, bool recursive);
    void addSourceDirectory(const QString &dir);
    void setAdditionalSourceDirs(const QStringList &dirs);
    void updateAdditionalSourceDirs();
    void addDebugFiles(const QSet<QString> &debugPaths);
    void setEntryPointFiles(const QStringList &debugPaths);
    QStringList getLocalEntryPointFilePaths();
    QStringList getLocalPaths() const;
    QSet<QString> getDebugFileSet() const { return mDebugFiles; }
    bool hasDebugFileList() const { return !mDebugFiles.isEmpty(); }
    QStringList getMissingPaths() const { return mMissingPaths; }
    QStringList getSourceDirs() const { return mSourceDirs; }
    QStringList getManualSourceDirs() const { return mManualSourceDirs; }
    bool getRecursiveSourceDirs() const { return mRecursiveSourceDirs; }
    QStringList getAdditionalLocalFiles() const { return mAdditionalLocalFiles; }
    QStringList getTargets() const { return mTargets; }
    // The debugger paths of the application's source files, in tree order.
    QStringList getInternalSourcePathsList() const;
    QStringList getTargetDirs() const { return mTargetDirs; }
    QStringList getProfileDirs() const { return mProfileDirs; }
    void doPostChangeProcessing();

    // ---- Application and external code ----
    void updateInternalCodeDirs(bool rebuildTree);
    bool isInternal(const QString &fileName, const QString &dir) const;
    bool isInternalFile(const QString &path) const;
    bool isInternalDir(const QString &dir) const;
    bool hasInternalDirs() const { return !mInternalDirs.isEmpty(); }
    bool hasInternalFiles() const;
    QStringList getInternalIncludePaths() const;
    QStringList getAllIncludePaths() const;
    // The suite's own files, which never count as the program's sources.
    bool isZorvaneFileOrDirectory(const QString &path);
    QString getTagsFileName();
    QSet<QString> getInternalDirs() const { return mInternalDirs; }
    QSet<QString> getAutomaticInternalDirs() const { return mAutomaticInternalDirs; }
    // Chosen by hand: the automatic choice is switched off.
    void setInternalDirs(const QSet<QString> &dirs);
    void setUseAutomaticInternalDirs(bool use);
    bool getUseAutomaticInternalDirs() const { return mUseAutomaticInternalDirs; }
    ProjectFilesNode *getInternalDirsRoot() const;

    // ---- The files tree ----
    void setInclusionMode(FileInclusionMode mode) { mInclusionMode = mode; }
    FileInclusionMode getInclusionMode() const { return mInclusionMode; }
    void addFileToTree(const QString &debugPath, const QString &localPath);
    void addSymbolToTree(const QString &debugPath, const QString &text, int line,
                         IndexEntry::Type type);
    bool simplifyBranch(MutableProjectFilesNode *top);
    QList<ProjectFilesNode *> getNodesForFile(QString debugPath) const;
    ProjectFilesNode *getTreeRoot() const;

    // ---- Look-ups ----
    Position findFirstExactFunction(const QString &name, Qt::CaseSensitivity cs) const;
    int findLineForFunction(const QString &function, const QString &debugPath);
    // The files whose names hold the text, then the indexed files' symbols
    // whose shown texts hold it (any case), each named by its file's
    // canonical debugger path.
    QVector<IndexEntry> findFilesOrFunctions(const QString &text) const;
    // Retries without leading qualifiers while nothing matches; the caller's
    // expression keeps the pattern that was tried last.
    QList<Position> findFunctions(QRegularExpression &expression) const;
    QCompleter *createFileAndFunctionCompleter(QObject *parent);
    QCompleter *createFileCompleter(QObject *parent);
    QCompleter *createFunctionCompleter(QObject *parent);
    void updateAllAutoComplete();
    // Replaces the loaded tags.
    void setTagsIndex(const TagsIndex &index);
    const TagsIndex &getTagsIndex() const { return mTagsIndex; }
    // Records one function of the tags (its file is indexed as needed).
    void addFunction(const Position &position);

    // ---- Background work ----
    bool isBusy() const { return mBusy; }
    // The modal please-wait dialog while the index works towards the task;
    // returns when it closes (at once when nothing is to be waited for).
    void showPleaseWait(ProjectFilesTask task);
    // The dialog showPleaseWait runs, connected; null when there is nothing
    // to wait for.
    std::unique_ptr<BackgroundTaskProgressDialog> createPleaseWaitDialog(ProjectFilesTask task);

    // ---- Paired files and file contents ----
    // The header of a source file or the source of a header: a debugger
    // path when the index has one, else a local path; null when none.
    QString findPairedFile(const QString &path);
    bool isFileCached(const QString &path) const;
    bool readAndCacheFile(const QString &path);
    QStringList getCachedFileContent(const QString &path) const;

    // ---- Session ----
    bool loadFromXml(const QDomElement &element, bool autoSave) override;
    void saveToXml(QXmlStreamWriter &writer, bool autoSave) override;

signals:
    void filesChanged();
    void internalDirsChanged();
    void busy(bool busy);
    void busyFinished();
    void busyPleaseWaitText(const QString &text);
    void busyStatusText(const QString &text);
    void busyProgress(int progress);
    void listSourceDirsFinished();
    void searchForFilesFinished();
    void rebuildIndexFinished();
    void loadTagsIndexFinished();
    void autoSaveSession();
    void beginChangingInternalDirsModel();
    void endChangingInternalDirsModel();
    void beginChangingTreeModel();
    void endChangingTreeModel();
    void cleared();
    // Progress of a background task of the index, as it starts.
    void backgroundTaskProgress(ProjectFilesIndex::ProjectFilesTask task,
                                BackgroundTaskProgress *progress);
    // The tags load's results, passed on to the thread that assembles them.
    void receiveLoadTagsFinished(const QVariant &result, bool success);
    void receivePartialTags(const QVariant &result);
    void loadTagsIndexStarted(int loadTagsIndexTaskId);
    // The file completion words, for the tags thread to merge a finished
    // load's names with.
    void fileWordsChanged(const QStringList &fileWords);

public slots:
    void clear(ProjectFilesIndex::ClearMode mode);
    // Background work is asked for by flags; the work itself runs one task
    // at a time once queued.
    void scheduleListSourceDirsTask();
    void scheduleSearchForFilesTask(bool clearCache = false);
    void scheduleRebuildIndexTask(bool force = false);
    void scheduleLoadTagsTask();
    void cancelBackgroundTasks();
    void rebuildTreeModel();

protected:
    // The configured autofill mode of the application directories (0 to 3;
    // other values are treated as 0 with a warning).
    virtual int internalDirsMode() const;
    // Hands one task to the background task manager; the progress object
    // becomes the caller's. Tests stand in a manager of their own here.
    virtual BackgroundTaskProgress *handOverTask(const QString &className,
                                                 const QVariantMap &params, const QString &name,
                                                 const QString &pleaseWaitText, const char *slot,
                                                 const char *partialResultSlot);

private slots:
    void doBackgroundTask();
    void receiveListSourceDirsFinished(const QVariant &result, bool success);
    void receiveSearchForFilesFinished(const QVariant &results, bool success);
    void receiveRebuildIndexFinished(const QVariant &result, bool success);
    void receiveTagsIndex(int loadTagsIndexTaskId, const QStringList &filesInIndex,
                          const TagsIndex &index);
    // A tags load ended without an index to swap in (failed, cancelled,
    // stale or empty): the busy state and waiting dialogs follow it.
    void receiveTagsLoadEnded(int loadTagsIndexTaskId);

private:
    // Cancels a task and clears its field; the progress object is returned
    // unless the cancel's events deleted it.
    static QPointer<BackgroundTaskProgress> releaseTask(BackgroundTaskProgress *&progress);
    // Cancels a task and releases its progress object once the events under
    // way are done.
    static void dropTask(BackgroundTaskProgress *&progress);
    // Every file is the application's: the automatic choice takes all
    // directories.
    bool allDirsInternal() const;
    // Where a search looks: the source directories, the targets' folders,
    // then the profiles' folders.
    QStringList searchDirectories() const;
    void updateBusy();
    // Makes the tags worker on mTagsThread and wires it to the index.
    void connectTagsWorker();
    // One load end answered by the tags thread.
    void settleLoadEnd();
    void connectBackgroundTaskProgress(BackgroundTaskProgress *progress);
    BackgroundTaskProgress *runningProgress() const;
    // Stores a new task's progress; a task that ended while it was handed
    // over counts as a failed task of its kind.
    void takeProgress(ProjectFilesTask kind, BackgroundTaskProgress *progress);
    void emitFinished(ProjectFilesTask kind);
    // A result slot's frame: whether the stored progress of the kind has
    // finished (then it is released).
    bool takeFinishedResult(BackgroundTaskProgress *&progress);
    QString friendlyName() const;
    QString homeDirOfSourceHost() const;

    bool mBackgroundWorkQueued = false;
    bool mListSourceDirsPending = true;
    bool mSearchForFilesPending = false;
    bool mRebuildIndexPending = false;
    bool mLoadTagsPending = false;
    BackgroundTaskProgress *mListSourceDirsProgress = nullptr;
    BackgroundTaskProgress *mSearchForFilesProgress = nullptr;
    BackgroundTaskProgress *mRebuildIndexProgress = nullptr;
    BackgroundTaskProgress *mLoadTagsProgress = nullptr;
    std::unique_ptr<MutableProjectFilesNode> mInternalDirsRoot;
    std::unique_ptr<MutableProjectFilesNode> mTreeRoot;
    MutableProjectFilesNode *mExternalHeadersNode = nullptr;
    MutableProjectFilesNode *mApplicationHeadersNode = nullptr;
    MutableProjectFilesNode *mExternalSourcesNode = nullptr;
    MutableProjectFilesNode *mApplicationSourcesNode = nullptr;
    MutableProjectFilesNode *mExternalCodeNode = nullptr;
    MutableProjectFilesNode *mApplicationCodeNode = nullptr;
    QMultiHash<QString, MutableProjectFilesNode *> mFileNodes;
    // While the tree is rebuilt: what is known of each directory met.
    struct BuildingDir
    {
        bool internal = false;
        // The directory's nodes below external (0) and application (1) code.
        MutableProjectFilesNode *nodes[2] = {nullptr, nullptr};
    };
    QHash<QString, BuildingDir> mBuildingDirs;
    bool mBuildingTree = false;
    bool mUseAutomaticInternalDirs = true;
    QSet<QString> mAutomaticInternalDirs;
    QSet<QString> mInternalDirs;
    QSet<QString> mDebugFiles;
    QStringList mEntryPointFiles;
    QMap<QString, QString> mDebuggerToLocal;
    QMap<QString, QString> mLocalToDebugger;
    QMap<QString, QString> mCachedLocalPaths;
    QStringList mMissingPaths;
    QMap<QString, QString> mFileNameToDebuggerPath;
    std::set<QString> mFileNamesAndPaths;
    QStringListModel mFileCompleterModel;
    QStringListModel mFunctionCompleterModel;
    QStringListModel mFileAndFunctionCompleterModel;
    QSet<QString> mLocalPaths;
    QStringList mAdditionalLocalFiles;
    QStringList mSourceDirs;
    QStringList mManualSourceDirs;
    QStringList mCommandLineSourceDirs;
    bool mRecursiveSourceDirs = true;
    QStringList mTargets;
    QStringList mTargetDirs;
    QStringList mProfileDirs;
    QString mTagsFileName;
    QSet<QString> mFilesInTagsIndex;
    TagsIndex mTagsIndex;
    QThread mTagsThread;
    int mLoadTagsIndexTaskId = -1;
    // Load ends passed to the tags thread and not yet answered from there.
    int mLoadEndsOwed = 0;
    static int mNextLoadTagsIndexTaskId;
    bool mDisableFileAutoAdd = false;
    bool mBusy = false;
    bool mRebuildAfterSearch = false;
    FileInclusionMode mInclusionMode = AllIndexedFiles;
    bool mClearSearchCache = false;
    bool mForceRebuild = false;
    QMap<QString, QStringList> mFileContentCache;

    // Tree and swap
public:
    // The name of every entry of the tags, sorted (QString order) and each
    // once: the function completions when every file of the tags is indexed.
    // Made on the tags thread for a finished load.
    static QStringList sortedTagNames(const TagsIndex &tags);
    // The file and function completions: the file words (sorted and each
    // once here if they are not) united with the sorted, distinct names.
    static QStringList mergedCompletions(QStringList fileWords, const QStringList &names);

private slots:
    // A finished load's sortedTagNames, sent just before its tags; its
    // receiveTagsIndex takes them instead of sorting on this thread.
    void receiveTagNames(int loadTagsIndexTaskId, const QStringList &names);
    // The same load's mergedCompletions of the file words it was given;
    // they stand while those words are still the file completer's.
    void receiveMergedCompletions(int loadTagsIndexTaskId, const QStringList &fileWords,
                                  const QStringList &fileAndFunctions);

private:
    // Refills the function completer with functions (sorted, each once) and
    // the combined one with them and the file words.
    void setFunctionCompletions(const QStringList &functions);
    // Both completers at once, from lists made elsewhere.
    void swapInCompletions(const QStringList &functions, const QStringList &fileAndFunctions);
    // Whether every file of the tags is indexed.
    bool allTagsFilesIndexed(const TagsIndex &tags) const;
    // Frees what the values hold on a pool thread: the tables a load
    // replaces take longer to free, at size, than a GUI turn may last. The
    // values are moved there, so the last copy of each must be among them.
    template<typename... Held> static void releaseOnPool(Held... held)
    {
        QThreadPool::globalInstance()->start(
                ThreadHandOff::marked([values = std::make_tuple(std::move(held)...)] {}));
    }
    QStringList mPreparedTagNames;
    int mPreparedTagNamesId = -1;
    bool mHasPreparedTagNames = false;
    QStringList mPreparedFileWords;
    QStringList mPreparedCompletions;
    bool mHasPreparedCompletions = false;

    // Search table
    // The tags' shown texts laid out flat for findFilesOrFunctions, with the
    // canonical debugger path of each file. A table holds shallow copies of
    // the tags and path tables it was made from: one no longer shared with
    // mTagsIndex is stale, and its paths are stale once the path tables
    // change. Writers that change mTagsIndex in place drop it first, which
    // spares the copy-on-write of the whole map; a swap prepares the next
    // table on a pool thread, and a search takes that one (making it itself
    // if the pool has not begun it). A few files indexed or dropped redo the
    // paths of the files they name only.
    struct SearchTable;
    struct PreparedSearchTable;
    SearchTable &searchTable() const;
    void dropSearchTable();
    // Called after mTagsIndex was replaced.
    void prepareSearchTable();
    mutable std::shared_ptr<SearchTable> mSearchTable;
    std::shared_ptr<PreparedSearchTable> mPreparedSearchTable;
};

Q_DECLARE_METATYPE(TagsIndex)
