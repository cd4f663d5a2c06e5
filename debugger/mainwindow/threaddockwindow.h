#pragma once

#include "debugger/session/morphable.h"

#include <QDockWidget>

class MainGUI;
class ThreadGroupWidget;

// The dock of the threads panel: shown in process and thread focus (faded
// in thread focus), following the main window's changes of stack, thread
// and process and the current process's play, stop and end.
class ThreadDockWindow : public QDockWidget, public Morphable
{
    Q_OBJECT

public:
    ThreadDockWindow(MainGUI *gui, QWidget *parent = nullptr);
    ~ThreadDockWindow() override;

    ThreadGroupWidget *threadGroupWidget() const { return m_widget; }

public slots:
    void clearThreads();
    void reset();
    // Fits the dock's height to what the list needs.
    void autoResize();
    void nomenclatureChanged();

protected:
    void morphToGroup(bool group) override;
    void morphToFocus(FocusMode mode) override;
    void morphToThreadsHidden(ThreadsHidden hidden) override;

private:
    MainGUI *m_gui;
    ThreadGroupWidget *m_widget;
};
