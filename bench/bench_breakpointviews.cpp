// Links: strix-debugger-breakpoints-ui
// Cost of the breakpoints views at the sizes of large sessions:
//  - loading a breakpoint file of many breakpoints while the three views
//    (breakpoints, watchpoints, tracepoints) are open, at a quarter, half,
//    the whole and twice the size, to show that it grows linearly; the
//    views' deferred sorting and column fitting included;
//  - the row filter over many rows, when every row changes its state and
//    when none does;
//  - clearing the loaded breakpoints again (every row goes from each view).
// Beside each figure, a plain peer on the same data: bare QTableWidgets
// filled with the same texts (sorted and fitted once), and a loop that
// hides or shows every row of a bare table.
//
// The views must never hold the GUI thread for more than 100 ms: for each
// load the longest turn of the event loop (wall and processor time), from
// the model's load call until every view has its rows filled, filtered,
// sorted and fitted, is printed against that bound, the worst of the
// rounds; and beside it the model's own load with no view open, the part
// of the first turn that the views cannot take away.
//
// Run with the offscreen platform (QT_QPA_PLATFORM=offscreen) where there is
// no display.
//
// Usage: breakpointviews [breakpoints] [filter rows] [rounds]

#include "bench/benchutil.h"
#include "bench/cputime.h"
#include "debugger/breakpoints/breakpoint.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/breakpoints/ui/kivbreakpointview.h"
#include "testing/fakebreakpointsession.h"

#include <QApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// A breakpoint file of n line breakpoints for the group "All".
QString breakpointFile(int n)
{
    QString text = QStringLiteral("<?xml version=\"1.0\"?>\n<breakpoints>\n");
    for (int i = 0; i < n; ++i) {
        text += QStringLiteral("<breakpoint enabled=\"yes\" appliesto=\"All\" condition=\"i &gt; "
                               "%1\" language=\"auto\" filename=\"file%2.c\" line=\"%3\" "
                               "function=\"\" fullpath=\"/home/user/src/module%2/file%2.c\" "
                               "pending=\"no\"/>\n")
                        .arg(i)
                        .arg(i % 97)
                        .arg(i + 1);
    }
    text += QStringLiteral("</breakpoints>\n");
    return text;
}

struct Views
{
    explicit Views(BreakpointModel *model)
    {
        for (auto type : {SimpleBreakpoint::BREAKPOINT, SimpleBreakpoint::WATCHPOINT,
                          SimpleBreakpoint::TRACEPOINT}) {
            auto dock = std::make_unique<QDockWidget>();
            auto *view = new KIVBreakpointView(model, type, dock.get());
            dock->setWidget(view);
            dock->resize(900, 300);
            dock->show();
            views.push_back(view);
            docks.push_back(std::move(dock));
        }
    }
    std::vector<std::unique_ptr<QDockWidget>> docks;
    std::vector<KIVBreakpointView *> views;
};

// Wall milliseconds of a call.
double timed(const std::function<void()> &run)
{
    QElapsedTimer clock;
    clock.start();
    run();
    return double(clock.nsecsElapsed()) / 1e6;
}

struct LoadFigures
{
    double total = 1e300;
    double clear = 1e300;
    // The worst over the rounds.
    TurnTimes turns;
    // The load call itself, the first turn, the worst of the rounds.
    double callWall = 0;
    double callCpu = 0;
    // The model's load alone, the best of the rounds.
    double modelWall = 1e300;
    double modelCpu = 1e300;
};

bool settled(const Views &views)
{
    return std::all_of(views.views.begin(), views.views.end(),
                       [](const KIVBreakpointView *view) { return view->isSettled(); });
}

// Turns the event loop until the views have done all they deferred.
void settle(const Views &views)
{
    while (!settled(views))
        QCoreApplication::processEvents();
}

LoadFigures loadFigures(BreakpointModel &model, const Views &views, int n, int rounds)
{
    const QString text = breakpointFile(n);
    LoadFigures best;
    for (int round = 0; round < rounds; ++round) {
        const double clear = timed([&] {
            model.clear(false, true, SimpleBreakpoint::ALL);
            settle(views);
        });
        if (round > 0)
            best.clear = std::min(best.clear, clear);
        TurnMeter meter;
        QElapsedTimer clock;
        clock.start();
        meter.start();
        PhaseClock call;
        model.loadWithoutCheckingKey(text, BreakpointModel::FILE, SimpleBreakpoint::BREAKPOINT);
        best.callWall = std::max(best.callWall, call.wallMs());
        best.callCpu = std::max(best.callCpu, call.cpuMs());
        // The load itself is one turn; then the views' slices, filter,
        // sorting and fitting, turn by turn.
        meter.turn();
        settle(views);
        meter.turn();
        meter.stop();
        best.total = std::min(best.total, double(clock.nsecsElapsed()) / 1e6);
        best.turns.add(meter);
        if (int(model.getBreakpoints().size()) != n)
            std::printf("warning: %d of %d breakpoints loaded\n",
                        int(model.getBreakpoints().size()), n);

        BreakpointModel alone;
        PhaseClock phase;
        alone.loadWithoutCheckingKey(text, BreakpointModel::FILE, SimpleBreakpoint::BREAKPOINT);
        best.modelWall = std::min(best.modelWall, phase.wallMs());
        best.modelCpu = std::min(best.modelCpu, phase.cpuMs());
        alone.clear(false, true, SimpleBreakpoint::ALL);
    }
    return best;
}

// Three bare tables filled with the texts of a view's rows.
double peerLoad(const KIVBreakpointView &view, int rounds)
{
    const int rows = view.rowCount();
    const int columns = view.columnCount();
    QVector<QString> texts;
    texts.reserve(rows * columns);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column)
            texts.append(view.text(row, column));
    }
    double best = 1e300;
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::unique_ptr<QTableWidget>> tables;
        for (int i = 0; i < 3; ++i) {
            tables.push_back(std::make_unique<QTableWidget>(0, columns));
            tables.back()->resize(900, 300);
            tables.back()->show();
        }
        const double time = timed([&] {
            for (auto &table : tables) {
                table->setSortingEnabled(false);
                for (int row = 0; row < rows; ++row) {
                    table->insertRow(row);
                    for (int column = 0; column < columns; ++column)
                        table->setItem(row, column,
                                       new QTableWidgetItem(texts.at(row * columns + column)));
                }
                table->setSortingEnabled(true);
                table->resizeColumnsToContents();
            }
            QCoreApplication::processEvents();
        });
        best = std::min(best, time);
    }
    return best;
}

void filterFigures(FakeBreakpointSession &session, VProcessGroup *all, VProcess *first, int rows,
                   int rounds)
{
    BreakpointModel model;
    auto dock = std::make_unique<QDockWidget>();
    auto *view = new KIVBreakpointView(&model, SimpleBreakpoint::BREAKPOINT, dock.get());
    dock->setWidget(view);
    dock->resize(900, 300);
    dock->show();
    for (int i = 0; i < rows; ++i) {
        model.addBreakpoint(Breakpoint::createBreakpoint(QStringLiteral("/src/f%1.c").arg(i % 50),
                                                         i + 1, QString(), QString(),
                                                         QStringLiteral("All"), LanguageAuto,
                                                         false, true),
                            false);
    }
    while (!view->isSettled())
        QCoreApplication::processEvents();

    // With the group of all processes in focus every row shows; with no
    // current group none does. The main window runs filter() when the focus
    // moves: each move changes every row.
    double flip = 1e300;
    double same = 1e300;
    for (int round = 0; round < rounds; ++round) {
        session.setFocus(round % 2 ? all : nullptr, round % 2 ? first : nullptr, FocusGroup);
        flip = std::min(flip, timed([&] { view->filter(); }));
        same = std::min(same, timed([&] { view->filter(); }));
    }
    session.setFocus(all, first, FocusGroup);

    QTableWidget table(rows, KIVBreakpointView::ColumnCount);
    for (int row = 0; row < rows; ++row)
        table.setItem(row, KIVBreakpointView::IdColumn,
                      new QTableWidgetItem(QString::number(row)));
    table.resize(900, 300);
    table.show();
    QCoreApplication::processEvents();
    double peer = 1e300;
    bool hide = true;
    for (int round = 0; round < rounds; ++round) {
        peer = std::min(peer, timed([&] {
                            for (int row = 0; row < rows; ++row) {
                                if (table.item(row, KIVBreakpointView::IdColumn)->text().toInt()
                                    >= 0)
                                    table.setRowHidden(row, hide);
                            }
                        }));
        hide = !hide;
    }
    std::printf("filter over %d rows: every row changes %.1f ms, none changes %.1f ms; "
                "bare table hide/show loop %.1f ms (ratio %.2f)\n",
                rows, flip, same, peer, flip / peer);
    model.clear(false, true, SimpleBreakpoint::ALL);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int breakpoints = argument(argc, argv, 1, 1000);
    const int filterRows = argument(argc, argv, 2, 10000);
    const int rounds = argument(argc, argv, 3, 3);

    FakeBreakpointSession session;
    CompactSet<int> ranks;
    ranks.parseRanges(QStringLiteral("0-3"));
    VProcessGroup *all = session.addGroup(QStringLiteral("All"), ranks);
    VProcess *first = session.addProcess(0);
    session.setFocus(all, first, FocusGroup);
    {
        BreakpointModel model;
        Views views(&model);
        for (int n :
             {breakpoints / 4, breakpoints / 2, breakpoints, 2 * breakpoints, 5 * breakpoints}) {
            if (n < 1)
                continue;
            const LoadFigures figures = loadFigures(model, views, n, rounds);
            const double peer = peerLoad(*views.views.front(), rounds);
            std::printf("load %5d breakpoints, three views: %7.1f ms (%.3f ms each); bare "
                        "tables %6.1f ms (ratio %.2f); clearing them %.1f ms\n",
                        n, figures.total, figures.total / n, peer, figures.total / peer,
                        figures.clear);
            std::printf("      %s (goal 100 ms); of which the load call %.1f ms (cpu %.1f ms), "
                        "the model's load alone %.1f ms (cpu %.1f ms)\n",
                        figures.turns.text().c_str(), figures.callWall, figures.callCpu,
                        figures.modelWall, figures.modelCpu);
        }
        model.clear(false, true, SimpleBreakpoint::ALL);
    }
    filterFigures(session, all, first, filterRows, rounds);
    return 0;
}
