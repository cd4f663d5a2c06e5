/*
 * Checks MetricTableView from two sides: C++ getters for its set-up, and queries called by name
 * through Qt's meta-object system, whose answers come back as numbers, indexes, "True"/"False" or
 * JSON text. A fixture fills a MetricViewTableModel with six catalogue rows. Tests then hide, move
 * or relabel rows and compare the answers with the two ways of counting: model rows, which include
 * hidden ones, and visible rows, which skip them. Pixel positions rest on the fixture's row height
 * and window size, and tests of on-screen visibility first show the window and wait for it.
 */
#include "profiler/timelines/graphs/metrictableview.h"
#include "profiler/timelines/graphs/metricviewhandledelegate.h"
#include "profiler/timelines/graphs/metricviewlegenddelegate.h"
#include "profiler/timelines/graphs/tests/metrictablefixture.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

#include <memory>

using namespace MetricTableFixture;

namespace {

// The main table over the catalogue: rows application activity, main
// thread, regions, "X metric", "Y metric", "Z metric".
struct Fixture
{
    // The order of these members matters. The model takes the address of the selection and the
    // view that of the model, so both must come after what they point to. Destruction runs
    // backwards, so the view goes first and the profile, which the selection was given as a bare
    // pointer, goes last.
    std::unique_ptr<ProfilerData> profile = catalogueProfile();
    ProfilerDataSelection selection;
    MetricViewTableModel model {&selection};
    MetricTableView view {&model};

    Fixture()
    {
        selection.setProfilerData(profile.get());
        model.setProfilerData(&selection, {}, MetricViewTableModel::ExcludeListed);
        view.setObjectName(QStringLiteral("MetricView::mMetricsTableView"));
        // Six rows of 30 pixels fill 180 of the 400, so a test can use y = 390 as a place below
        // the last row.
        view.resize(600, 400);
        // The heights are set once the model has its rows; a row inserted later keeps the view's
        // default height.
        for (int row = 0; row < model.rowCount(); ++row)
            view.setRowHeight(row, 30);
    }
};

// The argument of a value by its registered type name, as Q_ARG gives it.
template<typename T> QGenericArgument argument(const T &value)
{
    // QGenericArgument stores the address of the value and not a copy. The value must therefore
    // live until the call returns, which holds here because query() calls directly and keeps its
    // arguments by reference.
    return QGenericArgument(QMetaType::typeName(qMetaTypeId<T>()), &value);
}

// Calls a query by name, as the outside client does.
template<typename Result, typename... Args>
Result query(QObject *view, const char *name, const Args &...args)
{
    // Value-initialised, so a call that cannot be made gives 0, false, an empty string or an
    // invalid index. The warning below is then what tells such an answer from a real one.
    Result result {};
    // The method is looked up by name and exact argument type names, so titles have to be passed
    // as QString and rows as int; a bare string literal would not match a QString parameter. The
    // connection must be direct, since a queued call cannot bring back a return value.
    const bool invoked = QMetaObject::invokeMethod(
        view, name, Qt::DirectConnection,
        QGenericReturnArgument(QMetaType::typeName(qMetaTypeId<Result>()), &result),
        argument(args)...);
    if (!invoked)
        qWarning("%s could not be invoked", name);
    return result;
}

QJsonObject parsed(const QString &text)
{
    // Text that is no JSON object gives an empty object, and looking up a missing key then reads
    // as an empty string.
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

} // namespace

// Qt Test runs the private slots in turn. A slot ending in _data fills the table for the slot of
// the same name without that ending, which then runs once per table row. Each test builds its own
// view, so hidden rows and moves do not carry over to the next.
class tst_MetricTableView : public QObject
{
    Q_OBJECT

private slots:
    void setUpOfAMetricTable();
    void setUpOfAnotherTable();
    void rowMapping_data();
    void rowMapping();
    void visibleRowOfModelRow_data();
    void visibleRowOfModelRow();
    void allRowsHidden();
    void legendTextAsCompactJson();
    void hiddenWindowReportsInvisible();
    void toolTipIsPreEscaped();
    void legendFoundByTitleNotId();
    void onlyHiddenRowsMatch();
    void legendAtAPosition();
    void visibleMetricNames();
    void moveVisibleRow();
    void moveVisibleRowPastTheEnd();
    void withoutAModel();
    void contextMenuNamesTheMetric();
    void contextMenuOfAnotherModel();
    void legendColumnHint();
    void handleSwitch();
};

void tst_MetricTableView::setUpOfAMetricTable()
{
    // Column 0 holds the handle, column 1 the legend and column 2 stretches over the remaining
    // width. Column 3 stays hidden, yet has a delegate.
    Fixture fixture;
    MetricTableView &view = fixture.view;
    QCOMPARE(view.model(), &fixture.model);
    QVERIFY(!view.isCornerButtonEnabled());
    QVERIFY(!view.showGrid());
    QVERIFY(!view.isSortingEnabled());
    QVERIFY(!view.wordWrap());
    QVERIFY(view.verticalHeader()->isHidden());
    QVERIFY(view.horizontalHeader()->isHidden());
    // Section modes are asked by index, so the rows and columns must already exist at this point.
    QCOMPARE(view.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    QVERIFY(!view.horizontalHeader()->stretchLastSection());
    QCOMPARE(view.horizontalHeader()->sectionResizeMode(1), QHeaderView::Fixed);
    QCOMPARE(view.horizontalHeader()->sectionResizeMode(2), QHeaderView::Stretch);
    QCOMPARE(view.horizontalHeader()->minimumSectionSize(), 5);
    QCOMPARE(view.columnWidth(0), 10);
    QVERIFY(view.isColumnHidden(3));
    QVERIFY(!view.isColumnHidden(2));
    QVERIFY(qobject_cast<MetricViewHandleDelegate *>(view.itemDelegateForColumn(0)));
    // One handle delegate instance serves both columns, so a change to it reaches both.
    QCOMPARE(view.itemDelegateForColumn(3), view.itemDelegateForColumn(0));
    auto *legend = qobject_cast<MetricViewLegendDelegate *>(view.itemDelegateForColumn(1));
    QVERIFY(legend);
    // A view does not take ownership of a delegate set for a column; having the view as parent is
    // what gets it deleted.
    QCOMPARE(legend->parent(), &view);
    QVERIFY(legend->baselineTextColour().isValid());
    QCOMPARE(view.horizontalScrollMode(), QAbstractItemView::ScrollPerPixel);
    QCOMPARE(view.verticalScrollMode(), QAbstractItemView::ScrollPerItem);
    QCOMPARE(view.selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(view.selectionMode(), QAbstractItemView::SingleSelection);
    QVERIFY(view.dragEnabled());
    QVERIFY(view.showDropIndicator());
    QCOMPARE(view.defaultDropAction(), Qt::MoveAction);
    QCOMPARE(view.dragDropMode(), QAbstractItemView::InternalMove);
    // QTableView overwrites cells on a drop by default. For rows to be reordered, a drop has to
    // insert between them instead.
    QVERIFY(!view.dragDropOverwriteMode());
    QCOMPARE(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

void tst_MetricTableView::setUpOfAnotherTable()
{
    // A model of another type gets none of the metric columns: the last section stretches and no
    // column delegates are set. The model is declared before the view so that it outlives it.
    QStandardItemModel points(3, 2);
    MetricTableView view(&points);
    QVERIFY(view.horizontalHeader()->stretchLastSection());
    QVERIFY(!view.itemDelegateForColumn(0));
    QVERIFY(!view.itemDelegateForColumn(1));
    QVERIFY(view.selectionModel());
    QCOMPARE(view.selectionModel()->model(), &points);
}

void tst_MetricTableView::rowMapping_data()
{
    QTest::addColumn<int>("visibleRow");
    QTest::addColumn<int>("modelRow");

    // With rows 0 and 2 hidden, the visible rows 0 to 3 are the model rows 1, 3, 4 and 5. Visible
    // row 4 is therefore already past the end.
    QTest::newRow("first") << 0 << 1;
    QTest::newRow("second") << 1 << 3;
    QTest::newRow("last") << 3 << 5;
    QTest::newRow("past the end") << 4 << -1;
    QTest::newRow("negative") << -1 << -1;
}

void tst_MetricTableView::rowMapping()
{
    QFETCH(int, visibleRow);
    QFETCH(int, modelRow);
    Fixture fixture;
    // Hiding is state of the view alone: the model still has six rows, which is why the two row
    // numbers drift apart.
    fixture.view.setRowHidden(0, true);
    fixture.view.setRowHidden(2, true);
    QCOMPARE(query<int>(&fixture.view, "modelRowForVisibleRow", visibleRow), modelRow);
}

void tst_MetricTableView::visibleRowOfModelRow_data()
{
    QTest::addColumn<int>("modelRow");
    QTest::addColumn<int>("visibleRow");

    // The expected value is the number of shown rows up to and including the model row, less one.
    // Row 3 has rows 1 and 3 shown, so 2 - 1 = 1; row 0 has none, so -1.
    QTest::newRow("hidden first") << 0 << -1;
    QTest::newRow("shown") << 1 << 0;
    // A hidden row gets the number of the shown row before it, here row 1. The mapping is thus no
    // inverse of modelRowForVisibleRow, which leads from 0 back to row 1 and not to row 2.
    QTest::newRow("hidden, after a shown one") << 2 << 0;
    QTest::newRow("after a hidden one") << 3 << 1;
    QTest::newRow("past the end") << 6 << -1;
    QTest::newRow("negative") << -1 << -1;
}

void tst_MetricTableView::visibleRowOfModelRow()
{
    QFETCH(int, modelRow);
    QFETCH(int, visibleRow);
    Fixture fixture;
    fixture.view.setRowHidden(0, true);
    fixture.view.setRowHidden(2, true);
    QCOMPARE(query<int>(&fixture.view, "visibleRowForModelRow", modelRow), visibleRow);
}

void tst_MetricTableView::allRowsHidden()
{
    Fixture fixture;
    QVERIFY(!fixture.view.isAllRowsHidden());
    // Rows 0 to 4 are hidden and row 5 is left, so the answer must still be no.
    for (int row = 0; row < 5; ++row)
        fixture.view.setRowHidden(row, true);
    QVERIFY(!fixture.view.isAllRowsHidden());
    fixture.view.setRowHidden(5, true);
    QVERIFY(fixture.view.isAllRowsHidden());
    // A model without rows counts as having them all hidden.
    fixture.model.clear();
    QVERIFY(fixture.view.isAllRowsHidden());
}

void tst_MetricTableView::legendTextAsCompactJson()
{
    Fixture fixture;
    fixture.model.setSelectionMean("x", "12 B", "10 B");
    fixture.model.setCurrentVerticalBounds("x", "1 B", "20 B");
    // The "visible" field depends on the window being on screen, so the view must be exposed
    // before the legend is read.
    fixture.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.view));

    const QString text = query<QString>(&fixture.view, "legendDataForRow", 3);
    // Parsing the text and writing it again must give the same characters, so key order, spacing
    // and escapes have to be those of Qt's compact form.
    QCOMPARE(
        QString::fromUtf8(QJsonDocument::fromJson(text.toUtf8()).toJson(QJsonDocument::Compact)),
        text);
    QVERIFY(text.startsWith(QLatin1Char('{')));
    QVERIFY(!text.contains(QLatin1Char('\n')));
    const QJsonObject legend = parsed(text);
    // The count shows that the fields compared with an empty string below are really there, as a
    // missing key would read as empty too.
    QCOMPARE(legend.size(), 14);
    QCOMPARE(legend.value("title").toString(), QStringLiteral("X metric"));
    QCOMPARE(legend.value("currentSubtitle").toString(), QStringLiteral("12 B"));
    QCOMPARE(legend.value("baselineSubtitle").toString(), QStringLiteral("10 B"));
    QCOMPARE(legend.value("exteriorTopBound").toString(), QStringLiteral("20 B"));
    QCOMPARE(legend.value("exteriorBottomBound").toString(), QStringLiteral("1 B"));
    QCOMPARE(legend.value("interiorTopBound").toString(), QString());
    QCOMPARE(legend.value("interiorBottomBound").toString(), QString());
    // Compared as a JSON value, because toBool() would also return false for a missing field or a
    // string.
    QCOMPARE(legend.value("useBaselineColourForTopBounds"), QJsonValue(false));
    // Visibility and row numbers travel as strings. toString() on a JSON number or boolean gives
    // an empty string, so these lines check the type as well as the value.
    QCOMPARE(legend.value("visible").toString(), QStringLiteral("True"));
    QCOMPARE(legend.value("column").toString(), QStringLiteral("1"));
    QCOMPARE(legend.value("modelRow").toString(), QStringLiteral("3"));
    QCOMPARE(legend.value("visibleRow").toString(), QStringLiteral("3"));
    QCOMPARE(legend.value("table").toString(), QStringLiteral("MetricView::mMetricsTableView"));
    QCOMPARE(legend.value("toolTip").toString(), QString());

    // A hidden row is reported, as not visible.
    fixture.view.setRowHidden(3, true);
    const QJsonObject hidden = parsed(query<QString>(&fixture.view, "legendDataForRow", 3));
    QCOMPARE(hidden.value("visible").toString(), QStringLiteral("False"));
    // Rows 0, 1 and 2 are still shown before it, so the hidden row reports 3 - 1 = 2.
    QCOMPARE(hidden.value("visibleRow").toString(), QStringLiteral("2"));
    QVERIFY(!query<bool>(&fixture.view, "isIndexVisible", fixture.model.index(3, 1)));
    QVERIFY(query<bool>(&fixture.view, "isIndexVisible", fixture.model.index(4, 1)));
    // Row 4 is on screen but column 3 is hidden: an index needs both its row and its column shown.
    QVERIFY(!query<bool>(&fixture.view, "isIndexVisible", fixture.model.index(4, 3)));
    QVERIFY(!query<bool>(&fixture.view, "isIndexVisible", QModelIndex()));
}

void tst_MetricTableView::hiddenWindowReportsInvisible()
{
    Fixture fixture;
    for (int row = 0; row < 6; ++row) {
        // The window was never shown, so no legend is visible. The visible row numbers still count
        // up, since they depend on hidden rows and not on the window.
        const QJsonObject legend = parsed(query<QString>(&fixture.view, "legendDataForRow", row));
        QCOMPARE(legend.value("visible").toString(), QStringLiteral("False"));
        QCOMPARE(legend.value("visibleRow").toString(), QString::number(row));
    }
    // A row that does not exist has empty fields.
    const QJsonObject missing = parsed(query<QString>(&fixture.view, "legendDataForRow", 9));
    QCOMPARE(missing.value("title").toString(), QString());
    // Position fields of a missing row hold the text -1, so a client can tell it from an existing
    // row with an empty title.
    QCOMPARE(missing.value("column").toString(), QStringLiteral("-1"));
    QCOMPARE(missing.value("modelRow").toString(), QStringLiteral("-1"));
    QCOMPARE(missing.value("visibleRow").toString(), QStringLiteral("-1"));
    QCOMPARE(missing.value("visible").toString(), QStringLiteral("False"));
}

void tst_MetricTableView::toolTipIsPreEscaped()
{
    Fixture fixture;
    // The text holds the three cases of interest: quotes, a line feed and a lone backslash.
    fixture.model.setMetricToolTip("y", QStringLiteral("say \"hi\"\nthen \\ go"));
    const QString text = query<QString>(&fixture.view, "legendDataForRow", 4);
    // Quotes and line feeds carry one more escape than JSON gives them;
    // other backslashes only JSON's.
    const QString slash(1, QLatin1Char('\\'));
    const QString quote(1, QLatin1Char('"'));
    // This is the text after one JSON decoding: two backslashes before a quote, two backslashes
    // and the letter n for the line feed, and the lone backslash unchanged.
    const QString preEscaped = "say " + slash + slash + quote + "hi" + slash + slash + quote + slash
        + slash + "nthen " + slash + " go";
    // Two backslashes as JSON writes them.
    const QString pair = slash + slash + slash + slash;
    // JSON doubles those backslashes and escapes the quote itself, so five stand before a quote,
    // four before the n, and two for the lone one.
    const QString inJson = "say " + pair + slash + quote + "hi" + pair + slash + quote + pair
        + "nthen " + slash + slash + " go";
    // The raw text is searched first, as parsing removes the very escapes that are being counted.
    QVERIFY2(text.contains("\"toolTip\":\"" + inJson + "\""), qPrintable(text));
    QCOMPARE(parsed(text).value("toolTip").toString(), preEscaped);
}

void tst_MetricTableView::legendFoundByTitleNotId()
{
    Fixture fixture;
    const QModelIndex index
        = query<QModelIndex>(&fixture.view, "legendIndexFor", QStringLiteral("Y metric"));
    QCOMPARE(index, fixture.model.index(4, 1));
    // "y" is the id of the row just found by its title; as a title it matches nothing.
    QVERIFY(!query<QModelIndex>(&fixture.view, "legendIndexFor", QStringLiteral("y")).isValid());
    QCOMPARE(parsed(query<QString>(&fixture.view, "legendDataFor", QStringLiteral("Y metric")))
                 .value("modelRow")
                 .toString(),
             QStringLiteral("4"));
    const QJsonObject none
        = parsed(query<QString>(&fixture.view, "legendDataFor", QStringLiteral("y")));
    QCOMPARE(none.value("modelRow").toString(), QStringLiteral("-1"));
    QCOMPARE(parsed(query<QString>(&fixture.view, "legendDataFor",
                                   QStringLiteral("Main thread activity")))
                 .value("modelRow")
                 .toString(),
             QStringLiteral("1"));
}

void tst_MetricTableView::onlyHiddenRowsMatch()
{
    // Giving row 1 the id "z" also gives it the title "Z metric", which row 5 already has.
    Fixture fixture;
    // Two rows of one title: the visible one wins, else the last hidden.
    QVERIFY(fixture.model.setItemData(fixture.model.index(1, 0), {{Qt::UserRole, "z"}}));
    // Both rows are visible here and the upper one is returned.
    QCOMPARE(query<QModelIndex>(&fixture.view, "legendIndexFor", QStringLiteral("Z metric")),
             fixture.model.index(1, 1));
    fixture.view.setRowHidden(1, true);
    QCOMPARE(query<QModelIndex>(&fixture.view, "legendIndexFor", QStringLiteral("Z metric")),
             fixture.model.index(5, 1));
    // With both hidden the search still returns an index, that of row 5, and not an invalid one.
    fixture.view.setRowHidden(5, true);
    QCOMPARE(query<QModelIndex>(&fixture.view, "legendIndexFor", QStringLiteral("Z metric")),
             fixture.model.index(5, 1));
}

void tst_MetricTableView::legendAtAPosition()
{
    Fixture fixture;
    fixture.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.view));
    // Half a row height below the top of row 2, so 60 + 15 = 75 while the view is not scrolled.
    const int y = fixture.view.rowViewportPosition(2) + 15;
    QCOMPARE(parsed(query<QString>(&fixture.view, "legendDataAt", y)).value("title").toString(),
             QStringLiteral("Selected regions"));
    // The rows end at 180, so 390 lies in the empty area; -5 below lies above the viewport.
    QCOMPARE(
        parsed(query<QString>(&fixture.view, "legendDataAt", 390)).value("modelRow").toString(),
        QStringLiteral("-1"));
    QCOMPARE(parsed(query<QString>(&fixture.view, "legendDataAt", -5)).value("modelRow").toString(),
             QStringLiteral("-1"));
}

void tst_MetricTableView::visibleMetricNames()
{
    Fixture fixture;
    // Appended as row 6, behind the six catalogue rows.
    QVERIFY(fixture.model.insertRows(6, 1));
    fixture.view.setRowHidden(1, true);
    fixture.view.setRowHidden(3, true);
    // The row without an id has no title and is left out.
    QCOMPARE(query<QString>(&fixture.view, "visibleMetricNames"),
             QStringLiteral("Application activity, Selected regions, Y metric, Z metric"));
    // The names come from the legend column: once it is hidden the list is empty, although rows
    // are still shown.
    fixture.view.setColumnHidden(1, true);
    QCOMPARE(query<QString>(&fixture.view, "visibleMetricNames"), QString());
}

void tst_MetricTableView::moveVisibleRow()
{
    Fixture fixture;
    fixture.view.setRowHidden(1, true);
    // Visible row 3 ("Y metric", model row 4) before visible row 1 (model row 2).
    QCOMPARE(query<QString>(&fixture.view, "moveVisibleRow", 3, 1), QStringLiteral("True"));
    // The hidden main thread row keeps model row 1. "y" goes from row 4 to row 2, and the regions
    // and "x" each slide down by one.
    QCOMPARE(fixture.model.metricIdsInOrder(),
             QStringList({METRIC_BIGGLYPH_APPLICATION_ACTIVITY, METRIC_BIGGLYPH_MAIN_THREAD, "y",
                          METRIC_BIGGLYPH_REGIONS, "x", "z"}));
    // Onto its own place the model refuses.
    QCOMPARE(query<QString>(&fixture.view, "moveVisibleRow", 1, 1), QStringLiteral("False"));
}

void tst_MetricTableView::moveVisibleRowPastTheEnd()
{
    Fixture fixture;
    const QStringList before = fixture.model.metricIdsInOrder();
    // Six visible rows have the numbers 0 to 5. A target of 6 is refused and not taken as a move
    // to the end.
    QCOMPARE(query<QString>(&fixture.view, "moveVisibleRow", 0, 6), QStringLiteral("False"));
    QCOMPARE(query<QString>(&fixture.view, "moveVisibleRow", 7, 0), QStringLiteral("False"));
    QCOMPARE(query<QString>(&fixture.view, "moveVisibleRow", -1, 0), QStringLiteral("False"));
    // A refused move must leave the order untouched as well as answer "False".
    QCOMPARE(fixture.model.metricIdsInOrder(), before);
}

void tst_MetricTableView::withoutAModel()
{
    // Queries stay callable on a view without a model, and answer with the same values as for a
    // row that is not found: -1, an invalid index, an empty string or "False".
    MetricTableView view(nullptr);
    QVERIFY(view.isAllRowsHidden());
    QCOMPARE(view.sizeHintForColumn(1), 0);
    QCOMPARE(query<QString>(&view, "visibleMetricNames"), QString());
    QCOMPARE(query<int>(&view, "modelRowForVisibleRow", 0), -1);
    QCOMPARE(query<int>(&view, "visibleRowForModelRow", 0), -1);
    QCOMPARE(query<QString>(&view, "moveVisibleRow", 0, 1), QStringLiteral("False"));
    QVERIFY(!query<QModelIndex>(&view, "legendIndexFor", QStringLiteral("X metric")).isValid());
    // Even here the answer is a JSON object with its fields, so a client can parse it without a
    // special case.
    const QJsonObject legend = parsed(query<QString>(&view, "legendDataForRow", 0));
    QCOMPARE(legend.value("title").toString(), QString());
    QCOMPARE(legend.value("modelRow").toString(), QStringLiteral("-1"));
    QCOMPARE(parsed(query<QString>(&view, "legendDataAt", 3)).value("column").toString(),
             QStringLiteral("-1"));
}

void tst_MetricTableView::contextMenuNamesTheMetric()
{
    Fixture fixture;
    fixture.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.view));
    QSignalSpy menus(&fixture.view, &MetricTableView::showMetricsMenu);
    QWidget *viewport = fixture.view.viewport();
    // The event goes to the viewport, so the point is in viewport coordinates: row 4 starts at
    // 120, which puts y at 130.
    const QPoint onRow(100, fixture.view.rowViewportPosition(4) + 10);
    QContextMenuEvent event(QContextMenuEvent::Mouse, onRow, viewport->mapToGlobal(onRow));
    // sendEvent() delivers before it returns, so the event may live on the stack and the spy can
    // be read at once.
    QApplication::sendEvent(viewport, &event);
    QCOMPARE(menus.count(), 1);
    QCOMPARE(menus.at(0).at(0).toString(), QStringLiteral("y"));
    QCOMPARE(menus.at(0).at(1).toPoint(), viewport->mapToGlobal(onRow));

    // Below the last row nothing is asked.
    const QPoint below(100, 390);
    QContextMenuEvent empty(QContextMenuEvent::Mouse, below, viewport->mapToGlobal(below));
    QApplication::sendEvent(viewport, &empty);
    QCOMPARE(menus.count(), 1);
}

void tst_MetricTableView::contextMenuOfAnotherModel()
{
    QStandardItemModel points(3, 2);
    // The cell carries an id under the role that metric rows use, so a missing signal is down to
    // the type of the model and not to missing data.
    points.setData(points.index(0, 0), "x", Qt::UserRole);
    MetricTableView view(&points);
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy menus(&view, &MetricTableView::showMetricsMenu);
    const QPoint onRow(10, view.rowViewportPosition(0) + 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, onRow, view.viewport()->mapToGlobal(onRow));
    QApplication::sendEvent(view.viewport(), &event);
    QCOMPARE(menus.count(), 0);
}

void tst_MetricTableView::legendColumnHint()
{
    Fixture fixture;
    auto *legend = qobject_cast<MetricViewLegendDelegate *>(fixture.view.itemDelegateForColumn(1));
    QVERIFY(legend);
    // The widest legend decides, also when its row is hidden.
    fixture.model.setSelectionMean("z", "123456789012345678901234567890123456789012345 B", "");
    // Hiding comes after the long text is set, so a hint that skipped hidden rows would come out
    // smaller.
    fixture.view.setRowHidden(5, true);
    QStyleOptionViewItem options;
    options.initFrom(&fixture.view);
    // The hints must be measured with the view's own font, or the widths would not be comparable
    // with what the view works out.
    options.font = fixture.view.font();
    int widest = 0;
    for (int row = 0; row < fixture.model.rowCount(); ++row)
        widest = qMax(widest, legend->sizeHint(options, fixture.model.index(row, 1)).width());
    QCOMPARE(fixture.view.sizeHintForColumn(1), widest);
    // Makes sure that the hidden row 5 is the widest; otherwise the comparison above would not
    // show that hidden rows count.
    QCOMPARE(widest, legend->sizeHint(options, fixture.model.index(5, 1)).width());
    // The handle column's hint is 5, the least section size, and not its set width of 10.
    QCOMPARE(fixture.view.sizeHintForColumn(0), 5);
    fixture.model.clear();
    QCOMPARE(fixture.view.sizeHintForColumn(1), 0);
}

void tst_MetricTableView::handleSwitch()
{
    Fixture fixture;
    QVERIFY(fixture.view.isDrawingHandle());
    // Set on the view, the switch must arrive at the handle delegate, which is read back below.
    fixture.view.setDrawingHandle(false);
    QVERIFY(!fixture.view.isDrawingHandle());
    auto *handle = qobject_cast<MetricViewHandleDelegate *>(fixture.view.itemDelegateForColumn(0));
    QVERIFY(!handle->isDrawingHandle());
}

// QTEST_MAIN supplies main() with the application object that widgets need. The moc output is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_MetricTableView)
#include "tst_metrictableview.moc"
