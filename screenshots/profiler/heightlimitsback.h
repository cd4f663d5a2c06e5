#pragma once

#include <QPointer>
#include <QWidget>

// Gives a widget its height limits back when it goes out of scope: a scene
// fixes a dock's height for its picture only.
class HeightLimitsBack
{
public:
    explicit HeightLimitsBack(QWidget *widget)
        : mWidget(widget)
        , mMinimum(widget ? widget->minimumHeight() : 0)
        , mMaximum(widget ? widget->maximumHeight() : QWIDGETSIZE_MAX)
    {
    }
    ~HeightLimitsBack()
    {
        if (!mWidget)
            return;
        mWidget->setMinimumHeight(mMinimum);
        mWidget->setMaximumHeight(mMaximum);
    }
    HeightLimitsBack(const HeightLimitsBack &) = delete;
    HeightLimitsBack &operator=(const HeightLimitsBack &) = delete;

private:
    QPointer<QWidget> mWidget;
    int mMinimum;
    int mMaximum;
};
