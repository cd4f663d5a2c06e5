// Links: strix-projectfiles strix-tasks strix-editor strix-testing
// findFilesOrFunctions over [files] files of 20 tags entries each, round by
// round: the first search after the tags are swapped in, the first after
// the path tables change, after a second swap while the old index is freed
// on a pool thread, and warm searches (goal: 1,000,000 entries under 200 ms,
// the first search included).
//
// Usage: indexsearch [files] [rounds]

#include "bench/benchutil.h"
#include "bench/cputime.h"
#include "common/projectfiles/projectfilesindex.h"

#include <QApplication>
#include <QThreadPool>

#include <cstdio>

namespace {

TagsIndex makeTags(const QStringList &localPaths)
{
    TagsIndex tags;
    for (int f = 0; f < localPaths.size(); ++f) {
        QMultiMap<QString, IndexEntry> &ofFile = tags[localPaths.at(f)];
        for (int s = 0; s < 20; ++s) {
            IndexEntry entry;
            entry.name = QStringLiteral("Klass%1::method%2").arg(f).arg(s);
            // Half of the entries share their shown text, so 10 per file.
            entry.displayText = QStringLiteral("symbol%1()").arg(s % 10);
            entry.line = s + 1;
            entry.type = IndexEntry::TypeFunction;
            ofFile.insert(entry.name.toLower(), entry);
        }
    }
    return tags;
}

void timeSearch(ProjectFilesIndex &index, const char *what)
{
    PhaseClock clock;
    const int matches = index.findFilesOrFunctions(QStringLiteral("SYMBOL7")).size();
    std::printf("%-40s wall %8.1f ms  cpu %8.1f ms  (%d matches)\n", what, clock.wallMs(),
                clock.cpuMs(), matches);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int files = argument(argc, argv, 1, 50000);
    const int rounds = argument(argc, argv, 2, 3);

    ProjectFilesIndex index;
    QStringList debugPaths;
    QStringList localPaths;
    for (int f = 0; f < files; ++f) {
        const QString tail = QStringLiteral("/proj/mod%1/sub%2/file%3.%4")
                                 .arg(f % 20)
                                 .arg(f % 200)
                                 .arg(f)
                                 .arg(f % 5 ? "c" : "h");
        debugPaths << QStringLiteral("/build") + tail;
        localPaths << QStringLiteral("/home/user") + tail;
    }
    index.addLocalFiles(debugPaths, localPaths);
    index.setTagsIndex(makeTags(localPaths));
    timeSearch(index, "first search after the swap");
    for (int round = 1; round < rounds; ++round)
        timeSearch(index, "search");
    index.addLocalFiles({QStringLiteral("/build/extra.c")}, {QStringLiteral("/home/user/extra.c")});
    timeSearch(index, "first search after a path change");
    index.setTagsIndex(makeTags(localPaths));
    // The replaced tree and tags are freed on a pool thread meanwhile; its
    // frees and the searches' allocations meet in the allocator.
    timeSearch(index, "first search after a second swap");
    timeSearch(index, "search while the old index is freed");
    QThreadPool::globalInstance()->waitForDone();
    timeSearch(index, "search, pool idle");
    return 0;
}
