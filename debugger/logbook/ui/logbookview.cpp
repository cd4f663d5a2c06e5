#include "debugger/logbook/ui/logbookview.h"

#include "debugger/logbook/ui/logbookwidget.h"
#include "debugger/responses/outputresponse.h"

#include <QBrush>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace {

// Where a tracepoint entry keeps its tracepoint's id.
constexpr int TracepointIdRole = Qt::UserRole + 2;
// Icons larger than the tool bar's step icon are scaled down to it.
constexpr int MaxIconSize = 22;

QString rankText(const CompactSet<int> &ranks, const QString &fallback = QString())
{
    if (!ranks.isEmpty())
        return ranks.toString(false);
    return fallback.isEmpty() ? QStringLiteral("n/a") : fallback;
}

QTreeWidgetItem *createRowItem(const QString &time, const QString &ranks, const QString &text)
{
    auto *item = new QTreeWidgetItem;
    item->setText(0, time);
    item->setText(1, ranks);
    item->setText(3, text);
    return item;
}

QTreeWidgetItem *createTextItem(const QString &text)
{
    return new QTreeWidgetItem(QStringList{text});
}

} // namespace

LogbookView::LogbookView(LogbookRole role, QWidget *parent, ProjectFilesIndex *index)
    : OfflineLog(parent)
    , mRole(role)
    , mFilesIndex(index)
{
    // Stops and snapshots are shown as they come.
    stopMode = Immediate;
    dataMode = Immediate;
    mWidget = new LogbookWidget(this, parent);
    connect(mWidget.data(), &LogbookWidget::itemDoubleClicked, this,
            &LogbookView::onItemDoubleClicked);
    clear();
}

LogbookView::~LogbookView()
{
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

void LogbookView::clear()
{
    mStartTime = QDateTime();
    if (mWidget)
        mWidget->clear();
    mOutputItem = nullptr;
}

// m:ss.mmm; minutes are never folded into hours.
QString LogbookView::timeText(bool roundedToSeconds)
{
    const QDateTime now = QDateTime::currentDateTime();
    if (mStartTime.isNull())
        mStartTime = now;
    const qint64 ms = mStartTime.msecsTo(now);
    const qint64 seconds = ms / 1000;
    QString text
        = QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (!roundedToSeconds)
        text += QStringLiteral(".%1").arg(ms % 1000, 3, 10, QLatin1Char('0'));
    return text;
}

QTreeWidgetItem *LogbookView::addMessageItem(const LogMessage &message)
{
    QTreeWidgetItem *item
        = createRowItem(timeText(true), rankText(message.ranks()), message.text());
    QPixmap icon = message.icon();
    if (!icon.isNull()) {
        if (icon.width() > MaxIconSize || icon.height() > MaxIconSize)
            icon = icon.scaled(MaxIconSize, MaxIconSize, Qt::KeepAspectRatio,
                               Qt::SmoothTransformation);
        item->setData(2, Qt::DecorationRole, icon);
    }
    if (!message.details().isEmpty()) {
        QTreeWidgetItem *caption = createTextItem(tr("Details"));
        caption->addChild(createTextItem(message.details()));
        item->addChild(caption);
    }
    if (mWidget)
        mWidget->addTopLevelItem(item);
    return item;
}

void LogbookView::handleMessage(const LogMessage *message)
{
    if (!mWidget)
        return;
    if (message->isProgressAction())
        mOutputItem = nullptr;
    addMessageItem(*message);
}

void LogbookView::handleStop(const LogStop *stop)
{
    if (mWidget)
        addMessageItem(*stop);
}

void LogbookView::handleAddTracepoint(const LogAddTracepoint *tracepoint)
{
    if (!mWidget || mAddedTracepoints.contains(tracepoint->getId()))
        return;
    QTreeWidgetItem *item = addMessageItem(*tracepoint);
    mAddedTracepoints.insert(tracepoint->getId(), *tracepoint);
    item->setData(0, TracepointIdRole, tracepoint->getId());
}

void LogbookView::handleEditTracepoint(const LogEditTracepoint *tracepoint)
{
    if (!mWidget)
        return;
    QTreeWidgetItem *item = addMessageItem(*tracepoint);
    mAddedTracepoints.insert(tracepoint->getId(), *tracepoint);
    item->setData(0, TracepointIdRole, tracepoint->getId());
}

// A line that arrives in pieces on one channel shows as one row.
void LogbookView::handleRawOutput(const LogRawOutput *output)
{
    if (!mWidget)
        return;
    if (!mOutputItem) {
        mOutputItem = createRowItem(timeText(true), QString(), tr("Output"));
        mOutputItem->setIcon(2, QIcon(QStringLiteral(":/terminal-22.png")));
        mWidget->addTopLevelItem(mOutputItem);
    }
    const QString text = output->decodedData().isEmpty() ? QString::fromUtf8(output->data())
                                                         : output->decodedData();
    if (text.isEmpty())
        return;
    QStringList parts = text.split(QLatin1Char('\n'));
    const bool wasOpen = mRawLineOpen;
    mRawLineOpen = !parts.last().isEmpty();
    if (parts.last().isEmpty())
        parts.removeLast();
    if (wasOpen && mOutputItem->childCount() > 0 && output->channel() == mLastRawChannel
        && !parts.isEmpty()) {
        QTreeWidgetItem *last = mOutputItem->child(mOutputItem->childCount() - 1);
        last->setText(3, last->text(3) + parts.takeFirst());
    }
    mLastRawChannel = output->channel();
    const bool error = output->channel() == OutputResponse::Error;
    for (const QString &part : qAsConst(parts)) {
        QTreeWidgetItem *row = createRowItem(timeText(false), QString(), part);
        if (error) {
            for (int column = 0; column < 4; ++column)
                row->setForeground(column, QBrush(Qt::red));
        }
        mOutputItem->addChild(row);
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
    const LogAddTracepoint tracepoint = mAddedTracepoints.value(id);
    if (tracepoint.getFunction().isEmpty())
        emit jumpToFileLine(tracepoint.getFile(), tracepoint.getLine());
    else
        emit jumpToFunction(tracepoint.getFunction());
}
