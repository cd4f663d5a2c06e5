#include "subversion.h"

namespace version_control {

Subversion::Subversion(Portal *portal, QObject *parent)
    : System(portal, parent, QStringLiteral("version_control::SubversionImpl"))
{
}

Subversion::~Subversion() = default;

} // namespace version_control
