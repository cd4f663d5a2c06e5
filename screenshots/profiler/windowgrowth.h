#pragma once

// Makes a window larger until a part of it shows its subject whole.

#include "screenshots/fieldroom.h"
#include "screenshots/profiler/heightlimitsback.h"
#include "screenshots/screenshots.h"

#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>
#include <QSize>
#include <QSplitter>
#include <QTableView>
#include <QWidget>

#include <algorithm>

// The widest grab that the guide's page shows with its text at three
// quarters of the program's own size or more.
constexpr int readableGrabWidth = Screenshots::pageWidth * 4 / 3;
// The widest window whose framed picture is still that wide: the frame
// takes a pixel each side.
constexpr int readableWindowWidth = readableGrabWidth - 2;

// Holds the window at least `width` wide while it lives, for a capture
// that shrinks the window to take it; gives the window's own limits back
// (see SizeLimits).
class LeastWidthHold
{
public:
    LeastWidthHold(QWidget *window, int width)
        : mWindow(window)
        , mLimits(window)
    {
        if (mWindow)
            mWindow->setMinimumWidth(std::max(mLimits.minimumWidth(), width));
    }
    ~LeastWidthHold() { mLimits.giveBack(mWindow); }
    LeastWidthHold(const LeastWidthHold &) = delete;
    LeastWidthHold &operator=(const LeastWidthHold &) = delete;

private:
    QPointer<QWidget> mWindow;
    SizeLimits mLimits;
};

// Grows the window by what `missing` says its part lacks (a width and a
// height; nothing where they are 0 or less) until it lacks nothing, for a
// few rounds: what the window gives its parts follows only once `settle`
// has let it lay itself out, and a scroll bar that goes or a dock that
// shares the room can leave a little missing after a round.
template <typename Missing, typename Settle>
void growWindowUntilWhole(QWidget *window, Missing missing, Settle settle, int rounds = 4)
{
    if (!window)
        return;
    for (int round = 0; round < rounds; ++round) {
        const QSize lack = missing();
        const int wider = std::max(0, lack.width());
        const int taller = std::max(0, lack.height());
        if (wider == 0 && taller == 0)
            return;
        window->resize(window->width() + wider, window->height() + taller);
        settle();
    }
}

// Shows every row of the table whole: the window grows by the height its
// rows lack, all of it given to the table's pane of a two-pane splitter,
// for a few rounds (a scroll bar that goes frees a little more room).
inline void growTablePaneToRows(QWidget *window, QSplitter *split, QTableView *table,
                                int rounds = 4)
{
    if (!window || !split || !table || !table->model())
        return;
    for (int round = 0; round < rounds; ++round) {
        int rows = 0;
        for (int row = 0; row < table->model()->rowCount(); ++row)
            rows += table->rowHeight(row);
        const int scrollBar = table->horizontalScrollBar()->isVisible()
                ? table->horizontalScrollBar()->height()
                : 0;
        const int missing = rows + table->horizontalHeader()->height() + 2 * table->frameWidth()
                + scrollBar - table->height();
        const QList<int> sizes = split->sizes();
        if (missing <= 0 || sizes.size() != 2)
            return;
        window->resize(window->width(), window->height() + missing);
        fieldroom::settle(window);
        const QList<int> grown = split->sizes();
        split->setSizes({sizes.at(0) + missing, grown.at(0) + grown.at(1) - sizes.at(0) - missing});
        fieldroom::settle(window);
    }
}
