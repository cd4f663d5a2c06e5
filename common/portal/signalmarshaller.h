#pragma once

#include <QByteArray>
#include <QMetaMethod>
#include <QObject>

// Watches one signal of one Impl object and turns each emission into bytes:
//
//   qint32 object id, QString normalized signature, qint32 argument count,
//   then one QVariant per parameter (of the parameter's declared type;
//   invalid for a type the meta-type system does not know)
//
// written with QDataStream in Qt's default version. Fields 3 and 4 read as
// one QVariantList. Works synchronously inside the emit, on the emitting
// thread.
class SignalMarshaller : public QObject
{
    Q_OBJECT

public:
    SignalMarshaller(const QObject *sender, int objectId, const QMetaMethod &signal);
    ~SignalMarshaller() override;

    int objectId() const { return mObjectId; }
    QMetaMethod signal() const { return mSignal; }

public slots:
    // The named entry point of every emission; the arguments reach the
    // marshaller through the connection's own dispatch, not through here.
    void marshall();

signals:
    void signalMarshalled(QByteArray emission);

private:
    friend class SignalMarshallerReceiver;
    void marshallArguments(void **arguments);

    QMetaMethod mSignal;
    int mObjectId;
};
