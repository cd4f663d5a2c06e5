// Reading source lines for many positions at once, as the profiler's stack
// views ask for them.
//
// Usage: readsourcelines [positions] [files] [lines per file]

#include "common/tasks/readsourcelinestask.h"
#include "common/utils/fileandlineencoding.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

// Writes numbered source files into a temporary directory, draws random positions in them and
// times one ReadSourceLinesTask that answers them all. The files must exist before the task runs,
// and their order in the path list gives the file numbers that the positions use.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int positions = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int files = argc > 2 ? std::atoi(argv[2]) : 1000;
    const int lines = argc > 3 ? std::atoi(argv[3]) : 500;

    QTemporaryDir dir;
    QStringList paths;
    for (int f = 0; f < files; ++f) {
        paths << dir.filePath(QStringLiteral("file%1.c").arg(f));
        QFile file(paths.last());
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        for (int l = 1; l <= lines; ++l)
            file.write(QByteArray("    x = compute(a,  b) + ") + QByteArray::number(l) + ";\n");
    }

    // The fixed seed gives the same positions on each run. File numbers start at 0 and line
    // numbers at 1. By default a million positions fall on 1000 * 500 = 500,000 lines, so many
    // lines are asked for more than once.
    QRandomGenerator random(42);
    QVariantList codes;
    codes.reserve(positions);
    for (int i = 0; i < positions; ++i)
        codes << FileAndLineEncoding::encodeFileAndLine(int(random.bounded(files)),
                                                        int(random.bounded(lines)) + 1);

    ReadSourceLinesTask task;
    task.setLocalFileList(paths);
    task.setEncodedPositions(codes);
    QElapsedTimer timer;
    timer.start();
    const QVariantMap result = task.doTask().toMap();
    const double seconds = timer.nsecsElapsed() / 1e9;
    const int answered = result.value(QStringLiteral("sourceLines")).toStringList().size();
    std::printf("%d positions over %d files: %.3f s (goal: under 2 s), %d files read\n", answered,
                files, seconds, task.filesRead());
    // Repeated positions count separately here, so the run succeeds only with one answer per
    // position.
    return answered == positions ? 0 : 1;
}
