#include "common/widgets/qqueuedrunnable.h"

#include <QPointer>
#include <QTimer>

QQueuedRunnable::QQueuedRunnable(QObject *parent)
    : QObject(parent)
{
    setAutoDelete(true);
}

void QQueuedRunnable::enqueue(int delayMs)
{
    if (delayMs <= 0)
        QMetaObject::invokeMethod(this, "runAndDelete", Qt::QueuedConnection);
    else
        QTimer::singleShot(delayMs, this, &QQueuedRunnable::runAndDelete);
}

void QQueuedRunnable::runAndDelete()
{
    // run() may wait in a modal loop, during which the parent can go and
    // take this object with it.
    const QPointer<QQueuedRunnable> self(this);
    run();
    if (self && autoDelete())
        deleteLater();
}
