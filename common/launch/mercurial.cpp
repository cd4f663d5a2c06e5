/*
 * Only names the implementation to talk to; the calls themselves come from System.
 */
#include "mercurial.h"

namespace version_control {

Mercurial::Mercurial(Portal *portal, QObject *parent)
    : System(portal, parent, QStringLiteral("version_control::MercurialImpl"))
{
}

Mercurial::~Mercurial() = default;

} // namespace version_control
