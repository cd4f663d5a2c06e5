/*
 * A proxy's call enters through invokeSlot, which has record log it and take the next script, and
 * then writes a scripted value into the caller's result. Scripts queue up per method name,
 * whatever the object, and each call uses up at most one. Signals go the other way, encoded to
 * bytes and handed to dispatchEmit by objectEmit. The remaining overrides return fixed values or
 * their own input and leave no entry in the call log.
 */
#include "fakeportal.h"

#include <QDataStream>
#include <QMetaType>

FakePortal::FakePortal(QObject *parent)
    : Portal(parent)
{
}

FakePortal::~FakePortal() = default;

// This counts over all objects and both call forms. Refused and raised calls count too, because
// record logs a call before it looks at the script.
int FakePortal::callCount(const QString &method) const
{
    int count = 0;
    for (const Call &call : mCalls)
        count += call.method == method ? 1 : 0;
    return count;
}

void FakePortal::answer(const QString &method, const QVariant &value)
{
    Scripted script;
    // The kind is left alone because a new Scripted already stands for an answer.
    script.value = value;
    mScripts[method].enqueue(script);
}

void FakePortal::refuse(const QString &method)
{
    Scripted script;
    script.kind = Kind::Refuse;
    mScripts[method].enqueue(script);
}

void FakePortal::raise(const QString &method, const ExceptionBase &error)
{
    Scripted script;
    script.kind = Kind::Raise;
    script.error = error;
    mScripts[method].enqueue(script);
}

void FakePortal::emitSignal(int objectId, const QString &signature,
                            const QVariantList &arguments)
{
    emitEncoded(encodeSignal(objectId, signature, arguments));
}

QByteArray FakePortal::encodeSignal(int objectId, const QString &signature,
                                    const QVariantList &arguments)
{
    QByteArray emission;
    QDataStream out(&emission, QIODevice::WriteOnly);
    // The cast fixes the id at 32 bits on the stream, and the order of the three values is part of
    // the format.
    out << qint32(objectId) << signature << arguments;
    return emission;
}

int FakePortal::createObject(const QString &className, PortalObject *proxy)
{
    mCreated.append(className);
    const int id = mNextId;
    // A negative id, set with setNextObjectId, stands for a failed creation: the class name is
    // logged, the proxy is not registered, and later creations fail as well until another id is
    // set. From 5, by contrast, the call returns 5 and the next one 6.
    if (mNextId >= 0)
        ++mNextId;
    if (id >= 0)
        addPortalObject(proxy, id);
    return id;
}

void FakePortal::destroyObject(int id)
{
    // The id is logged even if no proxy was registered under it.
    mDestroyed.append(id);
    removePortalObject(id);
}

bool FakePortal::record(int id, const QLatin1String &slot, bool async, const char *resultType,
                        const QGenericArgument *args, Scripted *script)
{
    Call call;
    call.objectId = id;
    call.method = slot;
    call.async = async;
    call.resultType = QString::fromLatin1(resultType);
    // The first argument without a name ends the list; the bound covers a call that uses every
    // slot.
    for (int i = 0; i < MaxInvokeArguments && args[i].name(); ++i) {
        const QByteArray name = args[i].name();
        call.argumentTypes.append(QString::fromLatin1(name));
        QByteArray valueType = name;
        // Type names are looked up without the reference sign, so "QString&" is found as
        // "QString", while argumentTypes keeps the full name.
        if (valueType.endsWith('&'))
            valueType.chop(1);
        const int type = QMetaType::type(valueType.constData());
        // A type unknown to the meta-type system adds an invalid variant, which keeps arguments
        // and argumentTypes in step. Known values are copied, so the log stays valid after the
        // caller's arguments are gone.
        call.arguments.append(type == QMetaType::UnknownType ? QVariant()
                                                             : QVariant(type, args[i].data()));
    }
    mCalls.append(call);

    QQueue<Scripted> &queue = mScripts[call.method];
    if (queue.isEmpty()) {
        script->kind = mDeliverUnscripted ? Kind::Answer : Kind::Refuse;
    } else {
        *script = queue.dequeue();
    }
    // By now the call is logged and its script used up. The error is copied to the heap because
    // the caller's Scripted is destroyed as the exception unwinds the stack.
    if (script->kind == Kind::Raise)
        throw new ExceptionBase(script->error);
    return script->kind == Kind::Answer;
}

bool FakePortal::invokeSlot(int id, const QLatin1String &slot, bool async, QGenericReturnArgument r,
                            const QGenericArgument *args)
{
    Scripted script;
    if (!record(id, slot, async, r.name(), args, &script))
        return false;
    // Without a scripted value, or without storage for a result, the call still counts as
    // delivered.
    if (!script.value.isValid() || !r.data())
        return true;
    const int type = QMetaType::type(r.name());
    if (type == QMetaType::UnknownType)
        return true;
    QVariant value = script.value;
    // Conversion works in place on the copy; a scripted string "42" becomes 42 for an int result.
    // If it fails, the caller's result keeps its old value and the call is still reported as
    // delivered.
    if (value.userType() != type && !value.convert(type))
        return true;
    // The caller's storage already holds a live object, which has to be destroyed before another
    // is constructed in the same place, or whatever it owns would leak.
    QMetaType::destruct(type, r.data());
    QMetaType::construct(type, r.data(), value.constData());
    return true;
}

void FakePortal::objectEmit(QByteArray emission)
{
    dispatchEmit(emission);
}

bool FakePortal::rebuildIndex(const QString &, const QString &, const QStringList &,
                              const QStringList &)
{
    return false;
}

QString FakePortal::echo(const QString &msg)
{
    return msg;
}

ApplicationProperties FakePortal::probeApplicationProperties(const QString &,
                                                             ApplicationProperties::Types)
{
    return ApplicationProperties();
}

RemoteDirectoryInfo FakePortal::getDirectoryInfo(const QString &)
{
    return RemoteDirectoryInfo();
}

RemoteFileInfo FakePortal::getFileInfo(const QString &)
{
    return RemoteFileInfo();
}

bool FakePortal::fileExists(const QString &)
{
    return false;
}

QStringList FakePortal::helper_exec(const QString &, bool, bool, const QString &)
{
    return QStringList();
}

QString FakePortal::testRemoteLaunch()
{
    return QString();
}

QString FakePortal::expandVariables(const QString &s)
{
    return s;
}

QString FakePortal::getEnvironmentVariable(const QString &)
{
    return QString();
}

QString FakePortal::hostInfo() const
{
    return QStringLiteral("fake");
}

QString FakePortal::kivPath()
{
    return QString();
}

RemotePortal *FakePortal::forward(const RemoteParams::PreTcp &)
{
    return nullptr;
}

RemotePortal *FakePortal::tunnel() const
{
    return nullptr;
}

bool FakePortal::isConnectionLost() const
{
    return false;
}

bool FakePortal::isConnected() const
{
    return true;
}

RemotePathChecker FakePortal::getPathChecker(QString)
{
    return RemotePathChecker();
}
