/*
 * Runs KIVConfig against real files in scratch directories: where the files are looked for, what
 * reading and writing keep or refuse, how a file is replaced, and how settings travel in the
 * session's XML. A typical test writes a file, builds a KIVConfig on a system and a user path,
 * reads or writes, and then inspects the files, the level's text and the captured warnings. The
 * portal, the debug flag, the command line and the environment belong to the whole process, so a
 * test that changes one must put it back before the next test runs.
 */
#include "common/config/configfile.h"
#include "common/config/kivconfig.h"
#include "common/portal/portal.h"
#include "testing/fakeportal.h"
#include "testing/zorvaneglobalsfixture.h"

#include "configblocktest.h"
#include "configstoretest.h"

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <QXmlStreamWriter>
#include <QtTest>

#include <memory>
#include <sys/wait.h>
#include <unistd.h>

using namespace configstoretest;
using configblocktest::WarningLog;

class tst_ConfigStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void levelNames_data();
    void levelNames();
    void locations_data();
    void locations();
    void debugMode_data();
    void debugMode();
    void userFallsBackToConfigFile();
    void systemFileWinsOverUserFile();
    void firstStartCreatesFiles();
    void writtenFileBeginsWithVersion();
    void newerVersionWarnsOnceAndSurvives();
    void newerVersionCleanConfig();
    void importedFileTakesItsType();
    void retiredCouplesSurvive();
    void wrongHeaderKeepsDefaults();
    void safeWriteKeepsMode_data();
    void safeWriteKeepsMode();
    void safeWriteKeepsLink_data();
    void safeWriteKeepsLink();
    void safeWriteIgnoresStaleTemporary_data();
    void safeWriteIgnoresStaleTemporary();
    void failedWriteLeavesFileAndReports_data();
    void failedWriteLeavesFileAndReports();
    void lostConnectionReportedForSystemFile();
    void offlineRunSkipsWriting();
    void lineBreakInSettingCannotInject();
    void offlineMissingUserFileExits();
    void streamOperatorWritesAllLevel();
    void sessionElementRoundTrip();
    void sessionElementSkipsUnwritableNames();

private:
    // Built in initTestCase and kept until the test object goes, since tests ask it for the local
    // configuration directory and the debug flag.
    std::unique_ptr<ZorvaneGlobalsFixture> mGlobals;
};

void tst_ConfigStore::initTestCase()
{
    // The globals come before the portal calls below. If the check fails, Qt Test skips the test
    // functions, so none of them meets a null pointer here.
    mGlobals = std::make_unique<ZorvaneGlobalsFixture>();
    QVERIFY(mGlobals->isValid());
    Portal::getInstance();
    Portal::testOnly_updateInfo();
}

void tst_ConfigStore::levelNames_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    // The numbers are spelled out instead of using the enumerators, so renumbering the levels
    // makes this test fail.
    QTest::newRow("session") << 0 << "session";
    QTest::newRow("user") << 1 << "user";
    QTest::newRow("system") << 2 << "system";
    QTest::newRow("all") << 3 << "all";
}

void tst_ConfigStore::levelNames()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    QCOMPARE(KIVConfig::Level::toString(type), name);
    QCOMPARE(int(KIVConfig::Level::toType(name)), type);
    // Names are compared with case, and an unknown one falls back to 3, "all". "User" is therefore
    // not the user level, 1.
    QCOMPARE(int(KIVConfig::Level::toType(QStringLiteral("User"))), 3);
    // Numbers just outside the range 0 to 3 give a null string on either side.
    QVERIFY(KIVConfig::Level::toString(4).isNull());
    QVERIFY(KIVConfig::Level::toString(-1).isNull());
}

// Variables and options, and the files they give. In the texts, "$D" is a
// scratch directory, "$C" the local configuration directory and "$H" the home
// directory.
void tst_ConfigStore::locations_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QString>("systemOption");
    QTest::addColumn<QString>("userOption");
    QTest::addColumn<QString>("systemFile");
    QTest::addColumn<QString>("systemLegacy");
    QTest::addColumn<QString>("userFile");
    QTest::addColumn<QString>("userLegacy");

    // Without any hint both files lie in the local configuration directory. The system file alone
    // has an older place to fall back on.
    QTest::newRow("defaults") << QStringList() << ""
                              << ""
                              << "$C/system.config"
                              << "$H/.kiv/config.kiv"
                              << "$C/user.config"
                              << "";
    // One general variable serves both levels: it names the system file, and the user file takes
    // the same path with the suffix exchanged, "site.cfg" to "site.user". The named file itself
    // becomes the fallback of the user level.
    QTest::newRow("STRIX_CONFIG") << QStringList {"STRIX_CONFIG=$D/site.cfg"} << ""
                                  << ""
                                  << "$D/site.cfg"
                                  << ""
                                  << "$D/site.user"
                                  << "$D/site.cfg";
    // The variable that must lose is set first, so the result shows a fixed order of names and not
    // the order of setting.
    QTest::newRow("CONFIG order") << QStringList {"STRIX_TOOLS_CONFIG=$D/b.cfg",
                                                  "ZORVANE_CONFIG=$D/a.cfg"}
                                  << ""
                                  << ""
                                  << "$D/a.cfg"
                                  << ""
                                  << "$D/a.user"
                                  << "$D/a.cfg";
    // Each level is resolved by itself: the more specific variable moves the system file, while
    // the user file still derives from "a.cfg".
    QTest::newRow("SYSTEM_CONFIG beats CONFIG")
        << QStringList {"STRIX_CONFIG=$D/a.cfg", "ZORVANE_TOOLS_SYSTEM_CONFIG=$D/s.cfg"} << ""
        << ""
        << "$D/s.cfg"
        << ""
        << "$D/a.user"
        << "$D/a.cfg";
    // Naming a system file by any means empties its fallback, as "config.kiv" belongs to the
    // default place alone.
    QTest::newRow("STRIX_ before ZORVANE_")
        << QStringList {"ZORVANE_SYSTEM_CONFIG=$D/z.cfg", "STRIX_SYSTEM_CONFIG=$D/s.cfg"} << ""
        << ""
        << "$D/s.cfg"
        << ""
        << "$C/user.config"
        << "";
    QTest::newRow("systemconfig option beats both")
        << QStringList {"ZORVANE_SYSTEM_CONFIG=$D/z.cfg", "STRIX_SYSTEM_CONFIG=$D/s.cfg"}
        << "$D/option.cfg"
        << ""
        << "$D/option.cfg"
        << ""
        << "$C/user.config"
        << "";
    // The user file follows its own variable, but its fallback remains the file named by the
    // general one.
    QTest::newRow("USER_CONFIG beats CONFIG")
        << QStringList {"STRIX_CONFIG=$D/a.cfg", "ZORVANE_TOOLS_USER_CONFIG=$D/u.cfg"} << ""
        << ""
        << "$D/a.cfg"
        << ""
        << "$D/u.cfg"
        << "$D/a.cfg";
    QTest::newRow("USER_CONFIG order")
        << QStringList {"ZORVANE_USER_CONFIG=$D/z.cfg", "STRIX_USER_CONFIG=$D/s.cfg"} << ""
        << ""
        << "$C/system.config"
        << "$H/.kiv/config.kiv"
        << "$D/s.cfg"
        << "";
    // The option wins over the variable and leaves the system level at its defaults.
    QTest::newRow("userconfig option beats all") << QStringList {"STRIX_USER_CONFIG=$D/s.cfg"} << ""
                                                 << "$D/option.user"
                                                 << "$C/system.config"
                                                 << "$H/.kiv/config.kiv"
                                                 << "$D/option.user"
                                                 << "";
}

void tst_ConfigStore::locations()
{
    QFETCH(QStringList, environment);
    QFETCH(QString, systemOption);
    QFETCH(QString, userOption);
    QFETCH(QString, systemFile);
    QFETCH(QString, systemLegacy);
    QFETCH(QString, userFile);
    QFETCH(QString, userLegacy);

    QTemporaryDir dir;
    // The text is taken by value, so the replacements work on a copy. Placeholders are needed
    // because the scratch directory does not exist yet when the table is filled.
    auto expand = [&](QString text) {
        text.replace(QLatin1String("$D"), dir.path());
        text.replace(QLatin1String("$C"), mGlobals->localConfigDir());
        text.replace(QLatin1String("$H"), QDir::homePath());
        return text;
    };
    EnvGuard env;
    // Variables inherited from the shell that starts the test could otherwise outrank those of the
    // row.
    unsetLocationVariables(env);
    for (const QString &entry : environment) {
        // Only the first equals sign separates name and value: in "STRIX_CONFIG=$D/site.cfg" it is
        // at index 12, so left(12) is the name and mid(13) the path, which may contain further
        // equals signs.
        const int equals = entry.indexOf(QLatin1Char('='));
        env.set(entry.left(equals).toLatin1(), expand(entry.mid(equals + 1)).toLocal8Bit());
    }
    CommandLine commandLine;
    // An empty column means that the option is not given at all, which is different from giving it
    // an empty value.
    if (!systemOption.isEmpty())
        commandLine.parser.setOption(QStringLiteral("systemconfig"), expand(systemOption));
    if (!userOption.isEmpty())
        commandLine.parser.setOption(QStringLiteral("userconfig"), expand(userOption));

    // Built last, because the constructor works out the locations from the variables and options
    // as they are at that moment.
    KIVConfig config(&commandLine.parser);
    QCOMPARE(config.systemLevel().fileName, expand(systemFile));
    QCOMPARE(config.systemLevel().legacyFilePath, expand(systemLegacy));
    QCOMPARE(config.userLevel().fileName, expand(userFile));
    QCOMPARE(config.userLevel().legacyFilePath, expand(userLegacy));
}

void tst_ConfigStore::debugMode_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("option");
    QTest::addColumn<bool>("debug");
    QTest::newRow("nothing") << QByteArray() << QByteArray() << false << false;
    // A variable that is set but empty counts as not set.
    QTest::newRow("STRIX_DEBUG empty")
        << QByteArray("STRIX_DEBUG") << QByteArray() << false << false;
    QTest::newRow("STRIX_DEBUG set")
        << QByteArray("STRIX_DEBUG") << QByteArray("1") << false << true;
    // Any text switches debugging on; it need not be a number.
    QTest::newRow("ZORVANE_DEBUG set")
        << QByteArray("ZORVANE_DEBUG") << QByteArray("x") << false << true;
    QTest::newRow("option") << QByteArray() << QByteArray() << true << true;
}

void tst_ConfigStore::debugMode()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, value);
    QFETCH(bool, option);
    QFETCH(bool, debug);
    EnvGuard env;
    unsetLocationVariables(env);
    if (!name.isEmpty())
        env.set(name, value);
    CommandLine commandLine;
    if (option)
        commandLine.parser.setOption(QStringLiteral("debug"));
    // Starts from the opposite of the expected result, so the constructor has to set the flag both
    // ways. With a fixed start of false, the rows expecting false would pass even if it did
    // nothing.
    mGlobals->globals()->setDebugMode(!debug);
    KIVConfig config(&commandLine.parser);
    QCOMPARE(mGlobals->globals()->isDebugMode(), debug);
    // The flag belongs to the shared globals and would otherwise stay on for later tests.
    mGlobals->globals()->setDebugMode(false);
}

void tst_ConfigStore::userFallsBackToConfigFile()
{
    QTemporaryDir dir;
    EnvGuard env;
    unsetLocationVariables(env);
    const QString shared = dir.filePath(QStringLiteral("site.cfg"));
    // With this variable alone the user file would be "site.user", which does not exist, so the
    // user level has to fall back on "site.cfg".
    env.set("STRIX_CONFIG", shared.toLocal8Bit());
    QVERIFY(
        writeText(shared, QStringLiteral("Config File\n[startup]\ndefault number of nodes = 7\n")));
    CommandLine commandLine;
    KIVConfig config(&commandLine.parser);
    // True means that both levels found a file; here one file serves as the system file and as the
    // user level's fallback.
    QVERIFY(config.read());
    QCOMPARE(config.getNumNodes(), 7);
}

void tst_ConfigStore::systemFileWinsOverUserFile()
{
    QTemporaryDir dir;
    const QString system = dir.filePath(QStringLiteral("system.config"));
    const QString user = dir.filePath(QStringLiteral("user.config"));
    // Both files set the number of nodes, and just this one sets the number of mpc tasks, so the
    // test shows both a conflict and a setting that the system file leaves alone.
    QVERIFY(writeText(user,
                      QStringLiteral("Config File\n[startup]\ndefault number of nodes = 3\n"
                                     "default number of mpc tasks = 5\n")));
    QVERIFY(
        writeText(system, QStringLiteral("Config File\n[startup]\ndefault number of nodes = 9\n")));
    KIVConfig config(system, user);
    QVERIFY(config.read());
    // The system file's 9 beats the user file's 3, while the 5 survives because a key missing from
    // a file does not reset the setting.
    QCOMPARE(config.getNumNodes(), 9);
    QCOMPARE(config.getNumMpcTasks(), 5);
}

void tst_ConfigStore::firstStartCreatesFiles()
{
    QTemporaryDir dir;
    const QString system = dir.filePath(QStringLiteral("system.config"));
    const QString user = dir.filePath(QStringLiteral("user.config"));
    KIVConfig config(system, user);
    // With neither file present, reading fails but leaves a usable set of defaults, which the next
    // call writes out.
    QVERIFY(!config.read());
    QVERIFY(config.writeSettings());
    // Each file records its own level as type, right after the version, and the version block
    // comes first in both.
    QVERIFY(readText(system).startsWith(
        QStringLiteral("Config File\n\n[version]\nversion = 66\ntype = system\n")));
    QVERIFY(readText(user).startsWith(
        QStringLiteral("Config File\n\n[version]\nversion = 66\ntype = user\n")));
    // Only the two files: no temporary left beside them.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
}

void tst_ConfigStore::writtenFileBeginsWithVersion()
{
    QTemporaryDir dir;
    KIVConfig config(dir.filePath(QStringLiteral("s")), dir.filePath(QStringLiteral("u")));
    KIVConfig::Level level = config.userLevel();
    // The text of a level is produced in memory, so this test needs no file on disk.
    const QString text = config.levelText(level);
    QVERIFY(text.startsWith(
        QStringLiteral("Config File\n\n[version]\nversion = 66\ntype = user\n\n[")));
    // Each block after an empty line, blocks in code-unit order.
    ConfigMap map;
    QVERIFY(ConfigFile::parse(text, &map));
    QStringList blocks;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // The version block is left out because it leads the file whatever its name sorts to.
        // Taking size minus 2 characters from index 1 strips the two brackets.
        if (line.startsWith(QLatin1Char('[')) && line != QLatin1String("[version]"))
            blocks.append(line.mid(1, line.size() - 2));
    }
    QStringList sorted = blocks;
    // Sorting QString values compares code units, the same order in which the blocks must stand in
    // the file.
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(blocks, sorted);
    // Three line feeds in a row would mean two empty lines together; blocks are set apart by
    // exactly one.
    QVERIFY(!text.contains(QStringLiteral("\n\n\n")));
}

void tst_ConfigStore::newerVersionWarnsOnceAndSurvives()
{
    QTemporaryDir dir;
    const QString user = dir.filePath(QStringLiteral("user.config"));
    // Version 70 is above the 66 that this program writes. The file also holds a block and a key
    // that the program does not know.
    QVERIFY(writeText(user,
                      QStringLiteral("Config File\n[version]\nversion = 70\ntype = user\n"
                                     "[future block]\nshiny = yes\n"
                                     "[cpc]\nfuture key = 1\n")));
    KIVConfig config(dir.filePath(QStringLiteral("system.config")), user);
    // Has to exist before readFile, since the warning is raised while reading.
    WarningLog log;
    KIVConfig::Level level = config.userLevel();
    QVERIFY(config.readFile(level));
    const QStringList warnings = log.take();
    QCOMPARE(warnings.size(), 1);
    QVERIFY(warnings.first().contains(user));
    QVERIFY(warnings.first().contains(QStringLiteral("newer version")));

    // Writing back must not downgrade the file: the higher version number stays, and so do the
    // unknown block and the unknown key.
    const QString text = config.levelText(level);
    QVERIFY2(text.contains(QStringLiteral("version = 70\n")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("[future block]\nshiny = yes\n")));
    QVERIFY(text.contains(QStringLiteral("future key = 1\n")));
}

void tst_ConfigStore::newerVersionCleanConfig()
{
    QTemporaryDir dir;
    const QString user = dir.filePath(QStringLiteral("user.config"));
    QVERIFY(writeText(user,
                      QStringLiteral("Config File\n[version]\nversion = 70\ntype = user\n"
                                     "[future block]\nshiny = yes\n")));
    CommandLine commandLine;
    // The parser is not handed to KIVConfig, so the option takes effect through the shared command
    // line, and this object has to outlive the calls below.
    commandLine.parser.setOption(QStringLiteral("cleanconfig"));
    KIVConfig config(dir.filePath(QStringLiteral("system.config")), user);
    KIVConfig::Level level = config.userLevel();
    WarningLog log;
    QVERIFY(config.readFile(level));
    const QString text = config.levelText(level);
    // With this option the level is written at the program's own version and the unknown block is
    // dropped, the opposite of the test before.
    QVERIFY(text.contains(QStringLiteral("version = 66\n")));
    QVERIFY(!text.contains(QStringLiteral("future block")));
}

// An imported file whose "version" block names the system level is read as
// one: its retired couples go back into the system file only.
void tst_ConfigStore::importedFileTakesItsType()
{
    QTemporaryDir dir;
    const QString imported = dir.filePath(QStringLiteral("imported.config"));
    QVERIFY(writeText(imported,
                      QStringLiteral("Config File\n[version]\nversion = 66\ntype = system\n"
                                     "[messages]\nmic offload = yes\n")));
    // importFile is called without an object, yet its couples turn up in this one, so the
    // configuration must exist before the import.
    KIVConfig config(dir.filePath(QStringLiteral("system.config")),
                     dir.filePath(QStringLiteral("user.config")));
    QVERIFY(KIVConfig::importFile(imported));
    KIVConfig::Level system = config.systemLevel();
    KIVConfig::Level user = config.userLevel();
    // The type inside the file decides the level, not the file's name or path, neither of which
    // says "system" here.
    QVERIFY(config.levelText(system).contains(QStringLiteral("mic offload = yes")));
    QVERIFY(!config.levelText(user).contains(QStringLiteral("mic offload")));
    QVERIFY(!KIVConfig::importFile(dir.filePath(QStringLiteral("missing.config"))));
}

void tst_ConfigStore::retiredCouplesSurvive()
{
    QTemporaryDir dir;
    const QString user = dir.filePath(QStringLiteral("user.config"));
    // The key is no longer a setting but is remembered with the level it was read from, so that
    // writing the file again does not lose it.
    QVERIFY(writeText(user,
                      QStringLiteral("Config File\n[version]\nversion = 66\ntype = user\n"
                                     "[messages]\nmic offload = yes\n")));
    KIVConfig config(dir.filePath(QStringLiteral("system.config")), user);
    KIVConfig::Level level = config.userLevel();
    QVERIFY(config.readFile(level));
    QVERIFY(config.writeSettings());
    QVERIFY(readText(user).contains(QStringLiteral("[messages]\nmic offload = yes\n")));
    // The couple returns to the file it came from and does not spread to the other one.
    QVERIFY(!readText(dir.filePath(QStringLiteral("system.config")))
                 .contains(QStringLiteral("mic offload")));
    KIVConfig::Level allLevel = config.allLevel();
    // The "all" level gathers the remembered couples of the other levels too.
    QVERIFY(config.levelText(allLevel).contains(QStringLiteral("mic offload = yes")));
    // Forgets the remembered couples; the file loses them at the next write, not at this call.
    config.cleanBackedUpCouples();
    QVERIFY(config.writeSettings());
    QVERIFY(!readText(user).contains(QStringLiteral("mic offload")));
}

void tst_ConfigStore::wrongHeaderKeepsDefaults()
{
    QTemporaryDir dir;
    const QString user = dir.filePath(QStringLiteral("user.config"));
    // The blank behind "File" makes the header invalid, so the 5 below must not be taken over.
    QVERIFY(
        writeText(user, QStringLiteral("Config File \n[startup]\ndefault number of nodes = 5\n")));
    KIVConfig config(dir.filePath(QStringLiteral("system.config")), user);
    WarningLog log;
    KIVConfig::Level level = config.userLevel();
    QVERIFY(!config.readFile(level));
    // The default is still in place, and the rejected file causes no warning, just a false result.
    QCOMPARE(config.getNumNodes(), 1);
    QVERIFY(log.take().isEmpty());
}

void tst_ConfigStore::safeWriteKeepsMode_data()
{
    QTest::addColumn<bool>("system");
    // The row picks the way of writing: writeSettings for the user file, writeSystemSettings for
    // the system file. Two more tests below borrow this table, so a new row or column affects them
    // as well.
    QTest::newRow("user, locally") << false;
    QTest::newRow("system, through the portal") << true;
}

// The file is replaced, not rewritten in place, and keeps its mode.
void tst_ConfigStore::safeWriteKeepsMode()
{
    QFETCH(bool, system);
    QTemporaryDir dir;
    const QString systemFile = dir.filePath(QStringLiteral("system.config"));
    const QString userFile = dir.filePath(QStringLiteral("user.config"));
    const QString target = system ? systemFile : userFile;
    QVERIFY(writeText(target, QStringLiteral("Config File\n")));
    // Read and write for the owner and read for the group, a mode unlikely to come from defaults,
    // so a new file that did not copy it would be noticed.
    const QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QVERIFY(QFile::setPermissions(target, mode));
    KIVConfig config(systemFile, userFile);
    QVERIFY(system ? config.writeSystemSettings() : config.writeSettings());
    QVERIFY(readText(target).startsWith(QStringLiteral("Config File\n\n[version]")));
    // The mask keeps the owner, group and other digits. It leaves out the digit for the current
    // user, which Qt fills in besides and which the mode above does not contain.
    QCOMPARE(QFileInfo(target).permissions() & 0x7077, mode & 0x7077);
    // Hidden files are listed as well, so a temporary file that was left behind would show up.
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    // Writing the user settings also creates the system file, whereas writing the system settings
    // touches that file alone.
    const QStringList expected = system
        ? QStringList {QStringLiteral("system.config")}
        : QStringList {QStringLiteral("system.config"), QStringLiteral("user.config")};
    QCOMPARE(left, expected);
}

void tst_ConfigStore::safeWriteKeepsLink_data()
{
    safeWriteKeepsMode_data();
}

// A configuration file that is a link (to a managed copy, say) stays one.
void tst_ConfigStore::safeWriteKeepsLink()
{
    QFETCH(bool, system);
    QTemporaryDir dir;
    const QString systemFile = dir.filePath(QStringLiteral("system.config"));
    const QString userFile = dir.filePath(QStringLiteral("user.config"));
    const QString target = system ? systemFile : userFile;
    const QString real = dir.filePath(QStringLiteral("real.config"));
    QVERIFY(writeText(real, QStringLiteral("Config File\n")));
    // The link is named like the configuration file and points to "real.config"; the program is
    // given the link's path.
    QVERIFY(QFile::link(real, target));
    KIVConfig config(systemFile, userFile);
    QVERIFY(system ? config.writeSystemSettings() : config.writeSettings());
    // Renaming a new file onto the link would turn it into a plain file and leave "real.config"
    // stale, so the writer has to replace the file behind the link.
    QVERIFY(QFileInfo(target).isSymLink());
    QVERIFY(readText(real).startsWith(QStringLiteral("Config File\n\n[version]")));
}

void tst_ConfigStore::safeWriteIgnoresStaleTemporary_data()
{
    safeWriteKeepsMode_data();
}

// A leftover of the fixed temporary name of old releases (or another writer's
// temporary file) is none of this writer's business.
void tst_ConfigStore::safeWriteIgnoresStaleTemporary()
{
    QFETCH(bool, system);
    QTemporaryDir dir;
    const QString systemFile = dir.filePath(QStringLiteral("system.config"));
    const QString userFile = dir.filePath(QStringLiteral("user.config"));
    const QString target = system ? systemFile : userFile;
    // A directory rather than a file takes the old temporary name: it cannot be opened for
    // writing, so a writer that still used this name would fail here.
    QVERIFY(QDir(dir.path()).mkdir(QFileInfo(target).fileName() + QStringLiteral(".tmp")));
    KIVConfig config(systemFile, userFile);
    WarningLog log;
    QVERIFY(system ? config.writeSystemSettings() : config.writeSettings());
    QVERIFY(readText(target).startsWith(QStringLiteral("Config File\n\n[version]")));
    // The leftover is neither used nor tidied away, and the write succeeds without a warning.
    QVERIFY(QFileInfo(target + QStringLiteral(".tmp")).isDir());
    QVERIFY(log.take().isEmpty());
}

void tst_ConfigStore::failedWriteLeavesFileAndReports_data()
{
    QTest::addColumn<bool>("system");
    QTest::addColumn<QString>("message");
    // The two ways of writing report failure in different words, and each message must go on with
    // the path of the target.
    QTest::newRow("user") << false << "Unable to write (open) settings to ";
    QTest::newRow("system") << true << "Unable to write system settings to ";
}

// The target is a directory with content: nothing can replace it, the write
// says so, and what was there stays.
void tst_ConfigStore::failedWriteLeavesFileAndReports()
{
    QFETCH(bool, system);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString systemFile = dir.filePath(QStringLiteral("system.config"));
    const QString userFile = dir.filePath(QStringLiteral("user.config"));
    const QString target = system ? systemFile : userFile;
    QVERIFY(QDir(dir.path()).mkdir(QFileInfo(target).fileName()));
    // Content makes sure that the directory cannot be removed or replaced to make room for the
    // file.
    QVERIFY(writeText(target + QStringLiteral("/inside"), QStringLiteral("kept")));
    KIVConfig config(systemFile, userFile);
    WarningLog log;
    QVERIFY(!(system ? config.writeSystemSettings() : config.writeSettings()));
    const QStringList warnings = log.take();
    // One failure gives one warning, even when the other file is written in the same call.
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.first().startsWith(message + target), qPrintable(warnings.first()));
    QCOMPARE(readText(target + QStringLiteral("/inside")), QStringLiteral("kept"));
    // A failed user file does not keep the system file from being written. The target is a
    // directory and so is not listed, but a stray temporary file would be.
    const QStringList expected
        = system ? QStringList() : QStringList {QStringLiteral("system.config")};
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), expected);

    // A missing directory is not created.
    KIVConfig other(dir.filePath(QStringLiteral("no/system.config")),
                    dir.filePath(QStringLiteral("no/user.config")));
    QVERIFY(!other.writeSettings());
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("no"))));
}

// A portal that no longer answers: the system file is neither read nor
// written, and the write says where and why.
void tst_ConfigStore::lostConnectionReportedForSystemFile()
{
    QTemporaryDir dir;
    const QString system = dir.filePath(QStringLiteral("system.config"));
    // Built while the portal is still the local one, so the lost connection affects just the calls
    // under test.
    KIVConfig config(system, dir.filePath(QStringLiteral("user.config")));
    FakePortal remote;
    Portal::setRemote(&remote, false);
    WarningLog log;
    // Results are kept in variables and checked later, because a failing check returns from the
    // function at once.
    const bool written = config.writeSystemSettings();
    KIVConfig::Level level = config.systemLevel();
    const bool read = config.readFile(level);
    // Has to come before the first check: returning early would leave Portal with a pointer to the
    // destroyed local object.
    Portal::setRemote(nullptr, false);
    QVERIFY(!written);
    QVERIFY(!read);
    // The failed write gives the single warning; the failed read reports through its result alone.
    QCOMPARE(log.take(),
             QStringList {QStringLiteral("Unable to write system settings to %1 on host "
                                         "fake: Connection lost.")
                              .arg(system)});
    // The writer must not fall back on the local disk when the host cannot be reached.
    QVERIFY(!QFileInfo::exists(system));
}

void tst_ConfigStore::offlineRunSkipsWriting()
{
    QTemporaryDir dir;
    CommandLine commandLine;
    commandLine.parser.setInteractive(false);
    KIVConfig config(dir.filePath(QStringLiteral("system.config")),
                     dir.filePath(QStringLiteral("user.config")));
    // Skipping counts as success, so a run without a user does not end in an error just because
    // nothing was saved.
    QVERIFY(config.writeSettings());
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("user.config"))));
    // The option is looked up at each write, so the same object now writes the file.
    commandLine.parser.setOption(QStringLiteral("autoconfig"));
    QVERIFY(config.writeSettings());
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("user.config"))));
}

// A setting that holds a line break cannot add couples or blocks to the
// file; the file keeps the value it had.
void tst_ConfigStore::lineBreakInSettingCannotInject()
{
    QTemporaryDir dir;
    const QString system = dir.filePath(QStringLiteral("system.config"));
    const QString user = dir.filePath(QStringLiteral("user.config"));
    {
        // The scope ends this configuration before the next one reads the files, so the values
        // checked at the end can come from disk alone.
        KIVConfig config(system, user);
        // A first, harmless value is saved so that the refused one has something in the file to
        // fall back to.
        config.setQueueTemplateVariables({{QStringLiteral("Walltime"), QStringLiteral("1:00")}});
        QVERIFY(config.writeSettings());
        // One value with a line feed, one with a carriage return and one plain value go into the
        // same write, so a refusal can be seen not to stop the rest.
        config.setQueueTemplateVariables(
            {{QStringLiteral("Walltime"),
              QStringLiteral("2:00\n[startup]\ndefault number of nodes = 99")},
             {QStringLiteral("Fresh"), QStringLiteral("a\rb")},
             {QStringLiteral("Queue"), QStringLiteral("short")}});
        config.setNumNodes(2);
        WarningLog log;
        QVERIFY(config.writeSettings());
        const QStringList warnings = log.take();
        QCOMPARE(warnings.size(), 2);
        QVERIFY(warnings.first().startsWith(QStringLiteral("Not writing to ") + system));
    }
    KIVConfig config(system, user);
    QVERIFY(config.read());
    // The 2 set before the write arrives. A 99 would mean that the text after the line feed had
    // become a block of its own.
    QCOMPARE(config.getNumNodes(), 2);
    // Walltime keeps the 1:00 from the first write. Fresh had no earlier value in the file and is
    // therefore missing, and Queue was written normally.
    const QMap<QString, QString> expected = {{QStringLiteral("Queue"), QStringLiteral("short")},
                                             {QStringLiteral("Walltime"), QStringLiteral("1:00")}};
    QCOMPARE(config.queueTemplateVariables, expected);
}

// Runs without a user end when a named file is missing; interactive runs go on.
void tst_ConfigStore::offlineMissingUserFileExits()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.user"));
    int out[2];
    QCOMPARE(::pipe(out), 0);
    // The constructor ends the process in this case, so it runs in a child, with its standard
    // output sent through the pipe.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    // The child's last statement is reached only if the constructor returns, so status 0 means
    // that it did not exit. _exit skips the exit handlers and buffers copied from the parent.
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        CommandLine commandLine;
        commandLine.parser.setInteractive(false);
        commandLine.parser.setOption(QStringLiteral("userconfig"), missing);
        KIVConfig config(&commandLine.parser);
        ::_exit(0);
    }
    ::close(out[1]);
    QByteArray output;
    char buffer[512];
    ssize_t got;
    // The loop ends when read returns 0, which happens once all copies of the write end are
    // closed. That is why the parent closed its own first; otherwise it would wait for ever.
    while ((got = ::read(out[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, int(got));
    ::close(out[0]);
    int status = 0;
    // Called after the pipe is drained, so the child cannot be stuck on a full pipe while the
    // parent waits for it.
    QCOMPARE(::waitpid(child, &status, 0), child);
    // True for a normal exit and false for death by a signal, so a crash is not mistaken for the
    // expected ending.
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 1);
    QCOMPARE(QString::fromLocal8Bit(output),
             QStringLiteral("The specified user config file '%1' could not be found. Exiting.\n")
                 .arg(missing));

    // The same missing file without the non-interactive switch: the constructor returns and keeps
    // the name, so the file can be created later.
    CommandLine commandLine;
    commandLine.parser.setOption(QStringLiteral("userconfig"), missing);
    KIVConfig config(&commandLine.parser);
    QCOMPARE(config.userLevel().fileName, missing);
}

void tst_ConfigStore::streamOperatorWritesAllLevel()
{
    QTemporaryDir dir;
    KIVConfig config(dir.filePath(QStringLiteral("system.config")),
                     dir.filePath(QStringLiteral("user.config")));
    QString text;
    QTextStream stream(&text);
    stream << config;
    // Makes sure that everything streamed has reached the string before it is examined.
    stream.flush();
    QVERIFY(
        text.startsWith(QStringLiteral("Config File\n\n[version]\nversion = 66\ntype = all\n")));
    QVERIFY(text.contains(QStringLiteral("\n[startup]\n")));
    QVERIFY(text.contains(QStringLiteral("\n[appearance]\n")));
}

static QString sessionElement(KIVConfig &config)
{
    QString xml;
    QXmlStreamWriter writer(&xml);
    writer.writeStartDocument();
    // The element is opened here, not by saveToXml; it becomes the document element that
    // loadFromXml is given later.
    writer.writeStartElement(QStringLiteral("configuration"));
    config.saveToXml(writer, false);
    writer.writeEndElement();
    writer.writeEndDocument();
    return xml;
}

// The session keeps the job's settings, signal names in their own case.
void tst_ConfigStore::sessionElementRoundTrip()
{
    QTemporaryDir dir;
    QString xml;
    {
        // The two paths are never written in this test, and this object is gone before the second
        // one is built, so the values can travel through the XML alone.
        KIVConfig config(dir.filePath(QStringLiteral("s")), dir.filePath(QStringLiteral("u")));
        config.setSignalDispositions({{QStringLiteral("SIGSEGV"), QStringLiteral("stop")},
                                      {QStringLiteral("SIGUSR1"), QStringLiteral("pass")}});
        config.setQueueTemplateVariables({{QStringLiteral("Wall Time"), QStringLiteral("1:00")}});
        config.setNumNodes(6);
        xml = sessionElement(config);
    }
    QVERIFY2(xml.contains(QStringLiteral("<version>66</version>")), qPrintable(xml));
    QVERIFY(xml.contains(QStringLiteral("<type>session</type>")));
    // XML names cannot contain blanks, so the blanks of a key become hyphens in its element name.
    QVERIFY(xml.contains(QStringLiteral("<default-number-of-nodes>6</default-number-of-nodes>")));
    // A variable's name is stored as element text instead, which keeps its blank and its capitals.
    QVERIFY(xml.contains(QStringLiteral("<name>Wall Time</name>")));
    // These blocks hold no settings of the job and must stay out of the session.
    QVERIFY(!xml.contains(QStringLiteral("<mpi>")));
    QVERIFY(!xml.contains(QStringLiteral("<appearance>")));

    QDomDocument document;
    QVERIFY(document.setContent(xml));
    KIVConfig config(dir.filePath(QStringLiteral("s")), dir.filePath(QStringLiteral("u")));
    QVERIFY(config.loadFromXml(document.documentElement(), false));
    QCOMPARE(config.getNumNodes(), 6);
    QCOMPARE(config.getSignalDispositions().value(QStringLiteral("SIGSEGV")),
             QStringLiteral("stop"));
    QCOMPARE(config.getSignalDispositions().value(QStringLiteral("SIGUSR1")),
             QStringLiteral("pass"));
    // Finding the lower-case key would mean that the name was changed on its way through the XML.
    QVERIFY(!config.getSignalDispositions().contains(QStringLiteral("sigsegv")));
    QCOMPARE(config.queueTemplateVariables.value(QStringLiteral("Wall Time")),
             QStringLiteral("1:00"));
}

// After a newer file, the session carries every couple read; names that are
// no element name stay out rather than spoil the document.
void tst_ConfigStore::sessionElementSkipsUnwritableNames()
{
    QTemporaryDir dir;
    const QString user = dir.filePath(QStringLiteral("user.config"));
    // The higher version makes the program keep couples it does not know, and so they reach the
    // session. A slash in a key and a digit at the start of a block name are both illegal in XML
    // element names.
    QVERIFY(writeText(user,
                      QStringLiteral("Config File\n[version]\nversion = 70\ntype = user\n"
                                     "[remote launch host settings]\nhost0/name = x\n"
                                     "[9 lives]\nk = v\n[future]\nnice key = 1\n")));
    KIVConfig config(dir.filePath(QStringLiteral("system.config")), user);
    WarningLog log;
    KIVConfig::Level level = config.userLevel();
    QVERIFY(config.readFile(level));
    const QString xml = sessionElement(config);
    QDomDocument document;
    // Parsing is the real test: one illegal element name, such as one starting with "9", would
    // make the whole document unreadable.
    QVERIFY2(document.setContent(xml), qPrintable(xml));
    // An unknown key with a usable name is still carried over, its blank turned into a hyphen.
    QVERIFY(xml.contains(QStringLiteral("<nice-key>1</nice-key>")));
    QVERIFY(!xml.contains(QStringLiteral("host0")));
}

QTEST_GUILESS_MAIN(tst_ConfigStore)
#include "tst_configstore.moc"
