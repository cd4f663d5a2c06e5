/*
 * Compares the exact bytes a printer writes with the expected ones, without needing a terminal.
 * Standard output points at a temporary file while the work runs, and the file is then read back.
 * The data rows drive the printer through a real progress object, while the blanking of a line is
 * also checked by a direct call.
 */
#include "common/tasks/progressobject.h"
#include "profiler/mainwindow/console/consoleprogressbar.h"

#include <QTemporaryFile>
#include <QtTest>

#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

const QByteArray clearing = "\r" + QByteArray(50, ' ') + "\r";

// What the work writes to standard output.
QByteArray captured(const std::function<void()> &work)
{
    QTemporaryFile file;
    if (!file.open())
        return "cannot open temporary file";
    // Sends text buffered earlier to the real output; otherwise it would land in the file.
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    ::dup2(file.handle(), STDOUT_FILENO);
    work();
    // Buffered output must go out while the descriptor still points at the file; after the restore
    // it would miss it.
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    // The duplicated descriptor shares its position with the file, which therefore stands at the
    // end after writing.
    file.seek(0);
    return file.readAll();
}

// What the steps print: each is "run", "finish" or "status:<text>", fed to
// the progress object the printer follows.
QByteArray printed(bool enabled, const QStringList &steps)
{
    ProgressObject progress(QStringLiteral("Loading profile"), QStringLiteral("Please wait"));
    ConsoleProgressBar printer(enabled);
    printer.setProgressObject(&progress);
    return captured([&] {
        for (const QString &step : steps) {
            // A status step loses the seven characters of "status:", so "status:one" sends "one".
            if (step == QLatin1String("run"))
                progress.receiveRunning();
            else if (step == QLatin1String("finish"))
                progress.receiveFinished();
            else
                progress.receiveProgressUpdated(50, step.mid(7), QString());
        }
    });
}

} // namespace

class tst_ConsoleProgressBar : public QObject
{
    Q_OBJECT

private slots:
    void output_data();
    void output();
    void clearLine();
};

void tst_ConsoleProgressBar::output_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray title = "Loading profile...\n";
    const QString longText(60, QLatin1Char('x'));
    QTest::newRow("a step with two status texts")
        << true << QStringList{"run", "status:one", "status:two", "finish"}
        << title + clearing + "one" + clearing + "two" + clearing + "...done\n";
    QTest::newRow("the title once") << true << QStringList{"run", "run"} << title;
    QTest::newRow("finished without running")
        << true << QStringList{"finish"} << clearing + "...done\n";
    // Sixty characters against 50 blanks: the last ten stay on the terminal, as the clearing is
    // the same for every text.
    QTest::newRow("a long status text is only partly blanked")
        << true << QStringList{"status:" + longText, "finish"}
        << clearing + longText.toLatin1() + clearing + "...done\n";
    QTest::newRow("disabled") << false << QStringList{"run", "status:one", "finish"}
                              << QByteArray();
}

void tst_ConsoleProgressBar::output()
{
    QFETCH(bool, enabled);
    QFETCH(QStringList, steps);
    QFETCH(QByteArray, bytes);
    QCOMPARE(printed(enabled, steps), bytes);
}

void tst_ConsoleProgressBar::clearLine()
{
    ConsoleProgressBar printer(true);
    QCOMPARE(captured([&] { printer.clearLine(); }), clearing);
}

QTEST_GUILESS_MAIN(tst_ConsoleProgressBar)
#include "tst_consoleprogressbar.moc"
