#include "debugger/logbook/ui/logbookwidget.h"

#include "common/config/nomenclature.h"
#include "debugger/logbook/ui/logbookview.h"
#include "debugger/logbook/ui/tracepointlogmodel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTreeWidget>

LogbookWidget::LogbookWidget(LogbookView *view, QWidget *parent)
    : QWidget(parent)
    , mView(view)
    , mScrollsToNewest(view && view->role() == MainLogbook)
    , mTree(new QTreeWidget(this))
{
    mTree->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    mTree->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    mTree->setHeaderLabels(
        {tr("Time"), Nomenclature::rank(true, true, false, true), QString(), tr("Message")});
    mTree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    mTree->header()->setStretchLastSection(false);
    connect(mTree, &QTreeWidget::itemDoubleClicked, this, &LogbookWidget::itemDoubleClicked);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mTree);
}

namespace {

// An item that holds text in one column only spans the row.
void spanSingleColumns(QTreeWidgetItem *item)
{
    if (item->columnCount() == 1)
        item->setFirstColumnSpanned(true);
    for (int i = 0; i < item->childCount(); ++i)
        spanSingleColumns(item->child(i));
}

void dumpItem(const QTreeWidgetItem *item, QString &text)
{
    for (int column = 0; column < item->columnCount(); ++column)
        text += TracepointLogModel::textFromLists(item->data(column, Qt::DisplayRole), false)
            + QLatin1Char(' ');
    text += QLatin1Char('\n');
    for (int i = 0; i < item->childCount(); ++i)
        dumpItem(item->child(i), text);
}

} // namespace

void LogbookWidget::addTopLevelItem(QTreeWidgetItem *item)
{
    mTree->addTopLevelItem(item);
    spanSingleColumns(item);
    if (mScrollsToNewest)
        QMetaObject::invokeMethod(mTree, &QTreeWidget::scrollToBottom, Qt::QueuedConnection);
}

bool LogbookWidget::removeItem(const QString &text)
{
    const QList<QTreeWidgetItem *> found = mTree->findItems(text, Qt::MatchContains, 3);
    if (found.isEmpty())
        return false;
    delete mTree->takeTopLevelItem(mTree->indexOfTopLevelItem(found.first()));
    return true;
}

void LogbookWidget::clear()
{
    mTree->clear();
}

QString LogbookWidget::dump() const
{
    QString text;
    for (int i = 0; i < mTree->topLevelItemCount(); ++i) {
        dumpItem(mTree->topLevelItem(i), text);
        text += QLatin1Char('\n');
    }
    return text;
}
