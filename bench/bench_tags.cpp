// Links: strix-tasks strix-streams strix-utils
// Loading a tags file: [lines] tag lines (C++ members with signatures and
// patterns, plain variables and macros, spread over [files] files) parsed by
// the tags loading task into entry batches, beside a plain tab-split reader
// of the same file that hands on batches of 256 entries the same way. The
// task pauses 5 ms after each batch and 200 ms at the end; the CPU time of
// the loading thread leaves those pauses out. The load runs on a thread of
// its own, as in the program, and the main thread receives its batches and
// progress and passes the batches on to a third thread, as the task
// manager does for the tags index; each of those steps is timed.
// Goals: at most 2x the plain reader, 1,000,000 lines under 3 s, cost
// linear in the lines (10x per tenfold), main-thread steps under 50 ms CPU.
//
// Usage: tags [lines] [files] [rounds]: the load runs at lines/100,
// lines/10 and lines.

#include "bench/benchutil.h"
#include "bench/cputime.h"
#include "common/streams/logger.h"
#include "common/tasks/loadtagsindextask.h"
#include "common/utils/indexentry.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int most = argument(argc, argv, 1, 1000000);
    const int files = argument(argc, argv, 2, 2000);
    const int rounds = argument(argc, argv, 3, 2);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tags"));
    std::printf("tags load over %d files, best of %d rounds\n", files, rounds);
    double previousCpu = 0;
    double lastRatio = 0;
    double lastCpu = 0;
    TurnTimes allSteps;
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
    }
    std::printf("%d lines: task cpu %.0f ms (goal under 3000 ms), %.2fx the plain reader "
                "(goal <= 2x); main thread %s (goal: cpu <= 50 ms). Not in this run: the "
                "index's own steps when the load ends (search table, completions, tree).\n",
                most, lastCpu, lastRatio, allSteps.text("step").c_str());
    return 0;
}
