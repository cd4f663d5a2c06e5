#pragma once

#include "common/plist/plisttypes.h"
#include "common/utils/compactset.h"

#include <QColor>
#include <QFont>
#include <QLineEdit>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPixmap>
#include <QPushButton>
#include <QRect>
#include <QValidator>
#include <QVector>
#include <QWidget>

#include <memory>

class PListView;
class QMimeData;
class QPainter;

// One named group of the process list: its items (ranks or threads) shown
// as a grid of cells (detailed) or one summary line. User input becomes
// requests to the view, which decides the selection and calls back.
class PListRow : public QWidget
{
    Q_OBJECT

public:
    PListRow(const QString &name, QWidget *parent, PListView *view, bool readOnly,
             bool autoAdded);
    ~PListRow() override;

    CompactSet<int> getItems() const { return mItems; }
    int getFirstItem() const;
    int getLastItem() const;
    int getIndex(int item) const;
    int getItemByIndex(int index) const;
    void mapRanks(const QMap<int, int> &oldToNew);

    bool isReadOnly() const { return mReadOnly; }
    static QString makeFadedName(const QString &text);

    GroupDisplayView getCurrentView() const;
    bool shouldShowButton() const;
    QPoint getItemPosition(int item) const;
    QRect getItemRect(int item) const;
    int getColumn(int x) const;
    int getRow(int y) const;
    int getItem(const QPoint &point) const;

    void lastSelectedItemUpdated(int item);

    // Painting helpers; the flag asks for the name column's colours.
    QColor getBackgroundColor(bool nameColumn) const;
    QColor getTextColor(bool nameColumn) const;
    QColor getCommentColor() const;
    QString getSummaryText(QString *uncut = nullptr) const;

    // The drag payload of the selection, and the items a dropped payload
    // adds: those of its text that some row of the view holds.
    std::unique_ptr<QMimeData> createMimeData() const;
    CompactSet<int> itemsFromDrop(const QMimeData *data) const;
    // What a drop of the data does; false when it changes nothing.
    bool dropItems(const QMimeData *data);
    // The stippled image of the selected cells; topLeft receives its corner.
    QPixmap dragImage(QPoint *topLeft) const;

    // Read by tests and the tool-tip handler.
    const QList<QPair<QRect, QString>> &toolTipRegions() const { return mToolTips; }
    QLineEdit *currentItemField() const { return itemField(); }
    QLineEdit *nameEditor() const { return nameField(); }
    QPushButton *showButton() const { return mShowButton; }
    QString getDisplayName() const { return mDisplayName; }
    int nameLayout() const { return mNameLayout; }

signals:
    void updateRowRename(PListRow *row, const QString &name);
    void updateSelectRow(PListRow *row);
    void updateSelectAll(PListRow *row);
    void updateSelectionNew(PListRow *row, int item);
    void updateSelectionNew(PListRow *row, const ProcessSet &items);
    void updateSelectionAdd(PListRow *row, int item);
    void updateSelectionToggle(PListRow *row, int item);
    void updateSelectionRow(PListRow *row, int item);
    void updateSelectionClear(PListRow *row);
    void updateItemAdd(PListRow *row, int item);
    void updateItemRemove(PListRow *row, int item);
    void updateItemsAdd(PListRow *row, const ProcessSet &items);
    void updateItemsRemove(PListRow *row, const ProcessSet &items);
    void displayMenu(PListRow *row, int item, QPoint position);
    void doubleClick(PListRow *row);

public slots:
    void addItem(int item, const QPixmap &icon = QPixmap());
    void addItems(const ProcessSet &items);
    void removeItem(int item);
    void removeItems(const ProcessSet &items);
    void removeAll();
    bool contains(int item) const;
    int getNumItems() const;
    bool isEmpty() const { return mItems.isEmpty(); }

    void selectionNew(int item);
    void selectionNew(const ProcessSet &ranks);
    void selectionAdd(int item);
    bool selectionRemove(int item);
    void selectionClear();
    void selectionToggle(int item);
    void selectionToggle(const ProcessSet &items);
    void selectionRow(int a, int b);
    void selectAll();
    bool isItemSelected(int item) const;
    bool isSelectionEmpty() const { return mSelection.isEmpty(); }
    int getNumSelected() const;
    ProcessSet getSelectedList() const { return mSelection; }
    QString getSelected() const;
    int getSingleSelected() const;
    void select(bool selected) { mRowSelected = selected; }

    void setName(const QString &name);
    QString getName() const { return mName; }
    void editName();
    void editingDone();
    void setEditable(bool editable) { mEditable = editable; }

    void setRowColor(const QColor &color) { mRowColor = color; }
    void setRowColorHL(const QColor &color) { mHighlightColor = color; }
    void setRowColorFaded(const QColor &color) { mFadedColor = color; }
    QColor getRowColor() const { return mRowColor; }
    QColor getRowColorHL() const { return mHighlightColor; }
    QColor getRowColorFaded() const { return mFadedColor; }

    void setCurrentView(GroupDisplayView view) { mDisplayMode = view; }
    int getWidth() const;
    int getHeight() const;
    int getMinimumHeight() const;
    int getSummaryTextWidth() const;

    void selectItemViaEdit();

    bool isAutoAdded() const { return mAutoAdded; }
    void setAutoAdded(bool autoAdded) { mAutoAdded = autoAdded; }
    PListView *getOwner() const { return mView; }
    QPoint test_getItemPosition(int threadId) const { return getItemPosition(threadId); }
    int test_getItemByIndex(int index) const { return getItemByIndex(index); }

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

    void paintBackground(QPaintEvent *event, QPainter &painter);
    void paintName(QPaintEvent *event, QPainter &painter);
    void paintSummaryView(QPaintEvent *event, QPainter &painter);
    void paintDetailedView(QPaintEvent *event, QPainter &painter);
    void drawItem(QPainter &painter, int x, int y, int w, int h);

private:
    void startDrag();
    int xOrigin() const;
    QLineEdit *itemField() const;
    QLineEdit *nameField() const;

    PListView *mView;
    QString mName;
    QString mDisplayName;
    CompactSet<int> mItems;
    QVector<QPixmap> mIcons;
    CompactSet<int> mSelection;
    int mPressedItem = -1;
    bool mRowSelected = false;
    bool mEditable = true;
    bool mReadOnly = false;
    bool mPendingRelease = false;
    QColor mRowColor = QColor(200, 200, 200);
    QColor mHighlightColor = QColor(255, 255, 255);
    QColor mFadedColor = QColor(127, 127, 127);
    GroupDisplayView mDisplayMode = AutomaticView;
    QList<QPair<QRect, QString>> mToolTips;
    mutable QLineEdit *mItemEdit = nullptr;
    mutable QLineEdit *mNameEdit = nullptr;
    QPushButton *mShowButton = nullptr;
    QPoint mPressPosition;
    int mNameLayout = 0;
    bool mAutoAdded = false;
    // Set while the row is one of its view's rows; its renames then reach
    // the view's name index.
    bool mListed = false;
    // The summary text last measured, in the font it was measured in: a
    // view of many rows measures all of them for every paint.
    mutable QString mMeasuredSummary;
    mutable QFont mMeasuredFont;
    mutable int mMeasuredSummaryWidth = 0;

    friend class PListView;
};

// Lets only numbers into the current-item field; acceptable when the number
// is one of the row's items.
class PListRowItemValidator : public QValidator
{
    Q_OBJECT

public:
    PListRowItemValidator(PListRow *row, QObject *parent);
    State validate(QString &input, int &pos) const override;

private:
    PListRow *mRow;
};
