/*
 * Starts a helper program under prlimit with chosen stack limits and checks, from the lines it
 * prints, how often it started, which limits it saw and what its child got. Each data row holds
 * the limits, extra environment, arguments and expected results; restartOnce() hands the first
 * three to runHelper() and compares the output, errors and exit state it returns with the rest.
 * When prlimit is not installed, initTestCase() skips the whole test.
 */
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

// The initial values describe a failed run, so a Run returned before the helper has finished fails
// the first check in restartOnce() without a flag of its own.
struct Run
{
    QStringList lines;
    QString errors;
    int exitCode = -1;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
};

// Runs the helper with the given stack limits ("soft:hard" in bytes, as
// prlimit takes them) and extra environment.
Run runHelper(const QString &limits, const QStringList &environment, const QStringList &arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Inherited settings could change the outcome of a row. They go before the row's own entries
    // are inserted, since removing them later would drop those as well.
    for (const char *prefix : {"KIV_", "LUM_", "ZORVANE_", "STRIX_"})
        env.remove(QLatin1String(prefix) + "IGNORE_STACK_LIMIT");
    env.remove("STRIX_OLD_STACK_LIMIT");
    // Only the first '=' separates name and value. "KIV_IGNORE_STACK_LIMIT=" therefore sets an
    // empty value, which is not the same as leaving the variable unset.
    for (const QString &entry : environment)
        env.insert(entry.section('=', 0, 0), entry.section('=', 1));

    QProcess process;
    process.setProcessEnvironment(env);
    // "--" ends the options of prlimit. The arguments go in as a list and through no shell, so "a
    // b" and an empty one stay single arguments.
    process.start("prlimit",
                  QStringList {"--stack=" + limits, "--", STACKLIMIT_HELPER} + arguments);
    Run run;
    // This is also the way out when prlimit cannot be started. A process still running is killed
    // when the QProcess is destroyed.
    if (!process.waitForFinished(60000))
        return run;
    run.lines
        = QString::fromLocal8Bit(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    run.errors = QString::fromLocal8Bit(process.readAllStandardError());
    run.exitCode = process.exitCode();
    run.exitStatus = process.exitStatus();
    return run;
}

} // namespace

class TestStackLimit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void restartOnce_data();
    void restartOnce();
};

void TestStackLimit::initTestCase()
{
    if (QStandardPaths::findExecutable("prlimit").isEmpty())
        QSKIP("prlimit (package util-linux) is needed to start the helper with a stack limit");
}

// "starts" is 2 for a row with one restart and 1 for a row without. "soft" is in bytes but
// "childLimit" in KiB: 4194304 / 1024 = 4096.
void TestStackLimit::restartOnce_data()
{
    QTest::addColumn<QString>("limits");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("starts");
    QTest::addColumn<QString>("soft");
    QTest::addColumn<QString>("childLimit");
    QTest::addColumn<QString>("error");

    const QStringList none;
    const QStringList deep {"deep"};
    // A restarted helper uses 12 MiB of stack ("deep"), which it can only
    // with the 16 MiB of the restart; its children get the old limit.
    QTest::newRow("4 MiB restarts") << "4194304:unlimited" << none << deep << 2 << "4194304"
                                    << "4096" << QString();
    QTest::newRow("1 MiB restarts") << "1048576:unlimited" << none << deep << 2 << "1048576"
                                    << "1024" << QString();
    // Just above 64 MiB; a limit that is not a whole number of pages stops
    // the address sanitizer before the program runs.
    QTest::newRow("64 MiB + 4 KiB restarts")
        << "67112960:unlimited" << none << deep << 2 << "67112960"
        << "65540" << QString();
    // This row and the next are the two ends of the range that is left alone: 8 MiB and 64 MiB
    // themselves cause no restart.
    QTest::newRow("8 MiB kept") << "8388608:unlimited" << none << none << 1 << "8388608"
                                << "8192" << QString();
    QTest::newRow("64 MiB kept") << "67108864:unlimited" << none << none << 1 << "67108864"
                                 << "65536" << QString();
    QTest::newRow("unlimited kept") << "unlimited:unlimited" << none << none << 1 << "unlimited"
                                    << "unlimited" << QString();
    QTest::newRow("arguments survive the restart")
        << "4194304:unlimited" << none << QStringList {"deep", "a b", "", "c"} << 2 << "4194304"
        << "4096" << QString();
    // An empty value counts as set and turns the restart off. The row does not ask for "deep",
    // because the helper keeps its 4 MiB.
    QTest::newRow("ignored by setting")
        << "4194304:unlimited" << QStringList {"KIV_IGNORE_STACK_LIMIT="} << none << 1 << "4194304"
        << "4096" << QString();
    QTest::newRow("setting false")
        << "4194304:unlimited" << QStringList {"STRIX_IGNORE_STACK_LIMIT=off"} << deep << 2
        << "4194304"
        << "4096" << QString();
    // The hard limit of 10 MiB is below the 16 MiB of the restart, so the soft limit cannot be
    // raised. The helper must go on after one start, exit with 0 and name setrlimit in its errors.
    QTest::newRow("hard limit too low") << "4194304:10485760" << none << none << 1 << "4194304"
                                        << "4096"
                                        << "setrlimit";
}

void TestStackLimit::restartOnce()
{
    QFETCH(QString, limits);
    QFETCH(QStringList, environment);
    QFETCH(QStringList, arguments);
    QFETCH(int, starts);
    QFETCH(QString, soft);
    QFETCH(QString, childLimit);
    QFETCH(QString, error);
#if defined(__SANITIZE_THREAD__)
    // The thread sanitizer's runtime restarts a program whose stack has no
    // limit with a limit of its own, before our code runs.
    if (soft == QLatin1String("unlimited"))
        QSKIP("the thread sanitizer limits an unlimited stack itself");
#endif

    const Run run = runHelper(limits, environment, arguments);
    QVERIFY2(run.exitStatus == QProcess::NormalExit && run.exitCode == 0,
             qPrintable(run.lines.join('\n') + '\n' + run.errors));
    QCOMPARE(run.lines.count("start"), starts);
    QVERIFY(run.lines.contains("soft=" + soft));
    QVERIFY(run.lines.contains("env=unset"));
    // A '|' follows each argument, so empty ones stay visible: "deep", "a b", "", "c" give
    // "args=deep|a b||c|", while no arguments give "args=".
    QVERIFY(run.lines.contains("args="
                               + (arguments.isEmpty() ? QString() : arguments.join('|') + '|')));
    if (arguments.contains("deep"))
        QVERIFY(run.lines.contains("deep=1"));
    QVERIFY2(run.lines.contains("child=" + childLimit + " unset"),
             qPrintable(run.lines.join('\n')));
    // A row without an expected error demands that nothing at all was written to standard error,
    // so a stray warning fails it.
    if (error.isEmpty())
        QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors));
    else
        QVERIFY2(run.errors.contains(error), qPrintable(run.errors));
}

QTEST_GUILESS_MAIN(TestStackLimit)
#include "tst_stacklimit.moc"
