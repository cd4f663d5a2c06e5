#include "childprocess.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

class TestSignalHandlers : public QObject
{
    Q_OBJECT

private slots:
    void crashWritesBacktraceAndDiesBySignal_data();
    void crashWritesBacktraceAndDiesBySignal();
    void terminationGoesThroughEventLoop_data();
    void terminationGoesThroughEventLoop();
};

void TestSignalHandlers::crashWritesBacktraceAndDiesBySignal_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("noBacktrace");

    QTest::newRow("segmentation fault") << int(SIGSEGV) << false;
    QTest::newRow("abort") << int(SIGABRT) << false;
    QTest::newRow("floating point") << int(SIGFPE) << false;
    QTest::newRow("bus error, no back-trace wanted") << int(SIGBUS) << true;
}

void TestSignalHandlers::crashWritesBacktraceAndDiesBySignal()
{
    QFETCH(int, signal);
    QFETCH(bool, noBacktrace);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString backtrace = dir.filePath(QStringLiteral("trace"));
    ChildProcess child(QStringLiteral(SIGNAL_CHILD),
                       {QStringLiteral("crash"), QString::number(signal)},
                       {{"STRIX_BACKTRACE_FILE", QFile::encodeName(backtrace)},
                        {"STRIX_NO_CRASH_BACKTRACE", noBacktrace ? "1" : QByteArray()},
                        {"ASAN_OPTIONS",
                         "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:"
                         "detect_leaks=0"}});
    child.waitForEnd();

    QCOMPARE(child.signal(), signal);
    QVERIFY2(child.standardError().contains(QByteArray("has received signal ")
                                            + QByteArray::number(signal)),
             child.standardError().constData());
    QCOMPARE(QFile::exists(backtrace), !noBacktrace);
    if (!noBacktrace) {
        QFile file(backtrace);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray contents = file.readAll();
        QVERIFY(contents.startsWith("Tavrel Strix "));
        // The stack walk names at least the handler's own frames.
        QVERIFY(contents.count('\n') > 3);
    }
}

void TestSignalHandlers::terminationGoesThroughEventLoop_data()
{
    QTest::addColumn<int>("signal");

    QTest::newRow("terminate") << int(SIGTERM);
    QTest::newRow("interrupt") << int(SIGINT);
}

void TestSignalHandlers::terminationGoesThroughEventLoop()
{
    QFETCH(int, signal);

    ChildProcess child(QStringLiteral(SIGNAL_CHILD), {QStringLiteral("wait")},
                       {{"ASAN_OPTIONS", "detect_leaks=0"}});
    QVERIFY(child.waitForOutput("ready\n"));
    QCOMPARE(::kill(child.pid(), signal), 0);
    child.waitForEnd();

    // The loop returned, the shutdown group's members were asked to finish,
    // and then the recorded signal ended the process.
    QCOMPARE(child.signal(), signal);
    QVERIFY(child.standardOutput().contains("orderly shutdown\n"));
    QVERIFY2(!child.standardError().contains("has received signal"),
             child.standardError().constData());
}

QTEST_GUILESS_MAIN(TestSignalHandlers)
#include "tst_signalhandlers.moc"
