/*
 * Puts "Add to Evaluations" in front of the inherited variable menu. A trigger brings the index of
 * the row to addToEvaluations(), which turns it into an expression and gives it to the pane's UI,
 * whose signal carries it out of the pane.
 */
#include "kivcurrentlinelocalscontextmenu.h"

#include "debugger/variables/kivcurrentlinelocalsui.h"
#include "debugger/variables/variablemodelactions.h"
#include "debugger/variables/variableview.h"

KIVCurrentLineLocalsContextMenu::KIVCurrentLineLocalsContextMenu(VariableContextMenu *peer,
                                                                 KIVCurrentLineLocalsUi *ui,
                                                                 KIVVariableController *controller,
                                                                 VariableView *view,
                                                                 QObject *parent)
    : KIVVariableContextMenu(peer, ui, controller, view, parent)
{
}

KIVCurrentLineLocalsUi *KIVCurrentLineLocalsContextMenu::ui() const
{
    return qobject_cast<KIVCurrentLineLocalsUi *>(KIVVariableContextMenu::ui());
}

Actions KIVCurrentLineLocalsContextMenu::createActions()
{
    Actions actions = KIVVariableContextMenu::createActions();
    // The view supplies the selection and owns the action, so the entry is left out when there is
    // no view.
    if (VariableView *pane = view()) {
        auto *evaluate = new ModelAction(pane->selectionModel(), tr("&Add to Evaluations"), pane);
        connect(evaluate, &ModelAction::triggered, this,
                &KIVCurrentLineLocalsContextMenu::addToEvaluations);
        actions.prependAction(QStringLiteral("AddToEvaluations"), evaluate);
    }
    return actions;
}

void KIVCurrentLineLocalsContextMenu::addToEvaluations(const QModelIndex &index)
{
    KIVCurrentLineLocalsUi *paneUi = ui();
    // Only a null string stops here; an empty but non-null expression is still passed on.
    if (const QString expression = expressionAt(index, WithoutViewMode);
        paneUi && !expression.isNull())
        paneUi->addToEvaluations(expression);
}
