#pragma once

// One way to fit a window for a picture of its docked trees: a scene says
// what its picture is about, how wide the dock may be and which columns may
// give way; the fit does the rest, in one order, until nothing changes.

#include "screenshots/profiler/columnroom.h"
#include "screenshots/profiler/dockfit.h"
#include "screenshots/profiler/summarybarfit.h"
#include "screenshots/profiler/windowgrowth.h"

#include <QDockWidget>
#include <QHeaderView>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <QTreeView>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

// What a picture is about and what may give way for it.
struct PictureFit
{
    QMainWindow *window = nullptr;
    // The window no larger than this to start with, each side; an empty
    // size bounds nothing.
    QSize bound;
    // The dock the trees are in: the picture's, or the part of a window's
    // picture that they are.
    QDockWidget *dock = nullptr;
    // The trees whose open rows and shown columns the picture shows whole,
    // each column no wider than what it shows. The columns given below are
    // the first tree's.
    QList<QTreeView *> trees;
    // The widest the dock is made where its trees need no more: the page
    // shows it readably.
    int widest = readableGrabWidth;
    // The most the dock takes for the trees' rows; 0 leaves the dock the
    // height the scene gave it.
    int tallest = std::numeric_limits<int>::max();
    // Columns the picture gives up: every one of these, and those of these
    // where no open row shows text.
    QList<int> hidden;
    QList<int> hiddenWhenEmpty;
    // Columns that keep the width the view gives them: bars drawn to a
    // scale of that width.
    QList<int> kept;
    // A column whose long texts give up their ends rather than the window
    // grow for them (the source lines of a window's picture); -1 for none.
    int endsGiveWay = -1;
    // The run's summary bar, which gives way to a narrower window where the
    // picture does not show it; null where it does.
    QWidget *summary = nullptr;
};

// What the fit changes, held for the picture and given back as it goes:
// the columns' widths, the columns given up, the summary's least widths,
// and the window's least width, which holds a capture that narrows the
// window to the page's width from cutting the columns.
class FittedPicture
{
public:
    explicit FittedPicture(const PictureFit &fit)
        : mFit(fit)
    {
        for (QTreeView *tree : qAsConst(mFit.trees))
            mWidths.push_back(std::make_unique<ColumnWidthsBack>(tree));
        QTreeView *first = mFit.trees.isEmpty() ? nullptr : mFit.trees.first();
        if (first && !mFit.hidden.isEmpty())
            mHidden = std::make_unique<ColumnsHidden>(first, mFit.hidden);
        if (first && !mFit.hiddenWhenEmpty.isEmpty())
            mEmpty = std::make_unique<ColumnsHidden>(first, mFit.hiddenWhenEmpty,
                                                     ColumnsHidden::Empty);
        if (mFit.summary)
            mSummary = std::make_unique<SummaryBarGivesWay>(mFit.summary);
    }
    FittedPicture(const FittedPicture &) = delete;
    FittedPicture &operator=(const FittedPicture &) = delete;

    // Makes the dock no wider than the widest, then, round after round
    // until a round changes nothing, gives it the height of the trees'
    // rows, each column the width of its texts, and the window the width
    // the columns need: a scroll bar that comes or goes with the rows
    // changes the columns' room, and the columns' the rows'. `settle` lets
    // the window lay itself out. A fit without its window, dock or trees,
    // or one still changing after its rounds, fails the scene: the picture
    // would show the dock as it happened to be.
    template <typename Settle>
    void fit(Settle settle)
    {
        QMainWindow *window = mFit.window;
        QDockWidget *dock = mFit.dock;
        if (!window)
            throw Screenshots::SceneFailure(QStringLiteral("the picture's fit has no window"));
        if (!dock)
            throw Screenshots::SceneFailure(QStringLiteral("the picture's fit has no dock"));
        if (mFit.trees.isEmpty() || mFit.trees.contains(nullptr))
            throw Screenshots::SceneFailure(
                    QStringLiteral("the fit of %1 has no trees").arg(dockName()));
        if (const int over = dock->width() - mFit.widest; over > 0) {
            const int least = std::max(window->minimumSizeHint().width(), window->minimumWidth());
            window->resize(std::max(least, window->width() - over), window->height());
            settle();
        }
        const int start = window->width();
        bool settled = false;
        for (int round = 0; round < fitRounds && !settled; ++round) {
            const QList<int> before = state();
            if (mFit.tallest > 0)
                fitDockToRows(window, dock, mFit.trees, mFit.tallest);
            for (QTreeView *tree : qAsConst(mFit.trees))
                sizeColumnsToTexts(tree, tree == mFit.trees.first() ? mFit.kept : QList<int>());
            settle();
            growWindowUntilWhole(
                    window, [this] { return QSize(std::max(0, widthMissing()), 0); }, settle);
            settled = state() == before;
        }
        if (!settled)
            throw Screenshots::SceneFailure(
                    QStringLiteral("the fit of %1 still changed after %2 rounds")
                            .arg(dockName())
                            .arg(fitRounds));
        // A round grows the window for what it measured then: a column the
        // header sized to its rows in view, or a scroll bar that went, can
        // leave it wider than the columns need at the end. It gives that
        // back, down to its width before it grew.
        if (const int fitted = std::max(start, window->width() + widthMissing());
            fitted < window->width()) {
            window->resize(fitted, window->height());
            settle();
        }
        // The capture narrows the window no further than the columns show
        // whole. A window whose own least width holds them needs no hold,
        // which would keep that least width as it is now.
        if (const int least = window->width() + widthMissing(); least > window->minimumWidth())
            mLeast = std::make_unique<LeastWidthHold>(window, least);
    }

    // The most rounds the fit takes to come to rest.
    static constexpr int fitRounds = 6;

private:
    QString dockName() const
    {
        return mFit.dock->objectName().isEmpty() ? mFit.dock->windowTitle()
                                                 : mFit.dock->objectName();
    }
    // What the trees lack of the width their columns need; less than
    // nothing where they have room to spare.
    int widthMissing() const
    {
        int missing = std::numeric_limits<int>::min();
        for (QTreeView *tree : mFit.trees) {
            const bool first = tree == mFit.trees.first();
            const int needed = widthForColumnTexts(tree, first ? mFit.endsGiveWay : -1,
                                                   first ? mFit.kept : QList<int>());
            missing = std::max(missing, needed - tree->width());
        }
        return missing;
    }
    // The window's and the dock's sizes and the trees' column widths.
    QList<int> state() const
    {
        QList<int> sizes {mFit.window->width(), mFit.window->height(), mFit.dock->width(),
                          mFit.dock->height()};
        for (QTreeView *tree : mFit.trees)
            for (int column = 0; column < tree->header()->count(); ++column)
                sizes << tree->header()->sectionSize(column);
        return sizes;
    }

    PictureFit mFit;
    // Given back in the reverse order: the columns shown again before their
    // widths come back.
    std::vector<std::unique_ptr<ColumnWidthsBack>> mWidths;
    std::unique_ptr<ColumnsHidden> mHidden;
    std::unique_ptr<ColumnsHidden> mEmpty;
    std::unique_ptr<SummaryBarGivesWay> mSummary;
    std::unique_ptr<LeastWidthHold> mLeast;
};
