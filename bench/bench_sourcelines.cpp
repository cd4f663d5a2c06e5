// Copying the texts of the sampled source lines into every node of a
// merged call tree (addSourceLines), as the stack views wait for once the
// background read of the source files has finished. Printed beside a plain
// peer on the same data: a loop over a vector of the nodes' (file, line)
// pairs that makes the same cache look-ups and stores the texts, and the
// ratio.
//
// Each timed round hands over a cache the tree has not seen, as a finished
// read does (the first round is the first call on the tree): a cache seen
// before would let the texts already in place be kept, which is timed apart.
//
// The tree is one sample's tree of unique frames merged into a root, each
// frame's parent the frame before it or one a third of the way back, so
// the tree is both deep and wide; one frame in ten has no file.
//
// Usage: sourcelines [nodes] [files] [lines per file]

// Links: strix-profiler-categories strix-profiler-glyphs

#include "benchutil.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/glyphs/sourcelinescache.h"
#include "profiler/samples/sample.h"
#include "testing/psvtreecount.h"

#include <QRandomGenerator>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct Frame
{
    QString file;
    int line;
};

std::unique_ptr<Sample> makeSample(int nodes, const QStringList &files, int lines,
                                   std::vector<Frame> &frames)
{
    QRandomGenerator random(3);
    std::unique_ptr<Sample> sample(new Sample);
    std::vector<LUMPSVModelItem *> made;
    made.reserve(size_t(nodes));
    frames.reserve(size_t(nodes));
    for (int i = 0; i < nodes; ++i) {
        Frame frame {QString(), 0};
        if (random.bounded(10) != 0) {
            frame.file = files.at(random.bounded(files.size()));
            frame.line = 1 + random.bounded(lines);
        }
        frames.push_back(frame);
        const Position position(QStringLiteral("f%1").arg(i), frame.file, frame.line, 0, 0);
        auto *node = new LUMPSVModelItem(position, 1, 0, 0, 0, QString());
        BaseLUMPSVModelItem *parent = sample->psv();
        if (i > 0)
            parent = made[size_t(random.bounded(2) == 0 ? i - 1 : i - 1 - (i - 1) / 3)];
        parent->addChild(node);
        made.push_back(node);
    }
    return sample;
}

SourceLinesCache makeCache(const QStringList &files, int lines)
{
    QList<QVariant> positions;
    QStringList texts;
    for (int f = 0; f < files.size(); ++f) {
        for (int line = 1; line <= lines; ++line) {
            positions.append(QVariant(qint64(FileAndLineEncoding::encodeFileAndLine(f, line))));
            texts.append(QStringLiteral("    x[%1] = y[%2] + %1;").arg(line).arg(f));
        }
    }
    return SourceLinesCache(files, positions, texts);
}

} // namespace

int main(int argc, char **argv)
{
    const int nodes = argument(argc, argv, 1, 1000000);
    const int fileCount = argument(argc, argv, 2, 200);
    const int lines = argument(argc, argv, 3, 2000);

    QStringList files;
    for (int f = 0; f < fileCount; ++f)
        files.append(QStringLiteral("/home/user/src/solver/module%1/part%1.c").arg(f));
    std::vector<Frame> frames;
    const std::unique_ptr<Sample> sample = makeSample(nodes, files, lines, frames);
    const std::unique_ptr<MultiSamplePSVModelRootItem> root(new MultiSamplePSVModelRootItem(
        1, QList<Sample *> {sample.get()}, 0, 0, nullptr, nullptr, nullptr));
    const int rounds = 3;
    // Built apart so that every round reads texts of its own.
    std::vector<SourceLinesCache> caches;
    for (int round = 0; round < 2 * rounds; ++round)
        caches.push_back(makeCache(files, lines));
    std::printf("%lld merged nodes, %d files of %d lines in the cache\n",
                static_cast<long long>(countNodes(*root)), fileCount, lines);

    size_t next = 0;
    const double treeMs = fastestMs(rounds, [&] { root->addSourceLines(caches[next++]); });
    const SourceLinesCache &last = caches[next - 1];
    const double againMs = fastestMs(rounds, [&] { root->addSourceLines(last); });

    std::vector<QString> texts(frames.size());
    const double peerMs = fastestMs(rounds, [&] {
        const SourceLinesCache &cache = caches[next++];
        for (size_t i = 0; i < frames.size(); ++i) {
            const Frame &frame = frames[i];
            if (!frame.file.isEmpty() && frame.line > 0)
                texts[i] = cache.getSourceLine(frame.file, frame.line);
        }
    });
    qint64 filled = 0;
    for (const QString &text : texts)
        filled += !text.isNull();

    std::printf("%-44s %9.1f ms   peer %9.1f ms   ratio %6.2f   (goal <= 200 ms)\n",
                "addSourceLines over the tree", treeMs, peerMs, treeMs / peerMs);
    std::printf("%-44s %9.1f ms\n", "addSourceLines again with the same cache", againMs);
    std::printf("%-44s %9lld\n", "lines found by the peer", static_cast<long long>(filled));
    // The floor of any walk over the nodes themselves.
    qint64 counted = 0;
    const double walkMs = fastestMs(3, [&] { counted = countNodes(*root); });
    std::printf("%-44s %9.1f ms   (%lld nodes)\n", "a bare walk over the tree", walkMs,
                static_cast<long long>(counted));
    return 0;
}
