// The description of the build and its surroundings made at session start:
// its sections in order, the files read through the in-process portal, and
// the GPU tools' versions from programs on a temporary PATH that print a
// version, sleep or are missing.
#include "debugger/logbook/extendedloginformation.h"

#include "common/config/kivconfig.h"
#include "testing/envsetting.h"
#include "testing/installedportal.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void writeFile(const QString &path, const QByteArray &text, bool executable = false)
{
    // Makes the parent directories first, so callers can name a deep path in an empty temporary
    // directory.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    // Closed before anyone runs it: Linux refuses to execute a file that is still open for
    // writing.
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

// Lists the children in document order. A description is appended where there is one, because
// several entries share the tag "file": "file:queue template" beside a plain "time".
QStringList childNames(const QDomElement &root)
{
    QStringList names;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString description = e.attribute(QStringLiteral("description"));
        names << (description.isEmpty() ? e.tagName() : e.tagName() + ':' + description);
    }
    return names;
}

// Finds a file entry by its description. Without a match it returns a null element, whose
// attributes read as empty, so the caller's comparison fails instead of crashing.
QDomElement fileEntry(const QDomElement &root, const QString &description)
{
    for (QDomElement e = root.firstChildElement(QStringLiteral("file")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("file"))) {
        if (e.attribute(QStringLiteral("description")) == description)
            return e;
    }
    return QDomElement();
}

// The one CDATA section of an element; null when it has none.
QString cdata(const QDomElement &element)
{
    // An empty section and a missing one give strings that compare equal. A test that must tell
    // them apart has to ask isCDATASection itself.
    const QDomNode child = element.firstChild();
    return child.isCDATASection() ? child.toCDATASection().data() : QString();
}

} // namespace

class TestExtendedLogInformation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void sectionsAndFiles();
    void tools_data();
    void tools();

private:
    // Declared first and so destroyed last: the directory outlives the portal and the setting that
    // point into it.
    QTemporaryDir mDir;
    std::unique_ptr<InstalledPortal> mPortal;
    std::unique_ptr<EnvSetting> mToolsPath;
};

void TestExtendedLogInformation::initTestCase()
{
    QVERIFY(mDir.isValid());
    // The two remote-exec files differ in their text, so a mix-up of the shared and the personal
    // one shows in the contents.
    writeFile(mDir.filePath("install/libexec/remote-exec"), "shared exec\n");
    writeFile(mDir.filePath("config/remote-exec"), "personal exec\n");
    mToolsPath = std::make_unique<EnvSetting>("STRIX_TOOLS_PATH",
                                              mDir.filePath("install").toLocal8Bit());
    mPortal = std::make_unique<InstalledPortal>(mDir.filePath("install"), mDir.filePath("config"),
                                                mDir.filePath("home"));
}

void TestExtendedLogInformation::cleanupTestCase()
{
    // Taken down in the reverse order of initTestCase, so the portal does not outlive the tools
    // path it was made under.
    mPortal.reset();
    mToolsPath.reset();
}

void TestExtendedLogInformation::sectionsAndFiles()
{
    // This directory is not created, so no GPU tool is found even on a machine that has them
    // installed.
    EnvSetting path("PATH", mDir.filePath("nothing").toLocal8Bit());
    ExtendedLogInformation info;
    const QDomElement root = info.documentElement();
    QCOMPARE(root.tagName(), QStringLiteral("extended_config_info"));
    const QStringList order {"build_info",
                             "time",
                             "config",
                             "file:queue template",
                             "file:attach node list",
                             "file:shared remote-exec",
                             "file:personal remote-exec",
                             "file:nvidia driver version",
                             "nvcc_version",
                             "amd_driver_version",
                             "hipcc_version"};
    QCOMPARE(childNames(root), order);

    const QDomElement build = root.firstChildElement(QStringLiteral("build_info"));
    QCOMPARE(build.attribute(QStringLiteral("network_protocol_version")), QStringLiteral("1"));
    // These values change from build to build, so only their presence is checked.
    for (const char *name : {"binary_type", "version", "build_id", "review_id", "patchset_id",
                             "build_date"})
        QVERIFY2(build.hasAttribute(QLatin1String(name)), name);
    // The time has to parse back in the same Qt::TextDate format; the value itself cannot be known
    // in advance.
    QVERIFY(QDateTime::fromString(root.firstChildElement(QStringLiteral("time"))
                                      .attribute(QStringLiteral("value")),
                                  Qt::TextDate)
                .isValid());

    // No queue template: its name and description alone.
    const QDomElement queue = fileEntry(root, QStringLiteral("queue template"));
    QCOMPARE(queue.attribute(QStringLiteral("filename")), QString());
    QVERIFY(!queue.hasAttribute(QStringLiteral("readable")));
    QVERIFY(queue.firstChild().isNull());

    // The name as written, the content from the expanded path.
    const QDomElement shared = fileEntry(root, QStringLiteral("shared remote-exec"));
    QCOMPARE(shared.attribute(QStringLiteral("filename")),
             QStringLiteral("$STRIX_TOOLS_PATH/libexec/remote-exec"));
    QCOMPARE(shared.attribute(QStringLiteral("readable")), QStringLiteral("true"));
    QCOMPARE(cdata(shared), QStringLiteral("shared exec\n"));
    const QDomElement personal = fileEntry(root, QStringLiteral("personal remote-exec"));
    QCOMPARE(personal.attribute(QStringLiteral("filename")), mDir.filePath("config/remote-exec"));
    QCOMPARE(cdata(personal), QStringLiteral("personal exec\n"));

    // This path is absolute and lies outside the temporary directory. On a machine with the driver
    // the entry would be readable and filled, so the check runs only where the file is absent.
    if (!QFileInfo::exists(QStringLiteral("/proc/driver/nvidia/version"))) {
        const QDomElement nvidia = fileEntry(root, QStringLiteral("nvidia driver version"));
        QCOMPARE(nvidia.attribute(QStringLiteral("readable")), QStringLiteral("false"));
        QVERIFY(nvidia.firstChild().isNull());
    }
    // Missing tools: empty sections.
    for (const char *tool : {"nvcc_version", "amd_driver_version", "hipcc_version"}) {
        const QDomElement element = root.firstChildElement(QLatin1String(tool));
        // Asked separately from the text, since cdata returns an equal value when there is no
        // section at all.
        QVERIFY2(element.firstChild().isCDATASection(), tool);
        QCOMPARE(cdata(element), QString());
    }

    // A QDomElement is a handle to shared data, so the root fetched earlier shows the new section
    // too. The "<b>" must come through unescaped, as it stands inside CDATA.
    info.addSectionToFront(QStringLiteral("support_info"), QStringLiteral("Command Line: a <b>"));
    QCOMPARE(childNames(root), QStringList {"support_info"} + order);
    QCOMPARE(cdata(root.firstChildElement()), QStringLiteral("Command Line: a <b>"));
    const QString text = info.toString(1);
    QVERIFY2(text.startsWith(QLatin1String("<extended_config_info>\n <support_info><![CDATA["
                                           "Command Line: a <b>]]></support_info>\n <build_info")),
             qPrintable(text));
}

void TestExtendedLogInformation::tools_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("output");
    // The script echoes its first argument, so the expected text also proves that the tool is
    // called with --version.
    QTest::newRow("prints") << QByteArray("#!/bin/sh\necho \"tool $1\"\n") << "tool --version\n";
    // The 5 seconds exceed the time a tool gets, so "late" must not turn up in the section.
    QTest::newRow("sleeps") << QByteArray("#!/bin/sh\nsleep 5\necho late\n") << "";
    QTest::newRow("fails") << QByteArray("#!/bin/sh\nexit 3\n") << "";
}

// Each tool gets at most 2 s; one that takes longer is cut off.
void TestExtendedLogInformation::tools()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, output);
    QTemporaryDir bin;
    writeFile(bin.filePath("nvcc"), script, true);
    // The script's directory comes first, so it wins over an installed nvcc. The system
    // directories stay on the path because the script needs sleep from there.
    EnvSetting path("PATH", bin.path().toLocal8Bit() + ":/bin:/usr/bin");
    QElapsedTimer clock;
    // Started before the object is made, so the time counts whether the tools run in the
    // constructor or in documentElement.
    clock.start();
    ExtendedLogInformation info;
    const QDomElement root = info.documentElement();
    QCOMPARE(cdata(root.firstChildElement(QStringLiteral("nvcc_version"))), output);
    // No hipcc was written, so this holds where /bin and /usr/bin have none either.
    QCOMPARE(cdata(root.firstChildElement(QStringLiteral("hipcc_version"))), QString());
    // Less than the 5 seconds the script sleeps, so waiting for its end would fail here. It leaves
    // 2.5 seconds beyond one tool's limit for everything else.
    QVERIFY(clock.elapsed() < 4500);
}

QTEST_GUILESS_MAIN(TestExtendedLogInformation)
#include "tst_extendedloginformation.moc"
