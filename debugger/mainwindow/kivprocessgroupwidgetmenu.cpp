// The process groups panel's context menu and what its entries do.
#include "kivprocessgroupwidget.h"

#include "common/config/nomenclature.h"
#include "common/plist/plistrow.h"
#include "debugger/session/morphable.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"

#include <QColorDialog>
#include <QMenu>
#include <QPointer>

namespace {
// The group name of a menu opened off every row.
QString noGroupName()
{
    return KIVProcessGroupWidget::tr("**No group selected**");
}
} // namespace

// displayMenu stores the placeholder in mMenuGroupName when it is given no row, so this is a
// comparison of text. Both sides go through noGroupName, which keeps the stored and the compared
// text the same translation.
bool KIVProcessGroupWidget::isNoGroup() const
{
    return mMenuGroupName == noGroupName();
}

// Menu (entries in order; "G" only in group focus):
//   [on a process] Jump to code, G: Remove <processes>, separator;
//   G: Create group, Copy this group, Create group from: >, Copy this group,
//      excluding <processes> in: >, separator, Edit group, Rename group,
//      Delete group, Change colour, separator;
//   Save groups..., Load groups..., separator, the view modes.
void KIVProcessGroupWidget::displayMenu(PListRow *row, int processClicked, QPoint position)
{
    // With no rows there is no menu, and the group name and rank remembered from the last one stay
    // as they were.
    if (getNumRows() == 0)
        return;
    // popup below returns at once and the entries run later, so the clicked group and rank are
    // kept in members for the handlers to read. A rank of -1 means that no process was clicked.
    mMenuGroupName = row ? row->getName() : noGroupName();
    mMenuItem = processClicked;
    const bool noGroup = isNoGroup();
    PListRow *current = getSelectedRow();
    const bool readOnly = current && current->isReadOnly();

    // The menu outlives this call, so the previous one is deleted when the next is opened.
    delete mContextMenu;
    mContextMenu = new QMenu(this);
    const FocusMode focus = Morphable::getFocusMode();

    if (processClicked != -1) {
        QAction *jump = mContextMenu->addAction(tr("Jump to code"), this,
                                                &KIVProcessGroupWidget::menuJumpToCode);
        const VProcessGroup *group = VProcessGroup::getCurrent();
        const VProcess *process = group ? group->getCurrentVProcess() : nullptr;
        // Only a current process that is known and not ready disables the jump; with no current
        // group or process the entry stays enabled.
        jump->setEnabled(!process || process->isReady());
        if (focus == FocusGroup) {
            const bool plural = current && current->getNumSelected() > 1;
            QAction *remove = mContextMenu->addAction(
                    tr("Remove %1").arg(Nomenclature::process(false, plural, false, true)), this,
                    &KIVProcessGroupWidget::menuDeleteFromGroup);
            // Removing must leave the group at least one process: with 3 of 4 selected the entry
            // is enabled, with 4 of 4 it is not.
            remove->setEnabled(current && !readOnly
                               && current->getNumSelected() < current->getNumItems());
        }
        mContextMenu->addSeparator();
    }
    if (focus == FocusGroup)
        buildGroupEntries(mContextMenu, noGroup, readOnly);

    mContextMenu->addAction(tr("Save groups..."), this, &KIVProcessGroupWidget::menuSaveGroups);
    mContextMenu->addAction(tr("Load groups..."), this, &KIVProcessGroupWidget::menuLoadGroups);
    mContextMenu->addSeparator();
    addDisplayMenuOptions(mContextMenu);
    mContextMenu->popup(position);
}

// Entries that need a group are greyed out, not left out, so the menu keeps its layout; creating a
// group is possible without one.
void KIVProcessGroupWidget::buildGroupEntries(QMenu *menu, bool noGroup, bool readOnly)
{
    menu->addAction(tr("Create group"), this, &KIVProcessGroupWidget::menuAddGroup);
    menu->addAction(tr("Copy this group"), this, &KIVProcessGroupWidget::menuCloneGroup)
            ->setEnabled(!noGroup);
    mStateMenu->setTitle(tr("Create group from:"));
    // addMenu does not take ownership, so deleting the context menu leaves this submenu and the
    // next to be used again.
    menu->addMenu(mStateMenu)->setEnabled(!noGroup);

    // The groups may have changed since the last menu, so the entries are made anew; clear deletes
    // the old actions, which the submenu owns.
    mComplementMenu->clear();
    const VProcessGroup *menuGroup = VProcessGroup::getGroup(mMenuGroupName);
    for (int i = 0; i < VProcessGroup::getTotal(); ++i) {
        const VProcessGroup *group = VProcessGroup::getVProcessGroup(i);
        // Every slot gets an entry, so that an entry's position is its index.
        auto *action = new QAction(group ? group->getName() : QString(), mComplementMenu);
        // An entry is enabled only if the copy would have members. For a menu group of 0-3, a
        // group of 2-5 leaves 0-1 and is offered; a group of 0-7, or the menu group itself, leaves
        // nothing.
        action->setEnabled(
                menuGroup && group
                && !menuGroup->getMemberRanks().subtracted(group->getMemberRanks()).isEmpty());
        mComplementMenu->addAction(action);
    }
    mComplementMenu->setTitle(tr("Copy this group, excluding %1 in:")
                                      .arg(Nomenclature::process(false, true, false, true)));
    menu->addMenu(mComplementMenu)->setEnabled(!noGroup);
    menu->addSeparator();

    const bool editable = !noGroup && !readOnly;
    menu->addAction(tr("Edit group"), this, &KIVProcessGroupWidget::menuEditGroup)
            ->setEnabled(editable);
    menu->addAction(tr("Rename group"), this, &KIVProcessGroupWidget::menuRenameGroup)
            ->setEnabled(editable);
    menu->addAction(tr("Delete group"), this, &KIVProcessGroupWidget::menuDeleteGroup)
            ->setEnabled(editable);
    // A colour change leaves the members and the name alone, so unlike the three entries above it
    // is open to read-only groups as well.
    menu->addAction(tr("Change colour"), this, &KIVProcessGroupWidget::menuChangeGroupColour)
            ->setEnabled(!noGroup);
    menu->addSeparator();
}

// ---- Entries ----

void KIVProcessGroupWidget::menuJumpToCode()
{
    if (PListRow *row = getRow(mMenuGroupName))
        updateSelectionNew(row, mMenuItem);
    // mMenuItem is a rank, but processSelected carries an index, hence the lookup; if no process
    // has the rank, neither signal is sent.
    if (const VProcess *process = VProcess::getVProcessByRank(mMenuItem)) {
        emit processSelected(mMenuGroupName, process->getIndex());
        emit jumpToCode();
    }
}

void KIVProcessGroupWidget::menuDeleteFromGroup()
{
    // The rule that one process must remain is kept by displayMenu, which disables the entry; it
    // is not tested again here.
    if (PListRow *row = getRow(mMenuGroupName))
        updateItemsRemove(row, row->getSelectedList());
}

void KIVProcessGroupWidget::menuAddGroup()
{
    // The name is needed before the dialog opens, as the dialog is created with it. If the user
    // cancels, runGroupDialog gives the number back.
    const QString name = getNewGroupName();
    PListRow *current = getSelectedRow();
    // Two or more selected processes become the group at once, with no dialog; a smaller selection
    // opens the dialog, filled from the selected row.
    if (current && current->getNumSelected() >= 2) {
        makeGroup(name, current->getSelectedList());
        return;
    }
    QString chosenName;
    ProcessRankSet chosenRanks;
    if (!runGroupDialog(name, nullptr, current, &chosenName, &chosenRanks))
        return;
    // runGroupDialog turns an empty name into a null one, so isNull covers a name left blank.
    if (chosenRanks.isEmpty() || chosenName.isNull())
        return;
    makeGroup(chosenName, chosenRanks);
}

void KIVProcessGroupWidget::menuCloneGroup()
{
    // The members come from the session's group, not from a row, and a number is used up only once
    // the group is found.
    if (const VProcessGroup *group = VProcessGroup::getGroup(mMenuGroupName))
        makeGroup(getNewGroupName(), group->getMemberRanks());
}

void KIVProcessGroupWidget::menuCreateWithState(QAction *action)
{
    const int state = mStateMenu->actions().indexOf(action);
    const PListRow *row = getRow(mMenuGroupName);
    if (state < 0 || !row)
        return;
    // The state's processes are cut down to those of the row: a state holding 1, 5 and 9 and a row
    // of 0-7 give a group of 1 and 5.
    makeGroup(getNewGroupName(), getStateItems(state).intersected(row->getItems()));
}

void KIVProcessGroupWidget::menuAddComplement(QAction *action)
{
    // The position in the submenu is the group's index because buildGroupEntries adds an entry
    // even for an empty slot; skipping one there would shift the choice here.
    const int index = mComplementMenu->actions().indexOf(action);
    const VProcessGroup *group = VProcessGroup::getGroup(mMenuGroupName);
    const VProcessGroup *excluded = VProcessGroup::getVProcessGroup(index);
    if (!group || !excluded)
        return;
    makeGroup(getNewGroupName(), group->getMemberRanks().subtracted(excluded->getMemberRanks()));
}

void KIVProcessGroupWidget::menuEditGroup()
{
    QPointer<PListRow> row = getSelectedRow();
    if (!row)
        return;
    QString chosenName;
    ProcessRankSet chosenRanks;
    // The row is tested again after the dialog, which runs an event loop in which the row can be
    // deleted.
    if (!runGroupDialog(row->getName(), row, nullptr, &chosenName, &chosenRanks) || !row)
        return;
    if (chosenRanks.isEmpty() || chosenName.isNull())
        return;
    // mUpdating brackets the whole change, as it does in a file load, and a single processAdded
    // follows once the row is complete.
    mUpdating = true;
    renameRow(row, chosenName);
    const ProcessSet items = row->getItems();
    // Only the differences are applied: going from 0-3 to 2-5 removes 0-1 and adds 4-5, while 2-3
    // stay untouched. The old members are copied first, because the removal changes the row.
    updateItemsRemove(row, items.subtracted(chosenRanks));
    updateItemsAdd(row, chosenRanks.subtracted(items));
    setSizes(false);
    mUpdating = false;
    emit processAdded();
}

void KIVProcessGroupWidget::menuRenameGroup()
{
    editName(mMenuGroupName);
}

void KIVProcessGroupWidget::menuDeleteGroup()
{
    // The remembered name and rank are dropped with the row, so that no later handler looks up the
    // deleted group.
    removeRow(mMenuGroupName);
    mMenuGroupName = QString();
    mMenuItem = -1;
}

void KIVProcessGroupWidget::menuChangeGroupColour()
{
    // A copy, since mMenuGroupName can change while the colour dialog runs its event loop.
    const QString name = mMenuGroupName;
    if (VProcessGroup::getGroup(name)) {
        const PListRow *row = getRow(name);
        QPointer<KIVProcessGroupWidget> self(this);
        // A session group may have no row, in which case its own colour is the starting one.
        // Cancelling returns an invalid colour, which is not applied.
        const QColor chosen = QColorDialog::getColor(
                row ? row->getRowColor() : VProcessGroup::getGroup(name)->getColor(), this,
                QString(), {});
        if (!self)
            return;
        // The group may have gone while the dialog was up.
        if (chosen.isValid() && VProcessGroup::getGroup(name))
            applyGroupColour(name, chosen);
    }
    // Sent after a cancelled choice too, and for the session's current group, which need not be
    // the one whose colour changed.
    if (const VProcessGroup *current = VProcessGroup::getCurrent())
        emit processSelected(current->getName(), current->getCurrentProcessIndex());
}
