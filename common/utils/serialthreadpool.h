#pragma once

#include <QThreadPool>

// A pool of one thread: what is started on it runs one task after another,
// in the order started, and never waits behind the work of the global pool.
class SerialThreadPool : public QThreadPool
{
public:
    explicit SerialThreadPool(QObject *parent = nullptr)
        : QThreadPool(parent)
    {
        setMaxThreadCount(1);
    }
};
