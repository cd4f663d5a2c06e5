/*
 * Runs the pane's dialogs and passes their results on. Adding and editing each have two overloads:
 * one opens the dialog, and the dialog's signal calls the other with the text, which goes to the
 * evaluate peer. Loading and saving go to KIVEvaluateController, whose reason is shown on failure.
 */
#include "kivevaluateui.h"

#include "common/widgets/filedialog.h"
#include "debugger/logbook/boxes/offlineboxes.h"
#include "debugger/variables/addevaluatedialog.h"
#include "debugger/variables/kivevaluatecontroller.h"
#include "debugger/variables/variablecontroller.h"
#include "debugger/variables/variablemodel.h"

#include <QPointer>

namespace {

QString evaluationFileFilter()
{
    // A free function has no tr() of its own; the qualified call keeps the text in the class's
    // translation context.
    return KIVEvaluateUi::tr("Evaluation File (*.def)");
}

// The error starts with the file's path: plain text, so that the path
// shows as written instead of as markup.
void showFileError(QWidget *parent, const QString &error)
{
    OfflineBoxes::showMsg(QMessageBox::Critical, parent, KIVEvaluateUi::tr("Error"), error,
                          QString(), Qt::PlainText);
}

} // namespace

KIVEvaluateUi::KIVEvaluateUi(KIVEvaluateController *controller, QWidget *parent)
    : KIVVariableUi(controller, parent)
{
}

KIVEvaluateController *KIVEvaluateUi::evaluateController() const
{
    // Null for a controller of another type; loading and saving then do nothing.
    return qobject_cast<KIVEvaluateController *>(controller());
}

void KIVEvaluateUi::addExpression()
{
    // On the heap: the pane may go while the dialog is up, and takes the
    // dialog with it.
    QPointer<AddEvaluateDialog> dialog = new AddEvaluateDialog(parentWidget());
    // The dialog deletes itself when it closes, so nothing here deletes it, and it must not be
    // used after exec() returns.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(tr("Add Evaluate"));
    dialog->setPrompt(tr("E&nter expression to add:"));
    connect(dialog.data(), &AddEvaluateDialog::addExpr, this,
            qOverload<const QString &>(&KIVEvaluateUi::addExpression));
    dialog->exec();
}

void KIVEvaluateUi::addExpression(const QString &expression)
{
    // Without a controller or an evaluate peer the expression is dropped silently.
    if (EvaluateController *peer = controller() ? controller()->evaluatePeer() : nullptr)
        peer->addExpression(expression);
}

void KIVEvaluateUi::editExpression(const QModelIndex &index)
{
    VariableModel *variableModel = model();
    // Only top-level rows hold expressions of the user, so member rows are refused. An index of
    // another model, such as a sort proxy, is refused too, as its row numbers need not match.
    if (!variableModel || !index.isValid() || index.model() != variableModel
        || index.parent().isValid())
        return;
    QPointer<AddEvaluateDialog> dialog = new AddEvaluateDialog(parentWidget());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(tr("Edit Evaluate"));
    dialog->setPrompt(tr("E&dit expression:"));
    // The dialog is given the row before exec(), and its signal brings an index back with the new
    // text.
    dialog->prepare(index);
    connect(dialog.data(), &AddEvaluateDialog::editExpr, this,
            qOverload<const QModelIndex &, const QString &>(&KIVEvaluateUi::editExpression));
    dialog->exec();
}

void KIVEvaluateUi::editExpression(const QModelIndex &index, const QString &expression)
{
    if (EvaluateController *peer = controller() ? controller()->evaluatePeer() : nullptr)
        peer->editExpression(index, expression);
}

void KIVEvaluateUi::loadEvaluations()
{
    const QString file = FileDialog::getLocalOpenFileName(parentWidget(), tr("Load Evaluations"),
                                                          QString(), evaluationFileFilter());
    KIVEvaluateController *evaluate = evaluateController();
    // The name is empty when the user cancels the file dialog, which is no error and shows no
    // message.
    if (file.isEmpty() || !evaluate)
        return;
    QString error;
    if (!evaluate->loadEvaluations(file, &error))
        showFileError(parentWidget(), error);
}

void KIVEvaluateUi::saveEvaluations()
{
    const QString file = FileDialog::getLocalSaveFileName(parentWidget(), tr("Save Evaluations"),
                                                          QString(), evaluationFileFilter());
    KIVEvaluateController *evaluate = evaluateController();
    if (file.isEmpty() || !evaluate)
        return;
    QString error;
    // The error text is filled only on failure and already names the file, so it is shown as it
    // is.
    if (!evaluate->saveEvaluations(file, &error))
        showFileError(parentWidget(), error);
}
