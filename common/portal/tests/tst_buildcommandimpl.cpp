#include "common/portal/buildcommandimpl.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>

class TestBuildCommandImpl : public QObject
{
    Q_OBJECT

private slots:
    void successReportsStartedOutputFinished()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        BuildCommandImpl build;
        QSignalSpy started(&build, &BuildCommandImpl::started);
        QSignalSpy finished(&build, &BuildCommandImpl::finished);
        QSignalSpy failed(&build, &BuildCommandImpl::failed);
        QSignalSpy out(&build, &BuildCommandImpl::buildStdout);
        QSignalSpy err(&build, &BuildCommandImpl::buildStderr);
        build.executeBuild(dir.path(), QStringLiteral("pwd; echo oops 1>&2"));
        QVERIFY(finished.wait(10000));
        QCOMPARE(started.count(), 1);
        QCOMPARE(failed.count(), 0);
        QString stdoutText;
        for (const QList<QVariant> &a : qAsConst(out))
            stdoutText += a.first().toString();
        QString stderrText;
        for (const QList<QVariant> &a : qAsConst(err))
            stderrText += a.first().toString();
        QCOMPARE(QDir(stdoutText.trimmed()).canonicalPath(), QDir(dir.path()).canonicalPath());
        QCOMPARE(stderrText, QStringLiteral("oops\n"));
    }

    // Output arrives while the build runs, not only at its end.
    void outputIsStreamed()
    {
        BuildCommandImpl build;
        QSignalSpy finished(&build, &BuildCommandImpl::finished);
        QSignalSpy out(&build, &BuildCommandImpl::buildStdout);
        build.executeBuild(QString(), QStringLiteral("echo first; sleep 3; echo second"));
        QVERIFY(out.wait(10000));
        QCOMPARE(out.first().first().toString(), QStringLiteral("first\n"));
        QCOMPARE(finished.count(), 0);
        QVERIFY(finished.wait(10000));
        QCOMPARE(out.last().first().toString(), QStringLiteral("second\n"));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("message");
        QTest::newRow("exit 2") << "exit 2" << "Build failed with exit code: 2";
        QTest::newRow("missing program") << "/no/such/make" << "Build failed with exit code: 127";
        // A crash leaves no exit code; it is a failure all the same.
        QTest::newRow("killed by a signal") << "kill -KILL $$" << "Build was ended by a signal";
    }

    void failures()
    {
        QFETCH(QString, command);
        QFETCH(QString, message);
        BuildCommandImpl build;
        QSignalSpy finished(&build, &BuildCommandImpl::finished);
        QSignalSpy failed(&build, &BuildCommandImpl::failed);
        build.executeBuild(QString(), command);
        QVERIFY(failed.wait(10000));
        QCOMPARE(failed.first().first().toString(), message);
        QTest::qWait(100);
        QCOMPARE(finished.count(), 0);
    }

    void missingWorkingDirectoryFailsToStart()
    {
        BuildCommandImpl build;
        QSignalSpy failed(&build, &BuildCommandImpl::failed);
        build.executeBuild(QStringLiteral("/no/such/dir"), QStringLiteral("true"));
        QVERIFY(failed.count() >= 1 || failed.wait(10000));
        QVERIFY(failed.first().first().toString().startsWith(QLatin1String("Start failed: ")));
    }

    // Aborting ends the programs the build started, not only the shell.
    void abortEndsTheWholeBuild()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString pidFile = dir.filePath(QStringLiteral("child.pid"));
        BuildCommandImpl build;
        QSignalSpy aborted(&build, &BuildCommandImpl::aborted);
        QSignalSpy finished(&build, &BuildCommandImpl::finished);
        QSignalSpy failed(&build, &BuildCommandImpl::failed);
        build.executeBuild(dir.path(),
                           QStringLiteral("sleep 60 & echo $! > child.pid; wait"));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(pidFile).size() > 0, 10000);
        QFile f(pidFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const int child = f.readAll().trimmed().toInt();
        QVERIFY(child > 0);
        QCOMPARE(::kill(child, 0), 0);

        build.abortBuild();
        QCOMPARE(aborted.count(), 1);
        QCOMPARE(finished.count(), 0);
        QCOMPARE(failed.count(), 0);
        // The grandchild is gone (it may linger briefly as a zombie of init).
        QTRY_VERIFY_WITH_TIMEOUT(::kill(child, 0) != 0 || isZombie(child), 10000);
    }

    void abortWhileIdle()
    {
        BuildCommandImpl build;
        QSignalSpy aborted(&build, &BuildCommandImpl::aborted);
        build.abortBuild();
        QCOMPARE(aborted.count(), 1);
    }

    void libraryPath_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("libPath");
        QTest::addColumn<QString>("expected");
        QTest::newRow("unset") << QString() << "/opt/strix/lib" << "";
        QTest::newRow("suite dirs removed")
            << "/opt/strix/lib:/opt/strix/lib/sub:/other" << "/opt/strix/lib" << "/other";
        QTest::newRow("middle and last")
            << "/a:/opt/strix/lib:/b:/opt/strix/lib/x" << "/opt/strix/lib" << "/a:/b";
        QTest::newRow("empty entries dropped") << ":/a::/b:" << "/opt/strix/lib" << "/a:/b";
        QTest::newRow("only the suite dir") << "/opt/strix/lib" << "/opt/strix/lib" << "";
        QTest::newRow("no suite dir known") << "/a:/b" << "" << "/a:/b";
        QTest::newRow("dots are literal") << "/opt/s.x/lib:/opt/sax/lib" << "/opt/s.x/lib"
                                          << "/opt/sax/lib";
        // Whole entries only: a name that merely begins like the suite's
        // directory is another directory.
        QTest::newRow("longer name kept")
            << "/opt/strix/library:/opt/strix/lib" << "/opt/strix/lib" << "/opt/strix/library";
        QTest::newRow("name with a dash kept")
            << "/opt/strix/lib-old:/a" << "/opt/strix/lib" << "/opt/strix/lib-old:/a";
        QTest::newRow("suite dir inside another kept")
            << "/home/u/opt/strix/lib:/a" << "/opt/strix/lib" << "/home/u/opt/strix/lib:/a";
        QTest::newRow("any name below removed")
            << "/opt/strix/lib/a.b-c:/opt/strix/lib/:/a" << "/opt/strix/lib" << "/a";
        QTest::newRow("suite dir given with a slash")
            << "/opt/strix/lib:/opt/strix/library:/opt/strix/lib/x" << "/opt/strix/lib/"
            << "/opt/strix/library";
    }

    void libraryPath()
    {
        QFETCH(QString, value);
        QFETCH(QString, libPath);
        QFETCH(QString, expected);
        QCOMPARE(BuildCommandImpl::cleanLibraryPath(value, libPath), expected);
    }

    void libraryPathIsAlwaysSet()
    {
        const QByteArray saved = qgetenv("LD_LIBRARY_PATH");
        const bool wasSet = qEnvironmentVariableIsSet("LD_LIBRARY_PATH");
        qunsetenv("LD_LIBRARY_PATH");
        BuildCommandImpl build;
        if (wasSet)
            qputenv("LD_LIBRARY_PATH", saved);
        QSignalSpy finished(&build, &BuildCommandImpl::finished);
        QSignalSpy out(&build, &BuildCommandImpl::buildStdout);
        build.executeBuild(QString(),
                           QStringLiteral("if [ \"${LD_LIBRARY_PATH+set}\" = set ]; then echo "
                                          "\"set:$LD_LIBRARY_PATH:\"; fi"));
        QVERIFY(finished.wait(10000));
        QCOMPARE(out.count(), 1);
        QCOMPARE(out.first().first().toString(), QStringLiteral("set::\n"));
    }

private:
    static bool isZombie(int pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray text = stat.readAll();
        const int close = text.lastIndexOf(')');
        return close > 0 && text.mid(close + 2, 1) == "Z";
    }
};

QTEST_GUILESS_MAIN(TestBuildCommandImpl)
#include "tst_buildcommandimpl.moc"
