#pragma once

#include "common/launch/versioncontrolsystem.h"

namespace version_control {

// The proxy of "version_control::GitImpl" on the portal that serves
// source files.
class Git : public System
{
    Q_OBJECT

public:
    Git(Portal *portal, QObject *parent);
    ~Git() override;
};

} // namespace version_control
