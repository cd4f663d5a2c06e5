// The metrics panel over a compared pair with `metrics` sampled metrics, so
// twice as many graphs, in a shown window, as the user waits for it:
//  1. a rebuild for a new pair, up to the first paint of the window;
//  2. a refresh of the same pair after a new selected range, up to the paint;
//  3. a zoom broadcast (a new visible range) with every row shown and with
//     ten rows shown, up to the paint;
//  4. a selection broadcast with every row shown, up to the paint;
//  5. a move of the sample cursor, up to the paint;
//  6. a switch between the ten-row preset and the full one, with the dock
//     fits it asks for counted;
//  7. the details line summing up the selected range of every row.
// Beside each, a plain peer on the same data: a scroll area of plain
// widgets, two per metric, that draw the samples as a polyline, made,
// updated and painted the same way, and for the summary a loop that formats
// the same means. Prints the best of `rounds` in ms and the ratio.
// Goals: 1 s, 200 ms, 50 ms (ten rows: 10 ms), 50 ms, 2 ms, 100 ms, 5 ms.
//
// Usage: metricpanel [metrics] [samples] [rounds]

// Links: strix-profiler-timelines-panel

#include "benchutil.h"
#include "profiler/metrics/metricdefinitions.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/profile/words/lumnomenclature.h"
#include "profiler/timelines/panel/metricview.h"
#include "profiler/timelines/profilerdataselection.h"
#include "testing/profilegenerator.h"

#include <QApplication>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

ProfileGenerator::Options run(int metrics, int samples, qint64 offset)
{
    ProfileGenerator::Options options;
    options.samples = samples;
    options.ranks = 4;
    for (int m = 0; m < metrics; ++m)
        options.sampleMetrics << QStringLiteral("m%1").arg(m);
    options.value = [offset](int s, int r) { return qint64((s * 37 + r * 11) % 97) + offset; };
    const QStringList all = options.sampleMetrics;
    options.catalogue = [all](MetricDefinitions &definitions) {
        MetricGroup everything(DEFAULT_METRIC_GROUP_ID, QStringLiteral("All"));
        MetricGroup ten(QStringLiteral("ten"), QStringLiteral("Ten"));
        for (int m = 0; m < all.size(); ++m) {
            everything.addMetricId(all.at(m));
            if (m < 10)
                ten.addMetricId(all.at(m));
        }
        definitions.addGroup(everything);
        definitions.addGroup(ten);
    };
    return options;
}

// Paints reach a window only once it is exposed.
void showExposed(QWidget *window)
{
    window->show();
    QElapsedTimer timer;
    timer.start();
    while (!(window->windowHandle() && window->windowHandle()->isExposed())
           && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// Lays the window out and paints what asked to be painted, now, as the
// next turn of events would.
void paintNow(QWidget *window)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
}

// The peer's graph: the samples of one metric as a polyline over a range.
class PlainGraph : public QWidget
{
public:
    PlainGraph(const std::vector<double> &values, QWidget *parent)
        : QWidget(parent)
        , mValues(values)
        , mEnd(int(values.size()))
    {
        setFixedHeight(35);
    }
    void setRange(int start, int end)
    {
        mStart = start;
        mEnd = end;
        update();
    }
    void setCursor(int sample)
    {
        mCursor = sample;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        const int count = std::max(1, mEnd - mStart);
        QPolygonF line;
        for (int s = mStart; s < mEnd; ++s)
            line << QPointF(double(s - mStart) * width() / count,
                            height() - mValues[size_t(s)] * height() / 100.0);
        painter.drawPolyline(line);
        if (mCursor >= mStart && mCursor < mEnd) {
            const int x = (mCursor - mStart) * width() / count;
            painter.drawLine(x, 0, x, height());
        }
    }

private:
    const std::vector<double> &mValues;
    int mStart = 0;
    int mEnd = 0;
    int mCursor = -1;
};

struct PlainPanel
{
    std::unique_ptr<QScrollArea> area;
    std::vector<PlainGraph *> graphs;
};

PlainPanel plainPanel(int graphs, const std::vector<double> &values)
{
    PlainPanel panel;
    panel.area = std::make_unique<QScrollArea>();
    panel.area->resize(1600, 900);
    auto *inner = new QWidget;
    auto *layout = new QVBoxLayout(inner);
    for (int g = 0; g < graphs; ++g) {
        panel.graphs.push_back(new PlainGraph(values, inner));
        layout->addWidget(panel.graphs.back());
    }
    panel.area->setWidget(inner);
    panel.area->setWidgetResizable(true);
    return panel;
}

void print(const char *what, const char *goal, const std::pair<double, double> &times)
{
    std::printf("%-52s %9.3f ms (goal %s); plain peer %9.3f ms; ratio %.2f\n", what, times.first,
                goal, times.second, times.second > 0 ? times.first / times.second : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int metrics = argument(argc, argv, 1, 150);
    const int samples = argument(argc, argv, 2, 200);
    const int rounds = argument(argc, argv, 3, 3);

    LUMNomenclature nomenclature;
    std::vector<std::unique_ptr<ProfilerData>> profiles;
    for (int p = 0; p < 4; ++p)
        profiles.push_back(ProfileGenerator::profile(run(metrics, samples, p)));
    std::vector<double> values(static_cast<size_t>(samples), 0.0);
    for (int s = 0; s < samples; ++s)
        values[size_t(s)] = double((s * 37) % 97);

    ProfilerDataSelection selection;
    MetricView panel(&nomenclature, nullptr);
    panel.resize(1600, 900);
    showExposed(&panel);
    int fits = 0;
    QObject::connect(&panel, &MetricView::requestAdjustHeight, &panel, [&fits] { ++fits; });

    // 1. Rebuild for a new pair, alternating two pairs so each is new.
    int pair = 0;
    PlainPanel peer;
    const auto rebuild = fastestByTurnsMs(
        rounds,
        [&] {
            ProfilerData *current = profiles[size_t(2 * pair)].get();
            ProfilerData *baseline = profiles[size_t(2 * pair + 1)].get();
            pair = 1 - pair;
            selection.setProfilerData(current, baseline);
            return fastestMs(1, [&] {
                panel.profilerDataChanged(&selection, true, true);
                paintNow(&panel);
            });
        },
        [&] {
            peer = PlainPanel();
            return fastestMs(1, [&] {
                peer = plainPanel(2 * metrics, values);
                showExposed(peer.area.get());
                paintNow(peer.area.get());
            });
        });
    print("rebuild of a new pair to the first paint", "1 s", rebuild);
    std::printf("  %d rows shown, %d graphs\n", int(panel.visibleMetrics().size()), 2 * metrics);

    const qint64 length = selection.lumDiffData()->getMaxDisplayTimeMs();
    // 2. The same pair with a new selected range.
    int turn = 0;
    const auto refresh = fastestByTurnsMs(
        rounds,
        [&] {
            ++turn;
            selection.selectTimeRange(length / 8 + turn, length / 2 + turn);
            return fastestMs(1, [&] {
                panel.profilerDataChanged(&selection, false, false);
                paintNow(&panel);
            });
        },
        [&] {
            return fastestMs(1, [&] {
                for (PlainGraph *graph : peer.graphs)
                    graph->setRange(samples / 8 + turn % 2, samples / 2);
                paintNow(peer.area.get());
            });
        });
    print("refresh of the same pair to the paint", "200 ms", refresh);

    const auto zoom = [&](const char *what, const char *goal) {
        int step = 0;
        const auto times = fastestByTurnsMs(
            rounds * 3,
            [&] {
                ++step;
                return fastestMs(1, [&] {
                    panel.setVisibleDisplayTimeMsRange(step % 2 ? length / 4 : 0, length - 1);
                    paintNow(&panel);
                });
            },
            [&] {
                return fastestMs(1, [&] {
                    for (PlainGraph *graph : peer.graphs)
                        graph->setRange(step % 2 ? samples / 4 : 0, samples);
                    paintNow(peer.area.get());
                });
            });
        print(what, goal, times);
    };
    // 3. Zoom broadcasts.
    zoom("zoom broadcast, every row shown", "50 ms");
    panel.doPreset(QStringLiteral("ten"));
    std::printf("  %d rows shown\n", int(panel.visibleMetrics().size()));
    zoom("zoom broadcast, ten rows shown", "10 ms");
    panel.doPreset(DEFAULT_METRIC_GROUP_ID);

    // 4. A selection broadcast.
    int drag = 0;
    const auto select = fastestByTurnsMs(
        rounds * 3,
        [&] {
            ++drag;
            return fastestMs(1, [&] {
                emit panel.userSelectionChanging(length / 4, length / 2 + drag % 7);
                paintNow(&panel);
            });
        },
        [&] {
            return fastestMs(1, [&] {
                for (PlainGraph *graph : peer.graphs)
                    graph->setRange(0, samples - drag % 7);
                paintNow(peer.area.get());
            });
        });
    print("selection broadcast, every row shown", "50 ms", select);

    // 5. The sample cursor.
    int moves = 0;
    const auto cursor = fastestByTurnsMs(
        rounds * 5,
        [&] {
            ++moves;
            return fastestMs(1, [&] {
                panel.setSampleCursorTimeMs(length / 3 + moves * 7);
                paintNow(&panel);
            });
        },
        [&] {
            return fastestMs(1, [&] {
                for (PlainGraph *graph : peer.graphs)
                    graph->setCursor(samples / 3 + moves % 5);
                paintNow(peer.area.get());
            });
        });
    print("sample cursor move", "2 ms", cursor);

    // 6. Preset switches, each asking for its dock fits.
    bool small = false;
    int fitsPerSwitch = 0;
    const auto preset = fastestByTurnsMs(
        rounds * 2,
        [&] {
            small = !small;
            return fastestMs(1, [&] {
                fits = 0;
                panel.doPreset(small ? QStringLiteral("ten") : DEFAULT_METRIC_GROUP_ID);
                paintNow(&panel);
                fitsPerSwitch = fits;
            });
        },
        [&] {
            return fastestMs(1, [&] {
                for (size_t g = 0; g < peer.graphs.size(); ++g)
                    peer.graphs[g]->setVisible(!small || g < 20);
                paintNow(peer.area.get());
            });
        });
    print("preset switch", "100 ms", preset);
    std::printf("  %d dock fit(s) per switch\n", fitsPerSwitch);

    // 7. The details summary over every shown row.
    panel.doPreset(DEFAULT_METRIC_GROUP_ID);
    const auto details = fastestByTurnsMs(
        rounds * 5, [&] { return fastestMs(1, [&] { panel.doDetailsText(QString()); }); },
        [&] {
            return fastestMs(1, [&] {
                QStringList parts;
                for (int m = 0; m < metrics; ++m)
                    parts << QStringLiteral("m%1: %2").arg(m).arg(values[size_t(m % samples)]);
                const QString line = parts.join(QStringLiteral(", "));
                Q_UNUSED(line);
            });
        });
    print("details summary", "5 ms", details);
    return 0;
}
