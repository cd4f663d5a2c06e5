#pragma once

#include "common/utils/objectlooker.h"

#include <QString>

// Questions about processes of the portal's host, and sending them signals.
class PortalProcInfoImpl : public ObjectLooker
{
    Q_OBJECT

public:
    PortalProcInfoImpl() = default;

public slots:
    // -1 when unknown or when the process is its own parent.
    int getParent(int pid);
    QString getName(int pid);
    QString getExe(int pid);
    bool exists(int pid);
    // The result of sc_kill: 0 on success.
    int sendSignal(int pid, int signal);
};
