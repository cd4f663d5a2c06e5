#include "git.h"

namespace version_control {

Git::Git(Portal *portal, QObject *parent)
    : System(portal, parent, QStringLiteral("version_control::GitImpl"))
{
}

Git::~Git() = default;

} // namespace version_control
