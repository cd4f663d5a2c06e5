#pragma once

#include <QByteArray>
#include <QDockWidget>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>
#include <QSize>

// The window's size and its docks' places, given back when a scene that
// resized the window or moved its docks ends, also by failing; the dock
// given is raised again in its tabs, which the docks' places do not keep.
class WindowBack
{
public:
    explicit WindowBack(QMainWindow *window, QDockWidget *raised = nullptr)
        : mWindow(window)
        , mRaised(raised)
        , mSize(window ? window->size() : QSize())
        , mDocks(window ? window->saveState() : QByteArray())
    {
    }
    ~WindowBack()
    {
        if (!mWindow)
            return;
        // The window's least size follows its docks' limits only as its
        // layout runs again.
        if (QLayout *layout = mWindow->layout())
            layout->activate();
        mWindow->resize(mSize);
        mWindow->restoreState(mDocks);
        if (mRaised)
            mRaised->raise();
    }
    WindowBack(const WindowBack &) = delete;
    WindowBack &operator=(const WindowBack &) = delete;

private:
    QPointer<QMainWindow> mWindow;
    QPointer<QDockWidget> mRaised;
    QSize mSize;
    QByteArray mDocks;
};
