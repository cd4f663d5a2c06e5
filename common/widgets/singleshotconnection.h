#pragma once

#include <QObject>

// A connection from a signal to a slot that fires once and then removes
// itself. The signal's arguments are not passed on, so the method takes
// none. Signal and method are in Qt's encoded form (SIGNAL(), SLOT()).
class SingleShotConnection : public QObject
{
    Q_OBJECT

public:
    SingleShotConnection(const QObject *sender, const char *signal, const QObject *receiver,
                         const char *method);

signals:
    void forwardSignal();

private:
    const QObject *mSender;
    const char *mSignal;
    const QObject *mReceiver;
    const char *mMethod;
};

// Two emissions in one turn of the event loop both reach the method (the
// removal is deferred); later ones do not. The connection type is accepted
// for callers' sake; every connection made is automatic.
void singleshot_connect(const QObject *sender, const char *signal, const QObject *receiver,
                        const char *method, Qt::ConnectionType type = Qt::AutoConnection);
