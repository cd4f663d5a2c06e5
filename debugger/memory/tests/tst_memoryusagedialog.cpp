// The current memory usage window's allocation table and its CSV export.
#include "debugger/memory/memoryusagedialog.h"

#include <QtTest>

namespace {

using Item = MemoryUsageResponse::UsageItem;

Item item(const QString &where, quint64 size, const QString &memkind = QString())
{
    Item usage;
    usage.key = where;
    usage.prettyAddress = where;
    usage.size = size;
    usage.count = 2;
    usage.cumulativeSize = size + 1;
    usage.cumulativeCount = 3;
    usage.memkind = memkind;
    return usage;
}

MemoryUsageResponse::UsageTable table(int rank, const QList<Item> &kinds)
{
    MemoryUsageResponse::UsageTable usage;
    usage.rank = rank;
    usage.memkindItems = kinds;
    return usage;
}

const QString header = QStringLiteral(
        "\"Rank\",\"Allocated by\",\"Count\",\"Total Size\","
        "\"Count (including called functions)\",\"Total Size (including called functions)\"");

} // namespace

Q_DECLARE_METATYPE(QList<MemoryUsageResponse::UsageItem>)

class tst_MemoryUsageDialog : public QObject
{
    Q_OBJECT

private slots:
    void exportFollowsTheTable_data();
    void exportFollowsTheTable();
    void exportWithoutTheWindow();
    void byteColumnsSortByBytes();
};

void tst_MemoryUsageDialog::exportFollowsTheTable_data()
{
    QTest::addColumn<QList<Item>>("rank1");
    QTest::addColumn<QList<Item>>("rank0");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("empty table") << QList<Item>() << QList<Item>() << QStringList{header, ""};
    QTest::newRow("largest first, equal sizes by rank")
            << QList<Item>{item("b", 10), item("c", 900)} << QList<Item>{item("a", 10)}
            << QStringList{header, "\"1\",\"c\",\"2\",\"900\",\"3\",\"901\"",
                           "\"0\",\"a\",\"2\",\"10\",\"3\",\"11\"",
                           "\"1\",\"b\",\"2\",\"10\",\"3\",\"11\"", ""};
    QTest::newRow("other allocations and quotes")
            << QList<Item>{item(QString(), 5)} << QList<Item>{item("say \"hi\", bye", 4)}
            << QStringList{header, "\"1\",\"Other allocations\",\"2\",\"5\",\"3\",\"6\"",
                           "\"0\",\"say \"\"hi\"\", bye\",\"2\",\"4\",\"3\",\"5\"", ""};
    QTest::newRow("widest and narrowest numbers")
            << QList<Item>{item("z", 0)} << QList<Item>{item("w", 18446744073709551614ULL)}
            << QStringList{header,
                           "\"0\",\"w\",\"2\",\"18446744073709551614\",\"3\","
                           "\"18446744073709551615\"",
                           "\"1\",\"z\",\"2\",\"0\",\"3\",\"1\"", ""};
    QTest::newRow("memory kinds shown")
            << QList<Item>{item("m", 8, "memkind_hbw")} << QList<Item>{item("d", 7)}
            << QStringList{header + ",\"Memory Type\"",
                           "\"1\",\"m\",\"2\",\"8\",\"3\",\"9\",\"memkind_hbw\"",
                           "\"0\",\"d\",\"2\",\"7\",\"3\",\"8\",\"Default\"", ""};
}

void tst_MemoryUsageDialog::exportFollowsTheTable()
{
    QFETCH(QList<Item>, rank1);
    QFETCH(QList<Item>, rank0);
    QFETCH(QStringList, lines);
    MemoryUsageResponse answer;
    answer.setRankLimit(8);
    answer.addUsageTable(table(1, rank1));
    answer.addUsageTable(table(0, rank0));
    MemoryUsageDialog dialog;
    dialog.memoryUsageResult(&answer);
    QCOMPARE(dialog.getExportCSVText().split(QLatin1Char('\n')), lines);
    QCOMPARE(dialog.isMemoryTypeColumnShown(), lines.first().contains("Memory Type"));
    // Without the window, the same text.
    QCOMPARE(MemoryUsageDialog::exportCSVText(&answer).split(QLatin1Char('\n')), lines);
}

// A later table of a rank takes the earlier one's place, in the window and
// in the export made without it; no answer gives the header alone.
void tst_MemoryUsageDialog::exportWithoutTheWindow()
{
    MemoryUsageResponse answer;
    answer.setRankLimit(8);
    answer.addUsageTable(table(2, {item("first", 5)}));
    answer.addUsageTable(table(1, {item("one", 5)}));
    answer.addUsageTable(table(2, {item("second", 7)}));
    MemoryUsageDialog dialog;
    dialog.memoryUsageResult(&answer);
    const QStringList lines {header, "\"2\",\"second\",\"2\",\"7\",\"3\",\"8\"",
                             "\"1\",\"one\",\"2\",\"5\",\"3\",\"6\"", ""};
    QCOMPARE(dialog.getExportCSVText().split(QLatin1Char('\n')), lines);
    QCOMPARE(MemoryUsageDialog::exportCSVText(&answer).split(QLatin1Char('\n')), lines);
    QCOMPARE(MemoryUsageDialog::exportCSVText(nullptr), header + '\n');
}

void tst_MemoryUsageDialog::byteColumnsSortByBytes()
{
    MemoryUsageResponse answer;
    answer.addUsageTable(table(0, {item("small", 900000), item("large", 2000000)}));
    MemoryUsageDialog dialog;
    dialog.memoryUsageResult(&answer);
    AllocationTableModel *model = dialog.allocationTable();
    QCOMPARE(model->index(0, AllocationTableModel::SizeColumn).data().toString(),
             QStringLiteral("2.00 MB"));
    model->sort(AllocationTableModel::SizeColumn, Qt::AscendingOrder);
    QCOMPARE(model->index(0, AllocationTableModel::AllocatedByColumn).data().toString(),
             QStringLiteral("small"));
    model->sort(AllocationTableModel::AllocatedByColumn, Qt::AscendingOrder);
    QCOMPARE(model->index(0, AllocationTableModel::AllocatedByColumn).data().toString(),
             QStringLiteral("large"));
}

QTEST_MAIN(tst_MemoryUsageDialog)
#include "tst_memoryusagedialog.moc"
