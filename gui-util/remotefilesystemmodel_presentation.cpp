// What the file system model shows: columns, roles, header, flags, size and
// date texts, icons, drag and drop of files, and retranslation of types.

#include "remotefilesystemmodel.h"

#include "remotefileinfogatherer.h"
#include "remotefilesystemmodel_p.h"

#include <QEvent>
#include <QFileIconProvider>
#include <QImage>
#include <QLocale>
#include <QMimeData>
#include <QUrl>

// Turns nodes of the model's tree into what views show and lets files be dragged out and dropped
// in. The public methods take an index, resolve it through node() and leave texts and icons to the
// private helpers, which read the information stored in the node by the gatherer's reports. A node
// without that information yields an empty type, size 0 and a null icon. Drops act on the file
// system through QFile and leave the tree alone, while a language change rewrites the stored type
// texts in place.
typedef RemoteFileSystemModelPrivate::QFileSystemNode Node;

QVariant RemoteFileSystemModel::data(const QModelIndex &index, int role) const
{
    Q_D(const RemoteFileSystemModel);
    // An index of another model, such as a proxy on top of this one, does not name a node of this
    // tree, so it is refused before any helper resolves it.
    if (!index.isValid() || index.model() != this)
        return QVariant();

    switch (role) {
    case Qt::EditRole:
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0: return d->displayName(index);
        case 1: return d->size(index);
        case 2: return d->type(index);
        case 3: return d->time(index);
        default:
            qWarning("data: invalid display value column %d", index.column());
            return QVariant();
        }
    case Qt::DecorationRole:
        if (index.column() == 0) {
            QIcon icon = d->icon(index);
            // The icon is null until the node has information carrying one; a generic folder or
            // file icon then stands in, provided there is an icon provider.
            if (icon.isNull()) {
                if (QFileIconProvider *provider = iconProvider()) {
                    icon = provider->icon(d->node(index)->isDir() ? QFileIconProvider::Folder
                                                                  : QFileIconProvider::File);
                }
            }
            return icon;
        }
        return QVariant();
    case Qt::TextAlignmentRole:
        if (index.column() == 1)
            return int(Qt::AlignRight);
        return QVariant();
    // This role and the two below do not look at the column, so a cell anywhere in the row may be
    // asked.
    case FilePathRole:
        return filePath(index);
    case FileNameRole:
        return d->name(index);
    case FilePermissions:
        return int(permissions(index));
    default:
        return QVariant();
    }
}

QVariant RemoteFileSystemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    switch (role) {
    case Qt::DecorationRole:
        if (section == 0) {
            // A transparent strip that keeps the name column's header aligned
            // with the icons of the rows.
            QImage pixmap(16, 1, QImage::Format_Mono);
            pixmap.fill(0);
            pixmap.setAlphaChannel(pixmap.createAlphaMask());
            return pixmap;
        }
        break;
    case Qt::TextAlignmentRole:
        // Applies to the size column too, although its cells are right-aligned.
        return int(Qt::AlignLeft);
    default:
        break;
    }

    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractItemModel::headerData(section, orientation, role);

    switch (section) {
    case 0: return tr("Name");
    case 1: return tr("Size");
    // The second argument is part of the key under which translations are looked up, so changing
    // it loses the existing ones.
    case 2: return tr("Kind", "Match OS X Finder");
    case 3: return tr("Date Modified");
    default: return QVariant();
    }
}

Qt::ItemFlags RemoteFileSystemModel::flags(const QModelIndex &index) const
{
    Q_D(const RemoteFileSystemModel);
    Qt::ItemFlags flags = QAbstractItemModel::flags(index);
    if (!index.isValid())
        return flags;
    const Node *indexNode = d->node(index);
    // The early return also withholds the drag, edit and drop flags, so a disabled entry cannot be
    // dragged either.
    if (d->nameFilterDisables && !d->passNameFilters(indexNode)) {
        flags &= ~Qt::ItemIsEnabled;
        return flags;
    }
    flags |= Qt::ItemIsDragEnabled;
    if (d->readOnly || index.column() != 0)
        return flags;
    // WriteUser concerns the user running the program, not the file's owner. Until information has
    // arrived nothing is known about permissions, and the entry stays read-only.
    if (!indexNode->hasInformation() || !(indexNode->permissions() & QFile::WriteUser))
        return flags;
    flags |= Qt::ItemIsEditable;
    if (indexNode->isDir())
        flags |= Qt::ItemIsDropEnabled;
    return flags;
}

QHash<int, QByteArray> RemoteFileSystemModel::roleNames() const
{
    // Starts from an empty table instead of the base class's, so these four names are the only
    // ones QML can use.
    QHash<int, QByteArray> names;
    names.insert(FileIconRole, QByteArrayLiteral("fileIcon"));
    names.insert(FilePathRole, QByteArrayLiteral("filePath"));
    names.insert(FileNameRole, QByteArrayLiteral("fileName"));
    names.insert(FilePermissions, QByteArrayLiteral("filePermissions"));
    return names;
}

QVariant RemoteFileSystemModel::myComputer(int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        return tr("Computer");
    case Qt::DecorationRole:
        if (QFileIconProvider *provider = iconProvider())
            return provider->icon(QFileIconProvider::Computer);
        return QIcon();
    default:
        return QVariant();
    }
}

QString RemoteFileSystemModelPrivate::name(const QModelIndex &index) const
{
    if (!index.isValid())
        return QString();
    const Node *dirNode = node(index);
    // The map is keyed by full path with forward slashes. A link that has no entry in it keeps its
    // own file name.
    if (fileInfoGatherer->resolveSymlinks() && !resolvedSymLinks.isEmpty() && dirNode->isSymLink()) {
        const QString fullPath = QDir::fromNativeSeparators(filePath(index));
        return resolvedSymLinks.value(fullPath, dirNode->fileName);
    }
    return dirNode->fileName;
}

QString RemoteFileSystemModelPrivate::size(const QModelIndex &index) const
{
    if (!index.isValid())
        return QString();
    const Node *n = node(index);
    if (n->isDir())
        return QStringLiteral("--");
    return size(n->size());
}

QString RemoteFileSystemModelPrivate::size(qint64 bytes)
{
    // 64-bit constants are needed, since 1024 * gb is 2 to the power of 40 and would overflow an
    // int.
    const qint64 kb = 1024;
    const qint64 mb = 1024 * kb;
    const qint64 gb = 1024 * mb;
    const qint64 tb = 1024 * gb;
    const QLocale locale;
    if (bytes >= tb)
        return RemoteFileSystemModel::tr("%1 TB").arg(locale.toString(qreal(bytes) / tb, 'f', 3));
    if (bytes >= gb)
        return RemoteFileSystemModel::tr("%1 GB").arg(locale.toString(qreal(bytes) / gb, 'f', 2));
    if (bytes >= mb)
        return RemoteFileSystemModel::tr("%1 MB").arg(locale.toString(qreal(bytes) / mb, 'f', 1));
    // Tested ahead of the KB case, which takes what remains. KB uses integer division, so 2047
    // bytes show as 1 KB, while 1572864 bytes are divided as qreal above and show as 1.5 MB.
    if (bytes < kb)
        return RemoteFileSystemModel::tr("%1 bytes").arg(locale.toString(bytes));
    return RemoteFileSystemModel::tr("%1 KB").arg(locale.toString(bytes / kb));
}

QString RemoteFileSystemModelPrivate::type(const QModelIndex &index) const
{
    if (!index.isValid())
        return QString();
    return node(index)->type();
}

QString RemoteFileSystemModelPrivate::time(const QModelIndex &index) const
{
    if (!index.isValid())
        return QString();
    // Follows the system's locale, whereas sizes use the application's default one; the two differ
    // once a default has been set.
    return QLocale::system().toString(node(index)->lastModified(), QLocale::ShortFormat);
}

QIcon RemoteFileSystemModelPrivate::icon(const QModelIndex &index) const
{
    if (!index.isValid())
        return QIcon();
    const Node *n = node(index);
    return n->info ? n->info->icon : QIcon();
}

Qt::DropActions RemoteFileSystemModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

QStringList RemoteFileSystemModel::mimeTypes() const
{
    return QStringList(QStringLiteral("text/uri-list"));
}

QMimeData *RemoteFileSystemModel::mimeData(const QModelIndexList &indexes) const
{
    QList<QUrl> urls;
    for (const QModelIndex &idx : indexes) {
        // A selected row usually brings one index per column; taking just the first column lists
        // each file once.
        if (idx.column() == 0)
            urls.append(QUrl::fromLocalFile(filePath(idx)));
    }
    // Ownership passes to the caller.
    auto *data = new QMimeData();
    data->setUrls(urls);
    return data;
}

bool RemoteFileSystemModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row,
                                         int column, const QModelIndex &parent)
{
    // The place between rows is ignored: files go into the parent directory, and sorting decides
    // where they appear.
    Q_UNUSED(row);
    Q_UNUSED(column);
    if (!parent.isValid() || isReadOnly() || !data)
        return false;
    if (action != Qt::CopyAction && action != Qt::LinkAction && action != Qt::MoveAction)
        return false;

    bool success = true;
    const QString to = filePath(parent) + QLatin1Char('/');
    const QList<QUrl> urls = data->urls();
    for (const QUrl &url : urls) {
        const QString source = url.toLocalFile();
        // Dropping /tmp/a.txt on /home/u gives /home/u/a.txt.
        const QString target = to + QFileInfo(source).fileName();
        bool ok = false;
        switch (action) {
        // None of the three calls replaces an existing target; they return false instead.
        case Qt::CopyAction: ok = QFile::copy(source, target); break;
        case Qt::LinkAction: ok = QFile::link(source, target); break;
        case Qt::MoveAction: ok = QFile::rename(source, target); break;
        default: break;
        }
        // One failure makes the result false, but the remaining files are still tried and those
        // already done are not undone.
        success = ok && success;
    }
    return success;
}

bool RemoteFileSystemModel::event(QEvent *event)
{
    Q_D(RemoteFileSystemModel);
    if (event->type() == QEvent::LanguageChange) {
        d->retranslateTypes();
        return true;
    }
    return QAbstractItemModel::event(event);
}

void RemoteFileSystemModelPrivate::retranslateTypes()
{
    QFileIconProvider *provider = fileInfoGatherer->iconProvider();
    if (!provider)
        return;
    // An explicit stack replaces recursion, so deep trees cost no call depth. Each node travels
    // with its path, which spares a walk up to the root for every child.
    QList<QPair<Node *, QString> > pending;
    pending.append(qMakePair(&root, QString()));
    while (!pending.isEmpty()) {
        const auto current = pending.takeLast();
        for (Node *child : qAsConst(current.first->children)) {
            QString path;
            // The root contributes no path. Below an entry named "/" the child "home" becomes
            // "/home", not "//home", and its child "u" becomes "/home/u".
            if (current.second.isEmpty())
                path = child->fileName;
            else if (current.second.endsWith(QLatin1Char('/')))
                path = current.second + child->fileName;
            else
                path = current.second + QLatin1Char('/') + child->fileName;
            // A node without information has no type to renew, but its children are still visited
            // because they may have one.
            if (child->info)
                child->info->displayType = provider->type(QFileInfo(path));
            pending.append(qMakePair(child, path));
        }
    }
}
