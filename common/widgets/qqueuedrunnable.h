#pragma once

#include <QObject>
#include <QRunnable>

// Work put off to a later turn of the GUI thread's event loop. It runs once
// there and then deletes itself (auto-delete stays on). Destroying its Qt
// parent first drops the pending call together with the object.
class QQueuedRunnable : public QObject, public QRunnable
{
    Q_OBJECT

public:
    explicit QQueuedRunnable(QObject *parent = nullptr);

    // 0: run at the next turn of the event loop; more: after that many
    // milliseconds.
    void enqueue(int delayMs = 0);

private slots:
    void runAndDelete();
};
