#include "releasesemaphore.h"

#include <QSemaphore>

ReleaseSemaphore::ReleaseSemaphore(QSemaphore *semaphore, QObject *parent)
    : QObject(parent)
    , m_semaphore(semaphore)
{
}

void ReleaseSemaphore::release(int count)
{
    m_semaphore->release(count);
}
