// Operations of the file system model that change the file system: making
// and removing directories, removing entries with their contents, renaming.

#include "remotefilesystemmodel.h"

#include "remotefileinfogatherer.h"
#include "remotefilesystemmodel_p.h"

#include <QDirIterator>
#include <QMessageBox>

typedef RemoteFileSystemModelPrivate::QFileSystemNode Node;

namespace {

// QDir on the path itself, so that a prefixed path reaches the file engine
// that serves it rather than the local one of the working directory.
bool removeEmptyDirectory(const QString &path)
{
    return QDir(path).rmdir(path);
}

bool isGone(const QString &path)
{
    const QFileInfo info(path);
    return !info.exists() && !info.isSymLink();
}

} // namespace

QModelIndex RemoteFileSystemModel::mkdir(const QModelIndex &parent, const QString &name)
{
    Q_D(RemoteFileSystemModel);
    if (!parent.isValid())
        return parent;

    const QDir dir(filePath(parent));
    if (!dir.mkdir(name))
        return QModelIndex();

    Node *parentNode = d->node(parent);
    // An entry of that name that vanished from disk unreported is retired
    // properly, so that no view keeps an index into freed memory.
    if (parentNode->children.contains(name))
        d->removeNode(parentNode, name);
    Node *node = d->addNode(parentNode, name, QFileInfo());
    node->populate(d->fileInfoGatherer->getInfo(QFileInfo(dir.absolutePath() + QLatin1Char('/') + name)));
    d->addVisibleFiles(parentNode, QStringList(name));
    return d->index(node);
}

bool RemoteFileSystemModel::rmdir(const QModelIndex &index) const
{
    Q_D(const RemoteFileSystemModel);
    const QString path = filePath(index);
    d->fileInfoGatherer->removePath(path);
    if (path.isEmpty())
        return false;
    return removeEmptyDirectory(path);
}

bool RemoteFileSystemModel::remove(const QModelIndex &index) const
{
    Q_D(const RemoteFileSystemModel);
    const QString path = filePath(index);
    if (path.isEmpty())
        return false;
    d->fileInfoGatherer->removePath(path);

    // The path itself first, so that the reverse walk below removes it last.
    QStringList entries(path);
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink()) {
        QDirIterator it(path, QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            entries.append(it.next());
    }

    // Innermost entries first, the path itself last.
    for (int i = entries.count() - 1; i >= 0; --i) {
        const QString &entry = entries.at(i);
        const QFileInfo entryInfo(entry);
        if (entryInfo.isDir() && !entryInfo.isSymLink()) {
            d->fileInfoGatherer->removePath(entry);
            removeEmptyDirectory(entry);
        } else {
            QFile::remove(entry);
        }
    }
    // Success means the entry is gone; a directory that kept hidden or
    // special entries is still there, and saying otherwise would mislead.
    return isGone(path);
}

bool RemoteFileSystemModel::setData(const QModelIndex &idx, const QVariant &value, int role)
{
    Q_D(RemoteFileSystemModel);
    if (!idx.isValid() || idx.column() != 0 || role != Qt::EditRole
        || !(flags(idx) & Qt::ItemIsEditable))
        return false;

    const QString newName = value.toString();
    const QString oldName = idx.data(Qt::DisplayRole).toString();
    if (newName == oldName)
        return true;

    const QString parentPath = filePath(parent(idx));
    if (newName.isEmpty() || newName.contains(QLatin1Char('/'))
        || !QDir(parentPath).rename(oldName, newName)) {
        QMessageBox::information(nullptr, tr("Invalid filename"),
                                 tr("<b>The name \"%1\" can not be used.</b><p>Try using another name, "
                                    "with fewer characters or no punctuations marks.")
                                     .arg(newName.toHtmlEscaped()),
                                 QMessageBox::Ok);
        return false;
    }

    Node *indexNode = d->node(idx);
    Node *parentNode = indexNode->parent;
    if (parentNode->children.value(newName) && parentNode->children.value(newName) != indexNode)
        d->removeNode(parentNode, newName);

    ++d->treeGeneration;
    const int location = parentNode->visibleLocation(indexNode->fileName);
    parentNode->children.remove(indexNode->fileName);
    indexNode->fileName = newName;
    indexNode->parent = parentNode;
    parentNode->children.insert(newName, indexNode);
    indexNode->populate(d->fileInfoGatherer->getInfo(QFileInfo(QDir(parentPath), newName)));
    indexNode->isVisible = true;
    if (location >= 0) {
        parentNode->replaceVisibleAt(location, newName);
        const QModelIndex renamed = d->index(indexNode);
        emit dataChanged(renamed, renamed.sibling(renamed.row(), 3));
    } else {
        d->addVisibleFiles(parentNode, QStringList(newName));
    }

    d->delayedSort();
    emit fileRenamed(parentPath, oldName, newName);
    return true;
}
