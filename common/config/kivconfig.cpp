/*
 * Finds the system and user configuration files, reads them and passes their couples to the
 * objects that hold the settings. The constructors set the defaults and settle both file names;
 * read() then takes the user file before the system file and turns to the legacy import when the
 * latter fails. Files go through readFile, which fetches and parses the text, and
 * postProcessConfig, which hands on the couples, merges them into mAllLevel and only then applies
 * environment, migration and notifications. mLastReadVersion carries the version of the file in
 * hand to the warnings about unknown entries.
 */
#include "common/config/kivconfig.h"

#include "common/config/configchanged.h"
#include "common/config/configfile.h"
#include "common/config/editorconfig.h"
#include "common/config/lumconfig.h"
#include "common/launch/portalutils.h"
#include "common/portal/portal.h"
#include "common/startup/interactivetoolargparser.h"
#include "common/streams/kivtimer.h"
#include "common/utils/filename.h"
#include "common/utils/pathbytes.h"
#include "common/utils/singleton.h"
#include "common/utils/zorvaneglobals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

KIVConfig *KIVConfig::instance = nullptr;
const QString KIVConfig::SaveableKey = QStringLiteral("configuration");
const QChar KIVConfig::commentChar = QLatin1Char('#');
const QString KIVConfig::defaultDmallocPreload = QStringLiteral("dmallocthcxx");
// Fits a single pass over the text, character by character. The map iterates with the backslash
// last, so replacing entry after entry in the whole text would double the backslashes just added.
const QMap<QChar, QString> KIVConfig::remoteLaunchEscapeMap = {
    {QLatin1Char('\\'), QStringLiteral("\\\\")}, {QLatin1Char('"'), QStringLiteral("\\\"")},
    {QLatin1Char(','), QStringLiteral("\\,")},   {QLatin1Char('\n'), QStringLiteral("\\n")},
    {QLatin1Char('='), QStringLiteral("\\=")},
};

namespace {

// Times one step of start-up for as long as it lives.
class TimedEvent
{
public:
    // Keeps the pointer, not a copy, so the name must outlive the object; the callers here pass
    // literals.
    explicit TimedEvent(const char *name)
        : mName(name)
    {
        KIVTimer::masterTimer.eventStart(mName);
    }
    ~TimedEvent() { KIVTimer::masterTimer.eventEnd(mName, false); }

    // A copy would end the same event a second time.
    TimedEvent(const TimedEvent &) = delete;
    TimedEvent &operator=(const TimedEvent &) = delete;

private:
    const char *mName;
};

// Indexed directly by Level::Type in toType and toString, so the names and the enum values must
// stay in step.
const char *const levelNames[] = {"session", "user", "system", "all"};

bool isCleanConfigRun()
{
    return ArgParser::commandLine && ArgParser::commandLine->isCleanConfig();
}

// Runs without a user only name existing files: a missing one ends them.
bool mustFindGivenFile()
{
    // Without a parsed command line a missing file is not fatal.
    const ArgParser *parser = ArgParser::commandLine;
    if (!parser)
        return false;
    return !parser->isInteractive() && !parser->isCleanConfig() && !parser->isAutomaticConfig();
}

// The format must hold exactly one %s, which receives the path in the local 8-bit encoding.
void exitForMissingFile(const char *format, const QString &path)
{
    std::printf(format, path.toLocal8Bit().constData());
    std::printf("\n");
    // Puts the message out before exit handlers and static destructors run. std::exit does not
    // unwind the stack, so callers' locals, such as a constructor's TimedEvent, are not destroyed.
    std::fflush(stdout);
    std::exit(1);
}

// The first name of the list that has a non-empty value in the map.
QString firstValue(const StringMap &values, std::initializer_list<const char *> names)
{
    // The result is the value, and the order of the list is the precedence: with STRIX_CONFIG
    // empty and ZORVANE_CONFIG set to /etc/a, it is /etc/a.
    for (const char *name : names) {
        const QString value = values.value(QLatin1String(name));
        if (!value.isEmpty())
            return value;
    }
    return QString();
}

// The first name of the list set in the local environment, decoded as a
// file name; null when none is set.
QString firstLocalPath(std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        // A variable that is set but empty ends the search too, unlike in firstValue.
        if (qEnvironmentVariableIsSet(name))
            return pathFromEnvironment(name);
    }
    return QString();
}

} // namespace

// ---- Levels ----

KIVConfig::Level::Type KIVConfig::Level::toType(const QString &name)
{
    for (int type = Session; type <= All; ++type) {
        if (name == QLatin1String(levelNames[type]))
            return static_cast<Type>(type);
    }
    // An unknown name, an empty one or one in another case counts as All.
    return All;
}

QString KIVConfig::Level::toString(int type)
{
    // The parameter is a plain int, so values outside the enum can arrive; they give a null string
    // instead of reading past the table.
    if (type < Session || type > All)
        return QString();
    return QString::fromLatin1(levelNames[type]);
}

KIVConfig::Level KIVConfig::Level::regular(const QString &defaultFileName,
                                           const QString &legacyFileName, Type type)
{
    // fileName stays empty here; the functions that settle the file locations fill it in.
    Level level;
    level.defaultFileName = defaultFileName;
    level.legacyFileName = legacyFileName;
    level.type = type;
    return level;
}

KIVConfig::Level KIVConfig::Level::fromFile(const QString &filePath, Type type)
{
    // No legacy path is set, so readFile has no second file to try.
    Level level;
    level.fileName = filePath;
    level.type = type;
    return level;
}

// ---- Construction ----

KIVConfig::KIVConfig(ArgParser *parser, QObject *parent)
    : QObject(parent)
    , Saveable(SaveableKey, Saveable::LoadEarly, false)
{
    TimedEvent timed("Creating KIVConfig from ArgParser");
    // The cast gives null for a null parser or one of another type; the legacy file can then come
    // only from KIVCONFIG.
    if (auto *interactive = dynamic_cast<InteractiveToolArgParser *>(parser))
        mLegacyConfigFile = interactive->getConfig();
    if (mLegacyConfigFile.isEmpty() && qEnvironmentVariableIsSet("KIVCONFIG"))
        mLegacyConfigFile = pathFromEnvironment("KIVCONFIG");
    // Must come before the two calls below: init assigns both levels afresh and would wipe file
    // names settled earlier.
    init();
    updateSystemConfigFilename();
    setUserConfigFileName(parser);
}

KIVConfig::KIVConfig(const QString &systemFile, const QString &userFile, QObject *parent)
    : QObject(parent)
    , Saveable(SaveableKey, Saveable::LoadEarly, false)
{
    // The names are taken as given, without asking the environment or the portal. A later
    // readSystemSettings settles the system name again and drops the one given here.
    TimedEvent timed("Creating KIVConfig instance from files");
    init();
    mSystemLevel.fileName = systemFile;
    mUserLevel.fileName = userFile;
}

KIVConfig::~KIVConfig()
{
    // A store made later has taken over the pointer, and destroying the older one must not clear
    // it.
    if (instance == this)
        instance = nullptr;
}

KIVConfig *KIVConfig::getInstance()
{
    return instance;
}

void KIVConfig::init()
{
    TimedEvent timed("Initialisaing KIVConfig");
    setObjectName(QStringLiteral("config"));
    // Without a GUI application object there is no application font to ask for.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        mApplicationFont = QGuiApplication::font();
    mChangePending = false;
    // The store made last is the one getInstance returns.
    instance = this;

    // This object and the LUMConfig below are children of the store, so Qt deletes them with it.
    mEditorConfig = new EditorConfig(this);
    connect(mEditorConfig, &EditorConfig::unrecognised, this, &KIVConfig::unrecognised);
    connect(mEditorConfig, qOverload<>(&EditorConfig::editorConfigChanged), this,
            qOverload<>(&KIVConfig::notifyOfChange));
    connect(mEditorConfig, qOverload<const QString &>(&EditorConfig::editorConfigChanged), this,
            qOverload<const QString &>(&KIVConfig::notifyOfChange));
    mLumConfig = new LUMConfig(this);
    connect(mLumConfig, &LUMConfig::unrecognised, this, &KIVConfig::unrecognised);
    connect(mLumConfig, &LUMConfig::lumConfigChanged, this,
            qOverload<const QString &>(&KIVConfig::notifyOfChange));
    // First of all receivers of changed(), so the flag is clear before any
    // receiver runs and may change a setting again.
    connect(this, &KIVConfig::changed, this, &KIVConfig::notificationDone);

    mAllLevel.type = Level::All;
    // Starting at the current version means an older file never lowers it; postProcessConfig takes
    // the maximum.
    mAllLevel.version = CurrentVersion;
    setSystemDefaults();
    setUserDefaults();

    mSystemLevel = Level::regular(QLatin1String(FileName::systemConfigFile),
                                  QStringLiteral("config.kiv"), Level::System);
    mUserLevel = Level::regular(QLatin1String(FileName::userConfigFile),
                                QStringLiteral("config.kiv"), Level::User);
}

void KIVConfig::shutdown()
{
    writeSettings();
    shutdownFinished();
}

// ---- File locations ----

void KIVConfig::updateSystemConfigFilename()
{
    // Forgets the name of an earlier call. With no path named and no portal it stays empty.
    mSystemLevel.fileName.clear();
    Portal *portal = Portal::getInstance();
    StringMap values;
    if (portal && portal->utils()) {
        static const QStringList names = {
            QStringLiteral("STRIX_CONFIG"),
            QStringLiteral("ZORVANE_CONFIG"),
            QStringLiteral("STRIX_TOOLS_CONFIG"),
            QStringLiteral("ZORVANE_TOOLS_CONFIG"),
            QStringLiteral("STRIX_SYSTEM_CONFIG"),
            QStringLiteral("ZORVANE_SYSTEM_CONFIG"),
            QStringLiteral("STRIX_TOOLS_SYSTEM_CONFIG"),
            QStringLiteral("ZORVANE_TOOLS_SYSTEM_CONFIG"),
            QStringLiteral("STRIX_DEBUG"),
            QStringLiteral("ZORVANE_DEBUG"),
        };
        // A failed query counts as no variable being set. These come from the portal's
        // environment, whereas setUserConfigFileName reads the local one.
        values = portal->utils()->getEnvironmentVariables(names).valueOr(StringMap());
    }

    // The variables count by being non-empty, so a value of "0" turns debug mode on as well.
    const bool debug = (ArgParser::commandLine && ArgParser::commandLine->isDebug())
        || !values.value(QStringLiteral("STRIX_DEBUG")).isEmpty()
        || !values.value(QStringLiteral("ZORVANE_DEBUG")).isEmpty();
    // Set on every call, so settling the name again can also switch debug mode off.
    Singleton<ZorvaneGlobals>::instance()->setDebugMode(debug);

    QString path = firstValue(
        values, {"STRIX_CONFIG", "ZORVANE_CONFIG", "STRIX_TOOLS_CONFIG", "ZORVANE_TOOLS_CONFIG"});
    const QString systemPath
        = firstValue(values,
                     {"STRIX_SYSTEM_CONFIG", "ZORVANE_SYSTEM_CONFIG", "STRIX_TOOLS_SYSTEM_CONFIG",
                      "ZORVANE_TOOLS_SYSTEM_CONFIG"});
    // The variables for the system file alone win over the general ones.
    if (!systemPath.isEmpty())
        path = systemPath;
    // Only the first branch that applies is used, and it overrides the environment. With remote
    // launch enabled but no file name for it, the path from the environment stands and neither the
    // portal nor the command line is asked.
    if (remoteLaunchEnabled()) {
        const QString remote = getRemoteLaunchConfigFileName(true);
        if (!remote.isEmpty())
            path = remote;
    } else if (portal && !portal->systemConfigPath().isEmpty()) {
        // The file named by the session that reached us through this portal.
        path = portal->systemConfigPath();
    } else if (ArgParser::commandLine && Portal::getLocation() == Portal::Local) {
        // The local portal's system file is the one the command line names.
        const QString given = ArgParser::commandLine->getSystemConfig();
        if (!given.isEmpty())
            path = given;
    }

    if (!path.isEmpty()) {
        // The file is looked for through the portal, on the host it will be read from; without a
        // portal the check is skipped.
        if (mustFindGivenFile() && portal && !portal->fileExists(path))
            exitForMissingFile("The specified system config file '%s' could not be found. Exiting.",
                               path);
        mSystemLevel.fileName = path;
    } else if (portal) {
        // No file was named: the portal's configuration directory supplies the default, and the
        // old directory below its home supplies the path readFile tries second.
        const PortalInfo info = portal->info();
        mSystemLevel.fileName
            = QDir(info.configDir()).filePath(QLatin1String(FileName::systemConfigFile));
        mSystemLevel.legacyFilePath
            = QDir(info.homeDir())
                  .filePath(QLatin1String(FileName::suiteOldDotConfigDir)
                            + QLatin1String("/config.kiv"));
    }
    importSiteWideConfigIfNeeded(mSystemLevel);
}

void KIVConfig::setUserConfigFileName(ArgParser *parser)
{
    QString path;
    const QString config = firstLocalPath(
        {"STRIX_CONFIG", "ZORVANE_CONFIG", "STRIX_TOOLS_CONFIG", "ZORVANE_TOOLS_CONFIG"});
    if (!config.isNull()) {
        // The general file itself becomes the second choice, read when the ".user" file derived
        // from it does not exist.
        mUserLevel.legacyFilePath = config;
        const QFileInfo info(config);
        // The base name keeps the directory of the given file.
        const QString directory
            = config.contains(QLatin1Char('/')) ? info.path() + QLatin1Char('/') : QString();
        // Only the last suffix is replaced: /p/set.v2.kiv gives /p/set.v2.user, and a bare my.kiv
        // gives my.user without a directory.
        path = directory + info.completeBaseName() + QLatin1String(".user");
    }
    const QString user = firstLocalPath({"STRIX_USER_CONFIG", "ZORVANE_USER_CONFIG",
                                         "STRIX_TOOLS_USER_CONFIG", "ZORVANE_TOOLS_USER_CONFIG"});
    // Later sources win: the name derived from the general file, then the user variables, then the
    // command line.
    if (!user.isNull())
        path = user;
    if (parser && !parser->getUserConfig().isEmpty())
        path = parser->getUserConfig();

    if (!path.isEmpty()) {
        Portal *portal = Portal::getInstance();
        if (mustFindGivenFile() && portal && !portal->fileExists(path))
            exitForMissingFile("The specified user config file '%s' could not be found. Exiting.",
                               path);
        mUserLevel.fileName = path;
    } else {
        mUserLevel.fileName = QDir(Singleton<ZorvaneGlobals>::instance()->localConfigDir())
                                  .filePath(QLatin1String(FileName::userConfigFile));
    }
    importSiteWideConfigIfNeeded(mUserLevel);
}

// ---- Reading ----

bool KIVConfig::read()
{
    TimedEvent timed("KIVConfig::read");
    // The result is ignored: a user file that is missing or unreadable does not make read() fail.
    readFile(mUserLevel);
    // Read second, so where both files hold the same key, mAllLevel ends with the system file's
    // value.
    if (readFile(mSystemLevel))
        return true;
    return importLegacyConfig();
}

// On failure the level keeps its old version and couples, since both are replaced only after the
// text has parsed. The error pointer may be null.
bool KIVConfig::readFile(Level &level, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // Closes the system's message with one full stop: "Permission denied" becomes "It could not be
    // read: Permission denied."
    const auto unreadable = [](QString message) {
        if (message.isEmpty())
            return tr("It could not be read.");
        if (!message.endsWith(QLatin1Char('.')))
            message += QLatin1Char('.');
        return tr("It could not be read: %1").arg(message);
    };
    QString text;
    // The system file lies on the portal's host, which may be a remote one; other levels are read
    // from the local disk.
    if (level.type == Level::System) {
        Portal *portal = Portal::getInstance();
        if (!portal)
            return fail(tr("No host is connected to read it from."));
        QString message;
        if (portal->readTextFile(level.fileName, text, &message) != 0) {
            // If the legacy file fails too, the message reported is still the one for the main
            // file.
            if (level.legacyFilePath.isEmpty()
                || portal->readTextFile(level.legacyFilePath, text) != 0)
                return fail(unreadable(message));
        }
    } else {
        QString path = level.fileName;
        // Existence decides, not readability: a file that exists but cannot be opened is an error
        // and does not lead to the legacy one.
        if (!QFileInfo::exists(path) && !level.legacyFilePath.isEmpty())
            path = level.legacyFilePath;
        if (path.isEmpty())
            return fail(tr("No file was named."));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return fail(unreadable(file.errorString()));
        QTextStream stream(&file);
        stream.setAutoDetectUnicode(true);
        text = stream.readAll();
        // readAll returns what it got without reporting an error, so a broken read would otherwise
        // be parsed as a shorter file.
        if (file.error() != QFileDevice::NoError)
            return fail(unreadable(file.errorString()));
    }

    ConfigMap couples;
    if (!ConfigFile::parse(text, &couples))
        return fail(tr("It is not a configuration file: its first line is not \"%1\".")
                        .arg(ConfigFile::header));
    // A file without a version couple counts as version 0 and must not inherit the number of an
    // earlier read.
    level.version = 0;
    level.couples = std::move(couples);
    postProcessConfig(level);
    return true;
}

bool KIVConfig::readSystemSettings()
{
    // Defaults come first, so a setting the newly read file leaves out does not keep its value
    // from the previous file.
    setSystemDefaults();
    updateSystemConfigFilename();
    return readFile(mSystemLevel);
}

bool KIVConfig::importFile(const QString &path, QString *error)
{
    TimedEvent timed("KIVConfig::importFile");
    // The import goes into the current store; the level made below is only a carrier and is
    // dropped afterwards.
    KIVConfig *store = getInstance();
    if (!store) {
        if (error)
            *error = tr("No settings are open to import it into.");
        return false;
    }
    // Type All lets the file's own "type" couple choose the level in postProcessConfig.
    Level level = Level::fromFile(path, Level::All);
    return store->readFile(level, error);
}

void KIVConfig::postProcessConfig(Level &level)
{
    const ConfigCouples version = level.couples.value(QStringLiteral("version"));
    const auto versionIt = version.constFind(QStringLiteral("version"));
    // A version that is not a number reads as 0.
    if (versionIt != version.cend())
        level.version = versionIt.value().toInt();
    const auto typeIt = version.constFind(QStringLiteral("type"));
    // Only a file read as All may choose its level; the system and user files keep theirs whatever
    // they state.
    if (typeIt != version.cend() && level.type == Level::All)
        level.type = Level::toType(typeIt.value());

    // Must be set before the couples are handed on, because unrecognised() compares it while they
    // are being read.
    mLastReadVersion = level.version;
    if (level.version > CurrentVersion && !isCleanConfigRun()) {
        const QString host = Portal::getLocation() == Portal::Remote
            ? tr(" on host %1").arg(getRemoteLaunchHostname())
            : QString();
        qWarning("%s",
                 qPrintable(tr("Warning: Configuration file \"%1\"%2 was written by a newer "
                               "version of %3.")
                                .arg(level.fileName, host, QStringLiteral("Strix"))));
    }
    mAllLevel.version = qMax(mAllLevel.version, level.version);

    const QString mpiBlock = QStringLiteral("mpi");
    const QString typeKey = QStringLiteral("type");
    for (auto block = level.couples.cbegin(); block != level.couples.cend(); ++block) {
        // With automatic detection on, the "type" couple of the "mpi" block is neither handed on
        // nor merged, so a stored type cannot replace the current one.
        const bool skipMpiType = block.key() == mpiBlock
            && Saveable::strToBool(block.value().value(QStringLiteral("auto detect")));
        // Creates the block even when it has no couples, so mAllLevel also records empty blocks.
        ConfigCouples &all = mAllLevel.couples[block.key()];
        for (auto couple = block.value().cbegin(); couple != block.value().cend(); ++couple) {
            if (skipMpiType && couple.key() == typeKey)
                continue;
            eatTriplet(level.type, block.key(), couple.key(), couple.value());
            all.insert(couple.key(), couple.value());
        }
    }

    // Comes after the couples, so whatever it sets stands over the file's values. Migration then
    // works on the complete settings, and the listeners are told last, when nothing is half read.
    readEnvironment();
    migrateSettings(level);
    notifyOfChange();
    notifyAllListeners();
}

// Stays silent for a file newer than this program, where unknown entries are to be expected. With
// CurrentVersion at 20, say, a file of version 21 gives no warnings here and one of version 20
// does.
void KIVConfig::unrecognised(const QString &block, const QString &key, const QString &value)
{
    Q_UNUSED(value)
    if (mLastReadVersion > CurrentVersion)
        return;
    // An empty key means that the block as a whole is unknown.
    if (key.isEmpty())
        qWarning(
            "%s",
            qPrintable(tr("Warning: Configuration block \"%1\" is not recognised.").arg(block)));
    else
        qWarning(
            "%s",
            qPrintable(tr("Warning: Configuration key \"%1\" in block \"%2\" is not recognised.")
                           .arg(key, block)));
}

// Kept per level and block, both created on first use; a second value for the same key replaces
// the first.
void KIVConfig::storeCoupleForBackup(Level::Type level, const QString &block, const QString &key,
                                     const QString &value)
{
    mBackedUpCouples[level][block].insert(key, value);
}

void KIVConfig::cleanBackedUpCouples()
{
    mBackedUpCouples.clear();
}
