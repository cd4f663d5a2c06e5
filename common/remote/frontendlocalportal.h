#pragma once

#include "common/portal/localportal.h"

// The in-process portal of the front end: besides serving the process it
// keeps the front end's proxy table in step with the objects it creates, so
// that the objects' relayed signals reach the front end's proxies too.
class FrontendLocalPortal : public LocalPortal
{
    Q_OBJECT

public:
    FrontendLocalPortal();
    ~FrontendLocalPortal() override;

    // Installs one as the process-wide in-process portal; false, and the
    // first one left installed, when one is installed already.
    static bool createFrontendLocalPortal();

    // A portal that waits for the back end to connect back to this
    // process (a reverse connection); the caller owns it.
    RemotePortal *forward(const RemoteParams::PreTcp &params) override;

public slots:
    int createObject(const QString &className, PortalObject *proxy) override;
    void destroyObject(int id) override;
    void objectEmit(QByteArray emission) override;
};
