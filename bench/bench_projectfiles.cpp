// Links: strix-projectfiles strix-tasks strix-editor strix-testing
// The project files index at size, over generated trees:
//  - directory listing: [dirs] directories (100 groups of dirs/100) walked by
//    the listing task (goal: 100,000 under 3 s);
//  - file search: [paths] debugger paths against [searchDirs] search
//    directories holding 100 files each, cold (directory cache emptied) and
//    warm (goals: 100,000 against 1,000 under 5 s cold, 1 s warm);
//  - tree rebuild: [files] indexed files with 10 symbols each (goal: 50,000
//    files and 500,000 symbols under 1 s); the replaced tree is destroyed
//    on a pool thread, outside the thread CPU time;
//  - findFilesOrFunctions over [files] x 20 tags entries (goal: 1,000,000
//    entries under 200 ms).
// Wall and thread CPU time are printed; the best of [rounds] counts.
//
// Usage: projectfiles [dirs] [paths] [searchDirs] [files] [rounds]

#include "bench/benchutil.h"
#include "bench/cputime.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/tasks/listsourcedirstask.h"
#include "common/tasks/searchforfilestask.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int dirs = argument(argc, argv, 1, 100000);
    const int paths = argument(argc, argv, 2, 100000);
    const int searchDirs = argument(argc, argv, 3, 1000);
    const int files = argument(argc, argv, 4, 50000);
    const int rounds = argument(argc, argv, 5, 3);

    QTemporaryDir root;
    // Directory listing.
    {
        const QString base = root.filePath(QStringLiteral("walk"));
        for (int i = 0; i < dirs; ++i)
            QDir().mkpath(QStringLiteral("%1/g%2/d%3").arg(base).arg(i % 100).arg(i));
        int listed = 0;
        best("list directories", rounds, [&] {
            ListSourceDirsTask task;
            task.setBaseDirs({base});
            listed = task.doTask().toStringList().size();
        });
        std::printf("  %d directories listed\n", listed);
    }
    // File search.
    {
        QStringList dirsToSearch;
        for (int d = 0; d < searchDirs; ++d) {
            const QString dir = root.filePath(QStringLiteral("src/m%1/lib%2").arg(d % 10).arg(d));
            QDir().mkpath(dir);
            dirsToSearch << dir;
            for (int f = 0; f < 100; ++f) {
                QFile file(QStringLiteral("%1/f%2_%3.c").arg(dir).arg(d % 50).arg(f));
                file.open(QIODevice::WriteOnly);
            }
        }
        QStringList debugPaths;
        for (int p = 0; p < paths; ++p)
            debugPaths << QStringLiteral("/build/m%1/lib%2/f%3_%4.c")
                              .arg(p % 10)
                              .arg(p % searchDirs)
                              .arg(p % 50)
                              .arg(p % 100);
        int found = 0;
        auto search = [&](bool cold) {
            SearchForFilesTask task;
            task.setFileList(debugPaths);
            task.setSearchDirs(dirsToSearch);
            task.setClearStaticCache(cold);
            found = task.doTask().toMap().value("canonicalDebugPaths").toStringList().size();
        };
        best("file search, cold", rounds, [&] { search(true); });
        best("file search, warm", rounds, [&] { search(false); });
        std::printf("  %d of %d paths found\n", found, paths);
    }
    // Tree rebuild and look-ups.
    {
        ProjectFilesIndex index;
        QStringList debugPaths;
        QStringList localPaths;
        for (int f = 0; f < files; ++f) {
            debugPaths << QStringLiteral("/build/proj/mod%1/sub%2/file%3.%4")
                              .arg(f % 20)
                              .arg(f % 200)
                              .arg(f)
                              .arg(f % 5 ? "c" : "h");
            localPaths << QStringLiteral("/home/user/proj/mod%1/sub%2/file%3.%4")
                              .arg(f % 20)
                              .arg(f % 200)
                              .arg(f)
                              .arg(f % 5 ? "c" : "h");
        }
        index.addLocalFiles(debugPaths, localPaths);
        TagsIndex tags;
        for (int f = 0; f < files; ++f) {
            QMultiMap<QString, IndexEntry> &ofFile = tags[localPaths.at(f)];
            for (int s = 0; s < 20; ++s) {
                IndexEntry entry;
                entry.name = QStringLiteral("Klass%1::method%2").arg(f).arg(s);
                entry.displayText = entry.name + QStringLiteral("(int a) : int");
                entry.line = s + 1;
                entry.type = IndexEntry::TypeFunction;
                ofFile.insert(entry.name.toLower(), entry);
            }
        }
        // Half of the entries share their shown text, so 10 symbols per file.
        for (auto &ofFile : tags) {
            int s = 0;
            for (IndexEntry &entry : ofFile)
                entry.displayText = QStringLiteral("symbol%1()").arg(s++ % 10);
        }
        index.setTagsIndex(tags);
        best("tree rebuild", rounds, [&] { index.rebuildTreeModel(); });
        int matches = 0;
        best("findFilesOrFunctions", rounds,
             [&] { matches = index.findFilesOrFunctions(QStringLiteral("SYMBOL7")).size(); });
        std::printf("  %d files, %d tags entries, %d matches\n", files, files * 20, matches);
    }
    return 0;
}
