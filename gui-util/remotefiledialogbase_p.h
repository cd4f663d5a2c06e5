/*
 * Ties the file dialog's state to the widgets that show it. The private object holds the file
 * system model, an optional proxy over it, the completer and the form, and its slots turn user
 * actions into changes of the model's root and the views. Indexes from the views belong to the
 * proxy when one is set and to the model otherwise, so they pass through the mapping helpers
 * before the model sees them. The widgets are constructed with just a parent and learn of the
 * private object in a second step, because the form creates them on its own.
 */
#pragma once

// Private part of RemoteFileDialogBase and the widgets of its form; only the
// dialog's own sources include this header.

#include "gui-util/remotefiledialogbase.h"
#include "gui-util/remotefilesystemmodel.h"

#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QTreeView>

// The names are enough for the pointers declared below; the sources that use these classes include
// their full headers.
class QAbstractItemView;
class QActionGroup;
class QDialogButtonBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QSplitter;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class RemoteFileDialogBasePrivate;
class RemoteSidebar;
class RemoteUrlModel;

// The look-in box: shows the current directory, and on popup its ancestors,
// the computer entry and the recent places.
class RemoteFileDialogBaseComboBox : public QComboBox
{
public:
    explicit RemoteFileDialogBaseComboBox(QWidget *parent = nullptr) : QComboBox(parent) {}
    // Second step of construction, needed because the form creates the box with just a parent.
    void init(RemoteFileDialogBasePrivate *d_pointer);
    void showPopup() override;
    void setHistory(const QStringList &paths);
    QStringList history() const { return storedHistory; }
    void paintEvent(QPaintEvent *event) override;

private:
    RemoteUrlModel *urlModel = nullptr;
    // Null after construction, like the back pointers of the other widgets here.
    RemoteFileDialogBasePrivate *d_ptr = nullptr;
    QStringList storedHistory;
};

// The list and detail views share the dialog's key handling and item setup;
// defined for QListView and QTreeView only.
template <class View>
class RemoteFileDialogBaseItemView : public View
{
public:
    using View::View;

protected:
    // Shared part of the setup, kept apart from the init methods of the two derived views so that
    // each can add its own.
    void initItemView(RemoteFileDialogBasePrivate *d_pointer);
    void keyPressEvent(QKeyEvent *event) override;

    // Protected so that the derived list and tree views can reach the dialog's state too.
    RemoteFileDialogBasePrivate *d_ptr = nullptr;
};

// Inherits the constructors of QListView through the template, so the form can create it with a
// parent alone; init follows separately.
class RemoteFileDialogBaseListView : public RemoteFileDialogBaseItemView<QListView>
{
public:
    using RemoteFileDialogBaseItemView::RemoteFileDialogBaseItemView;
    void init(RemoteFileDialogBasePrivate *d_pointer);
    QSize sizeHint() const override;
};

class RemoteFileDialogBaseTreeView : public RemoteFileDialogBaseItemView<QTreeView>
{
public:
    using RemoteFileDialogBaseItemView::RemoteFileDialogBaseItemView;
    void init(RemoteFileDialogBasePrivate *d_pointer);
    QSize sizeHint() const override;
};

class RemoteFileDialogBaseLineEdit : public QLineEdit
{
public:
    explicit RemoteFileDialogBaseLineEdit(QWidget *parent = nullptr) : QLineEdit(parent) {}
    // Has to be called before key events arrive that need the dialog's state, since the pointer
    // starts as null.
    void setFileDialogPrivate(RemoteFileDialogBasePrivate *d_pointer) { d_ptr = d_pointer; }
    void keyPressEvent(QKeyEvent *event) override;

private:
    RemoteFileDialogBasePrivate *d_ptr = nullptr;
};

// Completes typed paths over the dialog's model, relative to the shown
// directory; a first segment ending in ":" (a remote prefix) is a root.
class RemoteFSCompleter : public QCompleter
{
public:
    // Starts out directly on the model, without a proxy. When the dialog's proxy changes, setModel
    // and the two pointers below have to be updated together.
    explicit RemoteFSCompleter(RemoteFileSystemModel *model, QObject *parent = nullptr)
        : QCompleter(model, parent), proxyModel(nullptr), sourceModel(model) {}
    // Inverse of splitPath: QCompleter uses it to turn a matched index back into the text for the
    // name field.
    QString pathFromIndex(const QModelIndex &index) const override;
    // QCompleter matches the returned parts level by level down the model's tree, so they have to
    // correspond to its rows.
    QStringList splitPath(const QString &path) const override;

    // Null while the completer works on the model itself. Not owned here; setProxyModel of the
    // dialog keeps it current.
    QAbstractProxyModel *proxyModel;
    RemoteFileSystemModel *sourceModel;

private:
    RemoteFileSystemModel *directoryModel() const;
};

// The form, built in code.
struct RemoteFileDialogBaseUi
{
    // Creates the widgets and fills in the pointers below, which are null until then. The widgets
    // belong to their Qt parents, not to this struct.
    void setupUi(QDialog *dialog);
    // Sets texts and creates nothing, so it can run again when the language changes, but only
    // after setupUi.
    void retranslateUi(QDialog *dialog);

    QGridLayout *gridLayout = nullptr;
    QLabel *lookInLabel = nullptr;
    QHBoxLayout *hboxLayout = nullptr;
    RemoteFileDialogBaseComboBox *lookInCombo = nullptr;
    QToolButton *backButton = nullptr;
    QToolButton *forwardButton = nullptr;
    QToolButton *toParentButton = nullptr;
    QToolButton *newFolderButton = nullptr;
    QToolButton *listModeButton = nullptr;
    QToolButton *detailModeButton = nullptr;
    QSplitter *splitter = nullptr;
    RemoteSidebar *sidebar = nullptr;
    QFrame *frame = nullptr;
    QVBoxLayout *vboxLayout = nullptr;
    QStackedWidget *stackedWidget = nullptr;
    QWidget *page = nullptr;
    QVBoxLayout *vboxLayout1 = nullptr;
    RemoteFileDialogBaseListView *listView = nullptr;
    QWidget *page_2 = nullptr;
    QVBoxLayout *vboxLayout2 = nullptr;
    RemoteFileDialogBaseTreeView *treeView = nullptr;
    QLabel *fileNameLabel = nullptr;
    RemoteFileDialogBaseLineEdit *fileNameEdit = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
    QLabel *fileTypeLabel = nullptr;
    QComboBox *fileTypeCombo = nullptr;
};

class RemoteFileDialogBasePrivate
{
public:
    // Just stores the dialog; the model, the completer and the form stay null until they are set
    // up.
    explicit RemoteFileDialogBasePrivate(RemoteFileDialogBase *dialog) : q(dialog) {}

    void init(const QString &directory = QString(), const QString &nameFilter = QString(),
              const QString &caption = QString());
    void createWidgets();
    void createMenuActions();
    void createToolButtons();
    void retranslateStrings();
    void retranslateWindowTitle();

    // Model and view helpers
    QModelIndex mapToSource(const QModelIndex &index) const;
    QModelIndex mapFromSource(const QModelIndex &index) const;
    QModelIndex rootIndex() const;
    // Const because it changes the views and no member of this object.
    void setRootIndex(const QModelIndex &index) const;
    QModelIndex select(const QModelIndex &index) const;
    QAbstractItemView *currentView() const;
    QLineEdit *lineEdit() const;
    QString rootPath() const;
    void setLabelTextControl(QFileDialog::DialogLabel label, const QString &text);
    bool itemViewKeyboardEvent(QKeyEvent *event);
    void emitFilesSelected(const QStringList &files);
    bool removeDirectory(const QString &path);
    QStringList addDefaultSuffixToFiles(const QStringList &filesToFix) const;
    void itemNotFound(const QString &fileName, QFileDialog::FileMode mode);

    // Static, like the three below, because the static helpers work out the start directory and
    // name before a dialog exists.
    static QString workingDirectory(const QString &path);
    static QString initialSelection(const QString &path);
    static void setLastVisitedDirectory(const QString &dir);
    static QString lastVisitedDirectory();

    // Private slots
    void _q_pathChanged(const QString &newPath);
    void _q_navigateBackward();
    void _q_navigateForward();
    void _q_navigateToParent();
    void _q_createDirectory();
    void _q_showListView();
    void _q_showDetailsView();
    void _q_showContextMenu(const QPoint &position);
    void _q_renameCurrent();
    void _q_deleteCurrent();
    void _q_showHidden();
    void _q_updateOkButton();
    void _q_currentChanged(const QModelIndex &index);
    void _q_enterDirectory(const QModelIndex &index);
    void _q_goToDirectory(const QString &path);
    void _q_useNameFilter(int index);
    void _q_selectionChanged();
    void _q_goToUrl(const QUrl &url);
    void _q_goHome();
    void _q_showHeader(QAction *action);
    void _q_autoCompleteFileName(const QString &text);
    void _q_fileRenamed(const QString &path, const QString &oldName, const QString &newName);

    // Back pointer to the public dialog, through which the slots change directory and emit
    // signals.
    RemoteFileDialogBase *q;
    // Null means that the views show the model directly.
    QAbstractProxyModel *proxyModel = nullptr;
    // Holds the current directory as its root path. Indexes passed to it must be its own, not the
    // proxy's.
    RemoteFileSystemModel *model = nullptr;
    RemoteFSCompleter *completer = nullptr;
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    QString defaultSuffix;
    QString defaultCaption;
    // Visited paths, oldest first. Entries after navigationIndex are those that Forward can reach.
    QStringList navigationHistory;
    // Position of the current path in navigationHistory, or -1 before the first one is recorded.
    int navigationIndex = -1;
    QAction *renameAction = nullptr;
    QAction *deleteAction = nullptr;
    QAction *showHiddenAction = nullptr;
    QAction *newFolderAction = nullptr;
    // Position in the group plus one is the header section that an action shows or hides, so the
    // order matters.
    QActionGroup *showActionGroup = nullptr;
    bool captionIsDefault = true;
    bool filtersAreDefault = true;
    bool fileNameLabelSetByCaller = false;
    QStringList nameFilters;
    // Most helpers use it without a check, so the form has to exist before they are called.
    RemoteFileDialogBaseUi *ui = nullptr;
    QString acceptButtonText;
    // Set by open and reset by done. Becomes null by itself if the receiver is destroyed while the
    // dialog is open.
    QPointer<QObject> openReceiver;
    // Copies of the strings given to connect, so that done does not depend on the caller's pointer
    // staying valid.
    QByteArray openMember;
    QByteArray openSignal;
    QFileDialog::Options options;
};
