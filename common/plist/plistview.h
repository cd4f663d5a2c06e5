/*
 * Declares a scrolling widget that holds rows of integer items and the settings shared between
 * them. Selection requests arrive through the update slots, which make the given row current with
 * selectRow, change that row's selection and finish in selectionChanged, where the signals are
 * emitted; updateSelectRow stops short of that and reports nothing. The code behind them shares
 * mSelectedRow, which may be null, and mLastItem, the item a range selection starts from, with -1
 * standing for no item. The class stays abstract until a subclass supplies getExtraInfoText.
 */
#pragma once

#include "common/plist/plisttypes.h"
#include "common/utils/compactset.h"
#include "common/utils/intprocessmap.h"

#include <QAction>
#include <QColor>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QScrollArea>
#include <QString>
#include <QTimer>
#include <QVector>

class PListRow;
class QMenu;

// Processes or threads shown as named, coloured groups (rows). The view owns
// the rows and everything they share: sizes, item states and their colours,
// item names, the item words, the display mode, the current row and the
// current item. Rows never change their own selection on user input: they
// send a request, the view applies it to the row and reports to the outside.
class PListView : public QScrollArea
{
    Q_OBJECT

public:
    PListView(QWidget *parent = nullptr, const char *name = nullptr,
              Qt::WindowFlags flags = Qt::WindowFlags());
    ~PListView() override;

    // Rows.
    PListRow *addRow(const QString &name, bool readOnly = false, bool autoAdded = false);
    void removeRow(PListRow *row);
    void removeRow(const QString &name);
    void renameRow(PListRow *row, const QString &name);
    void clearRows();
    PListRow *getRow(const QString &name) const;
    // The result goes straight into selectRow when a selection is made by row index, and selectRow
    // takes null as "no current row".
    PListRow *getRow(int index) const;
    int getNumRows() const { return mRows.size(); }
    bool isNameUnique(const QString &name) const;
    bool isReadOnly(const QString &name) const;
    void editName(PListRow *row);
    void editName(const QString &name);
    void setRowColor(const QString &name, const QColor &color);
    void setRowColorHL(const QString &name, const QColor &color);
    void setRowColorFaded(const QString &name, const QColor &color);

    // Items.
    void addItem(PListRow *row, int item);
    void addItems(PListRow *row, const CompactSet<int> &items);
    void removeItem(PListRow *row, int item);
    void removeItems(PListRow *row, const CompactSet<int> &items);
    void replaceItems(PListRow *row, const CompactSet<int> &items);

    // States, names and words.
    void setNumItemStates(int count);
    int getNumItemStates() const { return mNumItemStates; }
    void setItemStateColor(int state, const QColor &normal, const QColor &selected);
    void setUsingStates(bool on);
    bool usingStates() const { return mUsingStates; }
    void setItemState(int item, int state);
    void setItemsState(const CompactSet<int> &items, int state);
    int getItemState(int item) const;
    CompactSet<int> getStateItems(int state) const;
    // Hands out a reference to the view's own table, so it shows later colour changes and must not
    // outlive the view. Copy it if a fixed set of colours is needed.
    const QVector<QPair<QColor, QColor>> &getStateColors() const { return mStateColors; }
    QColor getItemColor(int item, bool selected) const;
    virtual QString getStateName(int state);
    void setItemName(int item, const QString &name);
    QString getItemName(int item) const;
    virtual int getItemByName(const QString &name) const;
    // Stores the flag and nothing more, like the other inline setters of this class: no layout,
    // repaint or signal follows, so a caller that changes a visible setting has to bring about the
    // redraw itself.
    void setUsingNames(bool on) { mUsingNames = on; }
    bool usingNames() const { return mUsingNames; }
    void setItemText(const QString &single, const QString &plural);
    QString getPluralItemText() const { return mPluralItemText; }
    QString getItemText(int count) const;

    // Sizes, flags and modes.
    int getBorderSize() const { return mBorderSize; }
    void setBorderSize(int size) { mBorderSize = size; }
    int getNameSize() const { return mNameSize; }
    void setNameSize(int size) { mNameSize = size; }
    int getNumColumns() const { return mNumColumns; }
    void setNumColumns(int columns) { mNumColumns = columns; }
    int getItemHeight() const { return mItemHeight; }
    void setItemHeight(int height) { mItemHeight = height; }
    int getItemWidth() const { return mItemWidth; }
    // The full width of the widget, including its frame and any vertical scroll bar, so it can be
    // larger than the viewport in which the rows are visible.
    int getWidth() const { return width(); }
    PListItemShape getItemShape() const { return mItemShape; }
    bool isFadedMode() const { return mFadedMode; }
    bool isDragAndDropEnabled() const { return mDragAndDropEnabled; }
    bool isMultipleSelectEnabled() const { return mMultipleSelectEnabled; }
    bool isSelectedRowIndicated() const { return mSelectedRowIndicated; }
    bool isOnlyShowSelectedRow() const { return mOnlyShowSelectedRow; }
    // The item that the last selection request left as current, or -1 for none. It need not be
    // selected: updateSelectionRemove leaves the item it has just deselected here.
    int getLastItem() const { return mLastItem; }
    GroupDisplayView getCurrentView() const { return mCurrentView; }
    // Null while no row is current, for example after selectRow(nullptr), so callers have to check
    // it.
    PListRow *getSelectedRow() const { return mSelectedRow; }

    // A subclass that overrides this hides the QString overload below for calls made through the
    // subclass type, unless it adds a using declaration.
    virtual void setCurrentView(GroupDisplayView view);
    void setCurrentView(const QString &text);
    QString getCurrentViewAsString() const;
    void addDisplayMenuOptions(QMenu *menu);

    int getWidestSummaryTextWidth() const;
    void mapRanks(const QMap<int, int> &oldToNew);

    // Selection protocol.
    void selectRow(PListRow *row);
    // Overloaded with the slot that takes a row index: a literal 0 as first argument picks the
    // index version and means the first row, whereas nullptr picks this one and means no row.
    void selectItem(PListRow *row, int item);
    // Call this last, once the row's selection and mLastItem have their final values, because it
    // reads both to build the report.
    void selectionChanged();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    virtual QSize maximumSizeHint() const;

    Q_INVOKABLE virtual QString getExtraInfoText(int item) const = 0;

signals:
    // Emitted just before singleSelection or multipleSelection, for each reported change,
    // including those made by keyboard or by a direct call and not just by the mouse.
    void click();
    void rowAdded(QString name);
    void rowRemoved(QString name);
    void rowRenamed(QString oldName, QString newName);
    void itemAdded(QString row, int item);
    void itemsAdded(QString row, ProcessSet items);
    void itemRemoved(QString row, int item);
    void itemsRemoved(QString row, ProcessSet items);
    // Sent when no item or one item is selected; an item of -1 says that the row's selection is
    // now empty.
    void singleSelection(QString row, int item);
    // Sent from two selected items upwards, with the whole selection as the text that the row
    // builds, not just the items that changed.
    void multipleSelection(QString row, QString items);

public slots:
    // Moves the current item and tells the current row about it, leaving the selection as it is
    // and emitting nothing.
    void setLastItem(int item);
    void setItemShape(PListItemShape shape) { mItemShape = shape; }
    void selectItem(int rowIndex, int item);
    void updateSelectRow(PListRow *row);
    void updateSelectAll(PListRow *row);
    void updateRowAdd(const QString &name);
    void updateRowRemove(PListRow *row);
    void updateRowRename(PListRow *row, const QString &name);
    void updateItemAdd(const QString &row, int item);
    void updateItemRemove(const QString &row, int item);
    void updateItemsAdd(const QString &row, const ProcessSet &items);
    void updateItemsRemove(const QString &row, const ProcessSet &items);
    void updateItemAdd(PListRow *row, int item);
    void updateItemRemove(PListRow *row, int item);
    void updateItemsAdd(PListRow *row, const ProcessSet &items);
    void updateItemsRemove(PListRow *row, const ProcessSet &items);
    void updateItemsReplace(PListRow *row, const ProcessSet &items);
    void updateSelectionAdd(PListRow *row, int item);
    void updateSelectionRemove(PListRow *row, int item);
    void updateSelectionClear(PListRow *row);
    void updateSelectionNew(PListRow *row, int item);
    void updateSelectionNew(PListRow *row, const ProcessSet &items);
    void updateSelectionToggle(PListRow *row, int item);
    // Extends the selection from the current item to the given one, which then becomes the start
    // of the next range. With mLastItem at 3, a request for 7 asks the row for the range 3 to 7,
    // and a following request for 9 starts at 7.
    void updateSelectionRow(PListRow *row, int item);
    void updateSelectionToggle(PListRow *row, const ProcessSet &items);
    void setFadedMode(bool on) { mFadedMode = on; }
    void onlyShowSelectedRow(bool on);
    void setDragAndDropEnabled(bool on) { mDragAndDropEnabled = on; }
    void setMultipleSelectEnabled(bool on) { mMultipleSelectEnabled = on; }
    void setSelectedRowIndicated(bool on) { mSelectedRowIndicated = on; }
    // Runs on each selectRow call, even when the row is already current, so an override should be
    // cheap and must not call selectRow, which would recurse without end.
    virtual void setSizes(bool repaint = false);
    void startAutoScrolling(int step);
    void stopAutoScrolling();

protected slots:
    virtual void displayMenu(PListRow *row, int item, QPoint position);
    virtual void doubleClick(PListRow *row);
    void refresh();
    void menuDetailedView();
    void menuSummaryView();
    void menuAutomaticView();
    void autoScroll();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    // While true, selectionChanged still passes the current item to the row but emits no signal.
    // Nothing is queued for later, so a subclass that sets this must clear it again and report the
    // final state itself if listeners need it.
    bool suppressSelectionSignals = false;

private:
    friend class PListRow;

    // The state table, with the per-item lookup that painting needs.
    class StateMap : public IntProcessMap
    {
    public:
        using CompactMap<int, int>::valueAt;
        // set(items, state), changing the values of runs that the items
        // match exactly in place.
        void setState(const CompactSet<int> &items, int state);
    };

    void init();
    void setDefaults();
    // Keeps the name index in step when a row of the view changes its name.
    void rowNameChanged(PListRow *row, const QString &oldName);
    // The name's entry: the first row of that name, or none.
    void reindexName(const QString &name);
    // Must run while the row still holds the items, since the replacement selection is worked out
    // from the row's present contents. The row must not be null.
    void selectAfterRemoval(PListRow *row, const CompactSet<int> &removed);
    void scrollBy(int step);
    void applyItemState(const CompactSet<int> &items, int state);
    int heightOfRows(bool forMinimum) const;

    // Null when no row is current. It has to be reset before the row it points to is deleted,
    // because selectRow calls into the old row when the current row changes.
    PListRow *mSelectedRow = nullptr;
    // The order matters: the Up and Down keys step through this list by index.
    QList<PListRow *> mRows;
    // The first row of each name, for lookups by name: a job with many
    // executables has as many rows, looked up at every change.
    QHash<QString, PListRow *> mRowsByName;
    QVector<QString> mItemNames;
    QVector<QPair<QColor, QColor>> mStateColors;
    StateMap mItemStates;
    QVector<CompactSet<int>> mStateItems;
    int mBorderSize = 4;
    int mNameSize = 140;
    int mNumColumns = 16;
    int mItemWidth = 28;
    int mMinimumItemWidth = 28;
    int mItemHeight = 22;
    // Start of the next range selection, or -1 for none. selectRow resets it whenever the current
    // row changes, so code that wants another value must assign it after that call.
    int mLastItem = -1;
    int mNumItemStates = 0;
    bool mUsingNames = false;
    bool mUsingStates = false;
    bool mFadedMode = false;
    bool mOnlyShowSelectedRow = false;
    bool mDragAndDropEnabled = true;
    bool mMultipleSelectEnabled = true;
    bool mSelectedRowIndicated = true;
    PListItemShape mItemShape = RectangleShape;
    GroupDisplayView mCurrentView = AutomaticView;
    QAction *mDetailedAction = nullptr;
    QAction *mSummaryAction = nullptr;
    QAction *mAutomaticAction = nullptr;
    QString mItemText;
    QString mPluralItemText;
    QTimer mAutoScrollTimer;
    int mAutoScrollStep = 0;
    // The widest summary text measured in this turn of the event loop; -1
    // while none is.
    mutable int mWidestSummaryWidth = -1;
};
