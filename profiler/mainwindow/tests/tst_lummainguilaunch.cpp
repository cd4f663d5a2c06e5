/*
 * Checks how a launch's environment is prepared: whether numactl starts the job, which wrapper
 * libraries are delayed through an environment variable, and where the install directories end up
 * in the search paths. A test sets values in a config kept in temporary directories, lets a Logic
 * work on them, and reads the result from the config or from the environment that is returned.
 * PATH and LD_LIBRARY_PATH are changed in the test process itself, so init() records them and
 * cleanup() puts them back. The tests on install directories also change the shared ZorvaneGlobals
 * instance.
 */
#include "profiler/mainwindow/lummaingui.h"

#include "common/config/kivconfig.h"
#include "common/mainwindow/mainwindow.h"
#include "common/startup/interactivetoolargparser.h"
#include "common/utils/environment.h"
#include "common/utils/singleton.h"
#include "common/utils/zorvaneglobals.h"
#include "profiler/mainwindow/lumpreloads.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Parses a command line holding just the program name while it is constructed, so it is ready for
// use at once. A Logic is given its address, so the tests declare the parser first and it outlives
// the Logic.
class Parser : public InteractiveToolArgParser
{
public:
    Parser()
        : InteractiveToolArgParser(QStringList {QStringLiteral("strix")}, Platform::Other)
    {
        parseAll();
    }
    // The answer is fixed and does not depend on the arguments parsed above.
    bool isInteractive() const override { return true; }
};

// The launch's hooks, as the shell's start-up sequence calls them.
class Logic : public LUMMainGUI
{
public:
    using LUMMainGUI::LUMMainGUI;
    using LUMMainGUI::setPreloads;
};

// Three tests look the variable up by this name. Two of them also spell it out inside a NAME=value
// text, so the spellings have to change together.
const char *const kDelayed = "STRIX_SAMPLER_DELAYED_PRELOADS";

} // namespace

class TestLUMMainGUILaunch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void numactlStartsTheJob_data();
    void numactlStartsTheJob();
    void plainLaunchDropsEarlierDelayedPreloads();
    void numactlLaunchHandsWrapperOver();
    void delayedPreloadsReachTheEnvironment();
    void withoutDelayedPreloadsInheritedValueStays();
    void cleanEnvironmentMovesInstallDirectories();
    void missingInstallDirectoryAddsNoEmptyEntry();

private:
    // Holds the paths given to mConfig, so it is released after it.
    std::unique_ptr<QTemporaryDir> mDir;
    // It is not handed to a Logic, yet the tests set values here and expect the Logic to act on
    // them. It therefore has to exist before a Logic is used.
    std::unique_ptr<KIVConfig> mConfig;
    QByteArray mPath;
    QByteArray mLibraryPath;
    // qgetenv() gives an empty array for an unset variable and for an empty one alike, so this
    // flag keeps the two apart.
    bool mHadLibraryPath = false;
};

// QtTest runs this before each test function and before each row of a data-driven one, so no row
// sees the config of another.
void TestLUMMainGUILaunch::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    mConfig = std::make_unique<KIVConfig>(mDir->filePath(QStringLiteral("system")),
                                          mDir->filePath(QStringLiteral("user")));
    mPath = qgetenv("PATH");
    mHadLibraryPath = qEnvironmentVariableIsSet("LD_LIBRARY_PATH");
    mLibraryPath = qgetenv("LD_LIBRARY_PATH");
}

void TestLUMMainGUILaunch::cleanup()
{
    qputenv("PATH", mPath);
    // Writing back an empty value would leave the variable defined, so one that was unset before
    // the test is unset again.
    if (mHadLibraryPath)
        qputenv("LD_LIBRARY_PATH", mLibraryPath);
    else
        qunsetenv("LD_LIBRARY_PATH");
    // The window goes while the config still exists, and the directory goes last because the
    // config was built on paths inside it.
    MainWindow::destroyWindow();
    mConfig.reset();
    mDir.reset();
}

// A row counts as a numactl launch when the last path component of the program or of an MPI
// argument is numactl. Both /usr/bin/numactl and plain numactl match.
void TestLUMMainGUILaunch::numactlStartsTheJob_data()
{
    QTest::addColumn<QStringList>("mpiArguments");
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("numactl");

    QTest::newRow("plain") << QStringList {QStringLiteral("-n"), QStringLiteral("4")}
                           << QStringLiteral("/home/u/solver") << false;
    QTest::newRow("launcher runs numactl")
        << QStringList {QStringLiteral("-n"), QStringLiteral("4"), QStringLiteral("/usr/bin/numactl"),
                        QStringLiteral("--cpunodebind=0")}
        << QStringLiteral("/home/u/solver") << true;
    QTest::newRow("bare numactl argument")
        << QStringList {QStringLiteral("numactl")} << QStringLiteral("solver") << true;
    QTest::newRow("program is numactl")
        << QStringList() << QStringLiteral("/usr/bin/numactl") << true;
    // Both values contain the text numactl, but their last components are wrap and solver. A plain
    // substring search would fail this row.
    QTest::newRow("directory named numactl")
        << QStringList {QStringLiteral("/opt/numactl/wrap")}
        << QStringLiteral("/opt/numactl/bin/solver") << false;
    QTest::newRow("numactl inside an argument")
        << QStringList {QStringLiteral("--numactl-options")} << QStringLiteral("solver") << false;
}

void TestLUMMainGUILaunch::numactlStartsTheJob()
{
    QFETCH(QStringList, mpiArguments);
    QFETCH(QString, program);
    QFETCH(bool, numactl);

    // The function is static and gets all it needs as arguments, so no window or Logic is built
    // here.
    QCOMPARE(LUMMainGUI::launchesThroughNumactl(mpiArguments, program), numactl);
}

void TestLUMMainGUILaunch::plainLaunchDropsEarlierDelayedPreloads()
{
    Parser parser;
    Logic logic(*MainWindow::getWindow(), &parser);
    logic.init();
    mConfig->setDelayedPreloads({QStringLiteral("/tmp/old/libwrapper.so")});
    mConfig->mpiArguments = QStringList {QStringLiteral("-n"), QStringLiteral("2")};
    // Only the directory is called numactl. The program is solver and the MPI arguments are -n 2,
    // so this is a plain launch and the list left by an earlier start must go.
    mConfig->application = QStringLiteral("/opt/numactl/bin/solver");

    logic.setPreloads();
    QVERIFY(mConfig->getDelayedPreloads().isEmpty());
    // A null string is asked for, which is stricter than an empty one.
    QVERIFY(logic.generateLaunchEnvironment().get(QLatin1String(kDelayed)).isNull());
}

void TestLUMMainGUILaunch::numactlLaunchHandsWrapperOver()
{
    Parser parser;
    Logic logic(*MainWindow::getWindow(), &parser);
    logic.init();
    mConfig->setDelayedPreloads({QStringLiteral("/tmp/old/libwrapper.so")});
    // This one argument is enough to make it a numactl launch, as in the table's bare argument
    // row.
    mConfig->mpiArguments = QStringList {QStringLiteral("numactl")};
    mConfig->application = QStringLiteral("/home/u/solver");

    logic.setPreloads();
    // This start's wrapper libraries (none were made here) replace the
    // earlier list.
    QCOMPARE(mConfig->getDelayedPreloads(), logic.getLumPreloads()->getMpiWrapperLibs());
}

void TestLUMMainGUILaunch::delayedPreloadsReachTheEnvironment()
{
    Parser parser;
    Logic logic(*MainWindow::getWindow(), &parser);
    logic.init();
    // Two variables, one to a line: the first must give way to the delayed list, the second must
    // pass through unchanged.
    mConfig->setMPIEnvironmentVariables(
            QStringLiteral("STRIX_SAMPLER_DELAYED_PRELOADS=/stale.so\nOTHER=1"));
    mConfig->setDelayedPreloads(
            {QStringLiteral("/shared/libwrap.so"), QStringLiteral("/shared/libwrap-mic.so")});

    const Environment environment = logic.generateLaunchEnvironment();
    // The two libraries are joined by a colon in list order, and nothing of /stale.so remains.
    QCOMPARE(environment.get(QLatin1String(kDelayed)),
             QStringLiteral("/shared/libwrap.so:/shared/libwrap-mic.so"));
    QCOMPARE(environment.get(QStringLiteral("OTHER")), QStringLiteral("1"));
}

void TestLUMMainGUILaunch::withoutDelayedPreloadsInheritedValueStays()
{
    Parser parser;
    Logic logic(*MainWindow::getWindow(), &parser);
    logic.init();
    mConfig->setMPIEnvironmentVariables(QStringLiteral("STRIX_SAMPLER_DELAYED_PRELOADS=/mine.so"));
    // With an empty list the launch has nothing to put into the variable, so the value given with
    // the MPI environment variables is kept and not cleared.
    mConfig->setDelayedPreloads(QStringList());

    QCOMPARE(logic.generateLaunchEnvironment().get(QLatin1String(kDelayed)),
             QStringLiteral("/mine.so"));
}

void TestLUMMainGUILaunch::cleanEnvironmentMovesInstallDirectories()
{
    QDir root(mDir->path());
    QVERIFY(root.mkpath(QStringLiteral("install/libexec")));
    QVERIFY(root.mkpath(QStringLiteral("install/lib")));
    // A second name for libexec, used further down to show that entries are compared by where they
    // lead and not by their spelling.
    QVERIFY(QFile::link(root.filePath(QStringLiteral("install/libexec")),
                        root.filePath(QStringLiteral("libexec-link"))));
    ZorvaneGlobals *globals = Singleton<ZorvaneGlobals>::instance();
    // This copies the whole object, not the pointer, because the next call changes the shared
    // instance in place.
    const ZorvaneGlobals saved = *globals;
    globals->setLocationsFromInstallPath(root.filePath(QStringLiteral("install")));
    // The expected paths are canonical since the temporary directory may itself lie behind a link.
    // canonicalFilePath() is empty for a missing path, so the directories are made first.
    const QString libexec = QFileInfo(globals->libexecPath()).canonicalFilePath();
    const QString lib = QFileInfo(globals->libPath()).canonicalFilePath();

    Parser parser;
    Logic logic(*MainWindow::getWindow(), &parser);

    // The example: the libexec directory moves to the end, the empty entry
    // stays where it was.
    qputenv("PATH", QStringLiteral("/usr/bin::%1:/bin").arg(globals->libexecPath()).toLocal8Bit());
    qunsetenv("LD_LIBRARY_PATH");
    QProcessEnvironment clean = logic.getCleanProcessEnvironment();
    QCOMPARE(clean.value(QStringLiteral("PATH")), QStringLiteral("/usr/bin::/bin:") + libexec);
    // value() also gives an empty string for an absent variable, so its presence is checked
    // separately.
    QVERIFY(clean.contains(QStringLiteral("LD_LIBRARY_PATH")));
    QCOMPARE(clean.value(QStringLiteral("LD_LIBRARY_PATH")), QString());

    // Links and dot forms of the install directories go as well.
    qputenv("PATH", QStringLiteral("%1:/usr/bin:%2/./")
                            .arg(root.filePath(QStringLiteral("libexec-link")), libexec)
                            .toLocal8Bit());
    // The first install entry, libexec/../lib, leads to the lib directory that the second names
    // directly. Both go and /usr/lib is left.
    qputenv("LD_LIBRARY_PATH",
            QStringLiteral("/usr/lib:%1/../lib:%2").arg(libexec, lib).toLocal8Bit());
    clean = logic.getCleanProcessEnvironment();
    // The link and the /./ form both lead to libexec, which is still added just once, at the end.
    // The library path below gets nothing added.
    QCOMPARE(clean.value(QStringLiteral("PATH")), QStringLiteral("/usr/bin:") + libexec);
    QCOMPARE(clean.value(QStringLiteral("LD_LIBRARY_PATH")), QStringLiteral("/usr/lib"));

    *globals = saved;
}

void TestLUMMainGUILaunch::missingInstallDirectoryAddsNoEmptyEntry()
{
    ZorvaneGlobals *globals = Singleton<ZorvaneGlobals>::instance();
    const ZorvaneGlobals saved = *globals;
    // This directory is never created, so there is no canonical path to append.
    globals->setLocationsFromInstallPath(mDir->filePath(QStringLiteral("no-install")));

    Parser parser;
    Logic logic(*MainWindow::getWindow(), &parser);
    // Of the four entries, the empty one and the missing directory are dropped, which leaves
    // /usr/bin:/bin without a trailing colon.
    qputenv("PATH", QByteArray("/usr/bin::/no/such/dir:/bin"));
    qputenv("LD_LIBRARY_PATH", QByteArray("/no/such/lib"));
    const QProcessEnvironment clean = logic.getCleanProcessEnvironment();
    // Entries that do not exist share the missing directory's empty
    // canonical path; an empty entry would search the working directory.
    QCOMPARE(clean.value(QStringLiteral("PATH")), QStringLiteral("/usr/bin:/bin"));
    QCOMPARE(clean.value(QStringLiteral("LD_LIBRARY_PATH")), QString());

    *globals = saved;
}

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TestLUMMainGUILaunch)
#include "tst_lummainguilaunch.moc"
