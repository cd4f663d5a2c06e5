// Painting activity glyphs with the glyph delegate, the way the views ask
// for them:
//  - a page of a stack view: 60 rows of 170-pixel glyphs over 10,000
//    samples each (goal <= 30 ms);
//  - one glyph of 1,000,000 samples in a 200-pixel cell (goal <= 5 ms);
//  - a folded block of 100,000 source lines: its one glyph (paintMultiple)
//    and its tool tip, both adding up every line's glyph (goal <= 100 ms
//    each);
//  - the width of the text area, which every painted cell needs: measured
//    once per font rather than per cell.
// The tree nodes fill their glyphs from their per-sample hit counts and
// lay them out for the sums of the paints on the way: the first paint of
// glyphs just filled is printed as well, and, as the user waits for both,
// the fill and first paint together beside the same done as before, when
// the records were filled first and the first paint laid them out. A record
// written directly after the fill, and the first paint after it, is timed
// beside the same write laid out afresh by the paint.
// Beside each figure a plain peer on the same data: the column sums taken
// from flat per-sample arrays and drawn with QPainter::fillRect, the least
// any glyph painter must do, and the ratio.
//
// Run with the offscreen platform (QT_QPA_PLATFORM=offscreen) where there is
// no display.
//
// Usage: timeglyphpaint [samples per row] [samples of the long glyph] [block lines] [rounds]

// Links: strix-profiler-glyphs-view

#include "bench/benchutil.h"
#include "profiler/categories/applicationactivitycategoryphylum.h"
#include "profiler/categories/cputimeglyphdata.h"
#include "profiler/categories/hitcounts.h"
#include "profiler/glyphs/timeglyphsamplewriter.h"
#include "profiler/glyphs/view/timeglyphdelegate.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

const char *const categoryNames[] = {"NONE", "MPI_P2P_MAIN_THREAD", "OMP"};
constexpr int categoryCount = 3;

CategoryRef categoryAt(int i)
{
    return ApplicationActivityCategoryPhylum::instance().findCategoryWithDebugName(
        QLatin1String(categoryNames[i]));
}

// A glyph with its samples also as flat arrays, for the peer.
struct Glyph
{
    CpuTimeGlyphData data;
    std::vector<float> hits[categoryCount];
    std::vector<float> maxHits;
};

// Every step-th sample of the samples holds a record of up to three
// categories.
Glyph makeGlyph(int samples, int step, QRandomGenerator &random)
{
    Glyph glyph;
    glyph.data.samples = SparseArray<TimeGlyphHitCounts>(samples);
    for (auto &h : glyph.hits)
        h.assign(size_t(samples), 0.0f);
    glyph.maxHits.assign(size_t(samples), 0.0f);
    const CategoryRef categories[] = {categoryAt(0), categoryAt(1), categoryAt(2)};
    for (int s = 0; s < samples; s += step) {
        TimeGlyphHitCounts record;
        record.unset = false;
        record.maxHits = 16;
        float left = 16;
        for (int c = 0; c < categoryCount; ++c) {
            const float h = float(random.bounded(int(left) + 1));
            left -= h;
            if (h > 0) {
                record.hits.insert(categories[c], h);
                glyph.hits[c][size_t(s)] = h;
            }
        }
        glyph.maxHits[size_t(s)] = record.maxHits;
        glyph.data.samples.findOrInsert(s) = record;
        glyph.data.totals += record;
    }
    glyph.data.maximumPotentialHits = qint64(16) * samples;
    return glyph;
}

// A node's per-sample counts behind a glyph, as its fill reads them.
struct Counts
{
    SparseArray<HitCounts> perSample;
    HitCountsScaling scaling;
    qint64 maximumPotentialHits = 0;
};

Counts countsOf(const Glyph &glyph)
{
    Counts counts;
    const int samples = glyph.data.numSamples();
    counts.perSample = SparseArray<HitCounts>(samples);
    counts.scaling = HitCountsScaling(ApplicationActivityCategoryPhylum::instance(), 16);
    counts.maximumPotentialHits = glyph.data.maximumPotentialHits;
    for (auto it = glyph.data.samples.constBegin(); it != glyph.data.samples.constEnd(); ++it) {
        HitCounts &hits = counts.perSample.findOrInsert(it.index());
        for (int c = 0; c < categoryCount; ++c) {
            const float h = glyph.hits[c][size_t(it.index())];
            if (h > 0)
                hits.addChildHits(qint64(h), 0, categoryAt(c));
        }
        hits.category = categoryAt(0);
    }
    return counts;
}

// A node's glyph as the nodes fill it: the records written in order, summed
// and laid out on the way.
QVariant filled(const Counts &counts)
{
    CpuTimeGlyphData glyph;
    glyph.samples.resize(counts.perSample.size());
    glyph.maximumPotentialHits = counts.maximumPotentialHits;
    size_t records = 0;
    for (const auto &run : counts.perSample.runs())
        records += run.elements.size();
    TimeGlyphSampleWriter writer(glyph, records);
    for (auto it = counts.perSample.constBegin(); it != counts.perSample.constEnd(); ++it)
        CpuTimeGlyphData::setSelfAndChildHits(writer.seek(it), *it, counts.scaling);
    writer.finish();
    return QVariant::fromValue(glyph);
}

// The same as the nodes filled it before: the records through a write
// cursor, then a walk over them for the totals; the first paint lays them
// out.
QVariant filledBefore(const Counts &counts)
{
    CpuTimeGlyphData glyph;
    glyph.samples.resize(counts.perSample.size());
    glyph.maximumPotentialHits = counts.maximumPotentialHits;
    SparseArray<TimeGlyphHitCounts>::Cursor cursor(glyph.samples, 0);
    for (auto it = counts.perSample.constBegin(); it != counts.perSample.constEnd(); ++it) {
        cursor.seek(it);
        CpuTimeGlyphData::setSelfAndChildHits(*cursor, *it, counts.scaling);
    }
    glyph.totals = TimeGlyphHitCounts();
    for (auto it = glyph.samples.constBegin(); it != glyph.samples.constEnd(); ++it)
        glyph.totals += *it;
    return QVariant::fromValue(glyph);
}

class GlyphModel : public QAbstractListModel
{
public:
    explicit GlyphModel(QVector<QVariant> rows)
        : mRows(std::move(rows))
    {
    }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : mRows.size();
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        return role == Qt::DisplayRole ? mRows.value(index.row()) : QVariant();
    }
    // The glyph of a row, to be written to in place.
    CpuTimeGlyphData &glyph(int row)
    {
        return *static_cast<CpuTimeGlyphData *>(mRows[row].data());
    }

private:
    QVector<QVariant> mRows;
};

QColor peerColour(int c)
{
    static const QColor colours[] = {QColor(0x50dc50), QColor(0x5050dc), QColor(0xff8000)};
    return colours[c];
}

// The peer's column: sums from the flat arrays, bars stacked from the
// bottom.
void peerColumn(QPainter &painter, const Glyph &glyph, int s0, int s1, int x, int y, int height)
{
    float capacity = 0;
    float sums[categoryCount] = {};
    for (int s = s0; s < s1; ++s) {
        capacity += glyph.maxHits[size_t(s)];
        for (int c = 0; c < categoryCount; ++c)
            sums[c] += glyph.hits[c][size_t(s)];
    }
    if (capacity == 0)
        return;
    float running = 0;
    int previous = 0;
    for (int c = 0; c < categoryCount; ++c) {
        running += sums[c];
        const int top = int(height * std::min(running, capacity) / capacity);
        if (top > previous)
            painter.fillRect(x, y + height - top, 1, top - previous, peerColour(c));
        previous = top;
    }
}

void peerGlyph(QPainter &painter, const Glyph &glyph, const QRect &rect)
{
    painter.fillRect(rect, QColor(240, 240, 240));
    const int n = int(glyph.maxHits.size());
    const int columns = rect.width();
    for (int i = 0; i < columns; ++i) {
        const int s0 = int(qint64(i) * n / columns);
        int s1 = int(qint64(i + 1) * n / columns);
        if (s1 == s0)
            s1 = s0 + 1;
        peerColumn(painter, glyph, s0, s1, rect.left() + i, rect.top(), rect.height());
    }
}

QStyleOptionViewItem optionFor(const QRect &rect)
{
    QStyleOptionViewItem option;
    option.rect = rect;
    option.state = QStyle::State_Enabled;
    return option;
}

void report(const char *what, double ms, double peerMs, const char *goal)
{
    std::printf("%-46s %8.2f ms   peer %8.2f ms   ratio %6.2f   (%s)\n", what, ms, peerMs,
                peerMs > 0 ? ms / peerMs : 0.0, goal);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rowSamples = argument(argc, argv, 1, 10000);
    const int longSamples = argument(argc, argv, 2, 1000000);
    const int blockLines = argument(argc, argv, 3, 100000);
    const int rounds = argument(argc, argv, 4, 5);
    QRandomGenerator random(42);

    TimeGlyphDelegate delegate(nullptr);
    delegate.sampleDurationMs = 10;
    // The text area makes the cell 170 pixels of glyph wide.
    const int textWidth = delegate.calculateTextWidth();
    const int cellWidth = 170 + 4 + textWidth + 2;
    const int rowHeight = 16;

    // A page of a stack view.
    {
        const int rows = 60;
        std::vector<Glyph> glyphs;
        for (int i = 0; i < 10; ++i)
            glyphs.push_back(makeGlyph(rowSamples, 1, random));
        QVector<QVariant> values;
        for (int row = 0; row < rows; ++row)
            values.append(QVariant::fromValue(glyphs[size_t(row % 10)].data));
        GlyphModel model(values);
        QImage image(cellWidth, rows * rowHeight, QImage::Format_ARGB32_Premultiplied);
        const double ms = fastestMs(rounds, [&] {
            QPainter painter(&image);
            for (int row = 0; row < rows; ++row)
                delegate.paint(&painter, optionFor(QRect(0, row * rowHeight, cellWidth, rowHeight)),
                               model.index(row));
        });
        const double peerMs = fastestMs(rounds, [&] {
            QPainter painter(&image);
            for (int row = 0; row < rows; ++row)
                peerGlyph(painter, glyphs[size_t(row % 10)],
                          QRect(2, row * rowHeight + 1, 170, rowHeight - 2));
        });
        std::vector<Counts> counts;
        for (const Glyph &glyph : glyphs)
            counts.push_back(countsOf(glyph));
        const auto paintPage = [&](const GlyphModel &page) {
            QPainter painter(&image);
            for (int row = 0; row < rows; ++row)
                delegate.paint(&painter, optionFor(QRect(0, row * rowHeight, cellWidth, rowHeight)),
                               page.index(row));
        };
        // Every row a node of its own, its glyph filled afresh.
        const auto fillPage = [&](QVariant (*fill)(const Counts &)) {
            QVector<QVariant> page;
            for (int row = 0; row < rows; ++row)
                page.append(fill(counts[size_t(row % 10)]));
            return page;
        };
        double firstMs = 0;
        for (int round = 0; round < rounds; ++round) {
            GlyphModel freshModel(fillPage(filled));
            const double once = fastestMs(1, [&] { paintPage(freshModel); });
            firstMs = round == 0 ? once : std::min(firstMs, once);
        }
        const auto [fillPaintMs, fillPaintBeforeMs] = fastestByTurnsMs(
            rounds,
            [&] {
                return fastestMs(1, [&] {
                    GlyphModel freshModel(fillPage(filled));
                    paintPage(freshModel);
                });
            },
            [&] {
                return fastestMs(1, [&] {
                    GlyphModel freshModel(fillPage(filledBefore));
                    paintPage(freshModel);
                });
            });
        std::printf("%d rows of %d-pixel glyphs over %d samples\n", rows, 170, rowSamples);
        report("paint a page of a stack view", ms, peerMs, "goal <= 30 ms");
        report("  its first paint, the glyphs just filled", firstMs, peerMs, "goal <= 30 ms");
        report("  the glyphs' fill and first paint", fillPaintMs, fillPaintBeforeMs,
               "peer: the same as before");
    }

    // One long glyph.
    {
        const Glyph glyph = makeGlyph(longSamples, 1, random);
        GlyphModel model({QVariant::fromValue(glyph.data)});
        delegate.setShowText(false);
        const QRect cell(0, 0, 200, rowHeight);
        QImage image(cell.size(), QImage::Format_ARGB32_Premultiplied);
        const double ms = fastestMs(rounds, [&] {
            QPainter painter(&image);
            delegate.paint(&painter, optionFor(cell), model.index(0));
        });
        const double peerMs = fastestMs(rounds, [&] {
            QPainter painter(&image);
            peerGlyph(painter, glyph, cell.adjusted(2, 1, -2, -1));
        });
        const Counts counts = countsOf(glyph);
        const auto paintOne = [&](const GlyphModel &one) {
            QPainter painter(&image);
            delegate.paint(&painter, optionFor(cell), one.index(0));
        };
        double firstMs = 0;
        for (int round = 0; round < rounds; ++round) {
            GlyphModel freshModel({filled(counts)});
            const double once = fastestMs(1, [&] { paintOne(freshModel); });
            firstMs = round == 0 ? once : std::min(firstMs, once);
        }
        const auto [fillPaintMs, fillPaintBeforeMs] = fastestByTurnsMs(
            rounds,
            [&] {
                return fastestMs(1, [&] {
                    GlyphModel freshModel({filled(counts)});
                    paintOne(freshModel);
                });
            },
            [&] {
                return fastestMs(1, [&] {
                    GlyphModel freshModel({filledBefore(counts)});
                    paintOne(freshModel);
                });
            });
        // A record of the glyph just filled written directly (as a node's
        // glyph is touched up after its fill), and the first paint after
        // it; beside the same write when the first paint laid the samples
        // out afresh (the array touched once more, which leaves what
        // changed unknown). The glyph is copied into its row untimed.
        const QVariant justFilled = filled(counts);
        const TimeGlyphHitCounts first(*justFilled.value<CpuTimeGlyphData>().samples.begin());
        const auto writeAndPaint = [&](bool before) {
            GlyphModel writtenModel({QVariant::fromValue(justFilled.value<CpuTimeGlyphData>())});
            CpuTimeGlyphData &written = writtenModel.glyph(0);
            return fastestMs(1, [&] {
                written.samples.findOrInsert(0) = first;
                if (before)
                    written.samples.resize(written.samples.size());
                paintOne(writtenModel);
            });
        };
        const auto [writePaintMs, writePaintBeforeMs] = fastestByTurnsMs(
            rounds, [&] { return writeAndPaint(false); }, [&] { return writeAndPaint(true); });
        std::printf("one glyph of %d samples in a %d-pixel cell\n", longSamples, cell.width());
        report("paint one long glyph", ms, peerMs, "goal <= 5 ms");
        report("  its first paint, the glyph just filled", firstMs, peerMs, "goal <= 5 ms");
        report("  the glyph's fill and first paint", fillPaintMs, fillPaintBeforeMs,
               "peer: the same as before");
        report("  a direct write and the first paint", writePaintMs, writePaintBeforeMs,
               "peer: the same write laid out afresh");
        delegate.setShowText(true);
    }

    // A folded block of source lines: every line's glyph spans the block's
    // samples and holds a few of them.
    {
        const int samples = 1000;
        // The peer's copy of each line: its records as flat entries.
        struct Entry
        {
            int sample;
            float maxHits;
            float hits[categoryCount];
        };
        std::vector<std::vector<Entry>> lines;
        QVector<QVariant> values;
        for (int line = 0; line < blockLines; ++line) {
            const Glyph glyph = makeGlyph(samples, samples / 3, random);
            // Lines are sampled at different places.
            CpuTimeGlyphData shifted;
            shifted.samples = SparseArray<TimeGlyphHitCounts>(samples);
            shifted.maximumPotentialHits = glyph.data.maximumPotentialHits;
            std::vector<Entry> entries;
            const int offset = line % (samples / 3);
            for (auto it = glyph.data.samples.constBegin(); it != glyph.data.samples.constEnd();
                 ++it) {
                const int s = (it.index() + offset) % samples;
                shifted.samples.findOrInsert(s) = *it;
                shifted.totals += *it;
                Entry entry {s, it->maxHits, {}};
                for (int c = 0; c < categoryCount; ++c)
                    entry.hits[c] = glyph.hits[c][size_t(it.index())];
                entries.push_back(entry);
            }
            values.append(QVariant::fromValue(shifted));
            lines.push_back(std::move(entries));
        }
        GlyphModel model(values);
        QList<QModelIndex> indexes;
        for (int line = 0; line < blockLines; ++line)
            indexes.append(model.index(line));
        const QRect cell(0, 0, cellWidth, rowHeight);
        QImage image(cell.size(), QImage::Format_ARGB32_Premultiplied);

        const double paintMs = fastestMs(rounds, [&] {
            QPainter painter(&image);
            delegate.paintMultiple(&painter, optionFor(cell), indexes);
        });
        // The peer adds each line's records into flat arrays (the least any
        // combination must do), then draws.
        const auto peerSum = [&] {
            Glyph sum;
            for (auto &h : sum.hits)
                h.assign(size_t(samples), 0.0f);
            sum.maxHits.assign(size_t(samples), 0.0f);
            for (const std::vector<Entry> &line : lines) {
                for (const Entry &entry : line) {
                    const size_t s = size_t(entry.sample);
                    sum.maxHits[s] = std::max(sum.maxHits[s], entry.maxHits);
                    for (int c = 0; c < categoryCount; ++c)
                        sum.hits[c][s] += entry.hits[c];
                }
            }
            return sum;
        };
        const double peerPaintMs = fastestMs(rounds, [&] {
            const Glyph sum = peerSum();
            QPainter painter(&image);
            peerGlyph(painter, sum, cell.adjusted(2 + textWidth + 2, 1, -2, -1));
        });
        QString tip;
        const double tipMs
            = fastestMs(rounds, [&] { tip = delegate.multipleIndexTooltipText(indexes); });
        const double peerTipMs = fastestMs(rounds, [&] { peerSum(); });
        std::printf("a folded block of %d lines over %d samples (tool tip of %d characters)\n",
                    blockLines, samples, int(tip.size()));
        report("paintMultiple of the block", paintMs, peerPaintMs, "goal <= 100 ms");
        report("tool tip of the block", tipMs, peerTipMs, "goal <= 100 ms");
    }

    // The text area's width, asked for by every painted cell.
    {
        const int cells = 100000;
        int sink = 0;
        const double ms = fastestMs(rounds, [&] {
            for (int i = 0; i < cells; ++i)
                sink += delegate.calculateTextWidth();
        });
        const QFont font = delegate.font();
        const double peerMs = fastestMs(rounds, [&] {
            for (int i = 0; i < cells; ++i)
                sink += QFontMetrics(font).horizontalAdvance(TimeGlyphDelegate::WIDEST_TEXT_STRING);
        });
        std::printf("the text width of %d cells (checksum %d)\n", cells, sink & 0xff);
        report("text width, once per font", ms, peerMs, "measured per cell by the peer");
    }
    return 0;
}
