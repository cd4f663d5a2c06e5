#include "inprocessportal.h"

InProcessPortal::InProcessPortal() = default;

InProcessPortal::~InProcessPortal() = default;

int InProcessPortal::createObject(const QString &className, PortalObject *proxy)
{
    const int id = LocalPortal::createObject(className, proxy);
    if (id >= 0)
        addPortalObject(proxy, id);
    return id;
}

void InProcessPortal::destroyObject(int id)
{
    removePortalObject(id);
    LocalPortal::destroyObject(id);
}

void InProcessPortal::objectEmit(QByteArray emission)
{
    dispatchEmit(emission);
    LocalPortal::objectEmit(emission);
}
