#include "kivbreakpointview.h"

#include "kivbreakpointviewitems.h"

#include "common/config/nomenclature.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/startup/argparser.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/singleton.h"
#include "common/widgets/filedialog.h"
#include "debugger/breakpoints/breakpoint.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/breakpoints/breakpointsession.h"
#include "debugger/variables/variabledrag.h"
#include "platform/kiv-util/pathstring.h"

#include <QContextMenuEvent>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QSaveFile>
#include <QTextStream>

namespace {

// Runs with the flag set and clears it again, also on an early return.
class FlagScope
{
public:
    explicit FlagScope(bool &flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    ~FlagScope() { m_flag = false; }

    FlagScope(const FlagScope &) = delete;
    FlagScope &operator=(const FlagScope &) = delete;

private:
    bool &m_flag;
};

// A breakpoint added by hand has its row at once; a file's many wait for
// the event loop beyond these.
constexpr int RowsFilledAtOnce = 32;
// The time a view fills queued rows, or fits columns, in one turn of the
// event loop; the three views of a session each take theirs in the same
// turn.
constexpr qint64 SliceNs = 8 * 1000 * 1000;

QString fileNameOf(const QString &path)
{
    return PathString(path).fileName();
}

} // namespace

KIVBreakpointView::KIVBreakpointView(BreakpointModel *model, SimpleBreakpoint::Type type,
                                     QWidget *parent)
    : QTableWidget(parent)
    , m_model(model)
    , m_type(type)
{
    m_forever = tr("Forever");
    switch (type) {
    case SimpleBreakpoint::WATCHPOINT:
        m_singular = tr("Watchpoint");
        m_plural = tr("Watchpoints");
        m_lowerSingular = tr("watchpoint");
        m_lowerPlural = tr("watchpoints");
        break;
    case SimpleBreakpoint::TRACEPOINT:
        m_singular = tr("Tracepoint");
        m_plural = tr("Tracepoints");
        m_lowerSingular = tr("tracepoint");
        m_lowerPlural = tr("tracepoints");
        break;
    default:
        m_singular = tr("Breakpoint");
        m_plural = tr("Breakpoints");
        m_lowerSingular = tr("breakpoint");
        m_lowerPlural = tr("breakpoints");
        break;
    }

    if (auto *dock = qobject_cast<QDockWidget *>(parent))
        dock->setWindowTitle(m_plural);

    const bool watchpoints = type == SimpleBreakpoint::WATCHPOINT;
    setColumnCount(ColumnCount);
    sortItems(EnabledColumn, horizontalHeader()->sortIndicatorOrder());
    setHorizontalHeaderLabels({QString(), tr("Processes"), tr("Threads"), tr("File"), tr("Line"),
                               tr("Actual Line"), tr("Variables"),
                               watchpoints ? tr("Scope") : tr("Function"),
                               watchpoints ? tr("Expression") : tr("Condition"),
                               tr("Trigger On"), tr("Start After"), tr("Trigger Every"),
                               tr("Stop After"), tr("Full path"), tr("BPID"),
                               tr("Implemented in")});
    horizontalHeader()->setStretchLastSection(true);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                    | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    verticalHeader()->hide();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);

    {
        FlagScope resizing(m_resizing);
        setColumnWidth(EnabledColumn, 20);
        setColumnWidth(FileColumn, 70);
        setColumnWidth(FullPathColumn, 70);
        setColumnWidth(LineColumn, 40);
        setColumnWidth(ActualLineColumn, 40);
        QList<int> hidden;
        switch (type) {
        case SimpleBreakpoint::WATCHPOINT:
            hidden = {ThreadsColumn,      FileColumn,         LineColumn,
                      ActualLineColumn,   VariablesColumn,    StartAfterColumn,
                      TriggerEveryColumn, StopAfterColumn,    FullPathColumn};
            setColumnWidth(ConditionColumn,
                           fontMetrics().horizontalAdvance(QStringLiteral(
                                   "the length of a reasonably sized condition or "
                                   "expression in the gui")));
            break;
        case SimpleBreakpoint::TRACEPOINT:
            hidden = {TriggerOnColumn, ImplementationColumn};
            break;
        default:
            hidden = {ActualLineColumn, VariablesColumn, TriggerOnColumn, ImplementationColumn};
            break;
        }
        for (int column : qAsConst(hidden))
            hideColumn(column);
    }
    m_showAll = false;

    m_menu = new QMenu(this);
    connect(this, &QTableWidget::cellChanged, this, &KIVBreakpointView::changed);
    connect(this, &QTableWidget::cellDoubleClicked, this, &KIVBreakpointView::jumpToBreakpoint);

    if (parent)
        parent->installEventFilter(this);
    setSortingEnabled(true);
    hideColumn(IdColumn);

    connect(Singleton<Nomenclature>::instance(), &Nomenclature::changed, this,
            &KIVBreakpointView::nomenclatureChanged);
    nomenclatureChanged();

    Morphable::init();
    // Also where no mode broadcast runs yet (no tool logic), the actual-line
    // column starts as the rule says.
    showOrHideColumns();
    viewport()->setAcceptDrops(true);

    m_layoutTimer.setSingleShot(true);
    m_layoutTimer.setInterval(0);
    connect(&m_layoutTimer, &QTimer::timeout, this, &KIVBreakpointView::layoutRows);

    if (m_model) {
        connect(m_model, &BreakpointModel::breakpointAdded, this,
                &KIVBreakpointView::breakpointAdded);
        connect(m_model, &BreakpointModel::breakpointRemoved, this,
                &KIVBreakpointView::breakpointRemoved);
        connect(m_model, &BreakpointModel::breakpointChanged, this,
                &KIVBreakpointView::breakpointChanged);
    }
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            &KIVBreakpointView::columnResized);
}

KIVBreakpointView::~KIVBreakpointView() = default;

// ---- Look-ups over the hidden id column ----

Breakpoint *KIVBreakpointView::breakpointOf(int id) const
{
    return id == -1 || !m_model ? nullptr : m_model->getBreakpoint(id);
}

int KIVBreakpointView::getId(int row) const
{
    const auto *idItem = dynamic_cast<const HiddenBreakpointIdItem *>(item(row, IdColumn));
    return idItem ? idItem->breakpointId : -1;
}

Breakpoint *KIVBreakpointView::getBreakpoint(int row) const
{
    return breakpointOf(getId(row));
}

int KIVBreakpointView::getRow(int id) const
{
    if (id == -1)
        return -1;
    // A queued breakpoint gets its row now: the caller wants it. The rows
    // are the widget's state, not what the lookup reads, hence the cast.
    if (m_queued.contains(id))
        const_cast<KIVBreakpointView *>(this)->fillQueuedRows();
    for (int row = 0, rows = rowCount(); row < rows; ++row) {
        if (getId(row) == id)
            return row;
    }
    return -1;
}

int KIVBreakpointView::getRow(const Breakpoint *breakpoint) const
{
    return breakpoint ? getRow(breakpoint->getId()) : -1;
}

QString KIVBreakpointView::text(int row, int column) const
{
    const QTableWidgetItem *cell = item(row, column);
    return cell ? cell->text() : QString();
}

QList<Breakpoint *> KIVBreakpointView::selection() const
{
    QList<Breakpoint *> breakpoints;
    if (!selectionModel())
        return breakpoints;
    const QModelIndexList rows = selectionModel()->selectedRows(EnabledColumn);
    for (const QModelIndex &index : rows) {
        if (Breakpoint *breakpoint = getBreakpoint(index.row()))
            breakpoints.append(breakpoint);
    }
    return breakpoints;
}

QString KIVBreakpointView::watchpointTypeToString(SimpleBreakpoint::WatchpointType type)
{
    switch (type) {
    case SimpleBreakpoint::READ_ONLY:
        return tr("read only");
    case SimpleBreakpoint::WRITE_ONLY:
        return tr("write only");
    case SimpleBreakpoint::READ_WRITE:
        return tr("read and write");
    }
    return QString();
}

// ---- Rows ----

// A file of a thousand breakpoints tells of them all in one call: filling
// every row of the three views there would hold the GUI thread for a long
// turn. The first few fill at once, so that a breakpoint added by hand has
// its row as the call returns; the rest wait in the queue and fill in
// slices from the event loop. Lookups by id fill the queue first.
void KIVBreakpointView::breakpointAdded(Breakpoint *breakpoint)
{
    if (!breakpoint || isQueued(breakpoint))
        return;
    if (m_queued.isEmpty() && m_filledThisTurn < RowsFilledAtOnce) {
        ++m_filledThisTurn;
        fillNewRow(breakpoint);
        return;
    }
    m_queuedIds.append(breakpoint->getId());
    m_queued.insert(breakpoint->getId(), breakpoint);
    scheduleLayout();
}

void KIVBreakpointView::fillNewRow(Breakpoint *breakpoint)
{
    const int row = rowCount();
    // A new row must not move while it is filled.
    setSortingEnabled(false);
    insertRow(row);
    m_fillingNewRow = true;
    update(breakpoint, row);
    m_fillingNewRow = false;
    showOrHideColumnsAfter(breakpoint, RowAdded);
}

bool KIVBreakpointView::isQueued(const Breakpoint *breakpoint) const
{
    return breakpoint && !m_queued.isEmpty() && m_queued.value(breakpoint->getId()) == breakpoint;
}

void KIVBreakpointView::fillQueuedSlice()
{
    QElapsedTimer clock;
    clock.start();
    while (m_queueHead < m_queuedIds.size()) {
        const int id = m_queuedIds.at(m_queueHead++);
        Breakpoint *breakpoint = m_queued.take(id);
        // Only a breakpoint the model still holds: one it took out has left
        // the queue already, and this guards against one it never had.
        if (breakpoint && m_model && m_model->getBreakpoint(id) == breakpoint)
            fillNewRow(breakpoint);
        if (clock.nsecsElapsed() >= SliceNs)
            break;
    }
    if (m_queueHead >= m_queuedIds.size()) {
        m_queuedIds.clear();
        m_queueHead = 0;
        m_queued.clear();
    }
}

void KIVBreakpointView::fillQueuedRows()
{
    while (!m_queued.isEmpty())
        fillQueuedSlice();
}

bool KIVBreakpointView::isSettled() const
{
    return m_queued.isEmpty() && !m_layoutTimer.isActive() && !m_filterPending && !m_paintHeld;
}

void KIVBreakpointView::breakpointRemoved(Breakpoint *breakpoint)
{
    // A queued breakpoint has no row; it only leaves the queue, so that it
    // is never filled once the model deletes it.
    if (isQueued(breakpoint)) {
        m_queued.remove(breakpoint->getId());
        if (m_queued.isEmpty()) {
            m_queuedIds.clear();
            m_queueHead = 0;
        }
        return;
    }
    const int row = getRow(breakpoint);
    if (row != -1) {
        showRowsForRemovals();
        removeRow(row);
    }
    showOrHideColumnsAfter(breakpoint, RowRemoved);
}

// Every row taken out while others are hidden costs the row header a pass
// over all hidden rows, so clearing a thousand breakpoints would take time
// quadratic in the rows. The first removal of a run shows every row again,
// in one quiet pass, and the filter hides them once the run is over.
void KIVBreakpointView::showRowsForRemovals()
{
    if (m_rowsShownForRemovals || verticalHeader()->hiddenSectionCount() == 0)
        return;
    QHeaderView *rows = verticalHeader();
    const bool quiet = rows->updatesEnabled();
    if (quiet)
        rows->setUpdatesEnabled(false);
    for (int row = 0, count = rowCount(); row < count; ++row) {
        if (isRowHidden(row))
            setRowHidden(row, false);
    }
    if (quiet)
        rows->setUpdatesEnabled(true);
    m_rowsShownForRemovals = true;
    m_filterPending = true;
    scheduleLayout();
}

void KIVBreakpointView::breakpointChanged(Breakpoint *breakpoint)
{
    // A queued row is filled with the breakpoint as it is then.
    if (isQueued(breakpoint))
        return;
    const int row = getRow(breakpoint);
    if (row == -1)
        return;
    update(breakpoint, row);
    showOrHideColumnsAfter(breakpoint, RowChanged);
}

void KIVBreakpointView::update(Breakpoint *breakpoint)
{
    if (isQueued(breakpoint))
        return;
    const int row = getRow(breakpoint);
    if (row != -1)
        update(breakpoint, row);
}

void KIVBreakpointView::update(Breakpoint *breakpoint, int row)
{
    FlagScope updating(m_updating);
    if (!breakpoint)
        breakpoint = getBreakpoint(row);
    if (row == -1 && isQueued(breakpoint))
        return;
    if (row == -1)
        row = getRow(breakpoint);
    if (!breakpoint || row < 0 || row >= rowCount())
        return;

    auto *check = new QTableWidgetItem(QString());
    check->setFlags((check->flags() & ~Qt::ItemIsEditable) | Qt::ItemIsUserCheckable);
    check->setCheckState(breakpoint->isEnabled() ? Qt::Checked : Qt::Unchecked);
    check->setToolTip(tr("Click to enable/disable this %1.").arg(m_lowerSingular));
    setSortingEnabled(false);
    setItem(row, EnabledColumn, check);

    setItem(row, IdColumn, new HiddenBreakpointIdItem(breakpoint->getId()));

    const bool watchpoints = m_type == SimpleBreakpoint::WATCHPOINT;
    const QString file = breakpoint->getFile();
    const int line = breakpoint->getLine();
    const int actualLine = breakpoint->getActualLine();
    setItem(row, ProcessesColumn,
            new UneditableItem(breakpoint->getProcessesText(),
                               tr("The process(es) affected by this %1.").arg(m_lowerSingular)));
    setItem(row, ThreadsColumn,
            new UneditableItem(breakpoint->getThreadsText(),
                               tr("The threads affected by this %1.").arg(m_lowerSingular)));
    setItem(row, FileColumn,
            new UneditableItem(fileNameOf(file),
                               tr("The file where this %1 has been set.").arg(m_lowerSingular)));
    setItem(row, LineColumn,
            new NumericTableItem(line == 0 ? QString() : QString::number(line), false,
                                 tr("The line on which this %1 was set.").arg(m_lowerSingular)));
    setItem(row, ActualLineColumn,
            new NumericTableItem(
                    actualLine == 0 ? QString() : QString::number(actualLine), false,
                    tr("The line on which this %1 will actually be hit.").arg(m_lowerSingular)));
    setItem(row, FunctionColumn,
            new UneditableItem(
                    breakpoint->getDisplayFunction(),
                    watchpoints
                            ? tr("The scope in which this %1 has been set.").arg(m_lowerSingular)
                            : tr("The function in which this %1 has been set.")
                                      .arg(m_lowerSingular)));
    QString fullPath;
    if (!file.isEmpty()) {
        ProjectFilesIndex *index = m_fileIndexSource ? m_fileIndexSource() : nullptr;
        fullPath = index ? index->getDisplayPath(file, ProjectFilesIndex::SearchFilesystem) : file;
    }
    setItem(row, FullPathColumn,
            new UneditableItem(fullPath, tr("The full path to the file where this %1 has been set.")
                                                 .arg(m_lowerSingular)));
    auto *condition = new QTableWidgetItem(breakpoint->getExpressionDisplayText());
    condition->setToolTip(
            watchpoints ? tr("Expression to watch. Double click to change")
                        : tr("Condition on which this %1 will trigger. Double click to change.")
                                  .arg(m_lowerSingular));
    setItem(row, ConditionColumn, condition);
    setItem(row, VariablesColumn,
            new UneditableItem(breakpoint->getVariables().join(QStringLiteral(", ")),
                               tr("Variables featuring in this %1.").arg(m_lowerSingular)));
    setItem(row, StartAfterColumn,
            new NumericTableItem(QString::number(breakpoint->startAfter()), true,
                                 tr("Number of times this %1 will be passed before reporting "
                                    "for the first time.")
                                         .arg(m_lowerSingular)));
    setItem(row, TriggerEveryColumn,
            new NumericTableItem(QString::number(breakpoint->triggerEvery()), true,
                                 tr("The frequency with which this %1 will report after it has "
                                    "reported for the first time.")
                                         .arg(m_lowerSingular)));
    setItem(row, TriggerOnColumn,
            new UneditableItem(watchpointTypeToString(breakpoint->getWatchpointType()),
                               tr("Use of the expression which triggers this %1.")
                                       .arg(m_lowerSingular)));
    setItem(row, ImplementationColumn,
            new UneditableItem(breakpoint->isHardwareWatchpoint() ? tr("hardware")
                                                                  : tr("software"),
                               tr("Implementation of this %1.").arg(m_lowerSingular)));
    const int stopAfter = breakpoint->stopAfter();
    setItem(row, StopAfterColumn,
            new NumericTableItem(stopAfter == 0 ? m_forever : QString::number(stopAfter), true,
                                 tr("The number of times this %1 will be passed before it stops "
                                    "reporting.")
                                         .arg(m_lowerSingular)));

    // Every row inserted while others are hidden costs the row header a
    // pass over all hidden rows: a file of a thousand breakpoints, hidden in
    // the two views of the other kinds, would take time quadratic in the
    // rows. A new row is visible until the run of fills is over, and then
    // hidden with the rest in one pass.
    if (m_fillingNewRow)
        m_filterPending = true;
    else
        filter(breakpoint, row);
    scheduleLayout();
}

// Switching sorting back on sorts the whole table, and fitting a column
// measures every row: done after each of a thousand row fills that a file
// load makes, both would cost time quadratic in the rows. So they run once
// the run of fills is over, from the event loop; meanwhile sorting stays off
// and no row moves, and the rows are not painted, so that no row waiting for
// the filter shows for a moment.
void KIVBreakpointView::scheduleLayout()
{
    if (!m_paintHeld && viewport()->updatesEnabled()) {
        m_paintHeld = true;
        viewport()->setUpdatesEnabled(false);
    }
    // New rows are filtered and fitted afresh.
    m_fitColumn = -1;
    // Restarting a timer registers it anew: once per row of a large load
    // that costs more than the rows.
    if (!m_layoutTimer.isActive())
        m_layoutTimer.start();
}

void KIVBreakpointView::applyPendingFilter()
{
    if (!m_filterPending)
        return;
    m_filterPending = false;
    m_rowsShownForRemovals = false;
    filterRows();
}

void KIVBreakpointView::layoutRows()
{
    m_layoutTimer.stop();
    m_filledThisTurn = 0;
    // One slice of the queue per turn; the filter, sorting and fitting come
    // in the turn after the last.
    if (!m_queued.isEmpty() || m_queueHead > 0) {
        fillQueuedSlice();
        m_layoutTimer.start();
        return;
    }
    if (m_fitColumn == -1) {
        applyPendingFilter();
        setSortingEnabled(true);
        if (m_autoSize.isEmpty()) {
            m_autoSize.fill(true, ColumnCount);
            if (m_type == SimpleBreakpoint::WATCHPOINT)
                m_autoSize[ConditionColumn] = false;
        }
        m_fitColumn = 0;
    }
    // Fitting a column measures up to a thousand shown rows: all columns
    // of a full view at once would hold the GUI thread for a long turn, so
    // the columns are fitted a few per turn, and the rows stay unpainted
    // until the last is.
    QElapsedTimer clock;
    clock.start();
    FlagScope resizing(m_resizing);
    while (m_fitColumn < m_autoSize.size()) {
        if (m_autoSize.at(m_fitColumn))
            resizeColumnToContents(m_fitColumn);
        ++m_fitColumn;
        if (m_fitColumn < m_autoSize.size() && clock.nsecsElapsed() >= SliceNs) {
            m_layoutTimer.start();
            return;
        }
    }
    m_fitColumn = -1;
    if (m_paintHeld) {
        m_paintHeld = false;
        viewport()->setUpdatesEnabled(true);
    }
}

void KIVBreakpointView::filter()
{
    m_filterPending = false;
    m_rowsShownForRemovals = false;
    filterRows();
    showOrHideColumns();
}

void KIVBreakpointView::filterRows()
{
    // A row header that repaints places every row again after each hidden
    // or shown row: over ten thousand rows that is quadratic. Quiet, it only
    // records the sizes, and the table repaints once.
    QHeaderView *rows = verticalHeader();
    const bool quiet = rows->updatesEnabled();
    if (quiet)
        rows->setUpdatesEnabled(false);
    for (int row = 0, count = rowCount(); row < count; ++row)
        filter(nullptr, row);
    if (quiet) {
        rows->setUpdatesEnabled(true);
        viewport()->update();
    }
}

void KIVBreakpointView::filter(Breakpoint *breakpoint, int row)
{
    if (!breakpoint)
        breakpoint = getBreakpoint(row);
    if (row == -1 && isQueued(breakpoint))
        return;
    if (row == -1)
        row = getRow(breakpoint);
    if (row < 0 || row >= rowCount())
        return;
    const bool show = breakpoint && (m_showAll || breakpoint->isCurrent())
            && breakpoint->getType() == m_type;
    if (isRowHidden(row) == show)
        setRowHidden(row, !show);
}

void KIVBreakpointView::showOrHideColumns()
{
    if (m_type == SimpleBreakpoint::WATCHPOINT)
        return;
    bool moved = false;
    for (int row = 0, rows = rowCount(); row < rows && !moved; ++row)
        moved = standsElsewhere(getBreakpoint(row));
    FlagScope resizing(m_resizing);
    setColumnHidden(ActualLineColumn, !moved);
}

bool KIVBreakpointView::standsElsewhere(const Breakpoint *breakpoint)
{
    return breakpoint && breakpoint->getLine() != 0 && breakpoint->getActualLine() != 0
            && breakpoint->getLine() != breakpoint->getActualLine();
}

// The same rule as showOrHideColumns() after one row came, changed or went,
// without a look at every row where none is needed: a row that comes or
// changes can only show the column, and a hidden column cannot be hidden
// further. Loading many breakpoints would otherwise scan all rows for each.
void KIVBreakpointView::showOrHideColumnsAfter(const Breakpoint *breakpoint, RowChange change)
{
    if (m_type == SimpleBreakpoint::WATCHPOINT)
        return;
    const bool shown = !isColumnHidden(ActualLineColumn);
    if (change != RowRemoved && standsElsewhere(breakpoint)) {
        if (!shown) {
            FlagScope resizing(m_resizing);
            setColumnHidden(ActualLineColumn, false);
        }
        return;
    }
    // A new row takes nothing away; a changed or removed one may have been
    // the only one that showed the column.
    if (shown && change != RowAdded)
        showOrHideColumns();
}

// ---- Edits ----

void KIVBreakpointView::changed(int row, int column)
{
    if (m_updating)
        return;
    Breakpoint *breakpoint = getBreakpoint(row);
    if (!breakpoint)
        return;
    const QString value = text(row, column);
    bool number = false;
    switch (column) {
    case EnabledColumn: {
        const QTableWidgetItem *check = item(row, column);
        breakpoint->setEnabled(check && check->checkState() == Qt::Checked);
        break;
    }
    case ConditionColumn:
        breakpoint->setCondition(value);
        break;
    case StartAfterColumn: {
        const int startAfter = value.toInt(&number, 10);
        if (!number || startAfter < 0)
            update(breakpoint, row);
        else
            breakpoint->setHitCountLimit(startAfter, breakpoint->triggerEvery(),
                                         breakpoint->stopAfter());
        break;
    }
    case TriggerEveryColumn: {
        const int triggerEvery = value.toInt(&number, 10);
        if (!number || triggerEvery <= 0)
            update(breakpoint, row);
        else
            breakpoint->setHitCountLimit(breakpoint->startAfter(), triggerEvery,
                                         breakpoint->stopAfter());
        break;
    }
    case StopAfterColumn: {
        int stopAfter = 0;
        if (value.compare(m_forever, Qt::CaseInsensitive) == 0)
            number = true;
        else
            stopAfter = value.toInt(&number, 10);
        if (!number || stopAfter < 0)
            update(breakpoint, row);
        else
            breakpoint->setHitCountLimit(breakpoint->startAfter(), breakpoint->triggerEvery(),
                                         stopAfter);
        break;
    }
    default:
        break;
    }
}

void KIVBreakpointView::columnResized(int index, int, int)
{
    if (m_resizing || m_autoSize.isEmpty() || index < 0 || index >= m_autoSize.size())
        return;
    m_autoSize[index] = false;
}

// ---- Actions ----

void KIVBreakpointView::jumpToBreakpoint()
{
    const int row = currentRow();
    if (row < 0 || row >= rowCount())
        return;
    ProjectFilesIndex *index = m_fileIndexSource ? m_fileIndexSource() : nullptr;
    const QString path =
            index ? index->getCanonicalDebuggerPathFromLocalPath(text(row, FullPathColumn))
                  : QString();
    emit jumpTo(path, text(row, LineColumn).toInt());
}

void KIVBreakpointView::enableSelectedBreakpoints()
{
    for (Breakpoint *breakpoint : selection())
        breakpoint->setEnabled(true);
}

void KIVBreakpointView::disableSelectedBreakpoints()
{
    for (Breakpoint *breakpoint : selection())
        breakpoint->setEnabled(false);
}

void KIVBreakpointView::deleteSelectedBreakpoints()
{
    // By id: each removal deletes a breakpoint, and the next is looked up
    // afresh rather than trusted from the list.
    QList<int> ids;
    for (const Breakpoint *breakpoint : selection())
        ids.append(breakpoint->getId());
    for (int id : qAsConst(ids)) {
        if (Breakpoint *breakpoint = breakpointOf(id))
            m_model->removeBreakpoint(breakpoint, true, true);
    }
}

int KIVBreakpointView::visibleRowCount()
{
    fillQueuedRows();
    applyPendingFilter();
    int visible = 0;
    for (int row = 0, rows = rowCount(); row < rows; ++row) {
        if (!isRowHidden(row))
            ++visible;
    }
    return visible;
}

QString KIVBreakpointView::toolName() const
{
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    return tool ? tool->getFriendlyName() : QString();
}

int KIVBreakpointView::askToPause(const QString &title, const QString &text) const
{
    return m_pauseQuestion ? m_pauseQuestion(title, text) : int(QMessageBox::Yes);
}

void KIVBreakpointView::deleteVisible()
{
    if (!m_model)
        return;
    if (askToPause(tr("Delete Visible %1").arg(m_plural),
                   tr("To delete the these %1, %2 must pause all the processes currently "
                      "playing. Is this ok?")
                           .arg(m_lowerPlural, toolName()))
        != QMessageBox::Yes)
        return;
    const int visible = visibleRowCount();
    if (ArgParser::commandLine && ArgParser::commandLine->isInteractive() && visible > 19) {
        const QString count = QString::number(visible);
        const int answer = QMessageBox::question(
                window(), tr("Deleting %1 %2").arg(count, m_lowerPlural),
                tr("%1 %2 will be deleted. This may take a long time and cannot be "
                   "cancelled\nDo you want to continue?")
                        .arg(count, m_lowerPlural),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
    }
    applyPendingFilter();
    // The visible rows from the last to the first, taken before the first
    // removal changes the rows; each breakpoint is looked up again by its id
    // when its turn comes.
    QList<int> ids;
    for (int row = rowCount() - 1; row >= 0; --row) {
        if (!isRowHidden(row) && getBreakpoint(row))
            ids.append(getId(row));
    }
    for (int id : qAsConst(ids)) {
        if (Breakpoint *breakpoint = breakpointOf(id))
            m_model->removeBreakpoint(breakpoint, true, true);
    }
}

void KIVBreakpointView::deleteAll()
{
    if (m_model)
        m_model->clear(true, true, SimpleBreakpoint::ALL);
}

// The current group and its current process as the breakpoints see them,
// through the session's seam.
void KIVBreakpointView::applyToCurrent()
{
    Breakpoint *breakpoint = getBreakpoint(currentRow());
    const BreakpointSession *session = BreakpointSession::get();
    VProcessGroup *group = session ? session->getCurrentGroup() : nullptr;
    if (!breakpoint || !group)
        return;
    switch (session->getFocusMode()) {
    case FocusGroup:
        breakpoint->expandToGroupBreakpoint(group);
        break;
    case FocusProcess:
        if (VProcess *process = session->getCurrentProcess())
            breakpoint->expandToProcessBreakpoint(process);
        break;
    default:
        break;
    }
}

void KIVBreakpointView::ensureVisible(const Breakpoint *breakpoint)
{
    fillQueuedRows();
    applyPendingFilter();
    const int row = getRow(breakpoint);
    if (row == -1)
        return;
    if (QTableWidgetItem *cell = item(row, EnabledColumn))
        scrollToItem(cell, QAbstractItemView::EnsureVisible);
    if (auto *dock = qobject_cast<QDockWidget *>(parentWidget()))
        dock->raise();
}

void KIVBreakpointView::toggleShowAll()
{
    m_showAll = !m_showAll;
    filter();
}

void KIVBreakpointView::pinToAddress(int id)
{
    Breakpoint *breakpoint = breakpointOf(id);
    if (!breakpoint || breakpoint->isPinned())
        return;
    breakpoint->markPinned(true, QString(), QString());
    breakpoint->setCondition(breakpoint->getCondition());
}

void KIVBreakpointView::nomenclatureChanged()
{
    if (QTableWidgetItem *header = horizontalHeaderItem(ProcessesColumn))
        header->setText(Nomenclature::process(true, true, false, true));
    if (QTableWidgetItem *header = horizontalHeaderItem(ThreadsColumn))
        header->setText(Nomenclature::thread(true, true, false, true));
}

// ---- Breakpoint files ----

void KIVBreakpointView::loadBreakpoints()
{
    if (!m_model)
        return;
    const QString title = tr("Load %1").arg(m_plural);
    if (askToPause(title,
                   tr("To load %1, %2 must pause all the processes currently playing. Do you "
                      "wish to proceed?")
                           .arg(m_lowerPlural, toolName()))
        != QMessageBox::Yes)
        return;
    const QString path = FileDialog::getLocalOpenFileName(this, title, QString(),
                                                          tr("%1 File (*.kbf)").arg(m_plural));
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        showLoadFailure(path);
        return;
    }
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    if (!m_model || !m_model->loadWithoutCheckingKey(text, BreakpointModel::FILE, m_type))
        showLoadFailure(path);
}

void KIVBreakpointView::showLoadFailure(const QString &path)
{
    // The name and the tool go into rich text: a "<" in them must show as
    // written.
    QMessageBox::critical(
            this, tr("Could not load %1 file").arg(m_lowerPlural),
            tr("<p>%2 could not load the %3 file <tt>\"%4\"</tt>.</p><p>Please ensure that the "
               "file is readable and is a valid %1 file.</p>")
                    .arg(m_lowerPlural, toolName().toHtmlEscaped(), m_lowerPlural,
                         fileNameOf(path).toHtmlEscaped()),
            QMessageBox::Ok);
}

// The document goes to a temporary file that replaces the chosen one only
// once it is complete, so a failed save leaves the old file as it was.
void KIVBreakpointView::saveBreakpoints()
{
    if (!m_model)
        return;
    const QString path = FileDialog::getLocalSaveFileName(this, tr("Save %1").arg(m_plural),
                                                          QString(),
                                                          tr("%1 File (*.kbf)").arg(m_plural));
    if (path.isEmpty())
        return;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        showSaveFailure(path);
        return;
    }
    {
        QTextStream stream(&file);
        stream.setCodec("UTF-8");
        stream << m_model->save(BreakpointModel::FILE, m_type);
        stream.flush();
        if (stream.status() != QTextStream::Ok)
            file.cancelWriting();
    }
    if (!file.commit())
        showSaveFailure(path);
}

void KIVBreakpointView::showSaveFailure(const QString &path)
{
    QMessageBox::critical(
            this, tr("Could not save %1 file").arg(m_lowerPlural),
            tr("<p>%1 could not write the %2 file <tt>\"%3\"</tt>.</p><p>Please ensure that the "
               "folder is writable and has room for the file.</p>")
                    .arg(toolName().toHtmlEscaped(), m_lowerPlural,
                         fileNameOf(path).toHtmlEscaped()),
            QMessageBox::Ok);
}

// ---- Events ----

bool KIVBreakpointView::eventFilter(QObject *watched, QEvent *event)
{
    // The dock shows no menu of its own.
    if (watched == parent() && event->type() == QEvent::ContextMenu)
        return true;
    return QTableWidget::eventFilter(watched, event);
}

void KIVBreakpointView::mouseDoubleClickEvent(QMouseEvent *event)
{
    applyPendingFilter();
    if (indexAt(event->pos()).isValid()) {
        QTableWidget::mouseDoubleClickEvent(event);
        return;
    }
    emit showAddBreakpointDialog(m_type);
}

void KIVBreakpointView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Delete)) {
        deleteSelectedBreakpoints();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void KIVBreakpointView::contextMenuEvent(QContextMenuEvent *event)
{
    fillQueuedRows();
    applyPendingFilter();
    const int row = rowAt(viewport()->mapFromGlobal(event->globalPos()).y());
    const Breakpoint *pointed = row == -1 ? nullptr : getBreakpoint(row);
    const int selected = selectionModel() ? selectionModel()->selectedRows().size() : 0;
    const bool one = selected == 1;
    const bool noRows = rowCount() == 0;

    m_menu->clear();
    QAction *add = m_menu->addAction(tr("&Add %1...").arg(m_singular));
    connect(add, &QAction::triggered, this, [this] { emit showAddBreakpointDialog(m_type); });
    if (m_type != SimpleBreakpoint::WATCHPOINT) {
        QAction *jump = m_menu->addAction(tr("&Jump to"));
        jump->setEnabled(one);
        connect(jump, &QAction::triggered, this, &KIVBreakpointView::jumpToBreakpoint);
    }
    QAction *edit = m_menu->addAction(tr("&Edit..."));
    edit->setEnabled(one && pointed);
    if (one && pointed)
        edit->setData(pointed->getId());
    connect(edit, &QAction::triggered, this, [this, edit] {
        bool ok = false;
        const int id = edit->data().toInt(&ok);
        if (ok)
            emit editBreakpoint(id);
    });
    QAction *enable = m_menu->addAction(tr("Enable"));
    enable->setEnabled(row != -1);
    connect(enable, &QAction::triggered, this, &KIVBreakpointView::enableSelectedBreakpoints);
    QAction *disable = m_menu->addAction(tr("Disable"));
    disable->setEnabled(row != -1);
    connect(disable, &QAction::triggered, this, &KIVBreakpointView::disableSelectedBreakpoints);
    if (m_type == SimpleBreakpoint::WATCHPOINT && pointed) {
        QAction *pin = m_menu->addAction(tr("&Pin to this address"));
        pin->setEnabled(one);
        const int id = pointed->getId();
        connect(pin, &QAction::triggered, this, [this, id] { pinToAddress(id); });
    }
    m_menu->addSeparator();
    QAction *remove = m_menu->addAction(tr("&Delete"));
    remove->setEnabled(row != -1);
    connect(remove, &QAction::triggered, this, &KIVBreakpointView::deleteSelectedBreakpoints);
    QAction *removeAll = m_menu->addAction(tr("Delete All"));
    removeAll->setEnabled(!noRows);
    connect(removeAll, &QAction::triggered, this, &KIVBreakpointView::deleteVisible);
    m_menu->addSeparator();
    QAction *showAll = m_menu->addAction(tr("&Show All"));
    showAll->setCheckable(true);
    showAll->setChecked(m_showAll);
    connect(showAll, &QAction::triggered, this, &KIVBreakpointView::toggleShowAll);
    if (one && pointed) {
        const BreakpointSession *session = BreakpointSession::get();
        const FocusMode focus = session ? session->getFocusMode() : Morphable::getFocusMode();
        QAction *widen = nullptr;
        if (focus == FocusProcess && pointed->isThreadBreakpoint())
            widen = m_menu->addAction(tr("Apply to the whole %1")
                                              .arg(Nomenclature::process(false, false, false,
                                                                         true)));
        else if (focus == FocusGroup && !pointed->isGroupBreakpoint())
            widen = m_menu->addAction(tr("Apply to the whole group"));
        if (widen)
            connect(widen, &QAction::triggered, this, &KIVBreakpointView::applyToCurrent);
    }
    m_menu->addSeparator();
    QAction *load = m_menu->addAction(tr("&Load %1...").arg(m_plural));
    connect(load, &QAction::triggered, this, &KIVBreakpointView::loadBreakpoints);
    QAction *save = m_menu->addAction(tr("Sa&ve %1...").arg(m_plural));
    save->setEnabled(!noRows);
    connect(save, &QAction::triggered, this, &KIVBreakpointView::saveBreakpoints);

    m_menu->popup(event->globalPos());
}

void KIVBreakpointView::dragEnterEvent(QDragEnterEvent *event)
{
    if (VariableDrag::canDecode(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void KIVBreakpointView::dragMoveEvent(QDragMoveEvent *event)
{
    applyPendingFilter();
    if (!VariableDrag::canDecode(event)) {
        event->ignore();
        return;
    }
    if (m_type == SimpleBreakpoint::WATCHPOINT) {
        event->acceptProposedAction();
        return;
    }
    const QModelIndex index = indexAt(event->pos());
    const bool target = index.isValid()
            && (index.column() == ConditionColumn
                || (m_type == SimpleBreakpoint::TRACEPOINT && index.column() == VariablesColumn));
    if (target)
        event->acceptProposedAction();
    else
        event->ignore();
}

void KIVBreakpointView::dropEvent(QDropEvent *event)
{
    applyPendingFilter();
    QString expression;
    if (!VariableDrag::decode(event, expression) || expression.isEmpty()) {
        event->ignore();
        return;
    }
    if (m_type == SimpleBreakpoint::WATCHPOINT) {
        event->acceptProposedAction();
        emit addWatchpoint(expression, SimpleBreakpoint::WRITE_ONLY);
        return;
    }
    const QModelIndex index = indexAt(event->pos());
    Breakpoint *breakpoint = index.isValid() ? getBreakpoint(index.row()) : nullptr;
    if (!breakpoint) {
        event->ignore();
        return;
    }
    if (index.column() == ConditionColumn) {
        event->acceptProposedAction();
        breakpoint->setCondition(expression);
    } else if (m_type == SimpleBreakpoint::TRACEPOINT && index.column() == VariablesColumn) {
        event->acceptProposedAction();
        breakpoint->setVariables(breakpoint->getVariables() << expression);
    } else {
        event->ignore();
    }
}

// ---- Modes ----

void KIVBreakpointView::morphToGroup(bool group)
{
    FlagScope resizing(m_resizing);
    setColumnHidden(ProcessesColumn, !group);
}

void KIVBreakpointView::morphToFocus(FocusMode)
{
    filter();
}
