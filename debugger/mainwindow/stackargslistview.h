#pragma once

#include <QString>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <vector>

class StackResponse;

// One frame of the stack frames list: the tidied frame text (shown), the
// frame's function name (column 1, hidden) and its index in the stack.
class StackArgsListViewItem : public QTreeWidgetItem
{
public:
    StackArgsListViewItem(const QString &text, const QString &function, int frameNumber);

    int getFrameNumber() const { return m_frameNumber; }
    // By frame number, whatever the texts say.
    bool operator<(const QTreeWidgetItem &other) const override;

private:
    int m_frameNumber;
};

// The call stack of the current thread, one line per frame, the outermost
// frame at the top and the executing frame at the bottom; the current frame
// stays highlighted. A click asks for that frame to become current.
class StackArgsListView : public QTreeWidget
{
    Q_OBJECT

public:
    explicit StackArgsListView(QWidget *parent = nullptr, const char *name = nullptr);

    // Rebuilds the list from the stack (nothing while a click is reported),
    // and writes the new stack to the logbook.
    void update(const StackResponse *stack);
    using QTreeWidget::update;

    // Makes the frame with that number current; a number outside the list
    // leaves it as it is.
    void setCurrentItemByIndex(int index);
    // The current item's frame number, -1 when there is none.
    int getSelectedFrameNumber() const;
    // "#12 compute" for the current frame; its function alone when its text
    // has no frame number; null when no frame is current.
    QString getCurrentFrame() const;
    // Every line, outermost first, each ended by a newline.
    QString toString() const;
    void copy() const;

    // Moves a raw code address ("0x4a2 in ") from its place in a frame
    // text to the end of the line: "#4 compute (n=3) at solver.c:88 (at
    // 0x4a2)". Texts without one come back unchanged.
    static QString tidyAddress(const QString &text);

    int itemCount() const { return int(m_items.size()); }
    StackArgsListViewItem *itemAt(int frameNumber) const;

signals:
    void stackClicked(int frameNumber);

public slots:
    // Empties the list, unless a click is being reported.
    virtual void clear();
    void frameClicked(QTreeWidgetItem *item, int column);
    // The current stack of the current process, afresh.
    void updateStackCombo();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // In frame order; the tree owns them.
    std::vector<StackArgsListViewItem *> m_items;
    // Set while a click is reported: a stack that the click brings at once
    // must not rebuild the list under it.
    bool m_updatesSuspended = false;
};
