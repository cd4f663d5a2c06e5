/*
 * Works out the installation's directories from one root and keeps them as plain strings.
 * initPaths takes the parent of the running program's directory as the root and hands it to
 * setLocationsFromInstallPath, which picks one of two layouts and then looks for the main
 * directories. The application object must exist before initPaths runs, since Qt needs it to find
 * the program's directory.
 */
#include "zorvaneglobals.h"

#include "common/utils/filename.h"
#include "common/utils/suiteenv.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>

ZorvaneGlobals::ZorvaneGlobals()
    : m_tmpDir(suiteEnvPath("BG_TMPDIR", "/tmp"))
{
}

void ZorvaneGlobals::setLocationsFromInstallPath(const QString &installPath)
{
    m_installPath = installPath;
    const QString root = installPath + QLatin1Char('/');
    // A root of /opt/x gives /opt/x/lib for libraries; /opt/x/Contents gives
    // /opt/x/Contents/Frameworks.
    if (QFileInfo(installPath).fileName() == QLatin1String("Contents")) {
        m_binPath = root + QLatin1String("MacOS");
        m_libPath = root + QLatin1String("Frameworks");
        m_libexecPath = root + QLatin1String("MacOS");
        m_resourcesPath = root + QLatin1String("Resources");
        m_iconsPath = root + QLatin1String("Resources/icons");
        m_metricsPath = root + QLatin1String("Resources/lum/metrics");
    } else {
        m_binPath = root + QLatin1String("bin");
        m_libPath = root + QLatin1String("lib");
        m_libexecPath = root + QLatin1String("libexec");
        m_resourcesPath = installPath;
        m_iconsPath = root + QLatin1String("icons");
        m_metricsPath = root + QLatin1String("lum/metrics");
    }
    // The icons and metrics directories are not checked.
    verifyPath(m_installPath);
    verifyPath(m_binPath);
    verifyPath(m_libPath);
    verifyPath(m_libexecPath);
}

void ZorvaneGlobals::setLocationsAsFlatPath(const QString &path)
{
    // Nothing is checked here, and a metrics path set earlier stays as it was.
    m_installPath = path;
    m_binPath = path;
    m_libPath = path;
    m_libexecPath = path;
    m_resourcesPath = path;
    m_iconsPath = path;
}

void ZorvaneGlobals::initPaths()
{
    // Cleaned, so that the last component is the real parent's name (a
    // bundle's "Contents") rather than "..".
    setLocationsFromInstallPath(
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1String("/..")));
    m_localConfigDir = QLatin1String(FileName::genericDotToolDir);
}

void ZorvaneGlobals::verifyPath(const QString &path)
{
    // Only warns; the path stays set.
    if (!QDir(path).exists())
        qWarning("Unable to find directory '%s'.\nYour Tavrel product installation may be "
                 "incomplete or corrupted.",
                 path.toLatin1().constData());
}
