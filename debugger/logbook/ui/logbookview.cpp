/*
 * Builds the logbook's four-column tree (time, ranks, icon, text) from events. log() passes an
 * event through the base class, which leads to the handle methods, and then stores a clone in the
 * model; refresh() replays those clones through the same path. A handled stop, or a message that
 * is a data target, becomes mDataTarget, the row under which later stacks and variables are filed
 * as sections. Tracepoint hits and output gather under shared headings until a progress action
 * makes the view forget them. The remaining methods tie a pane to the comparison window: opening
 * it, reporting scroll positions and accepting new ones.
 */
#include "debugger/logbook/ui/logbookview.h"

#include "common/utils/fileutil.h"
#include "common/utils/singleton.h"
#include "common/utils/suiteenv.h"
#include "debugger/logbook/logbookmodel.h"
#include "debugger/logbook/logdata.h"
#include "debugger/logbook/logoutput.h"
#include "debugger/logbook/logstop.h"
#include "debugger/logbook/logtracepoints.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/logbook/ui/htmllog.h"
#include "debugger/logbook/ui/logbookcomparewindow.h"
#include "debugger/logbook/ui/logbookwidget.h"
#include "debugger/logbook/ui/tracepointlogmodel.h"
#include "debugger/responses/outputresponse.h"
#include "debugger/responses/tracepointsresponse.h"

#include <QBrush>
#include <QFont>
#include <QPixmap>
#include <QSet>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <algorithm>

namespace {

// Column 0 of an item: the cell kind, the section kind, a tracepoint id.
constexpr int CellKindRole = Qt::UserRole;
// An item without this role reads as 0 through toInt(), so the details caption of a message stays
// ahead of sections with a greater kind.
constexpr int SectionKindRole = Qt::UserRole + 1;
// Presence matters as well as value: a double click on a row without an id fails in toInt(&ok) and
// is ignored.
constexpr int TracepointIdRole = Qt::UserRole + 2;
// Icons larger than the tool bar's step icon (22 by 22) are scaled down to it.
constexpr int MaxIconSize = 22;

// Column 2 stays empty for an icon. The caller owns the item until it is added to a parent or a
// tree.
QTreeWidgetItem *createRowItem(const QString &time, const QString &ranks, const QString &text)
{
    auto *item = new QTreeWidgetItem;
    item->setText(0, time);
    item->setText(1, ranks);
    item->setText(3, text);
    return item;
}

// The item has a single column, which is what spanIfSingleColumn tests before letting the text run
// across the whole row.
QTreeWidgetItem *createTextItem(const QString &text)
{
    return new QTreeWidgetItem(QStringList{text});
}

// The data a section row carries, copied when a repeated snapshot updates
// the row in place; the section kind stays the target's.
void updateItemFrom(QTreeWidgetItem *target, QTreeWidgetItem *source)
{
    // A role the source lacks comes back as an invalid value and clears the target's. That is how
    // a variable shown in dark blue for a change returns to the default colour at the next
    // snapshot.
    static const int roles[] = {Qt::DisplayRole,    Qt::UserRole, Qt::DecorationRole,
                                Qt::ForegroundRole, Qt::FontRole, TracepointIdRole};
    for (int column = 0; column < target->columnCount(); ++column) {
        for (int role : roles)
            target->setData(column, role, source->data(column, role));
    }
    // Takes ownership of the source: it must be a temporary item outside the tree, and the caller
    // must not touch it afterwards.
    delete source;
}

// The item must already be in a tree widget, since Qt ignores the span otherwise. Rows with
// several columns, such as variables, keep their cells apart.
void spanIfSingleColumn(QTreeWidgetItem *item)
{
    if (item->columnCount() <= 1)
        item->setFirstColumnSpanned(true);
}

// With the flag set, a repeated section is not updated in place but gets a heading of its own,
// after the earlier ones of its kind.
bool mergeDisabled()
{
    return suiteEnvFlag("LOGBOOK_DISABLE_MERGE");
}

// One provider shared by all views. The local static is built at first use, so it can be set
// before any view exists.
LogbookView::CompareWindowProvider &compareWindowProvider()
{
    static LogbookView::CompareWindowProvider provider;
    return provider;
}

// The window's slot for a pane's scroll position, by role; none for the
// session's logbook.
const char *scrollSlot(LogbookRole role, bool vertical)
{
    // These names are looked up at run time, so renaming a slot of LogbookCompareWindow without
    // changing them here still compiles but stops the locked scrolling.
    switch (role) {
    case CompareLeft:
        return vertical ? "leftLogbookVerticalScrollBarMoved"
                        : "leftLogbookHorizontalScrollBarMoved";
    case CompareRight:
        return vertical ? "rightLogbookVerticalScrollBarMoved"
                        : "rightLogbookHorizontalScrollBarMoved";
    case MainLogbook:
        break;
    }
    return nullptr;
}

void colourRow(QTreeWidgetItem *item, const QColor &colour)
{
    for (int column = 0; column < 4; ++column)
        item->setForeground(column, QBrush(colour));
}

} // namespace

LogbookView::LogbookView(LogbookRole role, QWidget *parent, ProjectFilesIndex *index)
    : OfflineLog(parent, index)
    , mRole(role)
    , mFilesIndex(index)
    , mModel(std::make_unique<LogbookModel>())
{
    // Stops and snapshots are shown as they come.
    stopMode = Immediate;
    dataMode = Immediate;
    mWidget = new LogbookWidget(this, parent);
    connect(mWidget.data(), &LogbookWidget::itemDoubleClicked, this,
            &LogbookView::onItemDoubleClicked);
    clearInternals();
}

// Deregisters before anything is torn down, so that OfflineSupport is not left with a pointer to a
// deleted view.
LogbookView::~LogbookView()
{
    if (mRegisteredNoReparent)
        Singleton<OfflineSupport>::instance()->removeNoReparentedLog(this);
    // A widget made without a parent has no one else to delete it.
    if (mWidget && !mWidget->parent())
        delete mWidget.data();
}

LogbookWidget *LogbookView::getLogbookWidget() const
{
    return mWidget.data();
}

QString LogbookView::toString() const
{
    return mWidget ? mWidget->dump() : QString();
}

void LogbookView::log(const LogbookEvent *event)
{
    if (!event)
        return;
    // Shown first, then stored as a clone: the model does not depend on the lifetime of the
    // caller's event, and refresh() can replay it later.
    OfflineLog::log(event);
    mModel->addEvent(event->clone());
}

// Clearing the widget deletes the items, so the pointers to them must be dropped in the same step
// or the next event would write to a deleted row. The model's events stay, which is what lets
// refresh() start from here.
void LogbookView::clearInternals()
{
    resetStartTime();
    if (mWidget)
        mWidget->clear();
    mStopItems.clear();
    mTracepointsItem = nullptr;
    mMergedTracepoints.reset();
    mDataTarget = nullptr;
    mOutputItem = nullptr;
}

void LogbookView::clear()
{
    clearInternals();
    mModel->clearEvents();
}

void LogbookView::refresh()
{
    clearInternals();
    // The replay starts as the log did, with nothing held and no line
    // open: stops held from the last period would merge into the first
    // stops of the replay, and an open line would take its first output.
    stops.clear();
    stopKeys.clear();
    pendingData.clear();
    mRawLineOpen = false;
    mLastRawChannel.clear();
    // The base's log: the events are shown again, not added again. Held
    // raw rows go in before any other event, which may look at the tree.
    const QList<LogbookEvent *> events = mModel->events();
    // While this is set, handleRawOutput collects its rows, and they enter the tree in one
    // addChildren call instead of one insertion per row. For the events raw, raw, stop, the rows
    // of both raw events go in together just before the stop is handled.
    mHoldRawRows = true;
    for (const LogbookEvent *event : events) {
        if (!dynamic_cast<const LogRawOutput *>(event))
            addHeldRawRows();
        OfflineLog::log(event);
    }
    // A log that ends in raw output has no later event to bring the last held rows into the tree.
    addHeldRawRows();
    mHoldRawRows = false;
}

// Rows are held only after handleRawOutput has set mHeldRawEntry, so the entry is not null when
// there are rows to add. The entry then owns them, and the list only lets go of its pointers.
void LogbookView::addHeldRawRows()
{
    if (!mHeldRawRows.isEmpty())
        mHeldRawEntry->addChildren(mHeldRawRows);
    mHeldRawRows.clear();
    mHeldRawEntry = nullptr;
}

// The rows stay in the tree; only the pointers are dropped, so the next hit or output line starts
// a new heading further down. The merged response goes with its heading because their line numbers
// correspond.
void LogbookView::clearTracepointOutputTopLevelItems()
{
    mTracepointsItem = nullptr;
    mMergedTracepoints.reset();
    mOutputItem = nullptr;
}

bool LogbookView::removeItem(const QString &text)
{
    return mWidget && mWidget->removeItem(text);
}

// Known ranks win over the fallback. Without ranks, an output line shows its prefix, and a row
// with neither shows "n/a".
QString LogbookView::rankText(const CompactSet<int> &ranks, const QString &fallback)
{
    if (!ranks.isEmpty())
        return ranks.toString(false);
    return fallback.isEmpty() ? QStringLiteral("n/a") : fallback;
}

QTreeWidgetItem *LogbookView::addMessageItem(const LogMessage *message)
{
    QTreeWidgetItem *item = createRowItem(getTimeRoundedToSeconds(message->time()),
                                          rankText(message->ranks()), message->text());
    if (mWidget)
        mWidget->addTopLevelItem(item);
    if (!message->details().isEmpty()) {
        QTreeWidgetItem *caption = createTextItem(getDetailsCaption());
        QTreeWidgetItem *details = createTextItem(message->details());
        caption->addChild(details);
        item->addChild(caption);
        // The spans come last because Qt accepts them only for items that are already in a tree
        // widget.
        caption->setFirstColumnSpanned(true);
        details->setFirstColumnSpanned(true);
    }
    QPixmap icon = message->icon();
    if (!icon.isNull()) {
        // The aspect ratio is kept, so an icon of 44 by 22 becomes 22 by 11. Smaller icons are not
        // enlarged.
        if (icon.width() > MaxIconSize || icon.height() > MaxIconSize)
            icon = icon.scaled(MaxIconSize, MaxIconSize, Qt::KeepAspectRatio,
                               Qt::SmoothTransformation);
        item->setData(2, Qt::DecorationRole, icon);
    }
    return item;
}

void LogbookView::handleMessage(const LogMessage *message)
{
    // A progress action closes the period before its own row is added: a later stop with a key
    // seen before gets a new row below this one instead of changing the old row.
    if (message->isProgressAction()) {
        mStopItems.clear();
        clearTracepointOutputTopLevelItems();
    }
    QTreeWidgetItem *item = addMessageItem(message);
    if (message->isDataTarget())
        mDataTarget = item;
    endOfSnapshot(message);
}

// Decides when a snapshot ends and when its report is written. A stop with the reason Snapshot
// only marks the flush as pending, any other real stop also ends the snapshot, and a progress
// action ends it and flushes at once.
void LogbookView::endOfSnapshot(const LogMessage *message)
{
    OfflineSupport *support = Singleton<OfflineSupport>::instance();
    const bool progress = message->isProgressAction();
    if ((progress || message->type() == LogMessage::Stop) && support->snapshotInProgress) {
        const auto *stop = dynamic_cast<const LogStop *>(message);
        // A plain message of the stop type (from a file) has no reason: it
        // neither belongs to the snapshot nor ends it.
        if (progress || stop) {
            mFlushPending = true;
            // The order of the test matters: for a plain progress message stop is null, and
            // progress being true keeps it from being read.
            if (progress || stop->stopReason() != LogStop::Snapshot)
                support->stopSnapshot();
        }
    }
    // The pending flag outlasts the snapshot, so a progress action still flushes when an earlier
    // stop has already ended it.
    if (progress && mFlushPending) {
        mFlushPending = false;
        flushLog();
    }
}

void LogbookView::handleStop(const LogStop *stop)
{
    // The key the base merged the stop under: a stop's key is written
    // anew at each call.
    const QString key = stopKey(stop);
    // A stop whose key already has a row changes only the ranks and the text; the row keeps the
    // time and icon of the first stop.
    QTreeWidgetItem *item = mStopItems.value(key);
    if (!item) {
        item = addMessageItem(stop);
        mStopItems.insert(key, item);
    } else if (mWidget) {
        // Told to the tree once per turn: a large job's stops of one key
        // arrive by the thousand.
        mWidget->setTextOncePerTurn(item, 1, rankText(stop->ranks()));
        mWidget->setTextOncePerTurn(item, 3, stop->text());
    } else {
        item->setText(1, rankText(stop->ranks()));
        item->setText(3, stop->text());
    }
    // Set for a merged stop too, so that the data that follows is filed under the shared row.
    mDataTarget = item;
    // Stops reach the view here, not as messages: a real stop ends a
    // snapshot, whose report is then written at the next progress action.
    endOfSnapshot(stop);
}

// Files the items under the parent's section of this kind, making the section if there is none,
// and keeps sections in ascending order of kind. Takes ownership of the heading and the items:
// each ends up in the tree or is deleted after its data has been copied.
void LogbookView::insertDataSection(QTreeWidgetItem *parent, int kind, QTreeWidgetItem *heading,
                                    const QList<QTreeWidgetItem *> &items)
{
    QTreeWidgetItem *section = nullptr;
    if (!mergeDisabled()) {
        for (int i = 0; i < parent->childCount(); ++i) {
            QTreeWidgetItem *child = parent->child(i);
            if (child->data(0, SectionKindRole).toInt() == kind) {
                // This deletes the heading, so from here on only section may be used.
                updateItemFrom(child, heading);
                section = child;
                break;
            }
        }
    }
    if (!section) {
        section = heading;
        section->setData(0, SectionKindRole, kind);
        int at = parent->childCount();
        for (int i = 0; i < parent->childCount(); ++i) {
            // With sections of kinds 1 and 3 present, kind 2 goes in at index 1. The strict
            // comparison puts a section after others of the same kind when merging is disabled.
            if (parent->child(i)->data(0, SectionKindRole).toInt() > kind) {
                at = i;
                break;
            }
        }
        parent->insertChild(at, section);
        section->setFirstColumnSpanned(true);
    }
    const int n = items.size();
    // Existing rows are overwritten in place, so the tree keeps their position and expanded state.
    // With 3 old rows and 2 new ones, rows 0 and 1 are updated and the last is deleted; with 1 old
    // and 3 new, row 0 is updated and two are added.
    const int m = section->childCount();
    for (int i = 0; i < std::min(n, m); ++i)
        updateItemFrom(section->child(i), items.at(i));
    for (int i = std::min(n, m); i < n; ++i) {
        section->addChild(items.at(i));
        spanIfSingleColumn(items.at(i));
    }
    while (section->childCount() > n)
        delete section->takeChild(section->childCount() - 1);
}

void LogbookView::handleParallelStacks(const LogData *stacks)
{
    // Data that arrives before any stop or other data target has no row to belong to and is
    // dropped. The stack and variable handlers do the same.
    if (!mDataTarget)
        return;
    const QList<QVariant> rows = stacks->data().toList();
    QString text;
    int cellKind = 0;
    // In test mode the rows become a plain text table with cell kind 0; otherwise they become
    // HTML, which cell kind 1 marks as such.
    if (!OfflineSupport::isTestMode()) {
        // The body alone: no head, scripts or styles.
        HtmlLog html(nullptr, QString(), QString(), false);
        html.nest(html.table(rows, QString()));
        text = html.toString();
        cellKind = 1;
    } else {
        text = FileUtil::toTable(rows);
    }
    QTreeWidgetItem *content = createTextItem(text);
    content->setData(0, CellKindRole, cellKind);
    insertDataSection(mDataTarget, stacks->type(), createTextItem(stacks->caption()), {content});
}

void LogbookView::handleStack(const LogData *stack)
{
    if (!mDataTarget)
        return;
    QString text = stack->data().toString();
    // Removes the last character whatever it is, unlike handleOutput, which looks for a line break
    // first.
    if (!text.isEmpty())
        text.chop(1);
    insertDataSection(mDataTarget, stack->type(), createTextItem(stack->caption()),
                      {createTextItem(text)});
}

// The data maps a name to a list of tag, icon and then values. The rows come out sorted by name,
// because QMap iterates in key order.
void LogbookView::handleVariables(const LogData *variables)
{
    if (!mDataTarget)
        return;
    const QMap<QString, QVariant> values = variables->data().toMap();
    QList<QTreeWidgetItem *> rows;
    const QFont widgetFont = mWidget ? mWidget->font() : QFont();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        QList<QVariant> list = it.value().toList();
        // A list shorter than its tag and icon shows what it has.
        const QString tag = list.isEmpty() ? QString() : list.takeFirst().toString();
        const QPixmap icon = list.isEmpty() ? QPixmap() : list.takeFirst().value<QPixmap>();
        // Empty values are left out so that they leave no double spaces: the values "1", "" and
        // "3" show as "1 3".
        QStringList texts;
        for (const QVariant &element : qAsConst(list)) {
            const QString text = element.toString();
            if (!text.isEmpty())
                texts << text;
        }
        // The name takes column 1, where other rows show ranks, and the time column stays empty.
        QTreeWidgetItem *row = createRowItem(QString(), it.key(), texts.join(QLatin1Char(' ')));
        if (!icon.isNull())
            row->setData(3, Qt::DecorationRole, icon);
        QFont font = widgetFont;
        // The two marks are independent, but the change decides the colour: a variable with both
        // is italic, heavier and dark blue, while one that only differs is italic and dark green.
        const bool differs = tag.contains(LogData::TAG_DIFFER);
        font.setItalic(differs);
        if (tag.contains(LogData::TAG_CHANGED)) {
            font.setWeight(75);
            row->setForeground(3, QBrush(Qt::darkBlue));
        } else if (differs) {
            row->setForeground(3, QBrush(Qt::darkGreen));
        }
        row->setFont(3, font);
        rows << row;
    }
    insertDataSection(mDataTarget, variables->type(), createTextItem(variables->caption()), rows);
}

// Column 3 gets nested lists instead of text, the tracepoint's name first and then what
// variableLists makes of the variables; cell kind 2 tells them from text and HTML. The id is made
// known to the model before its name is asked for.
QTreeWidgetItem *LogbookView::createItem(const TracepointResponse &hit)
{
    mModel->addTracepointId(hit.id());
    QList<QVariant> lists;
    lists << QVariant(QList<QVariant>{mModel->getTracepointName(hit.id())});
    lists << TracepointLogModel::variableLists(hit.variables(), VariableListFlags::Sparklines);
    QTreeWidgetItem *item
        = createRowItem(getTime(hit.timeLastUpdated()), rankText(hit.getNodeIds()), QString());
    item->setData(3, Qt::DisplayRole, QVariant(lists));
    item->setData(3, CellKindRole, 2);
    item->setData(0, TracepointIdRole, hit.id());
    return item;
}

void LogbookView::handleTracepoints(const LogTracepoints *tracepoints)
{
    if (!tracepoints->hasAnswer())
        return;
    if (!mTracepointsItem) {
        mTracepointsItem
            = createRowItem(getTimeRoundedToSeconds(tracepoints->time()), QString(),
                            tr("Tracepoints"));
        if (mWidget)
            mWidget->addTopLevelItem(mTracepointsItem);
        mMergedTracepoints = std::make_unique<TracepointsResponse>();
    }
    const int oldCount = mMergedTracepoints->lineCount();
    QSet<int> changed;
    tracepoints->mergeInto(*mMergedTracepoints, changed, true);
    const QList<TracepointsResponse::Line> &lines = mMergedTracepoints->lines();
    for (int index : qAsConst(changed)) {
        if (index < oldCount && index < mTracepointsItem->childCount())
            updateItemFrom(mTracepointsItem->child(index), createItem(*lines.at(index)));
    }
    for (int index = oldCount; index < lines.size(); ++index)
        mTracepointsItem->addChild(createItem(*lines.at(index)));
}

void LogbookView::handleAddTracepoint(const LogAddTracepoint *tracepoint)
{
    // An id that is already known adds no second row and keeps the stored location.
    if (mAddedTracepoints.contains(tracepoint->getId()))
        return;
    QTreeWidgetItem *item = addMessageItem(tracepoint);
    mAddedTracepoints.insert(tracepoint->getId(), *tracepoint);
    item->setData(0, TracepointIdRole, tracepoint->getId());
}

void LogbookView::handleEditTracepoint(const LogEditTracepoint *tracepoint)
{
    QTreeWidgetItem *item = addMessageItem(tracepoint);
    // Replaces the stored tracepoint, so a double click on any row with this id, even an older
    // one, jumps to the edited location.
    mAddedTracepoints.insert(tracepoint->getId(), *tracepoint);
    item->setData(0, TracepointIdRole, tracepoint->getId());
}

QTreeWidgetItem *LogbookView::outputEntry(const LogbookEvent *event)
{
    // The heading carries the time of the first output after it was last forgotten. Both output
    // handlers share it, so their rows appear in one list.
    if (!mOutputItem) {
        mOutputItem = createRowItem(getTimeRoundedToSeconds(event->time()), QString(),
                                    tr("Output"));
        mOutputItem->setIcon(2, QIcon(QStringLiteral(":/terminal-22.png")));
        if (mWidget)
            mWidget->addTopLevelItem(mOutputItem);
    }
    return mOutputItem;
}

void LogbookView::handleOutput(const LogOutput *output)
{
    QTreeWidgetItem *entry = outputEntry(output);
    QString text = output->line().text;
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    QTreeWidgetItem *row
        = createRowItem(getTime(output), rankText(output->line().ranks, output->prefix()), text);
    if (output->line().channel == OutputResponse::Error)
        colourRow(row, Qt::red);
    entry->addChild(row);
}

// A line that arrives in parts on one channel shows as one row.
void LogbookView::handleRawOutput(const LogRawOutput *output)
{
    QTreeWidgetItem *entry = outputEntry(output);
    // addHeldRawRows sets the held entry to null, so the first raw event of a run comes through
    // here and records its entry before any row is held.
    if (mHoldRawRows && entry != mHeldRawEntry) {
        addHeldRawRows();
        mHeldRawEntry = entry;
    }
    const QString text = output->printable();
    // Returns before the line state is touched, so an event with nothing printable neither closes
    // an open line nor changes the last channel.
    if (text.isEmpty())
        return;
    // Text that ends in a line break leaves an empty last part, which means the line is complete.
    // "ab\ncd" gives the rows "ab" and "cd" with the line left open; "ef\n" on the same channel
    // then turns "cd" into "cdef" and closes it.
    QStringList parts = text.split(QLatin1Char('\n'));
    const bool wasOpen = mRawLineOpen;
    mRawLineOpen = !parts.last().isEmpty();
    if (parts.last().isEmpty())
        parts.removeLast();
    // After a progress action the entry is new and has no rows, so the rest of an open line starts
    // a row of its own there.
    if (wasOpen && (entry->childCount() > 0 || !mHeldRawRows.isEmpty())
        && output->channel() == mLastRawChannel && !parts.isEmpty()) {
        // Held rows are newer than those already in the entry, so the line to continue is the last
        // held one if there is any.
        QTreeWidgetItem *last = mHeldRawRows.isEmpty() ? entry->child(entry->childCount() - 1)
                                                       : mHeldRawRows.last();
        last->setText(3, last->text(3) + parts.takeFirst());
    }
    mLastRawChannel = output->channel();
    const bool error = output->channel() == OutputResponse::Error;
    for (const QString &part : qAsConst(parts)) {
        QTreeWidgetItem *row = createRowItem(getTime(output), QString(), part);
        if (error)
            colourRow(row, Qt::red);
        if (mHoldRawRows)
            mHeldRawRows.append(row);
        else
            entry->addChild(row);
    }
}

void LogbookView::onItemDoubleClicked(QTreeWidgetItem *item, int)
{
    if (!item)
        return;
    bool ok = false;
    const int id = item->data(0, TracepointIdRole).toInt(&ok);
    if (!ok)
        return;
    // An id that was not stored yields an empty tracepoint, which has no function and so goes out
    // as jumpToFileLine with an empty file name.
    const LogAddTracepoint tracepoint
        = mAddedTracepoints.value(id, LogAddTracepoint(QString(), QString(), 0, -1, QString(),
                                                       CompactSet<int>()));
    if (tracepoint.getFunction().isEmpty())
        emit jumpToFileLine(tracepoint.getFile(), tracepoint.getLine());
    else
        emit jumpToFunction(tracepoint.getFunction());
}

void LogbookView::setWidgetVerticalScrollBarValue(int value)
{
    if (mWidget)
        mWidget->setVerticalScrollBarValue(value);
}

void LogbookView::setWidgetHorizontalScrollBarValue(int value)
{
    if (mWidget)
        mWidget->setHorizontalScrollBarValue(value);
}

void LogbookView::setCompareWindowProvider(CompareWindowProvider provider)
{
    compareWindowProvider() = std::move(provider);
}

void LogbookView::setCompareWindow(LogbookCompareWindow *window)
{
    mCompareWindow = window;
}

LogbookCompareWindow *LogbookView::compareWindow() const
{
    return mCompareWindow.data();
}

// Does nothing without a provider or when the provider returns no window. The file is loaded
// before the session's log is copied to the left pane, so a file that is refused costs no copy and
// a hidden window stays hidden.
void LogbookView::openCompareWindow(const QString &file)
{
    if (!compareWindowProvider())
        return;
    LogbookCompareWindow *window = compareWindowProvider()();
    if (!window)
        return;
    window->setCompareWindowMode();
    // The pane warns about a file that is no logbook. The left pane goes on
    // receiving the session's events.
    if (!window->setRightWindowFile(file))
        return;
    window->setLeftWindowModel(mModel.get());
    window->show();
}

void LogbookView::widgetVerticalScrollBarMoved(int value)
{
    // Called by name: the window's locked scrolling answers these.
    if (const char *slot = scrollSlot(mRole, true); slot && mCompareWindow)
        QMetaObject::invokeMethod(mCompareWindow.data(), slot, Q_ARG(int, value));
}

// The session's own logbook gets no slot name and reports nothing. The Q_ARG type must match the
// slot's int parameter, as invokeMethod checks it only at run time.
void LogbookView::widgetHorizontalScrollBarMoved(int value)
{
    if (const char *slot = scrollSlot(mRole, false); slot && mCompareWindow)
        QMetaObject::invokeMethod(mCompareWindow.data(), slot, Q_ARG(int, value));
}
