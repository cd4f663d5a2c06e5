// The regions policy over a profile's footprints: making the policy (the
// region categories, one table row per label in the guessed label order
// and the rows of every footprint), recomputing every footprint's region
// after a row is enabled, and refilling the regions table from a merged
// tree. Each is printed beside a plain peer doing the least the same work
// needs on the same data (hash tables of strings, a walk over the tree
// adding each footprint's hits to its labels' counters), and the ratio.
//
// Usage: regionspolicy [footprints] [distinct labels] [tree nodes]

// Links: strix-profiler-glyphs

#include "benchutil.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/glyphs/footprintcategoryphylum.h"
#include "profiler/glyphs/regionscategorisationpolicy.h"
#include "profiler/glyphs/regionscategoryphylum.h"
#include "profiler/glyphs/regionsmodelitem.h"
#include "profiler/samples/footprintshashtable.h"
#include "profiler/samples/sample.h"
#include "testing/samplestext.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSet>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Draws random label sequences into a footprints table and times three steps that build on each
// other: making the policy, toggling one of its rows, and refilling its table from a tree. The
// table's phylum is shared by the policy, the tree root and the peers, so they all work on the
// same footprints. The policy left by the last timed build serves the two later steps, so the
// order of the measurements matters.
void report(const char *what, double ms, double peerMs, const char *goal)
{
    // A ratio below 1 means the measured code beat its peer; a peer time of zero prints 0 instead
    // of dividing by it.
    std::printf("%-40s %9.3f ms   peer %9.3f ms   ratio %6.2f   (goal %s)\n", what, ms, peerMs,
                peerMs > 0 ? ms / peerMs : 0.0, goal);
}

// One sample whose tree is main > a_i > b_j, each leaf counting one active
// core in one of the footprints.
std::unique_ptr<Sample> treeSample(int nodes, const QList<quint64> &hashes)
{
    std::unique_ptr<Sample> sample(new Sample);
    // About the square root of the leaf count goes under each a_i, so a million leaves make 1000
    // groups of 1000. With 10 leaves the width is 3 and the last group holds a single leaf,
    // because both loops stop on the total made.
    const int width = std::max(1, int(std::sqrt(double(nodes))));
    LUMPSVModelItem *root = sample->psv();
    int made = 0;
    for (int i = 0; made < nodes; ++i) {
        for (int j = 0; j < width && made < nodes; ++j, ++made) {
            std::unique_ptr<LUMPSVModelItem> thread(new LUMPSVModelItem);
            LUMPSVModelItem *at = thread.get();
            for (const QString &name : {QStringLiteral("main"), QStringLiteral("a_%1").arg(i),
                                        QStringLiteral("b_%1").arg(j)}) {
                at = new LUMPSVModelItem(at, SamplesText::frame(name), QString());
            }
            // The hashes are dealt out in turn and start again at the end of the list, which
            // therefore must not be empty.
            root->mergeThreadIntoModel(thread.get(), CoreStatus::Active, false,
                                       hashes.at(made % hashes.size()));
        }
    }
    return sample;
}

} // namespace

int main(int argc, char **argv)
{
    const int footprints = argument(argc, argv, 1, 10000);
    const int labels = argument(argc, argv, 2, 200);
    const int nodes = argument(argc, argv, 3, 1000000);

    QRandomGenerator random(3);
    FootprintsHashTable table;
    QList<quint64> hashes;
    // Runs until the table is large enough, not for a fixed number of draws. A sequence drawn
    // again leaves the size as it was but still adds its hash to the list. The labels must allow
    // enough different sequences of one to six for the loop to end: a single label gives just six.
    while (table.size() < footprints) {
        QStringList sequence;
        const int length = 1 + int(random.bounded(6));
        for (int i = 0; i < length; ++i)
            sequence.append(QStringLiteral("region_%1").arg(random.bounded(labels)));
        hashes.append(table.hashForFootprint(sequence));
    }
    const QSharedPointer<FootprintCategoryPhylum> footprintPhylum(
        new FootprintCategoryPhylum(table));

    std::unique_ptr<RegionsFromFootprintCategorisationPolicy> policy;
    const double buildMs = fastestMs(5, [&] {
        // Drops the previous policy before the next is made, so two never exist at once; from the
        // second run on, the time includes destroying the old one.
        policy.reset();
        policy.reset(new RegionsFromFootprintCategorisationPolicy(footprintPhylum));
    });
    const double buildPeerMs = fastestMs(5, [&] {
        QHash<QString, int> rowOfLabel;
        // The size before the insertion is the next free row, so the labels get 0, 1, 2 in the
        // guessed order.
        for (const QString &label : footprintPhylum->guessLabelOrder())
            rowOfLabel.insert(label, rowOfLabel.size());
        QHash<quint64, QVector<int>> rowsOfFootprint;
        for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
            QVector<int> &rows = rowsOfFootprint[it.key()];
            for (const QString &label : it.value()) {
                const int row = rowOfLabel.value(label);
                // A label that occurs twice in a footprint still gives one row: labels in rows 4,
                // 9, 4 leave 4 and 9.
                if (!rows.contains(row))
                    rows.append(row);
            }
        }
    });
    std::printf("%d footprints over %d labels (%d rows)\n", table.size(), labels,
                policy->flatRegionsViewModel()->rootRow().childCount());
    report("policy, rows and footprint rows", buildMs, buildPeerMs, "<= 50 ms");

    RegionsModelItem *row = policy->flatRegionsViewModel()->rootRow().getChildren().first();
    bool enabled = false;
    const double toggleMs = fastestMs(9, [&] {
        // Flipped on each run so that a run never asks for the state the one before it set.
        enabled = !enabled;
        row->setEnabled(enabled, true);
    });
    const QString toggled = row->regionCategory().debugString();
    const double togglePeerMs = fastestMs(9, [&] {
        QHash<quint64, QString> regionOf;
        const QSet<QString> on {toggled};
        for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
            // Searches from the end, so the last enabled label in the sequence decides the region.
            // A footprint without one gets no entry.
            for (int i = it.value().size() - 1; i >= 0; --i) {
                if (on.contains(it.value().at(i))) {
                    regionOf.insert(it.key(), it.value().at(i));
                    break;
                }
            }
        }
    });
    report("enablement after a toggle", toggleMs, togglePeerMs, "<= 10 ms");

    std::vector<std::unique_ptr<Sample>> owner;
    owner.push_back(treeSample(nodes, hashes));
    const QList<Sample *> samples {owner.back().get()};
    MultiSamplePSVModelRootItem root(1, samples, 0, 0, policy->categories(), footprintPhylum,
                                     nullptr);
    // The samples are needed only to build the root, so they are freed before the timing starts.
    owner.clear();
    const double updateMs
        = fastestMs(3, [&] { policy->updateRegionsModelData(root, DataScope::Threads); });
    // The peer: the same walk adding each footprint's hits to counters.
    QHash<CategoryRef, QVector<int>> rowsOf;
    // Both lookups are filled outside the timed part, so the peer pays only for its walk and
    // additions.
    QHash<QString, int> index;
    for (const QString &label : footprintPhylum->guessLabelOrder())
        index.insert(label, index.size());
    for (const CategoryRef &footprint : *footprintPhylum) {
        QVector<int> &rows = rowsOf[footprint];
        for (const QString &label : footprintPhylum->toFootprint(footprint)) {
            if (!rows.contains(index.value(label)))
                rows.append(index.value(label));
        }
    }
    const double updatePeerMs = fastestMs(3, [&] {
        std::vector<qint64> counters(size_t(index.size()), 0);
        // An explicit stack replaces recursion; the order of the visits does not matter because
        // the counters only sum.
        std::vector<const PSVModelItem *> work {&root};
        while (!work.empty()) {
            const auto *node = static_cast<const MultiSamplePSVModelItem *>(work.back());
            work.pop_back();
            const SparseArray<HitCounts> &array
                = node->unscaledPerSampleFootprints(DataScope::Threads);
            for (auto it = array.begin(); it != array.end(); ++it) {
                for (const auto &entry : it->mActiveSelfAndChildHits) {
                    // The whole value goes to each row of the footprint: 3 hits with rows 4 and 9
                    // add 3 to both. A category not in the hash yields an empty list and adds
                    // nothing.
                    for (int r : rowsOf.value(entry.category))
                        counters[size_t(r)] += entry.value;
                }
            }
            for (int i = 0; i < node->childCount(); ++i)
                work.push_back(node->childAt(i));
        }
    });
    std::printf("tree of %d leaves\n", nodes);
    report("updateRegionsModelData", updateMs, updatePeerMs, "<= 1000 ms");
    // The goals are only printed, so a slow run also exits with 0.
    return 0;
}
