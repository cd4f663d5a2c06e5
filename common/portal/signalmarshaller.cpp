#include "signalmarshaller.h"

#include <QDataStream>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QVariant>

namespace {

// Whether values of the type can be written to a stream; a value that
// cannot would leave a hole in the bytes that misreads everything after it.
bool isStreamable(int type)
{
    static QMutex mutex;
    static QSet<int> streamable;
    {
        QMutexLocker lock(&mutex);
        if (streamable.contains(type))
            return true;
    }
    QByteArray scratch;
    QDataStream stream(&scratch, QIODevice::WriteOnly);
    void *value = QMetaType::create(type);
    const bool saved = value && QMetaType::save(stream, type, value);
    QMetaType::destroy(type, value);
    if (saved) {
        QMutexLocker lock(&mutex);
        streamable.insert(type);
    }
    return saved;
}

} // namespace

// The receiving end of the watched signal. Qt hands a slot connected by
// method index the signal's own argument array through qt_metacall; this
// class has no meta-object of its own, so the index just past QObject's
// methods reaches its override, which passes the array on.
class SignalMarshallerReceiver : public QObject
{
public:
    explicit SignalMarshallerReceiver(SignalMarshaller *owner)
        : QObject(owner)
        , mOwner(owner)
    {
    }

    static int slotIndex() { return QObject::staticMetaObject.methodCount(); }

    int qt_metacall(QMetaObject::Call call, int id, void **arguments) override
    {
        id = QObject::qt_metacall(call, id, arguments);
        if (id < 0 || call != QMetaObject::InvokeMetaMethod)
            return id;
        if (id == 0)
            mOwner->marshallArguments(arguments);
        return -1;
    }

private:
    SignalMarshaller *mOwner;
};

SignalMarshaller::SignalMarshaller(const QObject *sender, int objectId, const QMetaMethod &signal)
    : QObject(nullptr)
    , mSignal(signal)
    , mObjectId(objectId)
{
    auto *receiver = new SignalMarshallerReceiver(this);
    // Direct, so that the argument array is the emitter's own; a queued
    // connection would copy nothing.
    QMetaObject::connect(sender, signal.methodIndex(), receiver,
                         SignalMarshallerReceiver::slotIndex(), Qt::DirectConnection);
}

SignalMarshaller::~SignalMarshaller() = default;

void SignalMarshaller::marshall()
{
}

void SignalMarshaller::marshallArguments(void **arguments)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    const QByteArray signature = mSignal.methodSignature();
    stream << qint32(mObjectId)
           << (signature.isNull() ? QString() : QString::fromLocal8Bit(signature));
    const QList<QByteArray> typeNames = mSignal.parameterTypes();
    stream << qint32(typeNames.size());
    for (int i = 0; i < typeNames.size(); ++i) {
        const int type = QMetaType::type(typeNames.at(i).constData());
        if (type == QMetaType::UnknownType || !isStreamable(type))
            stream << QVariant();
        else
            stream << QVariant(type, arguments[i + 1]);
    }
    emit signalMarshalled(bytes);
}
