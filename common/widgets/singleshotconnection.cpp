/*
 * Makes one-time connections through a relay object: the sender's signal triggers the relay's own
 * signal, which calls the receiver's method, and the same emission schedules the relay's deletion.
 */
#include "common/widgets/singleshotconnection.h"

SingleShotConnection::SingleShotConnection(const QObject *sender, const char *signal,
                                           const QObject *receiver, const char *method)
    : mSender(sender)
    , mSignal(signal)
    , mReceiver(receiver)
    , mMethod(method)
{
}

void singleshot_connect(const QObject *sender, const char *signal, const QObject *receiver,
                        const char *method, Qt::ConnectionType)
{
    // Owns itself: it goes with the first emission or with either end.
    auto *connection = new SingleShotConnection(sender, signal, receiver, method);
    // Without these two the relay would outlive an end that goes before the signal is ever
    // emitted.
    QObject::connect(sender, &QObject::destroyed, connection, &QObject::deleteLater);
    QObject::connect(receiver, &QObject::destroyed, connection, &QObject::deleteLater);
    QObject::connect(sender, signal, connection, SIGNAL(forwardSignal()));
    QObject::connect(sender, signal, connection, SLOT(deleteLater()));
    QObject::connect(connection, SIGNAL(forwardSignal()), receiver, method);
}
