// Throughput of the background task framework: empty thread tasks through the
// task manager and its local runner, with the longest turns of the GUI
// thread's event loop while they ran, in wall and processor time.
//
// Usage: backgroundtasks [tasks] [tasks added per event-loop turn]

#include "bench/cputime.h"
#include "common/tasks/backgroundtask.h"
#include "common/tasks/backgroundtaskmanager.h"
#include "common/utils/singleton.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>

class EmptyTask : public BackgroundTask
{
    Q_OBJECT

public:
    Q_INVOKABLE EmptyTask() = default;
    QVariant doTask() override { return QVariant(); }
};

class Counter : public QObject
{
    Q_OBJECT

public:
    int ends = 0;
    int target = 0;

public slots:
    void finished(const QVariant &, bool)
    {
        if (++ends == target)
            QCoreApplication::quit();
    }
};

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    Singleton<BackgroundTaskRegistry>::instance()->registerTask<EmptyTask>();

    BackgroundTaskManager manager;
    Counter counter;
    counter.target = count;

    TurnMeter turns;

    // Callers add a few tasks at a time: so does this, a chunk per turn.
    const int chunk = argc > 2 ? std::atoi(argv[2]) : 100;
    int added = 0;
    QTimer adder;
    adder.setInterval(0);
    QObject::connect(&adder, &QTimer::timeout, [&] {
        for (int i = 0; i < chunk && added < count; ++i, ++added)
            manager.addThreadTask(BackgroundTaskManager::SourceFiles, QStringLiteral("EmptyTask"),
                                  {}, QStringLiteral("empty"), QString(), &counter, "finished",
                                  nullptr);
        if (added == count)
            adder.stop();
    });
    QElapsedTimer total;
    QTimer::singleShot(0, [&] {
        total.start();
        turns.start();
        adder.start();
    });
    if (count > 0)
        app.exec();
    const double seconds = total.nsecsElapsed() / 1e9;
    QThreadPool::globalInstance()->waitForDone();

    std::printf("%d empty thread tasks: %.3f s (goal: under 2 s)\n", counter.ends, seconds);
    std::printf("GUI thread: %s (goal: under 50 ms)\n", turns.text().c_str());
    return counter.ends == count ? 0 : 1;
}

#include "bench_backgroundtasks.moc"
