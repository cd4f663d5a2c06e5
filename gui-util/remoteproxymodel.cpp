#include "remoteproxymodel.h"

#include "remotefilesystemmodel.h"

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
