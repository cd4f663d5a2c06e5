// The example profiles that record a node topology for the thread-affinity
// advisor record the same nodes' core counts: the report's resources, its
// core counts in every output, its logical cores per physical core and the
// processes-and-cores dialog all tell of that topology's cores.
#include "profilerwindow.h"

#include "debugger/values/nodecputopology.h"
#include "profiler/affinity/threadaffinitychecksupport.h"
#include "profiler/affinity/threadaffinitydata.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/timelines/profilerdataselection.h"
#include "report/render/yardstick.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

// Loads five example profiles one after the other into a single profiler window and compares each
// place that tells core counts with the counts its data row expects. The window is built once
// before the rows and lives until the cleanup, so a row starts with the previous row's profile
// still open. A row starts a load, polls reportMade() until the new profile's report is finished,
// and only then reads the topology, the metrics, the report's text, CSV and HTML, and the dialog.
// It must close that dialog before the next row runs.
class tst_ExampleCores : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void coresOfTheTopology_data();
    void coresOfTheTopology();

private:
    bool reportMade(const QString &profile) const;

    std::unique_ptr<ProfilerWindow> mWindow;
};

void tst_ExampleCores::initTestCase()
{
    // Registers the compiled-in resources before the window is built: those linked from a static
    // library are not registered by themselves.
    Q_INIT_RESOURCE(kiv);
    mWindow = std::make_unique<ProfilerWindow>();
    QVERIFY(mWindow->ready());
}

void tst_ExampleCores::cleanupTestCase()
{
    // Leaves the explored profile while the window still exists, as the logic belongs to it.
    mWindow->logic->endExplorePhase(false);
    mWindow.reset();
}

void tst_ExampleCores::coresOfTheTopology_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("physical");
    QTest::addColumn<int>("logical");
    QTest::addColumn<QString>("perCore"); // logical per physical, as the report prints it

    const QString shots = QStringLiteral("lum/frontend/screenshots/");
    // Two packages of four cores, two hardware threads each.
    QTest::newRow("slow") << QStringLiteral("examples/slow.lum") << 8 << 16 << "2.00";
    QTest::newRow("wave_openmp") << shots + QStringLiteral("wave_openmp.lum") << 8 << 16 << "2.00";
    // Four cores of one hardware thread each.
    for (const char *name :
         {"threadaffinityexample1", "threadaffinityexample2", "threadaffinityexample3"})
        QTest::newRow(name) << shots + QLatin1String(name) + QStringLiteral(".lum") << 4 << 4
                            << "1.00";
}

// The condition the test polls after starting a load. It is true once the selection has been
// built, its background work has ended, its report is there and no longer pending, and the profile
// is the one asked for.
bool tst_ExampleCores::reportMade(const QString &profile) const
{
    LUMMainGUI *gui = mWindow->logic.get();
    if (!gui->inExplorePhase())
        return false;
    const ProfilerDataSelection *selection = gui->profilerDataSelection();
    if (!selection || selection->isBuilding() || !selection->hasBackgroundProcessingFinished()
        || selection->isYardstickPending() || !selection->yardstick())
        return false;
    const ProfilerData *current = selection->currentProfilerData();
    // The path tells this load from the row before, whose finished report would meet all the other
    // conditions. QFileInfo compares the files meant, not the spelling of their paths.
    return current && QFileInfo(current->sourceLumFile()) == QFileInfo(profile);
}

void tst_ExampleCores::coresOfTheTopology()
{
    QFETCH(QString, profile);
    QFETCH(int, physical);
    QFETCH(int, logical);
    QFETCH(QString, perCore);

    const QString path = mWindow->path(profile);
    // A true result does not mean the report is ready, hence the wait below. A failed wait leaves
    // the function, so the pointers fetched after it are not null.
    QVERIFY(mWindow->logic->loadProfileFile(path, QString()));
    QTRY_VERIFY_WITH_TIMEOUT(reportMade(path), 60000);
    ProfilerDataSelection *selection = mWindow->logic->profilerDataSelection();
    const ProfilerData *data = selection->currentProfilerData();

    // The table's counts are those of the largest node's topology the
    // profile holds: each node has at most that many cores.
    QVERIFY(data->hasThreadAffinityData());
    const auto topologies = data->threadAffinityData().cpuTopologies();
    QVERIFY(!topologies.isEmpty());
    int mostCores = 0;
    int mostPus = 0;
    for (const NodeCpuTopology *topology : topologies) {
        const auto objects = topology->objectCounts();
        // A topology without this type counts as 0, so a missing type fails the comparison below
        // rather than passing unseen.
        mostCores = qMax(mostCores, objects.value(ThreadAffinityCheckSupport::CoreType));
        mostPus = qMax(mostPus, objects.value(ThreadAffinityCheckSupport::PuType));
    }
    QCOMPARE(mostCores, physical);
    QCOMPARE(mostPus, logical);

    // What the run records of its nodes.
    QCOMPARE(data->metric(QStringLiteral("num_physical_cores_per_node")).max().to_int(), physical);
    QCOMPARE(data->metric(QStringLiteral("num_cores_per_node")).max().to_int(), logical);

    yardstick *report = selection->yardstick();
    QByteArray text;
    QCOMPARE(report->generateAndWriteUsingCachedInfo(text, YardstickText), 0);
    // For "slow" this is "(8 physical, 16 logical cores per node)".
    const QString cores
        = QStringLiteral("(%1 physical, %2 logical cores per node)").arg(physical).arg(logical);
    QVERIFY2(QString::fromUtf8(text).contains(cores), text.constData());
    // The ratio is escaped so that the point in "2.00" matches only a point, and only spaces may
    // follow it before the line's end: "2.001" would not match.
    QVERIFY2(QString::fromUtf8(text).contains(QRegularExpression(
                 QStringLiteral("Logical cores per physical core: +")
                 + QRegularExpression::escape(perCore) + QStringLiteral(" *\n"))),
             text.constData());

    QByteArray csv;
    QCOMPARE(report->generateAndWriteUsingCachedInfo(csv, YardstickCsv), 0);
    const QStringList records = QString::fromUtf8(csv).split(QLatin1Char('\n'));
    // The list is searched for a whole record, so a count of 8 is not met by a line ending in 80.
    QVERIFY2(records.contains(
                 QStringLiteral("\"Physical cores per node (cores/node)\",%1").arg(physical)),
             csv.constData());
    QVERIFY2(
        records.contains(QStringLiteral("\"Logical cores per node (cores/node)\",%1").arg(logical)),
        csv.constData());
    const QStringList perCoreRecords
        = records.filter(QStringLiteral("Logical cores per physical core\","));
    // Checked first, as first() needs a list that is not empty.
    QCOMPARE(perCoreRecords.size(), 1);
    // The last field is compared as a number, so its count of decimals does not matter. The cast
    // keeps the division from being an integer one: 16 / 8 gives 2.0, 4 / 4 gives 1.0.
    QCOMPARE(perCoreRecords.first().section(QLatin1Char(','), -1).toDouble(),
             double(logical) / physical);

    // The page renders its resources from the counts it carries.
    QByteArray html;
    QCOMPARE(report->generateAndWriteUsingCachedInfo(html, YardstickHtml), 0);
    for (const QString &count : {QStringLiteral("\"physicalCoresPerNode\":%1").arg(physical),
                                 QStringLiteral("\"logicalCoresPerNode\":%1").arg(logical)})
        QVERIFY2(html.contains(count.toUtf8()), qPrintable(count));

    mWindow->logic->showProcessesAndCoresDialog();
    // The QPointer turns null when the dialog is deleted, which the end of the test waits for.
    const QPointer<QDialog> dialog = MainWindow::getWindow()->findChild<QDialog *>(
        QStringLiteral("LUMMainGUI::mProcessesAndCoresDialog"));
    QVERIFY(dialog);
    QString said;
    // The line break between labels keeps a phrase from matching across two of them.
    for (const QLabel *label : dialog->findChildren<QLabel *>())
        said += label->text() + QLatin1Char('\n');
    const QString node
        = QStringLiteral("Each node has at most <b>%1</b> physical cores").arg(physical);
    QVERIFY2(said.contains(node), qPrintable(said));
    const QString threads
        = QStringLiteral("increased to <b>%1</b> logical cores by hyperthreading").arg(logical);
    // Tests both ways: with 16 logical on 8 physical cores the sentence must be there, with 4 on 4
    // it must be absent.
    QCOMPARE(said.contains(threads), logical > physical);
    // It goes once closed, so the next row finds its own.
    dialog->reject();
    // The wait runs the event loop, which a deferred deletion needs.
    QTRY_VERIFY(!dialog);
}

SCENE_TEST_MAIN(tst_ExampleCores)
#include "tst_examplecores.moc"
