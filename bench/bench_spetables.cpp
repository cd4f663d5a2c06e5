// Links: strix-profiler-analysis-gui
// SPE tables and the painters beside source lines, over a table of 100,000
// positions (1,000 functions in 100 files, the source text of every line
// in the cache). Timed, each beside a plain peer on the same data, and the
// ratio:
//   - each root (flat and grouped by function and file) built with its
//     source lines; the peer copies the positions with their values,
//     libraries and lines into a vector;
//   - a re-sort of the flat view by function, position, source and value;
//     the peer sorts the function names with the locale's comparison;
//   - the copy text, the CSV text and the XML of the flat view; the peer
//     writes the same cells through a QTextStream;
//   - the per-line model of one file from a table of 1,000,000 positions;
//     the peer counts that file's positions;
//   - 200 lines of remark boxes and of SPE bars painted; the peer fills
//     as many rectangles;
//   - the tip of 10,000 folded rows, of SPE values and of remarks; the
//     peer joins as many texts.
// Goals: roots 100 ms, re-sort 300 ms, copy/CSV/XML 1 s, per-line model
// 100 ms, 200 lines 2 ms, tip 50 ms.
//
// Usage: spetables [positions] [large positions]

#include "benchutil.h"

#include "common/utils/htmlutil.h"
#include "profiler/analysis/gui/compilerremarkdelegate.h"
#include "profiler/analysis/gui/speglyphdelegate.h"
#include "profiler/analysis/gui/spetreeview.h"
#include "profiler/analysis/spefileprofilemodel.h"
#include "profiler/analysis/speglyphdata.h"
#include "profiler/analysis/spemodelitem.h"
#include "profiler/analysis/spesortfilterproxymodel.h"
#include "profiler/analysis/spetreeviewmodel.h"
#include "profiler/analysis/tests/spefixture.h"

#include <QApplication>
#include <QBuffer>
#include <QCollator>
#include <QPainter>
#include <QStandardItemModel>
#include <QXmlStreamWriter>

#include <cstdio>
#include <vector>

namespace {

// The goal is only printed, not compared with the time, so a missed goal shows in the output but
// leaves the exit status alone. A peer time of 0 prints a ratio of 0.00 instead of dividing by
// zero.
void report(const char *what, double ms, double peerMs, const char *goal)
{
    std::printf("%-44s %9.3f ms (goal %s); plain peer %9.3f ms; ratio %.2f\n", what, ms, goal,
                peerMs, peerMs > 0 ? ms / peerMs : 0.0);
}

// The table, the source texts and the per-line model all take their paths from here, and they must
// agree to the letter for a line or a file to be found. File 42 gives /src/module0/file42.c.
QString fileName(int file)
{
    return QStringLiteral("/src/module%1/file%2.c").arg(file % 7).arg(file);
}

PositionMetricTable bigTable(int positions, int files)
{
    PositionMetricTable table(0, QStringLiteral("com.tavrel.strix.spe.llc-miss"),
                              QStringLiteral("LLC misses"), QString(), QString());
    for (int i = 0; i < positions; ++i) {
        const int file = i % files;
        const Position p(QStringLiteral("function_%1").arg(i % 1000), fileName(file),
                         1 + i / files, -1, 0);
        // Values repeat after 977 positions, so a sort by value also meets ties.
        table.addPosition(p, QStringLiteral("libwork.so"), 0, SampleValue(double(i % 977)), false);
    }
    return table;
}

SourceLinesCache linesOf(int positions, int files)
{
    QMap<QString, QStringList> texts;
    const int lines = positions / files + 1;
    for (int file = 0; file < files; ++file) {
        // The reference stays valid because nothing else is inserted into the map while this
        // file's list is filled.
        QStringList &list = texts[fileName(file)];
        for (int line = 1; line <= lines; ++line)
            list << QStringLiteral("    x[%1] += y[%1] * z;").arg(line);
    }
    return spefixture::sourceLines(texts);
}

} // namespace

int main(int argc, char **argv)
{
    // This has to come before the QApplication, which picks its platform plugin when constructed.
    // A platform already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int positions = argument(argc, argv, 1, 100000);
    const int large = argument(argc, argv, 2, 1000000);
    spefixture::Settings settings;
    const PositionMetricTable table = bigTable(positions, 100);
    const SourceLinesCache cache = linesOf(positions, 100);

    for (auto display : {SPEModelRootItem::Flat, SPEModelRootItem::Tree}) {
        const auto ms = fastestByTurnsMs(
            3,
            [&] {
                // The root is local to the timed lambda, so its destruction counts as well as its
                // building. The peer's vector is freed inside its timing in the same way.
                return fastestMs(1, [&] {
                    SPEModelRootItem root(0, table, display);
                    root.addSourceLines(cache);
                });
            },
            [&] {
                return fastestMs(1, [&] {
                    struct Row
                    {
                        Position position;
                        SampleValue value;
                        QString library;
                        QString line;
                    };
                    std::vector<Row> rows;
                    // The set is asked for inside the timing, so the peer also pays for obtaining
                    // the positions and for three look-ups per position.
                    const QSet<Position> all = table.positions();
                    rows.reserve(size_t(all.size()));
                    for (const Position &p : all)
                        rows.push_back({p, table.metricFor(p).mean(), table.libraryFor(p),
                                        cache.getSourceLine(p.file, p.line)});
                });
            });
        report(display == SPEModelRootItem::Flat ? "flat root with source lines"
                                                 : "tree root with source lines",
               ms.first, ms.second, "100 ms");
    }

    // Declared before the view that points to it, so it is destroyed after the view. The sort,
    // copy, CSV and XML timings below all share this one root and view.
    SPEModelRootItem flat(0, table, SPEModelRootItem::Flat);
    flat.addSourceLines(cache);
    SPETreeView view(nullptr, nullptr, SPETreeView::Flat);
    view.setTreeModel(&flat);
    // The cast is unchecked: it holds only as long as the view's model is the sorting proxy and
    // not the source model.
    auto *proxy = static_cast<SPESortFilterProxyModel *>(view.model());
    for (int column : {0, 2, 3, 4}) {
        QStringList names;
        // 7919 and 1000 share no factor, so the names run through all 1,000 functions in scattered
        // order: 0, 919, 838, 757 and so on. The peer thus gets unsorted input with many equal
        // names.
        for (int i = 0; i < positions; ++i)
            names << QStringLiteral("function_%1").arg((i * 7919) % 1000);
        const auto ms = fastestByTurnsMs(
            2,
            [&] {
                // Two sorts are timed and halved, giving the mean of both directions. Ending on
                // descending means that the ascending sort of the next turn has an order to
                // change.
                return fastestMs(1, [&] {
                    proxy->sort(column, Qt::AscendingOrder);
                    proxy->sort(column, Qt::DescendingOrder);
                }) / 2;
            },
            [&] {
                // A fresh copy for each turn keeps the peer from sorting a list that is already in
                // order. The list is implicitly shared, so the actual copying happens at the first
                // begin(), within the timing.
                QStringList copy = names;
                return fastestMs(1, [&] {
                    std::sort(copy.begin(), copy.end(), [](const QString &a, const QString &b) {
                        return QString::localeAwareCompare(a, b) < 0;
                    });
                });
            });
        // Held in a variable so that the bytes behind constData() live until report() has printed
        // them.
        const QByteArray what = "re-sort by column " + QByteArray::number(column);
        report(what.constData(), ms.first, ms.second, "300 ms");
    }

    // One peer serves all three formats. It writes the cells from constants and the counter,
    // without a model or a view, so its time is that of formatting plain text alone.
    const auto peerText = [&] {
        return fastestMs(1, [&] {
            QString text;
            QTextStream out(&text);
            for (int i = 0; i < positions; ++i)
                out << "function_" << i << ",file.c:" << i << ",    x += y * z;," << i
                    << ".0,libwork.so\n";
        });
    };
    // The rows are still in the order the last re-sort left, column 4 descending.
    const auto copy = fastestByTurnsMs(2, [&] { return fastestMs(1, [&] { view.toString(); }); },
                                       peerText);
    report("copy text", copy.first, copy.second, "1 s");
    const auto csv = fastestByTurnsMs(
        2, [&] { return fastestMs(1, [&] { view.toString(true); }); }, peerText);
    report("CSV text", csv.first, csv.second, "1 s");
    const auto xml = fastestByTurnsMs(
        2,
        [&] {
            return fastestMs(1, [&] {
                // Writing to memory keeps the disk out of the figure. The buffer is declared
                // before the writer that points to it, so it outlives the writer.
                QBuffer buffer;
                buffer.open(QIODevice::WriteOnly);
                QXmlStreamWriter writer(&buffer);
                writer.setAutoFormatting(true);
                view.writeXml(writer, false);
            });
        },
        peerText);
    report("XML", xml.first, xml.second, "1 s");

    {
        const PositionMetricTable huge = bigTable(large, 100);
        const QString file = fileName(42);
        const auto ms = fastestByTurnsMs(
            3,
            [&] {
                return fastestMs(1, [&] {
                    SPEFileProfileModel model(nullptr, file, huge, 0,
                                              settings.config->getEditorConfig());
                });
            },
            [&] {
                return fastestMs(1, [&] {
                    int n = 0;
                    for (const Position &p : huge.positions())
                        n += p.file.toString() == file;
                    Q_UNUSED(n)
                });
            });
        report("per-line model of 1,000,000 positions", ms.first, ms.second, "100 ms");
    }

    // 200 lines of a margin 16 pixels wide and 20 high.
    QStandardItemModel remarks;
    QStandardItemModel bars;
    // Painting uses only the first 200 rows; the tips further down fold all 10,000.
    for (int i = 0; i < 10000; ++i) {
        auto *remark = new QStandardItem;
        // The kind is stored under the display role and its text under the user role, keyed by the
        // same kind. Row 4 has kind 1 and the text "remark 4". The two must match for the text to
        // belong to the kind shown.
        remark->setData(QVariant::fromValue(RemarkKind(i % 3)), Qt::DisplayRole);
        remark->setData(QVariant::fromValue(QMap<RemarkKind, QString> {
                            {RemarkKind(i % 3), QStringLiteral("<p>remark %1</p>").arg(i)}}),
                        Qt::UserRole);
        remarks.appendRow(remark);
        auto *bar = new QStandardItem;
        // The first value cycles from 0 to 99 against a constant 100, so neighbouring rows differ:
        // row 37 holds 37 beside 100.
        bar->setData(QVariant::fromValue(SPEGlyphData {SampleValue(double(i % 100)),
                                                       SampleValue(100.0), "LLC misses"}),
                     Qt::DisplayRole);
        bar->setData(QColor(Qt::darkGreen), Qt::DecorationRole);
        bars.appendRow(bar);
    }
    // High enough for all 200 lines: the last one covers rows 3980 to 3999, so no line is clipped
    // away.
    QImage image(120, 200 * 20, QImage::Format_ARGB32_Premultiplied);
    CompilerRemarkDelegate remarkDelegate;
    SPEGlyphDelegate barDelegate;
    // The delegate's address picks the width: 16 pixels for remark boxes, 120 for bars. Creating
    // and ending the painter is part of the timing, here and in the peer.
    const auto paint200 = [&](const QAbstractItemDelegate &delegate, const QStandardItemModel &model) {
        return fastestMs(1, [&] {
            QPainter painter(&image);
            QStyleOptionViewItem option;
            for (int line = 0; line < 200; ++line) {
                option.rect = QRect(0, line * 20, &delegate == &remarkDelegate ? 16 : 120, 20);
                delegate.paint(&painter, option, model.index(line, 0));
            }
        });
    };
    // Fills pixels 1 to 14 of the 16-pixel margin. The bars are compared with these same narrow
    // rectangles although they are given 120 pixels.
    const auto peerPaint = [&] {
        return fastestMs(1, [&] {
            QPainter painter(&image);
            for (int line = 0; line < 200; ++line)
                painter.fillRect(QRect(1, line * 20, 14, 20), QColor(Qt::darkGreen));
        });
    };
    const auto boxes = fastestByTurnsMs(20, [&] { return paint200(remarkDelegate, remarks); },
                                        peerPaint);
    report("200 lines of remark boxes", boxes.first, boxes.second, "2 ms");
    const auto barLines = fastestByTurnsMs(20, [&] { return paint200(barDelegate, bars); },
                                           peerPaint);
    report("200 lines of SPE bars", barLines.first, barLines.second, "2 ms");

    // Plain model indexes go stale when rows change, so both models must stay untouched from here
    // on.
    QList<QModelIndex> foldedBars;
    QList<QModelIndex> foldedRemarks;
    for (int i = 0; i < 10000; ++i) {
        foldedBars << bars.index(i, 0);
        foldedRemarks << remarks.index(i, 0);
    }
    const auto peerJoin = [&] {
        return fastestMs(1, [&] {
            QString text;
            for (int i = 0; i < 10000; ++i)
                text += QStringLiteral("<p>remark %1</p>").arg(i);
        });
    };
    const auto barTip = fastestByTurnsMs(
        5, [&] { return fastestMs(1, [&] { barDelegate.multipleIndexTooltipText(foldedBars); }); },
        peerJoin);
    report("tip of 10,000 folded SPE lines", barTip.first, barTip.second, "50 ms");
    const auto remarkTip = fastestByTurnsMs(
        5,
        [&] { return fastestMs(1, [&] { remarkDelegate.multipleIndexTooltipText(foldedRemarks); }); },
        peerJoin);
    report("tip of 10,000 folded remark lines", remarkTip.first, remarkTip.second, "50 ms");
    return 0;
}
