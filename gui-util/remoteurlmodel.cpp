/*
 * Holds one row per directory URL and fills its name, tooltip and icon from the file system model.
 * addUrls inserts the rows and records each directory index with its clean path in watching.
 * Changed data there reaches dataChanged, which picks the watched entries in range; a new layout
 * or removed rows reach layoutChanged, which looks the indexes up again by path. Both refresh rows
 * through changed. setFileSystemModel empties the rows, so it comes before setUrls.
 */
#include "remoteurlmodel.h"

#include "remotefilesystemmodel.h"
#include "remotefilesystemmodel_p.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QFileIconProvider>
#include <QMimeData>

namespace {

const char uriListType[] = "text/uri-list";

} // namespace

RemoteUrlModel::RemoteUrlModel(QObject *parent)
    : QStandardItemModel(parent)
{
}

void RemoteUrlModel::setFileSystemModel(RemoteFileSystemModel *model)
{
    if (model == fileSystemModel)
        return;
    if (fileSystemModel) {
        disconnect(fileSystemModel, &QAbstractItemModel::dataChanged, this, &RemoteUrlModel::dataChanged);
        disconnect(fileSystemModel, &QAbstractItemModel::layoutChanged, this, &RemoteUrlModel::layoutChanged);
        disconnect(fileSystemModel, &QAbstractItemModel::rowsRemoved, this, &RemoteUrlModel::layoutChanged);
    }
    fileSystemModel = model;
    if (fileSystemModel) {
        connect(fileSystemModel, &QAbstractItemModel::dataChanged, this, &RemoteUrlModel::dataChanged);
        connect(fileSystemModel, &QAbstractItemModel::layoutChanged, this, &RemoteUrlModel::layoutChanged);
        connect(fileSystemModel, &QAbstractItemModel::rowsRemoved, this, &RemoteUrlModel::layoutChanged);
    }
    // clear() drops the columns along with the rows, and index(row, 0) is valid only while a
    // column exists.
    clear();
    insertColumns(0, 1);
}

void RemoteUrlModel::setUrls(const QList<QUrl> &list)
{
    removeRows(0, rowCount());
    watching.clear();
    addUrls(list, 0);
}

// With move set, a row with the same local path is removed before the insert, so a place appears
// once: directories A, B, A given to setUrls end as A, B.
void RemoteUrlModel::addUrls(const QList<QUrl> &list, int row, bool move)
{
    if (row == -1)
        row = rowCount();
    row = qMin(row, rowCount());
    // Walked from the end: each URL goes in at the same row, so the places
    // end up in the order of the list.
    for (int i = list.count() - 1; i >= 0; --i) {
        QUrl url = list.at(i);
        if (!url.isValid() || url.scheme() != QLatin1String("file"))
            continue;
        const QString cleanPath = QDir::cleanPath(url.toLocalFile());
        if (!cleanPath.isEmpty())
            url = QUrl::fromLocalFile(cleanPath);

        for (int j = 0; move && j < rowCount(); ++j) {
            const QString local = index(j, 0).data(UrlRole).toUrl().toLocalFile();
            if (local == cleanPath) {
                // A removal above the target pulls it up by one: with rows A, B, C, putting A at 2
                // removes row 0, lowers the target to 1 and gives B, A, C.
                removeRow(j);
                if (j <= row)
                    --row;
                break;
            }
        }
        // A match in row 0 with target 0 leaves -1, which is brought back to 0.
        row = qMax(row, 0);
        const QModelIndex idx = fileSystemModel ? fileSystemModel->index(cleanPath) : QModelIndex();
        if (fileSystemModel && !fileSystemModel->isDir(idx))
            continue;
        insertRows(row, 1);
        setUrl(index(row, 0), url, idx);
        watching.append(qMakePair(idx, cleanPath));
    }
}

QList<QUrl> RemoteUrlModel::urls() const
{
    QList<QUrl> list;
    list.reserve(rowCount());
    for (int i = 0; i < rowCount(); ++i)
        list.append(data(index(i, 0), UrlRole).toUrl());
    return list;
}

bool RemoteUrlModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // A URL value fills several roles at once, whatever role was passed. The base class is called
    // directly, since storing the URL through this override would enter the same branch again
    // without end.
    if (value.userType() == QMetaType::QUrl) {
        const QUrl url = value.toUrl();
        const QModelIndex dirIndex = fileSystemModel ? fileSystemModel->index(url.toLocalFile())
                                                     : QModelIndex();
        const QString fullPath = RemoteFileSystemModelPrivate::plainPath(
            dirIndex.data(RemoteFileSystemModel::FilePathRole).toString());
        if (showFullPath) {
            QStandardItemModel::setData(index, fullPath);
        } else {
            QStandardItemModel::setData(index, fullPath, Qt::ToolTipRole);
            QStandardItemModel::setData(index, dirIndex.data().toString());
        }
        QStandardItemModel::setData(index, dirIndex.data(Qt::DecorationRole), Qt::DecorationRole);
        QStandardItemModel::setData(index, url, UrlRole);
        // A place whose directory has become known is no longer greyed.
        if (dirIndex.isValid() && !url.path().isEmpty())
            QStandardItemModel::setData(index, true, EnabledRole);
        return true;
    }
    return QStandardItemModel::setData(index, value, role);
}

// Does the first fill of a new row and is where EnabledRole becomes false; the refresh through
// setData can only turn it to true.
void RemoteUrlModel::setUrl(const QModelIndex &index, const QUrl &url, const QModelIndex &dirIndex)
{
    setData(index, url, UrlRole);
    // For an empty URL path the name and icon come from myComputer, and EnabledRole is left unset,
    // so the delegate does not grey the row.
    if (url.path().isEmpty()) {
        if (fileSystemModel) {
            setData(index, fileSystemModel->myComputer());
            setData(index, fileSystemModel->myComputer(Qt::DecorationRole), Qt::DecorationRole);
        }
        return;
    }

    QString newName;
    if (showFullPath)
        newName = RemoteFileSystemModelPrivate::plainPath(
            dirIndex.data(RemoteFileSystemModel::FilePathRole).toString());
    else
        newName = dirIndex.data().toString();
    QIcon newIcon = qvariant_cast<QIcon>(dirIndex.data(Qt::DecorationRole));
    if (!dirIndex.isValid()) {
        QFileIconProvider *provider = fileSystemModel ? fileSystemModel->iconProvider() : nullptr;
        newIcon = provider ? provider->icon(QFileIconProvider::Folder) : QIcon();
        // Without an index the name comes from the URL itself: /srv/data gives data.
        newName = QFileInfo(url.toLocalFile()).fileName();
        setData(index, false, EnabledRole);
    } else {
        setData(index, true, EnabledRole);
    }

    // Every place icon gets a 32-pixel form.
    if (!newIcon.isNull() && newIcon.actualSize(QSize(32, 32)).width() < 32) {
        // QIcon does not enlarge, so an icon whose largest size is 16 yields a 16-pixel pixmap,
        // scaled here to 32 wide.
        const QPixmap smallPixmap = newIcon.pixmap(QSize(32, 32));
        newIcon.addPixmap(smallPixmap.scaledToWidth(32, Qt::SmoothTransformation));
    }

    if (index.data().toString() != newName)
        setData(index, newName);
    const QIcon oldIcon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
    if (oldIcon.cacheKey() != newIcon.cacheKey())
        setData(index, newIcon, Qt::DecorationRole);
}

QStringList RemoteUrlModel::mimeTypes() const
{
    return QStringList(QLatin1String(uriListType));
}

QMimeData *RemoteUrlModel::mimeData(const QModelIndexList &indexes) const
{
    QList<QUrl> list;
    for (const QModelIndex &idx : indexes) {
        if (idx.column() == 0)
            list.append(idx.data(UrlRole).toUrl());
    }
    auto *data = new QMimeData();
    data->setUrls(list);
    return data;
}

bool RemoteUrlModel::canDrop(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (!data || !data->formats().contains(QLatin1String(uriListType)))
        return false;
    const QList<QUrl> list = data->urls();
    // One URL that is not a directory refuses the whole drag, while addUrls after a drop skips
    // such URLs singly.
    for (const QUrl &url : list) {
        const QModelIndex idx = fileSystemModel ? fileSystemModel->index(url.toLocalFile()) : QModelIndex();
        if (fileSystemModel && !fileSystemModel->isDir(idx))
            return false;
    }
    return true;
}

bool RemoteUrlModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                  const QModelIndex &parent)
{
    Q_UNUSED(action);
    Q_UNUSED(column);
    Q_UNUSED(parent);
    if (!data || !data->formats().contains(QLatin1String(uriListType)))
        return false;
    // Row -1, a drop on no particular row, appends. For a place already in the list, addUrls
    // removes the old row, so the drop moves it.
    addUrls(data->urls(), row);
    return true;
}

Qt::ItemFlags RemoteUrlModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QStandardItemModel::flags(index);
    if (index.isValid()) {
        flags &= ~Qt::ItemIsEditable;
        // Drops onto a place are refused; the invisible root keeps its flag, so a drop lands
        // between rows or after them.
        flags &= ~Qt::ItemIsDropEnabled;
    }
    if (index.data(Qt::DecorationRole).isNull())
        flags &= ~Qt::ItemIsEnabled;
    return flags;
}

// Shares its name with the inherited signal but is the slot for the file system model's one; to
// observe this model, connect to QAbstractItemModel::dataChanged.
void RemoteUrlModel::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    const QModelIndex parent = topLeft.parent();
    const QAbstractItemModel *model = topLeft.model();
    if (!model)
        return;
    for (int i = 0; i < watching.count(); ++i) {
        const QModelIndex watched = watching.at(i).first;
        if (!watched.isValid() || watched.model() != model)
            continue;
        // Compared by position under the changed parent, so that a watched
        // index whose entry went away is never dereferenced.
        if (watched.row() >= topLeft.row() && watched.row() <= bottomRight.row()
            && watched.column() >= topLeft.column() && watched.column() <= bottomRight.column()
            && model->index(watched.row(), watched.column(), parent).internalPointer()
                   == watched.internalPointer()) {
            changed(watching.at(i).second);
        }
    }
}

void RemoteUrlModel::layoutChanged()
{
    // Paths are copied out first because watching is rebuilt below. An entry without a valid index
    // stays with its path, so a later layout change can find it again; until then its row keeps
    // the old name and icon.
    QStringList paths;
    paths.reserve(watching.count());
    for (const auto &watched : qAsConst(watching))
        paths.append(watched.second);
    watching.clear();
    for (const QString &path : qAsConst(paths)) {
        const QModelIndex newIndex = fileSystemModel ? fileSystemModel->index(path) : QModelIndex();
        watching.append(qMakePair(newIndex, path));
        if (newIndex.isValid())
            changed(path);
    }
}

void RemoteUrlModel::changed(const QString &path)
{
    for (int i = 0; i < rowCount(); ++i) {
        const QModelIndex idx = index(i, 0);
        // Storing the same URL is the refresh: setData looks the path up afresh and rewrites name
        // and icon. The match works because addUrls builds both the stored URL and the watched
        // path from the cleaned path.
        if (idx.data(UrlRole).toUrl().toLocalFile() == path)
            setData(idx, idx.data(UrlRole).toUrl());
    }
}
