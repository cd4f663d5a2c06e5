#pragma once

#include <QObject>

class QSemaphore;

// Turns a signal into the release of a semaphore, so that a thread can block
// in QSemaphore::acquire until another thread's signal fires. Releases are
// counted, so none is lost. The semaphore must outlive this object.
class ReleaseSemaphore : public QObject
{
    Q_OBJECT

public:
    explicit ReleaseSemaphore(QSemaphore *semaphore, QObject *parent = nullptr);

public slots:
    void release(int count = 1);

private:
    QSemaphore *m_semaphore;
};
