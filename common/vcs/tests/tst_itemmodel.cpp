// The annotation of one file as a list model, and the shared message cache.
#include "common/vcs/itemmodel.h"

#include <QSignalSpy>
#include <QtTest>

using namespace version_control;

namespace {

// Lines 1..9: revision "b" owns lines 2, 3 and 7, "a" the others but 5
// (not committed).
Info nineLines()
{
    // Revisions are referred to by their index in this list. "unused" has no line pointing at it,
    // which gives the tests a listed revision without lines beside one that is not listed at all.
    Info info;
    info.revisions = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("unused")};
    info.revisionDates.insert(QStringLiteral("a"), QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC));
    info.revisionDates.insert(QStringLiteral("b"), QDateTime(QDate(2026, 2, 1), QTime(0, 0), Qt::UTC));
    info.lineRevisions = {0, 1, 1, 0, -1, 0, 1, 0, 0};
    // These are indexes too. With two dated revisions, "a" is both the earliest and the second
    // latest.
    info.earliestRevision = 0;
    info.latestRevision = 1;
    info.secondLatestRevision = 0;
    info.latestCommitMessage = QStringLiteral("message b");
    info.secondLatestCommitMessage = QStringLiteral("message a");
    return info;
}

} // namespace

class TestItemModel : public QObject
{
    Q_OBJECT

private slots:
    void emptyModel();
    void rowsAndQueries();
    void linesForRevision_data();
    void linesForRevision();
    void setInfoKeepsCachedMessages();
    void setInfoResetsTheModel();
    void sharedCache();
};

void TestItemModel::emptyModel()
{
    ItemModel model(QSharedPointer<CommitMessageCache>::create());
    // Row 0 stands for no line, so the count is the number of lines plus one: 1 here, 10 for
    // nineLines().
    QCOMPARE(model.rowCount(), 1);
    QVERIFY(!model.hasInfo());
    QVERIFY(!model.data(model.index(0), Qt::DisplayRole).isValid());
    // Row 1 is already past the end. The queries must answer with null values here instead of
    // indexing empty lists.
    QCOMPARE(model.getRevisionForRow(1), QString());
    QVERIFY(!model.getDateTimeForRow(1).isValid());
    QVERIFY(!model.getEarliestDateTime().isValid());
    QVERIFY(!model.getLatestDateTime().isValid());
    QVERIFY(!model.isRowNotCommitted(0));
    QVERIFY(!model.hasCommitMessageForLine(1));
    QVERIFY(model.getLinesForRevision(QStringLiteral("a")).isEmpty());
}

void TestItemModel::rowsAndQueries()
{
    ItemModel model(QSharedPointer<CommitMessageCache>::create());
    model.setInfo(nineLines());
    QVERIFY(model.hasInfo());
    QCOMPARE(model.rowCount(), 10);
    // A flat list has no children, so a valid parent must give 0 rows.
    QCOMPARE(model.rowCount(model.index(1)), 0);
    QCOMPARE(model.data(model.index(1), Qt::DisplayRole), QVariant(true));
    QVERIFY(!model.data(model.index(1), Qt::ToolTipRole).isValid());
    QVERIFY(!model.data(model.index(0), Qt::DisplayRole).isValid());
    QCOMPARE(model.getRevisions(),
             (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("unused")}));
    QCOMPARE(model.getRevisionForRow(2), QStringLiteral("b"));
    // Row 10 is past the last line and row 5 is uncommitted. Both give an empty revision, and
    // isRowNotCommitted() is what tells them apart.
    QCOMPARE(model.getRevisionForRow(10), QString());
    QCOMPARE(model.getRevisionForRow(5), QString());
    QVERIFY(model.isRowNotCommitted(5));
    QVERIFY(!model.isRowNotCommitted(10));
    QVERIFY(!model.getDateTimeForRow(5).isValid());
    QCOMPARE(model.getDateTimeForRow(1), QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC));
    QCOMPARE(model.getEarliestDateTime(), QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC));
    QCOMPARE(model.getLatestDateTime(), QDateTime(QDate(2026, 2, 1), QTime(0, 0), Qt::UTC));
    QCOMPARE(model.getCommitMessageForRow(2), QStringLiteral("message b"));
    QCOMPARE(model.getCommitMessageForRow(5), QString());
    // Lines count from 1 here, like rows: 1 belongs to "a", 5 is the uncommitted one.
    QVERIFY(model.hasCommitMessageForLine(1));
    QVERIFY(!model.hasCommitMessageForLine(5));
}

void TestItemModel::linesForRevision_data()
{
    QTest::addColumn<QString>("revision");
    QTest::addColumn<QVector<QPair<int, int>>>("runs");
    QTest::newRow("b") << "b" << QVector<QPair<int, int>>{{2, 4}, {7, 8}};
    QTest::newRow("a owns the last line") << "a"
                                          << QVector<QPair<int, int>>{{1, 2}, {4, 5}, {6, 7}, {8, 10}};
    QTest::newRow("listed without lines") << "unused" << QVector<QPair<int, int>>();
    QTest::newRow("unknown") << "z" << QVector<QPair<int, int>>();
}

void TestItemModel::linesForRevision()
{
    QFETCH(QString, revision);
    ItemModel model(QSharedPointer<CommitMessageCache>::create());
    model.setInfo(nineLines());
    // QTEST compares with the "runs" column of the current data row, so that column needs no
    // QFETCH.
    QTEST(model.getLinesForRevision(revision), "runs");
}

void TestItemModel::setInfoKeepsCachedMessages()
{
    auto cache = QSharedPointer<CommitMessageCache>::create();
    // "b" gets its text before setInfo(), which may fill in the missing "a" but must not replace
    // what is already there.
    cache->insert(QStringLiteral("b"), QStringLiteral("cached b"));
    ItemModel model(cache);
    QSignalSpy infoSet(&model, &ItemModel::infoSet);
    model.setInfo(nineLines());
    QCOMPARE(infoSet.size(), 1);
    QCOMPARE(cache->value(QStringLiteral("b")), QStringLiteral("cached b"));
    QCOMPARE(cache->value(QStringLiteral("a")), QStringLiteral("message a"));
    QCOMPARE(model.getCommitMessageForRow(2), QStringLiteral("cached b"));
}

void TestItemModel::setInfoResetsTheModel()
{
    ItemModel model(QSharedPointer<CommitMessageCache>::create());
    QSignalSpy aboutToReset(&model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // No row count can be -1, so this value would show that the slot did not run.
    int rowsBefore = -1;
    // The slot runs directly inside setInfo(), while the reset is being announced. It must still
    // see the old count of 1; a model that swapped its data before the announcement would give 10.
    connect(&model, &QAbstractItemModel::modelAboutToBeReset, this,
            [&] { rowsBefore = model.rowCount(); });
    model.setInfo(nineLines());
    QCOMPARE(aboutToReset.size(), 1);
    QCOMPARE(reset.size(), 1);
    QCOMPARE(rowsBefore, 1);
}

void TestItemModel::sharedCache()
{
    auto cache = QSharedPointer<CommitMessageCache>::create();
    ItemModel first(cache);
    ItemModel second(cache);
    first.setInfo(nineLines());
    second.setInfo(nineLines());
    // Row 0 has no line and therefore no message, even with a filled cache.
    QVERIFY(!second.hasCommitMessageForLine(0));
    // Both models hold the same cache object, so new text for "a" must show in row 1 of each
    // without another setInfo().
    cache->insert(QStringLiteral("a"), QStringLiteral("from the manager"));
    QCOMPARE(first.getCommitMessageForRow(1), QStringLiteral("from the manager"));
    QCOMPARE(second.getCommitMessageForRow(1), QStringLiteral("from the manager"));
}

QTEST_GUILESS_MAIN(TestItemModel)
#include "tst_itemmodel.moc"
