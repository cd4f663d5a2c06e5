/*
 * Copies the shared globals object, points it at a temporary tree and assigns the copy back on
 * destruction, so nested fixtures must go in reverse order of creation.
 */
#include "zorvaneglobalsfixture.h"

#include "common/utils/filename.h"
#include "common/utils/singleton.h"
#include "common/utils/suiteenv.h"

#include <QDir>

ZorvaneGlobalsFixture::ZorvaneGlobalsFixture()
    : m_saved(*Singleton<ZorvaneGlobals>::instance())
{
    // Leaves m_valid false and the globals untouched.
    if (!m_dir.isValid())
        return;
    QDir root(m_dir.path());
    m_valid = true;
    // With mkpath left of &&, later directories are still tried after a failure, yet one failure
    // keeps m_valid false.
    for (const char *dir :
         {"install/bin", "install/lib", "install/libexec", "install/icons", "install/lum/metrics"})
        m_valid = root.mkpath(QLatin1String(dir)) && m_valid;
    const QString configDir = QLatin1String("home/") + QLatin1String(FileName::genericDotToolDir);
    m_valid = root.mkpath(configDir) && m_valid;

    ZorvaneGlobals *globals = Singleton<ZorvaneGlobals>::instance();
    globals->setLocationsFromInstallPath(installPath());
    globals->setLocalConfigDir(localConfigDir());
    globals->setDebugMode(suiteEnvFlag("DEBUG"));
}

// The body runs before m_dir is destroyed, so the globals are restored before the tree is removed.
ZorvaneGlobalsFixture::~ZorvaneGlobalsFixture()
{
    *Singleton<ZorvaneGlobals>::instance() = m_saved;
}

QString ZorvaneGlobalsFixture::installPath() const
{
    return m_dir.filePath(QStringLiteral("install"));
}

QString ZorvaneGlobalsFixture::localConfigDir() const
{
    // Must stay the same relative path as configDir in the constructor, which creates it.
    return m_dir.filePath(QLatin1String("home/") + QLatin1String(FileName::genericDotToolDir));
}

ZorvaneGlobals *ZorvaneGlobalsFixture::globals() const
{
    return Singleton<ZorvaneGlobals>::instance();
}
