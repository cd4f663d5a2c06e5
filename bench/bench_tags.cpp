// Links: strix-projectfiles strix-tasks strix-testing
// Loading a tags file: [lines] tag lines (C++ members with signatures and
// patterns, plain variables and macros, spread over [files] files) parsed by
// the tags loading task into entry batches, beside a plain tab-split reader
// of the same file that hands on batches of 256 entries the same way. The
// task pauses 5 ms after each batch and 200 ms at the end; the CPU time of
// the loading thread leaves those pauses out. The load runs on a thread of
// its own, as in the program, and the main thread receives its batches and
// progress and passes the batches on to a third thread, as the task
// manager does for the tags index; each of those steps is timed.
// Then the same file is loaded by the project files index itself, its files
// indexed: the task on a thread of its own, the batches through the index
// to its tags thread, and the end of the load (swap, completions, tree) on
// the GUI thread, until loadTagsIndexFinished says the index is usable. The
// longest turn of the GUI thread's event loop over the whole load is
// measured, for a first load and for a load that replaces a full index.
// Goals: at most 2x the plain reader, 1,000,000 lines under 3 s, cost
// linear in the lines (10x per tenfold), main-thread steps and GUI turns
// under 50 ms CPU.
//
// Usage: tags [lines] [files] [rounds]: the load runs at lines/100,
// lines/10 and lines.

#include "bench/benchutil.h"
#include "bench/cputime.h"
#include "common/config/kivconfig.h"
#include "common/portal/portal.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/streams/logger.h"
#include "common/tasks/backgroundtaskmanager.h"
#include "common/tasks/backgroundtaskprogress.h"
#include "common/tasks/loadtagsindextask.h"
#include "common/utils/indexentry.h"
#include "testing/localfilesportal.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

void writeTags(const QString &path, int lines, int files)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        std::exit(1);
    out.write("!_TAG_FILE_FORMAT\t2\t/extended format/\n!_TAG_FILE_SORTED\t0\t/0=unsorted/\n");
    QByteArray buffer;
    for (int i = 0; i < lines; ++i) {
        const QByteArray file = "src/dir" + QByteArray::number(i % 50) + "/file"
                + QByteArray::number(i % files) + ".cpp";
        const QByteArray n = QByteArray::number(i);
        switch (i % 3) {
        case 0:
            buffer += "Klass" + n + "::method" + n + "\t" + file + "\t/^static inline int Klass"
                    + n + "::method" + n + "(int a, const char *b)$/;\"\tkind:function\tline:"
                    + n + "\tclass:Klass" + n + "\tsignature:(int a, const char *b)\n";
            break;
        case 1:
            buffer += "variable" + n + "\t" + file + "\t/^int variable" + n
                    + " = 0;$/;\"\tkind:variable\tline:" + n + "\n";
            break;
        default:
            buffer += "MACRO" + n + "\t" + file + "\t" + n + ";\"\tkind:macro\tline:" + n + "\n";
            break;
        }
        if (buffer.size() > (1 << 20)) {
            out.write(buffer);
            buffer.clear();
        }
    }
    out.write(buffer);
}

// The plain reader: line by line, split at tabs, name, file and the "kind"
// and "line" fields into an entry, 256 entries to a batch keyed by the
// file's absolute path, as the task hands them on. Returns the entries.
qint64 plainLoad(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        std::exit(1);
    const QDir dir = QFileInfo(path).absoluteDir();
    qint64 entries = 0;
    // Absolute paths by their text in the file, each made once.
    QHash<QByteArray, QString> paths;
    QVariantMultiMap batch;
    int inBatch = 0;
    const auto handOn = [&] {
        batch.insert(QStringLiteral("id"), 0);
        entries += batch.size() - 1;
        batch.clear();
        inBatch = 0;
    };
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith('!'))
            continue;
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() < 3)
            continue;
        IndexEntry entry;
        entry.name = QString::fromLocal8Bit(fields[0]);
        entry.displayText = entry.name;
        for (int i = 3; i < fields.size(); ++i) {
            const QByteArray &field = fields[i];
            if (field.startsWith("kind:"))
                entry.type = IndexEntry::typeFromString(QString::fromLatin1(field.mid(5)));
            else if (field.startsWith("line:"))
                entry.line = field.mid(5).toInt();
        }
        QString &source = paths[fields[1]];
        if (source.isEmpty())
            source = QDir::cleanPath(dir.absoluteFilePath(QString::fromLocal8Bit(fields[1])));
        batch.insert(source, QVariant::fromValue(entry));
        if (++inBatch == LoadTagsIndexTask::BatchSize)
            handOn();
    }
    handOn();
    return entries;
}

struct TaskLoad
{
    double cpuMs = 0;
    double wallMs = 0;
    qint64 entries = 0;
    TurnTimes mainSteps;
};

// One load by the task on its own thread, the main thread receiving.
TaskLoad taskLoad(const QString &path)
{
    TaskLoad load;
    QThread sinkThread;
    QObject sink;
    sink.moveToThread(&sinkThread);
    sinkThread.start();
    std::atomic<qint64> received{0};

    LoadTagsIndexTask task;
    task.setTagsFilename(path);
    QObject receiver;
    QObject::connect(&task, &BackgroundTask::partialResult, &receiver,
                     [&](const QVariant &part) {
                         PhaseClock step;
                         QMetaObject::invokeMethod(
                             &sink,
                             [&received, part] {
                                 received += part.value<QVariantMultiMap>().size() - 1;
                             },
                             Qt::QueuedConnection);
                         load.mainSteps.add(step.wallMs(), step.cpuMs());
                     });
    QString status;
    QObject::connect(&task,
                     qOverload<int, const QString &, const QString &>(&BackgroundTask::progressUpdate),
                     &receiver,
                     [&](int, const QString &text, const QString &) {
                         PhaseClock step;
                         status = text;
                         load.mainSteps.add(step.wallMs(), step.cpuMs());
                     });
    QEventLoop loop;
    QThread *worker = QThread::create([&] {
        PhaseClock clock;
        if (!task.doTask().isValid())
            std::exit(1);
        load.cpuMs = clock.cpuMs();
        load.wallMs = clock.wallMs();
    });
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    worker->wait();
    delete worker;
    // What is still queued for the main thread and the sink.
    QCoreApplication::processEvents();
    QMetaObject::invokeMethod(&sink, [] {}, Qt::BlockingQueuedConnection);
    sinkThread.quit();
    sinkThread.wait();
    load.entries = received;
    return load;
}

// An index whose tags load runs the load task on a thread of its own and
// delivers its batches and end by slot name on the GUI thread, as the task
// manager does.
class BenchIndex : public ProjectFilesIndex
{
public:
    ~BenchIndex() override
    {
        if (mWorker) {
            mWorker->wait();
            delete mWorker;
        }
    }

    double taskCpuMs = 0;

protected:
    BackgroundTaskProgress *handOverTask(const QString &className, const QVariantMap &params,
                                         const QString &name, const QString &pleaseWaitText,
                                         const char *slot, const char *partialResultSlot) override
    {
        auto *progress = new BackgroundTaskProgress(0, name, pleaseWaitText, nullptr);
        progress->receiveRunning();
        // The index's other work (the rebuild its files ask for) is not
        // run: it ends at once, as a task that failed.
        if (className != QLatin1String("LoadTagsIndexTask")) {
            progress->receiveFinished();
            return progress;
        }
        if (mWorker)
            std::exit(1);
        auto task = std::make_shared<LoadTagsIndexTask>();
        task->setTagsFilename(params.value(QStringLiteral("tagsFilename")).toString());
        task->setId(params.value(QStringLiteral("id")).toInt());
        task->setQuick(params.value(QStringLiteral("quick")).toBool());
        const QByteArray partial(partialResultSlot);
        const QByteArray end(slot);
        QObject::connect(task.get(), &BackgroundTask::partialResult, this,
                         [this, partial](const QVariant &part) {
                             QMetaObject::invokeMethod(this, partial.constData(),
                                                       Qt::DirectConnection, Q_ARG(QVariant, part));
                         });
        QPointer<BackgroundTaskProgress> watched(progress);
        mWorker = QThread::create([this, task] {
            PhaseClock clock;
            mResult = task->doTask();
            taskCpuMs = clock.cpuMs();
        });
        QObject::connect(mWorker, &QThread::finished, this, [this, task, watched, end] {
            mWorker->wait();
            delete mWorker;
            mWorker = nullptr;
            if (watched)
                watched->receiveFinished();
            QMetaObject::invokeMethod(this, end.constData(), Qt::DirectConnection,
                                      Q_ARG(QVariant, mResult), Q_ARG(bool, mResult.isValid()));
        });
        mWorker->start();
        return progress;
    }

private:
    QThread *mWorker = nullptr;
    QVariant mResult;
};

struct IndexLoad
{
    TurnTimes turns;
    double wallMs = 0;
    double guiCpuMs = 0;
    double taskCpuMs = 0;
    qint64 entries = 0;
};

// One load by the index, its event loop turned until the index says the
// load is over. The turn meter runs from the request to that end.
IndexLoad indexLoad(BenchIndex &index)
{
    IndexLoad load;
    QEventLoop loop;
    const QMetaObject::Connection ended = QObject::connect(
        &index, &ProjectFilesIndex::loadTagsIndexFinished, &loop, &QEventLoop::quit);
    // Woken each millisecond: a turn is what ran between two wake-ups.
    TurnMeter meter(1);
    PhaseClock clock;
    meter.start();
    index.scheduleLoadTagsTask();
    loop.exec();
    meter.turn();
    meter.stop();
    load.wallMs = clock.wallMs();
    load.guiCpuMs = clock.cpuMs();
    QObject::disconnect(ended);
    load.turns = meter;
    load.taskCpuMs = index.taskCpuMs;
    for (const auto &ofFile : index.getTagsIndex())
        load.entries += ofFile.size();
    return load;
}

void printIndexLoad(const char *what, const IndexLoad &load)
{
    std::printf("          index %s: %s (goal: cpu <= 50 ms); GUI cpu %.0f ms in all, wall "
                "%.0f ms, task cpu %.0f ms, %lld entries\n",
                what, load.turns.text("GUI turn").c_str(), load.guiCpuMs, load.wallMs,
                load.taskCpuMs, load.entries);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int most = argument(argc, argv, 1, 1000000);
    const int files = argument(argc, argv, 2, 2000);
    const int rounds = argument(argc, argv, 3, 2);

    QTemporaryDir dir;
    KIVConfig config(dir.filePath(QStringLiteral("system")), dir.filePath(QStringLiteral("user")));
    LocalFilesPortal portal;
    portal.createServices();
    Portal::setRemote(&portal, false);
    Portal::setRemoteSourceCodeReader();
    const QString target = dir.filePath(QStringLiteral("prog"));
    {
        QFile program(target);
        if (!program.open(QIODevice::WriteOnly))
            return 1;
    }
    const QString tagsDir = dir.filePath(QStringLiteral("tags"));
    QDir().mkpath(tagsDir);
    // The index's own name for the tags of the target, in tagsDir.
    QString path;
    {
        ProjectFilesIndex namer;
        namer.addTarget(target);
        portal.answer(QStringLiteral("ensureConfigDirectorySubdir"), tagsDir);
        path = namer.getTagsFileName();
        if (path.isEmpty())
            return 1;
    }
    // The files the tags name, as the index knows them.
    QStringList sources;
    for (int i = 0; i < files; ++i)
        sources.append(QStringLiteral("%1/src/dir%2/file%3.cpp").arg(tagsDir).arg(i % 50).arg(i));

    std::printf("tags load over %d files, best of %d rounds\n", files, rounds);
    double previousCpu = 0;
    double lastRatio = 0;
    double lastCpu = 0;
    TurnTimes allSteps;
    TurnTimes allTurns;
    for (const int lines : {std::max(1, most / 100), std::max(1, most / 10), most}) {
        writeTags(path, lines, files);
        TaskLoad best;
        best.cpuMs = 1e300;
        for (int round = 0; round < rounds; ++round) {
            const TaskLoad load = taskLoad(path);
            if (load.cpuMs < best.cpuMs) {
                const TurnTimes steps = best.mainSteps;
                best = load;
                best.mainSteps.add(steps);
            } else {
                best.mainSteps.add(load.mainSteps);
            }
        }
        allSteps.add(best.mainSteps);
        double peerCpu = 1e300;
        qint64 peerEntries = 0;
        for (int round = 0; round < rounds; ++round) {
            PhaseClock clock;
            peerEntries = plainLoad(path);
            peerCpu = std::min(peerCpu, clock.cpuMs());
        }
        const double ratio = best.cpuMs / std::max(peerCpu, 1e-3);
        std::printf("%8d lines: task cpu %8.1f ms (%lld entries, wall %.0f ms with pauses), "
                    "plain reader cpu %7.1f ms (%lld entries), ratio %.2fx (goal <= 2x)",
                    lines, best.cpuMs, best.entries, best.wallMs, peerCpu, peerEntries, ratio);
        if (previousCpu > 0)
            std::printf(", growth %.1fx per tenfold (goal ~10x)", best.cpuMs / previousCpu);
        std::printf("\n          main thread: %s\n", best.mainSteps.text("step").c_str());
        previousCpu = best.cpuMs;
        lastRatio = ratio;
        lastCpu = best.cpuMs;

        // The index's load: the longest turns of every round count.
        IndexLoad first;
        IndexLoad again;
        for (int round = 0; round < rounds; ++round) {
            auto index = std::make_unique<BenchIndex>();
            index->addTarget(target);
            portal.answer(QStringLiteral("ensureConfigDirectorySubdir"), tagsDir);
            index->addLocalFiles(sources, sources);
            // The rebuild the new files asked for ends before the load.
            QCoreApplication::processEvents();
            const IndexLoad load = indexLoad(*index);
            const IndexLoad reload = indexLoad(*index);
            if (load.entries != best.entries || reload.entries != best.entries)
                std::printf("          index holds %lld and %lld entries, the task sent %lld\n",
                            load.entries, reload.entries, best.entries);
            const TurnTimes turns = first.turns;
            if (round == 0 || load.guiCpuMs < first.guiCpuMs)
                first = load;
            first.turns.add(turns);
            first.turns.add(load.turns);
            const TurnTimes againTurns = again.turns;
            if (round == 0 || reload.guiCpuMs < again.guiCpuMs)
                again = reload;
            again.turns.add(againTurns);
            again.turns.add(reload.turns);
            index.reset();
            // What was handed to pool threads and deleteLater goes before
            // the next round.
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        printIndexLoad("first load", first);
        printIndexLoad("reload", again);
        allTurns.add(first.turns);
        allTurns.add(again.turns);
    }
    std::printf("%d lines: task cpu %.0f ms (goal under 3000 ms), %.2fx the plain reader "
                "(goal <= 2x); main thread %s (goal: cpu <= 50 ms); index load %s (goal: "
                "cpu <= 50 ms).\n",
                most, lastCpu, lastRatio, allSteps.text("step").c_str(),
                allTurns.text("GUI turn").c_str());
    Portal::setLocalSourceCodeReader();
    Portal::setRemote(nullptr, false);
    return 0;
}
