/*
 * Builds the debugger's entries of a variable pane's menu and turns a chosen row into an
 * expression for the pane's UI. Each action decides from the selection, and some also from the
 * session, the row's language or a setting, whether it is enabled. When one is triggered, its
 * model index reaches a slot of the menu object, which gets the row's expression text through
 * expressionAt and calls the matching KIVVariableUi method. The sort entry bypasses this path and
 * works on KIVConfig directly. createActions has to run before getSortAction has anything to
 * return.
 */
#include "kivvariablecontextmenu.h"

#include "common/config/kivconfig.h"
#include "debugger/session/morphable.h"
#include "debugger/variables/configaction.h"
#include "debugger/variables/kivvariablecontroller.h"
#include "debugger/variables/kivvariableui.h"
#include "debugger/variables/variablecontextmenu.h"
#include "debugger/variables/variablecontroller.h"
#include "debugger/variables/variableitem.h"
#include "debugger/variables/variablemodel.h"
#include "debugger/variables/variableview.h"

#include <QItemSelectionModel>

namespace {

QAction *separator(QObject *parent)
{
    auto *action = new QAction(parent);
    action->setSeparator(true);
    return action;
}

} // namespace

CompareAcrossProcessesAction::CompareAcrossProcessesAction(QItemSelectionModel *selectionModel,
                                                           const QString &text, QObject *parent)
    : ModelAction(selectionModel, text, parent)
{
    // Called in this constructor's own body because virtual calls made while the base constructor
    // runs cannot reach the isApplicable below.
    onSelectionChanged();
}

bool CompareAcrossProcessesAction::isApplicable(const QModelIndex &index) const
{
    return ModelAction::isApplicable(index) && !Morphable::isSingleProcessMode()
        && Morphable::isGroupMode();
}

MemoryDebuggingAction::MemoryDebuggingAction(QItemSelectionModel *selectionModel,
                                             QObject *parent)
    : ValueAction(selectionModel, parent)
{
    listen();
}

MemoryDebuggingAction::MemoryDebuggingAction(QItemSelectionModel *selectionModel,
                                             const QString &text, QObject *parent)
    : ValueAction(selectionModel, text, parent)
{
    listen();
}

MemoryDebuggingAction::MemoryDebuggingAction(QItemSelectionModel *selectionModel,
                                             const QIcon &icon, const QString &text,
                                             QObject *parent)
    : ValueAction(selectionModel, icon, text, parent)
{
    listen();
}

// Shared by the three constructors. The invalid index stands for "no row", and the virtual call
// resolves to this class's isApplicable even during construction.
void MemoryDebuggingAction::listen()
{
    if (KIVConfig *config = KIVConfig::getInstance())
        // The store takes its listeners in Qt's string form only.
        config->addConfigListener(QStringLiteral("memdebug temp"), this, SLOT(onOptionChanged()));
    // Disabled until the next selection change.
    setEnabled(isApplicable(QModelIndex()));
}

bool MemoryDebuggingAction::isApplicable(const QModelIndex &index) const
{
    const KIVConfig *config = KIVConfig::getInstance();
    // The null check on the store must precede the call on it; without a store the entry stays
    // disabled.
    return ValueAction::isApplicable(index) && config && config->isMemoryDebuggingActive();
}

void MemoryDebuggingAction::onOptionChanged()
{
    // The option can change while the selection stays put, so the current row is tested again
    // here. Without a selection model the test runs on an invalid index.
    setEnabled(isApplicable(selectionModel() ? selectionModel()->currentIndex() : QModelIndex()));
}

ViewArrayAction::ViewArrayAction(VariableModel *model, QItemSelectionModel *selectionModel,
                                 const QString &text, QObject *parent)
    : ValueAction(selectionModel, text, parent)
{
    if (model)
        connect(model, &VariableModel::modelRefreshed, this, &ViewArrayAction::modelRefreshed);
    onSelectionChanged();
}

bool ViewArrayAction::isApplicable(const QModelIndex &index) const
{
    // An invalid index has no model, so the cast gives null and the language test is never
    // reached. An index of another model type is turned down in the same way.
    const auto *model = qobject_cast<const VariableModel *>(index.model());
    return ValueAction::isApplicable(index) && model
        && model->variableItem(index).actualLanguage() != LanguagePython;
}

void ViewArrayAction::modelRefreshed()
{
    // A refresh can change a row's language without moving the selection, which would leave the
    // entry in its old state.
    onSelectionChanged();
}

// The peer is kept as a plain pointer, while the UI, controller and view are guarded. It must
// therefore stay alive for as long as createActions may be called.
KIVVariableContextMenu::KIVVariableContextMenu(VariableContextMenu *peer, KIVVariableUi *ui,
                                               KIVVariableController *controller,
                                               VariableView *view, QObject *parent)
    : QObject(parent)
    , mPeer(peer)
    , mUi(ui)
    , mController(controller)
    , mView(view)
{
}

// The new peer is given the same parent as this menu, not the menu itself. A null controller is
// accepted and passed on as a null peer controller.
KIVVariableContextMenu::KIVVariableContextMenu(KIVVariableUi *ui, KIVVariableController *controller,
                                               VariableView *view, QObject *parent)
    : KIVVariableContextMenu(
        new VariableContextMenu(ui, controller ? controller->peer() : nullptr, view, parent), ui,
        controller, view, parent)
{
}

KIVVariableUi *KIVVariableContextMenu::ui() const
{
    return mUi.data();
}

KIVVariableController *KIVVariableContextMenu::controller() const
{
    return mController.data();
}

ConfigAction *KIVVariableContextMenu::getSortAction() const
{
    return mSortAction.data();
}

Actions KIVVariableContextMenu::createActions()
{
    Actions actions = mPeer ? mPeer->createActions() : Actions();
    VariableView *pane = mView.data();
    // Without a view there is nothing to own new actions, so only the peer's entries are returned
    // and the sort action stays as it was.
    if (!pane)
        return actions;
    // The entries are built on the selection model the view has at this moment, so the view should
    // have its final model before this call.
    QItemSelectionModel *selection = pane->selectionModel();

    // Prepending reverses the order: the separator goes in first and the watchpoint entry then
    // lands above it, so the menu reads watchpoint, separator, peer's entries.
    actions.prependAction(QStringLiteral("Separator"), separator(pane));
    auto *watch = new ModelAction(selection, tr("Add &Watchpoint"), pane);
    // The view owns the action but this menu receives its signal. If the menu is destroyed first,
    // Qt drops the connection and the entry remains without effect.
    connect(watch, &ModelAction::triggered, this, &KIVVariableContextMenu::addWatchpoint);
    actions.prependAction(QStringLiteral("AddWatchpoint"), watch);

    auto *array = new ViewArrayAction(pane->model(), selection, tr("View A&rray"), pane);
    connect(array, &ModelAction::triggered, this, &KIVVariableContextMenu::viewArray);
    actions.addAction(QStringLiteral("ViewArray"), array);

    auto *processes
        = new CompareAcrossProcessesAction(selection, tr("Compare Across &Processes"), pane);
    connect(processes, &ModelAction::triggered, this,
            &KIVVariableContextMenu::compareAcrossProcesses);
    actions.addAction(QStringLiteral("CompareAcrossProcesses"), processes);

    // A plain ModelAction, so unlike the process comparison it does not depend on the group or on
    // the number of processes.
    auto *threads = new ModelAction(selection, tr("Compare Across &Threads"), pane);
    connect(threads, &ModelAction::triggered, this, &KIVVariableContextMenu::compareAcrossThreads);
    actions.addAction(QStringLiteral("CompareAcrossThreads"), threads);

    auto *pointer = new MemoryDebuggingAction(selection, tr("View Pointer &Details"), pane);
    connect(pointer, &ModelAction::triggered, this, &KIVVariableContextMenu::viewPointerDetails);
    actions.addAction(QStringLiteral("ViewPointerDetails"), pointer);

    auto *find = new ModelAction(selection, tr("&Find Variable in Files"), pane);
    connect(find, &ModelAction::triggered, this, &KIVVariableContextMenu::findVariableInFiles);
    actions.addAction(QStringLiteral("FindVariableInFiles"), find);

    actions.addAction(QStringLiteral("Separator"), separator(pane));
    // Not connected to this menu: the entry reads and writes the setting through the two KIVConfig
    // members, and KIVVariableController listens to the same key and passes the value to the
    // model. Each call replaces the pointer, so getSortAction gives the latest entry.
    mSortAction = new ConfigAction(
        tr("Sort &Members Alphabetically"), QStringLiteral("sort members alphabetically"),
        &KIVConfig::getSortMembersAlphabetically, &KIVConfig::setSortMembersAlphabetically, pane);
    actions.addAction(QStringLiteral("SortMembersAlphabetically"), mSortAction);
    return actions;
}

void KIVVariableContextMenu::addActionsTo(VariableView *view, const Actions &actions)
{
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    const QList<QAction *> list = actions.actions();
    for (QAction *action : list)
        view->addAction(action);
}

void KIVVariableContextMenu::installOn(VariableView *view, KIVVariableContextMenu *menu)
{
    // This must come first, since createActions is what fills the pointer that getSortAction
    // returns.
    addActionsTo(view, menu->createActions());
    view->connectHeaderToSortAction(menu->getSortAction());
}

QString KIVVariableContextMenu::expressionAt(const QModelIndex &index, int options) const
{
    VariableController *peer = mController ? mController->peer() : nullptr;
    VariableModel *model = peer ? peer->model() : nullptr;
    // The index may come from another model or outlive a change of peer, so it is used only if it
    // belongs to the peer's present model. Callers test for a null string, not an empty one, so an
    // empty but non-null expression would still be handed on.
    if (!model || !index.isValid() || index.model() != model)
        return QString();
    return model->variableItem(index).expression(VariableItem::ExpressionOptions(options));
}

void KIVVariableContextMenu::addWatchpoint(const QModelIndex &index)
{
    if (const QString expression = expressionAt(index, WithoutViewMode);
        mUi && !expression.isNull())
        mUi->addWatchpoint(expression);
}

// The index goes along with the expression because the UI looks at the row's language override and
// shows a warning instead of the array when one is set.
void KIVVariableContextMenu::viewArray(const QModelIndex &index)
{
    if (const QString expression = expressionAt(index, ForArrays); mUi && !expression.isNull())
        mUi->viewArray(index, expression);
}

void KIVVariableContextMenu::compareAcrossProcesses(const QModelIndex &index)
{
    if (const QString expression = expressionAt(index, WithoutViewMode);
        mUi && !expression.isNull())
        mUi->compareAcrossProcesses(expression);
}

void KIVVariableContextMenu::compareAcrossThreads(const QModelIndex &index)
{
    if (const QString expression = expressionAt(index, WithoutViewMode);
        mUi && !expression.isNull())
        mUi->compareAcrossThreads(expression);
}

// The UI may first ask to pause the current process, so this call can block in a modal dialog.
void KIVVariableContextMenu::viewPointerDetails(const QModelIndex &index)
{
    if (const QString expression = expressionAt(index, WithoutViewMode);
        mUi && !expression.isNull())
        mUi->viewPointerDetails(expression);
}

void KIVVariableContextMenu::findVariableInFiles(const QModelIndex &index)
{
    if (const QString expression = expressionAt(index, WithoutViewMode);
        mUi && !expression.isNull())
        mUi->findVariableInFiles(expression);
}
