#pragma once

// Private part of RemoteFileSystemModel; used by the model's own sources and
// by the file dialog of this library, never installed for other code.

#include "gui-util/extendedfileinformation.h"
#include "gui-util/remotefilesystemmodel.h"

#include "common/utils/threadhandoff.h"

#include <QFutureWatcher>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QTimer>
#include <QVector>

#include <functional>

class RemoteFileInfoGatherer;

class RemoteFileSystemModelPrivate
{
public:
    class QFileSystemNode
    {
    public:
        explicit QFileSystemNode(const QString &name = QString(), QFileSystemNode *p = nullptr)
            : fileName(name), parent(p) {}
        ~QFileSystemNode();
        Q_DISABLE_COPY(QFileSystemNode)

        // Kind of entry, from its file information.
        bool hasInformation() const { return info != nullptr; }
        bool isDir() const;
        bool isFile() const { return info && facts().file; }
        bool isSystem() const { return info && !facts().dir && !facts().file; }
        bool isSymLink() const { return info && facts().symLink; }
        bool isHidden() const { return info && facts().hidden; }
        qint64 size() const { return info ? facts().size : 0; }
        QFile::Permissions permissions() const;
        QDateTime lastModified() const;
        QString type() const { return info ? info->displayType : QString(); }
        bool caseSensitive() const;

        void populate(const ExtendedFileInformation &fileInfo);
        // With the modification time already known (milliseconds since the
        // epoch), which spares a time-zone conversion.
        void populate(const ExtendedFileInformation &fileInfo, qint64 modified);
        qint64 modifiedTime() const;

        // Positions in the visible names are looked up through an index that
        // is rebuilt lazily, so that a report of many entries stays linear.
        int visibleLocation(const QString &childName) const;
        void appendVisible(const QString &childName);
        void insertVisible(int position, const QString &childName);
        void removeVisibleAt(int position);
        void replaceVisibleAt(int position, const QString &childName);
        void setVisibleChildren(const QStringList &names);
        // The names with their positions already worked out; the names and
        // positions replaced are handed back, for the caller to let go of.
        void setVisibleChildren(const QStringList &names, const QHash<QString, int> &positions,
                                QStringList *replacedNames, QHash<QString, int> *replacedPositions);
        const QStringList &visibleNames() const { return visibleChildren; }

        QString fileName;
        quint32 listingStamp = 0; // marks the children named by a listing
        bool populatedChildren = false;
        bool isVisible = false;
        QHash<QString, QFileSystemNode *> children;
        int dirtyChildrenIndex = -1;
        QFileSystemNode *parent;
        ExtendedFileInformation *info = nullptr;

    private:
        // What filters and sorts ask of the file information again and
        // again, taken from it once.
        struct Facts
        {
            bool dir;
            bool file;
            bool symLink;
            bool hidden;
            qint64 size;
        };
        const Facts &facts() const;

        mutable Facts cachedFacts = {false, false, false, false, 0};
        mutable bool factsKnown = false;
        mutable qint64 modified = 0;
        mutable bool modifiedKnown = false;
        QStringList visibleChildren;
        mutable QHash<QString, int> visiblePositions;
        mutable bool positionsValid = true;
    };

    explicit RemoteFileSystemModelPrivate(RemoteFileSystemModel *model);
    ~RemoteFileSystemModelPrivate();

    void init();

    // Lookup
    QFileSystemNode *node(const QModelIndex &index) const;
    QFileSystemNode *node(const QString &path, bool fetch = true) const;
    QModelIndex index(const QString &path) const { return index(node(path, false)); }
    QModelIndex index(const QFileSystemNode *node) const;
    bool isHiddenByFilter(QFileSystemNode *indexNode, const QModelIndex &index) const;
    int translateVisibleLocation(QFileSystemNode *parent, int row) const;

    // Tree maintenance
    QFileSystemNode *addNode(QFileSystemNode *parentNode, const QString &fileName,
                             const QFileInfo &info);
    void addVisibleFiles(QFileSystemNode *parentNode, const QStringList &newFiles);
    void removeNode(QFileSystemNode *parentNode, const QString &name);
    void removeVisibleFile(QFileSystemNode *parentNode, int visibleLocation);
    void forgetSubtree(QFileSystemNode *node);

    // Filtering and sorting
    bool filtersAcceptsNode(const QFileSystemNode *node) const;
    bool passNameFilters(const QFileSystemNode *node) const;
    void sortChildren(int column, const QModelIndex &parent);
    void delayedSort();
    // What is shown changed as a whole (root, filters): any running sort is
    // stale and a full sort follows.
    void resortAll();
    // 0 for a directory, the size of a regular file, -1 for anything else
    // and for an entry that neither exists nor is a symbolic link.
    static qint64 entrySize(const QFileInfo &info);
    static int naturalCompare(const QString &s1, const QString &s2, Qt::CaseSensitivity cs);

    // Paths and presentation
    QString filePath(const QModelIndex &index) const;
    // Paths of local entries begin with two slashes ("//home/u"); what users
    // see and callers receive is the plain form.
    static QString plainPath(const QString &modelPath)
    {
        return modelPath.startsWith(QLatin1String("//")) ? modelPath.mid(1) : modelPath;
    }
    QString name(const QModelIndex &index) const;
    QString displayName(const QModelIndex &index) const { return name(index); }
    QString size(const QModelIndex &index) const;
    static QString size(qint64 bytes);
    QString type(const QModelIndex &index) const;
    QString time(const QModelIndex &index) const;
    QIcon icon(const QModelIndex &index) const;
    void retranslateTypes();
    static QFile::Permissions readOnlyPermissions(QFile::Permissions permissions);

    // Reports of the gatherer. A large one is taken in slices over several
    // passes of the event loop, so the GUI thread is never held for long;
    // reports keep their order.
    struct PendingReport
    {
        QString path;
        QList<QPair<QString, QFileInfo> > updates;
        QStringList listing;
        bool isListing = false;
        quint32 stamp = 0;    // a listing's mark
        int marked = 0;       // children a listing has marked so far
    };
    void applyUpdates(const QString &path, const QList<QPair<QString, QFileInfo> > &updates, int begin,
                      int end);
    void applyListing(const QString &directory, const QStringList &files);
    // Takes the next slice of a listing; true once it is complete.
    bool applyListingSlice(PendingReport &listing);
    void processPendingReports();
    bool reportsWait() const;
    void scheduleReports();

    // A sort of a large directory is worked out on a worker thread from a
    // copy of what it compares, taken in slices over several passes of the
    // event loop; meanwhile reports wait, and the order found is taken only
    // when the tree has not changed since the copy was begun.
    struct SortValue
    {
        int position; // in the children taken
        qint64 first;
        qint64 second;
        QString lowered; // the name in lower case, when sorting by name
        QString name;
        QString type;
    };
    struct SortResult
    {
        QStringList names;
        QHash<QString, int> positions;
    };
    struct SortJob
    {
        bool active = false;  // copying or sorting
        bool sorting = false; // on the worker thread
        quint64 generation = 0;
        int column = 0;
        Qt::SortOrder order = Qt::AscendingOrder;
        QFileSystemNode *parent = nullptr;
        QHash<QString, QFileSystemNode *>::const_iterator next; // the next child to copy
        QVector<SortValue> values;
        QVector<QFileSystemNode *> toShow;       // accepted children not shown yet
        QVector<QFileSystemNode *> toHide;       // shown children the filters now hide
        QVector<QFileSystemNode *> withChildren; // accepted children that have children
        bool wanted = false;                     // another sort asked for meanwhile
        int wantedColumn = 0;
        Qt::SortOrder wantedOrder = Qt::AscendingOrder;
        ThreadHandOff::Answer<SortResult> sorted; // the worker's, once sortWatcher is finished
    };
    bool startSortJob(int column, Qt::SortOrder order);
    void copyForSortJob();
    void finishSortJob(const SortResult &result);
    void changeLayout(const std::function<void()> &change);

    // The gatherer's listings and updates (see init())
    void _q_directoryChanged(const QString &directory, const QStringList &list);
    void _q_fileSystemChanged(const QString &path, const QList<QPair<QString, QFileInfo> > &);
    // Private slots
    void _q_performDelayedSort();
    void _q_resolvedName(const QString &fileName, const QString &resolvedName);

    RemoteFileSystemModel *q;
    QDir rootDir;
    RemoteFileInfoGatherer *fileInfoGatherer = nullptr;
    QTimer delayedSortTimer;
    bool forceSort = true;
    int sortColumn = 0;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
    bool readOnly = true;
    bool setRootPathCalled = false;
    QDir::Filters filters = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::AllDirs;
    QHash<const QFileSystemNode *, bool> bypassFilters;
    bool nameFilterDisables = true;
    bool disableRecursiveSort = false;
    QList<QRegularExpression> nameFilters;
    QStringList nameFilterWildcards;
    QHash<QString, QString> resolvedSymLinks;
    QFileSystemNode root;
    QList<PendingReport> pendingReports;
    QTimer reportTimer;
    bool sortAfterReports = false; // a delayed sort waits for the pending reports
    quint32 listingStamp = 0;
    quint64 treeGeneration = 0;    // grows with every change of the tree
    SortJob sortJob;
    QFutureWatcher<void> *sortWatcher = nullptr;
    QTimer sortCopyTimer;
};
