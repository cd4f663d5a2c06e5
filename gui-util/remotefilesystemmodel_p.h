#pragma once

// Private part of RemoteFileSystemModel; used by the model's own sources and
// by the file dialog of this library, never installed for other code.

#include "gui-util/extendedfileinformation.h"
#include "gui-util/remotefilesystemmodel.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QTimer>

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
        bool isFile() const { return info && info->fileInfo.isFile(); }
        bool isSystem() const;
        bool isSymLink() const { return info && info->fileInfo.isSymLink(); }
        bool isHidden() const { return info && info->fileInfo.isHidden(); }
        qint64 size() const;
        QFile::Permissions permissions() const;
        QDateTime lastModified() const;
        QString type() const { return info ? info->displayType : QString(); }
        bool caseSensitive() const;

        void populate(const ExtendedFileInformation &fileInfo);

        // Positions in the visible names are looked up through an index that
        // is rebuilt lazily, so that a report of many entries stays linear.
        int visibleLocation(const QString &childName) const;
        void appendVisible(const QString &childName);
        void insertVisible(int position, const QString &childName);
        void removeVisibleAt(int position);
        void replaceVisibleAt(int position, const QString &childName);
        void setVisibleChildren(const QStringList &names);
        const QStringList &visibleNames() const { return visibleChildren; }

        QString fileName;
        bool populatedChildren = false;
        bool isVisible = false;
        QHash<QString, QFileSystemNode *> children;
        int dirtyChildrenIndex = -1;
        QFileSystemNode *parent;
        ExtendedFileInformation *info = nullptr;

    private:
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

    // Private slots
    void _q_directoryChanged(const QString &directory, const QStringList &list);
    void _q_performDelayedSort();
    void _q_fileSystemChanged(const QString &path, const QList<QPair<QString, QFileInfo> > &);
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
};
