/*
 * Couples one dimension record with a list row that edits it. addTo builds the controls, fills
 * them from the record and only then connects them, so that filling does not write back. Later
 * changes in the spin boxes and the combo box go to the record and are reported with changed(),
 * while expression texts only reach the record. The two switch methods swap which pair of bound
 * editors sits in the grid. The list may delete the row at any time, so the list item is looked up
 * afresh for each use.
 */
#include "debugger/arrays/dimensionwidget.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace {

constexpr int spinBoxLimit = 999999999;

// A spin box takes an int, and a plain cast of a 64-bit bound could wrap: 4294967297 would show as
// 1. Clamped here it becomes 2147483647, which the spin box's own range then cuts to 999999999.
int clampToInt(qint64 value)
{
    return int(qBound<qint64>(std::numeric_limits<int>::min(), value,
                              std::numeric_limits<int>::max()));
}

// Pointer, wheel, tablet and touch input, which the list handles.
bool isPointerEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TabletMove:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

QSpinBox *makeBoundSpinBox(QWidget *parent)
{
    auto *spinBox = new QSpinBox(parent);
    spinBox->setRange(-spinBoxLimit, spinBoxLimit);
    spinBox->setValue(0);
    spinBox->setAcceptDrops(true);
    return spinBox;
}

} // namespace

DraggableWidget::DraggableWidget(DimensionWidget *dimension, QWidget *parent)
    : QWidget(parent)
    , mDimension(dimension)
{
}

bool DraggableWidget::event(QEvent *event)
{
    // Returning false leaves the event unhandled, so Qt offers it to the parent widget: from the
    // group box to this row, and from the row to the list's viewport.
    if (isPointerEvent(event->type()))
        return false;
    return QWidget::event(event);
}

DraggableGroupBox::DraggableGroupBox(QWidget *parent)
    : QGroupBox(parent)
{
}

bool DraggableGroupBox::event(QEvent *event)
{
    if (isPointerEvent(event->type()))
        return false;
    return QGroupBox::event(event);
}

DimensionWidget::DimensionWidget(QObject *parent, const QString &name, bool distributed,
                                 qint64 minimum, qint64 maximum)
    : QObject(parent)
    , mDimension(name, distributed, minimum, maximum)
{
}

// Adding an edit to the grid makes the group box its parent, and taking it out of the layout does
// not undo that. Such an edit is deleted with the row, and the guarded pointer is null from then
// on, so nothing is deleted twice.
DimensionWidget::~DimensionWidget()
{
    // The expression edits not in the grid have no parent.
    if (mFromExpressionEdit && !mFromExpressionEdit->parent())
        delete mFromExpressionEdit.data();
    if (mToExpressionEdit && !mToExpressionEdit->parent())
        delete mToExpressionEdit.data();
}

QListWidgetItem *DimensionWidget::listItem() const
{
    if (!mRow || !mList)
        return nullptr;
    // The list may have deleted the item already (clear); find it by its
    // widget instead of keeping a pointer that could dangle.
    for (int i = 0; i < mList->count(); ++i) {
        QListWidgetItem *item = mList->item(i);
        if (mList->itemWidget(item) == mRow)
            return item;
    }
    return nullptr;
}

void DimensionWidget::addTo(QListWidget *list, int row)
{
    auto *item = new QListWidgetItem;
    if (mDimension.isDistributed())
        item->setFlags(item->flags() & ~Qt::ItemIsDragEnabled);
    else
        item->setFlags(item->flags() | Qt::ItemIsDragEnabled);

    mRow = new DraggableWidget(this, list->viewport());
    mRow->setAutoFillBackground(false);
    QPalette palette = QApplication::palette();
    const QColor highlight = palette.color(QPalette::Highlight);
    // One highlight colour goes into every colour group, so the row's highlight stays the same
    // when the window becomes inactive or the row is disabled.
    for (int group = 0; group < QPalette::NColorGroups; ++group)
        palette.setBrush(QPalette::ColorGroup(group), QPalette::Highlight, QBrush(highlight));
    mRow->setPalette(palette);
    auto *rowLayout = new QVBoxLayout(mRow);
    rowLayout->setContentsMargins(1, 0, 1, 0);
    auto *groupBox = new DraggableGroupBox(mRow);
    rowLayout->addWidget(groupBox);

    mGrid = new QGridLayout(groupBox);
    mGrid->setAlignment(Qt::AlignTop);
    mGrid->setSpacing(6);
    mGrid->setContentsMargins(11, 11, 11, 11);
    mFromLabel = new QLabel(tr("Fr&om: "), groupBox);
    mFromSpinBox = makeBoundSpinBox(groupBox);
    mFromSpinBox->setObjectName(QStringLiteral("fromSpinBox"));
    mFromLabel->setBuddy(mFromSpinBox);
    mGrid->addWidget(mFromLabel, 0, 0);
    mGrid->addWidget(mFromSpinBox, 0, 1);
    mToLabel = new QLabel(tr("&To: "), groupBox);
    mToSpinBox = makeBoundSpinBox(groupBox);
    mToSpinBox->setObjectName(QStringLiteral("toSpinBox"));
    mToLabel->setBuddy(mToSpinBox);
    // Only To needs the filter: From raised past To is settled at once in minSpinBoxChanged, but
    // To lowered below From waits until the focus leaves.
    mToSpinBox->installEventFilter(this);
    mGrid->addWidget(mToLabel, 1, 0);
    mGrid->addWidget(mToSpinBox, 1, 1);
    mDisplayLabel = new QLabel(tr("&Display: "), groupBox);
    mDisplayComboBox = new QComboBox(groupBox);
    mDisplayComboBox->setObjectName(QStringLiteral("displayComboBox"));
    mDisplayComboBox->setEditable(false);
    mDisplayComboBox->addItems({tr("Rows"), tr("Columns")});
    mDisplayLabel->setBuddy(mDisplayComboBox);
    mGrid->addWidget(mDisplayLabel, 2, 0);
    mGrid->addWidget(mDisplayComboBox, 2, 1);

    groupBox->setTitle(mDimension.isDistributed()
                           ? tr("Range of $%1 (Distributed)").arg(mDimension.getName())
                           : tr("Range of $%1").arg(mDimension.getName()));

    mList = list;
    list->insertItem(row, item);
    list->setItemWidget(item, mRow);
    // The item does not take its height from its widget; without this hint the row would be cut to
    // the height of an empty text line.
    item->setSizeHint(mRow->sizeHint());

    // The values go in before connectSpinBoxes. With the handlers connected, a bound of 5000000000
    // would come back into the record as 999999999.
    mFromSpinBox->setValue(clampToInt(mDimension.getMinimum()));
    mToSpinBox->setValue(clampToInt(mDimension.getMaximum()));
    // The edits start without a parent and outside the grid, until
    // switchToIndependentVariableBounds puts them there. They show the full number, not the
    // clamped one.
    mFromExpressionEdit = new QLineEdit(QString::number(mDimension.getMinimum()));
    mFromExpressionEdit->setObjectName(QStringLiteral("fromExpressionEdit"));
    mFromExpressionEdit->hide();
    mToExpressionEdit = new QLineEdit(QString::number(mDimension.getMaximum()));
    mToExpressionEdit->setObjectName(QStringLiteral("toExpressionEdit"));
    mToExpressionEdit->hide();

    // A dimension not shown so far has mode -1, which would leave the combo box without a
    // selection. A new row starts as Rows instead, and the record is set to match.
    int mode = mDimension.getDisplayModeAsInt();
    if (item->isHidden() || mode < 0)
        mode = Dimension::Rows;
    mDisplayComboBox->setCurrentIndex(mode);
    mDimension.setDisplayMode(Dimension::DisplayMode(mode));
    emit changed();

    paintBoundsState();
    connectSpinBoxes();
    // activated fires only when the user picks an entry, so setDisplayMode can move the index
    // without running this handler.
    connect(mDisplayComboBox, qOverload<int>(&QComboBox::activated), this,
            &DimensionWidget::displayComboBoxChanged);
}

bool DimensionWidget::hasWidget() const
{
    return mRow;
}

// Hiding leaves the mode in the record untouched, so the former value is reported again after
// show().
int DimensionWidget::getDisplayMode() const
{
    QListWidgetItem *item = listItem();
    if (!item || item->isHidden())
        return Dimension::NotShown;
    return mDimension.getDisplayModeAsInt();
}

void DimensionWidget::setDisplayMode(Dimension::DisplayMode mode)
{
    // NotShown has no entry in the combo box: the box keeps its index and only the record takes
    // the mode.
    if (mDisplayComboBox && mode >= 0 && mode < mDisplayComboBox->count())
        mDisplayComboBox->setCurrentIndex(mode);
    mDimension.setDisplayMode(mode);
    emit changed();
}

void DimensionWidget::setBounds(qint64 minimum, qint64 maximum)
{
    if (mFromSpinBox && mToSpinBox) {
        // One change for the pair: the spin boxes' own handlers would store
        // the clamped values and report each step.
        const QSignalBlocker blockFrom(mFromSpinBox);
        const QSignalBlocker blockTo(mToSpinBox);
        mFromSpinBox->setValue(clampToInt(minimum));
        mToSpinBox->setValue(clampToInt(maximum));
    }
    mDimension.setBounds(minimum, maximum);
    paintBoundsState();
    emit changed();
}

void DimensionWidget::setDistributed(bool distributed)
{
    mDimension.setDistributed(distributed);
    if (QListWidgetItem *item = listItem()) {
        if (distributed)
            item->setFlags(item->flags() & ~Qt::ItemIsDragEnabled);
        else
            item->setFlags(item->flags() | Qt::ItemIsDragEnabled);
    }
}

void DimensionWidget::hide()
{
    if (QListWidgetItem *item = listItem())
        item->setHidden(true);
}

void DimensionWidget::show()
{
    if (QListWidgetItem *item = listItem())
        item->setHidden(false);
}

bool DimensionWidget::isVisible() const
{
    if (!mRow)
        return false;
    if (!mList)
        return true;
    QListWidgetItem *item = listItem();
    return item && !item->isHidden();
}

QWidget *DimensionWidget::setTabOrder(QWidget *previous)
{
    // A dimension without a row hands back previous, so a caller can pass the result on from one
    // dimension to the next and the chain closes over the gap.
    if (!mFromSpinBox || !mToSpinBox || !mDisplayComboBox)
        return previous;
    if (previous)
        QWidget::setTabOrder(previous, mFromSpinBox);
    QWidget::setTabOrder(mFromSpinBox, mToSpinBox);
    QWidget::setTabOrder(mToSpinBox, mDisplayComboBox);
    return mDisplayComboBox;
}

DimensionWidget *DimensionWidget::lookup(QWidget *rowWidget)
{
    // The cast gives null for a null pointer or a foreign widget, and dimension() gives null once
    // the dimension is destroyed, so callers have to check the result.
    auto *row = qobject_cast<DraggableWidget *>(rowWidget);
    return row ? row->dimension() : nullptr;
}

void DimensionWidget::switchToIndependentVariableBounds()
{
    if (!mGrid || mBoundsMode == 1)
        return;
    disconnectSpinBoxes();
    // A grid cell can hold two widgets on top of each other, so the spin boxes have to leave
    // before the edits take their cells. They stay children of the group box and keep their values
    // for the way back.
    mGrid->removeWidget(mFromSpinBox);
    mGrid->removeWidget(mToSpinBox);
    mFromSpinBox->hide();
    mToSpinBox->hide();
    mGrid->addWidget(mFromExpressionEdit, 0, 1);
    mGrid->addWidget(mToExpressionEdit, 1, 1);
    connect(mFromExpressionEdit, &QLineEdit::textChanged, this,
            &DimensionWidget::minExprEditChanged);
    connect(mToExpressionEdit, &QLineEdit::textChanged, this,
            &DimensionWidget::maxExprEditChanged);
    // textChanged reports only later edits, so the texts already there are stored by hand. Even a
    // plain 5 counts as an expression from here on.
    mDimension.setMinimumExpression(mFromExpressionEdit->text());
    mDimension.setMaximumExpression(mToExpressionEdit->text());
    mFromExpressionEdit->show();
    mToExpressionEdit->show();
    mBoundsMode = 1;
}

void DimensionWidget::switchToFixedBounds()
{
    if (!mGrid || mBoundsMode == 0)
        return;
    mGrid->removeWidget(mFromExpressionEdit);
    mGrid->removeWidget(mToExpressionEdit);
    disconnect(mFromExpressionEdit, &QLineEdit::textChanged, this,
               &DimensionWidget::minExprEditChanged);
    disconnect(mToExpressionEdit, &QLineEdit::textChanged, this,
               &DimensionWidget::maxExprEditChanged);
    mFromExpressionEdit->hide();
    mToExpressionEdit->hide();
    mGrid->addWidget(mFromSpinBox, 0, 1);
    mGrid->addWidget(mToSpinBox, 1, 1);
    connectSpinBoxes();
    // The record's own numbers are only placeholders while it holds expressions, so the bounds are
    // taken from the spin boxes; this also drops the texts.
    mDimension.setBounds(mFromSpinBox->value(), mToSpinBox->value());
    mFromSpinBox->show();
    mToSpinBox->show();
    mBoundsMode = 0;
}

void DimensionWidget::minSpinBoxChanged(int value)
{
    // Raising From past To takes To along: From 7 with To 5 sets To to 7. Its handler stores the
    // maximum and emits changed() before the new minimum is stored.
    if (mToSpinBox->value() < value)
        mToSpinBox->setValue(value);
    // A default palette removes the light red that paintBoundsState may have set.
    mFromSpinBox->setPalette(QPalette());
    mToSpinBox->setPalette(QPalette());
    // Setting the value a spin box already has emits nothing, so this does not recurse when the
    // spin box made the call; it matters when the slot is called directly.
    mFromSpinBox->setValue(value);
    mDimension.setMinimum(value);
    emit changed();
}

// A value below From is stored as it is. Typing 12 while From is 5 passes through 1, and
// correcting that at once would pull From down to 1.
void DimensionWidget::maxSpinBoxChanged(int value)
{
    mFromSpinBox->setPalette(QPalette());
    mToSpinBox->setPalette(QPalette());
    mToSpinBox->setValue(value);
    mDimension.setMaximum(value);
    emit changed();
}

void DimensionWidget::displayComboBoxChanged(int index)
{
    mDisplayComboBox->setCurrentIndex(index);
    mDimension.setDisplayMode(Dimension::DisplayMode(index));
    emit changed();
}

void DimensionWidget::minExprEditChanged(const QString &text)
{
    mDimension.setMinimumExpression(text);
}

void DimensionWidget::maxExprEditChanged(const QString &text)
{
    mDimension.setMaximumExpression(text);
}

void DimensionWidget::setEnabled(bool enabled)
{
    if (mRow)
        mRow->setEnabled(enabled);
}

bool DimensionWidget::eventFilter(QObject *watched, QEvent *event)
{
    // To may be lowered below From while it is being typed; once it loses
    // the focus From follows it down.
    if (watched == mToSpinBox && event->type() == QEvent::FocusOut && mFromSpinBox
        && mToSpinBox->value() < mFromSpinBox->value())
        mFromSpinBox->setValue(mToSpinBox->value());
    // The base filter returns false, so the spin box still receives the event and does its own
    // focus handling.
    return QObject::eventFilter(watched, event);
}

void DimensionWidget::paintBoundsState()
{
    if (!mFromSpinBox || !mToSpinBox)
        return;
    // Compares the record and not the spin boxes, since clamping can hide the difference:
    // 3000000000 and 2000000000 both show as 999999999. Equal bounds span one element and are not
    // marked.
    if (mDimension.getMaximum() < mDimension.getMinimum()) {
        QPalette palette = mFromSpinBox->palette();
        palette.setColor(QPalette::Base, QColor(255, 192, 192));
        mFromSpinBox->setPalette(palette);
        mToSpinBox->setPalette(palette);
    } else {
        mFromSpinBox->setPalette(QPalette());
        mToSpinBox->setPalette(QPalette());
    }
}

// Has to be paired with disconnectSpinBoxes: a second connection would run each handler twice per
// change.
void DimensionWidget::connectSpinBoxes()
{
    connect(mFromSpinBox, qOverload<int>(&QSpinBox::valueChanged), this,
            &DimensionWidget::minSpinBoxChanged);
    connect(mToSpinBox, qOverload<int>(&QSpinBox::valueChanged), this,
            &DimensionWidget::maxSpinBoxChanged);
}

void DimensionWidget::disconnectSpinBoxes()
{
    disconnect(mFromSpinBox, qOverload<int>(&QSpinBox::valueChanged), this,
               &DimensionWidget::minSpinBoxChanged);
    disconnect(mToSpinBox, qOverload<int>(&QSpinBox::valueChanged), this,
               &DimensionWidget::maxSpinBoxChanged);
}
