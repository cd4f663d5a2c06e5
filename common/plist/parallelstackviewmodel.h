#pragma once

#include "common/widgets/columntextwidths.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHash>
#include <QList>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class PSVModelItem;
class Position;
class QAbstractItemDelegate;

// A merged call tree (PSVModelItem nodes) as rows and pluggable columns.
// Column 0 is always the function column. While sorted, the children of
// every node are filtered and ordered once per resort and kept in a table,
// so that index, parent and rowCount are lookups.
class ParallelStackViewModel : public QAbstractItemModel, public ColumnTextWidths
{
    Q_OBJECT

public:
    static const int FUNCTION_NAME_COLUMN = 0;

    using ColumnDataFunction = QVariant (*)(const PSVModelItem *item, const PSVModelItem *root,
                                            const ParallelStackViewModel *model);
    using ColumnCompareFunction = bool (*)(const PSVModelItem *a, const PSVModelItem *b);

    // A row's place in a column's order, read once per row instead of in
    // every comparison: rows order by rank, then by value. A column's key
    // orders exactly as its comparison functions do; an item without a key
    // (the function answers false) has its siblings ordered by comparison.
    struct SortKey
    {
        int rank = 0;
        double value = 0;
    };
    using ColumnKeyFunction = bool (*)(const PSVModelItem *item, SortKey &key);

    enum FindItemMode {
        FindInSelfAndDescendants = 0,
        FindInDescendants = 1,
        FindInChildren = 2,
        FindInSelf = 3,
    };

    struct Column
    {
        QString title;
        ColumnDataFunction dataFunction = nullptr;
        int maxTextWidth = 0;
        QAbstractItemDelegate *delegate = nullptr;
        QString widthSample;
        int width = -1;
        ColumnCompareFunction lessThan = nullptr;
        ColumnCompareFunction greaterThan = nullptr;
        ColumnKeyFunction sortKey = nullptr;
        // Not yet measured over the tree shown (widths measured on demand).
        bool widthPending = false;
    };

    explicit ParallelStackViewModel(QObject *parent = nullptr, const QString &title = QString(),
                                    ColumnDataFunction data = nullptr,
                                    ColumnCompareFunction lessThan = nullptr,
                                    ColumnCompareFunction greaterThan = nullptr,
                                    QAbstractItemDelegate *delegate = nullptr);
    ~ParallelStackViewModel() override;

    void addColumn(const QString &title, ColumnDataFunction data, QAbstractItemDelegate *delegate,
                   const QString &widthSample, ColumnCompareFunction lessThan = nullptr,
                   ColumnCompareFunction greaterThan = nullptr,
                   ColumnKeyFunction sortKey = nullptr);
    void addColumn(const QString &title, ColumnDataFunction data, QAbstractItemDelegate *delegate,
                   int width, ColumnCompareFunction lessThan = nullptr,
                   ColumnCompareFunction greaterThan = nullptr,
                   ColumnKeyFunction sortKey = nullptr);
    void clearColumns();
    QAbstractItemDelegate *getItemDelegateForColumn(int column) const;
    int getColumnWidth(int column, const QFontMetrics &metrics) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    // Another column of the same row is the same item: no lookup.
    QModelIndex sibling(int row, int column, const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    virtual void setPsvData(PSVModelItem *root, bool allRanks, const QFontMetrics &metrics);
    bool hasPsvData() const { return mRoot != nullptr; }
    PSVModelItem *getPsvData() const { return mRoot; }
    PSVModelItem *rootItem() const { return mRoot; }
    bool isAllRanks() const { return mRoot && mAllRanks; }
    PSVModelItem *modelItem(const QModelIndex &index) const;
    void resort();
    void refresh();
    QModelIndex findItem(const Position &position, QModelIndex start = QModelIndex(),
                         FindItemMode mode = FindInSelfAndDescendants) const;
    int depthOf(const QModelIndex &index) const;
    virtual QString stringAt(const QModelIndex &index) const;
    // Appends stringAt's text to text; a model whose cells are made from
    // figures writes them in place, with no string per cell.
    virtual void appendStringAt(QString &text, const QModelIndex &index) const;
    virtual QString offlineLogStringAt(const QModelIndex &index) const;
    // Visits the rows below parent depth first in row order, each with its
    // depth below parent (0 for parent's own rows). While sorted the rows as
    // placed are walked, with no lookup per row.
    using RowVisitor = std::function<void(const QModelIndex &index, int depth)>;
    void visitRows(const QModelIndex &parent, const RowVisitor &visit) const;
    // The rows of the whole tree while sorted (visitRows from the top
    // visits them all); -1 while unsorted.
    int placedRowCount() const { return mSortColumn < 0 ? -1 : int(mRows.size()); }

    virtual int getTextWidth(const QVariant &value, const QFontMetrics &metrics) const;
    void recalculateTextWidths(const QFontMetrics &metrics);
    void recalculateTextWidths(const PSVModelItem *item, const QFontMetrics &metrics);
    int getMaxTextWidthForColumn(int column) const override;
    void setCalculateMaxTextWidthForColumns(bool measure) { mMeasureWidths = measure; }
    bool hasMaxTextWidthForColumns() const { return mMeasureWidths; }
    // A new tree's widths are measured column by column when first asked
    // for rather than all at once when it is set: a column that nothing
    // asks about (a hidden one, or one whose delegate needs no common
    // width) costs nothing. The widths found are the same.
    void setMeasureWidthsOnDemand(bool onDemand);

    virtual int visualIndexOfFunctionColumn() const { return -1; }
    virtual int positionColumnIndex() const { return -1; }

    int sortColumn() const { return mSortColumn; }
    Qt::SortOrder sortOrder() const { return mSortOrder; }

    static QVariant functionNameData(const PSVModelItem *item, const PSVModelItem *root,
                                     const ParallelStackViewModel *model);
    static bool functionNameLessThan(const PSVModelItem *a, const PSVModelItem *b);
    static bool functionNameGreaterThan(const PSVModelItem *a, const PSVModelItem *b);
    // A frame has debug information when it has a file and a line above 0.
    static bool hasDebugInfo(const PSVModelItem *item);

protected:
    virtual bool filter(const PSVModelItem *item) const;
    virtual QString getToolTipText(const QModelIndex &index, const PSVModelItem *item) const;
    virtual QVariant getFont(const QModelIndex &index, const PSVModelItem *item) const;
    virtual QVariant getForeground(const QModelIndex &index, const PSVModelItem *item) const;
    virtual QVariant getBackground(const QModelIndex &index, const PSVModelItem *item) const;
    virtual QVariant getDecoration(const QModelIndex &index, const PSVModelItem *item) const;
    // Asks ahead for what a row's texts read beyond its node itself (its
    // node is already on its way); nothing by default.
    virtual void prefetchRowData(const PSVModelItem *) const {}

    // Stores measured widths directly, for models whose rows are their own.
    void setMaxTextWidths(const QVector<int> &widths);

private:
    // A row shown below its parent, with the span of its own rows in mRows.
    struct Row
    {
        PSVModelItem *item;
        SortKey key;
        int row;
        int first;
        int count;
    };

    // Places the rows below each node, filtered and ordered when sorted.
    void placeRows(const Column *sortColumn);
    void indexRows();
    // The place in mRows of a shown item; -1 for none.
    int placeOf(const PSVModelItem *item) const;
    // The rows shown below a node while sorted; false while unsorted.
    bool shownRows(const PSVModelItem *node, int &first, int &count) const;
    int rowOf(const PSVModelItem *item) const;
    // Measures the flagged columns over the rows below item into their
    // widths, in one walk.
    void measureColumns(const PSVModelItem *item, const QFontMetrics &metrics,
                        const std::vector<bool> &columns) const;
    void measurePendingColumn(size_t column) const;

    std::vector<std::unique_ptr<Column>> mColumns;
    PSVModelItem *mRoot = nullptr;
    bool mAllRanks = true;
    int mSortColumn = -1;
    Qt::SortOrder mSortOrder = Qt::AscendingOrder;
    // Every shown row, the rows below one node side by side, so that index,
    // parent and rowCount are lookups; the root's rows come first.
    std::vector<Row> mRows;
    int mTopCount = 0;
    // An open-addressed table of places in mRows by item (place + 1; 0 is
    // free): a million rows cost no allocation each.
    std::vector<int> mPlaces;
    int mPlaceShift = 64;
    bool mMeasureWidths = true;
    bool mWidthsOnDemand = false;
    // The font the pending columns are to be measured with.
    mutable std::optional<QFontMetrics> mPendingMetrics;
};
