#pragma once

#include "screenshots/profiler/windowgrowth.h"

// The metrics dock's summary bar shown whole: the run's summary and when
// the sampling started, not cut to an ellipsis.

#include <QLabel>
#include <QLayout>
#include <QList>
#include <QPair>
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

// Lets the bar give way to a narrower window while it lives: the run's
// summary holds the window at least as wide as its whole text, wider than a
// dock's picture may be to be read at the guide's width. A picture that
// does not show the bar lets its texts narrow; one that shows it, with no
// room for when the sampling started, leaves that part out rather than
// show it cut. Gives the texts their least widths, and that part its
// place, back.
class SummaryBarGivesWay
{
public:
    enum Way { TextsNarrow, SamplingStartLeftOut };

    explicit SummaryBarGivesWay(QWidget *bar, Way way = TextsNarrow)
    {
        if (!bar)
            return;
        if (way == SamplingStartLeftOut) {
            if (QLabel *sampled = bar->findChild<QLabel *>(
                        QStringLiteral("LUMMainGUI::mSampledFromLabel"))) {
                mLeftOut = sampled;
                mLeftOutShown = sampled->isVisibleTo(bar);
                sampled->hide();
            }
            return;
        }
        for (QLabel *label : bar->findChildren<QLabel *>()) {
            mLabels << qMakePair(QPointer<QLabel>(label), label->minimumWidth());
            label->setMinimumWidth(1);
        }
    }
    ~SummaryBarGivesWay()
    {
        for (const auto &label : qAsConst(mLabels))
            if (label.first)
                label.first->setMinimumWidth(label.second);
        if (mLeftOut)
            mLeftOut->setVisible(mLeftOutShown);
    }
    SummaryBarGivesWay(const SummaryBarGivesWay &) = delete;
    SummaryBarGivesWay &operator=(const SummaryBarGivesWay &) = delete;

    // Whether the bar gives way as asked: false for a bar that is not
    // there, or that has no sampling start to leave out.
    bool givesWay() const { return !mLabels.isEmpty() || mLeftOut; }

private:
    QList<QPair<QPointer<QLabel>, int>> mLabels;
    QPointer<QLabel> mLeftOut;
    bool mLeftOutShown = false;
};
