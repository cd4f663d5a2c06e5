#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class LogbookView;
class PathField;
class QContextMenuEvent;
class QMenu;
class QScrollBar;
class QTreeWidget;
class QTreeWidgetItem;

// The visible part of a logbook view: the tree of time-stamped entries in
// four columns (time, ranks, icon, message), drawn cell by cell as plain
// text, rich text or lists of logged variables, with a tool bar and a
// context menu. The session's logbook has an icon bar at its right (export,
// compare, annotate) and scrolls to each new entry; a comparison pane has a
// bar above the tree with its file's name and an open button. The view fills
// the tree; the widget belongs to its Qt parent, not to the view.
class LogbookWidget : public QWidget
{
    Q_OBJECT

public:
    LogbookWidget(LogbookView *view, QWidget *parent);

    QTreeWidget *tree() const { return mTree; }
    QMenu *contextMenu() const { return mContextMenu; }
    QString filename() const { return mFilename; }
    // Appends an entry; the session's logbook then shows the newest entry
    // once control is back in the event loop.
    void addTopLevelItem(QTreeWidgetItem *item);
    // The first entry whose message contains the text, whatever its case:
    // deleted, expanded, or its child whose time column is exactly the child
    // text expanded. False when there is none.
    bool removeItem(const QString &text);
    bool expandItem(const QString &text);
    bool expandSecondLevelItem(const QString &text, const QString &childText);
    // Sets the cell's text at once; the tree hears of it, as it would of
    // the text set, once control is back in the event loop, however often
    // the cell changed meanwhile: a stop entry's ranks change with every
    // stop that joins it, and each change the tree hears of measures the
    // row and the columns again.
    void setTextOncePerTurn(QTreeWidgetItem *item, int column, const QString &text);
    void clear();
    void setFilename(const QString &filename);
    void setVerticalScrollBarValue(int value);
    void setHorizontalScrollBarValue(int value);
    // Every entry and, below it, its children: the display texts of each
    // item's columns, each followed by a blank, one item a line, and a blank
    // line after each entry.
    QString dump() const;

public slots:
    // The logbook XML and the HTML report through the file dialogs; a
    // cancelled dialog does nothing.
    void exportLogbook();
    void openLogbook();
    void exportLogbookHtml();
    bool openLogbookHtml();
    // Compares the session's logbook with a saved one.
    void openCompareWindow();
    // Asks for a line of text and logs it into this logbook alone.
    void addAnnotation();
    void verticalScrollBarMoved(int value);
    void horizontalScrollBarMoved(int value);

signals:
    void itemDoubleClicked(QTreeWidgetItem *item, int column);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QTreeWidgetItem *findFirst(const QString &text) const;

    QString mFilename;
    // Only in comparison panes: the whole path, shown by its end where it
    // does not fit, and as the tip.
    PathField *mFilenameEdit = nullptr;
    QPointer<LogbookView> mView;
    bool mScrollsToNewest;
    // A scroll to the newest entry is queued.
    bool mScrollPending = false;
    QTreeWidget *mTree;
    QScrollBar *mVerticalBar;
    QScrollBar *mHorizontalBar;
    QMenu *mContextMenu = nullptr;
};
