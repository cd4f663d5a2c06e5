// A race planted on purpose, built only with the thread sanitizer
// (scripts/tsan), where the test passes only when the sanitizer reports it:
// the marks that order a task's reports must not hide a write the task
// makes after its report, read by the receiver of that report.
#include "common/tasks/backgroundtask.h"
#include "common/tasks/backgroundtaskthread.h"
#include "common/utils/singleton.h"

#include <QThreadPool>
#include <QtTest>

#include <memory>

namespace {
int plantedValue = 0;
} // namespace

class ReportThenWriteTask : public BackgroundTask
{
    Q_OBJECT

public:
    Q_INVOKABLE ReportThenWriteTask() = default;
    QVariant doTask() override
    {
        emit partialResult(QStringLiteral("reported"));
        plantedValue = 2; // after the report: unordered with its receiver
        return QVariant();
    }
};

class tst_PlantedRaceTask : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Singleton<BackgroundTaskRegistry>::instance()->registerTask<ReportThenWriteTask>();
    }

    void writeAfterTheReport()
    {
        // When the report has been taken before the task lets go of it, that
        // letting go orders the write after the read, as Qt's count of the
        // report's references truly does: a few rounds make the race, and
        // so the sanitizer's report, certain.
        for (int round = 0; round < 10; ++round) {
            QVariantMap params;
            BackgroundTaskThread thread(1, QStringLiteral("ReportThenWriteTask"), params);
            int seen = -1;
            connect(&thread, &BackgroundTaskThread::partialResult, this,
                    [&seen] { seen = plantedValue; });
            QSignalSpy finished(&thread, &BackgroundTaskThread::taskFinished);
            thread.release();
            QThreadPool::globalInstance()->start(&thread, 0);
            QVERIFY(finished.wait(20000));
            QVERIFY(seen != -1);
        }
    }
};

QTEST_GUILESS_MAIN(tst_PlantedRaceTask)
#include "tst_plantedrace_task.moc"
