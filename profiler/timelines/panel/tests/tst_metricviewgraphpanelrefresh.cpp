/*
 * Checks what a row makes of its profiles on each refresh: from samples, errors and warnings it
 * chooses graph or error page, the brief and detailed texts, the label and state of its menu
 * action, and the mean and tool tip it announces. Placing a row runs the first refresh, and
 * updateData() runs further ones. Errors are therefore added to a profile before the row is made,
 * and tests that count signals construct the row themselves so that their spies are attached
 * before it is placed.
 */
#include "graphpanelfixture.h"

#include "profiler/glyphs/regionscategorisationpolicy.h"
#include "profiler/profile/metricmodel.h"
#include "profiler/timelines/graphs/metricviewgraph.h"
#include "profiler/timelines/graphs/metricviewtablemodel.h"

#include <QSignalSpy>
#include <QStackedWidget>
#include <QTextEdit>
#include <QtTest>

using namespace GraphPanelFixture;

namespace {

// Detail text for a metric that has neither samples nor errors to report. It comes without a brief
// text, so the action's label gets no suffix in brackets.
const QString Unavailable = QStringLiteral("Metric unavailable in this profile");

// A failing row is marked in the menu by an italic font together with an icon. Tests use this to
// tell a real error from a row that merely has nothing to draw.
bool isMarked(MetricViewGraphPanel &row)
{
    return row.action()->font().italic() && !row.action()->icon().isNull();
}

} // namespace

class tst_MetricViewGraphPanelRefresh : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests. Q_INIT_RESOURCE registers resources that come from a static
    // library, which the linker could otherwise drop.
    void initTestCase() { Q_INIT_RESOURCE(resources); }

    void sampledMetricOverOneProfile()
    {
        auto current = profile();
        Scene scene(current.get());
        MetricViewGraphPanel row(QStringLiteral("m"), QString(), QString(), &scene.view,
                                 &scene.selection);
        QSignalSpy means(&row, &MetricViewGraphPanel::metricMeanChanged);
        QSignalSpy tips(&row, &MetricViewGraphPanel::metricToolTipChanged);
        row.placeRowWidgetsOnTable(&scene.table, scene.cells.index(0, 0));
        QCOMPARE(row.pageStack(LumDiffProfile::Current)->currentIndex(), 0);
        QCOMPARE(row.detailError(LumDiffProfile::Current), QString());
        QVERIFY(!row.isShowingCurrentError());
        QCOMPARE(row.action()->text(), QStringLiteral("m"));
        QVERIFY(row.action()->isEnabled());
        QVERIFY(!isMarked(row));
        QVERIFY(row.isMetricGraphWithData());
        // Pointers are compared, so the row has to use the selection's own model, and the graph
        // below has to use that same one.
        QCOMPARE(row.metricModel(LumDiffProfile::Current),
                 scene.selection.metricModel(LumDiffProfile::Current, QStringLiteral("m")));
        QCOMPARE(row.graph(LumDiffProfile::Current)->model(),
                 row.metricModel(LumDiffProfile::Current));
        // One placement gives one announcement, with the metric id, the current mean and the
        // baseline mean in that order.
        QCOMPARE(means.count(), 1);
        QCOMPARE(means.at(0).at(0).toString(), QStringLiteral("m"));
        QVERIFY(!means.at(0).at(1).toString().isEmpty());
        // With no baseline profile its mean is an empty string, not a zero.
        QCOMPARE(means.at(0).at(2).toString(), QString());
        auto *graph = qobject_cast<MetricViewGraph *>(row.graph(LumDiffProfile::Current));
        // The text is the graph's mean over the selected range, formatted by the metric's own
        // model, so units and digits match the metric.
        QCOMPARE(means.at(0).at(1).toString(),
                 row.metricModel(LumDiffProfile::Current)
                     ->displayMetricLegendValue(graph->selectionMean(), 6));
        QCOMPARE(tips.count(), 1);
        // The null argument stands for the absent second graph, as there is only one profile.
        QCOMPARE(tips.at(0).at(1).toString(), graph->tooltip(nullptr));
    }

    void metricWithoutSamplesOrErrors()
    {
        auto current = profile();
        Scene scene(current.get());
        auto row = scene.row(QStringLiteral("empty"));
        QCOMPARE(row->pageStack(LumDiffProfile::Current)->currentIndex(), 1);
        QCOMPARE(row->errorPage(LumDiffProfile::Current)->toPlainText(), Unavailable);
        QCOMPARE(row->detailError(LumDiffProfile::Current), Unavailable);
        // The missing samples are explained on the page only. The brief text stays empty, so the
        // label below is just the metric's display name.
        QCOMPARE(row->briefError(LumDiffProfile::Current), QString());
        QCOMPARE(row->action()->text(), QStringLiteral("Empty metric"));
        // The action stays usable although the row is marked, unlike the case of a metric that has
        // only plain warnings.
        QVERIFY(row->action()->isEnabled());
        QVERIFY(row->isShowingCurrentError());
        QVERIFY(row->shouldShowAsErroringInMenu());
        QVERIFY(isMarked(*row));
        QVERIFY(!row->isMetricGraphWithData());
    }

    void samplesInTheBaselineOnly()
    {
        auto current = profile();
        ProfileGenerator::Options options = run();
        // Gives the baseline samples for the metric that the current profile lacks, so the two
        // sides of the row differ.
        options.sampleMetrics << QStringLiteral("empty");
        options.catalogue = nullptr;
        auto baseline = ProfileGenerator::profile(options);
        Scene scene(current.get(), baseline.get());
        auto row = scene.row(QStringLiteral("empty"));
        QCOMPARE(row->detailError(LumDiffProfile::Current), Unavailable);
        QCOMPARE(row->detailError(LumDiffProfile::Baseline), QString());
        QCOMPARE(row->pageStack(LumDiffProfile::Baseline)->currentIndex(), 0);
        // Samples on either side are enough for the row to count as having data.
        QVERIFY(row->isMetricGraphWithData());
        QVERIFY(row->action()->isEnabled());
        // One side still shows its graph, so the row is not marked.
        QVERIFY(!row->shouldShowAsErroringInMenu());
        QVERIFY(!isMarked(*row));
    }

    void unknownMetric()
    {
        // An id neither profile defines: no model, the row says so and
        // nothing fails.
        auto current = profile();
        Scene scene(current.get());
        auto row = scene.row(QStringLiteral("nowhere"));
        QVERIFY(!row->metricModel(LumDiffProfile::Current));
        QCOMPARE(row->detailError(LumDiffProfile::Current), Unavailable);
        // The first refresh replaces the initial label, which was the id, with a display name, and
        // an undefined metric has none.
        QCOMPARE(row->action()->text(), QString());
        QVERIFY(row->action()->isEnabled());
    }

    void briefErrorIsShortened_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("brief");
        const QString fifty(50, QLatin1Char('a'));
        // The limit of 50 includes the dots: 51 characters become the first 47 plus three dots,
        // again 50 in all.
        QTest::newRow("51") << fifty + "b" << QString(47, QLatin1Char('a')) + "...";
        // Exactly 50 characters still fit and are left alone.
        QTest::newRow("50") << fifty << fifty;
        // The text is cut at the first line break before its length is measured, so the 100
        // characters after it do not matter and no dots appear.
        QTest::newRow("first line") << "short\n" + fifty + fifty << "short";
        // An empty first line gives an empty brief text; the search does not move on to the second
        // line.
        QTest::newRow("empty first line") << "\nsecond"
                                          << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void briefErrorIsShortened()
    {
        QFETCH(QString, message);
        QFETCH(QString, brief);
        auto current = profile();
        addErrors(*current, {error("m", 5, message, "0-3", MetricError::Error)});
        Scene scene(current.get());
        auto row = scene.row(QStringLiteral("m"));
        QCOMPARE(row->briefError(LumDiffProfile::Current), brief);
        // Whether an error shows depends on the error being there, not on its text, so an empty
        // message counts too.
        QVERIFY(row->isShowingCurrentError());
        // The brackets are left out when there is nothing to put in them, so no label reads "m
        // ()".
        QCOMPARE(row->action()->text(),
                 brief.isEmpty() ? QStringLiteral("m") : QStringLiteral("m (%1)").arg(brief));
        // Only the brief text is shortened. The detail keeps the whole message, line breaks
        // included.
        QVERIFY(row->detailError(LumDiffProfile::Current).endsWith(": " + message));
    }

    void errorLine()
    {
        auto current = profile();
        addErrors(*current, {error("m", 1, "msg", "0-3", MetricError::Error)});
        Scene scene(current.get());
        auto row = scene.row(QStringLiteral("m"));
        // The count is worked out from the rank range: 0-3 covers ranks 0, 1, 2 and 3, so 4
        // processes.
        QCOMPARE(row->detailError(LumDiffProfile::Current),
                 QStringLiteral("4 processes, ranks 0-3: msg"));
        QCOMPARE(row->errorPage(LumDiffProfile::Current)->toPlainText(),
                 row->detailError(LumDiffProfile::Current));
        // The metric has samples, yet the error takes precedence and its page hides the graph.
        QCOMPARE(row->pageStack(LumDiffProfile::Current)->currentIndex(), 1);
        QVERIFY(isMarked(*row));
    }

    void errorsInTypeThenIdOrder()
    {
        auto current = profile();
        // Added in an order that matches neither sort key, so that keeping the order of insertion
        // would fail.
        addErrors(*current,
                  {error("m", 9, "second", "1", MetricError::Error),
                   error("m", 2, "third", "2", MetricError::Error),
                   error("m", 7, "first", "0", MetricError::SuiteError)});
        Scene scene(current.get());
        auto row = scene.row(QStringLiteral("m"));
        const QStringList lines = row->detailError(LumDiffProfile::Current).split('\n');
        QCOMPARE(lines.size(), 3);
        // Type decides first: the suite error leads although its id 7 is higher than 2. Among the
        // plain errors the lower id comes first, so 2 goes before 9.
        QVERIFY(lines.at(0).endsWith(": first"));
        QVERIFY(lines.at(1).endsWith(": third"));
        QVERIFY(lines.at(2).endsWith(": second"));
        // A single rank takes the singular form.
        QVERIFY(lines.at(0).startsWith("1 process, "));
        // The brief text comes from the first error after sorting, not from the first one added.
        QCOMPARE(row->briefError(LumDiffProfile::Current), QStringLiteral("first"));
    }

    void briefErrorStaysForTheRowsLife()
    {
        auto current = profile();
        addErrors(*current, {error("m", 1, "old", "0-3", MetricError::Error)});
        Scene scene(current.get());
        auto row = scene.row(QStringLiteral("m"));
        // By type this error would sort ahead of the old one, so a brief text worked out afresh
        // would read "new".
        addErrors(*current, {error("m", 0, "new", "0-3", MetricError::SuiteError)});
        row->updateData();
        QCOMPARE(row->briefError(LumDiffProfile::Current), QStringLiteral("old"));
        // The detail is rebuilt by each refresh and now has two lines, hence one line break, while
        // the brief text keeps its first value.
        QCOMPARE(row->detailError(LumDiffProfile::Current).count('\n'), 1);
    }

    void warningsWithoutSamples()
    {
        // Plain warnings are never shown, not even for a metric without
        // samples: the graph stays and the action stays disabled.
        auto current = profile();
        addErrors(*current, {error("empty", 1, "plain", "0-3", MetricError::Warning)});
        Scene scene(current.get());
        auto row = scene.row(QStringLiteral("empty"));
        // The warning also holds back the text about an unavailable metric, which the same metric
        // shows when it has no warnings at all.
        QCOMPARE(row->detailError(LumDiffProfile::Current), QString());
        QCOMPARE(row->pageStack(LumDiffProfile::Current)->currentIndex(), 0);
        QVERIFY(!row->isShowingCurrentError());
        QVERIFY(!row->action()->isEnabled());
        QVERIFY(!isMarked(*row));
    }

    void suiteWarningCoverage_data()
    {
        QTest::addColumn<int>("errorId");
        QTest::addColumn<QString>("ranks");
        QTest::addColumn<bool>("shown");
        // A suite warning shows only with this id and only if its ranks take in every process. 0-3
        // covers all four, while 0-2 leaves one out.
        QTest::newRow("every process") << -2999 << "0-3" << true;
        QTest::newRow("some processes") << -2999 << "0-2" << false;
        QTest::newRow("other id") << -2998 << "0-3" << false;
    }

    void suiteWarningCoverage()
    {
        QFETCH(int, errorId);
        QFETCH(QString, ranks);
        QFETCH(bool, shown);
        auto current = profile();
        // The plain warning covers every process too, so it would surface here if coverage alone
        // were enough.
        addErrors(*current,
                  {error("m", errorId, "suite", ranks, MetricError::SuiteWarning),
                   error("m", 3, "plain", "0-3", MetricError::Warning)});
        Scene scene(current.get());
        auto row = scene.row(QStringLiteral("m"));
        QCOMPARE(row->isShowingCurrentError(), shown);
        // When the suite warning shows, it alone supplies the brief text.
        QCOMPARE(row->briefError(LumDiffProfile::Current),
                 shown ? QStringLiteral("suite") : QString());
        QCOMPARE(row->detailError(LumDiffProfile::Current).isEmpty(), !shown);
    }

    void hugeErrors()
    {
        auto current = profile();
        QStringList lines;
        // Ten thousand lines in one message check that a very long text is kept whole in the
        // detail and still reduced to its first line in the brief text.
        for (int i = 0; i < 10000; ++i)
            lines << QStringLiteral("line %1").arg(i);
        addErrors(*current,
                  {error("m", 1, lines.join('\n'), "0-99999", MetricError::Error),
                   error("m", 2, QString(), "", MetricError::Error)});
        Scene scene(current.get());
        auto row = scene.row(QStringLiteral("m"));
        QCOMPARE(row->briefError(LumDiffProfile::Current), QStringLiteral("line 0"));
        // 0-99999 includes both ends, which makes 100000 processes.
        QVERIFY(row->detailError(LumDiffProfile::Current).startsWith("100000 processes, "));
        // The error with id 2 sorts last and so ends the detail. With no ranks its count is 0,
        // which takes the singular, and its empty message leaves nothing after the colon.
        QVERIFY(row->detailError(LumDiffProfile::Current).endsWith("0 process, ranks : "));
    }

    void meansOfAPair_data()
    {
        QTest::addColumn<qint64>("currentOffset");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("equal") << qint64(0) << "";
        // A positive difference gets an explicit plus sign. A negative one already carries its
        // minus in the formatted number, so the next row expects only the opening bracket.
        QTest::newRow("larger") << qint64(1000) << " (+";
        QTest::newRow("smaller") << qint64(-5) << " (";
    }

    void meansOfAPair()
    {
        QFETCH(qint64, currentOffset);
        QFETCH(QString, suffix);
        // The offset applies to the current profile alone, so it sets the sign of current minus
        // baseline.
        auto current = profile(currentOffset);
        auto baseline = profile();
        Scene scene(current.get(), baseline.get());
        MetricViewGraphPanel row(QStringLiteral("m"), QString(), QString(), &scene.view,
                                 &scene.selection);
        QSignalSpy means(&row, &MetricViewGraphPanel::metricMeanChanged);
        row.placeRowWidgetsOnTable(&scene.table, scene.cells.index(0, 0));
        QCOMPARE(means.count(), 1);
        const QString currentText = means.at(0).at(1).toString();
        const QString baselineText = means.at(0).at(2).toString();
        QVERIFY(!baselineText.isEmpty());
        auto *currentGraph = qobject_cast<MetricViewGraph *>(row.graph(LumDiffProfile::Current));
        auto *baselineGraph = qobject_cast<MetricViewGraph *>(row.graph(LumDiffProfile::Baseline));
        const MetricModel *model = row.metricModel(LumDiffProfile::Current);
        const QString plain = model->displayMetricLegendValue(currentGraph->selectionMean(), 6);
        // Equal means get no bracket at all, not one holding a zero, and the comparison ends
        // there.
        if (suffix.isEmpty()) {
            QCOMPARE(currentText, plain);
            return;
        }
        // The difference is taken between the two means and only then formatted, in the same way
        // as the mean itself. Subtracting values already rounded for display could give another
        // text.
        const QString difference = model->displayMetricLegendValue(
            currentGraph->selectionMean() - baselineGraph->selectionMean(), 6);
        QCOMPARE(currentText, plain + suffix + difference + ")");
    }

    void regionsRowWithoutRegions()
    {
        auto current = profile();
        Scene scene(current.get());
        QVERIFY(scene.selection.currentRegionsPolicy());
        // Having no region enabled is the starting state that this test needs; with one enabled
        // the hint below would not be expected.
        QVERIFY(!scene.selection.currentRegionsPolicy()->isAnyRegionEnabled());
        auto row = scene.row(METRIC_BIGGLYPH_REGIONS, METRIC_TYPE_GLYPH);
        const QString text
            = QStringLiteral("Enable one or more regions under the Regions tab to view graph");
        QCOMPARE(row->errorPage(LumDiffProfile::Current)->toPlainText(), text);
        // The page for errors is reused to show a hint. Nothing has failed, so the row is neither
        // marked nor counted as erring, and its label stays plain.
        QCOMPARE(row->pageStack(LumDiffProfile::Current)->currentIndex(), 1);
        // The brief text is set for the baseline as well, even though the scene has only one
        // profile.
        QCOMPARE(row->briefError(LumDiffProfile::Baseline), QStringLiteral("no regions enabled"));
        QVERIFY(!row->shouldShowAsErroringInMenu());
        QVERIFY(!isMarked(*row));
        QCOMPARE(row->action()->text(), QStringLiteral("Selected regions"));
    }

    void gpuRowOfOneProfile_data()
    {
        QTest::addColumn<bool>("profilingOn");
        QTest::addColumn<bool>("kernels");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("text");
        // Profiling that is off is reported as such, before any question of kernels. Only with
        // profiling on does the lack of a kernel become the reason.
        QTest::newRow("off") << false << false << "GPU profiling disabled or unavailable"
                             << "Warp stall reasons (disabled)";
        QTest::newRow("no kernels") << true << false << "No GPU kernel was launched by this program"
                                    << "Warp stall reasons (GPU not used)";
        QTest::newRow("kernels") << true << true << ""
                                 << "Warp stall reasons";
    }

    void gpuRowOfOneProfile()
    {
        QFETCH(bool, profilingOn);
        QFETCH(bool, kernels);
        QFETCH(QString, detail);
        QFETCH(QString, text);
        auto current = gpuProfile(profilingOn, kernels);
        Scene scene(current.get());
        auto row = scene.row(METRIC_BIGGLYPH_GPU_KERNEL_ACTIVITY, METRIC_TYPE_GLYPH);
        QCOMPARE(row->detailError(LumDiffProfile::Current), detail);
        QCOMPARE(row->action()->text(), text);
        // The page follows from the detail text: empty shows the glyph, anything else shows the
        // page with that text.
        QCOMPARE(row->pageStack(LumDiffProfile::Current)->currentIndex(), detail.isEmpty() ? 0 : 1);
        // Unlike the hint for regions, either reason marks the row.
        QCOMPARE(isMarked(*row), !detail.isEmpty());
        if (!detail.isEmpty())
            QCOMPARE(row->errorPage(LumDiffProfile::Current)->toPlainText(), detail);
    }

    void gpuRowWithKernelsInTheBaselineOnly()
    {
        auto current = gpuProfile(true, false);
        auto baseline = gpuProfile(true, true);
        Scene scene(current.get(), baseline.get());
        auto row = scene.row(METRIC_BIGGLYPH_GPU_KERNEL_ACTIVITY, METRIC_TYPE_GLYPH);
        QCOMPARE(row->errorPage(LumDiffProfile::Current)->toPlainText(),
                 QStringLiteral("No GPU kernel was launched by this program"));
        // Each profile chooses its page for itself, so one row can show the message beside a
        // working glyph.
        QCOMPARE(row->pageStack(LumDiffProfile::Current)->currentIndex(), 1);
        QCOMPARE(row->pageStack(LumDiffProfile::Baseline)->currentIndex(), 0);
        // The label takes its bracket from the current profile even while the baseline has
        // something to show.
        QCOMPARE(row->action()->text(), QStringLiteral("Warp stall reasons (GPU not used)"));
        // The baseline shows its glyph, so the row does not count as erring.
        QVERIFY(!isMarked(*row));
    }

    void unknownActivityRowIsLogged()
    {
        auto current = profile();
        Scene scene(current.get());
        // Has to come before the row is made, since that is when the warning is logged. QtTest
        // also fails the test if the announced message never arrives.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("Unknown timeglyph graph in metric view: "
                                                "bigglyph_other"));
        auto row = scene.row(QStringLiteral("bigglyph_other"), METRIC_TYPE_GLYPH);
        // An unknown glyph id costs a warning in the log but does not disable the row's action.
        QVERIFY(row->action()->isEnabled());
    }

    void withoutSelectionNothingHappens()
    {
        auto current = profile();
        auto scene = std::make_unique<Scene>(current.get());
        MetricViewGraphPanel row(QStringLiteral("m"), QString(), QString(), &scene->view, nullptr);
        QSignalSpy tips(&row, &MetricViewGraphPanel::metricToolTipChanged);
        row.placeRowWidgetsOnTable(&scene->table, scene->cells.index(0, 0));
        // Placing builds the row, but without a selection its refresh stops early: no tool tip is
        // sent and the label remains the id.
        QCOMPARE(tips.count(), 0);
        QCOMPARE(row.action()->text(), QStringLiteral("m"));
        // The first selection arrives only now, and this refresh does the work that was skipped on
        // placing.
        row.updateData(&scene->selection);
        QCOMPARE(tips.count(), 1);
        // A selection destroyed under the row leaves it as it was.
        auto gone = std::make_unique<ProfilerDataSelection>();
        gone->setProfilerData(current.get());
        // Makes the second selection the one the row refers to, and brings the count of tool tips
        // to 2.
        row.updateData(gone.get());
        gone.reset();
        // Called without an argument, this falls back on the selection given last, which no longer
        // exists. The count staying at 2 shows that nothing was refreshed.
        row.updateData();
        QCOMPARE(tips.count(), 2);
    }

    void sameSelectionRefreshKeepsWidgets()
    {
        auto current = profile();
        Scene scene(current.get());
        auto row = scene.row(QStringLiteral("m"));
        QWidget *widget = row->rowWidget();
        // Passing the selection already in use updates the existing widgets. Only placing the row
        // again builds new ones, so pointers to the graphs stay valid across a refresh like this.
        row->updateData(&scene.selection);
        QCOMPARE(row->rowWidget(), widget);
        QCOMPARE(scene.table.indexWidget(scene.cells.index(0, 0)), widget);
    }
};

QTEST_MAIN(tst_MetricViewGraphPanelRefresh)
#include "tst_metricviewgraphpanelrefresh.moc"
