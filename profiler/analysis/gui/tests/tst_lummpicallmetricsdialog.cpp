/*
 * Exercises the MPI call statistics dialog through its accessors and the object names of its child
 * widgets. Many tests build it from sample(), pick a row with selectCall(), and then read labels,
 * the axis title and the visible histogram page. The table shows a sorted proxy, so calls are
 * looked up by name and not by a fixed row. The selected row decides what the call pane describes,
 * while two radio buttons decide whether its histogram covers message sizes or call times. The
 * last test repeats this on example profiles and compares the summed bins with the number of
 * calls.
 */
#include "platform/charts/chart.h"
#include "profiler/analysis/gui/lummpicallmetricsdialog.h"
#include "profiler/analysis/tests/mpifixture.h"
#include "exampleprofiles/examplecommmatrix.h"
#include "testing/examplerecordings.h"
#include "exampleprofiles/examplempicalls.h"

#include <QLabel>
#include <QRadioButton>
#include <QStackedLayout>
#include <QTableView>
#include <QtTest>

using MpiFixture::Call;

// The MPI call statistics window: the table it opens on, the pane of the
// selected call, its histogram and the user-guide link.
class TestLumMpiCallMetricsDialog : public QObject
{
    Q_OBJECT

private slots:
    void opensOnLargestTime();
    void collectiveShowsAllCalls();
    void waitWithoutTimeBins();
    void modeSurvivesNewCall();
    void histogramDrawsBarsAndLegend();
    void linkAsksForPage();
    void nameIsEscaped();
    void statisticsGroups();
    void statisticsGroupTitles_data();
    void statisticsGroupTitles();
    void deselectedShowsEmptyCall();
    void unsetAndSetAgain();
    void examplesHistogramTheirCalls_data();
    void examplesHistogramTheirCalls();
};

namespace {

// The values of a Call are calls, bytes sent, bytes received, seconds, message-size bins and
// call-time bins. Together the four calls cover the cases the pane must tell apart: both kinds of
// bins, time bins alone, and no bins at all. MPI_Recv has the largest time although MPI_Wait has
// more calls, so sorting by the wrong column would put another call on top.
MpiCallMetrics sample()
{
    // Both bin lists add up to the four calls: 3 + 1 by message size and 2 + 2 by time.
    Call send {4, 4096, 0, 0.1, {0, 3, 1, 0, 0}, {2, 2, 0}};
    Call recv {2, 0, 2048, 2.5, {0, 0, 0, 0, 2}, {0, 1, 1}};
    // One second is spent here but no bins are given, so a test can tell whether the pane goes by
    // the bins or by the total time.
    Call wait {8, 0, 0, 1.0, {}, {}};
    Call collective {1, 0, 0, 0.5, {}, {1, 0, 0}};
    return MpiFixture::sameOnRanks(3, {{QStringLiteral("MPI_Send"), send},
                                       {QStringLiteral("MPI_Recv"), recv},
                                       {QStringLiteral("MPI_Wait"), wait},
                                       {QStringLiteral("collective"), collective}});
}

// The search goes through the whole subtree of parent. The statistics groups reuse label names
// such as "meanValue", so pass the group itself to read the right one. The label must exist, as
// the result is dereferenced at once.
QString text(const QWidget *parent, const char *name)
{
    return parent->findChild<QLabel *>(QLatin1String(name))->text();
}

// Goes through the view's own model, so the row found is the one on screen whatever the sort
// order. The first row with a matching name wins. QFAIL marks the test as failed but returns from
// this helper alone, so the caller runs on with the previous selection.
void selectCall(LUMMpiCallMetricsDialog &dialog, const QString &name)
{
    QTableView *table = dialog.callTable();
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        if (table->model()->index(row, 0).data().toString() == name) {
            table->selectRow(row);
            return;
        }
    }
    QFAIL(qPrintable(name));
}

// Reads the title from the diagram itself, which works even while the page without data hides the
// chart.
QString axisTitle(LUMMpiCallMetricsDialog &dialog)
{
    auto *diagram = qobject_cast<Charts::BarDiagram *>(dialog.callWidget()->chart()->diagram());
    return diagram->axes().first()->titleText();
}

// Page 0 holds the message about missing data, page 1 the chart.
int shownPage(LUMMpiCallMetricsDialog &dialog)
{
    return dialog.callWidget()->findChild<QStackedLayout *>(QStringLiteral("histogramLayout"))->currentIndex();
}

} // namespace

void TestLumMpiCallMetricsDialog::opensOnLargestTime()
{
    LUMMpiCallMetricsDialog dialog(sample());
    QCOMPARE(dialog.objectName(), QStringLiteral("LUMMpiCallMetricsDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("MPI Call Statistics"));
    QTableView *table = dialog.callTable();
    QCOMPARE(table->objectName(), QStringLiteral("mpiCallTable"));
    QCOMPARE(table->model(), dialog.proxy());
    // Column 2 descending is the time order: 2.5 s for MPI_Recv, then 1.0, 0.5 and 0.1.
    QCOMPARE(table->horizontalHeader()->sortIndicatorSection(), 2);
    QCOMPARE(table->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(table->model()->index(0, 0).data().toString(), QStringLiteral("MPI_Recv"));
    // The first row must be selected without a click, since the pane checked next is filled from
    // the selection.
    QVERIFY(table->selectionModel()->isRowSelected(0, QModelIndex()));
    QCOMPARE(text(dialog.callWidget(), "callName"), QStringLiteral("<tt>MPI_Recv</tt>"));
    QCOMPARE(shownPage(dialog), 1);
    QVERIFY(dialog.findChild<QWidget *>(QStringLiteral("splitter")));
    QVERIFY(dialog.findChild<QWidget *>(QStringLiteral("tableWidget")));
    QVERIFY(dialog.findChild<QRadioButton *>(QStringLiteral("messageSizeButton"))->isChecked());
}

void TestLumMpiCallMetricsDialog::collectiveShowsAllCalls()
{
    LUMMpiCallMetricsDialog dialog(sample());
    selectCall(dialog, QStringLiteral("collective"));
    // The collective entry stands for a group of calls, so it gets a plain sentence where other
    // calls get their name in a fixed-width tag.
    QCOMPARE(text(dialog.callWidget(), "callName"), QStringLiteral("All collective calls"));
    QCOMPARE(shownPage(dialog), 0);
    QCOMPARE(text(dialog.callWidget(), "noDataLabel"),
             QStringLiteral("collective calls did not send or receive message data"));
}

void TestLumMpiCallMetricsDialog::waitWithoutTimeBins()
{
    LUMMpiCallMetricsDialog dialog(sample());
    selectCall(dialog, QStringLiteral("MPI_Wait"));
    QCOMPARE(text(dialog.callWidget(), "noDataLabel"),
             QStringLiteral("MPI_Wait did not send or receive message data"));
    QCOMPARE(axisTitle(dialog), QStringLiteral("Message size in each call"));
    // Checking one radio button unchecks the other, and the message must change for the call
    // already selected, without selecting it again.
    dialog.findChild<QRadioButton *>(QStringLiteral("timeButton"))->setChecked(true);
    // MPI_Wait has 1.0 s in total but no time bins, so this text depends on the bins.
    QCOMPARE(text(dialog.callWidget(), "noDataLabel"),
             QStringLiteral("No time in MPI_Wait calls were recorded"));
    // The title follows the mode on the page without data too.
    QCOMPARE(shownPage(dialog), 0);
    QCOMPARE(axisTitle(dialog), QStringLiteral("Time in each call"));
}

void TestLumMpiCallMetricsDialog::modeSurvivesNewCall()
{
    LUMMpiCallMetricsDialog dialog(sample());
    // The mode is changed while MPI_Recv is still selected. The later selection must refill the
    // histogram without falling back to message sizes.
    dialog.findChild<QRadioButton *>(QStringLiteral("timeButton"))->setChecked(true);
    selectCall(dialog, QStringLiteral("MPI_Send"));
    QCOMPARE(dialog.callWidget()->histogramModel()->mode(), LUMMpiCallHistogramModel::CallTime);
    // MPI_Send has three time bins and five size bins, so a row count of 3 also proves that the
    // time bins were loaded.
    QCOMPARE(dialog.callWidget()->histogramModel()->rowCount(), 3);
    QCOMPARE(axisTitle(dialog), QStringLiteral("Time in each call"));
    QCOMPARE(shownPage(dialog), 1);
}

void TestLumMpiCallMetricsDialog::histogramDrawsBarsAndLegend()
{
    LUMMpiCallMetricsDialog dialog(sample());
    dialog.show();
    // The pixel checks below need a real layout, and the chart may reach its final size some
    // events after the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    Charts::Chart *chart = dialog.callWidget()->chart();
    QTRY_VERIFY(chart->isVisible() && chart->height() > 100);
    Charts::Legend *legend = chart->legend();
    QCOMPARE(legend->position(), Charts::Legend::South);
    QCOMPARE(legend->text(0), QStringLiteral("Min across processes"));
    QCOMPARE(legend->text(2), QStringLiteral("Max across processes"));
    const QImage image = chart->grab().toImage();
    const QRectF area = chart->diagramArea();
    // Looks for one pixel of exactly this colour, ignoring alpha. One hit is enough, so blended
    // edges do not matter. The bounds are clamped because a rounded or empty rectangle may reach
    // outside the image, where pixel() must not be called.
    const auto found = [&image](const QRect &rect, QRgb colour) {
        for (int y = std::max(0, rect.top()); y <= std::min(image.height() - 1, rect.bottom()); ++y) {
            for (int x = std::max(0, rect.left()); x <= std::min(image.width() - 1, rect.right()); ++x) {
                if ((image.pixel(x, y) & 0xffffff) == (colour & 0xffffff))
                    return true;
            }
        }
        return false;
    };
    const QRect plot = area.toRect();
    // QRect::bottom() is the last row inside the rectangle. With a plot ending at row 249 in an
    // image 300 high, this strip starts at 250 and is 50 high. The legend lies there, as its
    // position is South.
    const QRect below(0, plot.bottom() + 1, image.width(), image.height() - plot.bottom() - 1);
    // The ranks are all equal, so minimum, middle and maximum each have a bar of height 2 in the
    // last size bin of MPI_Recv. With differing ranks the minimum could be zero and its colour
    // would be missing from the plot.
    for (int set = 0; set < 3; ++set) {
        const QRgb colour = chart->diagram()->colour(set).rgb();
        QVERIFY2(found(plot, colour), qPrintable(QString::number(set)));
        QVERIFY2(found(below, colour), qPrintable(QString::number(set)));
    }
}

void TestLumMpiCallMetricsDialog::linkAsksForPage()
{
    LUMMpiCallMetricsDialog dialog(sample());
    QSignalSpy spy(&dialog, &LUMMpiCallMetricsDialog::launchAssistant);
    auto *link = dialog.findChild<QLabel *>(QStringLiteral("helpLink"));
    // The signal is emitted directly, which spares the test a search for the link's position. Both
    // anchors must lead to the same page, so the anchor text plays no part in the result.
    emit link->linkActivated(QStringLiteral("#docs"));
    emit link->linkActivated(QStringLiteral("#other"));
    QCOMPARE(spy.count(), 2);
    for (const QList<QVariant> &arguments : spy)
        QCOMPARE(arguments.at(0).toString(),
                 QStringLiteral("lum/mpi_call_statistics_dialog/index.html#mpi-call-statistics-dialog"));
}

void TestLumMpiCallMetricsDialog::nameIsEscaped()
{
    LUMMpiCallMetricsDialog dialog(
        MpiFixture::sameOnRanks(1, {{QStringLiteral("MPI_<b>odd</b>"), Call {1, 0, 0, 1.0, {}, {}}}}));
    // The label holds rich text, so markup in a call name has to appear as entities inside the
    // dialog's own tag.
    QCOMPARE(text(dialog.callWidget(), "callName"),
             QStringLiteral("<tt>MPI_&lt;b&gt;odd&lt;/b&gt;</tt>"));
}

void TestLumMpiCallMetricsDialog::statisticsGroups()
{
    // The two ranks differ so that minimum, maximum and their ranks can be told apart.
    QVector<QMap<QString, Call>> ranks(2);
    ranks[0] = {{QStringLiteral("MPI_Send"), Call {2, 100, 0, 1.0, {}, {}}}};
    ranks[1] = {{QStringLiteral("MPI_Send"), Call {6, 300, 0, 3.0, {}, {}}}};
    LUMMpiCallMetricsDialog dialog(MpiFixture::metrics(ranks));
    QWidget *calls = dialog.findChild<QWidget *>(QStringLiteral("callsStatGroup"));
    QCOMPARE(text(calls, "minValue"), QStringLiteral("2.00"));
    QCOMPARE(text(calls, "minRank"), QStringLiteral("rank 0"));
    QCOMPARE(text(calls, "maxValue"), QStringLiteral("6.00"));
    QCOMPARE(text(calls, "maxRank"), QStringLiteral("rank 1"));
    QCOMPARE(text(calls, "meanValue"), QStringLiteral("4.00"));
    // The deviation divides by the number of ranks: for 2 and 6 the mean is 4, the squared
    // differences are 4 and 4, and the root of 8 / 2 is 2.00. Dividing by one less would give
    // 2.83.
    QCOMPARE(text(calls, "standardDeviation"), QStringLiteral("s.d. 2.00"));
    QWidget *time = dialog.findChild<QWidget *>(QStringLiteral("timeStatGroup"));
    QCOMPARE(text(time, "meanValue"), QStringLiteral("2.00s"));
    QWidget *sent = dialog.findChild<QWidget *>(QStringLiteral("bytesSentStatGroup"));
    QCOMPARE(text(sent, "maxValue"), QStringLiteral("300 B"));
}

// Qt Test runs this before statisticsGroupTitles() because of the _data suffix, then calls that
// test once for each row.
void TestLumMpiCallMetricsDialog::statisticsGroupTitles_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("title");

    QTest::newRow("time") << "timeStatGroup" << "Total time in calls per process";
    QTest::newRow("calls") << "callsStatGroup" << "Number of calls per process";
    QTest::newRow("sent") << "bytesSentStatGroup" << "Total bytes sent per process";
    QTest::newRow("received") << "bytesRecvStatGroup" << "Total bytes received per process";
}

void TestLumMpiCallMetricsDialog::statisticsGroupTitles()
{
    QFETCH(QString, group);
    QFETCH(QString, title);
    LUMMpiCallMetricsDialog dialog(sample());
    // Searching by the concrete type and not by QWidget makes title() available, and gives null if
    // the name belongs to another kind of widget.
    auto *box = dialog.findChild<LUMMpiCallMetricStatGroup *>(group);
    QVERIFY(box);
    QCOMPARE(box->title(), title);
}

void TestLumMpiCallMetricsDialog::deselectedShowsEmptyCall()
{
    LUMMpiCallMetricsDialog dialog(sample());
    // With no row selected the pane must show an empty call and not keep the last one.
    dialog.callTable()->selectionModel()->clearSelection();
    QCOMPARE(text(dialog.callWidget(), "callName"), QStringLiteral("<tt></tt>"));
    QCOMPARE(shownPage(dialog), 0);
    // The text begins with a space because the empty call name comes before it.
    QCOMPARE(text(dialog.callWidget(), "noDataLabel"),
             QStringLiteral(" did not send or receive message data"));
}

void TestLumMpiCallMetricsDialog::unsetAndSetAgain()
{
    LUMMpiCallMetricsDialog dialog(sample());
    dialog.unsetModelData();
    QVERIFY(!dialog.callTable()->model());
    QVERIFY(!dialog.model());
    // A second unset on a dialog without a model must do no harm.
    dialog.unsetModelData();
    dialog.setModelData(MpiFixture::sameOnRanks(1, {{QStringLiteral("MPI_Bcast"), Call {1, 8, 0, 1.0, {}, {}}}}));
    QCOMPARE(dialog.callTable()->model()->rowCount(), 1);
    // New data selects its first row by itself, just as the constructor does.
    QCOMPARE(text(dialog.callWidget(), "callName"), QStringLiteral("<tt>MPI_Bcast</tt>"));
    // Empty metrics still leave a model on the table, with zero rows. After unsetModelData() there
    // is no model at all.
    dialog.setModelData(MpiCallMetrics());
    QCOMPARE(dialog.callTable()->model()->rowCount(), 0);
}

// Supplies main(). The moc include after it is needed because the Q_OBJECT class is defined in a
// source file.
QTEST_MAIN(TestLumMpiCallMetricsDialog)
#include "tst_lummpicallmetricsdialog.moc"

void TestLumMpiCallMetricsDialog::examplesHistogramTheirCalls_data()
{
    QTest::addColumn<int>("example");
    // The slow example's, or the fire run of that kind.
    QTest::newRow("slow") << -1;
    // The kinds travel as int so that one column can also hold -1 for the slow example. The test
    // reads values from 0 up as a kind.
    QTest::newRow("fire baseline") << int(ExampleCommMatrix::Fire::Kind::Baseline);
    QTest::newRow("fire io") << int(ExampleCommMatrix::Fire::Kind::Io);
    QTest::newRow("fire balanced") << int(ExampleCommMatrix::Fire::Kind::Balanced);
}

// The example profiles' calls that moved bytes show their message sizes,
// those that took time their call times, and the bins hold every call.
void TestLumMpiCallMetricsDialog::examplesHistogramTheirCalls()
{
    QFETCH(int, example);
    LUMMpiCallMetricsDialog dialog(
            example >= 0 ? ExampleTimeline::callMetrics(
                                   ExampleCommMatrix::fireRun(ExampleRecordings::of(QStringLiteral("fire")),
                                                              ExampleCommMatrix::Fire::Kind(example)))
                         : ExampleMpiCalls::metrics(ExampleRecordings::of(QStringLiteral("slow"))));
    // This is the unsorted model, so its rows need not match the table's. The name read from it
    // carries the call over to selectCall().
    const LUMMpiCallMetricsModel *model = dialog.model();
    QVERIFY(model->rowCount() > 0);
    const LUMMpiCallHistogramModel *histogram = dialog.callWidget()->histogramModel();
    auto *timeButton = dialog.findChild<QRadioButton *>(QStringLiteral("timeButton"));
    auto *sizeButton = dialog.findChild<QRadioButton *>(QStringLiteral("messageSizeButton"));
    QVERIFY(timeButton && sizeButton);
    for (int row = 0; row < model->rowCount(); ++row) {
        const MpiCallMetric call = model->mpiCallMetricAtRow(row);
        const QString name = model->index(row, 0).data().toString();
        const double calls = call.numCalls().mean().to_double();
        // The mean over the ranks is above zero as soon as one rank moved bytes, so a call that is
        // idle on some ranks still counts.
        const bool movedBytes = call.numBytesSent().mean().to_double() > 0
                || call.numBytesRecv().mean().to_double() > 0;
        selectCall(dialog, name);
        // The time button is still checked when the next row begins, so from the second row on
        // both buttons really switch the mode.
        for (QRadioButton *mode : {sizeButton, timeButton}) {
            mode->setChecked(true);
            const bool expected = mode == sizeButton
                    ? movedBytes
                    : call.timeSeconds().mean().to_double() > 0;
            QVERIFY2((shownPage(dialog) == 1) == expected, qPrintable(name));
            if (!expected)
                continue;
            double binned = 0;
            for (int bin = 0; bin < histogram->rowCount(); ++bin)
                binned += histogram->index(bin, 1).data().toDouble();
            // The bins of column 1 must add up to the mean call count. This holds for means but
            // not for minima: ranks with bins {2, 0} and {0, 2} have means 1 + 1 = 2, but minima 0
            // + 0. The sum is built from floating-point values, hence the fuzzy comparison.
            QVERIFY2(qFuzzyCompare(binned, calls), qPrintable(name));
        }
    }
}
