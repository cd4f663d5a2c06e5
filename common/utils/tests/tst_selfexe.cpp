/*
 * Checks that programToRestart() finds the running executable whatever argv[0] holds: a bare name,
 * a relative path, the full path or nothing at all. Each row builds its own argument vector for
 * the call.
 */
#include "common/utils/selfexe.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QtTest>

#include <vector>

class TestSelfExe : public QObject
{
    Q_OBJECT

private slots:
    void runningExecutable_data();
    void runningExecutable();
};

void TestSelfExe::runningExecutable_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("given");

    // A program started through PATH sees only its bare name in argv[0].
    QTest::newRow("bare name from PATH") << QByteArray("strix") << true;
    QTest::newRow("relative name elsewhere") << QByteArray("bin/strix") << true;
    QTest::newRow("full path") << QFile::encodeName(QCoreApplication::applicationFilePath())
                               << true;
    QTest::newRow("no arguments") << QByteArray() << false;
}

void TestSelfExe::runningExecutable()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, given);

    std::vector<char *> argv;
    if (given)
        argv.push_back(name.data());
    // The vector ends with a null pointer as in main(), and the count passed below leaves it out,
    // giving 0 for the row without arguments.
    argv.push_back(nullptr);

    const QString program = programToRestart(int(argv.size()) - 1, argv.data());
    QVERIFY(!program.isEmpty());
    // Canonical paths are compared so that symbolic links on the way make no difference.
    QCOMPARE(QFileInfo(program).canonicalFilePath(),
             QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
}

QTEST_GUILESS_MAIN(TestSelfExe)
#include "tst_selfexe.moc"
