/*
 * Extends the shared variable menu with entries that work on expressions, and carries those
 * entries out. createActions builds the actions and connects them to the slots below, which pass
 * the row's index on to the interface object or change the model. Taking an address and
 * dereferencing are rewrites of the expression text; both end in applyExpression, which decides
 * between replacing a row and adding one. The slots keep no state of their own: they fetch the
 * interface, view or model at each call and check it for null before using it.
 */
#include "evaluatecontextmenu.h"

#include "debugger/variables/variablecontroller.h"
#include "debugger/variables/variableitem.h"
#include "debugger/variables/variablemodel.h"
#include "debugger/variables/variableui.h"
#include "debugger/variables/variableview.h"

#include <QItemSelectionModel>

const QString EvaluateContextMenu::AddExpression = QStringLiteral("AddExpression");
const QString EvaluateContextMenu::EditExpression = QStringLiteral("EditExpression");
const QString EvaluateContextMenu::GetAddress = QStringLiteral("GetAddress");
const QString EvaluateContextMenu::DereferencePointer = QStringLiteral("DereferencePointer");
const QString EvaluateContextMenu::Delete = QStringLiteral("Delete");
const QString EvaluateContextMenu::DeleteAll = QStringLiteral("DeleteAll");

namespace {

// The expression as the user would write it again: vector and type settings
// kept, the print format left out.
const VariableItem::ExpressionOptions UserForm
    = VariableItem::IncludeItemSettings | VariableItem::ExcludeViewMode;

} // namespace

bool EditExpressionAction::isApplicable(const QModelIndex &index) const
{
    // An invalid index has no model, and the cast of null gives null, so the result is then false.
    // An index of some other model class, such as a proxy, fails the cast and is refused as well.
    const auto *model = qobject_cast<const VariableModel *>(index.model());
    return TopLevelModelAction::isApplicable(index) && model && model->canEditNames();
}

EvaluateContextMenu::EvaluateContextMenu(EvaluateUi *ui, EvaluateController *controller,
                                         VariableView *view, QObject *parent)
    : VariableContextMenu(ui, controller, view, parent)
{
}

EvaluateUi *EvaluateContextMenu::ui() const
{
    return dynamic_cast<EvaluateUi *>(VariableContextMenu::ui());
}

EvaluateController *EvaluateContextMenu::controller() const
{
    return qobject_cast<EvaluateController *>(VariableContextMenu::controller());
}

VariableModel *EvaluateContextMenu::model() const
{
    // Goes through the base controller, so the model is found even where controller() gives null
    // because the cast to EvaluateController fails.
    VariableController *owner = VariableContextMenu::controller();
    return owner ? owner->model() : nullptr;
}

Actions EvaluateContextMenu::createActions() const
{
    Actions actions = VariableContextMenu::createActions();
    VariableView *pane = view();
    // The view owns the new actions and supplies the selection they follow; without one, only the
    // shared actions are returned.
    if (!pane)
        return actions;
    // This method is const, but the slots connected below are not, so connect needs a non-const
    // receiver.
    auto *self = const_cast<EvaluateContextMenu *>(this);
    QItemSelectionModel *selection = pane->selectionModel();

    // Adding needs no row, so this is a plain QAction; the ModelAction entries below hand their
    // slots the index they apply to.
    auto *add = new QAction(tr("&Add Expression..."), pane);
    connect(add, &QAction::triggered, self, &EvaluateContextMenu::addExpression);
    actions.insertAction(EditValue, AddExpression, add);

    auto *edit = new EditExpressionAction(selection, tr("Edit E&xpression..."), pane);
    edit->setObjectName(QStringLiteral("EditExpression"));
    connect(edit, &ModelAction::triggered, self, &EvaluateContextMenu::editExpression);
    actions.insertAction(EditValue, EditExpression, edit);

    auto *address = new ModelAction(selection, tr("&Get Address"), pane);
    connect(address, &ModelAction::triggered, self, &EvaluateContextMenu::getAddress);
    actions.addAction(GetAddress, address);

    auto *dereference = new ModelAction(selection, tr("Dere&ference Pointer"), pane);
    connect(dereference, &ModelAction::triggered, self, &EvaluateContextMenu::dereferencePointer);
    actions.addAction(DereferencePointer, dereference);

    auto *remove = new TopLevelModelAction(selection, tr("&Delete"), pane);
    connect(remove, &ModelAction::triggered, self, &EvaluateContextMenu::deleteExpression);
    actions.addAction(Delete, remove);

    // Follows the model rather than the selection, as deleting everything does not depend on a
    // selected row.
    auto *removeAll = new NonEmptyModelAction(model(), tr("Delete All"), pane);
    connect(removeAll, &QAction::triggered, self, &EvaluateContextMenu::deleteAll);
    actions.addAction(DeleteAll, removeAll);
    return actions;
}

QString EvaluateContextMenu::stripExcessBrackets(const QString &text)
{
    QString s = text;
    // Each pass takes off one enclosing pair: ((a)) becomes (a), then a. The size check keeps a
    // lone bracket from counting as both ends.
    while (s.size() >= 2 && s.startsWith(QLatin1Char('(')) && s.endsWith(QLatin1Char(')'))) {
        // The bracket opened first must be the one closed last.
        int depth = 1;
        bool enclosesAll = true;
        // Leaves out the last character, so reaching depth 0 in here means the first bracket
        // closes early. In (a)+(b) that happens at index 2, and the text is kept whole.
        for (int at = 1; at < s.size() - 1; ++at) {
            const QChar c = s.at(at);
            if (c == QLatin1Char('('))
                ++depth;
            else if (c == QLatin1Char(')') && --depth == 0) {
                enclosesAll = false;
                break;
            }
        }
        if (!enclosesAll)
            break;
        s = s.mid(1, s.size() - 2);
    }
    return s;
}

void EvaluateContextMenu::addExpression()
{
    if (EvaluateUi *evaluateUi = ui())
        evaluateUi->addExpression();
}

void EvaluateContextMenu::editExpression(const QModelIndex &index)
{
    if (EvaluateUi *evaluateUi = ui())
        evaluateUi->editExpression(index);
}

void EvaluateContextMenu::deleteExpression(const QModelIndex &index)
{
    VariableModel *variableModel = model();
    // The row number is looked up under the root, so it is right only for a top-level index; the
    // menu offers this through a TopLevelModelAction. An index of another model is ignored.
    if (variableModel && index.isValid() && index.model() == variableModel)
        variableModel->deleteExpression(index.row(), QModelIndex());
}

void EvaluateContextMenu::deleteAll()
{
    // The selection and current index go first, so that neither still refers to a row while the
    // model is being emptied.
    if (VariableView *pane = view(); pane && pane->selectionModel())
        pane->selectionModel()->clear();
    if (VariableModel *variableModel = model())
        variableModel->clear();
}

void EvaluateContextMenu::getAddress(const QModelIndex &index)
{
    VariableModel *variableModel = model();
    if (!variableModel || !index.isValid() || index.model() != variableModel)
        return;
    // Outer brackets must go before the first character is tested: (*p) has to be seen as *p,
    // whose address is simply p.
    QString e = stripExcessBrackets(variableModel->variableItem(index).expression(UserForm));
    if (e.startsWith(QLatin1Char('*'))) {
        e.remove(0, 1);
    } else if (!e.startsWith(QLatin1Char('&'))) {
        // A Fortran component (a%b) binds less tightly than "&".
        if (e.contains(QLatin1Char('%')))
            e = QLatin1Char('(') + e + QLatin1Char(')');
        e.prepend(QLatin1Char('&'));
    }
    // Stripped again because removing the star can expose a pair: *(p) becomes (p), then p. In
    // &(a%b) the brackets stay, as the text starts with the ampersand. An expression that already
    // is an address is applied unchanged.
    applyExpression(index, stripExcessBrackets(e));
}

void EvaluateContextMenu::dereferencePointer(const QModelIndex &index)
{
    VariableModel *variableModel = model();
    if (!variableModel || !index.isValid() || index.model() != variableModel)
        return;
    // The inverse of getAddress in simple cases: &x gives x, and p gives *(p), which getAddress
    // turns back into p. The brackets make the star cover the whole expression, so p+1 becomes
    // *(p+1) and not *p+1.
    QString e = variableModel->variableItem(index).expression(UserForm);
    if (e.startsWith(QLatin1Char('&')))
        e.remove(0, 1);
    else
        e = QStringLiteral("*(") + e + QLatin1Char(')');
    applyExpression(index, e);
}

void EvaluateContextMenu::applyExpression(const QModelIndex &index, const QString &expression)
{
    VariableModel *variableModel = model();
    if (!variableModel)
        return;
    EvaluateController *evaluate = controller();
    // Only a top-level row holds an expression of its own that can be replaced. The selected cell
    // may be in another column, so the edit is directed to column 0 of its row. Without an
    // EvaluateController a top-level row also leads to a new expression, and the old one stays.
    if (index.isValid() && !index.parent().isValid() && evaluate)
        evaluate->editExpression(index.sibling(index.row(), 0), expression);
    else
        variableModel->addExpression(expression, QModelIndex());
}
