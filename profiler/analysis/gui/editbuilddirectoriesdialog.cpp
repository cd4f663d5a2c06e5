/*
 * Loads the build directories into a list widget, lets the buttons change it, and writes the rows
 * back in their order on closing. Every way out leads to accept, which is the one place that
 * stores. The buttons work on the current row, and each change of selection runs selectionChanged
 * to decide which of them are enabled. Items belong to the list widget until takeItem hands them
 * back.
 */
#include "profiler/analysis/gui/editbuilddirectoriesdialog.h"

#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/widgets/filedialog.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// Null without a KIVConfig instance; the dialog then opens empty and stores nothing.
LUMConfig *settings()
{
    KIVConfig *config = KIVConfig::getInstance();
    return config ? config->getLUMConfig() : nullptr;
}

} // namespace

EditBuildDirectoriesDialog::EditBuildDirectoriesDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("EditBuildDirectoriesDialog"));
    setWindowTitle(tr("Edit Build Directories"));
    resize(600, 400);
    setSizeGripEnabled(true);
    setModal(true);

    auto *layout = new QHBoxLayout(this);
    mList = new QListWidget(this);
    mList->setObjectName(QStringLiteral("buildDirectoriesListWidget"));
    layout->addWidget(mList);
    auto *buttons = new QVBoxLayout;
    // The name is functional: connectSlotsByName joins "addButton" to on_addButton_clicked, so
    // renaming either one alone breaks the button.
    const auto button = [this, buttons](const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    // Add and Close stay enabled throughout, so no pointer to them is kept.
    button(tr("&Add"), "addButton");
    mEditButton = button(tr("&Edit"), "editButton");
    mDuplicateButton = button(tr("&Duplicate"), "duplicateButton");
    mRemoveButton = button(tr("&Remove"), "removeButton");
    mUpButton = button(tr("Move Up"), "upButton");
    mDownButton = button(tr("Move Down"), "downButton");
    buttons->addStretch(1);
    button(tr("Close"), "closeButton");
    layout->addLayout(buttons);
    // Finds only children that already exist, so it must come after the last button.
    QMetaObject::connectSlotsByName(this);

    if (LUMConfig *lum = settings()) {
        // Only the last entry ends current and in view: selecting each in
        // turn would lay the list out once per entry.
        mList->addItems(lum->buildDirectories());
        if (mList->count() > 0)
            select(mList->item(mList->count() - 1));
    }
    connect(mList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &EditBuildDirectoriesDialog::selectionChanged);
    auto *remove = new QShortcut(QKeySequence::Delete, mList);
    // Delete works wherever the focus is in the dialog, not only in the list. The slot copes with
    // having no current row.
    remove->setContext(Qt::WindowShortcut);
    connect(remove, &QShortcut::activated, this,
            &EditBuildDirectoriesDialog::on_removeButton_clicked);
    // The list was filled before the signal was connected, so the buttons get their first state
    // from this call.
    selectionChanged(mList->selectionModel()->selection(), QItemSelection());
}

EditBuildDirectoriesDialog::~EditBuildDirectoriesDialog() = default;

// The item must already be in the list. Making it current also selects it, which refreshes the
// buttons.
void EditBuildDirectoriesDialog::select(QListWidgetItem *item)
{
    mList->setCurrentItem(item);
    mList->scrollToItem(item);
}

// Stores before calling the base class, so anyone waiting for the dialog to finish reads the new
// list. Duplicates are kept.
void EditBuildDirectoriesDialog::accept()
{
    QStringList directories;
    for (int row = 0; row < mList->count(); ++row)
        directories.append(mList->item(row)->text());
    if (LUMConfig *lum = settings())
        lum->setBuildDirectories(directories);
    QDialog::accept();
}

// There is no way to discard changes, and the dialog's result is Accepted here too.
void EditBuildDirectoriesDialog::reject()
{
    accept();
}

QString EditBuildDirectoriesDialog::chooseDirectory(const QString &start)
{
    return FileDialog::getRemoteExistingDirectory(
        this, tr("Choose Build Directory"), start,
        QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
}

void EditBuildDirectoriesDialog::on_addButton_clicked()
{
    const QString chosen = chooseDirectory(QString());
    // Constructing the item with the list as parent appends it, so a new entry lands at the end.
    if (!chosen.isEmpty())
        select(new QListWidgetItem(chosen, mList));
}

void EditBuildDirectoriesDialog::on_editButton_clicked()
{
    QListWidgetItem *item = mList->currentItem();
    if (!item)
        return;
    const QString chosen = chooseDirectory(item->text());
    // The list may have changed while the chooser was up.
    if (!chosen.isEmpty() && mList->row(item) >= 0)
        item->setText(chosen);
}

void EditBuildDirectoriesDialog::on_duplicateButton_clicked()
{
    // The copy goes to the end of the list, not next to its original.
    if (QListWidgetItem *item = mList->currentItem())
        select(new QListWidgetItem(item->text(), mList));
}

void EditBuildDirectoriesDialog::on_removeButton_clicked()
{
    const int row = mList->currentRow();
    if (row < 0)
        return;
    // takeItem gives up ownership, hence the delete.
    delete mList->takeItem(row);
    // Qt moves the current row to a neighbour before the old row is gone, so the signal sees
    // outdated numbers. Removing the first of two reports row 1 of 2, but afterwards it is row 0
    // of 1 and Move Up must go off.
    selectionChanged(mList->selectionModel()->selection(), QItemSelection());
}

void EditBuildDirectoriesDialog::on_closeButton_clicked()
{
    accept();
}

void EditBuildDirectoriesDialog::on_upButton_clicked()
{
    move(Up);
}

void EditBuildDirectoriesDialog::on_downButton_clicked()
{
    move(Down);
}

void EditBuildDirectoriesDialog::move(Direction direction)
{
    const int row = mList->currentRow();
    if (row < 0)
        return;
    QListWidgetItem *item = mList->takeItem(row);
    // count() is already one less here, so the upper bound means the end of the list. With three
    // entries, moving row 2 down gives qBound(0, 3, 2) = 2 and it stays last; row 0 moved up is
    // held at 0.
    mList->insertItem(qBound(0, row + int(direction), mList->count()), item);
    select(item);
}

void EditBuildDirectoriesDialog::selectionChanged(const QItemSelection &selected,
                                                  const QItemSelection &)
{
    // The signal passes only what became selected, which in single selection is the new choice, or
    // nothing after a deselection. Direct callers pass the whole selection instead.
    const bool any = !selected.isEmpty();
    const int row = mList->currentRow();
    // Edit has nothing to work on without a chosen entry.
    mEditButton->setEnabled(any);
    mDuplicateButton->setEnabled(any);
    mRemoveButton->setEnabled(any);
    mUpButton->setEnabled(any && row > 0);
    mDownButton->setEnabled(any && row < mList->count() - 1);
}
