/*
 * Builds a small call tree of GPU memory transfers from a text description, puts it into the
 * parallel stack view model and checks what the model returns for columns, cell text, alignment,
 * sorting and tooltips. Most tests follow the same path: a Built parses the text and owns the
 * tree, setPsvData() hands the root to the model, and rowNamed() or topFunctions() finds the rows
 * to compare. The expected strings and sort orders come from the figures in the shared transfers
 * text, so a change there affects several tests at once. QtTest runs init() and cleanup() around
 * each test, giving it a fresh configuration in a temporary directory.
 */
#include "common/config/kivconfig.h"
#include "common/projectfiles/projectfilesindex.h"
#include "profiler/categories/multisamplegpumemorytransferpsvmodelrootitem.h"
#include "profiler/profile/metricmodel.h"
#include "profiler/views/lumgpumemorytransferparallelstackviewmodel.h"
#include "testing/gpumemorytransfertext.h"

#include <QAbstractItemModelTester>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

using Model = LUMGpuMemoryTransferParallelStackViewModel;

namespace {

// Keeps a tree and the samples it was built from alive together. The tests hand the model only a
// raw pointer to the root, so a Built has to stay in scope for as long as the model uses it.
struct Built
{
    explicit Built(const QStringList &perSample, double fraction = 0)
    {
        const QList<Sample *> list = GpuMemoryTransferText::samples(perSample, owner);
        // The sample range is inclusive, hence size() - 1. The transfers text is a single string,
        // so it gives one sample and the range 0 to 0.
        root = std::make_unique<MultiSampleGpuMemoryTransferPSVModelRootItem>(
            1, list, 0, list.size() - 1, nullptr);
        root->restructure(fraction, nullptr);
    }

    // Declared before root so that it is destroyed after it: members go in reverse order, and the
    // tree was built from pointers to these samples.
    std::vector<std::unique_ptr<Sample>> owner;
    std::unique_ptr<MultiSampleGpuMemoryTransferPSVModelRootItem> root;
};

// Searches depth first and returns the first match in column 0, or an invalid index if no row has
// that name. A parent is tested before its children, so function names in the test data should be
// unique. Callers reach the other cells with siblingAtColumn().
QModelIndex rowNamed(const Model &model, const QString &name,
                     const QModelIndex &parent = QModelIndex())
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        const PSVModelItem *item = model.modelItem(index);
        if (item && item->position().function == name)
            return index;
        const QModelIndex below = rowNamed(model, name, index);
        if (below.isValid())
            return below;
    }
    return QModelIndex();
}

// Lists only the top-level rows in their current order, which is what the sorting test compares.
// For the path main>helper>cudaMemcpy only main appears.
QStringList topFunctions(const Model &model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.modelItem(model.index(row, 0))->position().function;
    return names;
}

// Adjacent literals join into one string, so this is one sample with four call paths, one per
// line. Hits, bytes, calls and time each rank the rows differently, and no two rows share a value,
// which keeps every sort order unambiguous. Only the last function of a path carries a file
// position, so main and helper have none.
const QStringList transfers {
    QStringLiteral("big@copy.cu:12 hits=250 bytes=1500000000 calls=5 time=2.0 min_bytes=100 "
                   "max_bytes=900\n"
                   "small@copy.cu:20 hits=500 bytes=999 calls=1 time=0.5\n"
                   "tiny@copy.cu:30 hits=10 bytes=0.5 calls=9\n"
                   "main>helper>cudaMemcpy@copy.cu:40 hits=100 bytes=7 calls=2 time=0.25"),
};

} // namespace

class tst_LUMGpuMemoryTransferParallelStackViewModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void columnsInTheirOrder();
    void treeUnderTheTester();
    void figures_data();
    void figures();
    void figuresAlignRight();
    void sourceOfCallSitesWithoutPosition();
    void sortsByEachFigure();
    void tooltipAddsPerCallFigures();

private:
    std::unique_ptr<QTemporaryDir> mDir;
    std::unique_ptr<KIVConfig> mConfig;
};

void tst_LUMGpuMemoryTransferParallelStackViewModel::init()
{
    // The configuration files live in a new temporary directory, so settings cannot leak from one
    // test to the next.
    mDir = std::make_unique<QTemporaryDir>();
    mConfig = std::make_unique<KIVConfig>(mDir->filePath(QStringLiteral("system.config")),
                                          mDir->filePath(QStringLiteral("user.config")));
}

void tst_LUMGpuMemoryTransferParallelStackViewModel::cleanup()
{
    // The configuration goes first, while the directory holding its files still exists.
    mConfig.reset();
    mDir.reset();
}

void tst_LUMGpuMemoryTransferParallelStackViewModel::columnsInTheirOrder()
{
    // No data is set here: titles, column count and widths have to be available from an empty
    // model.
    Model model(nullptr, nullptr);
    QStringList titles;
    for (int column = 0; column < model.columnCount(); ++column)
        titles << model.headerData(column, Qt::Horizontal).toString();
    QCOMPARE(titles, (QStringList {"Callsite", "Transfer activity", "Bytes (GB)",
                                   "Time spent (s)", "# calls", "Source", "Position"}));
    // This is a visual position, not an index into the titles above, where 4 is "# calls".
    QCOMPARE(model.visualIndexOfFunctionColumn(), 4);
    QVERIFY(!model.hasMaxTextWidthForColumns());
    QCOMPARE(model.timeGlyphDelegate().objectName(),
             QStringLiteral("LUMGpuMemoryTransferParallelStackViewModel::mTimeGlyphDelegate"));
    const QFontMetrics metrics {QFont()};
    QCOMPARE(model.getColumnWidth(Model::BYTES_COLUMN, metrics),
             metrics.horizontalAdvance(QStringLiteral("9999999999")));
    QCOMPARE(model.getColumnWidth(Model::TIMEGLYPH_COLUMN, metrics),
             model.timeGlyphDelegate().suggestedWidth());
}

void tst_LUMGpuMemoryTransferParallelStackViewModel::treeUnderTheTester()
{
    Built built(transfers);
    Model model(nullptr, nullptr);
    // Attached before the data is set, so the tester also watches the model change from empty to
    // filled, through every sort and on to an empty tree.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setPsvData(built.root.get(), true, QFontMetrics(QFont()));
    QVERIFY(model.rowCount() > 0);
    for (int column = 0; column < model.columnCount(); ++column) {
        model.sort(column, Qt::AscendingOrder);
        model.sort(column, Qt::DescendingOrder);
    }
    const Built empty({QString()});
    model.setPsvData(empty.root.get(), true, QFontMetrics(QFont()));
    QCOMPARE(model.rowCount(), 0);
}

void tst_LUMGpuMemoryTransferParallelStackViewModel::figures_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("bytes");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("calls");

    // Bytes are shown in units of 10^9 with three decimals, so 1500000000 becomes 1.500. A small
    // but real amount such as 999 bytes still shows as 0.000, while half a byte or a missing time
    // leaves the cell blank.
    QTest::newRow("gigabytes") << "big" << "1.500" << "2.000" << "5";
    QTest::newRow("under a megabyte") << "small" << "0.000" << "0.500" << "1";
    QTest::newRow("under a byte, no time") << "tiny" << "" << "" << "9";
}

void tst_LUMGpuMemoryTransferParallelStackViewModel::figures()
{
    QFETCH(QString, row);
    QFETCH(QString, bytes);
    QFETCH(QString, time);
    QFETCH(QString, calls);
    // The decimal separator follows the system's locale.
    if (QLocale::system().decimalPoint() != QLatin1Char('.'))
        QSKIP("the system locale writes another decimal separator");
    Built built(transfers);
    Model model(nullptr, nullptr);
    model.setPsvData(built.root.get(), true, QFontMetrics(QFont()));
    const QModelIndex index = rowNamed(model, row);
    QVERIFY(index.isValid());
    QCOMPARE(index.siblingAtColumn(Model::BYTES_COLUMN).data().toString(), bytes);
    QCOMPARE(index.siblingAtColumn(Model::TIME_COLUMN).data().toString(), time);
    QCOMPARE(index.siblingAtColumn(Model::TRANSFERS_COLUMN).data().toString(), calls);
    QCOMPARE(model.stringAt(index.siblingAtColumn(Model::BYTES_COLUMN)), bytes);
}

void tst_LUMGpuMemoryTransferParallelStackViewModel::figuresAlignRight()
{
    Built built(transfers);
    Model model(nullptr, nullptr);
    model.setPsvData(built.root.get(), true, QFontMetrics(QFont()));
    const QModelIndex big = rowNamed(model, QStringLiteral("big"));
    for (int column = 0; column < model.columnCount(); ++column) {
        const QVariant alignment = big.siblingAtColumn(column).data(Qt::TextAlignmentRole);
        // The range check relies on the bytes, time and calls columns being adjacent, at 2, 3 and
        // 4.
        if (column >= Model::BYTES_COLUMN && column <= Model::TRANSFERS_COLUMN)
            QCOMPARE(alignment.toInt(), int(Qt::AlignRight));
        else
            QVERIFY(!alignment.isValid());
    }
    QVERIFY(!big.data(Qt::DecorationRole).isValid());
}

void tst_LUMGpuMemoryTransferParallelStackViewModel::sourceOfCallSitesWithoutPosition()
{
    Built built(transfers);
    Model model(nullptr, nullptr);
    model.setPsvData(built.root.get(), true, QFontMetrics(QFont()));
    const QModelIndex main = rowNamed(model, QStringLiteral("main"));
    QVERIFY(main.isValid());
    // Neither main nor helper has a position, but the top-level main gives no source data at all,
    // while helper gives a placeholder text.
    QVERIFY(!main.siblingAtColumn(Model::SOURCE_LINE_COLUMN).data().isValid());
    const QModelIndex helper = rowNamed(model, QStringLiteral("helper"));
    QCOMPARE(helper.siblingAtColumn(Model::SOURCE_LINE_COLUMN).data().toString(),
             QStringLiteral("helper (no debug info)"));
    QCOMPARE(helper.siblingAtColumn(Model::POSITION_COLUMN).data().toString(), QString());
    const QModelIndex copy = rowNamed(model, QStringLiteral("cudaMemcpy"));
    // The position is known here, but the model was created without a project files index, so the
    // file cannot be found.
    QCOMPARE(copy.siblingAtColumn(Model::SOURCE_LINE_COLUMN).data().toString(),
             QStringLiteral("source file not found: copy.cu"));
    QCOMPARE(copy.siblingAtColumn(Model::POSITION_COLUMN).data().toString(),
             QStringLiteral("copy.cu:40"));
    QCOMPARE(copy.siblingAtColumn(Model::SOURCE_LINE_COLUMN).data(Qt::FontRole).value<QFont>(),
             model.sourceFont());
}

void tst_LUMGpuMemoryTransferParallelStackViewModel::sortsByEachFigure()
{
    Built built(transfers);
    Model model(nullptr, nullptr);
    model.setPsvData(built.root.get(), true, QFontMetrics(QFont()));
    model.sort(Model::TRANSFERS_COLUMN, Qt::AscendingOrder);
    // Calls are 1, 2, 5 and 9. The count for main comes from the cudaMemcpy call below it.
    QCOMPARE(topFunctions(model), (QStringList {"small", "main", "big", "tiny"}));
    model.sort(Model::TRANSFERS_COLUMN, Qt::DescendingOrder);
    QCOMPARE(topFunctions(model), (QStringList {"tiny", "big", "main", "small"}));
    model.sort(Model::TIMEGLYPH_COLUMN, Qt::AscendingOrder);
    const QStringList ascending = topFunctions(model);
    // The glyph column sorts by hits: 10, 100, 250 and 500.
    QCOMPARE(ascending, (QStringList {"tiny", "main", "big", "small"}));
    model.sort(Model::TIMEGLYPH_COLUMN, Qt::DescendingOrder);
    QStringList reversed = ascending;
    std::reverse(reversed.begin(), reversed.end());
    QCOMPARE(topFunctions(model), reversed);
    model.sort(Model::BYTES_COLUMN, Qt::DescendingOrder);
    QCOMPARE(topFunctions(model).first(), QStringLiteral("big"));
    model.sort(Model::TIME_COLUMN, Qt::AscendingOrder);
    // tiny has no time in the text, and it sorts below every row that has one.
    QCOMPARE(topFunctions(model).first(), QStringLiteral("tiny"));
}

void tst_LUMGpuMemoryTransferParallelStackViewModel::tooltipAddsPerCallFigures()
{
    Built built(transfers);
    ProjectFilesIndex index;
    // Maps the bare file name to a full path, which the tooltip then shows with the line number.
    index.addFile(QStringLiteral("copy.cu"), QStringLiteral("/src/copy.cu"));
    Model model(nullptr, &index);
    model.setPsvData(built.root.get(), true, QFontMetrics(QFont()));
    const QString tip = rowNamed(model, QStringLiteral("big")).data(Qt::ToolTipRole).toString();
    QVERIFY2(tip.startsWith(QStringLiteral("<p><tt>/src/copy.cu:12</tt></p>")), qPrintable(tip));
    const int statistics = tip.indexOf(QStringLiteral("<p style=\"white-space: nowrap\">Per memory "
                                                      "transfer call on this line:<br/>"));
    QVERIFY2(statistics > 0, qPrintable(tip));
    // The glyph's sentences come first.
    QVERIFY(statistics > tip.indexOf(QStringLiteral("</p>")) + 4);
    const QString block = tip.mid(statistics);
    // The figures are the metric formatter's, bold with their units.
    const auto shown = [](const SampleValue &value, const QString &unit, unsigned flags) {
        return MetricModel::displayValueWithDefaultOptions(value, unit, flags);
    };
    QVERIFY2(block.contains(QStringLiteral("<br/>    Minumum bytes transferred in any one call: ")
                            + shown(SampleValue(100ULL), QStringLiteral("B"), 3)
                            + QStringLiteral("<br/>")),
             qPrintable(block));
    QVERIFY2(block.contains(QStringLiteral("<br/>    Maximum bytes transferred in any one call: ")
                            + shown(SampleValue(900ULL), QStringLiteral("B"), 3)
                            + QStringLiteral("<br/>")),
             qPrintable(block));
    // Confirms that the formatter really produces bold text, which the comparisons above would not
    // notice if it stopped.
    QVERIFY(shown(SampleValue(100ULL), QStringLiteral("B"), 3).startsWith(QLatin1String("<strong>")));
    QVERIFY2(block.contains(QStringLiteral("<br/><br/>Total over all memory transfers from all "
                                           "ranks<br/>    ")
                            + shown(SampleValue(5ULL), QString(), 1)
                            + QStringLiteral(" memory transfers started from this line.<br/>")),
             qPrintable(block));
    QVERIFY2(block.endsWith(QStringLiteral(" transferred in total by calls on this line.</p>")),
             qPrintable(block));
    // Without a position there is no path to show, so the tooltip opens with the same placeholder
    // as the source column.
    const QString unplaced = rowNamed(model, QStringLiteral("helper")).data(Qt::ToolTipRole).toString();
    QVERIFY2(unplaced.startsWith(QStringLiteral("<p>helper (no debug info)</p>")),
             qPrintable(unplaced));
}

// Supplies main() with the application object that fonts need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_LUMGpuMemoryTransferParallelStackViewModel)
#include "tst_lumgpumemorytransferparallelstackviewmodel.moc"
