// The CSV export of the "Current Memory Usage" window's allocation table,
// its custom allocators and its context menus.
#include "debugger/memory/memoryusagedialog.h"

#include "common/config/kivconfig.h"
#include "common/utils/threadhandoff.h"
#include "common/widgets/qqueuedmessagebox.h"
#include "common/widgets/stringlisteditdialog.h"
#include "platform/charts/chart.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QRunnable>
#include <QSaveFile>
#include <QTabWidget>
#include <QThreadPool>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace {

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

// The header line of a table's export: its columns, the memory type left
// out while hidden. A column that the table does not have is not hidden:
// without the cumulative columns the memory type is still written.
QString csvHeader(const AllocationTableModel &model, bool memoryTypeHidden)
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
    return out;
}

// The export of a table: the header line, then one line per row, lineAt(i)
// giving row i; `other` names the rows without a location. Reads nothing
// but what it is given, so that it may run on a worker.
template <typename LineAt>
QString csvText(const QString &header, const QString &other, bool memoryTypeHidden, int count,
                LineAt lineAt)
{
    QString out = header;
    CsvWriter writer(out);
    // Lines of a few dozen characters: room for most of them at once.
    writer.reserveLine(0, qint64(count) * 20);
    for (int i = 0; i < count; ++i) {
        const CsvLine line = lineAt(i);
        const QString &address = line.address.isEmpty() ? other : line.address;
        const QString memoryType
            = memoryTypeHidden ? QString() : AllocationTableModel::memoryTypeText(line.memkind);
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

template <typename LineAt>
QString csvText(const AllocationTableModel &model, bool memoryTypeHidden, int count,
                LineAt lineAt)
{
    return csvText(csvHeader(model, memoryTypeHidden), AllocationTableModel::otherAllocationsText(),
                   memoryTypeHidden, count, lineAt);
}

CsvLine lineOf(const AllocationTableItem &row)
{
    return CsvLine {row.process,    row.prettyAddress,         row.numPointers, row.size,
                    row.cumulativeNumPointers, row.cumulativeSize, row.memkindName};
}

// An export to a file: the table's rows and order as they stood when it was
// asked for (shared with the table, which changes neither), the text made
// and written aside, and the outcome for the window while it exists.
struct CsvExportJob
{
    QPointer<MemoryUsageDialog> dialog;
    QString file;
    QString header;
    QString other;
    bool memoryTypeHidden = false;
    std::shared_ptr<const std::vector<AllocationTableItem>> rows;
    QVector<int> order;
    bool written = false;

    void run()
    {
        try {
            const std::vector<AllocationTableItem> &items = *rows;
            const QByteArray bytes =
                    csvText(header, other, memoryTypeHidden, order.size(),
                            [&](int i) { return lineOf(items[size_t(order.at(i))]); })
                            .toUtf8();
            // Let go here: rows the table no longer holds are freed aside.
            rows.reset();
            order = QVector<int>();
            // Written beside the file and put in its place once whole: a
            // failed export leaves an earlier file as it was.
            QSaveFile out(file);
            written = out.open(QIODevice::WriteOnly | QIODevice::Truncate)
                    && out.write(bytes) == bytes.size() && out.commit();
        } catch (const std::bad_alloc &) {
            written = false;
        }
    }
};

bool backtracesStored()
{
    const KIVConfig *config = KIVConfig::getInstance();
    return !config || config->isMemoryDebuggingBacktracesEnabled();
}

// Custom allocators are offered only while stack backtraces are stored:
// the back end finds an allocator's callers through them.
bool customAllocatorsAllowed(QWidget *parent)
{
    if (backtracesStored())
        return true;
    QMessageBox::warning(parent, MemoryUsageDialog::tr("Custom Allocators"),
                         MemoryUsageDialog::tr("To edit custom allocators enable the <i>Store "
                                               "stack backtraces for memory allocations "
                                               "option</i> in the <i>Memory Debugging "
                                               "Settings</i> window."),
                         QMessageBox::Ok);
    return false;
}

} // namespace

bool MemoryUsageDialog::isMemoryTypeExportHidden() const
{
    return mModel->columnCount() > AllocationTableModel::MemoryTypeColumn
            && mAllocationsList->isColumnHidden(AllocationTableModel::MemoryTypeColumn);
}

QString MemoryUsageDialog::getExportCSVText() const
{
    const AllocationTableModel &model = *mModel;
    return csvText(model, isMemoryTypeExportHidden(), model.rowCount(),
                   [&model](int i) { return lineOf(model.itemAt(i)); });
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

void MemoryUsageDialog::exportCSV()
{
    const QString name = askCsvExportFile(this);
    if (!name.isEmpty())
        exportCSVTo(name);
}

void MemoryUsageDialog::exportCSVTo(const QString &fileName)
{
    auto job = std::make_shared<CsvExportJob>();
    job->dialog = this;
    job->file = fileName;
    job->memoryTypeHidden = isMemoryTypeExportHidden();
    job->header = csvHeader(*mModel, job->memoryTypeHidden);
    job->other = AllocationTableModel::otherAllocationsText();
    job->rows = mModel->rows();
    job->order = mModel->order();
    QThreadPool::globalInstance()->start(QRunnable::create(ThreadHandOff::marked([job] {
        job->run();
        QObject *application = QCoreApplication::instance();
        if (!application)
            return;
        ThreadHandOff::invokeMethod(
                application,
                [job] {
                    if (job->dialog)
                        job->dialog->csvExportWritten(job->file, job->written);
                },
                Qt::QueuedConnection);
    })));
}

void MemoryUsageDialog::csvExportWritten(const QString &fileName, bool written)
{
    if (!written)
        QQueuedMessageBox::critical(this, csvExportErrorTitle(), csvExportErrorText());
    emit exportFinished(fileName, written);
}

void MemoryUsageDialog::addCustomAllocator()
{
    if (!customAllocatorsAllowed(this))
        return;
    QString name = mCustomAllocatorLocation;
    const int position = name.indexOf(QLatin1String(" ("));
    if (position >= 0)
        name.truncate(position);
    KIVConfig *config = KIVConfig::getInstance();
    if (!config)
        return;
    QStringList allocators = config->getCustomAllocators();
    allocators.append(name);
    config->setCustomAllocators(allocators);
    refreshData();
}

void MemoryUsageDialog::on_editCustomAllocatorsPushButton_clicked()
{
    if (!customAllocatorsAllowed(this))
        return;
    KIVConfig *config = KIVConfig::getInstance();
    if (!config)
        return;
    StringListEditDialog editor(config->getCustomAllocators(), this);
    editor.setWindowTitle(tr("Edit Custom Allocators"));
    if (editor.exec() != QDialog::Accepted)
        return;
    config->setCustomAllocators(editor.stringList());
    refreshData();
}

void MemoryUsageDialog::on_mStackedChart_customContextMenuRequested(const QPoint &pos)
{
    mCustomAllocatorLocation.clear();
    const QModelIndex index = mStackedChart->indexAt(pos);
    const auto cell = mCellInfo.constFind(qMakePair(index.column(), index.row()));
    if (index.isValid() && cell != mCellInfo.constEnd())
        mCustomAllocatorLocation = cell->prettyAddress;
    if (mCustomAllocatorLocation.isEmpty())
        return;
    QMenu menu(this);
    menu.addAction(mAddCustomAllocatorAction);
    menu.exec(mStackedChart->mapToGlobal(pos));
}

void MemoryUsageDialog::on_mAllocationsList_customContextMenuRequested(const QPoint &pos)
{
    mCustomAllocatorLocation.clear();
    const QModelIndex index = mAllocationsList->indexAt(pos);
    if (!index.isValid() || index.row() >= mModel->rowCount())
        return;
    mAllocationsList->setCurrentIndex(index);
    mCustomAllocatorLocation = mModel->itemAt(index.row()).prettyAddress;
    if (mCustomAllocatorLocation.isEmpty())
        return;
    QMenu menu(this);
    QAction *show = menu.addAction(tr("Show Allocations"));
    connect(show, &QAction::triggered, this, [this] {
        activateCurrentAddressInfoItem();
        mTabWidget->setCurrentIndex(0);
    });
    menu.addSeparator();
    menu.addAction(mAddCustomAllocatorAction);
    menu.exec(mAllocationsList->viewport()->mapToGlobal(pos));
}

void MemoryUsageDialog::on_mAddressInfoView_customContextMenuRequested(const QPoint &pos)
{
    QTreeWidgetItem *item = mAddressInfoView->itemAt(pos);
    if (!item)
        return;
    mAddressInfoView->setCurrentItem(item);
    QMenu menu(this);
    QAction *entry = menu.addAction(dynamic_cast<PointerItem *>(item)
                                            ? tr("View Pointer Details")
                                            : tr("View Allocation Table"));
    connect(entry, &QAction::triggered, this, &MemoryUsageDialog::activateCurrentAllocationsListItem);
    menu.exec(mAddressInfoView->viewport()->mapToGlobal(pos));
}
