#pragma once

// The metrics dock's summary bar shown whole: the run's summary and when
// the sampling started, not cut to an ellipsis.

#include <QLayout>
#include <QWidget>

// How many pixels the bar lacks to show each of its parts at its size hint.
inline int widthMissingForSummaryBar(const QWidget *bar)
{
    if (!bar || !bar->layout())
        return 0;
    return bar->layout()->sizeHint().width() - bar->width();
}

// Makes the window wider by what the bar lacks; `settle` lets the window
// lay itself out. A few rounds: the window's docks may share the width.
template <typename Settle>
void fitWindowToSummaryBar(QWidget *window, const QWidget *bar, Settle settle)
{
    if (!window || !bar)
        return;
    for (int round = 0; round < 3; ++round) {
        const int missing = widthMissingForSummaryBar(bar);
        if (missing <= 0)
            return;
        window->resize(window->width() + missing, window->height());
        settle();
    }
}
