// What the file dialog does when the user acts on files: the accept button's
// state, the checks of accept with their questions, and the file operations.

#include "remotefiledialogbase_p.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

#include <unistd.h>

namespace {

// The longest file name allowed in a directory, or -1 when unknown (as for
// remote paths, which the local system cannot answer for). The path is
// encoded as every other file access encodes it: a composed and a
// decomposed name are different directories on Linux.
long maxNameLength(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    // pathconf() gives -1 both on an error, such as a directory that does not exist, and when
    // there is no limit. Both callers test for a negative value and then skip the length check.
    return ::pathconf(native.constData(), _PC_NAME_MAX);
}

} // namespace

// Starts from an enabled button and lets the checks for the file mode take that away. These checks
// mirror accept(), so a change in one usually needs the same change in the other.
void RemoteFileDialogBasePrivate::_q_updateOkButton()
{
    QPushButton *button = ui->buttonBox->button(acceptMode == QFileDialog::AcceptOpen
                                                    ? QDialogButtonBox::Open
                                                    : QDialogButtonBox::Save);
    // The box may hold no standard button for the current accept mode, and then there is nothing
    // to update.
    if (!button)
        return;

    const QStringList files = q->selectedFiles();
    const QString lineEditText = lineEdit()->text();
    // Text with these prefixes is not looked up in the model; _q_autoCompleteFileName() skips the
    // same ones. The label is set back because an earlier pass may have left it at Open.
    if (lineEditText.startsWith(QLatin1String("//")) || lineEditText.startsWith(QLatin1Char('\\'))) {
        button->setEnabled(true);
        if (acceptMode == QFileDialog::AcceptSave)
            button->setText(acceptButtonText);
        return;
    }

    bool enableButton = true;
    bool isOpenDirectory = false;
    if (files.isEmpty()) {
        enableButton = false;
    } else if (lineEditText == QLatin1String("..")) {
        // accept() answers ".." by going to the parent, so this counts as opening a directory.
        isOpenDirectory = true;
    } else {
        switch (fileMode) {
        case QFileDialog::Directory: {
            const QString fn = files.first();
            QModelIndex idx = model->index(fn);
            // The path as it stands comes first; the hook is asked only if the model has no entry
            // for it, so an entry with that literal name wins.
            if (!idx.isValid())
                idx = model->index(q->getEnvironmentVariable(fn));
            enableButton = idx.isValid() && model->isDir(idx);
            break;
        }
        case QFileDialog::AnyFile: {
            const QString fn = files.first();
            const QFileInfo info(fn);
            const QModelIndex idx = model->index(fn);
            QString fileDir;
            QString fileName;
            if (info.isDir()) {
                fileDir = info.canonicalFilePath();
            } else {
                // Splits at the last slash: "/home/u/a.txt" gives the directory "/home/u" and the
                // name "a.txt". For an existing directory the name stays empty, which the next
                // check relies on.
                fileDir = fn.mid(0, fn.lastIndexOf(QLatin1Char('/')));
                fileName = fn.mid(fileDir.length() + 1);
            }
            if (lineEditText.contains(QLatin1String(".."))) {
                fileDir = info.canonicalFilePath();
                fileName = info.fileName();
            }
            // The directory already on show, with no file name after it, is nothing to accept.
            if (fileDir == q->directory().canonicalPath() && fileName.isEmpty()) {
                enableButton = false;
                break;
            }
            // In this mode accept() enters an existing folder instead of returning it, hence the
            // Open label.
            if (idx.isValid() && model->isDir(idx)) {
                isOpenDirectory = true;
                break;
            }
            // Only a name unknown to the model is measured; one that is already there needs no
            // length check.
            if (!idx.isValid()) {
                const long maxLength = maxNameLength(fileDir);
                enableButton = maxLength < 0 || fileName.length() <= maxLength;
            }
            break;
        }
        case QFileDialog::ExistingFile:
        case QFileDialog::ExistingFiles:
            // One missing entry disables the button for the whole list. The first directory ends
            // the loop, because accept() would enter it and not return any files.
            for (const QString &file : files) {
                QModelIndex idx = model->index(file);
                if (!idx.isValid())
                    idx = model->index(q->getEnvironmentVariable(file));
                if (!idx.isValid()) {
                    enableButton = false;
                    break;
                }
                if (model->isDir(idx)) {
                    isOpenDirectory = true;
                    break;
                }
            }
            break;
        default:
            break;
        }
    }

    // Only a save dialog changes its label, between the configured text and Open; an open dialog
    // keeps the one it has.
    if (acceptMode == QFileDialog::AcceptSave)
        button->setText(isOpenDirectory ? RemoteFileDialogBase::tr("&Open") : acceptButtonText);
    button->setEnabled(enableButton);
}

// Callers run this just before QDialog::accept(). The list signal goes out even for a single file,
// so a receiver connected to both signals hears of that file twice.
void RemoteFileDialogBasePrivate::emitFilesSelected(const QStringList &files)
{
    emit q->filesSelected(files);
    if (files.count() == 1)
        emit q->fileSelected(files.first());
}

// Only tells the user; the callers return afterwards and leave the dialog open for another try.
// The name is filled in after translation, so translated texts must keep the %1.
void RemoteFileDialogBasePrivate::itemNotFound(const QString &fileName, QFileDialog::FileMode mode)
{
    const QString message = (mode == QFileDialog::Directory)
        ? RemoteFileDialogBase::tr("%1\nDirectory not found.\nPlease verify the correct directory name was given.")
        : RemoteFileDialogBase::tr("%1\nFile not found.\nPlease verify the correct file name was given.");
    QMessageBox::warning(q, q->windowTitle(), message.arg(fileName));
}

// The dialog closes only on paths that emit the files and then call QDialog::accept(). An empty
// selection, a step into another directory, a missing file or a refused overwrite leaves it open.
void RemoteFileDialogBase::accept()
{
    Q_D(RemoteFileDialogBase);
    const QStringList files = selectedFiles();
    if (files.isEmpty())
        return;

    if (d->lineEdit()->text() == QLatin1String("..")) {
        d->_q_navigateToParent();
        // Created after the navigation, so it silences only the line edit's own signals from
        // selectAll().
        const QSignalBlocker blocker(d->lineEdit());
        d->lineEdit()->selectAll();
        return;
    }

    switch (fileMode()) {
    case QFileDialog::Directory: {
        const QString fn = files.first();
        QFileInfo info(fn);
        if (!info.exists())
            info = QFileInfo(getEnvironmentVariable(fn));
        if (!info.exists()) {
            d->itemNotFound(info.fileName(), QFileDialog::Directory);
            return;
        }
        // Something that exists but is not a directory is turned down without a message.
        if (info.isDir()) {
            d->emitFilesSelected(files);
            QDialog::accept();
        }
        return;
    }
    case QFileDialog::AnyFile: {
        const QString fn = files.first();
        const QFileInfo info(fn);
        // Naming a folder means going there, both when opening and when saving.
        if (info.isDir()) {
            setDirectory(info.absoluteFilePath());
            return;
        }
        if (!info.exists()) {
            // The button is normally disabled for such a name, but accept() is a public slot and
            // can run without it, so the length is checked again here.
            const long maxLength = maxNameLength(info.path());
            if (maxLength >= 0 && info.fileName().length() > maxLength)
                return;
        }
        // No question is needed for a new name, with confirmation switched off, or when opening.
        // Saving onto an existing "a.txt" without that option goes on to the question below.
        if (!info.exists() || testOption(QFileDialog::DontConfirmOverwrite)
            || acceptMode() == QFileDialog::AcceptOpen) {
            d->emitFilesSelected(QStringList(fn));
            QDialog::accept();
            return;
        }
        // No is the default button, and any answer but Yes returns to the open dialog, where the
        // name can still be changed.
        if (QMessageBox::warning(this, windowTitle(),
                                 tr("%1 already exists.\nDo you want to replace it?").arg(info.fileName()),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes) {
            d->emitFilesSelected(QStringList(fn));
            QDialog::accept();
        }
        return;
    }
    case QFileDialog::ExistingFile:
    case QFileDialog::ExistingFiles:
        // The whole list is checked before anything is emitted, so receivers never get part of a
        // selection.
        for (const QString &file : files) {
            QFileInfo info(file);
            if (!info.exists())
                info = QFileInfo(getEnvironmentVariable(file));
            if (!info.exists()) {
                d->itemNotFound(info.fileName(), fileMode());
                return;
            }
            if (info.isDir()) {
                setDirectory(info.absoluteFilePath());
                // The old text named an entry in the directory just left and would otherwise be
                // resolved against the new one.
                d->lineEdit()->clear();
                return;
            }
        }
        d->emitFilesSelected(files);
        QDialog::accept();
        return;
    default:
        return;
    }
}

void RemoteFileDialogBasePrivate::_q_createDirectory()
{
    ui->listView->clearSelection();
    const QString newFolderString = RemoteFileDialogBase::tr("New Folder");
    QString folderName = newFolderString;
    const QString prefix = q->directory().absolutePath() + QLatin1Char('/');
    // Numbering starts at 2: if "New Folder" and "New Folder2" exist, the loop stops at "New
    // Folder3".
    qlonglong suffix = 2;
    while (QFile::exists(prefix + folderName))
        folderName = newFolderString + QString::number(suffix++);

    const QModelIndex parent = rootIndex();
    QModelIndex index = model->mkdir(parent, folderName);
    if (!index.isValid())
        return;
    // The views are given the index that select() returns, not the model's own one from mkdir().
    // Editing starts at once so that the user can replace the proposed name.
    index = select(index);
    if (index.isValid()) {
        ui->treeView->setCurrentIndex(index);
        currentView()->edit(index);
    }
}

void RemoteFileDialogBasePrivate::_q_renameCurrent()
{
    // The list view's current item is used in both view modes, so the two views have to agree on
    // it. Column 0 is taken because the current cell may be in another column.
    QModelIndex index = ui->listView->currentIndex();
    index = index.sibling(index.row(), 0);
    if (q->viewMode() == QFileDialog::List)
        ui->listView->edit(index);
    else
        ui->treeView->edit(index);
}

// Looks the path up anew instead of taking an index, so rows that moved while a question was open
// do not matter. Returns false if the removal fails.
bool RemoteFileDialogBasePrivate::removeDirectory(const QString &path)
{
    const QModelIndex modelIndex = model->index(path);
    return model->remove(modelIndex);
}

// Goes from the last selected row to the first and asks about each one. Answering No ends the
// whole run, but what was removed before that stays removed.
void RemoteFileDialogBasePrivate::_q_deleteCurrent()
{
    if (model->isReadOnly())
        return;

    // Held as persistent indexes from the start: while a question is open the
    // model takes reports, and a row removed above would shift plain indexes
    // onto other entries (or past the end).
    const QModelIndexList selected = ui->listView->selectionModel()->selectedRows();
    const QList<QPersistentModelIndex> list(selected.begin(), selected.end());
    for (int i = list.count() - 1; i >= 0; --i) {
        QPersistentModelIndex index = list.at(i);
        // The entry may have vanished while the question about an earlier one was open.
        if (!index.isValid())
            continue;
        if (index == ui->listView->rootIndex())
            continue;
        // From here on this is an index of the file system model, which the roles, isDir() and
        // remove() below expect; before, it belonged to the view.
        index = mapToSource(index.sibling(index.row(), 0));
        if (!index.isValid())
            continue;

        // Name, path and kind are read before the questions, since the index may no longer be
        // valid once they are answered.
        const QString fileName = index.data(RemoteFileSystemModel::FileNameRole).toString();
        const QString filePath = index.data(RemoteFileSystemModel::FilePathRole).toString();
        const bool isDir = model->isDir(index);
        // Taken from the parent, because removing an entry changes the directory that holds it,
        // not the entry itself.
        const QFile::Permissions p(index.parent().data(RemoteFileSystemModel::FilePermissions).toInt());

        if (!(p & QFile::WriteUser)
            && QMessageBox::warning(q, q->windowTitle(),
                                    RemoteFileDialogBase::tr("'%1' is write protected.\nDo you want to delete it anyway?")
                                        .arg(fileName),
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                == QMessageBox::No)
            return;
        // A folder goes with everything in it; the question says so.
        const QString question = isDir
            ? RemoteFileDialogBase::tr("Are you sure you want to delete '%1' and everything in it?")
            : RemoteFileDialogBase::tr("Are you sure you want to delete '%1'?");
        if (QMessageBox::warning(q, q->windowTitle(), question.arg(fileName),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::No)
            return;

        // A directory is removed by its saved path; a file needs its index to have survived the
        // questions.
        if (isDir) {
            if (!removeDirectory(filePath)) {
                QMessageBox::warning(q, q->windowTitle(),
                                     RemoteFileDialogBase::tr("Could not delete directory."));
            }
        } else if (index.isValid()) {
            model->remove(index);
        }
    }
}

void RemoteFileDialogBasePrivate::_q_showContextMenu(const QPoint &position)
{
    QAbstractItemView *view = (q->viewMode() == QFileDialog::Detail)
        ? static_cast<QAbstractItemView *>(ui->treeView)
        : static_cast<QAbstractItemView *>(ui->listView);
    // Over empty space this is invalid, and the menu then offers only the entries that need no
    // file.
    QModelIndex index = view->indexAt(position);
    index = mapToSource(index.sibling(index.row(), 0));

    QMenu menu(view);
    if (index.isValid()) {
        const QFile::Permissions p(index.parent().data(RemoteFileSystemModel::FilePermissions).toInt());
        // The actions are kept between calls, so their state has to be set again for each menu.
        renameAction->setEnabled(p & QFile::WriteUser);
        menu.addAction(renameAction);
        deleteAction->setEnabled(p & QFile::WriteUser);
        menu.addAction(deleteAction);
        menu.addSeparator();
    }
    menu.addAction(showHiddenAction);
    // Follows the toolbar button, so hiding or disabling that one also governs the menu entry.
    if (ui->newFolderButton->isVisible()) {
        newFolderAction->setEnabled(ui->newFolderButton->isEnabled());
        menu.addAction(newFolderAction);
    }
    // The position is relative to the viewport, as indexAt() expects, so it is the viewport that
    // maps it to the screen.
    menu.exec(view->viewport()->mapToGlobal(position));
}
