#include "portalobject.h"

#include "portal.h"

#include "common/protocol/exception.h"

#include <QDebug>
#include <QMetaMethod>

#include <memory>

namespace {

// Runs a portal call; an error of the program leaves it as an Exception, so
// that every caller of a proxy catches one type.
template<typename Call>
bool rethrowAsException(Call call)
{
    try {
        return call();
    } catch (Exception *) {
        throw;
    } catch (ExceptionBase *error) {
        std::unique_ptr<ExceptionBase> caught(error);
        throw new Exception(*caught);
    }
}

} // namespace

PortalObject::PortalObject(Portal *portal, QObject *parent)
    : QObject(parent)
    , mPortal(portal)
{
}

PortalObject::~PortalObject()
{
    if (mObjectId == -1 || !mPortal)
        return;
    try {
        mPortal->destroyObject(mObjectId);
    } catch (ExceptionBase *error) {
        qWarning().noquote() << mImplClassName << "could not be destroyed:"
                             << error->getMessages().join(QLatin1Char(' '));
        delete error;
    } catch (...) {
        qWarning().noquote() << mImplClassName << "could not be destroyed";
    }
}

Portal *PortalObject::portal() const
{
    return mPortal.data();
}

bool PortalObject::isBound() const
{
    return mObjectId >= 0 && mPortal;
}

void PortalObject::bindToImpl(const QString &implClassName)
{
    mImplClassName = implClassName;
    mObjectId = mPortal ? mPortal->createObject(implClassName, this) : Portal::RCConnectionLost;
    if (mObjectId < Portal::RCConnectionLost)
        qWarning("%s given object ID %d", qPrintable(implClassName), mObjectId);
}

void PortalObject::dispatchSignal(const QString &signature, QVariantList &arguments)
{
    relaySignal(signature, arguments);
}

bool PortalObject::invoke(const QLatin1String &slot, bool async, QGenericArgument a0,
                          QGenericArgument a1, QGenericArgument a2, QGenericArgument a3,
                          QGenericArgument a4, QGenericArgument a5, QGenericArgument a6,
                          QGenericArgument a7, QGenericArgument a8, QGenericArgument a9)
{
    return rethrowAsException([&] {
        return mPortal->invoke(mObjectId, slot, async, a0, a1, a2, a3, a4, a5, a6, a7, a8, a9);
    });
}

bool PortalObject::invoke(const QLatin1String &slot, QGenericReturnArgument r, QGenericArgument a0,
                          QGenericArgument a1, QGenericArgument a2, QGenericArgument a3,
                          QGenericArgument a4, QGenericArgument a5, QGenericArgument a6,
                          QGenericArgument a7, QGenericArgument a8, QGenericArgument a9)
{
    return rethrowAsException([&] {
        return mPortal->invoke(mObjectId, slot, r, a0, a1, a2, a3, a4, a5, a6, a7, a8, a9);
    });
}

bool PortalObject::relayToSignal(const QString &signature, const QVariantList &arguments)
{
    const QMetaObject *meta = metaObject();
    const QByteArray wanted = signature.toLatin1();
    // The proxy's class and its bases above PortalObject: a family of
    // proxies may declare its signals once in a common base.
    for (int i = PortalObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Signal || method.methodSignature() != wanted)
            continue;
        const int count = method.parameterCount();
        // An emission that carries fewer values than the signal needs is
        // not delivered: the receivers would read past the list.
        if (count > arguments.size() || count > 10)
            return false;
        const QList<QByteArray> typeNames = method.parameterTypes();
        QVariant values[10];
        QGenericArgument args[10];
        for (int p = 0; p < count; ++p) {
            const int type = method.parameterType(p);
            if (type == QMetaType::UnknownType)
                return false;
            if (type == QMetaType::QVariant) {
                // A QVariant parameter takes the value as it came, whatever it holds.
                values[p] = arguments.at(p);
                args[p] = QGenericArgument(typeNames.at(p).constData(), &values[p]);
                continue;
            }
            QVariant value = arguments.at(p);
            if (value.userType() != type && !value.convert(type))
                value = QVariant(type, nullptr);
            values[p] = value;
            args[p] = QGenericArgument(typeNames.at(p).constData(), values[p].constData());
        }
        return method.invoke(this, Qt::DirectConnection, args[0], args[1], args[2], args[3],
                             args[4], args[5], args[6], args[7], args[8], args[9]);
    }
    return false;
}
