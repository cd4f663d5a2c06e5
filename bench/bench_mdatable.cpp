// Cost of painting the array viewer's sparse table at its largest: a table
// of 10^12 rows by 10^6 columns in sparse mode, of which 100,000 cells hold
// values (the block around the first view, as a viewer fetches it), shown
// full screen (1920 x 1080) on the offscreen platform. Timed: one full
// repaint of the viewport, and one page of scrolling down followed by the
// repaint it causes, at the top of the table and at the clamp at its end.
//
// Each figure is the best of several rounds.
//
// Usage: mdatable [filled cells] [rounds]

#include "gui-util/mdatable.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr qint64 rowCount = 1000000000000LL;
constexpr qint64 columnCount = 1000000;

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

double timedRepaint(MDATable &table)
{
    QElapsedTimer timer;
    timer.start();
    table.viewport()->repaint();
    return msSince(timer);
}

double timedPageDown(MDATable &table)
{
    QScrollBar *bar = table.verticalScrollBar();
    QElapsedTimer timer;
    timer.start();
    bar->setValue(bar->value() + bar->pageStep());
    table.viewport()->repaint();
    return msSince(timer);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int filled = std::max(1, argc > 1 ? std::atoi(argv[1]) : 100000);
    const int rounds = std::max(1, argc > 2 ? std::atoi(argv[2]) : 20);

    MDATable table;
    table.setSparse(true);
    table.setNumRows(rowCount);
    table.setNumCols(columnCount);
    table.setTopHeaderLines(1);
    table.setTopHeaderLineNameAndBounds(0, QStringLiteral("j"), 0, columnCount - 1);
    table.setLeftHeaderLines(1);
    table.setLeftHeaderLineNameAndBounds(0, QStringLiteral("i"), 0, rowCount - 1);

    // 100 columns wide, as many rows as it takes.
    const int blockColumns = 100;
    const int blockRows = (filled + blockColumns - 1) / blockColumns;
    QElapsedTimer fillTimer;
    fillTimer.start();
    for (int i = 0; i < filled; ++i)
        table.setText(i / blockColumns, i % blockColumns, QString::number(i * 0.25, 'g', 6));
    table.addValidRegion(0, 0, blockRows - 1, blockColumns - 1);
    const double fillMs = msSince(fillTimer);

    // The viewport itself, not the widget with its headers, is full screen.
    table.resize(1920, 1080);
    table.show();
    app.processEvents();
    table.resize(2 * 1920 - table.viewport()->width(), 2 * 1080 - table.viewport()->height());
    app.processEvents();
    const QSize view = table.viewport()->size();
    const qint64 visibleCells = (view.height() / table.rowHeight() + 1) * (view.width() / table.columnWidth() + 1);

    double paintTop = 1e9, scrollTop = 1e9, paintEnd = 1e9, scrollEnd = 1e9;
    QScrollBar *bar = table.verticalScrollBar();
    for (int r = 0; r < rounds; ++r) {
        bar->setValue(0);
        paintTop = std::min(paintTop, timedRepaint(table));
        scrollTop = std::min(scrollTop, timedPageDown(table));
        bar->setValue(bar->maximum() - 2 * bar->pageStep());
        paintEnd = std::min(paintEnd, timedRepaint(table));
        scrollEnd = std::min(scrollEnd, timedPageDown(table));
    }

    std::printf("best of %d rounds; viewport %dx%d, about %lld cells in view\n", rounds, view.width(),
                view.height(), static_cast<long long>(visibleCells));
    std::printf("%d cells filled:               %8.1f ms\n", filled, fillMs);
    std::printf("full repaint, filled top:        %8.2f ms  goal: under 16 ms\n", paintTop);
    std::printf("page down and repaint, top:      %8.2f ms  goal: under 16 ms\n", scrollTop);
    std::printf("full repaint, at the clamp:      %8.2f ms  goal: under 16 ms\n", paintEnd);
    std::printf("page down and repaint, clamp:    %8.2f ms  goal: under 16 ms\n", scrollEnd);
    return 0;
}
