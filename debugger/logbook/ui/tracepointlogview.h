#pragma once

#include "common/utils/compactset.h"

#include <QString>
#include <QTableView>

class QAction;
class QMenu;
class VariableListDelegate;

using ProcessRankSet = CompactSet<int>;

// The table of tracepoint hits (shown through the text filter): a context
// menu makes a process group of the selected hits, clears the log or saves
// it as HTML, and a double click opens the tracepoint's source line. The
// values column is costly to measure, so its delegate measures in batches
// and the table asks the delegate's cached sizes. A table scrolled to the
// bottom stays there as hits arrive.
class TracepointLogView : public QTableView
{
    Q_OBJECT

public:
    explicit TracepointLogView(QWidget *parent);

    // "User Defined n" with the lowest n no process group has.
    QString uniqueGroupName() const;
    // The ranks of every selected hit.
    CompactSet<int> selectedRanks() const;
    QMenu *contextMenu() const { return mMenu; }

    int sizeHintForRow(int row) const override;
    int sizeHintForColumn(int column) const override;
    // Also measures the values cells in sight of the model's rows, and
    // again after each relayout of the model (a cleared filter shows every
    // row again that way).
    void setModel(QAbstractItemModel *model) override;

signals:
    // The clicked variable's position in the values cell.
    void variableClicked(const QModelIndex &index, int variableIndex);
    void exportToFile(const QString &filename);
    void jumpTo(const QString &filePath, int line);
    void addGroup(const QString &groupName, const ProcessRankSet &ranks);
    void clearTracepoints();

public slots:
    // Also on every model reset: nothing is selected to make a group of.
    void reset() override;
    // Changed values cells in sight are measured again, in the delegate's
    // batch; so are inserted ones in sight and those scrolled into sight.
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QVector<int> &roles = QVector<int>()) override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    // Asks for an HTML file name and, unless cancelled, asks for the export.
    virtual void exportToFile();
    // Jumps to the file and line that the tracepoint's text names.
    // Follows the newest row when the table was at, or one step from, the
    // bottom.
    void updateGeometries() override;
    void updateVariableListColumnWidth();
    void jumpToCode(const QModelIndex &clickedIndex);
    void createGroup();
    // Asks the model to drop every hit.
    void clear();

protected:
    void selectionChanged(const QItemSelection &selected,
                          const QItemSelection &deselected) override;
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    // The viewport's tool tips: the logged variables of the row, one a line.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Queues the values cells of the rows from start to end that are in
    // sight (or come into sight next at the bottom) for measuring.
    void measureShownRows(int start, int end);
    void measureShownRows();

    VariableListDelegate *mDelegate;
    QMetaObject::Connection mLayoutChanged;
    QMenu *mMenu;
    QAction *mCreateGroup;
};
