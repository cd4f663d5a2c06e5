#pragma once

// Makes a window larger until a part of it shows its subject whole.

#include <QSize>
#include <QWidget>

#include <algorithm>

// The widest grab that the guide's page, 805 pixels wide, shows with its
// text at three quarters of the program's own size or more.
constexpr int readableGrabWidth = 805 * 4 / 3;
// The widest window whose framed picture is still that wide: the frame
// takes a pixel each side.
constexpr int readableWindowWidth = readableGrabWidth - 2;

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
