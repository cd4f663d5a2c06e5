#pragma once

// Hit counts and scalings written as short text, so that case tables stay
// readable:
//   counts:  "A NONE=3 MPI_P2P_MAIN_THREAD=2; S UNSPECIFIED_SLEEPING=1; self 1/0 NONE"
//   scaling: "A NONE=1 OMP=0.5; S NONE=1; max 10 rescaled"
// Parts are separated by ";" and may be left out; entries keep their order;
// "self <active>/<sleeping> <category>" gives the self hits and the
// category ("nullptr" for none). Categories are debug names of the phylum.

#include "profiler/categories/categoryphylum.h"
#include "profiler/categories/hitcounts.h"
#include "profiler/categories/samplehitcounts.h"

#include <QString>
#include <QStringList>

namespace HitCountsText {

inline CategoryRef category(const CategoryPhylum &phylum, const QString &name)
{
    return name == QLatin1String("nullptr") ? CategoryRef()
                                            : phylum.findCategoryWithDebugName(name);
}

template<typename T, typename Convert>
void readEntries(const CategoryPhylum &phylum, const QStringList &words, CategoryTable<T> &table,
                 Convert convert)
{
    for (int i = 1; i < words.size(); ++i) {
        const int eq = words[i].indexOf(QLatin1Char('='));
        table.add(category(phylum, words[i].left(eq)), convert(words[i].mid(eq + 1)));
    }
}

inline HitCounts counts(const CategoryPhylum &phylum, const QString &text)
{
    HitCounts h;
    for (const QString &part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList words = part.simplified().split(QLatin1Char(' '));
        if (words[0] == QLatin1String("A")) {
            readEntries(phylum, words, h.mActiveSelfAndChildHits,
                        [](const QString &v) { return v.toLongLong(); });
        } else if (words[0] == QLatin1String("S")) {
            readEntries(phylum, words, h.mSleepingSelfAndChildHits,
                        [](const QString &v) { return v.toLongLong(); });
        } else if (words[0] == QLatin1String("self")) {
            const QStringList self = words.value(1).split(QLatin1Char('/'));
            h.activeSelfHits = self.value(0).toLongLong();
            h.sleepingSelfHits = self.value(1).toLongLong();
            h.category = category(phylum, words.value(2, QStringLiteral("nullptr")));
        }
    }
    return h;
}

// Entries in order, zeros included; "self" only when any self hit or the
// category is set.
inline QString text(const HitCounts &h)
{
    QStringList parts;
    auto write = [&](const char *tag, const CategoryTable<qint64> &table) {
        if (!table.hasEntries())
            return;
        QString part = QLatin1String(tag);
        for (const auto &entry : table)
            part += QStringLiteral(" %1=%2").arg(entry.category.debugString()).arg(entry.value);
        parts << part;
    };
    write("A", h.mActiveSelfAndChildHits);
    write("S", h.mSleepingSelfAndChildHits);
    if (h.activeSelfHits || h.sleepingSelfHits || !h.category.isNull())
        parts << QStringLiteral("self %1/%2 %3")
                     .arg(h.activeSelfHits)
                     .arg(h.sleepingSelfHits)
                     .arg(h.category.debugString());
    return parts.join(QStringLiteral("; "));
}

// A per-sample element as the hit counts it holds.
inline QString text(const SampleHitCounts &h)
{
    return text(h.hits());
}

inline HitCountsScaling scaling(const CategoryPhylum &phylum, const QString &text)
{
    HitCountsScaling f(phylum, 0);
    f.activeHitsScaleFactor.clear();
    f.sleepingHitScaleFactor.clear();
    for (const QString &part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList words = part.simplified().split(QLatin1Char(' '));
        if (words[0] == QLatin1String("A")) {
            readEntries(phylum, words, f.activeHitsScaleFactor,
                        [](const QString &v) { return v.toDouble(); });
        } else if (words[0] == QLatin1String("S")) {
            readEntries(phylum, words, f.sleepingHitScaleFactor,
                        [](const QString &v) { return v.toDouble(); });
        } else if (words[0] == QLatin1String("max")) {
            f.maxHits = words.value(1).toLongLong();
            f.rescaling = words.contains(QLatin1String("rescaled"));
        }
    }
    return f;
}

// Factors other than 1 only, in the phylum's category order, then the
// height: "A OMP=4; S NONE=0.5; max 10 rescaled". A category without a
// factor reads 0 and so is written.
inline QString text(const HitCountsScaling &f)
{
    QStringList parts;
    auto write = [&](const char *tag, const CategoryTable<double> &table) {
        QString part;
        for (CategoryRef c : f.categoryPhylum()->categories()) {
            const double v = table.value(c);
            if (v != 1.0)
                part += QStringLiteral(" %1=%2").arg(c.debugString()).arg(v);
        }
        if (!part.isEmpty())
            parts << QLatin1String(tag) + part;
    };
    write("A", f.activeHitsScaleFactor);
    write("S", f.sleepingHitScaleFactor);
    parts << QStringLiteral("max %1%2").arg(f.maxHits).arg(f.rescaling ? " rescaled" : "");
    return parts.join(QStringLiteral("; "));
}

} // namespace HitCountsText
