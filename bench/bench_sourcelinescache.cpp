// Filling the cache of source-line texts from a background read's result,
// and looking lines up in it, beside a plain peer on the same data: a
// QHash filled from the same keys and texts without the variant list.
//
// Goal: a cache of 1,000,000 positions <= 300 ms.
//
// Usage: sourcelinescache [positions] [files] [rounds]
//
// Links: strix-profiler-glyphs

#include "benchutil.h"
#include "profiler/glyphs/sourcelinescache.h"

#include <QCoreApplication>
#include <QHash>
#include <QRandomGenerator>

#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int positions = argument(argc, argv, 1, 1000000);
    const int files = argument(argc, argv, 2, 1000);
    const int rounds = argument(argc, argv, 3, 3);

    QStringList fileList;
    for (int f = 0; f < files; ++f)
        fileList << QStringLiteral("/src/dir%1/file%2.c").arg(f % 37).arg(f);
    QRandomGenerator random(42);
    QList<QVariant> codes;
    QStringList texts;
    std::vector<qint64> keys;
    codes.reserve(positions);
    texts.reserve(positions);
    keys.reserve(positions);
    for (int i = 0; i < positions; ++i) {
        const qint64 key = FileAndLineEncoding::encodeFileAndLine(
            int(random.bounded(files)), int(random.bounded(20000)) + 1);
        keys.push_back(key);
        codes << QVariant(key);
        texts << QStringLiteral("    x = compute(a, b) + %1;").arg(i % 977);
    }

    SourceLinesCache cache;
    const double ms = fastestMs(rounds, [&] { cache = SourceLinesCache(fileList, codes, texts); });
    QHash<qint64, QString> peer;
    const double peerMs = fastestMs(rounds, [&] {
        QHash<qint64, QString> table;
        table.reserve(positions);
        for (int i = 0; i < positions; ++i)
            table.insert(keys[size_t(i)], texts.at(i));
        peer = table;
    });
    std::printf("fill %d positions over %d files: %8.1f ms (peer %8.1f ms, ratio %.2f; goal "
                "<= 300 ms)\n",
                positions, files, ms, peerMs, peerMs > 0 ? ms / peerMs : 0.0);

    // Lookups by (file, line), as the nodes copy their lines.
    qint64 found = 0;
    const double lookupMs = fastestMs(rounds, [&] {
        for (int i = 0; i < positions; ++i) {
            const qint64 key = keys[size_t(i)];
            found += cache.getSourceLine(FileAndLineEncoding::decodeFile(key, fileList),
                                         FileAndLineEncoding::decodeLine(key))
                         .size();
        }
    });
    qint64 peerFound = 0;
    const double peerLookupMs = fastestMs(rounds, [&] {
        for (int i = 0; i < positions; ++i)
            peerFound += peer.value(keys[size_t(i)]).size();
    });
    std::printf("look up %d lines: %8.1f ms (peer by key %8.1f ms, ratio %.2f)\n", positions,
                lookupMs, peerLookupMs, peerLookupMs > 0 ? lookupMs / peerLookupMs : 0.0);
    return found == peerFound ? 0 : 1;
}
