#include "portal.h"

#include "portalobject.h"

#include "common/utils/suiteenv.h"

#include <QDataStream>
#include <QVariantList>

namespace {

const char *const suitePrefixes[] = {"KIV_", "LUM_", "ZORVANE_", "STRIX_"};

// The value of the first suite prefix's variable that is set, else none.
const QVariant *findSuiteEnv(const QVariantMap &environment, const QString &name)
{
    for (const char *prefix : suitePrefixes) {
        const auto it = environment.constFind(QLatin1String(prefix) + name);
        if (it != environment.constEnd())
            return &it.value();
    }
    return nullptr;
}

} // namespace

Portal::Portal(QObject *parent)
    : QObject(parent)
{
    static const bool registered = [] {
        registerValueTypes();
        return true;
    }();
    Q_UNUSED(registered)
}

// The service proxies are deleted by the portal switch (cleanupObjects),
// not here: a portal may outlive its role.
Portal::~Portal() = default;

Portal *Portal::tunnelOrLocal()
{
    // RemotePortal (of the remote connection, built on this library) has
    // Portal as its one and only base, so its address is that of its Portal.
    if (RemotePortal *through = tunnel())
        return reinterpret_cast<Portal *>(through);
    return getLocalWithServices();
}

void Portal::addPortalObject(PortalObject *proxy, int id)
{
    mProxies.insert(id, proxy);
}

void Portal::removePortalObject(int id)
{
    mProxies.remove(id);
}

PortalObject *Portal::portalObject(int id) const
{
    return mProxies.value(id);
}

void Portal::dispatchEmit(QByteArray &emission)
{
    QDataStream stream(&emission, QIODevice::ReadOnly);
    qint32 id = 0;
    QString signature;
    QVariantList arguments;
    stream >> id >> signature >> arguments;
    const QPointer<PortalObject> proxy = mProxies.value(id);
    if (proxy)
        proxy->dispatchSignal(signature, arguments);
}

QString Portal::getSuiteEnvValue(const QString &name, const QString &defaultValue) const
{
    const QVariant *value = findSuiteEnv(mHostEnvironment, name);
    return value ? value->toString() : defaultValue;
}

QString Portal::getSuiteEnvArg(const QString &name) const
{
    return getSuiteEnvValue(name, QString());
}

bool Portal::getSuiteEnvFlag(const QString &name) const
{
    const QVariant *value = findSuiteEnv(mHostEnvironment, name);
    return value && value->toBool();
}

bool Portal::getSuiteEnvFeatureFlag(const QString &feature) const
{
    return extractFeatureFlag(getSuiteEnvValue(QStringLiteral("FEATURE_FLAGS"), QString()), feature);
}
