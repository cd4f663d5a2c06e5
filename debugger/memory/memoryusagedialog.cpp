#include "debugger/memory/memoryusagedialog.h"

#include "common/config/kivconfig.h"
#include "common/config/nomenclature.h"
#include "common/widgets/humanbytes.h"
#include "debugger/memory/memorywindowranks.h"
#include "debugger/session/action.h"
#include "debugger/session/vmaster.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/session/vsystem2.h"
#include "debugger/values/memorytype.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace {

// The number of processes whose tables an answer keeps.
constexpr int RankLimit = 100;

QString otherAllocations()
{
    return MemoryUsageDialog::tr("Other allocations");
}

QString memoryTypeText(const QString &memkind)
{
    return memkind.isEmpty() ? QStringLiteral("Default") : memkind;
}

// A CSV field: quoted, with inner quotes doubled.
void appendField(QString &out, const QString &text)
{
    out += QLatin1Char('"');
    if (text.contains(QLatin1Char('"')))
        out += QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\""));
    else
        out += text;
    out += QLatin1Char('"');
}

// The export writes millions of fields, straight into the text: a line's
// room is made before it is written (growing the text by half when it runs
// short), and the text is cut to what was written at the end.
class CsvWriter
{
public:
    explicit CsvWriter(QString &out)
        : mOut(out)
        , mData(out.data())
        , mUsed(out.size())
    {
    }

    // Room for a line of numbers and of texts of the given lengths, each
    // text quoted with every inner quote doubled.
    void reserveLine(int numbers, qint64 textLength)
    {
        // Twenty digits, a sign and two quotes per number; a comma each.
        const qint64 most = numbers * 24 + 2 * textLength + 8;
        if (mUsed + most <= mOut.size())
            return;
        const qint64 size = std::max<qint64>(mUsed + most, qint64(mOut.size()) * 3 / 2);
        if (size > std::numeric_limits<int>::max())
            qBadAlloc();
        mOut.resize(int(size));
        mData = mOut.data();
    }

    void put(QLatin1Char c) { mData[mUsed++] = c; }
    void number(quint64 value) { digits(value, false); }
    void number(int value)
    {
        digits(value < 0 ? quint64(-qint64(value)) : quint64(value), value < 0);
    }
    void field(const QString &text)
    {
        QChar *at = mData + mUsed;
        *at++ = QLatin1Char('"');
        for (const QChar c : text) {
            if (c == QLatin1Char('"'))
                *at++ = c;
            *at++ = c;
        }
        *at++ = QLatin1Char('"');
        mUsed = int(at - mData);
    }

    // The text as written, without the room left over.
    void finish()
    {
        mOut.resize(mUsed);
        if (mOut.capacity() - mUsed > mUsed / 4)
            mOut.squeeze();
    }

private:
    void digits(quint64 value, bool negative)
    {
        QChar buffer[24];
        int at = 24;
        buffer[--at] = QLatin1Char('"');
        do {
            buffer[--at] = QChar(ushort('0' + value % 10));
            value /= 10;
        } while (value != 0);
        if (negative)
            buffer[--at] = QLatin1Char('-');
        buffer[--at] = QLatin1Char('"');
        std::copy(buffer + at, buffer + 24, mData + mUsed);
        mUsed += 24 - at;
    }

    QString &mOut;
    QChar *mData;
    int mUsed;
};

// One line of the export, as a row of the table or an item of an answer
// gives it.
struct CsvLine
{
    int process;
    const QString &address;
    quint64 count;
    quint64 size;
    quint64 cumulativeCount;
    quint64 cumulativeSize;
    const QString &memkind;
};

// The export of a table: a header line of its columns (the memory type
// left out while hidden), then one line per row, lineAt(i) giving row i. A
// column that the table does not have is not hidden: without the
// cumulative columns the memory type is still written.
template <typename LineAt>
QString csvText(const AllocationTableModel &model, bool memoryTypeHidden, int count,
                LineAt lineAt)
{
    const int columns = model.columnCount();
    QString out;
    bool first = true;
    for (int column = 0; column < columns; ++column) {
        if (column == AllocationTableModel::MemoryTypeColumn && memoryTypeHidden)
            continue;
        if (!first)
            out += QLatin1Char(',');
        first = false;
        appendField(out, model.headerData(column, Qt::Horizontal).toString());
    }
    out += QLatin1Char('\n');

    const QString other = otherAllocations();
    CsvWriter writer(out);
    // Lines of a few dozen characters: room for most of them at once.
    writer.reserveLine(0, qint64(count) * 20);
    for (int i = 0; i < count; ++i) {
        const CsvLine line = lineAt(i);
        const QString &address = line.address.isEmpty() ? other : line.address;
        const QString memoryType = memoryTypeHidden ? QString() : memoryTypeText(line.memkind);
        writer.reserveLine(6, address.size() + memoryType.size() + 4);
        writer.number(line.process);
        writer.put(QLatin1Char(','));
        writer.field(address);
        writer.put(QLatin1Char(','));
        writer.number(line.count);
        writer.put(QLatin1Char(','));
        writer.number(line.size);
        writer.put(QLatin1Char(','));
        writer.number(line.cumulativeCount);
        writer.put(QLatin1Char(','));
        writer.number(line.cumulativeSize);
        if (!memoryTypeHidden) {
            writer.put(QLatin1Char(','));
            writer.field(memoryType);
        }
        writer.put(QLatin1Char('\n'));
    }
    writer.finish();
    return out;
}

bool backtracesStored()
{
    const KIVConfig *config = KIVConfig::getInstance();
    return !config || config->isMemoryDebuggingBacktracesEnabled();
}

} // namespace

AllocationTableModel::AllocationTableModel(bool cumulativeColumns, QObject *parent)
    : QAbstractTableModel(parent)
    , mColumns(cumulativeColumns ? ColumnCount : SizeColumn + 1)
{
}

void AllocationTableModel::setRows(QVector<Row> rows)
{
    beginResetModel();
    mRows = std::move(rows);
    endResetModel();
}

int AllocationTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : mRows.size();
}

int AllocationTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : mColumns;
}

QVariant AllocationTableModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= mRows.size())
        return QVariant();
    const Row &row = mRows.at(index.row());
    switch (index.column()) {
    case ProcessColumn:
        return QString::number(row.process);
    case AllocatedByColumn:
        return row.prettyAddress.isEmpty() ? otherAllocations() : row.prettyAddress;
    case CountColumn:
        return QString::number(row.numPointers);
    case SizeColumn:
        return humanBytes(row.size);
    case CumulativeCountColumn:
        return QString::number(row.cumulativeNumPointers);
    case CumulativeSizeColumn:
        return humanBytes(row.cumulativeSize);
    case MemoryTypeColumn:
        return memoryTypeText(row.memkindName);
    default:
        return QVariant();
    }
}

QVariant AllocationTableModel::headerData(int section, Qt::Orientation orientation,
                                          int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= mColumns)
        return QVariant();
    if (role == Qt::ToolTipRole) {
        switch (section) {
        case ProcessColumn:
            return MemoryUsageDialog::tr("The process that made this allocation.");
        case AllocatedByColumn:
            return MemoryUsageDialog::tr("The location from which the allocation was made.");
        case CountColumn:
            return MemoryUsageDialog::tr("The current number of heap allocations for this location.");
        case SizeColumn:
            return MemoryUsageDialog::tr("The total size of heap allocations for this location.");
        case CumulativeCountColumn:
            return MemoryUsageDialog::tr("The number of heap allocations from this location "
                                         "(including called functions).");
        case CumulativeSizeColumn:
            return MemoryUsageDialog::tr("The total size of heap allocations from this location "
                                         "(including called functions).");
        default:
            return MemoryUsageDialog::tr("The kind of memory in use.");
        }
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case ProcessColumn:
        return Nomenclature::rank(true, false, false, true);
    case AllocatedByColumn:
        return MemoryUsageDialog::tr("Allocated by");
    case CountColumn:
        return MemoryUsageDialog::tr("Count");
    case SizeColumn:
        return MemoryUsageDialog::tr("Total Size");
    case CumulativeCountColumn:
        return MemoryUsageDialog::tr("Count (including called functions)");
    case CumulativeSizeColumn:
        return MemoryUsageDialog::tr("Total Size (including called functions)");
    default:
        return MemoryUsageDialog::tr("Memory Type");
    }
}

void AllocationTableModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= mColumns)
        return;
    // Numbers by value, the byte columns by bytes; texts as shown.
    auto key = [column](const Row &row) -> quint64 {
        switch (column) {
        case CountColumn:
            return row.numPointers;
        case SizeColumn:
            return row.size;
        case CumulativeCountColumn:
            return row.cumulativeNumPointers;
        default:
            return row.cumulativeSize;
        }
    };
    const bool descending = order == Qt::DescendingOrder;
    beginResetModel();
    if (column == ProcessColumn) {
        std::stable_sort(mRows.begin(), mRows.end(), [descending](const Row &a, const Row &b) {
            return descending ? b.process < a.process : a.process < b.process;
        });
    } else if (column == AllocatedByColumn || column == MemoryTypeColumn) {
        auto text = [column](const Row &row) {
            return column == MemoryTypeColumn
                    ? memoryTypeText(row.memkindName)
                    : (row.prettyAddress.isEmpty() ? otherAllocations() : row.prettyAddress);
        };
        std::stable_sort(mRows.begin(), mRows.end(), [&](const Row &a, const Row &b) {
            const int compared = text(a).compare(text(b), Qt::CaseSensitive);
            return descending ? compared > 0 : compared < 0;
        });
    } else {
        // By key and index: the rows move once, not at every merge step.
        std::vector<std::pair<quint64, int>> byKey;
        byKey.reserve(size_t(mRows.size()));
        for (int i = 0; i < mRows.size(); ++i)
            byKey.emplace_back(key(mRows.at(i)), i);
        std::stable_sort(byKey.begin(), byKey.end(), [descending](const auto &a, const auto &b) {
            return descending ? b.first < a.first : a.first < b.first;
        });
        QVector<Row> sorted;
        sorted.reserve(mRows.size());
        for (const auto &entry : byKey)
            sorted.append(std::move(mRows[entry.second]));
        mRows = std::move(sorted);
    }
    endResetModel();
}

MemoryUsageDialog::MemoryUsageDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Leak Detection"));
    setWindowTitle(tr("Current Memory Usage"));
    const bool backtraces = backtracesStored();
    auto *layout = new QVBoxLayout(this);
    mTableFullLabel = new QLabel(
            tr("<b>Note: The allocation table is full. Some allocations will not be "
               "displayed.</b>"),
            this);
    mTableFullLabel->setObjectName(QStringLiteral("tableFullLabel"));
    mTableFullLabel->setTextFormat(Qt::RichText);
    mTableFullLabel->hide();
    layout->addWidget(mTableFullLabel);
    mModel = new AllocationTableModel(backtraces, this);
    mAllocationsList = new QTreeView(this);
    mAllocationsList->setObjectName(QStringLiteral("mAllocationsList"));
    mAllocationsList->setRootIsDecorated(false);
    mAllocationsList->setUniformRowHeights(true);
    mAllocationsList->setModel(mModel);
    layout->addWidget(mAllocationsList);
    if (backtraces)
        mAllocationsList->setColumnHidden(AllocationTableModel::MemoryTypeColumn, true);
    mStatus = new QLabel(this);
    mStatus->setObjectName(QStringLiteral("mStatus"));
    layout->addWidget(mStatus);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close | QDialogButtonBox::Help, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] {
        emit launchAssistant(QStringLiteral(
                "kiv/memory_debugging_kiv/current_memory_usage.html#current-memory-usage"));
    });
}

MemoryUsageDialog::~MemoryUsageDialog()
{
    // The session deletes a finished action; one still waiting is told.
    if (mPending)
        mPending->cancel();
}

void MemoryUsageDialog::refreshData()
{
    if (mPending)
        mPending->cancel();
    mProcessUsage.clear();
    mTableFullLabel->hide();
    dataComplete();
    mRequested = memoryWindowRanks();
    if (mRequested.isEmpty()) {
        mStatus->setText(tr("There are no processes to ask."));
        return;
    }
    auto *action = new Action;
    auto *usage = new MemoryUsageResponse;
    usage->setRankLimit(RankLimit);
    action->setTemplateResponse(usage);
    connect(action, &Action::completeMergedResponse, this, &MemoryUsageDialog::usageReceived);
    mPending = action;
    mStatus->setText(tr("Waiting for the processes..."));
    VMaster::getMemoryUsage(MemoryType(MemoryType::HOST, 0), mRequested, RankLimit, {}, action);
}

void MemoryUsageDialog::usageReceived(Command *, Response *response)
{
    mPending.clear();
    const auto *usage = dynamic_cast<const MemoryUsageResponse *>(response);
    memoryUsageResult(usage);
    mStatus->setText(usage ? QString() : tr("The processes sent no memory usage."));
}

bool MemoryUsageDialog::isMemoryTypeColumnShown() const
{
    return mModel->columnCount() > AllocationTableModel::MemoryTypeColumn
            && !mAllocationsList->isColumnHidden(AllocationTableModel::MemoryTypeColumn);
}

void MemoryUsageDialog::memoryUsageResult(const MemoryUsageResponse *memUsage)
{
    if (!memUsage)
        return;
    mProcessUsage.clear();
    for (const MemoryUsageResponse::UsageTable &table : memUsage->getUsageTableList())
        mProcessUsage.insert(table.rank, table);
    mTableFullLabel->setVisible(memUsage->full());
    dataComplete();
}

void MemoryUsageDialog::dataComplete()
{
    QVector<AllocationTableModel::Row> rows;
    int count = 0;
    for (const MemoryUsageResponse::UsageTable &table : qAsConst(mProcessUsage))
        count += table.memkindItems.size();
    rows.reserve(count);
    bool anyMemkind = false;
    for (auto it = mProcessUsage.cbegin(); it != mProcessUsage.cend(); ++it) {
        for (const MemoryUsageResponse::UsageItem &item : it.value().memkindItems) {
            AllocationTableModel::Row row;
            row.process = it.key();
            row.key = item.key;
            row.prettyAddress = item.prettyAddress;
            row.numPointers = item.count;
            row.size = item.size;
            row.cumulativeNumPointers = item.cumulativeCount;
            row.cumulativeSize = item.cumulativeSize;
            row.memkindName = item.memkind;
            anyMemkind = anyMemkind || !item.memkind.isEmpty();
            rows.append(std::move(row));
        }
    }
    mModel->setRows(std::move(rows));
    if (mModel->columnCount() > AllocationTableModel::MemoryTypeColumn)
        mAllocationsList->setColumnHidden(AllocationTableModel::MemoryTypeColumn, !anyMemkind);
    mModel->sort(AllocationTableModel::SizeColumn, Qt::DescendingOrder);
}

QString MemoryUsageDialog::getExportCSVText() const
{
    const bool memoryTypeHidden = mModel->columnCount() > AllocationTableModel::MemoryTypeColumn
            && mAllocationsList->isColumnHidden(AllocationTableModel::MemoryTypeColumn);
    const QVector<AllocationTableModel::Row> &rows = mModel->rows();
    return csvText(*mModel, memoryTypeHidden, rows.size(), [&rows](int i) {
        const AllocationTableModel::Row &row = rows.at(i);
        return CsvLine {row.process,    row.prettyAddress,         row.numPointers, row.size,
                        row.cumulativeNumPointers, row.cumulativeSize, row.memkindName};
    });
}

QString MemoryUsageDialog::exportCSVText(const MemoryUsageResponse *usage)
{
    // The tables by rank, a later one of a rank in place of the earlier; the
    // rows by size, the largest first and equal sizes in that order.
    QMap<int, const MemoryUsageResponse::UsageTable *> byRank;
    if (usage) {
        for (const MemoryUsageResponse::UsageTable &table : usage->getUsageTableList())
            byRank.insert(table.rank, &table);
    }
    struct Entry
    {
        quint64 size;
        int rank;
        const MemoryUsageResponse::UsageItem *item;
    };
    std::vector<Entry> entries;
    bool anyMemkind = false;
    for (auto it = byRank.cbegin(); it != byRank.cend(); ++it) {
        for (const MemoryUsageResponse::UsageItem &item : it.value()->memkindItems) {
            entries.push_back({item.size, it.key(), &item});
            anyMemkind = anyMemkind || !item.memkind.isEmpty();
        }
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return b.size < a.size; });

    const AllocationTableModel columns(backtracesStored());
    const bool memoryTypeHidden =
            columns.columnCount() > AllocationTableModel::MemoryTypeColumn && !anyMemkind;
    // In size order the items lie anywhere in the answer, and each line
    // would wait for its item and then for its location's text: both are
    // fetched some lines ahead.
    constexpr size_t ahead = 16;
    return csvText(columns, memoryTypeHidden, int(entries.size()), [&entries](int i) {
        const size_t at = size_t(i);
        if (at + ahead < entries.size())
            __builtin_prefetch(entries[at + ahead].item);
        if (at + ahead / 2 < entries.size())
            __builtin_prefetch(
                    const_cast<QString &>(entries[at + ahead / 2].item->prettyAddress).data_ptr());
        const Entry &entry = entries[at];
        const MemoryUsageResponse::UsageItem &item = *entry.item;
        return CsvLine {entry.rank,   item.prettyAddress,   item.count,  item.size,
                        item.cumulativeCount, item.cumulativeSize, item.memkind};
    });
}
