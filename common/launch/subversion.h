#pragma once

#include "common/launch/versioncontrolsystem.h"

namespace version_control {

// The proxy of "version_control::SubversionImpl" on the portal that serves
// source files.
class Subversion : public System
{
    Q_OBJECT

public:
    Subversion(Portal *portal, QObject *parent);
    ~Subversion() override;
};

} // namespace version_control
