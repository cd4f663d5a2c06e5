/*
 * Keeps the proxy table in step with the base portal: a created object enters the table, a
 * destroyed one leaves it, and an emission goes to that table before it goes to the base class.
 */
#include "common/remote/frontendlocalportal.h"

#include "common/remote/remoteportal.h"
#include "common/remote/tcpserverconnector.h"

#include <memory>

FrontendLocalPortal::FrontendLocalPortal() = default;

FrontendLocalPortal::~FrontendLocalPortal() = default;

bool FrontendLocalPortal::createFrontendLocalPortal()
{
    auto portal = std::make_unique<FrontendLocalPortal>();
    // On refusal the unique_ptr still owns the new portal and deletes it on return.
    if (!Portal::setLocalPortal(portal.get()))
        return false;
    portal.release(); // adopted by Portal
    return true;
}

RemotePortal *FrontendLocalPortal::forward(const RemoteParams::PreTcp &params)
{
    // The new portal takes the connector as its child.
    return new RemotePortal(new TcpServerConnector(params));
}

int FrontendLocalPortal::createObject(const QString &className, PortalObject *proxy)
{
    const int id = LocalPortal::createObject(className, proxy);
    // A negative id is passed back to the caller and leaves the table untouched.
    if (id >= 0)
        addPortalObject(proxy, id);
    return id;
}

void FrontendLocalPortal::destroyObject(int id)
{
    // The entry goes first, so the table no longer holds the id while the base class destroys the
    // object.
    removePortalObject(id);
    LocalPortal::destroyObject(id);
}

void FrontendLocalPortal::objectEmit(QByteArray emission)
{
    // dispatchEmit gets an array of its own; whatever it does to it, the base class sees the
    // emission as it arrived.
    QByteArray copy = emission;
    dispatchEmit(copy);
    LocalPortal::objectEmit(emission);
}
