#pragma once

#include "gui-util/kivutilgui_global.h"
#include "gui-util/remotefiledialog.h"

#include <QSortFilterProxyModel>

// Sits between the dialog's file system model and its views; while the
// dialog browses the remote host it hides every local entry. Host filters
// derive from it and ask filterAcceptsRow first.
class KIVUTILGUI_EXPORT RemoteProxyModel : public QSortFilterProxyModel
{
public:
    explicit RemoteProxyModel(QObject *parent = nullptr);

    void setLocation(RemoteFileDialog::FileSystemLocation location);
    RemoteFileDialog::FileSystemLocation location() const { return m_location; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    RemoteFileDialog::FileSystemLocation m_location = RemoteFileDialog::RemoteFileSystem;
};
