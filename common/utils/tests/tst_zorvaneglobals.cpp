/*
 * Checks which directories ZorvaneGlobals derives from an install path, a flat path or the
 * program's own location, and which missing ones it warns about. A message handler collects the
 * warnings in g_warnings; init empties the list before each test function and data row, and tests
 * whose preparation may warn clear it again before the part they check. Most tests use an object
 * of their own. The last two use the shared instance, and the fixture test checks that its earlier
 * state comes back.
 */
#include "common/utils/singleton.h"
#include "common/utils/suiteenv.h"
#include "common/utils/zorvaneglobals.h"
#include "testing/zorvaneglobalsfixture.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QStringList g_warnings;
QtMessageHandler g_previousHandler = nullptr;

// Keeps the text of warnings only, but passes every message on to the handler installed before, so
// that normal test output goes on.
void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg)
        g_warnings.append(text);
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}

// The tests compare whole texts, so this has to match the warning character for character, line
// break included.
QString missingWarning(const QString &path)
{
    return "Unable to find directory '" + path
        + "'.\nYour Tavrel product installation may be incomplete or corrupted.";
}

} // namespace

class TestZorvaneGlobals : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void temporaryDirectory_data();
    void temporaryDirectory();
    void layout_data();
    void layout();
    void missingDirectoriesWarn();
    void flatPath();
    void initPathsUsesProgramLocation();
    void oneInstance();
    void fixtureFillsAndRestores();
};

void TestZorvaneGlobals::initTestCase()
{
    // Runs once, before the first test; the handler it replaces is kept for recordMessage to call.
    g_previousHandler = qInstallMessageHandler(recordMessage);
}

void TestZorvaneGlobals::init()
{
    g_warnings.clear();
}

void TestZorvaneGlobals::cleanup()
{
    // The setting can come under any of the four prefixes, and the rows use more than one.
    for (const char *name :
         {"KIV_BG_TMPDIR", "LUM_BG_TMPDIR", "ZORVANE_BG_TMPDIR", "STRIX_BG_TMPDIR"})
        qunsetenv(name);
    discardEnvCache();
}

void TestZorvaneGlobals::temporaryDirectory_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("unset") << QByteArray() << QByteArray() << "/tmp";
    QTest::newRow("set") << QByteArray("LUM_BG_TMPDIR") << QByteArray("/scratch/me")
                         << "/scratch/me";
    // Set but empty is not the same as unset: the result is an empty path, not "/tmp".
    QTest::newRow("empty") << QByteArray("STRIX_BG_TMPDIR") << QByteArray("") << "";
}

void TestZorvaneGlobals::temporaryDirectory()
{
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);
    QFETCH(QString, expected);

    // An empty name marks the row that leaves the environment alone.
    if (!variable.isEmpty())
        qputenv(variable.constData(), value);
    // The cached settings are dropped before the object is built, so that it is tested against
    // this row's environment.
    discardEnvCache();
    const ZorvaneGlobals globals;
    QCOMPARE(globals.bluegeneTmpDir(), expected);
    // Building the object fills in no locations; these stay null until a path is set.
    QVERIFY(globals.installPath().isNull());
    QVERIFY(globals.localConfigDir().isNull());
    QVERIFY(globals.metricsPath().isNull());
    QVERIFY(!globals.isDebugMode());
}

void TestZorvaneGlobals::layout_data()
{
    QTest::addColumn<QString>("install");
    QTest::addColumn<QStringList>("paths"); // bin, lib, libexec, resources, icons, metrics

    // In a bundle, programs and libexec share the MacOS directory. The paths are relative to the
    // temporary directory, which the test puts in front.
    QTest::newRow("bundle") << "X.app/Contents"
                            << QStringList {"X.app/Contents/MacOS",
                                            "X.app/Contents/Frameworks",
                                            "X.app/Contents/MacOS",
                                            "X.app/Contents/Resources",
                                            "X.app/Contents/Resources/icons",
                                            "X.app/Contents/Resources/lum/metrics"};
    // Only "Contents" with a capital C makes a bundle, so this install path gets the flat layout.
    QTest::newRow("lower-case contents is flat")
        << "X.app/contents"
        << QStringList {"X.app/contents/bin", "X.app/contents/lib",   "X.app/contents/libexec",
                        "X.app/contents",     "X.app/contents/icons", "X.app/contents/lum/metrics"};
    QTest::newRow("flat") << "strix-26.1"
                          << QStringList {"strix-26.1/bin",     "strix-26.1/lib",
                                          "strix-26.1/libexec", "strix-26.1",
                                          "strix-26.1/icons",   "strix-26.1/lum/metrics"};
}

void TestZorvaneGlobals::layout()
{
    QFETCH(QString, install);
    QFETCH(QStringList, paths);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path() + '/';
    // Creates only the first three paths: bin, lib and libexec. The others are left out on
    // purpose, so that the empty warning list below proves something; mkpath also creates the
    // parents, among them the install directory.
    for (int i = 0; i < 3; ++i)
        QVERIFY(QDir().mkpath(root + paths.at(i)));

    ZorvaneGlobals globals;
    globals.setLocationsFromInstallPath(root + install);
    QCOMPARE(globals.installPath(), root + install);
    const QStringList actual {globals.binPath(),       globals.libPath(),   globals.libexecPath(),
                              globals.resourcesPath(), globals.iconsPath(), globals.metricsPath()};
    for (int i = 0; i < paths.size(); ++i)
        QCOMPARE(actual.at(i), root + paths.at(i));
    // Resources, icons and metrics are not checked.
    QCOMPARE(g_warnings, QStringList());
}

void TestZorvaneGlobals::missingDirectoriesWarn()
{
    QTemporaryDir dir;
    const QString install = dir.filePath("install");
    // Creating lib creates the install directory too, which leaves just bin and libexec to warn
    // about, in that order.
    QVERIFY(QDir().mkpath(install + "/lib"));

    ZorvaneGlobals globals;
    globals.setLocationsFromInstallPath(install);
    QCOMPARE(
        g_warnings,
        (QStringList {missingWarning(install + "/bin"), missingWarning(install + "/libexec")}));
    // A missing directory only causes a warning; the path is set all the same.
    QCOMPARE(globals.binPath(), install + "/bin");
}

void TestZorvaneGlobals::flatPath()
{
    ZorvaneGlobals globals;
    globals.setLocationsFromInstallPath("/nonexistent/strix");
    // Here the install directory itself does not exist, and one more warning is expected than bin,
    // lib and libexec account for.
    QCOMPARE(g_warnings.size(), 4);
    // From here on the list shows only what the flat call does.
    g_warnings.clear();

    globals.setLocationsAsFlatPath("/opt/one");
    for (const QString &path :
         {globals.installPath(), globals.binPath(), globals.libPath(), globals.libexecPath(),
          globals.resourcesPath(), globals.iconsPath()})
        QCOMPARE(path, QString("/opt/one"));
    // The flat call leaves the metrics path alone, so it still has the value from the call before.
    QCOMPARE(globals.metricsPath(), QString("/nonexistent/strix/lum/metrics"));
    QCOMPARE(g_warnings, QStringList());
}

void TestZorvaneGlobals::initPathsUsesProgramLocation()
{
    ZorvaneGlobals globals;
    globals.initPaths();
    // cleanPath resolves ".." in the text alone: "/a/tests/.." becomes "/a".
    const QString parent = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/..");
    QCOMPARE(globals.installPath(), parent);
    // Derived from the parent, so it ends in "/bin" whatever the directory of the test program is
    // called.
    QCOMPARE(globals.binPath(), parent + "/bin");
    QCOMPARE(globals.localConfigDir(), QString(".zorvane"));
}

void TestZorvaneGlobals::oneInstance()
{
    ZorvaneGlobals *first = Singleton<ZorvaneGlobals>::instance();
    QVERIFY(first);
    QCOMPARE(Singleton<ZorvaneGlobals>::instance(), first);
}

void TestZorvaneGlobals::fixtureFillsAndRestores()
{
    ZorvaneGlobals *globals = Singleton<ZorvaneGlobals>::instance();
    // Known values to look for once the fixture is gone. Setting them may warn, hence the clearing
    // before the block.
    globals->setLocationsAsFlatPath("/before");
    globals->setLocalConfigDir("before-config");
    g_warnings.clear();
    {
        // The inner block ends the fixture's life before the last two checks, since its destructor
        // is what restores the values.
        ZorvaneGlobalsFixture fixture;
        QVERIFY(fixture.isValid());
        // The fixture changes the shared instance, not a copy, so code that asks the singleton
        // sees its paths.
        QCOMPARE(fixture.globals(), globals);
        QCOMPARE(globals->installPath(), fixture.installPath());
        QCOMPARE(globals->binPath(), fixture.installPath() + "/bin");
        QVERIFY(QFileInfo(globals->metricsPath()).isDir());
        QVERIFY(QFileInfo(globals->iconsPath()).isDir());
        QCOMPARE(globals->localConfigDir(), fixture.localConfigDir());
        QVERIFY(QDir(globals->localConfigDir()).isEmpty());
        QCOMPARE(g_warnings, QStringList());
    }
    QCOMPARE(globals->installPath(), QString("/before"));
    QCOMPARE(globals->localConfigDir(), QString("before-config"));
}

QTEST_GUILESS_MAIN(TestZorvaneGlobals)
#include "tst_zorvaneglobals.moc"
