#pragma once

#include "gui-util/kivutilgui_global.h"

#include <QList>
#include <QModelIndex>
#include <QPair>
#include <QStandardItemModel>
#include <QUrl>

class QDragEnterEvent;
class RemoteFileSystemModel;

// Places of the file dialog, one directory (a file URL, local or with the
// remote prefix) per row, kept in step with the dialog's file system model
// for names, icons and whether the directory is known.
class KIVUTILGUI_EXPORT RemoteUrlModel : public QStandardItemModel
{
    Q_OBJECT

public:
    enum Roles {
        UrlRole = Qt::UserRole + 1,
        EnabledRole = Qt::UserRole + 2
    };

    explicit RemoteUrlModel(QObject *parent = nullptr);

    void setFileSystemModel(RemoteFileSystemModel *model);
    void setShowFullPath(bool show) { showFullPath = show; }
    bool isShowFullPath() const { return showFullPath; }

    void setUrls(const QList<QUrl> &list);
    void addUrls(const QList<QUrl> &list, int row = -1, bool move = true);
    QList<QUrl> urls() const;

    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    bool canDrop(QDragEnterEvent *event);

private Q_SLOTS:
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void layoutChanged();

private:
    void setUrl(const QModelIndex &index, const QUrl &url, const QModelIndex &dirIndex);
    void changed(const QString &path);

    bool showFullPath = false;
    RemoteFileSystemModel *fileSystemModel = nullptr;
    QList<QPair<QModelIndex, QString> > watching;
};
