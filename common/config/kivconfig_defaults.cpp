/*
 * Supplies the values that hold before and around the settings files: built-in defaults for the
 * system and the user level, the job host's environment, a copy of a site-wide file for a level
 * that has none, and a legacy file read as Level::All. The defaults are spread over helper
 * methods, among them setJobStartupDefaults, and each level is stamped with CurrentVersion. Work
 * on the job host goes through the Portal singleton, so those methods return without a change when
 * there is no portal.
 */
#include "common/config/kivconfig.h"

#include "common/config/confighooks.h"
#include "common/config/editorconfig.h"
#include "common/config/lumconfig.h"
#include "common/launch/portalutils.h"
#include "common/launch/sessionlaunch.h"
#include "common/portal/portal.h"
#include "common/portal/remotefileinfo.h"
#include "common/startup/interactivetoolargparser.h"
#include "common/streams/kivtimer.h"
#include "common/utils/filename.h"
#include "common/utils/pathbytes.h"

#include <QDir>
#include <QFileInfo>

#include <initializer_list>

namespace {

// The first site-wide variable of the list that is set, as a file name.
QString firstSetPath(std::initializer_list<const char *> names)
{
    // The order of the list is the precedence. A variable counts as soon as it is set, even to an
    // empty value, and the names after it are then not looked at.
    for (const char *name : names) {
        if (qEnvironmentVariableIsSet(name))
            return pathFromEnvironment(name);
    }
    // Null rather than just empty: importSiteWideConfigIfNeeded tests isNull() to decide on its
    // fallback file.
    return QString();
}

} // namespace

void KIVConfig::setSystemDefaults()
{
    // The built-in values are already in today's form, so the level must not keep the version of
    // an older file, which migrateSettings would act on.
    mSystemLevel.version = CurrentVersion;
    setJobStartupDefaults();
    setBehaviourDefaults();
    setNodeDefaults();
}

void KIVConfig::setUserDefaults()
{
    mUserLevel.version = CurrentVersion;
    setAppearanceDefaults();
    setBehaviourUserDefaults();
    setRemoteLaunchDefaults();
    // Both objects are optional, here as in migrateSettings and eatTriplet.
    if (mEditorConfig)
        mEditorConfig->setDefaults();
    if (mLumConfig)
        mLumConfig->setDefaults();
}

// The job host's MPI_ENVIRONMENT and OMP_NUM_THREADS win over both files.
void KIVConfig::readEnvironment()
{
    Portal *portal = Portal::getInstance();
    if (!portal || !portal->utils())
        return;
    // A failed query counts as an empty map. Both lookups below then give empty texts, and neither
    // setting changes.
    const StringMap values = portal->utils()
                                 ->getEnvironmentVariables({QStringLiteral("MPI_ENVIRONMENT"),
                                                            QStringLiteral("OMP_NUM_THREADS")})
                                 .valueOr(StringMap());
    const QString mpi = values.value(QStringLiteral("MPI_ENVIRONMENT"));
    if (!mpi.isEmpty()) {
        SessionLaunch *launcher = portal->sessionLaunch();
        if (!launcher)
            return;
        const Maybe<QStringList> known = launcher->getMPIVersionList(false);
        if (!known.isValid())
            return;
        if (known.value().contains(mpi)) {
            mpiName = mpi;
            // The cached details belong to the former name and must go with it.
            mMPIVersionInfo = MPIVersionInfo();
        } else {
            qWarning("The MPI_ENVIRONMENT environment variable specifies an unknown MPI "
                     "implementation: %s",
                     qPrintable(mpi));
        }
    }
    bool isNumber = false;
    // An unset variable gives an empty text, which is no number, so the thread count stays as it
    // was. A list such as "4,2" is refused in the same way.
    const int threads = values.value(QStringLiteral("OMP_NUM_THREADS")).toInt(&isNumber, 10);
    if (isNumber)
        mNumOpenMPThreads = threads;
}

// A user or host without its file gets a copy of the site-wide one, once.
void KIVConfig::importSiteWideConfigIfNeeded(const Level &level)
{
    QString siteWide;
    if (level.type == Level::User)
        siteWide = firstSetPath({"ZORVANE_TOOLS_DEFAULT_USER_CONFIG",
                                 "STRIX_TOOLS_DEFAULT_USER_CONFIG", "STRIX_DEFAULT_USER_CONFIG"});
    else if (level.type == Level::System)
        siteWide
            = firstSetPath({"ZORVANE_TOOLS_DEFAULT_SYSTEM_CONFIG",
                            "STRIX_TOOLS_DEFAULT_SYSTEM_CONFIG", "STRIX_DEFAULT_SYSTEM_CONFIG"});
    else
        return;
    Portal *portal = Portal::getInstance();
    if (!portal || level.fileName.isEmpty())
        return;
    if (siteWide.isNull())
        siteWide = QDir(portal->kivPath()).filePath(level.defaultFileName);
    // An existing file is left alone, so later changes to the site-wide one do not reach it.
    if (portal->fileExists(level.fileName))
        return;
    const RemoteFileInfo info = portal->getFileInfo(siteWide);
    if (!info.exists || !info.isReadable)
        return;
    // A new user may not have the directory yet, and it must exist before the copy.
    portal->makeDirectory(QFileInfo(level.fileName).path());
    portal->copyFile(siteWide, level.fileName);
}

bool KIVConfig::importLegacyConfig()
{
    KIVTimer::masterTimer.eventStart("KIVConfig::importLegacyConfig");
    bool read = false;
    if (!mLegacyConfigFile.isEmpty()) {
        // Level::All makes migrateSettings treat the file as both system and user settings, even
        // at a version of 35 or above.
        Level level = Level::fromFile(mLegacyConfigFile, Level::All);
        read = readFile(level);
        if (read)
            legacyConfigDetected();
    }
    KIVTimer::masterTimer.eventEnd("KIVConfig::importLegacyConfig", false);
    return read;
}

void KIVConfig::legacyConfigDetected()
{
    const QString text
        = tr("The %1 command line argument and KIVCONFIG environment variable have been "
             "deprecated.  They should only be used to import configuration from versions of %2 "
             "prior to 4.0.")
              .arg(BaseArgParser::hyphenate(InteractiveToolArgParser::kConfig),
                   QStringLiteral("KIV"));
    // Without a parsed command line the run counts as not interactive, and the text goes to the
    // log.
    const bool interactive = ArgParser::commandLine && ArgParser::commandLine->isInteractive();
    const ConfigHooks::Note &note = ConfigHooks::note();
    if (interactive && note) {
        // Not modal: start-up goes on while the note is shown.
        note(tr("Legacy Configuration Detected"), text);
        return;
    }
    qWarning("%s", qPrintable(text));
}
