#pragma once

#include "common/mainwindow/mainwindow.h"

#include <QByteArray>
#include <QDockWidget>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QVector>

// The window's size and its docks' places, given back when a scene that
// resized the window or moved its docks ends, also by failing; the dock
// given is raised again in its tabs, which the docks' places do not keep.
// So are the docks' size limits, which their panels set as they fit their
// contents, the sizes of the docks that are hidden again, and, in the
// program's window, which docks are wanted shown (a mode the scene set
// shows or hides some as it changes).
class WindowBack
{
public:
    explicit WindowBack(QMainWindow *window, QDockWidget *raised = nullptr)
        : mWindow(window)
        , mRaised(raised)
        , mSize(window ? window->size() : QSize())
        , mDocks(window ? window->saveState() : QByteArray())
    {
        if (!window)
            return;
        auto *main = qobject_cast<MainWindow *>(window);
        for (QDockWidget *dock : window->findChildren<QDockWidget *>())
            mLimits.append({dock, dock->minimumSize(), dock->maximumSize(),
                            main && main->isDockWidgetWanted(dock), dock->geometry()});
    }
    ~WindowBack()
    {
        if (!mWindow)
            return;
        auto *main = qobject_cast<MainWindow *>(mWindow.data());
        for (const Limits &limits : qAsConst(mLimits)) {
            if (!limits.dock)
                continue;
            limits.dock->setMinimumSize(limits.minimum);
            limits.dock->setMaximumSize(limits.maximum);
            if (main && main->isDockWidgetWanted(limits.dock) != limits.wanted)
                main->setDockWidgetVisible(limits.dock, limits.wanted);
        }
        // The window's least size follows its docks' limits only as its
        // layout runs again.
        if (QLayout *layout = mWindow->layout())
            layout->activate();
        mWindow->resize(mSize);
        mWindow->restoreState(mDocks);
        // A hidden dock keeps the size the scene's layout gave it, which no
        // layout sets again until it shows: a later scene that pictures it
        // hidden would picture it at that size. Given back once the window
        // has laid out the places given back, which sizes the hidden docks
        // of a tab group too.
        if (QLayout *layout = mWindow->layout())
            layout->activate();
        for (const Limits &limits : qAsConst(mLimits)) {
            if (limits.dock && !limits.dock->isVisible())
                limits.dock->setGeometry(limits.geometry);
        }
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
    struct Limits
    {
        QPointer<QDockWidget> dock;
        QSize minimum;
        QSize maximum;
        bool wanted;
        QRect geometry;
    };
    QVector<Limits> mLimits;
};
