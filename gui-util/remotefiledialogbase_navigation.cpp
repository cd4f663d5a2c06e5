// Showing and moving between directories, selection, the static helpers and
// the proxy model of the file dialog.

#include "remotefiledialogbase_p.h"

#include "remotefilesystemmodel_p.h"
#include "remotesidebar.h"

#include <QAbstractProxyModel>
#include <QAction>
#include <QActionGroup>
#include <QHeaderView>
#include <QStackedWidget>
#include <QToolButton>

// Converts an index of the views' model into one of the source model, which calls such as isDir
// need. An index that does not belong to the proxy comes back unchanged, so callers may pass
// either kind. An invalid index has no model and therefore also comes back unchanged when a proxy
// is set.
QModelIndex RemoteFileDialogBasePrivate::mapToSource(const QModelIndex &index) const
{
    if (!proxyModel || index.model() != proxyModel)
        return index;
    return proxyModel->mapToSource(index);
}

// The opposite of mapToSource, with the same tolerance: without a proxy, or for an index that is
// not the model's, the argument is returned. A row the proxy filters out maps to an invalid index,
// so callers have to expect one.
QModelIndex RemoteFileDialogBasePrivate::mapFromSource(const QModelIndex &index) const
{
    if (!proxyModel || index.model() != model)
        return index;
    return proxyModel->mapFromSource(index);
}

// Reads the root from the list view alone, which is enough because setRootIndex gives both views
// the same one. The result is a source index and can be compared with what the model returns.
QModelIndex RemoteFileDialogBasePrivate::rootIndex() const
{
    return mapToSource(ui->listView->rootIndex());
}

// Takes a source index and maps it once for both views, so that switching between list and details
// keeps the directory. If the proxy filters the directory out, both views get an invalid root and
// show the top level.
void RemoteFileDialogBasePrivate::setRootIndex(const QModelIndex &index) const
{
    const QModelIndex idx = mapFromSource(index);
    ui->treeView->setRootIndex(idx);
    ui->listView->setRootIndex(idx);
}

// Adds the row to the selection and leaves other selected rows as they are. The result is the
// index in the views' model, invalid when the proxy hides the row.
QModelIndex RemoteFileDialogBasePrivate::select(const QModelIndex &index) const
{
    const QModelIndex idx = mapFromSource(index);
    // Rows selects across all columns. selectedFiles asks for selectedRows, which reports a row
    // only when its whole width is selected.
    if (idx.isValid() && !ui->listView->selectionModel()->isSelected(idx))
        ui->listView->selectionModel()->select(idx, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    return idx;
}

// Tells the views apart by the stack's current page, so it relies on the list view being a direct
// child of its page. Returns null when there is no stack.
QAbstractItemView *RemoteFileDialogBasePrivate::currentView() const
{
    if (!ui->stackedWidget)
        return nullptr;
    if (ui->stackedWidget->currentWidget() == ui->listView->parent())
        return ui->listView;
    return ui->treeView;
}

QLineEdit *RemoteFileDialogBasePrivate::lineEdit() const
{
    return ui->fileNameEdit;
}

// The model's root path is the current directory of the dialog; no second copy is kept here that
// would have to follow it.
QString RemoteFileDialogBasePrivate::rootPath() const
{
    return model->rootPath();
}

// The common way into a directory for the buttons, the sidebar and selectFile. The path is cleaned
// first, so "/home/me/../you/" is handled as "/home/you"; an empty path stays empty. The directory
// is recorded as last visited even when it is already shown, and workingDirectory falls back on
// that record later.
void RemoteFileDialogBase::setDirectory(const QString &directory)
{
    Q_D(RemoteFileDialogBase);
    const QString newDirectory = directory.isEmpty() ? QString() : QDir::cleanPath(directory);
    RemoteFileDialogBasePrivate::setLastVisitedDirectory(newDirectory);
    // Nothing to do only while the views show the model's root: they lose it
    // when a proxy filters it out (a proxy set, or its filter changed), and
    // the directory is then shown again, not taken as already shown.
    if (d->rootPath() == newDirectory && d->rootIndex() == d->model->index(newDirectory))
        return;
    // The model moves first, because the flags and the index for the views come from the root it
    // returns.
    const QModelIndex root = d->model->setRootPath(newDirectory);
    d->ui->newFolderButton->setEnabled(d->model->flags(root) & Qt::ItemIsDropEnabled);
    // Both sides are source indexes, so a proxy does not disturb the comparison.
    if (root != d->rootIndex()) {
        d->completer->setCompletionPrefix(directory.endsWith(QLatin1Char('/'))
                                              ? newDirectory
                                              : newDirectory + QLatin1Char('/'));
        d->setRootIndex(root);
    }
    // selectedFiles prefers selected rows to typed text, so rows left over from the previous
    // directory would otherwise still be returned.
    d->ui->listView->selectionModel()->clear();
}

QDir RemoteFileDialogBase::directory() const
{
    return QDir(d_ptr->rootPath());
}

// Brings the buttons, the sidebar and the history in line with a new current path. The history
// works like a browser's: with A, B, C and the index on B, going to D drops C, appends D and
// leaves A, B, D with index 2.
void RemoteFileDialogBasePrivate::_q_pathChanged(const QString &newPath)
{
    const QDir dir(model->rootDirectory());
    ui->toParentButton->setEnabled(dir.exists());
    ui->sidebar->selectUrl(QUrl::fromLocalFile(newPath));
    q->setHistory(ui->lookInCombo->history());

    // Back and Forward move the index before they change directory, so the path already matches
    // its entry here and nothing is recorded. For the first path the index is -1, which skips the
    // comparison and the trimming.
    if (navigationIndex < 0 || navigationHistory.value(navigationIndex) != newPath) {
        while (navigationIndex >= 0 && navigationIndex + 1 < navigationHistory.count())
            navigationHistory.removeLast();
        navigationHistory.append(newPath);
        ++navigationIndex;
    }
    // True while an entry follows the current one: 3 entries with index 1 give 2 and enable the
    // button, index 2 gives 1 and disables it.
    ui->forwardButton->setEnabled(navigationHistory.size() - navigationIndex > 1);
    ui->backButton->setEnabled(navigationIndex > 0);
}

// At the first entry, or with an empty history, this does nothing.
void RemoteFileDialogBasePrivate::_q_navigateBackward()
{
    if (!navigationHistory.isEmpty() && navigationIndex > 0) {
        // The index has to move before setDirectory. Otherwise _q_pathChanged would take the older
        // path for a new visit and cut off the entries ahead.
        --navigationIndex;
        q->setDirectory(navigationHistory.at(navigationIndex));
    }
}

// Mirror of _q_navigateBackward, with the same order of steps; at the last entry it does nothing.
void RemoteFileDialogBasePrivate::_q_navigateForward()
{
    if (!navigationHistory.isEmpty() && navigationIndex < navigationHistory.size() - 1) {
        ++navigationIndex;
        q->setDirectory(navigationHistory.at(navigationIndex));
    }
}

// Goes up one level, for example from "/home/me" to "/home". A root has no parent directory, so
// from there the step leads to the model's computer entry. Unlike Back and Forward, this also
// emits directoryEntered.
void RemoteFileDialogBasePrivate::_q_navigateToParent()
{
    QDir dir(model->rootDirectory());
    QString newDirectory;
    if (dir.isRoot()) {
        newDirectory = model->myComputer().toString();
    } else {
        dir.cdUp();
        newDirectory = dir.absolutePath();
    }
    q->setDirectory(newDirectory);
    emit q->directoryEntered(newDirectory);
}

void RemoteFileDialogBasePrivate::_q_goHome()
{
    q->setDirectory(QDir::homePath());
}

// Opens a directory or accepts the dialog for a file. Takes an index of the proxy or of the model.
void RemoteFileDialogBasePrivate::_q_enterDirectory(const QModelIndex &index)
{
    // isDir belongs to the source model and must not be given a proxy index.
    const QModelIndex sourceIndex = (proxyModel && index.model() == proxyModel) ? mapToSource(index) : index;
    const QString path = RemoteFileSystemModelPrivate::plainPath(
        sourceIndex.data(RemoteFileSystemModel::FilePathRole).toString());
    // An empty path, which an invalid index also yields, is treated as a place to enter and not as
    // a file, so setDirectory receives the empty path.
    if (path.isEmpty() || model->isDir(sourceIndex)) {
        q->setDirectory(path);
        emit q->directoryEntered(path);
        // With the name field empty and no row selected, selectedFiles falls back to the directory
        // just entered. A name left in the field would be used instead.
        if (fileMode == QFileDialog::Directory)
            lineEdit()->clear();
    } else {
        q->accept();
    }
}

// The index comes from the model's private part and not from the proxy, so _q_enterDirectory uses
// it without mapping.
void RemoteFileDialogBasePrivate::_q_goToUrl(const QUrl &url)
{
    RemoteFileSystemModelPrivate *md = model->d_func();
    const QModelIndex idx = md->index(md->node(url.toLocalFile(), true));
    _q_enterDirectory(idx);
}

// Shows the file's directory if the name is absolute, then puts the bare name into the name field.
// The file need not exist: with "/home/me" as root, "/home/me/new.txt" becomes "new.txt". An empty
// name changes nothing.
void RemoteFileDialogBase::selectFile(const QString &filename)
{
    Q_D(RemoteFileDialogBase);
    if (filename.isEmpty())
        return;
    // The directory has to change before the lookup below, since the root path is later cut from
    // the front of the name.
    if (!QDir::isRelativePath(filename)) {
        const QString filenamePath = QFileInfo(filename).absoluteDir().path();
        if (d->rootPath() != filenamePath)
            setDirectory(filenamePath);
    }
    const QModelIndex index = d->model->index(filename);
    QString file;
    if (index.isValid()) {
        file = index.data().toString();
    } else {
        file = filename;
        if (QFileInfo(filename).isAbsolute()) {
            const QString root = d->rootPath();
            if (file.startsWith(root)) {
                file.remove(0, root.length());
                // The separator remains after cutting "/home/me" but not after cutting the root
                // "/", which already contains it, so it is removed only if present.
                if (file.startsWith(QLatin1Char('/')))
                    file.remove(0, 1);
            }
        }
    }
    // Without this, a row selected earlier would win over the name in selectedFiles.
    d->ui->listView->selectionModel()->clear();
    // Text is not replaced under a user who is typing in the visible dialog.
    if (!isVisible() || !d->lineEdit()->hasFocus())
        d->lineEdit()->setText(file);
}

// Uses the first source that yields something: selected rows, then typed text, then the current
// directory. The last one is left out for ExistingFile and ExistingFiles, where a directory is no
// valid answer, so the list can be empty in those modes.
QStringList RemoteFileDialogBase::selectedFiles() const
{
    Q_D(const RemoteFileDialogBase);
    QStringList files;
    const QModelIndexList rows = d->ui->listView->selectionModel()->selectedRows();
    for (const QModelIndex &index : rows)
        files.append(RemoteFileSystemModelPrivate::plainPath(
            index.data(RemoteFileSystemModel::FilePathRole).toString()));
    if (files.isEmpty() && !d->lineEdit()->text().isEmpty())
        files = typedFiles();
    if (files.isEmpty() && d->fileMode != QFileDialog::ExistingFile
        && d->fileMode != QFileDialog::ExistingFiles)
        files.append(RemoteFileSystemModelPrivate::plainPath(
            d->rootIndex().data(RemoteFileSystemModel::FilePathRole).toString()));
    return files;
}

// Changes the Hidden bit alone and writes the filter back through the dialog, so the other filter
// bits survive.
void RemoteFileDialogBasePrivate::_q_showHidden()
{
    QDir::Filters dirFilters = q->filter();
    dirFilters.setFlag(QDir::Hidden, showHiddenAction->isChecked());
    q->setFilter(dirFilters);
}

void RemoteFileDialogBasePrivate::_q_showHeader(QAction *action)
{
    // Section 0 has no action in the group, so the first action, at position 0, controls section
    // 1. The actions must therefore stay in the order of the header's sections.
    const int section = showActionGroup->actions().indexOf(action) + 1;
    ui->treeView->header()->setSectionHidden(section, !action->isChecked());
}

// In Directory mode the name field may hold the directory that was just renamed. It follows the
// rename only if that happened in the shown directory and the text is still exactly the old name,
// so other input is kept.
void RemoteFileDialogBasePrivate::_q_fileRenamed(const QString &path, const QString &oldName,
                                                 const QString &newName)
{
    if (fileMode != QFileDialog::Directory)
        return;
    if (RemoteFileSystemModelPrivate::plainPath(path) == rootPath() && lineEdit()->text() == oldName)
        lineEdit()->setText(newName);
}

void RemoteFileDialogBasePrivate::_q_currentChanged(const QModelIndex &index)
{
    _q_updateOkButton();
    emit q->currentChanged(
        RemoteFileSystemModelPrivate::plainPath(index.data(RemoteFileSystemModel::FilePathRole).toString()));
}

// Changes the button state, the visible view and the page of the stack together. currentView goes
// by the page, so a change to one of the three without the others would make them disagree.
void RemoteFileDialogBasePrivate::_q_showListView()
{
    ui->listModeButton->setDown(true);
    ui->detailModeButton->setDown(false);
    ui->treeView->hide();
    ui->listView->show();
    ui->stackedWidget->setCurrentWidget(ui->listView->parentWidget());
    // Lays the items out now that the view has become the visible one.
    ui->listView->doItemsLayout();
}

// Counterpart of _q_showListView. Root and selection need no transfer, because setRootIndex and
// setProxyModel keep them common to both views.
void RemoteFileDialogBasePrivate::_q_showDetailsView()
{
    ui->listModeButton->setDown(false);
    ui->detailModeButton->setDown(true);
    ui->listView->hide();
    ui->treeView->show();
    ui->stackedWidget->setCurrentWidget(ui->treeView->parentWidget());
    ui->treeView->doItemsLayout();
}

// Finds an existing directory to start in: the path itself or its parent, then the same for the
// last visited directory, then the process's current directory. An existing "/home/me/a.txt" gives
// "/home/me".
QString RemoteFileDialogBasePrivate::workingDirectory(const QString &path)
{
    auto directoryOf = [](const QString &p) -> QString {
        if (p.isEmpty())
            return QString();
        QFileInfo info(p);
        if (info.exists() && info.isDir())
            return QDir::cleanPath(info.absoluteFilePath());
        // One level up is tried and no more. If "/home/me/new" does not exist,
        // "/home/me/new/x.txt" yields nothing and the next candidate is used.
        info.setFile(info.absolutePath());
        if (info.exists() && info.isDir())
            return info.absoluteFilePath();
        return QString();
    };
    QString directory = directoryOf(path);
    if (!directory.isEmpty())
        return directory;
    directory = directoryOf(lastVisitedDirectory());
    if (!directory.isEmpty())
        return directory;
    return QDir::currentPath();
}

// Supplies the name that workingDirectory leaves off. "/home/me/new.txt" gives "new.txt" whether
// or not the file exists; an existing directory gives an empty string, so nothing is preselected.
QString RemoteFileDialogBasePrivate::initialSelection(const QString &path)
{
    if (!path.isEmpty()) {
        const QFileInfo info(path);
        if (!info.isDir())
            return info.fileName();
    }
    return QString();
}

namespace {

// The one path from the caller serves twice, as start directory and as preselected name.
RemoteFileDialogBaseArgs makeArgs(QWidget *parent, const QString &caption, const QString &dir,
                                  const QString &filter, QFileDialog::FileMode mode,
                                  QFileDialog::Options options)
{
    RemoteFileDialogBaseArgs args;
    args.parent = parent;
    args.caption = caption;
    args.directory = RemoteFileDialogBasePrivate::workingDirectory(dir);
    args.selection = RemoteFileDialogBasePrivate::initialSelection(dir);
    args.filter = filter;
    args.mode = mode;
    args.options = options;
    return args;
}

// Runs a dialog of the static helpers modally; the selection when accepted,
// nothing when rejected (the selected filter is then left as it was).
QStringList runModal(const RemoteFileDialogBaseArgs &args, QFileDialog::AcceptMode acceptMode,
                     QString *selectedFilter)
{
    RemoteFileDialogBase dialog(args);
    // The accept mode starts as AcceptOpen, so only saving has to change it.
    if (acceptMode == QFileDialog::AcceptSave)
        dialog.setAcceptMode(acceptMode);
    // An empty string from the caller means no preference, and the dialog keeps its own initial
    // filter.
    if (selectedFilter && !selectedFilter->isEmpty())
        dialog.selectNameFilter(*selectedFilter);
    if (dialog.exec() != QDialog::Accepted)
        return QStringList();
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles();
}

} // namespace

// value(0) turns the empty list of a rejected dialog into a null string, where at(0) would be out
// of range.
QString RemoteFileDialogBase::getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                                              const QString &filter, QString *selectedFilter,
                                              QFileDialog::Options options)
{
    return runModal(makeArgs(parent, caption, dir, filter, QFileDialog::ExistingFile, options),
                    QFileDialog::AcceptOpen, selectedFilter).value(0);
}

QStringList RemoteFileDialogBase::getOpenFileNames(QWidget *parent, const QString &caption,
                                                   const QString &dir, const QString &filter,
                                                   QString *selectedFilter, QFileDialog::Options options)
{
    return runModal(makeArgs(parent, caption, dir, filter, QFileDialog::ExistingFiles, options),
                    QFileDialog::AcceptOpen, selectedFilter);
}

// AnyFile lets the user name a file that does not exist yet.
QString RemoteFileDialogBase::getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                              const QString &filter, QString *selectedFilter,
                                              QFileDialog::Options options)
{
    return runModal(makeArgs(parent, caption, dir, filter, QFileDialog::AnyFile, options),
                    QFileDialog::AcceptSave, selectedFilter).value(0);
}

QString RemoteFileDialogBase::getExistingDirectory(QWidget *parent, const QString &caption,
                                                   const QString &dir, QFileDialog::Options options)
{
    RemoteFileDialogBaseArgs args = makeArgs(parent, caption, dir, QString(), QFileDialog::Directory, options);
    // A path to a file still decides where the dialog starts, but its name must not be preselected
    // when a directory is wanted.
    args.selection.clear();
    return runModal(args, QFileDialog::AcceptOpen, nullptr).value(0);
}

// Connects the receiver for a single showing. The mode at this moment decides the signal: the
// whole list for ExistingFiles, one name otherwise.
void RemoteFileDialogBase::open(QObject *receiver, const char *member)
{
    Q_D(RemoteFileDialogBase);
    const char *signal = (fileMode() == QFileDialog::ExistingFiles) ? SIGNAL(filesSelected(QStringList))
                                                                     : SIGNAL(fileSelected(QString));
    connect(this, signal, receiver, member);
    // done needs the same signal, receiver and member to undo the connection. Storing the signal
    // keeps that correct even if the file mode changes while the dialog is open.
    d->openSignal = signal;
    d->openReceiver = receiver;
    d->openMember = member;
    QDialog::open();
}

// Ends the connection made by open. If it stayed, opening the dialog again with the same receiver
// would deliver the choice twice.
void RemoteFileDialogBase::done(int result)
{
    Q_D(RemoteFileDialogBase);
    QDialog::done(result);
    // The guarded pointer is null if open was not used or the receiver has been destroyed; in the
    // latter case Qt has already dropped the connection.
    if (d->openReceiver) {
        disconnect(this, d->openSignal.constData(), d->openReceiver, d->openMember.constData());
        d->openReceiver = nullptr;
    }
    d->openMember.clear();
    d->openSignal.clear();
}

// Returns early when the dialog is already in the requested state through an explicit show or
// hide, so a repeated call does not move the focus.
void RemoteFileDialogBase::setVisible(bool visible)
{
    Q_D(RemoteFileDialogBase);
    if (visible) {
        if (testAttribute(Qt::WA_WState_ExplicitShowHide) && !testAttribute(Qt::WA_WState_Hidden))
            return;
    } else if (testAttribute(Qt::WA_WState_ExplicitShowHide) && testAttribute(Qt::WA_WState_Hidden)) {
        return;
    }
    d->lineEdit()->setFocus(Qt::OtherFocusReason);
    QDialog::setVisible(visible);
}

// Puts a proxy between the model and the views, or takes it out again when given null. Setting the
// current one again does nothing. The dialog becomes the parent of the new proxy.
void RemoteFileDialogBase::setProxyModel(QAbstractProxyModel *proxyModel)
{
    Q_D(RemoteFileDialogBase);
    if ((!proxyModel && !d->proxyModel) || proxyModel == d->proxyModel)
        return;

    // Has to be read before proxyModel changes, because it is mapped through the old proxy. As a
    // source index it outlives the switch and is mapped through the new one below.
    const QModelIndex idx = d->rootIndex();
    if (proxyModel) {
        proxyModel->setParent(this);
        d->proxyModel = proxyModel;
        proxyModel->setSourceModel(d->model);
        d->ui->listView->setModel(proxyModel);
        d->ui->treeView->setModel(proxyModel);
        d->completer->setModel(proxyModel);
        // The completer receives indexes of whichever model it completes over, so its proxy
        // pointer has to change along with its model.
        d->completer->proxyModel = proxyModel;
    } else {
        d->proxyModel = nullptr;
        d->ui->listView->setModel(d->model);
        d->ui->treeView->setModel(d->model);
        d->completer->setModel(d->model);
        d->completer->sourceModel = d->model;
        d->completer->proxyModel = nullptr;
    }
    // setModel gave both views new selection models. The tree takes over the list's, so that a
    // selection made in one shows in the other, and its own is deleted because the view does not
    // do that itself.
    QItemSelectionModel *previous = d->ui->treeView->selectionModel();
    d->ui->treeView->setSelectionModel(d->ui->listView->selectionModel());
    delete previous;
    d->setRootIndex(idx);

    // The connections belonged to the selection model that setModel replaced, so they are made
    // again on the new one.
    QItemSelectionModel *selections = d->ui->listView->selectionModel();
    connect(selections, SIGNAL(selectionChanged(QItemSelection,QItemSelection)),
            this, SLOT(_q_selectionChanged()));
    connect(selections, SIGNAL(currentChanged(QModelIndex,QModelIndex)),
            this, SLOT(_q_currentChanged(QModelIndex)));
}

QAbstractProxyModel *RemoteFileDialogBase::proxyModel() const
{
    return d_ptr->proxyModel;
}
