// Merging the "files" answers of many ranks: every rank lists the same
// binary with the same source files but one file of its own, so no list
// equals the merged one and every name is looked up.
//
// Usage: filesmerge [answers] [names]

#include "debugger/responses/filesresponse.h"

#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

int main(int argc, char **argv)
{
    const int answers = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    const int names = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10000;

    QStringList shared;
    for (int i = 0; i < names - 1; ++i)
        shared.append(QStringLiteral("/home/user/project/src/module_%1/file_%2.c").arg(i / 100).arg(i));
    std::vector<std::unique_ptr<FilesResponse>> list;
    for (int rank = 0; rank < answers; ++rank) {
        // Each answer's names are its own strings, as when read from text.
        QStringList files;
        for (const QString &name : shared)
            files.append(QString(name.constData(), name.size()));
        files.append(QStringLiteral("/home/user/project/src/rank_%1.c").arg(rank));
        FilesResponse::SourcesByBinary table;
        table.insert(QStringLiteral("/home/user/project/bin/app"), files);
        list.push_back(std::make_unique<FilesResponse>(table));
        list.back()->setNodeId(rank);
    }

    QElapsedTimer timer;
    timer.start();
    FilesResponse merged;
    for (const auto &answer : list)
        merged.merge(nullptr, answer.get());
    const qint64 mergeMs = timer.elapsed();
    timer.restart();
    const int distinct = merged.sourceFiles().size();
    std::printf("merge %d files answers of %d names: %lld ms (%d distinct names, set %lld ms)\n",
                answers, names, mergeMs, distinct, timer.elapsed());
    return 0;
}
