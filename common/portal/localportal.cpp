#include "localportal.h"

#include "buildcommandimpl.h"
#include "debuggersimpl.h"
#include "findtoolimpl.h"
#include "getremotedirectoryinfoworkerimpl.h"
#include "portalobject.h"
#include "portalprocinfoimpl.h"
#include "probeapplicationproperties.h"
#include "remotefilesystemwatcherimpl.h"
#include "repeatcommandimpl.h"
#include "signalmarshaller.h"
#include "testobjectimpl.h"

#include "common/protocol/exceptionbase.h"
#include "common/utils/environment.h"
#include "common/utils/expandvars.h"
#include "common/utils/hostnames.h"
#include "common/utils/objectlooker.h"
#include "common/utils/pathchecker.h"
#include "common/utils/singleton.h"
#include "common/utils/syscalls.h"
#include "common/utils/syscalls_p.h"
#include "common/utils/zorvaneglobals.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMetaMethod>
#include <QMutex>
#include <QMutexLocker>

#include <cstdlib>

namespace {

struct ImplRegistry
{
    QMutex mutex;
    QHash<QByteArray, LocalPortal::ImplFactory> factories;
};

ImplRegistry &registry()
{
    static ImplRegistry instance;
    return instance;
}

// The process environment when the first in-process portal was made.
Environment &environmentSnapshot()
{
    static Environment snapshot;
    return snapshot;
}

void registerBuiltinImplClasses()
{
    LocalPortal::registerImplClass<BuildCommandImpl>("BuildCommandImpl");
    LocalPortal::registerImplClass<FindToolImpl>("FindToolImpl");
    LocalPortal::registerImplClass<GetRemoteDirectoryInfoWorkerImpl>(
        "GetRemoteDirectoryInfoWorkerImpl");
    LocalPortal::registerImplClass<PortalProcInfoImpl>("PortalProcInfoImpl");
    LocalPortal::registerImplClass<RepeatCommandImpl>("RepeatCommandImpl");
    LocalPortal::registerImplClass<portal::internal::DebuggersImpl>(
        "portal::internal::DebuggersImpl");
    LocalPortal::registerImplClass<RemoteFileSystemWatcherImpl>("RemoteFileSystemWatcherImpl");
    LocalPortal::registerImplClass<TestObjectImpl>("TestObjectImpl");
}

} // namespace

LocalPortal::LocalPortal()
    : mHelperTimeoutMs(SysCallsInternal::helperExecTimeoutMs)
{
    static const bool registered = [] {
        environmentSnapshot() = Environment::current();
        registerBuiltinImplClasses();
        return true;
    }();
    Q_UNUSED(registered)
    setHostEnvironment(environmentSnapshot().toMap());
    infoRef().init();
}

LocalPortal::~LocalPortal()
{
    for (const QList<SignalMarshaller *> &relays : qAsConst(mRelays))
        qDeleteAll(relays);
    mRelays.clear();
}

void LocalPortal::registerImplFactory(const char *className, ImplFactory factory)
{
    ImplRegistry &r = registry();
    QMutexLocker lock(&r.mutex);
    r.factories.insert(QMetaObject::normalizedType(className), factory);
}

QString LocalPortal::hostInfo() const
{
    return QStringLiteral("localhost");
}

QString LocalPortal::kivPath()
{
    return Singleton<ZorvaneGlobals>::instance()->installPath();
}

RemotePortal *LocalPortal::forward(const RemoteParams::PreTcp &)
{
    return nullptr;
}

RemotePortal *LocalPortal::tunnel() const
{
    return nullptr;
}

bool LocalPortal::isConnectionLost() const
{
    return false;
}

bool LocalPortal::isConnected() const
{
    return true;
}

int LocalPortal::createObject(const QString &className, PortalObject *)
{
    ImplFactory factory = nullptr;
    {
        ImplRegistry &r = registry();
        QMutexLocker lock(&r.mutex);
        factory = r.factories.value(QMetaObject::normalizedType(className.toLocal8Bit().constData()));
    }
    if (!factory)
        return RCClassNotRegistered;

    ObjectLooker *object = factory();
    const int id = mLookup.addObject(object);
    if (id < 0) {
        delete object;
        return RCObjectIDClash;
    }
    object->setObjectLookup(&mLookup);

    const QMetaObject *meta = object->metaObject();
    QList<SignalMarshaller *> &relays = mRelays[id];
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Signal
            || QByteArray(method.tag()).contains("NO_RPC"))
            continue;
        auto *relay = new SignalMarshaller(object, id, method);
        connect(
            relay, &SignalMarshaller::signalMarshalled, this,
            [this, id](const QByteArray &emission) { relayEmission(id, emission); },
            Qt::DirectConnection);
        relays.append(relay);
    }
    return id;
}

void LocalPortal::relayEmission(int id, const QByteArray &emission)
{
    mEmitting.append(id);
    try {
        objectEmit(emission);
    } catch (...) {
        mEmitting.removeOne(id);
        throw;
    }
    mEmitting.removeOne(id);
}

void LocalPortal::destroyObject(int id)
{
    QObject *object = mLookup.takeObject(id);
    const QList<SignalMarshaller *> relays = mRelays.take(id);
    // An object whose signal is being delivered is still on the stack below
    // us (a receiver gave up its proxy); it goes once that has returned.
    if (mEmitting.contains(id)) {
        if (object)
            object->deleteLater();
        for (SignalMarshaller *relay : relays)
            relay->deleteLater();
        return;
    }
    delete object;
    qDeleteAll(relays);
}

bool LocalPortal::invokeSlot(int id, const QLatin1String &slot, bool, QGenericReturnArgument r,
                             const QGenericArgument *args)
{
    QObject *object = mLookup.getObject(id);
    if (!object)
        return false;
    // The name need not end in a zero byte.
    const QByteArray name(slot.data(), slot.size());
    return QMetaObject::invokeMethod(object, name.constData(), Qt::AutoConnection, r, args[0],
                                     args[1], args[2], args[3], args[4], args[5], args[6], args[7],
                                     args[8], args[9]);
}

void LocalPortal::objectEmit(QByteArray ba)
{
    emit objectEmitReady(ba);
}

ObjectLookup *LocalPortal::getObjectLookup()
{
    return &mLookup;
}

QString LocalPortal::echo(const QString &msg)
{
    if (msg.startsWith(QLatin1String("exception")))
        throw new ExceptionBase(1, msg, nullptr, nullptr, 0);
    return msg;
}

ApplicationProperties LocalPortal::probeApplicationProperties(const QString &app,
                                                              ApplicationProperties::Types types)
{
    return ProbeApplicationProperties::probe(app, types);
}

RemoteDirectoryInfo LocalPortal::getDirectoryInfo(const QString &directory)
{
    return RemoteDirectoryInfo(QFileInfo(directory));
}

QStringList LocalPortal::helper_exec(const QString &cmdline, bool showErr, bool ignoreErrors,
                                     const QString &inputFile)
{
    return SysCallsInternal::helperExec(cmdline, showErr, ignoreErrors, inputFile,
                                        mHelperTimeoutMs);
}

bool LocalPortal::rebuildIndex(const QString &, const QString &, const QStringList &,
                               const QStringList &)
{
    return true;
}

RemoteFileInfo LocalPortal::getFileInfo(const QString &filename)
{
    return RemoteFileInfo(QFileInfo(filename));
}

bool LocalPortal::fileExists(const QString &filename)
{
    return QFileInfo::exists(filename);
}

QString LocalPortal::testRemoteLaunch()
{
    const QFileInfo testFile(QDir::homePath() + QLatin1String("/.zorvane/session/test"));
    const bool shared = testFile.exists() && testFile.lastModified().date() == QDate::currentDate();
    return QStringLiteral("hostname: |%1|\nos: |%2|\nversion: |%3|\nshared: |%4|\n")
        .arg(sc_hostname(), sc_uname(), sc_version(),
             shared ? QStringLiteral("true") : QStringLiteral("false"));
}

QString LocalPortal::expandVariables(const QString &s)
{
    return expandVars(s);
}

QString LocalPortal::getEnvironmentVariable(const QString &s)
{
    const char *value = std::getenv(s.toLocal8Bit().constData());
    return value ? QString::fromLocal8Bit(value) : QString();
}

RemotePathChecker LocalPortal::getPathChecker(QString filename)
{
    return RemotePathChecker(PathChecker(filename));
}
