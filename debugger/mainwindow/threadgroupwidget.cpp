/*
 * Shows the current process's threads as items of a single row, keyed by displayed id rather than
 * by thread index. populateWithCurrentThreads rebuilds the row from the process, while the played,
 * stopped and finished slots only recolour or empty it between rebuilds. Clicks and tool tips go
 * the other way and turn a displayed id back into an index. The label depends on the nomenclature,
 * the rank, the view and the number of hidden threads, so a change to one of these has to end in
 * relabelMainRow. Height changes leave through sizesChanged.
 */
#include "debugger/mainwindow/threadgroupwidget.h"

#include "common/config/nomenclature.h"
#include "common/mainwindow/groupcolours.h"
#include "common/plist/plistrow.h"
#include "common/utils/singleton.h"
#include "debugger/responses/gputhreadsresponse.h"
#include "debugger/responses/positionresponse.h"
#include "debugger/responses/threadresponse.h"
#include "debugger/responses/threadsresponse.h"
#include "debugger/session/morphable.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/session/vsystem2.h"

#include <QContextMenuEvent>
#include <QDomElement>
#include <QMenu>
#include <QPainter>
#include <QXmlStreamWriter>

#include <algorithm>
#include <vector>

namespace {

const QColor rowColour(160, 180, 200);

// The mark of a thread that stands for a GPU kernel: a small chip.
const QPixmap &gpuIcon()
{
    // Drawn on the first call and kept, because a QPixmap needs the application object and so
    // can't be built during static initialisation.
    static const QPixmap icon = [] {
        QPixmap chip(19, 9);
        chip.fill(Qt::transparent);
        QPainter painter(&chip);
        painter.setPen(QColor(40, 90, 40));
        painter.setBrush(QColor(118, 185, 0));
        painter.drawRect(2, 1, 14, 6);
        // x takes the values 4, 7, 10 and 13, which gives four pins along the top edge and four
        // along the bottom.
        for (int x = 4; x < 16; x += 3) {
            painter.drawLine(x, 0, x, 1);
            painter.drawLine(x, 7, x, 8);
        }
        return chip;
    }();
    return icon;
}

VProcess *currentProcess()
{
    VProcessGroup *group = VProcessGroup::getCurrent();
    return group ? group->getCurrentVProcess() : nullptr;
}

// The ids as a set, built in one pass over them in ascending order.
CompactSet<int> toSet(std::vector<int> &ids)
{
    // Sorts and shortens the caller's vector in place. The ids 5, 1, 2, 2, 3 become 1, 2, 3, 5 and
    // are inserted as two ranges, 1 to 4 and 5 to 6, each end being one past the last id. An empty
    // vector gives an empty set.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    CompactSet<int> set;
    for (size_t i = 0; i < ids.size();) {
        size_t j = i + 1;
        while (j < ids.size() && ids[j] == ids[j - 1] + 1)
            ++j;
        set.insertRange(Range<int>(ids[i], ids[j - 1] + 1), true);
        i = j;
    }
    return set;
}

} // namespace

ThreadGroupWidget::ThreadGroupWidget(QWidget *parent)
    : PListView(parent, "ThreadGroupWidget")
    , Saveable(QStringLiteral("threads"), QStringLiteral("ThreadGroups"), LoadLate, true)
{
    setItemText(QStringLiteral("thread"), QStringLiteral("threads"));
    // The states are the values 0 to 2 of the State enum, so a new state needs a higher count
    // here, its own colours and a name in getStateName.
    setNumItemStates(3);
    setItemStateColor(Paused, QColor(240, 180, 180), QColor(255, 225, 225));
    setItemStateColor(Playing, QColor(160, 255, 160), QColor(190, 255, 190));
    setItemStateColor(Finished, QColor(160, 160, 160), QColor(215, 215, 215));
    setUsingStates(true);
    setUsingNames(true);
    setDragAndDropEnabled(false);
    setMultipleSelectEnabled(false);
    setItemShape(EllipseShape);
    setSelectedRowIndicated(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // m_row is a QPointer and turns null if the row is deleted elsewhere, which is why the methods
    // below test it before use.
    m_row = addRow(tr("Threads:"), true);
    m_row->setRowColor(rowColour);
    m_row->setRowColorHL(getKIVSuperColor(rowColour));
    m_row->setRowColorFaded(getKIVFadedColor(rowColour));
    m_menu = new QMenu(this);

    connect(this, &PListView::singleSelection, this, &ThreadGroupWidget::singleItemSelected);
    connect(Singleton<Nomenclature>::instance(), &Nomenclature::changed, this,
            &ThreadGroupWidget::nomenclatureChanged);
    relabelMainRow();
}

ThreadGroupWidget::~ThreadGroupWidget() = default;

QString ThreadGroupWidget::getStateName(int state)
{
    switch (state) {
    case Paused:
        return tr("Paused");
    case Playing:
        return tr("Playing");
    case Finished:
        return tr("Finished");
    }
    return tr("Unknown");
}

void ThreadGroupWidget::nomenclatureChanged()
{
    setItemText(Nomenclature::thread(false, false, false, true),
                Nomenclature::thread(false, true, false, true));
    relabelMainRow();
}

void ThreadGroupWidget::populateWithCurrentThreads()
{
    VProcess *process = currentProcess();
    // Without a current process the old items stay in the row and only the label is brought up to
    // date.
    if (!process || !m_row) {
        relabelMainRow();
        return;
    }
    m_row->removeAll();
    m_row->selectionClear();
    const bool threadFocus = Morphable::getFocusMode() == FocusThread;
    std::vector<int> added;
    // With a thread list at hand, the items are all marked as paused and the list's active thread
    // is selected. Without one, the row is built from the last known number of threads and shown
    // as playing.
    if (const ThreadsResponse *threads = process->peekThreads()) {
        const int count = threads->getNumThreads();
        const ThreadIndex active = threads->getActiveThreadIndex();
        added.reserve(size_t(count));
        int selected = -1;
        for (int i = 0; i < count; ++i) {
            const ThreadIndex index(i);
            if (!process->isThreadVisible(index))
                continue;
            const int id = process->getThreadDisplayId(index).value();
            // A kernel is shown whatever its number; a host thread needs one.
            if (process->isGpuThread(index))
                m_row->addItem(id, gpuIcon());
            else if (id < 0)
                continue;
            // The id of a GPU thread can be negative here. Threads that share an id end up as one
            // item, since toSet drops duplicates, and the name set last is the one given to it.
            added.push_back(id);
            setItemName(id, process->threadDisplayText(index));
            if (index == active)
                selected = id;
        }
        const CompactSet<int> items = toSet(added);
        m_row->addItems(items);
        setItemsState(items, Paused);
        // -1 stands for no visible active thread. An active GPU thread whose displayed id is
        // negative is left unselected as well.
        if (selected >= 0) {
            m_row->selectionNew(selected);
            setLastItem(selected);
        }
    } else {
        const int count = process->getLastKnownNumberOfThreads();
        const int current = process->getCurrentThreadDisplayId().value();
        std::vector<int> paused;
        for (int i = 0; i < count; ++i) {
            const ThreadIndex index(i);
            if (!process->isThreadVisible(index))
                continue;
            const int id = process->getThreadDisplayId(index).value();
            if (id < 0)
                continue;
            // In thread focus only the current thread counts as playing: with ids 1 to 4 and
            // current thread 2, `added` gets 2 and `paused` gets 1, 3 and 4. In other focus modes
            // all four go into `added`.
            setItemName(id, QString::number(id));
            (threadFocus && id != current ? paused : added).push_back(id);
        }
        const CompactSet<int> playing = toSet(added);
        const CompactSet<int> waiting = toSet(paused);
        m_row->addItems(playing);
        m_row->addItems(waiting);
        setItemsState(playing, Playing);
        if (!waiting.isEmpty())
            setItemsState(waiting, Paused);
        if (count > 0 && current >= 0) {
            m_row->selectionNew(current);
            setLastItem(current);
        }
    }
    // Comes after the items are in place, because the height that is compared and announced there
    // depends on them.
    setSizes(true);
    relabelMainRow();
}

void ThreadGroupWidget::relabelMainRow()
{
    if (!m_row)
        return;
    QString label = Nomenclature::thread(true, true, false, true);
    VProcess *process = currentProcess();
    if (process && m_useRankInLabel) {
        // The three values are filled in by one call, so a percent sign in one of them isn't taken
        // for a marker. For rank 3 with two hidden threads, and the words "Rank" and "threads",
        // the label reads "Rank 3's threads (2 hidden)".
        label = tr("%1 %2's %3")
                    .arg(Nomenclature::rank(true, false, false, true),
                         QString::number(process->getRank()),
                         Nomenclature::thread(false, true, false, true));
    }
    // The summary view leaves the hidden count out, so switching views changes the label too.
    if (process && m_row->getCurrentView() != SummaryView) {
        const int hidden = process->getLastKnownNumberOfHiddenThreads();
        if (hidden > 0)
            label += tr(" (%1 hidden)").arg(hidden);
    }
    renameRow(m_row, label);
    refresh();
}

void ThreadGroupWidget::useProcessRankInLabel(bool use)
{
    m_useRankInLabel = use;
    relabelMainRow();
}

void ThreadGroupWidget::setCurrentView(GroupDisplayView view)
{
    // The base class makes the switch first, since relabelMainRow reads the view back from the
    // row.
    PListView::setCurrentView(view);
    relabelMainRow();
}

void ThreadGroupWidget::setFocusOnThreadView(bool on)
{
    setFadedMode(on);
    refresh();
}

void ThreadGroupWidget::singleItemSelected(const QString &, int item)
{
    VProcess *process = currentProcess();
    if (!process || item < 0)
        return;
    // The row knows displayed ids, while listeners of threadClicked expect an index. An id that no
    // longer belongs to a thread gives a negative index, and no signal is sent.
    const ThreadIndex index
        = process->getThreadIndexFromDisplayId(TypesafeIndex<ThreadDisplayIdTag>(item));
    if (index.value() >= 0)
        emit threadClicked(index);
}

void ThreadGroupWidget::processStopped()
{
    // Recolours the items already in the row without asking the process for its threads. New or
    // ended threads show up at the next populateWithCurrentThreads.
    if (m_row)
        setItemsState(m_row->getItems(), Paused);
    refresh();
}

void ThreadGroupWidget::processFinished()
{
    if (m_row)
        m_row->removeAll();
    refresh();
}

void ThreadGroupWidget::processPlayed()
{
    if (m_row) {
        const CompactSet<int> items = m_row->getItems();
        VProcess *process = currentProcess();
        const int current = process ? process->getCurrentThreadDisplayId().value() : -1;
        if (Morphable::getFocusMode() == FocusThread) {
            // Pauses every item first and then sets the current one to playing; the other way
            // round, the current thread would be overwritten. The result matches what
            // populateWithCurrentThreads shows when it has no thread list.
            setItemsState(items, Paused);
            if (current >= 0 && m_row->contains(current))
                setItemState(current, Playing);
        } else {
            setItemsState(items, Playing);
        }
    }
    refresh();
}

QString ThreadGroupWidget::getExtraInfoText(int item) const
{
    const VProcess *process = VProcess::getCurrent();
    if (!process)
        return QString();
    const ThreadIndex index
        = process->getThreadIndexFromDisplayId(TypesafeIndex<ThreadDisplayIdTag>(item));
    if (index.value() < 0)
        return QString();
    const ThreadResponse *thread = process->getThread(index);
    if (const GpuThreadsResponse *gpu = thread ? thread->gpuThreads() : nullptr) {
        const PositionResponse *kernel = gpu->kernel();
        const bool active = gpu->isActive();
        // The first string opens the list and the second closes it, so the two have to be changed
        // together. Text values are escaped because a kernel name may hold angle brackets, as a
        // template's does, which would otherwise be read as tags.
        return QStringLiteral("<dl><dt>%1</dt><dd><tt>%2</tt></dd><dt>%3</dt><dd><tt>%4</tt></dd>"
                              "<dt>%5</dt><dd><tt>%6</tt></dd><dt>%7</dt><dd><tt>%8</tt></dd>")
                   .arg(tr("Kernel name"), (kernel ? kernel->function : QString()).toHtmlEscaped(),
                        tr("Status"), (active ? tr("Active") : tr("Sleeping")).toHtmlEscaped(),
                        tr("Current thread"),
                        (active ? gpu->current().toString() : tr("None")).toHtmlEscaped(),
                        tr("Dimensions"), gpu->dimensions().toString().toHtmlEscaped())
            + QStringLiteral("<dt>%1</dt><dd><tt>%2</tt></dd><dt>%3</dt><dd><tt>%4</tt></dd>"
                             "</dl>")
                  .arg(tr("Active threads"), QString::number(gpu->totalThreads()), tr("GPU device"),
                       QString::number(gpu->getFocussedDeviceNumber()));
    }
    QString text;
    const int modelId = process->getThreadModelId(index).value();
    // A negative model id means the thread has no number in the programming model, so its kind is
    // told instead. Being a system thread is tested first and wins over being an OpenMP control
    // thread; a thread that is neither adds no line here.
    if (modelId < 0) {
        if (process->isSystemThread(index))
            text += QStringLiteral("<dt>%1</dt>").arg(tr("System thread"));
        else if (process->isOpenMpControlThread(index))
            text += QStringLiteral("<dt>%1</dt>").arg(tr("OpenMP control thread"));
    } else if (Nomenclature::isMPC()) {
        text += QStringLiteral("<dt>%1 %2</dt> ")
                    .arg(Nomenclature::thread(false, false, true, true).toHtmlEscaped(),
                         QString::number(modelId));
    } else if (const VSystem2 *session = VSystem2::getVSystem2();
               session && session->getNumOpenMPThreads() > 0) {
        text += QStringLiteral("<dt>%1</dt> ").arg(tr("OpenMP thread %1").arg(modelId));
    }
    // The back end's own words: shown as text, never read as markup.
    const QString extra = thread ? thread->extra() : QString();
    if (!extra.isEmpty())
        text += QStringLiteral("<dt>%1</dt>").arg(extra.toHtmlEscaped());
    // Returning before the wrapping tags are added keeps an empty list from counting as a tool
    // tip.
    if (text.isEmpty())
        return QString();
    return QStringLiteral("<dl>") + text + QStringLiteral("</dl>");
}

void ThreadGroupWidget::setSizes(bool repaint)
{
    PListView::setSizes(repaint);
    // Only a change is announced: going from 40 to 60 sends the signal, and a further call at 60
    // sends nothing. The stored height starts at -1, so the first real height counts as a change.
    const int highest = maximumSizeHint().height();
    if (highest == m_lastMaximumHeight)
        return;
    m_lastMaximumHeight = highest;
    // Queued, so that a listener which resizes the dock doesn't run in the middle of this call.
    // With `this` as context, the call is dropped if the widget is deleted first.
    QMetaObject::invokeMethod(
        this, [this] { emit sizesChanged(); }, Qt::QueuedConnection);
}

void ThreadGroupWidget::clearThreads()
{
    if (m_row)
        m_row->removeAll();
    refresh();
}

void ThreadGroupWidget::reset()
{
    if (m_row)
        m_row->removeAll();
    // Goes through the override above, so the label is renewed along with the view.
    setCurrentView(AutomaticView);
}

void ThreadGroupWidget::showAllThreads()
{
    // The choice is kept in Morphable's static setting, not in this widget; displayMenu reads it
    // back to place the check mark.
    Morphable::setThreadsHidden(HideNone);
}

void ThreadGroupWidget::hideOpenMpControlThreads()
{
    Morphable::setThreadsHidden(HideOpenMpControl);
}

void ThreadGroupWidget::hideSystemThreads()
{
    Morphable::setThreadsHidden(HideSystem);
}

void ThreadGroupWidget::displayMenu(PListRow *, int, QPoint position)
{
    // The one menu is reused. Clearing it deletes the actions it owns, and their connections go
    // with them, so entries don't pile up from one right-click to the next.
    m_menu->clear();
    const ThreadsHidden hidden = Morphable::getThreadsHidden();
    const auto entry
        = [this](const QString &text, bool checked, void (ThreadGroupWidget::*slot)()) {
              QAction *action = m_menu->addAction(text);
              action->setCheckable(true);
              action->setChecked(checked);
              connect(action, &QAction::triggered, this, slot);
          };
    entry(tr("Show all threads"), hidden == HideNone, &ThreadGroupWidget::showAllThreads);
    entry(tr("Hide only OpenMP control threads"), hidden == HideOpenMpControl,
          &ThreadGroupWidget::hideOpenMpControlThreads);
    entry(tr("Hide all system/inactive threads"), hidden == HideSystem,
          &ThreadGroupWidget::hideSystemThreads);
    m_menu->addSeparator();
    addDisplayMenuOptions(m_menu);
    // popup returns at once while the menu is still open, so the menu has to outlive this call and
    // can't be a local object.
    m_menu->popup(position);
}

void ThreadGroupWidget::contextMenuEvent(QContextMenuEvent *event)
{
    // displayMenu uses neither its row nor its item argument, so null and -1 are enough.
    displayMenu(nullptr, -1, event->globalPos());
    event->accept();
}

void ThreadGroupWidget::saveToXml(QXmlStreamWriter &writer, bool)
{
    writer.writeTextElement(QStringLiteral("viewmode"), getCurrentViewAsString());
}

bool ThreadGroupWidget::loadFromXml(const QDomElement &element, bool)
{
    // Starts from the present view, so a session without a viewmode element keeps it. If there are
    // several such elements the last one counts, and tag names match in either case.
    QString view = getCurrentViewAsString();
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (child.tagName().toLower() == QLatin1String("viewmode"))
            view = child.text();
    }
    if (!view.isEmpty())
        PListView::setCurrentView(view);
    return true;
}
