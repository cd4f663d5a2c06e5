#include "debugger/logbook/ui/logbookwidget.h"

#include "common/config/nomenclature.h"
#include "common/widgets/filedialog.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/ui/logbookview.h"
#include "debugger/logbook/ui/pathfield.h"
#include "debugger/logbook/ui/tracepointlogmodel.h"
#include "debugger/variables/variablelistdelegate.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QHash>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QToolBar>
#include <QTreeWidget>

#include <QtWidgets/private/qtreeview_p.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

namespace {

// Private to the logbook: the profiler has a rich-text delegate of the same
// name, so these live in an unnamed namespace.

// Draws and measures a cell's display text as rich text at its natural
// width, in the colours the view gives plain text.
class HtmlItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Laying out a stacks table of thousands of rows takes far longer than
    // a repaint may: the documents are kept by text, a bounded number.
    const QTextDocument &document(const QModelIndex &index) const
    {
        const QString html = index.data(Qt::DisplayRole).toString();
        auto found = mDocuments.constFind(html);
        if (found != mDocuments.constEnd())
            return *found.value();
        if (mDocuments.size() >= MaxDocuments || mCachedChars + html.size() > MaxCachedChars) {
            mDocuments.clear();
            mCachedChars = 0;
        }
        mCachedChars += html.size();
        auto document = std::make_shared<QTextDocument>();
        document->setHtml(html);
        return *mDocuments.insert(html, document).value();
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem filled = option;
        initStyleOption(&filled, index);
        // Background, selection and focus; the text is drawn below.
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &option, painter, nullptr);

        painter->save();
        painter->setClipRect(filled.rect, Qt::IntersectClip);
        painter->translate(filled.rect.topLeft());
        QPalette::ColorGroup group = QPalette::Active;
        if (!(filled.state & QStyle::State_Enabled))
            group = QPalette::Disabled;
        else if (!(filled.state & QStyle::State_Active))
            group = QPalette::Inactive;
        const QPalette::ColorRole role = (filled.state & QStyle::State_Selected)
            ? QPalette::HighlightedText
            : QPalette::Text;
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setBrush(QPalette::Text, QBrush(filled.palette.color(group, role)));
        // Only the rows inside the cell are drawn.
        context.clip = QRectF(QPointF(0, 0), QSizeF(filled.rect.size()));
        document(index).documentLayout()->draw(painter, context);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const QTextDocument &measured = document(index);
        return QSize(int(measured.idealWidth()), int(measured.size().height()));
    }

private:
    static constexpr int MaxDocuments = 64;
    static constexpr qint64 MaxCachedChars = 8 << 20;
    mutable QHash<QString, std::shared_ptr<QTextDocument>> mDocuments;
    mutable qint64 mCachedChars = 0;
};

// Picks a delegate cell by cell from the cell kind under Qt::UserRole: 0 (or
// none) wrapped plain text, 1 rich text, 2 a list of logged variables over
// the standard item background; any other kind plain text.
class MultiItemDelegate : public QAbstractItemDelegate
{
public:
    MultiItemDelegate(QAbstractItemDelegate *plain, QAbstractItemDelegate *html,
                      QAbstractItemDelegate *variables, QObject *parent)
        : QAbstractItemDelegate(parent)
        , mDelegates{plain, html, variables}
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const int kind = cellKind(index);
        if (kind == 2)
            QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &option, painter,
                                               nullptr);
        delegateFor(kind)->paint(painter, optionFor(kind, option), index);
    }

    // Plain and rich cells are measured once per width: a tree that scrolls
    // by pixels asks the height of every row on each layout, and one comes
    // with every event arriving. Variable lists answer from their own cache.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int column = index.column();
        if (column < 0 || column >= CachedColumns) {
            const int kind = cellKind(index);
            return delegateFor(kind)->sizeHint(optionFor(kind, option), index);
        }
        // The view asks for the columns of one row in turn.
        const void *item = index.internalPointer();
        if (item != mLastItem || !mLastRow) {
            mLastRow = &mSizes[item];
            mLastItem = item;
        }
        Cell &cell = mLastRow->cells[column];
        if (cell.kind < 0)
            cell.kind = qint8(cellKind(index));
        const int kind = cell.kind;
        if (kind == 2)
            return delegateFor(kind)->sizeHint(optionFor(kind, option), index);
        // The view asks at two widths: for the row's height at the column's
        // and for the column's width at none.
        const int width = option.rect.width();
        for (const Measured &measured : cell.measures) {
            if (measured.width == width && width != NoWidth)
                return measured.size;
        }
        const QSize size = delegateFor(kind)->sizeHint(optionFor(kind, option), index);
        cell.measures[1] = cell.measures[0];
        cell.measures[0] = Measured {width, size};
        return size;
    }

    // The cells of the rows from first to last under the parent are
    // measured again when asked next; with children, those of the rows
    // below them too (rows that go). A changed row's children keep theirs:
    // a cell's size depends on its own item only.
    void forgetRows(const QAbstractItemModel *model, const QModelIndex &parent, int first, int last,
                    bool children)
    {
        if (mSizes.isEmpty())
            return;
        mLastItem = nullptr;
        mLastRow = nullptr;
        for (int row = first; row <= last; ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            mSizes.remove(index.internalPointer());
            if (!children)
                continue;
            const int count = model->rowCount(index);
            if (count > 0)
                forgetRows(model, index, 0, count - 1, true);
        }
    }
    void forgetAll()
    {
        mSizes.clear();
        mLastItem = nullptr;
        mLastRow = nullptr;
    }

    // The height the tree gives a row it lays out: the highest of the
    // first columns' cells measured at no width (the tree measures rows at
    // width -1); -1 while a cell has no such measure, or lists variables.
    int measuredRowHeight(const void *item, int columns) const
    {
        if (columns <= 0 || columns > CachedColumns)
            return -1;
        const auto found = mSizes.constFind(item);
        if (found == mSizes.cend())
            return -1;
        int height = -1;
        for (int column = 0; column < columns; ++column) {
            const Cell &cell = found->cells[column];
            if (cell.kind < 0 || cell.kind == 2)
                return -1;
            const Measured *atNoWidth = nullptr;
            for (const Measured &measured : cell.measures) {
                if (measured.width == RowHeightWidth)
                    atNoWidth = &measured;
            }
            if (!atNoWidth)
                return -1;
            height = std::max(height, atNoWidth->size.height());
        }
        return height;
    }

    // Installed on the tree: a new font or style measures every cell anew.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            forgetAll();
        return QAbstractItemDelegate::eventFilter(watched, event);
    }

private:
    // The tree's columns: time, ranks, mark, message.
    static constexpr int CachedColumns = 4;
    // A width no option has marks a measure not taken.
    static constexpr int NoWidth = std::numeric_limits<int>::min();
    // The width of the options a tree view measures row heights with.
    static constexpr int RowHeightWidth = -1;
    struct Measured
    {
        int width = NoWidth;
        QSize size;
    };
    struct Cell
    {
        // The cell kind; -1 until asked.
        qint8 kind = -1;
        Measured measures[2];
    };
    struct Row
    {
        Cell cells[CachedColumns];
    };

    // By item address; a value stays where it is while others come and go.
    mutable QHash<const void *, Row> mSizes;
    mutable const void *mLastItem = nullptr;
    mutable Row *mLastRow = nullptr;

    static int cellKind(const QModelIndex &index) { return index.data(Qt::UserRole).toInt(); }

    static QStyleOptionViewItem optionFor(int kind, const QStyleOptionViewItem &option)
    {
        QStyleOptionViewItem copy = option;
        if (kind == 0)
            copy.features |= QStyleOptionViewItem::WrapText;
        return copy;
    }

    QAbstractItemDelegate *delegateFor(int kind) const
    {
        return kind == 1 || kind == 2 ? mDelegates[kind] : mDelegates[0];
    }

    QAbstractItemDelegate *mDelegates[3];
};

// The tree scrolls by pixels, so each layout asks every row for its height,
// and each row's height is measured with the view's options: those are the
// same for every row of one layout, so they are made once per layout.
// A layout forgets the rows' heights, and each new entry of the session's
// logbook lays the whole tree out: the heights the delegate measured before
// are handed to the layout, so that only new or changed rows are measured.
class LogbookTree : public QTreeWidget
{
public:
    explicit LogbookTree(QWidget *parent)
        : QTreeWidget(parent)
    {
    }

    void setSizes(MultiItemDelegate *sizes) { mSizes = sizes; }

    // The text is the cell's at once; the views hear of it once control is
    // back in the event loop, through the item as ever, however often the
    // cell changed meanwhile.
    void setTextQuietly(QTreeWidgetItem *item, int column, const QString &text)
    {
        if (item->treeWidget() != this) {
            item->setText(column, text);
            return;
        }
        // Unchanged, as setting it would find: nothing to tell.
        if (item->text(column) == text)
            return;
        {
            const QSignalBlocker quiet(model());
            item->setText(column, text);
        }
        const QPair<QTreeWidgetItem *, int> cell(item, column);
        if (mQuietCellSet.contains(cell))
            return;
        mQuietCellSet.insert(cell);
        mQuietCells.append(cell);
        if (mQuietCells.size() == 1) {
            QMetaObject::invokeMethod(
                this, [this] { announceQuietCells(); }, Qt::QueuedConnection);
        }
    }

    // Each cell set quietly is emptied and given its text again while the
    // views listen: what they hear is what setting the text would have
    // told them.
    void announceQuietCells()
    {
        const QVector<QPair<QTreeWidgetItem *, int>> cells = std::exchange(mQuietCells, {});
        mQuietCellSet.clear();
        for (const auto &cell : cells) {
            const QVariant text = cell.first->data(cell.second, Qt::DisplayRole);
            {
                const QSignalBlocker quiet(model());
                cell.first->setData(cell.second, Qt::DisplayRole, QVariant());
            }
            cell.first->setData(cell.second, Qt::DisplayRole, text);
        }
    }

    void doItemsLayout() override
    {
        const OneOptions once(this);
        QTreeWidget::doItemsLayout();
    }

protected:
    void updateGeometries() override
    {
        const OneOptions once(this);
        giveMeasuredHeights();
        QTreeWidget::updateGeometries();
    }

    // The measures of changed rows go before the view measures them anew.
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QVector<int> &roles) override
    {
        if (mSizes && topLeft.isValid() && bottomRight.isValid())
            mSizes->forgetRows(model(), topLeft.parent(), topLeft.row(), bottomRight.row(), false);
        QTreeWidget::dataChanged(topLeft, bottomRight, roles);
    }

    // Items about to leave the tree are no longer announced; what stays
    // is.
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override
    {
        if (!mQuietCells.isEmpty()) {
            QTreeWidgetItem *from = parent.isValid() ? itemFromIndex(parent) : nullptr;
            for (int i = mQuietCells.size() - 1; i >= 0; --i) {
                if (leaves(mQuietCells.at(i).first, from, start, end)) {
                    mQuietCellSet.remove(mQuietCells.at(i));
                    mQuietCells.remove(i);
                }
            }
        }
        QTreeWidget::rowsAboutToBeRemoved(parent, start, end);
    }

    // After a reset the views read every cell anew, and the items set
    // quietly are gone.
    void reset() override
    {
        mQuietCells.clear();
        mQuietCellSet.clear();
        QTreeWidget::reset();
    }

    QStyleOptionViewItem viewOptions() const override
    {
        if (mLayouts == 0)
            return QTreeWidget::viewOptions();
        if (!mOptions)
            mOptions = std::make_unique<QStyleOptionViewItem>(QTreeWidget::viewOptions());
        return *mOptions;
    }

private:
    // What the view would measure each row at, for rows whose cells the
    // delegate has measured; where anything else could take part in a
    // row's height (editors, hidden columns, other delegates), the view
    // measures. The first row is left to the view: measuring it settles the
    // header's sizes first, as ever.
    void giveMeasuredHeights()
    {
        if (!mSizes || uniformRowHeights())
            return;
        auto *d = static_cast<QTreeViewPrivate *>(d_ptr.data());
        // Rows that are to be laid out again are not measured before.
        if (d->delayedPendingLayout)
            return;
        const QHeaderView *columns = header();
        const int count = columns->count();
        if (count == 0 || count != model()->columnCount() || !d->persistent.isEmpty()
            || !d->rowDelegates.isEmpty() || !d->columnDelegates.isEmpty())
            return;
        for (int column = 0; column < count; ++column) {
            if (columns->isSectionHidden(column))
                return;
        }
        for (int i = 1; i < d->viewItems.size(); ++i) {
            QTreeViewItem &row = d->viewItems[i];
            if (row.height > 0 || !row.index.isValid())
                continue;
            const int height = mSizes->measuredRowHeight(row.index.internalPointer(), count);
            if (height > 0)
                row.height = height;
        }
    }

    // Whether the item is one of the rows first to last of the parent (the
    // root when null) or below one of them.
    bool leaves(QTreeWidgetItem *item, QTreeWidgetItem *parent, int first, int last) const
    {
        for (QTreeWidgetItem *at = item; at; at = at->parent()) {
            QTreeWidgetItem *up = at->parent();
            if (up == parent) {
                const int row = up ? up->indexOfChild(at) : indexOfTopLevelItem(at);
                return row >= first && row <= last;
            }
        }
        return false;
    }

    MultiItemDelegate *mSizes = nullptr;
    // The cells set quietly this turn, in order, and the same as a set.
    QVector<QPair<QTreeWidgetItem *, int>> mQuietCells;
    QSet<QPair<QTreeWidgetItem *, int>> mQuietCellSet;

    // Made on first use within the outermost layout, gone at its end.
    class OneOptions
    {
    public:
        explicit OneOptions(const LogbookTree *tree)
            : mTree(tree)
        {
            ++mTree->mLayouts;
        }
        ~OneOptions()
        {
            if (--mTree->mLayouts == 0)
                mTree->mOptions.reset();
        }

    private:
        const LogbookTree *mTree;
    };

    mutable int mLayouts = 0;
    mutable std::unique_ptr<QStyleOptionViewItem> mOptions;
};

void spanSingleColumns(QTreeWidgetItem *item)
{
    if (item->columnCount() == 1)
        item->setFirstColumnSpanned(true);
    for (int i = 0; i < item->childCount(); ++i)
        spanSingleColumns(item->child(i));
}

void dumpItem(const QTreeWidgetItem *item, QString &text)
{
    for (int column = 0; column < item->columnCount(); ++column)
        text += TracepointLogModel::textFromLists(item->data(column, Qt::DisplayRole), false)
            + QLatin1Char(' ');
    text += QLatin1Char('\n');
    for (int i = 0; i < item->childCount(); ++i)
        dumpItem(item->child(i), text);
}

} // namespace

LogbookWidget::LogbookWidget(LogbookView *view, QWidget *parent)
    : QWidget(parent)
    , mView(view)
    , mScrollsToNewest(view && view->role() == MainLogbook)
    , mTree(new LogbookTree(this))
{
    auto *delegate
        = new MultiItemDelegate(new QStyledItemDelegate(mTree), new HtmlItemDelegate(mTree),
                                new VariableListDelegate(mTree), mTree);
    mTree->setItemDelegate(delegate);
    mTree->installEventFilter(delegate);
    // A cell's measure lasts until its item changes (the tree tells the
    // delegate) or goes: items are known by address, which a new item may
    // take over.
    static_cast<LogbookTree *>(mTree)->setSizes(delegate);
    const QAbstractItemModel *items = mTree->model();
    connect(items, &QAbstractItemModel::rowsAboutToBeRemoved, delegate,
            [delegate, items](const QModelIndex &parent, int first, int last) {
                delegate->forgetRows(items, parent, first, last, true);
            });
    connect(items, &QAbstractItemModel::modelAboutToBeReset, delegate,
            [delegate] { delegate->forgetAll(); });
    connect(items, &QAbstractItemModel::layoutAboutToBeChanged, delegate,
            [delegate] { delegate->forgetAll(); });
    mTree->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    mTree->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    mTree->setHeaderLabels(
        {tr("Time"), Nomenclature::rank(true, true, false, true), QString(), tr("Message")});
    mTree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    mTree->header()->setStretchLastSection(false);

    mVerticalBar = mTree->verticalScrollBar();
    mHorizontalBar = mTree->horizontalScrollBar();
    connect(mVerticalBar, &QScrollBar::valueChanged, this, &LogbookWidget::verticalScrollBarMoved);
    connect(mHorizontalBar, &QScrollBar::valueChanged, this,
            &LogbookWidget::horizontalScrollBarMoved);
    connect(mTree, &QTreeWidget::itemDoubleClicked, this, &LogbookWidget::itemDoubleClicked);

    if (!mScrollsToNewest) {
        // A comparison pane: its file's name and an open button above the tree.
        auto *layout = new QVBoxLayout(this);
        auto *toolBar = new QToolBar(this);
        toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        mContextMenu = new QMenu(this);
        mFilenameEdit = new PathField(toolBar);
        mFilenameEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        toolBar->addWidget(mFilenameEdit);
        QAction *open = toolBar->addAction(QIcon(QStringLiteral(":/folder.png")), QString());
        open->setToolTip(tr("Open logbook file"));
        connect(open, &QAction::triggered, this, &LogbookWidget::openLogbookHtml);
        connect(mContextMenu->addAction(tr("Open Logbook")), &QAction::triggered, this,
                &LogbookWidget::openLogbookHtml);
        layout->addWidget(toolBar);
        layout->addWidget(mTree);
        return;
    }

    // The session's logbook: an icon bar at the right.
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *toolBar = new QToolBar(this);
    toolBar->setOrientation(Qt::Vertical);
    toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolBar->setIconSize(QSize(32, 32));
    mContextMenu = new QMenu(this);
    struct Entry
    {
        const char *icon;
        QString text;
        QString toolTip;
        QString menuText;
        void (LogbookWidget::*slot)();
    };
    const Entry entries[] = {
        {":/kiv/export-32.png", tr("&Export HTML"), tr("Export logbook as an HTML file"),
         tr("Export Logbook"), &LogbookWidget::exportLogbookHtml},
        {":/compare.png", tr("&Compare"), tr("Compare logbook with another logbook file"),
         tr("Compare with saved logbook..."), &LogbookWidget::openCompareWindow},
        {":/color_line.png", tr("&Annotate"), tr("Add annotation"), tr("Add annotation"),
         &LogbookWidget::addAnnotation},
    };
    for (const Entry &entry : entries) {
        QAction *action = toolBar->addAction(QIcon(QString::fromLatin1(entry.icon)), entry.text);
        action->setToolTip(entry.toolTip);
        connect(action, &QAction::triggered, this, entry.slot);
        connect(mContextMenu->addAction(entry.menuText), &QAction::triggered, this, entry.slot);
    }
    layout->addWidget(mTree);
    layout->addWidget(toolBar);
}

void LogbookWidget::addTopLevelItem(QTreeWidgetItem *item)
{
    mTree->addTopLevelItem(item);
    spanSingleColumns(item);
    // One scroll per turn of the event loop, however many entries it
    // added: each scroll lays the whole tree out first.
    if (mScrollsToNewest && !mScrollPending) {
        mScrollPending = true;
        QMetaObject::invokeMethod(
            mTree,
            [this] {
                mScrollPending = false;
                mTree->scrollToBottom();
            },
            Qt::QueuedConnection);
    }
}

QTreeWidgetItem *LogbookWidget::findFirst(const QString &text) const
{
    const QList<QTreeWidgetItem *> found = mTree->findItems(text, Qt::MatchContains, 3);
    return found.isEmpty() ? nullptr : found.first();
}

bool LogbookWidget::removeItem(const QString &text)
{
    QTreeWidgetItem *item = findFirst(text);
    if (!item)
        return false;
    delete mTree->takeTopLevelItem(mTree->indexOfTopLevelItem(item));
    return true;
}

bool LogbookWidget::expandItem(const QString &text)
{
    QTreeWidgetItem *item = findFirst(text);
    if (!item)
        return false;
    item->setExpanded(true);
    return true;
}

bool LogbookWidget::expandSecondLevelItem(const QString &text, const QString &childText)
{
    QTreeWidgetItem *item = findFirst(text);
    if (!item)
        return false;
    for (int i = 0; i < item->childCount(); ++i) {
        if (item->child(i)->text(0) == childText) {
            item->child(i)->setExpanded(true);
            return true;
        }
    }
    return false;
}

void LogbookWidget::setTextOncePerTurn(QTreeWidgetItem *item, int column, const QString &text)
{
    static_cast<LogbookTree *>(mTree)->setTextQuietly(item, column, text);
}

void LogbookWidget::clear()
{
    mTree->clear();
}

void LogbookWidget::setFilename(const QString &filename)
{
    mFilename = filename;
    if (mFilenameEdit) {
        mFilenameEdit->setText(mFilename);
        mFilenameEdit->setToolTip(mFilename);
    }
}

void LogbookWidget::setVerticalScrollBarValue(int value)
{
    mVerticalBar->setValue(value);
}

void LogbookWidget::setHorizontalScrollBarValue(int value)
{
    mHorizontalBar->setValue(value);
}

QString LogbookWidget::dump() const
{
    QString text;
    for (int i = 0; i < mTree->topLevelItemCount(); ++i) {
        dumpItem(mTree->topLevelItem(i), text);
        text += QLatin1Char('\n');
    }
    return text;
}

void LogbookWidget::exportLogbook()
{
    const QString name = FileDialog::getLocalSaveFileName(this, tr("Export Logbook"), QString(),
                                                          tr("Logbook XML file (*.xml)"));
    if (!name.isEmpty() && mView)
        mView->exportXml(name);
}

void LogbookWidget::openLogbook()
{
    const QString name = FileDialog::getLocalOpenFileName(this, tr("Open Logbook"), QString(),
                                                          tr("Logbook XML file (*.xml)"));
    if (!name.isEmpty() && mView)
        mView->openXml(name);
}

void LogbookWidget::exportLogbookHtml()
{
    const QString name = FileDialog::getLocalSaveFileName(
        this, tr("Export Logbook HTML"), QString(), tr("Logbook HTML file (*.html)"));
    if (!name.isEmpty() && mView)
        mView->exportHtml(name, false);
}

bool LogbookWidget::openLogbookHtml()
{
    const QString name = FileDialog::getLocalOpenFileName(this, tr("Open Logbook HTML"), QString(),
                                                          tr("Logbook HTML file (*.html)"));
    if (name.isEmpty() || !mView)
        return false;
    return mView->openHtml(name);
}

void LogbookWidget::openCompareWindow()
{
    const QString name = FileDialog::getLocalOpenFileName(
        this, tr("Open Logbook to Compare"), QString(), tr("Logbook HTML file (*.html)"));
    if (!name.isEmpty() && mView)
        mView->openCompareWindow(name);
}

void LogbookWidget::addAnnotation()
{
    bool ok = false;
    const QString text = QInputDialog::getText(this, tr("Logbook Annotation"), tr("Comment:"),
                                               QLineEdit::Normal, QString(), &ok);
    if (!ok || text.isEmpty() || !mView)
        return;
    // This logbook only: the other logs of the session never see it.
    std::unique_ptr<LogMessage> annotation(LogMessage::createAnnotation(text));
    mView->log(annotation.get());
}

void LogbookWidget::verticalScrollBarMoved(int value)
{
    if (mView)
        mView->widgetVerticalScrollBarMoved(value);
}

void LogbookWidget::horizontalScrollBarMoved(int value)
{
    if (mView)
        mView->widgetHorizontalScrollBarMoved(value);
}

void LogbookWidget::contextMenuEvent(QContextMenuEvent *event)
{
    mContextMenu->popup(event->globalPos());
}
