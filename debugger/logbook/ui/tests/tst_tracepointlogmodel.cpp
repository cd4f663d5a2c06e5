// The model of tracepoint hits: merging answers into rows, the cells, the
// clear (rows, the answer's rank record and the cell cache all go) and the
// export.
#include "debugger/logbook/ui/tracepointlogmodel.h"

#include "tracepointtext.h"

#include "common/config/nomenclature.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QtTest>

using tracepointtext::answer;

class TestTracepointLogModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void mergesHitsIntoRows();
    void cells();
    void clearDropsHitsRankRecordAndCache();
    void unreadableMessageChangesNothing_data();
    void unreadableMessageChangesNothing();
    void exportWritesMatchingHits();
    void listTexts();
    void textFromLists_data();
    void textFromLists();
    void listsFollowTheHash();

private:
    QString processes(int count, const QString &ranks) const
    {
        return QStringLiteral("%1, %2 %3")
            .arg(count)
            .arg(Nomenclature::rank(false, count != 1, false, true), ranks);
    }
    QString cell(int row, int column) const { return mModel->index(row, column).data().toString(); }

    std::unique_ptr<TracepointLogModel> mModel;
    std::unique_ptr<QAbstractItemModelTester> mTester;
};

void TestTracepointLogModel::init()
{
    mModel = std::make_unique<TracepointLogModel>(nullptr);
    mTester = std::make_unique<QAbstractItemModelTester>(
        mModel.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void TestTracepointLogModel::cleanup()
{
    mTester.reset();
    mModel.reset();
}

void TestTracepointLogModel::mergesHitsIntoRows()
{
    QSignalSpy inserted(mModel.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(mModel.get(), &QAbstractItemModel::dataChanged);
    mModel->addTracepoints(answer({"1/1/0", "2/1/0"}));
    QCOMPARE(mModel->rowCount(), 2);
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(inserted.at(0).at(1).toInt(), 0);
    QCOMPARE(inserted.at(0).at(2).toInt(), 1);
    QCOMPARE(cell(0, 1), processes(1, "0"));

    // Rank 1 joins the first hit only: no new row, one change of columns 1-2.
    mModel->addTracepoints(answer({"1/1/1"}));
    QCOMPARE(mModel->rowCount(), 2);
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), mModel->index(0, 1));
    QCOMPARE(changed.at(0).at(1).toModelIndex(), mModel->index(0, 2));
    QCOMPARE(cell(0, 1), processes(2, "0-1"));
    QCOMPARE(mModel->procsForRow(0).toString(false), QStringLiteral("0-1"));
    QVERIFY(mModel->procsForRow(7).isEmpty());
}

void TestTracepointLogModel::cells()
{
    mModel->addTracepoints(answer({"42/1/0-2 x=1..3"}));
    // No breakpoint has the id: the id itself.
    QCOMPARE(cell(0, 0), QStringLiteral("42"));
    QCOMPARE(cell(0, 1), processes(3, "0-2"));
    QCOMPARE(mModel->index(0, 1).data(Qt::UserRole).value<CompactSet<int>>().toString(false),
             QStringLiteral("0-2"));
    QVERIFY(!mModel->index(0, 0).data(Qt::UserRole).isValid());
    // Three ranks: name, sparkline, label.
    const QList<QVariant> values = mModel->index(0, 2).data().toList();
    QCOMPARE(values.size(), 1);
    const QList<QVariant> x = values.first().toList();
    QCOMPARE(x.size(), 3);
    QCOMPARE(x.at(0).toString(), QStringLiteral("x:"));
    QCOMPARE(x.at(1).type(), QVariant::Pixmap);
    QVERIFY(mModel->index(0, 0).data(Qt::ToolTipRole).toString().startsWith("x: "));

    QCOMPARE(mModel->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Tracepoint"));
    QCOMPARE(mModel->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Values logged"));
    QVERIFY(!mModel->headerData(0, Qt::Vertical).isValid());
    QVERIFY(!mModel->headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    QVERIFY(!mModel->index(0, 1).data(Qt::DecorationRole).isValid());
}

void TestTracepointLogModel::clearDropsHitsRankRecordAndCache()
{
    // Rank 1 reaches the third row; the answer remembers it.
    mModel->addTracepoints(answer({"1/1/1", "1/2/1", "1/3/1"}));
    QCOMPARE(cell(0, 1), processes(1, "1")); // now cached
    QSignalSpy aboutToReset(mModel.get(), &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(mModel.get(), &QAbstractItemModel::modelReset);

    mModel->clear();
    QCOMPARE(aboutToReset.size(), 1);
    QCOMPARE(reset.size(), 1);
    QCOMPARE(mModel->rowCount(), 0);
    QVERIFY(!mModel->index(0, 1).data().isValid());

    // A new first row from another rank shows its own ranks, not the cell
    // cached before; and rank 1 joins it, as nothing of rank 1 is left.
    mModel->addTracepoints(answer({"1/7/0"}));
    QCOMPARE(cell(0, 1), processes(1, "0"));
    mModel->addTracepoints(answer({"1/7/1"}));
    QCOMPARE(mModel->rowCount(), 1);
    QCOMPARE(cell(0, 1), processes(2, "0-1"));
}

void TestTracepointLogModel::unreadableMessageChangesNothing_data()
{
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << QString();
    QTest::newRow("not xml") << QStringLiteral("tracepoints <<");
    QTest::newRow("another answer") << QStringLiteral("<response name=\"breakpoint added\"/>");
    QTest::newRow("truncated") << QStringLiteral("<response name=\"tracepoints\"><tracepoint");
}

void TestTracepointLogModel::unreadableMessageChangesNothing()
{
    QFETCH(QString, message);
    mModel->addTracepoints(answer({"1/1/0"}));
    mModel->addTracepoints(message);
    QCOMPARE(mModel->rowCount(), 1);
    QCOMPARE(cell(0, 1), processes(1, "0"));
}

void TestTracepointLogModel::exportWritesMatchingHits()
{
    QTemporaryDir dir;
    QSortFilterProxyModel filter;
    filter.setSourceModel(mModel.get());
    mModel->setTextFilter(&filter);
    mModel->addTracepoints(answer({"1/1/0 x=1..1", "2/1/0 y=5..5"}));

    const QString all = dir.filePath("all.html");
    mModel->exportToFile(all);
    QFile allFile(all);
    QVERIFY(allFile.open(QIODevice::ReadOnly));
    const QString allText = QString::fromUtf8(allFile.readAll());
    QVERIFY(allText.contains("<title>Tracepoint Log</title>"));
    QVERIFY(allText.contains("x: 1"));
    QVERIFY(allText.contains("y: 5"));

    filter.setFilterRegularExpression(QStringLiteral("\\by\\b"));
    const QString some = dir.filePath("some.html");
    mModel->exportToFile(some);
    QFile someFile(some);
    QVERIFY(someFile.open(QIODevice::ReadOnly));
    const QString someText = QString::fromUtf8(someFile.readAll());
    QVERIFY(!someText.contains("x: 1"));
    QVERIFY(someText.contains("y: 5"));

    filter.setFilterWildcard(QStringLiteral("x:*"));
    const QString wild = dir.filePath("wild.html");
    mModel->exportToFile(wild);
    QFile wildFile(wild);
    QVERIFY(wildFile.open(QIODevice::ReadOnly));
    const QString wildText = QString::fromUtf8(wildFile.readAll());
    QVERIFY(wildText.contains("x: 1"));
    QVERIFY(!wildText.contains("y: 5"));

    // A file that cannot be written: nothing, and no crash.
    mModel->exportToFile(dir.filePath("missing/dir/out.html"));
    QVERIFY(!QFile::exists(dir.filePath("missing/dir/out.html")));
}

void TestTracepointLogModel::listTexts()
{
    QHash<QString, VariableRanges> variables;
    variables.insert(QStringLiteral("n"), VariableRanges());
    const QList<QVariant> plain
        = TracepointLogModel::variableLists(variables, VariableListFlags::None);
    QCOMPARE(plain.first().toList(), (QList<QVariant>{QStringLiteral("n:"), QString()}));
    const QList<QVariant> sparkline
        = TracepointLogModel::variableLists(variables, VariableListFlags::Sparklines);
    QCOMPARE(sparkline.first().toList(),
             (QList<QVariant>{QStringLiteral("n:"), QStringLiteral("<non-scalar>")}));
    const QVariant lists(QList<QVariant>{QVariant(QList<QVariant>{"a:", "1"}),
                                          QVariant(QList<QVariant>{"b:", QPixmap(2, 2), "2"})});
    QCOMPARE(TracepointLogModel::textFromLists(lists, false), QStringLiteral("a: 1 b: 2"));
    QCOMPARE(TracepointLogModel::textFromLists(lists, true), QStringLiteral("a: 1\nb: 2"));
}

void TestTracepointLogModel::textFromLists_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("multiline");
    QTest::addColumn<QString>("text");
    const QVariant two(QList<QVariant>{QVariant(QList<QVariant>{"a:", " 1 "}),
                                        QVariant(QList<QVariant>{"b:", QPixmap(2, 2), "2"})});
    QTest::newRow("empty list") << QVariant(QList<QVariant>()) << true << "";
    QTest::newRow("two lines, no trailing break") << two << true << "a: 1\nb: 2";
    QTest::newRow("one line") << two << false << "a: 1 b: 2";
    QTest::newRow("a name without a label")
        << QVariant(QList<QVariant>{QVariant(QList<QVariant>{"n:", QString()})}) << true << "n:";
    QTest::newRow("a plain value") << QVariant(QStringLiteral("  x ")) << false << "x";
    QTest::newRow("a picture") << QVariant(QPixmap(2, 2)) << false << "";
    QTest::newRow("a number") << QVariant(42) << false << "42";
    QTest::newRow("invalid") << QVariant() << true << "";
}

void TestTracepointLogModel::textFromLists()
{
    QFETCH(QVariant, value);
    QFETCH(bool, multiline);
    QFETCH(QString, text);
    QCOMPARE(TracepointLogModel::textFromLists(value, multiline), text);
}

// One inner list per variable, in the hash's own order.
void TestTracepointLogModel::listsFollowTheHash()
{
    QHash<QString, VariableRanges> variables;
    variables.insert(QStringLiteral("first"), VariableRanges());
    variables.insert(QStringLiteral("second"), VariableRanges());
    const QList<QVariant> lists
        = TracepointLogModel::variableLists(variables, VariableListFlags::RoundedLabels);
    QCOMPARE(lists.size(), 2);
    QStringList names;
    for (auto it = variables.constBegin(); it != variables.constEnd(); ++it)
        names << it.key() + QLatin1Char(':');
    QCOMPARE((QStringList{lists.at(0).toList().first().toString(),
                          lists.at(1).toList().first().toString()}),
             names);
    QCOMPARE(TracepointLogModel::variableLists({}, VariableListFlags::Sparklines), QList<QVariant>());
}

QTEST_MAIN(TestTracepointLogModel)
#include "tst_tracepointlogmodel.moc"
