// Links: strix-projectfiles strix-tasks strix-editor strix-testing
// The project files index's background results and views at size:
//  - tags assembly: [entries] tags entries sent in batches of 256 to the
//    tags worker (off the GUI thread); the longest batch is printed;
//  - swap: the finished tags of [files] files (10 symbols each) swapped into
//    the index on the GUI thread, with completers and tree rebuilt (the
//    completion names come sorted from the tags thread; the replaced tree is
//    destroyed on a pool thread) (goal: 50,000 files under 1 s, the first
//    round included, and no GUI-thread step over 100 ms while a load of
//    1,000,000 entries is assembled); then the symbols of every file read
//    once (a file makes them when they are first read);
//  - filter: the "Sources" group of [files] files sorted by the view's
//    filter (goal: 50,000 rows under 1 s), and parent() asked for every row.
// Wall and thread CPU time are printed; the best of [rounds] counts.
//
// Usage: projectfilesviews [entries] [files] [rounds]

#include "bench/benchutil.h"
#include "bench/cputime.h"
#include "common/config/kivconfig.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/projectfiles/projectfilesmodel.h"
#include "common/projectfiles/projectfilesnode.h"
#include "common/projectfiles/projectfilestagsworker.h"
#include "common/streams/logger.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

QString filePath(int i)
{
    return QStringLiteral("/src/dir%1/file%2.c").arg(i % 100).arg(i);
}

IndexEntry entry(int file, int symbol)
{
    IndexEntry e;
    e.name = QStringLiteral("Function_%1_%2").arg(file).arg(symbol);
    e.displayText = e.name + QStringLiteral("(int x)");
    e.line = symbol + 1;
    e.type = IndexEntry::TypeFunction;
    return e;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int entries = argument(argc, argv, 1, 1000000);
    const int files = argument(argc, argv, 2, 50000);
    const int rounds = argument(argc, argv, 3, 3);
    IndexEntry::registerMetaType();
    registerQVariantMultiMap();
    qRegisterMetaType<TagsIndex>("TagsIndex");
    QTemporaryDir dir;
    KIVConfig config(dir.filePath("system"), dir.filePath("user"));
    config.setInternalDirsMode(KIVConfig::InternalDirsAll);

    // The batches as the load task sends them.
    QList<QVariant> batches;
    {
        QVariantMultiMap batch;
        int inBatch = 0;
        const int perFile = std::max(1, entries / files);
        for (int i = 0; i < entries; ++i) {
            if (inBatch == 0)
                batch.insert(QStringLiteral("####loadTagsIndexTaskId####"), 1);
            batch.insert(filePath(i / perFile), QVariant::fromValue(entry(i / perFile, i % perFile)));
            if (++inBatch == 256) {
                batches.append(QVariant::fromValue(batch));
                batch.clear();
                inBatch = 0;
            }
        }
        if (inBatch > 0)
            batches.append(QVariant::fromValue(batch));
    }
    TurnTimes longestBatch;
    best("tags assembly (worker thread)", rounds, [&] {
        ProjectFilesIndexTagsWorker worker;
        worker.indexingStarted(1);
        for (const QVariant &batch : qAsConst(batches)) {
            PhaseClock one;
            worker.receivePartialTags(batch);
            longestBatch.add(one.wallMs(), one.cpuMs());
        }
    });
    std::printf("  %s\n", longestBatch.text("batch").c_str());

    ProjectFilesIndex index;
    QStringList paths;
    for (int i = 0; i < files; ++i)
        paths << filePath(i);
    index.addLocalFiles(paths, paths);
    TagsIndex tags;
    for (int i = 0; i < files; ++i) {
        QMultiMap<QString, IndexEntry> &inner = tags[paths.at(i)];
        for (int s = 0; s < 10; ++s) {
            const IndexEntry e = entry(i, s);
            inner.insert(e.name.toLower(), e);
        }
    }
    // The tags thread sorts the completion names and sends them ahead of the
    // tags; only their arrival is on the GUI thread.
    QStringList names;
    best("completion names sorted (tags thread)", rounds,
         [&] { names = ProjectFilesIndex::sortedTagNames(tags); });
    const auto swap = [&] {
        QMetaObject::invokeMethod(&index, "receiveTagNames", Qt::DirectConnection,
                                  Q_ARG(int, -1), Q_ARG(QStringList, names));
        QMetaObject::invokeMethod(&index, "receiveTagsIndex", Qt::DirectConnection,
                                  Q_ARG(int, -1), Q_ARG(QStringList, paths),
                                  Q_ARG(TagsIndex, tags));
    };
    best("swap, first round", 1, swap);
    best("swap tags and rebuild tree (GUI thread)", rounds, swap);
    // A file makes its symbols when they are first read: reading every
    // file of the last swapped tree once gives their whole cost.
    int symbols = 0;
    best("symbols of every file read once", 1, [&] {
        std::function<void(const ProjectFilesNode *)> walk = [&](const ProjectFilesNode *node) {
            for (int i = 0; i < node->dirCount(); ++i)
                walk(node->dirAt(i));
            for (int i = 0; i < node->childCount(); ++i) {
                const ProjectFilesNode *child = node->childAt(i);
                if (child->mType == ProjectFilesNode::Symbol)
                    ++symbols;
                else
                    walk(child);
            }
        };
        walk(index.getTreeRoot());
    });
    std::printf("  %d symbol nodes\n", symbols);

    index.setTagsIndex(TagsIndex());
    index.rebuildTreeModel();
    ProjectFilesModel model(&index, nullptr);
    best("filter sort of the Sources group", rounds, [&] {
        ProjectFilesModelFilter filter(&index, nullptr);
        filter.setSourceModel(&model);
        filter.sort(0);
        // Touch the group so its rows are mapped and sorted.
        const QModelIndex app = filter.index(0, 0);
        for (int row = 0; row < filter.rowCount(app); ++row)
            filter.rowCount(filter.index(row, 0, app));
    });
    best("parent() of every Sources row", rounds, [&] {
        const QModelIndex app = model.index(1, 0);
        QModelIndex sources;
        for (int row = 0; row < model.rowCount(app); ++row) {
            if (model.index(row, 0, app).data().toString() == QLatin1String("Sources"))
                sources = model.index(row, 0, app);
        }
        const int n = model.rowCount(sources);
        int valid = 0;
        for (int row = 0; row < n; ++row)
            valid += model.parent(model.index(row, 0, sources)).isValid() ? 1 : 0;
        if (valid != n)
            std::printf("parent mismatch\n");
    });
    return 0;
}
