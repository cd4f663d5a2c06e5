/*
 * Runs a Terminal and a TerminalProcess against real ptys and real child programs, mostly /bin/sh.
 * The Terminal is a QIODevice on the manager side of the pty, and bytes can also be pushed into
 * its input by hand. The process gives its child the pty as controlling terminal but keeps
 * standard output as a pipe, so the cases can tell the two paths apart. openManager has to succeed
 * before the start; some cases leave it out or make it fail and check how the child ends. Child
 * output and the end of a process arrive through the event loop, hence the timed waits.
 */
#include "gui-util/terminal.h"
#include "gui-util/terminal_p.h"
#include "gui-util/terminalprocess.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QtTest>

#include <cerrno>
#include <cstdio>

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Collects everything the terminal delivers.
struct Collector
{
    explicit Collector(Terminal *t) : terminal(t)
    {
        // The lambda holds a pointer to this collector, which must therefore stay at its address
        // while the terminal can still emit.
        QObject::connect(t, &Terminal::readyRead, [this] { text += terminal->readAll(); });
    }
    Terminal *terminal;
    QByteArray text;
};

bool waitFinished(QProcess &process)
{
    // A process that has already ended won't emit finished again, and the spy would wait its full
    // 10 seconds for nothing.
    if (process.state() == QProcess::NotRunning)
        return true;
    // Qt 5 has two overloads of finished, so the wanted one must be picked. Waiting runs the event
    // loop, and the terminal's output is delivered meanwhile.
    QSignalSpy spy(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    return spy.wait(10000);
}

// What perror writes to standard error.
QByteArray perrorOutput(const char *message, int error)
{
    QTemporaryFile file;
    if (!file.open())
        return "cannot open temporary file";
    // Text still buffered has to reach the real standard error before the descriptor is switched,
    // or it would end up in the file.
    fflush(stderr);
    // This duplicate keeps the real standard error open while its number points to the file.
    const int saved = dup(STDERR_FILENO);
    dup2(file.handle(), STDERR_FILENO);
    // Set directly before perror, because the calls above may change errno themselves.
    errno = error;
    perror(message);
    dup2(saved, STDERR_FILENO);
    close(saved);
    // The duplicated descriptor shares its offset with the file, which now stands after the
    // written text.
    file.seek(0);
    return file.readAll();
}

// The descriptors this process has open.
int openDescriptors()
{
    // QDir::System is needed for links to pipes and sockets, which QDir would otherwise leave out.
    // The listing may count its own descriptor too, so a result is only good for comparing with
    // another call.
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                   .size());
}

// Fails the way ptsname_r does, with the error number as its result and in errno.
int failingPtsname(int, char *, std::size_t)
{
    errno = ERANGE;
    return ERANGE;
}

// Puts the failing ptsname_r in place for one scope.
struct FailingPtsname
{
    FailingPtsname() { terminal_internal::ptsnameFunction = failingPtsname; }
    ~FailingPtsname() { terminal_internal::ptsnameFunction = saved; }
    // The initialiser runs before the constructor's body, so this holds the function that was in
    // place before the switch.
    terminal_internal::PtsnameFunction saved = terminal_internal::ptsnameFunction;
};

} // namespace

class tst_Terminal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sizeBeforeOpening();
    void pushedBytesAreReadFirst();
    void pushedBytesAlone();
    void childTerminalIsThePty();
    void childSeesWindowSize();
    void bytesReachTheChild();
    void failedPtyEndsChildWith255();
    void failedPtsnameLeaksNothing();
    void descriptorsNotInherited();
    void commandLineAnnounced_data();
    void commandLineAnnounced();
    void processGoesTerminalStays();
    void terminalGoesProcessStays();
    void perrorFilter_data();
    void perrorFilter();
};

// QSignalSpy stores signal arguments as QVariant, and for that these types must be registered
// before the first spy is made.
void tst_Terminal::initTestCase()
{
    qRegisterMetaType<QProcess::ExitStatus>();
    qRegisterMetaType<QProcess::ProcessError>();
}

// A size set before the pty exists must be kept and given to it by openManager, which the ioctl
// checks in the kernel. Pixel sizes are ten to a cell: 100 columns make 1000 and 30 rows make 300.
void tst_Terminal::sizeBeforeOpening()
{
    Terminal terminal;
    QCOMPARE(terminal.columns(), 80);
    QCOMPARE(terminal.rows(), 12);
    QSignalSpy spy(&terminal, &Terminal::windowSizeChanged);
    terminal.setWindowSize(100, 30);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 100);
    QCOMPARE(spy.at(0).at(1).toInt(), 30);
    QVERIFY(terminal.openManager());
    struct winsize size = {};
    QCOMPARE(ioctl(int(terminal.socketDescriptor()), TIOCGWINSZ, &size), 0);
    QCOMPARE(int(size.ws_row), 30);
    QCOMPARE(int(size.ws_col), 100);
    QCOMPARE(int(size.ws_xpixel), 1000);
    QCOMPARE(int(size.ws_ypixel), 300);
    QVERIFY(!terminal.openManager()); // no reopening
}

// Pushed bytes come out before those waiting in the pty, and a single read does not mix the two:
// asked for up to 100 bytes, it returns just the 3 pushed ones.
void tst_Terminal::pushedBytesAreReadFirst()
{
    Terminal terminal;
    QVERIFY(terminal.openManager());
    TerminalProcess process(&terminal);
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf from-pty > /dev/tty")});
    QVERIFY(waitFinished(process));
    // "from-pty" is 8 bytes long. They are waited for because the end of the process may be
    // noticed before its output.
    QTRY_VERIFY_WITH_TIMEOUT(terminal.bytesAvailable() >= 8, 10000);
    const qint64 waiting = terminal.bytesAvailable();
    // Made only now, so that it counts just the signal pushBytes emits before returning.
    QSignalSpy readyRead(&terminal, &Terminal::readyRead);
    terminal.pushBytes("abc");
    QCOMPARE(readyRead.count(), 1);
    QCOMPARE(terminal.bytesAvailable(), waiting + 3);
    QCOMPARE(terminal.read(100), QByteArray("abc"));
    QCOMPARE(terminal.read(100), QByteArray("from-pty"));
}

// Nothing runs on this pty, so the counts come from the pushed bytes alone: 5 available, 3 taken,
// "lo" left, then 0. atEnd has to follow at each step.
void tst_Terminal::pushedBytesAlone()
{
    Terminal terminal;
    QVERIFY(terminal.openManager());
    QVERIFY(terminal.atEnd());
    terminal.pushBytes("hello");
    QCOMPARE(terminal.bytesAvailable(), qint64(5));
    QVERIFY(!terminal.atEnd());
    QVERIFY(terminal.isSequential());
    char buffer[3];
    QCOMPARE(terminal.read(buffer, 3), qint64(3));
    QVERIFY(!terminal.atEnd());
    QCOMPARE(terminal.readAll(), QByteArray("lo"));
    QVERIFY(terminal.atEnd());
    QCOMPARE(terminal.bytesAvailable(), qint64(0));
}

// What the child writes to its terminal reaches the view; its standard
// output stays the process's pipe.
void tst_Terminal::childTerminalIsThePty()
{
    Terminal terminal;
    QVERIFY(terminal.openManager());
    Collector collector(&terminal);
    TerminalProcess process(&terminal);
    QSignalSpy finished(&terminal, &Terminal::processFinished);
    process.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"), QStringLiteral("echo on-tty > /dev/tty; echo on-stdout")});
    QVERIFY(waitFinished(process));
    QCOMPARE(process.readAllStandardOutput(), QByteArray("on-stdout\n"));
    // The pty and the end of the process are noticed separately, so this text may come after
    // finished. It is searched for rather than compared because the terminal ends the line with CR
    // LF.
    QTRY_VERIFY_WITH_TIMEOUT(collector.text.contains("on-tty"), 10000);
    QVERIFY(!collector.text.contains("on-stdout"));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), 0);
    QCOMPARE(finished.at(0).at(1).value<QProcess::ExitStatus>(), QProcess::NormalExit);
}

void tst_Terminal::childSeesWindowSize()
{
    Terminal terminal;
    QVERIFY(terminal.openManager());
    terminal.setWindowSize(100, 30);
    TerminalProcess process(&terminal);
    // stty asks the terminal on its standard input, here the controlling one, and answers on
    // standard output, the pipe.
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("stty size < /dev/tty")});
    QVERIFY(waitFinished(process));
    // Rows come first here, the reverse of setWindowSize(100, 30).
    QCOMPARE(process.readAllStandardOutput(), QByteArray("30 100\n"));
    QCOMPARE(process.exitCode(), 0);
}

void tst_Terminal::bytesReachTheChild()
{
    Terminal terminal;
    QVERIFY(terminal.openManager());
    Collector collector(&terminal);
    TerminalProcess process(&terminal);
    process.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"),
                   QStringLiteral("printf 'Password: ' > /dev/tty; read answer < /dev/tty; echo \"got $answer\"")});
    // The prompt shows that the child has reached its terminal.
    QTRY_VERIFY_WITH_TIMEOUT(collector.text.contains("Password: "), 10000);
    // The newline is needed: a terminal in its normal mode hands over whole lines, and read would
    // go on waiting without it.
    terminal.write("secret\n");
    QVERIFY(waitFinished(process));
    QCOMPARE(process.readAllStandardOutput(), QByteArray("got secret\n"));
}

// Without a pty the child cannot take a controlling terminal and ends
// before the program runs.
void tst_Terminal::failedPtyEndsChildWith255()
{
    Terminal terminal;
    TerminalProcess process(&terminal);
    QSignalSpy finished(&terminal, &Terminal::processFinished);
    QTemporaryDir dir;
    // The exit code alone could also come from the shell; the missing file proves that the command
    // was not run.
    const QString marker = dir.filePath(QStringLiteral("ran"));
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("touch ") + marker});
    QVERIFY(waitFinished(process));
    QCOMPARE(process.exitCode(), 255);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), 255);
    QVERIFY(!QFile::exists(marker));
}

// The pty opened before the name of its other side was found is closed
// again; the terminal stays unopened and can be opened later.
void tst_Terminal::failedPtsnameLeaksNothing()
{
    Terminal terminal;
    const int before = openDescriptors();
    {
        // Two failures in a row: the first must not spoil the second attempt, and a descriptor
        // left open by each would add up in the count.
        FailingPtsname failing;
        QVERIFY(!terminal.openManager());
        QVERIFY(!terminal.openManager());
    }
    QCOMPARE(openDescriptors(), before);
    QVERIFY(!terminal.isOpen());
    QCOMPARE(terminal.openSubordinate(), -1);

    // The scope above has put the real function back, so the same object can now be opened.
    QVERIFY(terminal.openManager());
    QVERIFY(terminal.isOpen());
    // The caller owns this descriptor and has to close it.
    const int subordinate = terminal.openSubordinate();
    QVERIFY(subordinate >= 0);
    ::close(subordinate);
}

// Neither side of the pty stays open in the program that runs on it; it
// reaches its controlling terminal through /dev/tty.
void tst_Terminal::descriptorsNotInherited()
{
    Terminal terminal;
    QVERIFY(terminal.openManager());
    TerminalProcess process(&terminal);
    // $$ is the process that was started, so the list shows what it was given.
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("ls -l /proc/$$/fd")});
    QVERIFY(waitFinished(process));
    const QByteArray fds = process.readAllStandardOutput();
    // Without this check an empty listing would pass the two that follow.
    QVERIFY2(fds.contains("pipe:"), fds.constData());
    QVERIFY2(!fds.contains("ptmx"), fds.constData());
    QVERIFY2(!fds.contains("/dev/pts/"), fds.constData());
    QCOMPARE(process.exitCode(), 0);
}

void tst_Terminal::commandLineAnnounced_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("commandLine");
    QTest::newRow("no arguments") << QStringList() << "no-such-prog";
    // The arguments are joined with blanks and not quoted: "b c" can no longer be told from two
    // arguments, so the line is good for display but not for splitting again.
    QTest::newRow("unquoted") << QStringList{"-a", "b c"} << "no-such-prog -a b c";
}

// The program doesn't exist and the terminal is never opened. The announcement must still be there
// as soon as startScript returns.
void tst_Terminal::commandLineAnnounced()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, commandLine);
    Terminal terminal;
    TerminalProcess process(&terminal);
    QCOMPARE(process.terminal(), &terminal);
    QSignalSpy started(&terminal, &Terminal::processStarted);
    process.startScript(QStringLiteral("no-such-prog"), arguments);
    QCOMPARE(started.count(), 1);
    QCOMPARE(started.at(0).at(0).toString(), commandLine);
    // A QProcess destroyed while running kills its child and prints a warning, so the end is
    // waited for.
    QTRY_COMPARE_WITH_TIMEOUT(process.state(), QProcess::NotRunning, 10000);
}

void tst_Terminal::processGoesTerminalStays()
{
    Terminal terminal;
    QVERIFY(terminal.openManager());
    {
        TerminalProcess process(&terminal);
        process.start(QStringLiteral("/bin/true"), {});
        QVERIFY(waitFinished(process));
    }
    // The process is gone by now; neither pushing nor resizing may depend on it.
    terminal.pushBytes("still here");
    QCOMPARE(terminal.readAll(), QByteArray("still here"));
    QSignalSpy size(&terminal, &Terminal::windowSizeChanged);
    terminal.setWindowSize(90, 20);
    QCOMPARE(size.count(), 1);
}

// The terminal may be destroyed before the process that runs on it; the
// process lets it go, and a later start fails in the child as on a terminal
// that never opened.
void tst_Terminal::terminalGoesProcessStays()
{
    auto *terminal = new Terminal;
    QVERIFY(terminal->openManager());
    TerminalProcess process(terminal);
    delete terminal;
    QCOMPARE(process.terminal(), nullptr);
    process.start(QStringLiteral("/bin/true"), {});
    QVERIFY(waitFinished(process));
    // The same code as in failedPtyEndsChildWith255: /bin/true would have given 0.
    QCOMPARE(process.exitCode(), 255);
}

void tst_Terminal::perrorFilter_data()
{
    QTest::addColumn<QByteArray>("message");
    // constData of a null QByteArray still points to an empty string, so a null message needs a
    // flag of its own.
    QTest::addColumn<bool>("null");
    QTest::addColumn<QByteArray>("expected");
    // Taken from the C library at run time, because the wording depends on the system and its
    // locale.
    const QByteArray text = strerror(ENOENT);
    QTest::newRow("message") << QByteArray("open") << false << QByteArray("open: " + text + "\n");
    // This one message is swallowed whole, error text included.
    QTest::newRow("watcher") << QByteArray("inotify_add_watch QInotifyFileSystemWatcherEngine failed") << false
                             << QByteArray();
    // Without a message, empty or null, the colon is left out as well.
    QTest::newRow("empty") << QByteArray("") << false << QByteArray(text + "\n");
    QTest::newRow("null") << QByteArray() << true << QByteArray(text + "\n");
}

void tst_Terminal::perrorFilter()
{
    QFETCH(QByteArray, message);
    QFETCH(bool, null);
    QFETCH(QByteArray, expected);
    QCOMPARE(perrorOutput(null ? nullptr : message.constData(), ENOENT), expected);
}

QTEST_MAIN(tst_Terminal)
#include "tst_terminal.moc"
