#pragma once

#include "common/utils/compactset.h"
#include "debugger/variables/cpcvariabledata.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QMap>
#include <QSortFilterProxyModel>
#include <QVector>

#include <map>
#include <vector>

// The rows of a comparison, which arrive in pages. Each page first counts
// with an estimated number of rows; the first time a view asks for a cell
// of a page that has not arrived, requestPage is emitted (once until the
// next reset), and setPageData later puts the page's rows in place of the
// estimate. Every change of the page layout or of page data is a full
// reset. A small comparison is a single page.
//
// Columns: 0 "Location", 1 "Values", 2 "Processes" (or "Threads"),
// 3 "OpenMP threads" (across threads, when the session has such threads).
class CPCItemModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit CPCItemModel(QObject *parent = nullptr);

    void setPageCount(int count, int rowsPerPage);
    // One page of no rows; also forgets that everything was to be fetched.
    void clear();
    void setMode(const CPCMode &mode);
    int getMode() const { return mMode; }
    void setPageData(int page, const QList<CPCVariableData> &rows);
    // The same rows with thread model ids, for the "OpenMP threads" column;
    // set right before the page's data.
    void setThreadModelColumn(int page, const QList<CPCVariableData> &rows);
    // The page is on its way: views reading it ask no more.
    void setPageRequested(int page);
    bool isPageRequested(int page) const;
    bool hasMissingPages() const;
    CompactSet<int> missingPages() const;
    void setFull(bool full) { mFull = full; }
    bool isFull() const { return mFull; }
    bool hasOpenMPColumn() const { return mOpenMPColumn; }

    int pageCount() const { return mPageSizes.size(); }
    // The number of rows before the page.
    int pageToRow(int page) const;
    // The page that holds the row; a row past the last page gives
    // pageCount() and the excess.
    int rowToPage(int row, int *rowInPage = nullptr) const;
    // An empty row unless the row's page has arrived.
    CPCVariableData getVariableDataForRow(int row) const;
    // The row's counterpart with thread model ids; empty when there is none.
    CPCVariableData getThreadModelDataForRow(int row) const;
    // Every arrived row, page by page.
    QList<CPCVariableData> getVariableDataList() const;
    static QColor getPointerLocationColour(PointerLocation::Enum location);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The compact text of a set of ranks or threads as the table shows it.
    static QString setText(const CompactSet<int> &set);

signals:
    void requestPage(int page);
    void newData(int page);

public slots:
    void configChanged();

private:
    void updatePageStarts();
    // The row's page data, or null (and the page asked for once) when the
    // page has not arrived.
    const CPCVariableData *rowData(int page, int rowInPage,
                                   const QMap<int, QList<CPCVariableData>> &pages) const;

    QList<int> mPageSizes;
    // Running sums of mPageSizes: mPageStarts[i] rows lie before page i, the
    // last entry is the row count.
    QVector<int> mPageStarts {0};
    QString mProcessColumnTitle;
    int mMode = CPCMode::AcrossProcesses;
    QMap<int, QList<CPCVariableData>> mPages;
    // The rank column's texts of each arrived page, made on first read:
    // long rank lists take a while to write.
    mutable std::map<int, std::vector<QString>> mSetTexts;
    QMap<int, QList<CPCVariableData>> mThreadModelPages;
    // Asked for from data(); a const view read marks them.
    mutable CompactSet<int> mRequestedPages;
    CompactSet<int> mReceivedPages;
    bool mFull = false;
    bool mOpenMPColumn = false;
};

// The proxy between the result and its table: it filters nothing and sorts
// the rank column by the rank ranges, every other column in natural order.
class CPCSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit CPCSortFilterProxyModel(QObject *parent = nullptr);

    // Ranges compared pairwise from the first, by start then end; the set
    // that runs out first is the smaller.
    static int compareSets(const CompactSet<int> &left, const CompactSet<int> &right);

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};
