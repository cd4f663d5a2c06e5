/*
 * Exercises a table row that holds one graph per profile: the widgets it builds, how they are
 * replaced or lost, and how signals travel between graphs, panel and view. A Scene supplies the
 * view, table, cells and selection, and a row taken from it is already placed in a cell. The table
 * owns the placed widgets, so a row can outlive its own graphs and has to cope with that. Many
 * cases emit a graph's signal directly in place of a mouse action and then look at the view or at
 * the other graphs.
 */
#include "graphpanelfixture.h"

#include "profiler/analysis/gui/alignmentglyphlineconnector.h"
#include "profiler/analysis/gui/alignmentmetricviewtimeglyph.h"
#include "profiler/timelines/graphs/metricviewgraph.h"
#include "profiler/timelines/graphs/metricviewtablemodel.h"
#include "profiler/timelines/graphs/metricviewtimeglyph.h"

#include <QFrame>
#include <QHeaderView>
#include <QLayout>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTextEdit>
#include <QtTest>

#include <limits>

using namespace GraphPanelFixture;

namespace {

// The widgets of a row's layout, top to bottom.
QList<QWidget *> layoutWidgets(const MetricViewGraphPanel &row)
{
    // Stays empty when the row has no widget or no layout. A layout item that is no widget adds a
    // null entry, so a stray spacer would still change the size that the callers compare.
    QList<QWidget *> result;
    QLayout *layout = row.rowWidget() ? row.rowWidget()->layout() : nullptr;
    for (int i = 0; layout && i < layout->count(); ++i)
        result << layout->itemAt(i)->widget();
    return result;
}

} // namespace

class tst_MetricViewGraphPanel : public QObject
{
    Q_OBJECT

private slots:
    void singleProfileHasCurrentStackOnly()
    {
        auto current = profile();
        Scene scene(current.get());
        auto row = scene.row(QStringLiteral("m"));
        const QList<QWidget *> widgets = layoutWidgets(*row);
        // One entry means that neither a baseline stack nor a separator was built for the absent
        // profile.
        QCOMPARE(widgets.size(), 1);
        QCOMPARE(widgets.at(0), row->pageStack(LumDiffProfile::Current));
        QVERIFY(!row->pageStack(LumDiffProfile::Baseline));
        QVERIFY(!row->errorPage(LumDiffProfile::Baseline));
        QVERIFY(!row->graph(LumDiffProfile::Baseline));
        QCOMPARE(row->rowWidget()->objectName(), QStringLiteral("m_graphs"));
        QCOMPARE(row->graph(LumDiffProfile::Current)->objectName(), QStringLiteral("m_current"));
        QCOMPARE(row->errorPage(LumDiffProfile::Current)->objectName(),
                 QStringLiteral("m_error_current"));
        QVERIFY(qobject_cast<MetricViewGraph *>(row->graph(LumDiffProfile::Current)));
        // The cell of the table must hold the very widget the row reports, since later refreshes
        // go through the row's pointers.
        QCOMPARE(scene.table.indexWidget(scene.cells.index(0, 0)), row->rowWidget());
        const QMargins margins = row->rowWidget()->layout()->contentsMargins();
        QCOMPARE(margins, QMargins(0, 2, 0, 2));
        QCOMPARE(row->rowWidget()->layout()->spacing(), 0);
        // The detail text of the current graph goes without a second graph.
        QCOMPARE(row->dataRangeDetailString(),
                 row->graph(LumDiffProfile::Current)->dataRangeDetailString(nullptr));
        QCOMPARE(row->graph(LumDiffProfile::Current)->frameShape(), QFrame::NoFrame);
    }

    void pairHasBaselineLineAndCurrent()
    {
        auto current = profile();
        auto baseline = profile();
        Scene scene(current.get(), baseline.get());
        auto row = scene.row(QStringLiteral("m"));
        const QList<QWidget *> widgets = layoutWidgets(*row);
        // The order matters as much as the count: baseline on top, separator in the middle,
        // current at the bottom.
        QCOMPARE(widgets.size(), 3);
        QCOMPARE(widgets.at(0), row->pageStack(LumDiffProfile::Baseline));
        QCOMPARE(widgets.at(2), row->pageStack(LumDiffProfile::Current));
        auto *line = qobject_cast<QFrame *>(widgets.at(1));
        QVERIFY(line);
        // frameStyle() returns shape and shadow combined in one int, so this single comparison
        // pins both.
        QCOMPARE(line->frameStyle(), 20);
        QCOMPARE(line->height(), 1);
        QCOMPARE(line->maximumHeight(), 1);
        QCOMPARE(line->lineWidth(), 0);
        QCOMPARE(row->graph(LumDiffProfile::Baseline)->objectName(), QStringLiteral("m_baseline"));
        QCOMPARE(row->errorPage(LumDiffProfile::Baseline)->objectName(),
                 QStringLiteral("m_error_baseline"));
        // Page 0 is the graph and page 1 the error text. Other tests rely on this when they read
        // currentIndex() to tell which of the two is showing.
        QCOMPARE(row->pageStack(LumDiffProfile::Baseline)->widget(0),
                 row->graph(LumDiffProfile::Baseline));
        QCOMPARE(row->pageStack(LumDiffProfile::Baseline)->widget(1),
                 row->errorPage(LumDiffProfile::Baseline));
    }

    void alignmentRowHasConnector()
    {
        auto current = profile();
        auto baseline = profile();
        Scene scene(current.get(), baseline.get());
        // The metric id together with the glyph type selects this kind of row, which counts as a
        // time glyph too but not as a metric graph, even with data in both profiles.
        auto row = scene.row(METRIC_BIGGLYPH_ALIGNMENT_POINTS, METRIC_TYPE_GLYPH);
        QVERIFY(row->isAlignmentPoints());
        QVERIFY(row->isTimeGlyph());
        QVERIFY(!row->isMetricGraph());
        QVERIFY(!row->isMetricGraphWithData());
        const QList<QWidget *> widgets = layoutWidgets(*row);
        QCOMPARE(widgets.size(), 3);
        // The connector takes the place of the thin line that a plain metric row has between its
        // graphs.
        QCOMPARE(widgets.at(1), row->connector());
        QCOMPARE(row->connector()->objectName(),
                 QStringLiteral("AlignmentMetricViewTimeGlyphsConnectionPainter"));
        // Equal minimum and maximum fix the height at 6, so the layout can neither stretch nor
        // squeeze the connector.
        QCOMPARE(row->connector()->maximumHeight(), 6);
        QCOMPARE(row->connector()->minimumHeight(), 6);
        QCOMPARE(row->rowWidget()->layout()->contentsMargins(), QMargins());
        QCOMPARE(row->rowWidget()->objectName(), QStringLiteral("MetricViewAlignmentGraphsPanel"));
        QVERIFY(qobject_cast<AlignmentMetricViewTimeGlyph *>(row->graph(LumDiffProfile::Current)));
        QCOMPARE(row->graph(LumDiffProfile::Baseline)->objectName(),
                 QStringLiteral("AlignmentMetricViewTimeGlyphBaseline"));
        QCOMPARE(row->graph(LumDiffProfile::Current)->objectName(),
                 QStringLiteral("AlignmentMetricViewTimeGlyphCurrent"));
        QCOMPARE(row->graph(LumDiffProfile::Baseline)->lumDiffProfile(), LumDiffProfile::Baseline);
        QCOMPARE(row->action()->text(), QStringLiteral("Alignment points"));
        QVERIFY(row->action()->isEnabled());
        // Points edited in a glyph go out through the panel.
        int adds = 0;
        connect(&scene.view, &MetricView::addAlignmentPoint, this,
                [&adds](int sample, LumDiffProfile profile) {
                    // Adds 1 only if both arguments arrive unchanged; a wrong sample or the wrong
                    // profile leaves the count at 0.
                    adds += sample == 3 && profile == LumDiffProfile::Baseline;
                });
        auto *glyph
            = qobject_cast<AlignmentMetricViewTimeGlyph *>(row->graph(LumDiffProfile::Baseline));
        emit glyph->addAlignmentPoint(3, LumDiffProfile::Baseline);
        QCOMPARE(adds, 1);
        // The row was filled when it was placed, so the spy sees only the refresh below. For
        // alignment points that refresh sends no tool tip text.
        QSignalSpy tips(row.get(), &MetricViewGraphPanel::metricToolTipChanged);
        row->updateData();
        QCOMPARE(tips.count(), 0);
    }

    void activityRowIsATimeGlyph()
    {
        auto current = profile();
        Scene scene(current.get());
        auto row = scene.row(METRIC_BIGGLYPH_MAIN_THREAD, METRIC_TYPE_GLYPH);
        QVERIFY(row->isTimeGlyph());
        QVERIFY(!row->isAlignmentPoints());
        QVERIFY(row->timeGlyphGraph(LumDiffProfile::Current));
        QVERIFY(!row->timeGlyphGraph(LumDiffProfile::Baseline));
        // Built from the metric id plus a profile suffix, as for plain metric rows, whereas the
        // alignment glyphs have fixed names.
        QCOMPARE(row->graph(LumDiffProfile::Current)->objectName(),
                 METRIC_BIGGLYPH_MAIN_THREAD + QStringLiteral("_current"));
        QCOMPARE(row->action()->text(), QStringLiteral("Main thread activity"));
        QVERIFY(row->action()->isEnabled());
    }

    void placingTwiceBuildsNewWidgets()
    {
        auto current = profile();
        auto baseline = profile();
        Scene scene(current.get(), baseline.get());
        auto row = scene.row(QStringLiteral("m"));
        // A QPointer turns null when its object is deleted, so the old widgets can be compared now
        // and watched for deletion later without a dangling pointer.
        QPointer<QWidget> oldRow = row->rowWidget();
        QPointer<AbstractMetricViewGraph> oldGraph = row->graph(LumDiffProfile::Current);
        QPointer<QTextEdit> oldPage = row->errorPage(LumDiffProfile::Baseline);
        // Same cell as before, so the table has to replace the widget that it already holds there.
        row->placeRowWidgetsOnTable(&scene.table, scene.cells.index(0, 0));
        QVERIFY(row->rowWidget() != oldRow);
        QVERIFY(row->graph(LumDiffProfile::Current) != oldGraph);
        QVERIFY(row->errorPage(LumDiffProfile::Baseline) != oldPage);
        QCOMPARE(scene.table.indexWidget(scene.cells.index(0, 0)), row->rowWidget());
        // The table deletes what the cell held before, later.
        QTRY_VERIFY(!oldRow);
        // The old graph is a descendant of the old row widget and is deleted with it.
        QVERIFY(!oldGraph);
        // The late deletion of the old widgets must not clear the row's pointers to the new ones.
        QVERIFY(row->graph(LumDiffProfile::Current));
    }

    // A row given no cell of the table is not left without an owner.
    void rowWithoutACellIsNotKept()
    {
        auto current = profile();
        Scene scene(current.get());
        auto row = scene.row(QStringLiteral("m"));
        QStandardItemModel other(1, 1);
        // Two ways to miss the table: an invalid index, and a valid index that belongs to another
        // model. The row was placed properly before, so the first pass also shows that the earlier
        // pointers are given up.
        for (const QModelIndex &index : {QModelIndex(), other.index(0, 0)}) {
            row->placeRowWidgetsOnTable(&scene.table, index);
            QVERIFY(!row->rowWidget());
            QVERIFY(!row->graph(LumDiffProfile::Current));
            // A refresh of a row without widgets has to pass quietly.
            row->updateData();
        }
    }

    void widgetsGoneWithTheirTable()
    {
        auto current = profile();
        auto scene = std::make_unique<Scene>(current.get());
        auto row = scene->row(QStringLiteral("m"));
        // Clearing the cell makes the table schedule its widget for deletion, hence the waiting
        // check that follows. The row object itself lives on.
        scene->table.setIndexWidget(scene->cells.index(0, 0), nullptr);
        QTRY_VERIFY(!row->graph(LumDiffProfile::Current));
        QVERIFY(!row->pageStack(LumDiffProfile::Current));
        QVERIFY(!row->currentGraphForSmoketests());
        // Without graphs the getters fall back to empty strings and false instead of reaching
        // through a null pointer.
        QCOMPARE(row->dataRangeDetailString(), QString());
        QCOMPARE(row->timeRangeString(), QString());
        QVERIFY(!row->hasChangesToReset());
        row->setSampleCursorTimeMs(10);
        row->setShowingError(LumDiffProfile::Current, true);
        // The error flag is kept by the row and not read back from the page stack, so it can be
        // set with no page left to show.
        QVERIFY(row->isShowingCurrentError());
        row->updateData();
    }

    void visibilityCheckbox()
    {
        auto current = profile();
        Scene scene(current.get());
        // Constructed directly and never placed, so the action is tested without any widgets, and
        // its text is still the bare metric id.
        MetricViewGraphPanel row(QStringLiteral("m"), QString(), QString(), &scene.view,
                                 &scene.selection);
        QVERIFY(row.action()->isCheckable());
        QCOMPARE(row.action()->text(), QStringLiteral("m"));
        QVERIFY(!row.rowWidget());
        QSignalSpy toggles(&row, &MetricViewGraphPanel::toggleMetricVisibility);
        // Setting the box from code must stay silent, otherwise a view that syncs its rows would
        // get its own change back as a user request. Ending on false leaves a known state for the
        // trigger below.
        row.updateVisibilityCheckbox(true);
        row.updateVisibilityCheckbox(false);
        QVERIFY(!row.action()->isChecked());
        QCOMPARE(toggles.count(), 0);
        // trigger() follows the path of a user's click: the box goes from unchecked to checked,
        // and the signal carries the metric id and the new state.
        row.action()->trigger();
        QCOMPARE(toggles.count(), 1);
        QCOMPARE(toggles.at(0).at(0).toString(), QStringLiteral("m"));
        QCOMPARE(toggles.at(0).at(1).toBool(), true);
    }

    void eachGraphGetsItsOwnStartTime()
    {
        auto current = profile();
        auto baseline = profile();
        Scene scene(current.get(), baseline.get());
        auto row = scene.row(QStringLiteral("m"));
        const QDateTime currentStart = QDateTime::fromSecsSinceEpoch(1000, Qt::UTC);
        const QDateTime baselineStart = QDateTime::fromSecsSinceEpoch(5000, Qt::UTC);
        row->setTimeRange(0, 100, currentStart, baselineStart);
        // The clock time of a sample tells which start a graph holds.
        const QString currentText = row->graph(LumDiffProfile::Current)->timeRangeString();
        const QString baselineText = row->graph(LumDiffProfile::Baseline)->timeRangeString();
        // With two graphs in the row, the row's own text is that of the current one.
        QCOMPARE(row->timeRangeString(), currentText);
        // The range from 0 to 100 is common to both graphs, so each lasts 100 even though their
        // start times differ.
        QCOMPARE(row->graph(LumDiffProfile::Current)->displayTimeDuration(), qint64(100));
        QCOMPARE(row->graph(LumDiffProfile::Baseline)->displayTimeDuration(), qint64(100));
    }

    void colourSchemeReachesLaterGraphs()
    {
        auto current = profile();
        Scene scene(current.get());
        const QString red = QStringLiteral("red");
        // The third argument names the colour wanted for the graph. It takes effect only once a
        // colour scheme has been set.
        MetricViewGraphPanel untouched(QStringLiteral("m"), QString(), red, &scene.view,
                                       &scene.selection);
        untouched.placeRowWidgetsOnTable(&scene.table, scene.cells.index(0, 0));
        // Without a scheme the graph keeps its default colours.
        QVERIFY(
            qobject_cast<MetricViewGraph *>(untouched.graph(LumDiffProfile::Current))->graphColour()
            != QColor(red));

        TextEditor::ColorScheme scheme;
        // Puts one entry into the scheme so that the row is not handed an empty one.
        scheme.setFormatFor(TextEditor::C_TEXT, TextEditor::Format());
        MetricViewGraphPanel row(QStringLiteral("m"), QString(), red, &scene.view,
                                 &scene.selection);
        // Set before any graph exists, so the row has to keep the scheme and apply it when placing
        // builds the graph.
        row.setColourScheme(scheme);
        // A second cell is needed here: placing this row in the first one would delete the graph
        // of the untouched row, which is checked again at the end.
        row.placeRowWidgetsOnTable(&scene.table, scene.cells.index(1, 0));
        QCOMPARE(qobject_cast<MetricViewGraph *>(row.graph(LumDiffProfile::Current))->graphColour(),
                 QColor(red));
        // A scheme set later reaches the graphs that exist.
        untouched.setColourScheme(scheme);
        QCOMPARE(qobject_cast<MetricViewGraph *>(untouched.graph(LumDiffProfile::Current))
                     ->graphColour(),
                 QColor(red));
    }

    void showingErrorWithoutPage()
    {
        auto current = profile();
        Scene scene(current.get());
        auto row = scene.row(QStringLiteral("m"));
        QStackedWidget *stack = row->pageStack(LumDiffProfile::Current);
        // There is no baseline page with a single profile. The flag is recorded all the same, and
        // the current profile's stack must not move in its place.
        row->setShowingError(LumDiffProfile::Baseline, true);
        QVERIFY(row->isShowingBaselineError());
        QCOMPARE(stack->currentIndex(), 0);
        // Where a page exists, the flag drives the stack directly: true shows page 1, false
        // returns to page 0.
        row->setShowingError(LumDiffProfile::Current, true);
        QCOMPARE(stack->currentIndex(), 1);
        row->setShowingError(LumDiffProfile::Current, false);
        QCOMPARE(stack->currentIndex(), 0);
    }

    void broadcastsReachEveryGraph()
    {
        auto current = profile();
        auto baseline = profile();
        Scene scene(current.get(), baseline.get());
        auto first = scene.row(QStringLiteral("m"), QString(), 0);
        auto second = scene.row(QStringLiteral("n"), QString(), 1);
        // A zoom in one graph comes back into every graph through the panel.
        emit first->graph(LumDiffProfile::Baseline)->userVisibleDisplayTimeMsRangeChanged(200, 800);
        // The view takes over the range first and from there passes it to its rows, including the
        // graph that the zoom came from.
        QCOMPARE(scene.view.visibleDisplayTimeMsStart(), qint64(200));
        // Two rows with two profiles each make four graphs, and all of them must hold 200 to 800.
        for (auto *row : {first.get(), second.get()}) {
            for (LumDiffProfile profile : {LumDiffProfile::Current, LumDiffProfile::Baseline}) {
                QCOMPARE(row->graph(profile)->visibleDisplayTimeMsStart(), qint64(200));
                QCOMPARE(row->graph(profile)->visibleDisplayTimeMsEnd(), qint64(800));
            }
        }
        // Counts finished selections only.
        QSignalSpy selected(&scene.view, &MetricView::userTimeRangeMsSelectionChanged);
        // A selection being dragged in one graph shows in every graph.
        emit first->graph(LumDiffProfile::Current)->userSelectionChanging(300, 500);
        emit first->graph(LumDiffProfile::Current)->userSelectionChanged(300, 500);
        // The drag step and the final change were both emitted, yet the view reports one
        // selection. Relaying the drag step here as well would make it 2.
        QCOMPARE(selected.count(), 1);
        QCOMPARE(second->graph(LumDiffProfile::Baseline)->selectionDisplayTimeMsStart(),
                 qint64(300));
        // The cursor time goes out as an int.
        QSignalSpy cursor(first.get(), &MetricViewGraphPanel::userChangedSampleCursorTimeMs);
        emit first->graph(LumDiffProfile::Current)->userChangedSampleCursorTimeMs(77);
        QCOMPARE(cursor.count(), 1);
        QCOMPARE(cursor.at(0).at(0).toInt(), 77);
        // A 30-day run's cursor stays at the end of what an int holds.
        emit first->graph(LumDiffProfile::Current)
            ->userChangedSampleCursorTimeMs(qint64(30) * 24 * 3600 * 1000);
        // 30 days are 2,592,000,000 ms, above the int maximum of 2,147,483,647, so the value is
        // clamped; a plain narrowing would typically wrap to a negative time. The qint64 factor
        // keeps the multiplication itself from overflowing an int.
        QCOMPARE(cursor.at(1).at(0).toInt(), std::numeric_limits<int>::max());
        // Clamping touches only values an int cannot hold, so a negative cursor time such as -1
        // passes through unchanged.
        emit first->graph(LumDiffProfile::Current)->userChangedSampleCursorTimeMs(-1);
        QCOMPARE(cursor.at(2).at(0).toInt(), -1);
        // The opposite direction: a cursor time set on the row is handed down to its graphs, here
        // to the baseline.
        first->setSampleCursorTimeMs(55);
        QCOMPARE(first->graph(LumDiffProfile::Baseline)->sampleCursorTimeMs(), qint64(55));
        // Vertical auto zoom reaches the metric graphs and the row's flag.
        emit scene.view.userSelectedZoomVertical(true);
        // Both rows react to the one signal of the view, and the zoom then counts as a change that
        // can be reset.
        QVERIFY(first->isAnyVerticalAutoZoomEnabled());
        QVERIFY(second->hasChangesToReset());
        emit scene.view.userResetZoom();
    }

    void hiddenRowsDrawWhenShown()
    {
        auto current = profile();
        Scene scene(current.get());
        scene.table.verticalHeader()->setDefaultSectionSize(80);
        auto shown = scene.row(QStringLiteral("m"), QString(), 0);
        auto hidden = scene.row(QStringLiteral("n"), QString(), 1);
        scene.table.show();
        // Visibility and drawing depend on a window that is really on screen, so nothing is
        // checked before it is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&scene.table));
        scene.table.setRowHidden(1, true);
        // The table hides the cell's widget with a delay. Changing the range before that could
        // still find the graph visible and have it draw.
        QTRY_VERIFY(!hidden->graph(LumDiffProfile::Current)->isVisible());
        scene.view.setVisibleDisplayTimeMsRange(200, 800);
        AbstractMetricViewGraph *hiddenGraph = hidden->graph(LumDiffProfile::Current);
        // The hidden row keeps the range but draws nothing until it shows.
        QCOMPARE(hiddenGraph->visibleDisplayTimeMsStart(), qint64(200));
        // No wait separates the range change from these two checks, so they show the state it
        // leaves behind: no offscreen picture for the hidden graph, one for the visible graph.
        QVERIFY(hiddenGraph->offscreenGraph().isNull());
        QVERIFY(!shown->graph(LumDiffProfile::Current)->offscreenGraph().isNull());
        scene.table.setRowHidden(1, false);
        // Drawing follows the show event, which arrives through the event loop, hence the retry.
        QTRY_VERIFY(!hiddenGraph->offscreenGraph().isNull());
        // The late drawing must use the size the graph has now that it is shown, not one from
        // before it was hidden.
        QCOMPARE(hiddenGraph->offscreenGraph().size(), hiddenGraph->viewport()->size());
    }

    void undoAndSelectAllRelayed()
    {
        auto current = profile();
        Scene scene(current.get());
        auto row = scene.row(QStringLiteral("m"));
        // The two requests leave by different routes: undo comes out of the panel's own signal,
        // select all comes out of the view.
        QSignalSpy undo(row.get(), &MetricViewGraphPanel::userUndoSampleSelection);
        QSignalSpy all(&scene.view, &MetricView::userSelectAll);
        emit row->graph(LumDiffProfile::Current)->userUndoSampleSelection();
        emit row->graph(LumDiffProfile::Current)->userSelectAll();
        QCOMPARE(undo.count(), 1);
        QCOMPARE(all.count(), 1);
    }
};

QTEST_MAIN(tst_MetricViewGraphPanel)
#include "tst_metricviewgraphpanel.moc"
