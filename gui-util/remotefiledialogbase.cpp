/*
 * Builds the dialog's widgets, wires them to private slots and keeps mode, options, labels and
 * saved layout in step with them. The public class forwards to the private part in d_ptr, which
 * owns the ui structure, while the model sits behind both views, the sidebar and the completer.
 * init() has a fixed order: widgets, actions and texts come first, then the saved state, then the
 * accept mode, directory and selection that the caller's arguments decide. The destructor writes
 * the state back to the same settings key, so the next dialog starts with the layout of the last
 * one destroyed.
 */
#include "remotefiledialogbase.h"

#include "remotefiledialogbase_p.h"
#include "remotefiledialogfilters.h"
#include "remotefilesystemmodel_p.h"
#include "remotesidebar.h"

#include <QAbstractProxyModel>
#include <QAction>
#include <QActionGroup>
#include <QDataStream>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMutex>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>

namespace {

// Written first and compared first, so bytes that are not a saved state are refused before any
// field is read.
const qint32 stateMagic = 190;
// Must change together with the order or type of the fields in saveState(), since restoreState()
// accepts an equal version and nothing else.
const qint32 stateVersion = 3;

const char settingsOrganisation[] = "Zorvane";
const char settingsGroup[] = "RemoteFileDialog";
const char settingsKey[] = "state";

// Reads a list as the stream operators write it, a count and then the items,
// without first making room for the count as they do: the saved state comes
// from a settings file that may be damaged, and a damaged count would ask
// for gigabytes. The items really there bound the work.
template <typename T>
void readList(QDataStream &stream, QList<T> &list)
{
    quint32 count = 0;
    stream >> count;
    list.clear();
    // The status test ends the loop at the first failed read: a count of 4000000000 with two items
    // left gives two items and one failed attempt.
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        T item;
        stream >> item;
        // A failed read can leave a default or half-filled item, which must not enter the list.
        if (stream.status() == QDataStream::Ok)
            list.append(item);
    }
}

// The last shown directory, shared by every dialog of the process; created
// once, read and written on the GUI thread afterwards.
QString *lastVisitedDir()
{
    // Allocated and not deleted, so the string outlives static destruction; a dialog destroyed
    // late still reads it in saveState().
    static QString *dir = new QString;
    return dir;
}

} // namespace

void RemoteFileDialogBasePrivate::setLastVisitedDirectory(const QString &dir)
{
    *lastVisitedDir() = dir;
}

QString RemoteFileDialogBasePrivate::lastVisitedDirectory()
{
    return *lastVisitedDir();
}

RemoteFileDialogBase::RemoteFileDialogBase(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), d_ptr(new RemoteFileDialogBasePrivate(this))
{
    d_ptr->init();
    // With the suggested name selected, the first key typed replaces it.
    d_ptr->lineEdit()->selectAll();
}

RemoteFileDialogBase::RemoteFileDialogBase(QWidget *parent, const QString &caption,
                                           const QString &directory, const QString &filter)
    : QDialog(parent), d_ptr(new RemoteFileDialogBasePrivate(this))
{
    d_ptr->init(directory, filter, caption);
    d_ptr->lineEdit()->selectAll();
}

// init() has already selected a name derived from args.directory, so args.selection is applied
// after it. setOptions() follows setFileMode() and adjusts the model's filter itself if
// ShowDirsOnly changes.
RemoteFileDialogBase::RemoteFileDialogBase(const RemoteFileDialogBaseArgs &args)
    : QDialog(args.parent), d_ptr(new RemoteFileDialogBasePrivate(this))
{
    d_ptr->init(args.directory, args.filter, args.caption);
    setFileMode(args.mode);
    setOptions(args.options);
    selectFile(args.selection);
    d_ptr->lineEdit()->selectAll();
}

// Order matters here: saveState() reads the splitter, sidebar and header through d_ptr->ui, so it
// has to run before the private part goes. The inner block ends the life of the QSettings object,
// which writes its pending changes, before the teardown starts.
RemoteFileDialogBase::~RemoteFileDialogBase()
{
    {
        QSettings settings(QSettings::UserScope, QLatin1String(settingsOrganisation));
        settings.beginGroup(QLatin1String(settingsGroup));
        settings.setValue(QLatin1String(settingsKey), saveState());
    }
    // The children outlive the private part; nothing they emit while they
    // are torn down may reach it.
    const QList<QObject *> descendants = findChildren<QObject *>();
    // Cuts just the connections that end at this dialog; those between the children themselves
    // stay.
    for (QObject *object : descendants)
        object->disconnect(this);
    // Frees the structure of pointers, not the widgets; these are children of the dialog and are
    // deleted later by the QObject destructor.
    delete d_ptr->ui;
    delete d_ptr;
    d_ptr = nullptr;
}

// Each step relies on the ones before it: createMenuActions() makes the actions that
// retranslateStrings() labels, and setFileMode() works on the views, the combo box and the model
// made by createWidgets().
void RemoteFileDialogBasePrivate::init(const QString &directory, const QString &nameFilter,
                                       const QString &caption)
{
    // A caption from the caller clears captionIsDefault, after which retranslateWindowTitle()
    // leaves the title alone. With an empty caption the title follows the file and accept modes.
    if (!caption.isEmpty()) {
        captionIsDefault = false;
        defaultCaption = caption;
        q->setWindowTitle(caption);
    }
    createWidgets();
    createMenuActions();
    retranslateStrings();
    q->setFileMode(fileMode);

    QSettings settings(QSettings::UserScope, QLatin1String(settingsOrganisation));
    settings.beginGroup(QLatin1String(settingsGroup));
    // Must come before restoreState(), which prefers the last visited directory to the one in the
    // saved state. Otherwise a dialog asked to open in /tmp would first load the directory of an
    // earlier session.
    if (!directory.isEmpty())
        setLastVisitedDirectory(workingDirectory(directory));
    // The result is ignored on purpose: a missing key gives an empty array, restoreState() returns
    // false, and the dialog keeps its built-in layout.
    q->restoreState(settings.value(QLatin1String(settingsKey)).toByteArray());

    if (!nameFilter.isEmpty())
        q->setNameFilters(qt_make_filter_list(nameFilter));
    // Recreates the buttons and sets their texts for the mode, so it follows setFileMode(), whose
    // result it reads to choose between "Open" and "Choose".
    q->setAcceptMode(QFileDialog::AcceptOpen);
    // The directory is set before the name is selected, so that the name is looked for in the
    // right place.
    q->setDirectory(workingDirectory(directory));
    q->selectFile(initialSelection(directory));
    _q_updateOkButton();
    q->resize(q->sizeHint());
}

void RemoteFileDialogBasePrivate::createWidgets()
{
    // Created before the widgets because sidebar, completer and both views are handed this one
    // instance.
    model = new RemoteFileSystemModel(q);
    model->setObjectName(QStringLiteral("qt_filesystem_model"));
    // Files that do not match the name filter stay in the list but are greyed out, instead of
    // vanishing.
    model->setNameFilterDisables(true);
    model->d_func()->disableRecursiveSort = true;
    model->setReadOnly(false);
    // The _q_ slots are methods of the private class reached through the dialog's meta-object,
    // hence the string form. A wrong signature compiles and shows up as a warning at run time.
    QObject::connect(model, SIGNAL(fileRenamed(QString,QString,QString)),
                     q, SLOT(_q_fileRenamed(QString,QString,QString)));
    QObject::connect(model, SIGNAL(rootPathChanged(QString)), q, SLOT(_q_pathChanged(QString)));

    ui = new RemoteFileDialogBaseUi;
    ui->setupUi(q);

    // Starting entries for the sidebar; a successful restoreState() replaces them with the saved
    // list.
    QList<QUrl> initialBookmarks;
    initialBookmarks << QUrl(QStringLiteral("file:")) << QUrl::fromLocalFile(QDir::homePath());
    ui->sidebar->init(model, initialBookmarks);
    QObject::connect(ui->sidebar, SIGNAL(goToUrl(QUrl)), q, SLOT(_q_goToUrl(QUrl)));

    QObject::connect(ui->buttonBox, SIGNAL(accepted()), q, SLOT(accept()));
    QObject::connect(ui->buttonBox, SIGNAL(rejected()), q, SLOT(reject()));

    ui->lookInCombo->init(this);
    QObject::connect(ui->lookInCombo, SIGNAL(activated(QString)), q, SLOT(_q_goToDirectory(QString)));
    // Return in an editable combo box would by default add the typed text as an entry; here the
    // text is just a place to go to.
    ui->lookInCombo->setInsertPolicy(QComboBox::NoInsert);
    ui->lookInCombo->setDuplicatesEnabled(false);

    ui->fileNameEdit->setFileDialogPrivate(this);
    completer = new RemoteFSCompleter(model, q);
    ui->fileNameEdit->setCompleter(completer);
    // Slots run in the order they were connected, so completion has dealt with the new text before
    // _q_updateOkButton() looks at the state.
    QObject::connect(ui->fileNameEdit, SIGNAL(textChanged(QString)), q, SLOT(_q_autoCompleteFileName(QString)));
    QObject::connect(ui->fileNameEdit, SIGNAL(textChanged(QString)), q, SLOT(_q_updateOkButton()));
    QObject::connect(ui->fileNameEdit, SIGNAL(returnPressed()), q, SLOT(accept()));

    ui->fileTypeCombo->setDuplicatesEnabled(false);
    // Sizes the box by a minimum length rather than by its longest entry, so a filter with many
    // patterns cannot widen the dialog.
    ui->fileTypeCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ui->fileTypeCombo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QObject::connect(ui->fileTypeCombo, SIGNAL(activated(int)), q, SLOT(_q_useNameFilter(int)));
    QObject::connect(ui->fileTypeCombo, SIGNAL(activated(QString)), q, SIGNAL(filterSelected(QString)));

    ui->listView->init(this);
    ui->listView->setModel(model);

    ui->treeView->init(this);
    ui->treeView->setModel(model);
    QHeaderView *treeHeader = ui->treeView->header();
    const QFontMetrics fm(q->font());
    // The sample texts are measured, not shown: the starting column widths follow the dialog's
    // font instead of being fixed in pixels.
    treeHeader->resizeSection(0, fm.horizontalAdvance(QStringLiteral("wwwwwwwwwwwwwwwwwwwwwwwwww")));
    treeHeader->resizeSection(1, fm.horizontalAdvance(QStringLiteral("128.88 GB")));
    treeHeader->resizeSection(2, fm.horizontalAdvance(QStringLiteral("mp3Folder")));
    treeHeader->resizeSection(3, fm.horizontalAdvance(QStringLiteral("10/29/81 02:02PM")));
    treeHeader->setContextMenuPolicy(Qt::ActionsContextMenu);

    showActionGroup = new QActionGroup(q);
    // The group serves to gather the triggered() signals in one slot; the columns are switched
    // independently, so it must not be exclusive.
    showActionGroup->setExclusive(false);
    QObject::connect(showActionGroup, SIGNAL(triggered(QAction*)), q, SLOT(_q_showHeader(QAction*)));
    QAbstractItemModel *abstractModel = proxyModel ? static_cast<QAbstractItemModel *>(proxyModel) : model;
    // Column 0, the name, gets no action, so the action at index i - 1 belongs to column i: four
    // columns give three actions. retranslateStrings() and restoreState() count on this offset.
    // Making the group the parent also adds the action to it.
    for (int i = 1; i < abstractModel->columnCount(QModelIndex()); ++i) {
        auto *showHeader = new QAction(showActionGroup);
        showHeader->setCheckable(true);
        showHeader->setChecked(true);
        treeHeader->addAction(showHeader);
    }

    // Sharing one selection model keeps selection and current item the same when the user switches
    // views. It has to follow both setModel() calls, since setModel() gives a view a new selection
    // model. setSelectionModel() does not delete the replaced one, so that is done by hand.
    QItemSelectionModel *ownSelectionModel = ui->treeView->selectionModel();
    ui->treeView->setSelectionModel(ui->listView->selectionModel());
    delete ownSelectionModel;

    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(ui->listView),
                                    static_cast<QAbstractItemView *>(ui->treeView)}) {
        QObject::connect(view, SIGNAL(activated(QModelIndex)), q, SLOT(_q_enterDirectory(QModelIndex)));
        QObject::connect(view, SIGNAL(customContextMenuRequested(QPoint)),
                         q, SLOT(_q_showContextMenu(QPoint)));
        auto *deleteShortcut = new QShortcut(QKeySequence::Delete, view);
        // Limits the shortcut to the view that has the focus; Delete in the file name field still
        // edits text, and the two views do not compete for the key.
        deleteShortcut->setContext(Qt::WidgetShortcut);
        QObject::connect(deleteShortcut, SIGNAL(activated()), q, SLOT(_q_deleteCurrent()));
    }

    // Connected once, for the model that both views share; connecting per view would run the slots
    // twice for a change.
    QItemSelectionModel *selections = ui->listView->selectionModel();
    QObject::connect(selections, SIGNAL(selectionChanged(QItemSelection,QItemSelection)),
                     q, SLOT(_q_selectionChanged()));
    QObject::connect(selections, SIGNAL(currentChanged(QModelIndex,QModelIndex)),
                     q, SLOT(_q_currentChanged(QModelIndex)));
    ui->splitter->setStretchFactor(ui->splitter->indexOf(ui->splitter->widget(1)), 7);

    createToolButtons();
}

void RemoteFileDialogBasePrivate::createToolButtons()
{
    QStyle *style = q->style();
    struct Button {
        QToolButton *button;
        QStyle::StandardPixmap icon;
        // Holds the string made by SLOT(), so the table can carry the slot of a button as data.
        const char *slot;
    };
    const Button buttons[] = {
        {ui->backButton, QStyle::SP_ArrowBack, SLOT(_q_navigateBackward())},
        {ui->forwardButton, QStyle::SP_ArrowForward, SLOT(_q_navigateForward())},
        {ui->toParentButton, QStyle::SP_FileDialogToParent, SLOT(_q_navigateToParent())},
        {ui->listModeButton, QStyle::SP_FileDialogListView, SLOT(_q_showListView())},
        {ui->detailModeButton, QStyle::SP_FileDialogDetailedView, SLOT(_q_showDetailsView())},
        {ui->newFolderButton, QStyle::SP_FileDialogNewFolder, SLOT(_q_createDirectory())},
    };
    // The buttons are squares as high as the file name field: a field height of 24 gives buttons
    // of 24 by 24.
    const int side = ui->fileNameEdit->sizeHint().height();
    for (const Button &b : buttons) {
        b.button->setIcon(style->standardIcon(b.icon, nullptr, q));
        b.button->setAutoRaise(true);
        b.button->setFixedSize(QSize(side, side));
        QObject::connect(b.button, SIGNAL(clicked()), q, b.slot);
    }
    // At this point no directory has been set, so there is nowhere to go back, forward or up to
    // and no place for a new folder.
    ui->backButton->setEnabled(false);
    ui->forwardButton->setEnabled(false);
    ui->toParentButton->setEnabled(false);
    ui->newFolderButton->setEnabled(false);
    // The button is not checkable; being held down is what marks the view in use.
    ui->listModeButton->setDown(true);
}

void RemoteFileDialogBasePrivate::createMenuActions()
{
    auto *goHomeAction = new QAction(q);
    goHomeAction->setShortcut(QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_H));
    QObject::connect(goHomeAction, SIGNAL(triggered()), q, SLOT(_q_goHome()));
    // The action appears in no menu here. Its shortcut works because the action is added to the
    // dialog itself.
    q->addAction(goHomeAction);

    auto *goToParent = new QAction(q);
    goToParent->setObjectName(QStringLiteral("qt_goto_parent_action"));
    goToParent->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_Up));
    QObject::connect(goToParent, SIGNAL(triggered()), q, SLOT(_q_navigateToParent()));
    q->addAction(goToParent);

    renameAction = new QAction(q);
    renameAction->setEnabled(false);
    renameAction->setObjectName(QStringLiteral("qt_rename_action"));
    QObject::connect(renameAction, SIGNAL(triggered()), q, SLOT(_q_renameCurrent()));

    deleteAction = new QAction(q);
    deleteAction->setEnabled(false);
    deleteAction->setObjectName(QStringLiteral("qt_delete_action"));
    QObject::connect(deleteAction, SIGNAL(triggered()), q, SLOT(_q_deleteCurrent()));

    showHiddenAction = new QAction(q);
    showHiddenAction->setObjectName(QStringLiteral("qt_show_hidden_action"));
    showHiddenAction->setCheckable(true);
    // Connected to triggered(), not toggled(): setFilter() calls setChecked() on this action,
    // which emits toggled() alone, so a filter set from code does not run the slot.
    QObject::connect(showHiddenAction, SIGNAL(triggered()), q, SLOT(_q_showHidden()));

    newFolderAction = new QAction(q);
    newFolderAction->setObjectName(QStringLiteral("qt_new_folder_action"));
    QObject::connect(newFolderAction, SIGNAL(triggered()), q, SLOT(_q_createDirectory()));
}

void RemoteFileDialogBasePrivate::retranslateStrings()
{
    // Filters chosen by the caller are not translated or replaced.
    if (filtersAreDefault)
        q->setNameFilter(RemoteFileDialogBase::tr("All Files (*)"));

    const QList<QAction *> actions = ui->treeView->header()->actions();
    QAbstractItemModel *abstractModel = proxyModel ? static_cast<QAbstractItemModel *>(proxyModel) : model;
    // Bounded by both sides, as the model's column count may differ from that at the time the
    // actions were made. Four columns with three actions give min(4, 4) = 4, so i runs from 1 to
    // 3; a fifth column would be left out.
    const int total = qMin(abstractModel->columnCount(QModelIndex()), actions.count() + 1);
    for (int i = 1; i < total; ++i) {
        actions.at(i - 1)->setText(RemoteFileDialogBase::tr("Show ")
                                   + abstractModel->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString());
    }

    renameAction->setText(RemoteFileDialogBase::tr("&Rename"));
    deleteAction->setText(RemoteFileDialogBase::tr("&Delete"));
    showHiddenAction->setText(RemoteFileDialogBase::tr("Show &hidden files"));
    newFolderAction->setText(RemoteFileDialogBase::tr("&New Folder"));
    ui->retranslateUi(q);

    // Comes after retranslateUi(), so the text that depends on the file mode has the last word
    // over the form's own.
    if (!fileNameLabelSetByCaller) {
        ui->fileNameLabel->setText(fileMode == QFileDialog::Directory
                                       ? RemoteFileDialogBase::tr("Directory:")
                                       : RemoteFileDialogBase::tr("File &name:"));
    }
}

void RemoteFileDialogBasePrivate::retranslateWindowTitle()
{
    // Besides a caption given to init(), this keeps a title set later through setWindowTitle():
    // such a title differs from defaultCaption, the last text set here.
    if (!captionIsDefault || defaultCaption != q->windowTitle())
        return;
    // The accept mode is tested first, so a save dialog for directories is titled "Save As", not
    // "Find Directory".
    if (acceptMode == QFileDialog::AcceptSave)
        defaultCaption = RemoteFileDialogBase::tr("Save As");
    else if (fileMode == QFileDialog::Directory)
        defaultCaption = RemoteFileDialogBase::tr("Find Directory");
    else
        defaultCaption = RemoteFileDialogBase::tr("Open");
    q->setWindowTitle(defaultCaption);
}

void RemoteFileDialogBase::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        d_ptr->retranslateWindowTitle();
        d_ptr->retranslateStrings();
    }
    QDialog::changeEvent(event);
}

// Replaces the accept button's text, so a caller who sets that text with setLabelText() has to do
// so after the modes. The file name label is spared once fileNameLabelSetByCaller is set.
void RemoteFileDialogBase::setFileMode(QFileDialog::FileMode mode)
{
    Q_D(RemoteFileDialogBase);
    // qFatal() ends the process, so a value outside 0 to 3 is a programming error and not a case
    // to recover from.
    if (int(mode) < 0 || int(mode) > 3) {
        qFatal("RemoteFileDialogBase::setFileMode(QFileDialog::FileMode): invalid argument %d", int(mode));
        return;
    }
    d->fileMode = mode;
    d->retranslateWindowTitle();

    const QAbstractItemView::SelectionMode selectionMode = (mode == QFileDialog::ExistingFiles)
        ? QAbstractItemView::ExtendedSelection
        : QAbstractItemView::SingleSelection;
    d->ui->listView->setSelectionMode(selectionMode);
    d->ui->treeView->setSelectionMode(selectionMode);

    const QDir::Filters allKinds = QDir::Dirs | QDir::Files | QDir::Drives | QDir::AllDirs;
    // Removes Files and makes sure of the directory kinds, while bits outside allKinds survive:
    // Files | Hidden becomes Dirs | Drives | AllDirs | Hidden. The other branch just adds, so
    // leaving the directory mode brings files back.
    if (mode == QFileDialog::Directory && testOption(QFileDialog::ShowDirsOnly))
        d->model->setFilter((d->model->filter() & ~allKinds) | QDir::Dirs | QDir::Drives | QDir::AllDirs);
    else
        d->model->setFilter(d->model->filter() | allKinds);

    QString buttonText = (d->acceptMode == QFileDialog::AcceptOpen) ? tr("&Open") : tr("&Save");
    if (mode == QFileDialog::Directory) {
        d->ui->fileTypeCombo->clear();
        d->ui->fileTypeCombo->addItem(tr("Directories"));
        d->ui->fileTypeCombo->setEnabled(false);
        if (!d->fileNameLabelSetByCaller)
            d->setLabelTextControl(QFileDialog::FileName, tr("Directory:"));
        buttonText = tr("&Choose");
    } else if (!d->fileNameLabelSetByCaller) {
        d->setLabelTextControl(QFileDialog::FileName, tr("File &name:"));
    }
    d->acceptButtonText = buttonText;
    const QDialogButtonBox::StandardButton which = (d->acceptMode == QFileDialog::AcceptOpen)
        ? QDialogButtonBox::Open
        : QDialogButtonBox::Save;
    // The box holds Open or Save according to the last setAcceptMode(), and button() returns null
    // for one it lacks.
    if (QPushButton *button = d->ui->buttonBox->button(which))
        button->setText(buttonText);
    d->ui->fileTypeCombo->setEnabled(!testOption(QFileDialog::ShowDirsOnly));
    d->_q_updateOkButton();
}

QFileDialog::FileMode RemoteFileDialogBase::fileMode() const
{
    return d_ptr->fileMode;
}

void RemoteFileDialogBase::setAcceptMode(QFileDialog::AcceptMode mode)
{
    Q_D(RemoteFileDialogBase);
    // Stored before the labels are set, because setLabelTextControl() picks the Open or Save
    // button by this field.
    d->acceptMode = mode;
    const QDialogButtonBox::StandardButton button = (mode == QFileDialog::AcceptOpen)
        ? QDialogButtonBox::Open
        : QDialogButtonBox::Save;
    // Deletes the old standard buttons and makes new ones, so text and enabled state must be set
    // again below, and pointers to the old buttons dangle. The new accept button surely exists,
    // hence no null test on the next line.
    d->ui->buttonBox->setStandardButtons(button | QDialogButtonBox::Cancel);
    d->ui->buttonBox->button(button)->setEnabled(false);
    d->_q_updateOkButton();
    if (mode == QFileDialog::AcceptOpen && d->fileMode == QFileDialog::Directory)
        setLabelText(QFileDialog::Accept, tr("&Choose"));
    else
        setLabelText(QFileDialog::Accept, mode == QFileDialog::AcceptOpen ? tr("&Open") : tr("&Save"));
    if (mode == QFileDialog::AcceptSave)
        d->ui->lookInCombo->setEditable(false);
    d->retranslateWindowTitle();
}

QFileDialog::AcceptMode RemoteFileDialogBase::acceptMode() const
{
    return d_ptr->acceptMode;
}

// Changes the widget alone and records nothing. setFileMode() uses it for its default labels
// because setLabelText() would mark them as chosen by the caller, and later mode changes would
// then leave them untouched.
void RemoteFileDialogBasePrivate::setLabelTextControl(QFileDialog::DialogLabel label, const QString &text)
{
    switch (label) {
    case QFileDialog::LookIn:
        ui->lookInLabel->setText(text);
        break;
    case QFileDialog::FileName:
        ui->fileNameLabel->setText(text);
        break;
    case QFileDialog::FileType:
        ui->fileTypeLabel->setText(text);
        break;
    case QFileDialog::Accept:
        if (QPushButton *button = ui->buttonBox->button(acceptMode == QFileDialog::AcceptSave
                                                            ? QDialogButtonBox::Save
                                                            : QDialogButtonBox::Open))
            button->setText(text);
        break;
    case QFileDialog::Reject:
        if (QPushButton *button = ui->buttonBox->button(QDialogButtonBox::Cancel))
            button->setText(text);
        break;
    }
}

void RemoteFileDialogBase::setLabelText(QFileDialog::DialogLabel label, const QString &text)
{
    Q_D(RemoteFileDialogBase);
    switch (label) {
    case QFileDialog::FileName:
        d->fileNameLabelSetByCaller = true;
        break;
    case QFileDialog::Accept:
        // Kept apart from the button, which setAcceptMode() destroys and recreates.
        d->acceptButtonText = text;
        break;
    default:
        break;
    }
    d->setLabelTextControl(label, text);
}

QString RemoteFileDialogBase::labelText(QFileDialog::DialogLabel label) const
{
    Q_D(const RemoteFileDialogBase);
    QPushButton *button = nullptr;
    switch (label) {
    case QFileDialog::LookIn:
        return d->ui->lookInLabel->text();
    case QFileDialog::FileName:
        return d->ui->fileNameLabel->text();
    case QFileDialog::FileType:
        return d->ui->fileTypeLabel->text();
    case QFileDialog::Accept:
        button = d->ui->buttonBox->button(d->acceptMode == QFileDialog::AcceptOpen ? QDialogButtonBox::Open
                                                                                    : QDialogButtonBox::Save);
        // Without an accept button the text of Cancel is returned, and an empty string if that is
        // missing too.
        if (!button)
            button = d->ui->buttonBox->button(QDialogButtonBox::Cancel);
        return button ? button->text() : QString();
    case QFileDialog::Reject:
        button = d->ui->buttonBox->button(QDialogButtonBox::Cancel);
        return button ? button->text() : QString();
    }
    return QString();
}

void RemoteFileDialogBase::setOption(QFileDialog::Option option, bool on)
{
    // The exclusive or flips a bit, so it is right just when the bit differs from the wish: 0110
    // with option 0010 to be cleared gives 0100, whereas flipping an already clear bit would set
    // it.
    if (testOption(option) != on)
        setOptions(options() ^ option);
}

bool RemoteFileDialogBase::testOption(QFileDialog::Option option) const
{
    return d_ptr->options.testFlag(option);
}

void RemoteFileDialogBase::setOptions(QFileDialog::Options options)
{
    Q_D(RemoteFileDialogBase);
    // Holds the bits that differ. Going from ReadOnly to ReadOnly | ShowDirsOnly leaves
    // ShowDirsOnly alone, so the branch for ReadOnly is skipped and its buttons and actions keep
    // their state.
    const QFileDialog::Options changed = options ^ d->options;
    if (!changed)
        return;
    // Stored before the branches, so that the setters called from them already see the new
    // options.
    d->options = options;

    if (changed & QFileDialog::DontResolveSymlinks)
        d->model->setResolveSymlinks(!(options & QFileDialog::DontResolveSymlinks));
    if (changed & QFileDialog::ReadOnly) {
        const bool ro = options & QFileDialog::ReadOnly;
        d->model->setReadOnly(ro);
        d->ui->newFolderButton->setEnabled(!ro);
        d->newFolderAction->setEnabled(!ro);
        d->renameAction->setEnabled(!ro);
        d->deleteAction->setEnabled(!ro);
    }
    // Passes the same filters in again, so that their shown texts are rebuilt under the new
    // option.
    if (changed & QFileDialog::HideNameFilterDetails)
        setNameFilters(d->nameFilters);
    if (changed & QFileDialog::ShowDirsOnly)
        setFilter((options & QFileDialog::ShowDirsOnly) ? filter() & ~QDir::Files : filter() | QDir::Files);
}

QFileDialog::Options RemoteFileDialogBase::options() const
{
    return d_ptr->options;
}

void RemoteFileDialogBase::setReadOnly(bool enabled) { setOption(QFileDialog::ReadOnly, enabled); }
bool RemoteFileDialogBase::isReadOnly() const { return testOption(QFileDialog::ReadOnly); }
// The options for links and overwriting are worded as negatives, so setters and getters invert
// them: setResolveSymlinks(true) clears DontResolveSymlinks.
void RemoteFileDialogBase::setResolveSymlinks(bool enabled) { setOption(QFileDialog::DontResolveSymlinks, !enabled); }
bool RemoteFileDialogBase::resolveSymlinks() const { return !testOption(QFileDialog::DontResolveSymlinks); }
void RemoteFileDialogBase::setConfirmOverwrite(bool enabled) { setOption(QFileDialog::DontConfirmOverwrite, !enabled); }
bool RemoteFileDialogBase::confirmOverwrite() const { return !testOption(QFileDialog::DontConfirmOverwrite); }

// The model holds the filter, with no copy in the dialog; the menu's check mark is brought in line
// here so that it agrees with filters set from code.
void RemoteFileDialogBase::setFilter(QDir::Filters filters)
{
    Q_D(RemoteFileDialogBase);
    d->model->setFilter(filters);
    d->showHiddenAction->setChecked(filters & QDir::Hidden);
}

QDir::Filters RemoteFileDialogBase::filter() const
{
    return d_ptr->model->filter();
}

void RemoteFileDialogBase::setDefaultSuffix(const QString &suffix)
{
    d_ptr->defaultSuffix = suffix;
}

QString RemoteFileDialogBase::defaultSuffix() const
{
    return d_ptr->defaultSuffix;
}

void RemoteFileDialogBase::setViewMode(QFileDialog::ViewMode mode)
{
    Q_D(RemoteFileDialogBase);
    if (mode == QFileDialog::Detail)
        d->_q_showDetailsView();
    else
        d->_q_showListView();
}

// Derived from the page now shown rather than from a stored field; a page other than the one that
// holds the list counts as Detail.
QFileDialog::ViewMode RemoteFileDialogBase::viewMode() const
{
    Q_D(const RemoteFileDialogBase);
    return d->ui->stackedWidget->currentWidget() == d->ui->listView->parent() ? QFileDialog::List
                                                                              : QFileDialog::Detail;
}

void RemoteFileDialogBase::setHistory(const QStringList &paths)
{
    d_ptr->ui->lookInCombo->setHistory(paths);
}

// Works on a copy: the directory on show is added to the result if absent, but the combo box keeps
// its own list.
QStringList RemoteFileDialogBase::history() const
{
    Q_D(const RemoteFileDialogBase);
    QStringList currentHistory = d->ui->lookInCombo->history();
    const QString shown = d->model->rootPath();
    if (!currentHistory.contains(shown))
        currentHistory.append(shown);
    return currentHistory;
}

void RemoteFileDialogBase::setSidebarUrls(const QList<QUrl> &urls)
{
    d_ptr->ui->sidebar->setUrls(urls);
}

QList<QUrl> RemoteFileDialogBase::sidebarUrls() const
{
    return d_ptr->ui->sidebar->urls();
}

void RemoteFileDialogBase::setItemDelegate(QAbstractItemDelegate *delegate)
{
    d_ptr->ui->listView->setItemDelegate(delegate);
    d_ptr->ui->treeView->setItemDelegate(delegate);
}

QAbstractItemDelegate *RemoteFileDialogBase::itemDelegate() const
{
    return d_ptr->ui->listView->itemDelegate();
}

void RemoteFileDialogBase::setIconProvider(QFileIconProvider *provider)
{
    Q_D(RemoteFileDialogBase);
    d->model->setIconProvider(provider);
    // Setting the sidebar's own list again rebuilds its entries, which would otherwise keep the
    // icons of the former provider.
    d->ui->sidebar->setUrls(d->ui->sidebar->urls());
}

QFileIconProvider *RemoteFileDialogBase::iconProvider() const
{
    return d_ptr->model->iconProvider();
}

QByteArray RemoteFileDialogBase::saveState() const
{
    Q_D(const RemoteFileDialogBase);
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    // restoreState() reads these fields in exactly this order. The view mode is written as qint32
    // to give it a fixed width whatever the enum's size.
    stream << stateMagic << stateVersion << d->ui->splitter->saveState() << d->ui->sidebar->urls()
           << history() << RemoteFileDialogBasePrivate::lastVisitedDirectory()
           << d->ui->treeView->header()->saveState() << qint32(viewMode());
    return data;
}

// Reads everything into locals before touching a widget, so truncated data changes nothing. After
// that a false result can mean a partial restore: if the header refuses its bytes, splitter,
// sidebar, history and directory have already been applied.
bool RemoteFileDialogBase::restoreState(const QByteArray &state)
{
    Q_D(RemoteFileDialogBase);
    if (state.isEmpty())
        return false;
    QByteArray sd = state;
    QDataStream stream(&sd, QIODevice::ReadOnly);
    qint32 marker = 0;
    qint32 version = 0;
    stream >> marker >> version;
    if (stream.status() != QDataStream::Ok || marker != stateMagic || version != stateVersion)
        return false;

    QByteArray splitterState;
    QByteArray headerData;
    QList<QUrl> bookmarks;
    QStringList history;
    QString currentDirectory;
    qint32 viewMode = 0;
    stream >> splitterState;
    readList(stream, bookmarks);
    readList<QString>(stream, history);
    stream >> currentDirectory >> headerData >> viewMode;
    if (stream.status() != QDataStream::Ok)
        return false;

    if (!d->ui->splitter->restoreState(splitterState))
        return false;
    QList<int> list = d->ui->splitter->sizes();
    // With the first two panes at width 0 the dialog would come up looking empty, so the panes get
    // their preferred widths: hints of 120 and 400 turn {0, 0} into {120, 400}.
    if (list.count() >= 2 && list.at(0) == 0 && list.at(1) == 0) {
        for (int i = 0; i < list.count(); ++i)
            list[i] = d->ui->splitter->widget(i)->sizeHint().width();
        d->ui->splitter->setSizes(list);
    }

    d->ui->sidebar->setUrls(bookmarks);
    // Drops entries from the front, so of seven the first two go. history() appends a missing
    // current directory at the end, where it survives the cut.
    while (history.count() > 5)
        history.removeFirst();
    setHistory(history);

    // A directory visited in this process, or one just stored by init(), wins over the saved one,
    // which counts in a process that has not visited any yet.
    const QString lastVisited = RemoteFileDialogBasePrivate::lastVisitedDirectory();
    setDirectory(lastVisited.isEmpty() ? currentDirectory : lastVisited);

    QHeaderView *headerView = d->ui->treeView->header();
    if (!headerView->restoreState(headerData))
        return false;
    const QList<QAction *> actions = headerView->actions();
    QAbstractItemModel *abstractModel = d->proxyModel ? static_cast<QAbstractItemModel *>(d->proxyModel)
                                                      : d->model;
    const int total = qMin(abstractModel->columnCount(QModelIndex()), actions.count() + 1);
    // Brings the check marks in line with the restored header. setChecked() does not emit
    // triggered(), so _q_showHeader() is not run by this loop.
    for (int i = 1; i < total; ++i)
        actions.at(i - 1)->setChecked(!headerView->isSectionHidden(i));

    // A number that is not Detail selects the list view, so an odd value in the settings still
    // gives a usable dialog.
    setViewMode(QFileDialog::ViewMode(viewMode));
    return true;
}

#include "moc_remotefiledialogbase.cpp"
