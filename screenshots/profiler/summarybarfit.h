#pragma once

#include "screenshots/profiler/windowgrowth.h"

// The metrics dock's summary bar shown whole: the run's summary and when
// the sampling started, not cut to an ellipsis.

#include <QLayout>
#include <QPointer>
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
    if (!bar)
        return;
    growWindowUntilWhole(
            window, [bar] { return QSize(widthMissingForSummaryBar(bar), 0); }, settle, 3);
}

// Holds the window at least as wide as its summary bar needs while it lives,
// for a picture that shrinks the window to take it; gives the window's own
// least width back.
class SummaryBarLeastWidth
{
public:
    SummaryBarLeastWidth(QWidget *window, const QWidget *bar)
        : mWindow(window)
        , mLeast(window ? window->minimumWidth() : 0)
    {
        if (mWindow && bar)
            mWindow->setMinimumWidth(
                qMax(mLeast, mWindow->width() + widthMissingForSummaryBar(bar)));
    }
    ~SummaryBarLeastWidth()
    {
        if (mWindow)
            mWindow->setMinimumWidth(mLeast);
    }
    SummaryBarLeastWidth(const SummaryBarLeastWidth &) = delete;
    SummaryBarLeastWidth &operator=(const SummaryBarLeastWidth &) = delete;

private:
    QPointer<QWidget> mWindow;
    int mLeast;
};
