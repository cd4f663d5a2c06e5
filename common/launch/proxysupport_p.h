#pragma once

#include "common/portal/maybe.h"
#include "common/portal/portalobject.h"

#include <QGenericArgument>
#include <QLatin1String>

// The two forms of a proxy's stub. Each checks that the proxy has an object
// behind the portal and that the portal still lives before it calls; an
// error raised by the object reaches the stub's caller as an Exception
// thrown by pointer (PortalObject::invoke).
namespace launch::internal {

// A command: true when the portal delivered the call.
template<typename... Args>
bool command(PortalObject *proxy, const char *method, bool async, Args... args)
{
    if (proxy->objectId() == -1 || !proxy->portal())
        return false;
    return proxy->invoke(QLatin1String(method), async, args...);
}

// A query: the answer, valid when the call was made and the result written.
// `resultType` is the normalized type name of T as the object declares it.
template<typename T, typename... Args>
Maybe<T> query(PortalObject *proxy, const char *method, const char *resultType, Args... args)
{
    if (proxy->objectId() == -1 || !proxy->portal())
        return Maybe<T>();
    T value {};
    if (!proxy->invoke(QLatin1String(method), QGenericReturnArgument(resultType, &value),
                       args...))
        return Maybe<T>();
    return Maybe<T>(std::move(value));
}

} // namespace launch::internal

// Arguments with the type name written out, for the few parameter types
// whose name Q_ARG would spell differently from the object's declaration.
#define LAUNCH_ARG(typeName, value) QGenericArgument(typeName, &(value))
