/*
 * Shows a stack as a one-column tree, keeps it in step with the current process and reports clicks
 * on frames. update() empties the list, makes one item per frame, adds them together, marks the
 * stack's own frame and logs the text; updateStackCombo() feeds it from the current process. Items
 * are held in m_items by frame number while the tree sorts them the other way round, so a frame
 * number is an index into m_items, not a row. A click sets m_updatesSuspended while stackClicked
 * is emitted, and update() and clear() do nothing for that time.
 */
#include "debugger/mainwindow/stackargslistview.h"

#include "debugger/logbook/logdata.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/responses/positionresponse.h"
#include "debugger/responses/stackresponse.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vsystem2.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QSignalBlocker>

namespace {

// An offline run logs stacks only once its start-up is over: the stops on
// the way there are the launcher's, not the program's.
bool shouldLogStacks()
{
    if (!OfflineSupport::isOffline())
        return true;
    const VSystem2 *session = VSystem2::getVSystem2();
    // With no session there is no finished start-up either, so nothing is logged.
    return session && session->hasStartupFinished();
}

} // namespace

StackArgsListViewItem::StackArgsListViewItem(const QString &text, const QString &function,
                                             int frameNumber)
    : m_frameNumber(frameNumber)
{
    setText(0, text);
    setText(1, function);
}

bool StackArgsListViewItem::operator<(const QTreeWidgetItem &other) const
{
    // Sorting by text would put "#10" before "#2"; the numbers keep them in order. An item of
    // another type falls back to the base class's order.
    if (const auto *frame = dynamic_cast<const StackArgsListViewItem *>(&other))
        return m_frameNumber < frame->m_frameNumber;
    return QTreeWidgetItem::operator<(other);
}

StackArgsListView::StackArgsListView(QWidget *parent, const char *name)
    : QTreeWidget(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setColumnCount(1);
    setHeaderLabels({tr("Stack Arguments")});
    setRootIsDecorated(false);
    setSortingEnabled(true);
    // Highest frame number first: three frames appear as 2, 1, 0 from the top.
    sortByColumn(0, Qt::DescendingOrder);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // As the last section, the only column would otherwise be stretched to the view's width
    // instead of following its contents.
    header()->setStretchLastSection(false);
    // The current frame stays marked when another view has the focus.
    QPalette colours = palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight,
                     colours.color(QPalette::Active, QPalette::Highlight));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     colours.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(colours);
    connect(this, &QTreeWidget::itemClicked, this, &StackArgsListView::frameClicked);
}

void StackArgsListView::update(const StackResponse *stack)
{
    if (m_updatesSuspended)
        return;
    clear();
    if (!stack || stack->frameCount() == 0)
        return;
    const QStringList &lines = stack->lines();
    const int count = stack->frameCount();
    QList<QTreeWidgetItem *> rows;
    rows.reserve(count);
    m_items.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        // A back end may send fewer lines than frames; such a frame shows empty.
        const PositionResponse *position = stack->frameAt(i);
        auto *item = new StackArgsListViewItem(tidyAddress(lines.value(i)),
                                               position ? position->function : QString(), i);
        m_items.push_back(item);
        rows.append(item);
    }
    addTopLevelItems(rows);
    const int selected = stack->frame();
    if (selected >= 0 && selected < count) {
        // Marking the frame here is not a user's choice, so listeners to the view's signals hear
        // nothing of it.
        const QSignalBlocker quiet(this);
        setCurrentItem(m_items[size_t(selected)]);
    }
    // Comes after the rows are in place, because toString() reads them from the tree.
    if (shouldLogStacks())
        LogData::create(LogData::CurrentStack, toString(), CompactSet<int>()).log();
}

void StackArgsListView::clear()
{
    if (m_updatesSuspended)
        return;
    // The pointers go first: QTreeWidget::clear() deletes the items they refer to.
    m_items.clear();
    QTreeWidget::clear();
}

void StackArgsListView::updateStackCombo()
{
    // Without a current process or a stack the list stays empty instead of showing old frames.
    clear();
    VProcess *process = VProcess::getCurrent();
    if (const StackResponse *stack = process ? process->getCurrentStack() : nullptr)
        update(stack);
}

void StackArgsListView::frameClicked(QTreeWidgetItem *item, int)
{
    const auto *frame = dynamic_cast<StackArgsListViewItem *>(item);
    if (!frame)
        return;
    // The former value returns on leaving, so the guard covers slots the signal calls directly,
    // not queued ones.
    const QScopedValueRollback<bool> suspended(m_updatesSuspended, true);
    emit stackClicked(frame->getFrameNumber());
}

StackArgsListViewItem *StackArgsListView::itemAt(int frameNumber) const
{
    if (frameNumber < 0 || frameNumber >= itemCount())
        return nullptr;
    return m_items[size_t(frameNumber)];
}

void StackArgsListView::setCurrentItemByIndex(int index)
{
    if (StackArgsListViewItem *item = itemAt(index))
        setCurrentItem(item);
}

int StackArgsListView::getSelectedFrameNumber() const
{
    const auto *frame = dynamic_cast<const StackArgsListViewItem *>(currentItem());
    return frame ? frame->getFrameNumber() : -1;
}

QString StackArgsListView::getCurrentFrame() const
{
    const QTreeWidgetItem *item = currentItem();
    if (!item)
        return QString();
    // Takes the digits after optional blanks and an optional # or [, so "[12] ..." with the
    // function "compute" gives "#12 compute".
    static const QRegularExpression number(QStringLiteral("^\\s*[#\\[]?(\\d+)"));
    const QString function = item->text(1);
    const QRegularExpressionMatch match = number.match(item->text(0));
    if (!match.hasMatch())
        return function;
    const QString frame = QLatin1Char('#') + match.captured(1);
    return function.isEmpty() ? frame : frame + QLatin1Char(' ') + function;
}

QString StackArgsListView::toString() const
{
    QString text;
    // Walks the rows, not m_items, so the text comes in the order shown.
    const int count = topLevelItemCount();
    for (int i = 0; i < count; ++i)
        text += topLevelItem(i)->text(0) + QLatin1Char('\n');
    return text;
}

void StackArgsListView::copy() const
{
    QApplication::clipboard()->setText(toString());
}

QString StackArgsListView::tidyAddress(const QString &text)
{
    static const QRegularExpression address(QStringLiteral("(0x\\w+) in "));
    static const QString interpreted = QStringLiteral(" interpreted by ");
    if (!address.match(text).hasMatch())
        return text;
    // The pattern holds blanks, so a text that matches has one.
    const int firstSpace = text.indexOf(QLatin1Char(' '));
    // For "#4 0x4a2 in compute (n=3)" the head is "#4" and the body the rest; where becomes
    // "0x4a2" and tail "compute (n=3)", which gives "#4 compute (n=3) (at 0x4a2)".
    const QString head = text.left(firstSpace);
    QString prefix;
    QString body;
    const int separator = text.indexOf(interpreted);
    if (separator >= 0) {
        // Everything up to and including " interpreted by " is kept as it is, its own address
        // included; the address after it is the one moved.
        const int end = separator + interpreted.size();
        prefix = text.mid(firstSpace + 1, end - firstSpace - 1);
        body = text.mid(end).trimmed();
    } else {
        body = text.mid(firstSpace + 1);
    }
    QString where;
    QString tail;
    const QRegularExpressionMatch match = address.match(body);
    if (match.hasMatch()) {
        where = match.captured(1);
        tail = body.mid(match.capturedEnd());
    }
    // One substitution for all four: a "%1" in a frame text stays as it is.
    return tr("%1 %2%3 (at %4)").arg(head, prefix, tail, where);
}

void StackArgsListView::keyPressEvent(QKeyEvent *event)
{
    // The base class would copy the current cell; here the shortcut takes the whole stack.
    if (event->key() == Qt::Key_C && (event->modifiers() & Qt::ControlModifier)) {
        copy();
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void StackArgsListView::contextMenuEvent(QContextMenuEvent *event)
{
    // Not run in a nested loop: the menu deletes itself once it closes.
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu->addAction(tr("&Copy all")), &QAction::triggered, this, &StackArgsListView::copy);
    menu->popup(event->globalPos());
    event->accept();
}
