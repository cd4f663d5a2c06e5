#include "remoteproxymodel.h"

#include "remotefilesystemmodel.h"
#include "remotefilesystemmodel_p.h"

RemoteProxyModel::RemoteProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    setSortCaseSensitivity(Qt::CaseInsensitive);
}

void RemoteProxyModel::setLocation(RemoteFileDialog::FileSystemLocation location)
{
    m_location = location;
    invalidateFilter();
}

bool RemoteProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_location != RemoteFileDialog::RemoteFileSystem)
        return true;
    const auto *model = qobject_cast<const RemoteFileSystemModel *>(sourceModel());
    if (!model)
        return true;
    const QModelIndex idx = model->index(sourceRow, 0, sourceParent);
    return model->filePath(idx).startsWith(RemoteFileDialog::remotePrefix());
}

bool RemoteProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const auto *model = qobject_cast<const RemoteFileSystemModel *>(sourceModel());
    if (model) {
        switch (left.column()) {
        case 3:
            // By the times kept per entry as milliseconds since the epoch,
            // which order as the times do: asking for the times converts
            // each into local time at every comparison, seconds of the GUI
            // thread for a large directory.
            if (left.isValid() && right.isValid()) {
                const RemoteFileSystemModelPrivate *d = model->d_func();
                return d->node(left)->modifiedTime() < d->node(right)->modifiedTime();
            }
            return model->lastModified(left) < model->lastModified(right);
        case 1:
            if (model->isDir(left) && !model->isDir(right))
                return true;
            return model->size(left) < model->size(right);
        default:
            break;
        }
    }
    return QSortFilterProxyModel::lessThan(left, right);
}
