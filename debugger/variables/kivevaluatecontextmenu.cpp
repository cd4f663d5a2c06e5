/*
 * Extends the inherited menu with loading, saving and a separator. The two entries only trigger
 * slots of the UI, which ask for a file name and call the controller.
 */
#include "kivevaluatecontextmenu.h"

#include "debugger/variables/evaluatecontextmenu.h"
#include "debugger/variables/kivevaluatecontroller.h"
#include "debugger/variables/kivevaluateui.h"
#include "debugger/variables/variableview.h"

#include <QAction>

KIVEvaluateContextMenu::KIVEvaluateContextMenu(KIVEvaluateUi *ui, KIVEvaluateController *controller,
                                               VariableView *view, QObject *parent)
    : KIVVariableContextMenu(
        new EvaluateContextMenu(ui, controller ? controller->peer() : nullptr, view, parent), ui,
        controller, view, parent)
    , mEvaluateUi(ui)
{
}

Actions KIVEvaluateContextMenu::createActions()
{
    Actions actions = KIVVariableContextMenu::createActions();
    VariableView *pane = view();
    if (!pane)
        return actions;
    // This key is the anchor for the insertions below and must match the key of the inherited sort
    // entry.
    const QString sort = QStringLiteral("SortMembersAlphabetically");

    auto *load = new QAction(tr("L&oad Evaluations..."), pane);
    auto *save = new QAction(tr("&Save Evaluations..."), pane);
    // Without a UI both entries still appear, but are connected to nothing.
    if (KIVEvaluateUi *evaluateUi = mEvaluateUi.data()) {
        connect(load, &QAction::triggered, evaluateUi, &KIVEvaluateUi::loadEvaluations);
        connect(save, &QAction::triggered, evaluateUi, &KIVEvaluateUi::saveEvaluations);
    }
    // Each insertion lands just before the anchor, so the order of calls is the menu order: Load,
    // Save, separator, sort.
    actions.insertAction(sort, QStringLiteral("LoadEvaluations"), load);
    actions.insertAction(sort, QStringLiteral("SaveEvaluations"), save);

    auto *separator = new QAction(pane);
    separator->setSeparator(true);
    actions.insertAction(sort, QStringLiteral("Separator"), separator);
    return actions;
}
