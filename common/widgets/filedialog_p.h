/*
 * Gives FileDialog its helpers for filter changes, executable choosing and icons, with separate
 * local and remote versions of the first two. The local ones are built on a QFileDialog and the
 * remote ones on a RemoteFileDialog. Their slots take the text of the chosen filter, which a proxy
 * model reduces to one flag.
 */
#pragma once

#include "common/widgets/filedialog.h"

#include "gui-util/remoteproxymodel.h"

#include <QFileIconProvider>
#include <QIcon>
#include <QSortFilterProxyModel>

class RemoteFileDialog;

// Keeps a save dialog's default suffix on the filter the user selects.
class FileDialog::FileDialogFilterMonitor : public QObject
{
    Q_OBJECT

public:
    explicit FileDialogFilterMonitor(QFileDialog *dialog);

public slots:
    void filterUpdated(const QString &filter);
};

class FileDialog::RemoteFileDialogFilterMonitor : public QObject
{
    Q_OBJECT

public:
    explicit RemoteFileDialogFilterMonitor(RemoteFileDialog *dialog);

public slots:
    void filterUpdated(const QString &filter);
};

// Shows executables and directories only, unless the dialog's selected
// filter is not about executables.
class FileDialog::LocalExecutableFileProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit LocalExecutableFileProxyModel(QFileDialog *dialog);

    bool executablesOnly() const { return mExecutablesOnly; }

public slots:
    // QSortFilterProxyModel caches which rows it accepted, so a change of the flag reaches the
    // view only once the filter is invalidated.
    void filterSelected(const QString &filter);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    // Starts true, so the list is already narrowed before any filter has been selected.
    bool mExecutablesOnly = true;
};

// Remote counterpart of LocalExecutableFileProxyModel. It declares no lessThan of its own, so the
// row order is whatever RemoteProxyModel provides.
class FileDialog::RemoteExecutableFileProxyModel : public RemoteProxyModel
{
    Q_OBJECT

public:
    explicit RemoteExecutableFileProxyModel(RemoteFileDialog *dialog);

    bool executablesOnly() const { return mExecutablesOnly; }

public slots:
    void filterSelected(const QString &filter);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    bool mExecutablesOnly = true;
};

// Executable files get the executable icon; everything else the usual one.
class FileDialog::ExecutableFileIconProvider : public QFileIconProvider
{
public:
    ExecutableFileIconProvider();

    // Overriding this overload hides the base class's other icon(), hence the using declaration
    // below.
    QIcon icon(const QFileInfo &info) const override;
    using QFileIconProvider::icon;

private:
    QIcon mExecutableIcon;
};
