// The metric tables of the metrics panel on `rows` rows (four activity rows,
// then metrics of titles of mixed lengths), each with means and bounds:
//  1. the legend column measured: sizeHintForColumn(1), the size hint of
//     every row, with fresh means each round as every new selection brings;
//  2. `queries` legend queries by display name (legendDataFor), as the
//     outside client asks them, spread over all rows;
//  3. `queries` legend queries by row (legendDataForRow).
// Beside each, a plain peer on the same data: a QStandardItemModel of the
// same texts (title, subtitles and bounds on lines) in a QTableView with
// the default delegate, measured the same way, and the same JSON object
// built from that model's roles after a linear search by title. Prints the
// best of `rounds` in ms and the ratio to the peer.
//
// Usage: metrictable [rows] [queries] [rounds]

// Links: strix-profiler-timelines-graphs

#include "benchutil.h"
#include "profiler/metrics/metricdefinitions.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/timelines/graphs/metrictableview.h"
#include "profiler/timelines/graphs/metricviewtablemodel.h"
#include "profiler/timelines/profilerdataselection.h"
#include "testing/profilegenerator.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardItemModel>
#include <QTableView>

#include <cstdio>
#include <memory>

namespace {

const QStringList activityRows {METRIC_BIGGLYPH_APPLICATION_ACTIVITY, METRIC_BIGGLYPH_MAIN_THREAD,
                                METRIC_BIGGLYPH_REGIONS, METRIC_BIGGLYPH_GPU_KERNEL_ACTIVITY};

QString metricId(int i)
{
    return QStringLiteral("metric_%1").arg(i);
}

// Titles from one word to a long phrase, as real catalogues have them.
QString metricTitle(int i)
{
    static const QStringList words {"CPU",         "floating-point", "memory",   "usage",
                                    "involuntary", "context",        "switches", "bytes",
                                    "read",        "written",        "per",      "second",
                                    "node",        "power",          "MPI",      "calls"};
    QStringList title;
    for (int w = 0; w < 1 + i % 5; ++w)
        title << words.at((i * 7 + w * 3) % words.size());
    title.first()[0] = title.first()[0].toUpper();
    return title.join(QLatin1Char(' ')) + QStringLiteral(" %1").arg(i);
}

std::unique_ptr<ProfilerData> catalogueProfile(int metrics)
{
    ProfileGenerator::Options options;
    options.samples = 20;
    options.catalogue = [metrics](MetricDefinitions &definitions) {
        MetricGroup group(DEFAULT_METRIC_GROUP_ID, QStringLiteral("Main"));
        for (const QString &id : activityRows)
            group.addMetricId(id);
        for (int i = 0; i < metrics; ++i) {
            Metric metric(metricId(i));
            metric.setDisplayName(metricTitle(i));
            metric.setDataType(QStringLiteral("int64"));
            definitions.addDefinition(metric);
            group.addMetricId(metricId(i));
        }
        definitions.addGroup(group);
    };
    return ProfileGenerator::profile(options);
}

struct Texts
{
    QString mean;
    QString baselineMean;
    QString minimum;
    QString maximum;
};

Texts textsOf(int row, int round)
{
    const double base = (row + 1) * 1.37 + round * 0.01;
    return {QStringLiteral("%1 MB/s (mean of all ranks)").arg(base, 0, 'f', 2),
            QStringLiteral("%1 MB/s").arg(base * 0.9, 0, 'f', 2),
            QStringLiteral("%1 MB/s").arg(base * 0.1, 0, 'f', 1),
            QStringLiteral("%1 MB/s").arg(base * 2.5, 0, 'f', 1)};
}

void report(const char *what, double ms, double peerMs, double goalMs)
{
    std::printf("%-36s %9.2f ms  peer %9.2f ms  ratio %6.2f  goal <= %4.0f ms %s\n", what, ms,
                peerMs, peerMs > 0 ? ms / peerMs : 0.0, goalMs, ms <= goalMs ? "met" : "MISSED");
}

// The peer's JSON: the same members read from the model's roles.
QString peerJson(const QTableView &view, const QModelIndex &index)
{
    QJsonObject object;
    const char *keys[] = {"title",
                          "baselineSubtitle",
                          "currentSubtitle",
                          "exteriorTopBound",
                          "interiorTopBound",
                          "interiorBottomBound",
                          "exteriorBottomBound"};
    for (int k = 0; k < 7; ++k)
        object.insert(QLatin1String(keys[k]), index.data(Qt::UserRole + k).toString());
    object.insert(QStringLiteral("useBaselineColourForTopBounds"), false);
    object.insert(QStringLiteral("visible"),
                  view.isVisible() ? QStringLiteral("True") : QStringLiteral("False"));
    object.insert(QStringLiteral("column"), QString::number(index.column()));
    object.insert(QStringLiteral("modelRow"), QString::number(index.row()));
    object.insert(QStringLiteral("visibleRow"), QString::number(index.row()));
    object.insert(QStringLiteral("table"), view.objectName());
    object.insert(QStringLiteral("toolTip"), index.data(Qt::ToolTipRole).toString());
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QModelIndex peerFind(const QStandardItemModel &model, const QString &title)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 1);
        if (index.data(Qt::UserRole).toString() == title)
            return index;
    }
    return QModelIndex();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argument(argc, argv, 1, 200);
    const int queries = argument(argc, argv, 2, 1000);
    const int rounds = argument(argc, argv, 3, 5);
    const int metrics = std::max(0, rows - int(activityRows.size()));

    std::unique_ptr<ProfilerData> profile = catalogueProfile(metrics);
    ProfilerDataSelection selection;
    selection.setProfilerData(profile.get());
    MetricViewTableModel model(&selection);
    model.setProfilerData(&selection, {}, MetricViewTableModel::ExcludeListed);
    MetricTableView view(&model);
    view.setObjectName(QStringLiteral("MetricView::mMetricsTableView"));
    view.resize(1200, 800);
    view.show();

    QStandardItemModel peerModel(model.rowCount(), 4);
    QTableView peerView;
    peerView.setModel(&peerModel);
    peerView.setObjectName(QStringLiteral("peer"));
    peerView.resize(1200, 800);
    peerView.show();
    app.processEvents();

    QStringList titles;
    for (int row = 0; row < model.rowCount(); ++row)
        titles << model.legendData(model.metricIdForRow(row)).title;
    std::printf("metric table of %d rows, %d queries, best of %d rounds\n", model.rowCount(),
                queries, rounds);

    // Fresh texts for a round, in both tables, untimed.
    const auto setTexts = [&](int round) {
        for (int row = 0; row < model.rowCount(); ++row) {
            const QString id = model.metricIdForRow(row);
            const Texts texts = textsOf(row, round);
            model.setSelectionMean(id, texts.mean, texts.baselineMean);
            model.setCurrentVerticalBounds(id, texts.minimum, texts.maximum);
            model.setMetricToolTip(
                id, QStringLiteral("The \"%1\" metric.\nMeasured per rank.").arg(titles.at(row)));
            const QModelIndex cell = peerModel.index(row, 1);
            peerModel.setData(cell, titles.at(row), Qt::UserRole);
            peerModel.setData(cell, texts.baselineMean, Qt::UserRole + 1);
            peerModel.setData(cell, texts.mean, Qt::UserRole + 2);
            peerModel.setData(cell, texts.maximum, Qt::UserRole + 3);
            peerModel.setData(cell, texts.minimum, Qt::UserRole + 6);
            peerModel.setData(cell, model.index(row, 1).data(Qt::ToolTipRole), Qt::ToolTipRole);
            peerModel.setData(cell,
                              titles.at(row) + '\n' + texts.baselineMean + '\n' + texts.mean + '\n'
                                  + texts.maximum + '\n' + texts.minimum,
                              Qt::DisplayRole);
        }
    };

    // 1. The legend column measured, each round with new means.
    int round = 0;
    int width = 0;
    int peerWidth = 0;
    const auto [hintMs, peerHintMs] = fastestByTurnsMs(
        rounds,
        [&] {
            setTexts(++round);
            return fastestMs(1, [&] { width = view.sizeHintForColumn(1); });
        },
        [&] {
            setTexts(++round);
            return fastestMs(1, [&] {
                peerWidth = static_cast<QAbstractItemView &>(peerView).sizeHintForColumn(1);
            });
        });
    report("legend size hints of every row", hintMs, peerHintMs, 20);
    std::printf("  (legend column %d px, peer %d px)\n", width, peerWidth);

    // 2. Queries by display name, over all rows in turn.
    qint64 length = 0;
    qint64 peerLength = 0;
    const auto [nameMs, peerNameMs] = fastestByTurnsMs(
        rounds,
        [&] {
            return fastestMs(1, [&] {
                for (int q = 0; q < queries; ++q)
                    length += view.legendDataFor(titles.at(q % titles.size())).size();
            });
        },
        [&] {
            return fastestMs(1, [&] {
                for (int q = 0; q < queries; ++q)
                    peerLength
                        += peerJson(peerView, peerFind(peerModel, titles.at(q % titles.size())))
                               .size();
            });
        });
    report("legend queries by display name", nameMs, peerNameMs, 50);

    // 3. Queries by row.
    const auto [rowMs, peerRowMs] = fastestByTurnsMs(
        rounds,
        [&] {
            return fastestMs(1, [&] {
                for (int q = 0; q < queries; ++q)
                    length += view.legendDataForRow(q % model.rowCount()).size();
            });
        },
        [&] {
            return fastestMs(1, [&] {
                for (int q = 0; q < queries; ++q)
                    peerLength
                        += peerJson(peerView, peerModel.index(q % peerModel.rowCount(), 1)).size();
            });
        });
    report("legend queries by row", rowMs, peerRowMs, 50);
    std::printf("  (%lld and %lld characters of JSON)\n", length, peerLength);
    return 0;
}
