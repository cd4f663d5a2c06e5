#pragma once

#include "profiler/categories/hitcounts.h"
#include "profiler/glyphs/regionscategoryphylum.h"
#include "profiler/glyphs/regionsmodelitem.h"

#include <QColor>
#include <QPair>
#include <QSet>
#include <QSharedPointer>
#include <QStringList>
#include <QVector>

#include <memory>

// A regions table written as "label hits" pairs, one row each in the given
// order, over four samples of 10 hits capacity (40 in all), so that a row's
// share of time is hits * 2.5 %. Rows are enabled and coloured #101010,
// #202020, ... in order.
struct RegionsTable
{
    explicit RegionsTable(const QVector<QPair<QString, int>> &rows)
    {
        QSet<QString> labels;
        for (const auto &row : rows)
            labels.insert(row.first);
        phylum.reset(new RegionsCategoryPhylum(labels, QStringLiteral("%1"),
                                               QStringLiteral("The region <tt>%1</tt>"),
                                               QStringLiteral("in the region <tt>%1</tt>")));
        root.reset(new RegionsModelRootItem(phylum));
        root->setMaximumPotentialGlobalHits(40);
        root->setMaximumPotentialPerSampleHits(10);
        QVector<HitCountsScaling> scaling;
        for (int s = 0; s < 4; ++s)
            scaling.append(HitCountsScaling(*phylum, 10));
        root->setCurrentPerSampleRegionsScaling(scaling);
        int n = 0;
        for (const auto &entry : rows) {
            auto *row = new RegionsModelItem(phylum->fromLabel(entry.first), root.get());
            root->rootRow().addChild(row);
            row->resetHits(4);
            for (int s = 0, left = entry.second; left > 0; ++s, left -= 10)
                row->incrementActiveHits(s % 4, qMin(left, 10));
            row->setEnabled(true, false);
            ++n;
            row->setColour(QColor(16 * n, 16 * n, 16 * n), false);
        }
    }

    RegionsModelItem *row(const QString &label) const
    {
        return root->rootRow().findChildWithLabel(label);
    }

    QSharedPointer<RegionsCategoryPhylum> phylum;
    std::unique_ptr<RegionsModelRootItem> root;
};
