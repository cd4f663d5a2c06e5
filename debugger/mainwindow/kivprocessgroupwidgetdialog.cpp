// The process groups panel's use of the group dialog.
#include "kivprocessgroupwidget.h"

#include "creategroupdialog.h"

#include "common/plist/plistrow.h"
#include "debugger/session/vprocess.h"

#include <QPointer>

// Making a group from a row other than the group of all processes starts
// from that row; editing offers every rank of the session.
bool KIVProcessGroupWidget::runGroupDialog(const QString &name, PListRow *editedRow,
                                           PListRow *fromRow, QString *chosenName,
                                           ProcessRankSet *chosenRanks)
{
    QPointer<KIVProcessGroupWidget> self(this);
    // Owned by the panel, deleted here; a panel that goes while the dialog
    // is up takes the dialog with it.
    QPointer<CreateGroupDialog> dialog = new CreateGroupDialog(this, name);
    connect(dialog, &CreateGroupDialog::launchAssistant, this,
            &KIVProcessGroupWidget::launchAssistant);
    if (editedRow) {
        dialog->setRanks(editedRow->getItems(), VProcess::getAllRanks());
        dialog->setEditing(editedRow->getName());
    } else if (fromRow) {
        if (fromRow != getRow(0))
            dialog->setFromText(fromRow->getName());
        dialog->setRanks(fromRow->getSelectedList(), fromRow->getItems());
    }
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (!self || !dialog)
        return false;
    if (!accepted) {
        if (!editedRow)
            --userGroupCount; // the generated number is given back
        delete dialog;
        return false;
    }
    *chosenRanks = dialog->getRanksSelected();
    *chosenName = dialog->getGroupName();
    if (chosenName->isEmpty())
        *chosenName = QString();
    delete dialog;
    return true;
}
