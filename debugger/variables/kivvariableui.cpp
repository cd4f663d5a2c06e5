#include "kivvariableui.h"

#include "debugger/control/pausequery.h"
#include "debugger/session/vprocess.h"
#include "debugger/variables/kivvariablecontroller.h"
#include "debugger/variables/variablecontroller.h"
#include "debugger/variables/variableitem.h"
#include "debugger/variables/variablemodel.h"
#include "debugger/variables/viewasvectordialog.h"

#include <QMessageBox>
#include <QPersistentModelIndex>
#include <QWidget>

namespace {

// The name of the top-level row above a member row.
QString topLevelNameAbove(const VariableModel *model, QModelIndex index)
{
    while (index.parent().isValid())
        index = index.parent();
    return model->variableItem(index.sibling(index.row(), 0)).name();
}

} // namespace

KIVVariableUi::KIVVariableUi(KIVVariableController *controller, QWidget *parent)
    : QObject(parent)
    , mController(controller)
{
}

KIVVariableController *KIVVariableUi::controller() const
{
    return mController.data();
}

QWidget *KIVVariableUi::parentWidget() const
{
    return qobject_cast<QWidget *>(parent());
}

VariableModel *KIVVariableUi::model() const
{
    VariableController *peer = mController ? mController->peer() : nullptr;
    return peer ? peer->model() : nullptr;
}

void KIVVariableUi::editExpression(const QModelIndex &) { }

void KIVVariableUi::editValue(const QModelIndex &index)
{
    VariableModel *variableModel = model();
    if (!variableModel || !index.isValid() || index.model() != variableModel)
        return;
    const VariableItem item = variableModel->variableItem(index);
    const LanguageTag language = item.actualLanguage();
    const LanguageTag defaultLanguage = variableModel->defaultLanguage();
    const bool topLevel = !index.parent().isValid();
    if (language != LanguagePython && language != defaultLanguage) {
        const QString text = topLevel
            ? tr("You cannot edit this value because the variable language (\"%0\")\nhas "
                 "been changed from its original setting (\"%1\").\n\nTo set the variable "
                 "language please right click on the variable\nand select \"Edit "
                 "Type/Language\".")
            : tr("You cannot edit this value because the variable language (\"%0\")\nhas "
                 "been changed from its original setting (\"%1\").\n\nTo set the variable "
                 "language please right click on the top-level\nitem above this variable "
                 "(\"%2\"), and select \"Edit Type/Language\".");
        QString message = text.arg(Language::languageToDisplayText(language),
                                   Language::languageToDisplayText(defaultLanguage));
        if (!topLevel)
            message = message.arg(topLevelNameAbove(variableModel, index));
        QMessageBox::warning(parentWidget(), tr("Edit Value"), message);
        return;
    }
    if (item.isOverriddenByUser()) {
        QMessageBox::warning(
            parentWidget(), tr("Edit Value"),
            tr("You cannot edit this value because the variable type (\"%0\")\nhas been "
               "changed from its original setting.\n\nTo set the variable type please right "
               "click on the variable\nand select \"Edit Type/Language\".")
                .arg(item.overrideType()));
        return;
    }
    // The edit-value dialog that sets the value comes with the pane's own
    // dialogs; until then an editable row is left as it is.
}

void KIVVariableUi::editType(const QModelIndex &)
{
    // The type and language dialog comes with the pane's own dialogs; the
    // generic menu's entry reaches nothing until then.
}

void KIVVariableUi::viewAsVector(const QModelIndex &index)
{
    VariableModel *variableModel = model();
    if (!variableModel || !index.isValid() || index.model() != variableModel)
        return;
    const QPersistentModelIndex row(index);
    const QPointer<KIVVariableUi> self(this);
    // On the heap and guarded: the pane, the dialog's parent, may go while
    // the dialog is open, and takes the dialog with it.
    QPointer<ViewAsVectorDialog> dialog = new ViewAsVectorDialog(parentWidget());
    dialog->setElementCount(variableModel->variableItem(index).vectorElementCount());
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (!dialog || !self) {
        delete dialog.data();
        return;
    }
    const int count = dialog->elementCount();
    delete dialog.data();
    // The model may change while the dialog is open.
    if (accepted && row.isValid() && model() == variableModel)
        variableModel->setVectorElementCount(row, count);
}

void KIVVariableUi::addWatchpoint(const QString &expression)
{
    emit addToWatches(expression);
}

void KIVVariableUi::viewArray(const QModelIndex &index, const QString &expression)
{
    VariableModel *variableModel = model();
    if (!variableModel || !index.isValid() || index.model() != variableModel)
        return;
    const VariableItem item = variableModel->variableItem(index);
    const LanguageTag language = item.overrideLanguage();
    if (language == LanguageAuto) {
        emit viewInMDA(expression);
        return;
    }
    const bool topLevel = !index.parent().isValid();
    QString message = topLevel
        ? QStringLiteral("You cannot view this variable as an array because the\nvariable language "
                         "(\"%1\") has been changed from \"%2\".\n\nTo set the variable language "
                         "please right click on the variable\nand select \"Edit Type/Language\".")
        : QStringLiteral("You cannot view this variable as an array because the\nvariable language "
                         "(\"%1\") has been changed from \"%2\".\n\nTo set the variable language "
                         "please right click on the top-level\nitem above this variable (\"%3\") "
                         "and select \"Edit Type/Language\".");
    message = message.arg(Language::languageToDisplayText(language),
                          Language::languageToDisplayText(LanguageAuto));
    if (!topLevel)
        message = message.arg(topLevelNameAbove(variableModel, index));
    QMessageBox::warning(parentWidget(), QStringLiteral("View Array"), message);
}

void KIVVariableUi::compareAcrossProcesses(const QString &expression)
{
    emit viewInCPC(expression);
}

void KIVVariableUi::compareAcrossThreads(const QString &expression)
{
    emit viewInCTC(expression);
}

void KIVVariableUi::viewPointerDetails(const QString &expression)
{
    VProcess *process = VProcess::getCurrent();
    if (!process)
        return;
    const QPointer<KIVVariableUi> self(this);
    // The details are shown whether or not the process could be paused.
    PauseQuery(parentWidget()).pauseProcessAndContinue(process);
    // The question and the wait are modal: the pane may have gone meanwhile.
    if (self)
        emit showAllocationStack(expression);
}

void KIVVariableUi::findVariableInFiles(const QString &expression)
{
    emit findVarInFiles(expression);
}
