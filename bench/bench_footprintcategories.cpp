// Making the footprint categories of a profile: one category per footprint
// of the profile's table, the maps between hashes and categories, and the
// guessed order of the region labels; then a fromHash look-up of every
// footprint. Printed beside a plain peer on the same table (copying the
// entries into a hash by hash and sorting the label sequences by length,
// the least the same work needs) and the ratio.
//
// Usage: footprintcategories [footprints] [distinct labels]

// Links: strix-profiler-glyphs

#include "benchutil.h"
#include "profiler/glyphs/footprintcategoryphylum.h"
#include "profiler/samples/footprintshashtable.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    const int footprints = argument(argc, argv, 1, 10000);
    const int labels = argument(argc, argv, 2, 200);

    // Nested regions: each footprint an enclosing label and up to five
    // labels inside it.
    QRandomGenerator random(3);
    FootprintsHashTable table;
    QList<quint64> hashes;
    while (table.size() < footprints) {
        QStringList sequence;
        const int length = 1 + int(random.bounded(6));
        for (int i = 0; i < length; ++i)
            sequence.append(QStringLiteral("region_%1").arg(random.bounded(labels)));
        hashes.append(table.hashForFootprint(sequence));
    }

    std::unique_ptr<FootprintCategoryPhylum> phylum;
    const double buildMs = fastestMs(5, [&] { phylum.reset(new FootprintCategoryPhylum(table)); });
    const double peerMs = fastestMs(5, [&] {
        QHash<quint64, QStringList> copy;
        QVector<const QStringList *> sequences;
        for (auto it = table.constBegin(); it != table.constEnd(); ++it)
            sequences.append(&copy.insert(it.key(), it.value()).value());
        std::stable_sort(
            sequences.begin(), sequences.end(),
            [](const QStringList *a, const QStringList *b) { return a->size() < b->size(); });
        QSet<QString> seen;
        for (const QStringList *sequence : qAsConst(sequences)) {
            for (const QString &label : *sequence)
                seen.insert(label);
        }
    });
    std::printf("%d footprints over %d labels (%d in the label order)\n", table.size(), labels,
                int(phylum->guessLabelOrder().size()));
    std::printf("%-40s %9.3f ms   peer %9.3f ms   ratio %6.2f   (goal <= 50 ms)\n",
                "categories and label order", buildMs, peerMs, peerMs > 0 ? buildMs / peerMs : 0.0);
    int found = 0;
    const double lookupMs = fastestMs(5, [&] {
        found = 0;
        for (quint64 hash : qAsConst(hashes))
            found += phylum->fromHash(hash).isNull() ? 0 : 1;
    });
    std::printf("%-40s %9.3f ms   (%d found)\n", "fromHash of every footprint", lookupMs, found);
    return 0;
}
