#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class LogbookView;
class QTreeWidget;
class QTreeWidgetItem;

// The visible part of a logbook view: the tree of time-stamped entries in
// four columns (time, ranks, icon, message). The view fills it; the widget
// belongs to its Qt parent (the logbook dock), not to the view.
class LogbookWidget : public QWidget
{
    Q_OBJECT

public:
    LogbookWidget(LogbookView *view, QWidget *parent);

    QTreeWidget *tree() const { return mTree; }
    // Appends an entry; the session's logbook then shows the newest entry
    // once control is back in the event loop.
    void addTopLevelItem(QTreeWidgetItem *item);
    // Deletes the first entry whose message contains the text, whatever
    // its case; false when there is none.
    bool removeItem(const QString &text);
    void clear();
    // Every entry and, below it, its children: the display texts of each
    // item's columns, each followed by a blank, one item a line.
    QString dump() const;

signals:
    void itemDoubleClicked(QTreeWidgetItem *item, int column);

private:
    QPointer<LogbookView> mView;
    bool mScrollsToNewest;
    QTreeWidget *mTree;
};
