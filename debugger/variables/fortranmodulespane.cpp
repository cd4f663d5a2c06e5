/*
 * Lists the Fortran modules of the debugged program in a tree and fetches each module's contents
 * and values on demand. A request carries an action object; its answer enters through the action's
 * execute, passes the pane's receive methods and reaches the tree directly or by way of installed
 * receivers. Values travel separately: names are collected from the expanded modules top to
 * bottom, and the returned record is dealt out in the same direction. Lists asked for before a
 * rescan are recognised by their generation and dropped. A snapshot waits in a nested event loop,
 * so the tree can change under it.
 */
#include "fortranmodulespane.h"

#include "common/protocol/vnoderecords.h"
#include "debugger/responses/moduleinforesponse.h"
#include "debugger/responses/modulesresponse.h"
#include "debugger/session/morphable.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/variables/fortranmoduleitems.h"

#include <QEventLoop>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPixmapCache>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

// The answer to "get modules", under the generation it was asked in.
class ModulesAction : public Action
{
public:
    // Owned by the pane as well, so that one the session never took (no
    // session runs) goes with it; the session deletes those it answered.
    explicit ModulesAction(FortranModulesPane *pane)
        : Action(pane)
        , mPane(pane)
        , mGeneration(pane->getCurrentGeneration())
    {
    }

    // A response of another type, or one with support level 0, never reaches setModules, so a
    // rescan entry that rescanModules disabled stays disabled.
    void execute(Command *command, Response *response) override
    {
        Action::execute(command, response);
        const auto *modules = dynamic_cast<const ModulesResponse *>(response);
        if (mPane && modules && modules->getSupportLevel() != 0)
            mPane->receiveModules(modules->getModuleList(), mGeneration);
    }

private:
    QPointer<FortranModulesPane> mPane;
    unsigned int mGeneration;
};

// The answer to "get module info" for one module item.
class ModuleInfoAction : public Action
{
public:
    ModuleInfoAction(FortranModulesPane *pane, const QString &module, unsigned int generation)
        : Action(pane)
        , mPane(pane)
        , mModule(module)
        , mGeneration(generation)
    {
    }

    void execute(Command *command, Response *response) override
    {
        Action::execute(command, response);
        if (const auto *info = dynamic_cast<const ModuleInfoResponse *>(response); info && mPane)
            mPane->receiveModuleEntries(mModule, info->getProcList(), info->getVarList(),
                                        mGeneration);
    }

private:
    QPointer<FortranModulesPane> mPane;
    // Kept as a name and not as an item pointer, since the tree may be cleared before the answer
    // comes; addModuleEntries looks the item up again.
    QString mModule;
    unsigned int mGeneration;
};

namespace {

const QString iconKey = QStringLiteral("fortranmodulespane::mod_icon");

// A module: a framed "M".
const char *const moduleIconXpm[] = {
    "16 16 3 1",
    "  c None",
    ". c #1F4E8C",
    "+ c #DCE8F7",
    "                ",
    " .............. ",
    " .++++++++++++. ",
    " .++++++++++++. ",
    " .+..++++++..+. ",
    " .+...++++...+. ",
    " .+....++....+. ",
    " .+..+....+..+. ",
    " .+..++..++..+. ",
    " .+..++++++..+. ",
    " .+..++++++..+. ",
    " .+..++++++..+. ",
    " .++++++++++++. ",
    " .++++++++++++. ",
    " .............. ",
    "                ",
};

// The values of the module variables; it never makes the pane busy.
class FortranModuleEvaluateAction : public ActorAction
{
public:
    explicit FortranModuleEvaluateAction(FortranModulesPane *pane)
        : ActorAction(pane, true)
        , mPane(pane)
    {
    }

    void execute(Command *command, Response *response) override
    {
        ActorAction::execute(command, response);
        // Without a record the old values stay and updatedFortranModules is not emitted; a waiting
        // snapshot then ends through requestEnded or its timer.
        VNodeVariables *record = response ? response->toStruct() : nullptr;
        if (!record)
            return;
        if (mPane)
            mPane->setValue(record);
        // Freed even when the pane is gone. Nothing called from setValue may keep a pointer into
        // the record beyond this line.
        v_free_variables(record);
    }

private:
    QPointer<FortranModulesPane> mPane;
};

// The process model sends these two requests only to a ready process and
// leaves the action of one it did not send alone: such actions are not made.
bool canAsk(const VProcess *process)
{
    // A null process counts as one that cannot be asked, so callers can pass the result of
    // VProcess::getCurrent() without a test of their own.
    return process && process->isReady() && process->getVMaster();
}

} // namespace

bool RescanControl::isRescanAllowed() const
{
    // Looked up afresh at each call, because the process may start or stop between two openings of
    // the menu. No group or no current process means no rescan.
    VProcessGroup *group = VProcessGroup::getCurrent();
    VProcess *process = group ? group->getCurrentVProcess() : nullptr;
    return mRescanAllowed && process && !process->isRunning();
}

FortranModulesTree::FortranModulesTree(FortranModulesPane *pane)
    : QTreeWidget(pane)
    , RescanControl(false)
    , mPane(pane)
    , mContextMenu(new QMenu(this))
{
    setColumnCount(2);
    setHeaderLabels({tr("Name"), tr("Value")});
    header()->setSectionsClickable(false);
    header()->setSectionResizeMode(0, QHeaderView::Interactive);
    header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    setColumnWidth(0, 150);
    setIndentation(15);
    // Every row is one line of text. Without this the view finds a changed
    // row by adding up the heights of the rows above it, so that a value
    // answer for many variables takes time growing with the square of
    // their number.
    setUniformRowHeights(true);
    // Only under this policy does Qt emit customContextMenuRequested; with the default one the
    // connection below would stay silent.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            &FortranModulesTree::displayContextMenu);
    // The signal also follows setExpanded called from code, which getFortranModulesSmoketest
    // relies on to start the fetch.
    connect(this, &QTreeWidget::itemExpanded, this, &FortranModulesTree::onItemExpanded);
}

void FortranModulesTree::onItemExpanded(QTreeWidgetItem *item)
{
    // The root row can be expanded too; it is a plain item, fails the cast and fetches nothing.
    if (auto *module = dynamic_cast<FortranModule *>(item))
        module->lazyEvaluate();
}

void FortranModulesTree::displayContextMenu(const QPoint &point)
{
    // Remembered for the slots, which get no argument telling them the row. It is null for a click
    // on empty space; the casts then fail and only the rescan entry can be enabled.
    mContextItem = itemAt(point);
    mContextMenu->clear();
    const bool variable = dynamic_cast<FortranModuleVariable *>(mContextItem) != nullptr;
    mContextMenu->addAction(tr("Add to Evaluations"), this, &FortranModulesTree::addVarToEvaluate)
        ->setEnabled(variable);
    mContextMenu->addAction(tr("View &Array"), this, &FortranModulesTree::viewVarInMDA)
        ->setEnabled(variable);
    // In single process mode the entry is left out; otherwise it is shown, but greyed unless group
    // mode is on.
    if (!Morphable::isSingleProcessMode())
        mContextMenu
            ->addAction(tr("Compare Across &Processes"), this, &FortranModulesTree::viewVarInCPC)
            ->setEnabled(variable && Morphable::isGroupMode());
    mContextMenu->addAction(tr("Compare Across &Threads"), this, &FortranModulesTree::viewVarInCTC)
        ->setEnabled(variable);
    mContextMenu
        ->addAction(tr("Re-scan Fortran Modules"), mPane, &FortranModulesPane::rescanModules)
        ->setEnabled(isRescanAllowed());
    // A scroll area reports the point in viewport coordinates; mapping it through the tree itself
    // would misplace the menu by the height of the header.
    mContextMenu->exec(viewport()->mapToGlobal(point));
}

QString FortranModulesTree::contextEvalName() const
{
    const auto *variable = dynamic_cast<const FortranModuleVariable *>(mContextItem);
    return variable ? variable->getEvalName() : QString();
}

void FortranModulesTree::addVarToEvaluate()
{
    // The slots are public and can run without the menu, so the row is checked again here:
    // anything but a variable yields an empty name and no signal.
    if (const QString name = contextEvalName(); !name.isEmpty())
        emit addToEvaluate(name);
}

void FortranModulesTree::viewVarInMDA()
{
    if (const QString name = contextEvalName(); !name.isEmpty())
        emit viewInMDA(name);
}

void FortranModulesTree::viewVarInCPC()
{
    if (const QString name = contextEvalName(); !name.isEmpty())
        emit viewInCPC(name);
}

void FortranModulesTree::viewVarInCTC()
{
    if (const QString name = contextEvalName(); !name.isEmpty())
        emit viewInCTC(name);
}

FortranModulesPane::FortranModulesPane(QWidget *parent, KIVMainGUI *controller)
    : QWidget(parent)
    , mTree(new FortranModulesTree(this))
    , mTypeLabel(new QLabel(this))
    , mHost(controller)
{
    mTypeLabel->setWordWrap(true);
    // A type is code: "type(cell<2>)" is no markup.
    mTypeLabel->setTextFormat(Qt::PlainText);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mTree);
    layout->addWidget(mTypeLabel);
    setWindowTitle(tr("Fortran Modules"));
    hide();
    QPixmapCache::insert(iconKey, QPixmap(moduleIconXpm));
    // The tree's signals are passed on one to one, so that users of the pane need not know the
    // tree.
    connect(mTree, &FortranModulesTree::addToEvaluate, this, &FortranModulesPane::addToEvaluate);
    connect(mTree, &FortranModulesTree::viewInMDA, this, &FortranModulesPane::viewInMDA);
    connect(mTree, &FortranModulesTree::viewInCPC, this, &FortranModulesPane::viewInCPC);
    connect(mTree, &FortranModulesTree::viewInCTC, this, &FortranModulesPane::viewInCTC);
    // Both signals are needed: keyboard moves change the selection without a click, and a click on
    // the selected row changes no selection. A click on a new row raises both, so itemClicked runs
    // twice for it.
    connect(mTree, &QTreeWidget::itemClicked, this, &FortranModulesPane::itemClicked);
    connect(mTree, &QTreeWidget::itemSelectionChanged, this,
            &FortranModulesPane::triggerItemClicked);
}

void FortranModulesPane::setReceivers(ModulesReceiver modules, ModuleEntriesReceiver entries)
{
    mModulesReceiver = std::move(modules);
    mEntriesReceiver = std::move(entries);
}

void FortranModulesPane::receiveModules(const QStringList &modules, unsigned int generation)
{
    // A receiver gets the list unchecked and must pass the generation on unchanged, since the
    // comparison is made in setModules. The host pointer only serves as a yes or no here.
    if (mModulesReceiver)
        mModulesReceiver(modules, generation);
    else if (mHost)
        setModules(modules, generation);
}

void FortranModulesPane::receiveModuleEntries(const QString &module, const QStringList &procedures,
                                              const QStringList &variables, unsigned int generation)
{
    if (mEntriesReceiver)
        mEntriesReceiver(module, procedures, variables, generation);
    else if (mHost)
        addModuleEntries(module, procedures, variables, generation);
}

QPixmap FortranModulesPane::moduleIcon()
{
    QPixmap icon;
    if (!QPixmapCache::find(iconKey, &icon)) {
        icon = QPixmap(moduleIconXpm);
        QPixmapCache::insert(iconKey, icon);
    }
    return icon;
}

void FortranModulesPane::trackRequest(Action *action)
{
    // Outside a snapshot nobody waits for the end of a request, so nothing is recorded.
    if (mSnapshotWaits.isEmpty())
        return;
    mWaitedRequests.insert(action);
    // Through a member: actions that go while the pane is being destroyed
    // then reach nothing.
    connect(action, &QObject::destroyed, &mRequestTracker,
            [this](QObject *gone) { requestEnded(gone); });
}

void FortranModulesPane::requestEnded(QObject *action)
{
    // The object is already being destroyed, so its address serves as a key and nothing more. A
    // follow-up request made while the first action still executes joins before the first leaves:
    // the set holds 1, 2, 1, then 0 requests, and only the last step ends the wait.
    if (!mWaitedRequests.remove(action) || !mWaitedRequests.isEmpty())
        return;
    for (QEventLoop *wait : qAsConst(mSnapshotWaits))
        wait->quit();
}

QString FortranModulesPane::typeText() const
{
    return mTypeLabel->text();
}

void FortranModulesPane::getModules(VProcess *process)
{
    if (canAsk(process))
        process->getModules(new ModulesAction(this));
}

void FortranModulesPane::rescanModules()
{
    // Raised before the request is made, because ModulesAction reads it in its constructor. With
    // an answer of generation 0 still under way, the rescan makes this 1; setModules then drops
    // the old list, as 0 differs from 1, and takes the new one.
    ++mGeneration;
    // Stays off until setModules accepts a list, so the menu cannot start a second rescan in the
    // meantime.
    mTree->enableRescan(false);
    clear();
    getModules(VProcess::getCurrent());
}

void FortranModulesPane::setModules(const QStringList &modules, unsigned int generation)
{
    if (generation != mGeneration)
        return;
    // Two calls of getModules without a rescan share one generation, so a second list can arrive
    // here and has to replace the first.
    if (mTree->topLevelItemCount() > 0)
        clear();
    auto *root = new QTreeWidgetItem(mTree, {tr("Fortran Modules")});
    root->setExpanded(true);
    root->setData(0, Qt::DecorationRole, moduleIcon());
    setType(QString());
    for (const QString &name : modules)
        addModule(root, name);
    // Sorted once, after the last insertion. This is the order in which updateValueWatcher and
    // setValue later walk the modules.
    root->sortChildren(0, Qt::AscendingOrder);
    mTree->enableRescan(true);
}

void FortranModulesPane::addModule(QTreeWidgetItem *parent, const QString &name)
{
    auto *module = new FortranModule(parent, this);
    module->setText(0, name);
    // Shows the expander even on a row without children; under the default policy such a row could
    // not be opened, and opening it is what starts the fetch.
    module->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    module->setExpanded(false);
}

void FortranModulesPane::addModuleEntries(const QString &module, const QStringList &procedures,
                                          const QStringList &variables, unsigned int generation)
{
    if (auto *item = dynamic_cast<FortranModule *>(findTreeChild(mTree, module)))
        item->addModuleEntries(procedures, variables, generation);
}

void FortranModulesPane::getModuleInfo(const QString &module, FortranModule *item)
{
    VProcess *process = VProcess::getCurrent();
    if (!canAsk(process) || !item)
        return;
    auto *action = new ModuleInfoAction(this, module, item->getCurrentGeneration());
    // Has to come before the request is sent: if the action were destroyed within that call, its
    // end would otherwise go unnoticed and a snapshot would wait for the full time limit.
    trackRequest(action);
    process->getModuleInfo(module, action);
}

void FortranModulesPane::processEvaluateList(const QStringList &names)
{
    VProcess *process = VProcess::getCurrent();
    // With no names nothing is sent, so updatedFortranModules does not follow either.
    if (names.isEmpty() || !process)
        return;
    auto *action = new FortranModuleEvaluateAction(this);
    trackRequest(action);
    process->evalExpressionList(names, action);
}

void FortranModulesPane::updateValueWatcher()
{
    // One list for all expanded modules, hence one request and one answer. Collapsed modules add
    // no names, which keeps the request to what can be seen.
    QStringList names;
    for (int top = 0; top < mTree->topLevelItemCount(); ++top) {
        QTreeWidgetItem *item = mTree->topLevelItem(top);
        for (int i = 0; i < item->childCount(); ++i) {
            auto *module = dynamic_cast<FortranModule *>(item->child(i));
            if (module && module->isExpanded())
                module->retrieveModuleVariables(names);
        }
    }
    processEvaluateList(names);
}

void FortranModulesPane::setValue(VNodeVariables *record)
{
    // The position in the record, handed from module to module; the walk over the modules ends
    // when it reaches variableCount.
    int index = 0;
    {
        // Only the value texts change, and every row has the same height:
        // the view needs no word per row, which for a large answer would
        // cost it more than the distribution itself. One repaint follows.
        const QSignalBlocker quiet(mTree->model());
        // A null record changes no row, yet the repaint and the signal below still happen.
        for (int top = 0; record && top < mTree->topLevelItemCount(); ++top) {
            QTreeWidgetItem *item = mTree->topLevelItem(top);
            for (int i = 0; i < item->childCount() && index < record->variableCount; ++i) {
                if (auto *module = dynamic_cast<FortranModule *>(item->child(i)))
                    module->setValue(record, index);
            }
        }
    }
    // The view heard nothing of the new texts while the model was blocked, so without this the old
    // values would stay on screen until something else caused a repaint.
    mTree->viewport()->update();
    emit updatedFortranModules();
}

QString FortranModulesPane::getFortranModulesSmoketest(const QString &module)
{
    auto *item = dynamic_cast<FortranModule *>(findTreeChild(mTree, module));
    if (!item)
        return QString();
    // A module that is already open is read as it stands, without waiting for values still under
    // way.
    if (!item->isExpanded()) {
        QEventLoop wait;
        connect(this, &FortranModulesPane::updatedFortranModules, &wait, &QEventLoop::quit);
        QTimer bound;
        bound.setSingleShot(true);
        connect(&bound, &QTimer::timeout, &wait, &QEventLoop::quit);
        connect(this, &QObject::destroyed, &wait, &QEventLoop::quit);
        // The pane can be deleted while the nested loop runs; this tells so afterwards, before a
        // member is touched.
        QPointer<FortranModulesPane> self(this);
        // Must precede the expansion: trackRequest ignores requests while this list is empty, and
        // the wait below would then be skipped.
        mSnapshotWaits.append(&wait);
        item->setExpanded(true);
        // Without a request on its way (contents fetched before, no ready
        // process) no update follows the expansion.
        if (!mWaitedRequests.isEmpty()) {
            bound.start(SnapshotWaitMs);
            wait.exec();
            if (!self)
                return QString();
        }
        // The loop is a local object, so its pointer must leave the list before the method
        // returns; requestEnded and clear call quit on whatever is listed.
        mSnapshotWaits.removeOne(&wait);
        // Overlapping snapshots share the set, so only the last one empties it. Actions that end
        // later are no longer found there and are ignored.
        if (mSnapshotWaits.isEmpty())
            mWaitedRequests.clear();
        // The wait may have cleared or rebuilt the tree.
        item = dynamic_cast<FortranModule *>(findTreeChild(mTree, module));
        if (!item)
            return QString();
    }
    QJsonObject variables;
    const QTreeWidgetItem *variableRows = item->getVariables();
    // Values are stored as texts, so a variable n showing 3 becomes "n": "3". If a name occurs
    // twice the later row wins, as insert replaces the value.
    for (int i = 0; i < variableRows->childCount(); ++i)
        variables.insert(variableRows->child(i)->text(0), variableRows->child(i)->text(1));
    QJsonArray procedures;
    const QTreeWidgetItem *procedureRows = item->getProcedures();
    for (int i = 0; i < procedureRows->childCount(); ++i)
        procedures.append(procedureRows->child(i)->text(0));
    QJsonObject snapshot;
    snapshot.insert(QStringLiteral("variables"), variables);
    snapshot.insert(QStringLiteral("procedures"), procedures);
    return QString::fromUtf8(QJsonDocument(snapshot).toJson(QJsonDocument::Indented));
}

void FortranModulesPane::setType(QString type)
{
    // A procedure or variable whose type is empty therefore reads the same as no selection.
    if (type.isEmpty())
        type = tr("none selected");
    mTypeLabel->setText(tr("Type: %0").arg(type));
}

void FortranModulesPane::clear()
{
    // Deletes the items, so pointers to them must be looked up again afterwards. The generation is
    // left alone: after a bare clear, a list already asked for is still accepted.
    mTree->clear();
    // A snapshot waits for a module that is gone.
    for (QEventLoop *wait : qAsConst(mSnapshotWaits))
        wait->quit();
}

void FortranModulesPane::itemClicked(QTreeWidgetItem *item, int)
{
    if (const auto *procedure = dynamic_cast<const FortranModuleProcedure *>(item)) {
        setType(procedure->getType());
        // The file goes first, because the line signal names no file and relies on the right one
        // being shown.
        emit moduleFileClicked(procedure->getFullPath());
        emit moduleJumpToLine(procedure->getLineNum());
    } else if (const auto *variable = dynamic_cast<const FortranModuleVariable *>(item)) {
        setType(variable->getType());
    } else {
        setType(QString());
    }
}

void FortranModulesPane::triggerItemClicked()
{
    const QList<QTreeWidgetItem *> selected = mTree->selectedItems();
    // An emptied selection leaves the type label as it was.
    if (!selected.isEmpty())
        itemClicked(selected.first(), 0);
}
