/*
 * Public face of a file dialog that picks existing files, a directory or a name to save. The state
 * lives in a private object reached through d_func(), and widget signals arrive there through the
 * private slots declared at the end. Typed text becomes paths in typedFiles(), with help from the
 * tilde hook. The accept button's state and accept() both start from selectedFiles(), and accept()
 * emits the selection signals before it closes the dialog. Filter strings are split, cleaned and
 * shown in a combo box, and the chosen entry's patterns go to the file model.
 */
#pragma once

#include "gui-util/kivutilgui_global.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QUrl>

class QAbstractItemDelegate;
class QAbstractProxyModel;
class QFileIconProvider;
// Used here only through a pointer, so the private class can gain or lose fields without changing
// the size of the dialog class.
class RemoteFileDialogBasePrivate;

// Arguments of the record constructor, as the static helpers fill them.
struct KIVUTILGUI_EXPORT RemoteFileDialogBaseArgs
{
    QWidget *parent = nullptr;
    QString caption;
    QString directory;
    QString selection;
    QString filter;
    // AnyFile also takes a name that does not exist yet; the other modes handled by accept()
    // insist on something that is already there.
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    QFileDialog::Options options;
};

// The library's file dialog: picks existing files, a directory or a name to
// save, over a RemoteFileSystemModel that serves local and remote paths alike.
// RemoteFileDialog adds the remote conventions through the three hooks.
class KIVUTILGUI_EXPORT RemoteFileDialogBase : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QFileDialog::ViewMode viewMode READ viewMode WRITE setViewMode)
    Q_PROPERTY(QFileDialog::FileMode fileMode READ fileMode WRITE setFileMode)
    Q_PROPERTY(QFileDialog::AcceptMode acceptMode READ acceptMode WRITE setAcceptMode)
    Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly)
    Q_PROPERTY(bool resolveSymlinks READ resolveSymlinks WRITE setResolveSymlinks)
    Q_PROPERTY(bool confirmOverwrite READ confirmOverwrite WRITE setConfirmOverwrite)
    Q_PROPERTY(QString defaultSuffix READ defaultSuffix WRITE setDefaultSuffix)
    Q_PROPERTY(bool nameFilterDetailsVisible READ isNameFilterDetailsVisible WRITE setNameFilterDetailsVisible)
    Q_PROPERTY(QFileDialog::Options options READ options WRITE setOptions)

public:
    RemoteFileDialogBase(QWidget *parent, Qt::WindowFlags flags);
    explicit RemoteFileDialogBase(QWidget *parent = nullptr, const QString &caption = QString(),
                                  const QString &directory = QString(), const QString &filter = QString());
    explicit RemoteFileDialogBase(const RemoteFileDialogBaseArgs &args);
    ~RemoteFileDialogBase() override;

    void setDirectory(const QString &directory);
    // absolutePath() resolves a relative QDir against the process's current directory, so the
    // string overload gets a full path.
    void setDirectory(const QDir &directory) { setDirectory(directory.absolutePath()); }
    QDir directory() const;

    void selectFile(const QString &filename);
    // An empty list makes accept() return with the dialog still open. It also disables the accept
    // button, unless the typed text starts with // or a backslash.
    QStringList selectedFiles() const;

    // Kept as the inverse of the HideNameFilterDetails option, so this setter and setOption()
    // change the same state.
    void setNameFilterDetailsVisible(bool enabled);
    bool isNameFilterDetailsVisible() const;
    // Takes several filters in one string, separated by ;; or, if there is no ;;, by line breaks.
    // "Images (*.png);;Text (*.txt)" gives two entries.
    void setNameFilter(const QString &filter);
    // Refills the type combo and applies the first filter, so call selectNameFilter() after this,
    // not before.
    void setNameFilters(const QStringList &filters);
    QStringList nameFilters() const;
    // A filter that is not in the combo is ignored and the current one stays.
    void selectNameFilter(const QString &filter);
    // Returns the text shown in the combo, which is the description without its patterns while
    // filter details are hidden.
    QString selectedNameFilter() const;

    QDir::Filters filter() const;
    void setFilter(QDir::Filters filters);

    void setViewMode(QFileDialog::ViewMode mode);
    QFileDialog::ViewMode viewMode() const;
    void setFileMode(QFileDialog::FileMode mode);
    QFileDialog::FileMode fileMode() const;
    void setAcceptMode(QFileDialog::AcceptMode mode);
    QFileDialog::AcceptMode acceptMode() const;

    void setReadOnly(bool enabled);
    bool isReadOnly() const;
    void setResolveSymlinks(bool enabled);
    bool resolveSymlinks() const;
    void setConfirmOverwrite(bool enabled);
    bool confirmOverwrite() const;

    void setSidebarUrls(const QList<QUrl> &urls);
    QList<QUrl> sidebarUrls() const;

    QByteArray saveState() const;
    bool restoreState(const QByteArray &state);

    // The leading dot is optional. With "txt", a typed "notes" becomes "notes.txt", while
    // "notes.v2" already has a dot and stays as it is.
    void setDefaultSuffix(const QString &suffix);
    QString defaultSuffix() const;
    void setHistory(const QStringList &paths);
    QStringList history() const;

    void setItemDelegate(QAbstractItemDelegate *delegate);
    QAbstractItemDelegate *itemDelegate() const;
    void setIconProvider(QFileIconProvider *provider);
    QFileIconProvider *iconProvider() const;

    void setLabelText(QFileDialog::DialogLabel label, const QString &text);
    QString labelText(QFileDialog::DialogLabel label) const;

    void setProxyModel(QAbstractProxyModel *model);
    QAbstractProxyModel *proxyModel() const;

    void setOption(QFileDialog::Option option, bool on = true);
    bool testOption(QFileDialog::Option option) const;
    void setOptions(QFileDialog::Options options);
    QFileDialog::Options options() const;

    using QDialog::open;
    void open(QObject *receiver, const char *member);
    void setVisible(bool visible) override;

    // How typed text turns into paths; RemoteFileDialog overrides all three.
    virtual QString tildeExpansion(const QString &path, bool *expanded = nullptr);
    // The base form treats everything after a leading $ as the variable's name and returns an
    // empty string if it is not set. Other text comes back unchanged.
    virtual QString getEnvironmentVariable(const QString &string);
    virtual QStringList typedFiles() const;

    static QString getOpenFileName(QWidget *parent = nullptr, const QString &caption = QString(),
                                   const QString &dir = QString(), const QString &filter = QString(),
                                   QString *selectedFilter = nullptr, QFileDialog::Options options = {});
    static QStringList getOpenFileNames(QWidget *parent = nullptr, const QString &caption = QString(),
                                        const QString &dir = QString(), const QString &filter = QString(),
                                        QString *selectedFilter = nullptr, QFileDialog::Options options = {});
    static QString getSaveFileName(QWidget *parent = nullptr, const QString &caption = QString(),
                                   const QString &dir = QString(), const QString &filter = QString(),
                                   QString *selectedFilter = nullptr, QFileDialog::Options options = {});
    static QString getExistingDirectory(QWidget *parent = nullptr, const QString &caption = QString(),
                                        const QString &dir = QString(),
                                        QFileDialog::Options options = QFileDialog::ShowDirsOnly);

    // Q_D and the Q_PRIVATE_SLOT entries both call it by this name. It hands out a non-const
    // pointer even from const methods; there, Q_D(const ...) puts the const back.
    RemoteFileDialogBasePrivate *d_func() const { return d_ptr; }

Q_SIGNALS:
    // Follows filesSelected, and only when exactly one file was chosen.
    void fileSelected(const QString &file);
    // Sent before QDialog::accept() runs, so a receiver must not assume that the dialog has
    // already finished.
    void filesSelected(const QStringList &files);
    void currentChanged(const QString &path);
    void directoryEntered(const QString &directory);
    void filterSelected(const QString &filter);

public Q_SLOTS:
    void accept() override;

protected:
    void done(int result) override;
    void changeEvent(QEvent *event) override;

private:
    Q_DISABLE_COPY(RemoteFileDialogBase)
    friend class RemoteFileDialogBasePrivate;
    // Copying the dialog is disabled, so no second dialog can end up holding the same pointer.
    RemoteFileDialogBasePrivate *d_ptr;

    // The moc code forwards these calls through d_func(), so it must be compiled where the private
    // class is fully defined. A name or signature changed here has to change in that class and in
    // string-based connections too, which are only checked at run time.
    Q_PRIVATE_SLOT(d_func(), void _q_pathChanged(const QString &))
    Q_PRIVATE_SLOT(d_func(), void _q_navigateBackward())
    Q_PRIVATE_SLOT(d_func(), void _q_navigateForward())
    Q_PRIVATE_SLOT(d_func(), void _q_navigateToParent())
    Q_PRIVATE_SLOT(d_func(), void _q_createDirectory())
    Q_PRIVATE_SLOT(d_func(), void _q_showListView())
    Q_PRIVATE_SLOT(d_func(), void _q_showDetailsView())
    Q_PRIVATE_SLOT(d_func(), void _q_showContextMenu(const QPoint &))
    Q_PRIVATE_SLOT(d_func(), void _q_renameCurrent())
    Q_PRIVATE_SLOT(d_func(), void _q_deleteCurrent())
    Q_PRIVATE_SLOT(d_func(), void _q_showHidden())
    Q_PRIVATE_SLOT(d_func(), void _q_updateOkButton())
    Q_PRIVATE_SLOT(d_func(), void _q_currentChanged(const QModelIndex &index))
    Q_PRIVATE_SLOT(d_func(), void _q_enterDirectory(const QModelIndex &index))
    Q_PRIVATE_SLOT(d_func(), void _q_goToDirectory(const QString &path))
    Q_PRIVATE_SLOT(d_func(), void _q_useNameFilter(int index))
    Q_PRIVATE_SLOT(d_func(), void _q_selectionChanged())
    Q_PRIVATE_SLOT(d_func(), void _q_goToUrl(const QUrl &url))
    Q_PRIVATE_SLOT(d_func(), void _q_goHome())
    Q_PRIVATE_SLOT(d_func(), void _q_showHeader(QAction *))
    Q_PRIVATE_SLOT(d_func(), void _q_autoCompleteFileName(const QString &text))
    Q_PRIVATE_SLOT(d_func(), void _q_fileRenamed(const QString &path, const QString &oldName, const QString &newName))
};
