/*
 * Sets up the table, converts between cells and pixels, and keeps scroll bars, headers and margins
 * in step. The two MDATableHeader objects hold the counts, section size, hidden sections and
 * scroll offset; the table asks them each time. Scrolling runs from a scroll bar to its header's
 * offset and then to a viewport repaint. Size changes run the other way: a header signals, the
 * scroll bar ranges are recomputed, and updateGeometries follows through a zero timer. Ranges must
 * be set before updateGeometries, which may move the scroll bars.
 */
#include "mdatable.h"

#include "mdatable_p.h"

#include <QApplication>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <climits>

bool MDATablePrivate::cellUpdateInProgress = false;
// Static, so the guard holds across all tables, not just the one being laid out.
bool MDATablePrivate::updatingGeometries = false;

MDATable::MDATable(QWidget *parent, const char *name)
    : QScrollArea(parent), d(new MDATablePrivate)
{
    init(0, 0, name);
}

MDATable::MDATable(qint64 numRows, qint64 numCols, QWidget *parent, const char *name)
    : QScrollArea(parent), d(new MDATablePrivate)
{
    init(std::max<qint64>(0, numRows), std::max<qint64>(0, numCols), name);
}

void MDATable::init(qint64 rows, qint64 cols, const char *name)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setAttribute(Qt::WA_StaticContents);
    // Painting covers every pixel of the viewport (cells, then the empty area
    // beyond them), so the toolkit need not clear it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);

    // Single shot with zero delay: several starts before the event loop runs end in one layout.
    d->geometryTimer = new QTimer(this);
    d->geometryTimer->setSingleShot(true);
    connect(d->geometryTimer, &QTimer::timeout, this, &MDATable::updateGeometriesSlot);

    viewport()->setFocusProxy(this);
    viewport()->setFocusPolicy(Qt::WheelFocus);
    setFocusPolicy(Qt::WheelFocus);

    // The headers must exist before the margins, connections and current cell below, all of which
    // use them.
    d->leftHeader = new MDATableHeader(rows, this, this, "left table header");
    d->leftHeader->setOrientation(Qt::Vertical);
    d->topHeader = new MDATableHeader(cols, this, this, "right table header");
    d->topHeader->setOrientation(Qt::Horizontal);

    d->topMargin = d->topHeader->sizeHint().height();
    // The row header sits on the right in a right-to-left layout, so its width goes to that
    // margin.
    if (isRightToLeft())
        d->rightMargin = d->leftHeader->sizeHint().width();
    else
        d->leftMargin = d->leftHeader->sizeHint().width();
    setViewportMargins(d->leftMargin, d->topMargin, d->rightMargin, d->bottomMargin);

    // Positions are computed from the header's offset, so the header hears of the new value before
    // the viewport is asked to repaint.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, d->topHeader, &MDATableHeader::setOffset);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(), QOverload<>::of(&QWidget::update));
    connect(verticalScrollBar(), &QScrollBar::valueChanged, d->leftHeader, &MDATableHeader::setOffset);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), QOverload<>::of(&QWidget::update));
    connect(d->topHeader, &MDATableHeader::sectionSizeChanged, this, &MDATable::columnWidthChanged);
    connect(d->leftHeader, &MDATableHeader::sectionSizeChanged, this, &MDATable::rowHeightChanged);
    connect(d->topHeader, &MDATableHeader::fixedExtentChanged, this, &MDATable::topHeaderFixedExtentChanged);
    connect(d->leftHeader, &MDATableHeader::fixedExtentChanged, this, &MDATable::leftHeaderFixedExtentChanged);

    d->autoScrollTimer = new QTimer(this);
    d->autoScrollTimer->setSingleShot(true);
    connect(d->autoScrollTimer, &QTimer::timeout, this, &MDATable::doAutoScroll);

    // A current cell needs both a row and a column; otherwise both indices are -1.
    if (rows > 0 && cols > 0)
        setCurrentCell(0, 0);
    else
        d->curRow = d->curCol = -1;

    installEventFilter(this);
    viewport()->installEventFilter(this);
    d->focusStyle = FollowStyle;
    resize(640, 480);
}

MDATable::~MDATable()
{
    setUpdatesEnabled(false);
    d->deleteAllItems();
    // The list owns its selections; currentSel is cleared so that it cannot point at a deleted
    // one.
    qDeleteAll(d->selections);
    d->selections.clear();
    d->currentSel = nullptr;
}

int MDATable::columnWidth() const
{
    return d->topHeader->sectionSize();
}

int MDATable::rowHeight() const
{
    return d->leftHeader->sectionSize();
}

qint64 MDATable::numRows() const
{
    return d->leftHeader->count();
}

qint64 MDATable::numCols() const
{
    return d->topHeader->count();
}

int MDATable::columnPos(qint64 col) const
{
    // The result is relative to the viewport: position 600 at offset 480 gives 120, and a column
    // scrolled off to the left comes out negative.
    return int(d->topHeader->sectionPos(col) - d->topHeader->offset());
}

int MDATable::rowPos(qint64 row) const
{
    return int(d->leftHeader->sectionPos(row) - d->leftHeader->offset());
}

qint64 MDATable::columnAt(int x) const
{
    // Widened before the offset is added, so the sum is formed in 64 bits.
    return d->topHeader->sectionAt(qint64(x) + d->topHeader->offset());
}

qint64 MDATable::rowAt(int y) const
{
    return d->leftHeader->sectionAt(qint64(y) + d->leftHeader->offset());
}

QRect MDATable::cellGeometry(qint64 row, qint64 col) const
{
    // A hidden column or row keeps a position but gets no extent, so the rectangle is empty.
    return QRect(columnPos(col), rowPos(row), isColumnHidden(col) ? 0 : columnWidth(),
                 isRowHidden(row) ? 0 : rowHeight());
}

QRect MDATable::cellRect(qint64 row, qint64 col) const
{
    return QRect(0, 0, isColumnHidden(col) ? 0 : columnWidth(), isRowHidden(row) ? 0 : rowHeight());
}

QSize MDATable::tableSize() const
{
    return QSize(int(d->topHeader->headerWidth()), int(d->leftHeader->headerWidth()));
}

bool MDATable::isRowHidden(qint64 row) const
{
    return d->leftHeader->isSectionHidden(row);
}

bool MDATable::isColumnHidden(qint64 col) const
{
    return d->topHeader->isSectionHidden(col);
}

// The first shown row (column) at or after a section; the count when none.
qint64 MDATable::shownAtOrAfter(bool rows, qint64 section) const
{
    const MDATableHeader *h = rows ? d->leftHeader : d->topHeader;
    if (!h->isSectionHidden(section))
        return section;
    const SectionMap &map = h->sectionMap();
    // A hidden section's position is that of the next shown one: with only 3 hidden, it is 3,
    // which maps to section 4. The minimum turns a position past the end into the count.
    return std::min(map.sectionAt(map.sectionPos(section)), h->count());
}

// The last shown row (column) at or before a section; -1 when none.
qint64 MDATable::shownAtOrBefore(bool rows, qint64 section) const
{
    const MDATableHeader *h = rows ? d->leftHeader : d->topHeader;
    if (!h->isSectionHidden(section))
        return section;
    const SectionMap &map = h->sectionMap();
    const qint64 visual = map.sectionPos(section);
    // The position before it belongs to the previous shown section: 3 - 1 = 2 if only section 3 is
    // hidden. Position 0 means that none precedes it.
    return visual > 0 ? map.sectionAt(visual - 1) : -1;
}

void MDATable::updateScrollBars()
{
    const QSize content = tableSize();
    const QSize view = viewport()->size();
    // Steps of one and ten sections, kept inside what a scroll bar takes
    // whatever the section size.
    const auto step = [](qint64 size) { return int(std::clamp<qint64>(size, 0, INT_MAX)); };
    // A content width of 1000 in a view of 400 scrolls from 0 to 600; content that fits gives an
    // empty range.
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - view.width()));
    horizontalScrollBar()->setSingleStep(step(columnWidth()));
    // Multiplied in 64 bits, since the product can exceed int before step clamps it.
    horizontalScrollBar()->setPageStep(step(10 * qint64(columnWidth())));
    verticalScrollBar()->setRange(0, std::max(0, content.height() - view.height()));
    verticalScrollBar()->setSingleStep(step(rowHeight()));
    verticalScrollBar()->setPageStep(step(10 * qint64(rowHeight())));
}

void MDATable::updateGeometries()
{
    // A call made while a layout is running returns at once.
    if (MDATablePrivate::updatingGeometries)
        return;
    MDATablePrivate::updatingGeometries = true;
    const QSize content = tableSize();
    // After the content shrank, the view may reach past its end: content 1000, offset 700 and
    // width 400 scroll back to 600. The scroll bar passes the value on to the header.
    if (d->topHeader->offset() != 0 && content.width() < d->topHeader->offset() + d->topHeader->width())
        horizontalScrollBar()->setValue(content.width() - d->topHeader->width());
    if (d->leftHeader->offset() != 0 && content.height() < d->leftHeader->offset() + d->leftHeader->height())
        verticalScrollBar()->setValue(content.height() - d->leftHeader->height());

    const int fw = frameWidth();
    const int rowHeaderMargin = isRightToLeft() ? d->rightMargin : d->leftMargin;
    const QRect leftRect(fw, fw + d->topMargin, rowHeaderMargin, viewport()->height());
    const QRect topRect(fw + d->leftMargin, fw, viewport()->width(), d->topMargin);
    // The rectangles are given for left-to-right; visualRect mirrors them when the layout runs the
    // other way.
    d->leftHeader->setGeometry(QStyle::visualRect(layoutDirection(), rect(), leftRect));
    d->topHeader->setGeometry(QStyle::visualRect(layoutDirection(), rect(), topRect));
    horizontalScrollBar()->raise();
    verticalScrollBar()->raise();
    MDATablePrivate::updatingGeometries = false;
}

void MDATable::updateGeometriesSlot()
{
    updateGeometries();
}

void MDATable::delayedUpdateGeometries()
{
    d->geometryTimer->start(0);
}

void MDATable::finishContentsResze(bool)
{
    // Sets the ranges first, as updateGeometries may set scroll bar values, which the ranges
    // limit.
    updateScrollBars();
    updateGeometries();
    viewport()->update();
}

void MDATable::applyMargins()
{
    setViewportMargins(d->leftMargin, d->topMargin, d->rightMargin, d->bottomMargin);
    updateGeometries();
}

void MDATable::setLeftMargin(int m)
{
    if (isRightToLeft())
        d->rightMargin = m;
    else
        d->leftMargin = m;
    applyMargins();
}

void MDATable::setTopMargin(int m)
{
    d->topMargin = m;
    applyMargins();
}

void MDATable::leftHeaderFixedExtentChanged(int s)
{
    setLeftMargin(s);
}

void MDATable::topHeaderFixedExtentChanged(int s)
{
    setTopMargin(s);
}

void MDATable::columnWidthChanged()
{
    // The range changes at once, the header geometry later by the timer, so a run of changes costs
    // one layout.
    updateScrollBars();
    viewport()->update();
    d->geometryTimer->start(0);
}

void MDATable::rowHeightChanged()
{
    updateScrollBars();
    viewport()->update();
    d->geometryTimer->start(0);
}

void MDATable::setColumnWidth(int w)
{
    // The header does the work; its sectionSizeChanged signal brings the table up to date through
    // columnWidthChanged.
    d->topHeader->resizeSections(w);
}

void MDATable::setRowHeight(int h)
{
    d->leftHeader->resizeSections(h);
}

void MDATable::adjustColumnWidth()
{
    // Never narrower than 20 pixels: a widest item of 12 gives 20, one of 85 gives 85.
    setColumnWidth(std::max(d->widestItemWidth, 20));
}

void MDATable::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    updateScrollBars();
    updateGeometries();
}

void MDATable::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    updateScrollBars();
    updateGeometries();
}

void MDATable::changeEvent(QEvent *event)
{
    QScrollArea::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isVisible()) {
        // Scrolling by timer must not go on in a window that lost activation.
        if (!isActiveWindow())
            d->autoScrollTimer->stop();
        if (palette().color(QPalette::Active, QPalette::Window)
            != palette().color(QPalette::Inactive, QPalette::Window))
            viewport()->update();
    }
}

QSize MDATable::sizeHint() const
{
    ensurePolished();
    const QSize content = tableSize();
    // Large tables take the scroll area's hint plus the header margins; small ones ask for their
    // exact size, so content 300 x 200 with margins 40 and 20 gives 345 x 225.
    if (content.width() > 499 || content.height() > 499) {
        QSize s = QScrollArea::sizeHint();
        if (!d->topHeader->isHidden())
            s.rheight() += d->topMargin;
        if (!d->leftHeader->isHidden())
            s.rwidth() += d->leftMargin;
        return s;
    }
    return QSize(d->leftMargin + content.width() + 5, d->topMargin + content.height() + 5);
}

QVariant MDATable::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query == Qt::ImCursorRectangle)
        return QRect(columnPos(d->curCol) + d->leftMargin, rowPos(d->curRow) + d->topMargin, columnWidth(),
                     rowHeight());
    return QWidget::inputMethodQuery(query);
}

bool MDATable::showGrid() const
{
    return d->showGrid;
}

void MDATable::setShowGrid(bool show)
{
    if (d->showGrid == show)
        return;
    d->showGrid = show;
    viewport()->update();
}

MDATable::FocusStyle MDATable::focusStyle() const
{
    return d->focusStyle;
}

void MDATable::setFocusStyle(FocusStyle style)
{
    d->focusStyle = style;
    if (d->curRow >= 0 && d->curCol >= 0)
        updateCell(d->curRow, d->curCol);
}

void MDATable::hideRow(qint64 row)
{
    // Hidden first, so that fixCell already meets the row as hidden when it adjusts r and c. The
    // direction is down, except from the last row: with 5 rows, hiding a current row 4 passes
    // Key_Up.
    d->leftHeader->hideSection(row);
    if (row == d->curRow) {
        qint64 r = d->curRow, c = d->curCol;
        fixCell(r, c, row < numRows() - 1 ? Qt::Key_Down : Qt::Key_Up);
        if (numRows() > 0)
            setCurrentCell(r, c);
    }
    rowHeightChanged();
}

void MDATable::hideRows(qint64 from, qint64 to)
{
    d->leftHeader->hideSections(from, to);
    if (d->curRow >= from && d->curRow <= to) {
        qint64 r = d->curRow, c = d->curCol;
        fixCell(r, c, d->curRow < numRows() - 1 ? Qt::Key_Down : Qt::Key_Up);
        if (numRows() > 0)
            setCurrentCell(r, c);
    }
    rowHeightChanged();
}

void MDATable::showRow(qint64 row)
{
    // Showing does not touch the current cell.
    d->leftHeader->showSection(row);
    rowHeightChanged();
}

void MDATable::showRows(qint64 from, qint64 to)
{
    d->leftHeader->showSections(from, to);
    rowHeightChanged();
}

void MDATable::hideColumn(qint64 col)
{
    d->topHeader->hideSection(col);
    if (col == d->curCol) {
        qint64 r = d->curRow, c = d->curCol;
        fixCell(r, c, col < numCols() - 1 ? Qt::Key_Right : Qt::Key_Left);
        if (numCols() > 0)
            setCurrentCell(r, c);
    }
    columnWidthChanged();
}

void MDATable::hideColumns(qint64 from, qint64 to)
{
    d->topHeader->hideSections(from, to);
    if (d->curCol >= from && d->curCol <= to) {
        qint64 r = d->curRow, c = d->curCol;
        fixCell(r, c, d->curCol < numCols() - 1 ? Qt::Key_Right : Qt::Key_Left);
        if (numCols() > 0)
            setCurrentCell(r, c);
    }
    columnWidthChanged();
}

void MDATable::showColumn(qint64 col)
{
    d->topHeader->showSection(col);
    columnWidthChanged();
}

void MDATable::showColumns(qint64 from, qint64 to)
{
    d->topHeader->showSections(from, to);
    columnWidthChanged();
}

void MDATable::setLeftHeaderLines(int numLines)
{
    // If the new line count changes the header's fixed extent, its fixedExtentChanged signal
    // adjusts the margin.
    d->leftHeader->setNumLines(numLines);
}

void MDATable::setTopHeaderLines(int numLines)
{
    d->topHeader->setNumLines(numLines);
}

void MDATable::setLeftHeaderLineNameAndBounds(int line, const QString &name, qint64 min, qint64 max)
{
    d->leftHeader->setLineNameAndBounds(line, name, min, max);
}

void MDATable::setTopHeaderLineNameAndBounds(int line, const QString &name, qint64 min, qint64 max)
{
    d->topHeader->setLineNameAndBounds(line, name, min, max);
}
