#pragma once

// Whether a picture shows its subject whole, read from the widgets as they
// were grabbed: the texts of a table's header, every row it has open, the
// text of each cell in view and the tabs of a tab bar inside the area of
// the widget that was grabbed.

#include "screenshots/cellroom.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QFileInfo>
#include <QPaintEvent>
#include <QPointer>
#include <QAbstractItemView>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIcon>
#include <QPixmap>
#include <QHeaderView>
#include <QRect>
#include <QStringList>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTableView>
#include <QTreeView>
#include <QWidget>

#include <algorithm>
#include <functional>

namespace subjectinpicture {

// The rectangle of the widget in the grabbed widget's coordinates.
inline QRect inGrab(const QWidget *widget, const QRect &rect, const QWidget *grabbed)
{
    return QRect(widget->mapTo(grabbed, rect.topLeft()), rect.size());
}

// The part of the grabbed widget the picture shows: the area, or all of it
// for a null area.
inline QRect pictured(const QWidget *grabbed, const QRect &area)
{
    return area.isNull() ? grabbed->rect() : area & grabbed->rect();
}

inline const QHeaderView *columnsHeader(const QAbstractItemView *view)
{
    if (auto *tree = qobject_cast<const QTreeView *>(view))
        return tree->header();
    if (auto *table = qobject_cast<const QTableView *>(view))
        return table->horizontalHeader();
    return nullptr;
}

// A row's name in a message: its first text.
inline QString rowName(const QModelIndex &row)
{
    for (int column = 0; column < row.model()->columnCount(row.parent()); ++column) {
        const QString text = row.siblingAtColumn(column).data().toString();
        if (!text.isEmpty())
            return text;
    }
    return QString::number(row.row());
}

// The open rows from the top: a tree's expanded ones, a table's shown ones.
inline QModelIndexList openRows(const QAbstractItemView *view)
{
    QModelIndexList rows;
    const QAbstractItemModel *model = view->model();
    if (!model)
        return rows;
    if (auto *tree = qobject_cast<const QTreeView *>(view)) {
        for (QModelIndex row = model->index(0, 0, tree->rootIndex()); row.isValid();
             row = tree->indexBelow(row))
            rows << row;
    } else if (auto *table = qobject_cast<const QTableView *>(view)) {
        for (int row = 0; row < model->rowCount(table->rootIndex()); ++row)
            if (!table->isRowHidden(row))
                rows << model->index(row, 0, table->rootIndex());
    }
    return rows;
}

// The room the header's text takes in its section: the text between the
// header's margins, and the sort mark beside it in the sorted section.
inline int headerTextWidth(const QHeaderView *head, int column, const QString &text)
{
    const int margin = head->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, head);
    int width = head->fontMetrics().horizontalAdvance(text) + 2 * margin;
    if (head->isSortIndicatorShown() && head->sortIndicatorSection() == column)
        width += head->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, head) + margin;
    return width;
}

// The room a cell's display text takes as an item delegate lays it out:
// the text's widest line in the cell's font between the text's margins,
// after the check box and the icon where the cell has them.
inline int cellTextWidth(const QAbstractItemView *view, const QModelIndex &cell,
                         const QString &text)
{
    return cellroom::textWidth(view, cell, text);
}

// The cell's display text as its delegate writes a text: a delegate may
// show a text otherwise than its model holds it.
inline QString shownCellText(const QAbstractItemView *view, const QModelIndex &cell)
{
    const QVariant value = cell.data(Qt::DisplayRole);
    const auto *delegate = qobject_cast<const QStyledItemDelegate *>(view->itemDelegate(cell));
    if (!delegate || value.userType() != QMetaType::QString)
        return value.toString();
    return delegate->displayText(value, view->locale()).replace(QChar::LineSeparator,
                                                                 QLatin1Char('\n'));
}

// Each display text of the cells of the view's open rows in its viewport
// that its cell does not show whole (that the delegate elides): of every
// shown column, or of `onlyColumn` alone.
inline QStringList cutCellTexts(const QAbstractItemView *view, int onlyColumn = -1)
{
    QStringList cut;
    const QHeaderView *head = columnsHeader(view);
    if (!head || !view->model())
        return cut;
    const QRect viewport = view->viewport()->rect();
    for (const QModelIndex &row : openRows(view)) {
        const QRect rowRect = view->visualRect(row);
        if (rowRect.height() <= 0 || rowRect.bottom() < viewport.top()
            || rowRect.top() > viewport.bottom())
            continue;
        for (int column = 0; column < head->count(); ++column) {
            if (head->isSectionHidden(column) || (onlyColumn >= 0 && column != onlyColumn))
                continue;
            const QModelIndex cell = row.siblingAtColumn(column);
            const QString text = shownCellText(view, cell);
            if (text.isEmpty())
                continue;
            const QRect place = view->visualRect(cell);
            if (place.width() < cellTextWidth(view, cell, text))
                cut << QStringLiteral("cell \"%1\" of column \"%2\" cut by its column")
                               .arg(text,
                                    view->model()->headerData(column, Qt::Horizontal).toString());
        }
    }
    return cut;
}

// Each cell of the view's open rows in its viewport, `skipColumn` aside,
// that is narrower than its delegate asks to draw it: the delegate shortens
// what it draws, in the font and the form it draws it in (a figure as a
// percentage, a source line in a fixed font), which a cell's display text
// does not tell.
inline QStringList cellsNarrowerThanDrawn(const QAbstractItemView *view, int skipColumn = -1)
{
    QStringList cut;
    const QHeaderView *head = columnsHeader(view);
    if (!head || !view->model())
        return cut;
    const QRect viewport = view->viewport()->rect();
    for (const QModelIndex &row : openRows(view)) {
        const QRect rowRect = view->visualRect(row);
        if (rowRect.height() <= 0 || !viewport.intersects(rowRect))
            continue;
        for (int column = 0; column < head->count(); ++column) {
            const QModelIndex cell = row.siblingAtColumn(column);
            if (column == skipColumn || head->isSectionHidden(column)
                || cell.data().toString().isEmpty())
                continue;
            if (view->visualRect(cell).width() < view->sizeHintForIndex(cell).width())
                cut << QStringLiteral("cell \"%1\" of column \"%2\" shortened by its column")
                               .arg(cell.data().toString(),
                                    view->model()->headerData(column, Qt::Horizontal).toString());
        }
    }
    return cut;
}

// What the picture of `grabbed` over `area` does not show whole of the
// view: each header text that its section or the picture's edge cuts,
// each open row, scrolled to or not, that is not inside the picture from
// its top to its bottom and from its first column to its last, and each
// cell text in view that its column cuts. Empty when it shows all of them.
inline QStringList cutOfView(const QAbstractItemView *view, const QWidget *grabbed,
                             const QRect &area = QRect())
{
    QStringList cut;
    const QHeaderView *head = columnsHeader(view);
    if (!head || !view->model())
        return {QStringLiteral("%1 has no columns").arg(view->objectName())};
    const QRect picture = pictured(grabbed, area);
    const QAbstractItemModel *model = view->model();
    int left = -1;
    int right = -1;
    for (int visual = 0; visual < head->count(); ++visual) {
        const int column = head->logicalIndex(visual);
        if (head->isSectionHidden(column))
            continue;
        const int at = head->sectionViewportPosition(column);
        if (left < 0)
            left = at;
        right = at + head->sectionSize(column);
        if (head->isHidden())
            continue;
        const QString text = model->headerData(column, Qt::Horizontal).toString();
        const QRect section = inGrab(head->viewport(),
                                     QRect(at, 0, head->sectionSize(column), head->height()),
                                     grabbed);
        const QRect shown = inGrab(head->viewport(), head->viewport()->rect(), grabbed) & picture;
        if (head->sectionSize(column) < headerTextWidth(head, column, text))
            cut << QStringLiteral("header \"%1\" cut by its section").arg(text);
        else if (!shown.contains(section))
            cut << QStringLiteral("header \"%1\" cut by the picture").arg(text);
    }
    const QRect shown = inGrab(view->viewport(), view->viewport()->rect(), grabbed) & picture;
    for (const QModelIndex &row : openRows(view)) {
        const QRect cell = view->visualRect(row);
        const QRect whole = inGrab(view->viewport(),
                                   QRect(left, cell.top(), right - left, cell.height()), grabbed);
        if (cell.height() <= 0 || !shown.contains(whole))
            cut << QStringLiteral("row \"%1\" not whole in the picture").arg(rowName(row));
    }
    cut << cutCellTexts(view);
    return cut;
}

// Each tab of the bar that the picture of `grabbed` over `area` does not
// show whole, or that the bar shortens.
inline QStringList cutOfTabs(const QTabBar *bar, const QWidget *grabbed,
                             const QRect &area = QRect())
{
    QStringList cut;
    if (!bar->isVisible())
        return cut;
    const QRect shown = inGrab(bar, bar->rect(), grabbed) & pictured(grabbed, area);
    const int room = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
    for (int tab = 0; tab < bar->count(); ++tab) {
        if (!bar->isTabVisible(tab))
            continue;
        const QRect place = bar->tabRect(tab);
        const QString text = bar->tabText(tab);
        if (place.width() < bar->fontMetrics().horizontalAdvance(text) + room)
            cut << QStringLiteral("tab \"%1\" shortened").arg(text);
        else if (!shown.contains(inGrab(bar, place, grabbed)))
            cut << QStringLiteral("tab \"%1\" cut by the picture").arg(text);
    }
    return cut;
}

// Each group box title inside `grabbed` that the picture over `area` does
// not show whole: the place its style gives it narrower than the text is
// drawn, or out of the picture.
inline QStringList cutOfGroupTitles(QWidget *grabbed, const QRect &area = QRect())
{
    QStringList cut;
    const QRect picture = pictured(grabbed, area);
    for (QGroupBox *box : grabbed->findChildren<QGroupBox *>()) {
        if (!box->isVisibleTo(grabbed) || box->title().isEmpty())
            continue;
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.textAlignment = box->alignment();
        option.lineWidth = 1;
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (box->isCheckable())
            option.subControls |= QStyle::SC_GroupBoxCheckBox;
        if (box->isFlat())
            option.features |= QStyleOptionFrame::Flat;
        const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                         QStyle::SC_GroupBoxLabel, box);
        const QString title = box->title();
        if (label.width() < option.fontMetrics.size(Qt::TextShowMnemonic, title).width())
            cut << QStringLiteral("group title \"%1\" cut by its place").arg(title);
        else if (!picture.contains(inGrab(box, label, grabbed)))
            cut << QStringLiteral("group title \"%1\" cut by the picture").arg(title);
    }
    return cut;
}

// Calls `note` with the area of each paint that the widget gets for as long
// as the picture is not in the working directory. A grab paints the area it
// grabs, and the picture is saved straight after: the last call sees the
// widgets as they were grabbed, with the area of the grab.
class PaintedArea : public QObject
{
public:
    PaintedArea(QWidget *widget, const QString &picture,
                std::function<void(const QRect &area)> note)
        : mWidget(widget)
        , mPicture(picture)
        , mNote(std::move(note))
    {
        widget->installEventFilter(this);
    }
    ~PaintedArea() override
    {
        if (mWidget)
            mWidget->removeEventFilter(this);
    }
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (object == mWidget && event->type() == QEvent::Paint && !QFileInfo::exists(mPicture))
            mNote(static_cast<QPaintEvent *>(event)->rect());
        return false;
    }

private:
    QPointer<QWidget> mWidget;
    QString mPicture;
    std::function<void(const QRect &)> mNote;
};

} // namespace subjectinpicture
