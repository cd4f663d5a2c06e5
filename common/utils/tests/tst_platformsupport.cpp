/*
 * Exercises free helper functions for the platform: environment switches, script first lines, file
 * descriptors, file times, lookup of an installation by architecture and cleaning of library
 * search paths. Table-driven tests take their rows from the _data slot of the same name. Scripts
 * and backends are written to temporary directories, and the tests that depend on an installation
 * create a ZorvaneGlobalsFixture first, whose install path the helpers then work with. Environment
 * variables are shared by the whole process, so the test that sets them also unsets them.
 */
#include "common/utils/extendedprocinfo.h"
#include "common/utils/filename.h"
#include "common/utils/linuxsearchpath.h"
#include "common/utils/platformsupport.h"
#include "common/utils/platformsupport_p.h"

#include "testing/zorvaneglobalsfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

bool writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    // The QFile destructor closes and flushes the file on return, so callers can read it back at
    // once. A missing directory or a short write gives false.
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

void setVariable(const char *name, const char *value)
{
    // Null removes the variable, whereas "" sets it to an empty value; the proxy rows depend on
    // that difference.
    if (value)
        qputenv(name, value);
    else
        qunsetenv(name);
}

} // namespace

class TestPlatformSupport : public QObject
{
    Q_OBJECT

private slots:
    void crayCudaProxy_data()
    {
        // In the first two columns a null array means unset. The last column names the variable
        // that forbids the start and is empty when the start is allowed.
        QTest::addColumn<QByteArray>("mps");
        QTest::addColumn<QByteArray>("proxy");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<QByteArray>("variable");

        QTest::newRow("neither set") << QByteArray() << QByteArray() << true << QByteArray();
        // CRAY_CUDA_MPS is looked at first and, being set to 0, settles the matter; the 1 in
        // CRAY_CUDA_PROXY is not considered.
        QTest::newRow("first set decides") << QByteArray("0") << QByteArray("1") << true
                                           << QByteArray();
        QTest::newRow("MPS on") << QByteArray("1") << QByteArray() << false
                                << QByteArray("CRAY_CUDA_MPS");
        QTest::newRow("proxy on") << QByteArray() << QByteArray("on") << false
                                  << QByteArray("CRAY_CUDA_PROXY");
        // The comparison is case-sensitive, so only the lower-case word forbids the start.
        QTest::newRow("ON is not on") << QByteArray() << QByteArray("ON") << true << QByteArray();
        // QByteArray("") is empty but not null, so the variable really is set, and even an empty
        // value keeps the second one from being consulted.
        QTest::newRow("set but empty decides") << QByteArray("") << QByteArray("1") << true
                                               << QByteArray();
    }

    void crayCudaProxy()
    {
        QFETCH(QByteArray, mps);
        QFETCH(QByteArray, proxy);
        setVariable("CRAY_CUDA_MPS", mps.isNull() ? nullptr : mps.constData());
        setVariable("CRAY_CUDA_PROXY", proxy.isNull() ? nullptr : proxy.constData());
        // Starts as null so that a row that allows the start compares equal to the empty name in
        // the table.
        const char *variable = nullptr;
        QTEST(crayCudaProxyAllowsStart(&variable), "allowed");
        QTEST(QByteArray(variable), "variable");
        crayCudaProxyAllowsStart(nullptr); // the out-parameter may be null
        // Off a Cray the check passes whatever the variables say, including in the rows that
        // forbid the start.
        if (!sc_isCray())
            QVERIFY(checkForCrayCudaProxy(&variable));
        qunsetenv("CRAY_CUDA_MPS");
        qunsetenv("CRAY_CUDA_PROXY");
    }

    void scripts_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("isScript");
        QTest::addColumn<QStringList>("interpreter");

        // Every word after the interpreter becomes its own argument, so "-S python3" gives two
        // entries.
        QTest::newRow("interpreter and two options")
            << QByteArray("#!/usr/bin/env -S python3\nprint(1)\n") << true
            << QStringList{"/usr/bin/env", "-S", "python3"};
        // Blanks after the mark are skipped, and quotes hold an argument together without becoming
        // part of it.
        QTest::newRow("quoted argument") << QByteArray("#! /bin/sh \"-x y\"\n") << true
                                         << QStringList{"/bin/sh", "-x y"};
        QTest::newRow("no line feed") << QByteArray("#!/bin/sh") << true << QStringList{"/bin/sh"};
        // The two mark characters must stand side by side at the very start of the file.
        QTest::newRow("hash and blank") << QByteArray("# !/bin/sh\n") << false << QStringList();
        // The literal is split because E is a hexadecimal digit and would otherwise be read as
        // part of the \x escape.
        QTest::newRow("binary") << QByteArray("\x7f" "ELF") << false << QStringList();
        QTest::newRow("empty") << QByteArray() << false << QStringList();
    }

    void scripts()
    {
        QFETCH(QByteArray, contents);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("script"));
        QVERIFY(writeFile(path, contents));
        QTEST(sc_isScript(path), "isScript");
        QTEST(sc_getScriptBinaryPathAndArguments(path), "interpreter");
    }

    // The interpreter's name keeps its bytes, so that an interpreter in a
    // directory with a decomposed name is found.
    void interpreterInDecomposedDirectory()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // An e followed by a combining acute accent. Composing the pair into one character would
        // change the bytes and name a directory that does not exist.
        const QString name = QStringLiteral("cafe\u0301");
        QVERIFY(QDir(dir.path()).mkdir(name));
        const QString interpreter = dir.filePath(name) + QStringLiteral("/sh");
        QVERIFY(writeFile(interpreter, "#!/bin/sh\n"));
        const QString path = dir.filePath(QStringLiteral("script"));
        QVERIFY(writeFile(path, "#!" + QFile::encodeName(interpreter) + " -e\n"));
        const QStringList found = sc_getScriptBinaryPathAndArguments(path);
        QCOMPARE(found, (QStringList{interpreter, QStringLiteral("-e")}));
        QVERIFY(QFileInfo::exists(found.first()));
    }

    void missingScript()
    {
        QVERIFY(!sc_isScript(QStringLiteral("/nonexistent/script")));
        // A file that cannot be read counts as no script and yields an empty list.
        QVERIFY(sc_getScriptBinaryPathAndArguments(QStringLiteral("/nonexistent/script")).isEmpty());
    }

    void longFirstLineIsCut()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("script"));
        QVERIFY(writeFile(path, "#!/bin/" + QByteArray(2000, 'x') + "\n"));
        const QStringList interpreter = sc_getScriptBinaryPathAndArguments(path);
        QCOMPARE(interpreter.size(), 1);
        // Only the first 1023 bytes are taken from a line of over 2000. Without the two mark
        // characters 1021 remain: "/bin/" and 1016 of the x characters.
        QCOMPARE(interpreter.first().size(), 1023 - 2);
    }

    void fileDescriptors()
    {
        int fds[2];
        QCOMPARE(::pipe(fds), 0);
        QVERIFY(sc_isFileDescriptorOpen(fds[0], QIODevice::ReadOnly));
        QVERIFY(sc_isFileDescriptorOpen(fds[1], QIODevice::WriteOnly));
        ::close(fds[0]);
        ::close(fds[1]);
        // Nothing is opened after the close, so the old numbers cannot have been given to another
        // file.
        QVERIFY(!sc_isFileDescriptorOpen(fds[0], QIODevice::ReadOnly));
        QVERIFY(!sc_isFileDescriptorOpen(fds[1], QIODevice::WriteOnly));
        QVERIFY(!sc_isFileDescriptorOpen(-1, QIODevice::ReadOnly));
    }

    void modifiedTime()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("file"));
        QVERIFY(writeFile(path, "x"));
        // The 123 ms at the end make the comparison fail if the time is cut to whole seconds.
        const QDateTime when = QDateTime::fromMSecsSinceEpoch(1600000000123LL);
        QVERIFY(sc_setModifiedTime(path, when));
        QCOMPARE(QFileInfo(path).lastModified(), when);
        QVERIFY(!sc_setModifiedTime(dir.filePath(QStringLiteral("missing")), when));
    }

    void findArch()
    {
        // Stands for the running installation. A second directory plays an installation for
        // another architecture, which the first reaches through a link in its libexec.
        ZorvaneGlobalsFixture install;
        QVERIFY(install.isValid());
        QTemporaryDir otherDir;
        const QString other = otherDir.path();
        QVERIFY(QDir(other).mkpath(QStringLiteral("libexec")));
        const QString otherBackend = other + QStringLiteral("/libexec/")
            + QLatin1String(FileName::strixBackend);
        QVERIFY(writeFile(otherBackend, "backend"));
        const QString libexec = install.installPath() + QStringLiteral("/libexec/");
        // The backend's name plus the architecture is what sc_findArch looks up. It follows the
        // link to the real backend and answers with the directory above that backend's libexec.
        const QString link = libexec + QLatin1String(FileName::strixBackend)
            + QStringLiteral(".aarch64");
        QVERIFY(QFile::link(otherBackend, link));
        // A plain file in place of a link, so the lookup ends in this same installation.
        QVERIFY(writeFile(libexec + QLatin1String(FileName::strixBackend)
                              + QStringLiteral(".x86_64"),
                          "backend"));

        // The temporary directory may itself lie behind a symbolic link, so the expected root is
        // resolved as well.
        const QString otherRoot = QFileInfo(other).canonicalFilePath();
        QCOMPARE(sc_findArch(QStringLiteral("aarch64"), QString()), otherRoot);
        // A relative file is appended to the root that was found, while an absolute one comes back
        // unchanged.
        QCOMPARE(sc_findArch(QStringLiteral("aarch64"), QStringLiteral("lib/x.so")),
                 otherRoot + QStringLiteral("/lib/x.so"));
        QCOMPARE(sc_findArch(QStringLiteral("aarch64"), QStringLiteral("/abs/file")),
                 QStringLiteral("/abs/file"));
        QCOMPARE(sc_findArch(QStringLiteral("x86_64"), QString()),
                 QFileInfo(install.installPath()).canonicalFilePath());
        // There is no backend with this suffix, which gives a null string.
        QVERIFY(sc_findArch(QStringLiteral("ppc64le"), QString()).isNull());
    }

    void removeZorvaneLibs()
    {
        ZorvaneGlobalsFixture install;
        const QString metrics = install.installPath() + QStringLiteral("/lum/metrics");
        // The directory occurs twice: both copies must go, and the others must keep their order.
        LinuxSearchPath path(QStringList{"/usr/lib", metrics, "/opt/lib", metrics});
        path.removeZorvaneLibs();
        QCOMPARE(QStringList(path), (QStringList{"/usr/lib", "/opt/lib"}));

        // An entry under /var/alps/spool switches the removal off, so the metrics directory stays
        // and the size is still 2.
        LinuxSearchPath alps(QStringList{metrics, "/var/alps/spool/x"});
        alps.removeZorvaneLibs();
        QCOMPARE(alps.size(), 2);
    }

    // These hooks must leave things as they are: the process is not started, and the
    // extendedProcInfo call merely has to return.
    void inertHooks()
    {
        QProcess process;
        removeZorvaneLibsFromLinuxEnvironment(process);
        QCOMPARE(process.state(), QProcess::NotRunning);
        ExtendedProcInfo::extendedProcInfo(QStringLiteral("gdb"), QStringLiteral("report"),
                                           QStringLiteral("strix"));
        QCOMPARE(sc_optionsName(), QStringLiteral("Preferences"));
    }
};

QTEST_GUILESS_MAIN(TestPlatformSupport)
#include "tst_platformsupport.moc"
