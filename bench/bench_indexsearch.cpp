// Links: strix-projectfiles strix-tasks strix-editor strix-testing
// findFilesOrFunctions over [files] files of 20 tags entries each, round by
// round: the first search after the tags are swapped in, the first after
// the path tables change, after a second swap while the old index is freed
// on a pool thread, and warm searches (goal: 1,000,000 entries under 200 ms,
// the first search included). The tags are made on a thread of their own,
// as a load makes them. The peer is a plain QString::contains, in any
// case, over the same 1,000,000 shown texts held in one vector; each ratio
// is the search's processor time over the peer's.
//
// Usage: indexsearch [files] [rounds]

#include "bench/benchutil.h"
#include "bench/cputime.h"
#include "common/projectfiles/projectfilesindex.h"

#include <QApplication>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <future>
#include <vector>

namespace {

TagsIndex makeTagsHere(const QStringList &localPaths)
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

// The tags as a load hands them over: made on a thread of their own (the
// tags thread), so that their blocks come from that thread's heap. Small
// blocks the GUI thread made and a pool thread frees are merged by the
// allocator in the GUI thread's next large allocation; a load's never are.
TagsIndex makeTags(const QStringList &localPaths)
{
    return std::async(std::launch::async, makeTagsHere, localPaths).get();
}

const QString needle = QStringLiteral("SYMBOL7");
double peerCpu = 1e300;

void timeSearch(ProjectFilesIndex &index, const char *what)
{
    PhaseClock clock;
    const int matches = index.findFilesOrFunctions(needle).size();
    const double cpu = clock.cpuMs();
    std::printf("%-40s wall %8.1f ms  cpu %8.1f ms  (%d matches), cpu ratio %5.1f\n", what,
                clock.wallMs(), cpu, matches, cpu / std::max(peerCpu, 0.001));
}

// The plain way: every shown text asked in turn, the matches listed.
void timePeer(const TagsIndex &tags, int rounds)
{
    std::vector<QString> texts;
    for (const auto &ofFile : tags) {
        for (const IndexEntry &entry : ofFile)
            texts.push_back(entry.displayText);
    }
    double wall = 1e300;
    size_t matches = 0;
    for (int round = 0; round < rounds; ++round) {
        PhaseClock clock;
        std::vector<int> matched;
        for (size_t i = 0; i < texts.size(); ++i) {
            if (texts[i].contains(needle, Qt::CaseInsensitive))
                matched.push_back(int(i));
        }
        matches = matched.size();
        wall = std::min(wall, clock.wallMs());
        peerCpu = std::min(peerCpu, clock.cpuMs());
    }
    std::printf("%-40s wall %8.1f ms  cpu %8.1f ms  (%zu matches over %zu texts)\n",
                "peer: QString::contains", wall, peerCpu, matches, texts.size());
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
    timePeer(makeTags(localPaths), std::max(rounds, 3));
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
