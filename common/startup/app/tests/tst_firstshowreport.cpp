// The report of the first shown window, which lets a program outside time
// start-up: on a window of the test's own, and on the built program.
#include "childprocess.h"
#include "common/startup/app/firstshowreport.h"

#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lets the posted show, exposure and report go through.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(10);
    }
}

} // namespace

class TestFirstShowReport : public QObject
{
    Q_OBJECT

private slots:
    void oneLineAtTheFirstShow_data();
    void oneLineAtTheFirstShow();
    void nothingWithoutTheVariable();
    void workWaitsForTheFirstFrame();
    void theVariableNamesTheFile();
    void theProgramReportsItsMainWindow();
};

void TestFirstShowReport::oneLineAtTheFirstShow_data()
{
    QTest::addColumn<bool>("fifo");
    QTest::addColumn<int>("shows");

    QTest::newRow("file, shown once") << false << 1;
    QTest::newRow("file, shown again") << false << 3;
    QTest::newRow("FIFO, shown once") << true << 1;
    QTest::newRow("FIFO, shown again") << true << 3;
}

void TestFirstShowReport::oneLineAtTheFirstShow()
{
    QFETCH(bool, fifo);
    QFETCH(int, shows);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("shown"));
    int reader = -1;
    if (fifo) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        // Read and write, so that neither end waits for the other.
        reader = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(reader >= 0);
    }

    QMainWindow window;
    FirstShowReport::install(&window, QFile::encodeName(path));
    settle();
    QVERIFY(!QFile::exists(path) || fifo);

    QByteArray written;
    for (int i = 0; i < shows; ++i) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        settle();
        window.hide();
        settle();
    }
    if (fifo) {
        char buffer[64];
        const ssize_t n = ::read(reader, buffer, sizeof buffer);
        if (n > 0)
            written = QByteArray(buffer, int(n));
        ::close(reader);
    } else {
        written = contents(path);
    }
    QCOMPARE(written, QByteArray(FirstShowReport::line));
}

void TestFirstShowReport::nothingWithoutTheVariable()
{
    qunsetenv(FirstShowReport::variable);
    QMainWindow window;
    const int children = window.children().size();
    FirstShowReport::installFromEnvironment(&window);
    // No watcher was made.
    QCOMPARE(window.children().size(), children);
    FirstShowReport::install(&window, QByteArray());
    QCOMPARE(window.children().size(), children);
}

// The work deferred past the first frame runs once, in the order the
// watchers were installed (start-up's after the report), and never for a
// window gone unshown.
void TestFirstShowReport::workWaitsForTheFirstFrame()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("shown"));
    QStringList events;
    {
        QMainWindow unshown;
        FirstShowReport::afterFirstShow(&unshown, [&events] { events << "unshown"; });
    }
    QMainWindow window;
    FirstShowReport::install(&window, QFile::encodeName(path));
    FirstShowReport::afterFirstShow(&window, [&events, &path] {
        events << (contents(path).isEmpty() ? "work" : "work after the report");
    });
    settle();
    QVERIFY(events.isEmpty());
    for (int i = 0; i < 2; ++i) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        settle();
        window.hide();
        settle();
    }
    QCOMPARE(events, QStringList {"work after the report"});
}

void TestFirstShowReport::theVariableNamesTheFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("shown"));
    qputenv(FirstShowReport::variable, QFile::encodeName(path));
    QMainWindow window;
    FirstShowReport::installFromEnvironment(&window);
    qunsetenv(FirstShowReport::variable);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(contents(path), QByteArray(FirstShowReport::line));
}

// The program started as a user starts it, in a home of its own, writes the
// line once its main window is up, and runs on.
void TestFirstShowReport::theProgramReportsItsMainWindow()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray home = QFile::encodeName(dir.path());
    const QString path = dir.filePath(QStringLiteral("shown"));
    ChildProcess child(strixProgram(), {},
                       {{"HOME", home},
                        {"XDG_CONFIG_HOME", home + "/.config"},
                        {"STRIX_CONFIG_DIR", home + "/config"},
                        {"QT_QPA_PLATFORM", "offscreen"},
                        {"DISPLAY", QByteArray()},
                        {FirstShowReport::variable, QFile::encodeName(path)}});
    // Without a bound of its own: ctest's time-out is the bound.
    while (contents(path).isEmpty()) {
        if (child.hasEnded()) {
            child.waitForEnd();
            QFAIL(child.standardError().constData());
        }
        QTest::qSleep(20);
    }
    QCOMPARE(contents(path), QByteArray(FirstShowReport::line));
    QCOMPARE(::kill(child.pid(), SIGKILL), 0);
    child.waitForEnd();
    QCOMPARE(child.signal(), SIGKILL);
}

QTEST_MAIN(TestFirstShowReport)
#include "tst_firstshowreport.moc"
