// The build output view taking a long build's output: chunks of text as
// the build command's reads deliver them, appended and shown.
//
// Usage: vcsbuildoutput [megabytes] [chunk kilobytes]
// Links: strix-vcs-ui

#include "bench/cputime.h"
#include "common/vcs/ui/buildoutputdockwidget.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int megabytes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    const int chunkKb = argc > 2 ? std::max(1, std::atoi(argv[2])) : 64;

    // Compiler-like lines of about 80 characters.
    QString chunk;
    const int chunkSize = chunkKb * 1024;
    for (int line = 0; chunk.size() < chunkSize; ++line)
        chunk += QStringLiteral("gcc -O2 -c src/module%1.c -o obj/module%1.o -Wall -Wextra -Iinclude\n")
                     .arg(line, 5, 10, QLatin1Char('0'));
    chunk.truncate(chunkSize - 1);

    SimpleViewer viewer(nullptr);
    viewer.resize(800, 600);
    viewer.clear();
    // The dock is on screen before the build starts: its first showing is
    // not an append.
    QCoreApplication::processEvents();
    const qint64 total = qint64(megabytes) * 1024 * 1024;
    const int chunks = int(total / chunkSize);
    double worst = 0;
    double worstCpu = 0;
    int worstChunk = -1;
    PhaseClock all;
    for (int i = 0; i < chunks; ++i) {
        PhaseClock one;
        if (i % 10 == 9)
            viewer.appendStandardError(chunk);
        else
            viewer.appendStandardOutput(chunk);
        // The window repaints between reads.
        QCoreApplication::processEvents();
        if (one.cpuMs() > worstCpu)
            worstChunk = i;
        worst = std::max(worst, one.wallMs());
        worstCpu = std::max(worstCpu, one.cpuMs());
    }
    // What is still queued is shown before the time is taken.
    viewer.flush();
    std::printf("build output %d MB in %d KB chunks (%d chunks), %d paragraphs kept\n", megabytes,
                chunkKb, chunks, viewer.document()->blockCount());
    std::printf("all: wall %.0f ms, cpu %.0f ms (goal: under 5000 ms); slowest append %.1f ms "
                "wall, %.1f ms cpu (chunk %d; goal: under 20 ms)\n",
                all.wallMs(), all.cpuMs(), worst, worstCpu, worstChunk);
    return 0;
}
