#pragma once

#include <QString>

// Where the suite is installed, and the few other facts about this run that
// the whole program reads: one per process, reached through
// Singleton<ZorvaneGlobals>::instance() and filled by the start-up code
// before anything else reads it.
class ZorvaneGlobals
{
public:
    // Paths start null; the temporary directory comes from BG_TMPDIR
    // (default "/tmp").
    ZorvaneGlobals();

    // Derives every location from the root of the installation: an
    // application bundle when the root is named "Contents", else a flat
    // layout with bin, lib and libexec below the root.
    void setLocationsFromInstallPath(const QString &installPath);
    // Uses one directory for everything but the metrics.
    void setLocationsAsFlatPath(const QString &path);
    // The layout of the running program (its directory's parent) and the
    // bare local configuration directory name.
    void initPaths();
    // Warns when an expected directory of the installation is missing.
    static void verifyPath(const QString &path);

    void setLocalConfigDir(const QString &dir) { m_localConfigDir = dir; }
    void setDebugMode(bool debugMode) { m_debugMode = debugMode; }

    QString installPath() const { return m_installPath; }
    QString binPath() const { return m_binPath; }
    QString libPath() const { return m_libPath; }
    QString libexecPath() const { return m_libexecPath; }
    QString localConfigDir() const { return m_localConfigDir; }
    QString resourcesPath() const { return m_resourcesPath; }
    QString iconsPath() const { return m_iconsPath; }
    QString metricsPath() const { return m_metricsPath; }
    QString bluegeneTmpDir() const { return m_tmpDir; }
    bool isDebugMode() const { return m_debugMode; }

private:
    QString m_installPath;
    QString m_binPath;
    QString m_libPath;
    QString m_libexecPath;
    QString m_localConfigDir;
    QString m_resourcesPath;
    QString m_iconsPath;
    QString m_metricsPath;
    QString m_tmpDir;
    bool m_debugMode = false;
};
