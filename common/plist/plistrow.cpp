#include "common/plist/plistrow.h"

#include "common/plist/plistview.h"

#include <QApplication>
#include <QBitmap>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolTip>

#include <algorithm>
#include <utility>

PListRow::PListRow(const QString &name, QWidget *parent, PListView *view, bool readOnly,
                   bool autoAdded)
    : QWidget(parent), mView(view), mAutoAdded(autoAdded)
{
    mShowButton = new QPushButton(this);
    setName(name);

    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);

    mReadOnly = readOnly;
    if (mReadOnly)
        mEditable = false;

    connect(mView, &PListView::click, this, &PListRow::editingDone);

    mShowButton->hide();
    mShowButton->setCheckable(true);
    mShowButton->setText(tr("Show %1").arg(mView->getPluralItemText()));
    connect(mShowButton, &QPushButton::clicked, this, [this](bool checked) {
        update();
        mView->setSizes(checked);
    });
}

PListRow::~PListRow()
{
    mItems.clear();
}

// A job with many executables has as many rows, and most of them never show
// either field: each is made when first needed, in the stacking and tab
// order it would have had from the start (beneath the show button, the
// current-item field before the name field).
QLineEdit *PListRow::itemField() const
{
    if (!mItemEdit) {
        auto *self = const_cast<PListRow *>(this);
        mItemEdit = new QLineEdit(self);
        mItemEdit->hide();
        mItemEdit->setAlignment(Qt::AlignHCenter);
        mItemEdit->setValidator(new PListRowItemValidator(self, mItemEdit));
        connect(mItemEdit, &QLineEdit::returnPressed, self, &PListRow::selectItemViaEdit);
        mItemEdit->stackUnder(mNameEdit ? static_cast<QWidget *>(mNameEdit) : mShowButton);
        QWidget::setTabOrder(self, mItemEdit);
    }
    return mItemEdit;
}

QLineEdit *PListRow::nameField() const
{
    if (!mNameEdit) {
        auto *self = const_cast<PListRow *>(this);
        mNameEdit = new QLineEdit(self);
        mNameEdit->hide();
        connect(mNameEdit, &QLineEdit::returnPressed, self, &PListRow::editingDone);
        mNameEdit->stackUnder(mShowButton);
        QWidget::setTabOrder(mItemEdit ? static_cast<QWidget *>(mItemEdit) : self, mNameEdit);
    }
    return mNameEdit;
}

// ---- Items ----

void PListRow::addItem(int item, const QPixmap &icon)
{
    mItems.unite(CompactSet<int>(item));
    if (!icon.isNull() && item >= 0) {
        if (item >= mIcons.size())
            mIcons.resize(item + 1);
        mIcons[item] = icon;
    }
}

void PListRow::addItems(const ProcessSet &items)
{
    mItems.unite(items);
}

void PListRow::removeItem(int item)
{
    mItems.removeRange(Range<int>(item, item + 1));
}

void PListRow::removeItems(const ProcessSet &items)
{
    for (const Range<int> range : items)
        mItems.removeRange(range);
}

void PListRow::removeAll()
{
    mItems.clear();
    mIcons.clear();
}

bool PListRow::contains(int item) const
{
    return PListSets::contains(mItems, item);
}

int PListRow::getNumItems() const
{
    return PListSets::count(mItems);
}

int PListRow::getFirstItem() const
{
    return PListSets::first(mItems);
}

int PListRow::getLastItem() const
{
    return PListSets::last(mItems);
}

int PListRow::getIndex(int item) const
{
    qint64 index = 0;
    for (const Range<int> range : mItems) {
        if (item < range.first)
            return -1;
        if (item < range.end)
            return int(index + (qint64(item) - range.first));
        index += range.size();
    }
    return -1;
}

int PListRow::getItemByIndex(int index) const
{
    if (index < 0)
        return -1;
    qint64 remaining = index;
    for (const Range<int> range : mItems) {
        if (remaining < range.size())
            return int(range.first + remaining);
        remaining -= range.size();
    }
    return -1;
}

void PListRow::mapRanks(const QMap<int, int> &oldToNew)
{
    mItems.mapRanks(oldToNew);
    mSelection.mapRanks(oldToNew);
}

// ---- Selection ----

void PListRow::selectionNew(int item)
{
    mSelection.clear();
    if (item != -1)
        mSelection.unite(CompactSet<int>(item));
}

void PListRow::selectionNew(const ProcessSet &ranks)
{
    mSelection = ranks;
}

void PListRow::selectionAdd(int item)
{
    mSelection.unite(CompactSet<int>(item));
}

bool PListRow::selectionRemove(int item)
{
    if (!isItemSelected(item))
        return false;
    mSelection.removeRange(Range<int>(item, item + 1));
    return true;
}

void PListRow::selectionClear()
{
    mSelection.clear();
}

void PListRow::selectionToggle(int item)
{
    if (!selectionRemove(item))
        selectionAdd(item);
}

void PListRow::selectionToggle(const ProcessSet &items)
{
    const CompactSet<int> wasSelected = mSelection.intersected(items);
    const CompactSet<int> wasNot = items.subtracted(mSelection);
    for (const Range<int> range : wasSelected)
        mSelection.removeRange(range);
    mSelection.unite(wasNot);
}

void PListRow::selectionRow(int a, int b)
{
    const int low = std::min(a, b);
    const int high = std::max(a, b);
    if (high == std::numeric_limits<int>::max())
        return;
    CompactSet<int> run;
    run.insertRange(Range<int>(low, high + 1));
    mSelection.unite(run.intersected(mItems));
}

void PListRow::selectAll()
{
    mSelection = mItems;
}

bool PListRow::isItemSelected(int item) const
{
    return PListSets::contains(mSelection, item);
}

int PListRow::getNumSelected() const
{
    return PListSets::count(mSelection);
}

QString PListRow::getSelected() const
{
    return mSelection.toPaddedString(0);
}

int PListRow::getSingleSelected() const
{
    const int selected = getNumSelected();
    if (selected == 1)
        return PListSets::first(mSelection);
    if (selected > 1)
        qWarning("PListRow::getSingleSelected() : Improper use of function - more than one item selected\n");
    return -1;
}

// ---- Name ----

QString PListRow::makeFadedName(const QString &text)
{
    return QStringLiteral("[ ") + text + QStringLiteral(" ]");
}

void PListRow::setName(const QString &name)
{
    const QString oldName = std::exchange(mName, name);
    if (mListed && oldName != name)
        mView->rowNameChanged(this, oldName);
    mDisplayName = name;
    const int avail = mView->getNameSize() - 2 * mView->getBorderSize();
    const QFontMetrics metrics(font());
    auto widthOf = [&metrics](const QString &text) {
        return metrics.horizontalAdvance(makeFadedName(text));
    };
    if (widthOf(mDisplayName) < avail)
        return;
    const QString ellipsis = tr("...");
    do {
        mDisplayName.chop(1);
    } while (!mDisplayName.isEmpty() && widthOf(mDisplayName + ellipsis) > avail);
    mDisplayName += ellipsis;
}

void PListRow::editName()
{
    if (!mEditable)
        return;
    const int b = mView->getBorderSize();
    const int h = height();
    int top = b;
    int editHeight = h - 2 * b;
    if (mNameLayout == 2) {
        top = b / 2;
        editHeight = h / 2 - b;
    } else if (mNameLayout == 1) {
        top = 0;
        editHeight = h;
    }
    QLineEdit *field = nameField();
    field->move(b, top);
    field->resize(mView->getNameSize(), editHeight);
    field->setText(mName);
    field->show();
    field->setFocus(Qt::OtherFocusReason);
}

void PListRow::editingDone()
{
    if (!mNameEdit || mNameEdit->isHidden())
        return;
    const QString text = mNameEdit->text();
    mNameEdit->hide();
    if (!text.isEmpty() && mView->isNameUnique(text))
        emit updateRowRename(this, text);
}

// ---- Display mode and geometry ----

GroupDisplayView PListRow::getCurrentView() const
{
    const int n = getNumItems();
    if (n > 128)
        return SummaryView;
    if (mShowButton->isChecked())
        return DetailedView;
    if (mDisplayMode != AutomaticView)
        return mDisplayMode;
    return n > 32 ? SummaryView : DetailedView;
}

bool PListRow::shouldShowButton() const
{
    const int n = getNumItems();
    const bool summaryMode =
            mDisplayMode == SummaryView || (mDisplayMode == AutomaticView && n > 32);
    return mRowSelected && summaryMode && n < 128;
}

int PListRow::xOrigin() const
{
    return mView->getNameSize() + 3 * mView->getBorderSize();
}

int PListRow::getWidth() const
{
    const int columns = mView->getNumColumns();
    const int n = getNumItems();
    return xOrigin() + std::min(n, columns) * (mView->getItemWidth() + mView->getBorderSize());
}

int PListRow::getMinimumHeight() const
{
    const int b = mView->getBorderSize();
    int h = mView->getItemHeight();
    const int columns = std::max(1, mView->getNumColumns());
    const int n = getNumItems();
    const bool detailed = getCurrentView() == DetailedView;
    double lines = 1.0;
    if (detailed && n > 0)
        lines = (n - 1) / columns + 1;
    if ((shouldShowButton() && lines <= 1) || (mRowSelected && lines <= 1 && !detailed)) {
        h += 2;
        lines = 1.5;
    }
    return int(b * (lines + 1) + h * lines);
}

int PListRow::getHeight() const
{
    return getMinimumHeight();
}

QPoint PListRow::getItemPosition(int item) const
{
    int i = getIndex(item);
    if (i < 0)
        i = getNumItems();
    const int b = mView->getBorderSize();
    const int columns = std::max(1, mView->getNumColumns());
    const int x = xOrigin() + (i % columns) * (mView->getItemWidth() + b);
    const int y = b + (i / columns) * (mView->getItemHeight() + b);
    return QPoint(x, y);
}

QRect PListRow::getItemRect(int item) const
{
    return QRect(getItemPosition(item), QSize(mView->getItemWidth(), mView->getItemHeight()));
}

int PListRow::getColumn(int x) const
{
    const int x0 = xOrigin();
    if (x < x0)
        return -1;
    const int step = mView->getItemWidth() + mView->getBorderSize();
    const int q = (x - x0) / step;
    const int r = (x - x0) % step;
    return r >= mView->getItemWidth() ? -1 : q;
}

int PListRow::getRow(int y) const
{
    const int b = mView->getBorderSize();
    if (y < b)
        return -1;
    const int step = mView->getItemHeight() + b;
    const int q = (y - b) / step;
    const int r = (y - b) % step;
    return r >= mView->getItemHeight() ? -1 : q;
}

int PListRow::getItem(const QPoint &point) const
{
    if (getCurrentView() == SummaryView)
        return PListSets::first(mSelection);
    const int column = getColumn(point.x());
    const int row = getRow(point.y());
    const int columns = mView->getNumColumns();
    if (column == -1 || row == -1 || column >= columns)
        return -1;
    const qint64 index = qint64(row) * columns + column;
    if (index >= getNumItems())
        return -1;
    return getItemByIndex(int(index));
}

// ---- Current-item field ----

void PListRow::lastSelectedItemUpdated(int item)
{
    QLineEdit *field = itemField();
    if (item == -1)
        field->setText(tr("none"));
    else if (mView->usingNames())
        field->setText(mView->getItemName(item));
    else
        field->setText(QString::number(item));
}

void PListRow::selectItemViaEdit()
{
    const int item = mView->getItemByName(itemField()->text());
    if (item == -1 || !contains(item))
        return;
    mItemEdit->selectAll();
    emit updateSelectionNew(this, item);
}

PListRowItemValidator::PListRowItemValidator(PListRow *row, QObject *parent)
    : QValidator(parent), mRow(row)
{
}

QValidator::State PListRowItemValidator::validate(QString &input, int &) const
{
    if (input.isEmpty())
        return Intermediate;
    bool ok = false;
    const int item = input.toInt(&ok, 10);
    if (!ok)
        return Invalid;
    return mRow->contains(item) ? Acceptable : Intermediate;
}

// ---- Mouse ----

void PListRow::mousePressEvent(QMouseEvent *event)
{
    emit updateSelectRow(this);
    const bool detailed = getCurrentView() == DetailedView;
    if (!detailed)
        mPressedItem = !mSelection.isEmpty() ? PListSets::first(mSelection)
                                             : (isEmpty() ? -1 : getFirstItem());
    else
        mPressedItem = getItem(event->pos());
    if (event->button() == Qt::RightButton)
        return;
    if (!detailed) {
        emit updateSelectionNew(this, mPressedItem);
        return;
    }
    mPressPosition = event->pos();
    mPendingRelease = false;
    if (mPressedItem == -1) {
        if (!mSelection.isEmpty())
            emit updateSelectionAdd(this, PListSets::first(mSelection));
        else if (!isEmpty())
            emit updateSelectionNew(this, getFirstItem());
        else
            emit updateSelectionClear(this);
        return;
    }
    if (!mView->isMultipleSelectEnabled()) {
        emit updateSelectionNew(this, mPressedItem);
        return;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (modifiers & Qt::ShiftModifier) {
        emit updateSelectionRow(this, mPressedItem);
        return;
    }
    const bool selected = isItemSelected(mPressedItem);
    if (modifiers & Qt::ControlModifier) {
        if (getNumSelected() <= 1 && selected)
            return;
        if (!selected)
            emit updateSelectionToggle(this, mPressedItem);
        else
            mPendingRelease = true;
        return;
    }
    if (!selected)
        emit updateSelectionNew(this, mPressedItem);
    else
        mPendingRelease = true;
}

void PListRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (getCurrentView() != DetailedView)
        return;
    if (mPendingRelease && mPressedItem != -1 && isItemSelected(mPressedItem)) {
        if (event->modifiers() & Qt::ControlModifier)
            emit updateSelectionToggle(this, mPressedItem);
        else
            emit updateSelectionNew(this, mPressedItem);
    }
    mPressedItem = -1;
}

void PListRow::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton
        || event->pos().x() >= mView->getNameSize() + 2 * mView->getBorderSize())
        return;
    event->accept();
    emit doubleClick(this);
}

void PListRow::mouseMoveEvent(QMouseEvent *event)
{
    if (getCurrentView() != DetailedView || !mView->isDragAndDropEnabled() || mPressedItem == -1)
        return;
    if ((event->pos() - mPressPosition).manhattanLength() <= QApplication::startDragDistance())
        return;
    startDrag();
}

std::unique_ptr<QMimeData> PListRow::createMimeData() const
{
    auto data = std::make_unique<QMimeData>();
    const QString text = getSelected();
    data->setText(text);
    data->setData(QString::fromLatin1(plistMimeType()), text.toLocal8Bit());
    return data;
}

QPixmap PListRow::dragImage(QPoint *topLeft) const
{
    const int w = mView->getItemWidth();
    const int h = mView->getItemHeight();
    QPoint low(1000000, 1000000);
    QPoint high(0, 0);
    // The detailed display never has more than 128 cells.
    int cells = 0;
    for (const Range<int> range : mSelection) {
        for (int item = range.first; item < range.end && cells < 128; ++item, ++cells) {
            const QPoint p = getItemPosition(item);
            low = QPoint(std::min(low.x(), p.x()), std::min(low.y(), p.y()));
            high = QPoint(std::max(high.x(), p.x() + w), std::max(high.y(), p.y() + h));
        }
    }
    *topLeft = low;
    if (high.x() <= low.x() || high.y() <= low.y())
        return QPixmap();
    QPixmap pixmap(high.x() - low.x(), high.y() - low.y());
    pixmap.fill(Qt::black);
    QBitmap mask(pixmap.size());
    mask.fill(Qt::color0);
    QPainter painter(&pixmap);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setBackground(palette().brush(QPalette::Window));
    painter.setFont(font());
    QPainter maskPainter(&mask);
    cells = 0;
    for (const Range<int> range : mSelection) {
        for (int item = range.first; item < range.end && cells < 128; ++item, ++cells) {
            const QRect cell(getItemPosition(item) - low, QSize(w, h));
            painter.fillRect(cell, QColor(200, 200, 200));
            maskPainter.fillRect(cell, Qt::color1);
        }
    }
    maskPainter.setPen(Qt::color0);
    for (int y = 0; y < mask.height(); y += 2) {
        for (int x = 0; x < mask.width(); x += 2)
            maskPainter.drawPoint(x, y);
    }
    maskPainter.end();
    painter.end();
    pixmap.setMask(mask);
    return pixmap;
}

void PListRow::startDrag()
{
    auto *drag = new QDrag(mView);
    drag->setMimeData(createMimeData().release());
    QPoint topLeft;
    const QPixmap image = dragImage(&topLeft);
    if (!image.isNull()) {
        drag->setPixmap(image);
        drag->setHotSpot(mPressPosition - topLeft);
    }
    // Qt's drag runs until the drop; the row may not outlive it, so it
    // only touches itself through a guard afterwards.
    QPointer<PListRow> self(this);
    drag->exec(Qt::MoveAction);
    if (self)
        mPressedItem = -1;
}

// ---- Context menu and keyboard ----

void PListRow::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    emit displayMenu(this, mPressedItem, mapToGlobal(event->pos()));
}

void PListRow::keyPressEvent(QKeyEvent *event)
{
    if (getCurrentView() != DetailedView) {
        event->ignore();
        return;
    }
    const int key = event->key();
    if (key == Qt::Key_A && (event->modifiers() & Qt::ControlModifier)) {
        event->accept();
        emit updateSelectAll(this);
        return;
    }
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        event->accept();
        const int i = getIndex(mView->getLastItem());
        const int n = getNumItems();
        const int index = key == Qt::Key_Left ? std::max(i, 1) - 1 : std::min(i + 1, n - 1);
        const int item = getItemByIndex(index);
        if (mView->isMultipleSelectEnabled() && (event->modifiers() & Qt::ShiftModifier))
            emit updateSelectionRow(this, item);
        else
            emit updateSelectionNew(this, item);
        return;
    }
    if (key == Qt::Key_Delete && !mReadOnly) {
        event->accept();
        emit updateItemsRemove(this, CompactSet<int>(mSelection));
        return;
    }
    event->ignore();
}

// ---- Drag and drop ----

void PListRow::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(QString::fromLatin1(plistMimeType())))
        event->acceptProposedAction();
    else
        event->ignore();
}

void PListRow::dragMoveEvent(QDragMoveEvent *event)
{
    // Measured in the view, so that the edges stay the view's edges however
    // far the rows are scrolled.
    const int y = mapTo(mView, event->pos()).y();
    const int h = mView->getItemHeight();
    if (y > mView->height() - h)
        mView->startAutoScrolling(h / 3);
    else if (y < h)
        mView->startAutoScrolling(-(h / 3));
    else
        mView->stopAutoScrolling();
}

CompactSet<int> PListRow::itemsFromDrop(const QMimeData *data) const
{
    QByteArray bytes = data->data(QString::fromLatin1(plistMimeType()));
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    CompactSet<int> dropped;
    dropped.fromString(QString::fromLocal8Bit(bytes));
    // Text from another program or session may name items that no row of
    // this view holds; those never enter a group.
    CompactSet<int> known;
    for (int i = 0; i < mView->getNumRows(); ++i)
        known.unite(mView->getRow(i)->getItems());
    return dropped.intersected(known);
}

bool PListRow::dropItems(const QMimeData *data)
{
    if (!data || !data->hasFormat(QString::fromLatin1(plistMimeType())) || mReadOnly)
        return false;
    const CompactSet<int> dropped = itemsFromDrop(data);
    if (dropped.isEmpty())
        return false;
    emit updateItemsAdd(this, dropped.subtracted(mItems));
    emit updateSelectRow(this);
    emit updateSelectionNew(this, dropped);
    return true;
}

void PListRow::dropEvent(QDropEvent *event)
{
    mView->stopAutoScrolling();
    if (dropItems(event->mimeData()))
        event->acceptProposedAction();
}

// ---- Tool tips ----

bool PListRow::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto *help = static_cast<QHelpEvent *>(event);
    for (const auto &region : qAsConst(mToolTips)) {
        if (region.first.contains(help->pos())) {
            QToolTip::showText(help->globalPos(), region.second, this, region.first);
            return true;
        }
    }
    if (getCurrentView() == DetailedView) {
        const int item = getItem(help->pos());
        if (item != -1) {
            const QString info = mView->getExtraInfoText(item);
            if (!info.isEmpty()) {
                QToolTip::showText(help->globalPos(), info, this, getItemRect(item));
                return true;
            }
        }
    }
    QToolTip::hideText();
    event->ignore();
    return true;
}
