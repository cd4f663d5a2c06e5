#pragma once

#include "common/launch/versioncontrolsystem.h"

namespace version_control {

// The proxy of "version_control::MercurialImpl" on the portal that serves
// source files.
class Mercurial : public System
{
    Q_OBJECT

public:
    Mercurial(Portal *portal, QObject *parent);
    ~Mercurial() override;
};

} // namespace version_control
