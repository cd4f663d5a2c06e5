#pragma once

#include <QHash>
#include <QString>

#include <functional>

class Portal;

namespace version_control {

class System;

// One proxy per version-control system on one portal: tells which system
// tracks a path, names the systems and makes fresh proxies for single
// requests. Asks the back ends afresh every time.
class SystemRegistry
{
public:
    enum class SystemType { None = 0, Git = 1, Mercurial = 2, Subversion = 3 };

    explicit SystemRegistry(Portal *portal);
    virtual ~SystemRegistry();

    SystemRegistry(const SystemRegistry &) = delete;
    SystemRegistry &operator=(const SystemRegistry &) = delete;

    bool isInstalled(SystemType type) const;
    SystemType detectSystemForPath(const QString &path) const;
    // The same, with the installed question answered by the caller, who may
    // know the answer already.
    SystemType detectSystemForPath(const QString &path,
                                   const std::function<bool(SystemType)> &installed) const;
    // The registry's own proxy; it keeps ownership.
    System *get(SystemType type) const;
    // A new proxy on the registry's portal, owned by the caller.
    System *create(SystemType type) const;
    static QString getName(SystemType type);

private:
    Portal *m_portal;
    QHash<SystemType, System *> m_systems;
};

inline uint qHash(SystemRegistry::SystemType type, uint seed = 0)
{
    return ::qHash(static_cast<int>(type), seed);
}

} // namespace version_control
