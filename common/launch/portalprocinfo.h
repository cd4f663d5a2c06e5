#pragma once

#include "common/portal/maybe.h"
#include "common/portal/portalobject.h"

#include <QString>

// The front end's proxy of "PortalProcInfoImpl": questions about the
// processes of the portal's host, by pid.
class PortalProcInfo : public PortalObject
{
    Q_OBJECT

public:
    PortalProcInfo(Portal *portal, QObject *parent);
    ~PortalProcInfo() override;

    // No signals.
    void relaySignal(const QString &signature, const QVariantList &arguments) override;

public slots:
    virtual Maybe<int> getParent(int pid);
    virtual Maybe<QString> getName(int pid);
    virtual Maybe<QString> getExe(int pid);
    virtual Maybe<bool> exists(int pid);
    // The result of the system call (0 on success).
    virtual Maybe<int> sendSignal(int pid, int signal);
};
