#pragma once

// Paints reach a window only once it is exposed: the GUI benchmarks show
// their window and wait for that before they time anything.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>

inline void showExposed(QWidget *window)
{
    window->show();
    QElapsedTimer timer;
    timer.start();
    while (!(window->windowHandle() && window->windowHandle()->isExposed())
           && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}
