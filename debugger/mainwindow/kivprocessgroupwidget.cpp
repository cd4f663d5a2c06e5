// The process groups panel: its rows, their colours and states, and the
// session groups kept in step with them.
#include "kivprocessgroupwidget.h"

#include "common/config/nomenclature.h"
#include "common/mainwindow/groupcolours.h"
#include "common/plist/plistrow.h"
#include "common/utils/singleton.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>

// The next palette index and the next number for a generated name. reset() puts only the palette
// index back to 1, so numbers in "User Defined n" names go on counting up after a reset.
int KIVProcessGroupWidget::groupColorCount = 1;
int KIVProcessGroupWidget::userGroupCount = 1;

namespace {
// The types of the panel's signals under the names they are declared with.
const int indexTypeId = qRegisterMetaType<ProcessIndex>("ProcessIndex");
const int groupTypeId = qRegisterMetaType<VProcessGroup *>("VProcessGroup*");

// Normal and highlight colours of the item states Paused, Playing, Finished.
const QColor stateColours[3][2] = {
        {QColor(240, 180, 180), QColor(255, 225, 225)},
        {QColor(160, 255, 160), QColor(190, 255, 190)},
        {QColor(160, 160, 160), QColor(215, 215, 215)},
};
} // namespace

KIVProcessGroupWidget::KIVProcessGroupWidget(QWidget *parent, const char *name)
    : PListView(parent, name)
    , Saveable(QStringLiteral("Groups"), Saveable::LoadEarly, true)
{
    // The types are registered when these two constants are initialised; naming them here only
    // marks them as used.
    Q_UNUSED(indexTypeId);
    Q_UNUSED(groupTypeId);
    setWindowTitle(tr("Process Groups"));
    setItemText(tr("process"), tr("processes"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    // The state numbers 0, 1 and 2 are shared by stateColours, getStateName and the slots that set
    // process states, so all of them have to change together.
    setNumItemStates(3);
    for (int state = 0; state < 3; ++state)
        setItemStateColor(state, stateColours[state][0], stateColours[state][1]);
    setUsingStates(true);

    // These connections carry row changes through to the session: making a row leads to
    // addedGroup, which makes the VProcessGroup, and changes of members reach it the same way.
    // Code that adds rows or ranks therefore doesn't touch the session group itself.
    connect(this, &PListView::rowAdded, this, &KIVProcessGroupWidget::addedGroup);
    connect(this, &PListView::rowRemoved, this, &KIVProcessGroupWidget::removedGroup);
    connect(this, &PListView::rowRenamed, this, &KIVProcessGroupWidget::renamedGroup);
    connect(this, &PListView::itemAdded, this, &KIVProcessGroupWidget::addedProcess);
    connect(this, &PListView::itemRemoved, this, &KIVProcessGroupWidget::removedProcess);
    connect(this, &PListView::itemsAdded, this, &KIVProcessGroupWidget::addedProcesses);
    connect(this, &PListView::itemsRemoved, this, &KIVProcessGroupWidget::removedProcesses);
    connect(this, &PListView::singleSelection, this, &KIVProcessGroupWidget::singleItemSelected);

    mComplementMenu = new QMenu(this);
    connect(mComplementMenu, &QMenu::triggered, this, &KIVProcessGroupWidget::menuAddComplement);
    mStateMenu = new QMenu(tr("Create group from:"), this);
    for (int state = 0; state < 3; ++state)
        mStateMenu->addAction(new QAction(getStateName(state), mStateMenu));
    connect(mStateMenu, &QMenu::triggered, this, &KIVProcessGroupWidget::menuCreateWithState);

    connect(Singleton<Nomenclature>::instance(), &Nomenclature::changed, this,
            &KIVProcessGroupWidget::nomenclatureChanged);
    // Called once by hand, because the signal only reports later changes; it replaces the plain
    // title and item texts set above.
    nomenclatureChanged();
}

void KIVProcessGroupWidget::nomenclatureChanged()
{
    setWindowTitle(Nomenclature::processGroup(true, true, true));
    setItemText(Nomenclature::process(false, false, false, true),
                Nomenclature::process(false, true, false, true));
}

// ---- Naming ----

QString KIVProcessGroupWidget::getNewGroupName()
{
    // The counter moves on even when a candidate is taken, so no number is tried twice. With the
    // counter at 3 and "User Defined 3" in use, the result is "User Defined 4" and the counter is
    // left at 5.
    QString candidate;
    do {
        candidate = tr("User Defined %1").arg(userGroupCount);
        ++userGroupCount;
    } while (!isNameUnique(candidate));
    return candidate;
}

QString KIVProcessGroupWidget::getNewGroupName(const QString &name)
{
    if (name.isEmpty())
        return getNewGroupName();
    if (isNameUnique(name))
        return name;
    // With rows "A" and "A (2)" present, asking for "A" gives "A (3)". The loop ends because there
    // are only finitely many rows.
    for (int k = 2;; ++k) {
        const QString candidate = tr("%1 (%2)").arg(name).arg(k);
        if (isNameUnique(candidate))
            return candidate;
    }
}

// ---- Rows ----

void KIVProcessGroupWidget::doUpdate()
{
    refresh();
}

void KIVProcessGroupWidget::reset()
{
    // A load under way is given up before the rows it works on are cleared. The reset count goes
    // up so that an addGroup still waiting for addRow to return can tell that its row is gone.
    abandonLoad();
    ++mResets;
    groupColorCount = 1;
    doUpdate();
    clearRows();
}

void KIVProcessGroupWidget::addGroup(const QString &name, bool readOnly, bool autoAdded)
{
    // The session group takes the same palette index from addedGroup.
    const int index = groupColorCount;
    // addRow runs addedGroup, whose signals can reach reset() before addRow returns. If the count
    // was 4 before and is 5 after, the returned row must not be touched.
    const int resets = mResets;
    PListRow *row = addRow(name, readOnly, autoAdded);
    // A listener of the new group may have reset the panel: the row is gone.
    if (mResets != resets)
        return;
    row->setRowColor(getKIVColor(index));
    row->setRowColorHL(getKIVSuperColor(index));
    row->setRowColorFaded(getKIVFadedColor(index));
    // Advanced only now, since addedGroup reads the same counter during addRow. Raised any
    // earlier, with index 5 the row would get colour 5 and its session group colour 6.
    ++groupColorCount;
}

void KIVProcessGroupWidget::addGroup(const QString &name, const ProcessRankSet &ranks,
                                     bool autoAdded)
{
    // The free name is settled once and used for both calls. addProcesses finds the row by name,
    // so passing the original name there could put the ranks into an older row.
    const QString unique = getNewGroupName(name);
    addGroup(unique, false, autoAdded);
    addProcesses(unique, ranks);
}

void KIVProcessGroupWidget::addGroupAndSetCurrent(const QString &name, const ProcessRankSet &ranks)
{
    addGroup(name, ranks, false);
    updateSelectionNew(getRow(name), ranks);
}

void KIVProcessGroupWidget::addOrReplaceGroup(const QString &name, const ProcessRankSet &ranks,
                                              bool autoAdded)
{
    if (PListRow *row = getRow(name))
        updateItemsReplace(row, ranks);
    else
        addGroup(name, ranks, autoAdded);
}

void KIVProcessGroupWidget::addGroups(const QStringList &groups)
{
    // The hold lasts until the function returns, so the rows are laid out once, after the
    // listeners of processAdded have run. mUpdating keeps the nested addProcesses calls quiet:
    // three texts give three new groups but one processAdded.
    LayoutHold hold(this);
    mUpdating = true;
    for (const QString &text : groups) {
        CompactSet<int> ranks;
        ranks.fromString(text);
        // Ranks the session doesn't have are dropped. A text that names none of the session's
        // ranks still adds a row, with no members.
        addGroup(getNewGroupName(), ranks.intersected(VProcess::getAllRanks()));
    }
    mUpdating = false;
    emit processAdded();
}

void KIVProcessGroupWidget::addGroups(const QList<CPCVariableData> &groups)
{
    LayoutHold hold(this);
    mUpdating = true;
    for (const CPCVariableData &group : groups)
        addGroup(group.value, group.processSet);
    mUpdating = false;
    emit processAdded();
}

void KIVProcessGroupWidget::addProcess(const QString &name, int index)
{
    // Rows hold ranks while callers give a position in the process table, so the position is
    // translated first.
    if (const VProcess *process = VProcess::at(index))
        updateItemAdd(name, process->getRank());
}

void KIVProcessGroupWidget::removeProcess(const QString &name, int index)
{
    if (const VProcess *process = VProcess::at(index))
        updateItemRemove(name, process->getRank());
}

void KIVProcessGroupWidget::addProcesses(const QString &name, const ProcessRankSet &ranks)
{
    // The former value tells whether an outer change is running. Inside addGroups or makeGroup it
    // is already true, so it stays true and the signal is left to the outer call; otherwise
    // processAdded is sent here, once for the whole set.
    const bool wasUpdating = std::exchange(mUpdating, true);
    updateItemsAdd(name, ranks);
    mUpdating = wasUpdating;
    if (!wasUpdating)
        emit processAdded();
}

void KIVProcessGroupWidget::makeGroup(const QString &name, const ProcessRankSet &ranks)
{
    mUpdating = true;
    // The two bools pick the overload that takes the name as given and makes an empty row. The
    // calls that follow find the row by that same name, so it has to be free beforehand.
    addGroup(name, false, false);
    addProcesses(name, ranks);
    setSizes(false);
    mUpdating = false;
    selectNewRow(name);
    // Sent last, so that listeners find the new row filled, laid out and selected.
    emit processAdded();
}

void KIVProcessGroupWidget::applyGroupColour(const QString &name, const QColor &color)
{
    // Group and row are looked up separately, so a missing one doesn't keep the other from taking
    // the colour. The highlight and faded shades are derived from the given colour.
    if (VProcessGroup *group = sessionGroup(name))
        group->setColor(color);
    if (PListRow *row = getRow(name)) {
        row->setRowColor(color);
        row->setRowColorHL(getKIVSuperColor(color));
        row->setRowColorFaded(getKIVFadedColor(color));
        row->update();
    }
}

// Changes of many rows ask for the same group again and again.
VProcessGroup *KIVProcessGroupWidget::sessionGroup(const QString &name)
{
    // The name is compared each time because the kept group may have been renamed, and the
    // QPointer turns null when the group is deleted. A name that isn't found leaves null behind,
    // so the next call searches again.
    if (!mLastGroup || mLastGroup->getName() != name)
        mLastGroup = VProcessGroup::getGroup(name);
    return mLastGroup;
}

// ---- States and selection ----

void KIVProcessGroupWidget::setProcessState(int index, int state)
{
    if (const VProcess *process = VProcess::at(index)) {
        setItemState(process->getRank(), state);
        // Each call refreshes the view, so for many processes the slots that take a rank set are
        // cheaper: they refresh once for the whole set.
        doUpdate();
    }
}

void KIVProcessGroupWidget::processStopped(int index)
{
    setProcessState(index, 0);
}

void KIVProcessGroupWidget::processPlayed(int index)
{
    setProcessState(index, 1);
}

void KIVProcessGroupWidget::processFinished(int index)
{
    setProcessState(index, 2);
}

void KIVProcessGroupWidget::processesStopped(const ProcessRankSet &ranks)
{
    setItemsState(ranks, 0);
    doUpdate();
}

void KIVProcessGroupWidget::processesPlayed(const ProcessRankSet &ranks)
{
    setItemsState(ranks, 1);
    doUpdate();
}

void KIVProcessGroupWidget::processesFinished(const ProcessRankSet &ranks)
{
    setItemsState(ranks, 2);
    doUpdate();
}

void KIVProcessGroupWidget::setHighlight(const QString &name)
{
    updateSelectRow(getRow(name));
}

void KIVProcessGroupWidget::select(const QString &name, int index)
{
    const VProcess *process = VProcess::at(index);
    if (!process)
        return;
    // The former value is put back afterwards rather than false, so a caller that already holds
    // the signals back keeps them held.
    const bool held = std::exchange(suppressSelectionSignals, true);
    updateSelectionNew(getRow(name), process->getRank());
    suppressSelectionSignals = held;
}

void KIVProcessGroupWidget::selectNewRow(const QString &name)
{
    PListRow *row = getRow(name);
    if (!row)
        return;
    row->setFocus(Qt::OtherFocusReason);
    // An empty row has no first item to select, so its selection is cleared instead.
    if (row->isEmpty())
        row->selectionClear();
    else
        row->selectionNew(row->getFirstItem());
    selectRow(row);
    row->update();
    selectionChanged();
}

void KIVProcessGroupWidget::setMinimalView(bool on)
{
    // The four settings belong together, but isMinimalView reads back only this one.
    onlyShowSelectedRow(on);
    setDragAndDropEnabled(!on);
    setMultipleSelectEnabled(!on);
    setFadedMode(on);
}

bool KIVProcessGroupWidget::isMinimalView() const
{
    return isOnlyShowSelectedRow();
}

void KIVProcessGroupWidget::setRanksChanged(bool changed, const QString &expression)
{
    // When changed is false the last expression is kept, so manualRanksExpression() still returns
    // it.
    mRanksChanged = changed;
    if (changed)
        mManualRanksExpression = expression;
}

void KIVProcessGroupWidget::doubleClick(PListRow *row)
{
    editName(row);
}

// ---- Texts ----

int KIVProcessGroupWidget::getItemByName(const QString &text) const
{
    bool ok = false;
    // The base is fixed at 10, so "010" is rank 10 and "0x10" isn't a number and gives -1.
    const int rank = text.toInt(&ok, 10);
    return ok ? rank : -1;
}

QString KIVProcessGroupWidget::getStateName(int state)
{
    switch (state) {
    case 0:
        return tr("Paused");
    case 1:
        return tr("Playing");
    case 2:
        return tr("Finished");
    }
    return tr("Unknown");
}

QString KIVProcessGroupWidget::getExtraInfoText(int rank) const
{
    const VProcess *process = VProcess::getVProcessByRank(rank);
    if (!process)
        return QString();
    QString extra = process->getMainThreadExtraText();
    // Only a null text picks the short form; one that is empty but not null goes on to the long
    // form.
    if (extra.isNull())
        return tr("(on %1, pid %2)").arg(process->getHostname()).arg(process->getTargetPid());
    // The text ends up in the middle of a phrase, so a leading capital is lowered: "Stopped"
    // becomes "stopped". A single character is left as it is. Beyond ASCII the Unicode category
    // decides.
    if (extra.size() >= 2) {
        const QChar first = extra.at(0);
        const bool upper = (first >= QLatin1Char('A') && first <= QLatin1Char('Z'))
                || (first.unicode() > 0x7f && first.category() == QChar::Letter_Uppercase);
        if (upper)
            extra[0] = first.toLower();
    }
    // The arg overload with several strings fills all places in one pass, so a "%1" inside the
    // host name or the thread text isn't replaced in turn.
    return tr("(on %1, %2 %3, main thread %4)")
            .arg(process->getHostname(), tr("pid"), QString::number(process->getTargetPid()),
                 extra);
}

// ---- Layout ----

KIVProcessGroupWidget::LayoutHold::LayoutHold(KIVProcessGroupWidget *panel)
    : mPanel(panel)
{
    ++mPanel->mLayoutHolds;
}

KIVProcessGroupWidget::LayoutHold::~LayoutHold()
{
    if (mPanel)
        mPanel->releaseLayoutHold();
}

void KIVProcessGroupWidget::releaseLayoutHold()
{
    // With two nested holds the inner release takes the count from 2 to 1 and returns; the outer
    // one reaches 0 and lays out, if a layout was asked for meanwhile.
    if (--mLayoutHolds > 0 || !mLayoutDue)
        return;
    // Both flags are cleared before the layout runs, so requests made under a later hold start
    // afresh.
    mLayoutDue = false;
    setSizes(std::exchange(mRepaintDue, false));
}

// Every row added or removed lays out all rows; a change of many rows lays
// them out once at its end.
void KIVProcessGroupWidget::setSizes(bool refresh)
{
    if (mLayoutHolds > 0) {
        mLayoutDue = true;
        // One request to repaint is enough: calls with false, true and false during a hold end as
        // a single setSizes(true).
        mRepaintDue = mRepaintDue || refresh;
        return;
    }
    PListView::setSizes(refresh);
    const int height = maximumSizeHint().height();
    if (height == lastMaximumHeight)
        return;
    lastMaximumHeight = height;
    // Listeners run once the change that moved the height has finished.
    QTimer::singleShot(0, this, [this] { emit sizesChanged(); });
}

// ---- Keeping the session's groups in step ----

void KIVProcessGroupWidget::addedGroup(const QString &name)
{
    // The session's group list owns the group.
    auto *group = new VProcessGroup(name, getKIVColor(groupColorCount));
    // Kept at hand because the ranks of a new group usually follow at once, and sessionGroup then
    // needs no search.
    mLastGroup = group;
    emit groupAdded();
    emit groupAdded(group);
}

void KIVProcessGroupWidget::removedGroup(const QString &name)
{
    // The selection moves to the first row before the group is deleted, so listeners of
    // processSelected run while the group still exists.
    if (PListRow *first = getRow(0)) {
        updateSelectionNew(first, 0);
        emit processSelected(first->getName(), 0);
    }
    delete sessionGroup(name);
    emit groupDeleted();
}

void KIVProcessGroupWidget::renamedGroup(const QString &oldName, const QString &newName)
{
    if (VProcessGroup *group = VProcessGroup::getGroup(oldName))
        group->setName(newName);
    emit groupRenamed();
}

void KIVProcessGroupWidget::addedProcess(const QString &name, int rank)
{
    addedProcesses(name, CompactSet<int>(rank));
}

void KIVProcessGroupWidget::addedProcesses(const QString &name, const ProcessSet &ranks)
{
    if (VProcessGroup *group = sessionGroup(name))
        group->addProcesses(ranks);
    // mUpdating holds back the signal only; the session group takes the ranks in either case.
    // Removals don't look at the flag and send processRemoved each time.
    if (!mUpdating)
        emit processAdded();
}

void KIVProcessGroupWidget::removedProcess(const QString &name, int rank)
{
    removedProcesses(name, CompactSet<int>(rank));
}

void KIVProcessGroupWidget::removedProcesses(const QString &name, const ProcessSet &ranks)
{
    if (VProcessGroup *group = sessionGroup(name))
        group->removeProcesses(ranks);
    emit processRemoved();
}

void KIVProcessGroupWidget::singleItemSelected(const QString &name, int rank)
{
    // The view reports a rank while processSelected carries a table position. A rank without a
    // process announces nothing.
    if (const VProcess *process = VProcess::getVProcessByRank(rank))
        emit processSelected(name, process->getIndex());
}

void KIVProcessGroupWidget::contextMenuEvent(QContextMenuEvent *event)
{
    // A null row and -1 stand for a menu opened on no particular row or process.
    displayMenu(nullptr, -1, event->globalPos());
    event->accept();
}
