/*
 * Writes small configuration files of chosen versions into temporary folders, lets KIVConfig read
 * them, and compares the settings that come out with the ones expected after conversion. Most
 * data-driven tests go through Converted, which writes the file, builds the store and reads one
 * level in its constructor. The tests about file locations instead set environment variables,
 * build the store from a CommandLine, and look at which files it copied or read. The environment
 * has to be prepared before the store is built or read, as the settings and paths are picked up
 * there. The portal and the fixture in mGlobals are set up once in initTestCase and shared by the
 * tests.
 */
#include "common/config/kivconfig.h"
#include "common/portal/portal.h"
#include "common/portal/stringmap.h"
#include "testing/fakeportal.h"
#include "testing/zorvaneglobalsfixture.h"

#include "configblocktest.h"
#include "configstoretest.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace configstoretest;
using configblocktest::WarningLog;

namespace {

// Reads one file of the given level ("user", "system") over a fresh store.
struct Converted
{
    // Declared before config, so it is destroyed after it: the store is gone before its folder is
    // deleted.
    QTemporaryDir dir;
    std::unique_ptr<KIVConfig> config;

    // Any level name other than "system" selects the user file. The file of the other level is
    // named to the store but not written, so the values seen come from this one file or from the
    // store's defaults.
    Converted(const QString &levelName, const QString &versionBlock, const QString &body)
    {
        const QString system = dir.filePath(QStringLiteral("system.config"));
        const QString user = dir.filePath(QStringLiteral("user.config"));
        const QString path = levelName == QLatin1String("system") ? system : user;
        // The "Config File" line comes first, ahead of the version block; legacyConfiguration uses
        // the different header "KIV Config File" for the old format.
        writeText(path, QStringLiteral("Config File\n") + versionBlock + body);
        config = std::make_unique<KIVConfig>(system, user);
        // Given a value before the read, because the read can replace it: mpiFromEnvironment
        // expects "mpich" in its place when the environment names a listed implementation.
        config->mpiName = QStringLiteral("generic");
        KIVConfig::Level level
            = levelName == QLatin1String("system") ? config->systemLevel() : config->userLevel();
        // Kept for the caller instead of checked here. A failing QVERIFY only returns from the
        // function it stands in, so inside the constructor it would let the test carry on with a
        // half-read store.
        ok = config->readFile(level);
    }

    // Exports the store at session level and picks one entry of the "startup" block, so the result
    // is the text of the setting, such as "32", and not a number. A key that is not exported gives
    // an empty string, because value() falls back to a default for a missing block as well as for
    // a missing key.
    QString startup(const QString &key) const
    {
        KIVConfig::Level level;
        level.type = KIVConfig::Level::Session;
        config->updateConfigMap(level);
        return level.couples.value(QStringLiteral("startup")).value(key);
    }

    bool ok = false;
};

// For example, versionBlock(21, "user") gives the lines "[version]", "version = 21" and "type =
// user". The text ends in a newline, so a body can follow directly.
QString versionBlock(int version, const QString &type)
{
    return QStringLiteral("[version]\nversion = %1\ntype = %2\n").arg(version).arg(type);
}

// memoryDebuggingPreload swaps the text "enabled = no" in here for its enabled row, so the
// spelling has to stay in step with that replacement. Otherwise the row would read the same body
// as "system 36" and get the wrong preload.
const QString oldMemoryDefaults = QStringLiteral(
    "[memory debugging]\nenabled = no\nsetting = low\ninterval = -1\npreload = dmalloc\n"
    "backtraces = yes\nsubset = *\ncuda memcheck = no\n");

} // namespace

class tst_ConfigConversion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void forkAndExecStops_data();
    void forkAndExecStops();
    void queuedProcessCount_data();
    void queuedProcessCount();
    void memoryDebuggingPreload_data();
    void memoryDebuggingPreload();
    void thresholdAdvanced_data();
    void thresholdAdvanced();
    void openMPThreadsFromEnvironment_data();
    void openMPThreadsFromEnvironment();
    void mpiFromEnvironment_data();
    void mpiFromEnvironment();
    void siteWideUserFile();
    void siteWideSystemFileFromInstallation();
    void legacyConfiguration_data();
    void legacyConfiguration();
    void pathsFromEnvironmentKeepTheirSpelling_data();
    void pathsFromEnvironmentKeepTheirSpelling();

private:
    // Lives as long as the test object; siteWideSystemFileFromInstallation puts files in the
    // folders it provides.
    std::unique_ptr<ZorvaneGlobalsFixture> mGlobals;
};

void tst_ConfigConversion::initTestCase()
{
    // The fixture is created and checked before the portal is touched. A failure in initTestCase
    // makes Qt Test skip the test functions, so none of them runs without valid globals.
    mGlobals = std::make_unique<ZorvaneGlobalsFixture>();
    QVERIFY(mGlobals->isValid());
    Portal::getInstance();
    Portal::testOnly_updateInfo();
}

// Files older than version 22 had fork and exec stops on by default.
void tst_ConfigConversion::forkAndExecStops_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("stops");
    // A file without a version block is expected to behave like version 21: its "yes" entries do
    // not take effect. Version 22 is the first one whose entries are kept.
    QTest::newRow("no version block") << QString() << false;
    QTest::newRow("version 21") << versionBlock(21, "user") << false;
    QTest::newRow("version 22") << versionBlock(22, "user") << true;
    QTest::newRow("version 66") << versionBlock(66, "user") << true;
}

// Both keys are written as "yes" in each row, so a false result shows that the entry was
// overridden because of the file's age and not that the file asked for it.
void tst_ConfigConversion::forkAndExecStops()
{
    QFETCH(QString, version);
    QFETCH(bool, stops);
    Converted file(QStringLiteral("user"), version,
                   QStringLiteral("[default breakpoints]\nfork = yes\nexec = yes\n"));
    QVERIFY(file.ok);
    QCOMPARE(file.config->stopOnFork(), stops);
    QCOMPARE(file.config->stopOnExec(), stops);
}

// Before version 35 a queued job's process count counted nodes.
void tst_ConfigConversion::queuedProcessCount_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("useQueue");
    QTest::addColumn<QString>("nodes");
    QTest::addColumn<QString>("processes");
    QTest::addColumn<bool>("copyFiles");
    // The 4 processes of the file are taken as 4 nodes, and with 8 processes per node that makes 4
    // * 8 = 32 processes. The file's own node count of 1 is replaced.
    QTest::newRow("34, queued") << 34 << "yes"
                                << "4"
                                << "32" << false;
    // Without the queue the old count already meant processes, so 1 node and 4 processes pass
    // through unchanged, as they do from version 35 on.
    QTest::newRow("34, not queued") << 34 << "no"
                                    << "1"
                                    << "4" << false;
    QTest::newRow("35, queued") << 35 << "yes"
                                << "1"
                                << "4" << false;
    // The file says "copy files = yes" in each row, yet the setting is expected to hold only here.
    // The rows for 34 and 35 expect it to be off after reading.
    QTest::newRow("47, queued") << 47 << "yes"
                                << "1"
                                << "4" << true;
}

void tst_ConfigConversion::queuedProcessCount()
{
    QFETCH(int, version);
    QFETCH(QString, useQueue);
    QFETCH(QString, nodes);
    QFETCH(QString, processes);
    QFETCH(bool, copyFiles);
    // The same body serves each row apart from "use queue", so the differences in the results come
    // from the version and the queue alone. The nodes and processes are read back through the
    // session export, while copyFiles is read straight from the store.
    Converted file(QStringLiteral("system"), versionBlock(version, "system"),
                   QStringLiteral("[queue]\nuse queue = %1\nprocs_per_node = 8\n"
                                  "[startup]\ndefault number of processes = 4\n"
                                  "default number of nodes = 1\ncopy files = yes\n")
                       .arg(useQueue));
    QVERIFY(file.ok);
    QCOMPARE(file.startup(QStringLiteral("default number of nodes")), nodes);
    QCOMPARE(file.startup(QStringLiteral("default number of processes")), processes);
    QCOMPARE(file.config->copyFiles, copyFiles);
}

void tst_ConfigConversion::memoryDebuggingPreload_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("preload");
    // The stored "dmalloc" turns into "dmallocthcxx" for a system file up to version 38 and stays
    // from 39 on. A user file changes at version 30 but no longer at 36, so the two levels have
    // different limits.
    QTest::newRow("system 36") << "system" << 36 << ""
                               << "dmallocthcxx";
    QTest::newRow("user 36") << "user" << 36 << ""
                             << "dmalloc";
    QTest::newRow("system 38") << "system" << 38 << ""
                               << "dmallocthcxx";
    QTest::newRow("system 39") << "system" << 39 << ""
                               << "dmalloc";
    // With debugging enabled, the preload is kept even in an old system file: the values no longer
    // match the untouched defaults in oldMemoryDefaults.
    QTest::newRow("system 36, enabled") << "system" << 36 << "[memory debugging]\nenabled = yes\n"
                                        << "dmalloc";
    QTest::newRow("user 30") << "user" << 30 << ""
                             << "dmallocthcxx";
}

void tst_ConfigConversion::memoryDebuggingPreload()
{
    QFETCH(QString, level);
    QFETCH(int, version);
    QFETCH(QString, extra);
    QFETCH(QString, preload);
    QString body = oldMemoryDefaults;
    // The text in the "extra" column is not added to the body. It works as a flag: when it is not
    // empty, the "enabled" line of the defaults is switched to yes.
    if (!extra.isEmpty())
        body.replace(QStringLiteral("enabled = no"), QStringLiteral("enabled = yes"));
    Converted file(level, versionBlock(version, level), body);
    QVERIFY(file.ok);
    QCOMPARE(file.config->getStoredMemoryDebuggingPreload(), preload);
}

void tst_ConfigConversion::thresholdAdvanced_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("body");
    QTest::addColumn<qlonglong>("advanced");
    const QString both
        = QStringLiteral("[memory debugging]\nthreshold = 80\nthreshold advanced = 90\n");
    // In a system file of version 63 the plain threshold replaces the advanced one, so 80 wins
    // over 90. A user file of that version and a system file of version 64 keep their 90.
    QTest::newRow("system 63") << "system" << 63 << both << 80ll;
    QTest::newRow("user 63") << "user" << 63 << both << 90ll;
    QTest::newRow("system 64") << "system" << 64 << both << 90ll;
    // The plain threshold replaces the advanced one even when it is missing from the file, so the
    // result is 0 and the 90 is lost.
    QTest::newRow("system 63, no threshold")
        << "system" << 63 << QStringLiteral("[memory debugging]\nthreshold advanced = 90\n") << 0ll;
}

void tst_ConfigConversion::thresholdAdvanced()
{
    QFETCH(QString, level);
    QFETCH(int, version);
    QFETCH(QString, body);
    QFETCH(qlonglong, advanced);
    Converted file(level, versionBlock(version, level), body);
    QVERIFY(file.ok);
    QCOMPARE(file.config->getMemoryDebuggingThreshold(), advanced);
}

void tst_ConfigConversion::openMPThreadsFromEnvironment_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("threads");
    QTest::newRow("number") << QByteArray("8") << 8;
    // A value that is not a number, or is empty, leaves the 3 from the file in place.
    QTest::newRow("word") << QByteArray("four") << 3;
    QTest::newRow("empty") << QByteArray("") << 3;
}

// The job host's environment wins over the files.
void tst_ConfigConversion::openMPThreadsFromEnvironment()
{
    QFETCH(QByteArray, value);
    QFETCH(int, threads);
    EnvGuard env;
    // Clears the location variables before the test sets its own, so that settings of the machine
    // running the test do not steer the result.
    unsetLocationVariables(env);
    env.set("OMP_NUM_THREADS", value);
    // Has to come after the variable is set, since the constructor of Converted already does the
    // read in which the environment is applied.
    Converted file(QStringLiteral("system"), versionBlock(66, "system"),
                   QStringLiteral("[startup]\ndefault number of openmp threads = 3\n"));
    QVERIFY(file.ok);
    QCOMPARE(file.config->getNumOpenMPThreads(), threads);
}

// The job's host, with its utilities and session launcher answering from a
// script.
class ScriptedHost : public FakePortal
{
public:
    // Has to run before the host is put in place as the remote; cleanupObjects is its counterpart
    // at the end of the test.
    void createServices() { initObjects(); }
};

// MPI_ENVIRONMENT names the implementation when the launcher of the job's
// host lists it; without that list the environment step ends, and the
// OpenMP thread count of the same environment is not applied either.
void tst_ConfigConversion::mpiFromEnvironment_data()
{
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QStringList>("known");
    QTest::addColumn<bool>("listAnswered");
    QTest::addColumn<QString>("mpi");
    QTest::addColumn<int>("threads");
    QTest::addColumn<QStringList>("warnings");

    const QStringList known {QStringLiteral("openmpi"), QStringLiteral("mpich")};
    QTest::newRow("listed") << "mpich" << known << true << "mpich" << 8 << QStringList();
    // The name is compared with its case: "MPICH" does not match the listed "mpich", so the
    // implementation stays "generic" and a warning is logged. The step still goes on, and the 8
    // threads are applied.
    QTest::newRow("listed in another case") << "MPICH" << known << true << "generic" << 8
        << QStringList {QStringLiteral("The MPI_ENVIRONMENT environment variable specifies an "
                                       "unknown MPI implementation: MPICH")};
    // Here the thread count stays at the file's 3, although the environment says 8, and no warning
    // is given.
    QTest::newRow("list not answered") << "mpich" << known << false << "generic" << 3
                                       << QStringList();
}

// Builds the store by hand instead of through Converted, because the scripted host must be put in
// place between building the store and reading the file. The two variables come from the host's
// scripted answer and not from the environment of the test process.
void tst_ConfigConversion::mpiFromEnvironment()
{
    QFETCH(QString, environment);
    QFETCH(QStringList, known);
    QFETCH(bool, listAnswered);
    QFETCH(QString, mpi);
    QFETCH(int, threads);
    QFETCH(QStringList, warnings);

    QTemporaryDir dir;
    const QString user = dir.filePath(QStringLiteral("user.config"));
    QVERIFY(writeText(user, QStringLiteral("Config File\n") + versionBlock(66, "user")
                                + QStringLiteral("[startup]\ndefault number of openmp threads = 3\n")));
    KIVConfig config(dir.filePath(QStringLiteral("system.config")), user);
    config.mpiName = QStringLiteral("generic");

    ScriptedHost host;
    host.createServices();
    host.answer(QStringLiteral("getEnvironmentVariables"),
                QVariant::fromValue(StringMap {{QStringLiteral("MPI_ENVIRONMENT"), environment},
                                               {QStringLiteral("OMP_NUM_THREADS"),
                                                QStringLiteral("8")}}));
    if (listAnswered)
        host.answer(QStringLiteral("getMPIVersionList"), known);
    else
        host.refuse(QStringLiteral("getMPIVersionList"));
    Portal::setRemote(&host, false);
    // Opened just before the read and taken right after it, so that messages from the set-up and
    // from the clean-up are not counted.
    WarningLog log;
    KIVConfig::Level level = config.userLevel();
    const bool read = config.readFile(level);
    const QStringList logged = log.take();
    // The host is taken out before the first check. It lives on this function's stack, and a
    // failing QVERIFY or QCOMPARE returns at once, which would leave the portal pointing at a
    // destroyed object for the tests that follow.
    Portal::setRemote(nullptr, false);
    host.cleanupObjects();

    QVERIFY(read);
    QCOMPARE(config.mpiName, mpi);
    QCOMPARE(config.getNumOpenMPThreads(), threads);
    QCOMPARE(logged, warnings);
}

// The first site-wide variable that is set gives the file, copied only while
// the user has none.
void tst_ConfigConversion::siteWideUserFile()
{
    QTemporaryDir dir;
    EnvGuard env;
    unsetLocationVariables(env);
    const QString first = dir.filePath(QStringLiteral("first.config"));
    const QString second = dir.filePath(QStringLiteral("second.config"));
    QVERIFY(writeText(first, QStringLiteral("Config File\n# first\n")));
    QVERIFY(writeText(second, QStringLiteral("Config File\n# second\n")));
    // Both variables are set to different files, so the content of the copy tells which one was
    // chosen.
    env.set("ZORVANE_TOOLS_DEFAULT_USER_CONFIG", first.toLocal8Bit());
    env.set("STRIX_DEFAULT_USER_CONFIG", second.toLocal8Bit());
    // The "home" folder does not exist yet, so building the store has to create the folder as well
    // as the file.
    const QString user = dir.filePath(QStringLiteral("home/user.config"));
    env.set("STRIX_USER_CONFIG", user.toLocal8Bit());
    {
        CommandLine commandLine;
        // Building the store is enough to make the copy; read() is not called. The inner block
        // ends the store's life before the file is looked at.
        KIVConfig config(&commandLine.parser);
    }
    QCOMPARE(readText(user), QStringLiteral("Config File\n# first\n"));
    // Now the user has a file of their own, and a second store must leave it alone although both
    // variables are still set.
    QVERIFY(writeText(user, QStringLiteral("Config File\n# mine\n")));
    {
        CommandLine commandLine;
        KIVConfig config(&commandLine.parser);
    }
    QCOMPARE(readText(user), QStringLiteral("Config File\n# mine\n"));
}

// With no location variable set, the system file belongs in the local configuration folder of the
// fixture. It is missing there, so building the store is expected to copy the one from the
// installation folder.
void tst_ConfigConversion::siteWideSystemFileFromInstallation()
{
    EnvGuard env;
    unsetLocationVariables(env);
    const QString installed
        = QDir(mGlobals->installPath()).filePath(QStringLiteral("system.config"));
    const QString system
        = QDir(mGlobals->localConfigDir()).filePath(QStringLiteral("system.config"));
    QVERIFY(writeText(installed, QStringLiteral("Config File\n# site\n")));
    {
        CommandLine commandLine;
        KIVConfig config(&commandLine.parser);
        QCOMPARE(config.systemLevel().fileName, system);
    }
    QCOMPARE(readText(system), QStringLiteral("Config File\n# site\n"));
    // Both folders belong to the fixture shared by all tests here, so the files are removed; a
    // later test would otherwise find a system file it did not write.
    QVERIFY(QFile::remove(system));
    QVERIFY(QFile::remove(installed));
}

// An old release's file is read only when the system file could not be.
void tst_ConfigConversion::legacyConfiguration_data()
{
    QTest::addColumn<bool>("systemFileExists");
    QTest::addColumn<bool>("fromEnvironment");
    QTest::newRow("no system file, option") << false << false;
    QTest::newRow("no system file, KIVCONFIG") << false << true;
    // The old file is passed here too, by the option, so the row shows that an existing system
    // file makes it ignored.
    QTest::newRow("system file") << true << false;
}

void tst_ConfigConversion::legacyConfiguration()
{
    QFETCH(bool, systemFileExists);
    QFETCH(bool, fromEnvironment);
    QTemporaryDir dir;
    EnvGuard env;
    unsetLocationVariables(env);
    const QString system = dir.filePath(QStringLiteral("system.config"));
    const QString legacy = dir.filePath(QStringLiteral("config.kiv"));
    env.set("STRIX_SYSTEM_CONFIG", system.toLocal8Bit());
    env.set("STRIX_USER_CONFIG", dir.filePath(QStringLiteral("user.config")).toLocal8Bit());
    // The value 12 differs from the store's default of 1, so the node count tells whether this
    // file was read.
    QVERIFY(writeText(
        legacy, QStringLiteral("KIV Config File\n[startup]\ndefault number of nodes = 12\n")));
    if (systemFileExists)
        QVERIFY(writeText(system, QStringLiteral("Config File\n")));
    CommandLine commandLine;
    commandLine.parser.setInteractive(false);
    commandLine.parser.setOption(QStringLiteral("autoconfig"));
    // The old file is given by one way at a time, so each way is shown to work without the other.
    // Both have to be in place before the store is built.
    if (fromEnvironment)
        env.set("KIVCONFIG", legacy.toUtf8());
    else
        commandLine.parser.setOption(InteractiveToolArgParser::kConfig, legacy);
    KIVConfig config(&commandLine.parser);
    // Opened after the store is built, so it holds what read() reports and nothing from the
    // constructor.
    WarningLog log;
    QCOMPARE(config.read(), true);
    // The system file contains nothing but its header, so when it exists the count stays at the
    // default of 1.
    QCOMPARE(config.getNumNodes(), systemFileExists ? 1 : 12);
    const QStringList warnings = log.take();
    if (systemFileExists) {
        QVERIFY(warnings.isEmpty());
    } else {
        QCOMPARE(warnings.size(), 1);
        // The warning names both ways of giving the file, whichever was used, so one text fits
        // both rows. Only its beginning is compared.
        QVERIFY(warnings.first().startsWith(QStringLiteral(
            "The --config command line argument and KIVCONFIG environment variable have been "
            "deprecated.  They should only be used")));
    }
}

void tst_ConfigConversion::pathsFromEnvironmentKeepTheirSpelling_data()
{
    // "café" spelt composed (U+00E9) and decomposed (e, U+0301): on Linux two
    // different folders, made side by side.
    const QByteArray composed("caf\xc3\xa9");
    const QByteArray decomposed("cafe\xcc\x81");
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("other");

    // Each variable is tried with both spellings, giving six rows. If one spelling were silently
    // turned into the other, one row of each pair would fail.
    for (const char *variable : {"STRIX_USER_CONFIG", "STRIX_DEFAULT_USER_CONFIG", "KIVCONFIG"}) {
        QTest::addRow("%s, composed", variable) << QByteArray(variable) << composed << decomposed;
        QTest::addRow("%s, decomposed", variable)
            << QByteArray(variable) << decomposed << composed;
    }
}

// A configuration file named by the environment is the one in the very
// folder named: the user file is made there, the site-wide and the legacy
// file are read from there.
void tst_ConfigConversion::pathsFromEnvironmentKeepTheirSpelling()
{
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, other);

    QTemporaryDir dir;
    EnvGuard env;
    unsetLocationVariables(env);
    // The paths are put together as raw bytes, so the environment gets exactly the spelling of the
    // row. The path() helper turns the bytes into a QString only where a Qt file function needs
    // one.
    const QByteArray base = QFile::encodeName(dir.path()) + '/';
    auto path = [&](const QByteArray &bytes) { return QFile::decodeName(base + bytes); };
    // Both folders get the same file names with different contents, so opening the wrong folder
    // gives a wrong value instead of a missing file. The site file holds the folder name in hex,
    // "636166c3a9" for the composed one and "63616665cc81" for the other; the old file holds 12
    // nodes in the named folder and 7 in the other.
    for (const QByteArray &folder : {name, other}) {
        QVERIFY(QDir().mkdir(path(folder)));
        QVERIFY(writeText(path(folder + "/site.config"),
                          QStringLiteral("Config File\n# %1\n").arg(QLatin1String(folder.toHex()))));
        QVERIFY(writeText(path(folder + "/config.kiv"),
                          QStringLiteral("KIV Config File\n[startup]\ndefault number of nodes = %1\n")
                              .arg(folder == name ? 12 : 7)));
    }
    QVERIFY(writeText(path("site.config"), QStringLiteral("Config File\n# plain\n")));
    // This file is not written, and the KIVCONFIG rows need that: the old file is read only when
    // there is no system file.
    env.set("STRIX_SYSTEM_CONFIG", base + "system.config");
    // For the user file the accented folder is where the copy goes, and the source is the plain
    // site file outside both folders. For the other variables the accented folder is where the
    // file comes from.
    if (variable == "STRIX_USER_CONFIG") {
        env.set("STRIX_USER_CONFIG", base + name + "/user.config");
        env.set("STRIX_DEFAULT_USER_CONFIG", base + "site.config");
    } else {
        env.set("STRIX_USER_CONFIG", base + "user.config");
        env.set(variable, base + name + (variable == "KIVCONFIG" ? "/config.kiv" : "/site.config"));
    }

    CommandLine commandLine;
    commandLine.parser.setInteractive(false);
    commandLine.parser.setOption(QStringLiteral("autoconfig"));
    KIVConfig config(&commandLine.parser);
    if (variable == "STRIX_USER_CONFIG") {
        // Compared as bytes, since the two spellings look alike when printed. The check on the
        // other folder then makes sure that no second copy was made there.
        QCOMPARE(QFile::encodeName(config.userConfigFileName()), base + name + "/user.config");
        QCOMPARE(readText(path(name + "/user.config")), QStringLiteral("Config File\n# plain\n"));
        QVERIFY(!QFile::exists(path(other + "/user.config")));
    } else if (variable == "STRIX_DEFAULT_USER_CONFIG") {
        QCOMPARE(readText(path("user.config")),
                 QStringLiteral("Config File\n# %1\n").arg(QLatin1String(name.toHex())));
    } else {
        WarningLog log;
        QVERIFY(config.read());
        // Reading an old file logs the deprecation warning that legacyConfiguration checks. The
        // result is dropped because only the node count matters here.
        log.take();
        QCOMPARE(config.getNumNodes(), 12);
    }
}

QTEST_GUILESS_MAIN(tst_ConfigConversion)
#include "tst_configconversion.moc"
