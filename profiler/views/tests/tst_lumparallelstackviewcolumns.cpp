#include "profiler/categories/externalcodesettings.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/views/lumparallelstackviewmodel.h"
#include "testing/samplestext.h"

#include <QFontMetrics>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// A merged tree whose small children are gathered into a group row.
struct Grouped
{
    explicit Grouped(const QStringList &perSample)
    {
        const QList<Sample *> list = SamplesText::samples(perSample, owner);
        root.reset(new MultiSamplePSVModelRootItem(1, list, 0, list.size() - 1, {}, {}, nullptr));
        root->setCoresPerProcess(1000);
        root->calculateCategorisedHits(nullptr, nullptr);
        root->restructureAfterCalculatingHits(3, QStringLiteral("1"),
                                              ExternalCodeContext::take(nullptr),
                                              DataScope::Threads, nullptr, false, false);
    }

    std::vector<std::unique_ptr<Sample>> owner;
    std::unique_ptr<MultiSamplePSVModelRootItem> root;
};

// caller has no self time, so its self key is below the group's.
const QStringList groupedFixture {
    QStringLiteral("main@m.c:1>big@a.c:5 ac=10\n"
                   "main@m.c:1>caller@a.c:7>deep@a.c:9 ac=10\n"
                   "main@m.c:1>tiny@b.c:2 ac=1\n"
                   "main@m.c:1>small@b.c:3 ac=1"),
};

QStringList childNames(const QAbstractItemModel &model, const QModelIndex &parent)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(parent); ++row)
        names << model.index(row, 0, parent).data().toString();
    return names;
}

} // namespace

class tst_LUMParallelStackViewColumns : public QObject
{
    Q_OBJECT

private slots:
    void insignificantGroupSortsSmallest_data();
    void insignificantGroupSortsSmallest();
};

void tst_LUMParallelStackViewColumns::insignificantGroupSortsSmallest_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    QTest::addColumn<bool>("first");

    for (int column = 1; column <= 6; ++column) {
        QTest::addRow("column %d ascending", column) << column << int(Qt::AscendingOrder) << true;
        QTest::addRow("column %d descending", column) << column << int(Qt::DescendingOrder)
                                                      << false;
    }
}

void tst_LUMParallelStackViewColumns::insignificantGroupSortsSmallest()
{
    QFETCH(int, column);
    QFETCH(int, order);
    QFETCH(bool, first);
    Grouped built(groupedFixture);
    LUMParallelStackViewModel model(nullptr, nullptr, DataScope::Threads, PsvMode::Stacks,
                                    TimeGlyphMode::SelfAndChildHits);
    model.setPsvData(built.root.get(), true, QFontMetrics(QFont()));
    model.sort(column, Qt::SortOrder(order));
    const QModelIndex main = model.index(0, 0);
    const QStringList names = childNames(model, main);
    QCOMPARE(names.size(), 3);
    const int group = first ? 0 : names.size() - 1;
    QVERIFY2(names.at(group).contains(QStringLiteral("other")), qPrintable(names.join(',')));
    const QModelIndex groupIndex = model.index(group, 0, main);
    const auto *node = MultiSamplePSVModelItem::fromItem(model.modelItem(groupIndex));
    QVERIFY(node && node->isInsignificantGroupItem());
    // The group row has no source and no position.
    QVERIFY(!model.index(group, 8, main).data().isValid());
    QCOMPARE(model.index(group, 9, main).data().toString(), QString());
    if (column == 2 && order == Qt::AscendingOrder) {
        // The caller's line (named after the call on it), with no self time,
        // comes right after the group and shows an empty cell.
        QCOMPARE(names.at(1), QStringLiteral("deep"));
        QCOMPARE(model.index(1, 2, main).data().toString(), QString());
        QVERIFY(!model.index(1, 3, main).data().toString().isEmpty());
    }
}

QTEST_MAIN(tst_LUMParallelStackViewColumns)
#include "tst_lumparallelstackviewcolumns.moc"
