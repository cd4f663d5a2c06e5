/*
 * Builds one proxy per entry of kTypes at construction, keeps them in a hash until destruction,
 * and answers questions by forwarding them to those proxies. Detection walks kTypes in order and
 * returns the first system that passes both checks, so the order decides ties. Since the None type
 * has no entry, looking it up gives null, which callers must allow for.
 */
#include "systemregistry.h"

#include "common/launch/git.h"
#include "common/launch/mercurial.h"
#include "common/launch/subversion.h"

namespace version_control {

namespace {

// Tried in this order; a path is normally tracked by one system only.
const SystemRegistry::SystemType kTypes[] = {SystemRegistry::SystemType::Git,
                                             SystemRegistry::SystemType::Mercurial,
                                             SystemRegistry::SystemType::Subversion};

} // namespace

SystemRegistry::SystemRegistry(Portal *portal)
    : m_portal(portal)
{
    // create() reads m_portal, so the portal must be set before this loop; the initializer list
    // sees to that.
    for (SystemType type : kTypes)
        m_systems.insert(type, create(type));
}

SystemRegistry::~SystemRegistry()
{
    // Covers only the registry's own proxies; those handed out by create() are not in the hash.
    qDeleteAll(m_systems);
}

bool SystemRegistry::isInstalled(SystemType type) const
{
    System *system = get(type);
    return system && system->isInstalled().isTrue();
}

SystemRegistry::SystemType SystemRegistry::detectSystemForPath(const QString &path) const
{
    return detectSystemForPath(path, [this](SystemType type) { return isInstalled(type); });
}

SystemRegistry::SystemType
SystemRegistry::detectSystemForPath(const QString &path,
                                    const std::function<bool(SystemType)> &installed) const
{
    for (SystemType type : kTypes) {
        System *system = get(type);
        // The installed check comes first, so a system reported as not installed is never asked
        // about the path.
        if (system && installed(type) && system->isPathTracked(path).isTrue())
            return type;
    }
    return SystemType::None;
}

System *SystemRegistry::get(SystemType type) const
{
    return m_systems.value(type, nullptr);
}

System *SystemRegistry::create(SystemType type) const
{
    switch (type) {
    case SystemType::Git:
        return new Git(m_portal, nullptr);
    case SystemType::Mercurial:
        return new Mercurial(m_portal, nullptr);
    case SystemType::Subversion:
        return new Subversion(m_portal, nullptr);
    case SystemType::None:
        break;
    }
    return nullptr;
}

QString SystemRegistry::getName(SystemType type)
{
    switch (type) {
    case SystemType::Git:
        return QStringLiteral("Git");
    case SystemType::Mercurial:
        return QStringLiteral("Mercurial");
    case SystemType::Subversion:
        return QStringLiteral("Subversion");
    case SystemType::None:
        break;
    }
    // None yields a null string, not a placeholder name.
    return QString();
}

} // namespace version_control
