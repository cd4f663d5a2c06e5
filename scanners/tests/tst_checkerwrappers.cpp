// The static-checker wrappers in libexec: the system's checker runs with the
// given arguments and everything it reports arrives on standard output.
#include "scannerrun.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Each row writes a small faulty source into a temporary directory, runs the wrapper on it and
// looks for one known finding. The wrapper must exit with 0 although there are findings, and leave
// its standard error empty.
class tst_CheckerWrappers : public QObject
{
    Q_OBJECT

private slots:
    void findingsOnStandardOutput_data();
    void findingsOnStandardOutput();
};

void tst_CheckerWrappers::findingsOnStandardOutput_data()
{
    QTest::addColumn<QString>("checker");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("finding");

    // cppcheck writes its findings to standard error.
    QTest::newRow("cppcheck")
        << QStringLiteral("cppcheck") << QStringLiteral("bad file; name.c")
        << QByteArray("int main() {\n  int a[2];\n  a[5] = 1;\n  return a[0];\n}\n")
        << QStringList({QStringLiteral("--enable=style"),
                        QStringLiteral("--template=[{file}:{line}]: ({severity}) {message}")})
        << QStringLiteral("bad file; name.c:3]: (error)");
    QTest::newRow("ftnchek")
        << QStringLiteral("ftnchek") << QStringLiteral("t.f")
        << QByteArray("      PROGRAM T\n      INTEGER I\n      X = Y + 1\n      END\n")
        << QStringList({QStringLiteral("-quiet"), QStringLiteral("-brief"), QStringLiteral("-wrap=999")})
        << QStringLiteral("Variables used before set");
}

void tst_CheckerWrappers::findingsOnStandardOutput()
{
    QFETCH(QString, checker);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, source);
    QFETCH(QStringList, arguments);
    QFETCH(QString, finding);

    // This looks for the system's checker in PATH; the program started below is the wrapper of the
    // same name, which has nothing to run without it.
    if (QStandardPaths::findExecutable(checker).isEmpty())
        QSKIP(qPrintable(QStringLiteral("%1 is not installed (Debian package %1)").arg(checker)));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(fileName));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(source), qint64(source.size()));
    // Closed before the start, so that the buffered source is on disk when the checker reads it.
    file.close();

    QProcess process;
    // Run inside the directory, the checker gets the bare file name and reports it that way, as
    // the expected finding has it.
    process.setWorkingDirectory(dir.path());
    process.start(scannerPath(checker), arguments << fileName);
    QVERIFY(process.waitForStarted(30000));
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    QVERIFY2(out.contains(finding), qPrintable(out));
    // Comes after the search for the finding, so a finding left on the wrong channel fails there
    // first, with the output shown.
    QCOMPARE(process.readAllStandardError(), QByteArray());
}

QTEST_GUILESS_MAIN(tst_CheckerWrappers)
#include "tst_checkerwrappers.moc"
