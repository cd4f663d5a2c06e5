/*
 * Tests the table model behind the metric timelines by driving it through a real profile selection
 * and comparing its rows, cells, signals and legends with expected values. Most tests build a
 * fresh fixture: a catalogue profile feeds a selection, the selection feeds the model, and the
 * model fills its rows with metric ids. Display texts are handed in per metric id, apart from the
 * rows, and come back as legend data through the display role. Signal spies check which cells are
 * announced as changed and which rows ask for a graph. Since each test makes its own model, none
 * depends on another having run.
 */
#include "profiler/glyphs/regionscategorisationpolicy.h"
#include "profiler/timelines/graphs/tests/metrictablefixture.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace MetricTableFixture;

namespace {

// The row order of the catalogue profile with nothing filtered out. Tests use these row numbers
// directly: 0 application activity, 1 main thread, 2 regions, 3 "x", 4 "y", 5 "z". A change to
// this list shifts the literals in nearly every test below.
const QStringList defaultOrder {METRIC_BIGGLYPH_APPLICATION_ACTIVITY,
                                METRIC_BIGGLYPH_MAIN_THREAD,
                                METRIC_BIGGLYPH_REGIONS,
                                "x",
                                "y",
                                "z"};

// A model with its own tester, so every change it announces is checked.
struct Fixture
{
    // Declaration order matters here. The model is given the address of the selection, and the
    // selection a raw pointer to the profile, so members are destroyed from the tester back to the
    // profile and nothing loses what it points to too early.
    std::unique_ptr<ProfilerData> profile = catalogueProfile();
    ProfilerDataSelection selection;
    MetricViewTableModel model {&selection};
    // Built before the constructor body runs, so the tester already watches when the first rows
    // arrive. In QtTest mode a broken model rule is reported as a failure of the running test.
    QAbstractItemModelTester tester {&model,
                                     QAbstractItemModelTester::FailureReportingMode::QtTest};

    explicit Fixture(MetricViewTableModel::FilterType filter = MetricViewTableModel::ExcludeListed,
                     const QSet<QString> &ids = {})
    {
        // The selection needs its profile before the model reads it, because the model takes its
        // rows from the selection during setProfilerData().
        selection.setProfilerData(profile.get());
        model.setProfilerData(&selection, ids, filter);
    }
};

// Packs all the cells of one row, as a view does when a whole row is dragged. The caller owns the
// returned object; the tests put it in a unique_ptr.
QMimeData *mimeOfRow(const QAbstractItemModel &model, int row)
{
    QModelIndexList indexes;
    for (int column = 0; column < model.columnCount(); ++column)
        indexes << model.index(row, column);
    return model.mimeData(indexes);
}

} // namespace

// Qt Test runs the private slots as test functions in the order declared. A slot ending in _data
// is not a test itself: it fills the table from which the slot of the same name fetches its
// values, once per row.
class tst_MetricViewTableModel : public QObject
{
    Q_OBJECT

private slots:
    void startsEmpty();
    void rowsOfTheGroups();
    void filters_data();
    void filters();
    void sameSetKeepsDraggedOrder();
    void graphRequests();
    void noGraphRequestsWithoutSelection();
    void dropBetweenRows();
    void dropBelowTheLastRowLandsAtTheTop();
    void setItemDataNeedsColumnZeroAndUserRole();
    void roles();
    void flagsAndActions();
    void insertRowsPreconditions_data();
    void insertRowsPreconditions();
    void removeRowsPreconditions_data();
    void removeRowsPreconditions();
    void moveRowsPreconditions_data();
    void moveRowsPreconditions();
    void legendOfAMetric();
    void legendInAComparison();
    void activityLegendInAComparison();
    void regionsLegendNamesThePolicy();
    void dataStoredBeforeTheRowExists();
    void slotsAnnounceTheLegendCell();
    void baselineDataViewChangedRepaintsLegendsAndGraphs();
    void titles_data();
    void titles();
    void titleOfARow();
    void applicationActivityOfAGpuRun();
    void destroyedSelectionGivesEmptyLegends();
    void clearKeepsDisplayData();
    void legendTravelsInAVariant();
};

void tst_MetricViewTableModel::startsEmpty()
{
    // The selection has no profile here. The constructor alone adds no rows, and setProfilerData()
    // with such a selection adds none either, but the four columns exist from the start.
    ProfilerDataSelection selection;
    MetricViewTableModel model(&selection);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 4);
    QCOMPARE(model.metricIdForRow(0), QString());
    // A missing id gives -1, while a missing row gives an empty id, so callers can tell both cases
    // from a hit.
    QCOMPARE(model.rowForMetricId("x"), -1);
    model.setProfilerData(&selection, {}, MetricViewTableModel::ExcludeListed);
    QCOMPARE(model.rowCount(), 0);
}

void tst_MetricViewTableModel::rowsOfTheGroups()
{
    // "y" stands in two groups and gets one row; "s", "undefined" and the
    // alignment points get none; activity rows come first.
    Fixture fixture;
    QCOMPARE(fixture.model.metricIdsInOrder(), defaultOrder);
    QCOMPARE(fixture.model.rowForMetricId("y"), 4);
    QVERIFY(fixture.model.hasMetric(METRIC_BIGGLYPH_REGIONS));
    QVERIFY(!fixture.model.hasMetric("s"));
    QCOMPARE(fixture.model.metricIdForRow(3), QStringLiteral("x"));
    // Six rows are numbered 0 to 5, so 6 is the first row past the end. Both sides of the range
    // give an empty id instead of failing.
    QCOMPARE(fixture.model.metricIdForRow(6), QString());
    QCOMPARE(fixture.model.metricIdForRow(-1), QString());
}

void tst_MetricViewTableModel::filters_data()
{
    // The filter is carried as an int and cast back in filters(), which also lets a row pass a
    // number that is neither of the two filters.
    QTest::addColumn<int>("filter");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("expected");

    // Listed out of table order on purpose, and with "s" and "undefined", which have no row under
    // either filter. The same list splits the six default rows into three pinned and three main
    // ones, with no row lost or shown twice.
    const QStringList pinned {METRIC_BIGGLYPH_MAIN_THREAD, "z",
                              METRIC_BIGGLYPH_APPLICATION_ACTIVITY, "s", "undefined"};
    QTest::newRow("pinned") << int(MetricViewTableModel::IncludeListed) << pinned
                            << QStringList {METRIC_BIGGLYPH_APPLICATION_ACTIVITY,
                                            METRIC_BIGGLYPH_MAIN_THREAD, "z"};
    QTest::newRow("main") << int(MetricViewTableModel::ExcludeListed) << pinned
                          << QStringList {METRIC_BIGGLYPH_REGIONS, "x", "y"};
    // An empty list is a real answer, not a missing filter: including the listed ids then shows
    // nothing, and excluding them shows everything.
    QTest::newRow("nothing pinned")
        << int(MetricViewTableModel::IncludeListed) << QStringList() << QStringList();
    QTest::newRow("everything in the main table")
        << int(MetricViewTableModel::ExcludeListed) << QStringList() << defaultOrder;
    QTest::newRow("another filter keeps nothing") << 7 << pinned << QStringList();
}

void tst_MetricViewTableModel::filters()
{
    QFETCH(int, filter);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, expected);
    // Turning the list into a set drops its order, so the order of the resulting rows can only
    // come from the model.
    Fixture fixture(MetricViewTableModel::FilterType(filter),
                    QSet<QString>(listed.cbegin(), listed.cend()));
    QCOMPARE(fixture.model.metricIdsInOrder(), expected);
}

void tst_MetricViewTableModel::sameSetKeepsDraggedOrder()
{
    Fixture fixture;
    // Takes "z" from row 5 to row 0, as a user's drag would. The other five keep their order and
    // move down by one.
    QVERIFY(fixture.model.moveRows(QModelIndex(), 5, 1, QModelIndex(), 0));
    const QStringList dragged {"z",
                               METRIC_BIGGLYPH_APPLICATION_ACTIVITY,
                               METRIC_BIGGLYPH_MAIN_THREAD,
                               METRIC_BIGGLYPH_REGIONS,
                               "x",
                               "y"};
    QCOMPARE(fixture.model.metricIdsInOrder(), dragged);

    // The same set of ids as before must not rebuild the order, or each refresh of the data would
    // undo the user's dragging.
    fixture.model.setProfilerData(&fixture.selection, {}, MetricViewTableModel::ExcludeListed);
    QCOMPARE(fixture.model.metricIdsInOrder(), dragged);

    // A set that loses an id restores the default order of the rest.
    fixture.model.setProfilerData(&fixture.selection, {"y"}, MetricViewTableModel::ExcludeListed);
    // Without "y" the set has changed from six ids to five, so "z" goes back from the top to its
    // default place at the end.
    QCOMPARE(fixture.model.metricIdsInOrder(),
             QStringList({METRIC_BIGGLYPH_APPLICATION_ACTIVITY, METRIC_BIGGLYPH_MAIN_THREAD,
                          METRIC_BIGGLYPH_REGIONS, "x", "z"}));
}

void tst_MetricViewTableModel::graphRequests()
{
    // Built by hand instead of with Fixture, because the spy has to be connected before the first
    // setProfilerData(); the fixture's constructor would already have sent the requests.
    std::unique_ptr<ProfilerData> profile = catalogueProfile();
    ProfilerDataSelection selection;
    selection.setProfilerData(profile.get());
    MetricViewTableModel model(&selection);
    QSignalSpy requests(&model, &MetricViewTableModel::indexWidgetNeedsSetting);
    model.setProfilerData(&selection, {"y", "z"}, MetricViewTableModel::ExcludeListed);

    // Six rows less "y" and "z" leave four, and each asks for its graph once, in row order. A
    // request carries the metric id, the kind of graph, a further string and the cell in column 2
    // where the widget belongs.
    QCOMPARE(requests.count(), 4);
    QStringList ids;
    for (int row = 0; row < requests.count(); ++row) {
        const QList<QVariant> &request = requests.at(row);
        ids << request.at(0).toString();
        const QModelIndex cell = request.at(3).value<QModelIndex>();
        QCOMPARE(cell.row(), row);
        QCOMPARE(cell.column(), 2);
    }
    QCOMPARE(ids,
             QStringList({METRIC_BIGGLYPH_APPLICATION_ACTIVITY, METRIC_BIGGLYPH_MAIN_THREAD,
                          METRIC_BIGGLYPH_REGIONS, "x"}));
    // An activity row asks for a "big_timeglyph" and leaves the third argument empty, while a
    // plain metric such as "x" asks for a "line" and fills it.
    QCOMPARE(requests.at(0).at(1).toString(), QStringLiteral("big_timeglyph"));
    QCOMPARE(requests.at(0).at(2).toString(), QString());
    QCOMPARE(requests.at(3).at(1).toString(), QStringLiteral("line"));
    QCOMPARE(requests.at(3).at(2).toString(), QStringLiteral("SpecialLine5"));

    requests.clear();
    // With rows 0 to 3, row 4 is just past the end. Row numbers outside the table are ignored in
    // silence.
    model.sendIndexWidgetNeedsSettingSignal(4);
    model.sendIndexWidgetNeedsSettingSignal(-1);
    QCOMPARE(requests.count(), 0);
}

void tst_MetricViewTableModel::noGraphRequestsWithoutSelection()
{
    Fixture fixture;
    QSignalSpy requests(&fixture.model, &MetricViewTableModel::indexWidgetNeedsSetting);
    // A null selection is allowed and empties a filled model. The spy was connected after the
    // fixture had filled it, so a count of zero means that neither this call nor the explicit
    // request for row 0 sent anything.
    fixture.model.setProfilerData(nullptr, {}, MetricViewTableModel::ExcludeListed);
    QCOMPARE(fixture.model.rowCount(), 0);
    fixture.model.sendIndexWidgetNeedsSettingSignal(0);
    QCOMPARE(requests.count(), 0);
}

void tst_MetricViewTableModel::dropBetweenRows()
{
    Fixture fixture;
    QSignalSpy requests(&fixture.model, &MetricViewTableModel::indexWidgetNeedsSetting);
    std::unique_ptr<QMimeData> mime(mimeOfRow(fixture.model, 3));
    QVERIFY(mime);
    // Onto the gap between rows 4 and 5, then the view removes the source.
    QVERIFY(fixture.model.dropMimeData(mime.get(), Qt::MoveAction, 5, -1, QModelIndex()));
    // For a moment the table holds "x" twice, at row 3 and at row 5. The insertion is below the
    // source, so the source keeps its number and is removed as row 3; afterwards the new "x"
    // slides up to row 4.
    QCOMPARE(fixture.model.rowCount(), 7);
    QCOMPARE(fixture.model.metricIdForRow(5), QStringLiteral("x"));
    // Only the inserted row asks for a graph. It has a new cell without a widget, while the other
    // rows keep theirs.
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.at(0).at(0).toString(), QStringLiteral("x"));
    QCOMPARE(requests.at(0).at(3).value<QModelIndex>().row(), 5);
    QVERIFY(fixture.model.removeRows(3, 1));
    QCOMPARE(fixture.model.metricIdsInOrder(),
             QStringList({METRIC_BIGGLYPH_APPLICATION_ACTIVITY, METRIC_BIGGLYPH_MAIN_THREAD,
                          METRIC_BIGGLYPH_REGIONS, "y", "x", "z"}));
}

void tst_MetricViewTableModel::dropBelowTheLastRowLandsAtTheTop()
{
    Fixture fixture;
    std::unique_ptr<QMimeData> mime(mimeOfRow(fixture.model, 4));
    // Row -1 with no parent is how a view reports a drop on the empty space below the rows. The
    // new "y" goes to row 0, which pushes the source from row 4 to row 5, the row removed next.
    QVERIFY(fixture.model.dropMimeData(mime.get(), Qt::MoveAction, -1, -1, QModelIndex()));
    QCOMPARE(fixture.model.metricIdForRow(0), QStringLiteral("y"));
    QVERIFY(fixture.model.removeRows(5, 1));
    QCOMPARE(fixture.model.metricIdsInOrder(),
             QStringList({"y", METRIC_BIGGLYPH_APPLICATION_ACTIVITY, METRIC_BIGGLYPH_MAIN_THREAD,
                          METRIC_BIGGLYPH_REGIONS, "x", "z"}));

    // A drop onto a row is a drop before it, never a replacement.
    std::unique_ptr<QMimeData> again(mimeOfRow(fixture.model, 5));
    // Here the drop names the cell at row 2, column 1 as parent, with row and column -1. The order
    // starts as "y", application, main thread; the new "z" arrives at row 0 and main thread moves
    // from row 2 to row 3. The count grows to 7, so no row was overwritten.
    QVERIFY(
        fixture.model.dropMimeData(again.get(), Qt::MoveAction, -1, -1, fixture.model.index(2, 1)));
    QCOMPARE(fixture.model.rowCount(), 7);
    QCOMPARE(fixture.model.metricIdForRow(0), QStringLiteral("z"));
    QCOMPARE(fixture.model.metricIdForRow(3), METRIC_BIGGLYPH_MAIN_THREAD);

    // Foreign data and copies are refused.
    QMimeData foreign;
    foreign.setText("x");
    // Plain text lacks the model's own row format, and null has no data at all. Both are refused
    // before any row is inserted, so the count stays at the 7 left by the previous drop.
    QVERIFY(!fixture.model.dropMimeData(&foreign, Qt::MoveAction, 0, 0, QModelIndex()));
    QVERIFY(!fixture.model.dropMimeData(nullptr, Qt::MoveAction, 0, 0, QModelIndex()));
    QCOMPARE(fixture.model.rowCount(), 7);
}

void tst_MetricViewTableModel::setItemDataNeedsColumnZeroAndUserRole()
{
    Fixture fixture;
    QSignalSpy changed(&fixture.model, &QAbstractItemModel::dataChanged);
    // Three refusals: a column other than 0, a role other than Qt::UserRole, and an invalid index.
    // Each returns false, leaves "x" in row 3 and emits nothing.
    QVERIFY(!fixture.model.setItemData(fixture.model.index(3, 1), {{Qt::UserRole, "z"}}));
    QVERIFY(!fixture.model.setItemData(fixture.model.index(3, 0), {{Qt::DisplayRole, "z"}}));
    QVERIFY(!fixture.model.setItemData(QModelIndex(), {{Qt::UserRole, "z"}}));
    QCOMPARE(fixture.model.metricIdForRow(3), QStringLiteral("x"));
    QCOMPARE(changed.count(), 0);

    // The id of a row is replaced in place, with no check for duplicates: "z" now stands in row 3
    // as well as row 5. A drop relies on this, since source and copy exist together until the
    // source is removed.
    QVERIFY(fixture.model.setItemData(fixture.model.index(3, 0), {{Qt::UserRole, "z"}}));
    QCOMPARE(fixture.model.metricIdForRow(3), QStringLiteral("z"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>(), fixture.model.index(3, 0));
    // The write goes to column 0, but the announced range runs to column 3, because each cell of
    // the row answers with the same id.
    QCOMPARE(changed.at(0).at(1).value<QModelIndex>(), fixture.model.index(3, 3));
    QCOMPARE(changed.at(0).at(2).value<QVector<int>>(), QVector<int>({Qt::UserRole}));
}

void tst_MetricViewTableModel::roles()
{
    Fixture fixture;
    fixture.model.setMetricToolTip("x", "X explained");
    const int row = fixture.model.rowForMetricId("x");
    for (int column = 0; column < 4; ++column) {
        const QModelIndex index = fixture.model.index(row, column);
        QCOMPARE(index.data(Qt::UserRole).toString(), QStringLiteral("x"));
        // itemData() holds the id alone, whatever the column. Tooltip and legend are looked up by
        // id and so need not travel with the row.
        QCOMPARE(fixture.model.itemData(index), (QMap<int, QVariant> {{Qt::UserRole, "x"}}));
        // Column 2 is the graph cell and has no tooltip from the model. Column 1 is the only one
        // with display data, the legend.
        QCOMPARE(index.data(Qt::ToolTipRole).isValid(), column != 2);
        QCOMPARE(index.data(Qt::DisplayRole).isValid(), column == 1);
        QVERIFY(!index.data(Qt::DecorationRole).isValid());
    }
    QCOMPARE(fixture.model.index(row, 0).data(Qt::ToolTipRole).toString(),
             QStringLiteral("X explained"));
    QCOMPARE(fixture.model.index(row, 3).data(Qt::ToolTipRole).toString(),
             QStringLiteral("X explained"));
    QVERIFY(fixture.model.itemData(QModelIndex()).isEmpty());
    QVERIFY(!fixture.model.headerData(0, Qt::Horizontal).isValid());
    QVERIFY(!fixture.model.headerData(1, Qt::Vertical).isValid());
}

void tst_MetricViewTableModel::flagsAndActions()
{
    Fixture fixture;
    // Only the root accepts drops, the rows do not. A view therefore offers the gaps between rows
    // as targets rather than the rows themselves.
    QCOMPARE(fixture.model.flags(QModelIndex()), Qt::ItemFlags(Qt::ItemIsDropEnabled));
    for (int column = 0; column < 4; ++column)
        QCOMPARE(fixture.model.flags(fixture.model.index(0, column)),
                 Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
    // Only moves are offered, both ways, so a dragged metric is not meant to end up in two rows.
    QCOMPARE(fixture.model.supportedDragActions(), Qt::DropActions(Qt::MoveAction));
    QCOMPARE(fixture.model.supportedDropActions(), Qt::DropActions(Qt::MoveAction));
}

void tst_MetricViewTableModel::insertRowsPreconditions_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("validParent");
    QTest::addColumn<bool>("result");
    // The first row expected to be empty, or -1 where the call is refused.
    QTest::addColumn<int>("emptyAt");

    QTest::newRow("none") << 2 << 0 << false << false << -1;
    QTest::newRow("negative count") << 2 << -3 << false << false << -1;
    QTest::newRow("under a row") << 2 << 1 << true << false << -1;
    QTest::newRow("between") << 2 << 2 << false << true << 2;
    // An insert position out of range is clamped, not refused: -5 becomes 0 and 99 becomes 6, the
    // end of the six rows. Only a count below 1 or a valid parent makes the call fail.
    QTest::newRow("before the start") << -5 << 1 << false << true << 0;
    QTest::newRow("past the end") << 99 << 1 << false << true << 6;
}

void tst_MetricViewTableModel::insertRowsPreconditions()
{
    QFETCH(int, row);
    QFETCH(int, count);
    QFETCH(bool, validParent);
    QFETCH(bool, result);
    QFETCH(int, emptyAt);
    Fixture fixture;
    const QModelIndex parent = validParent ? fixture.model.index(0, 0) : QModelIndex();
    QCOMPARE(fixture.model.insertRows(row, count, parent), result);
    QCOMPARE(fixture.model.rowCount(), 6 + (result ? count : 0));
    // New rows start with an empty id, which is how they are found here. For "between", two rows
    // go in at 2, so rows 2 and 3 must be empty, the total is 8 and the count ends at 2. After a
    // refused call a single empty row would fail the range check.
    int empty = 0;
    for (int i = 0; i < fixture.model.rowCount(); ++i) {
        if (fixture.model.metricIdForRow(i).isEmpty()) {
            QVERIFY(i >= emptyAt && i < emptyAt + count);
            ++empty;
        }
    }
    QCOMPARE(empty, result ? count : 0);
}

void tst_MetricViewTableModel::removeRowsPreconditions_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("negative row") << -1 << 1 << false << defaultOrder;
    // Unlike an insert, a removal does not clamp its first row: 6 is past the last row and is
    // refused.
    QTest::newRow("past the end") << 6 << 1 << false << defaultOrder;
    QTest::newRow("none") << 2 << 0 << false << defaultOrder;
    QTest::newRow("two") << 1 << 2 << true
                         << QStringList {METRIC_BIGGLYPH_APPLICATION_ACTIVITY, "x", "y", "z"};
    // The count is cut to what is there. From row 4 ten rows are asked for, but only rows 4 and 5
    // exist; they go and the call still succeeds.
    QTest::newRow("as far as they exist")
        << 4 << 10 << true
        << QStringList {METRIC_BIGGLYPH_APPLICATION_ACTIVITY, METRIC_BIGGLYPH_MAIN_THREAD,
                        METRIC_BIGGLYPH_REGIONS, "x"};
}

void tst_MetricViewTableModel::removeRowsPreconditions()
{
    QFETCH(int, row);
    QFETCH(int, count);
    QFETCH(bool, result);
    QFETCH(QStringList, expected);
    Fixture fixture;
    QCOMPARE(fixture.model.removeRows(row, count), result);
    QCOMPARE(fixture.model.metricIdsInOrder(), expected);
}

void tst_MetricViewTableModel::moveRowsPreconditions_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("count");
    // The destination follows Qt's convention: it is the row before which the block is put,
    // numbered as the rows stand before the move.
    QTest::addColumn<int>("destination");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("expected");

    const QString a = METRIC_BIGGLYPH_APPLICATION_ACTIVITY;
    const QString m = METRIC_BIGGLYPH_MAIN_THREAD;
    const QString r = METRIC_BIGGLYPH_REGIONS;
    // Destination 4 means before "y". Once main thread has left row 1 the rows below it close up,
    // so it ends at row 3 and not at row 4.
    QTest::newRow("down") << 1 << 1 << 4 << true << QStringList {a, r, "x", m, "y", "z"};
    QTest::newRow("up") << 4 << 1 << 1 << true << QStringList {a, "y", m, r, "x", "z"};
    // The row count itself, 6, is a valid destination and means after the last row; 7 is refused
    // below.
    QTest::newRow("to the end") << 0 << 1 << 6 << true << QStringList {m, r, "x", "y", "z", a};
    QTest::newRow("two kept in order")
        << 0 << 2 << 5 << true << QStringList {r, "x", "y", a, m, "z"};
    // Destinations 2 and 3 would both leave row 2 where it is. QAbstractItemModel::beginMoveRows()
    // forbids such a move, so the model must return false and announce nothing.
    QTest::newRow("onto itself") << 2 << 1 << 2 << false << defaultOrder;
    QTest::newRow("just after itself") << 2 << 1 << 3 << false << defaultOrder;
    QTest::newRow("past the end") << 2 << 1 << 7 << false << defaultOrder;
    QTest::newRow("before the start") << 2 << 1 << -1 << false << defaultOrder;
    // Two rows from row 5 would need a row 6. A move is refused as a whole, not cut short as a
    // removal is.
    QTest::newRow("rows missing") << 5 << 2 << 0 << false << defaultOrder;
    QTest::newRow("no rows") << 2 << 0 << 0 << false << defaultOrder;
    QTest::newRow("negative source") << -1 << 1 << 0 << false << defaultOrder;
}

void tst_MetricViewTableModel::moveRowsPreconditions()
{
    QFETCH(int, source);
    QFETCH(int, count);
    QFETCH(int, destination);
    QFETCH(bool, result);
    QFETCH(QStringList, expected);
    Fixture fixture;
    QCOMPARE(fixture.model.moveRows(QModelIndex(), source, count, QModelIndex(), destination),
             result);
    QCOMPARE(fixture.model.metricIdsInOrder(), expected);
}

void tst_MetricViewTableModel::legendOfAMetric()
{
    Fixture fixture;
    // The current text comes before the baseline text here, and the lower bound before the upper
    // one in the next two calls. All are ready-made strings, and the legend shows them as given.
    fixture.model.setSelectionMean("x", "12 B", "10 B");
    fixture.model.setCurrentVerticalBounds("x", "1 B", "20 B");
    fixture.model.setBaselineVerticalBounds("x", "2 B", "30 B");
    MetricViewLegendData expected;
    expected.title = QStringLiteral("X metric");
    expected.baselineSubtitle = QStringLiteral("10 B");
    expected.currentSubtitle = QStringLiteral("12 B");
    // Outside a comparison only the current bounds show, on the exterior pair. The baseline bounds
    // "2 B" and "30 B" are stored but left out, whereas the baseline mean still appears as a
    // subtitle.
    expected.exteriorTopBound = QStringLiteral("20 B");
    expected.exteriorBottomBound = QStringLiteral("1 B");
    QCOMPARE(fixture.model.legendData("x"), expected);
    const QModelIndex legend = fixture.model.index(fixture.model.rowForMetricId("x"), 1);
    QCOMPARE(legend.data().value<MetricViewLegendData>(), expected);

    // A metric without reported texts has its title alone.
    MetricViewLegendData titleOnly;
    titleOnly.title = QStringLiteral("Y metric");
    QCOMPARE(fixture.model.legendData("y"), titleOnly);
    // An unknown id gives a default legend rather than an error.
    QCOMPARE(fixture.model.legendData("nothing"), MetricViewLegendData());
}

void tst_MetricViewTableModel::legendInAComparison()
{
    Fixture fixture;
    fixture.selection.setBaselineDataViewEnabled(true);
    fixture.model.setSelectionMean("x", "12 B", "10 B");
    fixture.model.setCurrentVerticalBounds("x", "1 B", "20 B");
    fixture.model.setBaselineVerticalBounds("x", "2 B", "30 B");
    const MetricViewLegendData legend = fixture.model.legendData("x");
    // In a comparison the four bounds read from top to bottom as 30, 2, 20, 1: the baseline's
    // upper and lower bound take the top pair, the current ones the bottom pair. The colour flag
    // marks the top pair as the baseline's.
    QCOMPARE(legend.exteriorTopBound, QStringLiteral("30 B"));
    QCOMPARE(legend.interiorTopBound, QStringLiteral("2 B"));
    QCOMPARE(legend.interiorBottomBound, QStringLiteral("20 B"));
    QCOMPARE(legend.exteriorBottomBound, QStringLiteral("1 B"));
    QVERIFY(legend.useBaselineColourForTopBounds);
    QCOMPARE(legend.baselineSubtitle, QStringLiteral("10 B"));
}

void tst_MetricViewTableModel::activityLegendInAComparison()
{
    Fixture fixture;
    MetricViewLegendData alone;
    alone.title = QStringLiteral("Main thread activity");
    QCOMPARE(fixture.model.legendData(METRIC_BIGGLYPH_MAIN_THREAD), alone);

    // Turning the comparison on in the selection is enough; the next legendData() call already
    // differs. Activity rows have no numeric bounds, so the interior pair names the two halves
    // instead.
    fixture.selection.setBaselineDataViewEnabled(true);
    MetricViewLegendData compared = alone;
    compared.interiorTopBound = QStringLiteral("baseline");
    compared.interiorBottomBound = QStringLiteral("current");
    compared.useBaselineColourForTopBounds = true;
    QCOMPARE(fixture.model.legendData(METRIC_BIGGLYPH_MAIN_THREAD), compared);
}

void tst_MetricViewTableModel::regionsLegendNamesThePolicy()
{
    Fixture fixture;
    QVERIFY(fixture.selection.currentRegionsPolicy());
    const QString name = fixture.selection.currentRegionsPolicy()->policyName();
    QVERIFY(!name.isEmpty());
    // The subtitle is the policy's name in square brackets, read from the selection and not set
    // through setSelectionMean().
    QCOMPARE(fixture.model.legendData(METRIC_BIGGLYPH_REGIONS).currentSubtitle,
             QStringLiteral("[%1]").arg(name));
    QCOMPARE(fixture.model.legendData(METRIC_BIGGLYPH_REGIONS).title,
             QStringLiteral("Selected regions"));

    // Before any profile there is no policy and so no subtitle.
    ProfilerDataSelection empty;
    MetricViewTableModel model(&empty);
    QCOMPARE(model.legendData(METRIC_BIGGLYPH_REGIONS).currentSubtitle, QString());
}

void tst_MetricViewTableModel::dataStoredBeforeTheRowExists()
{
    // Only "z" has a row, so the texts below are for a metric that is not in this table. They are
    // kept by id, so that a metric moved into the table later shows its data at once.
    Fixture fixture(MetricViewTableModel::IncludeListed, {"z"});
    QSignalSpy changed(&fixture.model, &QAbstractItemModel::dataChanged);
    fixture.model.setSelectionMean("x", "5 s", QString());
    fixture.model.setCurrentVerticalBounds("x", "0 s", "9 s");
    fixture.model.setMetricToolTip("x", "X explained");
    // A metric without a row has no cell to repaint.
    QCOMPARE(changed.count(), 0);

    // The new set replaces the old one, which puts "x" at row 0 in place of "z". None of its texts
    // are set again.
    fixture.model.setProfilerData(&fixture.selection, {"x"}, MetricViewTableModel::IncludeListed);
    const QModelIndex legend = fixture.model.index(0, 1);
    const MetricViewLegendData shown = legend.data().value<MetricViewLegendData>();
    QCOMPARE(shown.currentSubtitle, QStringLiteral("5 s"));
    QCOMPARE(shown.exteriorTopBound, QStringLiteral("9 s"));
    QCOMPARE(legend.data(Qt::ToolTipRole).toString(), QStringLiteral("X explained"));
}

void tst_MetricViewTableModel::slotsAnnounceTheLegendCell()
{
    Fixture fixture;
    QSignalSpy changed(&fixture.model, &QAbstractItemModel::dataChanged);
    const QModelIndex legend = fixture.model.index(fixture.model.rowForMetricId("y"), 1);
    fixture.model.setMetricToolTip("y", "Y");
    fixture.model.setSelectionMean("y", "1", "2");
    fixture.model.setCurrentVerticalBounds("y", "1", "2");
    fixture.model.setBaselineVerticalBounds("y", "1", "2");
    QCOMPARE(changed.count(), 4);
    // qAsConst keeps the range-based loop from detaching, and so copying, the spy's list.
    for (const QList<QVariant> &change : qAsConst(changed)) {
        QCOMPARE(change.at(0).value<QModelIndex>(), legend);
        QCOMPARE(change.at(1).value<QModelIndex>(), legend);
    }
    // The tooltip change names its role. The three legend changes leave the list of roles empty,
    // which in Qt means that any role may have changed.
    QCOMPARE(changed.at(0).at(2).value<QVector<int>>(), QVector<int>({Qt::ToolTipRole}));
    for (int i = 1; i < 4; ++i)
        QVERIFY(changed.at(i).at(2).value<QVector<int>>().isEmpty());
}

void tst_MetricViewTableModel::baselineDataViewChangedRepaintsLegendsAndGraphs()
{
    Fixture fixture;
    QSignalSpy changed(&fixture.model, &QAbstractItemModel::dataChanged);
    fixture.model.baselineDataViewChanged(true);
    // A single signal covers the rectangle from row 0, column 1 to row 5, column 2, the legends
    // and graphs of all rows, instead of one signal per row.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>(), fixture.model.index(0, 1));
    QCOMPARE(changed.at(0).at(1).value<QModelIndex>(), fixture.model.index(5, 2));

    // Without rows there is nothing to repaint.
    fixture.model.clear();
    fixture.model.baselineDataViewChanged(false);
    QCOMPARE(changed.count(), 1);
}

void tst_MetricViewTableModel::titles_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("withSelection");
    QTest::addColumn<QString>("title");

    QTest::newRow("application") << METRIC_BIGGLYPH_APPLICATION_ACTIVITY << true
                                 << "Application activity";
    QTest::newRow("application, no selection")
        << METRIC_BIGGLYPH_APPLICATION_ACTIVITY << false << "Application activity";
    QTest::newRow("main thread") << METRIC_BIGGLYPH_MAIN_THREAD << false << "Main thread activity";
    QTest::newRow("regions") << METRIC_BIGGLYPH_REGIONS << false << "Selected regions";
    QTest::newRow("kernels") << METRIC_BIGGLYPH_GPU_KERNEL_ACTIVITY << false
                             << "Warp stall reasons";
    QTest::newRow("metric") << "z" << true << "Z metric";
    // A plain metric takes its title from the profile behind the selection, so without a selection
    // it is empty. The activity titles are fixed and need none.
    QTest::newRow("metric, no selection") << "z" << false << "";
    QTest::newRow("unknown") << "undefined" << true << "";
}

void tst_MetricViewTableModel::titles()
{
    QFETCH(QString, id);
    QFETCH(bool, withSelection);
    QFETCH(QString, title);
    Fixture fixture;
    QCOMPARE(MetricViewTableModel::legendTitle(id, withSelection ? &fixture.selection : nullptr),
             title);
    // For the ids in this table the prefix and the model's answer agree. The prefix alone does not
    // decide it, as the test with a GPU run shows.
    QCOMPARE(MetricViewTableModel::isBigGlyphMetricId(id), id.startsWith("bigglyph_"));
}

void tst_MetricViewTableModel::titleOfARow()
{
    Fixture fixture;
    // Ties the two ways to a title together, by row and by id, for each row of the table.
    for (int row = 0; row < fixture.model.rowCount(); ++row)
        QCOMPARE(fixture.model.legendTitleForRow(row),
                 fixture.model.legendData(fixture.model.metricIdForRow(row)).title);
    QCOMPARE(fixture.model.legendTitleForRow(3), QStringLiteral("X metric"));
    QCOMPARE(fixture.model.legendTitleForRow(6), QString());
    QCOMPARE(fixture.model.legendTitleForRow(-1), QString());
    fixture.model.setProfilerData(nullptr, {}, MetricViewTableModel::ExcludeListed);
    QCOMPARE(fixture.model.legendTitleForRow(0), QString());
}

void tst_MetricViewTableModel::applicationActivityOfAGpuRun()
{
    std::unique_ptr<ProfilerData> plain = catalogueProfile();
    std::unique_ptr<ProfilerData> gpu = gpuProfile();
    // Checks the precondition first: with a profile that used no GPU, the title would be
    // "Application activity".
    QVERIFY(gpu->gpuUsed());
    ProfilerDataSelection selection;
    selection.setProfilerData(gpu.get());
    QCOMPARE(MetricViewTableModel::legendTitle(METRIC_BIGGLYPH_APPLICATION_ACTIVITY, &selection),
             QStringLiteral("Application CPU activity"));
    // A GPU in the baseline alone is enough.
    selection.setProfilerData(plain.get(), gpu.get());
    QCOMPARE(MetricViewTableModel::legendTitle(METRIC_BIGGLYPH_APPLICATION_ACTIVITY, &selection),
             QStringLiteral("Application CPU activity"));
    // Alignment points count as an activity id although they get no row, while an unknown id with
    // the same prefix does not. The test is for known ids, not for the prefix.
    QVERIFY(MetricViewTableModel::isBigGlyphMetricId(METRIC_BIGGLYPH_ALIGNMENT_POINTS));
    QVERIFY(!MetricViewTableModel::isBigGlyphMetricId("bigglyph_other"));
}

void tst_MetricViewTableModel::destroyedSelectionGivesEmptyLegends()
{
    std::unique_ptr<ProfilerData> profile = catalogueProfile();
    // Held by pointer so that the test can destroy it while the model lives on. The profile is
    // declared earlier and outlives both.
    auto selection = std::make_unique<ProfilerDataSelection>();
    selection->setProfilerData(profile.get());
    MetricViewTableModel model(selection.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setProfilerData(selection.get(), {}, MetricViewTableModel::ExcludeListed);
    model.setSelectionMean("x", "1", "2");
    selection.reset();

    // The rows stay, because the model holds their ids itself. Anything that needs the selection
    // comes back empty, even for "x", whose mean was stored, and no graph is requested for row 3
    // although that row exists.
    QCOMPARE(model.rowCount(), 6);
    QCOMPARE(model.legendData("x"), MetricViewLegendData());
    QSignalSpy requests(&model, &MetricViewTableModel::indexWidgetNeedsSetting);
    model.sendIndexWidgetNeedsSettingSignal(3);
    QCOMPARE(requests.count(), 0);
    model.setProfilerData(nullptr, {}, MetricViewTableModel::ExcludeListed);
    QCOMPARE(model.rowCount(), 0);
}

void tst_MetricViewTableModel::clearKeepsDisplayData()
{
    Fixture fixture;
    fixture.model.setMetricToolTip("x", "kept");
    QSignalSpy reset(&fixture.model, &QAbstractItemModel::modelReset);
    fixture.model.clear();
    // Clearing is announced as one model reset, not as the removal of single rows.
    QCOMPARE(reset.count(), 1);
    QCOMPARE(fixture.model.rowCount(), 0);
    fixture.model.setProfilerData(&fixture.selection, {}, MetricViewTableModel::ExcludeListed);
    // The tooltip is kept by metric id, so it outlives the rows and is back on "x" at row 3 once
    // the table is filled again.
    QCOMPARE(fixture.model.index(3, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("kept"));
}

void tst_MetricViewTableModel::legendTravelsInAVariant()
{
    // qMetaTypeId() registers the type on first use, after which it can also be found by name. The
    // legend needs this to be stored in a QVariant and returned by data().
    QCOMPARE(QMetaType::typeName(qMetaTypeId<MetricViewLegendData>()), "MetricViewLegendData");
    Fixture fixture;
    QVERIFY(QMetaType::type("MetricViewLegendData") != QMetaType::UnknownType);
}

// The test class is declared in a .cpp file, so the moc output has to be included after it;
// without that the class's meta-object code would be missing at link time.
QTEST_MAIN(tst_MetricViewTableModel)
#include "tst_metricviewtablemodel.moc"
