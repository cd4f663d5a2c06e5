/*
 * Keeps the list of rows, the state of every item and the layout that all rows share. Rows send
 * user input as signals, which addRow connects to slots here; the slots change the rows, lay
 * everything out with setSizes and emit the view's own signals. Item states are held twice, as a
 * map from item to state and as one set per state, and both must change together. A name index
 * beside the row list finds the first row of a name and has to follow each insertion, removal and
 * rename.
 */
#include "common/plist/plistview.h"

#include "common/plist/plistrow.h"

#include <QFontMetrics>
#include <QMenu>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>
#include <utility>

namespace {
// One registration of the rank-set type under the name the signals use.
const int processSetTypeId = qRegisterMetaType<CompactSet<int>>("ProcessSet");

// A minus sign would count as a digit, so setSizes passes values from 0 up.
int decimalDigits(int n)
{
    return QString::number(n).size();
}

// A state change often covers a large share of the job's ranks, in many
// ranges: the set operations below walk both ordered range lists once and
// append, instead of one search (and, for a difference, a full copy) per
// range. Limited sets keep their own bookkeeping, so they take the set's
// own operations.
bool plain(const CompactSet<int> &set)
{
    return !set.isLimited();
}

// Ranges of a that b does not cover; each piece starts beyond the last, so
// every append is at the end.
CompactSet<int> difference(const CompactSet<int> &a, const CompactSet<int> &b)
{
    // Range ends are exclusive. Taking [2,4) and [8,12) from [0,10) appends [0,2), moves from to
    // 4, appends [4,8), moves from to 12 and stops, as 12 lies beyond the range.
    CompactSet<int> result;
    auto cut = b.begin();
    const auto cutEnd = b.end();
    for (const Range<int> range : a) {
        int from = range.first;
        // Ranges of b that end before this one can't matter to later ranges of a either, so cut
        // only moves forward.
        while (cut != cutEnd && (*cut).end <= from)
            ++cut;
        // A second iterator does the cutting because one range of b may reach into the next range
        // of a, where it has to be seen again.
        for (auto it = cut; it != cutEnd && (*it).first < range.end; ++it) {
            if ((*it).first > from)
                result.insertRange(Range<int>(from, (*it).first), true);
            from = std::max(from, (*it).end);
            if (from >= range.end)
                break;
        }
        if (from < range.end)
            result.insertRange(Range<int>(from, range.end), true);
    }
    return result;
}

// The union of two sets, touching ranges joined, built in ascending order.
CompactSet<int> unionOf(const CompactSet<int> &a, const CompactSet<int> &b)
{
    // Takes the range with the lower start from either set and holds it back in pending until a
    // gap follows. From [0,3) and [3,5),[8,9) it joins the first two to [0,5), and appends that
    // when 8 turns out to lie beyond 5.
    CompactSet<int> result;
    auto i = a.begin();
    auto j = b.begin();
    const auto iEnd = a.end();
    const auto jEnd = b.end();
    bool open = false;
    Range<int> pending(0, 0);
    while (i != iEnd || j != jEnd) {
        Range<int> next(0, 0);
        if (j == jEnd || (i != iEnd && (*i).first <= (*j).first)) {
            next = *i;
            ++i;
        } else {
            next = *j;
            ++j;
        }
        if (open && next.first <= pending.end) {
            pending.end = std::max(pending.end, next.end);
            continue;
        }
        if (open)
            result.insertRange(pending, true);
        pending = next;
        open = true;
    }
    // The last range has no successor to push it out. Two empty sets never open one, and the
    // result stays empty.
    if (open)
        result.insertRange(pending, true);
    return result;
}

// Whether the sets share a member, in one walk over both.
bool meet(const CompactSet<int> &a, const CompactSet<int> &b)
{
    // The range that ends first cannot meet anything later in the other set, so it is dropped.
    // Ends are exclusive: [0,3) and [3,5) touch but share no member.
    auto i = a.begin();
    auto j = b.begin();
    while (i != a.end() && j != b.end()) {
        if ((*i).end <= (*j).first)
            ++i;
        else if ((*j).end <= (*i).first)
            ++j;
        else
            return true;
    }
    return false;
}

// The ranges of items added to the set. Few ranges into a large set are
// merged in place, where the walk would copy the whole set.
void addTo(CompactSet<int> &set, const CompactSet<int> &items)
{
    // An empty set can take over the items as they are. Otherwise the walk is used from a quarter
    // of the set's range count on: with 100 ranges in the set, 25 new ones are walked and 24 are
    // united in place.
    if (set.isEmpty() && plain(set) && plain(items))
        set = items;
    else if (plain(set) && plain(items) && 4 * items.rangeCount() >= set.rangeCount())
        set = unionOf(set, items);
    else
        set.unite(items);
}

// The ranges of items taken out of the set, by the same measure.
void removeFrom(CompactSet<int> &set, const CompactSet<int> &items)
{
    if (!plain(set) || !plain(items)) {
        // Here and in the branches below, a set that shares nothing with the items is left
        // untouched instead of being rebuilt. applyItemState runs this for all states but one, and
        // many of them will hold none of the items.
        if (set.intersects(items))
            set = set.subtracted(items);
    } else if (4 * items.rangeCount() >= set.rangeCount()) {
        if (meet(set, items))
            set = difference(set, items);
    } else if (set.intersects(items)) {
        for (const Range<int> range : items)
            set.removeRange(range);
    }
}
} // namespace

PListView::PListView(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : QScrollArea(parent)
{
    // The registration itself runs during static initialisation; this mention only keeps the
    // constant from being reported as unused.
    Q_UNUSED(processSetTypeId);
    setObjectName(name ? QString::fromLatin1(name) : QString());
    setWindowFlags(flags);
    init();
}

PListView::~PListView()
{
    // The rows die with the inner widget, their Qt parent.
    mRows.clear();
    mRowsByName.clear();
    mSelectedRow = nullptr;
}

void PListView::init()
{
    // The scroll area takes ownership of the inner widget. Rows become children of it, so it has
    // to exist before the first addRow.
    setWidget(new QWidget);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setMinimumWidth(280);
    setMinimumHeight(0);
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::All, QPalette::Window, QColor(127, 127, 127));
    viewport()->setPalette(palette);

    qDeleteAll(mRows);
    mRows.clear();
    mRowsByName.clear();
    mSelectedRow = nullptr;
    mLastItem = -1;
    suppressSelectionSignals = false;
    setNumItemStates(0);
    mUsingNames = false;
    mUsingStates = false;
    mFadedMode = false;
    mOnlyShowSelectedRow = false;
    mDragAndDropEnabled = true;
    mMultipleSelectEnabled = true;
    mSelectedRowIndicated = true;
    mItemShape = RectangleShape;

    // The timer stays idle until startAutoScrolling gives it a step and starts it.
    connect(&mAutoScrollTimer, &QTimer::timeout, this, &PListView::autoScroll);
    mAutoScrollStep = 0;

    setDefaults();

    mDetailedAction = new QAction(tr("Detailed View"), this);
    mSummaryAction = new QAction(tr("Summary View"), this);
    mAutomaticAction = new QAction(tr("Automatic"), this);
    // The check marks are not kept current here; addDisplayMenuOptions sets them each time a menu
    // is filled.
    for (QAction *action : {mDetailedAction, mSummaryAction, mAutomaticAction})
        action->setCheckable(true);
    connect(mDetailedAction, &QAction::triggered, this, &PListView::menuDetailedView);
    connect(mSummaryAction, &QAction::triggered, this, &PListView::menuSummaryView);
    connect(mAutomaticAction, &QAction::triggered, this, &PListView::menuAutomaticView);
}

// Sizes that depend on the font. Item width and column count are starting values that setSizes
// replaces at the first layout.
void PListView::setDefaults()
{
    const QFontMetrics metrics(font());
    mBorderSize = 4;
    mNameSize = std::max(140, metrics.horizontalAdvance(tr("[ Process 00000's threads: ]")));
    mNumColumns = 16;
    // Uses the border size set above. A font height of 18 gives 2 * (18 - 4) = 28, while a height
    // of 14 gives 20 and is raised to the minimum of 22.
    const int v = 2 * (metrics.height() - mBorderSize);
    mItemHeight = v > 21 ? v : 22;
    mItemWidth = 28;
    mMinimumItemWidth = 28;
    mCurrentView = AutomaticView;
}

// ---- Rows ----

PListRow *PListView::addRow(const QString &name, bool readOnly, bool autoAdded)
{
    // The inner widget is the parent, so the row scrolls with the contents and is destroyed with
    // them unless it is removed earlier.
    auto *row = new PListRow(name, widget(), this, readOnly, autoAdded);
    // From here on each request of the row reaches a slot of the view. Where a signal or slot has
    // overloads, qOverload picks the one with matching arguments.
    connect(row, &PListRow::updateRowRename, this, &PListView::updateRowRename);
    connect(row, &PListRow::updateSelectRow, this, &PListView::updateSelectRow);
    connect(row, &PListRow::updateSelectAll, this, &PListView::updateSelectAll);
    connect(row, qOverload<PListRow *, int>(&PListRow::updateSelectionNew), this,
            qOverload<PListRow *, int>(&PListView::updateSelectionNew));
    connect(row, qOverload<PListRow *, const ProcessSet &>(&PListRow::updateSelectionNew), this,
            qOverload<PListRow *, const ProcessSet &>(&PListView::updateSelectionNew));
    connect(row, &PListRow::updateSelectionAdd, this, &PListView::updateSelectionAdd);
    connect(row, &PListRow::updateSelectionToggle, this,
            qOverload<PListRow *, int>(&PListView::updateSelectionToggle));
    connect(row, &PListRow::updateSelectionRow, this, &PListView::updateSelectionRow);
    connect(row, &PListRow::updateSelectionClear, this, &PListView::updateSelectionClear);
    connect(row, &PListRow::updateItemAdd, this,
            qOverload<PListRow *, int>(&PListView::updateItemAdd));
    connect(row, &PListRow::updateItemRemove, this,
            qOverload<PListRow *, int>(&PListView::updateItemRemove));
    connect(row, &PListRow::updateItemsAdd, this,
            qOverload<PListRow *, const ProcessSet &>(&PListView::updateItemsAdd));
    connect(row, &PListRow::updateItemsRemove, this,
            qOverload<PListRow *, const ProcessSet &>(&PListView::updateItemsRemove));
    connect(row, &PListRow::displayMenu, this, &PListView::displayMenu);
    connect(row, &PListRow::doubleClick, this, &PListView::doubleClick);
    mRows.append(row);
    row->mListed = true;
    // With duplicate names the index keeps pointing at the earliest row; a new row is last in the
    // list and so never takes over.
    if (!mRowsByName.contains(name))
        mRowsByName.insert(name, row);
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    row->show();
    setSizes(false);
    ensureVisible(0, contentsRect().height(), 50, 50);
    emit rowAdded(name);
    return row;
}

void PListView::removeRow(PListRow *row)
{
    // The pointer is only compared here, not followed, so a row that is not in this view is
    // ignored.
    if (!row || !mRows.contains(row))
        return;
    if (mSelectedRow == row)
        mSelectedRow = nullptr;
    // Copied because the signal is emitted after the row is gone.
    const QString name = row->getName();
    mRows.removeAll(row);
    row->mListed = false;
    // The index changes only if it pointed at this row. The row has already left mRows, so the
    // search finds the next row of that name or drops the entry.
    if (mRowsByName.value(name) == row)
        reindexName(name);
    // Deleted at once: the caller's pointer is invalid when this returns.
    delete row;
    setSizes(true);
    emit rowRemoved(name);
}

void PListView::removeRow(const QString &name)
{
    removeRow(getRow(name));
}

// Makes no read-only check; updateRowRename does that for renames that come from a row. The signal
// is emitted even if the name stays the same.
void PListView::renameRow(PListRow *row, const QString &name)
{
    if (!row)
        return;
    const QString oldName = row->getName();
    row->setName(name);
    row->update();
    emit rowRenamed(oldName, name);
}

void PListView::clearRows()
{
    // The list is emptied before the rows are deleted, so code that runs during their destruction
    // finds no half-deleted rows in it. No rowRemoved is emitted for them.
    const QList<PListRow *> rows = std::exchange(mRows, {});
    mRowsByName.clear();
    mSelectedRow = nullptr;
    qDeleteAll(rows);
    mLastItem = -1;
    // Only the members are dropped. The number of states, their colours and the item names stay
    // for the next set of rows.
    for (CompactSet<int> &set : mStateItems)
        set.clear();
    mItemStates.clear();
}

// Gives the first row of the name in list order, or null if there is none.
PListRow *PListView::getRow(const QString &name) const
{
    return mRowsByName.value(name);
}

// Searches in list order, so the first row of the name wins; without a match the entry is removed.
void PListView::reindexName(const QString &name)
{
    for (PListRow *row : qAsConst(mRows)) {
        if (row->getName() == name) {
            mRowsByName.insert(name, row);
            return;
        }
    }
    mRowsByName.remove(name);
}

// Must run after the row has taken its new name: the search for the old name then passes over it
// and finds another holder, if there is one.
void PListView::rowNameChanged(PListRow *row, const QString &oldName)
{
    if (mRowsByName.value(oldName) == row)
        reindexName(oldName);
    const QString name = row->getName();
    // With rows A, B and C, renaming C to "A" leaves the index on the first row, while renaming A
    // to "C" moves the entry for "C" to it, as position 0 comes before 2.
    PListRow *first = mRowsByName.value(name);
    // Names are mostly unique; a second row of a name is found by position.
    if (!first || (first != row && mRows.indexOf(row) < mRows.indexOf(first)))
        mRowsByName.insert(name, row);
}

PListRow *PListView::getRow(int index) const
{
    return index >= 0 && index < mRows.size() ? mRows.at(index) : nullptr;
}

bool PListView::isNameUnique(const QString &name) const
{
    return getRow(name) == nullptr;
}

// An unknown name counts as not read-only.
bool PListView::isReadOnly(const QString &name) const
{
    const PListRow *row = getRow(name);
    return row && row->isReadOnly();
}

void PListView::editName(PListRow *row)
{
    if (row)
        row->editName();
}

void PListView::editName(const QString &name)
{
    editName(getRow(name));
}

// As with the two setters below, the colour is only stored; it shows at the row's next paint.
void PListView::setRowColor(const QString &name, const QColor &color)
{
    if (PListRow *row = getRow(name))
        row->setRowColor(color);
}

void PListView::setRowColorHL(const QString &name, const QColor &color)
{
    if (PListRow *row = getRow(name))
        row->setRowColorHL(color);
}

void PListView::setRowColorFaded(const QString &name, const QColor &color)
{
    if (PListRow *row = getRow(name))
        row->setRowColorFaded(color);
}

// ---- Items ----

void PListView::addItem(PListRow *row, int item)
{
    if (!row)
        return;
    // The first row serves as the list of known items: one that is missing there is new and starts
    // in state 0. This has to be tested before the row gets the item, since the row may be the
    // first one itself. The state map needs no entry, because getItemState returns 0 for items it
    // lacks.
    if (mUsingStates && mNumItemStates > 0 && !mRows.first()->contains(item))
        mStateItems[0].unite(CompactSet<int>(item));
    row->addItem(item);
    emit itemAdded(row->getName(), item);
}

void PListView::addItems(PListRow *row, const CompactSet<int> &items)
{
    if (!row)
        return;
    // Only items new to the first row go to state 0. The others may be in another state by now and
    // would end up in two sets.
    if (mUsingStates && mNumItemStates > 0)
        mStateItems[0].unite(items.subtracted(mRows.first()->getItems()));
    row->addItems(items);
    emit itemsAdded(row->getName(), items);
}

void PListView::removeItem(PListRow *row, int item)
{
    // The last item of a row cannot be removed; the request is dropped without a signal.
    if (!row || row->getNumItems() == 1)
        return;
    // The selection moves away while the row still holds the item, so it does not refer to
    // something already removed.
    if (row == mSelectedRow && row->isItemSelected(item))
        selectAfterRemoval(row, CompactSet<int>(item));
    row->removeItem(item);
    setSizes(false);
    emit itemRemoved(row->getName(), item);
}

void PListView::removeItems(PListRow *row, const CompactSet<int> &items)
{
    // A removal that would leave the row empty is refused as a whole. From {1,2,3}, removing
    // {1,2,3,4} changes nothing, while removing {2,9} leaves {1,3}.
    if (!row || row->getItems().subtracted(items).isEmpty())
        return;
    if (row == mSelectedRow && row->getSelectedList().intersects(items))
        selectAfterRemoval(row, items);
    row->removeItems(items);
    setSizes(false);
    emit itemsRemoved(row->getName(), items);
}

void PListView::replaceItems(PListRow *row, const CompactSet<int> &items)
{
    if (!row)
        return;
    // Works on the differences only. Going from {0,1,2,3} to {2,3,4,5} removes 0 and 1 and then
    // adds 4 and 5; items 2 and 3 are never taken out.
    removeItems(row, row->getItems().subtracted(items));
    addItems(row, items.subtracted(row->getItems()));
}

// ---- States, names and words ----

void PListView::setNumItemStates(int count)
{
    // A negative count is treated as 0. Resizing keeps the sets and colours of the states below
    // the new count.
    mNumItemStates = std::max(0, count);
    mStateItems.resize(mNumItemStates);
    mStateColors.resize(mNumItemStates);
}

void PListView::setItemStateColor(int state, const QColor &normal, const QColor &selected)
{
    if (state < 0 || state >= mStateColors.size()) {
        qWarning("PListView::setItemStateColor : no state %d", state);
        return;
    }
    mStateColors[state] = qMakePair(normal, selected);
}

void PListView::setUsingStates(bool on)
{
    // Refused without states, since there would be no sets or colours to use. Switching off always
    // works.
    if (on && mNumItemStates == 0) {
        qWarning("PListView::setUsingStates : set a number of states first");
        return;
    }
    mUsingStates = on;
}

void PListView::applyItemState(const CompactSet<int> &items, int state)
{
    if (state < 0 || state >= mNumItemStates) {
        qWarning("PListView::setItemState : no state %d", state);
        return;
    }
    // The map answers which state an item has, the sets which items a state has. The items join
    // one set and leave all others, so that no item is counted in two states.
    mItemStates.setState(items, state);
    for (int k = 0; k < mNumItemStates; ++k) {
        if (k == state)
            addTo(mStateItems[k], items);
        else
            removeFrom(mStateItems[k], items);
    }
    refresh();
}

void PListView::StateMap::setState(const CompactSet<int> &items, int state)
{
    // An empty set has no first range to read below, and limited maps or sets are left to the
    // general operation.
    if (isLimited() || items.isLimited() || items.isEmpty()) {
        set(items, state);
        return;
    }
    // States change mostly for the same groups of ranks again and again, so
    // an item range is usually one run of the table: its value changes in
    // place, as long as it does not come to equal a run it touches (runs of
    // one value are kept merged). Anything else is set the general way.
    changeableValueAt((*items.begin()).first); // detaches before the walk
    const_iterator previous = end();
    const_iterator run = begin();
    for (const Range<int> range : items) {
        // Both lists ascend, so the walk never goes back. previous trails one run behind, because
        // a run to the left may have to be compared below.
        while (run != end() && run.range().end <= range.first) {
            previous = run;
            ++run;
        }
        // Only an exact match can be changed in place; a range that covers part of a run, or
        // several runs, would need runs split or joined.
        if (run != end() && run.range() == range) {
            if (run.value() == state)
                continue;
            const_iterator next = run;
            ++next;
            // With runs [0,4)=1, [4,8)=2 and [8,12)=1, setting [4,8) to 3 is written in place.
            // Setting it to 1 would equal both neighbours, so it falls through to the general way.
            const bool joinsPrevious = previous != end()
                    && previous.range().end == range.first && previous.value() == state;
            const bool joinsNext =
                    next != end() && next.range().first == range.end && next.value() == state;
            if (!joinsPrevious && !joinsNext) {
                *changeableValueAt(range.first) = state;
                continue;
            }
        }
        set(range.first, range.end, state);
        // The runs around the range changed; walk on from the one holding
        // its start.
        run = runFrom(range.first);
        // The run before may have been merged away. The walk for the next range fills this in
        // again when it steps past the current run.
        previous = end();
    }
}

void PListView::setItemState(int item, int state)
{
    applyItemState(CompactSet<int>(item), state);
}

void PListView::setItemsState(const CompactSet<int> &items, int state)
{
    applyItemState(items, state);
}

int PListView::getItemState(int item) const
{
    // Items without an entry count as state 0, which is what lets addItem skip the map.
    const int *state = mItemStates.valueAt(item);
    return state ? *state : 0;
}

CompactSet<int> PListView::getStateItems(int state) const
{
    return state >= 0 && state < mStateItems.size() ? mStateItems.at(state) : CompactSet<int>();
}

QColor PListView::getItemColor(int item, bool selected) const
{
    const int state = getItemState(item);
    // An unknown state gives an invalid colour, not one borrowed from another state.
    if (state < 0 || state >= mStateColors.size())
        return QColor();
    return selected ? mStateColors.at(state).second : mStateColors.at(state).first;
}

QString PListView::getStateName(int state)
{
    return tr("State %1").arg(state);
}

void PListView::setItemName(int item, const QString &name)
{
    if (item < 0)
        return;
    // Names are stored by item number. Naming item 5 in an empty list grows it to six entries, and
    // items 0 to 4 have empty names until they are set.
    if (item >= mItemNames.size())
        mItemNames.resize(item + 1);
    mItemNames[item] = name;
}

QString PListView::getItemName(int item) const
{
    return item >= 0 && item < mItemNames.size() ? mItemNames.at(item) : QString();
}

int PListView::getItemByName(const QString &name) const
{
    // A linear search that returns the lowest item with the name, or -1.
    return int(mItemNames.indexOf(name));
}

void PListView::setItemText(const QString &single, const QString &plural)
{
    mItemText = single;
    mPluralItemText = plural;
}

QString PListView::getItemText(int count) const
{
    // Only a count of exactly 1 takes the singular; 0 takes the plural.
    return QString::number(count) + QLatin1Char(' ') + (count == 1 ? mItemText : mPluralItemText);
}

// ---- Modes ----

void PListView::setCurrentView(GroupDisplayView view)
{
    mCurrentView = view;
    // The layout hands the new mode to the rows, sizes them for it and repaints them.
    setSizes(true);
}

void PListView::setCurrentView(const QString &text)
{
    // Case is ignored, and the names getCurrentViewAsString returns for the three modes are
    // accepted. Other text leaves the mode as it is.
    const QString lower = text.toLower();
    if (lower == QLatin1String("automaticview"))
        setCurrentView(AutomaticView);
    else if (lower == QLatin1String("detailedview"))
        setCurrentView(DetailedView);
    else if (lower == QLatin1String("summaryview"))
        setCurrentView(SummaryView);
}

QString PListView::getCurrentViewAsString() const
{
    switch (mCurrentView) {
    case AutomaticView:
        return QStringLiteral("AutomaticView");
    case DetailedView:
        return QStringLiteral("DetailedView");
    case SummaryView:
        return QStringLiteral("SummaryView");
    }
    return QStringLiteral("UnknownView");
}

void PListView::addDisplayMenuOptions(QMenu *menu)
{
    if (!menu || mRows.isEmpty())
        return;
    // The first row stands for the whole list. The limit matches the 128 cells that
    // paintDetailedView draws at most, so beyond it the detailed mode is given up and its entry
    // disabled.
    const int n = mRows.first()->getNumItems();
    if (n > 128 && mCurrentView == DetailedView)
        mCurrentView = AutomaticView;
    mDetailedAction->setChecked(mCurrentView == DetailedView);
    mSummaryAction->setChecked(mCurrentView == SummaryView);
    mAutomaticAction->setChecked(mCurrentView == AutomaticView);
    mDetailedAction->setEnabled(n <= 128);
    // The actions belong to the view and are added to every menu anew; the menu does not own them.
    menu->addAction(mDetailedAction);
    menu->addAction(mSummaryAction);
    menu->addAction(mAutomaticAction);
}

void PListView::menuDetailedView()
{
    setCurrentView(DetailedView);
}

void PListView::menuSummaryView()
{
    setCurrentView(SummaryView);
}

void PListView::menuAutomaticView()
{
    setCurrentView(AutomaticView);
}

void PListView::onlyShowSelectedRow(bool on)
{
    mOnlyShowSelectedRow = on;
    setSizes(true);
}

// Every row of a summary view asks for this as it paints, and one paint pass
// runs within one turn of the event loop: the texts are measured once per
// turn (and again after a layout), not once per row painted.
int PListView::getWidestSummaryTextWidth() const
{
    // A negative width means that no measurement is held, as 0 is a valid result for a view
    // without rows.
    if (mWidestSummaryWidth >= 0)
        return mWidestSummaryWidth;
    int widest = 0;
    for (PListRow *row : mRows)
        widest = std::max(widest, row->getSummaryTextWidth());
    mWidestSummaryWidth = widest;
    auto *self = const_cast<PListView *>(this);
    // With the view as the timer's context, the reset is dropped if the view is destroyed before
    // the event loop gets to it.
    QTimer::singleShot(0, self, [self] { self->mWidestSummaryWidth = -1; });
    return widest;
}

void PListView::refresh()
{
    for (PListRow *row : mRows)
        row->update();
}

void PListView::mapRanks(const QMap<int, int> &oldToNew)
{
    // State map, state sets and rows all hold rank numbers and have to be translated together, or
    // counts and colours would belong to other ranks than the cells.
    mItemStates.mapRanks(oldToNew);
    for (CompactSet<int> &set : mStateItems)
        set.mapRanks(oldToNew);
    for (PListRow *row : mRows)
        row->mapRanks(oldToNew);
    refresh();
}

// ---- Layout ----

void PListView::setSizes(bool repaint)
{
    mWidestSummaryWidth = -1;
    const int w = width();
    int highest = 0;
    bool any = false;
    for (PListRow *row : mRows) {
        // Empty rows have no last item to compare; any keeps the first real value from being
        // weighed against the initial 0.
        if (!row->isEmpty()) {
            highest = any ? std::max(highest, row->getLastItem()) : row->getLastItem();
            any = true;
        }
    }
    const int digits = decimalDigits(std::max(0, highest));
    // Numbers of up to three digits use the minimum width. A highest item of 1023 is measured as
    // "0000" plus 10 pixels.
    const int numberWidth = digits > 3
            ? QFontMetrics(font()).horizontalAdvance(QString(digits, QLatin1Char('0'))) + 10
            : mMinimumItemWidth;
    // Cells are about 1.3 times as wide as high: a height of 22 gives 2860 / 100 = 28.
    mItemWidth = std::max(numberWidth, mItemHeight * 130 / 100);
    // With a width of 640, a name column of 140, a border of 4 and cells of 28, this is 488 / 32 =
    // 15 columns. Narrow views still get 8.
    mNumColumns = std::max(8, (w - mNameSize - 3 * mBorderSize) / (mItemWidth + mBorderSize));

    const bool onlySelected = mOnlyShowSelectedRow && mSelectedRow;
    int y = 0;
    int rowWidth = w;
    for (PListRow *row : mRows) {
        // The mode is handed down before the row is asked for its width and height, so both can
        // follow it.
        row->setCurrentView(mCurrentView);
        // Grows along the loop: a row is at least as wide as the rows above it, and the inner
        // widget gets the final maximum.
        rowWidth = std::max(rowWidth, row->getWidth());
        const int h = row->getHeight();
        const bool hidden = onlySelected && row != mSelectedRow;
        // Every change of one row lays out all rows: a row whose place,
        // size and visibility stay is left alone.
        const QSize size(rowWidth, h);
        const QPoint place(0, hidden ? 0 : y);
        if (row->pos() != place || row->size() != size || row->minimumSize() != size
            || row->maximumSize() != size) {
            row->move(place);
            row->resize(size);
            row->setMinimumSize(size);
            row->setMaximumSize(size);
        }
        if (hidden) {
            // A child that was never shown also reports itself as hidden, but would appear along
            // with its parent. Only an explicit hide() prevents that, hence the second test.
            if (!row->isHidden() || !row->testAttribute(Qt::WA_WState_ExplicitShowHide))
                row->hide();
        } else if (row->isHidden()) {
            row->show();
        }
        if (repaint)
            row->update();
        // Counts hidden rows too; the branch for a single shown row below uses that row's height
        // instead of this sum.
        y += h;
    }
    if (onlySelected) {
        mSelectedRow->show();
        mSelectedRow->move(0, 0);
        widget()->resize(rowWidth, mSelectedRow->getHeight());
    } else {
        widget()->resize(rowWidth, y);
    }
    // The size hints depend on the rows' heights, so a surrounding layout has to ask for them
    // again.
    updateGeometry();
}

// The minimum is that of the selected row, or one line of cells without a selection: 2 * 4 + 22 =
// 30 with the smallest default sizes. Otherwise it is the height of what is shown, and never less
// than one such line for an empty list.
int PListView::heightOfRows(bool forMinimum) const
{
    if (forMinimum) {
        return mSelectedRow ? mSelectedRow->getMinimumHeight()
                            : 2 * mBorderSize + mItemHeight;
    }
    if (mOnlyShowSelectedRow && mSelectedRow)
        return mSelectedRow->getHeight();
    if (mRows.isEmpty())
        return 2 * mBorderSize + mItemHeight;
    int sum = 0;
    for (PListRow *row : mRows)
        sum += row->getHeight();
    return sum;
}

QSize PListView::sizeHint() const
{
    // The preferred height follows the rows up to 160 pixels; longer lists are meant to scroll.
    return QSize(280, std::min(160, heightOfRows(false) + 2 * frameWidth()));
}

QSize PListView::minimumSizeHint() const
{
    return QSize(280, heightOfRows(true) + 2 * frameWidth());
}

QSize PListView::maximumSizeHint() const
{
    return QSize(16777215, heightOfRows(false) + 2 * frameWidth());
}

void PListView::resizeEvent(QResizeEvent *event)
{
    // The base class adjusts viewport and scroll bars first. The new width may then change the
    // number of columns and with it the rows' heights.
    QScrollArea::resizeEvent(event);
    setSizes(false);
}

// ---- Auto-scrolling ----

void PListView::startAutoScrolling(int step)
{
    // Takes one step at once and repeats it every 100 ms. A further call replaces the step and
    // restarts the interval; a step of 0 stops the scrolling.
    mAutoScrollStep = step;
    if (step == 0) {
        mAutoScrollTimer.stop();
        return;
    }
    scrollBy(step);
    mAutoScrollTimer.start(100);
}

void PListView::stopAutoScrolling()
{
    mAutoScrollTimer.stop();
}

void PListView::autoScroll()
{
    scrollBy(mAutoScrollStep);
}

// The scroll area's scrollContentsBy ignores its arguments, so the view
// moves the scroll bar itself, within its range.
void PListView::scrollBy(int step)
{
    QScrollBar *bar = verticalScrollBar();
    // Added in 64 bits so that a large step cannot overflow before it is clamped. From value 10, a
    // step of -50 ends at a minimum of 0.
    const qint64 target = qint64(bar->value()) + step;
    bar->setValue(int(qBound<qint64>(bar->minimum(), target, bar->maximum())));
}

void PListView::updateRowAdd(const QString &name)
{
    // Rows added through this slot are editable and not marked as added automatically.
    addRow(name, false, false);
}

void PListView::updateRowRemove(PListRow *row)
{
    removeRow(row);
}

void PListView::updateRowRename(PListRow *row, const QString &name)
{
    // Read-only rows are protected here, on the path of user requests; renameRow itself still
    // renames them.
    if (!row || row->isReadOnly())
        return;
    renameRow(row, name);
}

void PListView::updateItemAdd(const QString &row, int item)
{
    // An unknown name yields a null row, which addItem ignores. The same holds for the other slots
    // that take a row by name.
    updateItemAdd(getRow(row), item);
}

void PListView::updateItemRemove(const QString &row, int item)
{
    updateItemRemove(getRow(row), item);
}

void PListView::updateItemsAdd(const QString &row, const ProcessSet &items)
{
    updateItemsAdd(getRow(row), items);
}

void PListView::updateItemsRemove(const QString &row, const ProcessSet &items)
{
    updateItemsRemove(getRow(row), items);
}

// addItem does not lay out the rows itself, so the slot does it once afterwards; a new item can
// add a line of cells and move all rows below.
void PListView::updateItemAdd(PListRow *row, int item)
{
    addItem(row, item);
    setSizes(true);
}

// removeItem has already laid the rows out without repainting; the second call also repaints them.
void PListView::updateItemRemove(PListRow *row, int item)
{
    removeItem(row, item);
    setSizes(true);
}

void PListView::updateItemsAdd(PListRow *row, const ProcessSet &items)
{
    addItems(row, items);
    setSizes(true);
}

void PListView::updateItemsRemove(PListRow *row, const ProcessSet &items)
{
    removeItems(row, items);
    setSizes(true);
}

void PListView::updateItemsReplace(PListRow *row, const ProcessSet &items)
{
    // The removal and the addition each emit their own signal, followed by one final layout with a
    // repaint.
    replaceItems(row, items);
    setSizes(true);
}

// Connected for every row in addRow, but a menu request has no effect here, and neither does a
// double click below.
void PListView::displayMenu(PListRow *, int, QPoint) {}

void PListView::doubleClick(PListRow *) {}
