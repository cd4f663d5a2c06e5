/*
 * Runs a helper program, SIGNAL_CHILD, as a separate process, because a test of a crash cannot
 * survive the crash itself. The first argument selects what the child does: crash, crash after
 * taking about texts, or wait for a signal. Environment variables steer its back-trace file, its
 * restart and its dialog. The verdict comes from outside: the signal that ended the child, its two
 * output streams and the files left in a temporary folder. Where the crash handler starts another
 * program, a shell script under that program's name records the call.
 */
#include "childprocess.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

// Qt Test finds the private slots by name: a slot ending in _data fills a table, and the slot
// without that ending then runs once for each row. Column names and types must agree with the
// QFETCH lines, or the test aborts.
class TestSignalHandlers : public QObject
{
    Q_OBJECT

private slots:
    void crashWritesBacktraceAndDiesBySignal_data();
    void crashWritesBacktraceAndDiesBySignal();
    void aboutTextGivenAfterInstallation_data();
    void aboutTextGivenAfterInstallation();
    void terminationGoesThroughEventLoop_data();
    void terminationGoesThroughEventLoop();
    void crashRestartsButNeverLoops_data();
    void crashRestartsButNeverLoops();
    void crashStartsDialogHelper_data();
    void crashStartsDialogHelper();
    void crashFilesKeepTheirSpelling_data();
    void crashFilesKeepTheirSpelling();
};

namespace {

// "café" spelt composed (U+00E9) and decomposed (e, U+0301): on Linux two
// different names, so both folders exist side by side.
const QByteArray composedCafe("caf\xc3\xa9");
const QByteArray decomposedCafe("cafe\xcc\x81");

} // namespace

void TestSignalHandlers::crashWritesBacktraceAndDiesBySignal_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("noBacktrace");

    QTest::newRow("segmentation fault") << int(SIGSEGV) << false;
    QTest::newRow("abort") << int(SIGABRT) << false;
    QTest::newRow("floating point") << int(SIGFPE) << false;
    // With STRIX_NO_CRASH_BACKTRACE set, the child must still report the signal and die by it, but
    // leave no file.
    QTest::newRow("bus error, no back-trace wanted") << int(SIGBUS) << true;
}

void TestSignalHandlers::crashWritesBacktraceAndDiesBySignal()
{
    QFETCH(int, signal);
    QFETCH(bool, noBacktrace);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString backtrace = dir.filePath(QStringLiteral("trace"));
    // The ASAN_OPTIONS matter when the child is built with AddressSanitizer: it would otherwise
    // take these signals with its own handlers, and its leak check could add output or change how
    // the process ends.
    ChildProcess child(QStringLiteral(SIGNAL_CHILD),
                       {QStringLiteral("crash"), QString::number(signal)},
                       {{"STRIX_BACKTRACE_FILE", QFile::encodeName(backtrace)},
                        {"STRIX_NO_CRASH_BACKTRACE", noBacktrace ? "1" : QByteArray()},
                        {"ASAN_OPTIONS",
                         "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:"
                         "detect_leaks=0"}});
    child.waitForEnd();

    // A handler that reported the crash and then simply exited would fail here: whoever started
    // the program must see the real signal as the cause of death.
    QCOMPARE(child.signal(), signal);
    QVERIFY2(child.standardError().contains(QByteArray("has received signal ")
                                            + QByteArray::number(signal)),
             child.standardError().constData());
    // Checks both ways: the file must exist when a back-trace is wanted and must be absent when it
    // is not. The folder is fresh, so a file there comes from this run.
    QCOMPARE(QFile::exists(backtrace), !noBacktrace);
    if (!noBacktrace) {
        QFile file(backtrace);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray contents = file.readAll();
        // The about text (its lines are the main window's) comes first.
        QVERIFY2(contents.contains("Version: "), contents.constData());
        // The stack walk names at least the handler's own frames.
        QVERIFY(contents.count('\n') > 3);
    }
}

void TestSignalHandlers::aboutTextGivenAfterInstallation_data()
{
    QTest::addColumn<QStringList>("arguments");
    // The exact start of the back-trace file: the about text and the line end after it. With no
    // text given, only that line end remains, so the file begins with an empty line.
    QTest::addColumn<QByteArray>("leading");

    // Start-up gives the text once the name of the system is known.
    QTest::newRow("given") << QStringList {QStringLiteral("About strix\nFrontend OS: test")}
                           << QByteArray("About strix\nFrontend OS: test\n");
    QTest::newRow("given twice, the last counts")
        << QStringList {QStringLiteral("first"), QStringLiteral("second")} << QByteArray("second\n");
    // A crash before then still leaves its back-trace.
    QTest::newRow("not given yet") << QStringList() << QByteArray("\n");
}

void TestSignalHandlers::aboutTextGivenAfterInstallation()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, leading);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString backtrace = dir.filePath(QStringLiteral("trace"));
    // The texts follow the signal number, so a row may pass none, one or several without moving
    // the fixed arguments.
    ChildProcess child(QStringLiteral(SIGNAL_CHILD),
                       QStringList {QStringLiteral("later"), QString::number(SIGSEGV)} + arguments,
                       {{"STRIX_BACKTRACE_FILE", QFile::encodeName(backtrace)},
                        {"ASAN_OPTIONS",
                         "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:"
                         "detect_leaks=0"}});
    child.waitForEnd();

    QCOMPARE(child.signal(), int(SIGSEGV));
    QFile file(backtrace);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray contents = file.readAll();
    // The position counts, not just the presence: in the row with two texts, a file that began
    // with "first" would fail even if "second" came next.
    QVERIFY2(contents.startsWith(leading), contents.constData());
    // None of the rows passes a "Version: " line, so finding one would mean that a text other than
    // the given one was written.
    QVERIFY2(!contents.contains("Version: "), contents.constData());
    // The longest about text here brings two line ends, so more than three in all means that at
    // least two come from the stack walk.
    QVERIFY(contents.count('\n') > 3);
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
    // The signal must not be sent before the child is ready: without its handler in place, the
    // default action would kill it at once and no orderly shutdown could be seen.
    QVERIFY(child.waitForOutput("ready\n"));
    QCOMPARE(::kill(child.pid(), signal), 0);
    child.waitForEnd();

    // The loop returned, the shutdown group's members were asked to finish,
    // and then the recorded signal ended the process.
    QCOMPARE(child.signal(), signal);
    // The default action of the signal would end the child with the same signal number, so only
    // this line proves that the event loop was left in an orderly way.
    QVERIFY(child.standardOutput().contains("orderly shutdown\n"));
    QVERIFY2(!child.standardError().contains("has received signal"),
             child.standardError().constData());
}

void TestSignalHandlers::crashRestartsButNeverLoops_data()
{
    QTest::addColumn<QByteArray>("restartedAt"); // null: not started by a restart
    QTest::addColumn<bool>("restarts");

    QTest::newRow("first crash") << QByteArray() << true;
    QTest::newRow("crash soon after a restart")
        << QByteArray::number(QDateTime::currentSecsSinceEpoch()) << false;
    // One hour is meant to lie well past the time in which a second crash counts as a loop, while
    // the row before uses the present moment.
    QTest::newRow("crash long after a restart")
        << QByteArray::number(QDateTime::currentSecsSinceEpoch() - 3600) << true;
}

// With restarts asked for, a crash runs the program afresh from the
// libexec directory, telling it when; a program that a restart started a
// moment ago dies by the signal instead, so a crash at start never loops.
void TestSignalHandlers::crashRestartsButNeverLoops()
{
    QFETCH(QByteArray, restartedAt);
    QFETCH(bool, restarts);

    QTemporaryDir libexec;
    QVERIFY(libexec.isValid());
    QFile stand(libexec.filePath(QStringLiteral("strix.bin")));
    QVERIFY(stand.open(QIODevice::WriteOnly));
    // The shell expands the variable when the script runs, so the output shows the time that the
    // crashed program handed over.
    stand.write("#!/bin/sh\necho \"restarted at $STRIX_RESTARTED_AT\"\n");
    // Closing writes the buffered script out. Linux can also refuse to execute a file that is
    // still open for writing.
    stand.close();
    QVERIFY(stand.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                 | QFileDevice::ExeOwner));

    ChildProcess child(QStringLiteral(SIGNAL_CHILD),
                       {QStringLiteral("crash"), QString::number(SIGSEGV), libexec.path()},
                       {{"STRIX_RESTART_ON_CRASH", "1"},
                        {"STRIX_RESTARTED_AT", restartedAt},
                        {"STRIX_BACKTRACE_FILE", QFile::encodeName(libexec.filePath("trace"))},
                        {"ASAN_OPTIONS",
                         "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:"
                         "detect_leaks=0"}});
    child.waitForEnd();

    QVERIFY2(child.standardError().contains("has received signal"),
             child.standardError().constData());
    if (restarts) {
        // The script ends normally, so after a restart no signal is reported for the child.
        QCOMPARE(child.signal(), 0);
        const QByteArray said = child.standardOutput().trimmed();
        QVERIFY2(said.startsWith("restarted at "), said.constData());
        // Skips the 13 characters of the prefix. If no number follows, the conversion gives 0,
        // which fails the next check.
        const qint64 at = said.mid(int(qstrlen("restarted at "))).toLongLong();
        // The time must be a new one: the stamp of 3600 seconds ago, passed on unchanged, would be
        // too old. The 600 seconds leave room for a slow machine.
        QVERIFY(at >= QDateTime::currentSecsSinceEpoch() - 600);
    } else {
        QCOMPARE(child.signal(), int(SIGSEGV));
        QVERIFY(!child.standardOutput().contains("restarted"));
    }
}

void TestSignalHandlers::crashStartsDialogHelper_data()
{
    // The dialog is expected only when the main window is up and crash recovery has not been
    // turned off.
    QTest::addColumn<bool>("window");
    QTest::addColumn<QByteArray>("noRecovery");
    QTest::addColumn<bool>("dialog");

    QTest::newRow("main window up") << true << QByteArray() << true;
    QTest::newRow("no main window") << false << QByteArray() << false;
    QTest::newRow("no crash recovery") << true << QByteArray("1") << false;
}

// The crashed program starts the dialog's helper with the signal and the
// tool's name and still dies by the signal itself: the dialog never runs
// inside the signal handler.
void TestSignalHandlers::crashStartsDialogHelper()
{
    QFETCH(bool, window);
    QFETCH(QByteArray, noRecovery);
    QFETCH(bool, dialog);

    QTemporaryDir libexec;
    QVERIFY(libexec.isValid());
    const QString said = libexec.filePath(QStringLiteral("said"));
    QFile stand(libexec.filePath(QStringLiteral("crashdialog")));
    QVERIFY(stand.open(QIODevice::WriteOnly));
    // The script writes to said.part and then renames it. A rename within one folder is atomic, so
    // the test, which polls for the final name, never reads a half-written file.
    stand.write("#!/bin/sh\necho \"$1|$2\" > \"$(dirname \"$0\")/said.part\"\n"
                "mv \"$(dirname \"$0\")/said.part\" \"$(dirname \"$0\")/said\"\n");
    stand.close();
    QVERIFY(stand.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                 | QFileDevice::ExeOwner));

    QStringList arguments {QStringLiteral("crash"), QString::number(SIGSEGV), libexec.path()};
    if (window)
        arguments << QStringLiteral("window");
    ChildProcess child(QStringLiteral(SIGNAL_CHILD), arguments,
                       {{"STRIX_NO_CRASH_RECOVERY", noRecovery},
                        {"STRIX_BACKTRACE_FILE", QFile::encodeName(libexec.filePath("trace"))},
                        {"ASAN_OPTIONS",
                         "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:"
                         "detect_leaks=0"}});
    child.waitForEnd();

    QCOMPARE(child.signal(), int(SIGSEGV));
    // The back-trace is written in all rows: turning off crash recovery suppresses the dialog, not
    // the trace.
    QVERIFY(QFile::exists(libexec.filePath(QStringLiteral("trace"))));
    if (dialog) {
        // The child can be gone before its helper has finished, so the file is polled for instead
        // of being checked once.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(said), 5000);
        QFile file(said);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // On Linux, where SIGSEGV is 11, the file holds "11|Tavrel Strix" and a line end.
        QCOMPARE(file.readAll(), QByteArray::number(SIGSEGV) + "|Tavrel Strix\n");
    } else {
        QVERIFY(!QFile::exists(said));
    }
}

void TestSignalHandlers::crashFilesKeepTheirSpelling_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("other");

    QTest::newRow("composed") << composedCafe << decomposedCafe;
    QTest::newRow("decomposed") << decomposedCafe << composedCafe;
}

// The back-trace goes to the file the variable names and the restart runs
// the program of the libexec folder it was given, each in the very folder
// named, whichever spelling of a name it uses.
void TestSignalHandlers::crashFilesKeepTheirSpelling()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, other);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray base = QFile::encodeName(dir.path()) + '/';
    for (const QByteArray &folder : {name, other}) {
        // mkdir fails for a folder that already exists, so a file system that treats both
        // spellings as one name stops the test here.
        QVERIFY(QDir().mkdir(QFile::decodeName(base + folder)));
        QFile stand(QFile::decodeName(base + folder + "/strix.bin"));
        QVERIFY(stand.open(QIODevice::WriteOnly));
        // Each script prints its own folder's name in hex, 636166c3a9 for the composed and
        // 63616665cc81 for the decomposed one. The two look alike as text, but not in this form.
        stand.write("#!/bin/sh\necho \"restarted in " + folder.toHex() + "\"\n");
        stand.close();
        QVERIFY(stand.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                     | QFileDevice::ExeOwner));
    }

    ChildProcess child(QStringLiteral(SIGNAL_CHILD),
                       {QStringLiteral("crash"), QString::number(SIGSEGV),
                        QFile::decodeName(base + name)},
                       {{"STRIX_RESTART_ON_CRASH", "1"},
                        {"STRIX_RESTARTED_AT", QByteArray()},
                        {"STRIX_BACKTRACE_FILE", base + name + "/trace"},
                        {"ASAN_OPTIONS",
                         "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:"
                         "detect_leaks=0"}});
    child.waitForEnd();

    QVERIFY2(child.standardError().contains("has received signal"),
             child.standardError().constData());
    QVERIFY(QFile::exists(QFile::decodeName(base + name + "/trace")));
    // The other folder exists too, so a trace written under the wrong spelling would succeed
    // without an error; only this check shows it.
    QVERIFY(!QFile::exists(QFile::decodeName(base + other + "/trace")));
    QCOMPARE(child.signal(), 0);
    QCOMPARE(child.standardOutput().trimmed(), "restarted in " + name.toHex());
}

// The guiless main creates a QCoreApplication, so the tests need no display. The moc file is
// included below because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestSignalHandlers)
#include "tst_signalhandlers.moc"
