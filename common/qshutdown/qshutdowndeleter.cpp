#include "qshutdowndeleter.h"

#include "qshutdown.h"

QShutdownDeleter::QShutdownDeleter(QShutdown *participant)
    : QObject(nullptr)
    , mParticipant(participant)
{
    QMetaObject::invokeMethod(this, "deleteIt", Qt::QueuedConnection);
}

void QShutdownDeleter::deleteIt()
{
    mParticipant->mDeleter = nullptr;
    delete mParticipant;
    mParticipant = nullptr;
    deleteLater();
}
