#pragma once

#include <QLayout>
#include <QPointer>
#include <QSize>
#include <QWidget>

// A widget's size limits as a scene found them, to give back once it has
// changed them: each side its layout set goes back to the layout, which
// sets it again as the widget's contents need (another profile's, a dock
// docked again after it floated); a side set in the layout's place would
// stay, and the next scene would start from limits it only inherited.
class SizeLimits
{
public:
    explicit SizeLimits(const QWidget *widget)
    {
        if (!widget)
            return;
        mLeast = widget->minimumSize();
        mMost = widget->maximumSize();
        if (const QLayout *layout = widget->layout()) {
            const QSize least = layout->totalMinimumSize();
            const QSize most = layout->totalMaximumSize().boundedTo(
                    QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
            mLaidOut[0] = mLeast.width() == least.width();
            mLaidOut[1] = mLeast.height() == least.height();
            mLaidOut[2] = mMost.width() == most.width();
            mLaidOut[3] = mMost.height() == most.height();
        }
    }
    int minimumWidth() const { return mLeast.width(); }
    int minimumHeight() const { return mLeast.height(); }
    int maximumHeight() const { return mMost.height(); }

    void giveBack(QWidget *widget) const
    {
        if (!widget)
            return;
        // No limit of the widget's own on a side the layout set.
        widget->setMinimumSize(mLaidOut[0] ? 0 : mLeast.width(),
                               mLaidOut[1] ? 0 : mLeast.height());
        widget->setMaximumSize(mLaidOut[2] ? QWIDGETSIZE_MAX : mMost.width(),
                               mLaidOut[3] ? QWIDGETSIZE_MAX : mMost.height());
        QLayout *layout = widget->layout();
        if (layout && (mLaidOut[0] || mLaidOut[1] || mLaidOut[2] || mLaidOut[3])) {
            layout->invalidate();
            layout->activate();
        }
    }

private:
    QSize mLeast;
    QSize mMost {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    // Least width, least height, most width, most height.
    bool mLaidOut[4] = {false, false, false, false};
};

// Gives a widget its height limits back when it goes out of scope: a scene
// fixes a dock's height for its picture only.
class HeightLimitsBack
{
public:
    explicit HeightLimitsBack(QWidget *widget)
        : mWidget(widget)
        , mLimits(widget)
    {
    }
    ~HeightLimitsBack() { mLimits.giveBack(mWidget); }
    HeightLimitsBack(const HeightLimitsBack &) = delete;
    HeightLimitsBack &operator=(const HeightLimitsBack &) = delete;

private:
    QPointer<QWidget> mWidget;
    SizeLimits mLimits;
};
