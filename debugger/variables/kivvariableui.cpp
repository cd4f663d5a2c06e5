#include "kivvariableui.h"

#include "debugger/control/pausequery.h"
#include "debugger/session/vprocess.h"
#include "debugger/responses/whatisresponse.h"
#include "debugger/variables/edittypedialog.h"
#include "debugger/variables/editvaluedialog.h"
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

// The type the debugger reports for the row of an open type dialog. It
// belongs to the dialog, which cancels it when it goes; the guard drops an
// answer that comes later all the same.
class EditTypeAction : public ActorAction
{
public:
    explicit EditTypeAction(EditTypeDialog *dialog)
        : ActorAction(dialog, false)
        , mDialog(dialog)
    {
    }

    void execute(Command *command, Response *response) override
    {
        ActorAction::execute(command, response);
        const auto *whatis = dynamic_cast<const WhatisResponse *>(response);
        // An empty answer leaves the dialog as it is.
        if (mDialog && whatis && !whatis->getType().isEmpty())
            mDialog->setOldTypeName(whatis->getType());
    }

private:
    QPointer<EditTypeDialog> mDialog;
};

// The warnings quote names and types of the program: plain text, so that
// a type such as "Vec<b>" shows as written instead of as markup.
void plainWarning(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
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
        plainWarning(parentWidget(), tr("Edit Value"), message);
        return;
    }
    if (item.isOverriddenByUser()) {
        plainWarning(
            parentWidget(), tr("Edit Value"),
            tr("You cannot edit this value because the variable type (\"%0\")\nhas been "
               "changed from its original setting.\n\nTo set the variable type please right "
               "click on the variable\nand select \"Edit Type/Language\".")
                .arg(item.overrideType()));
        return;
    }
    const QPersistentModelIndex row(index);
    // On the heap behind a guard: closing the pane while the dialog is open
    // deletes the dialog with its parent.
    QPointer<EditValueDialog> dialog = new EditValueDialog(parentWidget());
    connect(dialog.data(), &EditValueDialog::launchAssistant, this,
            &KIVVariableUi::launchAssistant);
    dialog->setExpression(item.expression(VariableItem::IncludeItemSettings));
    // Python prints its values plainly; the other back ends append notes.
    dialog->setValue(item.textValue(), language != LanguagePython);
    const QPointer<KIVVariableUi> self(this);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (!self || !dialog) {
        delete dialog.data();
        return;
    }
    const bool valueSet = accepted && !dialog->editedValue().isEmpty() && dialog->valueSet;
    delete dialog.data();
    if (valueSet && row.isValid() && model() == variableModel) {
        variableModel->valueChanged(row);
        variableModel->refresh();
    }
}

void KIVVariableUi::editType(const QModelIndex &index)
{
    VariableModel *variableModel = model();
    if (!variableModel || !index.isValid() || index.model() != variableModel)
        return;
    const VariableItem item = variableModel->variableItem(index);
    const LanguageTag language = item.actualLanguage();
    // Fortran shows array bounds after the name; an automatic language is
    // taken as Fortran when the debugger subscripts with "(".
    const bool fortran = language == LanguageFortran
        || (language == LanguageAuto && VProcess::getArrayChar() == QLatin1Char('('));
    const QPersistentModelIndex row(index);
    QPointer<EditTypeDialog> dialog = new EditTypeDialog(parentWidget(), "EditTypeDialog");
    connect(dialog.data(), &EditTypeDialog::launchAssistant, this, &KIVVariableUi::launchAssistant);
    dialog->setTopLevelItem(!index.parent().isValid());
    dialog->setFortranMode(fortran);
    dialog->setVariableName(item.name());
    dialog->setNewTypeName(item.overrideType());
    dialog->setLanguage(item.overrideLanguage());
    // The reported type usually comes while the dialog is already up.
    if (VProcess *process = VProcess::getCurrent())
        process->getType(item.expression(), new EditTypeAction(dialog));
    const QPointer<KIVVariableUi> self(this);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (!self || !dialog) {
        delete dialog.data();
        return;
    }
    const QString type = dialog->newTypeName();
    const LanguageTag chosen = dialog->getLanguage();
    // Its type query, when still out, is cancelled with it.
    delete dialog.data();
    if (accepted && row.isValid() && model() == variableModel)
        variableModel->setOverrideTypeAndLanguage(row, type, chosen);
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
    plainWarning(parentWidget(), QStringLiteral("View Array"), message);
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
