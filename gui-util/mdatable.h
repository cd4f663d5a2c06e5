/*
 * Declares the widget's interface in terms of 64-bit row and column indices, with pixel positions
 * as int. Its state sits behind one private pointer, and counts, sizes and hidden sections are
 * read from two headers: rows belong to the left one, columns to the top one. Many operations are
 * virtual and are also called from within, so an override takes effect for internal changes as
 * well, except for calls made during construction.
 */
#pragma once

#include "kivutilgui_global.h"
#include "mdatableitem.h"
#include "mdatableselection.h"

#include <QPalette>
#include <QScrollArea>

#include <memory>

class MDATableHeader;
class MDATablePrivate;

// The scrolling grid of the array viewer: rows and columns are signed 64-bit
// indices, all rows share one height and all columns one width, and cells
// are held densely (tables whose store of cell pointers stays within a
// fixed memory budget) or sparsely (filled piecemeal); a dense table grown
// beyond the budget goes sparse. Pixel positions are clamped to
// MDATableHeader::MaxCoordinate.
class KIVUTILGUI_EXPORT MDATable : public QScrollArea
{
    Q_OBJECT
    Q_PROPERTY(qint64 numRows READ numRows WRITE setNumRows)
    Q_PROPERTY(qint64 numCols READ numCols WRITE setNumCols)
    Q_PROPERTY(bool showGrid READ showGrid WRITE setShowGrid)
    Q_PROPERTY(FocusStyle focusStyle READ focusStyle WRITE setFocusStyle)
    Q_PROPERTY(int numSelections READ numSelections)

public:
    enum FocusStyle { FollowStyle = 0, SpreadSheet = 1 };
    Q_ENUM(FocusStyle)

    explicit MDATable(QWidget *parent = nullptr, const char *name = nullptr);
    // Negative counts are taken as 0. With both counts positive, cell (0, 0) becomes the current
    // one; otherwise there is none and both indices are -1.
    MDATable(qint64 numRows, qint64 numCols, QWidget *parent = nullptr, const char *name = nullptr);
    // Must be defined where MDATablePrivate is complete, since d is a unique_ptr to it.
    ~MDATable() override;

    // Cell data.
    virtual void setItem(qint64 row, qint64 col, MDATableItem *item);
    virtual void setText(qint64 row, qint64 col, const QString &text);
    virtual MDATableItem *item(qint64 row, qint64 col) const;
    virtual QString text(qint64 row, qint64 col) const;
    virtual void clearCell(qint64 row, qint64 col);

    // Geometry, in viewport coordinates.
    virtual QRect cellGeometry(qint64 row, qint64 col) const;
    virtual int columnWidth() const;
    virtual int rowHeight() const;
    // Negative for a column scrolled off to the left; columnAt goes from pixel to column.
    virtual int columnPos(qint64 col) const;
    virtual int rowPos(qint64 row) const;
    virtual qint64 columnAt(int x) const;
    virtual qint64 rowAt(int y) const;
    virtual qint64 numRows() const;
    virtual qint64 numCols() const;

    // Selections.
    virtual int addSelection(const MDATableSelection &selection);
    virtual void removeSelection(const MDATableSelection &selection);
    virtual void removeSelection(int index);
    virtual int currentSelection() const;

    virtual void takeItem(MDATableItem *item);
    // Has its origin at (0, 0), unlike cellGeometry; a hidden row or column gives height or width
    // 0.
    virtual QRect cellRect(qint64 row, qint64 col) const;
    virtual void paintCell(QPainter *painter, qint64 row, qint64 col, const QRect &cr, bool selected);
    // Overriding just one paintCell overload hides the other in the subclass, unless a using
    // declaration brings it back.
    virtual void paintCell(QPainter *painter, qint64 row, qint64 col, const QRect &cr, bool selected,
                           QPalette::ColorGroup group);
    virtual void paintFocus(QPainter *painter, const QRect &cr);
    virtual void setFocusStyle(FocusStyle style);

    qint64 indexOf(qint64 row, qint64 col) const;
    bool isSparse() const;
    void setSparse(bool sparse);
    void addValidRegion(const QRegion &region);
    void addValidRegion(qint64 topRow, qint64 leftCol, qint64 bottomRow, qint64 rightCol);
    bool isSectionValid(qint64 row, qint64 col) const;
    void clearData();
    void clear();

    int numSelections() const;
    MDATableSelection selection(int index) const;
    MDATableSelection getCurrentSelection() const;
    void selectCells(qint64 startRow, qint64 startCol, qint64 endRow, qint64 endCol);
    void selectRow(qint64 row);
    void selectColumn(qint64 col);
    bool isSelected(qint64 row, qint64 col) const;
    bool isSelected(qint64 row, qint64 col, bool includeCurrent) const;
    bool isRowSelected(qint64 row, bool full = false) const;
    bool isColumnSelected(qint64 col, bool full = false) const;

    qint64 currentRow() const;
    qint64 currentColumn() const;
    void setCurrentCell(qint64 row, qint64 col, bool updateSelections, bool ensureVisible);
    void ensureCellVisible(qint64 row, qint64 col);
    void repaintCell(qint64 row, qint64 col);
    void updateCell(qint64 row, qint64 col);

    bool showGrid() const;
    FocusStyle focusStyle() const;
    QSize tableSize() const;

    QSize sizeHint() const override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    // Installed on both the table and its viewport, so object tells which of them the event is
    // for.
    bool eventFilter(QObject *object, QEvent *event) override;

    // Largest number of cells that copy() puts on the clipboard.
    static constexpr qint64 MaxCopyCells = 1000000;

public slots:
    virtual void setNumRows(qint64 rows);
    virtual void setNumCols(qint64 cols);
    virtual void setShowGrid(bool show);
    // When the current row is hidden, the current cell is moved: down, or up from the last row.
    virtual void hideRow(qint64 row);
    virtual void hideColumn(qint64 col);
    virtual void showRow(qint64 row);
    virtual void showColumn(qint64 col);
    // Both ends are included, so with 2 and 4 a current cell in row 4 is moved as well.
    virtual void hideRows(qint64 from, qint64 to);
    virtual void hideColumns(qint64 from, qint64 to);
    virtual void showRows(qint64 from, qint64 to);
    virtual void showColumns(qint64 from, qint64 to);
    bool isRowHidden(qint64 row) const;
    bool isColumnHidden(qint64 col) const;
    virtual void setColumnWidth(int w);
    virtual void setRowHeight(int h);
    virtual void adjustColumnWidth();
    // Sets the margin that holds the row header, which is the right one in a right-to-left layout.
    // Header changes also arrive here, by leftHeaderFixedExtentChanged.
    virtual void setLeftMargin(int m);
    virtual void setTopMargin(int m);
    virtual void setCurrentCell(qint64 row, qint64 col);
    void clearSelection(bool repaint);
    void clearSelection();
    virtual void setLeftHeaderLines(int numLines);
    virtual void setTopHeaderLines(int numLines);
    virtual void setLeftHeaderLineNameAndBounds(int line, const QString &name, qint64 min, qint64 max);
    virtual void setTopHeaderLineNameAndBounds(int line, const QString &name, qint64 min, qint64 max);
    void copy();

signals:
    void currentChanged(qint64 row, qint64 col);
    void clicked(qint64 row, qint64 col, int button, const QPoint &mousePos);
    void doubleClicked(qint64 row, qint64 col, int button, const QPoint &mousePos);
    void pressed(qint64 row, qint64 col, int button, const QPoint &mousePos);
    void selectionChanged();
    void valueChanged(qint64 row, qint64 col);
    void contextMenuRequested(qint64 row, qint64 col, const QPoint &pos);

protected:
    virtual void paintEmptyArea(QPainter *painter, int x, int y, int w, int h);
    virtual void activateNextCell();
    virtual void resizeData(qint64 len);
    // Places the headers beside the viewport and scrolls back when the content has become too
    // short for the offset. Resize and show events call it, as does the zero timer. A nested call
    // does nothing.
    virtual void updateGeometries();

    void drawContents(QPainter *painter, const QRect &rect);
    void updateScrollBars();
    void delayedUpdateGeometries();
    void finishContentsResze(bool updateBefore);
    void repaintSelections();
    void repaintSelections(MDATableSelection *oldSelection, MDATableSelection *newSelection,
                           bool updateVertical = true, bool updateHorizontal = true);
    QRect rangeGeometry(qint64 top, qint64 left, qint64 bottom, qint64 right, bool &optimize) const;
    // The shown cells of every selection, bounded within the viewport.
    QRect selectionsGeometry() const;
    qint64 fixRow(qint64 row, int y) const;
    qint64 fixCol(qint64 col, int x) const;
    // row and col go in as the cell to leave and come back as the replacement; key is an arrow key
    // that gives the direction.
    void fixCell(qint64 &row, qint64 &col, int key) const;
    void mousePressEventEx(QMouseEvent *event);

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

protected slots:
    // Runs after a width change and also after hiding or showing columns, as both alter the
    // content's width. An override must keep the base work: new scroll range, repaint and delayed
    // layout.
    virtual void columnWidthChanged();
    virtual void rowHeightChanged();
    void leftHeaderFixedExtentChanged(int s);
    void topHeaderFixedExtentChanged(int s);

private slots:
    // Runs once per start of a single-shot timer, so continued scrolling needs the timer started
    // again. Deactivating the window stops it.
    void doAutoScroll();
    void updateGeometriesSlot();

private:
    friend class MDATableHeader;
    friend class MDATableItem;

    // Shared by the constructors, after d is allocated. Virtual calls made from here reach
    // MDATable's own versions, not those of a subclass.
    void init(qint64 rows, qint64 cols, const char *name);
    // Draws a cell text as QPainter::drawText (rectangle, flags, text) does,
    // reusing the layout of a text drawn before.
    void drawCellText(QPainter *painter, const QRect &rect, int flags, const QString &text);
    int gridColourHint() const;
    void applyMargins();
    void updateCellArea(qint64 row, qint64 col);
    void repaintCellArea(const QRect &geometry);
    void rebuildAfterCountChange(bool rows, qint64 count);
    void replaceSelectionBy(qint64 row, qint64 col, bool active);
    // rows chooses the left header, otherwise the top one. The result can equal the count, which
    // is no valid index, so test it before use.
    qint64 shownAtOrAfter(bool rows, qint64 section) const;
    qint64 shownAtOrBefore(bool rows, qint64 section) const;

    std::unique_ptr<MDATablePrivate> d;
};
