// Links: strix-tasks strix-streams strix-utils
// Loading a tags file: [lines] tag lines (C++ members with signatures and
// patterns, plain variables and macros, spread over [files] files) parsed by
// the tags loading task into entry batches. The task pauses 5 ms after each
// batch of 256 entries and 200 ms at the end; the CPU time of the loading
// thread leaves those pauses out (goal: 1,000,000 lines under 3 s).
//
// Usage: tags [lines] [files] [rounds]

#include "bench/benchutil.h"
#include "bench/cputime.h"
#include "common/streams/logger.h"
#include "common/tasks/loadtagsindextask.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int lines = argument(argc, argv, 1, 1000000);
    const int files = argument(argc, argv, 2, 2000);
    const int rounds = argument(argc, argv, 3, 3);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tags"));
    {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            return 1;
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

    std::printf("tags load: %d lines over %d files\n", lines, files);
    double bestWall = 1e300;
    double bestCpu = 1e300;
    for (int round = 0; round < rounds; ++round) {
        LoadTagsIndexTask task;
        task.setTagsFilename(path);
        qint64 entries = 0;
        QObject::connect(&task, &BackgroundTask::partialResult, [&entries](const QVariant &part) {
            entries += part.value<QVariantMultiMap>().size() - 1;
        });
        PhaseClock clock;
        const QVariant result = task.doTask();
        const double wall = clock.wallMs();
        const double cpu = clock.cpuMs();
        bestWall = std::min(bestWall, wall);
        bestCpu = std::min(bestCpu, cpu);
        std::printf("  round %d: %lld entries, wall %.0f ms (with pauses), cpu %.0f ms\n", round + 1,
                    entries, wall, cpu);
        if (!result.isValid())
            return 1;
    }
    std::printf("best: wall %.0f ms, cpu %.0f ms (goal: cpu under 3000 ms for 1,000,000 lines)\n",
                bestWall, bestCpu);
    return 0;
}
