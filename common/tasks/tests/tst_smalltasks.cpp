/*
 * Drives three background tasks by calling doTask directly and watching their signals with
 * QSignalSpy. The tarball, report listing and remark loading tasks are each given plausible
 * settings and still expected to come back with nothing. The remark task is also fed by hand
 * through newRemark, to pin down when the maps it collects go out as a partialResult signal for a
 * given batch size.
 */
#include "common/tasks/buildtarballtask.h"
#include "common/tasks/compilerremarkstasks.h"

#include <QTemporaryDir>
#include <QtTest>

class TestSmallTasks : public QObject
{
    Q_OBJECT

private slots:
    void tarballEndsAtOnceWithoutResult();
    void reportListingIsEmpty();
    void remarksLoadReturnsNothing();
    void remarksGoOutInBatches_data();
    void remarksGoOutInBatches();
};

void TestSmallTasks::tarballEndsAtOnceWithoutResult()
{
    BuildTarballTask task;
    // setProperty returns true only for a property declared with Q_PROPERTY, so these checks also
    // pin the property names and the types they accept.
    QVERIFY(task.setProperty("tarballFileName", QStringLiteral("be.tar")));
    QVERIFY(task.setProperty("needsBackendTarball", true));
    QVERIFY(task.setProperty("extraLibs", QStringList {QStringLiteral("libx.so")}));
    QVERIFY(task.setProperty("KIVPath", QStringLiteral("/opt/strix")));
    QSignalSpy status(&task, &BackgroundTask::statusTextUpdate);
    QVERIFY(!task.doTask().isValid());
    QCOMPARE(status.count(), 0);
}

void TestSmallTasks::reportListingIsEmpty()
{
    QTemporaryDir dir;
    // The report exists and carries the suffix searched for, so the empty listing is not due to a
    // lack of candidates.
    QFile report(dir.filePath(QStringLiteral("x.optrpt")));
    QVERIFY(report.open(QIODevice::WriteOnly));
    report.close();
    ListCompilerReportsTask task;
    task.setSearchDirs({dir.path(), QStringLiteral("/no/such/dir")});
    task.setReportSuffixes({QStringLiteral(".optrpt")});
    QCOMPARE(task.doTask().toStringList(), QStringList());
}

void TestSmallTasks::remarksLoadReturnsNothing()
{
    LoadCompilerOptimisationTask task;
    task.setDebugPath(QStringLiteral("/src/a.c"));
    task.setReportCandidates({QStringLiteral("/src/a.optrpt")});
    QSignalSpy partials(&task, &BackgroundTask::partialResult);
    QVERIFY(!task.doTask().isValid());
    QCOMPARE(partials.count(), 0);
    QVERIFY(!task.selectLoader(QStringLiteral("/src/a.optrpt")));
    QVERIFY(qobject_cast<CompilerOptimisationRemarkProvider *>(&task));
}

void TestSmallTasks::remarksGoOutInBatches_data()
{
    QTest::addColumn<int>("batchSize");
    QTest::addColumn<QList<int>>("calls");
    QTest::addColumn<QList<int>>("batches");
    // The first call leaves 2 remarks held, below 3. The second makes 4, and all of them go out in
    // one map rather than as 3 and 1.
    QTest::newRow("batch 3, two and two") << 3 << QList<int> {2, 2} << QList<int> {4};
    QTest::newRow("default batch") << 1 << QList<int> {1, 2} << QList<int> {1, 2};
    // Four remarks stay below 5 and nothing flushes them, so no signal is expected.
    QTest::newRow("batch 5, too few") << 5 << QList<int> {2, 2} << QList<int> {};
}

void TestSmallTasks::remarksGoOutInBatches()
{
    QFETCH(int, batchSize);
    QFETCH(QList<int>, calls);
    QFETCH(QList<int>, batches);
    LoadCompilerOptimisationTask task;
    // A size of 1 is left unset, so that row runs on the default.
    if (batchSize != 1)
        task.setBatchSize(batchSize);
    QCOMPARE(LoadCompilerOptimisationTask().batchSize(), 1);
    QSignalSpy partials(&task, &BackgroundTask::partialResult);
    int line = 0;
    for (int count : calls) {
        OptimisationRemarksMap remarks;
        // The remarks of one call share a key, so the sizes below add up only if the map keeps
        // several values for a key.
        for (int i = 0; i < count; ++i)
            remarks.insert(line % 2, OptimisationRemark());
        ++line;
        task.newRemark(remarks);
    }
    QList<int> sent;
    for (const QList<QVariant> &partial : qAsConst(partials)) {
        const QVariant value = partial.first().value<QVariant>();
        QCOMPARE(value.userType(), qMetaTypeId<OptimisationRemarksMap>());
        sent << value.value<OptimisationRemarksMap>().size();
    }
    QCOMPARE(sent, batches);
    QCOMPARE(QMetaType::type("OptimisationRemarksMap"), qMetaTypeId<OptimisationRemarksMap>());
}

QTEST_GUILESS_MAIN(TestSmallTasks)
#include "tst_smalltasks.moc"
