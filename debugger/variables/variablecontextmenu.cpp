#include "variablecontextmenu.h"

#include "debugger/variables/kivregistersview.h"
#include "debugger/variables/variablecontroller.h"
#include "debugger/variables/variableitem.h"
#include "debugger/variables/variablemodel.h"
#include "debugger/variables/variablemodelactions.h"
#include "debugger/variables/variableui.h"
#include "debugger/variables/variableview.h"

#include <QActionGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

const QString VariableContextMenu::EditValue = QStringLiteral("EditValue");
const QString VariableContextMenu::EditType = QStringLiteral("EditType");
const QString VariableContextMenu::CopyExpression = QStringLiteral("CopyExpression");
const QString VariableContextMenu::CopyValue = QStringLiteral("CopyValue");
const QString VariableContextMenu::ViewAs = QStringLiteral("ViewAs");

namespace {

VariableItem itemOf(const QModelIndex &index)
{
    const auto *model = qobject_cast<const VariableModel *>(index.model());
    return index.isValid() && model ? model->variableItem(index) : VariableItem();
}

} // namespace

VariableContextMenu::VariableContextMenu(VariableUi *ui, VariableController *controller,
                                         VariableView *view, QObject *parent)
    : QObject(parent)
    , mUi(ui)
    , mController(controller)
    , mView(view)
{
}

VariableController *VariableContextMenu::controller() const
{
    return mController.data();
}

VariableView *VariableContextMenu::view() const
{
    return mView.data();
}

Actions VariableContextMenu::createActions() const
{
    Actions actions;
    VariableView *view = mView.data();
    if (!view)
        return actions;
    auto *self = const_cast<VariableContextMenu *>(this);
    QItemSelectionModel *selection = view->selectionModel();

    auto *editValue = new EditableItemAction(1, selection, tr("Edit Va&lue..."), view);
    connect(editValue, &ModelAction::triggered, self, &VariableContextMenu::editValue);
    actions.addAction(EditValue, editValue);

    auto *editType = new EditableTypeItemAction(selection, tr("&Edit Type / Language..."), view);
    connect(editType, &ModelAction::triggered, self, &VariableContextMenu::editType);
    actions.addAction(EditType, editType);

    auto *copyExpression = new ModelAction(selection, tr("Copy Expressio&n"), view);
    connect(copyExpression, &ModelAction::triggered, self, &VariableContextMenu::copyExpression);
    actions.addAction(CopyExpression, copyExpression);

    auto *copyValue = new ModelAction(selection, tr("Cop&y Value"), view);
    connect(copyValue, &ModelAction::triggered, self, &VariableContextMenu::copyValue);
    actions.addAction(CopyValue, copyValue);

    auto *viewAsMenu = new QMenu(view);
    viewAsMenu->setEnabled(false);
    VariableModel *model = mController ? mController->model() : nullptr;
    auto *vector = new ViewAsVectorAction(model, selection, tr("&Vector (C/C++ only)"), view);
    vector->setCheckable(true);
    connect(vector, &ModelAction::triggered, self, &VariableContextMenu::viewAsVector);
    viewAsMenu->addAction(vector);
    viewAsMenu->addSeparator();

    static const struct
    {
        const char *text;
        ViewMode mode;
    } modes[] = {
        {QT_TR_NOOP("&Default"), ViewModeDefault},
        {QT_TR_NOOP("&Integer"), ViewModeInteger},
        {QT_TR_NOOP("&Hexadecimal"), ViewModeHexadecimal},
        {QT_TR_NOOP("&Binary"), ViewModeBinary},
        {QT_TR_NOOP("&Octal"), ViewModeOctal},
        {QT_TR_NOOP("&Floating Point"), ViewModeFloat},
        {QT_TR_NOOP("&Raw"), ViewModeRaw},
        {QT_TR_NOOP("&Address"), ViewModeAddress},
    };
    auto *group = new QActionGroup(view);
    group->setExclusive(true);
    for (const auto &entry : modes) {
        auto *modeAction = new ViewAsModeAction(entry.mode, selection, tr(entry.text), view);
        modeAction->setCheckable(true);
        group->addAction(modeAction);
        connect(modeAction, &ModelAction::triggered, self, &VariableContextMenu::viewAs);
        viewAsMenu->addAction(modeAction);
    }

    // Made after its submenu's entries, so that it hears of a selection
    // change after they have set their own states.
    auto *viewAs = new ViewAsMenuAction(selection, tr("&View As"), view);
    viewAs->setMenu(viewAsMenu);
    viewAs->onSelectionChanged();
    actions.addAction(ViewAs, viewAs);
    return actions;
}

void VariableContextMenu::editValue(const QModelIndex &index)
{
    if (mUi)
        mUi->editValue(index);
}

void VariableContextMenu::editType(const QModelIndex &index)
{
    if (mUi)
        mUi->editType(index);
}

void VariableContextMenu::viewAsVector(const QModelIndex &index)
{
    if (mUi)
        mUi->viewAsVector(index);
}

void VariableContextMenu::copyExpression(const QModelIndex &index)
{
    const VariableItem item = itemOf(index);
    if (item.isNull())
        return;
    QGuiApplication::clipboard()->setText(
        item.expression(VariableItem::IncludeItemSettings | VariableItem::ExcludeViewMode),
        QClipboard::Clipboard);
}

void VariableContextMenu::copyValue(const QModelIndex &index)
{
    const VariableItem item = itemOf(index);
    if (item.isNull())
        return;
    QGuiApplication::clipboard()->setText(item.displayTextValue(), QClipboard::Clipboard);
}

void VariableContextMenu::viewAs(const QModelIndex &index)
{
    const auto *action = qobject_cast<const ViewAsModeAction *>(sender());
    VariableModel *model = mView ? mView->model() : nullptr;
    if (!action || !model || !index.isValid() || index.model() != model)
        return;
    model->setViewMode(index, action->mode());
    // A register's default form can differ from what its other forms left
    // behind (a vector register's members): the whole pane is asked again.
    if (action->mode() == ViewModeDefault && qobject_cast<KIVRegistersView *>(mView.data()))
        model->refresh();
}

LocalsContextMenu::LocalsContextMenu(LocalsUi *ui, LocalsController *controller, VariableView *view,
                                     QObject *parent)
    : VariableContextMenu(ui, controller, view, parent)
{
}

LocalsUi *LocalsContextMenu::ui() const
{
    return dynamic_cast<LocalsUi *>(VariableContextMenu::ui());
}

LocalsController *LocalsContextMenu::controller() const
{
    return qobject_cast<LocalsController *>(VariableContextMenu::controller());
}
