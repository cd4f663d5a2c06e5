/*
 * Checks the version texts: the constants of the build, the overrides from the environment, the
 * short form with a protocol number, and the parsing of that form. The override tests write real
 * environment variables and then drop the cached settings; cleanup undoes both after each test
 * function and data row, so that no override reaches the next one.
 */
#include "common/utils/suiteenv.h"
#include "common/utils/syscalls.h"
#include "common/utils/version.h"

#include "strix_buildinfo.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

void clearSetting(const char *name)
{
    // The rows set the same setting under different prefixes, so all four have to go.
    for (const char *prefix : {"KIV_", "LUM_", "ZORVANE_", "STRIX_"})
        qunsetenv(QByteArray(prefix).append(name).constData());
}

} // namespace

class TestVersion : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void buildConstants();
    void version_data();
    void version();
    void compatibility_data();
    void compatibility();
    void parseCompatibility_data();
    void parseCompatibility();
};

void TestVersion::cleanup()
{
    clearSetting("VERSION");
    clearSetting("RELEASE_VERSION");
    // Comes after the variables are removed, so that the next lookup finds them gone.
    discardEnvCache();
}

void TestVersion::buildConstants()
{
    QCOMPARE(QString(Version::STRIX_VERSION), QString("26.1"));
    QVERIFY(QRegularExpression("^[0-9a-f]{40}$").match(Version::VCS_COMMIT_ID).hasMatch());
    // __DATE__ pads a day below 10 with a space, which is why the first character of the day may
    // be one.
    QVERIFY(QRegularExpression("^[A-Z][a-z]{2} [ 1-3][0-9] [0-9]{4}$")
                .match(Version::COMPILATION_DATE)
                .hasMatch());
    QVERIFY(QString(Version::COMPILATION_DATETIME).startsWith(Version::COMPILATION_DATE));
    QVERIFY(QRegularExpression(" [0-9]{2}:[0-9]{2}:[0-9]{2}$")
                .match(Version::COMPILATION_DATETIME)
                .hasMatch());
    QCOMPARE(Version::buildhostArchOsVersion(),
             QString("%1/%2/%3")
                 .arg(STRIX_BUILD_HOST_ARCH, STRIX_BUILD_HOST_OS_DISTRIBUTION_NAME,
                      STRIX_BUILD_HOST_OS_DISTRIBUTION_VERSION));
    // The text names the build platform only; the host's name must not get into it.
    QVERIFY(!Version::buildhostArchOsVersion().contains(Version::BUILDHOST_HOSTNAME));
    // Expects that no VERSION override is set. The protocol comes from the build macro, so a new
    // protocol number needs no change here, while a new version does.
    QCOMPARE(sc_versionForCompatibility(STRIX_BUILD_COMPATIBILITY_PROTOCOL),
             QString("26.1$%1").arg(STRIX_BUILD_COMPATIBILITY_PROTOCOL));
}

void TestVersion::version_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("release");

    QTest::newRow("built") << QStringList() << "26.1"
                           << "26.1";
    // An override of the version alone carries over to the release version.
    QTest::newRow("overridden") << QStringList {"LUM_VERSION=27.0-preview2"} << "27.0-preview2"
                                << "27.0-preview2";
    // A variable that is set but empty still overrides: the result is an empty text, not the built
    // version.
    QTest::newRow("empty override") << QStringList {"KIV_VERSION="} << ""
                                    << "";
    QTest::newRow("release apart") << QStringList {"STRIX_RELEASE_VERSION=26.1.3"} << "26.1"
                                   << "26.1.3";
    QTest::newRow("empty release") << QStringList {"ZORVANE_RELEASE_VERSION="} << "26.1"
                                   << "";
}

void TestVersion::version()
{
    QFETCH(QStringList, environment);
    QFETCH(QString, version);
    QFETCH(QString, release);

    // Splits at the first '=' only, so a value may itself contain one. "KIV_VERSION=" sets the
    // variable to an empty value.
    for (const QString &entry : environment)
        qputenv(entry.section('=', 0, 0).toLatin1().constData(), entry.section('=', 1).toLatin1());
    discardEnvCache();
    QCOMPARE(sc_version(), version);
    // QCOMPARE takes a null and an empty QString as equal, so this needs a check of its own.
    QVERIFY(!sc_version().isNull());
    QCOMPARE(sc_releaseVersion(), release);
}

void TestVersion::compatibility_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("protocol");
    QTest::addColumn<QString>("expected");

    QTest::newRow("major.minor") << "26.1" << 3 << "26.1$3";
    QTest::newRow("build date dropped") << "26.1.20260105" << 3 << "26.1$3";
    QTest::newRow("patch level dropped") << "26.1.2" << 7 << "26.1$7";
    // Only a patch level above 0 is dropped, so "26.1.0" and "26.1" give different texts.
    QTest::newRow("patch level 0 kept") << "26.1.0" << 7 << "26.1.0$7";
    QTest::newRow("preview") << "26.1-preview3" << 7 << "26.1preview3$7";
    // Every step at once: 12 is captured, the text from the dash on is cut, the date goes, then
    // the patch level 2, and the preview is put back on "26.1".
    QTest::newRow("preview after date") << "26.1.2.20260105-preview12" << 1 << "26.1preview12$1";
    QTest::newRow("suffix cut") << "26.1-rc1" << 2 << "26.1$2";
    QTest::newRow("empty") << "" << 3 << "$3";
    // A text that starts with neither a digit nor nothing comes back as it is, without "$" and
    // protocol.
    QTest::newRow("unknown") << "<unknown>" << 3 << "<unknown>";
    QTest::newRow("letter first") << "v26.1" << 3 << "v26.1";
    QTest::newRow("four parts") << "26.1.2.3" << 3 << "26.1.2.3$3";
    // Splits into "26", "", "1" and "2". The empty part counts, so these are four parts and the
    // last is not taken as a patch level.
    QTest::newRow("empty parts kept") << "26..1.2" << 3 << "26..1.2$3";
    QTest::newRow("third not a number") << "26.1.x" << 3 << "26.1.x$3";
}

void TestVersion::compatibility()
{
    QFETCH(QString, version);
    QFETCH(int, protocol);
    QFETCH(QString, expected);
    QCOMPARE(sc_versionForCompatibility_private(version, protocol), expected);
}

void TestVersion::parseCompatibility_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("protocol");

    QTest::newRow("both") << "26.1$3"
                          << "26.1" << 3;
    QTest::newRow("no protocol") << "26.1"
                                 << "26.1" << 0;
    // The version may contain "$" itself; the last one separates the protocol.
    QTest::newRow("last dollar") << "a$b$4"
                                 << "a$b" << 4;
    // An unreadable protocol becomes 0, but the version is still cut at the "$".
    QTest::newRow("not a number") << "26.1$x"
                                  << "26.1" << 0;
    QTest::newRow("preview") << "26.1preview3$7"
                             << "26.1preview3" << 7;
}

void TestVersion::parseCompatibility()
{
    QFETCH(QString, text);
    QFETCH(QString, version);
    QFETCH(int, protocol);
    const QPair<QString, int> parsed = sc_parseVersionForCompatibility(text);
    QCOMPARE(parsed.first, version);
    QCOMPARE(parsed.second, protocol);
}

QTEST_GUILESS_MAIN(TestVersion)
#include "tst_version.moc"
